// The pick picture of the two-point, box, ellipse, rectangle and polyline
// kinds stays exact: every pick pixel holds the object's own colour (no
// blending, no smoothing, also when the object is half transparent), and
// the pick picture covers the pixels the object drew on the main picture
// (echoes as wide as the pen): exactly for an opaque object, within a pixel
// for a transparent one, which GDI+ draws where opaque figures go to GDI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "shapes_render_fixture.h"

namespace {

using namespace Figra;
using namespace FigraTest;

using ShapesPickTest = ShapesRenderTest;

TEST_F(ShapesPickTest, EveryEchoIsOpaqueAndAsWideAsThePen) {
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
  } cases[] = {
      {11, {"X1=20", "Y1=30", "X2=170", "Y2=120"}},
      {12, {"X1=-60", "Y1=-30", "X2=70", "Y2=50", "RotationAngle=20"}},
      {13, {"X1=-60", "Y1=-30", "X2=70", "Y2=50", "Z2=10"}},
      {14, {"X1=10", "Y1=-40", "SIZE_X=90", "SIZE_Y=70", "SIZE_Z=20", "RotationAngle=-35"}},
      {33, {"X1=100", "Y1=90", "DimWidth=120", "DimHeight=70", "FillColor=65280"}},
      {34, {"DimWidth=120", "DimHeight=70", "RotationAngle=30", "FillColor=65280"}},
      {36, {"X1=100", "Y1=90", "DimWidth=120", "DimHeight=70", "FillColor=65280"}},
      {37, {"IsGPS=1", "DimWidth=120", "DimHeight=70", "RotationAngle=30"}},
      {19, {"XArray=-80;-20;10;60;90", "YArray=-70;40;-10;60;0", "NUMBER_OF_POINTS=-1"}},
  };
  const COLORREF own = Figra::VFigraDC::IndexToPickColor(5);
  const auto picked = [&](int x, int y) { return pick.At(x, y) == own; };
  const auto drawn = [&](int x, int y) {
    const COLORREF m = main.At(x, y);
    return m != kBackground && m != CLR_INVALID;
  };
  // Whether a pixel of one picture has a pixel of the other within reach.
  const auto within = [](auto&& other, int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (other(x + dx, y + dy)) return true;
    return false;
  };
  for (const auto& c : cases) {
    for (const char* pen : {"PEN_WIDTH=5", "PEN_WIDTH=1"}) {
      for (const int transparency : {0, 50}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + pen + " transparency " +
                     std::to_string(transparency));
        std::vector<std::string> keys = c.keys;
        keys.push_back(pen);
        keys.push_back("Transparency=" + std::to_string(transparency));
        VFigraObject* object = Blue(c.type, keys);
        ClearPictures();
        Draw(object, 5);
        const int reach = transparency == 0 ? 0 : 1;
        int count = 0, foreign = 0, apart = 0;
        for (int y = 0; y < kSize; ++y) {
          for (int x = 0; x < kSize; ++x) {
            const COLORREF p = pick.At(x, y);
            count += p == own;
            foreign += p != own && p != RGB(0, 0, 0);
            if (picked(x, y) && !within(drawn, x, y, reach)) ++apart;
            if (drawn(x, y) && !within(picked, x, y, reach)) ++apart;
          }
        }
        EXPECT_GT(count, 100);
        EXPECT_EQ(foreign, 0) << "pixels of no object's colour";
        EXPECT_EQ(apart, 0) << "pixels drawn on one picture only";
      }
    }
  }
}

}  // namespace
