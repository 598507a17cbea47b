// Tests of the MappleX back-end against the fake control registered in
// process: the factory's probe, creation and its calls in order, zoom steps,
// fitting (also against a control that never settles), the view report and
// the pixel mapping, the scale bar's measurement, mouse and key events,
// failed calls giving neutral results, the control file's version, and the
// map without its control.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mapplex_fixture.h"
#include "maps/mapplex/LocationFileMappleX.h"
#include "res/NavrelResource.h"

namespace MappleXTesting {
namespace {

// Exercises the MappleX map window against a fake control that logs its calls as text, such as
// "0x38(1)", and holds a view, a level and a percent that tests may set directly. The usual path
// is to fill configure or the options, call Create, clear the log, call the map and compare the
// log, the owner's recorded calls or the fake's state. Events go the other way: Fire and Mouse
// send them as the control would, and the map answers with scrolling, cursors or menus. The map
// speaks micro-degrees, the control 3600000 units per degree, and the client area is 400 by 300
// pixels.
std::string Str(int v) { return std::to_string(v); }

// Keeps everything up to and including the last backslash, so a name can be appended directly.
std::string BinFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.rfind('\\') + 1);
}

TEST(MappleXFactoryTest, MakesTheMapOnlyWhenTheControlCanBeCreated) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  // The maker is set for the whole process, so the previous one is kept here and put back at the
  // end.
  const Maps::MapWndMaker saved = Maps::SetMapWndMaker(Maps::MappleX, &Maps::MakeMappleXMapWnd);
  FakeMapWndOwner owner;
  // Starts as success, so the error code expected below can come only from CreateMapWnd.
  HRESULT reason = S_OK;
  // The probe has to run once before the block below registers the fake class; afterwards it could
  // no longer fail this way.
  EXPECT_EQ(VMapWnd::CreateMapWnd(&owner, "C:\\x\\", Maps::MappleX, &reason), nullptr);
  EXPECT_EQ(reason, REGDB_E_CLASSNOTREG);
  {
    // The registration is tied to this block, so it ends before OLE is shut down.
    Fake::FakeActiveXClass cls(Maps::CLSID_MappleXControl, [] { return new FakeMappleX; });
    ASSERT_EQ(cls.registered, S_OK);
    VMapWnd* map = VMapWnd::CreateMapWnd(&owner, "C:\\x\\", Maps::MappleX, &reason);
    EXPECT_EQ(reason, S_OK);
    EXPECT_NE(dynamic_cast<VMapWndMappleX*>(map), nullptr);
    delete map;
    // The probe's instance went at once.
    EXPECT_EQ(cls.made, 1);
    // A count of 0 means that the factory kept no reference to the instance it probed with.
    EXPECT_EQ(cls.ReleaseLast(), 0u);
  }
  Maps::SetMapWndMaker(Maps::MappleX, saved);
  ::OleUninitialize();
}

