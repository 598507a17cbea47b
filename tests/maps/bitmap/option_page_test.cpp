// Tests of the bitmap map's option page over a real bitmap map window with
// pictures in a temp folder: Apply and the picture reload, the read-only
// picture mode, the browse and colour choices (through their seams, no
// system dialog opens), help, the anchor layout, the page made by its class
// factory, and template 8211 in every language library.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "../../framework/property_page_testing.h"
#include "maps/bitmap/OptionDlgTeleAtlas.h"
#include "maps/locations/DialogDriver.h"
#include "platform/ole/ObjectFactory.h"
#include "tele_atlas_fixture.h"

namespace {

using PageTesting::ChildRect;
using Page = VOptionDlgTeleAtlas;

// Runs the option page the way a property frame would: Open gives it a site and activates it in a
// hidden parent, the tests change its controls by messages and call Apply, and TearDown takes it
// down in reverse order. Choices stay in the page until Apply passes them to the map window, where
// the tests read colour, path and picture. The file and colour choosers are replaced by functions,
// so no dialog has to be answered. Two tests cover a page with no map window behind it, and one
// inspects the dialog template without any page code.
constexpr int kPageW = 420;
constexpr int kPageH = 220;

// The page's class as the module registers it.
COleObjectFactory g_pageFactory(Page::kClsid, &Page::CreateObject, FALSE, "GPS.VOptionDlgTeleAtlas.1");

// The structure starts zeroed, so a handle that cannot be read yields black instead of a random
// colour.
COLORREF BrushColour(HBRUSH brush) {
  LOGBRUSH lb{};
  ::GetObjectA(brush, sizeof lb, &lb);
  return lb.lbColor;
}

class OptionPageTest : public TeleAtlasTesting::TeleAtlasTest {
 protected:
  // The base comes first, since it makes the folder and the parent window used here. The second
  // picture has no calibration file of its own.
  void SetUp() override {
    TeleAtlasTest::SetUp();
    ASSERT_TRUE(language.Ok());
    ASSERT_TRUE(folder.Write("other.bmp", TestSupport::BmpBytes(50, 40, RGB(0x80, 0x80, 0x80))));
    other = folder.path() + "other.bmp";
    map = Create(picture.c_str());
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->GetBitmap(), nullptr);
  }
  // A null pp means that the test has closed its page itself or has not opened one. Otherwise the
  // page is deactivated, then gives up the site, and the last Release must return 0, which shows
  // that nothing else still holds it. This happens before the base destroys the map's parent
  // window.
  void TearDown() override {
    if (pp != nullptr) {
      EXPECT_EQ(pp->Deactivate(), S_OK);
      EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
      EXPECT_EQ(pp->Release(), 0u);
    }
    TeleAtlasTest::TearDown();
  }
  // Frames the page as a host would: site, then activation.
  void Open(Page* created) {
    ASSERT_NE(created, nullptr);
    page = created;
    // No extra reference is to be given back for this pointer: the single Release at the end
    // brings the count to 0.
    pp = static_cast<IPropertyPage*>(page->GetInterface(&IID_IPropertyPage));
    ASSERT_NE(pp, nullptr);
    ASSERT_EQ(pp->SetPageSite(&site), S_OK);
    RECT rc{0, 0, kPageW, kPageH};
    ASSERT_EQ(pp->Activate(pageParent.hwnd, &rc, TRUE), S_OK);
  }
  HWND Item(int id) const { return ::GetDlgItem(page->m_hWnd, id); }
  void Click(int id) {
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Item(id)));
  }
  std::string PathText() const { return TestSupport::DialogDriver::Text(page->m_hWnd, Page::kIdcPath); }
  // A reload resets the picture's zoom to the map's factor (1.0).
  void MarkPicture() { map->GetBitmap()->m_dZoom = 2.5; }
  // MarkPicture sets 2.5, a zoom that a fresh picture does not have here, so any other value means
  // a new picture was loaded. The exact comparison is fine because 2.5 has an exact binary form.
  bool Reloaded() const { return map->GetBitmap() != nullptr && map->GetBitmap()->m_dZoom != 2.5; }
  // The colour is captured by value because the page keeps the function after this method has
  // returned.
  void ChooseColour(COLORREF colour) {
    page->SetColourChooser([colour](HWND, COLORREF& c) {
      c = colour;
      return TRUE;
    });
    Click(Page::kIdcColour);
  }

  TestSupport::LanguageLibrary language;
  PageTesting::HiddenParent pageParent;
  PageTesting::FakePageSite site;
  std::string other;
  VMapWndTeleAtlas* map = nullptr;
  Page* page = nullptr;
  IPropertyPage* pp = nullptr;
};

