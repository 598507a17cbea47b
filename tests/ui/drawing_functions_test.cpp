// Tests of the GDI+ marker symbols, their rectangles, the dash styles, the
// transparent blit and the window-ancestry test, drawn into DIB sections.
#include "ui/DrawingFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "canvas.h"
#include "platform/Handles.h"

namespace {

using UiTest::Canvas;

// Draws marker symbols, dashed lines and colour-keyed bitmaps onto small DIB canvases, then reads
// pixels back and compares them with tables of expected positions and colours. The GDI+ tests
// share a fixture that keeps a GDI+ session open around the test body. One table of shapes serves
// both the probe test and the rectangle test, so the drawn figure and the reported rectangle are
// held to the same cases. GDI+ output has to be flushed before pixels are read. The
// window-ancestry test draws nothing and works on windows that are not shown.
constexpr COLORREF kBack = RGB(255, 255, 255);
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kFill = RGB(20, 160, 90);
// With the centre at 48 of 96, the farthest probe of the shape table, 20 pixels out, lands on 68
// and stays on the canvas. That matters because Canvas::At answers black outside, which would fail
// a check for the white background.
constexpr int kSize = 96;
constexpr int kX = 48;
constexpr int kY = 48;

class GdiplusTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no GDI+ object is made when
  // the session could not be started.
  void SetUp() override { ASSERT_TRUE(m_gdiplus.Ok()); }

  // Draws one symbol with a 1-pixel pen of kPen onto a fresh white canvas.
  void Draw(Canvas& canvas, int32_t lineWidth, int32_t size, int32_t shape) {
    // Graphics and pen live for one call, so no drawing state passes from one symbol to the next.
    Gdiplus::Graphics graphics(canvas.Dc());
    Gdiplus::Pen pen(Gdiplus::Color(255, GetRValue(kPen), GetGValue(kPen), GetBValue(kPen)), 1.0f);
    DrawMarkerSymbol({&graphics, &pen}, kX, kY, lineWidth, size, kFill, shape);
    // Canvas::At calls GdiFlush, which covers the GDI batch but not what GDI+ still holds back.
    // The synchronous flush puts the figure into the DIB bits before a test probes them.
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }

  // As a member, the session starts before SetUp and ends after the test body. The Graphics and
  // Pen objects local to a test are therefore destroyed while GDI+ is still running.
  Base::GdiplusSession m_gdiplus;
};

// The unit u is the size times a factor chosen by line width: 1 for 0 and 1, 3/2 for 2, 2 for 3
// and 4, 5/2 for 5 and 6, 3 for 7 and 8, and 4 for the other widths tried, negative ones included.
// Fractions are cut towards zero: width 2 with size 5 gives 15 / 2 = 7, and with size -3 it gives
// -9 / 2 = -4, not -5.
TEST(MarkerSymbolUnit, FollowsTheLineWidthTable) {
  struct Case {
    int32_t lineWidth, size;
    int64_t unit;
  };
  // The last two cases need the 64-bit result: INT32_MAX * 4 and INT32_MIN * 5 / 2 both lie
  // outside 32 bits, so the multiplication has to be done after widening.
  const Case cases[] = {
      {0, 5, 5},  {1, 5, 5},   {2, 3, 4},   {2, 5, 7},  {3, 5, 10},  {4, 5, 10},
      {5, 3, 7},  {6, 3, 7},   {7, 5, 15},  {8, 5, 15}, {9, 5, 20},  {-1, 5, 20},
      {2, -3, -4}, {6, -3, -7}, {INT32_MIN, 5, 20},
      {9, INT32_MAX, int64_t{INT32_MAX} * 4}, {5, INT32_MIN, int64_t{INT32_MIN} * 5 / 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ui::Drawing::GetMarkerSymbolUnit(c.lineWidth, c.size), c.unit)
        << "width " << c.lineWidth << " size " << c.size;
  }
}

