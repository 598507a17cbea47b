// The command table and the command handlers through the embedded control:
// the text form the host builds its menus from, every handler reached by
// WM_COMMAND and by IOleCommandTarget with its effect on the map window and
// the host, the update rules across the control's states, the cursor-mode
// toggles, fitting, the map-type switches, the view presets, the map chooser
// and the option pages in the page host.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "control/CommandTable.h"
#include "control/TrackOptionsPropPage.h"
#include "embedded_control.h"
#include "framework/PropertyPageWrapper.h"
#include "info/GpsInfoObject.h"
#include "info/InfoWnd.h"
#include "maps/bitmap/OptionDlgTeleAtlas.h"
#include "maps/mappleg/OptionDlgMappleG.h"
#include "maps/mapplex/OptionDlgMappleX.h"
#include "maps/mappoint/OptionDlgMapPoint.h"
#include "maps/online/OptionOnlineOsmPropPage.h"
#include "res/NavrelResource.h"

namespace {

using ControlTesting::EmbeddedControlTest;
using ControlTesting::RecordingMapWnd;
using TestSupport::DialogDriver;

using Row = std::array<const char*, 9>;

// The table as the host receives it, row by row.
const Row kExpectedTable[] = {
    {"40001", "ID_POPUP_MAPS", "65535", "0", "0", "0", "0", "1", "0"},
    {"40027", "ID_POPUP_OPTIONS", "0", "0", "0", "0", "0", "1", "77"},
    {"40029", "ID_POPUP_MAPOPTIONS", "65535", "0", "0", "0", "0", "1", "0"},
    {"40017", "ID_POPUP_CALIBRATION", "65535", "0", "0", "0", "0", "1", "0"},
    {"40018", "ID_POPUP_LOCATIONS", "65535", "0", "0", "0", "0", "1", "76"},
    {"40019", "ID_POPUP_POSITION", "65535", "0", "1", "0", "0", "1", "66"},
    {"40003", "ID_POPUP_DISPLAYINFO", "3", "0", "0", "0", "0", "1", "73"},
    {"40004", "ID_POPUP_TRACK", "2", "0", "0", "0", "0", "1", "84"},
    {"40005", "ID_POPUP_BITMAP", "11", "0", "0", "0", "0", "1", "66"},
    {"40006", "ID_POPUP_ALL", "4", "0", "0", "0", "0", "1", "65"},
    {"40007", "ID_POPUP_ZOOMIN", "5", "0", "0", "0", "0", "1", "69"},
    {"40008", "ID_POPUP_ZOOMOUT", "6", "0", "0", "0", "0", "1", "68"},
    {"40010", "ID_POPUP_NORTH", "7", "0", "0", "0", "0", "1", "38"},
    {"40011", "ID_POPUP_SOUTH", "8", "0", "0", "0", "0", "1", "40"},
    {"40012", "ID_POPUP_WEST", "9", "0", "0", "0", "0", "1", "37"},
    {"40013", "ID_POPUP_EAST", "10", "0", "0", "0", "0", "1", "39"},
    {"40009", "ID_POPUP_FIT", "65535", "0", "0", "0", "0", "1", "70"},
    {"40015", "ID_POPUP_MEASUREMARKER", "65535", "0", "0", "0", "0", "1", "-66"},
    {"40016", "ID_POPUP_DIFMARKER", "65535", "0", "0", "0", "0", "1", "-68"},
    {"40028", "ID_POPUP_MAPWINDOWAUTOSCROLL", "65535", "0", "0", "0", "0", "1", "87"},
    {"40021", "ID_POPUP_MAPPOINT", "65535", "0", "0", "0", "0", "0", "32"},
    {"40037", "ID_REFRESH_MAP", "65535", "0", "1", "0", "0", "1", "82"},
    {"40031", "ID_REGTEST_CMD_MAPCHANGE_GOOGLE", "65535", "0", "0", "0", "0", "0", "0"},
    {"40032", "ID_REGTEST_CMD_MAPCHANGE_MAPPOINT", "65535", "0", "0", "0", "0", "0", "0"},
    {"40033", "ID_REGTEST_CMD_MAPCHANGE_TELEATLAS", "65535", "0", "0", "0", "0", "0", "0"},
    {"40034", "ID_REGTEST_CMD_MAPCHANGE_OPENSTREETMAP", "65535", "0", "0", "0", "0", "0", "0"},
};

// Keeps just the low byte of each character, which is enough for the plain ASCII texts of the
// command table. A null BSTR gives an empty string, and the length comes from the BSTR itself, so
// no terminator is relied on.
std::string Narrow(BSTR text) {
  std::string out;
  for (UINT i = 0; text && i < SysStringLen(text); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Adds nothing to the embedded-control fixture; it gives these tests their own suite name. The
// control, the fake host and helpers such as Send, Status, Notifications and CreateMap are
// inherited.
class CommandsTest : public EmbeddedControlTest {};

TEST_F(CommandsTest, TheHostReceivesTheWholeTableAsTexts) {
  ITelmiraActiveX3* telmira3 = nullptr;
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX3),
                                                          reinterpret_cast<void**>(&telmira3)),
            S_OK);
  VARIANT table;
  VariantInit(&table);
  ULONG bitmap = 0;
  ASSERT_EQ(telmira3->GetCommandTable(&table, &bitmap), S_OK);
  EXPECT_EQ(bitmap, 8031u);
  ASSERT_EQ(table.vt, VT_ARRAY | VT_BSTR);
  ASSERT_EQ(SafeArrayGetDim(table.parray), 2u);
  // SafeArray dimensions are numbered from 1. Starting both values at -1 makes a bound that was
  // never written fail the first pair of checks.
  LONG low = -1, high = -1;
  SafeArrayGetLBound(table.parray, 1, &low);
  SafeArrayGetUBound(table.parray, 1, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 8) << "nine columns first";
  SafeArrayGetLBound(table.parray, 2, &low);
  SafeArrayGetUBound(table.parray, 2, &high);
  EXPECT_EQ(low, 0);
  // This must stop the test when it fails, because the loops below index both the array and
  // kExpectedTable with a fixed twenty-six rows.
  ASSERT_EQ(high, 25) << "twenty-six rows second";
  for (LONG row = 0; row < 26; ++row) {
    for (LONG column = 0; column < 9; ++column) {
      // The first index belongs to dimension 1, the columns. For instance {4, 5} is the fifth
      // column of 40019's row and must read "1"; swapped, the same cell would be looked up in
      // 40018's row.
      LONG at[2] = {column, row};
      BSTR cell = nullptr;
      // SafeArrayGetElement hands out a copy of the string, so each cell is freed here, while
      // VariantClear later frees the array with its own strings.
      ASSERT_EQ(SafeArrayGetElement(table.parray, at, &cell), S_OK);
      EXPECT_EQ(Narrow(cell), kExpectedTable[row][column]) << "row " << row << " column " << column;
      SysFreeString(cell);
    }
  }
  VariantClear(&table);
  // The table pointer is required even when the bitmap pointer is valid.
  EXPECT_EQ(telmira3->GetCommandTable(nullptr, &bitmap), E_POINTER);
  telmira3->Release();
}

