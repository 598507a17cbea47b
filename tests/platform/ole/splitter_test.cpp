// Tests of CSplitterWnd in a frame, as the control uses it: a 1 x 2 static
// splitter whose panes follow the column info and the frame's size, a bar
// dragged with mouse messages (StopTracking once, widths changed, minimums
// respected, too-narrow panes hidden), cancelled drags, pane ids, argument
// errors, and views deleting themselves in every destruction order.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ole/FrameWnd.h"
#include "platform/ole/SplitterWnd.h"
#include "platform/ole/View.h"

namespace {

int g_liveViews = 0;

class CPaneView : public CView {
 public:
  CPaneView() { ++g_liveViews; }
  ~CPaneView() override { --g_liveViews; }
  void OnDraw(HDC) override {}
};

class CRefusingView : public CPaneView {
 public:
  int OnCreate(LPCREATESTRUCT) override { return -1; }
};

// Records every StopTracking call with its argument.
class CRecordingSplitter : public CSplitterWnd {
 public:
  void StopTracking(BOOL bAccept) override {
    calls.push_back(bAccept);
    CSplitterWnd::StopTracking(bAccept);
  }
  std::vector<BOOL> calls;
};

// Border 2 on each side and a gap of 7 between the two panes.
constexpr int kOuter = 2 * 2 + 7;

class SplitterTest : public testing::Test {
 protected:
  void SetUp() override {
    g_liveViews = 0;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 600, 400,
                                nullptr, nullptr));
    frame = new CFrameWnd;
    const RECT rect = {0, 0, 600, 400};
    ASSERT_TRUE(frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &parent));
    ASSERT_TRUE(splitter.CreateStatic(frame, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST));
    // Left a view (deletes itself), right a plain window that the test owns.
    ASSERT_TRUE(splitter.CreateView(0, 0, [] { return static_cast<CWnd*>(new CPaneView); },
                                    CSize(210, 400)));
    ASSERT_TRUE(splitter.CreateView(0, 1, [this] { return rightPane = new CWnd; },
                                    CSize(379, 400)));
    frame->RecalcLayout();
  }
  void TearDown() override {
    parent.DestroyWindow();
    delete rightPane;
    EXPECT_EQ(0, g_liveViews);
  }

  void Columns(int& w0, int& w1) const {
    int min = 0;
    w0 = w1 = -100;
    splitter.GetColumnInfo(0, w0, min);
    splitter.GetColumnInfo(1, w1, min);
  }
  RECT PaneRect(int col) const {
    RECT rc = {};
    const HWND pane = splitter.GetPane(0, col)->GetSafeHwnd();
    GetWindowRect(pane, &rc);
    MapWindowPoints(nullptr, splitter.GetSafeHwnd(), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }
  bool PaneShown(int col) const {
    return (splitter.GetPane(0, col)->GetStyle() & WS_VISIBLE) != 0;
  }
  // Presses on the bar at x, moves to x + dx and releases.
  void Drag(int x, int dx) {
    splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 100));
    splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + dx, 100));
    splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x + dx, 100));
  }
  int BarX() const {
    int w0, w1;
    Columns(w0, w1);
    return 2 + w0 + 3;
  }

  CWnd parent;
  CFrameWnd* frame = nullptr;  // deletes itself
  CRecordingSplitter splitter;
  CWnd* rightPane = nullptr;
};

TEST_F(SplitterTest, PanesFollowTheColumnInfo) {
  int w0, w1;
  Columns(w0, w1);
  EXPECT_EQ(210, w0);
  EXPECT_EQ(600 - 210 - kOuter, w1);
  const RECT left = PaneRect(0), right = PaneRect(1);
  EXPECT_EQ(2, left.left);
  EXPECT_EQ(212, left.right);
  EXPECT_EQ(2, left.top);
  EXPECT_EQ(398, left.bottom);
  EXPECT_EQ(219, right.left);
  EXPECT_EQ(598, right.right);
  EXPECT_EQ(splitter.IdFromRowCol(0, 1), GetDlgCtrlID(splitter.GetPane(0, 1)->GetSafeHwnd()));
  EXPECT_EQ(rightPane, splitter.GetPane(0, 1));
  EXPECT_EQ(AFX_IDW_PANE_FIRST + 16 + 2, splitter.IdFromRowCol(1, 2));

  struct Case {
    int ideal0, min0, min1;
    int cur0, cur1;
    bool shown0, shown1;
  };
  const int space = 600 - kOuter;
  const Case cases[] = {
      {210, 0, 0, 210, space - 210, true, true},
      {900, 0, 0, space, 0, true, true},         // too wide: the right one gets 0
      {-5, 0, 0, 0, space, true, true},
      {30, 50, 0, 0, space, false, true},        // below its minimum: hidden
      {550, 0, 80, space, 0, true, false},       // right below its minimum: hidden
      {210, 50, 80, 210, space - 210, true, true},  // both shown again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ideal " << c.ideal0 << " mins " << c.min0 << "/" << c.min1);
    splitter.SetColumnInfo(0, c.ideal0, c.min0);
    splitter.SetColumnInfo(1, 0, c.min1);
    splitter.RecalcLayout();
    Columns(w0, w1);
    EXPECT_EQ(c.cur0, w0);
    EXPECT_EQ(c.cur1, w1);
    EXPECT_EQ(c.shown0, PaneShown(0));
    EXPECT_EQ(c.shown1, PaneShown(1));
  }
}

