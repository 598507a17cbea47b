// The process-wide cache of string resources by id. Entries are never
// removed or replaced, so a returned reference stays valid until the module
// unloads, and a text keeps the language it was first loaded in.
#pragma once

#include <windows.h>

#include "platform/CString.h"

// The string resource id through the resource handle, then the module itself.
// Id 0 and ids without a string give "Unknown resource ID"; a failed id is
// not cached, so a later call tries the resource again. GUI thread only.
const CString& LoadResString(UINT id);
