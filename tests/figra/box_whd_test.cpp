// Boxes of a width, height and depth: the corners standing on point 1 in
// their order (width, depth and height from SIZE_X, SIZE_Z and SIZE_Y), the
// pick picture at two scales and turned about point 1, cut at the view's
// edge; the TYPE pair; each face clipped by itself; the label and its gate;
// sizes and positions that are not numbers or huge.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "shapes_render_fixture.h"

namespace {

using namespace Figra;
using namespace FigraTest;


using BoxWhdTest = ShapesRenderTest;

TEST_F(BoxWhdTest, TheBoxStandsOnPointOneAtTwoScalesAndTurned) {
  const std::vector<std::string> standing = {"X1=10", "Y1=0", "Z1=5", "SIZE_X=4", "SIZE_Y=3",
                                         "SIZE_Z=2"};
  const struct {
    VFigraType type;
    double scale;
    const char* angle;
    PixelBox box;
    std::vector<Probe> probes;
  } cases[] = {
      // x 8 to 12, y 0 to 3 (z has no effect here).
      {14, 5, "RotationAngle=0", {140, 85, 161, 101},
       {{140, 92, true}, {160, 92, true}, {150, 85, true}, {150, 100, true}, {150, 92, false},
        {139, 92, false}}},
      {27, 10, "RotationAngle=0", {180, 70, 200, 101},  // cut at the view's edge
       {{180, 85, true}, {199, 70, true}, {190, 85, false}}},
      // Turned about point 1, the centre of the bottom face; a wider pen, as
      // the turned corners may land a hair below a whole pixel.
      {14, 5, "RotationAngle=90\r\nPEN_WIDTH=3", {149, 89, 167, 112},
       {{150, 100, true}, {165, 100, true}, {157, 90, true}, {157, 100, false},
        {147, 100, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " scale " + std::to_string(c.scale) + " " + c.angle);
    transformation.scale = c.scale;
    std::vector<std::string> keys = standing;
    keys.push_back(c.angle);
    VFigraObject* object = Blue(c.type, keys);
    ClearPictures();
    Draw(object);
    // Corner 0 is (8, 0, 4), corner 6 (12, 3, 6); bottom face first.
    EXPECT_EQ(AskedWorldPoints(), (std::vector<std::string>{"8,0,4", "12,0,4", "12,0,6", "8,0,6",
                                                            "8,3,4", "12,3,4", "12,3,6", "8,3,6"}));
    EXPECT_TRUE(NearBox(PickBox(0), c.box));
    ExpectProbes(c.probes);
    EXPECT_TRUE(NearBox(ColourBox(kBlue), c.box));
  }
  transformation.scale = 5;
  const auto drawn = [&](VFigraType type) {
    std::vector<std::string> keys = standing;
    keys.push_back("RotationAngle=30");
    return Drawn(Blue(type, keys));
  };
  EXPECT_TRUE(drawn(14) == drawn(27));
}

TEST_F(BoxWhdTest, EachFaceIsClippedByItself) {
  // z plays no part here: each face is a row from x 80 to 120, the edges
  // between them columns at x 80 and 120.
  const struct {
    double height;
    double limit;
    double bottom, top;  // the corners' y after the clip
    std::vector<Probe> probes;
  } cases[] = {
      // The bottom raised to 1 and left out; the top face and the edges
      // from 1 to 3.
      {3, 1, 1, 3, {{100, 97, true}, {80, 98, true}, {100, 99, false}, {80, 100, false}}},
      // Both below the limit: nothing.
      {3, 5, 5, 5, {{100, 95, false}, {100, 97, false}, {80, 96, false}}},
      // A negative height puts the top below: it is raised and left out.
      {-3, -1, 0, -1, {{100, 100, true}, {100, 101, false}, {100, 103, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " limit " + std::to_string(c.limit));
    ClearPictures();
    dc.SetPickIndex(0);
    VDCBaseDrawData data(false, 0, kBlue, 1, 0, -1.0);
    dc.DrawBoxWHD(VPoint3D(0, 0, 0), 40, 10, c.height, data, true, c.limit);
    dc.SetPickIndex(-1);
    const std::string b = Text(c.bottom), t = Text(c.top);
    EXPECT_EQ(AskedWorldPoints(),
              (std::vector<std::string>{"-20," + b + ",-5", "20," + b + ",-5", "20," + b + ",5",
                                        "-20," + b + ",5", "-20," + t + ",-5", "20," + t + ",-5",
                                        "20," + t + ",5", "-20," + t + ",5"}));
    ExpectProbes(c.probes);
  }
}

TEST_F(BoxWhdTest, TheLabelAtPointOneUnlessTheControllerHidesIt) {
  for (const bool hides : {false, true}) {
    SCOPED_TRACE(hides);
    controller.textQuestions.clear();
    controller.hides = [&](LONG, double) { return hides; };
    VFigraObject* object = Blue(14, {"X1=-10", "Y1=20", "SIZE_X=20", "SIZE_Y=10", "VALUE=7"});
    ClearPictures();
    Draw(object);
    ASSERT_EQ(controller.textQuestions.size(), 1u);
    EXPECT_EQ(controller.textQuestions[0].worldY, 20.0);
    ASSERT_EQ(dc.Count("DrawTextBox3D"), hides ? 0u : 1u);
    if (!hides) {
      EXPECT_EQ(dc.Of("DrawTextBox3D")[0].args, (std::vector<double>{-10, 20, 0, 0, 0, 0}));
    }
    EXPECT_EQ(PickAt(80, 75), 0) << "the box is drawn either way";
  }
  controller.hides = nullptr;
}

TEST_F(BoxWhdTest, SizesAndPositionsThatAreNotNumbersOrHuge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int entry;  // an own entry, or -1 for X1
    double value;
  } cases[] = {{VFigraObject3DWHD::kSizeX, nan}, {VFigraObject3DWHD::kSizeY, inf},
               {VFigraObject3DWHD::kSizeZ, -inf}, {VFigraObject3DWHD::kSizeX, 1e300},
               {VFigraObject3DWHD::kSizeX, -1e12}, {-1, nan}, {-1, 1e15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.entry) + " " + std::to_string(c.value));
    VFigraObject* object = Blue(14, {"SIZE_X=20", "SIZE_Y=10", "RotationAngle=30"});
    if (c.entry < 0) {
      SetStandard(object, VFigraObject::kX1, c.value);
    } else {
      SetOwn(object, c.entry, c.value);
    }
    ClearPictures();
    Draw(object);  // returns, whatever it shows
  }
  // A box far wider than the view, within 32 bits of pixels: its top face
  // crosses the whole view.
  VFigraObject* object = Blue(14, {"SIZE_X=1e9", "SIZE_Y=10"});
  ClearPictures();
  Draw(object);
  EXPECT_EQ(PickAt(0, 90), 0);
  EXPECT_EQ(PickAt(199, 90), 0);
  EXPECT_EQ(PickAt(100, 95), -1);
}

}  // namespace
