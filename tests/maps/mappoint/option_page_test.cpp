// The MapPoint map's option page over the back-end and the fake control:
// the settings shown and applied (units, toolbars, the file with its letter
// case; also from the module's page host), the fixed file in the second host and while measuring, browsing
// through its seam, help, the anchor layout, the page of the class factory,
// a page that outlives its map, and template 8215 in every language.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "../../framework/property_page_testing.h"
#include "../../framework/page_host_driver.h"
#include "map_point_fixture.h"
#include "maps/mappoint/OptionDlgMapPoint.h"
#include "platform/ole/ObjectFactory.h"

namespace {

using MapPointTesting::MapPointTest;
using PageTesting::ChildRect;
using Page = VOptionDlgMapPoint;

// Both the fixture and the factory test activate pages at this size; the widening test adds 100
// and 30 to it and measures the difference.
constexpr int kPageW = 420;
constexpr int kPageH = 230;

// The page's class as the module registers it.
COleObjectFactory g_pageFactory(Page::kClsid, &Page::CreateObject, FALSE, "GPS.VOptionDlgMapPoint.1");

// Drives one page at a time. The parent window and the site are members, so they are destroyed
// after TearDown and outlast the page that uses them.
class MapPointPageTest : public MapPointTest {
 protected:
  void SetUp() override {
    MapPointTest::SetUp();
    ASSERT_NE(Create(), nullptr);
  }
  // The page goes before the map's own teardown. A test that has already closed its page, or never
  // opened one, passes through Close without effect.
  void TearDown() override {
    Close();
    MapPointTest::TearDown();
  }
  // Takes over the page's single reference: nothing here adds another, and Close expects its
  // Release to reach 0. A failed ASSERT leaves Open alone, not the calling test.
  void Open(VOlePropertyPage* created) {
    ASSERT_NE(created, nullptr);
    page = static_cast<Page*>(created);
    pp = static_cast<IPropertyPage*>(page->GetInterface(&IID_IPropertyPage));
    ASSERT_NE(pp, nullptr);
    ASSERT_EQ(pp->SetPageSite(&site), S_OK);
    RECT rc{0, 0, kPageW, kPageH};
    ASSERT_EQ(pp->Activate(pageParent.hwnd, &rc, TRUE), S_OK);
  }
  // Undoes Open in reverse: window, site, then the last reference. Clearing pp makes a second call
  // harmless, but page keeps its old value, so Item, Checked and Click must not be used after
  // this.
  void Close() {
    if (pp == nullptr) return;
    EXPECT_EQ(pp->Deactivate(), S_OK);
    EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(pp->Release(), 0u);
    pp = nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
  bool Checked(int id) const { return ::IsDlgButtonChecked(page->m_hWnd, id) == BST_CHECKED; }
  // BM_CLICK works through the button itself, so its check state changes and the page is notified
  // before the call returns.
  void Click(int id) {
    ::SendMessageA(Item(id), BM_CLICK, 0, 0);
  }

  PageTesting::HiddenParent pageParent;
  PageTesting::FakePageSite site;
  Page* page = nullptr;
  IPropertyPage* pp = nullptr;
};

TEST_F(MapPointPageTest, UnitsAndToolbarsAreShownAndAppliedTheWayTheControlNumbersThem) {
  // The buttons run opposite to the stored numbers: the first stands for 1 and the second for 0. A
  // stored 0 therefore checks the second button and is applied as 0 again.
  struct Case {
    int32_t units;
    int button;
    int32_t applied;
  };
  // -1 (never set) shows the first button and becomes 1.
  for (const Case& c : {Case{-1, Page::kIdcUnitsFirst, 1}, Case{0, Page::kIdcUnitsSecond, 0},
                        Case{1, Page::kIdcUnitsFirst, 1}}) {
    SCOPED_TRACE(c.units);
    VMapPointSettings settings = map->GetSettings();
    settings.Units = c.units;
    map->ApplySettings(settings);
    // The page shows what the control's toolbars show now.
    world.toolbars = {true, false, true, false, false};
    // Made after world.toolbars is set, because making the page is what reads the control's
    // toolbars.
    Open(map->CreateOptionPage(false));
    EXPECT_TRUE(Checked(c.button));
    // Checks the other direction too: with units 0 the first button must be clear, not merely the
    // second one checked.
    EXPECT_EQ(Checked(Page::kIdcUnitsFirst), c.button == Page::kIdcUnitsFirst);
    EXPECT_EQ((std::vector<bool>{Checked(Page::kIdcToolbars[0]), Checked(Page::kIdcToolbars[1]),
                                 Checked(Page::kIdcToolbars[2]), Checked(Page::kIdcToolbars[3])}),
              (std::vector<bool>{true, false, true, false}));
    // The fourth toolbar was shown as off, so this click turns it on: index 3 in the settings,
    // "Toolbar 4 1" in the log, which counts from 1.
    Click(Page::kIdcToolbars[3]);
    // Drops what ApplySettings and making the page logged, so the exact comparison below sees the
    // calls of Apply alone.
    world.log.clear();
    EXPECT_EQ(pp->Apply(), S_OK);
    EXPECT_EQ(map->GetSettings().Units, c.applied);
    EXPECT_TRUE(map->GetSettings().ToolbarVisible[3]);
    EXPECT_EQ(world.log, (std::vector<std::string>{"Units " + std::to_string(c.applied), "Toolbar 1 1",
                                                   "Toolbar 2 0", "Toolbar 3 1", "Toolbar 4 1"}))
        << "the same file is not opened again";
    // The next round's Open overwrites page and pp, so this page has to be released here.
    Close();
  }
}

TEST_F(MapPointPageTest, InTheModulesPageHostOnlyApplyAndCloseReachesTheControl) {
  // The order matters, since both cases share one map: cancel must find the units still at -1, and
  // apply then leaves them at 0.
  const struct {
    const char* name;
    int button;
    INT_PTR result;
    int32_t units;
  } cases[] = {{"cancel", VPropertyPageWrapper::kIdcCancel, IDCANCEL, -1},
               {"apply and close", VPropertyPageWrapper::kIdcApply, IDOK, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.log.clear();
    bool finished = false;
    const INT_PTR result = PageTesting::RunInPageHost(
        map->CreateOptionPage(false),
        [](HWND shown) { ::SendMessageA(::GetDlgItem(shown, Page::kIdcUnitsSecond), BM_CLICK, 0, 0); },
        c.button, &finished);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(finished);
    EXPECT_EQ(map->GetSettings().Units, c.units);
    // The log must be empty exactly when the units stayed at -1, so cancel may not touch the
    // control and apply has to.
    EXPECT_EQ(world.log.empty(), c.units == -1) << testing::PrintToString(world.log);
  }
}

TEST_F(MapPointPageTest, TheFileIsFixedInTheSecondHostAndWhileMeasuring) {
  struct Case {
    const char* name;
    bool readOnly;
    bool secondHost;
  };
  for (const Case& c : {Case{"free", false, false}, Case{"second host", false, true}, Case{"measuring", true, false}}) {
    SCOPED_TRACE(c.name);
    // Set before the page is made, so that the page meets the right host from the start.
    owner.brisenHost = c.secondHost;
    Open(map->CreateOptionPage(c.readOnly));
    const bool free = !c.readOnly && !c.secondHost;
    EXPECT_EQ(::IsWindowEnabled(Item(Page::kIdcFile)) != FALSE, free);
    EXPECT_EQ(::IsWindowEnabled(Item(Page::kIdcBrowse)) != FALSE, free);
    // The lock covers the file row alone; units and toolbars stay usable in all three cases.
    for (int id : {Page::kIdcUnitsFirst, Page::kIdcUnitsSecond, Page::kIdcToolbars[0], Page::kIdcToolbars[3]})
      EXPECT_TRUE(::IsWindowEnabled(Item(id))) << id;
    int browsed = 0;
    // The chooser receives the current path and replaces it in place; TRUE accepts the choice. The
    // command below goes straight to the page, not through the button, so it arrives even while
    // Browse is disabled, and a count of 0 shows that the page itself ignores it.
    page->SetFileChooser([&](HWND, CString& path) {
      ++browsed;
      EXPECT_STREQ(path, "C:\\maps\\test.ptt");
      path = "C:\\maps\\chosen.ptm";
      return TRUE;
    });
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kIdcBrowse, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(Page::kIdcBrowse)));
    EXPECT_EQ(browsed, free ? 1 : 0);
    world.log.clear();
    EXPECT_EQ(pp->Apply(), S_OK);
    EXPECT_EQ(world.Count("OpenMap C:\\maps\\chosen.ptm"), free ? 1u : 0u);
    Close();
    // In the free case Apply has stored chosen.ptm. Putting the first file back lets the next case
    // start from the same state.
    VMapPointSettings back = map->GetSettings();
    back.MapFileName = "C:\\maps\\test.ptt";
    map->ApplySettings(back);
  }
}

TEST_F(MapPointPageTest, OnlyAnotherFileReopensAndAFailedOneKeepsTheOldSettings) {
  Open(map->CreateOptionPage(false));
  world.log.clear();
  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcFile, "c:\\MAPS\\Test.PTT");
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(world.Count("OpenMap c:\\MAPS\\Test.PTT"), 0u) << "letter case alone is no other file";
  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcFile, "C:\\maps\\missing.ptm");
  ::CheckRadioButton(page->m_hWnd, Page::kIdcUnitsFirst, Page::kIdcUnitsSecond, Page::kIdcUnitsSecond);
  // Apply reports S_OK even though the map cannot be opened; the failure shows as one message box
  // and as unchanged settings.
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(world.Count("OpenMap C:\\maps\\missing.ptm"), 1u);
  EXPECT_EQ(boxes.texts().size(), 1u);
  // The first Apply stored the new spelling without opening anything, so that spelling, not the
  // original one, is what the failed second Apply leaves behind.
  EXPECT_STREQ(map->GetSettings().MapFileName, "c:\\MAPS\\Test.PTT") << "the previous record stays";
}

