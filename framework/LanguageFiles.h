// Where a language's resource library and help file lie: beside the module,
// named from the module's file name and the two-digit language number. Also
// the library loader that keeps the floating-point exception mask.
#pragma once

#include <windows.h>

#include "platform/CString.h"

namespace Base {

struct VLanguageFiles {
  CString directory;        // the module's directory, with its last backslash
  CString name;             // the module's name without its extension
  CString helpFile;         // directory + name without underscores + "%02u.chm"
  CString resourceLibrary;  // directory + name + "%02u.dll"
};

// Builds the file names for language code. modulePath is the module's path;
// longPath is its long form, or null/empty when the system gave none, in
// which case the name is fallbackName (the application's executable name).
VLanguageFiles ComposeLanguageFiles(const char* modulePath, const char* longPath,
                                    const char* fallbackName, UINT code);

// The long form of path, or empty when the system gives none.
CString GetLongPath(const char* path);

}  // namespace Base

// Loads a library and then masks every floating-point exception again
// (_MCW_EM), whether or not the load succeeded, because a library's start-up
// code may unmask them. A null or empty path gives null without a load.
HMODULE LoadLibraryKeepFpu(const char* path, DWORD flags);
