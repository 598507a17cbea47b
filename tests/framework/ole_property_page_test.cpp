// Tests of VOlePropertyPage through its IPropertyPage part and a recording
// site: dirty tracking by the notification tables, Apply and the dirty
// state, Help, page information and lifetime; and the template font rules.
#include <windows.h>
#include <prsht.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/DialogTemplateFont.h"
#include "framework/VOlePropertyPage.h"
#include "platform/ole/Module.h"
#include "property_page_testing.h"

namespace {

using PageTesting::DialogTemplateBuilder;
using PageTesting::FakePageSite;

constexpr int kLoneRadio = 99;  // no WS_GROUP before it
constexpr int kEdit = 100;
constexpr int kMultiLine = 101;
constexpr int kCheck = 102;
constexpr int kRadio1 = 103;
constexpr int kRadio3 = 105;
constexpr int kDefault = 110;

// The order of the items matters. kLoneRadio comes first so that no WS_GROUP window precedes it,
// kRadio1 opens a group that holds 104 and kRadio3, and the WS_GROUP on kDefault ends that group.
// kDefault is also the last tab stop, which the Tab test relies on.
DialogTemplateBuilder TestTemplate() {
  DialogTemplateBuilder b(DS_CONTROL | WS_CHILD, 200, 120);
  b.Add(kLoneRadio, L"Button", L"lone", BS_AUTORADIOBUTTON, 120, 5, 40, 10)
      .Add(kEdit, L"Edit", L"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 5, 5, 80, 12)
      .Add(kMultiLine, L"Edit", L"", ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP, 5, 20, 80, 30)
      .Add(kCheck, L"Button", L"check", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 55, 80, 10)
      .Add(kRadio1, L"Button", L"one", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 5, 70, 40, 10)
      .Add(104, L"Button", L"two", BS_AUTORADIOBUTTON, 50, 70, 40, 10)
      .Add(kRadio3, L"Button", L"three", BS_AUTORADIOBUTTON, 95, 70, 40, 10)
      .Add(kDefault, L"Button", L"default", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 5, 90, 50, 14);
  return b;
}

// Ids without resources: the caption does not load, the template comes
// from SetDialogResource.
class TestPage : public VOlePropertyPage {
 public:
  TestPage() : VOlePropertyPage(9991, 9992) { SetDialogResource(TestTemplate().Global()); }
  // Runs in both directions: activation and SetObjects write the members into the controls, Apply
  // reads them back. Because number is an int, DDX_Text refuses text such as "abc", and that is
  // how the Apply test gets a failed exchange.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, kEdit, number);
    DDX_Check(pDX, kCheck, checked);
  }
  // Nonzero makes IPropertyPage::Help answer S_OK, zero makes it S_FALSE.
  BOOL OnHelp() override {
    ++helps;
    return helpAnswer;
  }
  // Nonzero says that the values were stored, so the page turns clean; zero leaves it dirty
  // although Apply still answers S_OK.
  int OnApply() override {
    ++applies;
    return applyAnswer;
  }
  int number = 42;
  int checked = 1;
  int helps = 0;
  BOOL helpAnswer = TRUE;
  int applies = 0;
  int applyAnswer = 1;
};

// Answers the message box of a failed exchange at once, so the test does not wait for a user.
int RecordBox(HWND, const char*, const char*, UINT) { return IDOK; }

// Each test gets a fresh page with a site attached but no window; tests that need the controls
// call Activate first. The reference counts and the module's lock count are checked on the way
// out, so a page that keeps a reference fails its own test.
class OlePropertyPageTest : public testing::Test {
 protected:
  void SetUp() override {
    // Taken before the page exists, so that TearDown can compare with a count that leaves the page
    // out.
    locks = AfxOleGetLockCount();
    page = new TestPage;
    unknown = static_cast<IPropertyPage*>(page->GetInterface(&IID_IPropertyPage));
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(unknown->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp)), S_OK);
    // Gives back the page's first reference. From here pp holds the one that is left, which is why
    // the Release in TearDown must return 0.
    unknown->Release();
    ASSERT_EQ(pp->SetPageSite(&site), S_OK);
    ASSERT_NE(parent.hwnd, nullptr);
  }
  // The window goes first, then the site, then the last reference to the page. Deactivate must
  // also succeed on a page that was never activated, as in the Help test, or was already
  // deactivated, as in the Escape test.
  void TearDown() override {
    EXPECT_EQ(pp->Deactivate(), S_OK);
    EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
    // One is the fixture's own count; the reference taken by SetPageSite must be gone.
    EXPECT_EQ(site.refs, 1u);
    EXPECT_EQ(pp->Release(), 0u);
    EXPECT_EQ(AfxOleGetLockCount(), locks);
  }
  void Activate() {
    RECT rc{0, 0, 400, 240};
    ASSERT_EQ(pp->Activate(parent.hwnd, &rc, TRUE), S_OK);
    ASSERT_NE(page->m_hWnd, nullptr);
  }
  // Sends what a control sends its parent: id in the low word, code in the high word, the
  // control's window in lParam. The control itself is not touched, so a BN_CLICKED sent this way
  // does not change a check mark.
  void Notify(int id, UINT code) {
    ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, code),
                   reinterpret_cast<LPARAM>(::GetDlgItem(page->m_hWnd, id)));
  }

  LONG locks = 0;
  PageTesting::HiddenParent parent;
  FakePageSite site;
  // Not owned: usable while pp holds its reference, gone after the Release in TearDown.
  TestPage* page = nullptr;
  IPropertyPage* unknown = nullptr;
  IPropertyPage* pp = nullptr;
};

