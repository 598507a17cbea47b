// Tests of the online back-end over fake browser engines and a fake map
// page: which page opens when, the settings, every map operation as page
// script calls and their failure answers, the page's view event turned into
// the view report in its order, fitting, pixel tracks newest first,
// printing, the placeholder without a browser, the context menu, and the
// teardown with a browser that still reports.
#include <windows.h>
#include <urlmon.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "maps/online/OptionOnlineOsmPropPage.h"
#include "online_fixture.h"

namespace {

using namespace OnlineTesting;
using FakeBrowser::FakeViewObject;

// Accepts the whole text or nothing. Six characters is the shortest match, "?t={0}", so an empty
// number such as "?t={}" with five characters fails on its length.
bool IsTickQuery(const std::string& text) {
  // "?t={" digits "}"
  if (text.size() < 6 || text.compare(0, 4, "?t={") != 0 || text.back() != '}') return false;
  // Starts behind the four characters of "?t={" and stops before the closing brace. The cast is
  // needed because isdigit is undefined for a negative char.
  for (size_t i = 4; i + 1 < text.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// Splits "prefix?t={n}rest" at the tick query; false when it has none.
bool SplitTick(const std::string& url, std::string* before, std::string* after) {
  // Both outputs are written after the last check, so a false answer leaves them as they were.
  // With "a.html?t={12}&x=1" the results are "a.html" and "&x=1".
  const size_t q = url.find("?t={");
  if (q == std::string::npos) return false;
  const size_t end = url.find('}', q);
  if (end == std::string::npos || !IsTickQuery(url.substr(q, end - q + 1))) return false;
  *before = url.substr(0, q);
  *after = url.substr(end + 1);
  return true;
}

// Runs one window per row, from creation to destruction. The number in the tick query differs from
// run to run, so the address is cut there and the two fixed parts are compared.
TEST_F(OnlineMapTest, OpensThePageForModeOptionsAndConnection) {
  const std::string dir = directory.GetString();
  const std::string page = std::string(Maps::FileAddress(directory));
  const std::string tiles = "/${z}/${x}/${y}.png";
  // The awkward folder shows the encoding of a query value: & becomes %26, the blank %20, # %23, %
  // %25 and + %2B, while the byte FC comes out as the UTF-8 pair %C3%BC. Colon and backslash pass
  // unchanged.
  struct Case {
    const char* what;
    int32_t mode;
    bool offline;
    const char* tilesPath;
    const char* hostDirectory;
    Routes routes;
    const char* removedPage;
    std::string before;  // the address up to the tick query ("" : the blank page)
    std::string after;   // what follows the tick query; "-" : no tick query
  } cases[] = {
      {"online", 1, false, "", "", Routes::kDefault, nullptr, page + "OSM.html", ""},
      {"no default route", 1, false, "", "", Routes::kNoDefault, nullptr, page + "NoInternet.html", "-"},
      {"no route table", 1, false, "", "", Routes::kSizeFails, nullptr, page + "NoInternet.html", "-"},
      {"page missing", 1, false, "", "", Routes::kDefault, "OSM.html", "", "-"},
      {"offline, default folder", 1, true, "", "", Routes::kNoDefault, nullptr, page + "OSM_Offline.html",
       "&TilesPath=file:///" + std::string(Maps::PercentEncodeQueryValue(directory)) + "maps/Tiles" + tiles},
      {"offline, relative folder", 1, true, "Kacheln", "D:\\Host\\", Routes::kDefault, nullptr,
       page + "OSM_Offline.html", "&TilesPath=file:///D:\\Host\\Kacheln" + tiles},
      {"offline, folder of awkward characters", 1, true, "E:\\a&b #%+\xFC", "", Routes::kDefault, nullptr,
       page + "OSM_Offline.html", "&TilesPath=file:///E:\\a%26b%20%23%25%2B%C3%BC" + tiles},
      {"offline page missing", 1, true, "", "", Routes::kDefault, "OSM_Offline.html", "", "-"},
      {"Google", 0, false, "", "", Routes::kDefault, nullptr, VMapWndOnline::kGooglePageAddress, "-"},
      {"Google without route", 0, false, "", "", Routes::kNoDefault, nullptr, page + "NoInternet.html", "-"},
      {"unknown mode", 7, false, "", "", Routes::kDefault, nullptr, page + "NoInternet.html", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The connection, the host folder and the files on disk must be set up before Create, because
    // the page is chosen and opened while the window is being created.
    g_routes = c.routes;
    owner.hostDirectory = c.hostDirectory;
    if (c.removedPage != nullptr) {
      ASSERT_TRUE(::DeleteFileA(folder.File(c.removedPage).c_str()));
    }
    CMapStringToString settings;
    settings.SetAt("IsOffline", c.offline ? "1" : "0");
    settings.SetAt("TilesPath", c.tilesPath);
    TestMapWnd* map = Create(c.mode, &settings);
    ASSERT_NE(map, nullptr);
    // Exactly one navigation must have happened by now, which also makes reading index 0 below
    // valid.
    ASSERT_EQ(Engine()->navigations.size(), 1u);
    const std::string url = Engine()->navigations[0];
    std::string before, after;
    // "-" asks for the complete address to match, so a tick query on such a page would fail the
    // comparison. An empty string still demands the tick query, with nothing behind it.
    if (c.after == "-") {
      EXPECT_EQ(url, c.before);
    } else {
      ASSERT_TRUE(SplitTick(url, &before, &after)) << url;
      EXPECT_EQ(before, c.before);
      EXPECT_EQ(after, c.after);
    }
    map->DestroyWindow();
    // The rows share one folder, so the removed page is written again; otherwise the rows after it
    // would see a missing page as well.
    if (c.removedPage != nullptr) {
      ASSERT_TRUE(folder.Write(c.removedPage, "<html></html>"));
    }
  }
  // The module folder's own awkward characters stay out of the way too.
  EXPECT_EQ(std::string(Maps::FileAddress("C:\\My Maps #1\\50%\\OSM.html")),
            "file:///C:/My%20Maps%20%231/50%25/OSM.html");
}

// Loads from one string map and saves into a fresh one, so whatever is found there was written by
// SaveSettings and is no leftover of the input.
TEST_F(OnlineMapTest, SettingsRoundTrip) {
  struct Case {
    const char* isOffline;
    const char* tilesPath;
    bool offline;
    const char* savedPath;
  } cases[] = {
      {"1", "D:\\Tiles", true, "D:\\Tiles"},
      {"2", "", false, ""},       // only 1 means offline; an empty path keeps the default
      {"0", nullptr, false, ""},  // a missing key keeps the default too
      {"x", "maps/Tiles", false, "maps/Tiles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.isOffline);
    // The object is built without a window, since loading and saving these settings must work
    // before any browser exists.
    VMapWndOnline map(&owner, directory, VMapWndOnline::kModeOsm);
    CMapStringToString in;
    in.SetAt("IsOffline", c.isOffline);
    // A null path leaves the key out altogether, which is a different input from a key with an
    // empty value. Both end as an empty saved path.
    if (c.tilesPath != nullptr) in.SetAt("TilesPath", c.tilesPath);
    in.SetAt("Unrelated", "kept");
    map.LoadSettings(&in);
    EXPECT_EQ(map.GetOnlineOptions().IsOffline, c.offline);
    CMapStringToString out;
    map.SaveSettings(&out);
    CString value;
    ASSERT_TRUE(out.Lookup("IsOffline", value));
    EXPECT_STREQ(value, c.offline ? "1" : "0");
    ASSERT_TRUE(out.Lookup("TilesPath", value));
    EXPECT_STREQ(value, c.savedPath);
    EXPECT_FALSE(out.Lookup("GMapTypeId", value)) << "street map only";
  }
  // The default folder itself is saved as "none chosen".
  VMapWndOnline map(&owner, directory, VMapWndOnline::kModeOsm);
  CMapStringToString in;
  in.SetAt("TilesPath", directory + "maps/Tiles");
  map.LoadSettings(&in);
  CMapStringToString out;
  map.SaveSettings(&out);
  CString value;
  ASSERT_TRUE(out.Lookup("TilesPath", value));
  EXPECT_STREQ(value, "");
  // No expectation follows: the test just needs both calls to return when there is no settings
  // map.
  map.LoadSettings(nullptr);
  map.SaveSettings(nullptr);
}

// Covers the three sources of the saved id: the stored one without a browser, the page's own
// answer when it is a whole number, and "1" when the page answers with anything else.
TEST_F(OnlineMapTest, GoogleMapTypeIsSavedFromThePageWhenItAnswersWithAWholeNumber) {
  CMapStringToString in;
  in.SetAt("GMapTypeId", "4");
  // A missing key leaves the value empty, which differs from the ids expected below, so a key that
  // was not saved fails the comparison too.
  const auto saved = [](VMapWndOnline* map) {
    CMapStringToString out;
    map->SaveSettings(&out);
    CString value;
    out.Lookup("GMapTypeId", value);
    return std::string(value);
  };
  // Without a browser view the stored id.
  VMapWndOnline detached(&owner, directory, VMapWndOnline::kModeGoogle);
  detached.LoadSettings(&in);
  EXPECT_EQ(saved(&detached), "4");

  TestMapWnd* map = Create(VMapWndOnline::kModeGoogle, &in);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(saved(map), "1") << "a page not loaded yet answers with the failure answer";
  Load();
  // The page is given 4 on loading although "1" was saved just before, so saving a failure answer
  // must not replace the stored id. The script records its arguments as doubles, hence 4.0.
  EXPECT_EQ(script.CallsOf("SetMapTypeId").back().args, std::vector<double>{4.0});
  // A double counts when it has no fraction: 2.0 is saved as "2", while 2.5 falls back to "1".
  // Text falls back as well, even when it reads as a number.
  const struct {
    Base::Variant answer;
    const char* saved;
  } answers[] = {{Base::Variant(int32_t{3}), "3"}, {Base::Variant(2.0), "2"}, {Base::Variant(2.5), "1"},
                 {Base::Variant(Base::Bstr(L"3")), "1"}};
  for (const auto& a : answers) {
    script.Program("GetMapTypeId", a.answer);
    EXPECT_EQ(saved(map), a.saved);
  }
}

// Compares the complete list of calls with their order and arguments, so a surplus call fails as
// surely as a missing one.
TEST_F(OnlineMapTest, MapOperationsAreScriptCalls) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  Load();
  // Loading the page makes script calls of its own; they are dropped so that index 0 is the first
  // scroll.
  script.calls.clear();
  // Directions 0 to 3 pan by half the client area: 0 gives a negative y, 1 a positive x, 2 a
  // positive y, 3 a negative x. Values outside that range still reach the page, as a pan by (0,
  // 0).
  for (int direction : {0, 1, 2, 3, 4, -1}) map->MapScroll(direction);
  map->ZoomIn();
  map->ZoomOut();
  map->SetZoomLevel(12, false);
  // Positions are held in millionths of a degree and handed to the page in degrees, so 8500000
  // arrives as 8.5 and -47250000 as -47.25.
  map->SetCenter(8500000, -47250000);
  struct Expected {
    const char* name;
    std::vector<double> args;
  } expected[] = {{"Pan", {0, -(kClientH / 2)}}, {"Pan", {kClientW / 2, 0}}, {"Pan", {0, kClientH / 2}},
                  {"Pan", {-(kClientW / 2), 0}}, {"Pan", {0, 0}},             {"Pan", {0, 0}},
                  {"ZoomIn", {}},                {"ZoomOut", {}},             {"SetZoomLevel", {12, 0}},
                  {"SetCenter", {8.5, -47.25}}};
  // Has to be fatal: with fewer calls than expected the loop below would read past the end of the
  // list.
  ASSERT_EQ(script.calls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(script.calls[i].name, expected[i].name) << i;
    EXPECT_EQ(script.calls[i].args, expected[i].args) << i;
  }
  // Zoom and centre are kept in the map as well as sent to the page; a later load relies on these
  // copies to restore the view.
  EXPECT_EQ(map->GetLastZoomLevel(), 12);
  EXPECT_FALSE(map->GetLastUseLevel());
  EXPECT_EQ(map->GetStoredCenter(), VGPSPosition(8500000, -47250000));
  EXPECT_STREQ(map->GetVendor(), "Fake tiles");
  EXPECT_STREQ(map->GetVersion(), "1.2");
  // An answer of the wrong type gives an empty string and not the number written out as text.
  script.Program("GetVendor", Base::Variant(1.0));
  EXPECT_STREQ(map->GetVendor(), "");
  // Only "Reload map" is this map's own command.
  CCmdUI ui;
  for (UINT id : {40005u, 40017u, 40018u, 40019u, 40037u}) {
    ui.m_nID = id;
    EXPECT_EQ(map->OnUpdateMapCommand(&ui), id == 40037u) << id;
  }
  EXPECT_FALSE(map->OnUpdateMapCommand(nullptr));
  // The count is taken before both commands, so the final comparison also shows that the refused
  // command 40005 loaded nothing.
  const size_t loads = Engine()->navigations.size();
  EXPECT_FALSE(map->OnMapCommand(40005));
  EXPECT_TRUE(map->OnMapCommand(40037));
  EXPECT_EQ(Engine()->navigations.size(), loads + 1);
}

// Every answer that cannot be used as a level becomes -1, the same value as with no page loaded.
TEST_F(OnlineMapTest, ZoomLevelFromAnyNumberTheScriptAnswers) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetZoomLevel(), -1) << "no page yet";
  Load();
  // Fractions are cut off and not rounded, so 16.9 gives 16. A number can be refused too: -40.0
  // and 1e300 both give -1, the latter being far beyond what an int32_t can hold.
  const struct {
    Base::Variant answer;
    int32_t level;
  } cases[] = {{Base::Variant(int32_t{7}), 7},  {Base::Variant(7.0), 7},     {Base::Variant(16.9), 16},
               {Base::Variant(false), -1},      {Base::Variant(), -1},       {Base::Variant(Base::Bstr(L"5")), -1},
               {Base::Variant(-40.0), -1},      {Base::Variant(1e300), -1}};
  for (const auto& c : cases) {
    script.Program("GetZoomLevel", c.answer);
    EXPECT_EQ(map->GetZoomLevel(), c.level) << c.answer.Type();
  }
}

// The result of MoveMap tells whether the map was centred. Each row checks it together with the
// script calls, so the answer and the action cannot drift apart.
TEST_F(OnlineMapTest, MoveMapCentresOnlyOnPositionsOutsideTheView) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(map->MoveMap(0, 0)) << "a page not loaded yet answers no bounds: centred";
  Load();
  // The view now spans 9.5 to 10.5 degrees of longitude and 49.5 to 51 of latitude. The rows below
  // place positions on these bounds and one millionth of a degree beyond them.
  script.Program("GetLeftBound", Base::Variant(9.5));
  script.Program("GetTopBound", Base::Variant(int32_t{51}));  // whole degrees come as integers
  script.Program("GetRightBound", Base::Variant(10.5));
  script.Program("GetBottomBound", Base::Variant(49.5));
  const VGPSPosition stored = map->GetStoredCenter();
  struct Case {
    const char* what;
    int32_t lon, lat;
    bool moved;
  } cases[] = {
      {"inside", 10000000, 50000000, false},
      {"on the west bound", 9500000, 50000000, false},  // a bound counts as inside
      {"on the north bound", 10000000, 51000000, false},
      {"on the south-east corner", 10500000, 49500000, false},
      {"east of the view", 10500001, 50000000, true},
      {"south of the view", 10000000, 49499999, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, so a SetCenter of an earlier row is not counted again.
    script.calls.clear();
    EXPECT_EQ(map->MoveMap(c.lon, c.lat), c.moved);
    const auto centres = script.CallsOf("SetCenter");
    ASSERT_EQ(centres.size(), c.moved ? 1u : 0u);
    if (c.moved) {
      EXPECT_EQ(centres[0].args, (std::vector<double>{c.lon / 1e6, c.lat / 1e6}));
    }
  }
  // A bound of 0 or one that is no number: always centred, safe whatever the page shows.
  for (Base::Variant bound : {Base::Variant(0.0), Base::Variant(false), Base::Variant(Base::Bstr(L"x"))}) {
    // The other three bounds keep their good answers and the position lies inside the view, so
    // being centred here comes from the top bound alone.
    script.Program("GetTopBound", bound);
    EXPECT_TRUE(map->MoveMap(10000000, 50000000));
  }
  EXPECT_EQ(map->GetStoredCenter(), stored) << "moving the map is no new stored centre";
}

// The centre is all or nothing: both outputs are written when both answers are numbers, and
// neither is touched otherwise.
TEST_F(OnlineMapTest, CentreFromAnyNumberAndNoneFromAnythingElse) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  int32_t lon = 123, lat = 456;
  EXPECT_FALSE(map->GetCenter(&lon, &lat)) << "no page";
  Load();
  // These are the values the fake page answers with as long as no answer has been programmed for
  // the call.
  script.lng = 8.5;
  script.lat = -47.25;
  ASSERT_TRUE(map->GetCenter(&lon, &lat));
  EXPECT_EQ(lon, 8500000);
  EXPECT_EQ(lat, -47250000);
  // Whole degrees come back from a script as integers.
  script.Program("GetCenterLng", Base::Variant(int32_t{9}));
  ASSERT_TRUE(map->GetCenter(&lon, &lat));
  EXPECT_EQ(lon, 9000000);
  // Spoils the latitude alone while the longitude still answers 9. The longitude output must stay
  // 123 all the same, so it may not be written before the latitude has been checked.
  for (Base::Variant bad : {Base::Variant(false), Base::Variant(), Base::Variant(Base::Bstr(L"9"))}) {
    script.Program("GetCenterLat", bad);
    lon = 123;
    lat = 456;
    EXPECT_FALSE(map->GetCenter(&lon, &lat));
    EXPECT_EQ(lon, 123);
    EXPECT_EQ(lat, 456);
  }
  EXPECT_FALSE(map->GetCenter(nullptr, &lat));
  map->SetObjectList(nullptr);
  // Removes the bad latitude again. The page would now give a good centre, which leaves the
  // missing object list as the reason for the failure.
  script.answers.clear();
  EXPECT_FALSE(map->GetCenter(&lon, &lat)) << "no object list";
}

// Starts each test with a loaded page, two objects in the list and a page view sized like the real
// one. No view has been reported yet, so a test that needs pixel positions must call ViewChanges
// first.
class OnlineViewTest : public OnlineMapTest {
 protected:
  void SetUp() override {
    OnlineMapTest::SetUp();
    // The marker goes in first and so stands at the head of the list, with the real object behind
    // it.
    objects.AddTail(&marker);
    objects.AddTail(&object);
    map = Create();
    ASSERT_NE(map, nullptr);
    Load();
    // The page's view: the browser's client area less the margins.
    RECT client{};
    ::GetClientRect(map->GetBrowserView()->GetSafeHwnd(), &client);
    // The fake page must report the size the map works with, or the object at the centre would not
    // land in the middle of the map area.
    script.width = client.right - VMapWndOnline::kRightMargin;
    script.height = client.bottom - VMapWndOnline::kBottomMargin;
    script.lng = 10.0;
    script.lat = 50.0;
    // Creating and loading may already have called the owner; clearing here lets the tests compare
    // the complete list of calls.
    owner.calls.clear();
  }
  void TearDown() override {
    // The list holds the addresses of members of this fixture, so it is emptied before the base
    // class tears the rest down.
    objects.RemoveAll();
    OnlineMapTest::TearDown();
  }
  // Gives the pixel of a position in degrees through the map's own conversion. Before the first
  // view report GeoToClient leaves its outputs alone, so the result is then (-1, -1).
  POINT Pixel(double lon, double lat) {
    int32_t x = -1, y = -1;
    map->GeoToClient(static_cast<int32_t>(lon * 1e6), static_cast<int32_t>(lat * 1e6), &x, &y);
    return POINT{x, y};
  }

