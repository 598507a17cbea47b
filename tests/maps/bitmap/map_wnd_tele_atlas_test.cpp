// Tests of the bitmap map back-end in a real window: conversions of the
// reference points, zoom levels, settings, the move test, edge scrolling,
// the view-change report and the missing picture.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tele_atlas_fixture.h"
#include "maps/locations/DialogDriver.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "util/ProfileUtil.h"
#include "util/TempFolder.h"

namespace {

using namespace TeleAtlasTesting;

// Drives a real map window over a 200 x 100 picture through its calls and window messages, then
// reads the result from its members, from the picture's zoom and offsets and from the calls the
// fake owner records. The window tests start from the fixture's Create, which loads the settings
// before it makes the window. Zooming and moving change the state at once, but the report to the
// owner comes with a paint, so tests that check the recorded calls clear the list first. A map
// with a window is deleted along with that window; the last test makes none and deletes its map
// itself.
TEST_F(TeleAtlasTest, ReferencePointsLandOnTheirPixelsAtEveryZoom) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetBitmap(), nullptr);
  ASSERT_TRUE(map->GetBitmap()->HasPicture());
  EXPECT_EQ(map->GetVendor(), CString("map.bmp"));
  EXPECT_EQ(map->GetZoomLevel(), 10);
  struct Case {
    int32_t level;
    POINT first, second;
  };
  // Zooming keeps the picture centre (client (200, 150)) where it is.
  const Case cases[] = {{10, {100, 100}, {300, 200}},
                        {20, {0, 50}, {400, 250}},
                        {5, {150, 125}, {250, 175}}};
  // Picture pixel (px, py) lands on client x = 200 + (px - 100) * factor and y = 150 + (py - 50) *
  // factor. Level 20 is factor 2, so the first reference point, pixel (0, 0), lands on (0, 50) and
  // the second, pixel (200, 100), on (400, 250).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    map->SetZoomLevel(c.level, true);
    EXPECT_EQ(map->GetZoomLevel(), c.level);
    const POINT first = ToClient(map, 8000000, 50000000);
    const POINT second = ToClient(map, 10000000, 49000000);
    EXPECT_NEAR(first.x, c.first.x, 1);
    EXPECT_NEAR(first.y, c.first.y, 1);
    EXPECT_NEAR(second.x, c.second.x, 1);
    EXPECT_NEAR(second.y, c.second.y, 1);
    Paint(map);
    // A paint does not move anything.
    EXPECT_NEAR(ToClient(map, 8000000, 50000000).x, c.first.x, 1);
  }
}

TEST_F(TeleAtlasTest, ZoomLevelsAreTenthsClampedAndFitOnlyShrinks) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  struct Case {
    int32_t level;
    bool useLevel;
    double factor;
    int32_t reported;
  };
  // Level 25 means factor 2.5. Levels 0 and -7 are held at the lower bound 0.1, and 5000 would be
  // 500 but stops at 100, which reads back as 1000. Without useLevel, or with level -1, the
  // picture is fitted instead: 200 x 100 would fit 400 x 300 at factor 2, but the fit does not
  // enlarge, so the factor is 1.
  const Case cases[] = {{25, true, 2.5, 25},   {0, true, 0.1, 1},    {5000, true, 100.0, 1000},
                        {-7, true, 0.1, 1},     {30, false, 1.0, 10}, {-1, true, 1.0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    map->SetZoomLevel(c.level, c.useLevel);
    EXPECT_DOUBLE_EQ(map->GetBitmap()->m_dZoom, c.factor);
    EXPECT_EQ(map->GetZoomLevel(), c.reported);
  }
  // The fit on a picture smaller than the view leaves no offset.
  map->MapScroll(1);
  // The scroll before this call gives the fit an offset to remove; without it the two zeros below
  // could be left over from an earlier fit.
  map->SetZoomLevel(-1, true);
  EXPECT_EQ(map->GetBitmap()->m_nOffsetX, 0);
  EXPECT_EQ(map->GetBitmap()->m_nOffsetY, 0);
}