// The half-width depends on the shape: u for 1 and 15, 2u for 2, 3, 10, 13 and 14, 3u for 4, 5, 11
// and 12. Triangles are lopsided: with u = 6, shape 6 reaches 3u = 18 sideways, 2u = 12 up and u =
// 6 down, and shape 8 swaps up and down. Line width 1 shrinks shapes 1 and 15 to one pixel round
// the centre, and shape 0 is a single pixel with exclusive far edges.
TEST(MarkerSymbolRect, FollowsTheShapeTable) {
  struct Case {
    int32_t lineWidth, size, shape;
    RECT want;
  };
  // At (100, 200); line width 2 with size 4 gives u = 6.
  const Case cases[] = {
      {2, 4, 0, {100, 200, 101, 201}},
      {2, 4, 1, {94, 194, 106, 206}},
      {1, 5, 1, {99, 199, 101, 201}},    // the square is drawn at +-5, reported at +-1
      {2, 4, 2, {88, 188, 112, 212}},
      {2, 4, 3, {88, 188, 112, 212}},
      {2, 4, 10, {88, 188, 112, 212}},
      {2, 4, 13, {88, 188, 112, 212}},
      {2, 4, 14, {88, 188, 112, 212}},
      {2, 4, 4, {82, 182, 118, 218}},
      {2, 4, 5, {82, 182, 118, 218}},
      {2, 4, 11, {82, 182, 118, 218}},
      {2, 4, 12, {82, 182, 118, 218}},
      {2, 4, 6, {82, 188, 118, 206}},
      {2, 4, 7, {82, 188, 118, 206}},
      {2, 4, 8, {82, 194, 118, 212}},
      {2, 4, 9, {82, 194, 118, 212}},
      {2, 4, 15, {94, 194, 106, 206}},
      {1, 4, 15, {99, 199, 101, 201}},
      {1, 4, -1, {99, 199, 101, 201}},
  };
  for (const Case& c : cases) {
    // The -7 is in no expected rectangle, so a side that the call leaves unwritten shows as a
    // failure.
    RECT r{-7, -7, -7, -7};
    GetMarkerSymbolRect(r, 100, 200, c.lineWidth, c.size, c.shape);
    EXPECT_EQ(r.left, c.want.left) << "shape " << c.shape << " width " << c.lineWidth;
    EXPECT_EQ(r.top, c.want.top) << "shape " << c.shape << " width " << c.lineWidth;
    EXPECT_EQ(r.right, c.want.right) << "shape " << c.shape << " width " << c.lineWidth;
    EXPECT_EQ(r.bottom, c.want.bottom) << "shape " << c.shape << " width " << c.lineWidth;
  }
}

TEST(MarkerSymbolRect, HugeSizesSaturateInsteadOfOverflowing) {
  RECT r{};
  // Here u = 4 * INT32_MAX and shape 4 reaches 3u, so the left side works out as INT32_MAX - 12 *
  // INT32_MAX. Each side has to be computed in 64 bits and then clamped to the 32-bit range.
  GetMarkerSymbolRect(r, INT32_MAX, INT32_MIN, 9, INT32_MAX, 4);
  EXPECT_EQ(r.left, INT32_MIN);
  EXPECT_EQ(r.top, INT32_MIN);
  EXPECT_EQ(r.right, INT32_MAX);
  EXPECT_EQ(r.bottom, INT32_MAX);
  // With u = 4 * INT32_MIN, the left side 0 - 3u is a large positive number and the bottom 0 + u a
  // large negative one. They clamp to opposite ends, and the rectangle is not put back in order.
  GetMarkerSymbolRect(r, 0, 0, 9, INT32_MIN, 6);
  EXPECT_EQ(r.left, INT32_MAX);  // u is negative: the sides swap, still without overflow
  EXPECT_EQ(r.bottom, INT32_MIN);
}