TEST_F(MappleXTest, CreationSetsUpTheControlInOrderAndTearsItDown) {
  // The file has to be there before Create, because the map loads its locations while it is
  // created.
  ASSERT_TRUE(folder.Write("GPS_JPN.ini",
                           "[LOCATIONS]\r\nCount=1\r\nx_0=503100000\r\ny_0=128448000\r\n"
                           "text_0_Count=1\r\ntext_0_1=\"Tokyo\"\r\nbitmap_0=3\r\n"));
  CMapStringToString options;
  options.SetAt("MapStyle", "Road");
  options.SetAt("MapType", "1");
  options.SetAt("DisplayBitmap", "1");
  VMapWndMappleX* map = Create(&options);
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetMapControl(), nullptr);
  EXPECT_EQ(::GetDlgCtrlID(map->GetMapControl()->GetSafeHwnd()), 1004);
  // The style comes first, then the label settings, then the symbol, and the level last. MapType
  // "1" arrives as 0x38(1) and bitmap_0 "3" as 0x18(3); the position passes unchanged because file
  // and control use the same units.
  const std::vector<std::string> expected{
      "0x40(201,1)", "0x5A(\"Road\")", "0x2B(1)",  "0x2C(0)",         "0x1C(1)",
      "0x18(3)",     "0x1A(1,503100000,128448000,\"Tokyo\")", "0x53(1,21,0)",
      "0x53(1,2,12632256)", "0x38(1)"};
  std::vector<std::string> made;
  // Drops entries with these four numbers wherever they stand, so the comparison does not depend
  // on how often they occur. rfind with position 0 tests for a prefix only.
  for (const std::string& entry : Control()->log)
    if (entry.rfind("0x13", 0) != 0 && entry.rfind("0x3F", 0) != 0 && entry.rfind("0x10", 0) != 0 &&
        entry.rfind("0x0F", 0) != 0)
      made.push_back(entry);
  EXPECT_EQ(made, expected);
  EXPECT_EQ(Control()->currentStyle, L"Road");
  ASSERT_EQ(map->m_arrLocations.GetSize(), 1);
  EXPECT_EQ(map->m_arrLocations[0].m_nSymbolId, 1);
  RECT screen{}, control{};
  map->GetMapScreenRect(&screen);
  ::GetWindowRect(Control()->window, &control);
  // The map reports its control's rectangle here; without a control it falls back to its own
  // window's.
  EXPECT_TRUE(::EqualRect(&screen, &control));
  // Sizing the map sizes the control.
  ::MoveWindow(map->GetSafeHwnd(), 0, 0, 300, 200, TRUE);
  EXPECT_EQ(Control()->ClientW(), 300);
  EXPECT_EQ(Control()->ClientH(), 200);
  EXPECT_STREQ(map->GetVendor(), "Shobunsha MappleX");
}

TEST_F(MappleXTest, ZoomStepsAndLevelsGoToTheControlAsLevelThenPercent) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  enum Op { kIn, kOut, kSet };
  // A step is 25 percent within 50 to 1000. Level 0 at 975 reaches 1000 going in and becomes level
  // 1 at 50; level 1 at 75 reaches 50 going out and becomes level 0 at 1000. The outermost levels
  // have no neighbour, so level 2 stops at 1000 and level 0 at 50. SetZoomLevel clamps to the same
  // range; -1 means level 0, at 175 percent or, with the flag, at 50.
  const struct {
    int16_t level, percent;  // the control's before the call
    int16_t stored;          // the map's stored level
    Op op;
    int32_t arg;
    bool useLevel;
    int16_t wantLevel, wantPercent;
  } cases[] = {
      {2, 990, 2, kIn, 0, false, 2, 1000},   {0, 975, 0, kIn, 0, false, 1, 50},
      {1, 500, 1, kIn, 0, false, 1, 525},    {1, 75, 1, kOut, 0, false, 0, 1000},
      {0, 60, 0, kOut, 0, false, 0, 50},     {2, 76, 2, kOut, 0, false, 2, 51},
      {1, 300, 1, kSet, -1, false, 0, 175},  {1, 300, 1, kSet, -1, true, 0, 50},
      // The stored level, not the control's.
      {0, 300, 2, kSet, 2000, true, 2, 1000}, {1, 300, 1, kSet, 10, true, 1, 50},
      // A level the control should not report is taken as the nearest.
      {7, 990, 0, kIn, 0, false, 2, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << "/" << c.percent << " op " << c.op << " " << c.arg);
    // The control's zoom and the map's stored level are set apart, because the zoom steps start
    // from what the control reports and SetZoomLevel with a percentage from the stored level.
    Control()->level = c.level;
    Control()->percent = c.percent;
    map->m_nMapLevel = c.stored;
    Control()->log.clear();
    if (c.op == kIn) map->ZoomIn();
    else if (c.op == kOut) map->ZoomOut();
    else map->SetZoomLevel(c.arg, c.useLevel);
    // Keeps only the two setting calls, so reads in between do not matter, but the level still has
    // to come before the percent.
    const std::vector<std::string> sets = [&] {
      std::vector<std::string> out;
      for (const std::string& e : Control()->log)
        if (e.rfind("0x38", 0) == 0 || e.rfind("0x0A", 0) == 0) out.push_back(e);
      return out;
    }();
    EXPECT_EQ(sets, (std::vector<std::string>{"0x38(" + Str(c.wantLevel) + ")",
                                              "0x0A(" + Str(c.wantPercent) + ")"}));
    // The stored values must follow each change, or the saved settings would bring back the old
    // zoom. "MapType" holds the level and "ZoomLevel" the percent.
    CMapStringToString saved;
    map->SaveSettings(&saved);
    CString level, percent;
    saved.Lookup("MapType", level);
    saved.Lookup("ZoomLevel", percent);
    EXPECT_STREQ(level, Str(c.wantLevel).c_str());
    EXPECT_STREQ(percent, Str(c.wantPercent).c_str());
  }
  // The zoom level the map reports is the percent; the level comes along.
  Control()->level = 1;
  Control()->percent = 333;
  EXPECT_EQ(map->GetZoomLevel(), 333);
  EXPECT_EQ(map->m_nMapLevel, 1);
}

