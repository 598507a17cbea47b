// Ellipses and rectangles: screen- and world-size forms in the pick picture
// at two scales and turned, cut at the view's edge; the height on the map;
// marking frames; fill and inversion, with a fill that follows a signal;
// the gate of the world forms; the ellipse's visibility test; shapes far
// larger than the view, which are cut before GDI+ sees them; and the
// polygon of a huge ellipse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "figra/kinds/EllipsePolygon.h"
#include "shapes_render_fixture.h"

namespace {

using namespace Figra;
using namespace FigraTest;


using EllipseRectangleTest = ShapesRenderTest;

TEST_F(EllipseRectangleTest, EachTypeAtTwoScalesAndTurned) {
  const struct Case {
    VFigraType type;
    double scale;
    std::vector<std::string> keys;
    PixelBox box;
    std::vector<Probe> probes;
  } cases[] = {
      // Screen size at the truncated pixel; the turn changes nothing.
      {33, 2, {"X1=100.7", "Y1=50.2", "DimWidth=40", "DimHeight=20", "FillColor=65280",
               "RotationAngle=30"},
       {80, 40, 121, 61}, {{100, 50, true}, {79, 50, false}, {100, 62, false}}},
      {36, 1, {"X1=100.7", "Y1=50.2", "DimWidth=40", "DimHeight=20", "RotationAngle=30"},
       {80, 40, 121, 61}, {{80, 50, true}, {100, 40, true}, {100, 50, false}, {79, 50, false}}},
      // World size: the view centre plus the scaled extent.
      {34, 1, {"DimWidth=40", "DimHeight=20"}, {80, 90, 121, 111},
       {{80, 100, true}, {100, 90, true}, {100, 100, false}, {79, 100, false}}},
      {35, 2, {"DimWidth=40", "DimHeight=20"}, {60, 80, 141, 121},
       {{60, 100, true}, {100, 80, true}, {100, 100, false}, {59, 100, false}}},
      // Turned about the ellipse's own view centre.
      {34, 2, {"DimWidth=40", "DimHeight=20", "RotationAngle=90", "FillColor=0"},
       {80, 60, 121, 141}, {{100, 100, true}, {100, 62, true}, {70, 100, false}, {100, 58, false}}},
      // Cut at the view's edge.
      {34, 1, {"X1=90", "DimWidth=40", "DimHeight=20"}, {170, 90, 200, 111},
       {{170, 100, true}, {190, 90, true}, {169, 100, false}}},
      {37, 1, {"IsGPS=1", "X1=90", "DimWidth=40", "DimHeight=20"}, {170, 89, 200, 111},
       {{170, 100, true}, {190, 89, true}, {169, 100, false}}},
      // The rectangle turns about the position through the transformation.
      {38, 2, {"IsGPS=1", "DimWidth=40", "DimHeight=20", "RotationAngle=90", "PEN_WIDTH=3"},
       {79, 59, 122, 142}, {{80, 100, true}, {120, 100, true}, {100, 100, false}, {77, 100, false}}},
      // On the map the world ellipse's height is scaled like a degree of
      // longitude: at 60 degrees about half.
      {34, 1, {"IsGPS=1", "Y1=60", "DimWidth=40", "DimHeight=20"}, {80, 35, 121, 46},
       {{100, 35, true}, {100, 45, true}, {100, 33, false}}},
      // Off the map the rectangle's height runs along z: a line of its width.
      {37, 1, {"IsGPS=0", "DimWidth=40", "DimHeight=20", "FillColor=0"}, {80, 100, 121, 101},
       {{100, 100, true}, {100, 95, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " scale " + std::to_string(c.scale) + " " + c.keys[0]);
    transformation.scale = c.scale;
    VFigraObject* object = Blue(c.type, c.keys);
    ClearPictures();
    Draw(object);
    EXPECT_TRUE(NearBox(PickBox(0), c.box));
    ExpectProbes(c.probes);
  }
}

TEST_F(EllipseRectangleTest, PairsDrawAlikeAndTheScreenFormsIgnoreTheTurn) {
  const auto drawn = [&](VFigraType type, const char* angle) {
    return Drawn(Blue(type, {"IsGPS=1", "X1=10", "Y1=5", "DimWidth=60", "DimHeight=30",
                              "FillColor=65280", angle, "VALUE=3"}));
  };
  EXPECT_TRUE(drawn(34, "RotationAngle=30") == drawn(35, "RotationAngle=30"));
  EXPECT_TRUE(drawn(37, "RotationAngle=30") == drawn(38, "RotationAngle=30"));
  EXPECT_TRUE(drawn(33, "RotationAngle=30") == drawn(33, "RotationAngle=0"));
  EXPECT_TRUE(drawn(36, "RotationAngle=30") == drawn(36, "RotationAngle=0"));
  EXPECT_FALSE(drawn(34, "RotationAngle=30") == drawn(34, "RotationAngle=0"));
  EXPECT_FALSE(drawn(37, "RotationAngle=30") == drawn(37, "RotationAngle=0"));
}

TEST_F(EllipseRectangleTest, MarkingFrames) {
  const struct {
    VFigraType type;
    PixelBox red;  // the selection pen's pixels
  } cases[] = {
      // Screen size: at least 8 pixels more, 48 by 28 around (100, 50).
      {33, {75, 35, 126, 66}},
      {36, {75, 35, 126, 66}},
      // World size: 1.125 times, 45 by 22, no minimum.
      {34, {77, 88, 125, 113}},
      {37, {76, 87, 124, 113}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const bool screen = c.type == 33 || c.type == 36;
    VFigraObject* object = Blue(c.type, {screen ? "X1=100" : "X1=0", screen ? "Y1=50" : "Y1=0",
                                          "IsGPS=1", "DimWidth=40", "DimHeight=20", "IsMarked=1"});
    ClearPictures();
    Draw(object);
    EXPECT_TRUE(NearBox(ColourBox(kRed), c.red));
  }
}

TEST_F(EllipseRectangleTest, FillAndInversion) {
  const struct {
    const char* fill;
    bool invert;
    COLORREF centre;  // the main picture at the centre
    bool picked;      // the centre is picked
  } cases[] = {
      {"FillColor=-1", false, kBackground, false},
      {"FillColor=-1", true, kBackground, false},  // no fill stays no fill
      {"FillColor=0", false, RGB(0, 0, 0), true},
      {"FillColor=0", true, RGB(255, 255, 255), true},
      {"FillColor=65280", true, RGB(255, 0, 255), true},
  };
  for (const VFigraType type : {33, 34, 36, 37}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(type) + " " + c.fill + (c.invert ? " inverted" : ""));
      const bool screen = type == 33 || type == 36;
      VFigraObject* object = Blue(type, {screen ? "X1=100" : "X1=0", screen ? "Y1=100" : "Y1=0",
                                          "IsGPS=1", "DimWidth=40", "DimHeight=20", c.fill});
      context.invertColours = c.invert;
      ClearPictures();
      Draw(object);
      EXPECT_EQ(main.At(100, 100), c.centre);
      EXPECT_EQ(PickAt(100, 100), c.picked ? 0 : -1);
      EXPECT_EQ(main.At(80, 100), c.invert ? RGB(255, 255, 0) : kBlue) << "the outline";
    }
  }
  context.invertColours = false;
}

TEST_F(EllipseRectangleTest, AFillThatFollowsASignalShowsTheValueOfThisPaint) {
  const ULONG fill = Signal("VIRTUAL:fill", 65280.0);
  for (const VFigraType type : {34, 37}) {
    SCOPED_TRACE(type);
    VFigraObject* object =
        Blue(type, {"IsGPS=1", "DimWidth=40", "DimHeight=20", "FillColor=VIRTUAL:fill"});
    host->SetValue(fill, 65280.0);
    ClearPictures();
    Draw(object);
    EXPECT_EQ(main.At(100, 100), kGreen);
    host->SetValue(fill, 255.0);
    ClearPictures();
    Draw(object);
    EXPECT_EQ(main.At(100, 100), kRed);
    object->DisconnectSignals();
  }
}

TEST_F(EllipseRectangleTest, TheGateTakesShapeAndLabelOfTheWorldForms) {
  controller.hides = [](LONG, double) { return true; };
  const struct {
    VFigraType type;
    bool drawn;
  } cases[] = {{33, true}, {36, true}, {34, false}, {35, false}, {37, false}, {38, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    controller.textQuestions.clear();
    const bool screen = c.type == 33 || c.type == 36;
    VFigraObject* object = Blue(c.type, {screen ? "X1=100" : "X1=0", screen ? "Y1=100" : "Y1=0",
                                          "IsGPS=1", "DimWidth=40", "DimHeight=20", "VALUE=5"});
    ClearPictures();
    Draw(object);
    EXPECT_EQ(PickAt(80, 100) == 0, c.drawn);
    EXPECT_EQ(dc.Count("DrawTextBox") + dc.Count("DrawTextBox3D"), c.drawn ? 1u : 0u);
    EXPECT_EQ(controller.textQuestions.size(), c.drawn ? 0u : 1u);
  }
  controller.hides = nullptr;
}

TEST_F(EllipseRectangleTest, OnlyTheWorldEllipseIsLeftOutOfView) {
  // The view is the upper left quarter of the pictures; the shapes lie in
  // the lower right one.
  transformation.SetViewRect(RECT{0, 0, 100, 100});
  dc.EnableVisibilityCheck(true);
  const struct {
    VFigraType type;
    bool drawn;
  } cases[] = {{34, false}, {37, true}, {33, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const bool screen = c.type == 33;
    VFigraObject* object = Blue(c.type, {screen ? "X1=150" : "X1=50", screen ? "Y1=150" : "Y1=-50",
                                          "IsGPS=1", "DimWidth=40", "DimHeight=20"});
    ClearPictures();
    Draw(object);
    EXPECT_EQ(PickAt(130, 150) == 0, c.drawn);
  }
  // A world ellipse that encloses the whole view is drawn.
  VFigraObject* object = Blue(34, {"DimWidth=600", "DimHeight=600", "FillColor=0"});
  ClearPictures();
  Draw(object);
  EXPECT_EQ(PickAt(50, 50), 0);
}

TEST_F(EllipseRectangleTest, ShapesFarLargerThanTheViewAreCutBeforeGdiplus) {
  // Shapes a million pixels across whose top edge crosses the whole view
  // (a world y of -(1e6 - 50) puts the circles' centre below it).
  const struct Case {
    VFigraType type;
    std::vector<std::string> keys;
    int top;  // the row of the top edge
  } cases[] = {
      {34, {"Y1=-999950", "DimWidth=2e6", "DimHeight=2e6"}, 50},
      // Turned by 90 degrees the 2e6 by 4e6 ellipse is 4e6 wide, 2e6 high.
      {34, {"Y1=-999950", "DimWidth=2e6", "DimHeight=4e6", "RotationAngle=90"}, 50},
      {33, {"X1=100", "Y1=1000050", "DimWidth=2e6", "DimHeight=2e6"}, 50},
      // 100 high on the map at the equator: 50.03 above the centre.
      {37, {"IsGPS=1", "DimWidth=2e6", "DimHeight=100"}, 49},
      {36, {"X1=100", "Y1=1000050", "DimWidth=2e6", "DimHeight=2e6"}, 50},
  };
  for (const Case& c : cases) {
    for (const bool filled : {false, true}) {
      SCOPED_TRACE(std::to_string(c.type) + " " + c.keys.back() + (filled ? " filled" : ""));
      std::vector<std::string> keys = c.keys;
      keys.push_back(filled ? "FillColor=0" : "FillColor=-1");
      VFigraObject* object = Blue(c.type, keys);
      ClearPictures();
      Draw(object);
      // Above the edge nothing, below it the inside (filled or not).
      ExpectProbes({{0, c.top, true}, {100, c.top, true}, {199, c.top, true},
                    {100, c.top - 2, false}, {100, 100, filled}});
    }
  }
}

TEST_F(EllipseRectangleTest, ValuesThatAreNotNumbersOrHuge) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const VFigraType type : {33, 34, 36, 37}) {
    for (const double value : {nan, inf, -inf, 1e300, -1e9, 0.0}) {
      // RotationAngle, Y1, DimWidth, DimHeight (the same entries in both kinds).
      for (const int which : {-2, -1, int{VFigraObjectEllipse::kDimWidth},
                              int{VFigraObjectEllipse::kDimHeight}}) {
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(which) + " " +
                     std::to_string(value));
        VFigraObject* object = Blue(type, {"IsGPS=1", "DimWidth=40", "DimHeight=20",
                                            "FillColor=0", "IsMarked=1", "RotationAngle=30"});
        if (which == -2) {
          SetStandard(object, VFigraObject::kRotationAngle, value);
        } else if (which == -1) {
          SetStandard(object, VFigraObject::kY1, value);
        } else {
          SetOwn(object, which, value);
        }
        ClearPictures();
        Draw(object);  // returns, whatever it shows
      }
    }
  }
}

TEST(EllipsePolygon, FineNearTheBoxAndCoarseElsewhere) {
  const VPixelBox box{0, 0, 200, 200};
  const struct {
    double cx, cy, a, b, angle;
  } cases[] = {
      {100, 1e9 + 50, 1e9, 1e9, 0.0},   // a circle whose top crosses the box
      {100, 100 + 5e5, 2e6, 5e5, 0.0},  // a flat ellipse, its top in the box
      // Turned, the end of its long axis at (100, 100).
      {100 - 1e7 * std::cos(0.3), 100 - 1e7 * std::sin(0.3), 1e7, 3e6, 0.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a);
    const std::vector<Gdiplus::PointF> points = EllipsePoints(c.cx, c.cy, c.a, c.b, c.angle, box);
    ASSERT_GT(points.size(), 16u);
    EXPECT_LT(points.size(), 4000u);
    // Every part of a chord inside the box lies within the tolerance of
    // the curve (the distance to first order along the normal).
    const double cs = std::cos(c.angle), sn = std::sin(c.angle);
    int inside = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      const Gdiplus::PointF& p = points[i];
      const Gdiplus::PointF& q = points[(i + 1) % points.size()];
      for (int k = 0; k <= 64; ++k) {
        const double x = p.X + (double{q.X} - p.X) * k / 64.0;
        const double y = p.Y + (double{q.Y} - p.Y) * k / 64.0;
        if (x < 0 || x > 200 || y < 0 || y > 200) continue;
        ++inside;
        const double u = (x - c.cx) * cs + (y - c.cy) * sn;
        const double v = -(x - c.cx) * sn + (y - c.cy) * cs;
        const double f = u * u / (c.a * c.a) + v * v / (c.b * c.b) - 1.0;
        const double grad = 2.0 * std::sqrt(u * u / std::pow(c.a, 4) + v * v / std::pow(c.b, 4));
        EXPECT_LT(std::abs(f / grad), 0.15) << "chord " << i << " at " << x << "," << y;
      }
    }
    EXPECT_GT(inside, 0);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(EllipsePoints(nan, 0, 10, 10, 0, box).empty());
  EXPECT_TRUE(EllipsePoints(0, 0, std::numeric_limits<double>::infinity(), 10, 0, box).empty());
  EXPECT_EQ(EllipsePoints(50, 50, 0, 0, 0, box).size(), 16u);
}

}  // namespace
