// The draw-data records and the pure rules of the drawing context: alpha of
// a transparency, pens and fills, text alignment, frame counts, the pick
// colour coding, the selection frame size and the default fonts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "figra/DrawData.h"
#include "figra/FigraDC.h"

namespace {

using Figra::VDCBaseDrawData;
using Figra::VDCBitmapDrawData;
using Figra::VDCTextDrawData;
using Figra::VFigraDC;

// GDI+ is needed by every record; a context keeps it started.
class DrawDataTest : public testing::Test {
 protected:
  VFigraDC dc{nullptr, 49};
};

// The alpha is (100 - percent) * 255 / 100 with the fraction dropped: 1 gives 252.45 and so 252,
// 50 gives 127. Percentages outside 0 to 100 count as the nearer end.
TEST_F(DrawDataTest, TransparencyGivesAlpha) {
  const struct {
    int percent;
    BYTE alpha;
  } cases[] = {{-5, 255}, {0, 255}, {1, 252}, {50, 127}, {99, 2}, {100, 0}, {150, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(Figra::TransparencyToAlpha(c.percent), c.alpha) << c.percent;
    EXPECT_EQ(VDCTextDrawData(false, c.percent, 0, 1, 0, 0).GetAlpha(), c.alpha) << c.percent;
  }
}

// Widths below 1 become 1, and a dash number outside 0 to 4 gives a solid line instead of failing.
TEST_F(DrawDataTest, PenWidthDashStyleAndColour) {
  const struct {
    int width;
    int dash;
    float expectedWidth;
    Gdiplus::DashStyle expectedDash;
  } cases[] = {
      {0, 0, 1.0f, Gdiplus::DashStyleSolid},      {-3, 1, 1.0f, Gdiplus::DashStyleDash},
      {1, 2, 1.0f, Gdiplus::DashStyleDot},        {4, 3, 4.0f, Gdiplus::DashStyleDashDot},
      {5, 4, 5.0f, Gdiplus::DashStyleDashDotDot}, {2, 7, 2.0f, Gdiplus::DashStyleSolid},
      {2, -1, 2.0f, Gdiplus::DashStyleSolid},
  };
  for (const auto& c : cases) {
    VDCBaseDrawData data(false, 50, RGB(0x11, 0x22, 0x33), c.width, c.dash, -1.0);
    EXPECT_FLOAT_EQ(data.GetPen().GetWidth(), c.expectedWidth) << c.width;
    EXPECT_EQ(data.GetPen().GetDashStyle(), c.expectedDash) << c.dash;
    EXPECT_EQ(data.GetPen().GetLineJoin(), Gdiplus::LineJoinRound);
    Gdiplus::Color colour;
    data.GetPen().GetColor(&colour);
    // Alpha 127 (0x7F) from 50 percent. A COLORREF keeps red in its lowest byte and ARGB keeps
    // blue there, so the channels must be swapped on the way.
    EXPECT_EQ(colour.GetValue(), 0x7F112233u);
  }
}

// Only -1.0 means no fill; other negative values are still colours. A fraction is dropped, so
// adding 0.9 changes nothing, and a value that is not a number gives black.
TEST_F(DrawDataTest, FillColourRule) {
  const struct {
    double fill;
    bool hasFill;
    Gdiplus::ARGB argb;
  } cases[] = {
      {-1.0, false, 0},
      {1.0, true, 0xFF000000u},                   // 1.0 stands for black
      {static_cast<double>(RGB(0, 0, 0xFF)), true, 0xFF0000FFu},
      {static_cast<double>(RGB(0x10, 0x20, 0x30)) + 0.9, true, 0xFF102030u},
      {std::nan(""), true, 0xFF000000u},
      {-2.0, true, 0xFFFEFFFFu},  // 0xFFFFFFFE as a COLORREF: red 0xFE
  };
  for (const auto& c : cases) {
    VDCBaseDrawData data(false, 0, 0, 1, 0, c.fill);
    EXPECT_EQ(data.HasFill(), c.hasFill) << c.fill;
    if (!c.hasFill) continue;
    Gdiplus::Color colour;
    data.GetFillBrush().GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), c.argb) << c.fill;
  }
}

