// CWnd: a C++ object bound to a window. One window procedure serves every
// bound window: it finds the object, keeps the current message for Default,
// and calls the virtual WindowProc, which by default dispatches to OnWndMsg
// and the typed handlers below; what no handler takes goes to the window's
// previous procedure. Windows of any class can be created or subclassed.
// No C++ exception leaves the window procedure.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/ole/CmdTarget.h"

// <windowsx.h> makes SubclassWindow a macro; the member of that name wins here.
#ifdef SubclassWindow
#undef SubclassWindow
#endif

class CWnd : public CCmdTarget {
 public:
  CWnd() noexcept = default;
  // Wraps an existing window without binding it (see Attach).
  explicit CWnd(HWND hWnd) noexcept : m_hWnd(hWnd) {}
  // Destroys a window that is still bound to the object.
  ~CWnd() override;

  operator HWND() const noexcept { return m_hWnd; }
  HWND GetSafeHwnd() const noexcept { return m_hWnd; }

  // --- Creation and binding ---
  // lpszClassName null: the module's own window class (registered once,
  // CS_DBLCLKS, arrow cursor, no background brush). Any other class is
  // created and subclassed at creation, so the object sees WM_NCCREATE and
  // WM_CREATE. Returns FALSE when the window could not be made.
  virtual BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                        DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hWndParent,
                        HMENU nIDorHMenu, void* lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, const char* lpszClassName, const char* lpszWindowName,
                DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                void* lpParam = nullptr);
  // A child window (WS_CHILD is added).
  virtual BOOL Create(const char* lpszClassName, const char* lpszWindowName, DWORD dwStyle,
                      const RECT& rect, CWnd* pParentWnd, UINT nID);

  // Binds an existing window and routes its messages through this object.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  // Gives the window its previous procedure back; returns it.
  HWND UnsubclassWindow();
  // Binds a window to the object without routing its messages (FromHandle
  // finds the object).
  BOOL Attach(HWND hWndNew);
  HWND Detach();

  // The bound object of a window, or null.
  static CWnd* FromHandlePermanent(HWND hWnd);
  // The bound object, else a temporary wrapper owned by the module; null for
  // a null handle. A wrapper lives until DeleteTempMap (module end) or until
  // its window is gone and the wrapper store is trimmed, so use it within
  // the current message.
  static CWnd* FromHandle(HWND hWnd);
  // Frees the temporary wrappers (at module end; pointers to them die).
  static void DeleteTempMap();

  // Offers msg to PreTranslateMessage of every bound window from msg->hwnd
  // up its parents, stopping after hWndStop (null: up to the top-level
  // window). TRUE when one of them took it.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

  // --- Message handling ---
  // TRUE when the message is handled and must not be dispatched.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Dialog keyboard handling for a key or mouse message aimed at this window
  // or one of its descendants (IsDialogMessage); TRUE when it took the message.
  BOOL PreTranslateInput(MSG* pMsg);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The dispatch behind WindowProc: TRUE with *pResult set when a handler
  // took the message. Override it to handle messages without a typed handler.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The previous window procedure (DefWindowProc for the module's class).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // DefWindowProc with the message being handled now.
  LRESULT Default();
  // The message being handled now by this thread (null outside a handler).
  static const MSG* GetCurrentMessage();

  // WM_COMMAND: control notifications and commands go through OnCmdMsg
  // (CN_COMMAND); TRUE when handled.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // After WM_NCDESTROY, when the object is already unbound; windows that
  // delete themselves do it here.
  virtual void PostNcDestroy();

  // Typed handlers; each base version does the default processing.
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnDestroy();
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnSizing(UINT fwSide, LPRECT pRect);
  virtual void OnMoving(UINT fwSide, LPRECT pRect);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(HDC hDC);
  virtual void OnSetFocus(HWND hWndOld);
  virtual void OnKillFocus(HWND hWndNew);
  virtual BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  virtual void OnContextMenu(HWND hWnd, POINT pos);
  virtual int OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message);
  virtual BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT message);
  virtual void OnMouseMove(UINT nFlags, POINT point);
  virtual void OnLButtonDown(UINT nFlags, POINT point);
  virtual void OnLButtonUp(UINT nFlags, POINT point);
  virtual void OnLButtonDblClk(UINT nFlags, POINT point);
  virtual void OnRButtonDown(UINT nFlags, POINT point);
  virtual void OnRButtonUp(UINT nFlags, POINT point);
  virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, POINT pt);
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnTimer(UINT_PTR nIDEvent);
  virtual void OnShowWindow(BOOL bShow, UINT nStatus);
  virtual HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor);

  // --- Thin wrappers ---
  BOOL IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
  virtual BOOL DestroyWindow();
  CWnd* GetDlgItem(int nID) const;
  HWND GetDlgItemHwnd(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const;
  static CWnd* GetFocus();
  CWnd* SetFocus();
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 bRepaint);
  }
  BOOL SetWindowPos(HWND hWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    return ::SetWindowPos(m_hWnd, hWndInsertAfter, x, y, cx, cy, nFlags);
  }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
  void ClientToScreen(LPRECT r) const;
  void ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
  void ScreenToClient(LPRECT r) const;
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
  }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  void SetWindowText(const char* lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  void GetWindowText(CString& rString) const;
  CString GetWindowText() const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetDlgItemText(int nID, const char* lpszString) {
    ::SetDlgItemTextA(m_hWnd, nID, lpszString);
  }
  LONG_PTR GetStyle() const { return ::GetWindowLongPtrA(m_hWnd, GWL_STYLE); }
  LONG_PTR GetExStyle() const { return ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE); }
  BOOL IsChild(HWND hWnd) const { return ::IsChild(m_hWnd, hWnd); }
  int MessageBox(const char* lpszText, const char* lpszCaption = nullptr, UINT nType = MB_OK) {
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
  }

  HWND m_hWnd = nullptr;

 protected:
  // The window procedure that was in place before ours; DefWindowProc calls it.
  WNDPROC m_pfnSuper = nullptr;

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK AfxCbtHookProc(int, WPARAM, LPARAM);
  friend class CDialog;
  // Binds m_hWnd to this object and puts our procedure in place.
  void BindAndSubclass(HWND hWnd);
  // Runs one message for the bound window, exception-safe.
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  // At WM_NCDESTROY: unbind and give the previous procedure back.
  void OnNcDestroyInternal();
  // The window class of the module; registered on first use.
  static const char* RegisterDefaultClass();

 public:
  // While it lives, the next window created on this thread is bound to pWnd
  // before its first message (a CBT hook); nests.
  class CreateHookScope {
   public:
    explicit CreateHookScope(CWnd* pWnd);
    ~CreateHookScope();
    CreateHookScope(const CreateHookScope&) = delete;
    CreateHookScope& operator=(const CreateHookScope&) = delete;

   private:
    CWnd* m_savedPending;
    HHOOK m_savedHook;
  };
};

// The window procedure of every bound window.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
