// The host's message loop helpers.
#include "host/MessagePump.h"

#include "host/HostContainer.h"

namespace Host {

bool DispatchHostMessage(MSG& msg) {
  if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    // A copy: a container may go away while a control handles the key.
    const std::vector<HostContainer*> containers = HostContainer::LiveContainers();
    for (HostContainer* container : containers) {
      if (container->TranslateAccelerator(&msg) == S_OK) return true;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return false;
}

namespace {

// Drains the queue; false when WM_QUIT came.
bool DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    DispatchHostMessage(msg);
  }
  return true;
}

}  // namespace

bool PumpFor(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    if (!DrainQueue()) return false;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return true;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(end - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const ULONGLONG end = GetTickCount64() + timeoutMs;
  for (;;) {
    if (!DrainQueue()) return done();
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return false;
    // Wake at least every 10 ms: done() may wait on something other than messages.
    const DWORD wait = static_cast<DWORD>(end - now < 10 ? end - now : 10);
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

int RunMessageLoop() {
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);
    if (got == -1) return -1;
    DispatchHostMessage(msg);
  }
}

}  // namespace Host
