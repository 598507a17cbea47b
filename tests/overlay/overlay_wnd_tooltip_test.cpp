// The overlay's tooltip control: the label comes from the provider and is
// measured in the font the previous description chose; the provider's
// description becomes the tooltip's; creation applies the styled look.
#include <windows.h>

#include <gtest/gtest.h>

#include "overlay/LayeredWndToolTip.h"
#include "ui/CustomMFCToolTipCtrl.h"

namespace {

// Drives the tooltip control through a provider that counts its calls and a subclass that opens up
// label drawing, then compares the returned sizes with text extents measured on the same device
// context. The label tests need no window: a memory context is enough, and parameters and
// description are set straight on the control. The last test creates a real window, because the
// styled parameters appear with Create.
class Provider : public Ui::Controls::ICustomMFCToolTipTextProvider {
 public:
  void GetToolTipText(CString& l, CString& d) override {
    ++calls;
    l = label;
    d = description;
  }
  CString label;
  CString description;
  int calls = 0;
};

class ProbeTip : public Ui::Controls::VCustomMFCToolTipCtrl {
 public:
  using VCustomMFCToolTipCtrl::VCustomMFCToolTipCtrl;
  SIZE DrawLabel(HDC dc, RECT rect, bool calcOnly) { return OnDrawLabel(dc, rect, calcOnly); }
};

// Measures text as a single line, since GetTextExtentPoint32A does not break at line feeds. The
// old font is put back so that later drawing on the shared context does not start with this one.
SIZE Extent(HDC dc, HFONT font, const char* text) {
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
  SelectObject(dc, old);
  return size;
}

class ToolTipLabelTest : public testing::Test {
 protected:
  void SetUp() override { dc = CreateCompatibleDC(nullptr); }
  void TearDown() override { DeleteDC(dc); }
  HDC dc = nullptr;
};

TEST_F(ToolTipLabelTest, NothingWithoutContextOrProvider) {
  Provider provider;
  ProbeTip tip(&provider);
  // The zero call count below shows that a null context returns before the provider is asked.
  const SIZE none = tip.DrawLabel(nullptr, RECT{0, 0, 100, 20}, true);
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  EXPECT_EQ(provider.calls, 0);
  ProbeTip orphan(nullptr);
  const SIZE alone = orphan.DrawLabel(dc, RECT{0, 0, 100, 20}, true);
  EXPECT_EQ(alone.cx, 0);
  EXPECT_EQ(alone.cy, 0);
}

TEST_F(ToolTipLabelTest, FontFollowsTheDescriptionHeldBeforeTheCall) {
  const char* label = "Track of Wide Car";
  const SIZE plain = Extent(dc, CMFCToolTipCtrl::GetToolTipFont(), label);
  const SIZE bold = Extent(dc, CMFCToolTipCtrl::GetBoldToolTipFont(), label);
  // With equal widths the cases below could not tell which font was used.
  ASSERT_NE(plain.cx, bold.cx) << "the bold font must measure differently";

  // Bold takes a held description, bold labels and drawn descriptions together; the three plain
  // cases each take one of these away.
  struct Case {
    const char* name;
    const char* heldDescription;
    BOOL boldLabel;
    BOOL drawDescription;
    bool expectBold;
  } cases[] = {
      {"no description held", "", TRUE, TRUE, false},
      {"description held", "Time: 1", TRUE, TRUE, true},
      {"bold label off", "Time: 1", FALSE, TRUE, false},
      {"descriptions not drawn", "Time: 1", TRUE, FALSE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Provider provider;
    provider.label = label;
    // Differs from the held texts, so the last check proves the replacement. Were the font chosen
    // after the provider's call, the first case would measure bold.
    provider.description = "fresh";
    ProbeTip tip(&provider);
    CMFCToolTipInfo params;
    params.m_bBoldLabel = c.boldLabel;
    params.m_bDrawDescription = c.drawDescription;
    tip.SetParams(&params);
    tip.SetDescription(c.heldDescription);
    const SIZE size = tip.DrawLabel(dc, RECT{0, 0, 300, 40}, true);
    EXPECT_EQ(size.cx, c.expectBold ? bold.cx : plain.cx);
    EXPECT_EQ(provider.calls, 1);
    EXPECT_STREQ(tip.GetDescription().GetString(), "fresh");
  }
}

TEST_F(ToolTipLabelTest, LineFeedLabelsTakeTheRectangleWidthAndSeveralLines) {
  Provider provider;
  provider.label = "Track\nof Car";
  ProbeTip tip(&provider);
  const SIZE one = Extent(dc, CMFCToolTipCtrl::GetToolTipFont(), "Track");
  for (bool calcOnly : {true, false}) {
    // The left edge of 10 tells the width, 310 - 10 = 300, from the right coordinate.
    const SIZE size = tip.DrawLabel(dc, RECT{10, 0, 310, 200}, calcOnly);
    EXPECT_EQ(size.cx, 300) << calcOnly;
    EXPECT_GE(size.cy, 2 * one.cy) << calcOnly;
  }
  // A single line drawn for real takes the rectangle's width; alone it is
  // centred vertically (the height then reaches to the text's bottom), over
  // a description it sits at the top.
  provider.label = "Track of Car";
  provider.description.Empty();
  tip.SetDescription("");
  const SIZE alone = tip.DrawLabel(dc, RECT{0, 0, 250, 40}, false);
  EXPECT_EQ(alone.cx, 250);
  EXPECT_EQ(alone.cy, (40 - one.cy) / 2 + one.cy);
  // Must be set right before the call, which replaces it with the provider's empty description.
  tip.SetDescription("Time: 1");
  const SIZE top = tip.DrawLabel(dc, RECT{0, 0, 250, 40}, false);
  // Only the height is used, so the shorter text does not matter.
  const SIZE boldLine = Extent(dc, CMFCToolTipCtrl::GetBoldToolTipFont(), "Track");
  EXPECT_EQ(top.cx, 250);
  EXPECT_EQ(top.cy, boldLine.cy);
}

TEST(OverlayToolTip, CreationAppliesTheStyledLook) {
  const HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr,
                                     nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  CWnd ownerWnd(owner);
  Provider provider;
  VLayeredWndCustomMFCToolTipCtrl tip(&provider);
  EXPECT_EQ(tip.GetParams().m_clrFill, CLR_DEFAULT);
  ASSERT_TRUE(tip.Create(&ownerWnd, 0));
  const CMFCToolTipInfo& params = tip.GetParams();
  // GetModuleHandleA does not load the library; if it is not in the process, the look goes
  // unchecked.
  if (GetModuleHandleA("uxtheme.dll")) {
    EXPECT_EQ(params.m_clrFill, 0xFFFFFFu);
    EXPECT_EQ(params.m_clrText, GetSysColor(COLOR_GRAYTEXT));
    EXPECT_EQ(params.m_clrBorder, GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(params.m_clrFillGradient, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(params.m_nMaxDescrWidth, 200);
    EXPECT_EQ(params.m_nGradientAngle, -1);
    const BOOL flags[] = {params.m_bBalloonTooltip, params.m_bBoldLabel,      params.m_bDrawIcon,
                          params.m_bDrawDescription, params.m_bRoundedCorners, params.m_bDrawSeparator,
                          params.m_bVislManagerTheme};
    // Matched to flags by position, so both lists and the loop's count must change together.
    const BOOL expected[] = {FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, FALSE};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(flags[i], expected[i]) << "flag " << i;
  }
  tip.DestroyWindow();
  EXPECT_EQ(tip.m_hWnd, nullptr);
  DestroyWindow(owner);
}

}  // namespace
