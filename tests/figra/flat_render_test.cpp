// The drawing context's world renderers of the flat kind, checked on the
// pick picture and on the transformation's questions: marks in world and
// fixed sizes in both planes, at two scales and turned, their selection
// frames; guide lines by pixel lengths with their thicker pen; the text
// turned about its anchor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "figra_render_fixture.h"

namespace {

using namespace Figra;
using FigraTest::FigraRenderTest;
using FigraTest::NearBox;
using FigraTest::PixelBox;

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

class FlatRenderTest : public FigraRenderTest {
 protected:
  // Filled blue, pen 1.
  VDCBaseDrawData Data(bool selected = false, double fill = kBlue, int width = 1) {
    return VDCBaseDrawData(selected, 0, kBlue, width, 0, fill);
  }
  void Pick(int index) { dc.SetPickIndex(index); }
};

TEST_F(FlatRenderTest, WorldMarksAtTwoScalesInBothPlanes) {
  // Expected boxes from the mark's corners: x +-h, and y +-s*h (GPS plane,
  // s the longitude scale at y) or z +-h shown upward by the oblique view.
  const struct {
    const char* name;
    int shape;  // 0 cross, 1 square, 2 triangle
    bool gps;
    double y;
  } cases[] = {
      {"cross gps", 0, true, 0.0},    {"square gps", 1, true, 0.0},
      {"triangle gps", 2, true, 0.0}, {"square gps at 60", 1, true, 60.0},
      {"square xz", 1, false, 0.0},   {"triangle xz", 2, false, 0.0},
  };
  for (const double scale : {1.0, 2.5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " scale " + std::to_string(scale));
      ClearPictures();
      transformation.scale = scale;
      transformation.zShift = -scale;
      transformation.originY = 100.0 + scale * c.y;  // the position's pixel stays (100, 100)
      const double size = 30.0;
      const VPoint3D position(0.0, c.y, 0.0);
      VDCBaseDrawData data = Data();
      Pick(2);
      if (c.shape == 0) dc.DrawCross3D(position, size, data, false, c.gps);
      if (c.shape == 1) dc.DrawSquare3D(position, size, data, false, c.gps);
      if (c.shape == 2) dc.DrawTriangle3D(position, size, data, false, c.gps);
      const double h = size / 2 * scale;
      const double v = c.gps ? h * GetLongitudeScale(c.y) : h;
      const PixelBox expected = {static_cast<int>(100 - h), static_cast<int>(100 - v),
                                 static_cast<int>(100 + h) + 1, static_cast<int>(100 + v) + 1};
      EXPECT_TRUE(NearBox(PickBox(2), expected));
      if (c.shape != 0) {
        EXPECT_EQ(PickAt(100, 102), 2) << "filled inside";
        EXPECT_EQ(main.At(100, 102), kBlue);
      }
      EXPECT_EQ(PickAt(static_cast<int>(100 + h) + 2, 100), -1) << "one pixel outside";
      // Only the position's y sets the scale; x and z pass through.
      ASSERT_FALSE(transformation.transforms.empty());
      EXPECT_DOUBLE_EQ(transformation.transforms[0].world.GetX(), -size / 2);
    }
  }
}

TEST_F(FlatRenderTest, TheGpsSquareAtLatitudeSixtyIsHalfAsHigh) {
  VDCBaseDrawData data = Data();
  dc.DrawSquare3D(VPoint3D(5.0, 60.0, 0.0), 2.0, data, false, true);
  ASSERT_GE(transformation.transforms.size(), 4u);
  double minY = 1e9, maxY = -1e9, minX = 1e9, maxX = -1e9;
  for (size_t i = 0; i < 4; ++i) {
    const VPoint3D& w = transformation.transforms[i].world;
    minX = std::min(minX, w.GetX());
    maxX = std::max(maxX, w.GetX());
    minY = std::min(minY, w.GetY());
    maxY = std::max(maxY, w.GetY());
  }
  EXPECT_DOUBLE_EQ(maxX - minX, 2.0);
  EXPECT_NEAR(maxY - minY, 1.0005, 0.0005);
  EXPECT_NEAR(maxY - minY, 2.0 * GetLongitudeScale(60.0), 1e-12);
}

TEST_F(FlatRenderTest, XzMarksCollapseOnTheMapsView) {
  // Without an oblique view z plays no part: the square is a horizontal line.
  VDCBaseDrawData data = Data();
  Pick(1);
  dc.DrawSquare3D(VPoint3D(0, 0, 0), 30.0, data, false, false);
  const PixelBox box = PickBox(1);
  EXPECT_TRUE(NearBox(box, {85, 100, 116, 101}));
}

