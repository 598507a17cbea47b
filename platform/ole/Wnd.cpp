// CWnd: the handle maps, the creation hook that binds a window before its
// first message, the shared window procedure with its exception boundary,
// the default dispatch to the typed handlers, and the thin wrappers.
#include "platform/ole/Wnd.h"

#include <map>
#include <mutex>

namespace {

// Bound windows and temporary wrappers of unbound ones, for the whole
// process; each object is only used on its window's thread.
std::mutex& MapLock() {
  // Built on first use, so the maps and their lock work even when another file's static
  // initializer makes a window first. The mutex is not recursive: code that holds it must not call
  // FromHandlePermanent, which takes it again.
  static std::mutex lock;
  return lock;
}
std::map<HWND, CWnd*>& PermanentMap() {
  static std::map<HWND, CWnd*> map;
  return map;
}
std::map<HWND, CWnd*>& TemporaryMap() {
  static std::map<HWND, CWnd*> map;
  return map;
}

void AddPermanent(HWND hWnd, CWnd* pWnd) {
  std::lock_guard<std::mutex> guard(MapLock());
  // Windows reuses handle values, so an entry left under the same number is overwritten and the
  // newest binding wins.
  PermanentMap()[hWnd] = pWnd;
}

void RemovePermanent(HWND hWnd, CWnd* pWnd) {
  std::lock_guard<std::mutex> guard(MapLock());
  auto it = PermanentMap().find(hWnd);
  // The owner check keeps an object with an outdated handle from removing the binding of another
  // object that now has the same handle value. Temporary wrappers also pass through here
  // harmlessly, since they are not in this map.
  if (it != PermanentMap().end() && it->second == pWnd) PermanentMap().erase(it);
}

// The message being handled on this thread, for Default.
thread_local const MSG* t_currentMsg = nullptr;

// The object whose window is being created on this thread, and the hook.
struct CreateHookState {
  // Set by CreateHookScope and cleared by the hook as soon as one window has been bound.
  CWnd* pending;
  HHOOK hook;
};
// Per thread, because the hook covers a single thread; two threads can create windows at the same
// time without taking each other's object.
thread_local CreateHookState t_create = {nullptr, nullptr};

// Handlers often send further messages, which run Dispatch again on the same thread. Saving and
// restoring the pointer makes Default see the outer message again once the inner one returns, also
// when an exception unwinds.
struct CurrentMessageScope {
  explicit CurrentMessageScope(const MSG* msg) noexcept : saved(t_currentMsg) { t_currentMsg = msg; }
  ~CurrentMessageScope() { t_currentMsg = saved; }
  CurrentMessageScope(const CurrentMessageScope&) = delete;
  CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;
  const MSG* saved;
};

// Signed client or screen coordinates packed in an LPARAM.
int XFromLParam(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
// The cast to short keeps the sign: a high word of 0xFFF6 becomes -10, not 65526. Negative values
// occur on monitors left of or above the primary one and while the mouse is captured.
int YFromLParam(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

POINT PointFromLParam(LPARAM lParam) {
  POINT pt = {XFromLParam(lParam), YFromLParam(lParam)};
  return pt;
}

const char kDefaultClassName[] = "NavrelWnd";
// Wrappers of foreign windows kept before dead ones are trimmed.
const size_t kTempTrimSize = 512;

}  // namespace

// ---------------------------------------------------------------------------
// Creation hook: binds the first window created while an object waits for
// its window, before that window gets any message.
LRESULT CALLBACK AfxCbtHookProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && t_create.pending != nullptr) {
    CWnd* pWnd = t_create.pending;
    // Cleared before binding, so child windows created later, for instance from this window's
    // WM_CREATE, are not bound to the same object while the hook is still installed.
    t_create.pending = nullptr;
    pWnd->BindAndSubclass(reinterpret_cast<HWND>(wParam));
  }
  // The next hook's answer is passed on; a nonzero value for HCBT_CREATEWND would cancel the
  // creation.
  return CallNextHookEx(t_create.hook, code, wParam, lParam);
}

// Saves the outer creation's state first, so an object that creates another window in the middle
// of its own creation gets its pending pointer and hook back afterwards.
CWnd::CreateHookScope::CreateHookScope(CWnd* pWnd)
    : m_savedPending(t_create.pending), m_savedHook(t_create.hook) {
  t_create.pending = pWnd;
  // The thread id limits the hook to this thread, which is why no module handle is needed for a
  // procedure in the same process.
  t_create.hook = SetWindowsHookExA(WH_CBT, AfxCbtHookProc, nullptr, GetCurrentThreadId());
}