// What one command does to the map window and the host.
struct CommandCase {
  UINT id;
  int zoomIns, zoomOuts;
  // Directions run clockwise from north: 40010 gives 0 (north), 40013 gives 1 (east), 40011 gives
  // 2 (south) and 40012 gives 3 (west). An empty list means that the map must not scroll.
  std::vector<int> scrolls;
  // Ids that the control passes on unchanged for the map window to carry out.
  std::vector<UINT> mapCommands;
  size_t notifications;
};

TEST_F(CommandsTest, EachCommandReachesTheMapWindowAndTellsTheHostWhereItShould) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // Zooming and 40005 tell the host once, while scrolling and the other forwarded commands do not.
  // 40021 is in the command table yet has no effect here; 12345 and 0 stand for ids that no
  // handler knows.
  const CommandCase cases[] = {
      {40007, 1, 0, {}, {}, 1},        {40008, 0, 1, {}, {}, 1},
      {40010, 0, 0, {0}, {}, 0},       {40011, 0, 0, {2}, {}, 0},
      {40012, 0, 0, {3}, {}, 0},       {40013, 0, 0, {1}, {}, 0},
      {40005, 0, 0, {}, {40005}, 1},   {40017, 0, 0, {}, {40017}, 0},
      {40018, 0, 0, {}, {40018}, 0},   {40019, 0, 0, {}, {40019}, 0},
      {40037, 0, 0, {}, {40037}, 0},   {40021, 0, 0, {}, {}, 0},
      {12345, 0, 0, {}, {}, 0},        {0, 0, 0, {}, {}, 0},
  };
  // Both routes are held to the same expectations, so a handler reachable by just one of them
  // fails in the other pass.
  for (bool throughCommandTarget : {false, true}) {
    for (const CommandCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.id) + (throughCommandTarget ? " by Exec" : " by WM_COMMAND"));
      // The recording window and the host add up what they see, so both are emptied before each
      // command; otherwise one case would count the effects of the case before it.
      map->zoomIns = map->zoomOuts = 0;
      map->scrolls.clear();
      map->commands.clear();
      host->ClearCalls();
      if (throughCommandTarget) {
        // Exec is expected to report S_OK for the whole list, including the ids that do nothing.
        EXPECT_EQ(target->Exec(nullptr, c.id, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr), S_OK);
      } else {
        Send(c.id);
      }
      EXPECT_EQ(map->zoomIns, c.zoomIns);
      EXPECT_EQ(map->zoomOuts, c.zoomOuts);
      EXPECT_EQ(map->scrolls, c.scrolls);
      EXPECT_EQ(map->commands, c.mapCommands);
      EXPECT_EQ(Notifications(), c.notifications);
    }
  }
  // Showing the locations is told to the host only when the back-end took it.
  map->handled = false;
  host->ClearCalls();
  Send(40005);
  EXPECT_EQ(Notifications(), 0u);
}

