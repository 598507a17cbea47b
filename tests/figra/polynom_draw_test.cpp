// Both polynomial kinds drawn as the overlay draws them: samples, gaps and
// ticks on the pick and the main picture at two scales and turned, what
// lies beyond the picture, the world clip of each, what Draw hands its
// renderer, the legend symbols, and inputs that must not hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "sampled_fixture.h"

namespace {

using namespace Figra;
using FigraTest::NearBox;
using FigraTest::PixelBox;

constexpr COLORREF kRed = RGB(255, 0, 0);

class PolynomTest : public FigraTest::SampledDrawTest {
 protected:
  // Row of world y (at the current scale, origin 100, 100).
  int Row(double y) const { return static_cast<int>(100 - transformation.scale * y); }
};

TEST_F(PolynomTest, SamplesGapsAndTicksOfTheFirstKind) {
  // From y 0 to MAX_DISTANCE in NUMBER_OF_POINTS samples: ten segments of
  // 10 pixels up the column x = 100 (y 0 to 100 at scale 1, 0 to 50 at 2).
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int> missing;  // segments left out
    int tickLength;            // ticks at samples 5 and 10, 0: none
  } cases[] = {
      {"plain", {}, {}, 0},
      {"every third segment a gap", {"Gaps1ofX=3"}, {3, 6, 9}, 0},
      {"gap period 1 is no gap", {"Gaps1ofX=1"}, {}, 0},
      {"ticks to the right", {"Lines1ofX=5", "LinesLength=25"}, {}, 25},
      {"ticks to the left", {"Lines1ofX=5", "LinesLength=-25"}, {}, -25},
      {"ticks where the gaps are", {"Lines1ofX=5", "Gaps1ofX=5"}, {5, 10}, 25},
  };
  for (const auto& c : cases) {
    for (const double scale : {1.0, 2.0}) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      std::vector<std::string> keys = c.keys;
      keys.push_back(Key("MAX_DISTANCE", 100 / scale));
      keys.push_back("NUMBER_OF_POINTS=11");
      DrawnBox(17, scale, keys);
      for (int segment = 1; segment <= 10; ++segment) {
        const bool gap = std::find(c.missing.begin(), c.missing.end(), segment) != c.missing.end();
        EXPECT_EQ(PickAt(100, 105 - 10 * segment), gap ? -1 : 0) << "segment " << segment;
      }
      for (const int sample : {5, 10}) {
        const int row = 100 - 10 * sample;
        EXPECT_EQ(PickAt(112, row), c.tickLength > 0 ? 0 : -1) << sample;
        EXPECT_EQ(PickAt(88, row), c.tickLength < 0 ? 0 : -1) << sample;
      }
      EXPECT_EQ(PickAt(100, 101), -1);
    }
  }
}

TEST_F(PolynomTest, FirstKindCurvesStepsAndRange) {
  // x = 0.01 t^2: through (125, 50) at t = 50 and (200, 0) at t = 100.
  const std::vector<std::string> parabola = {"C=0.01", "MAX_DISTANCE=100"};
  auto keys = parabola;
  keys.push_back("NUMBER_OF_POINTS=11");
  DrawnBox(17, 1.0, keys);
  EXPECT_TRUE(HitNear(125, 50));
  EXPECT_FALSE(HitNear(150, 50));
  // Two points or fewer: a single step of MAX_DISTANCE, the chord.
  for (const char* points : {"NUMBER_OF_POINTS=0", "NUMBER_OF_POINTS=1", "NUMBER_OF_POINTS=2"}) {
    SCOPED_TRACE(points);
    keys = parabola;
    keys.push_back(points);
    DrawnBox(17, 1.0, keys);
    EXPECT_TRUE(HitNear(150, 50));
    EXPECT_FALSE(HitNear(125, 50));
  }
  // A = 2 times A2 = 0.5 moves the line by 1 (10 pixels at scale 10).
  EXPECT_TRUE(NearBox(DrawnBox(17, 10.0, {"A=2", "A2=0.5", "MAX_DISTANCE=5"}), {110, 50, 111, 101}));
  transformation.scale = 1.0;
  // Turned by 90 about the position: to the right.
  EXPECT_TRUE(NearBox(DrawnBox(17, 1.0, {"MAX_DISTANCE=50", "RotationAngle=90"}), {100, 100, 151, 101}));
  // A position at or beyond MAX_DISTANCE, or MAX_DISTANCE 0: nothing.
  for (const std::vector<std::string>& off :
       {std::vector<std::string>{"Y1=100", "MAX_DISTANCE=100"}, {"MAX_DISTANCE=0"},
        {"MAX_DISTANCE=-10"}}) {
    EXPECT_TRUE(DrawnBox(17, 1.0, off).IsEmpty()) << off.front();
  }
  // A position below 0 gives more samples with the same step: from y -20.
  EXPECT_TRUE(NearBox(DrawnBox(17, 1.0, {"Y1=-20", "MAX_DISTANCE=50", "NUMBER_OF_POINTS=6"}),
                      {100, 50, 101, 121}));
}

