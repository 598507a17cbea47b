// The overlay of the registered control on the screen: after the host reports
// the control's visible rectangle, the image marks, track marks and track
// lines lie at the pixels the calibrated bitmap map computes for the
// recorded positions, and a click on a track mark moves the control's cursor
// and tells the host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/run_fixture.h"
#include "host/MessagePump.h"

namespace {

class OverlayEndToEndTest : public e2e::RunFixture {
 protected:
  // A finished recording, the configuration restored over it, cursor 1 at
  // the last sample and the overlay shown.
  void SetUp() override {
    e2e::RunFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < kSamples; ++i) Record(i);
    Restore();
    if (HasFatalFailure()) return;
    ASSERT_EQ(telmira->SetCursorMode(1), S_OK);
    ASSERT_EQ(telmira->SetCursorTime(1, e2e::SampleTime(kSamples - 1)), S_OK);
    ShowOverlay();
  }

  // The track that a rebuild from the recording holds (granularity 2 s,
  // samples 100 ms apart): the first sample, then one every 2 s on the
  // clock, then the last one.
  static std::vector<int> RebuiltTrack() {
    std::vector<int> points = {0};
    for (int i = 10; i < kSamples; i += 20) points.push_back(i);
    if (points.back() != kSamples - 1) points.push_back(kSamples - 1);
    return points;
  }

  static constexpr int kSamples = 300;
};

TEST_F(OverlayEndToEndTest, MarksAndTracksLieWhereTheMapWindowPutThem) {
  HWND overlay = OverlayWindow();
  ASSERT_NE(overlay, nullptr);
  RECT overlayRect{}, controlRect{};
  GetWindowRect(overlay, &overlayRect);
  GetWindowRect(container->ControlWindow(), &controlRect);
  EXPECT_TRUE(EqualRect(&overlayRect, &controlRect)) << "the overlay lies exactly over the map";
  EXPECT_EQ(GetWindowLongA(overlay, GWL_EXSTYLE) & 0x08080080, 0x08080080);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(overlay, GWL_STYLE)) & 0x98000000u, 0x98000000u);

  const Host::Capture capture = CaptureView(300);
  ASSERT_EQ(capture.width, e2e::kViewWidth);
  struct Object {
    const char* name;
    const e2e::Journey* journey;
    COLORREF image;
  };
  for (const Object& o : {Object{"Car", &e2e::kCarJourney, e2e::kCarColour},
                          Object{"Bike", &e2e::kBikeJourney, e2e::kBikeColour}}) {
    SCOPED_TRACE(o.name);
    // The image mark is centred on the object's pixel; its key-coloured
    // frame is transparent.
    const POINT at = o.journey->Pixel(kSamples - 1);
    EXPECT_EQ(capture.At(at.x, at.y), e2e::CaptureColour(o.image)) << e2e::DescribeAround(capture, at, 5);
    EXPECT_FALSE(e2e::HasColourNear(capture, at, 6, e2e::kImageKeyColour));
    EXPECT_FALSE(e2e::HasColourNear(capture, POINT{at.x, at.y - 9}, 2, o.image));

    const std::vector<int> track = RebuiltTrack();
    for (size_t j = 0; j < track.size(); ++j) {
      const POINT p = o.journey->Pixel(track[j]);
      if (std::abs(p.x - at.x) < 8 && std::abs(p.y - at.y) < 8) continue;  // under the image
      EXPECT_TRUE(e2e::HasColourNear(capture, p, 2, e2e::kMarkColour) ||
                  e2e::HasColourNear(capture, p, 2, e2e::kMarkFillColour))
          << "track mark of sample " << track[j] << "\n" << e2e::DescribeAround(capture, p, 3);
      if (j == 0 || track[j] - track[j - 1] < 20) continue;
      // Halfway between two marks only the line: the granularity left no
      // point there.
      const POINT between = o.journey->Pixel((track[j - 1] + track[j]) / 2);
      EXPECT_TRUE(e2e::HasColourNear(capture, between, 1, e2e::kTrackColour))
          << "line before sample " << track[j] << "\n" << e2e::DescribeAround(capture, between, 3);
      EXPECT_FALSE(e2e::HasColourNear(capture, between, 1, e2e::kMarkColour));
    }
  }
  // Away from both journeys the map picture shows through.
  for (const POINT p : {POINT{20, 20}, POINT{200, 280}, POINT{380, 60}}) {
    EXPECT_EQ(capture.At(p.x, p.y), e2e::CaptureColour(e2e::kPictureColour))
        << e2e::DescribeAround(capture, p, 1);
  }
}

TEST_F(OverlayEndToEndTest, AClickOnATrackMarkMovesTheCursorAndTellsTheHost) {
  ASSERT_NE(OverlayWindow(), nullptr);
  CaptureView(200);  // lets the overlay paint and record its hit areas

  struct Click {
    const char* what;
    POINT point;
    bool hitsTrack;
    int sample;  // the track point's sample
  };
  // Sample 110 lies on the rebuilt track (2 s steps from sample 10).
  const std::vector<Click> clicks = {
      {"empty map", POINT{200, 280}, false, 0},
      {"Car's track mark", e2e::kCarJourney.Pixel(110), true, 110},
      {"Bike's track mark", e2e::kBikeJourney.Pixel(190), true, 190},
  };
  for (const Click& c : clicks) {
    SCOPED_TRACE(c.what);
    const std::vector<ULONGLONG> before = host->CursorTimes();
    ULONGLONG cursorBefore = 0;
    EXPECT_EQ(telmira->GetCursorTime(1, &cursorBefore), S_OK);

    EXPECT_EQ(PressAt(c.point), TRUE) << "the cursor handler answers the press";
    Host::PumpFor(50);

    std::vector<ULONGLONG> expected = before;
    if (c.hitsTrack) expected.push_back(e2e::SampleTime(c.sample));
    EXPECT_EQ(host->CursorTimes(), expected);
    ULONGLONG cursor = 0;
    EXPECT_EQ(telmira->GetCursorTime(1, &cursor), S_OK);
    EXPECT_EQ(cursor, c.hitsTrack ? e2e::SampleTime(c.sample) : cursorBefore)
        << "the control's own cursor moves with the host's";
    if (!c.hitsTrack) continue;
    // Every object is now drawn at the clicked time.
    const Host::Capture capture = CaptureView(200);
    for (const auto& [journey, colour] :
         {std::pair<const e2e::Journey*, COLORREF>{&e2e::kCarJourney, e2e::kCarColour},
          std::pair<const e2e::Journey*, COLORREF>{&e2e::kBikeJourney, e2e::kBikeColour}}) {
      const POINT at = journey->Pixel(c.sample);
      EXPECT_EQ(capture.At(at.x, at.y), e2e::CaptureColour(colour)) << e2e::DescribeAround(capture, at, 5);
    }
  }
  bool logged = false;
  for (const Host::FakeHostCall& call : host->Calls()) {
    if (call.name == "IHostSink::SetCursorTime" &&
        call.args == "time=" + std::to_string(e2e::SampleTime(110)))
      logged = call.result == S_OK;
  }
  EXPECT_TRUE(logged) << "the host's log names the track point's time";
}

}  // namespace
