// The drawing context drawing into DIB sections: fills, pick picture and
// hit testing, selection frames, text boxes, bitmaps through points, the
// visibility test, blits, the transparent sprite, the rotation guard and
// the balance of GDI+ start-up and DC handles over many contexts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "figra/DrawData.h"
#include "figra/FigraDC.h"
#include "figra_render_fixture.h"

namespace {

using Figra::VDCBaseDrawData;
using Figra::VDCBitmapDrawData;
using Figra::VDCTextDrawData;
using Figra::VFigraDC;
using Figra::VPoint3D;

// The main and pick pictures of the fixture are both this wide and high, so 199 is the last valid
// coordinate and kSize itself is the first one outside.
constexpr int kSize = 200;
// Not pure black, so a pixel painted black still differs from an untouched one.
constexpr COLORREF kBackground = RGB(1, 1, 1);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

using FigraTest::Dib;

// World to view as it is, with a view rectangle; records the rotation calls.
class TestTransformation : public Figra::VCoordTransformation {
 public:
  using Figra::VCoordTransformation::Transform;
  virtual ~TestTransformation() = default;
  // Shifts x and y alike, so world and view coincide while offset is 0. The using-declaration
  // above keeps the base class's other Transform overloads visible, which this override would
  // otherwise hide.
  void Transform(VPoint3D& point) override { point.Offset(offset, offset, 0); }
  // Logs the call in whole numbers, then passes the point on so that the base class keeps its own
  // state. The log also preserves the order of origin and rotation calls.
  void SetOrigin(const VPoint3D& point) override {
    calls.push_back("origin " + std::to_string(point.GetXInt()) + "," +
                    std::to_string(point.GetYInt()));
    Figra::VCoordTransformation::SetOrigin(point);
  }
  // The log entry drops the fraction, but the base class gets the full value, which GetRotation()
  // has to return later.
  void SetRotation(double degrees) override {
    calls.push_back("rotation " + std::to_string(static_cast<int>(degrees)));
    Figra::VCoordTransformation::SetRotation(degrees);
  }
  double offset = 0;
  std::vector<std::string> calls;
};

// Gives each test a fresh context with two pictures: main takes the visible colours, pick takes
// the echo from which GetObjectIndexAt reads an object's index. The helpers turn either picture
// into a bounding box, so tests can check positions without comparing whole images.
class FigraDCRender : public testing::Test {
 protected:
  // The DCs have to exist before a bitmap can be selected into them, and both bitmaps before
  // anything is cleared. A failed ASSERT here makes GoogleTest skip the test body, so no test
  // draws into a half-built context.
  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatible(nullptr));
    ASSERT_NE(dc.SelectBitmap(main.Get()), nullptr);
    ASSERT_NE(dc.SelectPickBitmap(pick.Get()), nullptr);
    const RECT all = {0, 0, kSize, kSize};
    dc.FillSolidRect(&all, kBackground);
    dc.ClearPickArea(&all);
  }
  // Gives -1 where no object has left an echo, as in a cleared area.
  int PickAt(int x, int y) const { return dc.GetObjectIndexAt(POINT{x, y}); }
  // Bounding box of the pick pixels of an index.
  RECT PickBox(int index) const {
    return BoxWhere([&](int x, int y) { return PickAt(x, y) == index; });
  }
  // Bounding box of the main picture's pixels of a colour.
  RECT ColourBox(COLORREF colour) const {
    return BoxWhere([&](int x, int y) { return main.At(x, y) == colour; });
  }
  template <class Pred>
  static RECT BoxWhere(Pred pred) {
    // Starts inside out, so the first match sets all four sides. With no match it stays {200, 200,
    // -1, -1}, which is why callers test right > 0 to learn whether anything was found.
    RECT box = {kSize, kSize, -1, -1};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (pred(x, y)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          // Right and bottom are exclusive, as in any RECT: a single match at (5, 7) gives {5, 7,
          // 6, 8}.
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

  // The bitmaps outlive the context, which deselects them when it goes.
  TestTransformation transformation;
  Dib main{kSize, kSize};
  Dib pick{kSize, kSize};
  // Has to stay the last member: members are destroyed in reverse order, so the context goes
  // before the bitmaps it has selected and before the transformation whose address it was given.
  VFigraDC dc{&transformation, 49};
};

TEST_F(FigraDCRender, FillSolidRectAndClearPickArea) {
  const RECT r = {10, 20, 30, 40};
  dc.FillSolidRect(&r, RGB(10, 20, 30));
  // A null rectangle fills nothing. If it meant the whole picture, the checks below would find
  // (200, 0, 0).
  dc.FillSolidRect(nullptr, RGB(200, 0, 0));
  // The rectangle's right and bottom edges are exclusive: x runs from 10 to 29 and y from 20 to
  // 39, so (29, 39) is the last filled pixel and (30, 39) is background.
  EXPECT_EQ(main.At(10, 20), RGB(10, 20, 30));
  EXPECT_EQ(main.At(29, 39), RGB(10, 20, 30));
  EXPECT_EQ(main.At(30, 39), kBackground);
  EXPECT_EQ(main.At(9, 20), kBackground);

  dc.SetPickIndex(7);
  // The last argument is the fill colour carried in a double; the outline tests pass -1.0 there to
  // leave a shape unfilled.
  VDCBaseDrawData data(false, 0, kBlue, 1, 0, static_cast<double>(kBlue));
  // The position is the centre, so the 40 x 40 rectangle reaches from about 30 to 70 on both axes.
  dc.DrawRectangle(50, 50, 40, 40, data);
  EXPECT_EQ(PickAt(50, 50), 7);
  EXPECT_EQ(main.At(50, 50), kBlue);
  // Covers the left half of the rectangle up to x = 50: the echo at x = 45 goes, the one at x = 55
  // stays.
  const RECT left = {30, 30, 50, 70};
  dc.ClearPickArea(&left);
  // A null rectangle clears nothing; the echo at (55, 50) has to survive this call.
  dc.ClearPickArea(nullptr);
  EXPECT_EQ(PickAt(45, 50), -1);
  EXPECT_EQ(pick.At(45, 50), RGB(0, 0, 0));
  EXPECT_EQ(PickAt(55, 50), 7);
  EXPECT_EQ(main.At(45, 50), kBlue);  // the main picture is untouched
}

TEST_F(FigraDCRender, OverlappingShapesAreTold) {
  // The painter draws from the last object to the first: the first wins.
  VDCBaseDrawData filled(false, 0, kBlue, 1, 0, static_cast<double>(kBlue));
  // The rectangle spans about x 40 to 120 and the ellipse x 100 to 140. The ellipse is drawn
  // second, so its index 0 replaces index 1 where they overlap.
  dc.SetPickIndex(1);
  dc.DrawRectangle(80, 100, 80, 40, filled);
  dc.SetPickIndex(0);
  dc.DrawEllipse(120, 100, 40, 40, filled);
  dc.SetPickIndex(-1);
  EXPECT_EQ(PickAt(120, 100), 0);
  EXPECT_EQ(PickAt(50, 100), 1);
  EXPECT_EQ(PickAt(80, 100), 1);
  EXPECT_EQ(PickAt(160, 100), -1);
  EXPECT_EQ(PickAt(170, 100), -1);
  EXPECT_EQ(PickAt(120, 60), -1);
  // Points outside the bitmap give -1 like empty ones: x = -1 lies before the first column and x =
  // kSize just past the last.
  EXPECT_EQ(dc.GetObjectIndexAt(POINT{-1, 5}), -1);
  EXPECT_EQ(dc.GetObjectIndexAt(POINT{kSize, 5}), -1);

  // Unfilled: the echo is the outline only.
  VDCBaseDrawData outline(false, 0, kBlue, 3, 0, -1.0);
  dc.SetPickIndex(9);
  // The left edge runs along x = 80, so a pen 3 wide covers about 79 to 81. The centre (100, 170)
  // stays empty because nothing is filled.
  dc.DrawRectangle(100, 170, 40, 20, outline);
  EXPECT_EQ(PickAt(100, 170), -1);
  EXPECT_EQ(PickAt(80, 170), 9);
  EXPECT_EQ(PickAt(81, 170), 9);  // pen width 3 in the echo too
  EXPECT_EQ(PickAt(76, 170), -1);
}

TEST_F(FigraDCRender, SelectionFrameOnlyForSelectedRecords) {
  struct Case {
    const char* name;
    void (*draw)(VFigraDC&, VDCBaseDrawData&);
  };
  // Lambdas without captures convert to plain function pointers, so one loop can run every shape
  // through the same checks.
  const Case cases[] = {
      {"cross", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawCross(100, 100, 30, r); }},
      {"square", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawSquare(100, 100, 30, r); }},
      {"triangle", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawTriangle(100, 100, 30, r); }},
      {"rectangle", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawRectangle(100, 100, 40, 20, r); }},
      {"ellipse", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawEllipse(100, 100, 40, 20, r); }},
      {"line", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawLine(120, 90, 80, 110, r); }},
      {"horizontal", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawHorizontalLine(80, 100, 40, r); }},
      {"vertical", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawVerticalLine(100, 120, 40, r); }},
      {"sloped", [](VFigraDC& d, VDCBaseDrawData& r) { d.DrawSlopedLine(80, 120, 40, 40, r); }},
  };
  const RECT all = {0, 0, kSize, kSize};
  for (const Case& c : cases) {
    for (bool selected : {false, true}) {
      // Both pictures are wiped for each run; otherwise red or index 3 left by an earlier shape
      // would satisfy the checks for this one.
      dc.FillSolidRect(&all, kBackground);
      dc.ClearPickArea(&all);
      dc.SetPickIndex(3);
      // The record's pen is blue and it has no fill, so any red pixel must come from the selection
      // frame.
      VDCBaseDrawData data(selected, 0, kBlue, 1, 0, -1.0);
      c.draw(dc, data);
      EXPECT_EQ(main.Count(kRed) > 0, selected) << c.name;
      EXPECT_GT(main.Count(kBlue), 0) << c.name;
      // An empty box has right = -1, so this demands at least one echo pixel, whether the record
      // is selected or not.
      EXPECT_GT(PickBox(3).right, 0) << c.name;
    }
  }
}