TEST_F(MapPointPageTest, HelpGoesToTheMapWithThePageId) {
  Open(map->CreateOptionPage(false));
  EXPECT_EQ(pp->Help(nullptr), S_OK);
  ::SendMessageA(page->m_hWnd, WM_HELP, 0, 0);
  // One entry comes from the interface call and one from WM_HELP; both routes must reach the owner
  // alike.
  const std::vector<FakeMapWndOwner::HelpCall> expected{{8215, 1}, {8215, 1}};
  EXPECT_EQ(owner.helpCalls, expected);
}

TEST_F(MapPointPageTest, WideningStretchesTheFileRowAndKeepsTheUnits) {
  Open(map->CreateOptionPage(false));
  const int ids[] = {Page::kIdcFileGroup, Page::kIdcFile, Page::kIdcBrowse, Page::kIdcUnitsGroup,
                     Page::kIdcToolbarGroup, Page::kIdcUnitsFirst, Page::kIdcUnitsSecond};
  std::vector<RECT> before;
  for (int id : ids) before.push_back(ChildRect(page->m_hWnd, id));
  RECT wider{0, 0, kPageW + 100, kPageH + 30};
  EXPECT_EQ(pp->Move(&wider), S_OK);
  // Shifts of the left and right edges, in the order of ids. {0, 100} is stretched, {100, 100} is
  // moved whole, as Browse is, and {0, 0} stays put.
  const struct {
    int dl, dr;
  } deltas[] = {{0, 100}, {0, 100}, {100, 100}, {0, 0}, {0, 100}, {0, 0}, {0, 0}};
  for (size_t i = 0; i < std::size(ids); ++i) {
    const RECT after = ChildRect(page->m_hWnd, ids[i]);
    EXPECT_EQ(after.left - before[i].left, deltas[i].dl) << ids[i];
    EXPECT_EQ(after.right - before[i].right, deltas[i].dr) << ids[i];
    // The page also grew by 30 in height, which must move no top or bottom edge.
    EXPECT_EQ(after.top, before[i].top) << ids[i];
    EXPECT_EQ(after.bottom, before[i].bottom) << ids[i];
  }
}

