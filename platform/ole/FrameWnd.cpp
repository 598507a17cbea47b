// CFrameWnd: creation, layout of the pane window, the active view and
// self-deletion.
#include "platform/ole/FrameWnd.h"

// Creates a frame window, keeps its first pane as large as the client area and hands the focus to
// the active view. Creation through the frame's own CreateEx ends in RecalcLayout, and later size
// changes reach it through OnSize. The active view is held as a window handle and looked up anew
// at each use. The object deletes itself when its window is gone, except while that CreateEx is
// running.
const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

CFrameWnd::~CFrameWnd() = default;

BOOL CFrameWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, const char* lpszMenuName,
                       DWORD dwExStyle, void* pContext) {
  (void)lpszMenuName;
  (void)pContext;
  const char* className = lpszClassName;
  if (className == nullptr) {
    // A system colour passed as a class brush must be raised by one, so that colour number 0
    // differs from a null brush.
    className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorA(nullptr, IDC_ARROW),
                                    reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (className[0] == '\0') return FALSE;
  }
  const HWND hWndParent = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
  // A child window without a parent cannot exist.
  if (hWndParent == nullptr) dwStyle &= ~static_cast<DWORD>(WS_CHILD);
  int x = rect.left, y = rect.top;
  int cx = rect.right - rect.left, cy = rect.bottom - rect.top;
  // Only left decides about the default placement. A child starts at 0,0 with no size, because
  // CW_USEDEFAULT works for overlapped windows only; WS_CHILD was already removed above if there
  // is no parent.
  if (rect.left == CW_USEDEFAULT) {
    if (dwStyle & WS_CHILD) {
      x = y = cx = cy = 0;
    } else {
      cx = cy = CW_USEDEFAULT;
    }
  }
  return CreateEx(dwExStyle, className, lpszWindowName, dwStyle, x, y, cx, cy, hWndParent,
                  nullptr);
}

BOOL CFrameWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nID) {
  const char* className = lpszClassName;
  if (className == nullptr) {
    className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorA(nullptr, IDC_ARROW),
                                    reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    if (className[0] == '\0') return FALSE;
  }
  return CWnd::CreateEx(0, className, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CFrameWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                         DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                         HMENU nIDorHMenu, void* lpParam) {
  // A window refused during creation is destroyed inside this call; the
  // object stays for the caller, who still owns it.
  m_bCreating = true;
  const BOOL created = CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y,
                                      nWidth, nHeight, hWndParent, nIDorHMenu, lpParam);
  m_bCreating = false;
  // Gives a pane made during creation its size now, without waiting for the next WM_SIZE.
  if (created) RecalcLayout();
  return created;
}

void CFrameWnd::RecalcLayout(BOOL) {
  if (m_hWnd == nullptr) return;
  // The pane is found by its child id at each call, so it can be replaced without telling the
  // frame. Without one there is nothing to lay out.
  const HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
  if (pane == nullptr) return;
  RECT rc = {};
  ::GetClientRect(m_hWnd, &rc);
  ::SetWindowPos(pane, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

CView* CFrameWnd::GetActiveView() const {
  // The view may have been destroyed since it was set, so the handle is tested first. A window
  // that is not a CView gives null through the cast.
  if (m_hWndActiveView == nullptr || !::IsWindow(m_hWndActiveView)) return nullptr;
  return dynamic_cast<CView*>(FromHandlePermanent(m_hWndActiveView));
}

void CFrameWnd::SetActiveView(CView* pView, BOOL bNotify) {
  // Stored before the focus moves, so handlers run by SetFocus already see the new active view.
  // Null clears it and leaves the focus where it is.
  m_hWndActiveView = pView != nullptr ? pView->GetSafeHwnd() : nullptr;
  if (bNotify && m_hWndActiveView != nullptr && ::GetFocus() != m_hWndActiveView) {
    ::SetFocus(m_hWndActiveView);
  }
}

namespace {
// Only our own views: the message number means nothing to foreign windows.
BOOL CALLBACK SendInitialUpdate(HWND hWnd, LPARAM) {
  if (dynamic_cast<CView*>(CWnd::FromHandlePermanent(hWnd)) != nullptr) {
    ::SendMessageA(hWnd, WM_INITIALUPDATE, 0, 0);
  }
  // TRUE continues the enumeration, which also reaches views nested deeper than direct children.
  return TRUE;
}
}  // namespace

void CFrameWnd::InitialUpdateFrame() {
  if (m_hWnd != nullptr) ::EnumChildWindows(m_hWnd, SendInitialUpdate, 0);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // A minimized frame has no useful client area; laying out then would shrink the pane to nothing.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(HWND hWndOld) {
  CView* view = GetActiveView();
  if (view != nullptr) {
    ::SetFocus(view->GetSafeHwnd());
    return;
  }
  CWnd::OnSetFocus(hWndOld);
}

void CFrameWnd::PostNcDestroy() {
  // The frame must come from new, and nothing may touch it after this line. During CreateEx the
  // caller still holds the object and gets FALSE back.
  if (!m_bCreating) delete this;
}
