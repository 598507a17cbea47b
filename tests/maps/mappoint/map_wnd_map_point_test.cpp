// The MapPoint back-end over the fake MapPoint control: creation and the
// opened map's settings, settings in and out, zoom by altitude, scrolling,
// the centre from distances, positions and pixels, view changes and the
// control's events, thinned tracks, printing through the clipboard, a
// missing or failing control, and closing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "map_point_fixture.h"
#include "framework/VOlePropertyPage.h"
#include "maps/MapPlaceholder.h"
#include "platform/OleTypes.h"
#include "util/TempFolder.h"

namespace {

using namespace MapPointTesting;

// Checks the MapPoint window class from outside and, without a window, the free functions for the
// centre, the placeholder, the settings copy and the sample map. The window tests set options and
// fields of the World, call the class, then compare the World, its log and what the fake owner
// recorded. Options must be set before Create, which loads them and opens the map; tests that look
// at later calls clear the log afterwards. The class takes positions in micro-degrees, longitude
// first, while the World holds degrees, and this helper converts between them.
int32_t Micro(double degrees) { return VGPSObject::MicroDegreesFromDegrees(degrees); }

// Returns the log from the first entry equal to first up to the end, or nothing when there is
// none, so a test can ignore whatever came before.
std::vector<std::string> LogFrom(const World& world, const char* first) {
  std::vector<std::string> rest;
  bool found = false;
  for (const std::string& entry : world.log) {
    if (entry == first) found = true;
    if (found) rest.push_back(entry);
  }
  return rest;
}

TEST_F(MapPointTest, CreationOpensTheMapAndAppliesItsSettings) {
  struct Case {
    const char* units;
    int controlUnits;
    const char* paneState;
    int expectedUnits;
    int expectedPane;
  };
  const Case cases[] = {
      {"7", 0, "6", 0, 3},  // units beyond 1 follow the control's own, pane states of 5 and more are 3
      {"7", 2, "4", 1, 4},
      {"0", 1, "0", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units + std::string("/") + std::to_string(c.controlUnits));
    // Assigned in place because the fake controls keep a pointer to this very object. It also
    // clears the log and the toolbar states of the previous case.
    world = World();
    // Has to be set before Create, which is when the control's own units are consulted: 2 ends up
    // as 1, and 0 stays 0.
    world.units = c.controlUnits;
    options.SetAt("Units", c.units);
    options.SetAt("PaneState", c.paneState);
    options.SetAt("Toolbar1", "0");
    options.SetAt("Toolbar2", "1");
    options.SetAt("Toolbar3", "0");
    options.SetAt("Toolbar4", "1");
    ASSERT_NE(Create(), nullptr);
    EXPECT_TRUE(map->IsMapOpen());
    // The order matters as much as the entries: units, pane state and toolbars are applied to a
    // map that is already open.
    EXPECT_EQ(LogFrom(world, "Border 0"),
              (std::vector<std::string>{"Border 0", "OpenMap C:\\maps\\test.ptt", "Units " + std::to_string(c.expectedUnits),
                                        "PaneState " + std::to_string(c.expectedPane), "Toolbar 1 0",
                                        "Toolbar 2 1", "Toolbar 3 0", "Toolbar 4 1"}));
    EXPECT_TRUE(world.toolbars[4]) << "toolbars beyond the fourth keep their state";
    EXPECT_EQ(map->GetSettings().Units, c.expectedUnits);
    EXPECT_EQ(map->GetVersion(), CString("Fake 17.0"));
    EXPECT_STREQ(map->GetVendor(), "Microsoft MapPoint");
    // The fixture tracks one window at a time, so this one must go before the next case creates
    // another.
    DestroyMap();
  }
  EXPECT_TRUE(boxes.texts().empty());
}

TEST_F(MapPointTest, SettingsKeepTheirValueForMissingOrNonNumericKeys) {
  CMapStringToString in;
  in.SetAt("Units", "1");
  in.SetAt("Altitude", "16.5");
  in.SetAt("PaneState", "abc");  // keeps 3, not the value read before it
  // Numbers other than 0 count as visible, while "x" is no number and leaves the fourth toolbar at
  // its default, visible.
  in.SetAt("Toolbar2", "2");
  in.SetAt("Toolbar4", "x");
  // Gets no window and no control, so the test sees the settings record alone.
  VMapWndMapPoint unbuilt(&owner, "C:\\module\\");
  unbuilt.LoadSettings(&in);
  // A null map must leave the values just read untouched.
  unbuilt.LoadSettings(nullptr);
  const VMapPointSettings& s = unbuilt.GetSettings();
  EXPECT_EQ(s.Units, 1);
  EXPECT_DOUBLE_EQ(s.Altitude, 16.0);
  EXPECT_EQ(s.PaneState, 3);
  EXPECT_EQ((std::vector<bool>(s.ToolbarVisible, s.ToolbarVisible + 4)),
            (std::vector<bool>{false, true, false, true}));
  EXPECT_STREQ(s.MapFileName, "");

  // Without an open map only the record's own values are written.
  CMapStringToString out;
  unbuilt.SaveSettings(&out);
  // An open map writes nine keys. The five toolbars and the pane state come from the control and
  // are absent here, which leaves three.
  EXPECT_EQ(out.GetCount(), 3);
  CString text;
  ASSERT_TRUE(out.Lookup("Altitude", text));
  EXPECT_STREQ(text, "16");
}

// The World is changed behind the window's back, so the saved values can match only if they are
// read from the control at saving time.
TEST_F(MapPointTest, SavedSettingsTakeTheControlsToolbarsAndPaneWhileAMapIsOpen) {
  ASSERT_NE(Create(), nullptr);
  world.paneState = 2;
  world.toolbars = {false, true, true, true, false};
  world.altitude = 250.5;
  // The zoom level is a whole number and drops the fraction, while the saved altitude below keeps
  // it as 250.5.
  EXPECT_EQ(map->GetZoomLevel(), 250);
  CMapStringToString out;
  map->SaveSettings(&out);
  // Units is -1 because no option set it. Toolbar5 is written as well, although creation applies
  // just the first four.
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"Units", "-1"},    {"Altitude", "250.5"}, {"Toolbar1", "0"}, {"Toolbar2", "1"},
      {"Toolbar3", "1"},  {"Toolbar4", "1"},     {"Toolbar5", "0"}, {"PaneState", "2"},
      {"MapFileName", "C:\\maps\\test.ptt"}};
  // The count catches a key too many, the loop below a missing or wrong one.
  EXPECT_EQ(out.GetCount(), static_cast<INT_PTR>(expected.size()));
  for (const auto& [key, value] : expected) {
    CString text;
    EXPECT_TRUE(out.Lookup(key, text)) << key;
    EXPECT_STREQ(text, value) << key;
  }
}