// The three values differ in strictness: background must match exactly, fill may be off by up to 8
// a channel, and pen may also lie in a neighbouring pixel.
enum Expect { kIsBack, kIsPen, kIsFill };
struct Probe {
  int dx, dy;
  Expect expect;
};
// Probe offsets are in pixels from the symbol's centre, not in units of u, so a change of
// lineWidth or size in a case means new offsets as well.
struct ShapeCase {
  int32_t shape, lineWidth, size;
  std::vector<Probe> probes;
};

// Line width 2 with size 4 gives u = 6 unless a case says otherwise.
const std::vector<ShapeCase>& ShapeCases() {
  // Pen probes sit on the outline and background probes about two pixels beyond it, which leaves
  // room for the one-pixel tolerance. A background probe at the centre tells a hollow shape from a
  // filled one. For the circles, (14, 14) lies 19.8 from the centre, outside the radius of 18, so
  // a square of the same width would fail. For triangle 7, (12, -6) is outside because the
  // half-width at that height is 6.
  static const std::vector<ShapeCase> cases = {
      {1, 2, 4, {{0, 0, kIsFill}, {6, 0, kIsPen}, {0, 6, kIsPen}, {8, 0, kIsBack}, {0, -8, kIsBack}}},
      {1, 1, 6, {{0, 0, kIsFill}, {6, 0, kIsPen}, {-6, -6, kIsPen}, {8, 0, kIsBack}}},
      {2, 2, 4, {{0, 0, kIsBack}, {12, 0, kIsPen}, {0, -12, kIsPen}, {-12, 5, kIsPen}, {14, 0, kIsBack}}},
      {3, 2, 4, {{0, 0, kIsFill}, {9, 9, kIsFill}, {12, 0, kIsPen}, {14, 0, kIsBack}}},
      {4, 2, 4, {{0, 0, kIsBack}, {18, 0, kIsPen}, {0, 18, kIsPen}, {20, 0, kIsBack}, {14, 14, kIsBack}}},
      {5, 2, 4, {{0, 0, kIsFill}, {10, 0, kIsFill}, {18, 0, kIsPen}, {20, 0, kIsBack}, {14, 14, kIsBack}}},
      {6, 2, 4, {{0, 0, kIsBack}, {0, 6, kIsPen}, {0, -12, kIsPen}, {0, 8, kIsBack}, {0, -14, kIsBack}}},
      {7, 2, 4, {{0, 0, kIsFill}, {0, 6, kIsPen}, {0, 8, kIsBack}, {12, -6, kIsBack}}},
      {8, 2, 4, {{0, 0, kIsBack}, {0, -6, kIsPen}, {0, 12, kIsPen}, {0, -8, kIsBack}, {0, 14, kIsBack}}},
      {9, 2, 4, {{0, 0, kIsFill}, {0, -6, kIsPen}, {0, -8, kIsBack}, {12, 6, kIsBack}}},
      {10, 2, 4, {{0, 0, kIsPen}, {10, 0, kIsPen}, {0, -10, kIsPen}, {5, 5, kIsBack}, {14, 0, kIsBack}}},
      {11, 2, 4, {{0, 0, kIsPen}, {10, -10, kIsPen}, {-10, -10, kIsPen}, {10, 0, kIsBack}, {0, 10, kIsBack}}},
      {12, 2, 4, {{10, -10, kIsPen}, {15, 0, kIsPen}, {0, 15, kIsPen}, {10, 4, kIsBack}, {20, 0, kIsBack}}},
      {13, 2, 4, {{0, 10, kIsPen}, {0, -10, kIsPen}, {10, 0, kIsBack}, {0, 14, kIsBack}}},
      {14, 2, 4, {{10, 0, kIsPen}, {-10, 0, kIsPen}, {0, 10, kIsBack}, {14, 0, kIsBack}}},
  };
  return cases;
}

