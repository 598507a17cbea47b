// The module's one keyboard hook: a message hook on the thread that created
// the first control, shared by every control of the module. The control that
// installed last receives the keys aimed at its window or a window below it.
#pragma once

#include <windows.h>

class CNavrelCtrl;

// Counts control in, makes it the target and installs the hook when none is
// installed yet. The hook handle (null when the system refused the hook).
HHOOK InstallKeyboardHook(CNavrelCtrl* control);
// Counts control out (a control that never installed counts nothing) and
// stops it being the target; the last one out removes the hook.
void RemoveKeyboardHook(CNavrelCtrl* control);
// The hook procedure (WH_GETMESSAGE). Hands key-down and key-up messages that
// a retrieval takes from the queue to the target and passes every message on
// unchanged.
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
// The installed hook (null when none) and the receiving control, for checks.
HHOOK GetKeyboardHookHandle();
CNavrelCtrl* GetKeyboardHookTarget();
