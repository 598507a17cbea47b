// Tests of the MappleG back-end over a fake viewer: creation and the style
// picked at creation, zoom levels, fitting (also with viewers that never
// settle), the view-change report and the pixel mapping through the cached
// view, settings that survive the configuration's text exchange, the map
// without a viewer, and the viewer's end with the map window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mappleg_fixture.h"
#include "platform/OleTypes.h"

namespace MappleGTesting {
namespace {

int32_t Units(double degrees) { return static_cast<int32_t>(degrees * 3600000.0); }

TEST_F(MappleGTest, CreatesTheViewerAsItsChildOverTheClientArea) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->HasViewer());
  const HWND viewer = map->GetViewerWindow();
  ASSERT_TRUE(::IsWindow(viewer));
  EXPECT_EQ(::GetParent(viewer), map->GetSafeHwnd());
  EXPECT_EQ(Viewer().createStyle, 0x56000000u);
  RECT screen{};
  map->GetMapScreenRect(&screen);
  RECT expected{};
  ::GetWindowRect(viewer, &expected);
  EXPECT_TRUE(::EqualRect(&screen, &expected));
  EXPECT_EQ(expected.right - expected.left, kClientW);

  // The viewer follows the map window's size.
  ::MoveWindow(map->GetSafeHwnd(), 0, 0, 300, 200, TRUE);
  EXPECT_EQ(Viewer().ClientW(), 300);
  EXPECT_EQ(Viewer().ClientH(), 200);
  EXPECT_STREQ(map->GetVendor(), "Fake vendor");
  EXPECT_STREQ(map->GetVersion(), "Fake 1.0");
  // No map commands: they stay with the control.
  for (UINT id : {40005u, 40018u, 40019u}) EXPECT_FALSE(map->OnMapCommand(id));
}

TEST_F(MappleGTest, ZoomLevelsAreClampedToTheViewersRange) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  const struct {
    int32_t level;
    bool useLevel;
    int32_t applied;
  } cases[] = {
      {-1, true, 5000000}, {500, true, 1000},     {7000000, true, 5000000},
      {-1, false, 100000}, {2000, false, 100000}, {250000, true, 250000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.useLevel);
    Viewer().log.clear();
    map->SetZoomLevel(c.level, c.useLevel);
    ASSERT_FALSE(Viewer().log.empty());
    EXPECT_EQ(Viewer().log.front(), "SetZoomLevel(" + std::to_string(c.applied) + ")");
    EXPECT_EQ(map->GetZoomLevel(), c.applied);
    EXPECT_EQ(map->GetLastZoomLevel(), c.level);
  }
}