TEST_F(CommandsTest, TogglesAndTheWidestViewChangeWhatTheConfigurationKeeps) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // The master also gives the info pane a GPS row, without which the track-button checks further
  // down would have nothing to look at.
  ASSERT_NE(AddBoundMaster(), 0u);
  const bool tracks = ctrl->IsTrackDisplayed();
  const bool autoScroll = ctrl->IsMapWindowAutoScroll();
  // Cleared after the setup, because the count at the end of the test covers just the commands
  // sent from here on.
  host->ClearCalls();
  map->redraws = 0;
  Send(40004);
  EXPECT_NE(ctrl->IsTrackDisplayed(), tracks);
  EXPECT_EQ(map->redraws, tracks ? 0 : 1) << "hidden tracks need no rebuild";
  Send(40004);
  EXPECT_EQ(ctrl->IsTrackDisplayed(), tracks);
  // The total is one whichever state the test started in: the pair of toggles contains exactly one
  // change from hidden to shown, and that change alone causes a redraw.
  EXPECT_EQ(map->redraws, 1) << "shown again: every pixel track is rebuilt";
  // The info pane's track buttons follow: disabled while tracks are hidden,
  // on or off by the object's own track again when they are shown.
  VInfoWnd* info = ctrl->GetInfoWnd();
  ASSERT_NE(info, nullptr);
  info->SetMode(1);  // the GPS rows are shown in the cursor modes
  // Reads the rows afresh on each call, so that the states before and after a toggle can be
  // compared as lists. The second cursor's object is left out of the comparison.
  auto trackButtons = [&] {
    std::vector<int32_t> states;
    for (int i = 0; i < info->GetGpsRowCount(); ++i) {
      VGpsInfoObject* row = info->GetGpsRow(i);
      if (row && row->GetObject() && row->GetObject() != ctrl->GetSecondCursorObject())
        states.push_back(row->GetButtonState(kButtonTrack));
    }
    return states;
  };
  const std::vector<int32_t> shown = trackButtons();
  // An empty list would let the loops below pass without checking anything.
  ASSERT_FALSE(shown.empty());
  for (int32_t state : shown) EXPECT_TRUE(state == kStateOn || state == kStateOff) << state;
  Send(40004);
  for (int32_t state : trackButtons()) EXPECT_EQ(state, kStateDisabled);
  Send(40004);
  // A whole round trip must bring back each row's former on or off state, not merely enable the
  // buttons again.
  EXPECT_EQ(trackButtons(), shown);
  Send(40028);
  EXPECT_NE(ctrl->IsMapWindowAutoScroll(), autoScroll);
  map->zooms.clear();
  Send(40006);
  ASSERT_EQ(map->zooms.size(), 1u);
  // The widest view is asked for as level -1 with useLevel set, so -1 is here a level to apply and
  // not a sign that none was given.
  EXPECT_EQ(map->zooms[0].level, -1);
  EXPECT_TRUE(map->zooms[0].useLevel);
  EXPECT_TRUE(ctrl->IsZoomLevelSet());
  // Four track toggles, one auto-scroll toggle and the widest view: each of the six commands since
  // ClearCalls notifies once.
  EXPECT_EQ(Notifications(), 6u);
}