TEST_F(GdiplusTest, EachShapeHasItsFigureAtTheProbes) {
  for (const ShapeCase& c : ShapeCases()) {
    // A fresh canvas for each case keeps the figure of one shape from satisfying or spoiling the
    // probes of the next.
    Canvas canvas(kSize, kSize, kBack);
    ASSERT_TRUE(canvas.Ok());
    Draw(canvas, c.lineWidth, c.size, c.shape);
    for (const Probe& p : c.probes) {
      const int px = kX + p.dx;
      const int py = kY + p.dy;
      SCOPED_TRACE(testing::Message() << "shape " << c.shape << " width " << c.lineWidth << " probe (" << p.dx
                                      << ", " << p.dy << ")");
      switch (p.expect) {
        case kIsBack:
          EXPECT_EQ(canvas.At(px, py), kBack);
          break;
        case kIsFill:
          EXPECT_TRUE(Canvas::Near(canvas.At(px, py), kFill)) << std::hex << canvas.At(px, py);
          break;
        case kIsPen:
          // Lines may land half a pixel either way.
          EXPECT_TRUE(canvas.NearbyHas(px, py, kPen)) << std::hex << canvas.At(px, py);
          break;
      }
    }
  }
}

TEST_F(GdiplusTest, EachShapeStaysWithinItsRectangle) {
  for (const ShapeCase& c : ShapeCases()) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " width " << c.lineWidth);
    Canvas canvas(kSize, kSize, kBack);
    ASSERT_TRUE(canvas.Ok());
    Draw(canvas, c.lineWidth, c.size, c.shape);
    RECT drawn{};
    // The comparison with white is exact, so even a faint edge pixel counts towards the box. The
    // assertion also makes sure that something was drawn, as the box of an empty canvas is
    // inverted and useless below.
    ASSERT_TRUE(canvas.BoundsOfOthers(kBack, drawn));
    RECT r{};
    GetMarkerSymbolRect(r, kX, kY, c.lineWidth, c.size, c.shape);
    if (c.shape == 1 && c.lineWidth == 1) {
      // Reported as the centre only, drawn at +-u.
      EXPECT_EQ(r.left, kX - 1);
      EXPECT_EQ(r.right, kX + 1);
      // Size 6 at line width 1 gives u = 6, so the left edge belongs at 42. The bound of 43 allows
      // one pixel of rounding.
      EXPECT_LE(drawn.left, kX - 6 + 1);
      continue;
    }
    // The drawn pixels fill the rectangle to within a pixel, except across
    // the single lines of shapes 13 and 14, which the rectangle spans as a square.
    if (c.shape != 13) {
      EXPECT_NEAR(drawn.left, r.left, 1);
      EXPECT_NEAR(drawn.right, r.right, 1);
    } else {
      // Shape 13 is one vertical line: its columns have to stay within 36 to 60 without reaching
      // either side, while its rows are still held to the full height below. Shape 14 is the same
      // case turned by 90 degrees.
      EXPECT_GE(drawn.left, r.left - 1);
      EXPECT_LE(drawn.right, r.right + 1);
    }
    if (c.shape != 14) {
      EXPECT_NEAR(drawn.top, r.top, 1);
      EXPECT_NEAR(drawn.bottom, r.bottom, 1);
    } else {
      EXPECT_GE(drawn.top, r.top - 1);
      EXPECT_LE(drawn.bottom, r.bottom + 1);
    }
  }
}

TEST_F(GdiplusTest, RoundedSquareCornersFollowTheCornerEllipse) {
  // Size 10 with line width 0: u = 10, corner ellipses of 13 x 13 pixels.
  Canvas canvas(kSize, kSize, kBack);
  ASSERT_TRUE(canvas.Ok());
  // The top-left ellipse spans -10 to 3 on both axes, so its centre is at -3.5 and its radius 6.5.
  // The point (-9, -9) is 7.8 from that centre and cut off, while (-6, -6) is 3.5 away and filled.
  Draw(canvas, 0, 10, 1);
  EXPECT_EQ(canvas.At(kX - 9, kY - 9), kBack);   // cut off by the corner
  EXPECT_EQ(canvas.At(kX + 9, kY + 9), kBack);
  EXPECT_TRUE(Canvas::Near(canvas.At(kX - 6, kY - 6), kFill));
  EXPECT_TRUE(Canvas::Near(canvas.At(kX, kY - 8), kFill));
  EXPECT_TRUE(canvas.NearbyHas(kX, kY - 10, kPen));  // the top edge
  EXPECT_TRUE(canvas.NearbyHas(kX + 10, kY, kPen));  // the right edge
}