  VGPSObject marker{0, 0, true};
  VGPSObject object{10000000, 50000000, true};
  TestMapWnd* map = nullptr;
};

TEST_F(OnlineViewTest, ThePageEventBecomesTheViewReportInItsOrder) {
  // Values no conversion is expected to give, so an untouched output can be told from a written
  // one.
  int32_t x = 77, y = 88;
  map->GeoToClient(10000000, 50000000, &x, &y);
  EXPECT_EQ(x, 77) << "no view reported yet: outputs untouched";
  ViewChanges();
  // The order matters: corners and centre have to be in place before the owner is told to repaint,
  // or it would paint with the previous view.
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"SetMapCorners", "SetMapCenterPoint",
                                                   "InvalidateControl(erase)"}));
  // Repeats the conversion to whole millionths, which cuts towards zero. Without it the exact
  // comparison of the corners would fail on the fraction.
  const auto trunc = [](double degrees) { return static_cast<double>(static_cast<int32_t>(degrees * 1e6)); };
  EXPECT_EQ(owner.firstCorner, VGPSPosition(trunc(script.Left()), trunc(script.Top())));
  EXPECT_EQ(owner.secondCorner, VGPSPosition(trunc(script.Right()), trunc(script.Bottom())));
  EXPECT_EQ(owner.center, VGPSPosition(10000000, 50000000));
  const RECT& rect = map->GetMapClientRect();
  EXPECT_EQ(rect.right, script.width);
  EXPECT_EQ(rect.bottom, script.height);
  // The object at the centre stands at the middle of the map area, the
  // view's corner at the area's corner.
  EXPECT_NEAR(object.GetScreenX(), script.width / 2, 1);
  EXPECT_NEAR(object.GetScreenY(), script.height / 2, 1);
  // The north-west corner of the view must map to the origin. One pixel of tolerance leaves room
  // for truncated degrees and rounding.
  const POINT corner = Pixel(script.Left(), script.Top());
  EXPECT_NEAR(corner.x, 0, 1);
  EXPECT_NEAR(corner.y, 0, 1);
  // The overlay lies over exactly that area.
  RECT screen{};
  // The overlay rectangle is in screen coordinates. It shares its left edge with the browser but
  // is smaller by the margins, so its size is compared with the page's view and not with the
  // browser.
  map->GetMapScreenRect(&screen);
  RECT browser{};
  ::GetWindowRect(map->GetBrowserView()->GetSafeHwnd(), &browser);
  EXPECT_EQ(screen.left, browser.left);
  EXPECT_EQ(screen.right - screen.left, script.width);
  EXPECT_EQ(screen.bottom - screen.top, script.height);
}

