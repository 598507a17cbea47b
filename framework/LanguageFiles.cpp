// Language file names beside the module and the FPU-keeping library loader.
#include "framework/LanguageFiles.h"

#include <float.h>

#include <vector>

namespace Base {

namespace {

// The text after the last backslash.
CString FileNameOf(const CString& path) {
  const int slash = path.ReverseFind('\\');
  return slash < 0 ? path : path.Mid(slash + 1);
}

// The text before the last full stop.
CString WithoutExtension(const CString& name) {
  // Only the last extension goes: "a.b.ocx" gives "a.b".
  const int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

}  // namespace

VLanguageFiles ComposeLanguageFiles(const char* modulePath, const char* longPath,
                                    const char* fallbackName, UINT code) {
  VLanguageFiles files;
  CString path = modulePath ? modulePath : "";
  files.name = fallbackName ? fallbackName : "";
  // The fallback name counts only without a long path; otherwise the name comes from the path
  // itself.
  if (longPath && *longPath) {
    path = longPath;
    files.name = WithoutExtension(FileNameOf(path));
  }
  // Keeps the trailing backslash; without one, ReverseFind gives -1 and the directory is empty.
  files.directory = path.Left(path.ReverseFind('\\') + 1);

  CString helpName = files.name;
  // Only the help file loses underscores: "C:\x\a_b.ocx" with code 1 gives "C:\x\ab01.chm" but
  // "C:\x\a_b01.dll".
  helpName.Remove('_');
  files.helpFile.Format("%s%s%02u.chm", files.directory.GetString(), helpName.GetString(), code);
  files.resourceLibrary.Format("%s%s%02u.dll", files.directory.GetString(), files.name.GetString(),
                               code);
  return files;
}

CString GetLongPath(const char* path) {
  if (!path || !*path) return CString();
  const DWORD needed = GetLongPathNameA(path, nullptr, 0);
  if (needed == 0) return CString();
  std::vector<char> buffer(needed + 1);
  const DWORD length = GetLongPathNameA(path, buffer.data(), static_cast<DWORD>(buffer.size()));
  // On success the length excludes the terminator; a value reaching the buffer size means the path
  // grew between the calls.
  if (length == 0 || length >= buffer.size()) return CString();
  return CString(buffer.data(), static_cast<int>(length));
}

}  // namespace Base

HMODULE LoadLibraryKeepFpu(const char* path, DWORD flags) {
  if (!path || !*path) return nullptr;
  HMODULE module = LoadLibraryExA(path, nullptr, flags);
  // Saved so that the caller sees the loader's error, whatever the next call does to it.
  const DWORD error = GetLastError();
  unsigned int state = 0;
  // A library's startup code may unmask floating-point exceptions; this masks them all, even after
  // a failed load.
  _controlfp_s(&state, _MCW_EM, _MCW_EM);
  SetLastError(error);
  return module;
}