TEST_F(GdiplusTest, NoShapeNoGraphicsOrNoPenDrawsNothing) {
  Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 1.0f);
  // Shapes 0 and 15 have a rectangle in GetMarkerSymbolRect and a figure in
  // VGdiPainter::DrawMarker, yet this GDI+ path leaves them out. A caller can't take a reported
  // rectangle as proof of a drawn symbol.
  for (int32_t shape : {0, 15, 99, -1}) {
    Canvas canvas(kSize, kSize, kBack);
    ASSERT_TRUE(canvas.Ok());
    Draw(canvas, 2, 4, shape);
    RECT drawn{};
    EXPECT_FALSE(canvas.BoundsOfOthers(kBack, drawn)) << "shape " << shape;
  }
  Canvas canvas(kSize, kSize, kBack);
  Gdiplus::Graphics graphics(canvas.Dc());
  DrawMarkerSymbol({nullptr, &pen}, kX, kY, 2, 4, kFill, 3);
  DrawMarkerSymbol({&graphics, nullptr}, kX, kY, 2, 4, kFill, 3);
  // The literal true must reach the form that takes a flag. Converted to an integer it would mean
  // shape 1, and a filled square would appear where the test wants nothing.
  DrawMarkerSymbol({&graphics, &pen}, kX, kY, 2, 4, kFill, true);
  graphics.Flush(Gdiplus::FlushIntentionSync);
  RECT drawn{};
  EXPECT_FALSE(canvas.BoundsOfOthers(kBack, drawn));
  // The flag form with false is shape 1.
  DrawMarkerSymbol({&graphics, &pen}, kX, kY, 2, 4, kFill, false);
  graphics.Flush(Gdiplus::FlushIntentionSync);
  EXPECT_TRUE(Canvas::Near(canvas.At(kX, kY), kFill));
  // With u = 6 the edge of shape 1 is at +6, so +8 is clear of it. The 2u square of shape 3 would
  // cover this pixel.
  EXPECT_EQ(canvas.At(kX + 8, kY), kBack);
}

TEST_F(GdiplusTest, PartlyVisibleSymbolsAreDrawnInWorldUnits) {
  Canvas canvas(kSize, kSize, kBack);
  ASSERT_TRUE(canvas.Ok());
  {
    // The inner block ends the Graphics before any pixel is checked.
    Gdiplus::Graphics graphics(canvas.Dc());
    Gdiplus::Pen pen(Gdiplus::Color(255, GetRValue(kPen), GetGValue(kPen), GetBValue(kPen)), 1.0f);
    // Centres off the canvas, figures reaching onto it.
    DrawMarkerSymbol({&graphics, &pen}, -10, kY, 2, 4, kFill, 5);
    DrawMarkerSymbol({&graphics, &pen}, kSize + 10, kY, 2, 4, kFill, 14);
    // Shifted by a world transform: drawn at (kX, 20) of the canvas.
    graphics.TranslateTransform(-1000.0f, 0.0f);
    // World x is 1048, which the transform moves to 48. A visibility test that compared 1048 with
    // the 96-pixel canvas, without applying the transform, would drop this symbol.
    DrawMarkerSymbol({&graphics, &pen}, 1000 + kX, 20, 2, 4, kFill, 3);
    graphics.Flush(Gdiplus::FlushIntentionSync);
  }
  // The circle centred at -10 has radius 18 and so ends at column 8: column 0 is fill and the pen
  // shows near 7. The line centred at 106 reaches 12 to the left, to column 94, so it crosses the
  // last column.
  EXPECT_TRUE(Canvas::Near(canvas.At(0, kY), kFill));
  EXPECT_TRUE(canvas.NearbyHas(7, kY, kPen));
  EXPECT_TRUE(canvas.NearbyHas(kSize - 1, kY, kPen));
  EXPECT_TRUE(Canvas::Near(canvas.At(kX, 20), kFill));
}