TEST_F(MapPointTest, ZoomLevelsBecomeAltitudesAndLeaveTheMapSaved) {
  ASSERT_NE(Create(), nullptr);
  struct Case {
    int32_t level;
    bool useLevel;
    double altitude;
  };
  // Levels are held between 1 and 39999: 0 becomes 1 and 50000 becomes 39999, as does -1. With
  // useLevel false the 123 is ignored and the settings' altitude, 16, is applied.
  const Case cases[] = {{-1, true, 39999}, {0, true, 1}, {50000, true, 39999}, {123, false, 16}, {250, true, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The fake clears this flag on every altitude change, so finding it true afterwards shows that
    // the window wrote it back.
    world.saved = true;
    map->SetZoomLevel(c.level, c.useLevel);
    EXPECT_DOUBLE_EQ(world.altitude, c.altitude);
    EXPECT_DOUBLE_EQ(map->GetAppliedAltitude(), c.altitude);
    EXPECT_TRUE(world.saved) << "the map does not ask to be saved for our view changes";
    // The last level is the one asked for, before it is limited: -1 stays -1 although 39999 was
    // applied.
    EXPECT_EQ(map->GetLastZoomLevel(), c.level);
  }
  // Without a map only the applied altitude follows.
  world.mapOpen = false;
  // The 250 expected below is left over from the last case, which shows that the call did not
  // reach the map.
  map->SetZoomLevel(77, true);
  EXPECT_DOUBLE_EQ(world.altitude, 250);
  EXPECT_DOUBLE_EQ(map->GetAppliedAltitude(), 77);
  EXPECT_EQ(map->GetZoomLevel(), -1);
}

TEST_F(MapPointTest, ScrollingAndZoomStepsKeepTheSavedFlag) {
  ASSERT_NE(Create(), nullptr);
  // Directions 0 to 3 run clockwise from north, while the control numbers them like a keypad: 8,
  // 6, 2, 4.
  const std::vector<std::pair<int, const char*>> directions = {
      {0, "Scroll 8 0"}, {1, "Scroll 6 0"}, {2, "Scroll 2 0"}, {3, "Scroll 4 0"}};
  for (const auto& [direction, entry] : directions) {
    world.log.clear();
    world.saved = false;  // a user's unsaved change stays unsaved too
    map->MapScroll(direction);
    // "Saved 0" follows the scroll with the value from before it, so the flag has to be read
    // before the view changes.
    EXPECT_EQ(world.log, (std::vector<std::string>{entry, "Saved 0"})) << direction;
  }
  world.log.clear();
  // Directions outside 0 to 3 must not reach the control at all, not even to rewrite the saved
  // flag.
  map->MapScroll(4);
  map->MapScroll(-1);
  EXPECT_TRUE(world.log.empty());
  world.saved = true;
  map->ZoomIn();
  map->ZoomOut();
  EXPECT_EQ(world.log, (std::vector<std::string>{"ZoomIn", "Saved 1", "ZoomOut", "Saved 1"}));
}

TEST(MapPointCenter, DistancesGiveTheCentreWithoutNaNAtPolesAndRoundingEdges) {
  // Half the circumference, the one length that turns distances into angles: D is 180 degrees and
  // D / 2 is 90. The functions under test are given no radius.
  const double D = World::Distance(90, 0, -90, 0);
  struct Case {
    double latitude;
    double longitude;
  };
  // Both hemispheres, places next to the poles and the date line, and a point half a degree west
  // of the zero meridian, where a wrong sign would show.
  const Case cases[] = {{0, 0},       {48.137, 11.575}, {-33.87, 151.21}, {40.71, -74.01}, {0, 179.5},
                        {0, -179.5},  {89.9, 10},       {-89.9, -120},    {10, -0.5},      {-60, 90},
                        {0.0001, 180}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.latitude) + ", " + std::to_string(c.longitude));
    const double latitude = MapPoint::LatitudeFromDistances(D, World::Distance(90, 0, c.latitude, c.longitude));
    // The first distance, along the same latitude from longitude 0, gives the size of the
    // longitude. The second, from 90 W on the equator, gives the side: beyond D / 2 the point lies
    // east, below it west.
    const double longitude = MapPoint::LongitudeFromDistances(
        D, latitude, World::Distance(latitude, 0, c.latitude, c.longitude),
        World::Distance(0, -90, c.latitude, c.longitude));
    EXPECT_NEAR(latitude, c.latitude, 1e-7);
    // Signs are left out here because 180 and -180 are the same meridian; away from it the next
    // check compares them too.
    EXPECT_NEAR(std::fabs(longitude), std::fabs(c.longitude), 1e-6);
    if (std::fabs(c.longitude) < 179.9) {
      EXPECT_NEAR(longitude, c.longitude, 1e-6);
    }
  }
  // The poles, cosines a hair beyond 1, and no distances at all.
  EXPECT_EQ(MapPoint::LongitudeFromDistances(D, 90.0, 0.0, D / 2), 0.0);
  // Every longitude meets at a pole, so 0 is the agreed answer whatever the distances say.
  EXPECT_EQ(MapPoint::LongitudeFromDistances(D, -90.0, 5.0, 0.0), 0.0);
  EXPECT_EQ(MapPoint::LongitudeFromDistances(D, 0.0, -1e-9, D), 0.0);
  // A distance of 2 D cannot occur on the sphere; the result may be any number as long as it is
  // not NaN.
  EXPECT_FALSE(std::isnan(MapPoint::LongitudeFromDistances(D, 30.0, D * 2, D)));
  // With D at 0 there is nothing to divide by, and the answer is 0 rather than NaN.
  EXPECT_EQ(MapPoint::LatitudeFromDistances(0.0, 5.0), 0.0);
  EXPECT_EQ(MapPoint::LatitudeFromDistances(D, D * 1.5), -90.0);
}

