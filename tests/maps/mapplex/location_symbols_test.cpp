// The MappleX map's locations on the control: free symbol ids found without
// skipping, a search that ends against a control that never frees an id or
// fails the question, the show-locations command, new label options, and
// the list and placement dialogs changing symbols and file.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mapplex_fixture.h"
#include "maps/mapplex/LocationFileMappleX.h"
#include "res/NavrelResource.h"

namespace MappleXTesting {
namespace {

using TestSupport::DialogDriver;

// Follows locations from the file through the map's array to symbols on the fake control and back.
// CreateWith writes the file first, because the map reads it while it is created; the tests then
// drive the map by commands, new options or control events and compare the ids in the array with
// the fake's symbols and call log. Log entries are call numbers with their arguments, in the order
// of the calls: 0x1C asks about an id, 0x1A adds a symbol and 0x1D removes one. An id of -1 means
// that the location has no symbol.
class LocationSymbolsTest : public MappleXTest {
 protected:
  void SetUp() override {
    // This override replaces the fixture's SetUp, so the base version has to be called by hand,
    // and first.
    MappleXTest::SetUp();
    ASSERT_TRUE(language.Ok());
  }
  VMapWndMappleX* CreateWith(int locations, bool displayed) {
    std::string file = "[LOCATIONS]\r\nCount=" + std::to_string(locations) + "\r\n";
    // Location i lies 36000 units, a hundredth of a degree, east of the one before and has the
    // text "L" plus i and the icon i, so each can be told apart in the log.
    for (int i = 0; i < locations; ++i) {
      const std::string n = std::to_string(i);
      file += "x_" + n + "=" + std::to_string(503100000 + 36000 * i) + "\r\ny_" + n +
              "=128448000\r\ntext_" + n + "_Count=1\r\ntext_" + n + "_1=\"L" + n + "\"\r\nbitmap_" +
              n + "=" + n + "\r\n";
    }
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a pointer.
    EXPECT_TRUE(folder.Write("GPS_JPN.ini", file));
    CMapStringToString options;
    options.SetAt("DisplayBitmap", displayed ? "1" : "0");
    return Create(&options);
  }
  std::vector<int32_t> Ids(VMapWndMappleX* map) const {
    std::vector<int32_t> ids;
    for (const VGPSLocationMappleX& location : map->m_arrLocations) ids.push_back(location.m_nSymbolId);
    return ids;
  }
  TestSupport::LanguageLibrary language;
};

TEST_F(LocationSymbolsTest, FreeIdsAreFoundInOrderAndTheSearchAlwaysEnds) {
  // The bounds show where the search resumes. With id 1 taken, the first location asks about 1 and
  // 2; the second goes on from 2 and takes 3, four questions in all, where starting over at 1
  // would need five. If ids are never free, kMaxSymbolIdProbes covers both locations together, and
  // a failed question ends the search for both.
  const struct {
    const char* name;
    std::vector<int32_t> preTaken;
    bool alwaysTaken;
    bool questionFails;
    std::vector<int32_t> ids;
    size_t maxQuestions;
  } cases[] = {
      {"all free", {}, false, false, {1, 2}, 3},
      {"1 taken", {1}, false, false, {2, 3}, 4},
      {"1 and 3 taken", {1, 3}, false, false, {2, 4}, 5},
      {"never free", {}, true, false, {-1, -1}, VMapWndMappleX::kMaxSymbolIdProbes},
      {"the question fails", {}, false, true, {-1, -1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    configure = [&c](FakeMappleX& control) {
      control.preTaken.insert(c.preTaken.begin(), c.preTaken.end());
      control.alwaysTaken = c.alwaysTaken;
      if (c.questionFails) control.failing.insert(0x1C);
    };
    VMapWndMappleX* map = CreateWith(2, true);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Ids(map), c.ids);
    EXPECT_LE(Control()->Calls("0x1C").size(), c.maxQuestions);
    EXPECT_EQ(Control()->symbols.size(), c.ids[0] == -1 ? 0u : 2u);
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(LocationSymbolsTest, ShowCommandAndNewOptionsRebuildTheSymbols) {
  VMapWndMappleX* map = CreateWith(2, false);
  ASSERT_NE(map, nullptr);
  EXPECT_TRUE(Control()->symbols.empty());
  EXPECT_TRUE(map->OnMapCommand(VMapWndMappleX::kCmdShowLocations));
  EXPECT_EQ(Control()->symbols.size(), 2u);
  EXPECT_EQ(Control()->symbols[1], L"L0");

  // New label options: the old symbols go, new ones come with the options'
  // colours, and the control window gets a left-button-up.
  int buttonUps = 0;
  // A window procedure is a plain function pointer, so the lambda, made into one by the unary
  // plus, cannot capture; it reaches the counter and the replaced procedure through statics.
  static int* s_count = nullptr;
  s_count = &buttonUps;
  static WNDPROC s_previous = nullptr;
  s_previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
      Control()->window, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_LBUTTONUP) ++*s_count;
        return ::CallWindowProcW(s_previous, w, m, wp, lp);
      })));
  // Cleared so that the comparison below sees just the calls ApplyOptions causes.
  Control()->log.clear();
  VMappleXOptions options = map->m_options;
  options.ColFont = RGB(255, 0, 0);
  options.FontSize = 4;
  options.TextStyle = 2;
  map->ApplyOptions(options);
  // Both symbols go before the first is added, which frees id 1 for reuse. The second location
  // asks about 1 again, now taken by the first, and gets 2. RGB(255, 0, 0) is 255 because red is
  // the low byte, and 12632256 is 0xC0C0C0.
  const std::vector<std::string> expected{
      "0x2B(4)",        "0x2C(2)", "0x1D(1)",   "0x1D(2)", "0x1C(1)", "0x18(0)",
      "0x1A(1,503100000,128448000,\"L0\")", "0x53(1,21,255)", "0x53(1,2,12632256)",
      "0x1C(1)",        "0x1C(2)", "0x18(1)",
      "0x1A(2,503136000,128448000,\"L1\")", "0x53(2,21,255)", "0x53(2,2,12632256)"};
  EXPECT_EQ(Control()->log, expected);
  EXPECT_EQ(buttonUps, 1);

