// Benchmark: one full overlay paint at 1920 x 1080 with 10 GPS objects of
// 10 000 track points each, against bare GDI+ drawing the same polylines
// into a bitmap of the same size; and a hit test over the 100 000 track-point
// records that paint leaves. Prints the times and the paint ratio (goal: at
// most 1.5; the hit test under 1 ms).
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "maps/MapWnd.h"
#include "tests/maps/stub_map_wnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 10;
constexpr int kPoints = 10000;
constexpr int kRounds = 7;

class BenchMapWnd : public StubMapWnd {
 public:
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    *x = longitude;
    *y = latitude;
  }
};

using Bench::Clock;
using Bench::Ms;

POINT TrackPoint(int o, int i) { return Bench::WavePoint(o, i, kPoints, kWidth, kHeight); }

// The same polylines drawn by GDI+ alone into a 32-bit DIB of the same size,
// with the painter's pen (width 2, round caps and joins).
double BareGdiplus() {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
  bmi.bmiHeader.biWidth = kWidth;
  bmi.bmiHeader.biHeight = kHeight;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  std::vector<std::vector<Gdiplus::PointF>> lines(kObjects);
  for (int o = 0; o < kObjects; ++o)
    for (int i = 0; i < kPoints; ++i) {
      const POINT p = TrackPoint(o, i);
      lines[o].emplace_back(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
    }
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    {
      Gdiplus::Graphics graphics(dc);
      Gdiplus::SolidBrush clear(Gdiplus::Color(255, 1, 1, 1));
      graphics.FillRectangle(&clear, 0, 0, kWidth, kHeight);
      Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 2.0f);
      pen.SetStartCap(Gdiplus::LineCapRound);
      pen.SetEndCap(Gdiplus::LineCapRound);
      pen.SetLineJoin(Gdiplus::LineJoinRound);
      for (const auto& line : lines)
        graphics.DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
      graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    best = std::min(best, Ms(Clock::now() - start));
  }
  return best;
}

}  // namespace

int main() {
  if (FAILED(OleInitialize(nullptr))) return 1;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  int result = 0;
  {
    Bench::ConnectedControl connected;
    CNavrelCtrl* ctrl = connected.ctrl;
    if (!connected.ok) {
      std::printf("overlay_paint: no control or host\n");
      return 1;
    }
    BenchMapWnd map;
    auto* holder = new VLayeredWndHolder(&map, ctrl);
    VLayeredWnd* overlay = holder->GetOverlay();
    overlay->SetObjectList(&ctrl->GetGpsObjects());
    ctrl->GetTrackOptions().SetLineOptions(1, 2, RGB(255, 0, 0));
    ctrl->GetTrackOptions().SetMarkOptions(0, 1, 1, RGB(0, 255, 0), RGB(0, 0, 255));
    Bench::AddWaveTracks(ctrl, kObjects, kPoints, kWidth, kHeight);
    const RECT rect{0, 0, kWidth, kHeight};

    auto timePaint = [&]() {
      double best = 1e300;
      for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point start = Clock::now();
        overlay->Paint(rect);
        best = std::min(best, Ms(Clock::now() - start));
      }
      return best;
    };
    const double paint = timePaint();
    const double bare = BareGdiplus();

    // A point that no record holds: the whole list is searched.
    const POINT miss{kWidth + 500, kHeight + 500};
    const INT_PTR records = overlay->GetTrackPoints().GetCount();
    constexpr int kHits = 200;
    int found = 0;
    const Clock::time_point hitStart = Clock::now();
    for (int i = 0; i < kHits; ++i) found += overlay->HitTestTrackPoint(miss) >= 0 ? 1 : 0;
    const double hit = Ms(Clock::now() - hitStart) / kHits;

    ctrl->GetTrackOptions().SetMarkOptions(1, 1, 1, RGB(0, 255, 0), RGB(0, 0, 255));
    const double paintMarks = timePaint();

    std::printf("overlay_paint: %d objects x %d track points at %dx%d\n", kObjects, kPoints,
                kWidth, kHeight);
    std::printf("  overlay paint (mark type 0)  %9.2f ms\n", paint);
    std::printf("  bare GDI+ polylines          %9.2f ms\n", bare);
    std::printf("  paint ratio                  %9.2f (goal <= 1.5)\n", bare > 0 ? paint / bare : 0.0);
    std::printf("  overlay paint (mark type 1)  %9.2f ms\n", paintMarks);
    std::printf("  hit test over %lld records   %9.4f ms (goal < 1 ms)%s\n",
                static_cast<long long>(records), hit, found ? " [unexpected hit]" : "");

    delete holder;
  }
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return result;
}