// The width is the larger of the minimum and the pen's own 3 plus the extra: (5, 2) gives max(5,
// 5) = 5, and (0, -1) gives max(0, 2) = 2. The clone keeps the dash style.
TEST_F(DrawDataTest, ClonePenWidthsAndColour) {
  VDCBaseDrawData data(false, 100, RGB(0xFF, 0, 0), 3, 1, -1.0);
  const struct {
    int minimum;
    int extra;
    float width;
  } cases[] = {{5, 0, 5.0f}, {5, 2, 5.0f}, {3, 2, 5.0f}, {0, 2, 5.0f}, {0, -1, 2.0f}, {1, 0, 3.0f}};
  for (const auto& c : cases) {
    auto pen = data.ClonePen(c.minimum, c.extra);
    ASSERT_NE(pen, nullptr);
    EXPECT_FLOAT_EQ(pen->GetWidth(), c.width) << c.minimum << "," << c.extra;
    EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDash);
  }
  // The clones are pens of their own; the record's pen keeps its width.
  EXPECT_FLOAT_EQ(data.GetPen().GetWidth(), 3.0f);

  // Colour 1 stands for black here as in the fill rule; taken as a plain COLORREF it would be
  // 0x00010000, a faint red.
  const struct {
    uint32_t colour;
    Gdiplus::ARGB argb;
  } colours[] = {{1, 0x00000000u}, {RGB(0, 0xFF, 0), 0x0000FF00u}, {RGB(1, 2, 3), 0x00010203u}};
  for (const auto& c : colours) {
    auto pen = data.ClonePenWithColor(c.colour);
    ASSERT_NE(pen, nullptr);
    Gdiplus::Color colour;
    pen->GetColor(&colour);
    EXPECT_EQ(colour.GetValue(), c.argb) << c.colour;  // alpha 0 from transparency 100
  }
}

// The flags are combined as in GDI's SetTextAlign, where centre (6) and baseline (24) are two bits
// each. Half of such a pair must not count: 4 stays left-aligned and 16 is neither centred nor
// above. 30 is 24 + 6, centred both ways.
TEST_F(DrawDataTest, TextAlignmentFlags) {
  const struct {
    uint32_t flags;
    Gdiplus::StringAlignment horizontal;
    bool centredVertically;
    bool above;
  } cases[] = {
      {0, Gdiplus::StringAlignmentNear, false, false},
      {2, Gdiplus::StringAlignmentFar, false, false},
      {4, Gdiplus::StringAlignmentNear, false, false},
      {6, Gdiplus::StringAlignmentCenter, false, false},
      {8, Gdiplus::StringAlignmentNear, false, true},
      {16, Gdiplus::StringAlignmentNear, false, false},
      {24, Gdiplus::StringAlignmentNear, true, false},
      {30, Gdiplus::StringAlignmentCenter, true, false},
      {10, Gdiplus::StringAlignmentFar, false, true},
  };
  for (const auto& c : cases) {
    VDCTextDrawData data(false, 0, c.flags, 1, 0, 0);
    EXPECT_EQ(data.GetStringFormat().GetAlignment(), c.horizontal) << c.flags;
    EXPECT_EQ(data.IsCentredVertically(), c.centredVertically) << c.flags;
    EXPECT_EQ(data.IsAbove(), c.above) << c.flags;
  }
  EXPECT_TRUE(VDCTextDrawData(false, 0, 0, OPAQUE, 0, 0).IsOpaque());
  EXPECT_FALSE(VDCTextDrawData(false, 0, 0, TRANSPARENT, 0, 0).IsOpaque());
  EXPECT_FALSE(VDCTextDrawData(false, 0, 0, 3, 0, 0).IsOpaque());
}