TEST_F(PolynomTest, NeitherKindTestsTheViewAndBothEndAtThePictureEdge) {
  // A view that does not hold the line at all: drawn all the same.
  transformation.SetViewRect(RECT{0, 0, 50, 50});
  EXPECT_TRUE(NearBox(DrawnBox(17, 1.0, {"MAX_DISTANCE=1000"}), {100, 0, 101, 101}));
  EXPECT_TRUE(NearBox(DrawnBox(39, 1.0, {"LowerRange=-500", "UpperRange=1000", "StepSize=7"}),
                      {100, 0, 101, 200}));
}

TEST_F(PolynomTest, SamplesGapsAndTicksOfTheRangeKind) {
  // Offsets 0, 3, 6, 9 and the end at 10; at scale 10 rows 100, 70, 40, 10, 0.
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::vector<int> missingRows;  // segment midpoints not picked
  } cases[] = {
      {"plain", {}, {}},
      // The end segment is never a gap.
      {"gaps", {"Gaps1ofX=2"}, {55}},
      {"ticks", {"Lines1ofX=1", "LinesLength=25"}, {}},
  };
  for (const auto& c : cases) {
    for (const double scale : {10.0, 5.0}) {
      SCOPED_TRACE(std::string(c.name) + " at scale " + std::to_string(scale));
      std::vector<std::string> keys = c.keys;
      keys.push_back("LowerRange=0");
      keys.push_back(Key("UpperRange", 100 / scale));
      keys.push_back(Key("StepSize", 30 / scale));
      keys.push_back("COLOR=255");
      const PixelBox box = DrawnBox(39, scale, keys);
      EXPECT_TRUE(NearBox(box, {100, 0, 101, 101}));
      for (const int row : {85, 55, 25, 5}) {
        const bool missing =
            std::find(c.missingRows.begin(), c.missingRows.end(), row) != c.missingRows.end();
        EXPECT_EQ(PickAt(100, row), missing ? -1 : 0) << row;
      }
    }
  }
  // Ticks at the sample before each loop sample (rows 100, 70, 40), to the
  // right, on the main picture only; none at the last loop sample (row 10).
  DrawnBox(39, 10.0, {"LowerRange=0", "UpperRange=10", "StepSize=3", "Lines1ofX=1",
                      "LinesLength=25", "COLOR=255"});
  for (const int row : {100, 70, 40}) {
    EXPECT_TRUE(ColourNear(112, row, kRed)) << row;
    EXPECT_EQ(PickAt(112, row), -1) << row;
  }
  EXPECT_FALSE(ColourNear(112, 10, kRed));
  EXPECT_FALSE(ColourNear(88, 70, kRed));
}

TEST_F(PolynomTest, RangeBoundsAndSteps) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    PixelBox box;
  } cases[] = {
      {"step larger than the range", {"LowerRange=0", "UpperRange=5", "StepSize=50"}, {100, 50, 101, 101}},
      {"behind and ahead of the position", {"LowerRange=-6", "UpperRange=6", "StepSize=1"}, {100, 40, 101, 161}},
      {"empty range", {"LowerRange=5", "UpperRange=5"}, kNothing},
      {"reversed range", {"LowerRange=10", "UpperRange=0"}, kNothing},
      {"zero step", {"UpperRange=5", "StepSize=0"}, kNothing},
      {"negative step", {"UpperRange=5", "StepSize=-1"}, kNothing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PixelBox box = DrawnBox(39, 10.0, c.keys);
    if (c.box.IsEmpty()) {
      EXPECT_TRUE(box.IsEmpty()) << box;
    } else {
      EXPECT_TRUE(NearBox(box, c.box));
    }
  }
}

