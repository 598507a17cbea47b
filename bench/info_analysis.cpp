// Benchmark: the info pane. The cursor analysis of a master with 1 000 000
// recorded samples (reading the recording into the cache and one pass, then
// a pass over the cache alone), the time from Stop to the end of the
// updater's thread while it reads a recording without end, and one paint of
// the info window with 50 GPS rows, every row drawn.
//
// The host is a history host without call log or locks: the fake host of
// the tests logs every call, which for the 5 x 10^6 calls of one read would
// dominate the figures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <memory>
#include <vector>

#include "info/InfoWnd.h"
#include "info/InfoWndUpdater.h"
#include "platform/ole/View.h"
#include "tests/info/fake_info_owner.h"
#include "tests/info/history_host.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kSamples = 1000000;
constexpr ULONGLONG kStart = 1000000000ull;
constexpr ULONGLONG kStep = 100000000ull;  // 10 Hz
constexpr ULONG kSignalX = 11;
constexpr ULONG kSignalY = 12;
constexpr int kRounds = 5;
constexpr int kRows = 50;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Waits until the updater has done more than `before` passes.
bool WaitForPass(const VInfoWndUpdater& updater, uint32_t before) {
  const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < until) {
    if (updater.GetPassCount() > before) return true;
    Sleep(0);
  }
  return false;
}

// The master, bound to the two recorded signals.
VGPSObject* AddMaster(InfoTest::ObjectList& objects) {
  VGPSObject* master = objects.Add(8000000, 50000000, "Master");
  master->SetSignalHandle("GPS_x", kSignalX);
  master->SetSignalHandle("GPS_y", kSignalY);
  return master;
}

void BenchAnalysis() {
  InfoTest::HistoryHost host(false);
  std::vector<InfoTest::HistoryHost::Sample> xs(kSamples), ys(kSamples);
  for (size_t i = 0; i < kSamples; ++i) {
    xs[i] = {kStart + i * kStep, 8.0 + static_cast<double>(i) * 1e-6};
    ys[i] = {kStart + i * kStep, 50.0 + static_cast<double>(i % 1000) * 1e-6};
  }
  host.SetSamples(kSignalX, xs);
  host.SetSamples(kSignalY, ys);
  InfoTest::FakeInfoOwner owner;
  owner.sink = &host;
  InfoTest::ObjectList objects;
  VGPSObject* master = AddMaster(objects);
  // The cursors span the whole recording but for its first and last second.
  master->SetTime(static_cast<int64_t>(kStart + (kSamples - 10) * kStep));
  objects.marker->SetTime(static_cast<int64_t>(kStart + 10 * kStep));

  std::vector<double> fills, passes;
  double km = 0.0;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<double> elapsed{0}, length{0}, straight{0};
    VInfoWndUpdater updater(&owner);
    updater.SetTargets(&elapsed, &length, &straight);
    updater.SetSources(master, &objects.list);
    const Clock::time_point start = Clock::now();
    updater.Trigger();
    if (!WaitForPass(updater, 0)) {
      std::printf("info analysis: the pass did not end\n");
      return;
    }
    fills.push_back(Ms(Clock::now() - start));
    const Clock::time_point again = Clock::now();
    updater.Trigger();
    WaitForPass(updater, 1);
    passes.push_back(Ms(Clock::now() - again));
    km = length.load();
    if (updater.GetFillCount() != 1 || updater.GetCachedPointCount() != kSamples) {
      std::printf("info analysis: %u reads, %zu cached points\n", updater.GetFillCount(),
                  updater.GetCachedPointCount());
    }
  }
  std::printf("info analysis, %zu samples: read and pass %.1f ms (median of %d, aim 500), "
              "pass over the cache %.1f ms; track %.3f km\n",
              kSamples, Median(fills), kRounds, Median(passes), km);
}