CWnd::CreateHookScope::~CreateHookScope() {
  // The hook is removed before the outer one is put back in t_create, so CallNextHookEx is not
  // given a handle that has just been released.
  if (t_create.hook != nullptr) UnhookWindowsHookEx(t_create.hook);
  t_create.pending = m_savedPending;
  t_create.hook = m_savedHook;
}

// ---------------------------------------------------------------------------
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  // Reached when the window has no bound object, such as after UnsubclassWindow left this
  // procedure in place because the previous one was DefWindowProcA.
  if (pWnd == nullptr) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  return pWnd->Dispatch(message, wParam, lParam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // A local copy that Default reads through t_currentMsg. The time and pt fields stay zero, so
  // handlers cannot take them from GetCurrentMessage.
  MSG msg = {};
  msg.hwnd = m_hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  LRESULT result = 0;
  {
    // The inner block ends the scope before the WM_NCDESTROY work, so PostNcDestroy runs without
    // this message as the current one.
    CurrentMessageScope scope(&msg);
    try {
      result = WindowProc(message, wParam, lParam);
    } catch (...) {
      // Nothing crosses the window procedure; a failed creation fails the window.
      if (message == WM_CREATE) result = -1;
      else if (message == WM_NCCREATE) result = FALSE;
      else result = 0;
    }
  }
  // The object may be gone after any message that destroyed the window; only
  // WM_NCDESTROY, the last one, still uses it.
  if (message == WM_NCDESTROY) {
    // Unbinding comes first: an object that deletes itself in PostNcDestroy then reaches its
    // destructor with a null m_hWnd and does not try to destroy the window again. After that call
    // only locals are used, because the object may no longer exist.
    OnNcDestroyInternal();
    try {
      PostNcDestroy();
    } catch (...) {
    }
  }
  return result;
}

void CWnd::BindAndSubclass(HWND hWnd) {
  m_hWnd = hWnd;
  // The map entry must exist before the procedure is swapped, otherwise AfxWndProc would not find
  // the object and its messages would go to the system default.
  AddPermanent(hWnd, this);
  const WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC));
  // When our procedure is already in place it must not be stored as the previous one, since
  // DefWindowProc would then call AfxWndProc and recurse without end.
  if (current == AfxWndProc) {
    if (m_pfnSuper == nullptr) m_pfnSuper = ::DefWindowProcA;
  } else {
    m_pfnSuper = current;
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc));
  }
}

// Also runs when the window is destroyed from within ~CWnd; the null m_hWnd it leaves tells the
// destructor that nothing remains to unbind.
void CWnd::OnNcDestroyInternal() {
  const HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return;
  // The old procedure is put back only while ours is still the window's current one. If someone
  // subclassed the window after us, writing here would cut their procedure out of the chain. With
  // DefWindowProcA as the previous procedure no write is needed, since AfxWndProc does the same
  // for an unbound window.
  if (m_pfnSuper != nullptr && m_pfnSuper != ::DefWindowProcA &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == AfxWndProc) {
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  RemovePermanent(hWnd, this);
  m_hWnd = nullptr;
}

CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    CWnd* bound = FromHandlePermanent(m_hWnd);
    // m_pfnSuper tells routed windows from merely attached ones: Attach leaves it null, so
    // deleting an attached object or a temporary wrapper does not destroy the window.
    if (bound == this && m_pfnSuper != nullptr) {
      // Still routed through us: destroy it now, while the object is whole.
      // The derived part is already gone, so only this class's handling runs.
      ::DestroyWindow(m_hWnd);
    }
    // Still set for attached windows and wrappers, and when DestroyWindow failed, as it does when
    // called from a thread that does not own the window. The map must not keep a pointer to a dead
    // object.
    if (m_hWnd != nullptr) {
      RemovePermanent(m_hWnd, this);
      m_hWnd = nullptr;
    }
  }
}

