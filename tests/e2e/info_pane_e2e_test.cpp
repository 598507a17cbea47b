// The scripted run with the info pane: the registered control restored with
// the pane beside its map, a measurement at 10 Hz whose objects show in the
// pane's rows by name, the rows' blocks collapsed with their buttons, then
// both cursors, whose analysis (elapsed time, straight distance, track
// length) the pane shows as read from the recording on the updater's thread;
// the pane and the collapsed blocks saved; close and unload with the fake
// host's ledger balanced.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/run_fixture.h"
#include "e2e/text_probe.h"
#include "host/MessagePump.h"

namespace {

// Wide enough for the analysis lines without an ellipsis.
constexpr int kInfoWidth = 230;

// Distance in metres between two micro-degree positions: the longitude
// difference scaled by the cosine of the first point's latitude.
double MetricDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  constexpr double kMetresPerMicroDegree = 0.11132386666666666;
  const double east = (x2 - x1) * std::cos(y1 / 1000000.0 * 3.14159265358979323846 / 180.0) * kMetresPerMicroDegree;
  const double north = (y2 - y1) * kMetresPerMicroDegree;
  return std::sqrt(east * east + north * north);
}

class InfoPaneRunTest : public e2e::RunFixture {
 protected:
  void SetUp() override {
    infoWidth = kInfoWidth;
    RunFixture::SetUp();
  }
  // The visible window below the control with this window text.
  HWND Named(const char* name) const {
    struct Find {
      const char* name;
      HWND found;
    } find{name, nullptr};
    EnumChildWindows(
        container->ControlWindow(),
        [](HWND wnd, LPARAM p) -> BOOL {
          auto* f = reinterpret_cast<Find*>(p);
          char text[32] = {};
          GetWindowTextA(wnd, text, sizeof(text));
          if (IsWindowVisible(wnd) && std::string(text) == f->name) f->found = wnd;
          return f->found == nullptr;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
  }
  // A window's rectangle in the host's client area (where captures start).
  RECT InHost(HWND wnd) const {
    RECT r{};
    GetWindowRect(wnd, &r);
    MapWindowPoints(nullptr, container->Window(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  // Hover, then a click, at a point of the info window's client area.
  static void ClickAt(HWND info, POINT p) {
    SendMessageA(info, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    SendMessageA(info, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageA(info, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Host::PumpFor(30);
  }
};

TEST_F(InfoPaneRunTest, AMeasurementWithTheInfoPaneAndBothCursors) {
  // English texts (a host sets the language before anything else: texts keep
  // the language they are first read in).
  HMODULE library = nullptr;
  ASSERT_EQ(telmira->SetLanguage(1, &library), S_OK);
  Restore();
  ShowOverlay();
  const HWND info = Named("InfoWnd");
  const HWND map = Named("MapWnd");
  ASSERT_NE(info, nullptr) << "the pane shows the info window";
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(GetDlgCtrlID(info), 1001);
  const RECT infoRect = InHost(info);
  const RECT mapRect = InHost(map);
  EXPECT_LE(infoRect.left, 6);
  EXPECT_EQ(infoRect.right - infoRect.left, kInfoWidth);
  EXPECT_GE(mapRect.left, infoRect.right);
  EXPECT_EQ(mapRect.right - mapRect.left, e2e::kViewWidth - kInfoWidth - 11);

  HFONT bold = e2e::InfoFont(true);
  HFONT normal = e2e::InfoFont(false);
  const int rowHeight = e2e::InfoGpsRowHeight();
  const int cy = e2e::InfoLineHeight(normal);
  const int cyBold = e2e::InfoLineHeight(bold);

  // A measurement: the measurement cursor shows a row per object.
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  for (int i = 0; i < 100; ++i) Feed(i);
  {
    const Host::Capture capture = CaptureView();
    std::string why;
    EXPECT_TRUE(e2e::ShowsText(capture, POINT{infoRect.left + 87, infoRect.top + 5}, "Car", bold, 2, &why))
        << why;
    EXPECT_TRUE(e2e::ShowsText(capture, POINT{infoRect.left + 87, infoRect.top + rowHeight + 5}, "Bike",
                               bold, 2, &why))
        << why;
  }
  // Each block collapsed with its first header button; the host hears of both.
  host->ClearCalls();
  ClickAt(info, POINT{12, 12});
  ClickAt(info, POINT{12, 22 + 12});
  EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 2u);
  ASSERT_EQ(telmira->OnMeasurementStop(), S_OK);

  // Both cursors: the master at sample 80, the second cursor at sample 20.
  ASSERT_EQ(telmira->SetCursorMode(2), S_OK);
  ASSERT_EQ(telmira->SetCursorTime(1, e2e::SampleTime(80)), S_OK);
  ASSERT_EQ(telmira->SetCursorTime(2, e2e::SampleTime(20)), S_OK);
  auto car = [](int i) {
    return POINT{e2e::MicroDegrees(e2e::kCarJourney.Longitude(i)),
                 e2e::MicroDegrees(e2e::kCarJourney.Latitude(i))};
  };
  double trackMetres = 0.0;
  for (int i = 20; i < 80; ++i)
    trackMetres += MetricDistance(car(i).x, car(i).y, car(i + 1).x, car(i + 1).y);
  const double straightMetres = MetricDistance(car(80).x, car(80).y, car(20).x, car(20).y);
  char lines[3][64];
  std::snprintf(lines[0], sizeof(lines[0]), "Elapsed time: %.5f s", 6.0);
  std::snprintf(lines[1], sizeof(lines[1]), "Straight distance: %.3f km", straightMetres / 1000.0);
  std::snprintf(lines[2], sizeof(lines[2]), "Track length: %.3f km", trackMetres / 1000.0);
  // Rows: Car and Bike collapsed, the second cursor's, then the analysis.
  const int analysisTop = infoRect.top + 22 + 22 + rowHeight;
  bool shown = false;
  std::string why;
  for (int attempt = 0; attempt < 40 && !shown; ++attempt) {
    const Host::Capture capture = CaptureView(50);
    shown = true;
    for (int k = 0; k < 3 && shown; ++k) {
      const POINT at{infoRect.left + 55, analysisTop + 1 + 3 + cyBold + k * cy};
      shown = e2e::ShowsText(capture, at, lines[k], normal, 2, &why);
    }
  }
  EXPECT_TRUE(shown) << why;
  DeleteObject(bold);
  DeleteObject(normal);
  // The recording was read on another thread than the host's, and every
  // reader given back.
  bool otherThread = false;
  for (const Host::FakeHostCall& call : host->Calls())
    if (call.name == "IHostSink::OpenHistory") otherThread |= call.threadId != GetCurrentThreadId();
  EXPECT_TRUE(otherThread);
  EXPECT_EQ(host->OpenReaderCount(), 0u);

  // The pane, its width and the collapsed blocks travel with the configuration.
  VARIANT saved;
  VariantInit(&saved);
  ASSERT_EQ(telmira->SaveConfiguration(&saved), S_OK);
  const e2e::Lines config = e2e::ReadLinesVariant(saved);
  VariantClear(&saved);
  for (const char* line : {"DisplayInfo=1", "DisplayInfoWidth=230"})
    EXPECT_NE(std::find(config.begin(), config.end(), line), config.end()) << line;
  VARIANT objects;
  VariantInit(&objects);
  ASSERT_EQ(telmira->GetGpsObjectConfiguration(&objects), S_OK);
  const e2e::Lines objectLines = e2e::ReadLinesVariant(objects);
  VariantClear(&objects);
  for (const char* line : {"GPSObj_1=InfoViewBlockMinimized=1", "GPSObj_2=InfoViewBlockMinimized=1"})
    EXPECT_NE(std::find(objectLines.begin(), objectLines.end(), line), objectLines.end()) << line;

  const HWND control = container->ControlWindow();
  EXPECT_EQ(container->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(control));
  EXPECT_FALSE(IsWindow(info)) << "the info window goes with the control's window";
  EXPECT_EQ(host->Problems(), std::vector<std::string>());
  // TearDown closes, releases the last reference and checks the ledger and
  // the unload.
}

}  // namespace
