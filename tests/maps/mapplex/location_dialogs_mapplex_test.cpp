// The MappleX location dialogs through their templates in the language
// library and a fake map site: the control's icons in their own order with
// a preview, degrees to units and back, typed positions beyond the globe
// refused, and the list's add at the map's centre, show in micro-degrees and
// its state without the control.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maps/locations/DialogDriver.h"
#include "maps/mapplex/LocationDlgMappleX.h"
#include "maps/mapplex/LocationListMappleX.h"
#include "res/NavrelResource.h"

namespace {

using TestSupport::DialogDriver;

// Runs the MappleX location dialogs modally while a DialogDriver plays the user step by step and
// this fake stands in for the map. Each test builds a location or a list, makes the driver before
// DoModal, because DoModal blocks until the dialog ends, and copies what the controls show into
// locals that are checked afterwards. The fake records help, move and icon requests and takes its
// answers from public fields, so a test can switch the control off or change the icon count before
// the dialog opens. Positions are integers of 3600000 units per degree.
class FakeSite : public IMappleXLocationSite {
 public:
  FakeSite() {
    // One bit per pixel: 32 rows of 4 bytes make 128. A zero AND mask with an all-ones XOR mask
    // gives an opaque white square; the fake owns the handle and frees it in its destructor.
    const BYTE and_mask[128] = {};
    BYTE xor_mask[128];
    for (BYTE& b : xor_mask) b = 0xFF;
    icon = ::CreateIcon(nullptr, 32, 32, 1, 1, and_mask, xor_mask);
  }
  ~FakeSite() { ::DestroyIcon(icon); }
  void ShowHelp(UINT helpId) override { helps.push_back(helpId); }
  bool MoveMap(int32_t longitude, int32_t latitude) override {
    moves.push_back({longitude, latitude});
    return true;
  }
  bool HasMapControl() const override { return control; }
  int32_t GetIconCount() override { return control ? iconCount : 0; }
  HICON GetIconHandle(int32_t number) override {
    // Recorded even when no icon is handed back, so the last entry is the icon asked for last.
    iconRequests.push_back(number);
    return control ? icon : nullptr;
  }
  bool GetCenterUnits(int32_t* x, int32_t* y) override {
    // Without a control the outputs stay untouched. With one the centre is 139.75 by 35.68
    // degrees: 139.75 x 3600000 = 503100000 and 35.68 x 3600000 = 128448000.
    if (!control) return false;
    *x = 503100000;
    *y = 128448000;
    return true;
  }

  bool control = true;
  int32_t iconCount = 12;
  HICON icon = nullptr;
  std::vector<UINT> helps;
  std::vector<POINT> moves;
  std::vector<int32_t> iconRequests;
};

class MappleXLocationDialogTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(language.Ok()); }
  TestSupport::LanguageLibrary language;
  TestSupport::MessageBoxRecorder boxes;
  TestSupport::TestParent parent;
  FakeSite site;
};