TEST_F(OlePropertyPageTest, NotificationsMarkControlsAndReportFlagsByTheTables) {
  Activate();
  // Filling the controls at activation changed the edit, yet the page is clean.
  EXPECT_EQ(::GetDlgItemInt(page->m_hWnd, kEdit, nullptr, TRUE), 42u);
  EXPECT_EQ(pp->IsPageDirty(), S_FALSE);
  EXPECT_TRUE(site.statusFlags.empty());
  EXPECT_EQ(page->GetControlCount(), 8);

  // The steps share one page and build on each other. EN_KILLFOCUS on kEdit reports nothing at
  // first, but asks for validation once EN_CHANGE has marked the control.
  const struct {
    int id;
    UINT code;
    DWORD reported;  // 0: nothing reported
  } steps[] = {
      {kEdit, EN_KILLFOCUS, 0},  // nothing changed yet
      {kEdit, EN_SETFOCUS, 0},
      {kEdit, EN_CHANGE, PROPPAGESTATUS_DIRTY},
      {kEdit, EN_KILLFOCUS, PROPPAGESTATUS_VALIDATE},
      {kMultiLine, EN_KILLFOCUS, 0},  // not dirty itself
      {kCheck, BN_CLICKED, PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE},
      {kRadio3, BN_CLICKED, PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE},
      {kLoneRadio, BN_CLICKED, PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE},
  };
  for (const auto& s : steps) {
    site.statusFlags.clear();
    Notify(s.id, s.code);
    if (s.reported == 0) {
      EXPECT_TRUE(site.statusFlags.empty()) << s.id << "/" << s.code;
    } else {
      // One entry is expected, so a click must report both flags in a single call to the site, not
      // in two.
      EXPECT_EQ(site.statusFlags, std::vector<DWORD>{s.reported}) << s.id << "/" << s.code;
    }
  }
  // The radio group counts as its first button.
  EXPECT_TRUE(page->GetControlStatus(kRadio1));
  // The click on kRadio3 was booked on kRadio1, the nearest WS_GROUP button before it.
  EXPECT_FALSE(page->GetControlStatus(kRadio3));
  // Without any WS_GROUP window before it, a radio button stands for itself.
  EXPECT_TRUE(page->GetControlStatus(kLoneRadio));
  EXPECT_FALSE(page->GetControlStatus(kMultiLine));
  EXPECT_TRUE(page->GetControlStatus(4711));  // no entry counts as dirty
  EXPECT_EQ(pp->IsPageDirty(), S_OK);
}

