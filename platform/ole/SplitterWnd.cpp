// CSplitterWnd: creation of the splitter and its panes, the row and column
// layout, painting of bars and borders, and dragging a bar with the mouse.
#include "platform/ole/SplitterWnd.h"

#include <memory>

namespace {

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// An 8 x 8 checkerboard brush: the classic look of a dragged splitter bar.
HBRUSH CreateHalftoneBrush() {
  WORD pattern[8];
  for (int i = 0; i < 8; ++i) pattern[i] = static_cast<WORD>(0x5555 << (i & 1));
  HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
  if (bitmap == nullptr) return nullptr;
  HBRUSH brush = ::CreatePatternBrush(bitmap);
  ::DeleteObject(bitmap);
  return brush;
}

}  // namespace

CSplitterWnd::~CSplitterWnd() {
  if (m_bTracking) {
    m_bTracking = FALSE;
    if (m_hWnd != nullptr && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  }
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  if (m_hWnd != nullptr || pParentWnd == nullptr || pParentWnd->GetSafeHwnd() == nullptr) {
    return FALSE;
  }
  if (nRows < 1 || nRows > kMaxRowCol || nCols < 1 || nCols > kMaxRowCol) return FALSE;
  const char* className = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
  if (className[0] == '\0') return FALSE;
  m_rows.assign(static_cast<size_t>(nRows), CRowColInfo());
  m_cols.assign(static_cast<size_t>(nCols), CRowColInfo());
  m_hiddenByLayout.assign(static_cast<size_t>(nRows * nCols), false);
  // The tracker is drawn over the panes, so the splitter must not clip them.
  const DWORD style = (dwStyle | WS_CHILD) & ~static_cast<DWORD>(WS_CLIPCHILDREN);
  if (!CreateEx(0, className, "", style, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(),
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)))) {
    m_rows.clear();
    m_cols.clear();
    m_hiddenByLayout.clear();
    return FALSE;
  }
  return TRUE;
}

bool CSplitterWnd::IsValidSlot(int row, int col) const {
  return row >= 0 && row < GetRowCount() && col >= 0 && col < GetColumnCount();
}