// ---------------------------------------------------------------------------
const char* CWnd::RegisterDefaultClass() {
  // The lambda runs once, even with several threads, and its result is kept: after a failure later
  // calls get the empty text again and do not retry.
  static const char* registered = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    // Without CS_DBLCLKS the system sends no double-click messages, and OnLButtonDblClk would not
    // be called.
    wc.style = CS_DBLCLKS;
    // The creation hook subclasses every window of ours to AfxWndProc, so the
    // class itself points at the system: a class left behind by an unloaded
    // module then never calls into freed code.
    wc.lpfnWndProc = ::DefWindowProcA;
    // Same module handle that CreateEx passes to CreateWindowExA; the class is looked up by name
    // and instance, so the two must agree.
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kDefaultClassName;
    // A class of that name from an earlier load counts as registered.
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return "";
    return kDefaultClassName;
  }();
  return registered;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                    DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                    HMENU nIDorHMenu, void* lpParam) {
  // One object holds one window at a time; a second creation would overwrite m_hWnd and orphan the
  // first binding.
  if (m_hWnd != nullptr) return FALSE;
  const char* className = lpszClassName != nullptr ? lpszClassName : RegisterDefaultClass();
  // The empty name signals a failed registration of the default class. An empty name given by the
  // caller is left for CreateWindowExA to judge.
  if (className == nullptr || (lpszClassName == nullptr && className[0] == '\0')) return FALSE;
  HWND hWnd = nullptr;
  {
    // The hook lives only for this call. By the time CreateWindowExA returns, the object has
    // already been bound and has handled WM_NCCREATE and WM_CREATE.
    CWnd::CreateHookScope hook(this);
    hWnd = ::CreateWindowExA(dwExStyle, className, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                             hWndParent, nIDorHMenu, GetModuleHandleA(nullptr), lpParam);
  }
  if (hWnd == nullptr) {
    // A window refused in WM_NCCREATE/WM_CREATE is already destroyed and unbound.
    if (m_hWnd != nullptr) {
      RemovePermanent(m_hWnd, this);
      m_hWnd = nullptr;
      m_pfnSuper = nullptr;
    }
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                    DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
  // Turns edges into a size: a rect of 10, 20, 110, 70 gives position 10, 20, width 100 and height
  // 50. For a child window the menu argument carries the control id, widened to pointer size
  // before the cast.
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top,
                  pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                  const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  // Refuses an object that already has a window and a window that already has an object, so the
  // handle map stays one to one.
  if (m_hWnd != nullptr || hWnd == nullptr || !::IsWindow(hWnd)) return FALSE;
  if (FromHandlePermanent(hWnd) != nullptr) return FALSE;
  // Cleared so that BindAndSubclass does not keep a previous procedure from an earlier window.
  m_pfnSuper = nullptr;
  BindAndSubclass(hWnd);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (pParent == nullptr) return FALSE;
  // A missing control gives a null handle, which SubclassWindow turns into FALSE.
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow() {
  const HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return nullptr;
  // Same restore rule as in OnNcDestroyInternal, but the window lives on and belongs to the caller
  // afterwards.
  if (m_pfnSuper != nullptr && m_pfnSuper != ::DefWindowProcA &&
      reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hWnd, GWLP_WNDPROC)) == AfxWndProc) {
    SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  m_pfnSuper = nullptr;
  RemovePermanent(hWnd, this);
  m_hWnd = nullptr;
  return hWnd;
}

BOOL CWnd::Attach(HWND hWndNew) {
  if (m_hWnd != nullptr || hWndNew == nullptr) return FALSE;
  if (FromHandlePermanent(hWndNew) != nullptr) return FALSE;
  // The window procedure is untouched and m_pfnSuper is not set, so the object can be found by
  // handle but receives no messages.
  m_hWnd = hWndNew;
  AddPermanent(hWndNew, this);
  return TRUE;
}

HWND CWnd::Detach() {
  const HWND hWnd = m_hWnd;
  if (hWnd != nullptr) RemovePermanent(hWnd, this);
  m_hWnd = nullptr;
  return hWnd;
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  // The lock guards the lookup only. The returned pointer stays valid just as long as the object
  // does, so use it on the window's thread.
  std::lock_guard<std::mutex> guard(MapLock());
  auto it = PermanentMap().find(hWnd);
  return it != PermanentMap().end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  // Must come before the guard below, because FromHandlePermanent takes the same lock.
  if (CWnd* bound = FromHandlePermanent(hWnd)) return bound;
  std::lock_guard<std::mutex> guard(MapLock());
  std::map<HWND, CWnd*>& temps = TemporaryMap();
  // Trimming runs only when a lookup finds 512 or more wrappers. If all of their windows still
  // exist, nothing is removed and the map goes on growing.
  if (temps.size() >= kTempTrimSize) {
    // Only wrappers of windows that no longer exist go; live ones stay valid.
    for (auto it = temps.begin(); it != temps.end();) {
      if (!::IsWindow(it->first)) {
        // With a null handle the destructor skips its own map lookups; otherwise it would try to
        // take MapLock, which this function already holds.
        it->second->m_hWnd = nullptr;
        delete it->second;
        it = temps.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The reference points at the map slot, created as null when the handle is new, so storing
  // through it both caches and returns the wrapper. Repeated calls for one window yield the same
  // object until it is trimmed.
  CWnd*& temp = temps[hWnd];
  if (temp == nullptr) temp = new CWnd(hWnd);
  return temp;
}

void CWnd::DeleteTempMap() {
  std::map<HWND, CWnd*> temps;
  {
    std::lock_guard<std::mutex> guard(MapLock());
    // Swapping under the lock empties the shared map at once, and the deletions then run without
    // holding it.
    temps.swap(TemporaryMap());
  }
  for (auto& entry : temps) {
    // Wrappers own nothing: forget the handle before deleting.
    entry.second->m_hWnd = nullptr;
    delete entry.second;
  }
}

BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  if (pMsg == nullptr) return FALSE;
  // Messages posted to the thread have a null window handle, so the loop does not start and they
  // are dispatched as usual.
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr;) {
    // Windows without a bound object are skipped, but the walk goes on to their parents.
    if (CWnd* pWnd = FromHandlePermanent(hWnd)) {
      BOOL handled = FALSE;
      try {
        handled = pWnd->PreTranslateMessage(pMsg);
      } catch (...) {
        // A handler that throws counts as not having taken the message, so the walk continues
        // upwards.
        handled = FALSE;
      }
      if (handled) return TRUE;
    }
    // Checked after the offer, so hWndStop itself still gets its turn. For an edit control in a
    // popup dialog, the edit is asked, then the dialog, and the style test then ends the walk.
    if (hWnd == hWndStop) break;
    // Up through child windows only: an owner is not a parent.
    if ((GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) == 0) break;
    hWnd = ::GetParent(hWnd);
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::PreTranslateInput(MSG* pMsg) {
  if (pMsg == nullptr || m_hWnd == nullptr) return FALSE;
  const bool key = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  const bool mouse = pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return FALSE;
  // IsDialogMessage translates and dispatches what it processes, so after TRUE the caller must not
  // dispatch the message again.
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // FALSE from OnWndMsg means the message still needs default processing; the result then comes
  // entirely from DefWindowProc.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // CallWindowProc is required because the value read by GetWindowLongPtr may be a special handle
  // and not a callable address, for example when the window's class is Unicode.
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

const MSG* CWnd::GetCurrentMessage() { return t_currentMsg; }

LRESULT CWnd::Default() {
  const MSG* msg = t_currentMsg;
  if (msg == nullptr) return 0;
  // Passes on the original parameters: changing a handler's arguments before calling the base
  // version has no effect on the default processing.
  return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Copied to *pResult only when a handler took the message; the early FALSE returns leave the
  // caller's value alone.
  LRESULT result = 0;
  switch (message) {
    case WM_COMMAND:
      if (!OnCommand(wParam, lParam)) return FALSE;
      break;
    case WM_NOTIFY:
      if (!OnNotify(wParam, lParam, &result)) return FALSE;
      break;
    case WM_CREATE:
      // A return of -1 makes the system destroy the window, and CreateEx then reports FALSE.
      result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
      break;
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), XFromLParam(lParam), YFromLParam(lParam));
      break;
    case WM_SIZING:
      OnSizing(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
      // TRUE tells the system the message was processed, so changes a handler makes to the drag
      // rectangle take effect.
      result = TRUE;
      break;
    case WM_MOVING:
      OnMoving(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam));
      result = TRUE;
      break;
    case WM_PAINT:
      // An override must validate the window through BeginPaint and EndPaint or call the base
      // version; otherwise WM_PAINT keeps coming back.
      OnPaint();
      break;
    case WM_ERASEBKGND:
      result = OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
      break;
    case WM_SETFOCUS:
      OnSetFocus(reinterpret_cast<HWND>(wParam));
      break;
    case WM_KILLFOCUS:
      OnKillFocus(reinterpret_cast<HWND>(wParam));
      break;
    case WM_HELP:
      result = OnHelpInfo(reinterpret_cast<HELPINFO*>(lParam));
      break;
    case WM_CONTEXTMENU:
      // Screen coordinates. A menu opened from the keyboard arrives as -1, -1, which the signed
      // unpacking preserves.
      OnContextMenu(reinterpret_cast<HWND>(wParam), PointFromLParam(lParam));
      break;
    case WM_MOUSEACTIVATE:
      result = OnMouseActivate(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_SETCURSOR:
      result = OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_RBUTTONDOWN:
      OnRButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_MOUSEWHEEL:
      // Unlike the button messages, the point is in screen coordinates. The delta is signed: one
      // notch towards the user is -120.
      result = OnMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam),
                            PointFromLParam(lParam));
      break;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_KEYUP:
      OnKeyUp(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_CHAR:
      OnChar(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      break;
    case WM_SHOWWINDOW:
      OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
      break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // The seven messages have consecutive numbers, so the difference gives the CTLCOLOR_
      // constant: message box 0, edit 1, up to static 6. The returned brush is the message result,
      // and the handler keeps ownership of it.
      result = reinterpret_cast<LRESULT>(OnCtlColor(reinterpret_cast<HDC>(wParam),
                                                    reinterpret_cast<HWND>(lParam),
                                                    message - WM_CTLCOLORMSGBOX));
      break;
    default:
      return FALSE;
  }
  *pResult = result;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  const int nCode = HIWORD(wParam);
  // Menu items (0) and accelerators (1) are commands; control notifications
  // reach the command table as commands of the control's id as well.
  (void)lParam;
  (void)nCode;
  // Id 0 is not offered to OnCmdMsg; FALSE sends the message on to the previous procedure.
  if (nID == 0) return FALSE;
  return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }

void CWnd::PostNcDestroy() {}

// The base handlers ignore their arguments and rely on Default, which finds the message through
// t_currentMsg. Called outside a dispatch they do nothing and return 0.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return static_cast<BOOL>(Default()); }
void CWnd::OnContextMenu(HWND, POINT) { Default(); }
int CWnd::OnMouseActivate(HWND, UINT, UINT) { return static_cast<int>(Default()); }
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, POINT) { Default(); }
void CWnd::OnLButtonDown(UINT, POINT) { Default(); }
void CWnd::OnLButtonUp(UINT, POINT) { Default(); }
void CWnd::OnLButtonDblClk(UINT, POINT) { Default(); }
void CWnd::OnRButtonDown(UINT, POINT) { Default(); }
void CWnd::OnRButtonUp(UINT, POINT) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, POINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
HBRUSH CWnd::OnCtlColor(HDC, HWND, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

// ---------------------------------------------------------------------------
BOOL CWnd::DestroyWindow() {
  if (m_hWnd == nullptr) return FALSE;
  // WM_NCDESTROY is handled before this returns, so an object that deletes itself in PostNcDestroy
  // is gone afterwards and must not be touched.
  return ::DestroyWindow(m_hWnd);
}

// Like the other wrappers built on FromHandle, this may return a temporary object, so it should
// not be stored; a missing control gives null.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

// Both corners are mapped in one call: with the client area at 100, 50 on the screen, 0, 0, 20, 10
// becomes 100, 50, 120, 60. Passing two points also lets the system keep left and right in order
// for mirrored windows.
void CWnd::ClientToScreen(LPRECT r) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(r), 2);
}

void CWnd::ScreenToClient(LPRECT r) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(r), 2);
}

void CWnd::GetWindowText(CString& rString) const { rString = GetWindowText(); }

CString CWnd::GetWindowText() const {
  if (m_hWnd == nullptr) return CString();
  const int length = ::GetWindowTextLengthA(m_hWnd);
  if (length <= 0) return CString();
  CString text;
  // One extra character for the terminating zero: a text of 5 characters needs a buffer of 6.
  char* buffer = text.GetBuffer(length + 1);
  const int got = ::GetWindowTextA(m_hWnd, buffer, length + 1);
  // The reported length can be larger than the text really copied, so the string is cut to the
  // count GetWindowTextA returned, or to empty when it failed.
  text.ReleaseBuffer(got > 0 ? got : 0);
  return text;
}
