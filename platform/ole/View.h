// CView and CScrollView: windows that paint through OnDraw and belong to
// themselves once their window exists (they delete themselves when the
// window is gone). CScrollView adds a scrollable area in device units
// (MM_TEXT) with scroll bars, scrolling by bar and mouse wheel, and
// the origin shift that OnPrepareDC puts into a device context.
// AfxRegisterWndClass registers the plain window classes views and frames use.
#pragma once

#include <windows.h>

#include "platform/WinTypes.h"
#include "platform/ole/Wnd.h"

// Sent to every view of a frame once the frame is complete; a view answers
// with OnInitialUpdate.
#ifndef WM_INITIALUPDATE
#define WM_INITIALUPDATE 0x0364
#endif

// Id of the window that fills a frame's client area, and of a splitter's
// first pane.
#ifndef AFX_IDW_PANE_FIRST
#define AFX_IDW_PANE_FIRST 0xE900
#endif

// Registers (once per set of arguments) a window class with these class
// styles, cursor, background brush and icon, and returns its name. The class
// runs DefWindowProc until a CWnd binds the window at creation. The returned
// text stays valid for the life of the process. Empty text on failure.
const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

class CFrameWnd;

// Ownership: before Create, and after a Create that failed, the object
// belongs to whoever made it (delete it). Once its window exists the view
// belongs to the window: destroying the window deletes the object, and no
// one else deletes it. Thread: the window's thread only.
class CView : public CWnd {
 public:
  CView() noexcept = default;
  ~CView() override;

  using CWnd::CreateEx;
  BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                HMENU nIDorHMenu, void* lpParam = nullptr) override;

  // Paints the view into a device context prepared by OnPrepareDC (WM_PAINT,
  // and callers that print the view).
  virtual void OnDraw(HDC hDC) = 0;
  // Sets up the device context before OnDraw; the base does nothing.
  virtual void OnPrepareDC(HDC hDC);
  // Once, when the view's frame is complete (WM_INITIALUPDATE); the base
  // repaints the view. Owners without a frame may call it themselves.
  virtual void OnInitialUpdate();

  // The nearest CFrameWnd among the window's parents, or null.
  CFrameWnd* GetParentFrame() const;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnPaint() override;
  // A click into the view makes it its frame's active view (with the focus).
  int OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) override;
  // Deletes the object, except while its own Create is still running.
  void PostNcDestroy() override;

 private:
  bool m_bCreating = false;
};

// A view whose drawing area may be larger than its window. Only MM_TEXT is
// supported: logical units are pixels, so every size here is in pixels.
class CScrollView : public CView {
 public:
  // "Choose for me": a page of a tenth of the total size, a line of a tenth
  // of the page (at least 1 pixel while there is anything to scroll).
  static const SIZE sizeDefault;

  CScrollView() noexcept = default;

  // Sets the scrollable size and the page and line steps; negative sizes
  // count as 0. Other mapping modes than MM_TEXT are treated as MM_TEXT.
  // The scroll bars follow at once when the window exists, and the position
  // is kept within the new range.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                      const SIZE& sizeLine = sizeDefault);
  CSize GetTotalSize() const { return m_totalDev; }
  void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
  // The logical point shown at the window's top left corner.
  CPoint GetScrollPosition() const { return m_scrollPos; }
  CPoint GetDeviceScrollPosition() const { return m_scrollPos; }
  // Scrolls so that pt is at the top left, as far as the range allows.
  void ScrollToPosition(POINT pt);

  // MM_TEXT with the viewport origin at minus the scroll position.
  void OnPrepareDC(HDC hDC) override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, POINT pt) override;
  // A scroll-bar request: bar SB_HORZ or SB_VERT, code SB_LINEUP ...
  // SB_THUMBTRACK. TRUE when the position changed.
  virtual BOOL OnScroll(int nBar, UINT nSBCode);
  // Scrolls by a distance, within the range. TRUE when the position changed.
  virtual BOOL OnScrollBy(SIZE sizeScroll);
  // Shows or hides the bars for the current client size and clamps the
  // position.
  void UpdateBars();

 private:
  // The client size the view would have without its scroll bars.
  CSize ClientSizeWithoutBars() const;
  // The largest valid scroll position for the current client size.
  CPoint MaxScrollPosition() const;
  void UpdateBarsOnce();
  // Moves the content and the bars to pos (already within range).
  void ApplyScrollPosition(POINT pos);

  int m_nMapMode = MM_TEXT;
  CSize m_totalDev;
  CSize m_pageDev;
  CSize m_lineDev;
  CPoint m_scrollPos;
  bool m_bInsideUpdate = false;
  bool m_bUpdatePending = false;
};
