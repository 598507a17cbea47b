// Tests of the street map's option page over a real online map window with
// fake browsers: the control states, Apply and the page reload (also from
// the module's page host), the default
// folder, the folder choice made relative to the host's directory (through
// the picker's seam: no system dialog opens), help, the anchor layout, the
// page made by its class factory, a page that outlives its map window, and
// template 8250 in every language library.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "../../framework/property_page_testing.h"
#include "../../framework/page_host_driver.h"
#include "maps/locations/DialogDriver.h"
#include "maps/online/OptionOnlineOsmPropPage.h"
#include "online_fixture.h"
#include "platform/ole/ObjectFactory.h"

namespace {

using namespace OnlineTesting;
using Page = VOptionOnlineOsmPropPage;

// Size in pixels of both the hidden parent and the rectangle each page is activated with. The
// layout test adds 100 and 40 to it, so a different size changes no expected shift.
constexpr int kPageW = 420;
constexpr int kPageH = 160;

// The page's class as the module registers it.
COleObjectFactory g_pageFactory(Page::kClsid, &Page::CreateObject, FALSE, "GPS.VOptionOnlineOsmPropPage.1");

// Drives one option page at a time through its IPropertyPage interface, as a property frame would.
// The page sits in pageParent and not in the map's host window, so a page can stay open after its
// map window is destroyed.
class OnlinePageTest : public OnlineMapTest {
 protected:
  // The base set-up comes first because it creates the host window and fills the owner. The two
  // host directories decide the relative paths that the folder test expects.
  void SetUp() override {
    OnlineMapTest::SetUp();
    ASSERT_TRUE(language.Ok());
    owner.hostDirectory = "C:\\Host\\";
    owner.hostDirectory3 = "C:\\Shared\\";
  }
  // The page goes first, while the windows and COM are still there; the base then destroys the
  // host window and calls CoUninitialize.
  void TearDown() override {
    Close();
    OnlineMapTest::TearDown();
  }
  // Frames the page as a host would: site, then activation.
  void Open(Page* created) {
    ASSERT_NE(created, nullptr);
    page = created;
    // pp stands on the reference the page was created with: Close releases it once and expects the
    // count to reach 0, so this lookup must not add another.
    pp = static_cast<IPropertyPage*>(page->GetInterface(&IID_IPropertyPage));
    ASSERT_NE(pp, nullptr);
    ASSERT_EQ(pp->SetPageSite(&site), S_OK);
    RECT rc{0, 0, kPageW, kPageH};
    ASSERT_EQ(pp->Activate(pageParent.hwnd, &rc, TRUE), S_OK);
  }
  // Undoes Open in reverse order. It does nothing when no page is open, so a test may close its
  // page itself and TearDown can still call it. The final count of 0 shows that neither the site
  // nor the map kept a reference.
  void Close() {
    if (pp == nullptr) return;
    EXPECT_EQ(pp->Deactivate(), S_OK);
    EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(pp->Release(), 0u);
    pp = nullptr;
    page = nullptr;
  }
  Page* OpenFor(VMapWndOnline* map, bool measuring = false) {
    Open(static_cast<Page*>(map->CreateOptionPage(measuring)));
    return page;
  }
  // Works only while the page is active, because the control is looked up in the page's own
  // window.
  HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
  bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
  // A WM_COMMAND sent by hand does not move the radio mark as a real click does, so the mark is
  // set before the page's handler runs. SendMessage returns after the handler, so callers can
  // check the result at once.
  void Click(int id) {
    if (id == Page::kIdcOnline || id == Page::kIdcOffline) {
      ::CheckRadioButton(page->m_hWnd, Page::kIdcOnline, Page::kIdcOffline, id);
    }
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(id)));
  }
  std::string PathText() const { return TestSupport::DialogDriver::Text(page->m_hWnd, Page::kIdcTilesPath); }
  // Counts the navigations since the engine was made, including any from creating the map. Tests
  // therefore compare it with a count taken beforehand.
  size_t Loads() const { return Engine()->navigations.size(); }

  TestSupport::LanguageLibrary language;
  PageTesting::HiddenParent pageParent{kPageW, kPageH};
  PageTesting::FakePageSite site;
  // Same object as pp, kept for the members the interface lacks. It holds no reference of its own
  // and is cleared together with pp.
  Page* page = nullptr;
  IPropertyPage* pp = nullptr;
};

