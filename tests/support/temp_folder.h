// TempFolder: a folder of its own under the temporary folder, removed with
// its files at the end of a test; and Lines, INI text with CR LF line ends.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

namespace TestSupport {

// A folder of its own under the temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    char base[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, base);
    m_path = std::string(base) + "navrel_test_" + std::to_string(::GetCurrentProcessId()) + "_" +
             std::to_string(s_counter++) + "\\";
    ::CreateDirectoryA(m_path.c_str(), nullptr);
  }
  ~TempFolder() { Remove(m_path); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  // A folder below this one (made when missing); its path ends in "\\".
  std::string Folder(const char* name) const {
    const std::string path = m_path + name + "\\";
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }
  std::string File(const char* name) const { return m_path + name; }
  // Writes the bytes as they are; returns the path.
  std::string Write(const char* name, const std::string& bytes) const {
    const std::string path = File(name);
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file != INVALID_HANDLE_VALUE) {
      ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      ::CloseHandle(file);
    }
    return path;
  }
  static std::string Read(const std::string& path) {
    std::string bytes;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[65536];
    DWORD read = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) bytes.append(buffer, read);
    ::CloseHandle(file);
    return bytes;
  }

 private:
  // Removes the folder with everything in it.
  static void Remove(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(path + "\\");
          continue;
        }
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
      } while (::FindNextFileA(find, &data));
      ::FindClose(find);
    }
    ::RemoveDirectoryA(folder.c_str());
  }

  std::string m_path;
  static inline int s_counter = 0;
};

// Lines joined with CR LF, each line ended by one.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace TestSupport
