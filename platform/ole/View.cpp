// CView and CScrollView: painting through OnDraw, self-deletion with the
// window, frame activation, scroll sizes, scroll bars and the scrolled
// device context; AfxRegisterWndClass with its cache of registered names.
#include "platform/ole/View.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "platform/ole/FrameWnd.h"

// ---------------------------------------------------------------------------
const char* AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground,
                                HICON hIcon) {
  static std::mutex lock;
  // A set never moves its strings, so the pointers returned from it stay valid while other names
  // are added.
  static std::set<std::string> names;
  char name[96];
  // The name spells out all four parameters in hex, so equal parameters give the same class: style
  // 3, cursor 0x10003, brush 6 and no icon become "NavrelView:3:10003:6:0". The longest possible
  // name has 70 characters and fits the buffer.
  std::snprintf(name, sizeof(name), "NavrelView:%x:%llx:%llx:%llx", nClassStyle,
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hCursor)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hbrBackground)),
                static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hIcon)));
  std::lock_guard<std::mutex> guard(lock);
  auto it = names.find(name);
  if (it != names.end()) return it->c_str();
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = nClassStyle;
  // DefWindowProc lives in user32, so a class left behind by an unloaded
  // module never points into freed code; CWnd subclasses at creation.
  wc.lpfnWndProc = ::DefWindowProcA;
  // The instance CWnd::CreateEx creates its windows with.
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  // A class that already exists under this name was described by the same parameters, so it is
  // usable as it stands. Any other failure returns an empty string and is not cached, so the next
  // call tries again.
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return "";
  return names.insert(name).first->c_str();
}

// ---------------------------------------------------------------------------
CView::~CView() = default;

BOOL CView::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                     DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                     HMENU nIDorHMenu, void* lpParam) {
  // A window refused during creation is destroyed inside this call; the
  // object must then stay alive for the caller, who still owns it.
  m_bCreating = true;
  // While the flag is set, PostNcDestroy leaves the object alone.
  const BOOL created = CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y,
                                      nWidth, nHeight, hWndParent, nIDorHMenu, lpParam);
  m_bCreating = false;
  return created;
}

void CView::OnPrepareDC(HDC) {}

// Runs when WM_INITIALUPDATE arrives, not during creation.
void CView::OnInitialUpdate() { Invalidate(TRUE); }