TEST_F(MappleGTest, FitToTrackEndsWithTheTrackInViewWhateverTheViewerDoes) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> degrees;  // longitude, latitude
    bool stuck;
    bool oscillate;
    int32_t finalZoom;  // 0: not checked
    int maxSteps;
  };
  const Case cases[] = {
      // 400 x 300 pixels at zoom z show 4z x 3z units: zooming in from
      // 100000 passes 3125, where the height (9375) no longer holds the
      // 10000 units of room, so the fit steps back to 6250.
      {"one point", {{139.75, 35.68}}, false, false, 6250, 6},
      {"wider than the widest view", {{120.0, 20.0}, {145.0, 45.0}}, false, false, 5000000, 6},
      {"a degree across", {{139.0, 35.0}, {140.0, 35.5}}, false, false, 1600000, 4},
      {"zoom steps change nothing", {{139.75, 35.68}}, true, false, 100000, 1},
      {"zoom out never reaches its limit", {{120.0, 20.0}, {145.0, 45.0}}, false, true, 0,
       VMapWndMappleG::kMaxFitSteps},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = FakeViewerSource();
    Viewer().stuck = c.stuck;
    Viewer().oscillate = c.oscillate;
    Viewer().dx = 7200;
    Viewer().dy = -3600;
    VMapWndMappleG* map = Create();
    ASSERT_NE(map, nullptr);
    CList<VGPSPosition> track;
    for (const auto& [lon, lat] : c.degrees) track.AddTail(VGPSPosition(lon * 1e6, lat * 1e6));
    Viewer().log.clear();
    map->ZoomToTrack(&track);
    EXPECT_LE(Viewer().zoomSteps, c.maxSteps);
    if (c.finalZoom != 0) {
      EXPECT_EQ(Viewer().zoom, c.finalZoom);
    }
    // Both corners of the box are adjusted first; the centre is the
    // adjusted box's middle.
    ASSERT_GE(Viewer().log.size(), 3u);
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (const auto& [lon, lat] : c.degrees) {
      minX = std::min(minX, Units(lon));
      maxX = std::max(maxX, Units(lon));
      minY = std::min(minY, Units(lat));
      maxY = std::max(maxY, Units(lat));
    }
    EXPECT_EQ(Viewer().log[2], "SetCenter(" + std::to_string((minX + maxX) / 2 + 7200) + "," +
                                   std::to_string((minY + maxY) / 2 - 3600) + ")");
    if (!c.stuck && !c.oscillate && Viewer().zoom < VMapWndMappleG::kWidestZoom) {
      EXPECT_GE(Viewer().Width(), static_cast<int64_t>(maxX) - minX + 10000);
      EXPECT_GE(Viewer().Height(), static_cast<int64_t>(maxY) - minY + 10000);
    }
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(MappleGTest, ViewChangeReportsCornersThenCentreAndMapsThroughThatView) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  // A stale view of an earlier map on the control: this window has seen no
  // view change of its own yet, so it cannot convert.
  owner.center = VGPSPosition(1, 1);
  owner.firstCorner = VGPSPosition(1, 1);
  owner.secondCorner = VGPSPosition(2, 2);
  int32_t x = -7, y = -7;
  map->GeoToClient(139750000, 35680000, &x, &y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);

  owner.calls.clear();
  map->SetCenter(139750000, 35680000);
  const std::vector<std::string> expected{"SetMapCorners", "SetMapCenterPoint",
                                          "InvalidateControl(erase)"};
  EXPECT_EQ(owner.calls, expected);
  EXPECT_EQ(Viewer().callbackAnswers.back(), 0);
  // 400 x 300 pixels at zoom 100000: 400 000 x 300 000 units.
  const int32_t cx = MicroDegreesToMappleGUnits(139750000);
  const int32_t cy = MicroDegreesToMappleGUnits(35680000);
  EXPECT_EQ(owner.firstCorner, VGPSPosition(MappleGUnitsToMicroDegrees(cx - 200000),
                                            MappleGUnitsToMicroDegrees(cy + 150000)));
  EXPECT_EQ(owner.secondCorner, VGPSPosition(MappleGUnitsToMicroDegrees(cx + 200000),
                                             MappleGUnitsToMicroDegrees(cy - 150000)));
  EXPECT_EQ(owner.center, VGPSPosition(139750000, 35680000));
  // The scale bar measured the bottom edge.
  EXPECT_NE(std::find(Viewer().log.begin(), Viewer().log.end(),
                      "GetDistance(" + std::to_string(cx - 200000) + "," +
                          std::to_string(cy - 150000) + "," + std::to_string(cx + 200000) + "," +
                          std::to_string(cy - 150000) + ")"),
            Viewer().log.end());

  // Points on their way to pixels pass the viewer's adjustment (the one
  // above too); the centre and the view did not.
  const struct {
    int32_t dx;
    int32_t expectX;
  } cases[] = {{0, 200}, {36000, 236}, {-100000, 100}};
  for (const auto& c : cases) {
    Viewer().dx = c.dx;
    map->GeoToClient(139750000, 35680000, &x, &y);
    EXPECT_EQ(x, c.expectX) << c.dx;
    EXPECT_EQ(y, 150) << c.dx;
  }
  EXPECT_EQ(std::count_if(Viewer().log.begin(), Viewer().log.end(),
                          [](const std::string& s) { return s.rfind("Convert(", 0) == 0; }),
            4);
}

