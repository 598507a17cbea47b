// The park control: the car's points through the recording transformation,
// the car on the pick and main picture at two scales and turned, the sensor
// mark, the car picture, the clip and the label gate, what Draw hands the
// renderer; the trail's timing with an injected clock, one sample per
// value update however many contexts show the car, its colours and
// parts; the colour mixing; the legend symbol.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "figra/kinds/ParkControl.h"
#include "sampled_fixture.h"

namespace {

using namespace Figra;
using FigraTest::NearBox;
using FigraTest::PixelBox;
using FigraTest::RecordedCall;
using Park = VFigraObject3DParkControl;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
// Less than HISTORY_UPDATE (1000 ms) in replay: no new sample, nothing emptied.
constexpr int64_t kHalfStep = 500000000;

class ParkControlTest : public FigraTest::SampledDrawTest {
 protected:
  Park* Car(std::vector<std::string> keys) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const std::string& key : keys) ini += key + "\r\n";
    Park* park = Load<Park>(16, ini);
    park->SetImageFolder(folder.Path().c_str());
    park->SetTickSource([this] { return now; });
    CString errors;
    park->ConnectSignals(errors);
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    return park;
  }
  // The calls of the trail (every DrawParkControl before the live car's).
  std::vector<RecordedCall> TrailCalls() const {
    std::vector<RecordedCall> calls = dc.Of("DrawParkControl");
    if (!calls.empty()) calls.pop_back();
    return calls;
  }
  // Draws in replay at measurement time ms until the trail holds n samples.
  void FillTrail(Park* park, size_t n) {
    for (int64_t ms = 2000; park->GetTrail().size() < n; ms += 2000) {
      context.time = ms * 1000000;
      Draw(park);
    }
  }
  // The world points the transformation was asked for, from the first one.
  std::vector<std::pair<double, double>> Asked(size_t count) const {
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < count && i < transformation.transforms.size(); ++i) {
      const VPoint3D& p = transformation.transforms[i].world;
      points.emplace_back(std::round(p.GetX() * 1e9) / 1e9, std::round(p.GetY() * 1e9) / 1e9);
    }
    return points;
  }

  uint64_t now = 5000;
};

