// The registered control driven the way a measurement host drives it: every
// ITelmiraActiveX method reached by its slot number with its result, then one
// scripted minute in the test host: restore, map window, initialise, start,
// new data at 10 Hz with the tracks growing on the screen within their size
// and granularity, stop, cursor moves, save (compared with what was
// restored), deactivate, close and unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "e2e/run_fixture.h"
#include "host/MessagePump.h"

namespace {

using e2e::Lines;

using e2e::CallSlot;

TEST(ScriptedRunSlots, EveryMethodAnswersInItsSlotWithoutAHost) {
  std::unique_ptr<Host::HostContainer> container;
  ASSERT_NO_FATAL_FAILURE(e2e::EmbedWithoutHost(container));
  IUnknown* itf = nullptr;
  ASSERT_EQ(container->Control()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                 reinterpret_cast<void**>(&itf)),
            S_OK);

  struct Case {
    const char* method;
    int slot;
    HRESULT expected;
    std::function<HRESULT(IUnknown*, int)> call;
  };
  const std::vector<Case> cases = {
      {"GetTitle", 3, S_OK,
       [](IUnknown* p, int s) {
         BSTR title = nullptr;
         const HRESULT hr = CallSlot(p, s, &title);
         EXPECT_STREQ(title, L"GPS") << "the title before any language switch";
         SysFreeString(title);
         return hr;
       }},
      {"GetTitle without out", 3, E_POINTER,
       [](IUnknown* p, int s) { return CallSlot(p, s, static_cast<BSTR*>(nullptr)); }},
      {"SaveConfiguration", 4, S_OK,
       [](IUnknown* p, int s) {
         VARIANT v;
         VariantInit(&v);
         const HRESULT hr = CallSlot(p, s, &v);
         const Lines lines = e2e::ReadLinesVariant(v);
         EXPECT_EQ(lines.size(), 28u) << "the fixed lines, no map options without a map window";
         if (!lines.empty()) {
           EXPECT_EQ(lines.front(), "Map=2") << "no map type is saved as the bitmap map";
           EXPECT_EQ(lines.back(), "IsBrisen=0");
         }
         VariantClear(&v);
         return hr;
       }},
      {"SaveConfiguration without out", 4, E_POINTER,
       [](IUnknown* p, int s) { return CallSlot(p, s, static_cast<VARIANT*>(nullptr)); }},
      {"LoadConfiguration of no array", 5, E_FAIL,
       [](IUnknown* p, int s) {
         VARIANT v;
         VariantInit(&v);
         v.vt = VT_I4;
         v.lVal = 7;
         return CallSlot(p, s, v);
       }},
      {"GetGpsObjectConfiguration", 6, S_OK,
       [](IUnknown* p, int s) {
         VARIANT v;
         VariantInit(&v);
         const HRESULT hr = CallSlot(p, s, &v);
         EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
         VariantClear(&v);
         return hr;
       }},
      {"SetGpsObjectConfiguration", 7, S_OK,
       [](IUnknown* p, int s) {
         VARIANT v;
         EXPECT_EQ(e2e::MakeLinesVariant({}, &v), S_OK);
         const HRESULT hr = CallSlot(p, s, v);
         VariantClear(&v);
         return hr;
       }},
      {"GetToolbarCommands", 8, S_OK,
       [](IUnknown* p, int s) {
         VARIANT v;
         VariantInit(&v);
         ULONG bitmap = 0;
         const HRESULT hr = CallSlot(p, s, &v, &bitmap);
         EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
         LONG high = -1;
         if (v.vt == (VT_ARRAY | VT_I4)) SafeArrayGetUBound(v.parray, 1, &high);
         EXPECT_EQ(high + 1, 12) << "twelve entries in the first host";
         EXPECT_EQ(bitmap, 8031u);
         VariantClear(&v);
         return hr;
       }},
      {"GetContextMenu", 9, S_OK,
       [](IUnknown* p, int s) {
         VARIANT v;
         VariantInit(&v);
         const HRESULT hr = CallSlot(p, s, &v);
         EXPECT_EQ(v.vt, VT_ARRAY | VT_I4);
         LONG high = -1;
         if (v.vt == (VT_ARRAY | VT_I4)) {
           EXPECT_EQ(SafeArrayGetDim(v.parray), 2u);
           SafeArrayGetUBound(v.parray, 2, &high);
         }
         EXPECT_EQ(high + 1, 29) << "the map's menu (no info window)";
         VariantClear(&v);
         return hr;
       }},
      {"slot without function", 10, E_NOTIMPL, [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"no operation", 14, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"OnMeasurementStart", 15, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"no operation", 16, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"OnNewData", 19, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s, 5000ull); }},
      {"OnMeasurementStop", 17, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"CanCaptureMap without map type", 18, S_FALSE,
       [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"no operation", 20, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s); }},
      {"GetInterfaceVersion", 21, S_OK,
       [](IUnknown* p, int s) {
         ULONG version = 0;
         const HRESULT hr = CallSlot(p, s, &version);
         EXPECT_EQ(version, 2u);
         return hr;
       }},
      {"GetCursorMode", 22, S_OK,
       [](IUnknown* p, int s) {
         ULONG mode = 77;
         const HRESULT hr = CallSlot(p, s, &mode);
         EXPECT_LE(mode, 2u);
         return hr;
       }},
      {"SetCursorMode without a host", 23, E_FAIL,
       [](IUnknown* p, int s) { return CallSlot(p, s, 1ul); }},
      {"GetCursorTime without a master", 24, S_OK,
       [](IUnknown* p, int s) {
         ULONGLONG time = 0x1234567ull;
         const HRESULT hr = CallSlot(p, s, 1ul, &time);
         EXPECT_EQ(time, 0x1234567ull) << "left as the host put it";
         return hr;
       }},
      {"SetCursorTime without a host", 25, E_FAIL,
       [](IUnknown* p, int s) { return CallSlot(p, s, 1ul, 5000ull); }},
      {"OnSignalRemoved of an unused id", 26, S_OK,
       [](IUnknown* p, int s) { return CallSlot(p, s, 4242ul); }},
      {"ReleaseResources", 27, S_OK, [](IUnknown* p, int s) { return CallSlot(p, s); }},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(itf, c.slot), c.expected)
        << c.method << " in slot " << c.slot << ": " << Host::FormatHresult(c.expected) << " wanted";
  }

  EXPECT_EQ(container->Close(), S_OK);
  container.reset();
  EXPECT_EQ(itf->Release(), 0u);
  EXPECT_EQ(e2e::ModuleCanUnloadNow(), S_OK);
}

