// CFrameWnd, the small frame the control puts around its splitter: it keeps
// the window with id AFX_IDW_PANE_FIRST sized to its client area, knows its
// active view, passes the focus on to it, tells its views that it is
// complete, and belongs to its window (it deletes itself when the window is
// gone, like a view).
#pragma once

#include <windows.h>

#include "platform/ole/View.h"
#include "platform/ole/Wnd.h"

// Ownership: as with CView, the creator owns the object until a successful
// Create and after a failed one; afterwards destroying the window deletes it.
class CFrameWnd : public CWnd {
 public:
  static const RECT rectDefault;

  CFrameWnd() noexcept = default;
  ~CFrameWnd() override;

  // A child frame when pParentWnd is given and dwStyle has WS_CHILD (the menu
  // name is ignored then); otherwise a top-level frame without a menu.
  // lpszClassName null: a class of our own (CS_HREDRAW | CS_VREDRAW).
  // pContext is accepted for the familiar signature and not used.
  virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName,
                      DWORD dwStyle = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                      CWnd* pParentWnd = nullptr, const char* lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, void* pContext = nullptr);
  BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
              const RECT& rect, CWnd* pParentWnd, UINT nID) override;
  using CWnd::CreateEx;
  BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                HMENU nIDorHMenu, void* lpParam = nullptr) override;

  // Places the child with id AFX_IDW_PANE_FIRST over the whole client area.
  virtual void RecalcLayout(BOOL bNotify = TRUE);

  // The active view (null when none, or when its window is gone).
  CView* GetActiveView() const;
  // Makes pView the active view; with bNotify it also gets the focus.
  void SetActiveView(CView* pView, BOOL bNotify = TRUE);
  // Sends WM_INITIALUPDATE to every descendant view (each answers with
  // OnInitialUpdate).
  void InitialUpdateFrame();

 protected:
  void OnSize(UINT nType, int cx, int cy) override;
  void OnSetFocus(HWND hWndOld) override;
  void PostNcDestroy() override;

 private:
  // Kept as a handle: a view may be gone before the frame hears of it.
  HWND m_hWndActiveView = nullptr;
  bool m_bCreating = false;
};