TEST_F(ParkControlTest, CarPointsThroughTheTransformation) {
  using Points = std::vector<std::pair<double, double>>;
  const struct {
    const char* name;
    std::vector<std::string> keys;
    Points points;  // A, B, D, C, then E, F, G, H, T
  } cases[] = {
      // The defaults: 2 wide, 4 long, the reference point 1.2 in front of
      // the rear edge; the sensor at (1, 2), 1.5 away.
      {"defaults",
       {"SENSOR_DISTANCE=1.5"},
       {{-1, -1.2}, {1, -1.2}, {1, 2.8}, {-1, 2.8}, {-1, 0}, {1, 0}, {1, 1.6}, {-1, 1.6}, {2.5, 2}}},
      // Local +x onto world +y: the front toward -x.
      {"heading 90",
       {"ANGLE=90", "X1=10", "Y1=20"},
       {{11.2, 19}, {11.2, 21}, {7.2, 21}, {7.2, 19}, {10, 19}, {10, 21}, {8.4, 21}, {8.4, 19}, {8, 21}}},
      // Without a size the reference point lies on the rear edge.
      {"no width", {"SIZE_X=0"}, {{0, 0}, {0, 0}, {0, 4}, {0, 4}, {0, 0}, {0, 0}, {0, 4}, {0, 4}, {1, 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Park* park = Car(c.keys);
    ClearPictures();
    Draw(park);
    EXPECT_EQ(Asked(9), c.points);
  }
}

TEST_F(ParkControlTest, CarOnThePickPictureAtTwoScalesAndTurned) {
  const struct {
    double scale;
    double rotation;
    PixelBox box;
  } cases[] = {
      {20, 0, {80, 44, 121, 125}},
      {10, 0, {90, 72, 111, 113}},
      {20, 90, {76, 80, 157, 121}},  // RotationAngle turns the car about the position
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.rotation));
    Park* park = Car({Key("RotationAngle", c.rotation)});
    ClearPictures();
    transformation.scale = c.scale;
    Draw(park);
    EXPECT_TRUE(NearBox(PickBox(0), c.box));
  }
  // The rear cross line runs through the position; inside the car, off its
  // lines, nothing.
  transformation.scale = 20;
  ClearPictures();
  Draw(Car({}));
  EXPECT_EQ(PickAt(100, 100), 0);
  EXPECT_EQ(PickAt(100, 68), 0) << "the front cross line";
  EXPECT_EQ(PickAt(100, 84), -1);
  EXPECT_EQ(PickAt(100, 127), -1);
}

TEST_F(ParkControlTest, SensorMarkOnlyWithinTheSensorsRange) {
  transformation.scale = 20;
  const struct {
    double distance;
    bool mark;
  } cases[] = {{0, false}, {1.5, true}, {3.99, true}, {4, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    Park* park = Car({Key("SENSOR_DISTANCE", c.distance)});
    ClearPictures();
    Draw(park);
    // At local (1 + distance, 2): pixel (120 + 20 distance, 60), in the
    // default SENSOR_COLOR (blue); never on the pick picture.
    const int x = static_cast<int>(120 + 20 * c.distance);
    EXPECT_EQ(ColourNear(x, 60, kBlue), c.mark);
    EXPECT_EQ(dc.Of("DrawParkControl").at(0).Arg(10), c.mark ? 3 : 1) << "parts";
    if (c.mark) {
      EXPECT_FALSE(HitNear(x, 60));
    }
  }
}

TEST_F(ParkControlTest, TheCarPictureReplacesOutlineAndMark) {
  WritePicture("car.bmp", 20, 40, [](int, int y) { return y < 20 ? kRed : RGB(0, 255, 0); });
  transformation.scale = 20;
  Park* park = Car({"BITMAP_FILE=car.bmp", "SENSOR_DISTANCE=1.5", "COLOR=255"});
  ASSERT_TRUE(park->IsImageLoaded());
  Draw(park);
  ASSERT_EQ(dc.Count("DrawBitmapPoints"), 1u);
  // Front left corner (C) to the picture's upper left, D upper right, A lower left.
  EXPECT_EQ(dc.Of("DrawBitmapPoints")[0].args,
            (std::vector<double>{80, 44, 0, 120, 44, 0, 80, 124, 0, 120, 124, 0, 0}));
  EXPECT_EQ(main.At(100, 50), kRed) << "the picture's top is the car's front";
  EXPECT_EQ(main.At(100, 120), RGB(0, 255, 0));
  EXPECT_EQ(PickAt(100, 84), 0) << "the picture's mask";
  EXPECT_FALSE(ColourNear(150, 60, kBlue)) << "no sensor mark";
  // A file that cannot be read: the outline (the substitute is never drawn).
  Park* plain = Car({"BITMAP_FILE=none.bmp"});
  ClearPictures();
  Draw(plain);
  EXPECT_EQ(dc.Count("DrawBitmapPoints"), 0u);
  EXPECT_EQ(PickAt(100, 84), -1);
}

TEST_F(ParkControlTest, ClipLeavesTheWholeCarOutAndTheGateOnlyTheLabel) {
  WritePicture("car.bmp", 4, 4, [](int, int) { return kRed; });
  transformation.scale = 20;
  context.clipFlags = {true};
  context.clipLimits = {-1.0};  // A and B (y -1.2) lie below
  for (const char* picture : {"BITMAP_FILE=", "BITMAP_FILE=car.bmp"}) {
    SCOPED_TRACE(picture);
    ClearPictures();
    Draw(Car({picture}));
    EXPECT_EQ(PickCount(0), 0);
  }
  context.clipLimits = {-1.3};
  ClearPictures();
  Draw(Car({}));
  EXPECT_GT(PickCount(0), 0);

  context.clipFlags = {false};
  controller.hides = [](LONG, double) { return true; };
  ClearPictures();
  Draw(Car({"VALUE=5"}));
  EXPECT_GT(PickCount(0), 0) << "the car is drawn";
  EXPECT_EQ(dc.Count("DrawTextBox3D"), 0u);
  controller.hides = nullptr;
  Draw(Car({"VALUE=5"}));
  EXPECT_EQ(dc.Count("DrawTextBox3D"), 1u);
}

TEST_F(ParkControlTest, DrawHandsTheLiveCar) {
  WritePicture("strip.bmp", 8, 4, [](int, int) { return kRed; });
  Park* park = Car({"X1=1", "Y1=2", "CAR_OFFSET_Y=0.5", "SIZE_X=3", "SIZE_Y=5", "ANGLE=30",
                    "SENSOR_OFFSET_X=0.25", "SENSOR_OFFSET_Y=1.5", "SENSOR_DISTANCE=2",
                    "SENSOR_COLOR=65280.7", "COLOR=255", "PEN_WIDTH=3", "Transparency=50",
                    "BITMAP_FILE=strip.bmp", "BITMAP_INDEX=1.9", "BITMAP_COUNT=2"});
  context.selectedObject = park;
  context.invertColours = true;
  Draw(park);
  ASSERT_EQ(dc.Count("DrawParkControl"), 1u);
  const RecordedCall car = dc.Of("DrawParkControl")[0];
  EXPECT_EQ(car.args, (std::vector<double>{1, 2, 0, 0.5, 3, 5, 0.25, 1.5, 2, 65280, 3, 30, 1, 1,
                                           0, 0}));
  EXPECT_EQ(car.penWidth, 5.0) << "selected: 2 wider";
  EXPECT_EQ(car.penColour, RGB(0, 255, 255)) << "inverted";
  EXPECT_EQ(car.alpha, 127);
  EXPECT_FALSE(car.selected);
  EXPECT_EQ(car.frameIndex, 1);
  EXPECT_EQ(car.frameCount, 2);
}

TEST_F(ParkControlTest, TrailTimingLiveWithTheInjectedClock) {
  Park* park = Car({});
  context.live = true;
  // The switch to live empties the trail after the first timing; the next
  // timing samples at once, the following only after HISTORY_UPDATE (1000) ms.
  const struct {
    uint64_t tick;
    size_t samples;
  } steps[] = {{5000, 0}, {5000, 1}, {5500, 1}, {6000, 1}, {6001, 2}, {7002, 3}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.tick);
    now = step.tick;
    Draw(park);
    EXPECT_EQ(park->GetTrail().size(), step.samples);
  }
  // A tick far beyond 32 bits still counts forward.
  now = (uint64_t{1} << 32) + 10;
  Draw(park);
  EXPECT_EQ(park->GetTrail().size(), 4u);

  // Not drawn into any context: due, but nothing appended.
  context.viewMasks = {0};
  now += 5000;
  Draw(park);
  EXPECT_TRUE(park->IsSampleDue());
  EXPECT_EQ(park->GetTrail().size(), 4u);

  // A HISTORY_* read that fails takes no sample.
  context.viewMasks = {0xFFFF};
  Signal("VIRTUAL:update", 1000.0);
  Park* bound = Car({"HISTORY_UPDATE=VIRTUAL:update"});
  Draw(bound);
  now += 5000;
  Draw(bound);
  ASSERT_EQ(bound->GetTrail().size(), 1u);
  host->FailCall("IHostSink::GetSignalValue", E_FAIL);
  now += 5000;
  EXPECT_TRUE(bound->UpdateHistoryTimer(0, true));
  EXPECT_FALSE(bound->IsSampleDue());
  host->ClearFailures();
}

TEST_F(ParkControlTest, TrailTimingInReplay) {
  Park* park = Car({});
  const struct {
    int64_t ms;
    size_t samples;
  } steps[] = {
      {5000, 1},  // forward from 0
      {5000, 0},  // a redraw at the same time empties the trail
      {7000, 1},
      {7500, 1},  // less than HISTORY_UPDATE forward
      {8001, 2},
      {6000, 0},  // back in time
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.ms);
    context.time = step.ms * 1000000 + 999999;  // truncated to whole milliseconds
    Draw(park);
    EXPECT_EQ(park->GetTrail().size(), step.samples);
  }
  // Values already updated: no timing call, no sample.
  context.valuesUpdated = true;
  context.time = 20000000000;
  Draw(park);
  EXPECT_EQ(park->GetTrail().size(), 0u);
}