TEST_F(FigraDCRender, SelectionFramePositions) {
  // Rectangle 40 x 20 at (100, 100): frame 48 x 28 from (76, 86).
  VDCBaseDrawData data(true, 0, kBlue, 1, 0, -1.0);
  dc.DrawRectangle(100, 100, 40, 20, data);
  // The frame lies 4 pixels outside the shape on every side: 100 - 20 - 4 = 76, 100 - 10 - 4 = 86,
  // 100 + 20 + 4 = 124 and 100 + 10 + 4 = 114.
  EXPECT_EQ(main.At(76, 100), kRed);
  EXPECT_EQ(main.At(100, 86), kRed);
  EXPECT_EQ(main.At(124, 100), kRed);
  EXPECT_EQ(main.At(100, 114), kRed);
  EXPECT_EQ(main.At(80, 100), kBlue);
  EXPECT_EQ(main.At(100, 100), kBackground);
  // Frame-only mode draws no echo.
  EXPECT_EQ(PickBox(-1).right, kSize);

  // Horizontal line of 40 from (20, 30): frame 48 x 8 from (16, 26).
  const RECT all = {0, 0, kSize, kSize};
  dc.FillSolidRect(&all, kBackground);
  dc.DrawHorizontalLine(20, 30, 40, data);
  EXPECT_EQ(main.At(16, 30), kRed);
  EXPECT_EQ(main.At(40, 26), kRed);
  EXPECT_EQ(main.At(40, 34), kRed);
  EXPECT_EQ(main.At(64, 30), kRed);
  EXPECT_EQ(main.At(40, 30), kBlue);
}