// Counts of zero or less are stored as 1, so there is at least one frame to show.
TEST_F(DrawDataTest, BitmapFrameCountIsAtLeastOne) {
  const struct {
    int count;
    int stored;
  } cases[] = {{-2, 1}, {0, 1}, {1, 1}, {3, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(VDCBitmapDrawData(true, 0, nullptr, 0, 2, c.count).GetFrameCount(), c.stored);
  }
}

// The colour is index + 1 written in base 255, blue as the lowest digit: 254 gives 255, which is
// green 1 and blue 0. The last index is 255 * 255 * 255 - 2 = 16581373; beyond it, and below 0,
// the colour is black. INT_MAX is here because adding 1 to it would overflow.
TEST(PickColour, IndexToColourAndBack) {
  const struct {
    int index;
    COLORREF colour;
  } cases[] = {
      {0, RGB(0, 0, 1)},           {253, RGB(0, 0, 254)},         {254, RGB(0, 1, 0)},
      {65024, RGB(1, 0, 0)},       {16581373, RGB(254, 254, 254)}, {16581374, RGB(0, 0, 0)},
      {16581375, RGB(0, 0, 0)},    {0xFD0300, RGB(0, 0, 0)},      {INT_MAX, RGB(0, 0, 0)},
      {-1, RGB(0, 0, 0)},          {INT_MIN, RGB(0, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VFigraDC::IndexToPickColor(c.index), c.colour) << c.index;
    // Black means no object, so it decodes to -1 whatever index it came from.
    const int back = c.colour == RGB(0, 0, 0) ? -1 : c.index;
    EXPECT_EQ(VFigraDC::PickColorToIndex(c.colour), back) << c.index;
  }
  // A colour that no index produces decodes beyond every index.
  EXPECT_EQ(VFigraDC::PickColorToIndex(RGB(255, 255, 255)), 16646654);
}

// A new context has no pick index and so no pen. The cases switch between valid and invalid
// indices to show that an old pen does not outlive its index.
TEST(PickColour, BlackHasNoPenOrBrush) {
  VFigraDC dc(nullptr, 49);
  EXPECT_EQ(dc.GetPickColor(), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPickPen(), nullptr);
  const struct {
    int index;
    bool hasPen;
  } cases[] = {{5, true}, {-1, false}, {16581373, true}, {16581374, false}, {0, true}};
  for (const auto& c : cases) {
    dc.SetPickIndex(c.index);
    EXPECT_EQ(dc.GetPickPen() != nullptr, c.hasPen) << c.index;
    EXPECT_EQ(dc.GetPickBrush() != nullptr, c.hasPen) << c.index;
    EXPECT_EQ(dc.GetPickColor(), VFigraDC::IndexToPickColor(c.index));
    if (c.hasPen) {
      Gdiplus::Color colour;
      dc.GetPickPen()->GetColor(&colour);
      // The pick colour carries the index, so it must be opaque: blending would turn it into
      // another index.
      EXPECT_EQ(colour.GetAlpha(), 255);
      EXPECT_EQ(colour.ToCOLORREF(), dc.GetPickColor());
    }
  }
}

// The frame adds an eighth of the extent, but at least 8: 100 gives 100 + 12.5, 63 gives 63 + 8,
// and at 64 both rules agree. A negative extent also gets 8, so -20 stays negative at -12.
TEST(SelectionFrame, SizeRule) {
  VFigraDC dc(nullptr, 49);
  const struct {
    double extent;
    double frame;
  } cases[] = {{64, 72}, {16, 24}, {0, 8}, {100, 112.5}, {63, 71}, {-20, -12}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(dc.GetSelectionFrameSize(c.extent), c.frame) << c.extent;
  ASSERT_NE(dc.GetSelectionPen(), nullptr);
  Gdiplus::Color colour;
  dc.GetSelectionPen()->GetColor(&colour);
  EXPECT_EQ(colour.GetValue(), 0xFFFF0000u);
  EXPECT_FLOAT_EQ(dc.GetSelectionPen()->GetWidth(), 3.0f);
}

// The sign of the height matters: Windows takes a positive one as the cell height and a negative
// one as the character height, without the internal leading.
TEST(DefaultFont, ByLanguage) {
  const struct {
    int language;
    LONG height;
    BYTE charSet;
    const char* face;
  } cases[] = {{81, 12, 128, "MS PGothic"}, {49, -12, 0, "MS Shell Dlg"}, {1, -12, 0, "MS Shell Dlg"}};
  for (const auto& c : cases) {
    VFigraDC dc(nullptr, c.language);
    const LOGFONTA& font = dc.GetLogFont();
    EXPECT_EQ(font.lfHeight, c.height);
    EXPECT_EQ(font.lfCharSet, c.charSet);
    EXPECT_STREQ(font.lfFaceName, c.face);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfQuality, 3);
    // Joined with OR, so a single set bit in one of the four fields fails the check.
    EXPECT_EQ(font.lfWidth | font.lfEscapement | font.lfItalic | font.lfUnderline, 0);
    EXPECT_EQ(dc.GetLanguageCode(), c.language);
  }
}

}  // namespace