TEST_F(FlatRenderTest, FixedMarksArePixelsAroundTheTransformedPositionAndDoNotTurn) {
  for (const double scale : {1.0, 3.0}) {
    for (const double angle : {0.0, 90.0}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " angle " + std::to_string(angle));
      ClearPictures();
      transformation.scale = scale;
      dc.SetOrigin(VPoint3D(0, 0, 0));
      dc.SetRotation(angle);
      VDCBaseDrawData data = Data();
      Pick(4);
      dc.DrawTriangle3D(VPoint3D(10, 10, 0), 20.0, data, true, true);
      dc.SetRotation(0.0);
      // The position turns about the origin; the triangle's apex stays up.
      const VPoint3D p = [&] {
        VPoint3D q = transformation.Pixel(10, 10);
        if (angle == 90.0) q.Set(100 - (q.GetY() - 100), 100 + (q.GetX() - 100), 0);
        return q;
      }();
      const int px = static_cast<int>(p.GetX()), py = static_cast<int>(p.GetY());
      EXPECT_TRUE(NearBox(PickBox(4), {px - 10, py - 10, px + 11, py + 11}));
      EXPECT_EQ(PickAt(px, py - 8), 4) << "apex";
      EXPECT_EQ(PickAt(px - 8, py - 8), -1);
      EXPECT_EQ(PickAt(px - 8, py + 8), 4);
      EXPECT_EQ(transformation.transforms.size(), 1u) << "the position only";
    }
  }
}

TEST_F(FlatRenderTest, WorldMarksTurnAboutTheOrigin) {
  // A world triangle turned by 180 degrees about its position points down.
  dc.SetOrigin(VPoint3D(0, 0, 0));
  dc.SetRotation(180.0);
  VDCBaseDrawData data = Data();
  Pick(6);
  dc.DrawTriangle3D(VPoint3D(0, 0, 0), 20.0, data, false, true);
  EXPECT_EQ(PickAt(100, 108), 6) << "apex now below";
  EXPECT_EQ(PickAt(92, 108), -1);
  EXPECT_EQ(PickAt(92, 92), 6);
}

TEST_F(FlatRenderTest, PentagonFixedAndInWorldUnits) {
  // Fixed, size 30: 30 wide and 40 high, 15 above to 25 below the position;
  // its frame is a square of side 45 centred 5 below.
  VDCBaseDrawData data = Data(true);
  Pick(3);
  dc.DrawPentagon3D(VPoint3D(0, 0, 0), 30.0, data, true);
  EXPECT_TRUE(NearBox(PickBox(3), {85, 85, 116, 126}));
  EXPECT_EQ(PickAt(100, 86), 3) << "apex";
  EXPECT_EQ(PickAt(86, 86), -1);
  const PixelBox frame = ColourBox(kRed);
  EXPECT_TRUE(NearBox(frame, {77, 82, 123, 128}, 2)) << frame;

  // World: the same shape, scaled, pointing to +y (up on the screen).
  ClearPictures();
  transformation.scale = 2.0;
  VDCBaseDrawData plain = Data();
  Pick(3);
  dc.DrawPentagon3D(VPoint3D(0, 0, 0), 30.0, plain, false);
  const double s = GetLongitudeScale(0.0);
  EXPECT_TRUE(NearBox(PickBox(3), {70, static_cast<int>(100 - 30 * s),
                                   131, static_cast<int>(100 + 50 * s) + 1}));
  EXPECT_EQ(dc.Of("DrawSquare3D").size(), 0u) << "not selected: no frame";
}

TEST_F(FlatRenderTest, WorldSelectionFramesHaveNoMinimumMargin) {
  // Pixel marks get at least 8 pixels more; world marks exactly 1.125 times.
  const struct {
    int shape;
    bool fixed;
  } cases[] = {{0, false}, {1, false}, {2, false}, {1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shape) + (c.fixed ? " fixed" : ""));
    ClearPictures();
    VDCBaseDrawData data = Data(true);
    const VPoint3D position(0, 0, 0);
    if (c.shape == 0) dc.DrawCross3D(position, 10.0, data, c.fixed, true);
    if (c.shape == 1) dc.DrawSquare3D(position, 10.0, data, c.fixed, true);
    if (c.shape == 2) dc.DrawTriangle3D(position, 10.0, data, c.fixed, true);
    const auto frames = dc.Of("DrawSquare3D");
    ASSERT_FALSE(frames.empty());
    EXPECT_DOUBLE_EQ(frames.back().Arg(3), 11.25);
    EXPECT_EQ(frames.back().Arg(6), 1.0) << "frame only";
    EXPECT_EQ(frames.back().Arg(4), c.fixed ? 1.0 : 0.0);
    EXPECT_GT(main.Count(kRed), 0);
  }
  ClearPictures();
  VDCBaseDrawData plain = Data(false);
  dc.DrawSquare3D(VPoint3D(0, 0, 0), 10.0, plain, false, true);
  EXPECT_EQ(main.Count(kRed), 0);
}