void BenchStop() {
  InfoTest::HistoryHost host(false);
  host.SetSamples(kSignalX, {{kStart, 8.0}});
  host.SetSamples(kSignalY, {{kStart, 50.0}});
  // A recording without end: the read stops only when told to.
  host.SetSteps(InfoTest::HistoryHost::Steps::Endless);
  InfoTest::FakeInfoOwner owner;
  owner.sink = &host;
  InfoTest::ObjectList objects;
  VGPSObject* master = AddMaster(objects);
  master->SetTime(static_cast<int64_t>(kStart + 100 * kStep));
  objects.marker->SetTime(static_cast<int64_t>(kStart));

  std::vector<double> stops;
  bool allEnded = true;
  for (int round = 0; round < kRounds; ++round) {
    VInfoWndUpdater updater(&owner);
    updater.SetSources(master, &objects.list);
    const size_t before = host.StepCalls();
    updater.Trigger();
    while (host.StepCalls() < before + 200000) Sleep(0);
    const Clock::time_point start = Clock::now();
    allEnded = updater.Stop(1000) && allEnded;
    stops.push_back(Ms(Clock::now() - start));
  }
  std::printf("info analysis: Stop during a read %.2f ms (median of %d, worst %.2f, aim 50)%s\n",
              Median(stops), kRounds, *std::max_element(stops.begin(), stops.end()),
              allEnded ? "" : "; a thread did not end");
}

// One paint of a pane `height` pixels high (0: high enough for every row).
void BenchPaint(int paneHeight) {
  InfoTest::FakeInfoOwner owner;
  InfoTest::ObjectList objects;
  for (int i = 0; i < kRows; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Object %d", i + 1);
    VGPSObject* object = objects.Add(8000000 + i * 1000, 50000000, name);
    if (i == 0) owner.master = object;
  }
  const int height = paneHeight > 0 ? paneHeight : kRows * 90 + 100;
  const HWND parent = CreateWindowExA(0, AfxRegisterWndClass(0), "bench", WS_POPUP, 0, 0, 260, height,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  owner.controlWindow = parent;
  CWnd parentWnd(parent);
  auto* wnd = new VInfoWnd(&owner);
  if (!wnd->CreateInfoWindow(&parentWnd, RECT{0, 0, 250, height})) {
    std::printf("info paint: no window\n");
    delete wnd;
    return;
  }
  parentWnd.m_hWnd = nullptr;
  wnd->RebuildGpsRows(&objects.list, owner.master);
  wnd->SetMode(1);

  RECT client{};
  wnd->GetClientRect(&client);
  Base::UniqueBitmap target(Base::MakeDibSection32(client.right, client.bottom));
  Base::MemoryDC dc;
  Base::SelectObjectScope select(dc, target);
  // Paints of the pane as it was, after one object's values changed (its
  // time moved), and after every object's did (a measurement running).
  const auto paint = [&](const std::function<void(int)>& change) {
    std::vector<double> paints;
    for (int i = 0; i < 30; ++i) {
      change(i);
      const Clock::time_point start = Clock::now();
      wnd->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
      GdiFlush();
      paints.push_back(Ms(Clock::now() - start));
    }
    return Median(paints);
  };
  const double unchanged = paint([](int) {});
  const double one = paint([&](int i) { objects.list.GetAt(objects.list.FindIndex(10))->SetTime(1000 + i); });
  const double every = paint([&](int i) {
    for (POSITION pos = objects.list.GetHeadPosition(); pos;) objects.list.GetNext(pos)->SetTime(2000 + i);
  });
  int drawn = 0;
  for (VBaseLegendObject* row : wnd->ShownRows()) drawn += row->GetRect().top < client.bottom;
  std::printf("info paint, %d GPS rows, %d of them in a pane %d px high (median of 30, aim 10): "
              "unchanged %.2f ms, one row changed %.2f ms, every row changed %.2f ms\n",
              kRows, drawn, height, unchanged, one, every);
  wnd->DestroyWindow();
  DestroyWindow(parent);
}

}  // namespace

int main() {
  BenchAnalysis();
  BenchStop();
  // The pane beside a map of 1024 x 768, and one that shows every row.
  BenchPaint(764);
  BenchPaint(0);
  return 0;
}
