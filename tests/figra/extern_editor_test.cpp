// The external editor: the command line the editor gets (language tag, a
// file with blanks as one argument), the launcher's results, and the
// invisible dialog's result for an editor that changes the file, does not,
// saves within the start's second, crashes, is missing or never ends (the
// dialog can still be told to close, the editor keeps running). The editor
// is the tests' stand-in, copied into a folder of the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "figra/ExternEditor.h"
#include "maps/locations/DialogDriver.h"
#include "tests/util/TempFolder.h"
#include "util/PathUtil.h"

namespace {

// The stand-in's action and log for the life of the object.
class EditorBehaviour {
 public:
  EditorBehaviour(const char* action, const std::string& log) {
    ::SetEnvironmentVariableA("NAVREL_FAKE_EDITOR", action);
    ::SetEnvironmentVariableA("NAVREL_FAKE_EDITOR_LOG", log.c_str());
  }
  ~EditorBehaviour() {
    ::SetEnvironmentVariableA("NAVREL_FAKE_EDITOR", nullptr);
    ::SetEnvironmentVariableA("NAVREL_FAKE_EDITOR_LOG", nullptr);
  }
};

class ExternEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(language.Ok());
    editorFolder = folder.path() + "editors\\";
    ::CreateDirectoryA(editorFolder.c_str(), nullptr);
    ::CreateDirectoryA((editorFolder + "FGR Editor").c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA("fake_fgr_editor.exe", (editorFolder + "FGR Editor\\FGR Editor.EXE").c_str(), FALSE));
    log = folder.File("editor.log");
    ASSERT_TRUE(folder.Write("my template.fgr", "[FIGRA_OBJECTS]\r\nCOUNT=0\r\n"));
    file = folder.File("my template.fgr");
    SetWholeSecond(file);
  }
  void TearDown() override {
    // An editor left running by a test goes now.
    for (DWORD pid : LoggedProcesses()) {
      if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
        ::TerminateProcess(process, 0);
        ::WaitForSingleObject(process, 5000);
        ::CloseHandle(process);
      }
    }
  }

  // The log's lines: per start the process id, then the arguments.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<DWORD> LoggedProcesses() const {
    std::vector<DWORD> ids;
    const std::vector<std::string> lines = LogLines();
    for (size_t i = 0; i + 2 < lines.size(); i += 3) ids.push_back(std::strtoul(lines[i].c_str(), nullptr, 10));
    return ids;
  }
  // Until count editors have logged their start (at most 5 s).
  void WaitForEditors(size_t count) const {
    for (int i = 0; i < 100 && LoggedProcesses().size() < count; ++i) ::Sleep(50);
  }
  // The file's write time put on a whole second, so that "within the same
  // second" is the same second.
  static void SetWholeSecond(const std::string& path) {
    HANDLE handle = ::CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{};
    ::GetFileTime(handle, nullptr, nullptr, &time);
    ULARGE_INTEGER value{{time.dwLowDateTime, time.dwHighDateTime}};
    value.QuadPart -= value.QuadPart % 10000000ULL;
    time = FILETIME{value.LowPart, value.HighPart};
    ::SetFileTime(handle, nullptr, nullptr, &time);
    ::CloseHandle(handle);
  }
  INT_PTR RunDialog(const std::string& editors, uint32_t language = 1) {
    TestSupport::TestParent parent;
    Figra::VExternEditorDialog dialog(&parent, file.c_str(), language, editors.c_str());
    return dialog.DoModal();
  }

  TempFolder folder;
  TestSupport::LanguageLibrary language;
  std::string editorFolder;
  std::string log;
  std::string file;
};

TEST_F(ExternEditorTest, TheEditorGetsTheLanguageTagAndTheFileAsOneArgument) {
  EditorBehaviour none("none", log);
  const struct {
    uint32_t code;
    const char* argument;
  } cases[] = {{81, "/lja-JP"}, {49, "/lde-DE"}, {1, "/len-US"}, {7, "/len-US"}};
  for (const auto& c : cases) EXPECT_EQ(RunDialog(editorFolder, c.code), IDCANCEL) << c.code;
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 12u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[3 * i + 1], cases[i].argument);
    EXPECT_EQ(lines[3 * i + 2], file);
  }
  EXPECT_EQ(VExternEditorProcess::BuildCommandLine("C:\\E\\FGR Editor.EXE", 49, "C:\\a b.fgr"),
            "\"C:\\E\\FGR Editor.EXE\" \"/lde-DE\" \"C:\\a b.fgr\"");
}