TEST_F(FigraDCRender, TextBoxAlignment) {
  // The expected placements show how the flags combine: 2 ends the text at x, 4 starts it there
  // and both together (6) centre it; 8 puts it above y, 16 below and both (24) centre it. With
  // neither bit of a pair set, the text starts at x or lies below y. So 30 = 6 + 24 is centred
  // both ways.
  const struct {
    uint32_t flags;
    int horizontal;  // -1 starts at x, 0 centred, 1 ends at x
    int vertical;    // -1 below y, 0 centred, 1 above y
  } cases[] = {{0, -1, -1}, {4, -1, -1}, {2, 1, -1}, {6, 0, -1},
               {8, -1, 1},  {16, -1, -1}, {24, -1, 0}, {30, 0, 0}};
  const RECT all = {0, 0, kSize, kSize};
  const int x = 100, y = 100;
  for (const auto& c : cases) {
    dc.FillSolidRect(&all, kBackground);
    dc.ClearPickArea(&all);
    dc.SetPickIndex(4);
    // The opaque green background makes the extent of the box measurable in the main picture,
    // where it must match the echo to within a pixel.
    VDCTextDrawData data(false, 0, c.flags, OPAQUE, kBlue, RGB(0, 255, 0));
    dc.DrawTextBox(x, y, "Wagon 12", data, nullptr);
    const RECT box = PickBox(4);
    // The echo and the opaque background cover the drawn text.
    const RECT text = ColourBox(kBlue);
    // An empty colour box has right = -1 and would only confuse the containment check that
    // follows.
    ASSERT_GT(text.right, 0) << c.flags;
    EXPECT_TRUE(box.left <= text.left && text.right <= box.right && box.top <= text.top &&
                text.bottom <= box.bottom)
        << c.flags;
    const RECT background = ColourBox(RGB(0, 255, 0));
    EXPECT_NEAR(background.left, box.left, 1) << c.flags;
    EXPECT_NEAR(background.right, box.right, 1) << c.flags;
    // The box must be large enough for the placements to differ by more than the tolerance. A
    // width above 20 puts the centre over 10 pixels from either edge, and a height of at least 6
    // puts it 3 away, against a tolerance of 2.
    ASSERT_GT(box.right - box.left, 20) << c.flags;
    ASSERT_GT(box.bottom - box.top, 5) << c.flags;
    const int tolerance = 2;
    switch (c.horizontal) {
      case -1: EXPECT_NEAR(box.left, x, tolerance) << c.flags; break;
      case 1: EXPECT_NEAR(box.right, x, tolerance) << c.flags; break;
      default: EXPECT_NEAR((box.left + box.right) / 2, x, tolerance) << c.flags; break;
    }
    switch (c.vertical) {
      case -1: EXPECT_NEAR(box.top, y, tolerance) << c.flags; break;
      case 1: EXPECT_NEAR(box.bottom, y, tolerance) << c.flags; break;
      default: EXPECT_NEAR((box.top + box.bottom) / 2, y, tolerance) << c.flags; break;
    }
  }
}