TEST_F(OlePropertyPageTest, ApplyCleansOnlyWhenStoredAndFailsOnRefusedValues) {
  Activate();
  const struct {
    int answer;
    HRESULT dirtyAfter;
  } cases[] = {{0, S_OK}, {1, S_FALSE}};
  // The refusing answer comes first: the page is still dirty when the second round starts, and the
  // answer 1 then has to clean it. In both rounds the exchange has already put 17 into number.
  for (const auto& c : cases) {
    ::SetDlgItemTextA(page->m_hWnd, kEdit, "17");
    ASSERT_EQ(pp->IsPageDirty(), S_OK);
    page->applyAnswer = c.answer;
    EXPECT_EQ(pp->Apply(), S_OK);
    EXPECT_EQ(page->number, 17);
    EXPECT_EQ(pp->IsPageDirty(), c.dirtyAfter) << c.answer;
    EXPECT_EQ(page->GetControlStatus(kEdit), c.dirtyAfter == S_OK) << c.answer;
  }
  // A value that does not pass the exchange: E_FAIL, OnApply not run, still dirty.
  AFX_MESSAGEBOX_PROC previous = AfxSetMessageBoxProc(&RecordBox);
  ::SetDlgItemTextA(page->m_hWnd, kEdit, "abc");
  // Compared after the failed Apply: an unchanged count shows that OnApply was not reached.
  const int applies = page->applies;
  EXPECT_EQ(pp->Apply(), E_FAIL);
  AfxSetMessageBoxProc(previous);
  EXPECT_EQ(page->applies, applies);
  EXPECT_EQ(pp->IsPageDirty(), S_OK);
}

TEST_F(OlePropertyPageTest, HelpAnswersByThePagesHelp) {
  for (BOOL answer : {TRUE, FALSE}) {
    page->helpAnswer = answer;
    EXPECT_EQ(pp->Help(L"ignored"), answer ? S_OK : S_FALSE);
  }
  EXPECT_EQ(page->helps, 2);
}

TEST_F(OlePropertyPageTest, PageInfoGivesTitleSizeAndEmptyStrings) {
  PROPPAGEINFO info{};
  // Values preset to tell two cases apart: cb must come back untouched, while the 99 in
  // dwHelpContext must be overwritten with 0.
  info.cb = 0x1234;
  info.dwHelpContext = 99;
  ASSERT_EQ(pp->GetPageInfo(&info), S_OK);
  EXPECT_EQ(info.cb, 0x1234u);
  // Neither the caption nor the framework's untitled text is in this module.
  ASSERT_NE(info.pszTitle, nullptr);
  EXPECT_STREQ(info.pszTitle, L"Untitled");
  const std::vector<BYTE> bytes = TestTemplate().Bytes();
  const SIZE expected = DialogTemplateSizeInPixels(bytes.data(), bytes.size());
  // The template is 200 dialog units wide, so a result above 200 shows that the units were
  // converted to pixels.
  EXPECT_GT(expected.cx, 200);
  EXPECT_EQ(info.size.cx, expected.cx);
  EXPECT_EQ(info.size.cy, expected.cy);
  ASSERT_NE(info.pszDocString, nullptr);
  EXPECT_STREQ(info.pszDocString, L"");
  ASSERT_NE(info.pszHelpFile, nullptr);
  EXPECT_EQ(info.dwHelpContext, 0u);
  // The caller owns the returned strings and frees them with the COM task allocator.
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  EXPECT_EQ(pp->GetPageInfo(nullptr), E_POINTER);
  // Activation needs a rectangle; a second site replaces the first.
  EXPECT_EQ(pp->Activate(parent.hwnd, nullptr, TRUE), E_POINTER);
  FakePageSite other;
  EXPECT_EQ(pp->SetPageSite(&other), S_OK);
  EXPECT_EQ(site.refs, 1u);
  EXPECT_EQ(other.refs, 2u);
  // Needed before the test ends: other is a local object and is destroyed before TearDown runs, so
  // the page must let go of it here.
  EXPECT_EQ(pp->SetPageSite(nullptr), S_OK);
  EXPECT_EQ(other.refs, 1u);
}