TEST_F(OptionPageTest, ApplyTakesColourAndReloadsOnlyForAnotherPath) {
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  EXPECT_EQ(PathText(), picture);
  EXPECT_EQ(pp->IsPageDirty(), S_FALSE);
  std::string upper = picture;
  std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
  // The order matters, as each case starts with the picture the one before left behind: going back
  // to map.bmp reloads only because other.bmp was loaded in between. In the first case the new
  // spelling is taken over although the picture stays.
  const struct {
    std::string path;
    COLORREF colour;
    bool reload;
    const char* vendor;
  } cases[] = {
      {upper, RGB(1, 2, 3), false, "MAP.BMP"},  // same file, other letter case
      {other, RGB(4, 5, 6), true, "other.bmp"},
      {picture, RGB(7, 8, 9), true, "map.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    MarkPicture();
    ChooseColour(c.colour);
    ::SetDlgItemTextA(page->m_hWnd, Page::kIdcPath, c.path.c_str());
    EXPECT_EQ(pp->IsPageDirty(), S_OK);
    // Nothing reaches the map before Apply.
    EXPECT_NE(map->m_crBackground, c.colour);
    EXPECT_EQ(pp->Apply(), S_OK);
    EXPECT_EQ(pp->IsPageDirty(), S_FALSE);
    EXPECT_EQ(map->m_crBackground, c.colour);
    EXPECT_EQ(Reloaded(), c.reload);
    EXPECT_STREQ(map->GetVendor(), c.vendor);
  }
}

TEST_F(OptionPageTest, ReadOnlyPictureDisablesPathAndBrowseButNotTheColour) {
  const struct {
    bool readOnly;
  } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readOnly);
    // The owner is not the second host application: CreateOptionPage gives
    // a page whose picture can be changed.
    Open(c.readOnly ? new Page(map, false, true) : static_cast<Page*>(map->CreateOptionPage(false)));
    // Counts the calls, because an unchanged path alone would not show whether the chooser had
    // run.
    int browsed = 0;
    page->SetFileChooser([&](HWND, CString& path) {
      ++browsed;
      path = other.c_str();
      return TRUE;
    });
    EXPECT_EQ(::IsWindowEnabled(Item(Page::kIdcPath)) != FALSE, !c.readOnly);
    EXPECT_EQ(::IsWindowEnabled(Item(Page::kIdcBrowse)) != FALSE, !c.readOnly);
    EXPECT_TRUE(::IsWindowEnabled(Item(Page::kIdcColour)));
    MarkPicture();
    // The command is sent straight to the page, so it arrives even when the button is disabled.
    // The page itself has to ignore it in read-only mode.
    Click(Page::kIdcBrowse);
    EXPECT_EQ(browsed, c.readOnly ? 0 : 1);
    // Checked again after the click, since handling the browse command must not change which
    // controls are enabled.
    EXPECT_EQ(::IsWindowEnabled(Item(Page::kIdcPath)) != FALSE, !c.readOnly);
    EXPECT_EQ(::IsWindowEnabled(Item(Page::kIdcBrowse)) != FALSE, !c.readOnly);
    EXPECT_EQ(PathText(), c.readOnly ? picture : other);
    ChooseColour(RGB(10, 20, 30));
    EXPECT_EQ(pp->Apply(), S_OK);
    EXPECT_EQ(map->m_crBackground, RGB(10, 20, 30));
    EXPECT_EQ(Reloaded(), !c.readOnly);
    EXPECT_STREQ(map->GetVendor(), c.readOnly ? "map.bmp" : "other.bmp");
    EXPECT_EQ(pp->Deactivate(), S_OK);
    EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
    EXPECT_EQ(pp->Release(), 0u);
    // Keeps TearDown from closing this page a second time; in the next round Open sets the pointer
    // anew.
    pp = nullptr;
    // Puts a different colour back, so that the check after Apply in the next round cannot pass on
    // the colour of this one.
    map->m_crBackground = RGB(255, 255, 191);
  }
}