TEST_F(MappleGTest, CallbackAnswersOneWithoutAControlAndNothingPublishesBeforeTheWindow) {
  Viewer().callbackDuringCreate = true;
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  // Reported inside Create: no viewer window yet, so nothing went out.
  ASSERT_EQ(Viewer().callbackAnswers.size(), 1u);
  EXPECT_EQ(Viewer().callbackAnswers[0], 0);
  EXPECT_TRUE(owner.calls.empty());
  ::DestroyWindow(map->GetSafeHwnd());

  source = FakeViewerSource();
  VMapWndMappleG* orphan = Create(nullptr);
  ASSERT_NE(orphan, nullptr);
  orphan->ZoomIn();
  ASSERT_EQ(Viewer().callbackAnswers.size(), 1u);
  EXPECT_EQ(Viewer().callbackAnswers[0], 1);
}

TEST_F(MappleGTest, StyleChosenAtCreationFromTheStoredName) {
  const std::wstring road = L"\x9053\x8def";       // Japanese "road"
  const std::wstring standard = L"\x6a19\x6e96";   // Japanese "standard"
  struct Case {
    const char* name;
    std::vector<std::wstring> styles;
    const char* stored;  // bytes of "MappleGStyle"; null: no key
    std::wstring selected;
    std::wstring kept;  // m_strStyle afterwards
  };
  const Case cases[] = {
      {"no names: the viewer's own answer", {}, "Std", L"Fallback style", L"Std"},
      {"no stored name: the first", {L"Std", L"Road"}, nullptr, L"Std", L""},
      {"letter case aside", {L"Std", L"Road"}, "ROAD", L"ROAD", L"ROAD"},
      {"gone: the first, the name kept", {L"Std", L"Road"}, "Gone", L"Std", L"Gone"},
      {"Japanese names", {road, standard}, "\x95\x57\x8f\x80", standard, standard},
      // The viewer's names have no Shift-JIS form, so a stored Western name
      // read as Shift-JIS ("Stra" + half-width katakana + "e") is read again
      // in the current locale.
      {"Western names", {L"caf\x00e9", L"Stra\x00df" L"e"}, "Stra\xdf" "e",
       L"Stra\x00df" L"e", L"Stra\x00df" L"e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = FakeViewerSource();
    Viewer().styles = c.styles;
    CMapStringToString options;
    if (c.stored != nullptr) options.SetAt(VMapWndMappleG::kStyleKey, c.stored);
    VMapWndMappleG* map = Create(&owner, &options);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(Viewer().styleSets.size(), 1u);
    EXPECT_EQ(Viewer().styleSets[0], c.selected);
    EXPECT_EQ(map->m_strStyle, c.kept);
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(MappleGTest, SettingsSurviveTheConfigurationsTextExchange) {
  // The configuration hands the option map to the host as BSTRs in the
  // thread's code page and back; a Japanese name must come back whole, in a
  // Western process as in a Japanese one.
  std::vector<std::wstring> names{L"\x9053\x8def\x5730\x56f3", L"Road", L""};
  // A Western name has no form in a Japanese process's code page, so the
  // exchange itself cannot carry it there.
  if (::GetACP() != 932) names.push_back(L"caf\x00e9");
  for (const std::wstring& name : names) {
    source = FakeViewerSource();
    VMapWndMappleG* map = Create();
    ASSERT_NE(map, nullptr);
    Viewer().current = L"Viewer's own";
    map->m_strStyle = name;
    CMapStringToString saved;
    map->SaveSettings(&saved);
    CString text;
    ASSERT_TRUE(saved.Lookup(VMapWndMappleG::kStyleKey, text));
    const CString carried = Base::Bstr::FromMb(text, CP_THREAD_ACP).ToMb(CP_THREAD_ACP);
    CMapStringToString loaded;
    loaded.SetAt(VMapWndMappleG::kStyleKey, carried);
    VMapWndMappleG fresh(&owner, "C:\\module\\", nullptr);
    fresh.LoadSettings(&loaded);
    // An empty stored name takes the viewer's style in use.
    EXPECT_EQ(fresh.m_strStyle, name.empty() ? L"Viewer's own" : name);
    ::DestroyWindow(map->GetSafeHwnd());
  }
  // A missing key keeps the name.
  VMapWndMappleG untouched(&owner, "C:\\module\\", nullptr);
  untouched.m_strStyle = L"Kept";
  CMapStringToString empty;
  untouched.LoadSettings(&empty);
  untouched.LoadSettings(nullptr);
  EXPECT_EQ(untouched.m_strStyle, L"Kept");
}

TEST_F(MappleGTest, WithoutAViewerTheMapIsEmptyAndEveryOperationDoesNothing) {
  const struct {
    const char* name;
    bool give;
    bool createFails;
  } cases[] = {{"no adapter", false, false}, {"viewer window fails", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    source = FakeViewerSource();
    source.give = c.give;
    Viewer().createFails = c.createFails;
    VMapWndMappleG* map = Create();
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->HasViewer());
    EXPECT_EQ(Viewer().destroyed, c.give) << "a viewer without window is ended at once";
    EXPECT_EQ(map->GetZoomLevel(), -1);
    int32_t lon = 5, lat = 5;
    EXPECT_FALSE(map->GetCenter(&lon, &lat));
    EXPECT_EQ(lon, 5);
    EXPECT_FALSE(map->MoveMap(1, 1));
    EXPECT_STREQ(map->GetVendor(), "");
    EXPECT_STREQ(map->GetVersion(), "");
    map->ZoomIn();
    map->MapScroll(1);
    map->SetZoomLevel(3000, true);
    CList<VGPSPosition> track;
    track.AddTail(VGPSPosition(1, 1));
    map->ZoomToTrack(&track);
    std::vector<std::wstring> styles{L"left alone"};
    EXPECT_EQ(map->GetStyles(styles), L"");
    EXPECT_EQ(styles.size(), 1u);
    // The screen rectangle is the map window's own.
    RECT screen{}, expected{};
    map->GetMapScreenRect(&screen);
    ::GetWindowRect(map->GetSafeHwnd(), &expected);
    EXPECT_TRUE(::EqualRect(&screen, &expected));
    // The stored name is still written.
    map->m_strStyle = L"Std";
    CMapStringToString saved;
    map->SaveSettings(&saved);
    CString text;
    EXPECT_TRUE(saved.Lookup(VMapWndMappleG::kStyleKey, text));
    EXPECT_STREQ(text, "Std");
    EXPECT_TRUE(owner.calls.empty());
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(MappleGTest, TheViewerEndsWithTheMapWindowAndCallsBackNoMore) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  const HWND viewer = map->GetViewerWindow();
  ::DestroyWindow(map->GetSafeHwnd());
  EXPECT_TRUE(Viewer().destroyed);
  EXPECT_FALSE(::IsWindow(viewer));
  EXPECT_EQ(Viewer().callback, nullptr);
}

TEST_F(MappleGTest, StyleListIsBoundedAgainstAViewerThatClaimsTooMany) {
  Viewer().styles = {L"Std"};
  Viewer().claimedStyleCount = 1 << 30;
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  std::vector<std::wstring> names;
  map->GetStyles(names);
  EXPECT_EQ(names.size(), static_cast<size_t>(VMappleGViewer::kMaxStyles));
  EXPECT_EQ(names[0], L"Std");
}

}  // namespace
}  // namespace MappleGTesting