class ScriptedRunTest : public e2e::RunFixture {
 protected:
  // Indices of the samples that the growing track keeps after sample n while
  // measuring: the first, then each one lying more than the granularity
  // after the last kept one, reached in steps of at least the granularity
  // (so with samples 100 ms apart and 2 s granularity, every 4 s); the
  // newest track-size of them.
  static std::vector<int> MeasuredTrack(int n) {
    std::vector<int> kept;
    const int every = 2 * (e2e::kTrackGranularityMs / 100);
    for (int i = 0; i <= n; i += every) kept.push_back(i);
    if (kept.size() > static_cast<size_t>(e2e::kTrackSize))
      kept.erase(kept.begin(), kept.end() - e2e::kTrackSize);
    return kept;
  }
  static std::vector<int> DroppedFromMeasuredTrack(int n) {
    std::vector<int> dropped;
    const std::vector<int> kept = MeasuredTrack(n);
    const int every = 2 * (e2e::kTrackGranularityMs / 100);
    for (int i = 0; i < kept.front(); i += every) dropped.push_back(i);
    return dropped;
  }

  // The screen after sample n: both objects' image marks at their newest
  // positions, track marks at the kept samples only, the line between them.
  void CheckMeasuredScreen(int n) {
    SCOPED_TRACE("after sample " + std::to_string(n));
    if (!OverlayWindow()) {
      ADD_FAILURE() << "no overlay window to look at";
      return;
    }
    const Host::Capture capture = CaptureView();
    ASSERT_GT(capture.width, 0);
    for (const auto& [name, journey, colour] :
         {std::tuple<const char*, const e2e::Journey*, COLORREF>{"Car", &e2e::kCarJourney, e2e::kCarColour},
          std::tuple<const char*, const e2e::Journey*, COLORREF>{"Bike", &e2e::kBikeJourney, e2e::kBikeColour}}) {
      SCOPED_TRACE(name);
      const POINT now = journey->Pixel(n);
      EXPECT_TRUE(e2e::HasColourNear(capture, now, 1, colour)) << e2e::DescribeAround(capture, now, 4);
      const std::vector<int> kept = MeasuredTrack(n);
      for (int k : kept) {
        const POINT p = journey->Pixel(k);
        if (std::abs(p.x - now.x) < 8 && std::abs(p.y - now.y) < 8) continue;  // under the image
        EXPECT_TRUE(e2e::HasColourNear(capture, p, 2, e2e::kMarkColour) ||
                    e2e::HasColourNear(capture, p, 2, e2e::kMarkFillColour))
            << "track mark of sample " << k << "\n" << e2e::DescribeAround(capture, p, 3);
      }
      for (size_t j = 1; j < kept.size(); ++j) {
        const POINT between = journey->Pixel((kept[j - 1] + kept[j]) / 2);
        EXPECT_TRUE(e2e::HasColourNear(capture, between, 1, e2e::kTrackColour))
            << "track line between samples " << kept[j - 1] << " and " << kept[j] << "\n"
            << e2e::DescribeAround(capture, between, 3);
        EXPECT_FALSE(e2e::HasColourNear(capture, between, 1, e2e::kMarkColour))
            << "no mark between two kept samples";
      }
      for (int k : DroppedFromMeasuredTrack(n)) {
        const POINT p = journey->Pixel(k);
        EXPECT_FALSE(e2e::HasTrackMarkNear(capture, p, 3))
            << "sample " << k << " lies beyond the track size\n" << e2e::DescribeAround(capture, p, 3);
      }
    }
  }
};