TEST_F(OptionPageTest, ChosenColourPaintsTheFieldAndMakesThePageDirty) {
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  HDC dc = ::GetDC(page->m_hWnd);
  // Asks the page as a static control does before it paints itself; the brush returned is the one
  // that fills the control's background.
  auto fieldBrush = [&](int id) {
    return reinterpret_cast<HBRUSH>(::SendMessageA(page->m_hWnd, WM_CTLCOLORSTATIC,
                                                   reinterpret_cast<WPARAM>(dc),
                                                   reinterpret_cast<LPARAM>(Item(id))));
  };
  EXPECT_EQ(fieldBrush(Page::kIdcColour), page->GetColourBrush());
  EXPECT_EQ(BrushColour(page->GetColourBrush()), map->m_crBackground);
  // The group box sends the same message, so the page has to tell the two apart by control and not
  // colour both.
  EXPECT_NE(fieldBrush(Page::kIdcGroupColour), page->GetColourBrush());
  // A cancelled colour dialog changes nothing.
  page->SetColourChooser([](HWND, COLORREF&) { return FALSE; });
  Click(Page::kIdcColour);
  EXPECT_EQ(pp->IsPageDirty(), S_FALSE);
  ChooseColour(RGB(0, 128, 255));
  EXPECT_EQ(BrushColour(page->GetColourBrush()), RGB(0, 128, 255));
  // The brush is fetched again after the choice, since a new colour may come with a new handle;
  // the field must get the current one.
  EXPECT_EQ(fieldBrush(Page::kIdcColour), page->GetColourBrush());
  EXPECT_EQ(pp->IsPageDirty(), S_OK);
  ASSERT_FALSE(site.statusFlags.empty());
  // Tests the single bit, because a status value may carry other flags as well.
  EXPECT_NE(site.statusFlags.back() & PROPPAGESTATUS_DIRTY, 0u);
  ::ReleaseDC(page->m_hWnd, dc);
}

TEST_F(OptionPageTest, HelpGoesToTheMapWithThePageId) {
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  EXPECT_EQ(pp->Help(nullptr), S_OK);
  ::SendMessageA(page->m_hWnd, WM_HELP, 0, 0);
  // One entry comes from the interface's Help and one from the WM_HELP message; both ways must
  // lead to the same request.
  const std::vector<FakeMapWndOwner::HelpCall> expected{{8211, HELP_CONTEXT}, {8211, HELP_CONTEXT}};
  EXPECT_EQ(owner.helpCalls, expected);
}

TEST_F(OptionPageTest, WideningStretchesFieldsAndMovesBrowse) {
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  // The positions in this list tie the three arrays together: before and deltas are read with the
  // same index.
  const int ids[] = {Page::kIdcGroupPicture, Page::kIdcPath, Page::kIdcBrowse,
                     Page::kIdcGroupColour, Page::kIdcColour};
  std::vector<RECT> before;
  for (int id : ids) before.push_back(ChildRect(page->m_hWnd, id));
  // The designed layout was laid out into the activation rectangle.
  RECT client{};
  ::GetClientRect(page->m_hWnd, &client);
  EXPECT_EQ(client.right, kPageW);
  // Index 2 is the browse button. Its right edge lies within 40 pixels of the page's right edge,
  // so the layout already fills the activation width of 420.
  EXPECT_GT(before[2].right, kPageW - 40);

  RECT wider{0, 0, kPageW + 100, kPageH + 30};
  EXPECT_EQ(pp->Move(&wider), S_OK);
  const struct {
    int dl, dt, dr, db;
  } deltas[] = {
      {0, 0, 100, 0},    // 10013
      {0, 0, 100, 0},    // 8150
      {100, 0, 100, 0},  // 8052
      {0, 0, 100, 30},   // 10024
      {0, 0, 100, 0},    // 8097
  };
  // Browse moves by 100 on both sides and so keeps its width, while the fields keep their left
  // edge and grow. Of the extra 30 pixels in height only the colour group takes a share, at its
  // bottom.
  for (size_t i = 0; i < std::size(ids); ++i) {
    const RECT after = ChildRect(page->m_hWnd, ids[i]);
    EXPECT_EQ(after.left - before[i].left, deltas[i].dl) << ids[i];
    EXPECT_EQ(after.top - before[i].top, deltas[i].dt) << ids[i];
    EXPECT_EQ(after.right - before[i].right, deltas[i].dr) << ids[i];
    EXPECT_EQ(after.bottom - before[i].bottom, deltas[i].db) << ids[i];
  }
}