TEST_F(MapPointTest, TheCentreComesFromTheMapsDistances) {
  ASSERT_NE(Create(), nullptr);
  for (const auto& [latitude, longitude] : std::vector<std::pair<double, double>>{{48.137, 11.575}, {-20.5, -60.25}}) {
    // Set directly in the World, without an event, so the window has to work the centre out afresh
    // on each call.
    world.centerLatitude = latitude;
    world.centerLongitude = longitude;
    int32_t lon = 1, lat = 1;
    ASSERT_TRUE(map->GetCenter(&lon, &lat));
    // Two micro-degrees leave room for rounding in the trigonometry and in the conversion to whole
    // numbers.
    EXPECT_NEAR(lon, Micro(longitude), 2);
    EXPECT_NEAR(lat, Micro(latitude), 2);
  }
  EXPECT_FALSE(map->GetCenter(nullptr, nullptr));
  map->SetObjectList(nullptr);
  int32_t lon = 5, lat = 6;
  EXPECT_FALSE(map->GetCenter(&lon, &lat)) << "no object list, no centre";
  // A failed call leaves the caller's value alone.
  EXPECT_EQ(lon, 5);
}

TEST_F(MapPointTest, PositionsBecomePixelsThroughLocations) {
  ASSERT_NE(Create(), nullptr);
  world.altitude = 10;  // 0.001 degrees per pixel around 48 N 11 E
  long ex = 0, ey = 0;
  // The expected pixel takes the same detour through whole micro-degrees as the window's input, so
  // that rounding cannot put the two on different sides of a pixel edge.
  world.ToPixel(Micro(48.05) / 1e6, Micro(10.9) / 1e6, &ex, &ey);
  int32_t x = 7, y = 7;
  map->GeoToClient(Micro(10.9), Micro(48.05), &x, &y);
  EXPECT_EQ(x, ex);
  EXPECT_EQ(y, ey);

  VGPSObject* inside = AddObject(48.05, 10.9);
  // Four degrees north of the centre, at 0.001 degrees per pixel, is 4000 pixels away on a map 300
  // high.
  VGPSObject* off = AddObject(52.0, 13.4);
  VGPSObject* hidden = AddObject(48.0, 11.0);
  hidden->SetVisible(false);
  // A marker value: if it survives the update, hidden objects were skipped. The 4 below does the
  // same for an object without a position.
  hidden->SetScreenX(3);
  VGPSObject* unknown = AddObject(48.0, 11.0);
  unknown->SetLongitude(VGPSObject::kNoPosition);
  unknown->SetScreenX(4);
  map->UpdateObjectPositions();
  EXPECT_EQ(inside->GetScreenX(), ex);
  EXPECT_EQ(inside->GetScreenY(), ey);
  // The fake reports -1 for a place off the map; the object gets -50 instead.
  EXPECT_EQ(off->GetScreenX(), -50) << "off the map";
  EXPECT_EQ(off->GetScreenY(), -50);
  EXPECT_EQ(hidden->GetScreenX(), 3);
  EXPECT_EQ(unknown->GetScreenX(), 4);

  // No map: the outputs stay.
  world.mapOpen = false;
  x = y = 7;
  map->GeoToClient(Micro(10.9), Micro(48.05), &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 7);
}

TEST_F(MapPointTest, MoveMapCentresOnlyOutsideTheMarginAndKeepsAltitudeAndSavedFlag) {
  ASSERT_NE(Create(), nullptr);
  world.altitude = 10;
  map->OnViewChanged();  // measures the 5 % margin: 20..380 x 15..285
  // Five percent of 400 is 20 and of 300 is 15, so the margin ends at 300 - 15 = 285.
  EXPECT_EQ(map->GetViewMarginRect().left, 20);
  EXPECT_EQ(map->GetViewMarginRect().bottom, 285);
  world.log.clear();
  EXPECT_FALSE(map->MoveMap(Micro(11.0), Micro(48.0)));
  // Pixel x = 20 lies on the margin: not outside.
  EXPECT_FALSE(map->MoveMap(Micro(11.0 - 0.1795), Micro(48.0)));
  EXPECT_TRUE(world.log.empty());
  // 1.5 degrees east is 1500 pixels from the centre, far outside the margin, so this one must
  // recentre.
  EXPECT_TRUE(map->MoveMap(Micro(12.5), Micro(47.0)));
  EXPECT_NEAR(world.centerLongitude, 12.5, 1e-9);
  EXPECT_NEAR(world.centerLatitude, 47.0, 1e-9);
  EXPECT_DOUBLE_EQ(world.altitude, 10) << "the location's altitude does not stay";
  EXPECT_TRUE(world.saved);
}

