// Tests of CView, CScrollView and CFrameWnd: views and frames deleting
// themselves with their windows (and not after a failed creation), painting
// through OnPrepareDC and OnDraw, the initial update, scroll sizes, bars,
// clamped positions, bar and wheel scrolling, and the frame's pane layout.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ole/FrameWnd.h"
#include "platform/ole/View.h"

namespace {

void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Live objects of the counting classes below.
int g_liveViews = 0;

class CCountingView : public CScrollView {
 public:
  CCountingView() { ++g_liveViews; }
  ~CCountingView() override { --g_liveViews; }
  void OnDraw(HDC hDC) override {
    ++draws;
    GetViewportOrgEx(hDC, &originAtDraw);
  }
  void OnInitialUpdate() override {
    ++initialUpdates;
    CScrollView::OnInitialUpdate();
  }
  int OnCreate(LPCREATESTRUCT cs) override {
    if (failCreate) return -1;
    return CScrollView::OnCreate(cs);
  }
  int draws = 0;
  int initialUpdates = 0;
  POINT originAtDraw = {-1, -1};
  bool failCreate = false;
};

int g_liveFrames = 0;

class CCountingFrame : public CFrameWnd {
 public:
  CCountingFrame() { ++g_liveFrames; }
  ~CCountingFrame() override { --g_liveFrames; }
};

// A caption-less top-level parent: cheap to create and destroy.
class ViewTest : public testing::Test {
 protected:
  void SetUp() override {
    g_liveViews = 0;
    g_liveFrames = 0;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 400, 300,
                                nullptr, nullptr));
  }
  void TearDown() override {
    parent.DestroyWindow();
    PumpMessages();
    EXPECT_EQ(0, g_liveViews);
    EXPECT_EQ(0, g_liveFrames);
  }
  // A child view with the given client size (no border, so client = window).
  CCountingView* MakeView(int cx, int cy) {
    auto* view = new CCountingView;
    const RECT rect = {0, 0, cx, cy};
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &parent, 1001)) {
      delete view;
      return nullptr;
    }
    return view;
  }
  static CSize ClientSize(HWND hWnd) {
    RECT rc;
    GetClientRect(hWnd, &rc);
    return CSize(rc.right, rc.bottom);
  }
  CWnd parent;
};

TEST_F(ViewTest, ViewDeletesItselfWithItsWindowButNotAfterFailedCreate) {
  CCountingView* view = MakeView(100, 100);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(1, g_liveViews);
  view->DestroyWindow();
  EXPECT_EQ(0, g_liveViews);

  // Destroying the parent takes its child views along.
  ASSERT_NE(nullptr, MakeView(50, 50));
  ASSERT_NE(nullptr, MakeView(60, 60));
  EXPECT_EQ(2, g_liveViews);
  parent.DestroyWindow();
  EXPECT_EQ(0, g_liveViews);
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));

  // Refused in WM_CREATE: the window is gone, the object stays the caller's.
  auto* refused = new CCountingView;
  refused->failCreate = true;
  const RECT rect = {0, 0, 10, 10};
  EXPECT_FALSE(refused->Create(nullptr, "", WS_CHILD, rect, &parent, 1));
  EXPECT_EQ(1, g_liveViews);
  EXPECT_EQ(nullptr, refused->GetSafeHwnd());
  delete refused;
  EXPECT_EQ(0, g_liveViews);
}

TEST_F(ViewTest, PaintGoesThroughPrepareDcAndDraw) {
  // Only a shown window gets painted.
  ShowWindow(parent.GetSafeHwnd(), SW_SHOWNOACTIVATE);
  CCountingView* view = MakeView(200, 100);
  ASSERT_NE(nullptr, view);
  view->SetScrollSizes(MM_TEXT, CSize(0, 500));
  view->ScrollToPosition(CPoint(0, 120));
  view->Invalidate();
  view->UpdateWindow();
  EXPECT_GE(view->draws, 1);
  EXPECT_EQ(0, view->originAtDraw.x);
  EXPECT_EQ(-120, view->originAtDraw.y);
}