CFrameWnd* CView::GetParentFrame() const {
  if (m_hWnd == nullptr) return nullptr;
  // The climb stops at the first window that is not a child, because GetParent on a popup returns
  // its owner, which may be an unrelated frame. That last window is itself still tested.
  for (HWND hWnd = ::GetParent(m_hWnd); hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    if (auto* frame = dynamic_cast<CFrameWnd*>(FromHandlePermanent(hWnd))) return frame;
    if ((GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return nullptr;
}

BOOL CView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_INITIALUPDATE) {
    OnInitialUpdate();
    *pResult = 0;
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void CView::OnPaint() {
  PAINTSTRUCT ps;
  HDC hDC = ::BeginPaint(m_hWnd, &ps);
  // Without a context painting never began, so there is no EndPaint to match.
  if (hDC == nullptr) return;
  // EndPaint must run even when drawing fails.
  struct PaintEnd {
    HWND hWnd;
    PAINTSTRUCT* ps;
    ~PaintEnd() { ::EndPaint(hWnd, ps); }
  } end{m_hWnd, &ps};
  // Must come before OnDraw: CScrollView sets the scroll offset here, so OnDraw can use document
  // coordinates.
  OnPrepareDC(hDC);
  OnDraw(hDC);
}

int CView::OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) {
  const int result = CWnd::OnMouseActivate(hWndTopLevel, nHitTest, message);
  // If the base refuses activation, the frame's active view stays as it is.
  if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
  if (CFrameWnd* frame = GetParentFrame()) {
    // A child of the view that already has the focus (an embedded control)
    // keeps it.
    const HWND focus = ::GetFocus();
    // IsChild does not count the view as its own child, so its handle is compared separately.
    if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) frame->SetActiveView(this);
    else frame->SetActiveView(this, FALSE);
  }
  return result;
}

void CView::PostNcDestroy() {
  // Outside creation the view deletes itself with its window, so it has to be allocated with new
  // and must not be touched after the window is destroyed.
  if (!m_bCreating) delete this;
}

// ---------------------------------------------------------------------------
const SIZE CScrollView::sizeDefault = {0, 0};

namespace {

LONG NonNegative(LONG v) { return v < 0 ? 0 : v; }

// The default step: a tenth of the larger unit, at least 1 when there is
// anything to step through.
LONG DefaultStep(LONG larger) {
  if (larger <= 0) return 0;
  const LONG step = larger / 10;
  // For example 1000 gives 100, and 7 gives 1 instead of 0, which would leave the bar without
  // effect.
  return step < 1 ? 1 : step;
}

}  // namespace

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage,
                                 const SIZE& sizeLine) {
  // Only device units are supported; every caller here uses MM_TEXT.
  (void)nMapMode;
  m_nMapMode = MM_TEXT;
  m_totalDev = CSize(NonNegative(sizeTotal.cx), NonNegative(sizeTotal.cy));
  m_pageDev = CSize(NonNegative(sizePage.cx), NonNegative(sizePage.cy));
  m_lineDev = CSize(NonNegative(sizeLine.cx), NonNegative(sizeLine.cy));
  // A zero page or line size means the default. Pages are settled first because lines derive from
  // them: a total of 2000 gives a page of 200 and a line of 20.
  if (m_pageDev.cx == 0) m_pageDev.cx = DefaultStep(m_totalDev.cx);
  if (m_pageDev.cy == 0) m_pageDev.cy = DefaultStep(m_totalDev.cy);
  if (m_lineDev.cx == 0) m_lineDev.cx = DefaultStep(m_pageDev.cx);
  if (m_lineDev.cy == 0) m_lineDev.cy = DefaultStep(m_pageDev.cy);
  // Before the window exists the sizes are just stored; the bars follow with the first OnSize.
  if (m_hWnd != nullptr) UpdateBars();
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage,
                                       SIZE& sizeLine) const {
  nMapMode = m_nMapMode;
  sizeTotal = m_totalDev;
  sizePage = m_pageDev;
  sizeLine = m_lineDev;
}

void CScrollView::OnPrepareDC(HDC hDC) {
  // The origin is moved by the negative position, so at scroll position 300 the document's row 300
  // lands on client row 0.
  if (hDC == nullptr) return;
  ::SetMapMode(hDC, MM_TEXT);
  ::SetViewportOrgEx(hDC, -m_scrollPos.x, -m_scrollPos.y, nullptr);
}

// The client area as it would be with no bars showing. Starting from it makes the choice of bars
// independent of those now visible: a client width of 483 beside a bar of 17 counts as 500.
CSize CScrollView::ClientSizeWithoutBars() const {
  RECT rc = {};
  ::GetClientRect(m_hWnd, &rc);
  CSize size(rc.right - rc.left, rc.bottom - rc.top);
  const LONG_PTR style = GetStyle();
  if (style & WS_VSCROLL) size.cx += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) size.cy += GetSystemMetrics(SM_CYHSCROLL);
  return size;
}

CPoint CScrollView::MaxScrollPosition() const {
  RECT rc = {};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &rc);
  // Content of 1000 in a client width of 400 can scroll by 600; content that fits gives 0.
  const LONG maxX = m_totalDev.cx - (rc.right - rc.left);
  const LONG maxY = m_totalDev.cy - (rc.bottom - rc.top);
  return CPoint(maxX > 0 ? maxX : 0, maxY > 0 ? maxY : 0);
}

void CScrollView::UpdateBars() {
  if (m_hWnd == nullptr) return;
  // Showing or hiding a bar resizes the client area and sends WM_SIZE, which
  // comes back here (a derived OnSize may even set new sizes): such a call
  // only asks for another pass. Two bars settle within a few passes.
  if (m_bInsideUpdate) {
    m_bUpdatePending = true;
    return;
  }
  // The limit ends the loop even if each pass keeps causing another size change.
  for (int pass = 0; pass < 4; ++pass) {
    m_bUpdatePending = false;
    UpdateBarsOnce();
    if (!m_bUpdatePending) break;
  }
}

