// VFileWatch: a change of the watched file reaches the callback on the
// thread that started the watch, also in a folder that gives no change
// notifications (it did not exist when the watch began); nothing arrives
// after Stop.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/util/TempFolder.h"
#include "util/FileWatch.h"

namespace {

// Pumps this thread's messages until done() or about timeoutMs.
template <class Done>
bool PumpUntil(Done done, DWORD timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeoutMs) return false;
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
    ::Sleep(10);
  }
  return true;
}

TEST(FileWatch, ChangesReachTheCallbackOnTheStartingThreadAndNothingAfterStop) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"notified", folder.File("watched.fgr")},
      // Made only after the watch began: no notification, the regular look.
      {"looked at", folder.path() + "later\\watched.fgr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "notified") folder.Write("watched.fgr", "a");
    int calls = 0;
    DWORD thread = 0;
    VFileWatch watch;
    ASSERT_TRUE(watch.Start(c.path.c_str(), [&] {
      ++calls;
      thread = ::GetCurrentThreadId();
    }));
    ::CreateDirectoryA(folder.File("later").c_str(), nullptr);
    HANDLE file = ::CreateFileA(c.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, "changed", 7, &written, nullptr);
    ::CloseHandle(file);
    EXPECT_TRUE(PumpUntil([&] { return calls > 0; }, 5000));
    EXPECT_EQ(thread, ::GetCurrentThreadId());

    watch.Stop();
    const int seen = calls;
    ASSERT_TRUE(::DeleteFileA(c.path.c_str()));
    PumpUntil([] { return false; }, 1300);
    EXPECT_EQ(calls, seen);
  }
}

}  // namespace