TEST_F(FigraDCRender, TextBoxSelectedOpaqueAndAtWorldPoint) {
  VDCTextDrawData data(true, 0, 4 | 16, OPAQUE, kBlue, RGB(0, 255, 0));
  // The shift applies to the world point; the pixel offsets 5 and -3 passed to DrawTextBox3D are
  // added after the result has been truncated.
  transformation.offset = 10;
  dc.SetPickIndex(2);
  dc.DrawTextBox3D(VPoint3D(40.7, 50.2, 0), "Pit", data, nullptr, 5, -3);
  const RECT box = PickBox(2);
  EXPECT_NEAR(box.left, 55, 2);  // trunc(50.7) + 5
  EXPECT_NEAR(box.top, 57, 2);   // trunc(60.2) - 3
  EXPECT_GT(main.Count(RGB(0, 255, 0)), 0);
  EXPECT_GT(main.Count(kRed), 0);

  // A LOGFONT of its own for one text: taller than the current font's box.
  const RECT all = {0, 0, kSize, kSize};
  dc.ClearPickArea(&all);
  dc.SetPickIndex(3);
  VDCTextDrawData plain(false, 0, 0, TRANSPARENT, kBlue, 0);
  LOGFONTA big = dc.GetLogFont();
  big.lfHeight = -40;
  // Both texts use index 3 and are told apart by height in the picture, split at y = 100. The
  // small one is drawn after the large one with a null font, so it also shows that a font passed
  // for one text does not stay in force.
  dc.DrawTextBox(10, 100, "Pit", plain, &big);
  dc.DrawTextBox(10, 20, "Pit", plain, nullptr);
  const RECT large = BoxWhere([&](int x, int y) { return y >= 100 && PickAt(x, y) == 3; });
  const RECT small = BoxWhere([&](int x, int y) { return y < 100 && PickAt(x, y) == 3; });
  EXPECT_GT(large.bottom - large.top, 2 * (small.bottom - small.top));

  // Without a font nothing is drawn.
  VFigraDC bare(nullptr, 49);
  // This context has had no DC created, hence no font. There is nothing to compare; the call just
  // has to return.
  bare.DrawTextBox(10, 10, "x", data, nullptr);
}

TEST(FigraDCFont, SizeAt96Dpi) {
  HDC screen = CreateCompatibleDC(nullptr);
  // The expected sizes below hold for 96 dpi only, so the test stops on a screen with another
  // resolution.
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  LOGFONTA font{};
  std::strcpy(font.lfFaceName, "Tahoma");
  // In a LOGFONT a negative height is the character height without internal leading, so -16 is 16
  // pixels at 96 dpi. A positive height is that of the whole cell.
  font.lfHeight = -16;
  EXPECT_FLOAT_EQ(VFigraDC::GetFontSizeAt96Dpi(screen, font), 16.0f);
  // A cell height loses the internal leading of that font.
  font.lfHeight = 40;
  HFONT gdiFont = CreateFontIndirectA(&font);
  HGDIOBJ old = SelectObject(screen, gdiFont);
  TEXTMETRICA metrics{};
  ASSERT_TRUE(GetTextMetricsA(screen, &metrics));
  // The font has to be deselected before it is deleted, since GDI objects must not be deleted
  // while selected into a DC.
  SelectObject(screen, old);
  DeleteObject(gdiFont);
  // With no leading, cell height and character height would be equal and the last check could not
  // tell them apart.
  ASSERT_GT(metrics.tmInternalLeading, 0);
  EXPECT_FLOAT_EQ(VFigraDC::GetFontSizeAt96Dpi(screen, font),
                  static_cast<float>(40 - metrics.tmInternalLeading));
  DeleteDC(screen);
}