TEST_F(MappleXTest, FitToTrackEndsWithTheTrackInViewWhateverTheControlReports) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> degrees;
    int16_t reportedLevel;
    bool frozen;
    bool fits;  // the final view holds the track and its room
  };
  // The second case needs a tenth of a degree plus room, 370000 by 190000 units, less than the
  // 400000 by 300000 that level 0 at 200 percent shows. The third is 25 degrees wide, 90000000
  // units, and fits no view. In the last one zooming has no effect, so only a limit on the steps
  // can end the search.
  const Case cases[] = {
      {"one point", {{139.75, 35.68}}, -1, false, true},
      {"a tenth of a degree across", {{139.7, 35.6}, {139.8, 35.65}}, -1, false, true},
      {"wider than the widest view", {{120.0, 20.0}, {145.0, 45.0}}, -1, false, false},
      {"a control that never changes its view and reports level 5", {{139.75, 35.68}}, 5, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configure = [&c](FakeMappleX& control) {
      control.reportedLevel = c.reportedLevel;
      control.frozenView = c.frozen;
    };
    VMapWndMappleX* map = Create();
    ASSERT_NE(map, nullptr);
    CList<VGPSPosition> track;
    // Opposite extremes, so the first point sets all four sides; a single point gives a box of
    // zero size.
    int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
    for (const auto& [lon, lat] : c.degrees) {
      track.AddTail(VGPSPosition(lon * 1e6, lat * 1e6));
      const int64_t x = MicroDegreesToMappleXUnits(lon * 1e6);
      const int64_t y = MicroDegreesToMappleXUnits(lat * 1e6);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    Control()->log.clear();
    map->ZoomToTrack(&track);
    const std::vector<std::string>& log = Control()->log;
    // Centred on the box.
    EXPECT_EQ(Control()->Calls("0x02"), std::vector<std::string>{"0x02=" + std::to_string((minX + maxX) / 2)});
    // One entry for each coordinate: the centre is written once and the zooming then goes on
    // around it.
    EXPECT_EQ(Control()->Calls("0x03"), std::vector<std::string>{"0x03=" + std::to_string((minY + maxY) / 2)});
    const auto steps = std::count_if(log.begin(), log.end(),
                                     [](const std::string& e) { return e.rfind("0x0A", 0) == 0; });
    // Each zoom set writes the percent, so the 0x0A entries count the tries; the limit has to hold
    // for the frozen view too.
    EXPECT_LE(steps, VMapWndMappleX::kMaxFitSteps + 1);
    EXPECT_GT(steps, 0);
    // The room is 10000 units in all in each direction, so even a single point asks for a view of
    // 10000 by 10000.
    const int64_t needW = maxX - minX + 10000, needH = maxY - minY + 10000;
    if (c.fits) {
      EXPECT_GE(Control()->ViewWidth(), needW);
      EXPECT_GE(Control()->ViewHeight(), needH);
      // And just so: one step further in would cut it.
      const int16_t percent = Control()->percent;
      // Tries the next closer zoom directly on the fake and restores the old value afterwards.
      // Above 1000 there is no closer zoom within the level, so that counts as tight as well.
      Control()->percent = static_cast<int16_t>(percent + 50);
      EXPECT_TRUE(Control()->ViewWidth() < needW || Control()->ViewHeight() < needH ||
                  percent + 50 > 1000);
      Control()->percent = percent;
    } else if (!c.frozen) {
      // Level 0 at 50 percent is the widest view, where the fit of a track that is too wide has to
      // stop.
      EXPECT_EQ(Control()->level, 0);
      EXPECT_EQ(Control()->percent, 50);
    }
    // The fit leaves the stored zoom to the next GetZoomLevel.
    EXPECT_EQ(map->m_nZoomPercent, 200);
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(MappleXTest, ViewChangeReportsCornersThenCentreAndMapsThroughThatView) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  // Creation reported a view already; start again from a stale control view
  // as a fresh map window sees it.
  auto* fresh = new VMapWndMappleX(&owner, folder.path().c_str());
  owner.center = VGPSPosition(1, 1);
  owner.firstCorner = VGPSPosition(1, 1);
  owner.secondCorner = VGPSPosition(2, 2);
  // Marker values: without a view GeoToClient must leave its outputs as they were.
  int32_t x = -7, y = -7;
  fresh->GeoToClient(139750000, 35680000, &x, &y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
  delete fresh;

  owner.calls.clear();
  Control()->log.clear();
  map->SetCenter(139750000, 35680000);
  // Two view changes (longitude, latitude), each reported in order.
  const std::vector<std::string> expected{"SetMapCorners", "SetMapCenterPoint",
                                          "InvalidateControl(erase)", "SetMapCorners",
                                          "SetMapCenterPoint", "InvalidateControl(erase)"};
  EXPECT_EQ(owner.calls, expected);
  int32_t l, t, r, b;
  Control()->View(l, t, r, b);
  // The first corner is the north-west one, left and top, and the second the south-east one;
  // swapping them would turn the owner's area inside out.
  EXPECT_EQ(owner.firstCorner, VGPSPosition(MappleXUnitsToMicroDegrees(l), MappleXUnitsToMicroDegrees(t)));
  EXPECT_EQ(owner.secondCorner, VGPSPosition(MappleXUnitsToMicroDegrees(r), MappleXUnitsToMicroDegrees(b)));
  EXPECT_EQ(owner.center, VGPSPosition(139750000, 35680000));
  // The scale measured the bottom edge.
  const std::string measured = "0x3F(" + Str(l) + "," + Str(b) + "," + Str(r) + "," + Str(b) + ")";
  EXPECT_NE(std::find(Control()->log.begin(), Control()->log.end(), measured), Control()->log.end());
  map->GeoToClient(139750000, 35680000, &x, &y);
  // The centre of the view falls on the middle of the 400 by 300 client area.
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
  // 1000 units per pixel at level 0, 200 %: a quarter degree east is 900
  // pixels.
  map->GeoToClient(140000000, 35680000, &x, &y);
  // 0.25 x 3600000 = 900000 units make 900 pixels, added to the centre's 200. The result lies
  // outside the window and is not clipped.
  EXPECT_EQ(x, 1100);
}

TEST_F(MappleXTest, EdgeClicksScrollAndTheRightButtonAsksForTheContextMenu) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  // In a corner the side edge wins over the bottom one and just one scroll goes out. With Ctrl
  // held no edge scrolls, because a click with Ctrl places a location.
  const struct {
    long x, y;
    bool ctrl;
    const char* scroll;  // null: none
  } cases[] = {
      {395, 295, false, "0x14(3)"},  // right and bottom: east only
      {200, 290, false, "0x14(1)"},  // south
      {5, 150, false, "0x14(2)"},    // west
      {200, 5, false, "0x14(0)"},    // north
      {200, 150, false, nullptr},
      {395, 295, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.ctrl ? " ctrl" : ""));
    Control()->log.clear();
    {
      // Ctrl counts as pressed while this object lives; the block ends it before the next case.
      std::unique_ptr<ControlKeyDown> ctrl;
      if (c.ctrl) ctrl = std::make_unique<ControlKeyDown>();
      Mouse(DISPID_MOUSEDOWN, 1, c.x, c.y);
    }
    const std::vector<std::string> scrolls = Control()->Calls("0x14");
    if (c.scroll == nullptr) {
      EXPECT_TRUE(scrolls.empty());
    } else {
      EXPECT_EQ(scrolls, std::vector<std::string>{c.scroll});
    }
  }
  // The right button, in placement mode too: the parent hears of it with
  // screen coordinates.
  for (bool placing : {false, true}) {
    map->m_bAddLocation = placing;
    // The recorder is static, so the menus of the previous pass have to be cleared first.
    MenuRecorder::menus.clear();
    Mouse(DISPID_MOUSEDOWN, 2, 50, 60);
    // The event carries client coordinates and the menu needs screen ones. The control fills the
    // map window, so the map's own origin serves for the conversion.
    POINT expected{50, 60};
    ::ClientToScreen(map->GetSafeHwnd(), &expected);
    ASSERT_EQ(MenuRecorder::menus.size(), 1u) << placing;
    EXPECT_EQ(MenuRecorder::menus[0].x, expected.x);
    EXPECT_EQ(MenuRecorder::menus[0].y, expected.y);
  }
  // Placement mode: no scrolling; Esc ends it by either key event.
  Control()->log.clear();
  // The loop above left placement mode on, so this click at the right edge must not scroll.
  Mouse(DISPID_MOUSEDOWN, 1, 395, 150);
  EXPECT_TRUE(Control()->Calls("0x14").empty());
  short esc = VK_ESCAPE;
  // Both key events pass the key by reference, and KeyDown adds the shift state. Either one ends
  // the mode on Esc, while another key leaves it on.
  Fire(DISPID_KEYDOWN, {Fake::I2Ref(&esc), Fake::I2(0)});
  EXPECT_FALSE(map->m_bAddLocation);
  map->m_bAddLocation = true;
  short other = 'A';
  Fire(DISPID_KEYPRESS, {Fake::I2Ref(&other)});
  EXPECT_TRUE(map->m_bAddLocation);
  Fire(DISPID_KEYPRESS, {Fake::I2Ref(&esc)});
  EXPECT_FALSE(map->m_bAddLocation);
  // Events the map does not handle are harmless.
  for (DISPID ignored : {DISPID_CLICK, DISPID_MOUSEUP, DISPID_KEYUP, -609, 1, 3, 5, 10}) Fire(ignored);
}

TEST_F(MappleXTest, PointerNearAnEdgeShowsItsArrowAndCtrlTheCrossHair) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  const struct {
    long x, y;
    bool ctrl;
    UINT cursor;
  } cases[] = {
      {395, 295, false, IDCUR_ARROW_RIGHT}, {200, 295, false, IDCUR_ARROW_DOWN},
      {5, 150, false, IDCUR_ARROW_LEFT},    {200, 5, false, IDCUR_ARROW_UP},
      {200, 150, true, IDCUR_CROSSHAIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    ::SetCursor(nullptr);
    // The cursor is cleared before each case, so a leftover from the last one cannot pass. Loading
    // the same cursor resource again gives the same shared handle, which is why handles can be
    // compared.
    std::unique_ptr<ControlKeyDown> ctrl;
    if (c.ctrl) ctrl = std::make_unique<ControlKeyDown>();
    Mouse(DISPID_MOUSEMOVE, 0, c.x, c.y);
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(c.cursor)));
  }
}