TEST_F(ParkControlTest, TrailColours) {
  dc.forward = false;
  // COLOR red, HISTORY_COLOR blue: percent p gives red 255 p / 100, blue
  // the rest, truncated.
  const struct {
    const char* count;
    size_t samples;
    std::vector<COLORREF> colours;  // oldest first
  } cases[] = {
      {"HISTORY_COUNT=3", 3, {RGB(84, 0, 170), RGB(168, 0, 86), RGB(252, 0, 2)}},
      // 100 / 150 is 0: all in HISTORY_COLOR.
      {"HISTORY_COUNT=150", 150, std::vector<COLORREF>(150, kBlue)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    Park* park = Car({c.count, "COLOR=255", "HISTORY_COLOR=16711680"});
    FillTrail(park, c.samples);
    // Once more, a little later: a redraw at the same time would empty it.
    context.time += kHalfStep;
    Draw(park);
    std::vector<COLORREF> colours;
    for (const RecordedCall& call : TrailCalls()) colours.push_back(call.penColour);
    EXPECT_EQ(colours, c.colours);
    EXPECT_EQ(dc.Of("DrawParkControl").back().penColour, kRed) << "the live car";
  }
}

TEST_F(ParkControlTest, TrailCountLoweredWhileSamplesRemain) {
  dc.forward = false;
  Park* park = Car({"COLOR=255", "HISTORY_COLOR=16711680"});
  FillTrail(park, 20);
  // Percents 5 .. 100: the newest in COLOR, the oldest 5 % of the way.
  context.time += kHalfStep;
  Draw(park);
  ASSERT_EQ(TrailCalls().size(), 20u);
  EXPECT_EQ(TrailCalls().front().penColour, RGB(12, 0, 242));
  EXPECT_EQ(TrailCalls().back().penColour, kRed);

  // Lowered to 5: 20, 40, .. and every later sample in COLOR, until the
  // next sample trims the trail to 5.
  const int count = park->GetFirstOwnIndex() + Park::kHistoryCount;
  ASSERT_TRUE(park->SetPropertyDouble(count, 5, 1, 0));
  context.time += kHalfStep;
  Draw(park);
  ASSERT_EQ(TrailCalls().size(), 20u);
  EXPECT_EQ(TrailCalls()[0].penColour, RGB(51, 0, 204));
  EXPECT_EQ(TrailCalls()[4].penColour, kRed);
  EXPECT_EQ(TrailCalls()[19].penColour, kRed);
  context.time += 2000000000;
  Draw(park);
  EXPECT_EQ(park->GetTrail().size(), 5u);

  // Below 1: no count to spread over, no division by it; the next sample
  // empties the trail.
  ASSERT_TRUE(park->SetPropertyDouble(count, 0, 1, 0));
  context.time += kHalfStep;
  Draw(park);
  for (const RecordedCall& call : TrailCalls()) EXPECT_EQ(call.penColour, kBlue);
  context.time += 2000000000;
  Draw(park);
  EXPECT_EQ(park->GetTrail().size(), 0u);
}

TEST_F(ParkControlTest, TrailPartsAndContexts) {
  dc.forward = false;
  // Samples at sensor distance 1 (in range) ...
  Park* park = Car({"SENSOR_DISTANCE=1"});
  FillTrail(park, 1);
  // ... and 9 (out of range).
  const int distance = park->GetFirstOwnIndex() + Park::kSensorDistance;
  const int visible = park->GetFirstOwnIndex() + Park::kHistoryVisible;
  ASSERT_TRUE(park->SetPropertyDouble(distance, 9, 1, 0));
  context.time += 2000000000;
  Draw(park);
  ASSERT_EQ(park->GetTrail().size(), 2u);
  const struct {
    double visible;
    std::vector<double> parts;  // per sample, oldest first
  } cases[] = {{3, {3, 1}}, {2, {2, 0}}, {1, {1, 1}}, {0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.visible);
    ASSERT_TRUE(park->SetPropertyDouble(visible, c.visible, 1, 0));
    context.time += kHalfStep / 5;
    Draw(park);
    std::vector<double> parts;
    for (const RecordedCall& call : TrailCalls()) parts.push_back(call.Arg(10));
    EXPECT_EQ(parts, c.parts);
    for (const RecordedCall& call : TrailCalls()) EXPECT_EQ(call.Arg(12), 0) << "never the picture";
  }
}

// A due sample is taken once, however many contexts show the car and
// however often it is drawn again before the next value update: the trail
// holds HISTORY_COUNT distinct states.
TEST_F(ParkControlTest, OneSamplePerValueUpdate) {
  FigraTest::RecordingFigraDC second{&transformation, 49};
  ASSERT_TRUE(second.CreateCompatible(nullptr));
  context.dcs = {&dc, &second};
  context.viewMasks = {0xFFFF, 0xFFFF};
  context.fixedSizes = {true, true};
  context.clipFlags = {false, false};
  context.clipLimits = {0.0, 0.0};
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live" : "replay");
    Park* park = Car({});
    context.live = live;
    context.valuesUpdated = false;
    context.time = 5000000000;
    now = 50000;
    Draw(park);  // the first timing after the switch to live empties the trail
    if (live) {
      now += 2000;
      Draw(park);
    }
    ASSERT_EQ(park->GetTrail().size(), 1u) << "two contexts, one value update";
    EXPECT_FALSE(second.Of("DrawParkControl").empty()) << "both contexts show the car";
    // Drawn again with the values already current: no timing, no sample.
    context.valuesUpdated = true;
    context.time += 2000000000;
    now += 2000;
    for (int again = 0; again < 3; ++again) Draw(park);
    EXPECT_EQ(park->GetTrail().size(), 1u) << "values already current";
    EXPECT_FALSE(park->IsSampleDue());
    // The next due update adds one more.
    context.valuesUpdated = false;
    Draw(park);
    EXPECT_EQ(park->GetTrail().size(), 2u);
  }
  // A value update at an unchanged measurement time still empties the trail
  // in replay (TrailTimingInReplay).
}