TEST_F(FigraDCRender, BitmapFrameKeyColourAndMask) {
  // A strip of three 10 x 10 frames: red, green, blue; the key colour
  // (0xRRGGBB = 0x808080) in the top-left 2 x 2 of every frame.
  Gdiplus::Bitmap strip(30, 10, PixelFormat32bppARGB);
  const Gdiplus::ARGB frames[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int x = 0; x < 30; ++x)
    for (int y = 0; y < 10; ++y)
      strip.SetPixel(x, y, Gdiplus::Color((x % 10 < 2 && y < 2) ? 0xFF808080u : frames[x / 10]));
  // Frames count from 0, so frame 1 of 3 is the green one, columns 10 to 19 of the strip.
  VDCBitmapDrawData data(false, 0, &strip, 0x808080, 1, 3);
  dc.SetPickIndex(6);
  // The corners are given row by row: top left, top right, bottom left, bottom right. The frame is
  // therefore drawn at its own size, and (55, 55) shows its pixel (5, 5).
  dc.DrawBitmapPoints(VPoint3D(50, 50, 0), VPoint3D(60, 50, 0), VPoint3D(50, 60, 0),
                      VPoint3D(60, 60, 0), data, false);
  EXPECT_EQ(main.At(55, 55), RGB(0, 255, 0));
  EXPECT_EQ(main.At(58, 52), RGB(0, 255, 0));
  EXPECT_EQ(main.At(50, 50), kBackground);  // key colour left out
  // No pixel of the neighbouring frames may bleed in, and the unselected record gets no red
  // selection frame.
  EXPECT_EQ(main.Count(kRed) + main.Count(kBlue), 0);
  EXPECT_EQ(PickAt(55, 55), 6);
  // The key colour is left out of the echo too, so a click on a transparent pixel misses the
  // object.
  EXPECT_EQ(PickAt(50, 50), -1);

  // Inverted, at another place, through DrawBitmap (centre and size).
  VDCBitmapDrawData single(true, 0, &strip, 0x808080, 0, 1);
  // Centred at x = 150 with a width of 30, the strip starts at x = 135: (140, 150) falls on its
  // column 5, originally red, and (160, 150) on column 25, originally blue.
  dc.DrawBitmap(150, 150, single, 30, 10, true);
  EXPECT_EQ(main.At(140, 150), RGB(0, 255, 255));  // red inverted
  EXPECT_EQ(main.At(160, 150), RGB(255, 255, 0));  // blue inverted
  // Inverting turns red, green and blue into cyan, magenta and yellow, so the strip itself
  // contributes no red.
  EXPECT_GT(main.Count(kRed), 0);                  // selection frame

  // With no object the mask paints black over the earlier pick area.
  dc.SetPickIndex(-1);
  dc.DrawBitmapPoints(VPoint3D(50, 50, 0), VPoint3D(60, 50, 0), VPoint3D(50, 60, 0),
                      VPoint3D(60, 60, 0), data, false);
  EXPECT_EQ(PickAt(55, 55), -1);

  // A record without a bitmap draws nothing.
  VDCBitmapDrawData empty(true, 0, nullptr, 0, 0, 1);
  dc.DrawBitmap(20, 20, empty, 10, 10, false);
  EXPECT_EQ(main.At(20, 20), kBackground);
}