TEST_F(MapPointTest, CentreAndTrackFittingGoToLocations) {
  // Has to come before Create, which is where the options are read.
  options.SetAt("Altitude", "40");
  ASSERT_NE(Create(), nullptr);
  map->SetCenter(Micro(9.5), Micro(47.25));
  EXPECT_NEAR(world.centerLongitude, 9.5, 1e-9);
  EXPECT_DOUBLE_EQ(world.altitude, 40) << "the settings' altitude";
  EXPECT_TRUE(world.saved);

  CList<VGPSPosition> positions;
  // An empty list and a null one must both leave the view where SetCenter put it.
  map->ZoomToTrack(&positions);
  map->ZoomToTrack(nullptr);
  EXPECT_NEAR(world.centerLongitude, 9.5, 1e-9) << "nothing to fit";
  // The three positions span 0.4 by 0.3 degrees, and the extremes are spread over different
  // entries, so fitting just the first and last would miss the southernmost one.
  positions.AddTail(VGPSPosition(Micro(10.0), Micro(48.0)));
  positions.AddTail(VGPSPosition(Micro(10.4), Micro(48.2)));
  positions.AddTail(VGPSPosition(Micro(10.2), Micro(47.9)));
  map->ZoomToTrack(&positions);
  EXPECT_TRUE(world.saved);
  for (POSITION pos = positions.GetHeadPosition(); pos;) {
    const VGPSPosition& p = positions.GetNext(pos);
    long x = 0, y = 0;
    // Y is the latitude and X the longitude, in micro-degrees. ToPixel answers -1 for anything off
    // the map.
    world.ToPixel(p.GetY() / 1e6, p.GetX() / 1e6, &x, &y);
    EXPECT_NE(x, -1) << "every position is on the fitted map";
  }
}

TEST_F(MapPointTest, AViewChangeReportsOverlayCornersAndCentreInThatOrder) {
  ASSERT_NE(Create(), nullptr);
  world.altitude = 10;
  // The event alone is not enough: Pump then runs what is waiting in the message queue, and the
  // owner's calls are compared after that.
  Control()->Fire(MapPoint::kViewChanged);
  Pump();
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"SetOverlayRect", "SetMapCorners", "SetMapCenterPoint",
                                                   "InvalidateControl(erase)"}));
  // The map area's client rectangle on the screen.
  RECT area{0, 0, 400, 300};
  ::MapWindowPoints(Control()->mapArea, nullptr, reinterpret_cast<POINT*>(&area), 2);
  EXPECT_TRUE(::EqualRect(&owner.overlayRect, &area));
  // The host window stands at y = 40 on the screen, so what remains is the height of the control's
  // toolbar strip, 20.
  EXPECT_EQ(owner.overlayRect.top - 40, FakeMapPointControl::kToolbarStrip);
  double north = 0, west = 0, south = 0, east = 0;
  // Pixel (0, 0) is the north-west corner and (400, 300) the south-east one; the owner must get
  // them in that order.
  world.FromPixel(0, 0, &north, &west);
  world.FromPixel(400, 300, &south, &east);
  EXPECT_NEAR(owner.firstCorner.GetX(), west * 1e6, 1);
  EXPECT_NEAR(owner.firstCorner.GetY(), north * 1e6, 1);
  EXPECT_NEAR(owner.secondCorner.GetX(), east * 1e6, 1);
  EXPECT_NEAR(owner.secondCorner.GetY(), south * 1e6, 1);
  EXPECT_NEAR(owner.center.GetX(), 11e6, 2);
  EXPECT_NEAR(owner.center.GetY(), 48e6, 2);

  Control()->Fire(MapPoint::kViewChanged);
  Pump();
  // The flag passed with the overlay rectangle is true for the first view change and false for the
  // next.
  EXPECT_EQ(owner.overlayResets, (std::vector<bool>{true, false})) << "only the first report resets";
}

TEST_F(MapPointTest, ARightClickOpensOurMenuInsteadOfTheControls) {
  ASSERT_NE(Create(), nullptr);
  struct Case {
    long button;
    long shift;
    bool ours;
  };
  // The menu is ours just for button 2 with no shift key. With shift, or with button 1, the
  // control keeps its own behaviour.
  for (const Case& c : {Case{2, 0, true}, Case{2, 1, false}, Case{1, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.button) + "/" + std::to_string(c.shift));
    VARIANT_BOOL cancel = VARIANT_FALSE;
    // cancel goes in by reference, as the event's way to tell the control to drop its own menu.
    Control()->Fire(MapPoint::kMouseDown, {Fake::I4(c.button), Fake::I4(c.shift), Fake::I4(30), Fake::I4(40),
                                           Fake::BoolRef(&cancel)});
    EXPECT_EQ(cancel != VARIANT_FALSE, c.ours);
    MSG msg{};
    // Filtered to the one message and removed, so a message from this case cannot be taken for the
    // next one's.
    const bool posted = ::PeekMessageA(&msg, map->GetSafeHwnd(), WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE);
    EXPECT_EQ(posted, c.ours);
    if (posted) {
      // The event counts from the corner of the map area, the posted message in screen
      // coordinates.
      POINT expected{30, 40};
      ::ClientToScreen(Control()->mapArea, &expected);
      // Read as signed 16 bit, since screen coordinates are negative on a monitor to the left of
      // or above the main one.
      EXPECT_EQ(static_cast<short>(LOWORD(msg.lParam)), expected.x);
      EXPECT_EQ(static_cast<short>(HIWORD(msg.lParam)), expected.y);
    }
  }
  // The events the back-end does not use reach nothing.
  Control()->Fire(MapPoint::kSelectionChanged, {Fake::Disp(nullptr), Fake::Disp(nullptr)});
  Control()->Fire(MapPoint::kEvent211, {Fake::I4(1), Fake::I4(2), Fake::I4(3), Fake::I4(4)});
  Pump();
  EXPECT_TRUE(owner.calls.empty());
}