TEST_F(TeleAtlasTest, SettingsRoundTrip) {
  // Set before the map is created and saved, because the saved path is made relative to this
  // directory.
  owner.hostDirectory = directory;
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  map->SetZoomLevel(25, true);
  map->OnMapCommand(VMapWndTeleAtlas::kCmdShowLocations);
  // The top bit is set on purpose. The colour is stored as a signed decimal, so 0xFF000001 is
  // written as -16777215 and has to come back as the same unsigned value.
  map->m_crBackground = 0xFF000001;
  CMapStringToString saved;
  map->SaveSettings(&saved);
  CString value;
  ASSERT_TRUE(saved.Lookup("DataFile", value));
  EXPECT_STREQ(value, "map.bmp");  // relative to the host directory
  ASSERT_TRUE(saved.Lookup("DataFileMCAL", value));
  EXPECT_STREQ(value, "map.bmp.mcal");
  ASSERT_TRUE(saved.Lookup("ScaleFactor", value));
  // Level 25 is saved as the factor 2.5 with six decimals, not as the level in tenths.
  EXPECT_STREQ(value, "2.500000");
  ASSERT_TRUE(saved.Lookup("DisplayBitmap", value));
  EXPECT_STREQ(value, "0");
  ASSERT_TRUE(saved.Lookup("ColBackground", value));
  EXPECT_STREQ(value, "-16777215");

  // The relative path is found through the host directory, whatever the
  // current directory is, and the stored factor is the new picture's.
  auto* again = new VMapWndTeleAtlas(&owner, directory);
  again->LoadSettings(&saved);
  EXPECT_FALSE(again->m_bDisplayLocations);
  EXPECT_EQ(again->m_crBackground, 0xFF000001u);
  // The factor is kept in the map before there is a window, and the picture's zoom level of 25
  // further down shows that it is carried over to the picture.
  EXPECT_DOUBLE_EQ(again->m_dScaleFactor, 2.5);
  ::DestroyWindow(map->GetSafeHwnd());
  // The first map went away with its window, so from here on only the second one may be used.
  ASSERT_TRUE(again->CreateMapWindow(parent.get(), RECT{0, 0, kClientW, kClientH}));
  ASSERT_NE(again->GetBitmap(), nullptr);
  EXPECT_EQ(again->GetZoomLevel(), 25);

  // A factor that is not positive or does not parse cannot hide the picture.
  for (const char* bad : {"0", "-3", "abc", "1e9"}) {
    // These fail in different ways: zero and a negative number, text that is no number, and 1e9,
    // which parses and is positive but lies far above the limit. Whatever is loaded, the factor
    // must end up above 0 and at most 100.
    SCOPED_TRACE(bad);
    CMapStringToString options;
    options.SetAt("ScaleFactor", bad);
    again->LoadSettings(&options);
    EXPECT_GT(again->m_dScaleFactor, 0.0);
    EXPECT_LE(again->m_dScaleFactor, 100.0);
  }
  // Both directions must accept a null map; there is no result to check, the calls just have to
  // return.
  again->LoadSettings(nullptr);
  again->SaveSettings(nullptr);
}

TEST_F(TeleAtlasTest, MoveMapOnlyMovesForPositionsOutsideTheInnerEightyPercent) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  // The paint leaves the view-change flag cleared, so that a flag seen later can come only from
  // MoveMap.
  Paint(map);
  ASSERT_FALSE(map->m_bViewChanged);
  // Inner rectangle (40, 30)-(360, 270); 100 pixels per degree from 8 E at x 100.
  EXPECT_FALSE(map->MoveMap(10500000, 49500000));  // pixel (350, 150)
  EXPECT_FALSE(map->m_bViewChanged);
  EXPECT_TRUE(map->MoveMap(10700000, 49500000));  // pixel (370, 150)
  EXPECT_TRUE(map->m_bViewChanged);
  // After a move the requested position itself sits in the middle of the view, not merely back
  // inside the inner rectangle.
  const POINT centred = ToClient(map, 10700000, 49500000);
  EXPECT_NEAR(centred.x, kClientW / 2, 1);
  EXPECT_NEAR(centred.y, kClientH / 2, 1);
}

