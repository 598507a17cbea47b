// The control embedded in a real container with a test back-end: the view
// reports of the map window (scale reports to the host's graphic objects,
// the reported view), the host's visible rectangle and overlapping windows,
// the overlay's life with its map window, the painting road, the size
// handler's overlay steps and ITelmiraActiveX8.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlLayout.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/EmbeddedControl.h"
#include "tests/support/VariantLines.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/OleTypes.h"

// Drives an embedded control through its own calls, its COM interface and window sizing, then
// reads the effects from the scales the fake host recorded, the rectangles the overlay holder
// keeps and the counters of a substitute map window. ViewTest registers that substitute for the
// bitmap map type before the control starts, so CreateMapWindow builds a ViewMapWnd. A test that
// looks at the overlay calls CreateMap first, because the overlay comes and goes with the map
// window. ViewTestAccess sets control members directly where a test needs a state at once.
// TearDown checks that no map or overlay window outlived the control.
class ViewTestAccess {
 public:
  static void SetMapType(CNavrelCtrl* ctrl, Maps::Map type) { ctrl->m_mapType = type; }
  static void SetBrisen(CNavrelCtrl* ctrl, bool on) { ctrl->m_isBrisen = on; }
  static void SetDisplayInfo(CNavrelCtrl* ctrl, bool on) { ctrl->m_displayInfo = on; }
  static void DestroyChildWindows(CNavrelCtrl* ctrl) { ctrl->DestroyChildWindows(); }
};

namespace {

// A back-end whose map picture is its whole window; it counts what the
// control asks of it.
class ViewMapWnd : public StubMapWnd {
 public:
  ViewMapWnd(IMapWndOwner* owner, const CString& directory) : StubMapWnd(owner, directory) {
    ++live;
  }
  ~ViewMapWnd() override { --live; }

  // Gives the same rectangle as MapScreenRect in the fixture. The placement tests compare the
  // overlay with that one, so the two have to stay equal.
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
  void UpdateObjectPositions() override { ++positionUpdates; }
  // Only a call without an object counts as a redraw; a call for a single object goes by
  // uncounted.
  void DrawObjects(VGPSObject* object) override {
    if (!object) ++objectRedraws;
  }

  int positionUpdates = 0;
  int objectRedraws = 0;
  // Shared by all instances, because the maker is a plain function and the control replaces its
  // map window on its own. A value of 1 after a second CreateMapWindow therefore shows that the
  // first window was deleted.
  static int live;
};
int ViewMapWnd::live = 0;

// Must keep the signature of Maps::MapWndMaker, since SetUp registers its address. The new window
// is left to the control, and the live counter tells whether it was deleted.
VMapWnd* MakeViewMap(IMapWndOwner* owner, const CString& directory) {
  return new ViewMapWnd(owner, directory);
}

RECT WindowRect(HWND wnd) {
  // Zeroed first, so a handle without a window yields an empty rectangle instead of stack
  // contents.
  RECT rc{0, 0, 0, 0};
  ::GetWindowRect(wnd, &rc);
  return rc;
}

int ClientWidth(HWND wnd) {
  RECT rc{0, 0, 0, 0};
  ::GetClientRect(wnd, &rc);
  return rc.right - rc.left;
}

bool SameRect(const RECT& a, const RECT& b) { return ::EqualRect(&a, &b) != FALSE; }

std::string Describe(const RECT& rc) {
  return "(" + std::to_string(rc.left) + ", " + std::to_string(rc.top) + ", " +
         std::to_string(rc.right) + ", " + std::to_string(rc.bottom) + ")";
}

// Overlay windows of this thread (the window name the overlay carries).
int CountOverlayWindows() {
  // The callback captures nothing, as it must convert to a plain function pointer, so the counter
  // travels through the LPARAM. Child windows are not enumerated; the overlay is found because it
  // is a top-level window.
  int count = 0;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND wnd, LPARAM p) -> BOOL {
        char name[32] = {};
        ::GetWindowTextA(wnd, name, sizeof name);
        if (std::string(name) == "GpsLayeredWnd") ++*reinterpret_cast<int*>(p);
        // TRUE keeps the enumeration going after a hit, so a second overlay left behind is counted
        // too.
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

class ViewTest : public TestSupport::EmbeddedControlTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, so that no map window can be made by the regular maker once
    // the control runs. The previous maker is kept for TearDown, because the registration outlasts
    // this test.
    saved = Maps::SetMapWndMaker(Maps::Bitmap, &MakeViewMap);
    ViewMapWnd::live = 0;
    // A fatal assertion only leaves the function it stands in. Without this wrapper a failed
    // embedding would go on to Query with no control behind it.
    ASSERT_NO_FATAL_FAILURE(EmbeddedControlTest::SetUp());
    telmira8 = Query<ITelmiraActiveX8>();
    ASSERT_NE(telmira8, nullptr);
  }
  // The signal that the GPS object test names in its line GPS_x=Lon.
  void PrepareHost(Host::FakeHost& fake) override { fake.AddSignal(Host::FakeSignal("Lon")); }
  // The order matters: the extra interface reference goes before the base class takes the control
  // down, the leak checks follow when nothing should be left, and the regular maker returns last.
  void TearDown() override {
    // Destroyed here and not in the test, so that a failed assertion there cannot leave the window
    // on the screen for later tests.
    if (cover) ::DestroyWindow(cover);
    if (telmira8) telmira8->Release();
    EmbeddedControlTest::TearDown();
    EXPECT_EQ(ViewMapWnd::live, 0) << "a map window outlived the control";
    EXPECT_EQ(CountOverlayWindows(), 0) << "an overlay window outlived the control";
    Maps::SetMapWndMaker(Maps::Bitmap, saved);
  }

