// The template editor the module starts: "FGR Editor.EXE" "/l<language>"
// "<template file>". It opens the file in the system's text editor (Notepad,
// else the program registered for text files) and waits until that editor
// has ended, so that the configuration page sees the end of this
// process as the end of the edit. Exit codes: 0 the editor ran, 1 no file
// was named, 2 no text editor could be started.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// The arguments after the program name, as the system splits them.
std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* list = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!list) return arguments;
  for (int i = 1; i < count; ++i) arguments.emplace_back(list[i]);
  ::LocalFree(list);
  return arguments;
}

// Waits for a started editor; true when there was one to wait for.
bool WaitFor(HANDLE process) {
  if (!process) return false;
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
  return true;
}

// The program registered for text files, with a process to wait for.
bool OpenAsText(const std::wstring& file) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpClass = L".txt";
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!::ShellExecuteExW(&info)) return false;
  // An editor that handed the file to one already running gives no process
  // to wait for: the edit ends here then.
  WaitFor(info.hProcess);
  return true;
}

bool OpenInNotepad(const std::wstring& file) {
  wchar_t windows[MAX_PATH] = {};
  if (!::GetWindowsDirectoryW(windows, MAX_PATH)) return false;
  std::wstring program = std::wstring(windows) + L"\\notepad.exe";
  std::wstring commandLine = L"\"" + program + L"\" \"" + file + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  return WaitFor(process.hProcess);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::wstring file;
  for (const std::wstring& argument : Arguments()) {
    // "/l" and a language tag: the text editor has a language of its own.
    if (argument.rfind(L"/l", 0) == 0) continue;
    file = argument;
  }
  if (file.empty()) return 1;
  return OpenInNotepad(file) || OpenAsText(file) ? 0 : 2;
}