TEST_F(TeleAtlasTest, ViewChangeIsReportedAtThePaintInOrder) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  Paint(map);
  owner.calls.clear();
  // This is already the centre, since 9 E, 49.5 N is picture pixel (100, 50). The view still
  // counts as changed and is reported.
  map->SetCenter(9000000, 49500000);
  Paint(map);
  // The invalidation comes last, so the control already holds the new corners and centre when it
  // is told to repaint.
  const std::vector<std::string> expected = {"SetMapCorners", "SetMapCenterPoint",
                                             "InvalidateControl(erase)"};
  EXPECT_EQ(owner.calls, expected);
  EXPECT_NEAR(owner.center.GetX(), 9000000, 1);
  EXPECT_NEAR(owner.center.GetY(), 49500000, 1);
  // Corners: client (0, 0) and (400, 300) around the centre.
  EXPECT_NEAR(owner.firstCorner.GetX(), 7000000, 1);
  EXPECT_NEAR(owner.firstCorner.GetY(), 51000000, 1);
  EXPECT_NEAR(owner.secondCorner.GetX(), 11000000, 1);
  EXPECT_NEAR(owner.secondCorner.GetY(), 48000000, 1);
  // A paint without a change reports nothing.
  owner.calls.clear();
  Paint(map);
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(TeleAtlasTest, ClicksWithinTwentyPixelsOfAnEdgeScrollHalfAView) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  struct Case {
    int x, y;
    int32_t offsetX, offsetY;
  };
  // The limit is strict on both sides: x = 381 and x = 19 scroll, while x = 380 and y = 20 do not.
  // A click at the right or bottom edge moves the picture the other way, hence the negative
  // offsets of half the view, 200 or 150.
  const Case cases[] = {{kClientW - 19, 150, -200, 0}, {kClientW - 20, 150, 0, 0},
                        {200, kClientH - 19, 0, -150}, {19, 150, 200, 0},
                        {200, 19, 0, 150},             {200, 20, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    // Offsets are set back for each case, otherwise the scroll of one click would show up in the
    // next.
    map->GetBitmap()->m_nOffsetX = 0;
    map->GetBitmap()->m_nOffsetY = 0;
    map->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(map->GetBitmap()->m_nOffsetX, c.offsetX);
    EXPECT_EQ(map->GetBitmap()->m_nOffsetY, c.offsetY);
  }
}

TEST_F(TeleAtlasTest, ModesAndPrinting) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  CCmdUI ui;
  ui.m_nID = VMapWndTeleAtlas::kCmdCalibrate;
  EXPECT_TRUE(map->OnUpdateMapCommand(&ui));
  EXPECT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdCalibrate));
  EXPECT_EQ(map->m_nCalibrationStep, 1);
  EXPECT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdAddLocation));
  EXPECT_TRUE(map->m_bAddLocation);
  // One right click must leave neither mode active, whichever was started last.
  map->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(100, 100));
  EXPECT_EQ(map->m_nCalibrationStep, 0);
  EXPECT_FALSE(map->m_bAddLocation);
  EXPECT_FALSE(map->OnMapCommand(12345));

  // Printing draws the control's objects into the picture and leaves the
  // view marked as changed for the next screen paint.
  Paint(map);
  owner.calls.clear();
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and a target
  // compatible with it could not show the grey checked below.
  HBITMAP target = ::CreateCompatibleBitmap(screen, 800, 600);
  HGDIOBJ old = ::SelectObject(memory, target);
  const RECT print{0, 0, 800, 600};
  map->DrawMapImage(memory, &print);
  ASSERT_FALSE(owner.calls.empty());
  EXPECT_EQ(owner.calls.front(), "RefreshObjectsOnMap");
  EXPECT_TRUE(map->m_bViewChanged);
  EXPECT_EQ(map->GetZoomLevel(), 10);  // the print's scale does not stay
  // The picture is scaled by 2: its grey covers the print's centre.
  EXPECT_EQ(::GetPixel(memory, 400, 300), RGB(0x80, 0x80, 0x80));
  ::SelectObject(memory, old);
  ::DeleteObject(target);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