TEST_F(OnlineViewTest, NavigationsOtherThanTheViewEventAreLeftAlone) {
  const struct {
    const char* url;
    bool cancelled;
  } cases[] = {
      {"http://navrel.invalid/NavrelOnlineEventHandler/Other", true},       // cancelled, nothing else
      {"http://x/navrelonlineeventhandler/InvalidateMarkerAndTrack", false},  // the word is case-sensitive
      {"https://www.example.invalid/about.html", false},                     // a link on the page
  };
  for (const auto& c : cases) {
    // The answer tells whether the navigation was cancelled. An address with the event word is
    // stopped even when the event is unknown, since it leads to no real page.
    EXPECT_EQ(Engine()->FireNavigate(c.url), c.cancelled) << c.url;
    // A view report travels as a posted message, so the queue must be emptied before the absence
    // of owner calls means anything.
    Pump();
    EXPECT_TRUE(owner.calls.empty()) << c.url;
  }
}

TEST_F(OnlineViewTest, AnswersThatAreNoNumbersMakeNoReport) {
  // One good report first, so that there are corners and a screen position which a bad report
  // could overwrite.
  ViewChanges();
  const VGPSPosition first = owner.firstCorner;
  const int32_t screenX = object.GetScreenX();
  for (const char* bound : {"GetLeftBound", "GetTopBound", "GetRightBound", "GetBottomBound"}) {
    for (Base::Variant bad : {Base::Variant(false), Base::Variant(Base::Bstr(L"1")), Base::Variant()}) {
      SCOPED_TRACE(bound);
      owner.calls.clear();
      // Takes back the bad answer of the previous round, so that one bound is wrong at a time and
      // each is shown to be checked by itself.
      script.answers.clear();
      script.lng = 11.0;  // the view moved
      script.Program(bound, bad);
      ViewChanges();
      EXPECT_TRUE(owner.calls.empty());
      EXPECT_EQ(owner.firstCorner, first);
      EXPECT_EQ(object.GetScreenX(), screenX) << "no mark at a made-up place";
    }
  }
  script.answers.clear();
  // The corners need just the four bounds and are still reported. The centre comes after them, and
  // its failure ends the report before the repaint as well.
  script.Fail("GetCenterLat", DISP_E_EXCEPTION);
  owner.calls.clear();
  ViewChanges();
  EXPECT_EQ(owner.calls, std::vector<std::string>{"SetMapCorners"}) << "no centre: no positions";
}