TEST_F(OnlinePageTest, ControlsFollowTheModeAndTheMeasurement) {
  const struct {
    bool offline;
    bool measuring;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  // Each round builds a new map and page, so a mode clicked in one case cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offline) + " " + std::to_string(c.measuring));
    CMapStringToString settings;
    settings.SetAt("IsOffline", c.offline ? "1" : "0");
    TestMapWnd* map = Create(VMapWndOnline::kModeOsm, &settings);
    ASSERT_NE(map, nullptr);
    OpenFor(map, c.measuring);
    EXPECT_EQ(::IsDlgButtonChecked(page->m_hWnd, c.offline ? Page::kIdcOffline : Page::kIdcOnline), BST_CHECKED);
    EXPECT_EQ(Enabled(Page::kIdcOnline), !c.measuring);
    EXPECT_EQ(Enabled(Page::kIdcOffline), !c.measuring);
    // The folder can be edited only offline and while not measuring: of the four cases, just
    // {true, false} enables the field and its button.
    EXPECT_EQ(Enabled(Page::kIdcTilesPath), c.offline && !c.measuring);
    EXPECT_EQ(Enabled(Page::kIdcBrowse), c.offline && !c.measuring);
    if (!c.measuring) {
      // A click on the other mode changes what can be edited.
      Click(c.offline ? Page::kIdcOnline : Page::kIdcOffline);
      // Nothing has been applied yet, so the controls must follow the radio buttons on the page
      // and not the mode stored in the map.
      EXPECT_EQ(Enabled(Page::kIdcTilesPath), !c.offline);
      EXPECT_EQ(Enabled(Page::kIdcBrowse), !c.offline);
    }
    // The page is released before its map window goes. Destroying the window also deletes the map
    // object, so the pointer is dead after the next line.
    Close();
    map->DestroyWindow();
  }
}

TEST_F(OnlinePageTest, ApplyReloadsThePageOnlyForAChange) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  OpenFor(map);
  // An empty folder shows the default one, and applying it keeps "none chosen".
  EXPECT_EQ(PathText(), std::string(directory) + "maps/Tiles");
  // Taken after the map and page exist, so the sums below count only what Apply causes: +1 for the
  // mode, +2 for a new folder, +3 for the return to the default.
  const size_t before = Loads();
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(Loads(), before) << "nothing changed";
  EXPECT_TRUE(map->GetOnlineOptions().TilesPath.IsEmpty());

  Click(Page::kIdcOffline);
  EXPECT_EQ(pp->Apply(), S_OK);
  ASSERT_EQ(Loads(), before + 1);
  EXPECT_NE(Engine()->navigations.back().find("OSM_Offline.html?t={"), std::string::npos);
  EXPECT_TRUE(map->GetOnlineOptions().IsOffline);
  CMapStringToString saved;
  map->SaveSettings(&saved);
  CString value;
  // The key must be written even when no folder is chosen; it then holds an empty string, not the
  // default path shown in the field.
  ASSERT_TRUE(saved.Lookup("TilesPath", value));
  EXPECT_STREQ(value, "");

  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcTilesPath, "E:\\Kacheln");
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(Loads(), before + 2);
  EXPECT_STREQ(map->GetOnlineOptions().TilesPath, "E:\\Kacheln");
  // Back to the default folder, written another way: stored as "none chosen" again.
  CString back = directory + "maps\\tiles\\";
  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcTilesPath, back);
  // The text differs from the default in its slashes, its case and its trailing backslash, yet
  // must count as the same folder. It still reloads, because the stored value changes from
  // E:\Kacheln to empty.
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(Loads(), before + 3);
  EXPECT_TRUE(map->GetOnlineOptions().TilesPath.IsEmpty());
}

