// Arcs and curves drawn as the overlay draws them: the pick picture of the
// Part's cases at two scales and turned, the view's edge, the world clip,
// what Draw hands its renderer, the legend symbols, and inputs that must
// neither hang nor crash.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "sampled_fixture.h"

namespace {

using namespace Figra;
using FigraTest::NearBox;
using FigraTest::PixelBox;

class ArcCurveTest : public FigraTest::SampledDrawTest {};

TEST_F(ArcCurveTest, ArcCasesOnThePickPictureAtTwoScalesAndTurned) {
  // The position is the view's (100, 100); radius 40 pixels at either scale.
  const struct {
    const char* name;
    double radius;  // pixels
    double start, sweep;
    int centreLines;
    double rotation;
    PixelBox box;
  } cases[] = {
      // The half circle on the +y side (up on the screen), its radii on the x axis.
      {"half circle", 40, -90, 180, 1, 0, {60, 60, 141, 101}},
      {"turned by 90", 40, -90, 180, 1, 90, {100, 60, 141, 141}},
      {"negative radius", -40, -90, 180, 1, 0, {60, 100, 141, 141}},
      {"full circle", 40, 0, 360, 0, 0, {60, 60, 141, 141}},
      // Compass angles: a quarter from 0 (north) to 90 (east).
      {"north to east", 40, 0, 90, 0, 0, {100, 60, 141, 101}},
      // No arc: radii to the start and to 0.25 degrees before it.
      {"negative sweep", 40, -90, -30, 1, 0, {60, 100, 101, 101}},
      {"zero radius", 0, -90, 180, 1, 0, kNothing},
  };
  for (const auto& c : cases) {
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      const PixelBox box =
          DrawnBox(18, scale,
                   {Key("RADIUS_DIVIDEND", c.radius / scale), "RADIUS_DIVISOR=1",
                    Key("START_ANGLE", c.start), Key("SWEEP_ANGLE", c.sweep),
                    Key("DRAW_CENTER_LINES", c.centreLines), Key("RotationAngle", c.rotation)});
      if (c.box.IsEmpty()) {
        EXPECT_TRUE(box.IsEmpty()) << box;
      } else {
        EXPECT_TRUE(NearBox(box, c.box));
      }
    }
  }
  // On the line, found; inside the half disc, off the line, nothing.
  DrawnBox(18, 1.0, {"RADIUS_DIVIDEND=80", "RADIUS_DIVISOR=2"});
  EXPECT_TRUE(HitNear(100, 60));
  EXPECT_TRUE(HitNear(72, 72));
  EXPECT_EQ(PickAt(100, 100), 0) << "the centre lines meet there";
  EXPECT_EQ(PickAt(100, 80), -1);
  EXPECT_EQ(PickAt(100, 140), -1) << "nothing on the -y side";
  EXPECT_EQ(PickAt(100, 57), -1);

  // More than a turn: the circle once, the end radius where the sweep ends
  // (450 degrees from west: north).
  DrawnBox(18, 1.0, {"RADIUS_DIVIDEND=40", "SWEEP_ANGLE=450"});
  EXPECT_TRUE(HitNear(100, 80));
  EXPECT_TRUE(HitNear(80, 100));
  EXPECT_EQ(PickAt(120, 100), -1);
  EXPECT_TRUE(HitNear(100, 140));
}

TEST_F(ArcCurveTest, ArcLeavingTheViewDrawsOnlyTheLinesThatCrossItsEdge) {
  transformation.SetViewRect(RECT{0, 0, 120, 200});
  const PixelBox box = DrawnBox(18, 1.0, {"RADIUS_DIVIDEND=40", "START_ANGLE=0",
                                          "SWEEP_ANGLE=360", "DRAW_CENTER_LINES=0"});
  EXPECT_TRUE(NearBox(box, {60, 60, box.right, 141}));
  // The line out of the view and the one back in end a sample beyond it.
  EXPECT_GE(box.right, 120);
  EXPECT_LE(box.right, 132);
  EXPECT_EQ(PickAt(140, 100), -1);
  EXPECT_TRUE(HitNear(60, 100));
}