TEST_F(TeleAtlasTest, MissingPictureAsksOnceAndLeavesANeutralMap) {
  // Has to exist before Create, which raises the question while the map is being set up.
  MessageBoxAnswer no(IDNO);
  const std::string missing = folder.path() + "gone.png";
  VMapWndTeleAtlas* map = Create(missing.c_str());
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(MessageBoxAnswer::texts().size(), 1u);
  EXPECT_NE(MessageBoxAnswer::texts()[0].find("gone.png"), std::string::npos);
  EXPECT_EQ(map->GetBitmap(), nullptr);
  // The configured path is kept for the configuration.
  EXPECT_STREQ(map->m_strDataFile, missing.c_str());
  EXPECT_EQ(map->GetZoomLevel(), -1);
  EXPECT_EQ(map->GetVendor(), CString());
  // ToClient starts its results at -7, so zeros here prove that the conversion writes them even
  // without a picture.
  const POINT p = ToClient(map, 9000000, 49500000);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  int32_t lon = -1, lat = -1;
  EXPECT_TRUE(map->GetCenter(&lon, &lat));
  EXPECT_EQ(lon, 0);
  EXPECT_EQ(lat, 0);
  EXPECT_FALSE(map->GetCenter(nullptr, &lat));
  CCmdUI ui;
  ui.m_nID = VMapWndTeleAtlas::kCmdCalibrate;
  EXPECT_FALSE(map->OnUpdateMapCommand(&ui));
  map->OnMapCommand(VMapWndTeleAtlas::kCmdCalibrate);
  EXPECT_EQ(map->m_nCalibrationStep, 0);
  // None of these calls may rely on a picture being there; they have to return without doing harm.
  map->ZoomIn();
  map->MapScroll(1);
  map->SetCenter(1, 1);
  // Every position converts to pixel (0, 0), outside the inner rectangle.
  EXPECT_TRUE(map->MoveMap(9000000, 49500000));
  owner.calls.clear();
  Paint(map);  // the empty-map picture, no report
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(TeleAtlasTest, FileWithoutPictureExtensionGivesNoPictureAndNoQuestion) {
  MessageBoxAnswer no(IDNO);
  // The file exists, unlike in the test before, so the extension alone decides that there is no
  // picture and nothing to ask.
  ASSERT_TRUE(folder.Write("notes.txt", "text"));
  VMapWndTeleAtlas* map = Create((folder.path() + "notes.txt").c_str());
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(MessageBoxAnswer::texts().empty());
  EXPECT_EQ(map->GetBitmap(), nullptr);
  EXPECT_EQ(map->GetZoomLevel(), -1);
}

TEST_F(TeleAtlasTest, TwoAcceptedCalibrationClicksWriteBothPointsAndEndIdle) {
  TestSupport::LanguageLibrary language;
  ASSERT_TRUE(language.Ok());
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  using TestSupport::DialogDriver;
  // The inner function copies the two pointers, not the text. That holds because the callers pass
  // string literals, which outlive the dialog.
  auto accept = [](const char* latitude, const char* longitude) {
    return [=](HWND dlg) {
      SetDlgItemTextA(dlg, IDC_CAL_LATITUDE, latitude);
      SetDlgItemTextA(dlg, IDC_CAL_LONGITUDE, longitude);
      DialogDriver::Click(dlg, IDOK);
    };
  };
  map->OnMapCommand(VMapWndTeleAtlas::kCmdCalibrate);
  ASSERT_EQ(map->m_nCalibrationStep, 1);
  {
    // The driver has to be in place before the click: SendMessage does not return until the dialog
    // it opens has been closed.
    DialogDriver driver({accept("47", "7")});
    map->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(150, 120));
    EXPECT_TRUE(driver.Finished());
  }
  EXPECT_EQ(map->m_nCalibrationStep, 2);
  const std::string mcal = picture + ".mcal";
  // The first point is in the file before the second is asked for. 47 degrees are stored in
  // millionths.
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "Latitude1", 0), 47000000);
  {
    // Cancel asks the same point again at the next click.
    DialogDriver driver({[](HWND dlg) { DialogDriver::Click(dlg, IDCANCEL); }});
    map->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(250, 220));
    EXPECT_TRUE(driver.Finished());
  }
  EXPECT_EQ(map->m_nCalibrationStep, 2);
  {
    DialogDriver driver({accept("46", "9")});
    map->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(250, 220));
    EXPECT_TRUE(driver.Finished());
  }
  EXPECT_EQ(map->m_nCalibrationStep, 0);
  // Stored as picture pixels: the picture's top left is at client (100, 100).
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "X1", 0), 50);
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "Y1", 0), 20);
  // The second click at client (250, 220) minus the picture's corner (100, 100) gives pixel (150,
  // 120).
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "X2", 0), 150);
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "Y2", 0), 120);
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "Latitude2", 0), 46000000);
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "Longitude2", 0), 9000000);

  // The end button leaves the calibration at once.
  map->OnMapCommand(VMapWndTeleAtlas::kCmdCalibrate);
  {
    DialogDriver driver({[](HWND dlg) { DialogDriver::Click(dlg, IDC_CAL_END); }});
    map->SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(150, 120));
    EXPECT_TRUE(driver.Finished());
  }
  EXPECT_EQ(map->m_nCalibrationStep, 0);
}