TEST_F(FigraDCRender, VisibilityCheckSkipsBitmapsOutsideTheView) {
  Gdiplus::Bitmap square(10, 10, PixelFormat32bppARGB);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 10; ++y) square.SetPixel(x, y, Gdiplus::Color(0xFF00FF00u));
  VDCBitmapDrawData data(false, 0, &square, 0xFFFFFFFF, 0, 1);
  // The view covers only a quarter of the 200 x 200 picture. A bitmap at (150, 150) could be drawn
  // but lies outside the view.
  transformation.SetViewRect(RECT{0, 0, 100, 100});
  dc.EnableVisibilityCheck(true);
  dc.DrawBitmap(150, 150, data, 10, 10, false);
  EXPECT_EQ(main.At(150, 150), kBackground);
  dc.DrawBitmap(50, 50, data, 10, 10, false);
  EXPECT_EQ(main.At(50, 50), RGB(0, 255, 0));
  // The same call as the skipped one now draws, which shows that the check alone held it back.
  dc.EnableVisibilityCheck(false);
  dc.DrawBitmap(150, 150, data, 10, 10, false);
  EXPECT_EQ(main.At(150, 150), RGB(0, 255, 0));
}

TEST(FigraDCVisibility, CornersBoxAndCircle) {
  TestTransformation transformation;
  transformation.SetViewRect(RECT{0, 0, 100, 100});
  const VFigraDC dc(&transformation, 49);
  // The corners run round the shape here, not row by row. In the circle case the shape ends at x =
  // -2, outside the view, but its circle has centre (-16, 50) and radius sqrt(14 * 14 + 50 * 50),
  // about 52, so it reaches x = 35 or so. In the last case the sum of two coordinates no longer
  // fits into an int, and the answer must still be false.
  const struct {
    POINT p[4];
    bool visible;
  } cases[] = {
      {{{50, 50}, {60, 50}, {60, 60}, {50, 60}}, true},         // inside
      {{{-10, -10}, {0, -10}, {0, 0}, {-10, 0}}, true},         // one corner on the left-top edge
      {{{90, 90}, {100, 90}, {100, 100}, {90, 100}}, true},     // (90, 90) inside
      {{{100, 100}, {110, 100}, {110, 110}, {100, 110}}, false},  // right and bottom edges are out
      {{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}, true},  // encloses the view
      {{{-30, 0}, {-2, 0}, {-2, 100}, {-30, 100}}, true},       // only the circle reaches in
      {{{200, 200}, {300, 200}, {300, 300}, {200, 300}}, false},
      {{{INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX}},
       false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(dc.IsVisible(c.p[0], c.p[1], c.p[2], c.p[3]), c.visible) << i;
  }
  // Without a transformation there is no view to test against, and even a far-off point counts as
  // visible.
  const VFigraDC none(nullptr, 49);
  EXPECT_TRUE(none.IsVisible(POINT{5000, 5000}, POINT{5000, 5000}, POINT{5000, 5000},
                             POINT{5000, 5000}));
}

TEST_F(FigraDCRender, TransparentBltToLeavesTheKeyColourOut) {
  const RECT all = {0, 0, kSize, kSize};
  const COLORREF key = RGB(1, 1, 1);
  dc.FillSolidRect(&all, key);
  const RECT r = {10, 10, 20, 20};
  dc.FillSolidRect(&r, RGB(200, 100, 50));
  Dib target(kSize, kSize);
  target.Fill(RGB(7, 8, 9));
  HDC targetDC = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(targetDC, target.Get());
  // Copies 50 x 50 pixels from the source's origin to (5, 5), so the block at 10 to 19 lands at 15
  // to 24. (14, 14) and (40, 40) receive key pixels and keep the target's colour; (60, 60) lies
  // beyond the copied area, which ends at 55.
  EXPECT_TRUE(dc.TransparentBltTo(targetDC, 5, 5, 50, 50, key));
  EXPECT_FALSE(dc.TransparentBltTo(nullptr, 5, 5, 50, 50, key));
  EXPECT_FALSE(dc.BlitTo(nullptr, 0, 0, 5, 5, SRCCOPY));
  SelectObject(targetDC, old);
  DeleteDC(targetDC);
  EXPECT_EQ(target.At(15, 15), RGB(200, 100, 50));
  EXPECT_EQ(target.At(24, 24), RGB(200, 100, 50));
  EXPECT_EQ(target.At(14, 14), RGB(7, 8, 9));
  EXPECT_EQ(target.At(40, 40), RGB(7, 8, 9));
  EXPECT_EQ(target.At(60, 60), RGB(7, 8, 9));
}

TEST(TransparentSprite, FrameTwoKeepsTheKeyPixelsOfTheDestination) {
  // A strip of three 8 x 8 frames; frame 2 is green with a key-coloured
  // (RGB(255, 0, 255)) left half.
  Dib strip(24, 8);
  strip.Fill(RGB(255, 0, 0));
  HDC stripDC = CreateCompatibleDC(nullptr);
  HGDIOBJ oldStrip = SelectObject(stripDC, strip.Get());
  const RECT frame2 = {16, 0, 24, 8};
  const RECT keyHalf = {16, 0, 20, 8};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(stripDC, &frame2, green);
  FillRect(stripDC, &keyHalf, magenta);
  DeleteObject(green);
  DeleteObject(magenta);
  // A bitmap can be selected into only one DC at a time, so the strip is released here before
  // DrawTransparentSprite gets it.
  SelectObject(stripDC, oldStrip);
  DeleteDC(stripDC);

  Dib dest(40, 40);
  dest.Fill(RGB(10, 20, 30));
  HDC destDC = CreateCompatibleDC(nullptr);
  HGDIOBJ oldDest = SelectObject(destDC, dest.Get());
  // Frame 2 of 3 goes to (4, 6) and covers x 4 to 11 and y 6 to 13: the key half falls on x 4 to
  // 7, the green half on x 8 to 11.
  DrawTransparentSprite(destDC, strip.Get(), 4, 6, RGB(255, 0, 255), 8, 8, 2, 3);
  DrawTransparentSprite(destDC, nullptr, 4, 6, RGB(255, 0, 255), 8, 8, 2, 3);
  // A strip 24 pixels wide has less than one pixel for each of 100 frames.
  DrawTransparentSprite(destDC, strip.Get(), 20, 20, RGB(255, 0, 255), 8, 8, 0, 100);
  SelectObject(destDC, oldDest);
  DeleteDC(destDC);
  EXPECT_EQ(dest.At(5, 7), RGB(10, 20, 30));  // key half
  EXPECT_EQ(dest.At(7, 13), RGB(10, 20, 30));
  EXPECT_EQ(dest.At(8, 7), RGB(0, 255, 0));    // green half
  EXPECT_EQ(dest.At(11, 13), RGB(0, 255, 0));
  EXPECT_EQ(dest.At(12, 7), RGB(10, 20, 30));  // beyond the sprite
  EXPECT_EQ(dest.Count(RGB(255, 0, 0)), 0);    // no other frame
  // Just the green half changes the picture: 1600 pixels less 4 x 8 = 32 leaves 1568, so neither
  // the null bitmap nor the 100-frame call may draw.
  EXPECT_EQ(dest.Count(RGB(10, 20, 30)), 40 * 40 - 8 * 4);  // nothing for 100 frames
}

TEST(RotationGuard, SetsAndAlwaysResets) {
  TestTransformation first, second;
  VFigraDC dc1(&first, 49), dc2(&second, 49), bare(nullptr, 49);
  // The list holds a null entry and a context without a transformation; the guard has to pass over
  // both and still reach dc2 between them.
  const std::vector<VFigraDC*> dcs = {&dc1, nullptr, &dc2, &bare};
  {
    Figra::VDCRotationGuard guard(VPoint3D(3, 4, 0), 30.0, dcs);
    EXPECT_EQ(first.calls, (std::vector<std::string>{"origin 3,4", "rotation 30"}));
    EXPECT_DOUBLE_EQ(first.GetRotation(), 30.0);
  }
  // The log is cumulative: the first two entries come from the constructor, the last two from the
  // destructor at the end of the block.
  const std::vector<std::string> set = {"origin 3,4", "rotation 30", "origin 0,0", "rotation 0"};
  EXPECT_EQ(first.calls, set);
  EXPECT_EQ(second.calls, set);
  // An angle of 0 sets nothing when the guard is built, yet its destructor still resets origin and
  // rotation, so just those two calls are logged.
  first.calls.clear();
  { Figra::VDCRotationGuard guard(VPoint3D(3, 4, 0), 0.0, dcs); }
  EXPECT_EQ(first.calls, (std::vector<std::string>{"origin 0,0", "rotation 0"}));
}

TEST(FigraDCLifetime, WithoutDCsNothingIsDrawnAndNothingFails) {
  // CreateCompatible is not called here, so the context has neither a main nor a pick DC, and
  // every drawing call below has to cope with that.
  VFigraDC dc(nullptr, 49);
  VDCBaseDrawData data(true, 0, kBlue, 1, 0, 1.0);
  dc.DrawRectangle(5, 5, 4, 4, data);
  dc.DrawCross(5, 5, 4, data);
  dc.DrawLine(0, 0, INT32_MAX, INT32_MIN, data);
  // Neither 1e300 nor NaN has a defined conversion to int, so such values must not reach a plain
  // cast. The drawing calls here have no result to check; they just have to return.
  dc.DrawSlopedLine(0, 0, 1e300, std::nan(""), data);
  const RECT r = {0, 0, 4, 4};
  dc.FillSolidRect(&r, 0);
  dc.ClearPickArea(&r);
  dc.FillRect(&r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(dc.GetObjectIndexAt(POINT{1, 1}), -1);
  EXPECT_EQ(dc.GetGraphics(), nullptr);
  EXPECT_EQ(dc.SelectBitmap(nullptr), nullptr);
  EXPECT_FALSE(dc.BlitTo(nullptr, 0, 0, 1, 1, SRCCOPY));
  EXPECT_FALSE(dc.BitBlt(0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  LOGFONTA font = dc.GetLogFont();
  font.lfHeight = -20;
  dc.SetFont(font);  // stored for the next graphics
  EXPECT_EQ(dc.GetLogFont().lfHeight, -20);
  EXPECT_EQ(dc.GetFont(), nullptr);
}

TEST(FigraDCLifetime, SelectingBitmapsRebuildsGraphics) {
  Dib a(8, 8), b(8, 8), p(8, 8);
  VFigraDC dc(nullptr, 49);
  ASSERT_TRUE(dc.CreateCompatible(nullptr));
  EXPECT_NE(dc.GetFont(), nullptr);
  // A new memory DC already holds a default bitmap, so the first successful selection returns that
  // one rather than null.
  HGDIOBJ original = dc.SelectBitmap(a.Get());
  ASSERT_NE(original, nullptr);
  const auto first = dc.GetGraphics();
  EXPECT_EQ(dc.SelectBitmap(b.Get()), a.Get());
  // The graphics belong to the bitmap selected when they were made, so a new selection needs new
  // ones. The font has to be available again afterwards as well.
  EXPECT_NE(dc.GetGraphics(), first);
  EXPECT_NE(dc.GetFont(), nullptr);
  EXPECT_EQ(dc.SelectBitmap(nullptr), nullptr);
  EXPECT_NE(dc.SelectPickBitmap(p.Get()), nullptr);
  EXPECT_NE(dc.GetPickGraphics(), nullptr);
  // Selecting null into the pick side returns null and also takes its graphics away.
  EXPECT_EQ(dc.SelectPickBitmap(nullptr), nullptr);
  EXPECT_EQ(dc.GetPickGraphics(), nullptr);
}

TEST(FigraDCLifetime, ManyContextsBalanceGdiplusAndHandles) {
  // Counted against a starting value, so sessions held elsewhere in the process do not disturb the
  // test.
  const int before = VFigraDC::GetActiveGdiplusSessions();
  Dib mainBits(16, 16), pickBits(16, 16);
  for (int i = 0; i < 1000; ++i) {
    // Created on the heap so that the context can be destroyed in mid-loop and its handles
    // examined afterwards.
    auto* dc = new VFigraDC(nullptr, i % 2 ? 81 : 49);
    ASSERT_EQ(VFigraDC::GetActiveGdiplusSessions(), before + 1);
    ASSERT_TRUE(dc->CreateCompatible(nullptr));
    HGDIOBJ oldMain = dc->SelectBitmap(mainBits.Get());
    HGDIOBJ oldPick = dc->SelectPickBitmap(pickBits.Get());
    dc->SetPickIndex(i);
    VDCBaseDrawData data(true, 0, kBlue, 2, 0, 1.0);
    dc->DrawRectangle(8, 8, 6, 6, data);
    // The centre is hit because the rectangle is filled. The indexes run up to 999, more than one
    // 8-bit colour channel can hold, so the echo must carry them across channels.
    ASSERT_EQ(dc->GetObjectIndexAt(POINT{8, 8}), i);
    // The handles are noted now because the context can no longer be asked once it is deleted.
    const HDC mainDC = dc->GetHdc();
    const HDC pickDC = dc->GetPickHdc();
    // Puts the default bitmaps back, which frees the two shared ones for the next context's DCs.
    dc->SelectBitmap(static_cast<HBITMAP>(oldMain));
    dc->SelectPickBitmap(static_cast<HBITMAP>(oldPick));
    delete dc;
    // GetObjectType returns 0 for a handle that is no longer valid, so both DCs must have been
    // deleted along with the context.
    ASSERT_EQ(GetObjectType(mainDC), 0u) << i;
    ASSERT_EQ(GetObjectType(pickDC), 0u) << i;
  }
  EXPECT_EQ(VFigraDC::GetActiveGdiplusSessions(), before);
}

}  // namespace