TEST_F(SplitterTest, CurrentWidthUnknownBeforeTheFirstLayout) {
  CSplitterWnd fresh;
  ASSERT_TRUE(fresh.CreateStatic(&parent, 1, 2, WS_CHILD, AFX_IDW_PANE_FIRST + 1));
  int cur = 0, min = 7;
  fresh.GetColumnInfo(0, cur, min);
  EXPECT_EQ(-1, cur);
  EXPECT_EQ(0, min);
  // A column that does not exist leaves the outputs alone.
  cur = 123;
  fresh.GetColumnInfo(2, cur, min);
  EXPECT_EQ(123, cur);
}

TEST_F(SplitterTest, FrameResizeLaysThePanesOutAgain) {
  frame->MoveWindow(0, 0, 800, 300);
  RECT rc;
  splitter.GetWindowRect(&rc);
  EXPECT_EQ(800, rc.right - rc.left);
  EXPECT_EQ(300, rc.bottom - rc.top);
  int w0, w1;
  Columns(w0, w1);
  EXPECT_EQ(210, w0);
  EXPECT_EQ(800 - 210 - kOuter, w1);
  EXPECT_EQ(296, PaneRect(1).bottom - PaneRect(1).top);
  // Narrower than the left column: the right one is left with nothing.
  frame->MoveWindow(0, 0, 150, 300);
  Columns(w0, w1);
  EXPECT_EQ(150 - kOuter, w0);
  EXPECT_EQ(0, w1);
}

TEST_F(SplitterTest, DraggingTheBarResizesBothColumnsAndReportsOnce) {
  EXPECT_EQ(CSplitterWnd::kColumnBarFirst, splitter.HitTest(CPoint(BarX(), 50)));
  EXPECT_EQ(CSplitterWnd::kNoHit, splitter.HitTest(CPoint(100, 50)));
  Drag(BarX(), 50);
  ASSERT_EQ(1u, splitter.calls.size());
  EXPECT_TRUE(splitter.calls[0]);
  EXPECT_FALSE(splitter.IsTracking());
  EXPECT_NE(splitter.GetSafeHwnd(), GetCapture());
  int w0, w1;
  Columns(w0, w1);
  EXPECT_EQ(260, w0);
  EXPECT_EQ(600 - 260 - kOuter, w1);
  EXPECT_EQ(262, PaneRect(0).right);
  EXPECT_EQ(269, PaneRect(1).left);

  // Far beyond the window: the left column takes all there is.
  Drag(BarX(), 5000);
  Columns(w0, w1);
  EXPECT_EQ(600 - kOuter, w0);
  EXPECT_EQ(0, w1);
  EXPECT_EQ(2u, splitter.calls.size());

  // A button-up without a drag, or a press beside the bar, is no resize.
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(BarX(), 100));
  Drag(50, 30);
  EXPECT_EQ(2u, splitter.calls.size());
  Columns(w0, w1);
  EXPECT_EQ(600 - kOuter, w0);
}

TEST_F(SplitterTest, CancelledDragsKeepTheWidths) {
  // Escape while dragging.
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(BarX(), 100));
  EXPECT_TRUE(splitter.IsTracking());
  EXPECT_EQ(splitter.GetSafeHwnd(), GetCapture());
  splitter.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(BarX() + 80, 100));
  splitter.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  splitter.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(BarX() + 80, 100));
  // Losing the capture to another window.
  splitter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(BarX(), 100));
  SetCapture(parent.GetSafeHwnd());
  ReleaseCapture();
  EXPECT_FALSE(splitter.IsTracking());
  splitter.SendMessage(WM_CANCELMODE);
  EXPECT_EQ((std::vector<BOOL>{FALSE, FALSE}), splitter.calls);
  int w0, w1;
  Columns(w0, w1);
  EXPECT_EQ(210, w0);
}

TEST_F(SplitterTest, DragRespectsTheMinimums) {
  splitter.SetColumnInfo(0, 210, 100);
  splitter.SetColumnInfo(1, 0, 150);
  splitter.RecalcLayout();
  int w0, w1;
  // Left narrower than 100: it goes away, the right one takes everything.
  Drag(BarX(), 60 - 210);
  Columns(w0, w1);
  EXPECT_EQ(0, w0);
  EXPECT_EQ(600 - kOuter, w1);
  EXPECT_FALSE(PaneShown(0));
  EXPECT_TRUE(PaneShown(1));
  // Dragged back out to 200, it shows again.
  Drag(BarX(), 200);
  Columns(w0, w1);
  EXPECT_EQ(200, w0);
  EXPECT_TRUE(PaneShown(0));
  // Right narrower than 150: it goes away, the left one takes everything.
  Drag(BarX(), (600 - kOuter - 100) - 200);
  Columns(w0, w1);
  EXPECT_EQ(600 - kOuter, w0);
  EXPECT_EQ(0, w1);
  EXPECT_FALSE(PaneShown(1));
  EXPECT_EQ(3u, splitter.calls.size());
}