void CScrollView::UpdateBarsOnce() {
  // Held until both bars are set, since each of those calls can send WM_SIZE and re-enter
  // UpdateBars.
  m_bInsideUpdate = true;
  const CSize full = ClientSizeWithoutBars();
  const LONG cxBar = GetSystemMetrics(SM_CXVSCROLL);
  const LONG cyBar = GetSystemMetrics(SM_CYHSCROLL);
  // First each direction is judged alone, then again with the other bar's room taken away. With a
  // full area of 500x400, bars of 17 and content of 490x600, the height needs a bar, which leaves
  // 483 of width, so 490 needs one too. The client area becomes 483x383.
  bool needH = m_totalDev.cx > full.cx;
  bool needV = m_totalDev.cy > full.cy;
  // One bar takes room from the other direction.
  if (needV && !needH) needH = m_totalDev.cx > full.cx - cxBar;
  if (needH && !needV) needV = m_totalDev.cy > full.cy - cyBar;
  const CSize client(full.cx - (needV ? cxBar : 0), full.cy - (needH ? cyBar : 0));

  CPoint pos = m_scrollPos;
  // Content may have shrunk or the window grown since the last scroll, so the position is pulled
  // back into range. In the example above the limits are 7 and 217.
  const LONG maxX = needH ? m_totalDev.cx - client.cx : 0;
  const LONG maxY = needV ? m_totalDev.cy - client.cy : 0;
  pos.x = pos.x > maxX ? maxX : (pos.x < 0 ? 0 : pos.x);
  pos.y = pos.y > maxY ? maxY : (pos.y < 0 ? 0 : pos.y);

  SCROLLINFO si = {};
  si.cbSize = sizeof(si);
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range is inclusive, hence total - 1. Windows lets the thumb go up to nMax - nPage + 1,
  // here 599 - 383 + 1 = 217, which is the same limit as maxY.
  si.nMax = needH ? m_totalDev.cx - 1 : 0;
  si.nPage = needH ? static_cast<UINT>(client.cx > 0 ? client.cx : 0) : 0;
  si.nPos = pos.x;
  ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
  ::ShowScrollBar(m_hWnd, SB_HORZ, needH ? TRUE : FALSE);
  // The structure is reused for the vertical bar, so range, page and position all have to be
  // replaced.
  si.nMax = needV ? m_totalDev.cy - 1 : 0;
  si.nPage = needV ? static_cast<UINT>(client.cy > 0 ? client.cy : 0) : 0;
  si.nPos = pos.y;
  ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
  ::ShowScrollBar(m_hWnd, SB_VERT, needV ? TRUE : FALSE);
  m_bInsideUpdate = false;

  // Done after the bars are settled, so the content moves once, against the final client area.
  if (pos != m_scrollPos) ApplyScrollPosition(pos);
}

// Moves the content to pos, which must already be in range; UpdateBarsOnce and ScrollToPosition
// both clamp it first.
void CScrollView::ApplyScrollPosition(POINT pos) {
  const LONG dx = m_scrollPos.x - pos.x;
  const LONG dy = m_scrollPos.y - pos.y;
  // Stored before scrolling, so any repaint of the uncovered strip uses the new origin.
  m_scrollPos = pos;
  if (m_hWnd == nullptr) return;
  // The offset is old minus new: going from 100 to 150 moves the pixels by -50, up or left. Child
  // windows move along because no rectangle is given.
  if (dx != 0 || dy != 0) ::ScrollWindow(m_hWnd, dx, dy, nullptr, nullptr);
  ::SetScrollPos(m_hWnd, SB_HORZ, pos.x, TRUE);
  ::SetScrollPos(m_hWnd, SB_VERT, pos.y, TRUE);
}

void CScrollView::ScrollToPosition(POINT pt) {
  const CPoint maxPos = MaxScrollPosition();
  CPoint pos(pt.x < 0 ? 0 : (pt.x > maxPos.x ? maxPos.x : pt.x),
             pt.y < 0 ? 0 : (pt.y > maxPos.y ? maxPos.y : pt.y));
  if (pos != m_scrollPos) ApplyScrollPosition(pos);
}

