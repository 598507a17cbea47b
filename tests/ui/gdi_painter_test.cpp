// Tests of VGdiPainter and the GDI helpers beside it, drawn into DIB sections.
#include "ui/GdiPainter.h"

#include "ui/DrawingFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "canvas.h"
#include "platform/Handles.h"

namespace {

using UiTest::Canvas;

// Runs a painter over a DC and checks both what it draws and the state it leaves in that DC. A
// typical test makes a canvas, constructs the painter on it, selects a pen and draws. The selected
// colour matters beyond outlines, since rectangle fills use it too. The remaining tests cover the
// free helpers for pens, rectangles, cached brushes and dialog items. The background is neither
// black nor a drawing colour, so the painter's initial black and the canvas's answer for outside
// pixels can't pass for it.
constexpr COLORREF kBack = RGB(10, 20, 30);
constexpr COLORREF kPen = RGB(255, 0, 0);
constexpr COLORREF kFill = RGB(0, 160, 0);

TEST(GdiPainter, PutsThePenAndFontBackAndSetsBottomAlignment) {
  Canvas canvas(32, 32, kBack);
  ASSERT_TRUE(canvas.Ok());
  const HGDIOBJ pen = GetCurrentObject(canvas.Dc(), OBJ_PEN);
  const HGDIOBJ font = GetCurrentObject(canvas.Dc(), OBJ_FONT);
  // The count is taken before the painter exists and compared after its destructor has run, so the
  // pen still selected at the end has to be freed as well.
  const long before = UiTest::GdiObjectsInUse();
  {
    Ui::Drawing::VGdiPainter painter(canvas.Dc());
    EXPECT_EQ(GetTextAlign(canvas.Dc()) & TA_BOTTOM, UINT{TA_BOTTOM});
    EXPECT_EQ(painter.GetColor(), COLORREF{0});
    for (int i = 0; i < 50; ++i) {
      // The loop makes 100 pens through both selection methods. A pen can't be deleted while it is
      // selected into a DC, so the painter has to select another one before it frees the old.
      painter.SelectPen(RGB(i, 0, 0), PS_SOLID);
      painter.SelectStyledPen(RGB(0, i, 0), 3, 2 + i % 4);
    }
    // The font is changed directly on the DC, without the painter's knowledge. The original must
    // still come back, so it has to be remembered on construction.
    SelectObject(canvas.Dc(), GetStockObject(ANSI_VAR_FONT));
    EXPECT_NE(GetCurrentObject(canvas.Dc(), OBJ_PEN), pen);
  }
  EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_PEN), pen);
  EXPECT_EQ(GetCurrentObject(canvas.Dc(), OBJ_FONT), font);
  EXPECT_EQ(UiTest::GdiObjectsInUse(), before);
}

TEST(GdiPainter, SelectPenSetsColourTextColourAndTransparency) {
  Canvas canvas(32, 32, kBack);
  Ui::Drawing::VGdiPainter painter(canvas.Dc());
  // Starting from OPAQUE makes the later TRANSPARENT a result of SelectPen and not of what was
  // there before.
  SetBkMode(canvas.Dc(), OPAQUE);
  painter.SelectPen(kPen, PS_SOLID);
  EXPECT_EQ(painter.GetColor(), kPen);
  EXPECT_EQ(GetTextColor(canvas.Dc()), kPen);
  EXPECT_EQ(GetBkMode(canvas.Dc()), TRANSPARENT);
  LOGPEN lp{};
  ASSERT_EQ(GetObjectA(GetCurrentObject(canvas.Dc(), OBJ_PEN), sizeof(lp), &lp), int{sizeof(lp)});
  EXPECT_EQ(lp.lopnColor, kPen);
  EXPECT_EQ(lp.lopnWidth.x, 1);

  // This call reverses the background mode that SelectPen set, and GetColor now reports the text
  // colour. Text drawn after another SelectPen is transparent again, so the order of the two calls
  // matters.
  painter.SetTextColors(RGB(1, 2, 3), RGB(4, 5, 6));
  EXPECT_EQ(GetBkMode(canvas.Dc()), OPAQUE);
  EXPECT_EQ(GetBkColor(canvas.Dc()), RGB(4, 5, 6));
  EXPECT_EQ(GetTextColor(canvas.Dc()), RGB(1, 2, 3));
  EXPECT_EQ(painter.GetColor(), RGB(1, 2, 3));
}

