// The module's keyboard hook: its state (one per module, used by the thread
// that installed it), installation and removal by reference, and the hook
// procedure that passes the keys on to the target control.
#include "control/KeyboardHook.h"

#include <algorithm>
#include <new>
#include <vector>

#include "control/NavrelCtrl.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "ui/DrawingFunctions.h"

namespace {

struct HookHolder {
  HHOOK hook = nullptr;
};

struct HookState {
  HookHolder* holder = nullptr;
  int32_t referenceCount = 0;
  CNavrelCtrl* target = nullptr;
  // The controls counted in, once per install; a remove counts one out.
  std::vector<CNavrelCtrl*> installers;
};

HookState& State() {
  static HookState state;
  return state;
}

// Only key-down and key-up messages carry a virtual-key code; the character
// messages of the same range carry characters, which would pass for keys
// (Ctrl+Q gives 0x11, the code of VK_CONTROL).
bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP;
}

}  // namespace

HHOOK InstallKeyboardHook(CNavrelCtrl* control) {
  HookState& state = State();
  // Called from window creation: no exception may leave.
  try {
    state.installers.push_back(control);
  } catch (...) {
    return nullptr;
  }
  ++state.referenceCount;
  state.target = control;
  if (!state.holder) state.holder = new (std::nothrow) HookHolder;
  if (!state.holder) return nullptr;
  if (!state.holder->hook)
    state.holder->hook = ::SetWindowsHookExA(WH_GETMESSAGE, KeyboardHookProc,
                                             AfxGetInstanceHandle(), ::GetCurrentThreadId());
  return state.holder->hook;
}

void RemoveKeyboardHook(CNavrelCtrl* control) {
  HookState& state = State();
  if (control == state.target) state.target = nullptr;
  auto installed = std::find(state.installers.begin(), state.installers.end(), control);
  if (installed == state.installers.end()) return;
  state.installers.erase(installed);
  if (state.referenceCount > 0) {
    --state.referenceCount;
    if (state.referenceCount > 0) return;
  }
  if (state.holder) {
    if (state.holder->hook) ::UnhookWindowsHookEx(state.holder->hook);
    state.holder->hook = nullptr;
    delete state.holder;
    state.holder = nullptr;
  }
  state.target = nullptr;
}

HHOOK GetKeyboardHookHandle() {
  const HookState& state = State();
  return state.holder ? state.holder->hook : nullptr;
}

CNavrelCtrl* GetKeyboardHookTarget() { return State().target; }

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  HookState& state = State();
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  // A message that is only peeked at comes again when it is removed: taking
  // it both times would step the cursor twice.
  if (code >= 0 && wParam == PM_REMOVE && msg && IsKeyMessage(msg->message) && state.target &&
      IsDescendantWindow(state.target->GetSafeHwnd(), msg->hwnd)) {
    try {
      const UINT key = static_cast<UINT>(msg->wParam);
      if (::GetKeyState(static_cast<int>(key)) < 0)
        state.target->OnKeyDownHook(key);
      else
        state.target->OnKeyUpHook(key);
    } catch (...) {
      // The key goes on to the host in any case.
    }
  }
  return ::CallNextHookEx(state.holder ? state.holder->hook : nullptr, code, wParam, lParam);
}
