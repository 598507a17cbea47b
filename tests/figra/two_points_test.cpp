// Lines and wire boxes between two points: each TYPE's shape in the pick
// picture at two scales and turned, cut at the view's edge; the TYPE pairs
// and the pixel line's indifference to the turn; marking, labels and their
// gate; the clip of the world segment and the two-corner box; other TYPEs;
// positions that are not numbers or lie far away.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "shapes_render_fixture.h"

namespace {

using namespace Figra;
using namespace FigraTest;


using TwoPointsTest = ShapesRenderTest;

TEST_F(TwoPointsTest, EachTypeDrawsItsShapeAtTwoScalesAndTurned) {
  const struct Case {
    VFigraType type;
    double scale;
    const char* angle;
    std::vector<std::string> keys;
    PixelBox box;
    std::vector<Probe> probes;
  } cases[] = {
      // World segments from (0, 0): pixel (100, 100) plus scale times x.
      {12, 1, "RotationAngle=0", {"X2=60"}, {100, 100, 161, 101},
       {{130, 100, true}, {130, 99, false}, {130, 101, false}, {162, 100, false}}},
      {25, 2, "RotationAngle=0", {"X2=60"}, {100, 100, 200, 101},  // cut at the view's edge
       {{199, 100, true}, {99, 100, false}, {150, 101, false}}},
      // Turned about point 1, clockwise on the screen.
      {12, 1, "RotationAngle=90", {"X2=60"}, {100, 100, 101, 161},
       {{100, 130, true}, {101, 130, false}, {130, 100, false}}},
      {12, 2, "RotationAngle=30", {"X2=60"}, {100, 100, 200, 158},
       {{150, 129, true}, {150, 124, false}}},
      // Pixels, truncated, never turned.
      {11, 1, "RotationAngle=30", {"X1=20.9", "Y1=30.7", "X2=150", "Y2=30.2"}, {20, 30, 151, 31},
       {{80, 30, true}, {80, 31, false}, {19, 30, false}}},
      {11, 2, "RotationAngle=0", {"X1=10.9", "Y1=-3.7", "X2=10", "Y2=50"}, {10, 0, 11, 51},
       {{10, 25, true}, {11, 25, false}}},
      // Wire boxes in x and y (z has no effect here): outline only.
      {13, 1, "RotationAngle=0", {"X1=-20", "Y1=-10", "X2=20", "Y2=30", "Z2=5"}, {80, 70, 121, 111},
       {{80, 90, true}, {120, 90, true}, {100, 70, true}, {100, 90, false}, {79, 90, false}}},
      {26, 2, "RotationAngle=90", {"X1=-20", "Y1=-10", "X2=20", "Y2=30", "Z2=5"},
       {60, 120, 141, 200},
       {{60, 160, true}, {140, 160, true}, {100, 120, true}, {100, 160, false}, {59, 160, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " scale " + std::to_string(c.scale) + " " + c.angle);
    transformation.scale = c.scale;
    std::vector<std::string> keys = c.keys;
    keys.push_back(c.angle);
    VFigraObject* object = Blue(c.type, keys);
    ClearPictures();
    Draw(object);
    EXPECT_TRUE(NearBox(PickBox(0), c.box));
    ExpectProbes(c.probes);
    // The main picture shows the same shape in the pen's colour.
    EXPECT_TRUE(NearBox(ColourBox(kBlue), c.box));
  }
}

TEST_F(TwoPointsTest, PairsDrawAlikeAndThePixelLineIgnoresTheTurn) {
  const auto drawn = [&](VFigraType type, const char* angle) {
    return Drawn(Blue(type, {angle, "X1=-20", "Y1=-10", "X2=50", "Y2=30", "Z2=5", "VALUE=2"}));
  };
  EXPECT_TRUE(drawn(12, "RotationAngle=30") == drawn(25, "RotationAngle=30"));
  EXPECT_TRUE(drawn(13, "RotationAngle=30") == drawn(26, "RotationAngle=30"));
  EXPECT_TRUE(drawn(11, "RotationAngle=30") == drawn(11, "RotationAngle=0"));
  EXPECT_FALSE(drawn(12, "RotationAngle=30") == drawn(12, "RotationAngle=0"));
}

TEST_F(TwoPointsTest, MarkedLinesShowTheirFrameAndBoxesNone) {
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
    std::vector<double> frame;  // x, y, width, height; empty: no frame
  } cases[] = {
      {11, {"X1=20", "Y1=150", "X2=80", "Y2=120"}, {20, 120, 60, 30}},
      {12, {"X2=60", "Y2=40"}, {100, 60, 60, 40}},
      // A segment from a pixel to itself still shows its frame.
      {12, {}, {100, 100, 0, 0}},
      {13, {"X2=60", "Y2=40"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::vector<std::string> keys = c.keys;
    keys.push_back("IsMarked=1");
    VFigraObject* object = Blue(c.type, keys);
    ClearPictures();
    Draw(object);
    const auto frames = dc.Of("DrawSelectionFrame");
    if (c.frame.empty()) {
      EXPECT_TRUE(frames.empty());
      EXPECT_EQ(MainCount(kRed), 0);
      continue;
    }
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].args, c.frame);
    EXPECT_GT(MainCount(kRed), 0);
  }
}

TEST_F(TwoPointsTest, LabelsAtPointOneAndTheGateOfTheWorldTypes) {
  const struct {
    VFigraType type;
    bool hides;
    const char* value;
    const char* label;  // the recorded call, or null for none
    bool asked;
  } cases[] = {
      {11, false, "VALUE=1.5", "DrawTextBox", false},
      {11, true, "VALUE=1.5", "DrawTextBox", false},  // pixels: never gated
      {12, false, "VALUE=1.5", "DrawTextBox3D", true},
      {12, true, "VALUE=1.5", nullptr, true},
      {26, true, "VALUE=1.5", nullptr, true},
      {13, false, "X1=0", nullptr, false},  // no value: no label, no question
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.hides ? " hidden" : ""));
    controller.textQuestions.clear();
    controller.hides = [&](LONG, double) { return c.hides; };
    VFigraObject* object = Blue(c.type, {"X1=20", "Y1=30", "Z1=4", "X2=60", "Y2=40", c.value});
    ClearPictures();
    Draw(object);
    const size_t labels = dc.Count("DrawTextBox") + dc.Count("DrawTextBox3D");
    if (!c.label) {
      EXPECT_EQ(labels, 0u);
    } else {
      ASSERT_EQ(dc.Count(c.label), 1u);
      EXPECT_EQ(labels, 1u);
      const auto call = dc.Of(c.label)[0];
      EXPECT_EQ(call.text, "1.5");
      const std::vector<double> at = c.type == 11 ? std::vector<double>{20, 30, 0}
                                                  : std::vector<double>{20, 30, 4, 0, 0, 0};
      EXPECT_EQ(call.args, at);
    }
    ASSERT_EQ(controller.textQuestions.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(controller.textQuestions[0].viewMask, 0xFFFF);
      EXPECT_EQ(controller.textQuestions[0].worldY, 30.0);
    }
    // The gate takes only the label; the shape is always drawn.
    EXPECT_GT(PickCount(0), 0);
  }
  controller.hides = nullptr;
}