TEST_F(MappleXTest, FailedCallsGiveNeutralResultsAndPublishNothing) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  // Calls with these numbers fail from here on, among them the ones the map needs to read its view
  // and its zoom.
  Control()->failing = {0x13, 0x3F, 0x11, 0x0B, 0x3E};
  owner.calls.clear();
  // A view change whose view cannot be read: no corners, no bar.
  map->SetCenter(1000000, 1000000);
  EXPECT_TRUE(owner.calls.empty());
  // An unreadable view must not be taken for one that leaves the position out, so the map neither
  // moves nor claims to have moved.
  EXPECT_FALSE(map->MoveMap(50000000, 50000000));
  EXPECT_TRUE(Control()->Calls("0x36").empty());
  // 0 stands for a control that did not answer; a map without a control gives -1 instead.
  EXPECT_EQ(map->GetZoomLevel(), 0);
  EXPECT_STREQ(map->GetVersion(), "");
}

TEST_F(MappleXTest, MoveMapCentresOnlyOnPositionsOutsideTheView) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  // A view whose north-east corner is exactly 140 E, 36 N (half the view is
  // 200 000 by 150 000 units at level 0, 200 %).
  Control()->cx = 504000000 - 200000;
  // 140 x 3600000 = 504000000 and 36 x 3600000 = 129600000; a centre half a view to the south-west
  // puts the corner exactly there.
  Control()->cy = 129600000 - 150000;
  int32_t l, t, r, b;
  Control()->View(l, t, r, b);
  ASSERT_EQ(r, 504000000);
  ASSERT_EQ(t, 129600000);
  Control()->log.clear();
  // Exactly on the edge counts as inside.
  EXPECT_FALSE(map->MoveMap(140000000, 36000000));
  EXPECT_TRUE(Control()->Calls("0x36").empty());
  // 150 x 3600000 = 540000000 and 40 x 3600000 = 144000000. One call carries both coordinates,
  // unlike SetCenter, which changes longitude and latitude one after the other.
  EXPECT_TRUE(map->MoveMap(150000000, 40000000));
  EXPECT_EQ(Control()->Calls("0x36"), std::vector<std::string>{"0x36(540000000,144000000)"});
}