TEST_F(OptionPageTest, FactoryPageAnswersIPropertyPageWithoutAMapWindow) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(AfxDllGetClassObject(Page::kClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  IPropertyPage* created = reinterpret_cast<IPropertyPage*>(0x1);
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&created)),
            S_OK);
  factory->Release();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->SetPageSite(&site), S_OK);
  PROPPAGEINFO info{};
  ASSERT_EQ(created->GetPageInfo(&info), S_OK);
  EXPECT_STREQ(info.pszTitle, L"Bitmap Map Options");
  EXPECT_GT(info.size.cx, 0);
  // GetPageInfo hands its strings over to the caller, who has to free them; CoTaskMemFree accepts
  // null for those that were not filled in.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  RECT rc{0, 0, kPageW, kPageH};
  ASSERT_EQ(created->Activate(pageParent.hwnd, &rc, TRUE), S_OK);
  // Only the interface is at hand here, so the page's window is found as the first child of the
  // parent.
  HWND window = ::GetWindow(pageParent.hwnd, GW_CHILD);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(TestSupport::DialogDriver::Text(window, Page::kIdcPath), "");
  EXPECT_EQ(created->Apply(), S_OK);
  EXPECT_EQ(created->Help(nullptr), S_FALSE);
  // The fixture does have a map and an owner, but this page was not made from them and must not
  // reach them.
  EXPECT_TRUE(owner.helpCalls.empty());
  EXPECT_EQ(created->Deactivate(), S_OK);
  EXPECT_EQ(created->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(created->Release(), 0u);
  // Back at one reference, so the page has released whatever it took on the site.
  EXPECT_EQ(site.refs, 1u);
}

TEST_F(OptionPageTest, PageThatOutlivesItsMapWindowAppliesNowhere) {
  Open(static_cast<Page*>(map->CreateOptionPage(false)));
  ::DestroyWindow(map->GetSafeHwnd());  // the map window deletes itself
  map = nullptr;
  ::SetDlgItemTextA(page->m_hWnd, Page::kIdcPath, other.c_str());
  // The path was changed just before, so Apply has something to pass on and must notice that the
  // map is gone.
  EXPECT_EQ(pp->Apply(), S_OK);
  EXPECT_EQ(pp->Help(nullptr), S_FALSE);
}

TEST(OptionPageResourceTest, Template8211HasTheSameControlsInEveryLanguage) {
  PageTesting::HiddenParent parent;
  for (const char* name : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(name);
    HMODULE library = ::LoadLibraryA(name);
    ASSERT_NE(library, nullptr);
    char caption[128] = {};
    EXPECT_GT(::LoadStringA(library, Page::kIdsCaption, caption, sizeof caption), 0);
    HRSRC res = ::FindResourceA(library, MAKEINTRESOURCEA(Page::kIddPage), RT_DIALOG);
    ASSERT_NE(res, nullptr);
    auto* tpl = static_cast<LPCDLGTEMPLATE>(::LockResource(::LoadResource(library, res)));
    // Created without a dialog procedure, so what is checked below comes from the template alone.
    HWND dlg = ::CreateDialogIndirectParamA(library, tpl, parent.hwnd, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_NE(::GetWindowLongPtrA(dlg, GWL_STYLE) & WS_CHILD, 0);
    std::vector<int> ids;
    for (HWND child = ::GetWindow(dlg, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      const int id = ::GetDlgCtrlID(child);
      // Labels without an id of their own carry -1, or 0xFFFF in 16-bit form, and their number may
      // differ between languages.
      if (id != -1 && id != 0xFFFF) ids.push_back(id);
    }
    // Sorted because only the set of ids has to agree, not the order in which a template lists
    // them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int>{8052, 8097, 8150, 10013, 10024}));
    // The colour field must report clicks.
    EXPECT_NE(::GetWindowLongPtrA(::GetDlgItem(dlg, Page::kIdcColour), GWL_STYLE) & SS_NOTIFY, 0);
    char cls[16] = {};
    ::GetClassNameA(::GetDlgItem(dlg, Page::kIdcPath), cls, sizeof cls);
    EXPECT_STREQ(cls, "Edit");
    ::DestroyWindow(dlg);
    ::FreeLibrary(library);
  }
}

TEST_F(OptionPageTest, HasOptionPageAlsoInTheSecondHost) {
  // All four combinations must offer the page, so neither the host nor the measuring flag may hide
  // it.
  for (bool secondHost : {false, true}) {
    owner.brisenHost = secondHost;
    for (bool measuring : {false, true}) EXPECT_TRUE(map->HasOptionPage(measuring)) << secondHost << measuring;
  }
}

}  // namespace
