// Tests of the anchor layout: record on the designed layout, apply after a
// resize, for window-edge, keep-size, reference-control and centred rows,
// and rows whose control does not exist.
#include <windows.h>
#include <gtest/gtest.h>

#include "framework/AnchorLayout.h"
#include "property_page_testing.h"

namespace {

using PageTesting::ChildRect;

constexpr int kButton = 10001;
constexpr int kStretch = 1;
constexpr int kBoth = 2;
constexpr int kBesideButton = 3;
constexpr int kCentred = 4;
constexpr int kBelowStretch = 5;
constexpr int kMissing = 77;

const VAnchorRow kTable[] = {
    {kButton, -2, -2, -1, -1, 0},
    {kStretch, -1, -1, -1, -2, 0},
    {kBoth, -1, -1, -1, -1, 0},
    // Keeps its size; its right edge keeps its gap to the button's left edge.
    {kBesideButton, -2, -2, kButton, -1, 0},
    {kCentred, -1, -1, -1, -2, kAnchorCentreHorizontally},
    // Its top keeps its gap to the bottom of kStretch.
    {kBelowStretch, -1, kStretch, -1, -2, 0},
    {kMissing, -1, -1, -1, -1, 0},
};

class TestLayout : public VAnchorLayout {
 public:
  explicit TestLayout(HWND window) : m_window(window) {}
  int32_t* GetPlacementStore() override { return m_placement; }
  void DoLayout(bool record) override { RunLayout(record, kTable, sizeof kTable / sizeof kTable[0]); }
  void Start() { StartLayout(); }

 protected:
  HWND GetLayoutWindow() const override { return m_window; }

 private:
  HWND m_window;
  int32_t m_placement[4] = {};
};

struct Child {
  int id;
  RECT rect;
};

const Child kChildren[] = {
    {kButton, {300, 250, 380, 280}},   {kStretch, {10, 10, 300, 30}},
    {kBoth, {10, 40, 390, 200}},       {kBesideButton, {200, 250, 280, 280}},
    {kCentred, {150, 210, 250, 230}},  {kBelowStretch, {10, 35, 100, 38}},
};

TEST(AnchorLayoutTest, GrowingMovesAndStretchesEachRowByItsAnchors) {
  PageTesting::HiddenParent window(400, 300);
  ASSERT_NE(window.hwnd, nullptr);
  for (const Child& c : kChildren) {
    ASSERT_NE(::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, c.rect.left, c.rect.top,
                                c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, window.hwnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, nullptr),
              nullptr);
  }
  TestLayout layout(window.hwnd);
  layout.Start();
  EXPECT_EQ(layout.m_nInitialWidth, 400);
  EXPECT_EQ(layout.m_nInitialHeight, 300);
  // The designed layout stays as it is after record and apply.
  for (const Child& c : kChildren) {
    const RECT r = ChildRect(window.hwnd, c.id);
    EXPECT_TRUE(::EqualRect(&r, &c.rect)) << c.id;
  }
  EXPECT_FALSE(layout.m_mapRects.Contains(kMissing));
  // Margins are stored as left, top, bottom, right.
  const VLayoutRect* m = layout.m_mapMargins.GetAt(kButton);
  EXPECT_EQ(m->left, 80);
  EXPECT_EQ(m->top, 30);
  EXPECT_EQ(m->right, 20);
  EXPECT_EQ(m->bottom, 20);

  ::SetWindowPos(window.hwnd, nullptr, 0, 0, 500, 350, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  layout.DoLayout(false);
  const struct {
    int id;
    RECT expected;
  } cases[] = {
      {kButton, {400, 300, 480, 330}},
      {kStretch, {10, 10, 400, 30}},
      {kBoth, {10, 40, 490, 250}},
      {kBesideButton, {300, 300, 380, 330}},
      // Centred in 500 pixels, keeping its width of 100.
      {kCentred, {200, 210, 300, 230}},
      {kBelowStretch, {10, 35, 200, 38}},
  };
  for (const auto& c : cases) {
    const RECT r = ChildRect(window.hwnd, c.id);
    EXPECT_TRUE(::EqualRect(&r, &c.expected))
        << c.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(AnchorLayoutTest, RectMapKeepsIdsInAscendingOrderAndEmptiesForReuse) {
  VLayoutRectMap map;
  map.GetAt(30)->left = 3;
  map.GetAt(-1);
  map.GetAt(10)->right = 1;
  EXPECT_EQ(map.GetKeys(), (std::vector<int32_t>{-1, 10, 30}));
  EXPECT_EQ(map.GetAt(30)->left, 3);
  EXPECT_TRUE(map.Contains(10));
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0u);
  EXPECT_FALSE(map.Contains(10));
  EXPECT_EQ(map.GetAt(10)->right, 0);
}

}  // namespace