TEST_F(ScriptedRunTest, AMinuteOfMeasurementFromRestoreToUnload) {
  Restore();
  EXPECT_EQ(telmira->CanCaptureMap(), S_OK) << "the bitmap map draws into a device context";
  {
    // The restored centre and zoom put the picture's landmark at its
    // calibrated pixel.
    const Host::Capture capture = CaptureView();
    const POINT landmark = e2e::CalibratedClientPixel(e2e::kCalibration, e2e::kLandmarkLon,
                                                      e2e::kLandmarkLat);
    ASSERT_GT(capture.width, 0);
    EXPECT_EQ(capture.At(landmark.x, landmark.y), e2e::CaptureColour(e2e::kLandmarkColour))
        << e2e::DescribeAround(capture, landmark, 4);
    EXPECT_EQ(capture.At(landmark.x - 3, landmark.y), e2e::CaptureColour(e2e::kPictureColour));
    EXPECT_EQ(capture.At(landmark.x + 2, landmark.y + 2), e2e::CaptureColour(e2e::kLandmarkColour));
  }
  ShowOverlay();
  EXPECT_NE(OverlayWindow(), nullptr);

  ULONG modeBefore = 99;
  ASSERT_EQ(telmira->GetCursorMode(&modeBefore), S_OK);
  EXPECT_EQ(modeBefore, 0u) << "a new control shows no cursor";
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  ULONG mode = 99;
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 1u) << "a measurement runs with the measurement cursor";

  const std::set<int> checkpoints = {99, 299, 599};
  for (int i = 0; i < 600; ++i) {
    Feed(i);
    if (!checkpoints.count(i)) continue;
    ULONGLONG time = 0;
    EXPECT_EQ(telmira->GetCursorTime(1, &time), S_OK);
    EXPECT_EQ(time, e2e::SampleTime(i)) << "the master follows the new data";
    CheckMeasuredScreen(i);
  }
  // While measuring, a press on a track mark leaves the cursors alone.
  host->ClearCalls();
  EXPECT_EQ(PressAt(e2e::kCarJourney.Pixel(400)), TRUE);
  Host::PumpFor(30);
  EXPECT_EQ(host->CallCount("IHostSink::SetCursorTime"), 0u);

  ASSERT_EQ(telmira->OnMeasurementStop(), S_OK);
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, modeBefore) << "the cursor mode from before the measurement";
  {
    // Stopped: the track is rebuilt from the whole recording, without the
    // size bound (the samples dropped while measuring come back): the first
    // sample, then one every 2 s on the clock.
    SCOPED_TRACE("after the stop");
    const Host::Capture capture = CaptureView(300);
    EXPECT_NE(OverlayWindow(), nullptr);
    std::vector<int> rebuilt = {0};
    for (int i = 10; i < 600; i += 20) rebuilt.push_back(i);
    for (int k : rebuilt) {
      if (k > 570 || !OverlayWindow()) break;  // under the image mark at the end
      const POINT p = e2e::kCarJourney.Pixel(k);
      EXPECT_TRUE(e2e::HasColourNear(capture, p, 2, e2e::kMarkColour) ||
                  e2e::HasColourNear(capture, p, 2, e2e::kMarkFillColour))
          << "rebuilt track mark of sample " << k << "\n" << e2e::DescribeAround(capture, p, 3);
    }
  }

  // Cursor moves from the host: cursor 1 takes every object to its time, the
  // difference cursor only the marker.
  ASSERT_EQ(telmira->SetCursorTime(1, e2e::SampleTime(250)), S_OK);
  ULONGLONG time = 0;
  EXPECT_EQ(telmira->GetCursorTime(1, &time), S_OK);
  EXPECT_EQ(time, e2e::SampleTime(250));
  {
    SCOPED_TRACE("cursor 1 at sample 250");
    const Host::Capture capture = CaptureView();
    for (const auto& [journey, colour] :
         {std::pair<const e2e::Journey*, COLORREF>{&e2e::kCarJourney, e2e::kCarColour},
          std::pair<const e2e::Journey*, COLORREF>{&e2e::kBikeJourney, e2e::kBikeColour}}) {
      const POINT at = journey->Pixel(250);
      EXPECT_TRUE(e2e::HasColourNear(capture, at, 1, colour)) << e2e::DescribeAround(capture, at, 4);
      const POINT old = journey->Pixel(599);
      EXPECT_FALSE(e2e::HasColourNear(capture, old, 3, colour)) << "the image left the end position";
    }
  }
  EXPECT_EQ(telmira->SetCursorMode(2), S_OK);
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 2u);
  EXPECT_EQ(telmira->SetCursorTime(2, e2e::SampleTime(400)), S_OK);
  EXPECT_EQ(telmira->GetCursorTime(2, &time), S_OK);
  EXPECT_EQ(time, e2e::SampleTime(400));
  EXPECT_EQ(telmira->GetCursorTime(1, &time), S_OK);
  EXPECT_EQ(time, e2e::SampleTime(250)) << "cursor 1 stays";
  EXPECT_EQ(telmira->SetCursorMode(1), S_OK);

  // Saving gives back what was restored, key by key. The one change allowed:
  // without a splitter the info column width may be written as 0 instead of
  // the width kept for the next time the info pane shows.
  VARIANT saved;
  VariantInit(&saved);
  ASSERT_EQ(telmira->SaveConfiguration(&saved), S_OK);
  const Lines savedLines = e2e::ReadLinesVariant(saved);
  VariantClear(&saved);
  const Lines restoredLines = e2e::RestoredConfiguration(*files);
  ASSERT_EQ(savedLines.size(), restoredLines.size()) << testing::PrintToString(savedLines);
  std::map<std::string, std::string> expected = e2e::SplitLines(restoredLines);
  std::map<std::string, std::string> got = e2e::SplitLines(savedLines);
  if (auto width = got.find("DisplayInfoWidth"); width != got.end() && width->second == "0")
    width->second = expected["DisplayInfoWidth"];
  for (const auto& [key, value] : expected) {
    const auto it = got.find(key);
    if (it == got.end()) {
      ADD_FAILURE() << key << " was not saved";
    } else {
      EXPECT_EQ(it->second, value) << key;
    }
  }
  // The fixed lines keep their places; the map's own settings lie between
  // the track lines and the legacy object list.
  const std::vector<std::string> savedKeys = e2e::KeysOf(savedLines);
  const std::vector<std::string> restoredKeys = e2e::KeysOf(restoredLines);
  const size_t fixedHead = 22, fixedTail = 6;
  EXPECT_TRUE(std::equal(restoredKeys.begin(), restoredKeys.begin() + fixedHead, savedKeys.begin()))
      << testing::PrintToString(savedKeys);
  EXPECT_TRUE(std::equal(restoredKeys.end() - fixedTail, restoredKeys.end(), savedKeys.end() - fixedTail))
      << testing::PrintToString(savedKeys);

  VARIANT objects;
  VariantInit(&objects);
  ASSERT_EQ(telmira->GetGpsObjectConfiguration(&objects), S_OK);
  const Lines objectLines = e2e::ReadLinesVariant(objects);
  VariantClear(&objects);
  EXPECT_EQ(objectLines.size(), 2u * 14u + 5u) << testing::PrintToString(objectLines);
  for (const char* line : {"GPSObj_1=GPS_x=CarLon", "GPSObj_1=GPS_y=CarLat", "GPSObj_1=Master=1",
                           "GPSObj_2=GPS_x=BikeLon", "GPSObj_2=GPS_y=BikeLat",
                           "GPSObj_2=DisplayName=Bike", "GPSObj_2=Master=0"}) {
    EXPECT_NE(std::find(objectLines.begin(), objectLines.end(), line), objectLines.end())
        << line << " missing in " << testing::PrintToString(objectLines);
  }

  HWND control = container->ControlWindow();
  EXPECT_EQ(container->Deactivate(), S_OK);
  EXPECT_FALSE(IsWindow(control));
  EXPECT_EQ(OverlayWindow(), nullptr) << "the overlay goes with the control's window";
  EXPECT_EQ(host->Problems(), std::vector<std::string>());
  // TearDown closes, releases the last reference and checks the unload.
}

}  // namespace