TEST_F(ViewTest, FrameSendsInitialUpdateToItsViewsOnly) {
  auto* frame = new CCountingFrame;
  const RECT rect = {0, 0, 300, 200};
  ASSERT_TRUE(frame->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &parent));
  auto* view = new CCountingView;
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, frame, AFX_IDW_PANE_FIRST));
  frame->InitialUpdateFrame();
  EXPECT_EQ(1, view->initialUpdates);
  // The pane window fills the frame's client area after a resize.
  frame->MoveWindow(0, 0, 250, 150);
  RECT rc;
  GetWindowRect(view->GetSafeHwnd(), &rc);
  EXPECT_EQ(250, rc.right - rc.left);
  EXPECT_EQ(150, rc.bottom - rc.top);
  // A click activates the view inside its frame.
  view->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parent.GetSafeHwnd()),
                    MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(view, frame->GetActiveView());
  EXPECT_EQ(frame, view->GetParentFrame());
  // The frame, and with it the view, deletes itself.
  frame->DestroyWindow();
  EXPECT_EQ(0, g_liveFrames);
  EXPECT_EQ(0, g_liveViews);
}

TEST_F(ViewTest, ScrollSizesShowBarsAndDefaultSteps) {
  const LONG cxBar = GetSystemMetrics(SM_CXVSCROLL);
  const LONG cyBar = GetSystemMetrics(SM_CYHSCROLL);
  struct Case {
    SIZE total;
    bool hBar, vBar;
  };
  const Case cases[] = {
      {{0, 0}, false, false},
      {{0, 100}, false, false},   // exactly fits
      {{0, 101}, false, true},
      {{201, 0}, true, false},
      {{190, 150}, true, true},   // the vertical bar leaves too little width
      {{300, 300}, true, true},
  };
  CCountingView* view = MakeView(200, 100);
  ASSERT_NE(nullptr, view);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total.cx << "x" << c.total.cy);
    view->SetScrollSizes(MM_TEXT, c.total);
    const LONG_PTR style = view->GetStyle();
    EXPECT_EQ(c.hBar, (style & WS_HSCROLL) != 0);
    EXPECT_EQ(c.vBar, (style & WS_VSCROLL) != 0);
    const CSize client = ClientSize(view->GetSafeHwnd());
    EXPECT_EQ(200 - (c.vBar ? cxBar : 0), client.cx);
    EXPECT_EQ(100 - (c.hBar ? cyBar : 0), client.cy);
  }
  int mode = 0;
  SIZE total, page, line;
  view->SetScrollSizes(MM_TEXT, CSize(0, 500));
  view->GetDeviceScrollSizes(mode, total, page, line);
  EXPECT_EQ(MM_TEXT, mode);
  EXPECT_EQ(CSize(0, 500), CSize(total));
  EXPECT_EQ(CSize(0, 50), CSize(page));
  EXPECT_EQ(CSize(0, 5), CSize(line));
  view->SetScrollSizes(MM_TEXT, CSize(-5, 30), CSize(0, 0), CSize(0, 7));
  view->GetDeviceScrollSizes(mode, total, page, line);
  EXPECT_EQ(CSize(0, 30), CSize(total));
  EXPECT_EQ(CSize(0, 3), CSize(page));
  EXPECT_EQ(CSize(0, 7), CSize(line));
}