TEST_F(ParkControlTest, TheTrailKeepsAThousandSamplesAtMost) {
  dc.forward = false;
  // Not drawn (HISTORY_VISIBLE 0), so only the keeping costs.
  Park* park = Car({"HISTORY_COUNT=1e9", "HISTORY_VISIBLE=0"});
  FillTrail(park, 1000);
  for (int more = 0; more < 5; ++more) {
    context.time += 2000000000;
    Draw(park);
  }
  EXPECT_EQ(park->GetTrail().size(), 1000u);
}

TEST_F(ParkControlTest, HostileValuesDrawNoCarAndReturn) {
  WritePicture("car.bmp", 4, 4, [](int, int) { return kRed; });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int property;  // -1 - entry: an own entry
    double value;
  } cases[] = {
      {VFigraObject::PropertyOf(VFigraObject::kX1), nan},
      {VFigraObject::PropertyOf(VFigraObject::kY1), 1e300},
      {VFigraObject::PropertyOf(VFigraObject::kRotationAngle), inf},
      {-1 - Park::kAngle, nan},
      {-1 - Park::kSizeX, 1e300},
      {-1 - Park::kSensorDistance, -inf},
      {-1 - Park::kHistoryCount, 1e12},
  };
  for (const char* picture : {"BITMAP_FILE=", "BITMAP_FILE=car.bmp"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(picture) + " " + std::to_string(c.property));
      Park* park = Car({picture, "SENSOR_DISTANCE=1"});
      const int property = c.property < 0 ? park->GetFirstOwnIndex() - 1 - c.property : c.property;
      ASSERT_TRUE(park->SetPropertyDouble(property, c.value, 1, 0));
      ClearPictures();
      FillTrail(park, 3);
      EXPECT_LT(PickCount(0), kSize * kSize / 2);
    }
  }
}

