// The system's open-file dialog, set up one way for every caller: a file
// buffer that takes long paths, the caller's filter, default extension,
// initial folder and flags, and the C run-time locale kept across it (the
// dialog may leave another one behind). 8-bit callers get the ANSI dialog,
// UTF-16 callers the wide one.
#pragma once

#include <windows.h>

#include <string>

#include "platform/CString.h"

// What the dialog shows; every text may be null. The filter is in the
// dialog's own form: pairs of NUL-ended texts, an empty text last.
template <class Char>
struct VOpenFileOptions {
  const Char* filter = nullptr;
  const Char* defaultExtension = nullptr;
  const Char* initialFolder = nullptr;
  DWORD flags = 0;
};

// Asks for a file to open, the path as the initial file name. True with path
// set to the file chosen; false, path unchanged, on cancel or failure.
bool ChooseFileToOpen(HWND owner, std::string& path, const VOpenFileOptions<char>& options);
bool ChooseFileToOpen(HWND owner, std::wstring& path, const VOpenFileOptions<wchar_t>& options);

// The same for a CString path. Inline, so the forms adapter library, which
// has no CString, links the helper alone.
inline bool ChooseFileToOpen(HWND owner, CString& path, const VOpenFileOptions<char>& options) {
  std::string chosen(path.GetString(), static_cast<size_t>(path.GetLength()));
  if (!ChooseFileToOpen(owner, chosen, options)) return false;
  path = chosen.c_str();
  return true;
}

// A filter as the language resources write it ("Name|*.ext|Name|*.ext|",
// trailing bars optional) in the dialog's form: every "|" a NUL, and always
// the closing empty text, so a resource that lacks the trailing bars cannot
// run the dialog past the end.
std::string FileDialogFilter(const char* bars);
std::wstring FileDialogFilter(const wchar_t* bars);