  // A map window with its overlay, the whole control reported visible.
  void CreateMap() {
    // Selects the map type whose maker SetUp replaced; any other type would not yield a ViewMapWnd
    // and would break the cast in Map.
    ViewTestAccess::SetMapType(ctrl, Maps::Bitmap);
    ASSERT_TRUE(ctrl->CreateMapWindow());
    ASSERT_NE(Map(), nullptr);
    ASSERT_NE(Holder(), nullptr) << "no overlay made";
    const RECT rc = WindowRect(ctrl->GetSafeHwnd());
    // SetVisibleRect takes left, top, width and height, not two corners, hence the subtractions.
    ctrl->SetVisibleRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  }
  // The unchecked cast holds only for map windows made by MakeViewMap. A missing map window stays
  // null.
  ViewMapWnd* Map() const { return static_cast<ViewMapWnd*>(ctrl->GetMapWindow()); }
  VLayeredWndHolder* Holder() const { return ctrl->GetOverlayHolder(); }
  RECT MapScreenRect() const { return WindowRect(Map()->GetSafeHwnd()); }
  // Puts the overlay somewhere else inside the visible part, so that a
  // later placement shows.
  RECT Aside() const {
    RECT aside = MapScreenRect();
    ::InflateRect(&aside, -10, -10);
    return aside;
  }
  void MoveOverlayAside() {
    const RECT aside = Aside();
    // The false keeps the excluded region, so moving the overlay does not disturb what a test
    // checks afterwards.
    ctrl->SetOverlayRect(&aside, false);
    // Proves that the overlay really left the map rectangle. Otherwise a later check for that
    // rectangle would pass without any new placement.
    ASSERT_TRUE(SameRect(Holder()->GetRect(), aside)) << Describe(Holder()->GetRect());
  }
  // The overlay's excluded region as its bounding box; empty when none.
  RECT ExcludedBox() const {
    RECT box{0, 0, 0, 0};
    HRGN region = Holder()->GetOverlay()->GetExcludedRegion();
    // GetRgnBox reports an empty region as NULLREGION, which is treated like no region at all.
    // Only the bounding box is compared, so the shape inside it does not show.
    if (region && ::GetRgnBox(region, &box) == NULLREGION) box = RECT{0, 0, 0, 0};
    return box;
  }

  Maps::MapWndMaker saved = nullptr;
  // Holds its own reference from Query, which TearDown has to release.
  ITelmiraActiveX8* telmira8 = nullptr;
  HWND cover = nullptr;
};

// ---------------------------------------------------------------------------
// Scale reports