TEST_F(ExternEditorTest, TheDialogEndsWithWhetherTheEditorChangedTheFile) {
  const struct {
    const char* action;
    INT_PTR result;
  } cases[] = {
      {"write", IDOK},
      {"none", IDCANCEL},
      // Times are whole seconds: a save in the start's second is no change.
      {"same-second", IDCANCEL},
      {"crash", IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    SetWholeSecond(file);
    EditorBehaviour behaviour(c.action, log);
    EXPECT_EQ(RunDialog(editorFolder), c.result);
  }
  // No editor program beside the folder: the start fails at once.
  EXPECT_EQ(RunDialog(folder.path() + "nowhere\\"), Figra::VExternEditorDialog::kStartFailed);
}

TEST_F(ExternEditorTest, ADialogWaitingForAnEditorThatNeverEndsCanBeClosedAndLeavesTheEditorRunning) {
  EditorBehaviour hang("hang", log);
  TestSupport::DialogDriver driver({[this](HWND dialog) {
    // Keys do not close it.
    ::PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    WaitForEditors(1);
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }});
  EXPECT_EQ(RunDialog(editorFolder), IDCANCEL);
  EXPECT_TRUE(driver.Finished());
  ASSERT_EQ(LoggedProcesses().size(), 1u);
  HANDLE editor = ::OpenProcess(SYNCHRONIZE, FALSE, LoggedProcesses()[0]);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(::WaitForSingleObject(editor, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the editor was ended";
  ::CloseHandle(editor);
}

TEST_F(ExternEditorTest, TheEditorFolderTakesASeparatorOnlyWhereItLacksOne) {
  const std::string bare = editorFolder.substr(0, editorFolder.size() - 1);
  const std::pair<std::string, std::string> folders[] = {
      {editorFolder, editorFolder}, {bare, editorFolder}, {bare + "/", bare + "/"}};
  for (const auto& [given, found] : folders) {
    VExternEditorProcess launcher(1, given.c_str());
    EXPECT_EQ(std::string(launcher.GetEditorProgram().GetString()), found + "FGR Editor\\FGR Editor.EXE");
  }
  // A double-byte character whose second byte is 0x5C ends the name: it is
  // no separator, so one is added.
  const struct {
    const char* directory;
    const char* expected;
  } cases[] = {
      {"", ""}, {"C:\\a", "C:\\a\\"}, {"C:\\a\\", "C:\\a\\"}, {"C:/a/", "C:/a/"},
      {"C:\\\x95\x5C", "C:\\\x95\x5C\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(AsDirectory(c.directory, 932), c.expected) << c.directory;
}

TEST_F(ExternEditorTest, TheLauncherStartsOnceAndNeedsAnEditorThatStarts) {
  {
    VExternEditorProcess missing(1, (folder.path() + "nowhere\\").c_str());
    EXPECT_TRUE(missing.GetEditorProgram().IsEmpty());
    EXPECT_EQ(missing.Start(), VExternEditorProcess::kNoEditor);
  }
  {
    // A quote would end the file's argument and start further ones.
    EditorBehaviour none("none", log);
    VExternEditorProcess launcher(1, editorFolder.c_str());
    launcher.SetFileArgument((file + "\" /extra").c_str());
    launcher.SetWatchedFile(file.c_str());
    EXPECT_EQ(launcher.Start(), VExternEditorProcess::kStartFailed);
    ::Sleep(200);
    EXPECT_TRUE(LoggedProcesses().empty()) << "no editor was started";
  }
  {
    EditorBehaviour hang("hang", log);
    VExternEditorProcess launcher(1, editorFolder.c_str());
    launcher.SetFileArgument(file.c_str());
    launcher.SetWatchedFile(file.c_str());
    ASSERT_EQ(launcher.Start(), VExternEditorProcess::kStarted);
    EXPECT_EQ(launcher.Start(), VExternEditorProcess::kAlreadyRunning);
    WaitForEditors(1);
  }  // destroyed with its editor still open: it returns, the editor stays
  // A program that cannot be started: held open without sharing by now.
  const std::string held = folder.path() + "held\\";
  ::CreateDirectoryA(held.c_str(), nullptr);
  ::CreateDirectoryA((held + "FGR Editor").c_str(), nullptr);
  ASSERT_TRUE(::CopyFileA("fake_fgr_editor.exe", (held + "FGR Editor\\FGR Editor.EXE").c_str(), FALSE));
  VExternEditorProcess launcher(1, held.c_str());
  ASSERT_FALSE(launcher.GetEditorProgram().IsEmpty());
  HANDLE holder = ::CreateFileA(launcher.GetEditorProgram(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(launcher.Start(), VExternEditorProcess::kStartFailed);
  ::CloseHandle(holder);
}

}  // namespace