TEST_F(MapPointPageTest, TheFactoryPageWorksWithoutAMap) {
  // This page bypasses Open, so pp stays null and the test has to do the whole shutdown itself.
  IClassFactory* factory = nullptr;
  ASSERT_EQ(AfxDllGetClassObject(Page::kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IPropertyPage* created = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&created)), S_OK);
  factory->Release();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->SetPageSite(&site), S_OK);
  PROPPAGEINFO info{};
  ASSERT_EQ(created->GetPageInfo(&info), S_OK);
  EXPECT_STREQ(info.pszTitle, L"MapPoint Options");
  // The strings from GetPageInfo belong to the caller; CoTaskMemFree accepts null for those left
  // unset.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  RECT rc{0, 0, kPageW, kPageH};
  ASSERT_EQ(created->Activate(pageParent.hwnd, &rc, TRUE), S_OK);
  // Only the interface is at hand here, so the page's window is found as the first child of the
  // parent.
  HWND window = ::GetWindow(pageParent.hwnd, GW_CHILD);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(::IsDlgButtonChecked(window, Page::kIdcUnitsFirst), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(window, Page::kIdcToolbars[3]), BST_CHECKED);
  EXPECT_EQ(created->Apply(), S_OK);
  // With no map to pass the request to, Help answers S_FALSE, while Apply above still succeeds.
  EXPECT_EQ(created->Help(nullptr), S_FALSE);
  EXPECT_EQ(created->Deactivate(), S_OK);
  EXPECT_EQ(created->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(created->Release(), 0u);
}

