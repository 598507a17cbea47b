// Benchmark: printing the control (map window plus overlay, 10 GPS objects of
// 1 000 track points each) into a 1920 x 1080 DIB through
// ITelmiraActiveX5::PrintToDC, against the overlay's own paint of the same
// scene painted into its picture buffer; prints both times and their ratio
// (goal: at most 1.5). And the
// command table's text form, which hosts ask for on every menu build.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "bench/bench_support.h"
#include "control/CommandTable.h"
#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/OleTypes.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/ui/canvas.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 10;
constexpr int kPoints = 1000;
constexpr int kRounds = 7;
constexpr int kTableRounds = 2000;

using Bench::Clock;
using Bench::Ms;

// A map whose picture is a plain fill and whose positions are its pixels;
// the overlay is printed over the picture as the bitmap map does it.
class PrintMapWnd : public StubMapWnd {
 public:
  PrintMapWnd(IMapWndOwner* owner, const CString& directory) : StubMapWnd(owner, directory) {}
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    *x = longitude;
    *y = latitude;
  }
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
  void DrawMapImage(HDC hdc, const RECT* rect) override {
    if (!hdc || !rect) return;
    HBRUSH brush = CreateSolidBrush(RGB(230, 230, 220));
    FillRect(hdc, rect, brush);
    DeleteObject(brush);
    if (m_pOwner) m_pOwner->RefreshObjectsOnMap(hdc, rect, false);
  }
};

VMapWnd* MakePrintMap(IMapWndOwner* owner, const CString& directory) {
  return new PrintMapWnd(owner, directory);
}


double CommandTableMicroseconds() {
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kTableRounds; ++i) {
    VARIANT table;
    VariantInit(&table);
    NavrelCommands::MakeCommandTableVariant(&table);
    VariantClear(&table);
  }
  return Ms(Clock::now() - start) * 1000.0 / kTableRounds;
}

}  // namespace

int main() {
  if (FAILED(OleInitialize(nullptr))) return 1;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  const Maps::MapWndMaker saved = Maps::SetMapWndMaker(Maps::Bitmap, &MakePrintMap);
  int result = 0;
  {
    auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    Host::FakeHost* host = Host::FakeHost::Create();
    Host::SinkConnections connections;
    Host::HostOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.frameless = true;
    auto container = std::make_unique<Host::HostContainer>(options);
    if (!ctrl || Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections) != 17 ||
        FAILED(container->Create()) || FAILED(container->EmbedObject(ctrl->GetControllingUnknown()))) {
      std::printf("print_control: no control or host\n");
      return 1;
    }
    ctrl->ExternalRelease();  // the container holds it
    ITelmiraActiveX* telmira = nullptr;
    ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX), reinterpret_cast<void**>(&telmira));
    VARIANT config;
    VariantInit(&config);
    CStringArray lines;
    lines.Add("Map=2");
    config.vt = VT_ARRAY | VT_BSTR;
    config.parray = Base::MakeBstrArray(lines, CP_ACP);
    telmira->LoadConfiguration(config);
    VariantClear(&config);
    if (telmira->CreateMapWindow() != S_OK || !ctrl->GetOverlayHolder()) {
      std::printf("print_control: no map window\n");
      return 1;
    }
    ctrl->GetTrackOptions().SetLineOptions(1, 2, RGB(255, 0, 0));
    ctrl->GetTrackOptions().SetMarkOptions(3, 1, 1, RGB(0, 255, 0), RGB(0, 0, 255));
    Bench::AddWaveTracks(ctrl, kObjects, kPoints, kWidth, kHeight);
    ITelmiraActiveX5* telmira5 = nullptr;
    ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX5), reinterpret_cast<void**>(&telmira5));
    // The overlay's own paint of the same objects, into its picture buffer
    // (as the overlay window paints before it hands the picture on).
    PrintMapWnd paintMap(ctrl, CString());
    VLayeredWndHolder own(&paintMap, ctrl);
    own.GetOverlay()->SetObjectList(&ctrl->GetGpsObjects());
    const RECT whole{0, 0, kWidth, kHeight};

    double print = 1e300, paint = 1e300;
    UiTest::Canvas dib(kWidth, kHeight, RGB(0, 0, 0));
    for (int round = 0; round < kRounds; ++round) {
      RECT target{0, 0, kWidth, kHeight};
      Clock::time_point start = Clock::now();
      telmira5->PrintToDC(dib.Dc(), &target);
      GdiFlush();
      print = std::min(print, Ms(Clock::now() - start));
      start = Clock::now();
      own.GetOverlay()->Paint(whole);
      GdiFlush();
      paint = std::min(paint, Ms(Clock::now() - start));
    }
    const double table = CommandTableMicroseconds();

    std::printf("print_control: %d objects x %d track points at %dx%d\n", kObjects, kPoints, kWidth,
                kHeight);
    std::printf("  PrintToDC (map and overlay)   %9.2f ms\n", print);
    std::printf("  overlay's own paint           %9.2f ms\n", paint);
    std::printf("  print ratio                   %9.2f (goal <= 1.5)\n", paint > 0 ? print / paint : 0.0);
    std::printf("  command table text form       %9.2f us\n", table);

    telmira5->Release();
    telmira->Release();
    container->Close([&] { connections.UnadviseAll(); });
    container.reset();
    connections.UnadviseAll();
    host->Release();
  }
  Maps::SetMapWndMaker(Maps::Bitmap, saved);
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return result;
}