TEST_F(OnlineViewTest, PixelTracksAreBuiltNewestFirst) {
  ViewChanges();
  object.SetTrackVisible(true);
  VGPSTrack* track = object.GetTrack();
  // Five positions a hundredth of a degree apart, added oldest first with the times 0 to 4000. The
  // pixel track must come out in the reverse order.
  for (int i = 0; i < 5; ++i) track->AddPosition(10000000 + i * 10000, 50000000, i * 1000);
  map->DrawObjects(nullptr);
  ASSERT_EQ(track->GetTrackPointCount(), 5);
  EXPECT_EQ(track->GetTrackPoints().GetHead().time, 4000) << "the newest first";
  EXPECT_EQ(track->GetTrackPoints().GetTail().time, 0);
  EXPECT_EQ(marker.GetTrack()->GetTrackPointCount(), 0) << "the second cursor's marker has none";

  // While measuring at most the maximum, the newest ones; a new position
  // joins the newest, not the oldest.
  owner.measurementRunning = true;
  // With a limit of 3 the times 4000, 3000 and 2000 remain. Counting from the oldest end would
  // keep 0 to 2000 instead, which the head check would catch.
  map->SetMaxTrackPoints(3);
  map->DrawObjects(&object);
  ASSERT_EQ(track->GetTrackPointCount(), 3);
  EXPECT_EQ(track->GetTrackPoints().GetHead().time, 4000);
  EXPECT_EQ(track->GetTrackPoints().GetTail().time, 2000);
  // The new position goes to the head and the oldest falls off the tail: 4000, 3000, 2000 becomes
  // 5000, 4000, 3000. The count therefore stays at 3.
  map->DrawPosition(10050000, 50000000, 5000, track);
  ASSERT_EQ(track->GetTrackPointCount(), 3);
  POSITION pos = track->GetTrackPoints().GetHeadPosition();
  EXPECT_EQ(track->GetTrackPoints().GetNext(pos).time, 5000);
  EXPECT_EQ(track->GetTrackPoints().GetNext(pos).time, 4000);
  const POINT newest = Pixel(10.05, 50.0);
  EXPECT_EQ(track->GetTrackPoints().GetHead().x, newest.x);

  // Hidden tracks and hidden track display build nothing.
  owner.trackDisplayed = false;
  // Emptied by hand first; otherwise points left from before would hide whether DrawObjects had
  // built any.
  track->RemoveAllTrackPoints();
  map->DrawObjects(nullptr);
  EXPECT_EQ(track->GetTrackPointCount(), 0);
  // Just has to return without a track.
  map->DrawPosition(1, 2, 3, nullptr);
}

