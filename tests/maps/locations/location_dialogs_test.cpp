// Tests of LocationDlg and VLocationList driven through their real
// templates in the language libraries: taking values over only on a
// valid OK, the icon list and preview scaling, and the list's add, edit,
// delete and show paths with their selection rules.
#include <windows.h>
#include <gtest/gtest.h>

#include <commctrl.h>

#include "maps/locations/DialogDriver.h"
#include "tests/support/BmpFile.h"
#include "maps/locations/LocationDlg.h"
#include "maps/locations/LocationList.h"
#include "res/NavrelResource.h"
#include "util/TempFolder.h"

namespace {

using TestSupport::DialogDriver;

// Records what the dialogs ask of the map window, so a test can check the calls after DoModal has
// returned. Both dialogs take it as their site argument.
class FakeSite : public ILocationMapSite {
 public:
  void ShowHelp(UINT helpId) override { helps.push_back(helpId); }
  bool MoveMap(int32_t longitude, int32_t latitude) override {
    // Longitude goes into x and latitude into y, so a move to 9.1 / 48.1 degrees is stored as
    // {9100000, 48100000}.
    moves.push_back({longitude, latitude});
    return true;
  }
  CString GetModuleDirectory() const override { return directory; }

  std::vector<UINT> helps;
  std::vector<POINT> moves;
  CString directory;
};

// Members are destroyed in reverse order, so the parent window goes away before the language
// library is unloaded. The fixture is built anew for each test, which also empties the recorded
// message texts.
class LocationDialogTest : public testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no dialog is run without its templates
  // or icon files. beta.bmp is written before alpha.bmp, and notes.txt lies beside them, so that
  // sorting and filtering both show in the icon list.
  void SetUp() override {
    ASSERT_TRUE(language.Ok());
    ASSERT_TRUE(folder.ok());
    CreateDirectoryA(folder.File("bmp").c_str(), nullptr);
    ASSERT_TRUE(folder.Write("bmp\\beta.bmp", TestSupport::BmpBytes(8, 8, RGB(0x40, 0x40, 0x40))));
    ASSERT_TRUE(folder.Write("bmp\\alpha.bmp", TestSupport::BmpBytes(16, 16, RGB(0x40, 0x40, 0x40))));
    ASSERT_TRUE(folder.Write("bmp\\notes.txt", "x"));
    site.directory = folder.path().c_str();
  }
  TestSupport::LanguageLibrary language;
  // Answers message boxes at once with IDOK. A real box would itself be an active dialog of the
  // thread, and the driver would run its next step against the wrong window.
  TestSupport::MessageBoxRecorder boxes;
  TestSupport::TestParent parent;
  TempFolder folder;
  FakeSite site;
};