TEST_F(ArcCurveTest, ArcBelowTheClipLimit) {
  context.clipFlags = {true};
  context.clipLimits = {10.0};
  // The centre (y 0) lies below the limit: the radii start on the clip line,
  // at (-10, 10) and (10, 10).
  DrawnBox(18, 1.0, {"RADIUS_DIVIDEND=40", "START_ANGLE=-45", "SWEEP_ANGLE=90"});
  EXPECT_TRUE(HitNear(90, 90));
  EXPECT_TRUE(HitNear(110, 90));
  EXPECT_EQ(PickAt(100, 100), -1);
  EXPECT_EQ(PickAt(95, 95), -1);
  // Ends below the limit too: no radius at all. Below y 10 only the line
  // into the first sample above the limit is drawn, never the line out of
  // the last one.
  const PixelBox box = DrawnBox(18, 1.0, {"RADIUS_DIVIDEND=40"});
  EXPECT_NEAR(box.top, 60, 1);
  EXPECT_LE(box.bottom, 101);
  EXPECT_EQ(PickAt(80, 100), -1);
  const PixelBox east = BoxWhere([&](int x, int y) { return x > 100 && PickAt(x, y) == 0; });
  EXPECT_LE(east.bottom, 91) << east;
}

TEST_F(ArcCurveTest, DrawHandsTheQuotientAndTheTypePairDrawsAlike) {
  VFigraObject* arc = Object(18, {"RADIUS_DIVIDEND=80", "RADIUS_DIVISOR=2", "START_ANGLE=10",
                                  "SWEEP_ANGLE=20", "DRAW_CENTER_LINES=0", "X1=3", "Y1=4",
                                  "COLOR=255", "PEN_WIDTH=2"});
  Draw(arc);
  ASSERT_EQ(dc.Count("DrawArc3D"), 1u);
  const auto call = dc.Of("DrawArc3D")[0];
  EXPECT_EQ(call.args, (std::vector<double>{3, 4, 0, 40, 10, 20, 0, 0, 0}));
  EXPECT_EQ(call.penColour, RGB(255, 0, 0));
  EXPECT_EQ(call.penWidth, 2.0);
  EXPECT_FALSE(call.selected) << "arcs cannot be marked";

  // 31 asks what 18 asks, 28 what 15 asks (the same renderer, so the same
  // pixels), each with its label.
  const struct {
    VFigraType type, twin;
  } pairs[] = {{18, 31}, {15, 28}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.type);
    std::vector<std::string> asked[2];
    for (int k = 0; k < 2; ++k) {
      ClearPictures();
      Draw(Object(k ? pair.twin : pair.type, {"RADIUS_DIVIDEND=30", "VALUE=5"}));
      for (const auto& c : dc.calls) asked[k].push_back(c.ToString());
    }
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_EQ(dc.Count("DrawTextBox3D"), 1u);
  }
}

TEST_F(ArcCurveTest, ATypeTheClassDoesNotDrawGetsNoShapeAndNoLabel) {
  VIniFile file(folder.Write("other.fgr", "[O]\r\nVALUE=5\r\nRotationAngle=30\r\n").c_str());
  for (VFigraObject* object :
       {Adopt(new VFigraObject3DArc(control, &controller, 15, 1, "File.1/Object.1")),
        Adopt(new VFigraObject3DCurve(control, &controller, 18, 1, "File.1/Object.2"))}) {
    object->LoadFromIni(file, "O");
    CString errors;
    object->ConnectSignals(errors);
    Draw(object);
    EXPECT_EQ(dc.DrawNames(), std::vector<std::string>{});
    EXPECT_EQ(dc.Count("SetRotation"), 2u) << "the frame still turns and resets";
  }
}

TEST_F(ArcCurveTest, CurveCasesOnThePickPictureAtTwoScalesAndTurned) {
  // Radius 40 pixels from a curvature: dividend 1, divisor 1 / 40 (at scale 1).
  const struct {
    const char* interpretation;
    double rotation;
    PixelBox box;
  } cases[] = {
      // Without clamping the last sample is at 80.25 degrees, pixel (133, 60).
      {"0", 0, {100, 60, 134, 101}},    // ahead, bending to +x
      {"1", 0, {66, 60, 101, 101}},     // mirrored: to -x
      {"2", 0, {100, 100, 134, 140}},   // backwards
      {"3", 0, {66, 100, 101, 140}},    // backwards, mirrored
      {"4", 0, {100, 60, 134, 101}},    // other bits do nothing
      {"2.9", 0, {100, 100, 134, 140}}, // truncated
      {"0", 90, {100, 100, 140, 139}},  // turned about the position
  };
  for (const auto& c : cases) {
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.interpretation) + " turned " + std::to_string(c.rotation) +
                   " at scale " + std::to_string(scale));
      const PixelBox box = DrawnBox(
          15, scale,
          {"RADIUS_DIVIDEND=1", Key("RADIUS_DIVISOR", scale / 40.0),
           std::string("CURVE_INTERPRETATION=") + c.interpretation,
           Key("RotationAngle", c.rotation)});
      EXPECT_TRUE(NearBox(box, c.box));
    }
  }
}