TEST_F(OnlineViewTest, FittingATrackAsksThePageForTheBoxWithMargins) {
  // Returns the arguments of the first FitTrack call, or an empty vector when the page was not
  // asked. Real calls carry four arguments, so the two cases cannot be confused.
  const auto fit = [&](std::initializer_list<std::pair<int32_t, int32_t>> points) {
    CList<VGPSPosition> list;
    for (auto [x, y] : points) list.AddTail(VGPSPosition(x, y));
    script.calls.clear();
    map->ZoomToTrack(&list);
    const auto calls = script.CallsOf("FitTrack");
    return calls.empty() ? std::vector<double>{} : calls[0].args;
  };
  // North, west, south, east in degrees. One position: a box of no size.
  EXPECT_EQ(fit({{8000000, 50000000}}), (std::vector<double>{50.0, 8.0, 50.0, 8.0}));
  // The window (400 x 300) is wider than high. A box wider than high:
  // margins first (the far one a tenth of the widened extent), then the
  // latitude extent becomes dx * h / w about its middle.
  {
    // In longitude the near margin is 100000 and the far one a tenth of 1100000, giving an extent
    // of 1210000. In latitude they are 10000 and 11000, giving 49990000 to 50111000 and an extent
    // of 121000.
    const double minX = 8000000 - 100000, maxX = 9000000 + (9000000 - minX) / 10;  // 7900000 .. 9110000
    const double minY0 = 50000000 - 10000, maxY0 = 50100000 + (50100000 - minY0) / 10;
    RECT client{};
    map->GetClientRect(&client);
    // Taken from the real client area, so the expected values follow the window's actual shape.
    const double ratio = static_cast<double>(client.bottom) / client.right;
    const double dx = maxX - minX, dy = maxY0 - minY0;
    const double extent = dx * ratio;
    // Makes sure the example really is the case in which the latitude has to grow; otherwise the
    // figures below would describe the wrong branch.
    ASSERT_GT(extent, dy);
    // At a ratio of 0.75 the extent is 907500, so the box runs from 49596750 to 50504250 about the
    // middle 50050500. Both edges are cut to whole millionths, because the comparison below allows
    // no such difference.
    const double minY = static_cast<double>(static_cast<int64_t>(minY0 - extent / 2 + dy / 2));
    const double maxY = static_cast<double>(static_cast<int64_t>(minY + extent));
    const auto args = fit({{8000000, 50000000}, {9000000, 50100000}});
    ASSERT_EQ(args.size(), 4u);
    EXPECT_DOUBLE_EQ(args[1], minX / 1e6);
    EXPECT_DOUBLE_EQ(args[3], maxX / 1e6);
    EXPECT_DOUBLE_EQ(args[2], minY / 1e6);
    EXPECT_DOUBLE_EQ(args[0], maxY / 1e6);
  }
  // The shape never makes the box narrower than the track.
  {
    // The track is 1 degree wide and 0.95 high. With margins the width is 1210000, and 0.75 of
    // that is 907500, less than the track's own 950000: shaping by width alone would cut it off.
    const auto args = fit({{8000000, 50000000}, {9000000, 50950000}});
    ASSERT_EQ(args.size(), 4u);
    EXPECT_LE(args[2], 50.0);
    EXPECT_GE(args[0], 50.95);
    EXPECT_LE(args[1], 8.0);
    EXPECT_GE(args[3], 9.0);
  }
  // Higher than wide: the longitude extent becomes dy * w / h.
  {
    const auto args = fit({{8000000, 50000000}, {8100000, 51000000}});
    ASSERT_EQ(args.size(), 4u);
    RECT client{};
    map->GetClientRect(&client);
    // The ratio is compared instead of single edges. Its tolerance covers the edges being cut to
    // whole millionths.
    EXPECT_NEAR((args[3] - args[1]) / (args[0] - args[2]), static_cast<double>(client.right) / client.bottom, 1e-3);
  }
  // A list without positions has no box, so the page is not asked at all.
  EXPECT_TRUE(fit({}).empty());
  map->ZoomToTrack(nullptr);
}

