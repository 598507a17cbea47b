// Tests of the MappleX option page over a map window with the fake control:
// the style list and its exact-case preselection, a pick that shows at once,
// Cancel putting the starting style back (also when none was stored), Apply
// handing the record to the map (both also in the module's page host), the colour fields, the layout, the page
// made by its class factory, a page that outlives its map, and template
// 8162 in every language library.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../framework/property_page_testing.h"
#include "../../framework/page_host_driver.h"
#include "mapplex_fixture.h"
#include "maps/mapplex/OptionDlgMappleX.h"
#include "platform/ole/ObjectFactory.h"

namespace MappleXTesting {
namespace {

using Page = VOptionDlgMappleX;
using PageTesting::ChildRect;

// Client size the page is opened at. The layout test grows this rectangle by 100 and 40 and
// measures the controls against it.
constexpr int kPageW = 420;
constexpr int kPageH = 260;

// Built during static initialisation, so the class factory for the page's class id exists before a
// test asks for a page by that id.
COleObjectFactory g_pageFactory(Page::kClsid, &Page::CreateObject, FALSE, "GPS.VOptionDlgMappleX.1");

// Adds one option page to the map fixture. Open fills page and pp, Close clears them, and a
// non-null pp is the sign that a page is open. The helpers that send messages go through page, so
// they need an Open first.
class MappleXPageTest : public MappleXTest {
 protected:
  void SetUp() override {
    MappleXTest::SetUp();
    ASSERT_TRUE(language.Ok());
  }
  // The page goes first: the base then destroys the host window, expects the last reference to the
  // control to be gone and shuts OLE down, so a page still open would outlive all three.
  void TearDown() override {
    Close();
    MappleXTest::TearDown();
  }
  // A null stored leaves the MapStyle entry out altogether, which is a different case from an
  // entry with an empty value.
  VMapWndMappleX* CreateWithStyle(const char* stored) {
    CMapStringToString options;
    if (stored != nullptr) options.SetAt("MapStyle", stored);
    return Create(&options);
  }
  void Open(Page* created) {
    ASSERT_TRUE(framed.Open(created, &site, pageParent.hwnd, RECT{0, 0, kPageW, kPageH}));
    page = framed.page;
    pp = framed.pp;
  }
  // Harmless when no page is open, so a test may close its page early and TearDown may call this
  // again.
  void Close() {
    if (pp == nullptr) return;
    EXPECT_EQ(framed.Close(), 0u);
    pp = nullptr;
    page = nullptr;
  }
  HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
  int Selection() const {
    return static_cast<int>(::SendMessageA(Item(Page::kIdcStyles), CB_GETCURSEL, 0, 0));
  }
  // CB_SETCURSEL does not make a combo box notify its parent, so the CBN_SELCHANGE a user's pick
  // would cause is sent by hand.
  void Pick(int index) {
    ::SendMessageA(Item(Page::kIdcStyles), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(Page::kIdcStyles, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(Item(Page::kIdcStyles)));
  }
  void Click(int id) {
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(id)));
  }