BOOL CSplitterWnd::CreateView(int row, int col, const CPaneFactory& createPane, SIZE sizeInit) {
  if (m_hWnd == nullptr || !IsValidSlot(row, col) || !createPane) return FALSE;
  if (::GetDlgItem(m_hWnd, IdFromRowCol(row, col)) != nullptr) return FALSE;
  std::unique_ptr<CWnd> pane(createPane());
  if (!pane) return FALSE;
  m_cols[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
  m_rows[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
  const RECT none = {0, 0, 0, 0};
  if (!pane->Create(nullptr, "", WS_CHILD | WS_VISIBLE, none, this,
                    static_cast<UINT>(IdFromRowCol(row, col)))) {
    return FALSE;
  }
  // From here the window decides: a view deletes itself with it, any other
  // pane belongs to the caller.
  pane.release();
  m_hiddenByLayout[static_cast<size_t>(row * GetColumnCount() + col)] = false;
  return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  if (m_hWnd == nullptr || !IsValidSlot(row, col)) return;
  const HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
  if (pane != nullptr) ::DestroyWindow(pane);
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  if (col < 0 || col >= GetColumnCount()) return;
  cxCur = m_cols[static_cast<size_t>(col)].nCurSize;
  cxMin = m_cols[static_cast<size_t>(col)].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= GetColumnCount()) return;
  m_cols[static_cast<size_t>(col)].nIdealSize = cxIdeal;
  m_cols[static_cast<size_t>(col)].nMinSize = cxMin < 0 ? 0 : cxMin;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  if (row < 0 || row >= GetRowCount()) return;
  cyCur = m_rows[static_cast<size_t>(row)].nCurSize;
  cyMin = m_rows[static_cast<size_t>(row)].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= GetRowCount()) return;
  m_rows[static_cast<size_t>(row)].nIdealSize = cyIdeal;
  m_rows[static_cast<size_t>(row)].nMinSize = cyMin < 0 ? 0 : cyMin;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (m_hWnd == nullptr || !IsValidSlot(row, col)) return nullptr;
  return FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

// ---------------------------------------------------------------------------
void CSplitterWnd::LayoutAxis(std::vector<CRowColInfo>& infos, int available, int gap) {
  const int n = static_cast<int>(infos.size());
  if (n == 0) return;
  int space = available - (n - 1) * gap;
  if (space < 0) space = 0;
  for (int i = 0; i < n; ++i) {
    CRowColInfo& info = infos[static_cast<size_t>(i)];
    int size = space;
    if (i < n - 1) {
      // An ideal size below the minimum means "not shown".
      size = info.nIdealSize < info.nMinSize ? 0 : info.nIdealSize;
      size = ClampInt(size, 0, space);
    }
    info.nCurSize = size;
    space -= size;
  }
  // Too narrow for its minimum: hidden, and its room goes to the last
  // column that stays visible.
  int freed = 0;
  int lastVisible = -1;
  for (int i = 0; i < n; ++i) {
    CRowColInfo& info = infos[static_cast<size_t>(i)];
    info.bHidden = info.nCurSize < info.nMinSize;
    if (info.bHidden) {
      freed += info.nCurSize;
      info.nCurSize = 0;
    } else {
      lastVisible = i;
    }
  }
  if (lastVisible >= 0) infos[static_cast<size_t>(lastVisible)].nCurSize += freed;
}

int CSplitterWnd::ColumnLeft(int col) const {
  int x = m_cxBorder;
  for (int c = 0; c < col && c < GetColumnCount(); ++c) {
    x += CurSize(m_cols[static_cast<size_t>(c)]) + m_cxSplitterGap;
  }
  return x;
}

int CSplitterWnd::RowTop(int row) const {
  int y = m_cyBorder;
  for (int r = 0; r < row && r < GetRowCount(); ++r) {
    y += CurSize(m_rows[static_cast<size_t>(r)]) + m_cySplitterGap;
  }
  return y;
}

RECT CSplitterWnd::PaneRect(int row, int col) const {
  const int x = ColumnLeft(col);
  const int y = RowTop(row);
  const RECT rect = {x, y, x + CurSize(m_cols[static_cast<size_t>(col)]),
                     y + CurSize(m_rows[static_cast<size_t>(row)])};
  return rect;
}

RECT CSplitterWnd::BarRect(int ht) const {
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  RECT bar = {0, 0, 0, 0};
  if (ht >= kColumnBarFirst && ht < kColumnBarFirst + GetColumnCount() - 1) {
    const int col = ht - kColumnBarFirst;
    bar.left = ColumnLeft(col) + CurSize(m_cols[static_cast<size_t>(col)]);
    bar.right = bar.left + m_cxSplitter;
    bar.top = client.top;
    bar.bottom = client.bottom;
  } else if (ht >= kRowBarFirst && ht < kRowBarFirst + GetRowCount() - 1) {
    const int row = ht - kRowBarFirst;
    bar.top = RowTop(row) + CurSize(m_rows[static_cast<size_t>(row)]);
    bar.bottom = bar.top + m_cySplitter;
    bar.left = client.left;
    bar.right = client.right;
  }
  return bar;
}

void CSplitterWnd::RecalcLayout() {
  if (m_hWnd == nullptr) return;
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  LayoutAxis(m_cols, client.right - client.left - 2 * m_cxBorder, m_cxSplitterGap);
  LayoutAxis(m_rows, client.bottom - client.top - 2 * m_cyBorder, m_cySplitterGap);
  for (int row = 0; row < GetRowCount(); ++row) {
    for (int col = 0; col < GetColumnCount(); ++col) {
      const HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
      if (pane == nullptr) continue;
      const size_t slot = static_cast<size_t>(row * GetColumnCount() + col);
      const bool hide = m_rows[static_cast<size_t>(row)].bHidden ||
                        m_cols[static_cast<size_t>(col)].bHidden;
      UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
      // The style, not IsWindowVisible: the parents may not be shown yet.
      const bool visible = (::GetWindowLongPtrA(pane, GWL_STYLE) & WS_VISIBLE) != 0;
      if (hide) {
        if (visible) {
          flags |= SWP_HIDEWINDOW;
          m_hiddenByLayout[slot] = true;
        }
      } else if (m_hiddenByLayout[slot]) {
        flags |= SWP_SHOWWINDOW;
        m_hiddenByLayout[slot] = false;
      }
      const RECT rect = PaneRect(row, col);
      ::SetWindowPos(pane, nullptr, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, flags);
    }
  }
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

int CSplitterWnd::HitTest(POINT pt) const {
  if (m_hWnd == nullptr) return kNoHit;
  for (int col = 0; col + 1 < GetColumnCount(); ++col) {
    const RECT bar = BarRect(kColumnBarFirst + col);
    if (::PtInRect(&bar, pt)) return kColumnBarFirst + col;
  }
  for (int row = 0; row + 1 < GetRowCount(); ++row) {
    const RECT bar = BarRect(kRowBarFirst + row);
    if (::PtInRect(&bar, pt)) return kRowBarFirst + row;
  }
  return kNoHit;
}

// ---------------------------------------------------------------------------
void CSplitterWnd::StartTracking(int ht) {
  if (m_hWnd == nullptr || m_bTracking || ht == kNoHit) return;
  m_htTrack = ht;
  m_rectTracker = BarRect(ht);
  if (ht >= kRowBarFirst) {
    // The bar may move over the two rows it separates, no further.
    const int row = ht - kRowBarFirst;
    m_trackMin = RowTop(row);
    m_trackMax = m_trackMin + CurSize(m_rows[static_cast<size_t>(row)]) +
                 CurSize(m_rows[static_cast<size_t>(row + 1)]);
  } else {
    const int col = ht - kColumnBarFirst;
    m_trackMin = ColumnLeft(col);
    m_trackMax = m_trackMin + CurSize(m_cols[static_cast<size_t>(col)]) +
                 CurSize(m_cols[static_cast<size_t>(col + 1)]);
  }
  m_bTracking = TRUE;
  ::SetCapture(m_hWnd);
  // The keys (Escape, Return) come to the splitter while it drags.
  const HWND focus = ::GetFocus();
  m_hWndPrevFocus = focus != m_hWnd ? focus : nullptr;
  ::SetFocus(m_hWnd);
  OnInvertTracker(m_rectTracker);
}

void CSplitterWnd::StopTracking(BOOL bAccept) {
  if (!m_bTracking) return;
  // Cleared first: giving up the capture comes back as WM_CAPTURECHANGED.
  m_bTracking = FALSE;
  OnInvertTracker(m_rectTracker);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  const HWND prevFocus = m_hWndPrevFocus;
  m_hWndPrevFocus = nullptr;
  if (prevFocus != nullptr && ::IsWindow(prevFocus)) ::SetFocus(prevFocus);
  if (!bAccept) return;
  if (m_htTrack >= kRowBarFirst) {
    TrackRowSize(m_rectTracker.top, m_htTrack - kRowBarFirst);
  } else {
    TrackColumnSize(m_rectTracker.left, m_htTrack - kColumnBarFirst);
  }
  RecalcLayout();
}

namespace {

// The two neighbours of a dragged bar share what they had: the first gets
// newSize, the second the rest; one that falls below its minimum goes away
// and the other takes everything.
template <class Info>
void ShareBetween(Info& first, Info& second, bool secondIsLast, int newSize) {
  const int total = (first.nCurSize > 0 ? first.nCurSize : 0) +
                    (second.nCurSize > 0 ? second.nCurSize : 0);
  newSize = ClampInt(newSize, 0, total);
  if (newSize < first.nMinSize) {
    first.nIdealSize = 0;
    if (!secondIsLast) second.nIdealSize = total;
    return;
  }
  if (total - newSize < second.nMinSize) {
    first.nIdealSize = total;
    if (!secondIsLast) second.nIdealSize = 0;
    return;
  }
  first.nIdealSize = newSize;
  if (!secondIsLast) second.nIdealSize = total - newSize;
}

}  // namespace

void CSplitterWnd::TrackColumnSize(int x, int col) {
  if (col < 0 || col + 1 >= GetColumnCount()) return;
  ShareBetween(m_cols[static_cast<size_t>(col)], m_cols[static_cast<size_t>(col + 1)],
               col + 2 == GetColumnCount(), x - ColumnLeft(col));
}

void CSplitterWnd::TrackRowSize(int y, int row) {
  if (row < 0 || row + 1 >= GetRowCount()) return;
  ShareBetween(m_rows[static_cast<size_t>(row)], m_rows[static_cast<size_t>(row + 1)],
               row + 2 == GetRowCount(), y - RowTop(row));
}

void CSplitterWnd::OnInvertTracker(const RECT& rect) {
  if (m_hWnd == nullptr || ::IsRectEmpty(&rect)) return;
  // A cache DC that ignores WS_CLIPCHILDREN, so the tracker crosses the panes.
  HDC hDC = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE);
  if (hDC == nullptr) return;
  HBRUSH brush = CreateHalftoneBrush();
  HGDIOBJ old = brush != nullptr ? ::SelectObject(hDC, brush) : nullptr;
  ::PatBlt(hDC, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
           brush != nullptr ? PATINVERT : DSTINVERT);
  if (brush != nullptr) {
    ::SelectObject(hDC, old);
    ::DeleteObject(brush);
  }
  ::ReleaseDC(m_hWnd, hDC);
}

// ---------------------------------------------------------------------------
BOOL CSplitterWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_CANCELMODE:
      if (m_bTracking) StopTracking(FALSE);
      break;
    case WM_CAPTURECHANGED:
      if (m_bTracking && reinterpret_cast<HWND>(lParam) != m_hWnd) StopTracking(FALSE);
      break;
    default:
      break;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void CSplitterWnd::OnPaint() {
  PAINTSTRUCT ps;
  HDC hDC = ::BeginPaint(m_hWnd, &ps);
  if (hDC == nullptr) return;
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  std::vector<RECT> panes;
  for (int row = 0; row < GetRowCount(); ++row) {
    for (int col = 0; col < GetColumnCount(); ++col) {
      const HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
      if (pane != nullptr && ::IsWindowVisible(pane)) panes.push_back(PaneRect(row, col));
    }
  }
  // Bars and borders only: the panes paint themselves.
  const int saved = ::SaveDC(hDC);
  for (const RECT& r : panes) ::ExcludeClipRect(hDC, r.left, r.top, r.right, r.bottom);
  ::FillRect(hDC, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  ::RestoreDC(hDC, saved);
  for (const RECT& r : panes) {
    RECT edge = r;
    ::InflateRect(&edge, m_cxBorder, m_cyBorder);
    ::DrawEdge(hDC, &edge, EDGE_SUNKEN, BF_RECT);
  }
  if (m_bTracking) OnInvertTracker(m_rectTracker);
  ::EndPaint(m_hWnd, &ps);
}

BOOL CSplitterWnd::OnEraseBkgnd(HDC) { return TRUE; }

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A collapsed splitter keeps its sizes (the owner reads them back later).
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
}

BOOL CSplitterWnd::OnSetCursor(HWND hWnd, UINT nHitTest, UINT message) {
  if (hWnd == m_hWnd && nHitTest == HTCLIENT) {
    POINT pt = {};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    const int ht = m_bTracking ? m_htTrack : HitTest(pt);
    if (ht != kNoHit) {
      ::SetCursor(::LoadCursorA(nullptr, ht >= kRowBarFirst ? IDC_SIZENS : IDC_SIZEWE));
      return TRUE;
    }
  }
  return CWnd::OnSetCursor(hWnd, nHitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT nFlags, POINT point) {
  if (m_bTracking) return;
  const int ht = HitTest(point);
  if (ht == kNoHit) {
    CWnd::OnLButtonDown(nFlags, point);
    return;
  }
  StartTracking(ht);
  if (!m_bTracking) return;
  m_trackOffset = ht >= kRowBarFirst ? point.y - m_rectTracker.top : point.x - m_rectTracker.left;
}

void CSplitterWnd::OnMouseMove(UINT nFlags, POINT point) {
  if (!m_bTracking) {
    CWnd::OnMouseMove(nFlags, point);
    return;
  }
  RECT next = m_rectTracker;
  if (m_htTrack >= kRowBarFirst) {
    const int top = ClampInt(point.y - m_trackOffset, m_trackMin, m_trackMax);
    ::OffsetRect(&next, 0, top - next.top);
  } else {
    const int left = ClampInt(point.x - m_trackOffset, m_trackMin, m_trackMax);
    ::OffsetRect(&next, left - next.left, 0);
  }
  if (::EqualRect(&next, &m_rectTracker)) return;
  OnInvertTracker(m_rectTracker);
  m_rectTracker = next;
  OnInvertTracker(m_rectTracker);
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, POINT point) {
  // Only a drag that started here ends here: a stray button-up is no resize.
  if (m_bTracking) {
    StopTracking(TRUE);
    return;
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_bTracking && nChar == VK_ESCAPE) {
    StopTracking(FALSE);
    return;
  }
  if (m_bTracking && nChar == VK_RETURN) {
    StopTracking(TRUE);
    return;
  }
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CSplitterWnd::OnDestroy() {
  // StopTracking runs only for a drag that is on, so overrides see real ends.
  if (m_bTracking) StopTracking(FALSE);
  CWnd::OnDestroy();
}
