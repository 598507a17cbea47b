// Tests of the bitmap map back-end's user interaction: the command states,
// the location switch, placing a location by click, editing one by double
// click (and the edge zone that ignores it), and the cursor the mouse move
// chooses.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "maps/locations/DialogDriver.h"
#include "maps/locations/LocationFile.h"
#include "res/NavrelResource.h"
#include "tele_atlas_fixture.h"

namespace {

using namespace TeleAtlasTesting;
using TestSupport::DialogDriver;

class TeleAtlasInteractionTest : public TeleAtlasTest {
 protected:
  void SetUp() override {
    TeleAtlasTest::SetUp();
    ASSERT_TRUE(language.Ok());
  }
  // Whether the window has something to repaint, after a paint emptied it.
  static bool HasUpdate(VMapWndTeleAtlas* map) {
    return ::GetUpdateRect(map->GetSafeHwnd(), nullptr, FALSE) != FALSE;
  }
  static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

  TestSupport::LanguageLibrary language;
  TestSupport::MessageBoxRecorder boxes;
};

TEST_F(TeleAtlasInteractionTest, CommandStatesFollowThePictureAndTheSwitch) {
  VMapWndTeleAtlas* withPicture = Create(picture.c_str());
  ASSERT_NE(withPicture, nullptr);
  struct Case {
    UINT id;
    bool handled;
  } cases[] = {{VMapWndTeleAtlas::kCmdShowLocations, true},
               {VMapWndTeleAtlas::kCmdCalibrate, true},
               {VMapWndTeleAtlas::kCmdLocationList, true},
               {VMapWndTeleAtlas::kCmdAddLocation, true},
               {40006, false}};
  for (const Case& c : cases) {
    CCmdUI ui;
    ui.m_nID = c.id;
    EXPECT_EQ(withPicture->OnUpdateMapCommand(&ui), c.handled) << c.id;
  }
  EXPECT_FALSE(withPicture->OnUpdateMapCommand(nullptr));
  // The check mark of the location switch shows its state.
  struct CheckUI : CCmdUI {
    void SetCheck(int nCheck) override { check = nCheck; }
    int check = -1;
  } show;
  show.m_nID = VMapWndTeleAtlas::kCmdShowLocations;
  withPicture->OnUpdateMapCommand(&show);
  EXPECT_EQ(show.check, 1);
  withPicture->OnMapCommand(VMapWndTeleAtlas::kCmdShowLocations);
  withPicture->OnUpdateMapCommand(&show);
  EXPECT_EQ(show.check, 0);

  // Without a picture calibrating is neither offered nor started.
  MessageBoxAnswer no(IDNO);
  VMapWndTeleAtlas* without = Create((folder.path() + "missing.bmp").c_str());
  ASSERT_NE(without, nullptr);
  CCmdUI calibrate;
  calibrate.m_nID = VMapWndTeleAtlas::kCmdCalibrate;
  EXPECT_FALSE(without->OnUpdateMapCommand(&calibrate));
  EXPECT_TRUE(without->OnMapCommand(VMapWndTeleAtlas::kCmdCalibrate));
  EXPECT_EQ(without->m_nCalibrationStep, 0);
}

TEST_F(TeleAtlasInteractionTest, LocationSwitchRepaintsOnlyWhenThereAreLocations) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  ASSERT_EQ(map->GetLocations().GetSize(), 0);
  Paint(map);
  ASSERT_FALSE(HasUpdate(map));
  EXPECT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdShowLocations));
  EXPECT_FALSE(map->IsDisplayingLocations());
  EXPECT_FALSE(HasUpdate(map));

  map->m_arrLocations.Add(VGPSLocation("", "Gate", 9000000, 49500000));
  EXPECT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdShowLocations));
  EXPECT_TRUE(map->IsDisplayingLocations());
  EXPECT_TRUE(HasUpdate(map));
}

TEST_F(TeleAtlasInteractionTest, PlacementClickAddsTheLocationTheDialogAccepts) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  ASSERT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdAddLocation));
  ASSERT_TRUE(map->m_bAddLocation);
  // Client (200, 150) is picture pixel (100, 50): 9 E, 49.5 N.
  std::string shownLon, shownLat;
  DialogDriver accept({[&](HWND dlg) {
    shownLon = DialogDriver::Text(dlg, IDC_LOC_LONGITUDE);
    shownLat = DialogDriver::Text(dlg, IDC_LOC_LATITUDE);
    SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Bridge");
    DialogDriver::Click(dlg, IDOK);
  }});
  map->SendMessage(WM_LBUTTONDOWN, 0, At(POINT{200, 150}));
  EXPECT_TRUE(accept.Finished());
  EXPECT_EQ(shownLon, "9");
  EXPECT_EQ(shownLat, "49.5");
  EXPECT_FALSE(map->m_bAddLocation);  // one placement per command
  ASSERT_EQ(map->GetLocations().GetSize(), 1);
  EXPECT_STREQ(map->GetLocations()[0].GetText(), "Bridge");
  EXPECT_EQ(map->GetLocations()[0].m_nX, 9000000);
  EXPECT_EQ(map->GetLocations()[0].m_nY, 49500000);
  // It is on disk: a fresh read of the location file finds it.
  VGPSLocationArray stored;
  Maps::LoadLocations(directory, stored);
  ASSERT_EQ(stored.GetSize(), 1);
  EXPECT_STREQ(stored[0].GetText(), "Bridge");

  // With Ctrl held a click places without the command; a cancelled dialog
  // adds nothing.
  DialogDriver cancel({[&](HWND dlg) { DialogDriver::Click(dlg, IDCANCEL); }});
  map->SendMessage(WM_LBUTTONDOWN, MK_CONTROL, At(POINT{220, 160}));
  EXPECT_TRUE(cancel.Finished());
  EXPECT_EQ(map->GetLocations().GetSize(), 1);
}