TEST_F(CommandsTest, WithoutAMapWindowOnlyTheZoomCommandsStillNotify) {
  // The second pass makes a map window and destroys it again, so the handlers must also cope with
  // a window that has gone, not just with one that never existed.
  for (bool hadOne : {false, true}) {
    SCOPED_TRACE(hadOne ? "after the map window went" : "before any map window");
    if (hadOne) {
      ASSERT_NE(CreateMap(), nullptr);
      CommandsTestAccess::DestroyChildWindows(ctrl);
      ASSERT_EQ(ctrl->GetMapWindow(), nullptr);
    }
    // The three zoom commands notify although there is nothing to zoom. Scrolling, forwarded
    // commands, fitting and the option pages must return quietly, without a notification.
    const struct {
      UINT id;
      size_t notifications;
    } cases[] = {{40007, 1}, {40008, 1}, {40006, 1}, {40010, 0}, {40013, 0}, {40005, 0},
                 {40017, 0}, {40002, 0}, {40029, 0}, {40009, 0}};
    for (const auto& c : cases) {
      host->ClearCalls();
      Send(c.id);
      EXPECT_EQ(Notifications(), c.notifications) << c.id;
    }
    // Nothing but the chooser needs no map window; every other rule says no.
    for (UINT id : {40002u, 40003u, 40006u, 40007u, 40009u, 40013u, 40015u, 40027u, 40029u})
      EXPECT_EQ(Status(id), static_cast<DWORD>(OLECMDF_SUPPORTED)) << id;
    // Disabled, yet the check mark still says the tracks are shown.
    EXPECT_EQ(Status(40004), static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_LATCHED));
    EXPECT_EQ(Status(40001), static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_ENABLED));
  }
}

// Status values are compared as a whole, so a flag too many fails just like a missing one. kOff is
// a command that is known but disabled, not one that is unknown.
constexpr DWORD kOff = OLECMDF_SUPPORTED;
constexpr DWORD kOn = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
constexpr DWORD kOnChecked = OLECMDF_SUPPORTED | OLECMDF_ENABLED | OLECMDF_LATCHED;

