// The info window on a stand-in control: which rows each cursor mode shows
// and where, the scroll height, the button states a rebuild sets, what a
// click or double click on a button does to the object and tells the host,
// hovering and the overlay's highlight, the tooltips by button, the fonts
// per language, printing (also from kept row pictures), help, and the
// analysis while the pane is hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "figra/FigraObject.h"
#include "info/InfoWnd.h"
#include "platform/ole/View.h"
#include "tests/info/fake_info_owner.h"
#include "tests/ui/canvas.h"
#include "ui/UXTheme.h"

namespace {

using InfoTest::FakeInfoOwner;
using InfoTest::ObjectList;
using UiTest::Canvas;

// Canvases are filled with this before a paint, so a pixel still magenta afterwards is one the
// window left alone.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Loading yields no module and every lookup yields null, so nothing from the system's theme
// library is used through this loader and the pictures do not depend on the machine's theme.
const Ui::Theme::VUXTheme::Loader kNoLibrary = {
    [] { return static_cast<HMODULE>(nullptr); }, [](HMODULE, const char*) { return FARPROC(); },
    [](HMODULE) {}, [] { return DWORD{10}; }};

// Right and bottom are exclusive, so the result lies inside a rectangle that is not empty: top 22
// and bottom 44 give 33.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// SetUp makes a parent window, two named objects with alpha as master, and the info window. A test
// then calls Rebuild, which also paints, before it asks for row rectangles or button positions.
// Mouse helpers send messages straight to the window, so everything they cause has happened when
// they return, without a message loop.
class InfoWndTest : public testing::Test {
 protected:
  void SetUp() override {
    // Installed before any window exists, so that the info window never meets the real loader.
    Ui::Theme::VUXTheme::SetLoaderForTesting(&kNoLibrary);
    parent = CreateWindowExA(0, AfxRegisterWndClass(0), "control", WS_POPUP | WS_VISIBLE, 0, 0,
                             300, 600, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    owner.controlWindow = parent;
    alpha = objects.Add(8000000, 50000000, "Alpha");
    bravo = objects.Add(8100000, 50100000, "Bravo");
    // Set directly and not through SetMasterObject, so the change counter starts at 0; the
    // object's own flag therefore has to be set by hand on the next line.
    owner.master = alpha;
    alpha->SetMaster(true);
    Create();
  }
  // Runs even when SetUp stopped at a failed assertion, hence the null checks. The info window
  // goes before its parent: destroying the parent first would destroy the child too, which deletes
  // itself, and wnd would point at freed memory.
  void TearDown() override {
    Destroy();
    if (parent) DestroyWindow(parent);
    Ui::Theme::VUXTheme::SetLoaderForTesting(nullptr);
  }
  void Create() {
    CWnd parentWnd(parent);
    wnd = new VInfoWnd(&owner);
    ASSERT_TRUE(wnd->CreateInfoWindow(&parentWnd, RECT{0, 0, 250, 580}));
    // The wrapper only borrowed the handle. Clearing it keeps the wrapper's destructor from
    // destroying the parent window.
    parentWnd.m_hWnd = nullptr;
  }
  void Destroy() {
    if (wnd) wnd->DestroyWindow();  // the view deletes itself
    // Without this the pointer would dangle. With it Destroy may be called again, as TearDown does
    // after a test that closed its window itself.
    wnd = nullptr;
  }
  // The order matters: rows are made from the list, the mode selects which are shown, and only the
  // paint places them.
  void Rebuild(int mode = 1) {
    wnd->RebuildGpsRows(&objects.list, owner.master);
    wnd->SetMode(mode);
    Paint();
  }
  // A paint through WM_PRINT: the rows get their places.
  void Paint(COLORREF background = kMagenta) {
    // Each paint starts on a new canvas and drops the previous one. A test that compares two
    // pictures must move the first out of the member before it paints again.
    canvas = std::make_unique<Canvas>(250, 580, background);
    wnd->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(canvas->Dc()), PRF_CLIENT);
  }
  // Searches by object pointer at each call, so a rebuild in between does not leave a test holding
  // an old row. Null means the object has no row.
  VGpsInfoObject* RowOf(const VGPSObject* object) const {
    for (int i = 0; i < wnd->GetGpsRowCount(); ++i)
      if (wnd->GetGpsRow(i)->GetObject() == object) return wnd->GetGpsRow(i);
    return nullptr;
  }
  // The centre of a row's button, in client coordinates (not scrolled).
  POINT ButtonAt(const VGPSObject* object, int32_t id) const {
    // Needs a row that has been painted. The scan runs line by line from the row's top left
    // corner, so the first hit is on the button's upper edge, and 8 pixels right and down leads
    // inside: a hit at (40, 3) gives (48, 11). If nothing is hit the test is marked as failed but
    // runs on with (-1, -1).
    VGpsInfoObject* row = RowOf(object);
    for (int y = row->GetRect().top; y < row->GetRect().bottom; ++y)
      for (int x = 0; x < 250; ++x)
        if (row->HitTestButton(POINT{x, y}) == id) return POINT{x + 8, y + 8};
    ADD_FAILURE() << "no button " << id;
    return POINT{-1, -1};
  }
  void Hover(POINT p) { wnd->SendMessage(WM_MOUSEMOVE, 0, At(p)); }
  // The move comes first, as with a real pointer, so the window knows the hovered button before
  // the press arrives.
  void Click(POINT p) {
    Hover(p);
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    wnd->SendMessage(WM_LBUTTONUP, 0, At(p));
  }
  // Windows delivers a double click as down, up, double click, up: the second press arrives as
  // WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN.
  void DoubleClick(POINT p) {
    Click(p);
    wnd->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
    wnd->SendMessage(WM_LBUTTONUP, 0, At(p));
  }
  int ScrollHeight() const { return wnd->GetTotalSize().cy; }