TEST_F(MappleXTest, VersionComesFromTheControlsFile) {
  configure = [](FakeMappleX& control) {
    // The version is read from a file in the folder the control names, here a subfolder beside the
    // test program.
    const std::string bin = BinFolder() + "mapplex_version\\";
    control.folder = std::wstring(bin.begin(), bin.end());
  };
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  EXPECT_STREQ(map->GetVersion(), "Version: 1.2.3.4");
  // The folder is asked for again on each call, so the earlier version must not be remembered; a
  // folder that does not exist gives an empty text.
  Control()->folder = L"C:\\no such folder\\";
  EXPECT_STREQ(map->GetVersion(), "");
}

TEST_F(MappleXTest, WithoutTheControlTheMapIsEmptyButKeepsItsSettings) {
  // In-place activation fails, so creation has to go on with a map window that has no control.
  configure = [](FakeMappleX& control) { control.inPlaceResult = E_FAIL; };
  CMapStringToString options;
  options.SetAt("MapStyle", "Road");
  options.SetAt("ZoomLevel", "400");
  VMapWndMappleX* map = Create(&options);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetMapControl(), nullptr);
  EXPECT_EQ(map->GetZoomLevel(), -1);
  int32_t lon = 5, lat = 5;
  EXPECT_FALSE(map->GetCenter(&lon, &lat));
  EXPECT_EQ(lon, 5);
  EXPECT_FALSE(map->MoveMap(1, 1));
  // None of these has a control to talk to; they must return quietly and leave the stored
  // settings, checked next, as they are. Even SetZoomLevel(100, true) does not replace the 400.
  map->ZoomIn();
  map->MapScroll(1);
  map->SetZoomLevel(100, true);
  map->ShowLocationSymbols();
  Mouse(DISPID_MOUSEDOWN, 1, 395, 150);  // reaches no one
  CMapStringToString saved;
  map->SaveSettings(&saved);
  CString text;
  EXPECT_TRUE(saved.Lookup("MapStyle", text));
  EXPECT_STREQ(text, "Road");
  EXPECT_TRUE(saved.Lookup("ZoomLevel", text));
  EXPECT_STREQ(text, "400");
  RECT screen{}, own{};
  map->GetMapScreenRect(&screen);
  ::GetWindowRect(map->GetSafeHwnd(), &own);
  EXPECT_TRUE(::EqualRect(&screen, &own));
}