TEST_F(CommandsTest, UpdateRulesFollowMeasuringPermissionAndBindings) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // Each entry is the back-end's answer to an update: enabled or not, then the check mark. {true,
  // 1} must come out as kOnChecked, {true, -1} as kOn and {false, -1} as kOff. 40019 has no entry
  // and is expected to be disabled.
  map->updates[40005] = {true, 1};
  map->updates[40017] = {true, -1};
  map->updates[40018] = {false, -1};
  const struct {
    const char* state;
    bool measuring;
    // The host's answer to whether configuration is permitted; 0 refuses it.
    LONG allowed;
    std::vector<std::pair<UINT, DWORD>> flags;
  } cases[] = {
      {"idle", false, 1,
       {{40001, kOn}, {40027, kOn}, {40002, kOn}, {40006, kOn}, {40013, kOn}, {40005, kOnChecked},
        {40017, kOn}, {40018, kOff}, {40019, kOff}, {40004, kOnChecked}, {40003, kOn},
        {40028, kOnChecked}, {40015, kOff}, {40016, kOff}, {40021, kOff}, {40031, kOff}}},
      {"measuring", true, 1,
       {{40001, kOff}, {40027, kOff}, {40017, kOff}, {40005, kOnChecked}, {40007, kOn}}},
      {"configuration refused", false, 0, {{40001, kOff}, {40027, kOff}, {40007, kOn}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // Measuring and permission are both set for each case, so no case depends on the one before.
    // Measuring turns 40017 off although the back-end enables it, but leaves 40005 and zooming
    // available.
    CommandsTestAccess::SetMeasuring(ctrl, c.measuring);
    host->SetConfigurationAllowed(c.allowed);
    for (const auto& [id, expected] : c.flags) EXPECT_EQ(Status(id), expected) << id;
  }
  // Back to idle with permission granted, so that the master is the only thing that changes for
  // the cursor commands below.
  CommandsTestAccess::SetMeasuring(ctrl, false);
  host->SetConfigurationAllowed(1);

  // The cursor commands need a master with a position signal.
  ASSERT_NE(AddBoundMaster(), 0u);
  EXPECT_EQ(Status(40015), kOn);
  EXPECT_EQ(Status(40016), kOn);
  // A bound master is not enough: measuring disables the cursor commands again.
  CommandsTestAccess::SetMeasuring(ctrl, true);
  EXPECT_EQ(Status(40015), kOff);
  CommandsTestAccess::SetMeasuring(ctrl, false);
}

TEST_F(CommandsTest, MapOptionsAreOnlyEnabledWhenTheBackEndHasAPageAndTheProbeIsDeleted) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  int made = 0, deleted = 0;
  class ProbePage : public VTrackOptionsPropPage {
   public:
    // A local class cannot use the test's local variables, so the counters come in by pointer.
    // They belong to the test and outlive the page.
    ProbePage(int* made, int* deleted) : VTrackOptionsPropPage(nullptr), m_deleted(deleted) { ++*made; }
    ~ProbePage() override { ++*m_deleted; }
    int* m_deleted;
  };
  // No page maker is set yet, so the back-end has no page to offer and the command is disabled.
  EXPECT_EQ(Status(40029), kOff);
  map->makePage = [&]() -> VOlePropertyPage* { return new ProbePage(&made, &deleted); };
  CommandsTestAccess::SetMeasuring(ctrl, true);
  EXPECT_EQ(Status(40029), kOn);
  EXPECT_TRUE(map->lastMeasuring) << "the page is asked for the measuring state";
  CommandsTestAccess::SetMeasuring(ctrl, false);
  // The single enabled query above made one page to find out whether there is one, and had to
  // delete it again. A page kept or leaked would leave deleted at 0.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(deleted, 1);
}

// A back-end that knows whether it has a page.
class AnsweringMapWnd : public RecordingMapWnd {
 public:
  using RecordingMapWnd::RecordingMapWnd;
  // Answers from a preset value and records the question, so a test can tell that the control
  // asked and which measuring state it passed.
  bool HasOptionPage(bool measuring) override {
    ++checks;
    lastMeasuring = measuring;
    return answer;
  }
  bool answer = false;
  int checks = 0;
};
// A plain function, since its address is what SetMapWndMaker takes. The parameters are handed on
// and the type is fixed to the bitmap map.
VMapWnd* MakeAnsweringMap(IMapWndOwner* owner, const CString& directory) {
  return new AnsweringMapWnd(owner, directory, Maps::Bitmap);
}

TEST_F(CommandsTest, MapOptionsTakeTheBackEndsAnswerWithoutMakingAPage) {
  // The maker has to be registered before CreateMap: the cast below is valid only if the window
  // really is an AnsweringMapWnd.
  Maps::SetMapWndMaker(Maps::Bitmap, &MakeAnsweringMap);
  auto* map = static_cast<AnsweringMapWnd*>(CreateMap());
  ASSERT_NE(map, nullptr);
  map->makePage = []() -> VOlePropertyPage* {
    ADD_FAILURE() << "a page was made for the update";
    return nullptr;
  };
  // The status follows the answer alone. With the answer true the command stays enabled while
  // measuring, so the control adds no measuring rule of its own.
  const struct {
    bool answer, measuring;
    DWORD status;
  } cases[] = {{false, false, kOff}, {true, false, kOn}, {true, true, kOn}, {false, true, kOff}};
  for (const auto& c : cases) {
    map->answer = c.answer;
    CommandsTestAccess::SetMeasuring(ctrl, c.measuring);
    // Reset for each case, so that a count above zero proves this query asked the back-end. How
    // often it asks is left open.
    map->checks = 0;
    EXPECT_EQ(Status(40029), c.status) << c.answer << c.measuring;
    EXPECT_GT(map->checks, 0);
    EXPECT_EQ(map->lastMeasuring, c.measuring) << "the back-end is asked for the measuring state";
  }
  CommandsTestAccess::SetMeasuring(ctrl, false);
  EXPECT_EQ(map->pagesAsked, 0);
}