// The view spans 10.95..11.05 E and 47.95..48.05 N; the fake's map shows
// more (0.4 x 0.3 degrees at altitude 10), so points outside the view still
// have pixels.
class MapPointTrackTest : public MapPointTest {
 protected:
  // The base fixture has to be ready before Create. The corners are put into the owner by hand,
  // which sets a view narrower than the fake's map.
  void SetUp() override {
    MapPointTest::SetUp();
    ASSERT_NE(Create(), nullptr);
    world.altitude = 10;  // step 2
    owner.firstCorner = VGPSPosition(Micro(10.95), Micro(48.05));
    owner.secondCorner = VGPSPosition(Micro(11.05), Micro(47.95));
    object = AddObject(48.0, 11.0);
    object->SetTrackVisible(true);
  }
  // Builds the track from oldest to newest, one second apart. Inside entries start at 11.0 and
  // outside ones at 11.1, beyond the east edge at 11.05. The 0.001 degree offset moves each entry
  // on by a pixel at altitude 10.
  void History(const std::vector<bool>& inside) {
    object->GetTrack()->RemoveAll();
    for (size_t i = 0; i < inside.size(); ++i) {
      const double offset = 0.001 * static_cast<double>(i);
      const double longitude = inside[i] ? 11.0 + offset : 11.1 + offset;
      object->GetTrack()->AddPosition(Micro(longitude), Micro(48.0), static_cast<int64_t>(i) * 1000);
    }
  }
  // (time / 1000, new segment) of the pixel points in order.
  std::vector<std::pair<int64_t, bool>> Points() const {
    std::vector<std::pair<int64_t, bool>> points;
    const CList<VTrackPoint>& list = object->GetTrack()->GetTrackPoints();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
      const VTrackPoint& p = list.GetNext(pos);
      // Divides the time back to the index given to History, so the expected lists can name the
      // positions by number.
      points.emplace_back(p.time / 1000, p.newSegment);
    }
    return points;
  }
  VGPSObject* object = nullptr;
};

TEST_F(MapPointTrackTest, TracksAreThinnedByAltitudeAndBreakWhereTheyLeaveTheView) {
  // Oldest first: in, in, out, out, out, in, in, in.
  History({true, true, false, false, false, true, true, true});
  map->DrawObjects(nullptr);
  // The newest (7) first as the thinning skips it, then 6, 4 (leaving the
  // view), 2 (the last outside one, starting a new segment) and 0.
  EXPECT_EQ(Points(), (std::vector<std::pair<int64_t, bool>>{{7, false}, {6, false}, {4, false}, {2, true}, {0, false}}));

  // While measuring: the newest stays out of the thinning, the track bound holds.
  owner.measurementRunning = true;
  // With a bound of 3 the older entries 2 and 0 disappear, and entry 7, the newest, is left out
  // because a measurement is running.
  map->SetMaxTrackPoints(3);
  map->DrawObjects(object);
  EXPECT_EQ(Points(), (std::vector<std::pair<int64_t, bool>>{{6, false}, {4, false}}));

  owner.trackDisplayed = false;
  // Emptied by hand, so that any point found after the next call must have been added by it.
  object->GetTrack()->RemoveAllTrackPoints();
  map->DrawObjects(nullptr);
  EXPECT_TRUE(Points().empty());
}

TEST_F(MapPointTrackTest, NewPositionsOnlyStrictlyInsideTheViewArePushed) {
  VGPSTrack* track = object->GetTrack();
  // The one call that may add a point: inside the view and with a track. The edges do not count as
  // inside, and the null track must be tolerated.
  map->DrawPosition(Micro(11.0), Micro(48.0), 5, track);
  map->DrawPosition(Micro(10.95), Micro(48.0), 6, track);  // on the west edge
  map->DrawPosition(Micro(11.0), Micro(47.95), 7, track);  // on the south edge
  map->DrawPosition(Micro(11.0), Micro(48.0), 8, nullptr);
  ASSERT_EQ(track->GetTrackPointCount(), 1);
  long x = 0, y = 0;
  world.ToPixel(48.0, 11.0, &x, &y);
  // The stored point must agree with the fake's own grid, which shows that the pixel came from the
  // map.
  EXPECT_EQ(track->GetTrackPoints().GetHead().x, x);
  EXPECT_EQ(track->GetTrackPoints().GetHead().y, y);
}