TEST_F(TwoPointsTest, TheClipHidesWorldSegmentsFromTheMainPictureOnly) {
  const struct {
    double limit;
    bool onMain;
  } cases[] = {{5.0, false}, {4.0, true}, {-1.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    ClearPictures();
    dc.SetPickIndex(0);
    VDCBaseDrawData data(false, 0, kBlue, 1, 0, -1.0);
    dc.DrawLine3D(VPoint3D(0, 4, 0), VPoint3D(60, 8, 0), data, true, c.limit);
    dc.SetPickIndex(-1);
    EXPECT_EQ(MainCount(kBlue) > 0, c.onMain);
    EXPECT_TRUE(NearBox(PickBox(0), {100, 92, 161, 97})) << "picked even where hidden";
  }
  // Without the clip flag the limit plays no part.
  ClearPictures();
  VDCBaseDrawData data(false, 0, kBlue, 1, 0, -1.0);
  dc.DrawLine3D(VPoint3D(0, 4, 0), VPoint3D(60, 8, 0), data, false, 5.0);
  EXPECT_GT(MainCount(kBlue), 0);
}

TEST_F(TwoPointsTest, TheClipRaisesTheFacesOfTheTwoCornerBox) {
  // z plays no part here: each face is a row from x 80 to 120, the edges
  // between them columns at x 80 and 120.
  const struct {
    double y1, y2;
    std::vector<std::string> corners;
    std::vector<Probe> probes;
  } cases[] = {
      // Face 1 raised to 5 and left out; face 2 and the connecting edges
      // from y = 5 to 8.
      {2, 8,
       {"-20,5,0", "20,5,0", "-20,5,10", "20,5,10", "-20,8,0", "20,8,0", "-20,8,10", "20,8,10"},
       {{100, 92, true}, {80, 94, true}, {120, 93, true}, {100, 95, false}, {80, 96, false}}},
      // Both faces below the limit: nothing, though the corners are asked.
      {2, 3,
       {"-20,5,0", "20,5,0", "-20,5,10", "20,5,10", "-20,5,0", "20,5,0", "-20,5,10", "20,5,10"},
       {{100, 95, false}, {80, 95, false}, {80, 97, false}}},
      // Not cut: both faces.
      {6, 8,
       {"-20,6,0", "20,6,0", "-20,6,10", "20,6,10", "-20,8,0", "20,8,0", "-20,8,10", "20,8,10"},
       {{100, 92, true}, {100, 94, true}, {80, 93, true}, {100, 93, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.y1) + " to " + std::to_string(c.y2));
    ClearPictures();
    dc.SetPickIndex(0);
    VDCBaseDrawData data(false, 0, kBlue, 1, 0, -1.0);
    dc.DrawBox2Points(VPoint3D(-20, c.y1, 0), VPoint3D(20, c.y2, 10), data, true, 5.0);
    dc.SetPickIndex(-1);
    EXPECT_EQ(AskedWorldPoints(), c.corners);
    ExpectProbes(c.probes);
    EXPECT_EQ(MainCount(kBlue) > 0, PickCount(0) > 0) << "what is picked is drawn";
  }
}

TEST_F(TwoPointsTest, OtherTypesDrawNothingYetTheRotationIsReset) {
  auto* object = new VFigraObject3D2Points(control, &controller, 40, 1, "File.1/Object.0");
  Adopt(object);
  Draw(object);
  EXPECT_TRUE(dc.DrawNames().empty());
  EXPECT_EQ(transformation.rotations, std::vector<double>{0.0});
  EXPECT_EQ(PickCount(0), 0);
}

TEST_F(TwoPointsTest, PositionsThatAreNotNumbersOrLieFarAwayDrawWhatIsInView) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const VFigraType type : {11, 12, 13}) {
    for (const double x2 : {nan, inf, -inf, 1e300, -1e12, 1e9}) {
      SCOPED_TRACE(std::to_string(type) + " x2 " + std::to_string(x2));
      VFigraObject* object = Blue(type, {"X1=20", "Y1=20"});
      SetOwn(object, VFigraObject3D2Points::kX2, x2);
      SetOwn(object, VFigraObject3D2Points::kY2, type == 11 ? 20 : -20);
      ClearPictures();
      Draw(object);  // returns, whatever it shows
      if (x2 == 1e9) {
        // Far to the right, within 32 bits: drawn up to the view's edge.
        const int y = type == 11 ? 20 : 80;
        EXPECT_EQ(PickAt(199, y), 0);
      }
    }
  }
}

}  // namespace