  TestSupport::LanguageLibrary language;
  PageTesting::HiddenParent pageParent;
  PageTesting::FakePageSite site;
  PageTesting::FramedPage<Page> framed;
  Page* page = nullptr;
  IPropertyPage* pp = nullptr;
};

// Each row stores a style, opens the page, checks the preselected index and then applies without
// touching the list.
TEST_F(MappleXPageTest, PreselectionMatchesTheStoredStyleExactly) {
  // The control's styles are {"Std", "Road", "road"}; it shows "Road".
  const struct {
    const char* stored;
    int selection;
    const char* storedAfter;
  } cases[] = {
      {nullptr, 1, "Road"},  // nothing stored: the style in use, which Apply then stores
      {"road", 2, "road"},
      {"ROAD", 0, "ROAD"},  // letter case counts: no entry matches
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
    // Must be set before the map is made, because the factory runs it on the new control during
    // creation.
    configure = [](FakeMappleX& control) { control.currentStyle = L"Road"; };
    VMapWndMappleX* map = CreateWithStyle(c.stored);
    ASSERT_NE(map, nullptr);
    // Set again after creation, so that every row opens the page with "Road" in use. In the "road"
    // row the selection 2 can then come only from the stored value, as the style shown is entry 1.
    Control()->currentStyle = L"Road";
    Open(static_cast<Page*>(map->CreateOptionPage(false)));
    ASSERT_EQ(::SendMessageA(Item(Page::kIdcStyles), CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(Selection(), c.selection);
    EXPECT_EQ(pp->Apply(), S_OK);
    // With "ROAD" the list stands at entry 0, "Std", yet Apply must keep "ROAD": an unmatched
    // style is not replaced by the entry that happens to be selected.
    EXPECT_STREQ(map->m_options.MapStyle, c.storedAfter);
    Close();
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(MappleXPageTest, PickShowsAtOnceAndCancelPutsTheStartBack) {
  const struct {
    const char* stored;
    int pick;
    std::wstring picked, back;
  } cases[] = {
      {"Std", 2, L"road", L"Std"},
      // Nothing stored: back to the style the control showed when the page opened.
      {nullptr, 0, L"Std", L"Road"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "(none)");
    VMapWndMappleX* map = CreateWithStyle(c.stored);
    ASSERT_NE(map, nullptr);
    // Changed before the page opens, since the style found at that moment is the one Cancel has to
    // restore when none is stored.
    if (c.stored == nullptr) Control()->currentStyle = L"Road";
    Open(static_cast<Page*>(map->CreateOptionPage(false)));
    // Drops the calls made while creating the map and opening the page, so the count below covers
    // the pick alone.
    Control()->log.clear();
    Pick(c.pick);
    EXPECT_EQ(Control()->Calls("0x5A").size(), 1u);
    EXPECT_EQ(Control()->currentStyle, c.picked);
    // Called on the page object because IPropertyPage has no method for cancelling.
    page->OnCancel();
    EXPECT_EQ(Control()->currentStyle, c.back);
    // The map itself kept its options.
    EXPECT_STREQ(map->m_options.MapStyle, c.stored != nullptr ? c.stored : "");
    Close();
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

// The host runs the page here, not Open, so pp stays null and TearDown has no page to close.
TEST_F(MappleXPageTest, InTheModulesPageHostCancelPutsTheStartBackAndApplyStoresThePick) {
  const struct {
    const char* name;
    int button;
    INT_PTR result;
    std::wstring shown;
    const char* stored;
  } cases[] = {{"cancel", VPropertyPageWrapper::kIdcCancel, IDCANCEL, L"Std", "Std"},
               {"apply and close", VPropertyPageWrapper::kIdcApply, IDOK, L"road", "road"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VMapWndMappleX* map = CreateWithStyle("Std");
    ASSERT_NE(map, nullptr);
    bool finished = false;
    // The callback picks entry 2, "road", while the page is up; the row's button then decides
    // whether that style stays or "Std" returns.
    const INT_PTR result = PageTesting::RunInPageHost(
        map->CreateOptionPage(false),
        [&](HWND shown) {
          PageTesting::PickListItem(shown, Page::kIdcStyles, 2);
          EXPECT_EQ(Control()->currentStyle, L"road") << "the pick shows at once";
        },
        c.button, &finished);
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(finished);
    EXPECT_EQ(Control()->currentStyle, c.shown);
    EXPECT_STREQ(map->m_options.MapStyle, c.stored);
    ::DestroyWindow(map->GetSafeHwnd());
  }
}

TEST_F(MappleXPageTest, ApplyHandsTheRecordToTheMapColoursOnlyThen) {
  CMapStringToString options;
  options.SetAt("DisplayBitmap", "1");
  // One location, written before the map is created; it gives Apply a symbol to put back on the
  // control.
  ASSERT_TRUE(folder.Write("GPS_JPN.ini", "[LOCATIONS]\r\nCount=1\r\nx_0=5\r\ny_0=6\r\n"));
  VMapWndMappleX* map = Create(&options);
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  // The text style radio of the stored value (0: the third button).
  EXPECT_EQ(::IsDlgButtonChecked(page->m_hWnd, Page::kIdcTextStyle0), BST_CHECKED);
  // Stands in for the colour dialog, which would otherwise wait for a user, and reports a colour
  // as chosen.
  page->SetColourChooser([](HWND, COLORREF& c) {
    c = RGB(0, 128, 255);
    return TRUE;
  });
  Click(Page::kIdcTextColour);
  EXPECT_EQ(pp->IsPageDirty(), S_OK) << "a colour change counts as a change";
  EXPECT_EQ(map->m_options.ColFont, RGB(0, 0, 0)) << "nothing before Apply";
  HDC dc = ::GetDC(page->m_hWnd);
  // Asks the page for a field's brush the way a static control does before it paints; the
  // message's result is the brush handle.
  const auto fieldBrush = [&](int id) {
    return reinterpret_cast<HBRUSH>(::SendMessageA(page->m_hWnd, WM_CTLCOLORSTATIC,
                                                   reinterpret_cast<WPARAM>(dc),
                                                   reinterpret_cast<LPARAM>(Item(id))));
  };
  EXPECT_EQ(fieldBrush(Page::kIdcTextColour), page->GetFontBrush());
  EXPECT_EQ(fieldBrush(Page::kIdcBackColour), page->GetBackBrush());
  // Reads the colour back out of the brush, proving that the field already shows the new colour
  // although the map's options still hold the old one.
  LOGBRUSH lb{};
  ::GetObjectA(page->GetFontBrush(), sizeof lb, &lb);
  EXPECT_EQ(lb.lbColor, RGB(0, 128, 255));
  ::ReleaseDC(page->m_hWnd, dc);
  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcFontSize, "3");
  ::CheckRadioButton(page->m_hWnd, Page::kIdcTextStyle1, Page::kIdcTextStyle0, Page::kIdcTextStyle2);
  // From here the log holds only what Apply causes.
  Control()->log.clear();
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(map->m_options.ColFont, RGB(0, 128, 255));
  EXPECT_EQ(map->m_options.FontSize, 3);
  EXPECT_EQ(map->m_options.TextStyle, 2);
  // The symbols came back with the new options.
  EXPECT_EQ(Control()->Calls("0x2B"), std::vector<std::string>{"0x2B(3)"});
  // The colour travels as a plain COLORREF number: RGB(0, 128, 255) is 128 * 256 + 255 * 65536 =
  // 16744448, so the entry reads "0x53(1,21,16744448)".
  EXPECT_EQ(Control()->Calls("0x53").front(), "0x53(1,21," + std::to_string(RGB(0, 128, 255)) + ")");
  // Help goes to the map with the page's id, also through F1.
  EXPECT_EQ(pp->Help(nullptr), S_OK);
  ::SendMessageA(page->m_hWnd, WM_HELP, 0, 0);
  // Two equal entries, one from the Help call and one from WM_HELP.
  const std::vector<FakeMapWndOwner::HelpCall> help{{8162, HELP_CONTEXT}, {8162, HELP_CONTEXT}};
  EXPECT_EQ(owner.helpCalls, help);
}

TEST_F(MappleXPageTest, WideningStretchesTheFieldsAndLeavesTheRadioButtons) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  const int widened[] = {Page::kIdcStyleLabel, Page::kIdcStyles, Page::kIdcLabelGroup,
                         Page::kIdcFontSize, Page::kIdcTextColour, Page::kIdcBackColour};
  const int fixed[] = {Page::kIdcTextStyle1, Page::kIdcTextStyle2, Page::kIdcTextStyle0};
  // One list for both groups, the six widened controls at 0 to 5 and the three fixed ones at 6 to
  // 8. The index i runs on through both loops, so they must keep this order.
  std::vector<RECT> before;
  for (int id : widened) before.push_back(ChildRect(page->m_hWnd, id));
  for (int id : fixed) before.push_back(ChildRect(page->m_hWnd, id));
  RECT larger{0, 0, kPageW + 100, kPageH + 40};
  ASSERT_EQ(pp->Move(&larger), S_OK);
  size_t i = 0;
  for (int id : widened) {
    const RECT after = ChildRect(page->m_hWnd, id);
    EXPECT_EQ(after.left, before[i].left) << id;
    EXPECT_EQ(after.top, before[i].top) << id;
    // The left edge stays put, so the right edge takes the whole 100 of extra width.
    EXPECT_EQ(after.right - before[i].right, 100) << id;
    // Only the group box also takes the 40 of extra height.
    EXPECT_EQ(after.bottom - before[i].bottom, id == Page::kIdcLabelGroup ? 40 : 0) << id;
    ++i;
  }
  for (int id : fixed) {
    const RECT after = ChildRect(page->m_hWnd, id);
    EXPECT_TRUE(::EqualRect(&after, &before[i])) << id;
    ++i;
  }
}

TEST_F(MappleXPageTest, PagesWithoutALiveMapWindowReachForNone) {
  // Made by the class factory: no map window at all.
  PageTesting::ExpectFactoryPageStandsAlone(Page::kClsid, L"MappleX Options", &site, pageParent.hwnd,
                                            RECT{0, 0, kPageW, kPageH});

  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  ::DestroyWindow(map->GetSafeHwnd());
  // The control can still be inspected after its map window is gone, because the fake class keeps
  // a reference until TearDown. Clearing the log here leaves out whatever the destruction itself
  // called.
  Control()->log.clear();
  Pick(2);
  page->OnCancel();
  // Without a map Apply still succeeds, while Help answers S_FALSE and no help call reaches the
  // owner.
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(pp->Help(nullptr), S_FALSE);
  EXPECT_TRUE(Control()->log.empty());
  EXPECT_TRUE(owner.helpCalls.empty());
}

TEST(MappleXPageResourceTest, Template8162HasTheSameControlsInEveryLanguage) {
  PageTesting::HiddenParent parent;
  // Registers the extended combo box class; a dialog template that names an unregistered window
  // class cannot be created.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&init);
  for (const char* name : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(name);
    HMODULE library = ::LoadLibraryA(name);
    ASSERT_NE(library, nullptr);
    wchar_t text[128] = {};
    // LoadStringW returns the number of characters copied, so 0 means the library lacks that
    // string.
    for (UINT id : {8217u, 8167u}) EXPECT_GT(::LoadStringW(library, id, text, 128), 0) << id;
    EXPECT_EQ(PageTesting::TemplateControlIds(library, Page::kIddPage, parent.hwnd),
              (std::vector<int>{8171, 8172, 8173, 8174, 8175, 8176, 8177, 10016, 10028}));
    // The colour fields must report clicks.
    for (const auto& control : PageTesting::TemplateControls(library, Page::kIddPage, parent.hwnd)) {
      // A static control sends STN_CLICKED only if it has SS_NOTIFY. The Click helper sends the
      // command straight to the page and would not notice the style missing, so it is checked in
      // the template.
      if (control.id == 8173 || control.id == 8174) {
        EXPECT_NE(control.style & SS_NOTIFY, 0) << control.id;
      }
    }
    ::FreeLibrary(library);
  }
}

}  // namespace
TEST_F(MappleXPageTest, HasOptionPageAlways) {
  VMapWndMappleX* map = Create();
  ASSERT_NE(map, nullptr);
  // The answer must be the same whether or not the caller is measuring.
  for (bool measuring : {false, true}) EXPECT_TRUE(map->HasOptionPage(measuring)) << measuring;
}

}  // namespace MappleXTesting