TEST_F(ViewTest, ScrollPositionStaysInRange) {
  CCountingView* view = MakeView(200, 100);
  ASSERT_NE(nullptr, view);
  view->SetScrollSizes(MM_TEXT, CSize(0, 500));  // page 50, line 5
  const HWND hWnd = view->GetSafeHwnd();
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());
  view->ScrollToPosition(CPoint(30, 1000));
  EXPECT_EQ(CPoint(0, 400), view->GetScrollPosition());
  EXPECT_EQ(400, GetScrollPos(hWnd, SB_VERT));

  struct Step {
    UINT code;
    LONG expectedY;
  };
  const Step steps[] = {{SB_LINEUP, 395}, {SB_PAGEUP, 345}, {SB_TOP, 0},     {SB_LINEUP, 0},
                        {SB_LINEDOWN, 5}, {SB_PAGEDOWN, 55}, {SB_BOTTOM, 400}, {SB_PAGEDOWN, 400}};
  for (const Step& s : steps) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, 0), 0);
    EXPECT_EQ(s.expectedY, view->GetScrollPosition().y) << "code " << s.code;
  }

  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  ASSERT_NE(WHEEL_PAGESCROLL, lines);
  const LONG notch = std::min<LONG>(static_cast<LONG>(lines) * 5, 50);
  view->ScrollToPosition(CPoint(0, 100));
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(100 + notch, view->GetScrollPosition().y);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(100, view->GetScrollPosition().y);

  // A taller window and a smaller total pull the position back.
  view->MoveWindow(0, 0, 200, 250);
  EXPECT_EQ(CPoint(0, 100), view->GetScrollPosition());
  view->ScrollToPosition(CPoint(0, 400));
  EXPECT_EQ(CPoint(0, 250), view->GetScrollPosition());
  view->SetScrollSizes(MM_TEXT, CSize(0, 300));
  EXPECT_EQ(CPoint(0, 50), view->GetScrollPosition());
  view->SetScrollSizes(MM_TEXT, CSize(0, 0));
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());
  EXPECT_EQ(0, view->GetStyle() & WS_VSCROLL);
  // Nothing to scroll: bar requests change nothing.
  view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());
}

TEST_F(ViewTest, HorizontalScrolling) {
  CCountingView* view = MakeView(200, 100);
  ASSERT_NE(nullptr, view);
  view->SetScrollSizes(MM_TEXT, CSize(600, 0), CSize(100, 0), CSize(10, 0));
  view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
  EXPECT_EQ(CPoint(110, 0), view->GetScrollPosition());
  view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
  EXPECT_EQ(CPoint(400, 0), view->GetScrollPosition());
  // Without a vertical range the wheel scrolls sideways.
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_LT(view->GetScrollPosition().x, 400);
}

// Sets its scroll height from its own client width in OnSize, as a list
// view whose rows wrap would: bars appearing and going away must settle.
class CWidthDrivenView : public CCountingView {
 public:
  void OnSize(UINT nType, int cx, int cy) override {
    ++sizes;
    SetScrollSizes(MM_TEXT, CSize(0, cx));
    CCountingView::OnSize(nType, cx, cy);
  }
  int sizes = 0;
};

TEST_F(ViewTest, SizesSetFromOnSizeSettle) {
  auto* view = new CWidthDrivenView;
  const RECT rect = {0, 0, 200, 190};
  ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, &parent, 1));
  view->MoveWindow(0, 0, 200, 195);
  EXPECT_LT(view->sizes, 40);
  // A height that clearly needs the bar: it is there and the range fits.
  view->MoveWindow(0, 0, 200, 100);
  EXPECT_NE(0, view->GetStyle() & WS_VSCROLL);
  view->ScrollToPosition(CPoint(0, 1000));
  EXPECT_EQ(view->GetTotalSize().cy - 100, view->GetScrollPosition().y);
}

TEST_F(ViewTest, FailedFrameCreateLeavesTheObjectToTheCaller) {
  auto* frame = new CCountingFrame;
  const RECT rect = {0, 0, 10, 10};
  EXPECT_FALSE(frame->Create("NoSuchWindowClass", "", WS_CHILD, rect, &parent));
  EXPECT_EQ(1, g_liveFrames);
  delete frame;
  EXPECT_EQ(0, g_liveFrames);
}

}  // namespace