struct Corners {
  // Whole numbers in millionths of a degree: 7000000 is 7 degrees.
  int32_t lon1, lat1, lon2, lat2;
};
// 3-4-5 triangles: corner distances of exactly 5, 5.0025, 5.005 and 5.01
// degrees.
constexpr Corners kNone{0, 0, 0, 0};
// The longitudes differ by 3 degrees and the latitudes by 4, so the distance is the square root of
// 9 + 16, exactly 5.
constexpr Corners kView{7000000, 51000000, 10000000, 47000000};
// Both legs grow by 0.05 %, to 3.0015 and 4.002 degrees, which gives 5.0025 and stays under the
// reporting threshold.
constexpr Corners kView0005{7000000, 51000000, 10001500, 46998000};
// Legs of 3.003 and 4.004 degrees give 5.005. This sits on the threshold itself and pins down that
// the comparison includes it.
constexpr Corners kView001{7000000, 51000000, 10003000, 46996000};
constexpr Corners kView002{7000000, 51000000, 10006000, 46992000};

void Report(CNavrelCtrl* ctrl, const Corners& c) {
  ctrl->SetMapCorners(c.lon1, c.lat1, c.lon2, c.lat2);
}

TEST_F(ViewTest, CornerReportsTellTheHostOfNoticeableScaleChanges) {
  // Without a map window the corners are kept but nobody is told.
  Report(ctrl, kView);
  // Shows that the corners were stored although no map window existed to derive a scale from.
  EXPECT_EQ(ctrl->GetMapSecondCorner(), VGPSPosition(10000000, 47000000));
  EXPECT_TRUE(host->ViewScales().empty());

  CreateMap();
  const int width = ClientWidth(Map()->GetSafeHwnd());
  RECT client{};
  ::GetClientRect(Map()->GetSafeHwnd(), &client);
  // The client rectangle starts at zero, so its bottom is the height. For a client area of 600 x
  // 400 the diagonal would be about 721.11 pixels.
  const double diagonal = std::sqrt(double(width) * width + double(client.bottom) * client.bottom);
  ASSERT_GT(diagonal, 1.0);

  struct Case {
    const char* name;
    Corners before, after;
    bool reported;
    double degrees;  // corner distance of after
  };
  const Case cases[] = {
      {"first view after start", kNone, kView, true, 5.0},
      {"same corners", kView, kView, false, 0},
      {"0.05 % larger", kView, kView0005, false, 0},
      {"exactly 0.1 % larger", kView, kView001, true, 5.005},
      {"0.2 % larger", kView, kView002, true, 5.01},
      {"0.2 % smaller", kView002, kView, true, 5.0},
      {"no view before and none now", kNone, kNone, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report(ctrl, c.before);
    // Counted after the first report, because that one may itself notify the host while it sets up
    // the starting view. Only the effect of the second report is judged.
    const size_t before = host->ViewScales().size();
    Report(ctrl, c.after);
    const std::vector<Host::FakeHost::ViewScale> scales = host->ViewScales();
    // Has to be fatal: the checks below read the last entry, which would belong to an earlier
    // report if none had been added.
    ASSERT_EQ(scales.size(), before + (c.reported ? 1 : 0));
    if (!c.reported) continue;
    const VGPSPosition first(c.after.lon1, c.after.lat1), second(c.after.lon2, c.after.lat2);
    EXPECT_DOUBLE_EQ(scales.back().degreesPerPixel, c.degrees / diagonal);
    EXPECT_DOUBLE_EQ(scales.back().metresPerPixel, second.MetricDistance(first) / diagonal);
    // The host gets the diagonal with its fraction cut off, not rounded, while the two scales
    // above are divided by the full value.
    EXPECT_EQ(scales.back().diagonal, static_cast<LONGLONG>(diagonal));
  }

  // A map window of no size: per pixel means per whole view.
  ::SetWindowPos(Map()->GetSafeHwnd(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  // The last case left no view behind, so this counts as a first view and is reported whatever its
  // size. With a diagonal of 1 in place of 0, the 5 degrees arrive undivided.
  Report(ctrl, kView);
  ASSERT_FALSE(host->ViewScales().empty());
  const Host::FakeHost::ViewScale last = host->ViewScales().back();
  EXPECT_DOUBLE_EQ(last.degreesPerPixel, 5.0);
  EXPECT_DOUBLE_EQ(last.metresPerPixel, VGPSPosition(10000000, 47000000)
                                            .MetricDistance(VGPSPosition(7000000, 51000000)));
  EXPECT_EQ(last.diagonal, 1);
}

// A point counts as missing only when both its coordinates are 0. One zero is a real place on the
// meridian or the equator, which the second row shows for both corners and the centre at once. No
// map window is needed for this.
TEST_F(ViewTest, GeometryNeedsEveryPointAwayFromTheExactOrigin) {
  struct Case {
    const char* name;
    Corners corners;
    int32_t centerLon, centerLat;
    bool has;
  };
  const Case cases[] = {
      {"all reported", kView, 8000000, 49000000, true},
      {"on the meridian and the equator, not at the origin", {0, 1, 1, 0}, 0, 5, true},
      {"centre at the origin", kView, 0, 0, false},
      {"first corner at the origin", {0, 0, 1, 1}, 5, 5, false},
      {"second corner at the origin", {1, 1, 0, 0}, 5, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Report(ctrl, c.corners);
    ctrl->SetMapCenterPoint(c.centerLon, c.centerLat);
    EXPECT_EQ(ctrl->HasMapGeometry(), c.has);
  }
}

// ---------------------------------------------------------------------------
// The overlay's life

TEST_F(ViewTest, TheOverlayLivesWithItsMapWindow) {
  CreateMap();
  VLayeredWndHolder* holder = Holder();
  EXPECT_EQ(holder->GetMapWindow(), ctrl->GetMapWindow());
  EXPECT_EQ(holder->GetControl(), ctrl);
  // Compares addresses: the overlay works on the control's own list and not on a copy, so objects
  // added later are in its reach.
  EXPECT_EQ(holder->GetOverlay()->GetObjectList(), &ctrl->GetGpsObjects());
  EXPECT_EQ(CountOverlayWindows(), 1);

  // A new map window gets a new overlay; the old one is gone.
  ASSERT_TRUE(ctrl->CreateMapWindow());
  ASSERT_NE(Holder(), nullptr);
  EXPECT_EQ(Holder()->GetMapWindow(), ctrl->GetMapWindow());
  // A count and not a comparison of pointers, since a new holder may get the address of the
  // deleted one.
  EXPECT_EQ(CountOverlayWindows(), 1);
  EXPECT_EQ(ViewMapWnd::live, 1);
  // It starts with the visible rectangle the host reported before.
  EXPECT_TRUE(SameRect(Holder()->GetClipRect(), ctrl->GetVisibleRect()));
  // The replacement overlay is already placed although the host reported nothing since, so making
  // a map window has to place it too.
  EXPECT_TRUE(SameRect(Holder()->GetRect(), MapScreenRect())) << Describe(Holder()->GetRect());

  ViewTestAccess::DestroyChildWindows(ctrl);
  EXPECT_EQ(Holder(), nullptr);
  EXPECT_EQ(CountOverlayWindows(), 0);
  EXPECT_EQ(ViewMapWnd::live, 0);
}

TEST_F(ViewTest, PaintingRoadsPlaceAndDrawTheOverlay) {
  CreateMap();
  MoveOverlayAside();
  ctrl->RefreshTracksAndOverlay();
  EXPECT_TRUE(SameRect(Holder()->GetRect(), MapScreenRect())) << Describe(Holder()->GetRect());
  // The holder's rectangle alone would only show the placement; the last painted one shows that
  // the overlay was drawn there as well.
  EXPECT_TRUE(SameRect(Holder()->GetLastPaintedRect(), MapScreenRect()));

  // The same through the control's own paint.
  MoveOverlayAside();
  ::InvalidateRect(ctrl->GetSafeHwnd(), nullptr, FALSE);
  ::UpdateWindow(ctrl->GetSafeHwnd());
  EXPECT_TRUE(SameRect(Holder()->GetRect(), MapScreenRect())) << Describe(Holder()->GetRect());

  // Objects on a foreign picture: positions recomputed unless kept.
  HDC screen = ::GetDC(nullptr);
  // A fresh memory context holds a bitmap of a single pixel, so there is no picture to look at;
  // the back-end's counters carry the result.
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  const RECT target{0, 0, 100, 100};
  struct Case {
    bool keepPositions;
    int updates;
  };
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    // Taken anew for each case, because earlier painting has already raised the counters.
    const int positions = Map()->positionUpdates, redraws = Map()->objectRedraws;
    ctrl->RefreshObjectsOnMap(dc, &target, c.keepPositions);
    EXPECT_EQ(Map()->positionUpdates - positions, c.updates) << c.keepPositions;
    // The same number serves for both counters: with positions kept, the back-end is asked neither
    // to recompute nor to redraw all objects.
    EXPECT_EQ(Map()->objectRedraws - redraws, c.updates) << c.keepPositions;
  }
  ::DeleteDC(dc);
}

// ---------------------------------------------------------------------------
// What the host reports

TEST_F(ViewTest, VisibleRectangleAndOverlappingWalksPlaceTheOverlay) {
  CreateMap();
  const RECT map = MapScreenRect();
  // The host shows all but the map's left 30 pixels.
  ctrl->SetVisibleRect(map.left + 30, map.top, map.right - map.left - 30, map.bottom - map.top);
  EXPECT_TRUE(SameRect(ctrl->GetVisibleRect(),
                       RECT{map.left + 30, map.top, map.right, map.bottom}));
  EXPECT_TRUE(SameRect(Holder()->GetClipRect(), ctrl->GetVisibleRect()));
  // The overlay covers the part of the map window that is also visible, not the whole map.
  EXPECT_TRUE(SameRect(Holder()->GetRect(), RECT{map.left + 30, map.top, map.right, map.bottom}))
      << Describe(Holder()->GetRect());
  EXPECT_FALSE(Holder()->IsHidden());

  // A walk without window only places the overlay.
  ctrl->SetVisibleRect(map.left, map.top, map.right - map.left, map.bottom - map.top);
  MoveOverlayAside();
  // Remembered so that the check below can tell that a walk without a window leaves the cut-out
  // alone.
  const RECT excluded = ExcludedBox();
  ctrl->SetOverlappingWindows(nullptr, 0);
  EXPECT_TRUE(SameRect(Holder()->GetRect(), MapScreenRect())) << Describe(Holder()->GetRect());
  EXPECT_FALSE(Holder()->IsHidden());
  EXPECT_TRUE(SameRect(ExcludedBox(), excluded)) << Describe(ExcludedBox());

  // A walk that meets the control's own window hidden only hides.
  MoveOverlayAside();
  ::ShowWindow(ctrl->GetSafeHwnd(), SW_HIDE);
  ctrl->SetOverlappingWindows(ctrl->GetSafeHwnd(), 0);
  EXPECT_TRUE(Holder()->IsHidden());
  // Hiding a window does not move it, so Aside still yields the rectangle set before the walk. Had
  // the walk gone on to place the overlay, it would lie on the map again.
  EXPECT_TRUE(SameRect(Holder()->GetRect(), Aside())) << "the walk must end there";
  ::ShowWindow(ctrl->GetSafeHwnd(), SW_SHOW);
}

TEST_F(ViewTest, AHostWindowOverTheRightHalfLeavesTheOverlayTransparentThere) {
  CreateMap();
  const RECT control = WindowRect(ctrl->GetSafeHwnd());
  const int middle = (control.left + control.right) / 2;
  const RECT right{middle, control.top, control.right, control.bottom};
  // An unowned popup is a top-level window of its own, as a host's floating window would be, and
  // shares its edges with the right half so that the expected cut-out is exact. Its title keeps it
  // out of CountOverlayWindows.
  cover = ::CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "cover", WS_POPUP | WS_VISIBLE, right.left,
                            right.top, right.right - right.left, right.bottom - right.top,
                            nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(cover, nullptr);
  // count 0 keeps the overlay window; count 1 makes a new one above the
  // host's windows. Either way the overlay itself covers nothing.
  for (ULONG count : {0u, 1u}) {
    SCOPED_TRACE(count);
    ::SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Puts the overlay on the covered half and clears its cut-out, so the walk itself must produce
    // both the region and the placement; nothing can be left from the previous round.
    ctrl->SetOverlayRect(&right, true);
    ASSERT_EQ(telmira8->SetOverlappingWindows(cover, count), S_OK);
    EXPECT_FALSE(Holder()->IsHidden());
    EXPECT_TRUE(SameRect(ExcludedBox(), right)) << Describe(ExcludedBox());
    EXPECT_TRUE(SameRect(Holder()->GetRect(), MapScreenRect()));
    // With count 1 the new overlay window has to replace the old one, not join it.
    EXPECT_EQ(CountOverlayWindows(), 1);
  }

  // Placing the overlay keeps the cut-out unless told to reset it.
  ctrl->SetOverlayRect(&control, false);
  EXPECT_TRUE(SameRect(ExcludedBox(), right));
  ctrl->SetOverlayRect(&control, true);
  EXPECT_TRUE(SameRect(ExcludedBox(), RECT{0, 0, 0, 0})) << Describe(ExcludedBox());
  EXPECT_TRUE(SameRect(Holder()->GetRect(), control));
}

// ---------------------------------------------------------------------------
// Sizes

TEST_F(ViewTest, SizeOfNothingRemembersTheInfoColumn) {
  CreateMap();
  ViewTestAccess::SetDisplayInfo(ctrl, true);
  ctrl->BuildSplitter();
  ASSERT_NE(ctrl->GetSplitter(), nullptr);
  // The user drags the info column to 250.
  auto* splitter = static_cast<CSplitterWnd*>(ctrl->GetSplitter());
  // Sets the wanted width of column 0 to 250 with no minimum; the splitter applies it only in
  // RecalcLayout.
  splitter->SetColumnInfo(0, 250, 0);
  splitter->RecalcLayout();

  const HWND wnd = ctrl->GetSafeHwnd();
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, flags);
  // The width must be stored before the splitter collapses, since a control of no size has no
  // column left to measure.
  EXPECT_EQ(ctrl->GetDisplayInfoWidth(), 250);
  // Back from the collapsed splitter: the remembered column, the rest for the map.
  ::SetWindowPos(wnd, nullptr, 0, 0, 600, 400, flags);
  EXPECT_EQ(ClientWidth(ctrl->GetInfoWindow()->GetSafeHwnd()), 250);
  // Of 600 pixels, 250 go to the info column and 11 to neither pane, which leaves 339 for the map.
  EXPECT_EQ(ClientWidth(Map()->GetSafeHwnd()), 600 - 250 - 11);
}

TEST_F(ViewTest, SizesHideOrUncoverTheOverlay) {
  CreateMap();
  const HWND wnd = ctrl->GetSafeHwnd();
  const UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  // Read once for all cases: the later size changes carry SWP_NOMOVE, so the top left corner stays
  // valid.
  const RECT control = WindowRect(wnd);

  // With the focus elsewhere, exactly the visible part less 16 rows hides.
  struct Case {
    int cx, cy;
    bool hidden;
  };
  // The visible part is 500 x 316, so 500 x 300 is the one size that hides. One row more or one
  // column less already fails the match.
  for (const Case c : {Case{500, 300, true}, Case{500, 301, false}, Case{499, 300, false}}) {
    ::SetWindowPos(wnd, nullptr, 0, 0, 600, 400, flags);
    ctrl->SetVisibleRect(control.left, control.top, 500, 316);
    // The overlay must be showing before each size change, or a case that hides would prove
    // nothing.
    ASSERT_FALSE(Holder()->IsHidden());
    ::SetFocus(nullptr);
    ::SetWindowPos(wnd, nullptr, 0, 0, c.cx, c.cy, flags);
    EXPECT_EQ(Holder()->IsHidden(), c.hidden) << c.cx << " x " << c.cy;
  }
  ::SetWindowPos(wnd, nullptr, 0, 0, 600, 400, flags);
  ctrl->SetVisibleRect(control.left, control.top, 600, 400);

  // In the second host a size of no height hides, any height uncovers.
  ViewTestAccess::SetBrisen(ctrl, true);
  // Starts from an overlay in a known place that is not hidden, so the hiding below comes from the
  // size change.
  MoveOverlayAside();
  ::SetWindowPos(wnd, nullptr, 0, 0, 600, 0, flags);
  EXPECT_TRUE(Holder()->IsHidden());
  ::SetWindowPos(wnd, nullptr, 0, 0, 600, 400, flags);
  EXPECT_FALSE(Holder()->IsHidden());
  // Uncovering leaves no cut-out behind, so the overlay is free over its whole area.
  EXPECT_TRUE(SameRect(ExcludedBox(), RECT{0, 0, 0, 0})) << Describe(ExcludedBox());
}

// ---------------------------------------------------------------------------
// ITelmiraActiveX8

TEST_F(ViewTest, TelmiraActiveX8IsAPartOfTheControl) {
  IUnknown* fromPart = nullptr;
  ASSERT_EQ(telmira8->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromPart)), S_OK);
  // COM identity: asking any interface of an object for IUnknown must give the same pointer, so
  // this part may not answer with one of its own.
  EXPECT_EQ(fromPart, ctrl->GetControllingUnknown());
  fromPart->Release();
  ITelmiraActiveX* main = nullptr;
  ASSERT_EQ(telmira8->QueryInterface(__uuidof(ITelmiraActiveX), reinterpret_cast<void**>(&main)),
            S_OK);
  main->Release();

  // Reports without map window are kept for the next one.
  EXPECT_EQ(telmira8->SetVisibleRect(10, 20, 300, 200), S_OK);
  EXPECT_TRUE(SameRect(ctrl->GetVisibleRect(), RECT{10, 20, 310, 220}));
  // A rectangle reaching past the coordinate range ends at its edge.
  EXPECT_EQ(telmira8->SetVisibleRect(INT_MAX - 5, INT_MIN, 100, -10), S_OK);
  EXPECT_TRUE(SameRect(ctrl->GetVisibleRect(), RECT{INT_MAX - 5, INT_MIN, INT_MAX, INT_MIN}));
  EXPECT_EQ(telmira8->SetOverlappingWindows(nullptr, 3), S_OK);

  EXPECT_EQ(telmira8->SetHostContext(0x123456789ULL), S_OK);
  // The value needs more than 32 bits, so a cut to ULONG on the way would show.
  EXPECT_EQ(ctrl->GetHostData(), 0x123456789ULL);
}