TEST_F(SplitterTest, RowsDragLikeColumns) {
  CRecordingSplitter rows;
  ASSERT_TRUE(rows.CreateStatic(&parent, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST + 1));
  ASSERT_TRUE(rows.CreateView<CPaneView>(0, 0, CSize(100, 100)));
  ASSERT_TRUE(rows.CreateView<CPaneView>(1, 0, CSize(100, 100)));
  rows.MoveWindow(0, 0, 300, 311);
  int h0 = 0, h1 = 0, min = 0;
  rows.GetRowInfo(0, h0, min);
  rows.GetRowInfo(1, h1, min);
  EXPECT_EQ(100, h0);
  EXPECT_EQ(311 - kOuter - 100, h1);
  EXPECT_EQ(CSplitterWnd::kRowBarFirst, rows.HitTest(CPoint(10, 2 + 100 + 3)));
  rows.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 105));
  rows.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 145));
  rows.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 145));
  rows.GetRowInfo(0, h0, min);
  EXPECT_EQ(140, h0);
  EXPECT_EQ((std::vector<BOOL>{TRUE}), rows.calls);
}

TEST_F(SplitterTest, BadArgumentsFailWithoutLeaks) {
  CSplitterWnd bad;
  EXPECT_FALSE(bad.CreateStatic(nullptr, 1, 2));
  EXPECT_FALSE(bad.CreateStatic(&parent, 0, 2));
  EXPECT_FALSE(bad.CreateStatic(&parent, 1, 17));
  EXPECT_EQ(nullptr, bad.GetSafeHwnd());
  EXPECT_FALSE(splitter.CreateStatic(frame, 1, 2));  // already created

  const CSplitterWnd::CPaneFactory makeView = [] { return static_cast<CWnd*>(new CPaneView); };
  EXPECT_FALSE(splitter.CreateView(0, 0, makeView, CSize(1, 1)));  // taken
  EXPECT_FALSE(splitter.CreateView(1, 0, makeView, CSize(1, 1)));  // no such row
  EXPECT_FALSE(splitter.CreateView(0, -1, makeView, CSize(1, 1)));
  EXPECT_EQ(1, g_liveViews);
  splitter.DeleteView(0, 0);
  EXPECT_EQ(0, g_liveViews);
  EXPECT_FALSE(splitter.CreateView(0, 0, [] { return static_cast<CWnd*>(nullptr); }, CSize()));
  // A pane whose window is refused is deleted by the splitter.
  EXPECT_FALSE(splitter.CreateView<CRefusingView>(0, 0, CSize(1, 1)));
  EXPECT_EQ(0, g_liveViews);
  EXPECT_EQ(nullptr, splitter.GetPane(0, 0));
  const int before = g_liveViews;
  EXPECT_EQ(nullptr, splitter.GetPane(3, 3));
  EXPECT_FALSE(bad.CreateView(0, 0, makeView, CSize(1, 1)));  // no window
  EXPECT_EQ(before, g_liveViews);
}

TEST_F(SplitterTest, ViewsDeleteThemselvesInEveryOrder) {
  // DeleteView empties the slot; it can be filled again.
  splitter.DeleteView(0, 0);
  EXPECT_EQ(0, g_liveViews);
  EXPECT_EQ(nullptr, splitter.GetPane(0, 0));
  ASSERT_TRUE(splitter.CreateView<CPaneView>(0, 0, CSize(210, 400)));
  EXPECT_EQ(1, g_liveViews);

  // The owner deletes its pane object first, then the frame goes: the view
  // goes with it and the splitter is left without a window.
  delete rightPane;
  rightPane = nullptr;
  EXPECT_EQ(nullptr, splitter.GetPane(0, 1));
  splitter.RecalcLayout();
  frame->DestroyWindow();
  EXPECT_EQ(0, g_liveViews);
  EXPECT_EQ(nullptr, splitter.GetSafeHwnd());
  splitter.RecalcLayout();  // harmless without a window
}

TEST_F(SplitterTest, DeletingTheSplitterWhileDraggingReleasesTheCapture) {
  auto* dragged = new CRecordingSplitter;
  ASSERT_TRUE(dragged->CreateStatic(&parent, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST + 2));
  ASSERT_TRUE(dragged->CreateView<CPaneView>(0, 0, CSize(50, 50)));
  ASSERT_TRUE(dragged->CreateView<CPaneView>(0, 1, CSize(50, 50)));
  dragged->MoveWindow(0, 0, 200, 100);
  dragged->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 + 50 + 3, 50));
  ASSERT_EQ(dragged->GetSafeHwnd(), GetCapture());
  delete dragged;
  EXPECT_EQ(nullptr, GetCapture());
  EXPECT_EQ(1, g_liveViews);  // only the fixture's left view is left
}

}  // namespace
