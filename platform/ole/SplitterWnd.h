// CSplitterWnd: a static splitter of up to 16 x 16 panes. Each pane is a
// child window with id AFX_IDW_PANE_FIRST + row * 16 + col; columns and rows
// have an ideal, a minimum and a current size. The layout gives each row and
// column its ideal size as far as the window allows (the last one takes the
// rest); one that ends up narrower than its minimum is hidden and its room
// goes to its neighbour. The user drags the bars between the panes with the
// mouse (capture, an inverted tracker, Escape to cancel); when a drag ends,
// the virtual StopTracking runs, where a subclass can tell its owner.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "platform/WinTypes.h"
#include "platform/ole/View.h"
#include "platform/ole/Wnd.h"

// Ownership of panes: the splitter owns none. A CView pane deletes itself
// with its window; any other pane object stays with whoever made it (find it
// with GetPane; delete it after, or instead of, destroying its window). The
// splitter keeps no pointers to panes, only their ids, so deleting a pane or
// the splitter first is safe in either order.
class CSplitterWnd : public CWnd {
 public:
  // Makes the object of a pane (not yet a window); null when it cannot.
  using CPaneFactory = std::function<CWnd*()>;

  static constexpr int kMaxRowCol = 16;

  CSplitterWnd() noexcept = default;
  ~CSplitterWnd() override;

  // Creates the splitter window as a child of pParentWnd with nRows x nCols
  // empty slots (1 to 16 each). FALSE on bad arguments, a missing parent, a
  // second call, or when the window cannot be made.
  virtual BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols,
                            DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                            UINT nID = AFX_IDW_PANE_FIRST);

  // Makes the pane of (row, col): calls createPane and creates the object's
  // window as a visible child with the pane's id; sizeInit becomes the ideal
  // width of the column and the ideal height of the row. FALSE (and the
  // object deleted) when the slot is invalid or taken, the factory gives
  // nothing, or the window cannot be made.
  virtual BOOL CreateView(int row, int col, const CPaneFactory& createPane, SIZE sizeInit);
  template <class TPane>
  BOOL CreateView(int row, int col, SIZE sizeInit) {
    return CreateView(row, col, [] { return static_cast<CWnd*>(new TPane); }, sizeInit);
  }
  // Destroys the window of the pane (a view deletes itself); the slot can be
  // filled again.
  virtual void DeleteView(int row, int col);

  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
  // cxCur is -1 until the first layout; both outputs stay untouched for a
  // column that does not exist.
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);

  // The pane's object (bound or a temporary wrapper), or null.
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }

  // Lays the rows and columns out for the current client size and moves the
  // panes.
  virtual void RecalcLayout();

  BOOL IsTracking() const { return m_bTracking; }

  // Hit-test results: the bar after column c, the bar after row r.
  static constexpr int kNoHit = 0;
  static constexpr int kColumnBarFirst = 0x100;
  static constexpr int kRowBarFirst = 0x200;
  // What lies at a client point.
  virtual int HitTest(POINT pt) const;

 protected:
  // Starts dragging the bar ht: capture, focus for the keys, the tracker.
  virtual void StartTracking(int ht);
  // Ends a drag; with bAccept the dragged row or column takes its new size
  // and the layout follows. The splitter calls it once per drag, only while
  // one is running (button up or Return: TRUE; Escape, lost capture,
  // WM_CANCELMODE, destruction: FALSE); the base ignores other calls.
  virtual void StopTracking(BOOL bAccept);
  // Draws or erases (by inverting) the tracker at rect.
  virtual void OnInvertTracker(const RECT& rect);
  // Applies a dragged bar: column col now ends at client x (row: y).
  virtual void TrackColumnSize(int x, int col);
  virtual void TrackRowSize(int y, int row);

  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT message) override;
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnLButtonUp(UINT nFlags, POINT point) override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnDestroy() override;

  // Bar width, room between panes and the border around them, in pixels.
  int m_cxSplitter = 7;
  int m_cySplitter = 7;
  int m_cxSplitterGap = 7;
  int m_cySplitterGap = 7;
  int m_cxBorder = 2;
  int m_cyBorder = 2;

 private:
  struct CRowColInfo {
    int nMinSize = 0;
    int nIdealSize = 0;
    int nCurSize = -1;
    bool bHidden = false;
  };

  bool IsValidSlot(int row, int col) const;
  // Lays one axis out in `available` pixels.
  static void LayoutAxis(std::vector<CRowColInfo>& infos, int available, int gap);
  // Client coordinate where column col (row) starts.
  int ColumnLeft(int col) const;
  int RowTop(int row) const;
  static int CurSize(const CRowColInfo& info) { return info.nCurSize > 0 ? info.nCurSize : 0; }
  RECT PaneRect(int row, int col) const;
  RECT BarRect(int ht) const;

  std::vector<CRowColInfo> m_rows;
  std::vector<CRowColInfo> m_cols;
  // Panes that the layout hid, so that it shows only those again.
  std::vector<bool> m_hiddenByLayout;

  BOOL m_bTracking = FALSE;
  int m_htTrack = kNoHit;
  RECT m_rectTracker = {};
  // Where the tracker may go (its left or top edge).
  int m_trackMin = 0;
  int m_trackMax = 0;
  // Mouse position within the tracker when the drag started.
  int m_trackOffset = 0;
  HWND m_hWndPrevFocus = nullptr;
};
