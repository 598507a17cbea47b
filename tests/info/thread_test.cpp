// Base::VThread and the analysis updater: threads that are stopped but never
// killed (also before they ever ran and while a pass waits for the second
// lock), the three numbers between the cursors, the cache of the master's
// recording and when it no longer holds, and hosts whose histories misbehave.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <stdexcept>

#include "info/InfoWndUpdater.h"
#include "info/Thread.h"
#include "tests/info/fake_info_owner.h"
#include "tests/info/history_host.h"

namespace {

using InfoTest::FakeInfoOwner;
using InfoTest::HistoryHost;
using InfoTest::ObjectList;

constexpr ULONG kSignalX = 11;
constexpr ULONG kSignalY = 12;
constexpr ULONGLONG kStart = 1000000000ull;  // 1 s
constexpr ULONGLONG kStep = 100000000ull;    // 100 ms
// Along latitude 50 degrees, 1000 micro-degrees of longitude are
// 1000 x cos(50 deg) x 0.11132386666 m.
constexpr double kSegmentKm = 0.0715576021557;

// Waits until pred holds (at most 5 s); whether it did.
template <class Pred>
bool WaitFor(Pred pred) {
  for (int i = 0; i < 5000; ++i) {
    if (pred()) return true;
    Sleep(1);
  }
  return pred();
}

// ---------------------------------------------------------------------------
// The thread base

class Probe : public Base::VRunnable {
 public:
  enum class Behaviour { WaitForStop, Throw, IgnoreStopFor200ms };
  explicit Probe(Behaviour behaviour) : VRunnable(false, "Probe"), m_behaviour(behaviour) {}
  ~Probe() override { VThread::Stop(INFINITE); }
  uint32_t Run(void*) override {
    ++runs;
    switch (m_behaviour) {
      case Behaviour::WaitForStop: WaitForSingleObject(GetStopEvent(), INFINITE); return 7;
      case Behaviour::Throw: throw std::runtime_error("probe");
      case Behaviour::IgnoreStopFor200ms: Sleep(200); return 9;
    }
    return 0;
  }
  std::atomic<int> runs{0};

 private:
  Behaviour m_behaviour;
};

DWORD ExitCode(HANDLE thread) {
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  return code;
}

TEST(VThread, AThreadThatNeverRanEndsOnStopWithoutRunningItsFunction) {
  // Made suspended and never resumed: a destructor that only waited would
  // wait forever.
  auto probe = std::make_unique<Probe>(Probe::Behaviour::WaitForStop);
  ASSERT_TRUE(probe->HasThread());
  EXPECT_FALSE(probe->HasEnded());
  EXPECT_TRUE(probe->Stop(1000));
  EXPECT_TRUE(probe->HasEnded());
  EXPECT_EQ(probe->runs.load(), 0);
  probe.reset();  // returns: the thread has ended
}

TEST(VThread, StopEndsARunningFunctionAndStopIfRunningAfterwardsIsTrue) {
  Probe probe(Probe::Behaviour::WaitForStop);
  probe.Resume();
  ASSERT_TRUE(WaitFor([&] { return probe.IsRunning(); }));
  EXPECT_FALSE(probe.Wait(10)) << "still running";
  EXPECT_TRUE(probe.Stop(1000));
  EXPECT_EQ(ExitCode(probe.GetThreadHandle()), 7u);
  EXPECT_FALSE(probe.IsRunning());
  EXPECT_TRUE(probe.StopIfRunning(0));
  EXPECT_TRUE(probe.Wait(0));
}

TEST(VThread, StopNeverKillsAThreadThatTakesLonger) {
  Probe probe(Probe::Behaviour::IgnoreStopFor200ms);
  probe.Resume();
  ASSERT_TRUE(WaitFor([&] { return probe.IsRunning(); }));
  EXPECT_FALSE(probe.Stop(10));
  EXPECT_FALSE(probe.HasEnded());
  // It ends by itself, with its own result.
  ASSERT_TRUE(WaitFor([&] { return probe.HasEnded(); }));
  EXPECT_EQ(ExitCode(probe.GetThreadHandle()), 9u);
}

TEST(VThread, AnExceptionEndsOnlyTheThread) {
  Probe probe(Probe::Behaviour::Throw);
  probe.Resume();
  ASSERT_TRUE(WaitFor([&] { return probe.HasEnded(); }));
  EXPECT_EQ(probe.runs.load(), 1);
  EXPECT_FALSE(probe.IsRunning());
  EXPECT_EQ(ExitCode(probe.GetThreadHandle()), Base::kThreadEndedByException);
}

TEST(VThread, WithoutAThreadNothingRunsAndStopSucceeds) {
  Base::VThread<Probe, void*> none;
  EXPECT_FALSE(none.HasThread());
  EXPECT_TRUE(none.HasEnded());
  EXPECT_FALSE(none.Wait(0));
  EXPECT_TRUE(none.Stop(0));
  EXPECT_TRUE(none.StopIfRunning(0));
  none.Resume();
  none.Suspend();
}

// ---------------------------------------------------------------------------
// The analysis updater

class UpdaterTest : public testing::Test {
 protected:
  void SetUp() override {
    owner.sink = &host;
    // 21 samples, 1000 micro-degrees apart, 100 ms apart.
    std::vector<HistoryHost::Sample> xs, ys;
    for (int i = 0; i <= 20; ++i) {
      xs.push_back({kStart + i * kStep, 8.0 + i * 0.001});
      ys.push_back({kStart + i * kStep, 50.0});
    }
    host.SetSamples(kSignalX, xs);
    host.SetSamples(kSignalY, ys);
    master = objects.Add(8010000, 50000000, "Master");
    master->SetSignalHandle("GPS_x", kSignalX);
    master->SetSignalHandle("GPS_y", kSignalY);
    objects.marker->SetLongitude(8000000);
    objects.marker->SetLatitude(50000000);
    updater = std::make_unique<VInfoWndUpdater>(&owner);
    updater->SetTargets(&elapsed, &trackLength, &straight);
    updater->SetSources(master, &objects.list);
  }
  void TearDown() override {
    updater.reset();
    EXPECT_EQ(host.OpenReaders(), 0u);
    EXPECT_TRUE(host.Problems().empty()) << testing::PrintToString(host.Problems());
  }