// Reads the entries in list order. CB_GETLBTEXT takes no buffer size, so the buffer must hold the
// longest entry; MAX_PATH is enough for the short file names used here.
std::vector<std::string> ComboItems(HWND dialog) {
  HWND combo = GetDlgItem(dialog, IDC_LOC_ICON);
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[MAX_PATH] = {};
    SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

TEST_F(LocationDialogTest, OkTakesTheEditedValues) {
  // Positions are whole millionths of a degree: 9500000 is shown as "9.5" and 48250000 as "48.25".
  VGPSLocation location("BETA.BMP", "Old", 9500000, 48250000);
  std::vector<std::string> items;
  std::string shownLon, shownLat, selected;
  // The driver must exist before DoModal, which blocks until the dialog closes; its timer then
  // ticks inside the modal loop. The steps capture locals by reference, so those are declared
  // ahead of the driver.
  DialogDriver driver({
      [&](HWND dlg) {
        items = ComboItems(dlg);
        shownLon = DialogDriver::Text(dlg, IDC_LOC_LONGITUDE);
        shownLat = DialogDriver::Text(dlg, IDC_LOC_LATITUDE);
        selected = DialogDriver::Text(dlg, IDC_LOC_ICON);
        SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Harbour\r\nGate 2");
        SetDlgItemTextA(dlg, IDC_LOC_LONGITUDE, "-0.5");
        SetDlgItemTextA(dlg, IDC_LOC_LATITUDE, "0");
        // Index 0 is alpha.bmp because the list is sorted, so the icon changes from the
        // preselected beta.bmp.
        SendDlgItemMessageA(dlg, IDC_LOC_ICON, CB_SETCURSEL, 0, 0);
        // Help leaves the dialog open. Timer messages are delivered only when no posted message is
        // waiting, so the help call is handled before the next step presses OK.
        DialogDriver::Click(dlg, IDHELP);
      },
      [&](HWND dlg) { DialogDriver::Click(dlg, IDOK); },
  });
  LocationDlg dialog(&parent, &site, &location);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(driver.Finished());
  // Only the picture files, sorted; the matching icon is found without regard to case.
  EXPECT_EQ(items, (std::vector<std::string>{"alpha.bmp", "beta.bmp"}));
  EXPECT_EQ(selected, "beta.bmp");
  EXPECT_EQ(shownLon, "9.5");
  EXPECT_EQ(shownLat, "48.25");
  // The sign has to survive a whole part of zero: "-0.5" becomes -500000, not 500000.
  EXPECT_EQ(location.m_nX, -500000);
  EXPECT_EQ(location.m_nY, 0);
  EXPECT_STREQ(location.m_strText, "Harbour\r\nGate 2");
  EXPECT_STREQ(location.m_strBitmap, "alpha.bmp");
  EXPECT_EQ(site.helps, std::vector<UINT>{IDD_LOCATION});
}

// The second step can run only if the rejected OK left the dialog open. Had it closed, Finished()
// would be false and the result would not be IDCANCEL.
TEST_F(LocationDialogTest, BadNumberKeepsTheDialogAndCancelChangesNothing) {
  VGPSLocation location("", "Keep", 1000000, 2000000);
  std::string selected;
  DialogDriver driver({
      [&](HWND dlg) {
        selected = DialogDriver::Text(dlg, IDC_LOC_ICON);
        // The text is changed to a valid value ahead of the bad latitude, so the test would notice
        // a dialog that stores some fields before it has parsed them all.
        SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Changed");
        SetDlgItemTextA(dlg, IDC_LOC_LATITUDE, "north");
        DialogDriver::Click(dlg, IDOK);
      },
      [&](HWND dlg) { DialogDriver::Click(dlg, IDCANCEL); },
  });
  LocationDlg dialog(&parent, &site, &location);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(driver.Finished());
  // An empty icon name preselects the first file.
  EXPECT_EQ(selected, "alpha.bmp");
  // One parse message, and the location is untouched.
  EXPECT_EQ(TestSupport::MessageBoxRecorder::texts().size(), 1u);
  EXPECT_STREQ(location.m_strText, "Keep");
  EXPECT_EQ(location.m_nX, 1000000);
  EXPECT_EQ(location.m_nY, 2000000);
}

TEST(LocationPreviewTest, ScalesDownKeepingTheAspectRatio) {
  struct Case {
    int right, bottom, w, h;
    // For 64 x 16 in a 32 x 32 area the width sets the scale of 1/2, giving 32 x 8. The 24 rows
    // left over are split evenly, so top is 12 and bottom is 20.
    RECT expected;
  } cases[] = {
      {32, 32, 64, 16, {0, 12, 32, 20}},   // wide: stretched to 32 x 8, centred
      {32, 32, 16, 64, {12, 0, 20, 32}},   // tall: 8 x 32
      {32, 32, 16, 16, {8, 8, 24, 24}},    // fits: own size, centred
      {32, 32, 32, 32, {0, 0, 32, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    RECT r{};
    ASSERT_TRUE(LocationDlg::PreviewRect(c.right, c.bottom, c.w, c.h, r));
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
  RECT r{};
  // A picture of zero width has no aspect ratio to keep, so the call reports failure instead of a
  // rectangle.
  EXPECT_FALSE(LocationDlg::PreviewRect(32, 32, 0, 10, r));
}

// The cut falls at the first line break, and with "\r\n" the "\r" must go too. Text without a
// break gets no dots.
TEST(LocationListTextTest, MultiLineTextIsCut) {
  EXPECT_STREQ(VLocationList::ListText("Harbour\r\nGate 2"), "Harbour...");
  EXPECT_STREQ(VLocationList::ListText("Harbour\nGate 2"), "Harbour...");
  EXPECT_STREQ(VLocationList::ListText("Harbour"), "Harbour");
  EXPECT_STREQ(VLocationList::ListText(""), "");
}

// Starting at -1 makes the search include row 0. The result is -1 when no row is selected.
int SelectedRow(HWND dialog) {
  return static_cast<int>(SendDlgItemMessageA(dialog, IDC_LOC_LIST, LVM_GETNEXTITEM,
                                              static_cast<WPARAM>(-1), LVNI_SELECTED));
}
// Only the bits named in stateMask change. The list view notifies its parent during this call, so
// the effect on the buttons can be read as soon as it returns.
void Select(HWND dialog, int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendDlgItemMessageA(dialog, IDC_LOC_LIST, LVM_SETITEMSTATE, row,
                      reinterpret_cast<LPARAM>(&state));
}
// The row travels in the message's WPARAM and the column in iSubItem. Text beyond 255 characters
// would be cut.
std::string Cell(HWND dialog, int row, int column) {
  char text[256] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendDlgItemMessageA(dialog, IDC_LOC_LIST, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

// Steps one, two, four and five meet the list, step three the nested location dialog. The modal
// child disables the list while it is open, which is how the driver tells the two apart.
TEST_F(LocationDialogTest, ListAddsShowsDeletesAndFollowsTheSelection) {
  VGPSLocationArray locations;
  locations.Add(VGPSLocation("a.bmp", "Harbour\r\nGate 2", 9000000, 48000000));
  locations.Add(VGPSLocation("", "Station", 9100000, 48100000));
  locations.Add(VGPSLocation("", "Tower", 9200000, 48200000));
  // The defaults differ from the expected values, so a step that never ran shows up as a failed
  // check.
  struct Seen {
    int rows = 0;
    std::string text0, lon0, lat0, icon0;
    bool buttonsAtStart = true, buttonsAfterSelect = false;
    std::string newLon, newLat, newIcon;
    int selectedAfterAdd = -1, selectedAfterDelete = -1, rowsAfterDelete = 0;
  } seen;
  DialogDriver driver({
      [&](HWND dlg) {
        seen.rows = static_cast<int>(SendDlgItemMessageA(dlg, IDC_LOC_LIST, LVM_GETITEMCOUNT, 0, 0));
        seen.text0 = Cell(dlg, 0, 0);
        seen.lon0 = Cell(dlg, 0, 1);
        seen.lat0 = Cell(dlg, 0, 2);
        seen.icon0 = Cell(dlg, 0, 3);
        // Joined with "or", so a single enabled button at the start is enough to fail; after the
        // selection "and" requires all three.
        seen.buttonsAtStart = Enabled(dlg, IDC_LOC_EDIT) || Enabled(dlg, IDC_LOC_DELETE) ||
                              Enabled(dlg, IDC_LOC_SHOW);
        Select(dlg, 1);
        seen.buttonsAfterSelect = Enabled(dlg, IDC_LOC_EDIT) && Enabled(dlg, IDC_LOC_DELETE) &&
                                  Enabled(dlg, IDC_LOC_SHOW);
        DialogDriver::Click(dlg, IDC_LOC_SHOW);
      },
      [&](HWND dlg) { DialogDriver::Click(dlg, IDC_LOC_ADD); },
      // The nested location dialog of the new entry.
      [&](HWND dlg) {
        seen.newLon = DialogDriver::Text(dlg, IDC_LOC_LONGITUDE);
        seen.newLat = DialogDriver::Text(dlg, IDC_LOC_LATITUDE);
        seen.newIcon = DialogDriver::Text(dlg, IDC_LOC_ICON);
        SetDlgItemTextA(dlg, IDC_LOC_TEXT, "New");
        DialogDriver::Click(dlg, IDOK);
      },
      [&](HWND dlg) {
        seen.selectedAfterAdd = SelectedRow(dlg);
        // Row 3 is the entry just added, so deleting it must leave the three original ones.
        DialogDriver::Click(dlg, IDC_LOC_DELETE);
      },
      [&](HWND dlg) {
        seen.selectedAfterDelete = SelectedRow(dlg);
        seen.rowsAfterDelete =
            static_cast<int>(SendDlgItemMessageA(dlg, IDC_LOC_LIST, LVM_GETITEMCOUNT, 0, 0));
        DialogDriver::Click(dlg, IDOK);
      },
  });
  VLocationList dialog(&parent, &site, &locations);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(seen.rows, 3);
  EXPECT_EQ(seen.text0, "Harbour...");
  // The list prints six decimals, while the location dialog shows the same longitude as just "9".
  EXPECT_EQ(seen.lon0, "9.000000");
  EXPECT_EQ(seen.lat0, "48.000000");
  EXPECT_EQ(seen.icon0, "a.bmp");
  EXPECT_FALSE(seen.buttonsAtStart);
  EXPECT_TRUE(seen.buttonsAfterSelect);
  ASSERT_EQ(site.moves.size(), 1u);
  EXPECT_EQ(site.moves[0].x, 9100000);
  EXPECT_EQ(site.moves[0].y, 48100000);
  // A new location starts at 9 / 48 degrees with the first icon file.
  EXPECT_EQ(seen.newLon, "9");
  EXPECT_EQ(seen.newLat, "48");
  EXPECT_EQ(seen.newIcon, "alpha.bmp");
  EXPECT_EQ(seen.selectedAfterAdd, 3);
  // Deleting the last of four rows selects the new last row.
  EXPECT_EQ(seen.selectedAfterDelete, 2);
  EXPECT_EQ(seen.rowsAfterDelete, 3);
  ASSERT_EQ(locations.GetSize(), 3);
  EXPECT_STREQ(locations[2].m_strText, "Tower");
}

// The edit is written to the array when the nested dialog closes with OK. Cancelling the list
// afterwards does not take it back, so the latitude stays 0 while the untouched longitude stays
// 2000000.
TEST_F(LocationDialogTest, ListEditReplacesTheSelectedEntry) {
  VGPSLocationArray locations;
  locations.Add(VGPSLocation("", "One", 1000000, 1000000));
  locations.Add(VGPSLocation("", "Two", 2000000, 2000000));
  int selectedAfterEdit = -1;
  std::string textAfterEdit;
  DialogDriver driver({
      [&](HWND dlg) {
        Select(dlg, 1);
        DialogDriver::Click(dlg, IDC_LOC_EDIT);
      },
      [&](HWND dlg) {
        SetDlgItemTextA(dlg, IDC_LOC_LATITUDE, "0");
        DialogDriver::Click(dlg, IDOK);
      },
      [&](HWND dlg) {
        selectedAfterEdit = SelectedRow(dlg);
        textAfterEdit = Cell(dlg, 1, 2);
        DialogDriver::Click(dlg, IDCANCEL);
      },
  });
  VLocationList dialog(&parent, &site, &locations);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(selectedAfterEdit, 1);
  EXPECT_EQ(textAfterEdit, "0.000000");
  EXPECT_EQ(locations[1].m_nY, 0);
  EXPECT_EQ(locations[1].m_nX, 2000000);
}

TEST(LocationLanguageTest, EveryLanguageHasTheTemplatesMenuAndTexts) {
  for (const char* name : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(name);
    // Built afresh in each pass, so one library is released and the resource handle reset before
    // the next is loaded.
    TestSupport::LanguageLibrary library(name);
    ASSERT_TRUE(library.Ok());
    for (UINT id : {IDD_LOCATION, IDD_LOCATION_LIST, IDD_CALIBRATION}) {
      EXPECT_NE(FindResourceA(library.Get(), MAKEINTRESOURCEA(id), RT_DIALOG), nullptr) << id;
    }
    EXPECT_NE(FindResourceA(library.Get(), MAKEINTRESOURCEA(IDM_LOCATION_LIST), RT_MENU), nullptr);
    EXPECT_NE(FindResourceA(library.Get(), MAKEINTRESOURCEA(IDB_LOCATION_DEFAULT), RT_BITMAP),
              nullptr);
    for (UINT id : {IDS_LOC_COLUMN_LONGITUDE, IDS_LOC_COLUMN_LATITUDE, IDS_LOC_COLUMN_ICON,
                    IDS_ATTR_DISPLAY_NAME, IDS_CALIBRATION_NOT_SAVED, IDS_LOCATIONS_NOT_SAVED}) {
      char text[256] = {};
      // LoadStringA returns the number of characters copied, so 0 means that the text is absent or
      // empty.
      EXPECT_GT(LoadStringA(library.Get(), id, text, sizeof text), 0) << id;
    }
  }
}

}  // namespace