TEST_F(OlePropertyPageTest, KeysGoToTheSiteFirstAndItsAnswerEndsThem) {
  Activate();
  MSG key{::GetDlgItem(page->m_hWnd, kEdit), WM_KEYDOWN, 'A', 0, 0, {}};
  for (HRESULT answer : {S_OK, S_FALSE}) {
    site.keys.clear();
    site.acceleratorAnswer = answer;
    const HRESULT hr = pp->TranslateAccelerator(&key);
    // The site's S_OK is final; otherwise the dialog's own handling decides.
    if (answer == S_OK) {
      EXPECT_EQ(hr, S_OK);
    }
    // Exactly one entry: the key reaches the site once, whatever the site answers.
    EXPECT_EQ(site.keys, std::vector<UINT>{'A'}) << answer;
  }
  EXPECT_EQ(pp->TranslateAccelerator(nullptr), E_POINTER);
}

TEST_F(OlePropertyPageTest, SetObjectsRefillsTheControlsWithoutMakingThePageDirty) {
  Activate();
  // Changes the member alone; the edit still shows 42 until SetObjects runs the exchange. The
  // change notification caused by that refill must not count as a user's edit.
  page->number = 7;
  EXPECT_EQ(pp->SetObjects(0, nullptr), S_OK);
  EXPECT_EQ(::GetDlgItemInt(page->m_hWnd, kEdit, nullptr, TRUE), 7u);
  EXPECT_EQ(pp->IsPageDirty(), S_FALSE);
  EXPECT_TRUE(site.statusFlags.empty());
}