TEST_F(MappleXTest, SettingsRoundTripAndMissingKeysKeepTheirFields) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  map->m_options.MapStyle = "\x93\xb9\x98\x48";  // Shift-JIS bytes of a Japanese name
  map->m_options.ColFont = RGB(1, 2, 3);
  // All bits set is written as the signed number -1, and loading has to turn that back into
  // 0xFFFFFFFF.
  map->m_options.ColFontBG = 0xFFFFFFFF;
  map->m_options.FontSize = 3;
  map->m_options.TextStyle = 2;
  map->m_nMapLevel = 2;
  map->m_nZoomPercent = 850;
  map->m_bDisplayLocations = true;
  CMapStringToString saved;
  map->SaveSettings(&saved);
  CString colour;
  ASSERT_TRUE(saved.Lookup("ColFontBG", colour));
  EXPECT_STREQ(colour, "-1");
  // Gets no window at all: LoadSettings fills plain fields and needs no control.
  VMapWndMappleX other(&owner, "C:\\x\\");
  other.LoadSettings(&saved);
  EXPECT_STREQ(other.m_options.MapStyle, "\x93\xb9\x98\x48");
  EXPECT_EQ(other.m_options.ColFont, RGB(1, 2, 3));
  EXPECT_EQ(other.m_options.ColFontBG, 0xFFFFFFFFu);
  EXPECT_EQ(other.m_options.FontSize, 3);
  EXPECT_EQ(other.m_options.TextStyle, 2);
  EXPECT_EQ(other.m_nMapLevel, 2);
  EXPECT_EQ(other.m_nZoomPercent, 850);
  EXPECT_TRUE(other.m_bDisplayLocations);
  // A key that is absent and a text that is not a number both leave their field alone: the zoom
  // stays 850 and the font size 3.
  CMapStringToString partial;
  partial.SetAt("FontSize", "not a number");
  partial.SetAt("DisplayBitmap", "7");
  other.LoadSettings(&partial);
  EXPECT_EQ(other.m_options.FontSize, 3);
  EXPECT_EQ(other.m_nZoomPercent, 850);
  EXPECT_TRUE(other.m_bDisplayLocations);
}

TEST_F(MappleXTest, JapaneseStyleNamesReachTheControlWhole) {
  // The control's Japanese style, stored as 8-bit text and selected again.
  configure = [](FakeMappleX& control) {
    // Two styles with the first one current, so finding the second current afterwards proves that
    // the map selected it.
    control.styles = {L"\x6a19\x6e96", L"\x9053\x8def"};
    control.currentStyle = L"\x6a19\x6e96";
  };
  CMapStringToString options;
  // Options hold 8-bit text, so the name is narrowed here and widened again by the map; a
  // character lost on either way would match no style of the control.
  options.SetAt("MapStyle", MappleXTextFromWide(L"\x9053\x8def"));
  VMapWndMappleX* map = Create(&options);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(Control()->currentStyle, L"\x9053\x8def") << "ANSI code page " << ::GetACP();
  // A Western name goes in the thread's code page, where it has a form.
  if (::GetACP() != 932) {
    EXPECT_EQ(MappleXTextToWide(MappleXTextFromWide(L"caf\x00e9")), L"caf\x00e9");
  }
}

}  // namespace
}  // namespace MappleXTesting