TEST_F(OnlinePageTest, InTheModulesPageHostOnlyApplyAndCloseTakesTheMapOffline) {
  const struct {
    const char* name;
    int button;
    INT_PTR result;
    bool offline;
  } cases[] = {{"cancel", VPropertyPageWrapper::kIdcCancel, IDCANCEL, false},
               {"apply and close", VPropertyPageWrapper::kIdcApply, IDOK, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestMapWnd* map = Create();
    ASSERT_NE(map, nullptr);
    const size_t before = Loads();
    bool finished = false;
    // The page host runs and ends the page here, so Open and Close are not used and the fixture's
    // page and pp stay null. The callback selects offline before the host's button is pressed.
    const INT_PTR result = PageTesting::RunInPageHost(
        map->CreateOptionPage(false),
        [](HWND shown) {
          ::CheckRadioButton(shown, Page::kIdcOnline, Page::kIdcOffline, Page::kIdcOffline);
          ::SendMessageA(shown, WM_COMMAND, MAKEWPARAM(Page::kIdcOffline, BN_CLICKED),
                         reinterpret_cast<LPARAM>(::GetDlgItem(shown, Page::kIdcOffline)));
        },
        c.button, &finished);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(finished);
    EXPECT_EQ(map->GetOnlineOptions().IsOffline, c.offline);
    // Cancel must leave the count alone, and applying must reload exactly once, even though the
    // host also closes the page.
    ASSERT_EQ(Loads(), before + (c.offline ? 1 : 0));
    if (c.offline) {
      EXPECT_NE(Engine()->navigations.back().find("OSM_Offline.html?t={"), std::string::npos);
    }
    map->DestroyWindow();
  }
}

TEST_F(OnlinePageTest, AChosenFolderIsStoredRelativeToTheHostDirectory) {
  CMapStringToString settings;
  settings.SetAt("IsOffline", "1");
  TestMapWnd* map = Create(VMapWndOnline::kModeOsm, &settings);
  ASSERT_NE(map, nullptr);
  OpenFor(map);
  // Stored paths are relative to C:\Host\: a folder below it loses that prefix, C:\Shared\Tiles
  // goes up one level to ..\Shared\Tiles, and E:\Elsewhere stays whole.
  const struct {
    const char* chosen;
    const char* stored;
  } cases[] = {
      {"C:\\Host\\Maps\\Tiles", "Maps\\Tiles"},
      {"C:\\Shared\\Tiles", "..\\Shared\\Tiles"},  // under the second host directory
      {"E:\\Elsewhere", "E:\\Elsewhere"},           // outside both: absolute
  };
  std::string expectedStart = std::string(directory) + "maps/Tiles";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    std::string started;
    std::string title;
    // The chooser captures this round's strings by reference, so it must be replaced before they
    // go out of scope and a click uses it again. Each round does so, and the cancelling chooser
    // below captures nothing.
    page->SetFolderChooser([&](HWND, CString& folder, const char* t) {
      started = folder.GetString();
      title = t;
      folder = c.chosen;
      return TRUE;
    });
    Click(Page::kIdcBrowse);
    EXPECT_EQ(started, expectedStart) << "the picker starts at the folder shown, made absolute";
    EXPECT_FALSE(title.empty()) << "the picker's title from the language library";
    // The next round must start at this absolute folder although the field shows the stored form.
    // For example, ..\Shared\Tiles has to resolve to C:\Shared\Tiles again.
    expectedStart = c.chosen;
    EXPECT_EQ(PathText(), c.stored);
    EXPECT_EQ(pp->IsPageDirty(), S_OK);
    EXPECT_EQ(pp->Apply(), S_OK);
    EXPECT_STREQ(map->GetOnlineOptions().TilesPath, c.stored);
  }
  // A cancelled picker changes nothing; online mode has no folder to pick.
  const std::string kept = PathText();
  // Writes a folder and still returns FALSE, so the page must go by the return value and not by
  // whether the string changed.
  page->SetFolderChooser([](HWND, CString& folder, const char*) {
    folder = "X:\\never";
    return FALSE;
  });
  Click(Page::kIdcBrowse);
  EXPECT_EQ(PathText(), kept);
}

TEST_F(OnlinePageTest, HelpGoesToTheControlWithThePagesId) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  OpenFor(map);
  EXPECT_EQ(pp->Help(nullptr), S_OK);
  // Only the size is filled in, with no control or context id, so the id the owner receives has to
  // come from the page itself.
  HELPINFO info{};
  info.cbSize = sizeof info;
  ::SendMessageA(page->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  ASSERT_EQ(owner.helpCalls.size(), 2u);
  EXPECT_EQ(owner.helpCalls[0], (FakeMapWndOwner::HelpCall{8250, 1}));
  EXPECT_EQ(owner.helpCalls[1], (FakeMapWndOwner::HelpCall{8250, 1}));
}