TEST_F(PolynomTest, WorldClipOfEachKind) {
  context.clipFlags = {true};
  context.clipLimits = {5.0};
  // First kind: a clipped sample 0 (y 0) takes out segment 1 only; a tick
  // on a clipped sample is still drawn.
  DrawnBox(17, 1.0, {"MAX_DISTANCE=100", "NUMBER_OF_POINTS=11"});
  EXPECT_EQ(PickAt(100, 95), -1);
  EXPECT_EQ(PickAt(100, 85), 0);
  context.clipLimits = {25.0};
  DrawnBox(17, 1.0, {"MAX_DISTANCE=100", "NUMBER_OF_POINTS=11", "Lines1ofX=1"});
  EXPECT_EQ(PickAt(100, 85), -1) << "segment 2 ends below the limit";
  EXPECT_EQ(PickAt(100, 75), 0) << "segment 3 starts below it, but ends above";
  EXPECT_EQ(PickAt(112, 90), 0) << "the tick of clipped sample 1";

  // Range kind at scale 10: sample 1 (offset 3) is below 5 and gets nothing;
  // segment 2 starts below the limit: left out of the main picture, but
  // still picked.
  context.clipLimits = {5.0};
  DrawnBox(39, 10.0, {"LowerRange=0", "UpperRange=10", "StepSize=3", "COLOR=255"});
  EXPECT_EQ(PickAt(100, 85), -1);
  EXPECT_EQ(PickAt(100, 55), 0);
  EXPECT_NE(main.At(100, 55), kRed);
  EXPECT_EQ(main.At(100, 25), kRed);
}

TEST_F(PolynomTest, DrawHandsTheProductsAndTheTypePairDrawsAlike) {
  Draw(Build(17, {"A=2", "A2=3", "B=4", "B2=0.5", "C=-1", "C2=2", "D=0.5", "D2=0.5",
                  "MAX_DISTANCE=70", "NUMBER_OF_POINTS=8.5", "Gaps1ofX=4.9", "Lines1ofX=-2",
                  "LinesLength=-7.5", "X1=1", "Y1=2"}));
  ASSERT_EQ(dc.Count("DrawPolynom3D"), 1u);
  EXPECT_EQ(dc.Of("DrawPolynom3D")[0].args,
            (std::vector<double>{1, 2, 0, 6, 2, -2, 0.25, 8.5, 70, 4, -2, -7, 0, 0}));
  Draw(Build(39, {"A=2", "A2=3", "LowerRange=-1", "UpperRange=4", "StepSize=0.5"}));
  ASSERT_EQ(dc.Count("DrawPolynomWithRange3D"), 1u);
  EXPECT_EQ(dc.Of("DrawPolynomWithRange3D")[0].args,
            (std::vector<double>{0, 0, 0, 6, 0, 0, 0, -1, 4, 0.5, 0, 0, 25, 0, 0}));

  std::vector<std::string> asked[2];
  for (int k = 0; k < 2; ++k) {
    Draw(Build(k ? 30 : 17, {"B=0.5", "MAX_DISTANCE=50", "VALUE=1"}));
    for (const auto& c : dc.calls) asked[k].push_back(c.ToString());
  }
  EXPECT_EQ(asked[0], asked[1]);
  EXPECT_EQ(dc.Count("DrawTextBox3D"), 1u);
}

TEST_F(PolynomTest, HostileValuesNeitherHangNorCrash) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
  } cases[] = {
      {17, {"NUMBER_OF_POINTS=1e15"}},
      {17, {Key("NUMBER_OF_POINTS", inf)}},  // a step of 0
      {17, {Key("NUMBER_OF_POINTS", nan)}},
      {17, {"Y1=-1e300"}},                   // far below MAX_DISTANCE
      {17, {"MAX_DISTANCE=1e300", "NUMBER_OF_POINTS=3"}},
      {17, {"D=1e300", "Lines1ofX=1", "LinesLength=2147483647"}},
      {39, {"UpperRange=1e9", "StepSize=1e-9"}},
      {39, {"LowerRange=1e300", "UpperRange=1.0000001e300", "StepSize=1"}},  // t + s == t
      {39, {Key("LowerRange", -inf), "UpperRange=1"}},
      {39, {"UpperRange=10", Key("StepSize", nan)}},
  };
  for (const auto& c : cases) ExpectQuickDraw(c.type, c.keys);
}

TEST_F(PolynomTest, LegendSymbols) {
  // A 40 x 20 cell: y = 6 - sin(0.3 x) * 5, through (5, 1); with the range
  // only from x 10 to 30, with black marks at x 9 and 30.
  const CRect cell(0, 0, 40, 20);
  ClearPictures();
  Build(17, {"COLOR=255"})->DrawLegendSymbol(&dc, cell);
  EXPECT_TRUE(ColourNear(5, 1, kRed));
  EXPECT_TRUE(ColourNear(0, 6, kRed));
  EXPECT_EQ(main.Count(RGB(0, 0, 0)), 0);

  ClearPictures();
  Build(39, {"COLOR=255"})->DrawLegendSymbol(&dc, cell);
  EXPECT_FALSE(ColourNear(5, 1, kRed));
  EXPECT_TRUE(ColourNear(20, 7, kRed));
  for (const int x : {9, 30}) {
    for (const int y : {-1 + 1, 5, 11}) EXPECT_EQ(main.At(x, y), RGB(0, 0, 0)) << x << "," << y;
    EXPECT_NE(main.At(x, 13), RGB(0, 0, 0));
  }
}

}  // namespace
