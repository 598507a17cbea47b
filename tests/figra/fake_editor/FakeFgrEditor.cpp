// The editor's stand-in for the tests, copied into a test folder as
// "FGR Editor\FGR Editor.EXE". It writes its process id and its arguments
// (one per line) into the file that NAVREL_FAKE_EDITOR_LOG names, then does
// what NAVREL_FAKE_EDITOR says with the file of its last argument:
//   none         ends at once
//   write        appends a line and moves the write time 5 s on
//   same-second  appends a line, the write time half a second on
//   hang         does not end by itself (the test ends it; after 30 s it
//                ends all the same, so that no test run waits for it)
//   crash        ends with an access-violation exit code
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::string Environment(const char* name) {
  char value[1024] = {};
  const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

std::string Narrow(const std::wstring& text) {
  const int size = ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(size > 0 ? static_cast<size_t>(size) : 1u, '\0');
  ::WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  result.resize(result.size() - 1);
  return result;
}

void Append(const std::string& path, const std::string& text) {
  HANDLE file = ::CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
}

// Appends a line and sets the write time to the old one plus ticks (100 ns).
void Edit(const std::string& path, LONGLONG ticks) {
  FILETIME before{};
  HANDLE probe = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::GetFileTime(probe, nullptr, nullptr, &before);
    ::CloseHandle(probe);
  } else {
    ::GetSystemTimeAsFileTime(&before);
  }
  Append(path, "; edited\r\n");
  ULARGE_INTEGER time{{before.dwLowDateTime, before.dwHighDateTime}};
  time.QuadPart += static_cast<ULONGLONG>(ticks);
  const FILETIME after{time.LowPart, time.HighPart};
  HANDLE file = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  ::SetFileTime(file, nullptr, nullptr, &after);
  ::CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int count = 0;
  LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; list && i < count; ++i) arguments.push_back(Narrow(list[i]));
  if (list) ::LocalFree(list);

  const std::string log = Environment("NAVREL_FAKE_EDITOR_LOG");
  if (!log.empty()) {
    std::string text = std::to_string(::GetCurrentProcessId()) + "\n";
    for (const std::string& argument : arguments) text += argument + "\n";
    Append(log, text);
  }
  const std::string file = arguments.empty() ? std::string() : arguments.back();
  const std::string action = Environment("NAVREL_FAKE_EDITOR");
  if (action == "write") Edit(file, 5 * 10000000LL);
  if (action == "same-second") Edit(file, 5000000LL);
  if (action == "hang") ::Sleep(30000);
  if (action == "crash") ::ExitProcess(0xC0000005u);
  return 0;
}