TEST_F(GdiplusTest, HugeAndNegativeSizesDoNotCrash) {
  Canvas canvas(kSize, kSize, kBack);
  ASSERT_TRUE(canvas.Ok());
  Gdiplus::Graphics graphics(canvas.Dc());
  Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 1.0f);
  const DWORD start = GetTickCount();
  // Far off the canvas, any size.
  for (int32_t size : {INT32_MAX, INT32_MIN, -5, 3, 1 << 20})
    for (int32_t pos : {60000, -100000, INT32_MAX, INT32_MIN})
      for (int32_t shape = 0; shape <= 15; ++shape)
        DrawMarkerSymbol({&graphics, &pen}, pos, pos, 9, size, kFill, shape);
  // On the canvas, larger than any screen.
  for (int32_t size : {INT32_MAX, INT32_MIN, 1 << 20, 10000})
    for (int32_t shape = 0; shape <= 15; ++shape)
      DrawMarkerSymbol({&graphics, &pen}, kX, kY, 9, size, kFill, shape);
  graphics.Flush(Gdiplus::FlushIntentionSync);
  // Unsigned subtraction gives the right elapsed time even when the tick count wraps between the
  // two readings. The 384 calls share the three seconds.
  EXPECT_LT(GetTickCount() - start, 3000u);
  RECT drawn{};
  // An empty canvas is asked for although a filled square of size 10000 round the centre, with u =
  // 40000, would cover it. Symbols this large have to be skipped whole, not clipped to the visible
  // part.
  EXPECT_FALSE(canvas.BoundsOfOthers(kBack, drawn));
  // Still drawing afterwards.
  DrawMarkerSymbol({&graphics, &pen}, kX, kY, 2, 4, kFill, 3);
  graphics.Flush(Gdiplus::FlushIntentionSync);
  EXPECT_TRUE(canvas.NearbyHas(kX + 12, kY, kPen));
}

TEST_F(GdiplusTest, ManyDrawsLeaveTheGdiObjectCountUnchanged) {
  Canvas canvas(kSize, kSize, kBack);
  ASSERT_TRUE(canvas.Ok());
  auto drawAll = [&canvas](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      Gdiplus::Graphics graphics(canvas.Dc());
      Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 2.0f);
      // shape % 10 runs through line widths 0 to 9, so the rows of the unit table are used along
      // with the shapes.
      for (int32_t shape = 0; shape <= 15; ++shape)
        DrawMarkerSymbol({&graphics, &pen}, kX, kY, shape % 10, 3, kFill, shape);
    }
  };
  // The warm-up lets GDI+ create what it keeps after first use, before the first count is taken.
  // Without it such one-time objects would look like a leak.
  drawAll(10);
  const long before = UiTest::GdiObjectsInUse();
  // After 100 rounds, even one object left behind per round would raise the count by 100.
  drawAll(100);
  const long after = UiTest::GdiObjectsInUse();
  EXPECT_EQ(after, before);
}