TEST_F(CommandsTest, CursorMarkersSwitchModesAndTellTheHost) {
  ASSERT_NE(CreateMap(), nullptr);
  ASSERT_NE(AddBoundMaster(), 0u);
  const struct {
    UINT id;
    uint32_t before, after;
  } cases[] = {{40015, 0, 1}, {40015, 1, 0}, {40015, 2, 1}, {40016, 0, 2}, {40016, 2, 0}, {40016, 1, 2}};
  // 40015 stands for mode 1 and 40016 for mode 2. Sending the command of the current mode returns
  // to 0, while the other command switches straight over: 40015 sent in mode 2 gives 1, without
  // passing through 0.
  for (const auto& c : cases) {
    ITelmiraActiveX* telmira = nullptr;
    ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                            reinterpret_cast<void**>(&telmira)),
              S_OK);
    ASSERT_EQ(telmira->SetCursorMode(c.before), S_OK);
    telmira->Release();
    // The starting mode was set through the interface; clearing here makes sure that the one
    // notification counted below comes from the command.
    host->ClearCalls();
    Send(c.id);
    EXPECT_EQ(ctrl->GetCursorMode(), c.after) << c.id << " from " << c.before;
    EXPECT_EQ(host->CallCount("IHostSink8::NotifyCursorModeChanged"), 1u) << c.id;
    // The check mark shows when the new mode is the command's own. 40016 going from 1 to 2 is
    // checked; 40015 going from 1 to 0 is enabled without a mark.
    EXPECT_EQ(Status(c.id), c.after == (c.id == 40015 ? 1u : 2u) ? kOnChecked : kOn);
  }
}

TEST_F(CommandsTest, FitNeedsTheMastersRecordedPositions) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  ASSERT_NE(AddBoundMaster(), 0u);
  VGPSObject* master = ctrl->GetMasterObject();
  ASSERT_NE(master, nullptr);
  // Emptied explicitly, so that the first fit meets a master that exists but has no recorded
  // positions.
  master->GetTrack()->RemoveAll();
  host->ClearCalls();
  Send(40009);
  EXPECT_TRUE(map->fits.empty()) << "a master without a track is not fitted";
  EXPECT_EQ(Notifications(), 0u);
  master->GetTrack()->AddPosition(11000000, 48000000, 1);
  master->GetTrack()->AddPosition(11100000, 48100000, 2);
  Send(40009);
  // One fit that was given two positions: the braces make a list with the single value 2, not a
  // list of two entries.
  EXPECT_EQ(map->fits, std::vector<INT_PTR>{2});
  EXPECT_EQ(Notifications(), 1u);
}

TEST_F(CommandsTest, MapChangeCommandsSwitchTheBackEnd) {
  ASSERT_NE(CreateMap(), nullptr);
  const struct {
    UINT id;
    Maps::Map type;
  } cases[] = {{40031, Maps::OnlineGoogle}, {40032, Maps::MapPoint}, {40034, Maps::OnlineOsm},
               {40033, Maps::Bitmap}};
  // Neighbouring steps name different types, so a command that changed nothing would show up at
  // once.
  for (const auto& c : cases) {
    Send(c.id);
    EXPECT_EQ(ctrl->GetMapType(), c.type) << c.id;
    // The map window is fetched again after each switch, because the earlier one has been replaced
    // and a pointer kept from before would dangle.
    ASSERT_NE(Map(), nullptr) << c.id;
    EXPECT_EQ(Map()->type, c.type) << c.id;
  }
  EXPECT_EQ(RecordingMapWnd::live, 1) << "each switch replaces the map window";
}