std::vector<std::string> ComboItems(HWND dialog) {
  HWND combo = ::GetDlgItem(dialog, IDC_LOC_ICON);
  std::vector<std::string> items;
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // CB_GETLBTEXT takes no buffer size, so the array has to be longer than the longest entry;
    // these entries are icon numbers.
    char text[32] = {};
    ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

TEST_F(MappleXLocationDialogTest, IconsInTheirOrderAndDegreesToUnitsOnlyWithinTheGlobe) {
  // 360000000 / 3600000 = 100 and 180000000 / 3600000 = 50, the degrees the dialog has to show
  // when it opens.
  VGPSLocationMappleX location(360000000, 180000000, "10", "Old");
  std::vector<std::string> items;
  std::string shownLon, shownLat, selected;
  // A refused OK leaves the dialog open, so the next step gets the same window and corrects only
  // what was wrong: longitude 1000 fails first, then latitude -95 beside a good longitude, then
  // all passes.
  DialogDriver driver({
      [&](HWND dlg) {
        items = ComboItems(dlg);
        selected = DialogDriver::Text(dlg, IDC_LOC_ICON);
        shownLon = DialogDriver::Text(dlg, IDC_LOC_LONGITUDE);
        shownLat = DialogDriver::Text(dlg, IDC_LOC_LATITUDE);
        ::SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Tokyo\r\nStation");
        ::SetDlgItemTextA(dlg, IDC_LOC_LONGITUDE, "1000");
        DialogDriver::Click(dlg, IDOK);
      },
      // Refused with a message: still open.
      [&](HWND dlg) {
        ::SetDlgItemTextA(dlg, IDC_LOC_LONGITUDE, "139.75");
        ::SetDlgItemTextA(dlg, IDC_LOC_LATITUDE, "-95");
        DialogDriver::Click(dlg, IDOK);
      },
      [&](HWND dlg) {
        ::SetDlgItemTextA(dlg, IDC_LOC_LATITUDE, "-35.5");
        ::SendDlgItemMessageA(dlg, IDC_LOC_ICON, CB_SETCURSEL, 2, 0);
        ::SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDC_LOC_ICON, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(::GetDlgItem(dlg, IDC_LOC_ICON)));
        ::UpdateWindow(::GetDlgItem(dlg, IDC_LOC_PREVIEW));
        // The selection notice above is sent by hand because CB_SETCURSEL sends none, and
        // UpdateWindow makes the preview paint now, before OK closes the dialog.
        DialogDriver::Click(dlg, IDHELP);
        DialogDriver::Click(dlg, IDOK);
      },
  });
  LocationDlgMappleX dialog(&parent, &site, &location);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(driver.Finished());
  // "10" stays after "9" although the template's list sorts.
  ASSERT_EQ(items.size(), 12u);
  // Sorted as text the list would run 0, 1, 10, 11, 2, with "10" at index 2.
  EXPECT_EQ(items[9], "9");
  EXPECT_EQ(items[10], "10");
  EXPECT_EQ(selected, "10");
  EXPECT_EQ(shownLon, "100");
  EXPECT_EQ(shownLat, "50");
  ASSERT_EQ(boxes.texts().size(), 2u);
  EXPECT_EQ(boxes.texts()[0], "Enter a longitude from -180 to 180 degrees.");
  EXPECT_EQ(boxes.texts()[1], "Enter a latitude from -90 to 90 degrees.");
  EXPECT_EQ(location.m_nX, 503100000);
  // -35.5 x 3600000 = -127800000; southern latitudes are negative.
  EXPECT_EQ(location.m_nY, -127800000);
  EXPECT_STREQ(location.m_strText, "Tokyo\r\nStation");
  EXPECT_STREQ(location.m_strBitmap, "2");
  // The preview asked the control for the picked icon.
  ASSERT_FALSE(site.iconRequests.empty());
  EXPECT_EQ(site.iconRequests.back(), 2);
  EXPECT_EQ(site.helps, std::vector<UINT>{IDD_LOCATION});
}

TEST_F(MappleXLocationDialogTest, UnknownIconSelectsTheFirstAndCancelChangesNothing) {
  site.iconCount = 1 << 30;  // a control that claims too many
  VGPSLocationMappleX location(7, 8, "star", "Keep");
  std::string selected;
  int count = 0;
  DialogDriver driver({
      [&](HWND dlg) {
        selected = DialogDriver::Text(dlg, IDC_LOC_ICON);
        count = static_cast<int>(::SendDlgItemMessageA(dlg, IDC_LOC_ICON, CB_GETCOUNT, 0, 0));
        ::SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Changed");
        DialogDriver::Click(dlg, IDCANCEL);
      },
  });
  LocationDlgMappleX dialog(&parent, &site, &location);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(selected, "0");
  // The control claims 1 << 30 icons; the cap keeps the dialog from filling the list with that
  // many entries.
  EXPECT_EQ(count, LocationDlgMappleX::kMaxIcons);
  EXPECT_STREQ(location.m_strText, "Keep");
  EXPECT_EQ(location.m_nX, 7);
}