TEST_F(MapPointTest, PrintingTakesTheMapPictureAndGivesTheClipboardBack) {
  ASSERT_NE(Create(), nullptr);
  // The user's text on the clipboard.
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  // Nine letters and the terminator make 10 bytes. Once SetClipboardData has the block it belongs
  // to the system, so the test does not free it.
  HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 10);
  std::memcpy(::GlobalLock(text), "user text", 10);
  ::GlobalUnlock(text);
  ::SetClipboardData(CF_TEXT, text);
  ::CloseClipboard();
  // The overlay's stand-in: a red square at the map area's pixel (100, 100).
  std::vector<RECT> overlays;
  // Paints relative to the rectangle it is given, so the square moves down with the map area,
  // whose top is at 20.
  owner.onRefresh = [&](HDC dc, const RECT* rect, bool keep) {
    EXPECT_FALSE(keep);
    overlays.push_back(*rect);
    RECT mark{100, 100 + rect->top, 120, 120 + rect->top};
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    ::FillRect(dc, &mark, red);
    ::DeleteObject(red);
  };
  // Half size: 200 x 160.
  BITMAPINFO info{};
  // The negative height makes the rows run from the top down, so row y begins at y * 200 in the
  // bits.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 200, -160, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC target = ::CreateCompatibleDC(screen);
  HBITMAP page = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(target, page);
  RECT destination{0, 0, 200, 160};
  map->DrawMapImage(target, &destination);
  auto pixel = [&](int x, int y) {
    // A 32 bit DIB pixel holds red in the third byte, a COLORREF in the lowest, so the channels
    // are swapped for the comparison.
    const DWORD v = static_cast<const DWORD*>(bits)[y * 200 + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  };
  // The 400 x 300 picture sits at the bottom of the 400 x 320 client area:
  // the top 20 rows (10 here) stay white.
  EXPECT_EQ(pixel(100, 5), RGB(255, 255, 255));
  // Page pixel (20, 40) is (40, 80) at full size: below the strip and left of the red square, so
  // plain map.
  EXPECT_EQ(pixel(20, 40), world.mapColor);
  // The square covers 100 to 120 across and 120 to 140 down. Halved, that is 50 to 60 and 60 to
  // 70, with (55, 65) in the middle.
  EXPECT_EQ(pixel(55, 65), RGB(255, 0, 0)) << "the overlay lands on the map pixel it painted";
  ASSERT_EQ(overlays.size(), 1u);
  EXPECT_EQ(overlays[0].top, 20);
  ::SelectObject(target, old);
  ::DeleteObject(page);
  ::DeleteDC(target);

  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE back = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(static_cast<const char*>(::GlobalLock(back)), "user text");
  ::GlobalUnlock(back);
  // The fake puts a bitmap on the clipboard for every copy, so finding none shows it was cleared
  // away before the text came back.
  EXPECT_EQ(::GetClipboardData(CF_BITMAP), nullptr) << "the map picture does not stay behind";
  ::CloseClipboard();
}

TEST_F(MapPointTest, AMapThatDoesNotOpenIsReportedAndLeavesAMaplessWindow) {
  // The fake refuses any file name containing "missing".
  options.SetAt("MapFileName", "C:\\maps\\missing.ptm");
  // Creation still succeeds: a map that fails to open costs the user a message, not the window.
  ASSERT_NE(Create(), nullptr);
  EXPECT_FALSE(map->IsMapOpen());
  CString heading;
  heading.LoadString(8149);
  ASSERT_EQ(boxes.texts().size(), 1u);
  // The heading comes from the language library, followed by a blank line and the file name.
  EXPECT_EQ(boxes.texts()[0], std::string(heading) + "\n\nC:\\maps\\missing.ptm");
  EXPECT_EQ(map->GetZoomLevel(), -1);
  int32_t lon = 1, lat = 2;
  EXPECT_FALSE(map->GetCenter(&lon, &lat));
  EXPECT_FALSE(map->MoveMap(0, 0));
}

TEST_F(MapPointTest, WithoutTheControlEveryOperationIsNeutral) {
  // Unregistered before Create, so the window is built without ever getting a control.
  fakeClass.reset();  // MapPoint is not installed
  ASSERT_NE(Create(), nullptr);
  EXPECT_EQ(map->GetControl(), nullptr);
  EXPECT_STREQ(map->GetVersion(), "???");
  EXPECT_EQ(map->GetZoomLevel(), -1);
  EXPECT_FALSE(map->OpenMap());
  int32_t x = 7, y = 8;
  map->GeoToClient(0, 0, &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_FALSE(map->MoveMap(0, 0));
  EXPECT_FALSE(map->GetCenter(&x, &y));
  map->SetZoomLevel(10, true);
  // Differs from a control without a map, where the applied altitude does follow the request; with
  // no control it stays at 0.
  EXPECT_DOUBLE_EQ(map->GetAppliedAltitude(), 0.0);
  map->MapScroll(0);
  map->ZoomIn();
  map->OnViewChanged();
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_TRUE(boxes.texts().empty()) << "no map to open, no box";
  // Starts with a width of 2, so a width of 0 afterwards shows that the rectangle was written.
  RECT screen{1, 2, 3, 4};
  map->GetMapScreenRect(&screen);
  EXPECT_EQ(screen.right - screen.left, 0);
  ::UpdateWindow(map->GetSafeHwnd());  // the placeholder paints
}

TEST(MapPointPlaceholder, TheSymbolAndTheTextStandOnWhite) {
  BITMAPINFO info{};
  // Rows run from the top down, so row y starts at y * 300.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 300, -60, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP dib = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, dib);
  Maps::DrawPlaceholder(dc, RECT{0, 0, 300, 60}, "No map", 1);
  const auto* p = static_cast<const DWORD*>(bits);
  // The mask drops the fourth byte, which holds no colour in a 32 bit bitmap.
  EXPECT_EQ(p[2 * 300 + 2] & 0xFFFFFF, 0xFFFFFFu) << "white around";
  int dark = 0;
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 300; ++x) dark += (p[y * 300 + x] & 0xFFFFFF) != 0xFFFFFFu;
  // A loose bound on purpose: the exact count depends on the font, while a blank picture would
  // give 0.
  EXPECT_GT(dark, 20) << "symbol and text";
  ::SelectObject(dc, old);
  ::DeleteObject(dib);
  ::DeleteDC(dc);
}