BOOL CScrollView::OnScrollBy(SIZE sizeScroll) {
  const CPoint before = m_scrollPos;
  ScrollToPosition(CPoint(Base::AddLong(before.x, sizeScroll.cx),
                          Base::AddLong(before.y, sizeScroll.cy)));
  // FALSE means the clamped position did not change, for instance at the end of the range.
  return m_scrollPos != before;
}

BOOL CScrollView::OnScroll(int nBar, UINT nSBCode) {
  const bool vert = nBar == SB_VERT;
  const LONG line = vert ? m_lineDev.cy : m_lineDev.cx;
  const LONG page = vert ? m_pageDev.cy : m_pageDev.cx;
  const LONG current = vert ? m_scrollPos.y : m_scrollPos.x;
  const CPoint maxPos = MaxScrollPosition();
  // Each command is turned into an absolute target first; the difference from the current position
  // then goes through OnScrollBy, which does the clamping.
  LONG target = current;
  switch (nSBCode) {
    // The horizontal codes have the same values as the vertical ones, so SB_TOP also covers the
    // left end and SB_LINEUP a step to the left.
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = vert ? maxPos.y : maxPos.x; break;
    case SB_LINEUP: target = Base::SubLong(current, line); break;
    case SB_LINEDOWN: target = Base::AddLong(current, line); break;
    case SB_PAGEUP: target = Base::SubLong(current, page); break;
    case SB_PAGEDOWN: target = Base::AddLong(current, page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The 32-bit track position, not the 16-bit one of the message.
      SCROLLINFO si = {};
      si.cbSize = sizeof(si);
      si.fMask = SIF_TRACKPOS;
      if (!::GetScrollInfo(m_hWnd, vert ? SB_VERT : SB_HORZ, &si)) return FALSE;
      target = si.nTrackPos;
      break;
    }
    // Codes without a movement, such as SB_ENDSCROLL, end here.
    default: return FALSE;
  }
  return OnScrollBy(vert ? CSize(0, Base::SubLong(target, current))
                         : CSize(Base::SubLong(target, current), 0));
}

BOOL CScrollView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_HSCROLL || message == WM_VSCROLL) {
    // Only the view's own bars; a scroll-bar control child reports with lParam set.
    if (lParam == 0) {
      // The message counts as handled whether or not the position moved.
      OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam));
      *pResult = 0;
      return TRUE;
    }
  }
  return CView::OnWndMsg(message, wParam, lParam, pResult);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  // A minimized window has no useful client area to fit the bars to.
  if (nType != SIZE_MINIMIZED) UpdateBars();
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, POINT pt) {
  const CPoint maxPos = MaxScrollPosition();
  // Vertical scrolling wins; the wheel moves sideways only when there is nothing to scroll
  // vertically. With neither, the base class gets the message.
  const bool vert = maxPos.y > 0;
  if (!vert && maxPos.x <= 0) return CView::OnMouseWheel(nFlags, zDelta, pt);
  // Stays in force if the system setting can't be read.
  UINT lines = 3;
  ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  const LONG line = vert ? m_lineDev.cy : m_lineDev.cx;
  const LONG page = vert ? m_pageDev.cy : m_pageDev.cx;
  LONG distance = 0;
  // Tested before the cap below, since this setting is the largest UINT and would otherwise pass
  // as 1000 lines.
  if (lines == WHEEL_PAGESCROLL) {
    distance = ::MulDiv(-zDelta, page, WHEEL_DELTA);
  } else {
    // Turning the wheel away from the user gives a positive delta and must scroll up, hence the
    // minus. A delta of -120 with 3 lines of 20 moves down by 60; a finer wheel sending -40 moves
    // one line, 20.
    distance = ::MulDiv(-zDelta, static_cast<int>(lines > 1000 ? 1000 : lines), WHEEL_DELTA);
    // Multiplied in 64 bits, so a large line size cannot overflow before the result is cut to the
    // range of LONG.
    distance = static_cast<LONG>(Base::SaturateLong(int64_t{distance} * line));
    // Never more than a page per notch.
    if (page > 0 && distance > page) distance = page;
    if (page > 0 && distance < -page) distance = -page;
  }
  return OnScrollBy(vert ? CSize(0, distance) : CSize(distance, 0));
}