  // The command is a toggle: the symbols are shown now, so this call removes them and resets the
  // ids.
  EXPECT_TRUE(map->OnMapCommand(VMapWndMappleX::kCmdShowLocations));
  EXPECT_TRUE(Control()->symbols.empty());
  EXPECT_EQ(Ids(map), (std::vector<int32_t>{-1, -1}));
  ::SetWindowLongPtrW(Control()->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s_previous));
}

TEST_F(LocationSymbolsTest, ListOkReplacesSymbolsAndFileCancelChangesNothing) {
  VMapWndMappleX* map = CreateWith(2, true);
  ASSERT_NE(map, nullptr);
  const std::string before = folder.Read("GPS_JPN.ini");
  {
    // The block ends this driver before the next one is made.
    DialogDriver driver({[](HWND dlg) { DialogDriver::Click(dlg, IDCANCEL); }});
    EXPECT_TRUE(map->OnMapCommand(VMapWndMappleX::kCmdLocationList));
    EXPECT_TRUE(driver.Finished());
  }
  EXPECT_EQ(folder.Read("GPS_JPN.ini"), before);
  EXPECT_EQ(Ids(map), (std::vector<int32_t>{1, 2}));

  Control()->log.clear();
  {
    DialogDriver driver({
        [](HWND dlg) {
          // Delete works on the selected row, so row 0, "L0", is selected first.
          LVITEMA state{};
          state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
          state.state = LVIS_SELECTED | LVIS_FOCUSED;
          ::SendDlgItemMessageA(dlg, IDC_LOC_LIST, LVM_SETITEMSTATE, 0,
                                reinterpret_cast<LPARAM>(&state));
          DialogDriver::Click(dlg, IDC_LOC_DELETE);
        },
        [](HWND dlg) { DialogDriver::Click(dlg, IDOK); },
    });
    EXPECT_TRUE(map->OnMapCommand(VMapWndMappleX::kCmdLocationList));
    EXPECT_TRUE(driver.Finished());
  }
  // The old symbols went first, then the list came back as symbols.
  const std::vector<std::string> removed = Control()->Calls("0x1D");
  EXPECT_EQ(removed, (std::vector<std::string>{"0x1D(1)", "0x1D(2)"}));
  ASSERT_EQ(map->m_arrLocations.GetSize(), 1);
  EXPECT_STREQ(map->m_arrLocations[0].m_strText, "L1");
  // "L1" had id 2; as both old ids were freed before anything was added, it now gets 1.
  EXPECT_EQ(Ids(map), std::vector<int32_t>{1});
  EXPECT_EQ(Control()->symbols.size(), 1u);
  VGPSLocationMappleXArray file;
  Maps::MappleXLocations::Load(folder.path().c_str(), file);
  ASSERT_EQ(file.GetSize(), 1);
  EXPECT_STREQ(file[0].m_strText, "L1");
}

TEST_F(LocationSymbolsTest, PlacementClickAsksForALocationAndEndsTheMode) {
  VMapWndMappleX* map = CreateWith(0, true);
  ASSERT_NE(map, nullptr);
  // Without placement mode or Ctrl a click places nothing.
  Fire(2, {Fake::I2(1), Fake::I4(504000000), Fake::I4(129600000)});
  // No driver is waiting at this point, so a dialog opened by that click would have nothing to
  // close it.
  EXPECT_EQ(map->m_arrLocations.GetSize(), 0);
  // Cancel comes first, so the array is still empty when it is checked, and the confirmed pass
  // then leaves exactly one location.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm);
    EXPECT_TRUE(map->OnMapCommand(VMapWndMappleX::kCmdAddLocation));
    EXPECT_TRUE(map->m_bAddLocation);
    std::string shown;
    DialogDriver driver({[&](HWND dlg) {
      shown = DialogDriver::Text(dlg, IDC_LOC_LONGITUDE);
      ::SetDlgItemTextA(dlg, IDC_LOC_TEXT, "Placed");
      DialogDriver::Click(dlg, confirm ? IDOK : IDCANCEL);
    }});
    // 504000000 by 129600000 units are 140 by 36 degrees. The dialog runs inside this event, so
    // the driver has finished when Fire returns.
    Fire(2, {Fake::I2(1), Fake::I4(504000000), Fake::I4(129600000)});
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(shown, "140");
    EXPECT_FALSE(map->m_bAddLocation);
    EXPECT_EQ(map->m_arrLocations.GetSize(), confirm ? 1 : 0);
  }
  EXPECT_EQ(map->m_arrLocations[0].m_nX, 504000000);
  EXPECT_EQ(Control()->symbols.size(), 1u);
  // A confirmed placement is written to the file at once, not when the map closes.
  EXPECT_NE(folder.Read("GPS_JPN.ini").find("text_0_1=\"Placed\""), std::string::npos);
}

}  // namespace
}  // namespace MappleXTesting