TEST_F(MapPointTest, AControlThatRaisesErrorsGivesNeutralResultsEverywhere) {
  ASSERT_NE(Create(), nullptr);
  VGPSObject* object = AddObject(48.0, 11.0);
  object->SetTrackVisible(true);
  object->GetTrack()->AddPosition(Micro(11.0), Micro(48.0), 0);
  object->SetScreenX(9);
  // Switched on after Create, so the window holds a working control and an open map whose calls
  // then all raise errors.
  world.failAll = true;
  EXPECT_EQ(map->GetZoomLevel(), -1);
  int32_t x = 7, y = 8;
  map->GeoToClient(0, 0, &x, &y);
  EXPECT_EQ(x, 7);
  EXPECT_FALSE(map->GetCenter(&x, &y));
  EXPECT_FALSE(map->MoveMap(0, 0));
  EXPECT_STREQ(map->GetVersion(), "");
  map->SetZoomLevel(5, true);
  map->SetCenter(0, 0);
  map->MapScroll(1);
  map->ZoomIn();
  map->ZoomOut();
  map->UpdateObjectPositions();
  EXPECT_EQ(object->GetScreenX(), 9);
  map->DrawObjects(nullptr);
  // The track has one recorded position, but without a pixel from the map no point may be made of
  // it.
  EXPECT_EQ(object->GetTrack()->GetTrackPointCount(), 0);
  CList<VGPSPosition> positions;
  positions.AddTail(VGPSPosition(0, 0));
  map->ZoomToTrack(&positions);
  map->OnViewChanged();
  EXPECT_TRUE(owner.calls.empty());
  HDC dc = ::CreateCompatibleDC(nullptr);
  RECT page{0, 0, 10, 10};
  map->DrawMapImage(dc, &page);
  ::DeleteDC(dc);
  CMapStringToString out;
  map->SaveSettings(&out);
  EXPECT_EQ(out.GetCount(), 3) << "only the record's own values";
  // The options page must be available even while the control refuses every call.
  VOlePropertyPage* created = map->CreateOptionPage(false);
  ASSERT_NE(created, nullptr);
  // The page is a COM object, so the test gives up its reference instead of deleting it.
  created->GetControllingUnknown()->Release();
  // Switched off again so that closing the window in TearDown meets a control that answers.
  world.failAll = false;
}

TEST_F(MapPointTest, ClosingTellsTheControlAndIgnoresEventsOfTheTeardown) {
  struct Case {
    bool saved;
    std::vector<std::string> log;
  };
  // An unsaved map gets call 13 before 15, a saved one gets 15 alone.
  for (const Case& c : {Case{false, {"13", "15"}}, Case{true, {"15"}}}) {
    ASSERT_NE(Create(), nullptr);
    // The fake fires this event while it is being taken down, when the window must no longer act
    // on it.
    Control()->fireDuringTeardown = MapPoint::kViewChanged;
    world.saved = c.saved;
    world.log.clear();
    DestroyMap();
    // Runs whatever the teardown left in the queue, so that a late report would reach the owner
    // before the check.
    Pump();
    EXPECT_EQ(world.log, c.log);
    EXPECT_TRUE(owner.calls.empty()) << "no view report after the window went";
  }
}

TEST_F(MapPointTest, AppliedSettingsReopenOnlyForAnotherFileAndKeepTheOldOnesOnFailure) {
  ASSERT_NE(Create(), nullptr);
  VMapPointSettings changed = map->GetSettings();
  // The same path in other letters: the log below has no "OpenMap", yet the new spelling is
  // stored.
  changed.MapFileName = "c:\\MAPS\\TEST.PTT";
  changed.Units = 1;
  // Together with the defaults this gives the flags 1, 0, 0, 1 that the log shows for the four
  // toolbars.
  changed.ToolbarVisible[0] = true;
  world.log.clear();
  map->ApplySettings(changed);
  EXPECT_EQ(world.log, (std::vector<std::string>{"Units 1", "Toolbar 1 1", "Toolbar 2 0", "Toolbar 3 0",
                                                 "Toolbar 4 1"}));
  EXPECT_STREQ(map->GetSettings().MapFileName, "c:\\MAPS\\TEST.PTT");

  changed.MapFileName = "C:\\maps\\other.ptm";
  world.saved = false;
  world.log.clear();
  map->ApplySettings(changed);
  EXPECT_EQ(world.Count("OpenMap C:\\maps\\other.ptm"), 1u);
  // Call 13 has to come first, because after the new map is open the old one's changes can no
  // longer be saved.
  EXPECT_EQ(world.log.front(), "13") << "the unsaved map is told before it is replaced";

  const VMapPointSettings before = map->GetSettings();
  changed.MapFileName = "C:\\maps\\missing.ptm";
  // Changed along with the file to show that a failed opening brings back the whole record, not
  // just the file name.
  changed.Units = 0;
  map->ApplySettings(changed);
  EXPECT_STREQ(map->GetSettings().MapFileName, before.MapFileName);
  EXPECT_EQ(map->GetSettings().Units, before.Units);
  // One box for the refused file; the two earlier changes passed silently.
  EXPECT_EQ(boxes.texts().size(), 1u);
}