TEST_F(FlatRenderTest, UnfilledMarksPickOnlyTheirOutline) {
  VDCBaseDrawData data = Data(false, -1.0);
  Pick(8);
  dc.DrawSquare3D(VPoint3D(0, 0, 0), 40.0, data, true, true);
  EXPECT_EQ(PickAt(100, 100), -1);
  EXPECT_EQ(main.At(100, 100), kBackground);
  EXPECT_EQ(PickAt(80, 100), 8);
}

TEST_F(FlatRenderTest, MarksWithoutMainGraphicsDrawNothing) {
  FigraTest::RecordingFigraDC bare(&transformation, 49);
  VDCBaseDrawData data = Data(true);
  bare.DrawCross3D(VPoint3D(), 10, data, false, true);
  bare.DrawSquare3D(VPoint3D(), 10, data, false, true);
  bare.DrawTriangle3D(VPoint3D(), 10, data, false, true);
  bare.DrawPentagon3D(VPoint3D(), 10, data, false);
  bare.DrawVerticalLine3D(VPoint3D(), 10, data);
  VDCTextDrawData text(true, 0, 0, OPAQUE, 0, 0);
  bare.DrawRotatedText3D(VPoint3D(), 30, "x", text);
  EXPECT_TRUE(transformation.transforms.empty());
  EXPECT_EQ(bare.Count("DrawSquare3D"), 1u) << "no frame call";
}

// ---------------------------------------------------------------------------
// Guide lines

