// Tests of the MappleG option page over a map window with a fake viewer:
// the preselected style, a pick that shows at once, Cancel and Apply and
// what the next save stores (also in the module's page host), the anchor layout, the page made by its class
// factory, a page that outlives its map, and template 8195 in every
// language library.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../framework/property_page_testing.h"
#include "../../framework/page_host_driver.h"
#include "maps/locations/DialogDriver.h"
#include "maps/mappleg/OptionDlgMappleG.h"
#include "mappleg_fixture.h"
#include "platform/ole/ObjectFactory.h"

namespace MappleGTesting {
namespace {

using Page = VOptionDlgMappleG;
using PageTesting::ChildRect;

constexpr int kPageW = 420;
constexpr int kPageH = 120;

// Lets this test program create a page by its class id alone, which the stand-alone page test
// does; the other tests get theirs from CreateOptionPage of a map window.
COleObjectFactory g_pageFactory(Page::kClsid, &Page::CreateObject, FALSE, "GPS.VOptionDlgMappleG.1");

// Adds an opened option page to the map fixture. A test first creates the map window, then hands
// the page it made to Open; page and pp are set only between Open and Close.
class MappleGPageTest : public MappleGTest {
 protected:
  void SetUp() override {
    MappleGTest::SetUp();
    ASSERT_TRUE(language.Ok());
    // Set before any Create, because the map window chooses its style while it is created. A test
    // that replaces source loses these names and sets them again.
    Viewer().styles = {L"Std", L"Road", L"Sea"};
  }
  void TearDown() override {
    // The page goes first, since the base TearDown destroys the host window and with it the map
    // window the page works on.
    Close();
    MappleGTest::TearDown();
  }
  void Open(Page* created) {
    // On failure ASSERT_TRUE leaves only Open, with page and pp still null, not the test that
    // called it.
    ASSERT_TRUE(framed.Open(created, &site, pageParent.hwnd, RECT{0, 0, kPageW, kPageH}));
    page = framed.page;
    pp = framed.pp;
  }
  void Close() {
    // Makes a second call harmless: a test may close its page itself, and TearDown calls Close
    // again.
    if (pp == nullptr) return;
    EXPECT_EQ(framed.Close(), 0u);
    pp = nullptr;
    page = nullptr;
  }
  HWND List() const { return ::GetDlgItem(page->m_hWnd, Page::kIdcStyles); }
  int Selection() const { return static_cast<int>(::SendMessageA(List(), CB_GETCURSEL, 0, 0)); }
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is sent by hand; without it the page
  // would not learn of the pick.
  void Pick(int index) {
    ::SendMessageA(List(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kIdcStyles, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(List()));
  }
  // Reads through the wide message, so a name comes back whole whatever the code page. The buffer
  // holds 63 characters and the terminator; data may be null when only the text matters.
  std::wstring ItemText(int index, LPARAM* data) const {
    wchar_t text[64] = {};
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    item.iItem = index;
    item.pszText = text;
    item.cchTextMax = 64;
    ::SendMessageW(List(), CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (data != nullptr) *data = item.lParam;
    return text;
  }
  // Runs a real save into an empty option map. A key that was not written and an empty stored name
  // both come back as "".
  std::string Saved(VMapWndMappleG* map) {
    CMapStringToString options;
    map->SaveSettings(&options);
    CString text;
    options.Lookup(VMapWndMappleG::kStyleKey, text);
    return text.Str();
  }

  // Members are destroyed in reverse order, so framed goes before the site and the parent window
  // it was opened with, and the language library goes last.
  TestSupport::LanguageLibrary language;
  PageTesting::HiddenParent pageParent;
  PageTesting::FakePageSite site;
  PageTesting::FramedPage<Page> framed;
  Page* page = nullptr;
  IPropertyPage* pp = nullptr;
};

// Three different names tell the possible sources apart: "ROAD" from GetStyles must select "Road"
// at index 1, while index 2 would mean the style in use ("Sea") and index 0 the first entry.
TEST_F(MappleGPageTest, ListsTheViewersNamesAndPreselectsItsAnswerLetterCaseAside) {
  Viewer().stylesResult = L"ROAD";
  Viewer().current = L"Sea";
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  // The page's style is what GetStyles answers, not the style in use.
  EXPECT_EQ(page->m_strStyle, L"ROAD");
  ASSERT_EQ(::SendMessageA(List(), CB_GETCOUNT, 0, 0), 3);
  for (int i = 0; i < 3; ++i) {
    LPARAM data = -1;
    EXPECT_EQ(ItemText(i, &data), Viewer().styles[static_cast<size_t>(i)]);
    // Each item carries its index in the viewer's list as item data.
    EXPECT_EQ(data, i);
  }
  EXPECT_EQ(Selection(), 1);
}

// Follows one pick of "Sea" to its end. The pick reaches the viewer at once, but the map's
// m_strStyle changes only with Apply; Cancel selects the starting style in the viewer and leaves
// m_strStyle as it was.
TEST_F(MappleGPageTest, PickShowsAtOnceCancelPutsTheStartBackApplyStoresThePick) {
  struct Case {
    const char* name;
    const char* stored;  // null: none stored
    bool apply;
    std::wstring cancelSelects;  // empty: Cancel selects nothing
    const char* savedAfter;
  };
  // In the first case the viewer shows "Road" when the page opens, yet Cancel selects "Std": a
  // stored name goes before the style in use. In the second m_strStyle stays empty, so the save
  // takes the viewer's style, "Road" again after Cancel.
  const Case cases[] = {
      {"cancel", "Std", false, L"Std", "Std"},
      // Nothing stored: Cancel goes back to the style the viewer showed,
      // so the next save cannot store the cancelled pick.
      {"cancel without a stored style", nullptr, false, L"Road", "Road"},
      {"apply", "Std", true, L"", "Sea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = FakeViewerSource();
    Viewer().styles = {L"Std", L"Road", L"Sea"};
    Viewer().current = L"Road";
    CMapStringToString options;
    if (c.stored != nullptr) options.SetAt(VMapWndMappleG::kStyleKey, c.stored);
    VMapWndMappleG* map = Create(&owner, &options);
    ASSERT_NE(map, nullptr);
    // With nothing stored the viewer shows its first style.
    Viewer().current = L"Road";
    Open(static_cast<Page*>(map->CreateOptionPage(false)));
    // Drops the selection made while the map window was created, so entry 0 is the pick and entry
    // 1 the one made by Cancel.
    Viewer().styleSets.clear();
    Pick(2);
    ASSERT_EQ(Viewer().styleSets, std::vector<std::wstring>{L"Sea"});
    EXPECT_EQ(page->m_strStyle, L"Sea");
    EXPECT_EQ(map->m_strStyle, c.stored != nullptr ? L"Std" : L"") << "stored only by Apply";
    if (c.apply) {
      EXPECT_EQ(pp->Apply(), S_OK);
      EXPECT_EQ(map->m_strStyle, L"Sea");
    } else {
      page->OnCancel();
      ASSERT_EQ(Viewer().styleSets.size(), 2u);
      EXPECT_EQ(Viewer().styleSets[1], c.cancelSelects);
      EXPECT_EQ(map->m_strStyle, c.stored != nullptr ? L"Std" : L"");
    }
    EXPECT_EQ(Saved(map), c.savedAfter);
    // Clears pp and page, so that the next case can open framed again, and ends the page while its
    // map window still exists.
    Close();
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

// The same promise as in the test before, but through the module's own page host and its real
// buttons instead of direct calls to the page.
TEST_F(MappleGPageTest, InTheModulesPageHostCancelPutsTheStartBackAndApplyStoresThePick) {
  struct Case {
    const char* name;
    int button;
    INT_PTR result;
    std::wstring lastSelected;
    std::wstring stored;
  };
  const Case cases[] = {
      {"cancel", VPropertyPageWrapper::kIdcCancel, IDCANCEL, L"Std", L"Std"},
      {"apply and close", VPropertyPageWrapper::kIdcApply, IDOK, L"Sea", L"Sea"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = FakeViewerSource();
    Viewer().styles = {L"Std", L"Road", L"Sea"};
    CMapStringToString options;
    options.SetAt(VMapWndMappleG::kStyleKey, "Std");
    VMapWndMappleG* map = Create(&owner, &options);
    ASSERT_NE(map, nullptr);
    Viewer().styleSets.clear();
    bool finished = false;
    const INT_PTR result = PageTesting::RunInPageHost(
        map->CreateOptionPage(false),
        [&](HWND shown) {
          PageTesting::PickListItem(shown, Page::kIdcStyles, 2);
        },
        c.button, &finished);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(finished);
    // Stops here if nothing was selected, because front and back need a non-empty vector.
    ASSERT_FALSE(Viewer().styleSets.empty());
    EXPECT_EQ(Viewer().styleSets.front(), L"Sea") << "the pick shows at once";
    // Only the first and last selections are compared, not their number. Cancel runs from "Sea" to
    // "Std"; Apply ends on "Sea".
    EXPECT_EQ(Viewer().styleSets.back(), c.lastSelected);
    EXPECT_EQ(map->m_strStyle, c.stored);
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

// The page grows by 100 x 50. The frame keeps its top left corner and moves its right edge by 100
// and its bottom by 50; the list keeps its corner and gains only the 100 in width.
TEST_F(MappleGPageTest, FrameStretchesBothWaysAndTheListWithTheWidth) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  const RECT frame = ChildRect(page->m_hWnd, Page::kIdcFrame);
  const RECT list = ChildRect(page->m_hWnd, Page::kIdcStyles);
  RECT larger{0, 0, kPageW + 100, kPageH + 50};
  ASSERT_EQ(pp->Move(&larger), S_OK);
  const RECT frameAfter = ChildRect(page->m_hWnd, Page::kIdcFrame);
  const RECT listAfter = ChildRect(page->m_hWnd, Page::kIdcStyles);
  EXPECT_EQ(frameAfter.left, frame.left);
  EXPECT_EQ(frameAfter.top, frame.top);
  EXPECT_EQ(frameAfter.right - frame.right, 100);
  EXPECT_EQ(frameAfter.bottom - frame.bottom, 50);
  EXPECT_EQ(listAfter.left, list.left);
  EXPECT_EQ(listAfter.top, list.top);
  EXPECT_EQ(listAfter.right - list.right, 100);
}

// Help arrives by two routes, the interface's Help and a WM_HELP message to the page window; each
// must reach the owner once, with the same id and command.
TEST_F(MappleGPageTest, HelpGoesToTheMapWithThePageId) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  EXPECT_EQ(pp->Help(nullptr), S_OK);
  ::SendMessageA(page->m_hWnd, WM_HELP, 0, 0);
  const std::vector<FakeMapWndOwner::HelpCall> expected{{8195, HELP_CONTEXT}, {8195, HELP_CONTEXT}};
  EXPECT_EQ(owner.helpCalls, expected);
}

// Destroying the map window also deletes its object, so the page must notice the loss and not use
// its old pointer. A pick and Cancel then select nothing, Apply still succeeds, and Help answers
// S_FALSE without reaching the owner.
TEST_F(MappleGPageTest, PagesWithoutALiveMapWindowReachForNone) {
  // Made by the class factory: no map window at all.
  PageTesting::ExpectFactoryPageStandsAlone(Page::kClsid, L"MappleG Options", &site, pageParent.hwnd,
                                            RECT{0, 0, kPageW, kPageH});

  // A page whose map window went away (a map switch) after it was made.
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  ::DestroyWindow(map->GetSafeHwnd());
  Viewer().styleSets.clear();
  Pick(1);
  page->OnCancel();
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(pp->Help(nullptr), S_FALSE);
  EXPECT_TRUE(Viewer().styleSets.empty());
  EXPECT_TRUE(owner.helpCalls.empty());
}

// Needs no map or viewer, so it is a plain TEST that loads each language library itself.
TEST(MappleGPageResourceTest, Template8195HasTheSameControlsInEveryLanguage) {
  PageTesting::HiddenParent parent;
  // Registers ComboBoxEx32, the window class of the list in the template.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&init);
  for (const char* name : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(name);
    HMODULE library = ::LoadLibraryA(name);
    ASSERT_NE(library, nullptr);
    wchar_t text[128] = {};
    // LoadStringW returns the length of the text, so 0 means that the library lacks the string.
    EXPECT_GT(::LoadStringW(library, Page::kIdsCaption, text, 128), 0);
    EXPECT_GT(::LoadStringW(library, VMapWndMappleG::kIdsEmptyMap, text, 128), 0);
    const auto controls = PageTesting::TemplateControls(library, Page::kIddPage, parent.hwnd);
    ASSERT_EQ(controls.size(), 2u);
    // The ids are literals, so a renumbering of the template fails here even if the page's
    // constants move with it.
    EXPECT_EQ(controls[0].id, 8171);
    EXPECT_EQ(controls[0].windowClass, "ComboBoxEx32");
    EXPECT_EQ(controls[1].id, 10028);
    ::FreeLibrary(library);
  }
}

}  // namespace
// Varies only the flag; both values must answer true.
TEST_F(MappleGPageTest, HasOptionPageAlways) {
  VMapWndMappleG* map = Create();
  ASSERT_NE(map, nullptr);
  for (bool measuring : {false, true}) EXPECT_TRUE(map->HasOptionPage(measuring)) << measuring;
}

}  // namespace MappleGTesting
