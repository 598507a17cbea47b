// A unique folder under the system's temporary path for one test, removed
// with everything in it when the test ends.
#pragma once

#include <windows.h>

#include <string>

// The constructor creates the folder and the destructor deletes it with all it holds, so a file
// handle left open by a test can keep the folder from going. Check ok() before using the paths:
// without a folder, File() gives a bare relative name.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
      // The process id keeps parallel runs apart and the counter keeps folders of one process
      // apart: process 812 tries "navrel_util_812_1" first.
      const std::string candidate = std::string(base) + "navrel_util_" +
                                    std::to_string(GetCurrentProcessId()) + "_" +
                                    std::to_string(InterlockedIncrement(&counter));
      // Creation fails for a name that exists, so a leftover folder is not reused; the next
      // attempt takes a new number.
      if (CreateDirectoryA(candidate.c_str(), nullptr)) m_path = candidate + "\\";
    }
  }
  // A copy would remove the same folder a second time.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    if (!m_path.empty()) RemoveTree(m_path.substr(0, m_path.size() - 1));
  }

  bool ok() const { return !m_path.empty(); }
  // The folder with a trailing backslash.
  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + name; }

  bool Write(const std::string& name, const std::string& bytes) const {
    HANDLE file = CreateFileA(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as failure too.
    return ok && written == bytes.size();
  }

  // A file that can't be opened gives an empty string, the same as an empty file.
  std::string Read(const std::string& name) const {
    std::string bytes;
    HANDLE file = CreateFileA(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
    CloseHandle(file);
    return bytes;
  }

 private:
  static void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        const std::string full = folder + "\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          // DeleteFileA refuses read-only files, so the attributes are reset first.
          SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileA(full.c_str());
        }
      } while (FindNextFileA(search, &data));
      // An open search handle would keep the folder from being removed below.
      FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
  }

  std::string m_path;
};