TEST_F(OnlinePageTest, TheFolderFieldStretchesWithThePage) {
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  OpenFor(map);
  const RECT path = PageTesting::ChildRect(page->m_hWnd, Page::kIdcTilesPath);
  const RECT browse = PageTesting::ChildRect(page->m_hWnd, Page::kIdcBrowse);
  const RECT group = PageTesting::ChildRect(page->m_hWnd, Page::kIdcGroup);
  // The growth differs in width and height, so a mix-up of the two directions would show. The
  // field widens by 100 while the button moves by 100 at its old size, which keeps the gap between
  // them.
  RECT rc{0, 0, kPageW + 100, kPageH + 40};
  ASSERT_EQ(pp->Move(&rc), S_OK);
  const RECT path2 = PageTesting::ChildRect(page->m_hWnd, Page::kIdcTilesPath);
  const RECT browse2 = PageTesting::ChildRect(page->m_hWnd, Page::kIdcBrowse);
  const RECT group2 = PageTesting::ChildRect(page->m_hWnd, Page::kIdcGroup);
  EXPECT_EQ(path2.left, path.left);
  EXPECT_EQ(path2.right, path.right + 100);
  EXPECT_EQ(path2.bottom - path2.top, path.bottom - path.top);
  EXPECT_EQ(browse2.left, browse.left + 100);
  EXPECT_EQ(browse2.right - browse2.left, browse.right - browse.left);
  EXPECT_EQ(group2.right, group.right + 100);
  EXPECT_EQ(group2.bottom, group.bottom + 40);
}

TEST_F(OnlinePageTest, APageWithoutItsMapWindowAppliesNowhere) {
  // Made by the class factory, as a host does: no map window at all.
  IClassFactory* factory = nullptr;
  // Finds the class through the factory object registered at the top, without a map to create the
  // page.
  ASSERT_EQ(AfxDllGetClassObject(Page::kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IPropertyPage* factoryPage = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&factoryPage)), S_OK);
  factory->Release();
  ASSERT_EQ(factoryPage->SetPageSite(&site), S_OK);
  PROPPAGEINFO info{};
  ASSERT_EQ(factoryPage->GetPageInfo(&info), S_OK);
  EXPECT_STREQ(info.pszTitle, L"Online Map Options");
  // The strings from GetPageInfo belong to the caller and come from the COM task allocator.
  // CoTaskMemFree accepts null, so a field left unset needs no check.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  RECT rc{0, 0, kPageW, kPageH};
  ASSERT_EQ(factoryPage->Activate(pageParent.hwnd, &rc, TRUE), S_OK);
  EXPECT_EQ(factoryPage->Apply(), S_OK);
  EXPECT_EQ(factoryPage->Help(nullptr), S_FALSE);
  EXPECT_EQ(factoryPage->Deactivate(), S_OK);
  EXPECT_EQ(factoryPage->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(factoryPage->Release(), 0u);

  // A page still open when its map window went (a map switch).
  TestMapWnd* map = Create();
  ASSERT_NE(map, nullptr);
  OpenFor(map);
  Click(Page::kIdcOffline);
  // Deletes the map while the page still holds an unapplied switch to offline. Apply must then
  // succeed without touching the deleted object, and Help has no owner left to reach.
  map->DestroyWindow();
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(pp->Help(nullptr), S_FALSE);
  EXPECT_TRUE(owner.helpCalls.empty());
}

// Needs no map or fixture, since it looks only at the resources of each library.
TEST(OnlinePageTemplate, EveryLanguageHasThePageAndThePickerTitle) {
  for (const char* library : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(library);
    HMODULE module = ::LoadLibraryA(library);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(::FindResourceA(module, MAKEINTRESOURCEA(Page::kIddPage), MAKEINTRESOURCEA(5)), nullptr);
    char title[256] = {};
    // LoadString returns the number of characters copied and 0 for a missing string, so a result
    // above 0 proves there is text.
    EXPECT_GT(::LoadStringA(module, Page::kIdsFolderTitle, title, sizeof title), 0);
    EXPECT_GT(::LoadStringA(module, Page::kIdsCaption, title, sizeof title), 0);
    // Every control the page drives is in the template.
    PageTesting::HiddenParent parent;
    // Builds the dialog straight from the template with a procedure that handles nothing, so the
    // controls found below come from the resource and not from page code.
    HWND dialog = ::CreateDialogParamA(module, MAKEINTRESOURCEA(Page::kIddPage), parent.hwnd,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    for (int id : {Page::kIdcOnline, Page::kIdcOffline, Page::kIdcTilesPath, Page::kIdcBrowse, Page::kIdcGroup})
      EXPECT_NE(::GetDlgItem(dialog, id), nullptr) << id;
    ::DestroyWindow(dialog);
    ::FreeLibrary(module);
  }
}

}  // namespace
