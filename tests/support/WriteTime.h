// Moving a file's last-write time, for tests of what watches or caches a
// file by its write time: a rewrite within the file system's time
// resolution would otherwise not show as a change.
#pragma once

#include <windows.h>

#include <string>

namespace TestSupport {

// The file's write time moved by seconds (back when negative); false when
// the file cannot be opened or its time not be set.
inline bool ShiftWriteTime(const std::string& path, int seconds) {
  HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME time{};
  bool done = ::GetFileTime(file, nullptr, nullptr, &time) != FALSE;
  if (done) {
    ULARGE_INTEGER value{{time.dwLowDateTime, time.dwHighDateTime}};
    value.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(seconds) * 10000000LL);
    time.dwLowDateTime = value.LowPart;
    time.dwHighDateTime = value.HighPart;
    done = ::SetFileTime(file, nullptr, nullptr, &time) != FALSE;
  }
  ::CloseHandle(file);
  return done;
}

}  // namespace TestSupport