TEST_F(OlePropertyPageTest, SystemCommandsGoToTheSiteExceptTheKeyboardMenu) {
  Activate();
  // With S_OK the site takes the command, so SC_CLOSE ends there and the message returns 0.
  site.acceleratorAnswer = S_OK;
  EXPECT_EQ(::SendMessageA(page->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
  EXPECT_EQ(site.keys, std::vector<UINT>{SC_CLOSE});
  site.keys.clear();
  ::SendMessageA(page->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_TRUE(site.keys.empty());
}

TEST_F(OlePropertyPageTest, EscapeInAMultiLineEditPressesTheFramesCancel) {
  // The frame: a dialog holding the page's parent window.
  DialogTemplateBuilder frameTemplate(WS_POPUP, 300, 200);
  // The frame has no dialog procedure; the posted button press is read straight from the message
  // queue below.
  HWND frame = ::CreateDialogIndirectParamA(
      nullptr, reinterpret_cast<LPCDLGTEMPLATE>(frameTemplate.Bytes().data()), nullptr, nullptr, 0);
  ASSERT_NE(frame, nullptr);
  HWND holder = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 300, 200, frame, nullptr,
                                  nullptr, nullptr);
  RECT rc{0, 0, 300, 200};
  ASSERT_EQ(pp->Activate(holder, &rc, TRUE), S_OK);
  const struct {
    int id;
    bool pressed;
  } cases[] = {{kMultiLine, true}, {kEdit, false}};
  for (const auto& c : cases) {
    MSG escape{::GetDlgItem(page->m_hWnd, c.id), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    pp->TranslateAccelerator(&escape);
    MSG posted{};
    // PM_REMOVE takes the message out, so the press from the multi-line edit cannot be found again
    // in the kEdit round.
    const BOOL found = ::PeekMessageA(&posted, frame, PSM_PRESSBUTTON, PSM_PRESSBUTTON, PM_REMOVE);
    EXPECT_EQ(found != FALSE, c.pressed) << c.id;
    if (found) {
      EXPECT_EQ(posted.wParam, static_cast<WPARAM>(PSBTN_CANCEL));
    }
  }
  // The page's window lies inside the frame, so it is taken down before the frame is destroyed.
  EXPECT_EQ(pp->Deactivate(), S_OK);
  ::DestroyWindow(frame);
}

TEST_F(OlePropertyPageTest, TabOnTheLastTabStopGoesToTheDefaultButtonThenTheSite) {
  Activate();
  ::SendMessageA(page->m_hWnd, DM_SETDEFID, kCheck, 0);
  HWND last = ::GetDlgItem(page->m_hWnd, kDefault);
  ::SetFocus(last);
  ASSERT_EQ(::GetFocus(), last);
  site.acceleratorAnswer = S_OK;
  MSG tab{last, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  EXPECT_EQ(pp->TranslateAccelerator(&tab), S_OK);
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(page->m_hWnd, kCheck));
  EXPECT_EQ(site.keys, std::vector<UINT>{VK_TAB});
}

// A template without a font needs the sheet font in either mode. One with a font needs it only
// when dbcs is set and the face is one of the old system names, compared with case: "MS Sans
// Serif" matches, "ms sans serif" does not.
TEST(DialogTemplateFontTest, PropertySheetFontRule) {
  const struct {
    bool present;
    const wchar_t* face;
    bool dbcs;
    bool expected;
  } cases[] = {
      {false, L"", false, true},           {false, L"", true, true},
      {true, L"MS Sans Serif", true, true}, {true, L"ms sans serif", true, false},
      {true, L"MS Shell Dlg", true, true}, {true, L"MS Shell Dlg", false, false},
      {true, L"Helv", true, true},         {true, L"Tahoma", true, false},
  };
  for (const auto& c : cases) {
    VDialogTemplateFont font;
    font.present = c.present;
    font.face = c.face;
    EXPECT_EQ(NeedsPropertySheetFont(font, c.dbcs), c.expected)
        << c.present << " " << std::wstring(c.face).size() << " " << c.dbcs;
  }
}

TEST(DialogTemplateFontTest, ReplacingTheFontKeepsTheItems) {
  PageTesting::HiddenParent parent;
  // The cast gives both list elements one type, which the braced list needs. The two faces make
  // the old font data differ in length from the new, so the items behind it move and must start on
  // a DWORD boundary again.
  for (const wchar_t* original : {static_cast<const wchar_t*>(nullptr), L"A rather long face name"}) {
    DialogTemplateBuilder b(DS_CONTROL | WS_CHILD, 100, 50, original, 10);
    b.Add(7, L"Edit", L"x", WS_BORDER, 1, 1, 50, 12).Add(8, L"Button", L"yz", 0, 1, 20, 50, 12);
    const std::vector<BYTE>& in = b.Bytes();
    const std::vector<BYTE> out = ReplaceDialogTemplateFont(in.data(), in.size(), L"Tahoma", 9);
    VDialogTemplateInfo info;
    ASSERT_TRUE(ParseDialogTemplate(out.data(), out.size(), &info));
    EXPECT_TRUE(info.extended);
    EXPECT_NE(info.style & DS_SETFONT, 0u);
    EXPECT_TRUE(info.font.present);
    EXPECT_EQ(info.font.face, L"Tahoma");
    EXPECT_EQ(info.font.pointSize, 9);
    EXPECT_EQ(info.cx, 100);
    // Lets Windows itself read the result. Finding "yz" in the second item shows that the first
    // item's data was also walked correctly.
    HWND dlg = ::CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(out.data()),
                                            parent.hwnd, nullptr, 0);
    ASSERT_NE(dlg, nullptr);
    char text[8] = {};
    ::GetDlgItemTextA(dlg, 8, text, sizeof text);
    EXPECT_STREQ(text, "yz");
    EXPECT_NE(::GetDlgItem(dlg, 7), nullptr);
    ::DestroyWindow(dlg);
  }
  // A single byte is too short for a template header; the answer is an empty vector.
  EXPECT_TRUE(ReplaceDialogTemplateFont("\x01", 1, L"Tahoma", 9).empty());
}

}  // namespace
