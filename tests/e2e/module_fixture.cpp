/*
 * Locates the control next to the test program, registers it by running the system tool, and reads
 * registry entries back for the tests. A global environment ties this together: it starts OLE,
 * then registers the module, and a failure there is fatal. Its tear-down closes OLE but leaves the
 * registration in place.
 */
#include "e2e/module_fixture.h"

#include <gtest/gtest.h>
#include <ole2.h>

#include <vector>

namespace e2e {

std::string ModulePath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string p(path);
  const size_t slash = p.find_last_of('\\');
  // C:\t\run.exe gives C:\t\Navrel.OCX; a path without a backslash gives the bare file name.
  return (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + "Navrel.OCX";
}

int RunRegsvr32(bool unregister) {
  std::string cmd = "regsvr32.exe /s ";
  if (unregister) cmd += "/u ";
  cmd += "\"" + ModulePath() + "\"";
  // CreateProcess takes a writable command line, so the text is copied with its terminator.
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return -1;
  // Stays -1 on a timeout; the process is then left running and only its handles are closed.
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

bool ReadClassesRootValue(const std::string& key, const char* valueName, std::string* value) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  char buf[1024] = {};
  // One byte is held back so that a value stored without a terminator still ends in zero. Longer
  // data makes the query fail.
  DWORD size = sizeof buf - 1, type = 0;
  const LONG rc = RegQueryValueExA(h, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(h);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  if (value) *value = buf;
  return true;
}

bool ClassesRootKeyExists(const std::string& key) {
  HKEY h = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
  RegCloseKey(h);
  return true;
}

}  // namespace e2e

namespace {

// OLE for the whole run, and the module registered once before any test
// embeds it by ProgID.
class ModuleEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_EQ(e2e::RunRegsvr32(false), 0) << "regsvr32 of " << e2e::ModulePath();
  }
  void TearDown() override { OleUninitialize(); }
};

// Static initialization adds the environment before the tests run; googletest owns and deletes it.
const testing::Environment* const g_moduleEnvironment =
    testing::AddGlobalTestEnvironment(new ModuleEnvironment);

}  // namespace
