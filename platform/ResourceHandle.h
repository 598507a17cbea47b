// The module's resource chain: the instance handle (the module this code is
// linked into) and the resource handle (the language library, by default the
// instance handle). Strings, dialogs, menus and bitmaps are looked up in the
// resource handle first and then in the instance handle.
#pragma once

#include <windows.h>

// The module that holds this code: the DLL inside the control, the exe in a test.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Null restores the default (the instance handle).
void AfxSetResourceHandle(HINSTANCE resource);
// The first module of the chain that has the resource, or null when neither has it.
HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type);
// The module of the chain that has string id (the string's block and a nonempty text).
HINSTANCE AfxFindStringResourceHandle(UINT id);