TEST_F(FlatRenderTest, GuideLinesRunByPixelsWithAThickerPen) {
  transformation.originX = 100.6;
  transformation.originY = 50.9;
  const struct {
    const char* name;
    int kind;  // 0 vertical, 1 horizontal, 2 sloped
    double a, b;
    int penWidth;
    PixelBox box;  // of the pick line, before the pen's width
  } cases[] = {
      {"up 2.5", 0, 2.5, 0, 1, {100, 48, 101, 51}},
      {"down 20", 0, -20, 0, 1, {100, 50, 101, 71}},
      {"right 30", 1, 30, 0, 1, {100, 50, 131, 51}},
      {"left 30", 1, -30, 0, 1, {70, 50, 101, 51}},
      {"sloped", 2, 10.7, 5.2, 1, {100, 45, 112, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPictures();
    VDCBaseDrawData data = Data(false, -1.0, c.penWidth);
    Pick(5);
    if (c.kind == 0) dc.DrawVerticalLine3D(VPoint3D(0, 0, 0), c.a, data);
    if (c.kind == 1) dc.DrawHorizontalLine3D(VPoint3D(0, 0, 0), c.a, data);
    if (c.kind == 2) dc.DrawSlopedLine3D(VPoint3D(0, 0, 0), c.a, c.b, data);
    EXPECT_TRUE(NearBox(PickBox(5), c.box, 2)) << PickBox(5);
    EXPECT_DOUBLE_EQ(data.GetPen().GetWidth(), 1.0) << "the record's pen is left alone";
  }
  // Sloped from (100.6, 50.9) by 10.7 and 5.2: from (100, 50) to (111, 45),
  // the ends taken from the point before truncation (the frame shows them).
  ClearPictures();
  VDCBaseDrawData data = Data(true, -1.0);
  dc.DrawSlopedLine3D(VPoint3D(0, 0, 0), 10.7, 5.2, data);
  ASSERT_EQ(dc.Count("DrawSelectionFrame"), 1u);
  EXPECT_EQ(dc.Of("DrawSelectionFrame")[0].ToString(), "DrawSelectionFrame(100,45,11,5)");
}

TEST_F(FlatRenderTest, GuideLinePenIsAtLeastTwoAndOneWiderThanTheRecord) {
  const struct {
    int penWidth;
    int lineWidth;
  } cases[] = {{1, 2}, {0, 2}, {2, 3}, {3, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.penWidth);
    ClearPictures();
    VDCBaseDrawData data = Data(false, -1.0, c.penWidth);
    Pick(5);
    dc.DrawHorizontalLine3D(VPoint3D(-20, 0, 0), 40, data);
    int rows = 0;
    for (int y = 90; y < 110; ++y) rows += PickAt(90, y) == 5;
    EXPECT_EQ(rows, c.lineWidth);
  }
}

TEST_F(FlatRenderTest, GuideLinesStayAxisParallelUnderRotationAndFrameOnlyWhenSelected) {
  dc.SetOrigin(VPoint3D(0, 0, 0));
  dc.SetRotation(90.0);
  VDCBaseDrawData data = Data(true, -1.0);
  Pick(5);
  // Start (20, 0) turns to (100, 120); the line still runs up.
  dc.DrawVerticalLine3D(VPoint3D(20, 0, 0), 30, data);
  const PixelBox box = PickBox(5);
  EXPECT_TRUE(NearBox(box, {99, 90, 102, 121}, 1)) << box;
  ASSERT_EQ(dc.Count("DrawSelectionFrame"), 1u);
  EXPECT_EQ(dc.Of("DrawSelectionFrame")[0].ToString(), "DrawSelectionFrame(100,90,0,30)");

  ClearPictures();
  VDCBaseDrawData plain = Data(false, -1.0);
  dc.DrawSlopedLine3D(VPoint3D(20, 0, 0), 10, 10, plain);
  EXPECT_EQ(dc.Count("DrawSelectionFrame"), 0u);
}

// ---------------------------------------------------------------------------
// Rotated text

TEST_F(FlatRenderTest, RotatedTextTurnsItsBoxAboutTheAnchor) {
  // Turned by 90 degrees clockwise the text reads downward: its box is
  // taller than wide; "below" the text line lies left of the anchor.
  const struct {
    uint32_t flags;
    int side;  // -1 the box lies left of the anchor, +1 right, 0 across it
  } cases[] = {{0, -1}, {0x10, -1}, {0x8, 1}, {0x18, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    ClearPictures();
    VDCTextDrawData text(false, 0, c.flags | 4, OPAQUE, 0, kBlue);
    Pick(7);
    dc.DrawRotatedText3D(VPoint3D(0, 0, 0), 90.0, "Rotated text", text);
    const PixelBox box = PickBox(7);
    ASSERT_FALSE(box.IsEmpty());
    EXPECT_GT(box.Height(), 2 * box.Width()) << box;
    EXPECT_LE(box.top, 101) << "starts at the anchor and runs down";
    if (c.side < 0) {
      EXPECT_LE(box.right, 102) << box;
    } else if (c.side > 0) {
      EXPECT_GE(box.left, 98) << box;
    } else {
      EXPECT_NEAR((box.left + box.right) / 2.0, 100, 2) << box;
    }
    EXPECT_GT(main.Count(kBlue), box.Width() * box.Height() / 2) << "opaque box";
  }
}

TEST_F(FlatRenderTest, RotatedTextFrameAndPickTurnToo) {
  VDCTextDrawData text(true, 0, 4, TRANSPARENT, kBlue, 0);
  Pick(7);
  dc.DrawRotatedText3D(VPoint3D(0, 0, 0), 90.0, "Selected", text);
  const PixelBox frame = ColourBox(kRed);
  ASSERT_FALSE(frame.IsEmpty());
  EXPECT_GT(frame.Height(), frame.Width()) << frame;
  EXPECT_EQ(dc.Count("DrawSelectionFrameF"), 1u);
  // The transforms are restored: a later text is not turned.
  ClearPictures();
  VDCTextDrawData plain(false, 0, 4, OPAQUE, 0, kBlue);
  Pick(8);
  dc.DrawTextBox(100, 100, "Plain text", plain, nullptr);
  const PixelBox box = PickBox(8);
  EXPECT_GT(box.Width(), box.Height()) << box;
}

TEST_F(FlatRenderTest, RotatedTextFarAwayOrAtAnAngleThatIsNotANumberDrawsNothing) {
  VDCTextDrawData text(false, 0, 4, OPAQUE, 0, kBlue);
  Pick(7);
  dc.DrawRotatedText3D(VPoint3D(1e12, 0, 0), 30.0, "far", text);
  dc.DrawRotatedText3D(VPoint3D(0, 0, 0), std::nan(""), "nan", text);
  EXPECT_TRUE(PickBox(7).IsEmpty());
  // An empty text: nothing visible but its empty box.
  dc.DrawRotatedText3D(VPoint3D(0, 0, 0), 45.0, "", text);
  EXPECT_LT(PickCount(7), 60);
}

}  // namespace