// The row travels in wParam and the column in iSubItem; text beyond 255 characters is cut.
std::string Cell(HWND dialog, int row, int column) {
  char text[256] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  ::SendDlgItemMessageA(dialog, IDC_LOC_LIST, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}
int Rows(HWND dialog) {
  return static_cast<int>(::SendDlgItemMessageA(dialog, IDC_LOC_LIST, LVM_GETITEMCOUNT, 0, 0));
}
// The mask names the bits to change. The list view notifies the dialog of the change, so buttons
// that depend on a selection can follow.
void Select(HWND dialog, int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendDlgItemMessageA(dialog, IDC_LOC_LIST, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

TEST_F(MappleXLocationDialogTest, ListAddsAtTheMapsCentreAndShowsInMicroDegrees) {
  VGPSLocationMappleXArray locations;
  // 504000000 / 3600000 = 140 and 126000000 / 3600000 = 35. The list shows them with six decimals,
  // while Show hands MoveMap 140000000 and 35000000 micro-degrees.
  locations.Add(VGPSLocationMappleX(504000000, 126000000, "4", "Harbour\r\nGate 2"));
  struct {
    std::string text0, lon0, lat0, icon0, newLon, newLat;
    int rowsAfterAdd = 0;
  } seen;
  // The second step runs on the location dialog that Add opens over the list; its OK leads back to
  // the list, where the third step counts the new row.
  DialogDriver driver({
      [&](HWND dlg) {
        seen.text0 = Cell(dlg, 0, 0);
        seen.lon0 = Cell(dlg, 0, 1);
        seen.lat0 = Cell(dlg, 0, 2);
        seen.icon0 = Cell(dlg, 0, 3);
        Select(dlg, 0);
        DialogDriver::Click(dlg, IDC_LOC_SHOW);
        DialogDriver::Click(dlg, IDC_LOC_ADD);
      },
      [&](HWND dlg) {
        seen.newLon = DialogDriver::Text(dlg, IDC_LOC_LONGITUDE);
        seen.newLat = DialogDriver::Text(dlg, IDC_LOC_LATITUDE);
        ::SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Centre");
        DialogDriver::Click(dlg, IDOK);
      },
      [&](HWND dlg) {
        seen.rowsAfterAdd = Rows(dlg);
        DialogDriver::Click(dlg, IDOK);
      },
  });
  VLocationListMappleX dialog(&parent, &site, &locations);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(seen.text0, "Harbour...");
  EXPECT_EQ(seen.lon0, "140.000000");
  EXPECT_EQ(seen.lat0, "35.000000");
  EXPECT_EQ(seen.icon0, "4");
  ASSERT_EQ(site.moves.size(), 1u);
  EXPECT_EQ(site.moves[0].x, 140000000);
  EXPECT_EQ(site.moves[0].y, 35000000);
  EXPECT_EQ(seen.newLon, "139.75");
  EXPECT_EQ(seen.newLat, "35.68");
  EXPECT_EQ(seen.rowsAfterAdd, 2);
  ASSERT_EQ(locations.GetSize(), 2);
  EXPECT_EQ(locations[1].m_nX, 503100000);
  EXPECT_EQ(locations[1].m_nY, 128448000);
  // -1 stands for a location that has no symbol on the map yet.
  EXPECT_EQ(locations[1].m_nSymbolId, -1);
}

TEST_F(MappleXLocationDialogTest, ListWithoutTheControlStillEditsButAddsNothing) {
  site.control = false;
  VGPSLocationMappleXArray locations;
  locations.Add(VGPSLocationMappleX(1, 2, "", "One"));
  // Both start values would fail the checks below, so a step that did not run cannot pass
  // unnoticed.
  int rowsAfterAdd = -1;
  bool buttonsAfterAdd = true;
  // Add needs the map's centre and GetCenterUnits returns false here, so no location dialog opens
  // and the second step gets the list again.
  DialogDriver driver({
      [&](HWND dlg) { DialogDriver::Click(dlg, IDC_LOC_ADD); },
      [&](HWND dlg) {
        rowsAfterAdd = Rows(dlg);
        buttonsAfterAdd = ::IsWindowEnabled(::GetDlgItem(dlg, IDC_LOC_EDIT)) != FALSE;
        Select(dlg, 0);
        DialogDriver::Click(dlg, IDC_LOC_DELETE);
      },
      [&](HWND dlg) { DialogDriver::Click(dlg, IDOK); },
  });
  VLocationListMappleX dialog(&parent, &site, &locations);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(rowsAfterAdd, 1);
  // Read before Select, when no row was selected, so Edit has to be disabled.
  EXPECT_FALSE(buttonsAfterAdd);
  EXPECT_EQ(locations.GetSize(), 0);
}

}  // namespace