TEST_F(OnlineViewTest, PrintingDrawsThePageWithTheOverlayIntoTheRectangle) {
  HDC screen = ::GetDC(nullptr);
  HDC target = ::CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and one
  // compatible with it could not show the colours checked below.
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 200, 150);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(target, bitmap);
  const RECT all{0, 0, 200, 150};
  ::FillRect(target, &all, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  // Right and bottom are exclusive, so the picture is 100 by 80 pixels. The last one inside is
  // (119, 89), and (120, 89) must stay black.
  const RECT rect{20, 10, 120, 90};
  map->DrawMapImage(target, &rect);
  EXPECT_EQ(::GetPixel(target, 50, 50), RGB(0, 0, 0)) << "no picture without the browser's IViewObject2";
  FakeViewObject view(RGB(200, 30, 40));
  browsers.viewObject = &view;
  map->DrawMapImage(target, &rect);
  EXPECT_EQ(::GetPixel(target, 20, 10), RGB(200, 30, 40));
  EXPECT_EQ(::GetPixel(target, 119, 89), RGB(200, 30, 40));
  EXPECT_EQ(::GetPixel(target, 19, 10), RGB(0, 0, 0));
  EXPECT_EQ(::GetPixel(target, 120, 89), RGB(0, 0, 0));
  EXPECT_EQ(view.drawnInto.right, 100);
  EXPECT_EQ(view.drawnInto.bottom, 80);
  // Two drawings were asked for and one call is recorded: the owner's overlay is refreshed when
  // there is a picture to lay it over, not for the attempt that drew nothing.
  EXPECT_EQ(owner.calls, std::vector<std::string>{"RefreshObjectsOnMap"});
  // Back to the single reference it started with, so every interface obtained for drawing was
  // released.
  EXPECT_EQ(view.refs, 1u);
  // The view object lives on this function's stack, so the fake browser must forget it before the
  // test returns.
  browsers.viewObject = nullptr;
  ::SelectObject(target, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(target);
}

TEST_F(OnlineMapTest, ALoadedPageGetsItsSizeCentreAndZoomAgain) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(Engine()->silent);
  // Set while no page is loaded. The page cannot take the values yet, so they have to be kept and
  // sent once it is there.
  map->SetCenter(7000000, 51000000);
  map->SetZoomLevel(9, true);
  script.calls.clear();
  Load();
  // The size comes first, then centre and zoom, so the page places the stored view in a map that
  // already has its proper extent.
  EXPECT_EQ(script.Names(), (std::vector<std::string>{"Resize", "SetCenter", "SetZoomLevel"}));
  // The window's outer size and one pixel, less 40 and 30.
  EXPECT_EQ(script.calls[0].args, (std::vector<double>{kClientW + 1 - 40, kClientH + 1 - 30}));
  EXPECT_EQ(script.calls[1].args, (std::vector<double>{7.0, 51.0}));
  EXPECT_EQ(script.calls[2].args, (std::vector<double>{9, 1}));
  RECT browser{};
  ::GetClientRect(map->GetBrowserView()->GetSafeHwnd(), &browser);
  EXPECT_EQ(browser.right, kClientW + 1);
  // Every completed load (also of a frame) hands the document on again.
  script.calls.clear();
  Load();
  EXPECT_EQ(script.CallsOf("SetCenter").size(), 1u);
  // One reference belongs to the test and one to the page. After two loads the count is still 2,
  // so a second hand-over must not add a reference that nobody releases.
  EXPECT_EQ(document.refs, 2u) << "one reference, held by the page";
}