TEST_F(ViewTest, TelmiraActiveX8AddsAndRemovesGpsObjects) {
  VARIANT none;
  VariantInit(&none);
  EXPECT_EQ(telmira8->AddGpsObject(none, 0, nullptr), E_POINTER);

  // A value that is neither 0 nor a likely handle, so that the 0 written by the call can be told
  // from an untouched output.
  ULONG handle = 0xDEADBEEF;
  EXPECT_EQ(telmira8->AddGpsObject(none, 0, &handle), S_OK);
  EXPECT_EQ(handle, 0u) << "no array, no object";
  // The list holds one entry here, although the handle is 0. The later counts build on it: 2 with
  // the car, 1 again without.
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 1);

  VARIANT v = TestSupport::LinesVariant({"DisplayName=Car", "GPS_x=Lon"}, CP_ACP);
  handle = 0xDEADBEEF;
  EXPECT_EQ(telmira8->AddGpsObject(v, 7, &handle), S_OK);
  VariantClear(&v);
  EXPECT_NE(handle, 0u);
  EXPECT_NE(handle, 0xDEADBEEFu);
  ASSERT_EQ(ctrl->GetGpsObjects().GetCount(), 2);
  // New objects are appended, so the tail is the one just added.
  EXPECT_EQ(ctrl->GetGpsObjects().GetTail()->GetHandle(), handle);

  // Removing a handle that is not in the list still answers S_OK, so only the count shows whether
  // anything was removed.
  EXPECT_EQ(telmira8->RemoveGpsObject(handle + 1), S_OK);
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 2) << "an unknown handle changes nothing";
  EXPECT_EQ(telmira8->RemoveGpsObject(handle), S_OK);
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 1);
  EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
}

}  // namespace