// ---------------------------------------------------------------------------
// The registry

class MapPointRegistryTest : public testing::Test {
 protected:
  static constexpr const char* kRoot = "Software\\NavrelTest\\MapPoint";
  // Also cleared beforehand, since a run that was aborted may have left its keys behind.
  void SetUp() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kRoot); }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kRoot); }
  static std::string Path(const char* sub) { return std::string(kRoot) + "\\" + sub; }
  // Creates the key with any missing parents. For text, size must include the terminator, so
  // "hello" is 6 bytes.
  static void Write(const char* sub, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, Path(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  static std::vector<BYTE> Read(const char* sub, const char* name, DWORD* type) {
    // Twice the size of the largest value the tests write, so one call is enough.
    std::vector<BYTE> data(200000);
    DWORD size = static_cast<DWORD>(data.size());
    // RRF_NOEXPAND returns the data as stored. Any failure, a missing key or value included, gives
    // an empty vector.
    if (::RegGetValueA(HKEY_CURRENT_USER, Path(sub).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, type, data.data(),
                       &size) != ERROR_SUCCESS)
      return {};
    data.resize(size);
    return data;
  }
};

TEST_F(MapPointRegistryTest, TheNewerSettingsAreCopiedWholeOnlyWhenTheOlderAreMissing) {
  const DWORD number = 42;
  // Two texts of 4 bytes with their terminators, plus the one the literal adds, make the 9 bytes
  // of a properly ended REG_MULTI_SZ.
  const char multi[] = "one\0two\0";
  const std::vector<BYTE> big(100000, 0xAB);  // beyond any fixed buffer
  // A value name far longer than a path, to catch a name buffer of ordinary size.
  const std::string longName(3000, 'n');
  Write("17.0", "Text", REG_SZ, "hello", 6);
  Write("17.0", "Number", REG_DWORD, &number, sizeof number);
  Write("17.0\\Sub\\Deeper", "Multi", REG_MULTI_SZ, multi, sizeof multi);
  Write("17.0\\Sub", "Big", REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
  Write("17.0", longName.c_str(), REG_SZ, "x", 2);
  ASSERT_TRUE(MapPoint::CopySettingsKey(HKEY_CURRENT_USER, Path("17.0").c_str(), Path("16.0").c_str()));
  DWORD type = 0;
  EXPECT_EQ(Read("16.0", "Text", &type), std::vector<BYTE>({'h', 'e', 'l', 'l', 'o', 0}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Read("16.0", "Number", &type).size(), sizeof number);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(Read("16.0\\Sub\\Deeper", "Multi", &type), std::vector<BYTE>(multi, multi + sizeof multi));
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(Read("16.0\\Sub", "Big", &type), big);
  EXPECT_EQ(Read("16.0", longName.c_str(), &type).size(), 2u);

  // An existing older key is left alone.
  Write("17.0", "Text", REG_SZ, "changed", 8);
  EXPECT_TRUE(MapPoint::CopySettingsKey(HKEY_CURRENT_USER, Path("17.0").c_str(), Path("16.0").c_str()));
  // Still the 6 bytes of "hello"; the 8 of "changed" would mean that an existing key had been
  // overwritten. The call reports success all the same.
  EXPECT_EQ(Read("16.0", "Text", &type).size(), 6u);
  // Nothing to copy from: nothing made.
  EXPECT_FALSE(MapPoint::CopySettingsKey(HKEY_CURRENT_USER, Path("18.0").c_str(), Path("15.0").c_str()));
  HKEY key = nullptr;
  // A failed copy must not leave an empty target key behind, since a later call would take it for
  // existing settings.
  EXPECT_NE(::RegOpenKeyExA(HKEY_CURRENT_USER, Path("15.0").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(MapPointRegistryTest, TheSampleMapIsTheFirstTemplateElseTheFirstMapBesideTheServer) {
  TempFolder folder;
  ASSERT_TRUE(folder.ok());
  ASSERT_TRUE(CreateDirectoryA(folder.File("Samples").c_str(), nullptr));
  HKEY classes = nullptr;
  // The test key stands in for the classes root, so the real registration on the machine plays no
  // part.
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, kRoot, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &classes, nullptr),
            ERROR_SUCCESS);
  CString file;
  EXPECT_FALSE(MapPoint::FindSampleMap(classes, file)) << "no server registered";
  const std::string server = folder.File("MapPoint.dll");
  // The null name writes the key's default value, and size() + 1 includes the terminator.
  Write("CLSID\\{8F78D7FC-BAE4-46A4-A79A-052356AB3DD4}\\InprocHandler32", nullptr, REG_SZ, server.c_str(),
        static_cast<DWORD>(server.size() + 1));
  EXPECT_FALSE(MapPoint::FindSampleMap(classes, file)) << "an empty sample folder";
  ASSERT_TRUE(folder.Write("Samples\\world.ptm", "m"));
  // From here the folder grows step by step: first a map is the best there is, then the template
  // added later takes its place.
  ASSERT_TRUE(MapPoint::FindSampleMap(classes, file));
  EXPECT_STREQ(file, (folder.path() + "Samples\\world.ptm").c_str()) << "the handler when no server is given";
  ASSERT_TRUE(folder.Write("Samples\\new.ptt", "t"));
  ASSERT_TRUE(MapPoint::FindSampleMap(classes, file));
  EXPECT_STREQ(file, (folder.path() + "Samples\\new.ptt").c_str()) << "a template before a map";
  ::RegCloseKey(classes);
}

}  // namespace