TEST(StyledPen, DashedWidePensAreGeometric) {
  struct Case {
    int32_t lineStyle, width;
    bool geometric;
    DWORD style;  // PS_STYLE_MASK part
  };
  // A pen is geometric when its style is 2 to 5 and its width is above 1. CreatePen supports
  // broken patterns at width 1 and turns wider ones solid, which is why those need the extended
  // kind. Style 1 at width 3 stays a plain pen, and the out-of-range styles 6 and -3 become solid.
  const Case cases[] = {
      {0, 1, false, PS_SOLID},    {1, 3, false, PS_SOLID},     {2, 1, false, PS_DASH},
      {3, 1, false, PS_DOT},      {4, 1, false, PS_DASHDOT},   {5, 1, false, PS_DASHDOTDOT},
      {2, 3, true, PS_DASH},      {3, 2, true, PS_DOT},        {4, 4, true, PS_DASHDOT},
      {5, 5, true, PS_DASHDOTDOT}, {6, 4, false, PS_SOLID},    {-3, 2, false, PS_SOLID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.lineStyle << " width " << c.width);
    Base::UniquePen pen(CreateStyledPen(RGB(9, 8, 7), c.width, c.lineStyle));
    ASSERT_TRUE(pen);
    if (c.geometric) {
      // The object type is checked first because the two kinds fill different structures:
      // EXTLOGPEN for an extended pen and LOGPEN for a plain one.
      ASSERT_EQ(GetObjectType(pen), DWORD{OBJ_EXTPEN});
      EXTLOGPEN ext{};
      ASSERT_GT(GetObjectA(pen, sizeof(ext), &ext), 0);
      EXPECT_EQ(ext.elpPenStyle & PS_TYPE_MASK, DWORD{PS_GEOMETRIC});
      EXPECT_EQ(ext.elpPenStyle & PS_STYLE_MASK, c.style);
      EXPECT_EQ(ext.elpPenStyle & PS_JOIN_MASK, DWORD{PS_JOIN_BEVEL});
      EXPECT_EQ(ext.elpWidth, DWORD(c.width));
      EXPECT_EQ(ext.elpColor, RGB(9, 8, 7));
    } else {
      ASSERT_EQ(GetObjectType(pen), DWORD{OBJ_PEN});
      LOGPEN lp{};
      ASSERT_EQ(GetObjectA(pen, sizeof(lp), &lp), int{sizeof(lp)});
      EXPECT_EQ(lp.lopnStyle, UINT(c.style));
      EXPECT_EQ(lp.lopnWidth.x, c.width);
      EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    }
  }
}

TEST(GdiPainter, OutlineAndFillsCoverTheEdgesIncluded) {
  const RECT r{10, 10, 20, 20};
  {
    Canvas canvas(32, 32, kBack);
    Ui::Drawing::VGdiPainter painter(canvas.Dc());
    painter.SelectPen(kPen, PS_SOLID);
    // The outline passes through (20, 20), so right and bottom are part of the figure, unlike the
    // exclusive edges of most GDI rectangle calls.
    painter.DrawRectOutline(r);
    for (POINT p : {POINT{10, 10}, POINT{20, 10}, POINT{20, 20}, POINT{10, 20}, POINT{15, 10}, POINT{20, 15}})
      EXPECT_EQ(canvas.At(p.x, p.y), kPen) << p.x << ", " << p.y;
    EXPECT_EQ(canvas.At(15, 15), kBack);
    EXPECT_EQ(canvas.At(21, 20), kBack);
  }
  {
    Canvas canvas(32, 32, kBack);
    Ui::Drawing::VGdiPainter painter(canvas.Dc());
    painter.SelectPen(kFill, PS_SOLID);
    // The painter's FillRect paints in the colour given to SelectPen and includes column and row
    // 20. The GDI function of the same name would stop at 19.
    painter.FillRect(r);
    EXPECT_EQ(canvas.At(10, 10), kFill);
    EXPECT_EQ(canvas.At(20, 20), kFill);
    EXPECT_EQ(canvas.At(21, 15), kBack);
    EXPECT_EQ(canvas.At(15, 21), kBack);
    EXPECT_EQ(canvas.At(9, 9), kBack);
  }
  {
    // Line by line: rows top to bottom inclusive, each from left towards right.
    Canvas canvas(32, 32, kBack);
    Ui::Drawing::VGdiPainter painter(canvas.Dc());
    painter.SetFillMode(2);
    painter.SelectPen(kFill, PS_SOLID);
    painter.FillRect(r);
    EXPECT_EQ(canvas.At(10, 10), kFill);
    // Row 20 is included, but the check stops at column 19, as a GDI line leaves out its end
    // pixel.
    EXPECT_EQ(canvas.At(19, 20), kFill);
    EXPECT_EQ(canvas.At(10, 21), kBack);
    EXPECT_EQ(canvas.At(10, 9), kBack);
  }
}