TEST(ParkControlBlend, BlendColors) {
  const struct {
    uint32_t a, b;
    int32_t percent;
    uint32_t result;
  } cases[] = {
      {0xFF0000, 0x0000FF, 50, 0x7F007F},  // blue and red: halves truncated
      {0xFF0000, 0x0000FF, 100, 0xFF0000},
      {0xFF0000, 0x0000FF, 150, 0xFF0000},
      {0xFF0000, 0x0000FF, 0, 0x0000FF},
      {0xFF0000, 0x0000FF, -5, 0x0000FF},
      {0xAB102030, 0xCD000000, 100, 0x102030},  // the top byte is always 0
      {0xAB102030, 0xCD405060, 1, 0x3F4F5F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlendColors(c.a, c.b, c.percent), c.result) << c.percent;
  }
}

TEST_F(ParkControlTest, LegendSymbol) {
  const CRect cell(0, 0, 40, 20);
  // The outline (7, 3) - (33, 16) with cross lines at y 6 and 13, 1 wide
  // whatever PEN_WIDTH says.
  Car({"COLOR=255", "PEN_WIDTH=5"})->DrawLegendSymbol(&dc, cell);
  for (const POINT p : {POINT{7, 10}, POINT{33, 10}, POINT{20, 3}, POINT{20, 16}, POINT{20, 6},
                        POINT{20, 13}}) {
    EXPECT_EQ(main.At(p.x, p.y), kRed) << p.x << "," << p.y;
  }
  EXPECT_EQ(main.At(20, 10), kBackground);
  EXPECT_EQ(main.At(9, 10), kBackground);
  EXPECT_EQ(dc.Of("DrawParkControlPreview").at(0).penWidth, 1.0);

  // With a car picture: the picture, no outline.
  WritePicture("car.bmp", 10, 10, [](int, int) { return kBlue; });
  ClearPictures();
  Car({"COLOR=255", "BITMAP_FILE=car.bmp"})->DrawLegendSymbol(&dc, cell);
  EXPECT_EQ(main.At(20, 10), kBlue);
  EXPECT_EQ(main.Count(kRed), 0);
}

}  // namespace