// The navigation count is the measure: 1 from creation, 2 after going offline, 3 after a new tile
// folder.
TEST_F(OnlineMapTest, NewOptionsReloadThePageOnlyWhenTheyChange) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  VOnlineMapOptions options = map->GetOnlineOptions();
  // A change of the default folder alone is stored but opens nothing, so the count stays at 1.
  options.DefaultTilesPath = "ignored";
  map->SetOnlineOptions(options);
  EXPECT_EQ(Engine()->navigations.size(), 1u);
  options.IsOffline = true;
  map->SetOnlineOptions(options);
  ASSERT_EQ(Engine()->navigations.size(), 2u);
  EXPECT_NE(Engine()->navigations[1].find("OSM_Offline.html?t={"), std::string::npos);
  EXPECT_STREQ(map->GetOnlineOptions().DefaultTilesPath, "ignored") << "all three fields are taken";
  options.TilesPath = "D:\\Other";
  map->SetOnlineOptions(options);
  EXPECT_EQ(Engine()->navigations.size(), 3u);
}

TEST_F(OnlineMapTest, ARightClickOpensTheControlsMenuNotTheBrowsers) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  // Empties the queue first, so that a context menu message found below stems from the click.
  Pump();
  ::SendMessageA(map->GetSafeHwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parentHwnd),
                 MAKELPARAM(HTCLIENT, WM_RBUTTONDOWN));
  MSG msg{};
  // The message is looked for in the queue because it is posted, not sent. Removing it here keeps
  // the left click's check from finding the same one again.
  EXPECT_TRUE(::PeekMessageA(&msg, map->GetSafeHwnd(), WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE));
  ::SendMessageA(map->GetSafeHwnd(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(parentHwnd),
                 MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_FALSE(::PeekMessageA(&msg, map->GetSafeHwnd(), WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE));
  EXPECT_EQ(Engine()->FireContextMenu(POINT{5, 5}), S_OK) << "the browser shows no menu of its own";
}

TEST_F(OnlineMapTest, WithoutABrowserThePlaceholderAndNeutralAnswers) {
  // Has to be set before Create, which is when the browser is made.
  browsers.failCreation = true;
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr) << "the map window exists without its browser";
  EXPECT_EQ(map->GetBrowserView(), nullptr);
  int32_t lon = 1, lat = 2;
  EXPECT_EQ(map->GetZoomLevel(), -1);
  EXPECT_FALSE(map->GetCenter(&lon, &lat));
  // Differs from a page that is not loaded yet, where MoveMap answers true: without a browser
  // nothing can be centred.
  EXPECT_FALSE(map->MoveMap(0, 0));
  EXPECT_STREQ(map->GetVendor(), "");
  map->ZoomIn();
  map->MapScroll(1);
  map->LoadPage();
  RECT screen{};
  map->GetMapScreenRect(&screen);
  // Without a browser window to measure, the area comes from the map window's own client width
  // less the same margin.
  EXPECT_EQ(screen.right - screen.left, kClientW - VMapWndOnline::kRightMargin);
  ::PostMessageA(map->GetSafeHwnd(), VMapWndOnline::kViewChangedMessage, 0, 0);
  Pump();
  EXPECT_TRUE(owner.calls.empty());
  // White, the empty-map symbol at (10, 10), the text beside it.
  BITMAPINFO info{};
  // The negative height makes the rows run from top to bottom, so pixel (x, y) is at y * width +
  // x. With 32 bits per pixel the rows need no padding.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kClientW, -kClientH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, dib);
  map->Draw(dc);
  const auto* pixels = static_cast<const DWORD*>(bits);
  // The mask drops the fourth byte of each pixel, which carries no colour. The point (5, 5) lies
  // left of and above the symbol and must be plain white.
  EXPECT_EQ(pixels[5 * kClientW + 5] & 0xFFFFFF, 0xFFFFFFu);
  // Counts the pixels that are not white in the rows 10 to 39. A threshold is used because the
  // exact number depends on the font.
  int dark = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < kClientW; ++x) dark += (pixels[y * kClientW + x] & 0xFFFFFF) != 0xFFFFFFu;
  EXPECT_GT(dark, 50) << "symbol and text drawn";
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(dib);
}

TEST_F(OnlineMapTest, ABrowserThatReportsWhileItGoesReachesNoMap) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  Load();
  // Makes the fake engine send its events during its own destruction, when the map is already
  // being taken apart.
  Engine()->reportWhileDestroyed = true;
  // A view report still queued when the window goes.
  ::PostMessageA(map->GetSafeHwnd(), VMapWndOnline::kViewChangedMessage, 0, 0);
  owner.calls.clear();
  ::DestroyWindow(parentHwnd);
  // The handle is gone with the window, so the fixture must not use it again.
  parentHwnd = nullptr;
  Pump();
  EXPECT_EQ(browsers.engines.back(), nullptr) << "the browser went with the window";
  EXPECT_TRUE(owner.calls.empty());
  // The test's own reference is the one left, so the page released the document on this way out
  // too.
  EXPECT_EQ(document.refs, 1u) << "the page let its document go";
}