TEST_F(GdiplusTest, DashStylesMapTheTrackLineStyle) {
  struct Case {
    int32_t lineStyle;
    Gdiplus::DashStyle want;
  };
  // Styles 2 to 5 select the broken patterns. Values on either side of that range, 6 and -1 here,
  // fall back to solid.
  const Case cases[] = {
      {0, Gdiplus::DashStyleSolid},      {1, Gdiplus::DashStyleSolid},   {2, Gdiplus::DashStyleDash},
      {3, Gdiplus::DashStyleDot},        {4, Gdiplus::DashStyleDashDot}, {5, Gdiplus::DashStyleDashDotDot},
      {6, Gdiplus::DashStyleSolid},      {-1, Gdiplus::DashStyleSolid},
  };
  for (const Case& c : cases) EXPECT_EQ(DashStyleFromPenStyle(c.lineStyle), c.want) << c.lineStyle;

  // Drawn: a dashed line has gaps, a solid one none; the width shows across.
  for (int32_t lineStyle : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(lineStyle);
    Canvas canvas(kSize, kSize, kBack);
    ASSERT_TRUE(canvas.Ok());
    {
      Gdiplus::Graphics graphics(canvas.Dc());
      Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 3.0f);
      pen.SetDashStyle(DashStyleFromPenStyle(lineStyle));
      graphics.DrawLine(&pen, 4, kY, kSize - 4, kY);
      graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    int gaps = 0;
    // The line runs from 4 to 92 and the count from 8 to 87, so its ends can't be taken for gaps.
    for (int x = 8; x < kSize - 8; ++x)
      if (canvas.At(x, kY) == kBack) ++gaps;
    if (lineStyle == 1) {
      EXPECT_EQ(gaps, 0);
      // A pen 3 pixels wide centred on row 48 covers rows 47 to 49. Rows 45 and 51 are therefore
      // background.
      EXPECT_TRUE(Canvas::Near(canvas.At(kX, kY - 1), kPen));
      EXPECT_TRUE(Canvas::Near(canvas.At(kX, kY + 1), kPen));
      EXPECT_EQ(canvas.At(kX, kY - 3), kBack);
      EXPECT_EQ(canvas.At(kX, kY + 3), kBack);
    } else {
      // GDI+ scales dash lengths by the pen width, so gaps are several pixels wide here and more
      // than 4 columns of background is an easy minimum.
      EXPECT_GT(gaps, 4);
    }
  }
}

// A 4 x 4 bitmap compatible with the canvas: magenta on the chequered
// squares, blue on the others.
Base::UniqueBitmap MakeKeyedBitmap(HDC dc) {
  // The canvas DC has a 32-bit bitmap selected, so the new bitmap gets colour too. Asking with a
  // fresh memory DC would give a monochrome one, as that is what such a DC starts with.
  Base::UniqueBitmap bitmap(CreateCompatibleBitmap(dc, 4, 4));
  Base::MemoryDC mem(dc);
  Base::SelectObjectScope sel(mem, bitmap);
  // Odd x + y gets the key colour: (0, 0) is blue and (1, 0) magenta.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(mem, x, y, (x + y) % 2 ? RGB(255, 0, 255) : RGB(0, 0, 255));
  return bitmap;
}

TEST(TransparentBitmap, KeyColourShowsTheBackground) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  constexpr COLORREF kBlue = RGB(0, 0, 255);
  struct Case {
    int16_t x, y;
  };
  // The second and third positions hang over the left edge and the bottom right corner, where half
  // and a quarter of the bitmap remain visible.
  for (const Case c : {Case{5, 7}, Case{-2, 0}, Case{30, 30}}) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
    Canvas canvas(32, 32, kRed);
    ASSERT_TRUE(canvas.Ok());
    Base::UniqueBitmap bitmap = MakeKeyedBitmap(canvas.Dc());
    ASSERT_TRUE(bitmap);
    DrawTransparentBitmap(canvas.Dc(), bitmap, c.x, c.y, RGB(255, 0, 255));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int bx = x - c.x;
        const int by = y - c.y;
        const bool inside = bx >= 0 && bx < 4 && by >= 0 && by < 4;
        // At x = -2, canvas pixel (0, 0) is bitmap pixel (2, 0), an even sum and so blue. Its
        // neighbour (1, 0) is bitmap pixel (3, 0), the key colour, and must stay red.
        const COLORREF want = inside && (bx + by) % 2 == 0 ? kBlue : kRed;
        ASSERT_EQ(canvas.At(x, y), want) << "pixel " << x << ", " << y;
      }
    // The bitmap itself keeps its pixels.
    Base::MemoryDC mem(canvas.Dc());
    Base::SelectObjectScope sel(mem, bitmap);
    // A masking blit can blacken key pixels in its source on the way. These two reads make sure
    // that any such step works on a copy.
    EXPECT_EQ(GetPixel(mem, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(255, 0, 255));
  }
}