TEST_F(CommandsTest, ViewPresetsRunTheirCommands) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // Preset 0 is the widest view, 1 and 2 zoom in and out, 3 to 6 scroll and 7 forwards 40017. The
  // scrolling presets go north, south, west, east, so their directions read 0, 2, 3, 1 and not in
  // rising order.
  const struct {
    int32_t preset;
    int zoomIns, zoomOuts;
    std::vector<int> scrolls;
    std::vector<UINT> commands;
    size_t widest;
  } cases[] = {{0, 0, 0, {}, {}, 1},      {1, 1, 0, {}, {}, 0},     {2, 0, 1, {}, {}, 0},
               {3, 0, 0, {0}, {}, 0},     {4, 0, 0, {2}, {}, 0},    {5, 0, 0, {3}, {}, 0},
               {6, 0, 0, {1}, {}, 0},     {7, 0, 0, {}, {40017}, 0}};
  for (const auto& c : cases) {
    map->zoomIns = map->zoomOuts = 0;
    map->scrolls.clear();
    map->commands.clear();
    map->zooms.clear();
    EXPECT_TRUE(ctrl->RunViewPreset(c.preset));
    EXPECT_EQ(map->zoomIns, c.zoomIns) << c.preset;
    EXPECT_EQ(map->zoomOuts, c.zoomOuts) << c.preset;
    EXPECT_EQ(map->scrolls, c.scrolls) << c.preset;
    EXPECT_EQ(map->commands, c.commands) << c.preset;
    EXPECT_EQ(map->zooms.size(), c.widest) << c.preset;
  }
  // -1 and 8 lie directly outside the valid range of 0 to 7 and must be refused, as must a value
  // far beyond it.
  for (int32_t unknown : {-1, 8, 1000}) EXPECT_FALSE(ctrl->RunViewPreset(unknown)) << unknown;
}

TEST_F(CommandsTest, TheMapChooserOpensOnlyWhenConfigurationIsPossible) {
  ASSERT_NE(CreateMap(), nullptr);
  int opened = 0;
  // The driver must exist before the command is sent, since a modal dialog keeps Send from
  // returning until it is closed. The step counts the dialog and cancels it; if none opens, the
  // count stays as it was.
  const auto runChooser = [&] {
    DialogDriver driver({[&](HWND dialog) {
      ++opened;
      DialogDriver::Click(dialog, IDCANCEL);
    }});
    Send(40001);
  };
  CommandsTestAccess::SetMeasuring(ctrl, true);
  runChooser();
  CommandsTestAccess::SetMeasuring(ctrl, false);
  host->SetConfigurationAllowed(0);
  runChooser();
  host->SetConfigurationAllowed(1);
  // Covers both refusals at once: measuring with permission, and idle without it.
  EXPECT_EQ(opened, 0);
  host->ClearCalls();
  runChooser();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ctrl->GetMapType(), Maps::Bitmap) << "cancelled: the map stays";
  EXPECT_EQ(Notifications(), 0u);
}

