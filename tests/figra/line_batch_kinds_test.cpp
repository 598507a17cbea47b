// The kinds that draw their segments in line batches (arcs, curves, both
// polynomials, the wire boxes, the park control's outline and polylines)
// against the same objects drawn segment by segment: the very same main and
// pick pictures, thin and wide, turned, marked and half transparent.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sampled_fixture.h"

namespace {

using namespace Figra;

class LineBatchKindsTest : public FigraTest::SampledDrawTest {
 protected:
  void TearDown() override {
    VDCLineBatch::SetEnabled(true);
    FigraTest::SampledDrawTest::TearDown();
  }
  std::pair<std::vector<COLORREF>, std::vector<int>> Pictures(VFigraType type,
                                                              const std::vector<std::string>& keys,
                                                              bool batched) {
    VDCLineBatch::SetEnabled(batched);
    ClearPictures();
    Draw(Build(type, keys));
    VDCLineBatch::SetEnabled(true);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels.push_back(main.At(x, y));
    return {pixels, PickPicture()};
  }
};

TEST_F(LineBatchKindsTest, TheSamePicturesAsSegmentBySegment) {
  const struct {
    const char* name;
    VFigraType type;
    std::vector<std::string> keys;
  } kinds[] = {
      {"arc with radii", 31,
       {"RADIUS_DIVIDEND=70", "RADIUS_DIVISOR=1", "START_ANGLE=-120", "SWEEP_ANGLE=250",
        "DRAW_CENTER_LINES=1"}},
      {"curve", 28, {"RADIUS_DIVIDEND=-60", "CURVE_MAX_DISTANCE=90"}},
      {"polynomial with gaps and ticks", 30,
       {"Y1=-90", "B=0.4", "C=0.01", "D=-0.0002", "MAX_DISTANCE=90", "NUMBER_OF_POINTS=70",
        "Gaps1ofX=5", "Lines1ofX=7", "LinesLength=-9"}},
      {"polynomial over a range", 39,
       {"B=-0.5", "C=0.012", "LowerRange=-85", "UpperRange=90", "StepSize=1.5", "Lines1ofX=9",
        "LinesLength=6"}},
      {"box of two corners", 13, {"X1=-40", "Y1=-30", "Z1=0", "X2=50", "Y2=40", "Z2=25"}},
      {"standing box", 27, {"SIZE_X=60", "SIZE_Y=40", "SIZE_Z=30"}},
      {"park control", 29, {"SIZE_X=30", "SIZE_Y=60", "SENSOR_DISTANCE=20"}},
      // Back to its start, through points in one pixel and a step back.
      {"polyline", 32,
       {"XArray=-80;-40;-40;-39.6;10;60;60;20;-80", "YArray=-60;30;30;30.2;-70;20;80;80;-60",
        "ZArray=0", "NUMBER_OF_POINTS=-1"}},
      // Runs of one step across, up, aslant and (4, 2), one run walked
      // back over itself, and a run through a point in the same pixel.
      {"polyline in runs of one step", 32,
       {"XArray=-80;-70;-60;-50;-50;-50;-45;-40;-35;-31;-27;-23;-27;-31;0;10;10.4;20;30",
        "YArray=-60;-60;-60;-60;-50;-40;-35;-30;-25;-23;-21;-19;-21;-23;0;-5;-5.2;-10;-15",
        "ZArray=0", "NUMBER_OF_POINTS=-1"}},
  };
  const std::vector<std::string> looks[] = {
      {"PEN_WIDTH=1"},
      {"PEN_WIDTH=3", "RotationAngle=30"},
      {"PEN_WIDTH=2", "IsMarked=1"},
      {"PEN_WIDTH=4", "Transparency=50"},
  };
  for (const auto& kind : kinds) {
    for (const auto& look : looks) {
      SCOPED_TRACE(std::string(kind.name) + " " + look.front() + " " + look.back());
      std::vector<std::string> keys = kind.keys;
      keys.insert(keys.end(), look.begin(), look.end());
      keys.push_back("COLOR=" + std::to_string(RGB(200, 40, 90)));
      const auto plain = Pictures(kind.type, keys, false);
      const auto batched = Pictures(kind.type, keys, true);
      EXPECT_EQ(plain.first, batched.first) << "main picture";
      EXPECT_EQ(plain.second, batched.second) << "pick picture";
      EXPECT_GT(PickCount(0), 20) << "the object is drawn";
    }
  }
}

}  // namespace
