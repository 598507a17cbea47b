// The host's message loop helpers. Key messages are first offered to the
// embedded controls (IOleInPlaceActiveObject::TranslateAccelerator through
// every live HostContainer of this thread), as a host's message loop does;
// what no control takes is translated and dispatched.
#pragma once

#include <windows.h>

#include <functional>

namespace Host {

// Routes one message: offered to the controls first, then dispatched.
// Returns true when a control took it.
bool DispatchHostMessage(MSG& msg);
// Runs the loop for about ms milliseconds. False when WM_QUIT arrived (it is
// posted again for the caller's loop).
bool PumpFor(DWORD ms);
// Runs the loop until done() answers true (checked after every batch of
// messages) or timeoutMs passes; true when done() answered true.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Runs the loop until WM_QUIT; returns its exit code.
int RunMessageLoop();

}  // namespace Host
