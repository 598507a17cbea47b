// Entry point of every test executable: GoogleTest plus a watchdog thread that
// ends a hung process with a clear message instead of letting CTest wait.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<const char*> g_currentSuite{""};
std::atomic<const char*> g_currentTest{""};

class CurrentTestListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    g_currentSuite = info.test_suite_name();
    g_currentTest = info.name();
  }
};

DWORD WINAPI WatchdogThread(void* param) {
  const DWORD seconds = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(param));
  Sleep(seconds * 1000);
  std::fprintf(stderr, "\nwatchdog: test executable still running after %lu s, in %s.%s; ending it\n",
               static_cast<unsigned long>(seconds), g_currentSuite.load(), g_currentTest.load());
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), 3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // No error boxes that would wait for a person.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new CurrentTestListener);

  DWORD seconds = 120;
  if (const char* env = std::getenv("NAVREL_WATCHDOG_SECONDS")) {
    const long v = std::strtol(env, nullptr, 10);
    if (v > 0) seconds = static_cast<DWORD>(v);
  }
  // A little before CTest's own time-out, so our message is the one seen.
  if (seconds > 10) seconds -= 5;
  HANDLE watchdog = CreateThread(nullptr, 0, WatchdogThread,
                                 reinterpret_cast<void*>(static_cast<UINT_PTR>(seconds)), 0, nullptr);
  const int rc = RUN_ALL_TESTS();
  if (watchdog) CloseHandle(watchdog);
  std::fflush(stdout);
  return rc;
}
