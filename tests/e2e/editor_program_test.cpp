// The template editor shipped beside the module, "FGR Editor\FGR Editor.EXE":
// it opens the file in the system's text editor and ends when that editor is
// closed (so the configuration page sees the edit end), and ends at once
// with code 1 when it is given no file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/util/TempFolder.h"

namespace {

const char kEditor[] = "FGR Editor\\FGR Editor.EXE";

// Starts the editor with the arguments; its process handle.
HANDLE StartEditor(const std::string& arguments) {
  std::string commandLine = std::string("\"") + kEditor + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return nullptr;
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

// A top-level window of another process whose title holds text.
HWND FindWindowTitled(const std::string& text) {
  struct Search {
    const std::string* text;
    HWND found;
  } search{&text, nullptr};
  ::EnumWindows(
      [](HWND wnd, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(wnd, &pid);
        char title[512] = {};
        ::GetWindowTextA(wnd, title, sizeof title);
        if (pid != ::GetCurrentProcessId() && std::string(title).find(*s->text) != std::string::npos) {
          s->found = wnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(EditorProgram, OpensTheTemplateInTheTextEditorAndEndsWithIt) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(folder.Write("demo objects.fgr", "[FIGRA_OBJECTS]\r\nCOUNT=0\r\n"));
  HANDLE editor = StartEditor("\"/len-US\" \"" + folder.File("demo objects.fgr") + "\"");
  ASSERT_NE(editor, nullptr);
  HWND text = nullptr;
  for (int i = 0; i < 200 && !text; ++i) {
    text = FindWindowTitled("demo objects.fgr");
    if (!text) ::Sleep(50);
  }
  ASSERT_NE(text, nullptr) << "no text editor showed the file";
  EXPECT_EQ(::WaitForSingleObject(editor, 300), static_cast<DWORD>(WAIT_TIMEOUT)) << "it waits for the text editor";
  ::PostMessageA(text, WM_CLOSE, 0, 0);
  EXPECT_EQ(::WaitForSingleObject(editor, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 99;
  ::GetExitCodeProcess(editor, &code);
  EXPECT_EQ(code, 0u);
  ::CloseHandle(editor);

  HANDLE empty = StartEditor("\"/len-US\"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(::WaitForSingleObject(empty, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  ::GetExitCodeProcess(empty, &code);
  EXPECT_EQ(code, 1u);
  ::CloseHandle(empty);
}

}  // namespace
