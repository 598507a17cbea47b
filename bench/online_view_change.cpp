// Benchmark: one view change of the online map, from the page's event
// navigation to the overlay's repaint, with 10 GPS objects of 1 000 track
// positions each, over the fake browser and map page: the cancelled event,
// the posted report (bounds and centre read from the page, object positions,
// pixel tracks rebuilt), then the overlay paint. Prints the report's cost
// beyond the overlay's own paint (goal: under 5 ms).
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "bench/bench_support.h"
#include "maps/online/MapWndOnline.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "tests/maps/online/fake_browser.h"

namespace {

constexpr int kObjects = 10;
constexpr int kPositions = 1000;
constexpr int kRounds = 30;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

using Bench::Clock;
using Bench::Ms;

// What the map window sees of the control: the view points it reports.
class BenchOwner : public IMapWndOwner {
 public:
  HWND GetControlWindow() const override { return window; }
  void SetMapCorners(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) override {
    first = VGPSPosition(lon1, lat1);
    second = VGPSPosition(lon2, lat2);
  }
  bool SetMapCenterPoint(int32_t lon, int32_t lat) override {
    centre = VGPSPosition(lon, lat);
    return false;
  }
  void InvalidateControl(bool) override { ++invalidations; }
  bool HasMapGeometry() const override { return true; }
  const VGPSPosition& GetMapCenterPoint() const override { return centre; }
  const VGPSPosition& GetMapFirstCorner() const override { return first; }
  const VGPSPosition& GetMapSecondCorner() const override { return second; }
  bool IsTrackDisplayed() const override { return true; }
  bool IsMeasurementRunning() const override { return false; }
  bool IsBrisenHost() const override { return false; }
  int32_t GetLanguageCode() const override { return 1; }
  const CString& GetHostDirectory() const override { return empty; }
  const CString& GetHostDirectory1() const override { return empty; }
  const CString& GetHostDirectory3() const override { return empty; }
  CString ResolveRelativePath(const CString& path, const CString&) const override { return path; }
  void SetOverlayRect(const RECT*, bool) override {}
  void RefreshObjectsOnMap(HDC, const RECT*, bool) override {}
  void ShowHelp(uint32_t, uint32_t) override {}

  HWND window = nullptr;
  VGPSPosition centre{8000000, 50000000};
  VGPSPosition first{7000000, 51000000};
  VGPSPosition second{9000000, 49000000};
  CString empty;
  int invalidations = 0;
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace

int main() {
  if (FAILED(OleInitialize(nullptr))) return 1;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  {
    Bench::ConnectedControl connected;
    CNavrelCtrl* ctrl = connected.ctrl;
    if (!connected.ok) {
      std::printf("online_view_change: no control or host\n");
      return 1;
    }
    ctrl->GetTrackOptions().SetLineOptions(1, 2, RGB(255, 0, 0));
    for (int o = 0; o < kObjects; ++o) {
      auto* object = new VGPSObject(8000000 + o * 20000, 50000000, true);
      object->SetTrackVisible(true);
      for (int i = 0; i < kPositions; ++i) {
        const double t = static_cast<double>(i) / kPositions;
        object->GetTrack()->AddPosition(static_cast<int32_t>(7700000 + t * 600000),
                                        static_cast<int32_t>(50000000 + 200000 * std::sin(t * 20 + o)),
                                        1000000LL * i);
      }
      ctrl->AppendGpsObject(object);
    }

    FakeBrowser::FakeMapScript script;
    script.width = kWidth - VMapWndOnline::kRightMargin;
    script.height = kHeight - VMapWndOnline::kBottomMargin;
    FakeBrowser::FakeHtmlDocument document(&script);
    FakeBrowser::FakeBrowserScope browsers;
    browsers.document = &document;
    HWND parentHwnd = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "bench", WS_POPUP, 0, 0, kWidth, kHeight,
                                      nullptr, nullptr, nullptr, nullptr);
    CWnd parent(parentHwnd);
    BenchOwner owner;
    owner.window = parentHwnd;
    auto* map = new VMapWndOnline(&owner, "C:\\", VMapWndOnline::kModeOsm);
    map->SetObjectList(&ctrl->GetGpsObjects());
    if (!map->CreateMapWindow(&parent, RECT{0, 0, kWidth, kHeight}) || browsers.Last() == nullptr) {
      std::printf("online_view_change: no map window\n");
      return 1;
    }
    browsers.Last()->CompleteLoad();
    auto* holder = new VLayeredWndHolder(map, ctrl);
    VLayeredWnd* overlay = holder->GetOverlay();
    overlay->SetObjectList(&ctrl->GetGpsObjects());
    const RECT rect{0, 0, kWidth, kHeight};

    double report = 1e300;
    double paint = 1e300;
    double total = 1e300;
    int points = 0;
    for (int round = 0; round < kRounds; ++round) {
      script.lng = 8.0 + 0.0005 * round;  // the view moved
      const Clock::time_point start = Clock::now();
      browsers.Last()->FireViewEvent();
      Pump();
      const Clock::time_point reported = Clock::now();
      overlay->Paint(rect);
      const Clock::time_point painted = Clock::now();
      report = std::min(report, Ms(reported - start));
      paint = std::min(paint, Ms(painted - reported));
      total = std::min(total, Ms(painted - start));
    }
    POSITION pos = ctrl->GetGpsObjects().GetHeadPosition();
    while (pos) points += static_cast<int>(ctrl->GetGpsObjects().GetNext(pos)->GetTrack()->GetTrackPointCount());

    std::printf("online_view_change: %d objects x %d track positions, %dx%d, fake browser\n", kObjects,
                kPositions, kWidth, kHeight);
    std::printf("  event to invalidation (report)   %8.3f ms (goal < 5 ms)\n", report);
    std::printf("  overlay paint                    %8.3f ms\n", paint);
    std::printf("  event to repainted overlay       %8.3f ms\n", total);
    std::printf("  pixel track points rebuilt       %8d (reports seen: %d)\n", points, owner.invalidations);

    delete holder;
    DestroyWindow(parentHwnd);
  }
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return 0;
}