TEST_F(OnlineMapTest, OptionPageOnlyForTheStreetMapOutsideTheSecondHost) {
  owner.hostDirectory = "C:\\Host0\\";
  owner.hostDirectory1 = "C:\\Host1\\";
  owner.hostDirectory3 = "C:\\Host3\\";
  VMapWndOnline osm(&owner, directory, VMapWndOnline::kModeOsm);
  // The argument true becomes the page's read-only flag, checked below.
  VOlePropertyPage* page = osm.CreateOptionPage(true);
  ASSERT_NE(page, nullptr);
  // The function returns the base type, so the cast both checks the concrete class and gives
  // access to the host folders it was filled with.
  auto* online = dynamic_cast<VOptionOnlineOsmPropPage*>(page);
  ASSERT_NE(online, nullptr);
  EXPECT_TRUE(online->m_bReadOnly);
  EXPECT_STREQ(online->m_strHostDirectory0, "C:\\Host0\\");
  EXPECT_STREQ(online->m_strHostDirectory1, "C:\\Host1\\");
  EXPECT_STREQ(online->m_strHostDirectory3, "C:\\Host3\\");
  // The page counts its references and belongs to the caller, so it is released and not deleted.
  page->InternalRelease();
  VMapWndOnline google(&owner, directory, VMapWndOnline::kModeGoogle);
  EXPECT_EQ(google.CreateOptionPage(false), nullptr);
  // Changed after the map was built, and the same map that gave a page before now gives none: the
  // host is asked at each call.
  owner.brisenHost = true;
  EXPECT_EQ(osm.CreateOptionPage(false), nullptr);
}

// A caller may ask HasOptionPage instead of building a page, so both must agree for each mode and
// host. Whether a measurement is running makes no difference to either.
TEST_F(OnlineMapTest, HasOptionPageAnswersWhatCreateOptionPageGives) {
  const struct {
    int mode;
    bool brisen;
    bool page;
  } cases[] = {{VMapWndOnline::kModeOsm, false, true},
               {VMapWndOnline::kModeOsm, true, false},
               {VMapWndOnline::kModeGoogle, false, false},
               {VMapWndOnline::kModeGoogle, true, false}};
  for (const auto& c : cases) {
    owner.brisenHost = c.brisen;
    VMapWndOnline map(&owner, directory, c.mode);
    for (bool measuring : {false, true}) {
      EXPECT_EQ(map.HasOptionPage(measuring), c.page) << c.mode << c.brisen << measuring;
      VOlePropertyPage* page = map.CreateOptionPage(measuring);
      EXPECT_EQ(page != nullptr, c.page) << c.mode << c.brisen << measuring;
      // Where a page is given it must be released in every round, or the test would leak it.
      if (page) page->InternalRelease();
    }
  }
}

TEST(OnlineConnection, DefaultRouteFromTheRoutingTable) {
  // The reader is shared by the whole process. The previous one is kept and put back at the end,
  // so later tests do not see the fake table.
  const Maps::RouteTableReader previous = Maps::SetRouteTableReader(&FakeRouteTable);
  const struct {
    Routes routes;
    bool expected;
  } cases[] = {{Routes::kDefault, true}, {Routes::kNoDefault, false}, {Routes::kSizeFails, false},
               {Routes::kReadFails, false}, {Routes::kCountTooLarge, false}};
  // The checks are not fatal, so a wrong answer cannot leave the function before the reader is
  // restored. A table that cannot be read counts as no route.
  for (const auto& c : cases) {
    g_routes = c.routes;
    EXPECT_EQ(Maps::HasDefaultRoute(), c.expected) << static_cast<int>(c.routes);
  }
  Maps::SetRouteTableReader(previous);
}

TEST(OnlineUserAgent, TheProductIsAddedOnceWhateverTheBrowserSays) {
  // The name goes before the closing parenthesis. A text that already has it stays the same, and
  // so does one without a parenthesis, including the empty one.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Mozilla/4.0 (compatible; MSIE 7.0)", "Mozilla/4.0 (compatible; MSIE 7.0; Telmira)"},
      {"Mozilla/4.0 (compatible; MSIE 7.0; Telmira)", "Mozilla/4.0 (compatible; MSIE 7.0; Telmira)"},
      {"", ""},
      {"NoParenthesis", "NoParenthesis"},
  };
  for (const auto& c : cases) EXPECT_STREQ(Maps::UserAgentWithProduct(c.in), c.out) << c.in;

  // For real: the session's user agent, set twice as two map windows would.
  ASSERT_TRUE(Maps::ApplyUserAgent());
  ASSERT_TRUE(Maps::ApplyUserAgent());
  char agent[1024] = {};
  DWORD length = 0;
  // One byte less than the buffer is offered, so the zero at its end survives and the text stays
  // terminated.
  const HRESULT got = ::UrlMkGetSessionOption(URLMON_OPTION_USERAGENT, agent, sizeof agent - 1, &length, 0);
  // Wine answers E_OUTOFMEMORY also when the text fits: the length tells.
  ASSERT_TRUE(got == S_OK || (got == E_OUTOFMEMORY && length < sizeof agent)) << got;
  const std::string text(agent);
  const size_t at = text.find("; Telmira)");
  ASSERT_NE(at, std::string::npos) << text;
  // The name found starts at at + 2, behind the semicolon and the blank. Searching from at + 3
  // skips it, so a hit would be a second one.
  EXPECT_EQ(text.find("Telmira", at + 3), std::string::npos) << text;
  // The searched text is 10 characters long, so this holds when it stands at the very end.
  EXPECT_EQ(at + 10, text.size()) << text;
}

// The makers return the base type and pass ownership to the caller, which is why the results go
// straight into a unique_ptr.
TEST(OnlineFactory, MakersGiveTheTwoModes) {
  FakeMapWndOwner owner;
  std::unique_ptr<VMapWnd> google(Maps::MakeOnlineGoogleMapWnd(&owner, "C:\\m\\"));
  std::unique_ptr<VMapWnd> osm(Maps::MakeOnlineOsmMapWnd(&owner, "C:\\m\\"));
  EXPECT_EQ(static_cast<VMapWndOnline*>(google.get())->GetMode(), VMapWndOnline::kModeGoogle);
  EXPECT_EQ(static_cast<VMapWndOnline*>(osm.get())->GetMode(), VMapWndOnline::kModeOsm);
  // The default tile folder is the module folder with "maps/Tiles" appended as it stands, so the
  // folder passed in must end with its separator.
  EXPECT_STREQ(static_cast<VMapWndOnline*>(osm.get())->GetOnlineOptions().DefaultTilesPath, "C:\\m\\maps/Tiles");
}

}  // namespace