TEST_F(CommandsTest, OptionCommandsRunTheirPagesInThePageHost) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  CString trackTitle, mapTitle;
  // The expected titles are loaded from the same string resources, so the comparison does not
  // depend on the language in use.
  ASSERT_TRUE(trackTitle.LoadString(IDS_TRACK_OPTIONS_TITLE));
  ASSERT_TRUE(mapTitle.LoadString(IDS_MAP_OPTIONS_TITLE));
  struct Seen {
    std::string title;
    bool hasPageControl = false;
    RECT frame{};
  };
  // Sends a command that opens the page host, and looks at the frame while it is open. What is
  // seen goes into the caller's record, because the dialog is gone when Send returns.
  const auto run = [&](UINT id, int pageControl, Seen& seen) {
    DialogDriver driver({[&](HWND dialog) {
      char text[128] = {};
      ::GetWindowTextA(dialog, text, sizeof text);
      seen.title = text;
      // "#32770" is the window class Windows gives to dialogs; the page is a child dialog inside
      // the frame. Finding a control known to belong to the page shows that the right template was
      // loaded.
      HWND page = ::FindWindowExA(dialog, nullptr, "#32770", nullptr);
      seen.hasPageControl = page && ::GetDlgItem(page, pageControl);
      ::GetWindowRect(dialog, &seen.frame);
      DialogDriver::Click(dialog, VPropertyPageWrapper::kIdcCancel);
    }});
    Send(id);
    EXPECT_TRUE(driver.Finished()) << id;
  };
  Seen track;
  run(40002, IDC_TRACK_SIZE, track);
  EXPECT_EQ(track.title, std::string(trackTitle));
  EXPECT_TRUE(track.hasPageControl);

  // The second host gives the track options a larger page area.
  CommandsTestAccess::SetBrisen(ctrl, true);
  Seen brisen;
  run(40002, IDC_TRACK_SIZE, brisen);
  CommandsTestAccess::SetBrisen(ctrl, false);
  // These are lower limits for the whole frame, including its borders, and not its exact size.
  EXPECT_GE(brisen.frame.right - brisen.frame.left, 505);
  EXPECT_GE(brisen.frame.bottom - brisen.frame.top, 525);

  int made = 0, deleted = 0;
  // Built on the track-options page, so IDC_TRACK_SIZE serves to recognise the map's page as well;
  // the title is what tells the two commands apart.
  class MapPage : public VTrackOptionsPropPage {
   public:
    MapPage(int* made, int* deleted) : VTrackOptionsPropPage(nullptr), m_deleted(deleted) { ++*made; }
    ~MapPage() override { ++*m_deleted; }
    int* m_deleted;
  };
  map->makePage = [&]() -> VOlePropertyPage* { return new MapPage(&made, &deleted); };
  Seen mapPage;
  run(40029, IDC_TRACK_SIZE, mapPage);
  EXPECT_EQ(mapPage.title, std::string(mapTitle));
  EXPECT_TRUE(mapPage.hasPageControl);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(deleted, 1) << "the page host deletes the map's page";
}

TEST_F(CommandsTest, EveryBackEndsPageRunsInThePageHost) {
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  const struct {
    const char* page;
    // The class's own factory function, which returns the general base type; hence the cast to a
    // property page where the page is made.
    CCmdTarget* (*create)();
    UINT dialog;
  } cases[] = {
      {"bitmap map", &VOptionDlgTeleAtlas::CreateObject, VOptionDlgTeleAtlas::kIddPage},
      {"MapPoint", &VOptionDlgMapPoint::CreateObject, VOptionDlgMapPoint::kIddPage},
      {"online map", &VOptionOnlineOsmPropPage::CreateObject, VOptionOnlineOsmPropPage::kIddPage},
      {"MappleX", &VOptionDlgMappleX::CreateObject, VOptionDlgMappleX::kIddPage},
      {"MappleG", &VOptionDlgMappleG::CreateObject, VOptionDlgMappleG::kIddPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // These are the real page classes and have no counter of their own, so their deletion is
    // judged by the module's lock count returning to this value.
    const LONG before = AfxOleGetLockCount();
    map->makePage = [&]() -> VOlePropertyPage* { return static_cast<VOlePropertyPage*>(c.create()); };
    RECT pageRect{};
    // Help requests pile up from one page to the next, so each pass looks for exactly one more
    // than before.
    const size_t helpBefore = host->HelpRequests().size();
    // Two steps on the same frame: asking for help leaves it open, so a second step has to cancel
    // it, or Send would never return.
    DialogDriver driver({
        [&](HWND dialog) {
          HWND page = ::FindWindowExA(dialog, nullptr, "#32770", nullptr);
          if (page) ::GetWindowRect(page, &pageRect);
          DialogDriver::Click(dialog, VPropertyPageWrapper::kIdcHelp);
        },
        [&](HWND dialog) { DialogDriver::Click(dialog, VPropertyPageWrapper::kIdcCancel); },
    });
    Send(40029);
    EXPECT_TRUE(driver.Finished());
    // The rectangle stays all zero if no page was found in the frame, so this also fails when the
    // page is missing.
    EXPECT_GT(pageRect.right - pageRect.left, 100) << "the page shows in the frame";
    const std::vector<Host::FakeHost::HelpRequest> help = host->HelpRequests();
    // Has to stop the test on failure, because back() on an empty list is undefined.
    ASSERT_EQ(help.size(), helpBefore + 1);
    EXPECT_EQ(help.back().data, c.dialog) << "help for the page's own dialog";
    EXPECT_EQ(help.back().command, 1u);
    EXPECT_EQ(AfxOleGetLockCount(), before) << "the frame deleted the page";
  }
}

}  // namespace