TEST(TransparentBitmap, UnusableBitmapsLeaveTheTargetUnchanged) {
  constexpr COLORREF kRed = RGB(255, 0, 0);
  Canvas canvas(16, 16, kRed);
  ASSERT_TRUE(canvas.Ok());
  Base::UniqueBitmap bitmap = MakeKeyedBitmap(canvas.Dc());
  DrawTransparentBitmap(canvas.Dc(), nullptr, 0, 0, RGB(255, 0, 255));
  DrawTransparentBitmap(nullptr, bitmap, 0, 0, RGB(255, 0, 255));
  // The handle is not null but belongs to another kind of object, so a null check alone does not
  // catch it.
  Base::UniquePen notABitmap(CreatePen(PS_SOLID, 1, 0));
  DrawTransparentBitmap(canvas.Dc(), reinterpret_cast<HBITMAP>(notABitmap.Get()), 0, 0, RGB(255, 0, 255));
  {
    // Selected into another DC, the bitmap cannot be used.
    Base::MemoryDC other(canvas.Dc());
    // GDI allows a bitmap in one DC at a time, so the blit's own attempt to select it fails while
    // this scope lasts.
    Base::SelectObjectScope sel(other, bitmap);
    DrawTransparentBitmap(canvas.Dc(), bitmap, 0, 0, RGB(255, 0, 255));
  }
  RECT drawn{};
  EXPECT_FALSE(canvas.BoundsOfOthers(kRed, drawn));
}

TEST(TransparentBitmap, ManyBlitsLeaveTheGdiObjectCountUnchanged) {
  Canvas canvas(32, 32, RGB(255, 0, 0));
  ASSERT_TRUE(canvas.Ok());
  Base::UniqueBitmap bitmap = MakeKeyedBitmap(canvas.Dc());
  // One blit before the first count keeps anything created on first use out of the comparison.
  DrawTransparentBitmap(canvas.Dc(), bitmap, 1, 1, RGB(255, 0, 255));
  const long before = UiTest::GdiObjectsInUse();
  for (int i = 0; i < 500; ++i) DrawTransparentBitmap(canvas.Dc(), bitmap, 1, 1, RGB(255, 0, 255));
  EXPECT_EQ(UiTest::GdiObjectsInUse(), before);
}

TEST(DescendantWindow, FollowsTheChainOfParents) {
  auto make = [](HWND parent) {
    // The STATIC class is built into the system and needs no registration. WS_CHILD requires a
    // parent, so a top window is made as a popup instead.
    return CreateWindowExA(0, "STATIC", "", parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  };
  const HWND a = make(nullptr);
  const HWND a1 = make(a);
  const HWND a2 = make(a1);
  const HWND b = make(nullptr);
  const HWND b1 = make(b);
  // Owned, not a child.
  const HWND owned = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, a, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(a && a1 && a2 && b && b1 && owned);
  struct Case {
    HWND window, candidate;
    bool want;
  };
  // A window counts as its own descendant, but two nulls do not, although they are equal. The
  // owned popup is the trap: GetParent returns the owner for a popup, so a walk built on it alone
  // would wrongly reach a.
  const Case cases[] = {
      {a, a, true},      {a, a1, true},      {a, a2, true},  {a1, a2, true},    {a2, a, false},
      {a1, a, false},    {a, b1, false},     {b, a2, false}, {a, owned, false}, {nullptr, a, false},
      {a, nullptr, false}, {nullptr, nullptr, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IsDescendantWindow(cases[i].window, cases[i].candidate), cases[i].want) << "case " << i;
  // Destroying a would destroy the popup it owns as well, so the popup goes first while its handle
  // is still valid. The child windows go with their parents.
  DestroyWindow(owned);
  DestroyWindow(b);
  DestroyWindow(a);
}

}  // namespace