  // Cursor 1 (the master) and cursor 2 (the marker) at sample indexes.
  void Cursors(double first, double second) {
    master->SetTime(static_cast<int64_t>(kStart + first * kStep));
    objects.marker->SetTime(static_cast<int64_t>(kStart + second * kStep));
  }
  // One wake-up, and its pass done.
  void Pass() {
    const uint32_t before = updater->GetPassCount();
    updater->Trigger();
    ASSERT_TRUE(WaitFor([&] { return updater->GetPassCount() > before; }));
  }

  FakeInfoOwner owner;
  HistoryHost host;
  ObjectList objects;
  VGPSObject* master = nullptr;
  std::unique_ptr<VInfoWndUpdater> updater;
  std::atomic<double> elapsed{-1.0}, trackLength{-1.0}, straight{-1.0};
};

TEST_F(UpdaterTest, NumbersBetweenTheCursorsInEitherOrder) {
  struct Case {
    double first, second;
    double elapsed, trackKm;
  } const cases[] = {
      {10, 4, 0.6, 6 * kSegmentKm},
      {4, 10, 0.6, 6 * kSegmentKm},  // swapped: the same numbers
      {7, 7, 0.0, 0.0},              // equal: nothing between them
      {0, 20, 2.0, 20 * kSegmentKm},
  };
  for (const Case& c : cases) {
    Cursors(c.first, c.second);
    Pass();
    EXPECT_NEAR(elapsed.load(), c.elapsed, 1e-9) << c.first << "/" << c.second;
    EXPECT_NEAR(trackLength.load(), c.trackKm, 1e-6) << c.first << "/" << c.second;
    // Master at 8.01, marker at 8.00 degrees.
    EXPECT_NEAR(straight.load(), 10 * kSegmentKm, 1e-6);
  }
  // The recording was read once: every start time was a sample time.
  EXPECT_EQ(updater->GetFillCount(), 1u);
}

TEST_F(UpdaterTest, TheCacheIsReadAgainWhenItNoLongerBelongsToTheCursorsOrTheMaster) {
  Cursors(2, 6);
  Pass();
  ASSERT_EQ(updater->GetFillCount(), 1u);
  struct Case {
    const char* what;
    std::function<void()> change;
  } const cases[] = {
      {"start between two samples", [&] { master->SetTime(master->GetTime() + kStep / 2); }},
      {"another master", [&] {
         VGPSObject* other = objects.Add(8010000, 50000000, "Other");
         other->SetSignalHandle("GPS_x", kSignalX);
         other->SetSignalHandle("GPS_y", kSignalY);
         other->SetTime(master->GetTime());
         master = other;
         updater->SetSources(master, &objects.list);
       }},
      {"the master's signal", [&] { master->SetSignalHandle("GPS_y", kSignalX); }},
      {"a new recording", [&] { ++owner.generation; }},
  };
  uint32_t fills = 1;
  for (const Case& c : cases) {
    Cursors(2, 6);
    Pass();  // back on a cached start time
    ASSERT_EQ(updater->GetFillCount(), fills) << c.what;
    c.change();
    Pass();
    EXPECT_EQ(updater->GetFillCount(), ++fills) << c.what;
  }
}

TEST_F(UpdaterTest, AGrowingRecordingIsReadAgainPastTheCachesEnd) {
  owner.measuring = true;
  Cursors(2, 6);
  Pass();
  for (int i = 21; i <= 30; ++i) {
    host.SamplesOf(kSignalX).push_back({kStart + i * kStep, 8.0 + i * 0.001});
    host.SamplesOf(kSignalY).push_back({kStart + i * kStep, 50.0});
  }
  Cursors(2, 28);
  Pass();
  EXPECT_EQ(updater->GetFillCount(), 2u);
  EXPECT_NEAR(trackLength.load(), 26 * kSegmentKm, 1e-6);
}

TEST_F(UpdaterTest, AStopEndsAPassThatWaitsForTheSecondLockAndAWakeUpStartsANewThread) {
  Cursors(0, 20);
  Pass();
  const DWORD firstThread = updater->GetThreadId();
  EnterCriticalSection(&owner.figraLock);
  updater->Trigger();
  Sleep(20);  // the pass now waits for the lock
  EXPECT_TRUE(updater->Stop(1000));
  EXPECT_EQ(updater->GetPassCount(), 1u) << "no pass without the lock";
  LeaveCriticalSection(&owner.figraLock);

  // Shown again: a new thread, and the numbers follow the cursors.
  Cursors(0, 10);
  Pass();
  EXPECT_NE(updater->GetThreadId(), firstThread);
  EXPECT_NEAR(trackLength.load(), 10 * kSegmentKm, 1e-6);
}

TEST_F(UpdaterTest, DestroyingWhileTheGuiThreadHoldsTheLockReturnsWithoutAPass) {
  Cursors(0, 20);
  updater->Trigger();
  ASSERT_TRUE(WaitFor([&] { return updater->GetPassCount() == 1; }));
  EnterCriticalSection(&owner.figraLock);
  updater->Trigger();
  updater.reset();
  LeaveCriticalSection(&owner.figraLock);
  EXPECT_NEAR(trackLength.load(), 20 * kSegmentKm, 1e-6) << "the second pass never ran";
}

TEST_F(UpdaterTest, WakeUpsDuringAPassCollapseIntoOne) {
  Cursors(0, 20);
  Pass();
  EnterCriticalSection(&owner.figraLock);
  for (int i = 0; i < 100; ++i) updater->Trigger();
  LeaveCriticalSection(&owner.figraLock);
  Sleep(100);
  EXPECT_LE(updater->GetPassCount(), 3u);
}

TEST_F(UpdaterTest, AStopDuringALongReadEndsItAndLeavesNoCache) {
  // A recording without end: the read stops only on the stop request.
  host.SetSteps(HistoryHost::Steps::Endless);
  Cursors(0, 20);
  updater->Trigger();
  ASSERT_TRUE(WaitFor([&] { return host.StepCalls() > 10000; }));
  EXPECT_TRUE(updater->Stop(1000));
  EXPECT_EQ(updater->GetPassCount(), 0u);
  EXPECT_EQ(updater->GetCachedPointCount(), 0u);
}

TEST_F(UpdaterTest, AnEndlessRecordingWithoutPositionsEndsAtTheStepLimit) {
  // Every step succeeds and no sample is a position: no point is kept, so
  // only the count of steps can end the read (and free the second lock).
  host.SetSteps(HistoryHost::Steps::Endless);
  host.FailReads(kSignalX);
  updater->SetStepLimitForTesting(20000);
  Cursors(0, 20);
  Pass();
  EXPECT_EQ(trackLength.load(), 0.0);
  EXPECT_EQ(updater->GetCachedPointCount(), 0u);
  EXPECT_LE(host.StepCalls(), 2u * 20000u + 4u) << "two readers, one step each per sample";
}

TEST_F(UpdaterTest, ATrackThroughLongitudeZeroCountsEverySegment) {
  // From 0.005 W to 0.015 E: one sample lies exactly on the meridian.
  std::vector<HistoryHost::Sample> xs;
  for (int i = 0; i <= 20; ++i) xs.push_back({kStart + i * kStep, -0.005 + i * 0.001});
  host.SetSamples(kSignalX, xs);
  Cursors(0, 20);
  Pass();
  EXPECT_NEAR(trackLength.load(), 20 * kSegmentKm, 1e-4);
  // A marker without a position has no straight distance to the master.
  objects.marker->SetLongitude(VGPSObject::kNoPosition);
  Pass();
  EXPECT_EQ(straight.load(), 0.0);
}

TEST_F(UpdaterTest, WithoutAHostTheTimesAndTheStraightDistanceStillCount) {
  owner.sink = nullptr;
  Cursors(3, 8);
  Pass();
  EXPECT_NEAR(elapsed.load(), 0.5, 1e-9);
  EXPECT_NEAR(straight.load(), 10 * kSegmentKm, 1e-6);
  EXPECT_EQ(trackLength.load(), 0.0);
  EXPECT_EQ(host.Opens(), 0u);
}

TEST_F(UpdaterTest, NoMasterOrNoMarkerComputesNothing) {
  updater->SetSources(nullptr, &objects.list);
  updater->Trigger();
  Sleep(50);
  EXPECT_EQ(updater->GetPassCount(), 0u);
  EXPECT_EQ(elapsed.load(), -1.0);
  CList<VGPSObject*, VGPSObject*> empty;
  updater->SetSources(master, &empty);
  updater->Trigger();
  Sleep(50);
  EXPECT_EQ(updater->GetPassCount(), 0u);
}

// Hosts whose histories misbehave: the pass ends, every reader it opened is
// closed, and the numbers are finite.
struct BadHistory {
  const char* what;
  std::function<void(HistoryHost&)> setUp;
  double trackKm;  // expected between sample 0 and 20, < 0: only finite
};

class UpdaterBadHistoryTest : public UpdaterTest,
                              public testing::WithParamInterface<BadHistory> {};

TEST_P(UpdaterBadHistoryTest, EndsClosesItsReadersAndShowsWhatItCan) {
  GetParam().setUp(host);
  Cursors(0, 20);
  Pass();
  EXPECT_TRUE(std::isfinite(trackLength.load()));
  EXPECT_TRUE(std::isfinite(elapsed.load()));
  EXPECT_TRUE(std::isfinite(straight.load()));
  if (GetParam().trackKm >= 0) {
    EXPECT_NEAR(trackLength.load(), GetParam().trackKm, 1e-6);
  }
  updater.reset();
  EXPECT_EQ(host.OpenReaders(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, UpdaterBadHistoryTest,
    testing::Values(
        BadHistory{"no reader opens", [](HistoryHost& h) { h.FailOpen(kSignalX); h.FailOpen(kSignalY); }, 0.0},
        // The latitude reader is missing: the master's own latitude stands in.
        BadHistory{"one reader does not open", [](HistoryHost& h) { h.FailOpen(kSignalY); },
                   20 * kSegmentKm},
        BadHistory{"reads fail", [](HistoryHost& h) { h.FailReads(kSignalX); }, 0.0},
        // A value that is not a number is no position: that sample is left out.
        BadHistory{"a value is not a number",
                   [](HistoryHost& h) { h.SamplesOf(kSignalX)[10].value = std::nan(""); },
                   20 * kSegmentKm},
        BadHistory{"steps never fail and the time stops",
                   [](HistoryHost& h) { h.SetSteps(HistoryHost::Steps::Stuck); }, 20 * kSegmentKm},
        BadHistory{"steps never fail and the time runs back",
                   [](HistoryHost& h) { h.SetSteps(HistoryHost::Steps::Backwards); },
                   20 * kSegmentKm},
        BadHistory{"no samples", [](HistoryHost& h) {
                     h.SetSamples(kSignalX, {});
                     h.SetSamples(kSignalY, {});
                   }, 0.0},
        BadHistory{"one sample", [](HistoryHost& h) {
                     h.SetSamples(kSignalX, {{kStart, 8.0}});
                     h.SetSamples(kSignalY, {{kStart, 50.0}});
                   }, 0.0}),
    [](const testing::TestParamInfo<BadHistory>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