TEST_F(MapPointPageTest, APageThatOutlivesItsMapAppliesNowhere) {
  Open(map->CreateOptionPage(false));
  DestroyMap();
  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcFile, "C:\\maps\\other.ptm");
  // Cleared after DestroyMap, so that anything logged while the map closes is not taken for the
  // work of Apply.
  world.log.clear();
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(pp->Help(nullptr), S_FALSE);
  EXPECT_TRUE(world.log.empty());
}

TEST(MapPointPageResources, Template8215HasEveryControlInEveryLanguage) {
  for (const char* library : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(library);
    TestSupport::LanguageLibrary language(library);
    ASSERT_TRUE(language.Ok());
    PageTesting::HiddenParent parent;
    // The dialog is built from the bare template with a procedure that handles nothing, so the
    // controls found come from the resource and not from the page's code.
    HWND dialog = ::CreateDialogParamA(language.Get(), MAKEINTRESOURCEA(Page::kIddPage), parent.hwnd,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    for (int id : {Page::kIdcFile, Page::kIdcBrowse, Page::kIdcUnitsFirst, Page::kIdcUnitsSecond,
                   Page::kIdcToolbars[0], Page::kIdcToolbars[1], Page::kIdcToolbars[2], Page::kIdcToolbars[3],
                   Page::kIdcFileGroup, Page::kIdcUnitsGroup, Page::kIdcToolbarGroup})
      EXPECT_NE(::GetDlgItem(dialog, id), nullptr) << id;
    ::DestroyWindow(dialog);
    for (UINT id : {8148u, 8149u, 8214u}) {
      char text[256] = {};
      // LoadString returns 0 for a missing string, so each library needs its own text for these
      // ids.
      EXPECT_GT(::LoadStringA(language.Get(), id, text, sizeof text), 0) << id;
    }
  }
}

// The menus' update rule asks whether there is a page: always, and without
// making one (which would read the control's toolbars into the settings).
TEST_F(MapPointPageTest, HasOptionPageAlwaysAndWithoutMakingOne) {
  for (bool secondHost : {false, true}) {
    owner.brisenHost = secondHost;
    // Changes the fake control alone. The stored settings can follow only if HasOptionPage reads
    // the toolbars, which the comparison below would reveal.
    world.toolbars = {false, true, false, true, false};
    const VMapPointSettings before = map->GetSettings();
    for (bool measuring : {false, true}) EXPECT_TRUE(map->HasOptionPage(measuring)) << secondHost << measuring;
    EXPECT_TRUE(std::equal(std::begin(before.ToolbarVisible), std::end(before.ToolbarVisible),
                           std::begin(map->GetSettings().ToolbarVisible)))
        << "the toolbars were read for a page";
  }
}

}  // namespace
