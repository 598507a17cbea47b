// The host program's command layer in process (with the fake control) and
// navrel-host.exe's command line and exit codes as a separate process.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FakeControl.h"
#include "host/HostScript.h"

namespace HostTest {
namespace {

// Exercises scripts in two steps, as the host does: Parse turns text into commands that carry
// their source line, and Run carries them out on a session. Parse failures and Run failures are
// checked separately, because unknown names are caught by the first and bad argument values by the
// second. The session writes its messages to Captured files, while the process test collects the
// same kind of output through a pipe and looks for expected fragments. Temporary names carry the
// process id, so test processes running side by side do not overwrite each other's files.
std::string TempPath(const char* name) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + "navrel_host_" + std::to_string(GetCurrentProcessId()) + "_" + name;
}

// Output of a command run into a temporary file.
class Captured {
 public:
  // A tmpfile is deleted when it is closed, so the fclose in the destructor is the whole cleanup.
  Captured() : m_file(std::tmpfile()) {}
  ~Captured() {
    if (m_file) std::fclose(m_file);
  }
  FILE* file() const { return m_file; }
  std::string Text() const {
    std::string text;
    // Flushing and rewinding are required between writing and reading the same stream. Reading
    // runs to the end of the file, so later output is appended and a second call returns
    // everything again.
    std::fflush(m_file);
    std::rewind(m_file);
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  FILE* m_file;
};

TEST(HostScript, ParsesCommandsAndRejectsUnknownOnes) {
  Host::HostScript script;
  std::vector<Host::HostCommand> commands;
  std::string error;
  ASSERT_TRUE(script.Parse("# a run\nsize 300 200\n\n  screenshot \"C:\\with blank\\x.png\"  # shot\n",
                           "run.txt", &commands, &error))
      << error;
  ASSERT_EQ(2u, commands.size());
  EXPECT_EQ("size", commands[0].name);
  EXPECT_EQ((std::vector<std::string>{"300", "200"}), commands[0].args);
  EXPECT_EQ("run.txt:2", commands[0].where);
  // The blank inside the quotes does not split the argument, the quotes are dropped and so is the
  // trailing comment.
  EXPECT_EQ((std::vector<std::string>{"C:\\with blank\\x.png"}), commands[1].args);

  commands.clear();
  EXPECT_FALSE(script.Parse("pump 10\nexplode now\n", "run.txt", &commands, &error));
  EXPECT_EQ("run.txt:2: unknown command \"explode\"", error);
  EXPECT_FALSE(script.Parse("screenshot \"open\n", "run.txt", &commands, &error));
  EXPECT_EQ("run.txt:1: unterminated quote", error);
}

Host::HostOptions QuickWindow() {
  Host::HostOptions options;
  options.frameless = true;
  return options;
}

TEST(HostScript, RunsAnEmbeddingWithTheFakeControl) {
  auto state = std::make_shared<FakeControlState>();
  FakeControlRegistration registration(state, {});
  ASSERT_EQ(S_OK, registration.result());
  Host::HostScript script;
  const std::string shot = TempPath("script.png");
  std::vector<Host::HostCommand> commands;
  std::string error;
  ASSERT_TRUE(script.Parse(std::string("embed ") + kFakeControlClassId +
                               "\nsize 200 100\npump 50\nscreenshot \"" + shot + "\"\nclose\n",
                           "run", &commands, &error))
      << error;
  // Declared before the session, so both files outlive it and also receive what it writes while
  // being destroyed.
  Captured out, err;
  {
    Host::HostSession session(QuickWindow(), out.file(), err.file());
    EXPECT_EQ(Host::kExitOk, script.Run(session, commands)) << err.Text();
    EXPECT_EQ((RECT{0, 0, 200, 100}), state->lastPosRect);
  }
  EXPECT_TRUE(state->destroyed);
  EXPECT_NE(std::string::npos, out.Text().find("closed; final release answered 0"));
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(shot.c_str()));
  DeleteFileA(shot.c_str());

  // A bad argument stops the run with the usage code and a message.
  commands.clear();
  // Parsing succeeds although the width is 0: argument values are judged only when the command
  // runs.
  ASSERT_TRUE(script.Parse("size 0 100\npump 10\n", "bad", &commands, &error));
  Captured out2, err2;
  Host::HostSession session(QuickWindow(), out2.file(), err2.file());
  EXPECT_EQ(Host::kExitUsage, script.Run(session, commands));
  EXPECT_NE(std::string::npos, err2.Text().find("bad:1: wrong arguments for size"));
}

// Runs navrel-host.exe from the test folder; its exit code, stdout+stderr.
int RunHost(const std::string& args, std::string* output) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
  // The pipe was created inheritable for the child's sake; only the write end should reach it.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  // CreateProcessA takes a writable command line, hence the named string and data().
  std::string command = "navrel-host.exe " + args;
  const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &si, &pi);
  // The child holds its own copy. With this one left open, ReadFile would never report the end of
  // the pipe and the loop below would hang.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return -2;
  }
  char buffer[512];
  DWORD n = 0;
  while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) output->append(buffer, n);
  CloseHandle(readEnd);
  // Waiting comes after draining the pipe, since a child blocked on a full pipe could not exit.
  // The pipe can also close slightly before the process ends, so the exit code needs this wait.
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

TEST(HostProgram, ExitCodesAndMessages) {
  struct Case {
    std::string args;
    int code;
    std::string text;
  };
  const std::string script = TempPath("bad_script.txt");
  {
    FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs("pump 10\nfly away\n", f);
    std::fclose(f);
  }
  // Each text is searched for anywhere in the output, so an empty one matches everything. The
  // script's path is quoted because the temporary folder may contain blanks, and its expected
  // message starts at ":2" to leave that path out.
  const Case cases[] = {
      {"--hidden --progid NAVREL.NoSuchControl.1", Host::kExitCreateFailed,
       "could not create NAVREL.NoSuchControl.1: 0x800401F3"},
      {"--hidden --clsid {00000000-1111-2222-3333-444444444444}", Host::kExitCreateFailed,
       "could not create {00000000-1111-2222-3333-444444444444}: 0x80040154"},
      {"--hidden --clsid NAVREL", Host::kExitUsage, "not a class id: NAVREL"},
      {"--frobnicate", Host::kExitUsage, "unknown option: --frobnicate"},
      {"--size 12", Host::kExitUsage, "not a size WxH: 12"},
      {"--hidden --no-embed --script \"" + script + "\"", Host::kExitUsage,
       ":2: unknown command \"fly\""},
      {"--hidden --no-embed --pump 10", Host::kExitOk, ""},
      {"--help", Host::kExitOk, "usage: navrel-host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    std::string output;
    EXPECT_EQ(c.code, RunHost(c.args, &output)) << output;
    EXPECT_NE(std::string::npos, output.find(c.text)) << output;
  }
  DeleteFileA(script.c_str());
}

}  // namespace
}  // namespace HostTest