TEST(GdiPainter, HugeLineByLineFillDrawsOnlyTheVisibleRows) {
  Canvas canvas(32, 32, kBack);
  Ui::Drawing::VGdiPainter painter(canvas.Dc());
  painter.SetFillMode(2);
  painter.SelectPen(kFill, PS_SOLID);
  const DWORD start = GetTickCount();
  // The rectangle spans 2^32 rows, of which 32 are visible, so the rows have to be limited to the
  // canvas before the loop. An int counter running up to and including INT_MAX could not end by
  // its own comparison either.
  painter.FillRect(RECT{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_EQ(canvas.At(0, 0), kFill);
  EXPECT_EQ(canvas.At(31, 31), kFill);
}

TEST(GdiPainter, Frame3DAndEdge3DUseTheButtonColours) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF white = RGB(255, 255, 255);
  const RECT r{10, 10, 20, 20};
  struct Case {
    int32_t flag;
    COLORREF topLeft, bottomRight;
  };
  // Flag -1 behaves like 0, with the shadow at the top left, and 1 swaps the two colours.
  for (const Case& c : {Case{0, shadow, highlight}, Case{-1, shadow, highlight}, Case{1, highlight, shadow}}) {
    SCOPED_TRACE(c.flag);
    Canvas canvas(32, 32, kBack);
    Ui::Drawing::VGdiPainter painter(canvas.Dc());
    painter.SelectPen(kPen, PS_SOLID);
    // With a distance of 2, the coloured ring lies at 10 - 2 = 8 and 20 + 2 = 22, and a black ring
    // one pixel further out, at 7 and 23. The space between the rectangle and the ring, column 9,
    // is not painted.
    painter.DrawFrame3D(r, c.flag, 2);
    EXPECT_EQ(canvas.At(8, 15), c.topLeft);
    EXPECT_EQ(canvas.At(15, 8), c.topLeft);
    EXPECT_EQ(canvas.At(22, 15), c.bottomRight);
    EXPECT_EQ(canvas.At(15, 22), c.bottomRight);
    EXPECT_EQ(canvas.At(7, 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(23, 15), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(15, 23), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(15, 15), kBack);
    EXPECT_EQ(canvas.At(9, 15), kBack);
    // DrawFrame3D leaves the painter on black, so a caller has to select its pen again before
    // drawing on. DrawEdge3D below puts the former pen back.
    EXPECT_EQ(painter.GetColor(), RGB(0, 0, 0));
  }
  // The flag works the other way round than for the frame: 1 puts the shadow at the top left here.
  // The light side is plain white, not the system's highlight colour.
  for (const Case& c : {Case{0, white, shadow}, Case{1, shadow, white}}) {
    for (bool doubled : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.flag << " doubled " << doubled);
      Canvas canvas(32, 32, kBack);
      Ui::Drawing::VGdiPainter painter(canvas.Dc());
      painter.SelectPen(kPen, PS_SOLID);
      painter.DrawEdge3D(r, c.flag, doubled);
      EXPECT_EQ(canvas.At(10, 15), c.topLeft);
      EXPECT_EQ(canvas.At(15, 10), c.topLeft);
      EXPECT_EQ(canvas.At(20, 15), c.bottomRight);
      EXPECT_EQ(canvas.At(15, 20), c.bottomRight);
      // Doubling adds a second line one pixel inwards, at 11 and 19. The edge lies on the
      // rectangle itself, not outside it as the frame does.
      EXPECT_EQ(canvas.At(11, 15), doubled ? c.topLeft : kBack);
      EXPECT_EQ(canvas.At(19, 15), doubled ? c.bottomRight : kBack);
      EXPECT_EQ(canvas.At(15, 15), kBack);
      EXPECT_EQ(painter.GetColor(), kPen);
      LOGPEN lp{};
      GetObjectA(GetCurrentObject(canvas.Dc(), OBJ_PEN), sizeof(lp), &lp);
      EXPECT_EQ(lp.lopnColor, kPen);
    }
  }
}

TEST(GdiPainter, ClipRectIncludesItsFarEdges) {
  Canvas canvas(32, 32, kBack);
  Ui::Drawing::VGdiPainter painter(canvas.Dc());
  // A GDI region leaves out its right and bottom edges, so the painter has to widen the rectangle
  // by one for (20, 20) to be drawn.
  painter.SetClipRect(RECT{10, 10, 20, 20});
  painter.SelectPen(kFill, PS_SOLID);
  painter.FillRect(RECT{0, 0, 30, 30});
  EXPECT_EQ(canvas.At(10, 10), kFill);
  EXPECT_EQ(canvas.At(20, 20), kFill);
  EXPECT_EQ(canvas.At(21, 20), kBack);
  EXPECT_EQ(canvas.At(9, 10), kBack);
  SelectClipRgn(canvas.Dc(), nullptr);
}

TEST(GdiPainter, MarkersMatchTheGdiplusFigures) {
  struct Probe {
    int dx, dy;
    COLORREF want;
  };
  struct Case {
    int32_t shape, lineWidth, size;
    std::vector<Probe> probes;
  };
  // Line width 2 with size 4 gives u = 6.
  const Case cases[] = {
      {0, 2, 4, {{0, 0, kFill}, {1, 0, kBack}}},
      {1, 1, 6, {{0, 0, kFill}, {-6, 0, kPen}, {7, 0, kBack}}},
      {1, 2, 4, {{0, 0, kFill}, {-6, 0, kPen}, {8, 0, kBack}}},
      {2, 2, 4, {{0, 0, kBack}, {12, 0, kPen}, {-12, 0, kPen}, {14, 0, kBack}}},
      {3, 2, 4, {{0, 0, kFill}, {12, 0, kPen}, {14, 0, kBack}}},
      {4, 2, 4, {{0, 0, kBack}, {-18, 0, kPen}, {20, 0, kBack}}},
      {5, 2, 4, {{0, 0, kFill}, {-18, 0, kPen}, {20, 0, kBack}}},
      {7, 2, 4, {{0, 0, kFill}, {0, 6, kPen}, {0, 8, kBack}}},
      {8, 2, 4, {{0, 0, kBack}, {0, -6, kPen}, {0, -8, kBack}}},
      {10, 2, 4, {{0, 0, kPen}, {10, 0, kPen}, {0, 10, kPen}, {5, 5, kBack}}},
      {12, 2, 4, {{10, 10, kPen}, {15, 0, kPen}, {10, 4, kBack}}},
      {13, 2, 4, {{0, 10, kPen}, {10, 0, kBack}}},
      {14, 2, 4, {{10, 0, kPen}, {0, 10, kBack}}},
      {15, 2, 4, {{0, 0, kFill}, {-6, 0, kPen}, {8, 0, kBack}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " width " << c.lineWidth);
    Canvas canvas(96, 96, kBack);
    Ui::Drawing::VGdiPainter painter(canvas.Dc());
    painter.SelectPen(kPen, PS_SOLID);
    painter.DrawMarker(48, 48, c.lineWidth, c.size, kFill, c.shape);
    // Whatever the shape, the current position must end at the marker's centre. A LineTo that
    // follows would otherwise start from wherever the figure's last stroke stopped.
    POINT pos{};
    GetCurrentPositionEx(canvas.Dc(), &pos);
    EXPECT_EQ(pos.x, 48);
    EXPECT_EQ(pos.y, 48);
    for (const Probe& p : c.probes) {
      // The outline may land one pixel off, but fill and background have to match exactly, which
      // GDI allows because it draws these figures without smoothing. Shapes 0 and 15 do have
      // figures here: a single pixel in the fill colour and a filled square of half-width u.
      if (p.want == kPen) {
        EXPECT_TRUE(canvas.NearbyHas(48 + p.dx, 48 + p.dy, kPen)) << p.dx << ", " << p.dy;
      } else {
        EXPECT_EQ(canvas.At(48 + p.dx, 48 + p.dy), p.want) << p.dx << ", " << p.dy;
      }
    }
    RECT a{}, b{};
    // The painter's rectangle has to agree with the free function's for each case, so callers can
    // use either to find the area to repaint.
    painter.GetMarkerRect(a, 48, 48, c.lineWidth, c.size, c.shape);
    Ui::Drawing::GetMarkerSymbolRect(b, 48, 48, c.lineWidth, c.size, c.shape);
    EXPECT_TRUE(EqualRect(&a, &b));
  }
}

TEST(GdiHelpers, InflateRectByWidensAndIncludesTheFarEdges) {
  struct Case {
    RECT in;
    int32_t n;
    RECT want;
  };
  // Left and top move out by n, right and bottom by n + 1: with n = 3, 30 becomes 34. At n = -2
  // the far side is 30 - 2 + 1 = 29. The last case stays at the limits of int instead of wrapping.
  const Case cases[] = {
      {{10, 20, 30, 40}, 3, {7, 17, 34, 44}},
      {{10, 20, 30, 40}, 0, {10, 20, 31, 41}},
      {{10, 20, 30, 40}, -2, {12, 22, 29, 39}},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 5, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
  };
  for (const Case& c : cases) {
    RECT out{-1, -1, -1, -1};
    InflateRectBy(out, c.in, c.n);
    EXPECT_TRUE(EqualRect(&out, &c.want)) << out.left << " " << out.top << " " << out.right << " " << out.bottom;
  }
}

TEST(GdiHelpers, CachedBrushIsRemadeOnlyWhenNeeded) {
  auto colorOf = [](HBRUSH b) {
    LOGBRUSH lb{};
    GetObjectA(b, sizeof(lb), &lb);
    return lb.lbColor;
  };
  HBRUSH brush = nullptr;
  COLORREF color = 0;
  // A null brush is made even without the force flag, and the colour variable is updated with it.
  // The two belong together: the next call decides from them whether to keep the brush.
  UpdateCachedBrush(brush, color, kFill, false);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(color, kFill);
  EXPECT_EQ(colorOf(brush), kFill);
  const HBRUSH first = brush;
  const long count = UiTest::GdiObjectsInUse();
  UpdateCachedBrush(brush, color, kFill, false);
  EXPECT_EQ(brush, first);
  // The old brush has to be deleted when the colour changes. The count was taken with one brush
  // alive and must be the same after the replacements.
  UpdateCachedBrush(brush, color, kPen, false);
  EXPECT_EQ(color, kPen);
  EXPECT_EQ(colorOf(brush), kPen);
  // The handle is not compared after a forced call, since the system may give a new brush the
  // value of the one just deleted. Colour and object count are what can be relied on.
  UpdateCachedBrush(brush, color, kPen, true);
  EXPECT_EQ(colorOf(brush), kPen);
  EXPECT_EQ(UiTest::GdiObjectsInUse(), count);
  // The helper hands over a live brush in the caller's variable, and the caller deletes the last
  // one.
  DeleteObject(brush);
}

TEST(GdiHelpers, EnableAndShowDialogItems) {
  // The parent is never shown, so IsWindowVisible would answer false for the item in any case. The
  // checks below read the item's own WS_VISIBLE bit instead.
  const HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(parent);
  // For a child window the menu argument carries the control's id, 7 here, by which the helpers
  // find it.
  const HWND item = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(7)), GetModuleHandleA(nullptr),
                                    nullptr);
  ASSERT_TRUE(item);
  EnableDlgItem(parent, 7, false);
  EXPECT_FALSE(IsWindowEnabled(item));
  EnableDlgItem(parent, 7, true);
  EXPECT_TRUE(IsWindowEnabled(item));
  ShowDlgItem(parent, 7, false);
  EXPECT_EQ(GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE, 0);
  ShowDlgItem(parent, 7, true);
  EXPECT_NE(GetWindowLongA(item, GWL_STYLE) & WS_VISIBLE, 0);
  // Missing window or item: nothing happens.
  EnableDlgItem(nullptr, 7, false);
  ShowDlgItem(parent, 8, false);
  EXPECT_TRUE(IsWindowEnabled(item));
  DestroyWindow(parent);
}

}  // namespace

namespace {

TEST(GdiPainter, HugeMarkersDoNotHangOrCrash) {
  Canvas canvas(96, 96, kBack);
  Ui::Drawing::VGdiPainter painter(canvas.Dc());
  painter.SelectPen(kPen, PS_SOLID);
  const DWORD start = GetTickCount();
  // Line width 9 multiplies the size by 4, so INT32_MAX gives a unit near 2^33, and adding it to a
  // position at the limit goes further still. The loops make 256 calls, which also have to finish
  // within the time limit.
  for (int32_t size : {INT32_MAX, INT32_MIN, 1 << 20, 3})
    for (int32_t pos : {48, 60000, INT32_MAX, INT32_MIN})
      for (int32_t shape = 0; shape <= 15; ++shape) painter.DrawMarker(pos, pos, 9, size, kFill, shape);
  EXPECT_LT(GetTickCount() - start, 3000u);
  // Still drawing afterwards.
  painter.DrawMarker(48, 48, 2, 4, kFill, 3);
  // The centre alone is checked, because the size 3 markers drawn at the same place in the loop
  // may have left their own pixels around it.
  EXPECT_EQ(canvas.At(48, 48), kFill);
}

}  // namespace
