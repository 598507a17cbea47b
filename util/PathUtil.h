// Path and file helpers shared by the control, the map back-ends and the
// graphic objects: splitting and joining paths, making them absolute against
// a base or relative to one, testing files, and a file search that matches
// long names exactly. Paths are 8-bit text in the ANSI code page; separators
// are found on character boundaries, so a double-byte character whose second
// byte is 0x5C is never taken for a backslash.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/CString.h"

// SplitPath result flags.
enum : int {
  kSplitHasWildcard = 1,   // "*" or "?" somewhere in the path
  kSplitHasExtension = 2,
  kSplitHasName = 4,
  kSplitHasDirectory = 8,
  kSplitHasDrive = 16,
};

// Splits like _splitpath into caller buffers of the standard sizes
// (_MAX_DRIVE, _MAX_DIR, _MAX_FNAME, _MAX_EXT); a null buffer is skipped, and
// a part too long for its buffer is cut on a character boundary. Drive: a
// letter and ":" at the start; directory: up to and including the last "\"
// or "/"; name: the rest up to its last "."; extension: from that "." on.
// Returns the kSplit* flags of the parts (of the whole parts, not the cut ones).
int SplitPath(const char* path, char* drive, char* directory, char* name, char* extension,
              UINT codePage = CP_ACP);

// The same into strings of any length; a null output is simply not filled.
int SplitPath(const char* path, CString* drive, CString* directory, CString* name,
              CString* extension, UINT codePage = CP_ACP);

// Only the flags (keeps a call with four null outputs unambiguous).
inline int SplitPath(const char* path, std::nullptr_t, std::nullptr_t, std::nullptr_t,
                     std::nullptr_t, UINT codePage = CP_ACP) {
  return SplitPath(path, static_cast<char*>(nullptr), nullptr, nullptr, nullptr, codePage);
}

// Joins like _makepath: the drive letter and ":", the directory with a
// separator added when it ends without one, the name, and the extension with
// a "." added in front when it has none. Null or empty parts are left out.
void MakePath(CString& path, const char* drive, const char* directory, const char* name,
              const char* extension, UINT codePage = CP_ACP);

// The directory ready to go in front of a name, or to be a base of
// MakeAbsolutePath (which drops a base's last part): a "\" added unless its
// last character is a separator already, as MakePath does; empty stays empty.
CString AsDirectory(const CString& directory, UINT codePage = CP_ACP);

// The path made absolute against the directory of the base: empty for an
// empty path; a path with a drive or one starting with two separators (a
// network path) comes back as it is; otherwise the base's drive and
// directory (its name and extension dropped, so a directory base must end in
// a separator) go in front of the path's directory, name and extension.
CString MakeAbsolutePath(const char* path, const char* basePath, UINT codePage = CP_ACP);

// Removes the base directory from the front of the path when the path's
// drive and directory start with it (the base with a trailing "\", compared
// without regard to case); ".\" becomes empty; with isDirectory the whole
// path is a directory and a non-empty result ends in "\". The path stays as
// it is when the base is empty or longer than 259 characters, or when the
// path does not fit the scratch ring (longer than kMakeRelativePathMaxLength).
// Returns the path.
constexpr int kMakeRelativePathMaxLength = 16384 - 260;
CString& MakeRelativePath(CString& path, const char* baseDirectory, bool isDirectory,
                          UINT codePage = CP_ACP);

// The form for paths stored in the configuration: a path that lies below the
// base directory, or below the second directory when one is given, becomes
// the relative path from the base to it (without a leading ".\"; beside the
// base it takes "..\" steps); any other path becomes its absolute form (the
// base and a relative path combined, or the path canonicalised). An empty
// path stays empty; a base longer than 260 characters, or a path whose
// absolute form cannot be made, leaves the path unchanged.
void MakePathRelative(CString& path, const char* baseDirectory, const char* secondDirectory);

// True when the path is not empty and names a file that opens for reading
// (a directory, or a file locked against reading, gives false).
bool CheckFileExists(const char* path);
inline bool FileExists(const char* path) { return CheckFileExists(path); }

// Last-write time of the file in seconds since 1 January 1970, 0 when there
// is no such file; times before 1970 give 0, times past 2106 the 32-bit maximum.
uint32_t GetFileWriteTime(const char* path);

// A file search that matches the pattern's last component against the long
// names only: the system's own search also matches the short (8.3) names, so
// "*.abc" would find "x.abcd". Returns the search handle (close it with
// FindClose) with the first matching entry, or INVALID_HANDLE_VALUE.
HANDLE FindFirstFileExact(const char* pattern, WIN32_FIND_DATAA* findData);
// The next matching entry: true, or false at the end of the search.
bool FindNextFileExact(HANDLE search, const char* pattern, WIN32_FIND_DATAA* findData);

// A small owner of an exact search: FindFile makes the first matching entry
// the current one, FindNextFile the next one.
class VExactFileFind {
 public:
  VExactFileFind() = default;
  VExactFileFind(const VExactFileFind&) = delete;
  VExactFileFind& operator=(const VExactFileFind&) = delete;
  ~VExactFileFind() { Close(); }

  bool FindFile(const char* pattern);
  bool FindNextFile();
  void Close();

  const WIN32_FIND_DATAA& GetFindData() const { return m_data; }
  CString GetFileName() const { return CString(m_data.cFileName); }
  bool IsDirectory() const { return (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

 private:
  HANDLE m_handle = INVALID_HANDLE_VALUE;
  CString m_pattern;
  WIN32_FIND_DATAA m_data{};
};

// File version of a loaded module (fixed version information, root block):
// high and low 32-bit words. False, outputs untouched, when the module is
// not loaded or has no version information.
bool GetModuleFileVersion(const char* moduleName, DWORD& high, DWORD& low);