  FakeInfoOwner owner;
  ObjectList objects;
  VGPSObject* alpha = nullptr;
  VGPSObject* bravo = nullptr;
  HWND parent = nullptr;
  // Not owned here: the view deletes itself when its window is destroyed, so only Destroy may end
  // it.
  VInfoWnd* wnd = nullptr;
  std::unique_ptr<Canvas> canvas;
};

// ---------------------------------------------------------------------------
TEST_F(InfoWndTest, EachCursorModeShowsItsRowsInOrderAndScrollsOverThem) {
  EXPECT_EQ(wnd->GetDlgCtrlID(), 1001);
  // The upper style word is WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS and WS_CLIPCHILDREN together,
  // and nothing else: no border and no scroll bars at creation.
  EXPECT_EQ(wnd->GetStyle() & 0xFFFF0000, LONG_PTR{0x56000000});
  Rebuild(0);
  EXPECT_TRUE(wnd->ShownRows().empty()) << "mode 0: no GPS rows, no analysis";
  EXPECT_EQ(ScrollHeight(), 0);
  EXPECT_EQ(wnd->HitTestGpsRow(POINT{10, 10}), nullptr);

  // The marker has a row even though mode 0 shows none, because rows are made for the whole list
  // and the mode only selects among them. In mode 2 its row comes after the named objects although
  // the marker is entry 0 of the list.
  VBaseLegendObject* marker = RowOf(objects.marker);
  struct Case {
    int mode;
    std::vector<VBaseLegendObject*> rows;
  } const cases[] = {
      {1, {RowOf(alpha), RowOf(bravo)}},
      {2, {RowOf(alpha), RowOf(bravo), marker, wnd->GetAnalysisRow()}},
  };
  for (const Case& c : cases) {
    // Only the mode changes here. A rebuild could replace the rows whose pointers the table holds.
    wnd->SetMode(c.mode);
    Paint();
    EXPECT_EQ(wnd->ShownRows(), c.rows) << c.mode;
    // One below the other from the top; the scroll height one pixel more.
    int y = 0;
    for (VBaseLegendObject* row : c.rows) {
      EXPECT_EQ(row->GetRect().top, y) << c.mode;
      y = row->GetRect().bottom;
      // The analysis row is placed like the others but is not a GPS row, so the GPS hit test is
      // not asked for it.
      if (row != wnd->GetAnalysisRow()) {
        EXPECT_EQ(wnd->HitTestGpsRow(Centre(row->GetRect())), row);
      }
    }
    EXPECT_EQ(ScrollHeight(), y + 1) << c.mode;
  }
  // Back in mode 1 the marker's row is not hit where it was drawn.
  const RECT markerRect = marker->GetRect();
  // No paint follows, so the marker's row still has its old rectangle; the hit test has to go by
  // the mode and not by the rectangle alone.
  wnd->SetMode(1);
  EXPECT_EQ(wnd->HitTestGpsRow(Centre(markerRect)), nullptr);
}

TEST_F(InfoWndTest, MinimisedBlocksAreHeadersOnly) {
  alpha->SetInfoViewBlockMinimized(true);
  bravo->SetInfoViewBlockMinimized(true);
  Rebuild(1);
  // Two headers of 22 pixels take 0 to 22 and 22 to 44, and the extra pixel makes a scroll height
  // of 45.
  EXPECT_EQ(ScrollHeight(), 2 * 22 + 1);
  EXPECT_EQ(RowOf(bravo)->GetRect().top, 22);
  EXPECT_EQ(RowOf(bravo)->GetRect().bottom, 44);
}

// The table shows that a bound signal outranks the object's own value: bravo is visible, but its
// button is disabled because "Visible" has a signal, and charlie's track button is disabled for
// the same reason. Switching tracks off for the whole control disables the track button in all
// three rows and leaves the other buttons as they were.
TEST_F(InfoWndTest, ARebuildSetsTheButtonStatesFromTheObjects) {
  bravo->SetSignalHandle("Visible", 7);
  bravo->SetVisible(true);
  bravo->SetShowingName(true);
  bravo->SetInfoViewBlockMinimized(true);
  alpha->SetTrackVisible(true);
  alpha->SetVisible(false);
  // Added after the window was created, so its row comes from the rebuild below.
  VGPSObject* charlie = objects.Add(0, 0, "Charlie");
  charlie->SetSignalHandle("TrackVisible", 8);
  struct Case {
    const VGPSObject* object;
    int32_t master, visible, name, track, minimize;
  } const cases[] = {
      {alpha, kStateOn, kStateOff, kStateOff, kStateOn, kStateOff},
      {bravo, kStateOff, kStateDisabled, kStateOn, kStateOff, kStateOn},
      {charlie, kStateOff, kStateOn, kStateOff, kStateDisabled, kStateOff},
  };
  for (bool tracksShown : {true, false}) {
    owner.tracksShown = tracksShown;
    // Neither a mode nor a paint follows, since the states must be right from the rebuild alone.
    wnd->RebuildGpsRows(&objects.list, owner.master);
    for (const Case& c : cases) {
      VGpsInfoObject* row = RowOf(c.object);
      const char* name = c.object->GetDisplayName();
      EXPECT_EQ(row->GetButtonState(kButtonMaster), c.master) << name;
      EXPECT_EQ(row->GetButtonState(kButtonVisible), c.visible) << name;
      EXPECT_EQ(row->GetButtonState(kButtonNameLabel), c.name) << name;
      EXPECT_EQ(row->GetButtonState(kButtonTrack), tracksShown ? c.track : kStateDisabled) << name;
      EXPECT_EQ(row->GetButtonState(kButtonMinimize), c.minimize) << name;
    }
  }
  // The track command switches the indicators of the unbound rows.
  owner.tracksShown = true;
  wnd->RebuildGpsRows(&objects.list, owner.master);
  wnd->SetMode(1);
  wnd->UpdateTrackIndicators(false);
  EXPECT_EQ(RowOf(alpha)->GetButtonState(kButtonTrack), kStateDisabled);
  wnd->UpdateTrackIndicators(true);
  // Alpha returns to on and bravo to off: disabling the indicators did not touch the objects' own
  // track flags, from which the states are restored.
  EXPECT_EQ(RowOf(alpha)->GetButtonState(kButtonTrack), kStateOn);
  EXPECT_EQ(RowOf(bravo)->GetButtonState(kButtonTrack), kStateOff);
  EXPECT_EQ(RowOf(charlie)->GetButtonState(kButtonTrack), kStateDisabled) << "bound stays off";
  // Rows that no cursor mode shows follow as well, so that they are right
  // once a mode shows them.
  for (bool tracksShown : {false, true}) {
    owner.tracksShown = tracksShown;
    // The indicators are updated while no row is shown, and mode 1 follows without a rebuild, so
    // the state seen below can only come from that update.
    wnd->SetMode(0);
    wnd->UpdateTrackIndicators(tracksShown);
    wnd->SetMode(1);
    EXPECT_EQ(RowOf(alpha)->GetButtonState(kButtonTrack), tracksShown ? kStateOn : kStateDisabled);
  }
}

// ---------------------------------------------------------------------------
struct ButtonCase {
  const char* what;
  int32_t button;
  std::function<void(VGPSObject& alpha, VGPSObject& bravo)> prepare;
  // Checked on the object the click went to (bravo, unless it is alpha's row).
  std::function<bool(const VGPSObject&)> after;
  bool onAlpha;
  int notifications;
};

class InfoWndButtonTest : public InfoWndTest, public testing::WithParamInterface<ButtonCase> {};

// Prepares the objects, makes the rows, clicks once and then judges the object and not its row,
// because a change of master replaces the rows.
TEST_P(InfoWndButtonTest, AClickSwitchesTheFlagAndTellsTheHostOnlyOfAChange) {
  const ButtonCase& c = GetParam();
  c.prepare(*alpha, *bravo);
  // The control rebuilds the rows when it changes the master.
  owner.onMasterChanged = [&] { wnd->RebuildGpsRows(&objects.list, owner.master); };
  Rebuild(1);
  VGPSObject* target = c.onAlpha ? alpha : bravo;
  // Read after Rebuild, so that what setting up the rows caused does not count.
  const int invalidations = owner.controlInvalidations;
  Click(ButtonAt(target, c.button));
  EXPECT_TRUE(c.after(*target)) << c.what;
  EXPECT_EQ(owner.notifications, c.notifications) << c.what;
  if (c.notifications > 0) {
    EXPECT_GT(owner.controlInvalidations, invalidations) << c.what;
  }
}

// Where a flag has an attribute, the cases check both, since the text "0" or "1" must follow the
// flag. The two cases with 0 notifications are a visibility bound to a signal, which a click may
// not override, and the current master's own button, which has nothing to change.
INSTANTIATE_TEST_SUITE_P(
    Buttons, InfoWndButtonTest,
    testing::Values(
        ButtonCase{"visible off", kButtonVisible, [](VGPSObject&, VGPSObject&) {},
                   [](const VGPSObject& o) { return !o.IsVisible() && o.GetAttribute("Visible") == "0"; },
                   false, 1},
        ButtonCase{"visible on", kButtonVisible, [](VGPSObject&, VGPSObject& b) { b.SetVisible(false); },
                   [](const VGPSObject& o) { return o.IsVisible() && o.GetAttribute("Visible") == "1"; },
                   false, 1},
        ButtonCase{"a visibility a signal sets", kButtonVisible,
                   [](VGPSObject&, VGPSObject& b) { b.SetSignalHandle("Visible", 3); },
                   [](const VGPSObject& o) { return o.IsVisible(); }, false, 0},
        ButtonCase{"track on", kButtonTrack, [](VGPSObject&, VGPSObject&) {},
                   [](const VGPSObject& o) {
                     return o.IsTrackVisible() && o.GetAttribute("TrackVisible") == "1";
                   },
                   false, 1},
        ButtonCase{"name label on", kButtonNameLabel, [](VGPSObject&, VGPSObject&) {},
                   [](const VGPSObject& o) { return o.IsShowingName(); }, false, 1},
        ButtonCase{"minimize", kButtonMinimize, [](VGPSObject&, VGPSObject&) {},
                   [](const VGPSObject& o) { return o.IsInfoViewBlockMinimized(); }, false, 1},
        ButtonCase{"another master", kButtonMaster, [](VGPSObject&, VGPSObject&) {},
                   [](const VGPSObject& o) { return o.IsMaster(); }, false, 1},
        ButtonCase{"the master's own master button", kButtonMaster, [](VGPSObject&, VGPSObject&) {},
                   [](const VGPSObject& o) { return o.IsMaster(); }, true, 0}),
    [](const testing::TestParamInfo<ButtonCase>& info) {
      // Test names may hold only letters, digits and underscores, so "the master's own master
      // button" becomes "the_master_s_own_master_button". Two cases must not end up with the same
      // name.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(InfoWndTest, ButtonActionsReachTheMapAndTheTracks) {
  // Hidden first, so the click below shows the object again and the single map refresh belongs to
  // that change.
  bravo->SetVisible(false);
  Rebuild(1);
  Click(ButtonAt(bravo, kButtonVisible));
  EXPECT_EQ(owner.mapRefreshes, 1);
  Click(ButtonAt(bravo, kButtonTrack));
  EXPECT_EQ(owner.redrawnTracks, std::vector<VGPSObject*>{bravo});
  // Minimising changes the scroll height with the row.
  const int height = ScrollHeight();
  // The scroll height must shrink with the click itself, as the test does not paint again before
  // it reads it.
  Click(ButtonAt(bravo, kButtonMinimize));
  EXPECT_LT(ScrollHeight(), height);
  EXPECT_EQ(owner.masterChanges, 0);
}

// A double click on a button counts as two clicks: the first press turns the label on, the second
// turns it off, and the host is told both times. Away from the buttons it opens the signal
// assignment once and changes no object, so the notifications stay at 2.
TEST_F(InfoWndTest, DoubleClicksToggleTwiceOrOpenTheSignalAssignment) {
  Rebuild(1);
  DoubleClick(ButtonAt(bravo, kButtonNameLabel));
  EXPECT_FALSE(bravo->IsShowingName()) << "on and off again";
  EXPECT_EQ(owner.notifications, 2);
  EXPECT_EQ(owner.assignments, 0);
  // Below the rows, and on a row off its buttons.
  DoubleClick(POINT{100, 570});
  EXPECT_EQ(owner.assignments, 1);
  DoubleClick(POINT{200, RowOf(alpha)->GetRect().bottom - 5});
  EXPECT_EQ(owner.assignments, 2);
  EXPECT_EQ(owner.notifications, 2);
}

// The control is invalidated only when the highlighted object changes: entering bravo makes 1,
// moving 2 pixels within the row keeps 1, and leaving to the empty area makes 2.
TEST_F(InfoWndTest, HoverHighlightsTheRowsObjectUntilThePointerLeaves) {
  Rebuild(1);
  const POINT inBravo = Centre(RowOf(bravo)->GetRect());
  Hover(inBravo);
  EXPECT_EQ(owner.highlightedGps, bravo);
  EXPECT_EQ(wnd->GetHoveredGpsRow(), RowOf(bravo));
  EXPECT_EQ(owner.controlInvalidations, 1) << "the overlay shows the highlight";
  Hover(POINT{inBravo.x + 2, inBravo.y});
  EXPECT_EQ(owner.controlInvalidations, 1) << "nothing new to show";
  Hover(POINT{100, 570});
  EXPECT_EQ(owner.highlightedGps, nullptr);
  EXPECT_EQ(wnd->GetHoveredGpsRow(), nullptr);
  EXPECT_EQ(owner.controlInvalidations, 2);
  Hover(ButtonAt(alpha, kButtonVisible));
  EXPECT_EQ(owner.highlightedGps, alpha);
  EXPECT_EQ(RowOf(alpha)->GetButtonState(kButtonVisible), kStateOnHot);
  // Sent directly, so the test does not depend on where the real pointer is. Both the highlight
  // and the button's hot state have to go.
  wnd->SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(owner.highlightedGps, nullptr);
  EXPECT_EQ(RowOf(alpha)->GetButtonState(kButtonVisible), kStateOn);
  // A rebuild forgets the hovered row.
  Hover(inBravo);
  // Bravo's row is hovered again just before, so there is a row to forget; a pointer kept across
  // the rebuild could refer to a row that no longer exists.
  wnd->RebuildGpsRows(&objects.list, owner.master);
  EXPECT_EQ(wnd->GetHoveredGpsRow(), nullptr);
}

// ---------------------------------------------------------------------------
// The tool text the tooltip window holds for tool 1.
std::string ToolText(CToolTipCtrl* tip, HWND wnd) {
  char buffer[2048] = {};
  TTTOOLINFOA info = {};
  // The size without the structure's last field, which tooltip controls accept both before and
  // from version 6 of the common controls.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = wnd;
  info.uId = VInfoWnd::kToolId;
  info.lpszText = buffer;
  tip->SendMessage(TTM_GETTEXTA, sizeof(buffer), reinterpret_cast<LPARAM>(&info));
  return buffer;
}

TEST_F(InfoWndTest, TheTooltipSaysWhatTheHoveredButtonDoes) {
  bravo->SetSignalHandle("Visible", 3);
  bravo->SetSignalHandle("TrackVisible", 4);
  Rebuild(1);
  ASSERT_NE(wnd->GetToolTip(), nullptr);
  struct Case {
    const VGPSObject* object;
    int32_t button;
    bool tracksShown;
    const char* text;
  } const cases[] = {
      {alpha, kButtonMaster, true, "Make this object the master"},
      {alpha, kButtonVisible, true, "Show or hide the object"},
      {bravo, kButtonVisible, true, "Show or hide the object (set by a signal)"},
      {alpha, kButtonNameLabel, true, "Show or hide the name"},
      {alpha, kButtonTrack, true, "Show or hide the track"},
      {bravo, kButtonTrack, true, "Show or hide the track (set by a signal)"},
      {bravo, kButtonTrack, false, "Show or hide the track (tracks are switched off)"},
      {alpha, kButtonMinimize, true, "Collapse or expand the block"},
  };
  for (const Case& c : cases) {
    // Changed without a rebuild, so the text must be worked out from the owner's present state.
    // The two cases on bravo's track button follow each other at the same point, and the text has
    // to change although the hovered button does not.
    owner.tracksShown = c.tracksShown;
    Hover(ButtonAt(c.object, c.button));
    EXPECT_EQ(wnd->GetHoveredButton(), c.button);
    EXPECT_EQ(std::string(wnd->GetToolTipText()), c.text);
    // Checks the window's own copy and the control's, as one could be updated without the other.
    EXPECT_EQ(ToolText(wnd->GetToolTip(), wnd->GetSafeHwnd()), c.text);
  }
  // Off the buttons the row's description, cut at 1024 characters.
  bravo->SetDisplayName(CString('n', 2000));
  Hover(POINT{200, RowOf(bravo)->GetRect().bottom - 5});
  EXPECT_EQ(wnd->GetHoveredButton(), 0);
  EXPECT_EQ(wnd->GetToolTipText().GetLength(), 1024);
  EXPECT_EQ(std::string(wnd->GetToolTipText().Left(9)), "object nn");
  // Nothing under the pointer: empty.
  Hover(POINT{100, 570});
  EXPECT_TRUE(wnd->GetToolTipText().IsEmpty());
  EXPECT_EQ(ToolText(wnd->GetToolTip(), wnd->GetSafeHwnd()), "");
}

// The host kind is switched between Destroy and Create, so that the new window is built for it.
// Hovering must still find the button although there is no tooltip to feed.
TEST_F(InfoWndTest, InTheSecondHostThereIsNoTooltipAndNoMasterButton) {
  Destroy();
  owner.brisen = true;
  Create();
  Rebuild(1);
  EXPECT_EQ(wnd->GetToolTip(), nullptr);
  Hover(ButtonAt(bravo, kButtonVisible));
  EXPECT_EQ(wnd->GetHoveredButton(), kButtonVisible);
  EXPECT_EQ(RowOf(bravo)->GetButtonCount(), 3);
}

TEST_F(InfoWndTest, FontsFollowTheLanguage) {
  struct Case {
    int32_t language;
    // In a LOGFONT a negative height asks for the character height and a positive one for the cell
    // height, so the sign matters as much as the number.
    LONG height;
    BYTE charset;
    const char* face;
  } const cases[] = {{49, -11, ANSI_CHARSET, "MS Shell Dlg"},
                     {1, -11, ANSI_CHARSET, "MS Shell Dlg"},
                     {81, 12, SHIFTJIS_CHARSET, "MS PGothic"}};
  for (const Case& c : cases) {
    // The fonts are checked on a window created after the language was set, so each case needs a
    // new one.
    Destroy();
    owner.language = c.language;
    Create();
    for (HFONT font : {wnd->GetRowResources().normalFont, wnd->GetRowResources().boldFont}) {
      LOGFONTA logFont = {};
      ASSERT_EQ(GetObjectA(font, sizeof(logFont), &logFont), int{sizeof(logFont)});
      EXPECT_EQ(logFont.lfHeight, c.height) << c.language;
      EXPECT_EQ(logFont.lfCharSet, c.charset) << c.language;
      EXPECT_STREQ(logFont.lfFaceName, c.face) << c.language;
    }
    EXPECT_EQ(wnd->GetRowResources().languageCode, c.language);
  }
  // The window of the last case is still open, so the weight is checked on the font for language
  // 81.
  LOGFONTA bold = {};
  GetObjectA(wnd->GetRowResources().boldFont, sizeof(bold), &bold);
  EXPECT_EQ(bold.lfWeight, FW_BOLD);
}

TEST_F(InfoWndTest, PrintingDrawsTheRowsAndTheBackgroundBelowThem) {
  Rebuild(1);
  const int bottom = RowOf(bravo)->GetRect().bottom;
  // The background below the last row, and the header (bitmap 8146) in each row.
  EXPECT_EQ(canvas->At(100, bottom + 10), kWhite);
  EXPECT_EQ(canvas->At(100, 570), kWhite);
  RECT box{};
  ASSERT_TRUE(canvas->BoundsOfOthers(kWhite, box));
  EXPECT_LE(box.top, 2);
  EXPECT_FALSE(canvas->NearbyHas(100, bottom + 10, kMagenta, 5));

  // With the pane off nothing is drawn into the target.
  owner.infoDisplayed = false;
  Paint();
  EXPECT_FALSE(canvas->BoundsOfOthers(kMagenta, box));
  // Nor by a window that has no control.
  auto* lone = static_cast<VInfoWnd*>(VInfoWnd::CreateObject());
  CWnd parentWnd(parent);
  ASSERT_TRUE(lone->CreateInfoWindow(&parentWnd, RECT{0, 0, 100, 100}));
  parentWnd.m_hWnd = nullptr;
  EXPECT_EQ(lone->GetRowResources().languageCode, 1);
  Canvas target(100, 100, kMagenta);
  lone->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(target.Dc()), PRF_CLIENT);
  EXPECT_FALSE(target.BoundsOfOthers(kMagenta, box));
  lone->DestroyWindow();
}

// Paints copy the pictures of rows that did not change: after one object's
// values changed, a print shows what a new window shows, and the printed
// pane shows the new values.
TEST_F(InfoWndTest, APaintWithKeptPicturesShowsWhatANewWindowShows) {
  Rebuild(1);
  // Moved out because the next Paint replaces the member. That second paint changes nothing and
  // must match pixel for pixel.
  const std::unique_ptr<Canvas> before = std::move(canvas);
  Paint();
  EXPECT_EQ(canvas->CountDifferences(*before), 0);
  // Two different reasons for a new picture: bravo's time changes its value texts, while alpha's
  // button state changes only on the row.
  bravo->SetTime(500);
  RowOf(alpha)->SetButtonState(kButtonNameLabel, kStateOn);
  Paint();
  const std::unique_ptr<Canvas> kept = std::move(canvas);
  // Guards the comparison at the end: if the changes were not visible, an outdated picture would
  // pass there as well.
  EXPECT_GT(kept->CountDifferences(*before), 0);

  Destroy();
  Create();
  Rebuild(1);
  // The state was set on the old row and not on the object, so a rebuild does not bring it back
  // and it must be set again before the pictures can match.
  RowOf(alpha)->SetButtonState(kButtonNameLabel, kStateOn);
  Paint();
  EXPECT_EQ(kept->CountDifferences(*canvas), 0);
}

// One row put in or taken out where the list does not fit the rows (a wrong
// index, another object there, more than one change): the rows are made
// anew from the list, never a row left over or one of another object.
TEST_F(InfoWndTest, ARowChangeThatDoesNotFitTheListMakesTheRowsAnew) {
  using Figra::VFigraObject;
  // The rows refer to these objects, which are freed when the test body ends, before TearDown
  // closes the window. The rows are therefore emptied in the last statement.
  std::unique_ptr<VFigraObject> made[3];
  for (int i = 0; i < 3; ++i) {
    made[i].reset(Figra::CreateFigraObject(2, nullptr, nullptr, i + 1, "File.0/Object.0"));
    ASSERT_NE(made[i], nullptr);
  }
  VFigraObject* const a = made[0].get();
  VFigraObject* const b = made[1].get();
  VFigraObject* const c = made[2].get();
  // Each case gives the list as it is after the change, with the index and, for a removal, the
  // object said to have gone. Both cases named "fits" are changes that agree with the list and
  // must give the same kind of result as the others.
  struct Case {
    const char* what;
    bool insert;
    std::vector<VFigraObject*> list;  // after the change
    INT_PTR index;
    VFigraObject* removed;
    bool noRowsBefore = false;  // else the rows of a, b
  } const cases[] = {
      {"inserted beyond the end", true, {a, b, c}, 3, nullptr},
      {"inserted before the start", true, {c, a, b}, -1, nullptr},
      {"two inserted", true, {c, a, b, c}, 0, nullptr},
      {"inserted where another row stands", true, {b, c, a}, 1, nullptr},
      {"fits", true, {a, c, b}, 1, nullptr},
      {"removed another object", false, {a}, 1, a},
      {"removed beyond the end", false, {a}, 2, b},
      {"removed before the start", false, {b}, -1, a},
      {"nothing removed", false, {a, b}, 0, a},
      {"removed from no rows", false, {}, 0, a, true},
      {"fits", false, {b}, 0, a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CArray<VFigraObject*, VFigraObject*> before;
    if (!k.noRowsBefore) {
      before.Add(a);
      before.Add(b);
    }
    wnd->RebuildFigraRows(before);
    CArray<VFigraObject*, VFigraObject*> list;
    for (VFigraObject* object : k.list) list.Add(object);
    if (k.insert) wnd->InsertFigraRow(list, k.index);
    else wnd->RemoveFigraRow(list, k.index, k.removed);
    std::vector<VFigraObject*> rows;
    for (int i = 0; i < wnd->GetFigraRowCount(); ++i) rows.push_back(wnd->GetFigraRow(i)->GetFigraObject());
    // Rows stand in reverse list order, the last object on top: the list a, c, b must give the
    // rows b, c, a.
    EXPECT_EQ(rows, std::vector<VFigraObject*>(k.list.rbegin(), k.list.rend()));
  }
  wnd->RebuildFigraRows(CArray<VFigraObject*, VFigraObject*>());  // before the objects go
}

TEST_F(InfoWndTest, HelpGoesToTheHostsHelpForTheInfoPane) {
  HELPINFO help = {};
  help.cbSize = sizeof(help);
  EXPECT_EQ(wnd->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), 0);
  ASSERT_EQ(owner.help.size(), 1u);
  EXPECT_EQ(owner.help[0].data, 40003u);
  EXPECT_EQ(owner.help[0].command, 1u);
}

// The analysis runs on a thread of its own, so the test waits for counted passes and not for a
// fixed time. Times are in nanoseconds and the result in seconds: 3000000000 less the marker's
// 1000000000 gives 2.0.
TEST_F(InfoWndTest, TheAnalysisRestsWhileThePaneIsHidden) {
  Rebuild(2);
  owner.master = alpha;
  VInfoWndUpdater* updater = wnd->GetUpdater();
  alpha->SetTime(3000000000);
  objects.marker->SetTime(1000000000);
  wnd->RequestRefresh();
  // Polls up to 2000 times, a millisecond or more apart, and returns the count it reached, so a
  // pass that never comes fails the comparison and does not hang the test.
  auto passes = [&](uint32_t n) {
    for (int i = 0; i < 2000 && updater->GetPassCount() < n; ++i) Sleep(1);
    return updater->GetPassCount();
  };
  EXPECT_EQ(passes(1), 1u);
  EXPECT_DOUBLE_EQ(wnd->GetResults().elapsed.load(), 2.0);

  wnd->SetAnalysisSuspended(true);
  // The thread has already ended when the suspending call returns; no wait is needed here.
  EXPECT_TRUE(updater->HasEnded());
  alpha->SetTime(4000000000);
  wnd->RequestRefresh();
  // Gives a pass that should not happen time to show up, since a count read at once would be 1 in
  // either case.
  Sleep(50);
  EXPECT_EQ(updater->GetPassCount(), 1u);

  wnd->SetAnalysisSuspended(false);  // wakes a new thread
  // The second pass comes without another request from the test, and it uses the time set during
  // the pause: 4 less 1 gives 3.0.
  EXPECT_EQ(passes(2), 2u);
  EXPECT_DOUBLE_EQ(wnd->GetResults().elapsed.load(), 3.0);
}

}  // namespace
