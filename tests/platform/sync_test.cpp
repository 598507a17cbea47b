// Locks: CSingleLock releases on scope exit, critical sections are
// recursive and time out, events reset manually or automatically.
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// True when another thread can take the lock right now.
bool FreeForOtherThread(CCriticalSection& cs) {
  bool taken = false;
  std::thread t([&] {
    taken = cs.Lock(0) != FALSE;
    if (taken) cs.Unlock();
  });
  t.join();
  return taken;
}

TEST(CSingleLock, UnlocksOnScopeExit) {
  CCriticalSection cs;
  {
    CSingleLock lock(&cs, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_FALSE(FreeForOtherThread(cs));
    {
      CSingleLock again(&cs, TRUE);  // recursive on the same thread
      EXPECT_TRUE(again.IsLocked());
    }
    EXPECT_FALSE(FreeForOtherThread(cs));  // still held by the outer lock
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(FreeForOtherThread(cs));
    EXPECT_TRUE(lock.Lock());
  }
  EXPECT_TRUE(FreeForOtherThread(cs));

  CSingleLock deferred(&cs);
  EXPECT_FALSE(deferred.IsLocked());
  CSingleLock none(nullptr, TRUE);
  EXPECT_FALSE(none.IsLocked());
}

TEST(CCriticalSection, TimedLockGivesUpWhileAnotherThreadHoldsIt) {
  CCriticalSection cs;
  CEvent held(FALSE, TRUE), release(FALSE, TRUE);
  std::thread owner([&] {
    CSingleLock lock(&cs, TRUE);
    held.SetEvent();
    release.Lock();
  });
  ASSERT_TRUE(held.Lock(5000));
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(cs.Lock(50));
  EXPECT_GE(GetTickCount64() - start, 40u);
  release.SetEvent();
  owner.join();
  EXPECT_TRUE(cs.Lock(1000));
  cs.Unlock();
}

TEST(CEvent, ManualAndAutomaticReset) {
  CEvent manual(FALSE, TRUE);
  EXPECT_FALSE(manual.Lock(0));
  manual.SetEvent();
  EXPECT_TRUE(manual.Lock(0));
  EXPECT_TRUE(manual.Lock(0));  // stays signalled
  manual.ResetEvent();
  EXPECT_FALSE(manual.Lock(0));

  CEvent automatic;  // automatic reset, not signalled
  automatic.SetEvent();
  EXPECT_TRUE(automatic.Lock(0));
  EXPECT_FALSE(automatic.Lock(0));  // consumed by the first wait

  CEvent initially(TRUE, FALSE);
  CSingleLock lock(&initially, TRUE);
  EXPECT_TRUE(lock.IsLocked());
}

}  // namespace