TEST_F(TeleAtlasTest, OptionsTakeTheNewPictureEvenWithoutAnOldOne) {
  MessageBoxAnswer no(IDNO);
  VMapWndTeleAtlas* map = Create("");
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->GetBitmap(), nullptr);
  VTeleAtlasOptions options;
  options.strDataFile = (folder.path() + "notes.txt").c_str();
  options.crBackground = RGB(1, 2, 3);
  // A file that gives no picture does not stop the rest of the options from being applied.
  map->ApplyOptions(options);
  EXPECT_EQ(map->GetBitmap(), nullptr);
  EXPECT_EQ(map->m_crBackground, RGB(1, 2, 3));  // the colour is always taken
  options.strDataFile = picture.c_str();
  map->ApplyOptions(options);
  ASSERT_NE(map->GetBitmap(), nullptr);
  EXPECT_EQ(map->GetVendor(), CString("map.bmp"));
  // Toggling the locations of an empty list needs no repaint.
  ::ValidateRect(map->GetSafeHwnd(), nullptr);
  // The update region was emptied just before, so any region found afterwards would come from this
  // command.
  EXPECT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdShowLocations));
  EXPECT_FALSE(map->m_bDisplayLocations);
  EXPECT_FALSE(::GetUpdateRect(map->GetSafeHwnd(), nullptr, FALSE));
}

TEST(TeleAtlasMaker, MakesAnUnattachedBackEnd) {
  FakeMapWndOwner owner;
  VMapWnd* map = Maps::MakeTeleAtlasMapWnd(&owner, "C:\\x\\");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetOwner(), &owner);
  EXPECT_EQ(map->GetZoomLevel(), -1);
  // There is no window whose end would delete the object, so the test has to do it.
  delete map;
}

}  // namespace