TEST_F(TeleAtlasInteractionTest, DoubleClickEditsTheLocationUnderTheIconOutsideTheEdgeZone) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetBitmap()->GetDefaultIcon(), nullptr);
  // One location in the middle, one near the top edge of the view (picture
  // row -85 lies above the picture, client row 15).
  map->m_arrLocations.Add(VGPSLocation("", "Middle", 9000000, 49500000));
  map->m_arrLocations.Add(VGPSLocation("", "Edge", 9000000, 50850000));
  const POINT middle = ToClient(map, 9000000, 49500000);
  const POINT edge = ToClient(map, 9000000, 50850000);
  ASSERT_EQ(middle.x, 200);
  ASSERT_EQ(middle.y, 150);
  ASSERT_EQ(edge.y, 15);

  std::string shownText;
  DialogDriver edit({[&](HWND dlg) {
    shownText = DialogDriver::Text(dlg, IDC_LOC_TEXT);
    SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Renamed");
    DialogDriver::Click(dlg, IDOK);
  }});
  map->SendMessage(WM_LBUTTONDBLCLK, 0, At(middle));
  EXPECT_TRUE(edit.Finished());
  EXPECT_EQ(shownText, "Middle");
  EXPECT_STREQ(map->GetLocations()[0].GetText(), "Renamed");
  EXPECT_EQ(map->GetLocations()[0].m_nX, 9000000);

  // In the edge zone the double click is ignored: no dialog comes up, so
  // the driver's step never runs.
  bool opened = false;
  {
    DialogDriver none({[&](HWND dlg) {
      opened = true;
      DialogDriver::Click(dlg, IDCANCEL);
    }});
    map->SendMessage(WM_LBUTTONDBLCLK, 0, At(edge));
    MSG msg;
    const DWORD end = ::GetTickCount() + 100;
    while (::GetTickCount() < end) {
      while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
      ::Sleep(5);
    }
  }
  EXPECT_FALSE(opened);
  EXPECT_STREQ(map->GetLocations()[1].GetText(), "Edge");

  // Away from every icon nothing opens either.
  map->SendMessage(WM_LBUTTONDBLCLK, 0, At(POINT{300, 250}));
  EXPECT_STREQ(map->GetLocations()[0].GetText(), "Renamed");
}

TEST_F(TeleAtlasInteractionTest, MouseMoveChoosesTheCursorOfTheZoneOrMode) {
  VMapWndTeleAtlas* map = Create(picture.c_str());
  ASSERT_NE(map, nullptr);
  // The test program carries the module's cursors.
  auto own = [](UINT id) { return ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); };
  const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR cross = own(IDCUR_CROSSHAIR);
  ASSERT_NE(cross, nullptr);
  ASSERT_NE(own(IDCUR_ARROW_RIGHT), arrow);
  struct Case {
    POINT at;
    UINT flags;
    HCURSOR expected;
  } cases[] = {
      {{200, 150}, 0, arrow},
      {{390, 150}, 0, own(IDCUR_ARROW_RIGHT)},
      {{200, 290}, 0, own(IDCUR_ARROW_DOWN)},
      {{5, 150}, 0, own(IDCUR_ARROW_LEFT)},
      {{200, 5}, 0, own(IDCUR_ARROW_UP)},
      // Right wins over top in the corner; Ctrl wins over every zone.
      {{395, 5}, 0, own(IDCUR_ARROW_RIGHT)},
      {{395, 5}, MK_CONTROL, cross},
  };
  for (const Case& c : cases) {
    map->SendMessage(WM_MOUSEMOVE, c.flags, At(c.at));
    EXPECT_EQ(::GetCursor(), c.expected) << c.at.x << "," << c.at.y;
  }
  ASSERT_TRUE(map->OnMapCommand(VMapWndTeleAtlas::kCmdCalibrate));
  map->SendMessage(WM_MOUSEMOVE, 0, At(POINT{200, 150}));
  EXPECT_EQ(::GetCursor(), cross);
}

}  // namespace