TEST_F(ArcCurveTest, CurveWithoutRadiusIsAStraightLineToTheMaximumDistance) {
  const struct {
    const char* interpretation;
    PixelBox box;
  } cases[] = {
      // From y 10 to y 200 itself (off the picture at the top), not 10 + 200.
      {"0", {100, 0, 101, 91}},
      {"2", {100, 90, 101, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interpretation);
    const PixelBox box = DrawnBox(15, 1.0, {"RADIUS_DIVIDEND=0", "Y1=10",
                                            std::string("CURVE_INTERPRETATION=") + c.interpretation});
    EXPECT_TRUE(NearBox(box, c.box));
  }
  // A divisor of 0 gives the straight line too.
  EXPECT_TRUE(NearBox(DrawnBox(15, 1.0, {"RADIUS_DIVISOR=0", "Y1=10"}), {100, 0, 101, 91}));
}

TEST_F(ArcCurveTest, CurveStartingBeyondTheMaximumDistanceDrawsItsFirstTwoSamples) {
  transformation.originY = 400;  // y 300 on the picture's row 100
  DrawnBox(15, 1.0, {"RADIUS_DIVIDEND=1", "RADIUS_DIVISOR=0.025", "Y1=300"});
  EXPECT_GE(PickCount(0), 1);
  EXPECT_LE(PickCount(0), 2);
  // The same curve from y 100 bends all the way.
  transformation.originY = 200;
  DrawnBox(15, 1.0, {"RADIUS_DIVIDEND=1", "RADIUS_DIVISOR=0.025", "Y1=100"});
  EXPECT_GT(PickCount(0), 40);
}

TEST_F(ArcCurveTest, HostileValuesNeitherHangNorReachGdiplus) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
  } cases[] = {
      {18, {"START_ANGLE=1e20"}},  // the step no longer changes the angle
      {18, {"SWEEP_ANGLE=1e12"}},  // very many turns
      {18, {"RADIUS_DIVIDEND=1e300", "RADIUS_DIVISOR=1e-300"}},
      {18, {"RADIUS_DIVIDEND=1e9"}},  // a circle far around the view
      {18, {Key("X1", nan)}},
      {18, {Key("SWEEP_ANGLE", inf)}},
      {15, {"RADIUS_DIVIDEND=1e9", "CURVE_MAX_DISTANCE=1e12"}},
      {15, {Key("RADIUS_DIVIDEND", nan)}},
      {15, {"RADIUS_DIVIDEND=0", Key("CURVE_MAX_DISTANCE", inf)}},
      {15, {Key("Y1", -inf)}},
  };
  for (const auto& c : cases) ExpectQuickDraw(c.type, c.keys);
}

TEST_F(ArcCurveTest, LegendSymbols) {
  // A 40 x 20 cell: the arc preview around (20, 13) of radius 22 from 35
  // to 143 degrees, closed by its radii; the curve a quarter circle around
  // (40, 13) of radius 26 from (13, 13).
  const RECT cell = {0, 0, 40, 20};
  const struct {
    VFigraType type;
    const char* closed;
    std::vector<POINT> on;
    std::vector<POINT> off;
  } cases[] = {
      // P(35) = (2, 1), P(143) = (37, 0).
      {18, "DRAW_CENTER_LINES=0", {{2, 1}, {37, 0}}, {{20, 13}}},
      {18, "DRAW_CENTER_LINES=1", {{2, 1}, {20, 13}}, {}},
      // At 0 degrees (14, 13), at 30 degrees (18, 1).
      {15, "", {{14, 13}, {18, 1}}, {{2, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    ClearPictures();
    VFigraObject* object = Object(c.type, {"COLOR=255", c.closed});
    object->DrawLegendSymbol(&dc, CRect(cell));
    for (const POINT& p : c.on) {
      bool found = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) found |= main.At(p.x + dx, p.y + dy) == RGB(255, 0, 0);
      EXPECT_TRUE(found) << p.x << "," << p.y;
    }
    for (const POINT& p : c.off) EXPECT_NE(main.At(p.x, p.y), RGB(255, 0, 0)) << p.x << "," << p.y;
    EXPECT_EQ(main.At(39, 19), kBackground);
  }
}

}  // namespace
