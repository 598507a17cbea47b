// Visual styles through a library of our own behind the loader seam: when
// the library counts as loaded, which states the item painter draws and in
// which colours (system colours without a theme), the theme that defines the
// selected item only for its class, the class list that is too long; and the
// tooltip's look with and without the library. One smoke test against the
// system's own library.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "info/GpsInfoObject.h"
#include "platform/ole/View.h"
#include "tests/info/fake_info_owner.h"
#include "tests/ui/canvas.h"
#include "ui/CustomMFCToolTipCtrl.h"
#include "ui/UXTheme.h"

namespace {

using Ui::Theme::VUXTheme;
using UiTest::Canvas;

// --- The library of our own ---
struct FakeLibrary {
  DWORD version = 10;
  bool loadable = true;
  BOOL active = TRUE;
  std::vector<std::string> missing;
  // PO_STATE is the origin with which the painter keeps its theme; the other origins tested make
  // it close the theme again.
  PROPERTYORIGIN origin = PO_STATE;
  HRESULT textColourResult = S_OK;
  COLORREF textColour = RGB(1, 2, 3);
  int loads = 0;
  int releases = 0;
  int opens = 0;
  int closes = 0;
  std::wstring openedClass;
  std::vector<int> drawnStates;
  int explorerCalls = 0;
};
// The fakes are plain function pointers without a context argument, so their settings and counters
// have to be global. A test that changes them midway must also make VUXTheme look again, because
// it remembers its last decision.
FakeLibrary g_lib;
// Only has to be non-null: the fakes ignore the handle and never dereference it.
const HTHEME kTheme = reinterpret_cast<HTHEME>(0x7E3E);
// The string copy's answer when it had to cut (STRSAFE_E_INSUFFICIENT_BUFFER).
constexpr HRESULT kCopyCut = static_cast<HRESULT>(0x8007007AL);

HTHEME WINAPI FakeOpen(HWND, LPCWSTR classList) {
  ++g_lib.opens;
  g_lib.openedClass = classList;
  return kTheme;
}
HRESULT WINAPI FakeClose(HTHEME) {
  ++g_lib.closes;
  return S_OK;
}
// Records only the state, in call order; the part number is ignored, so a wrong part would not be
// noticed here.
HRESULT WINAPI FakeDraw(HTHEME, HDC, int, int state, const RECT*, const RECT*) {
  g_lib.drawnStates.push_back(state);
  return S_OK;
}
HRESULT WINAPI FakeColour(HTHEME, int, int, int, COLORREF* colour) {
  // The colour is written on success only, so after a failure the caller has nothing but its own
  // value to go on.
  if (SUCCEEDED(g_lib.textColourResult)) *colour = g_lib.textColour;
  return g_lib.textColourResult;
}
BOOL WINAPI FakeActive() { return g_lib.active; }
HRESULT WINAPI FakeSetWindowTheme(HWND, LPCWSTR, LPCWSTR) {
  ++g_lib.explorerCalls;
  return S_OK;
}
HRESULT WINAPI FakeOrigin(HTHEME, int, int, int, PROPERTYORIGIN* origin) {
  *origin = g_lib.origin;
  return S_OK;
}
// Resolved for each entry that has no fake. The entry then counts as present, but calling it fails
// the test.
void WINAPI NeverCalled() { ADD_FAILURE() << "an entry point the painter does not use was called"; }

template <class F>
FARPROC Proc(F f) {
  // The signature is lost here; a caller has to cast back to the exact type, calling convention
  // included, before the call.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

FARPROC FakeResolve(HMODULE, const char* name) {
  // The missing names are checked first, so an entry can be withheld even when it has a fake in
  // the map below.
  for (const std::string& m : g_lib.missing)
    if (m == name) return nullptr;
  const std::map<std::string, FARPROC> used = {
      {"OpenThemeData", Proc(&FakeOpen)},
      {"CloseThemeData", Proc(&FakeClose)},
      {"DrawThemeBackground", Proc(&FakeDraw)},
      {"GetThemeColor", Proc(&FakeColour)},
      {"IsThemeActive", Proc(&FakeActive)},
      {"SetWindowTheme", Proc(&FakeSetWindowTheme)},
      {"GetThemePropertyOrigin", Proc(&FakeOrigin)},
  };
  const auto it = used.find(name);
  // Unknown names resolve too; otherwise the library would count as incomplete and no test would
  // get a theme.
  return it != used.end() ? it->second : Proc(&NeverCalled);
}

const VUXTheme::Loader kFakeLoader = {
    [] {
      ++g_lib.loads;
      return g_lib.loadable ? reinterpret_cast<HMODULE>(0x5000) : nullptr;
    },
    &FakeResolve, [](HMODULE) { ++g_lib.releases; }, [] { return g_lib.version; }};

class ThemeTest : public testing::Test {
 protected:
  void SetUp() override {
    // The state is reset before the loader is installed, so each test starts with zero counters
    // and a complete, active library.
    g_lib = FakeLibrary();
    VUXTheme::SetLoaderForTesting(&kFakeLoader);
  }
  // Puts the default loader back, so that later tests outside this fixture do not run on the
  // fakes.
  void TearDown() override { VUXTheme::SetLoaderForTesting(nullptr); }
};

// ---------------------------------------------------------------------------
struct LoadCase {
  const char* what;
  DWORD version;
  BOOL active;
  std::vector<std::string> missing;
  bool loaded;
  bool explorer;
};

TEST_F(ThemeTest, TheLibraryCountsAsLoadedOnlyComplete_AndWithAnActiveTheme) {
  const LoadCase cases[] = {
      {"complete and active", 10, TRUE, {}, true, true},
      {"classic look", 10, FALSE, {}, false, false},
      {"a required entry missing", 10, TRUE, {"DrawThemeEdge"}, false, false},
      {"IsThemeActive missing", 10, TRUE, {"IsThemeActive"}, false, false},
      {"SetWindowTheme missing", 10, TRUE, {"SetWindowTheme"}, true, false},
      {"GetThemePropertyOrigin missing", 10, TRUE, {"GetThemePropertyOrigin"}, true, true},
      {"an old system", 4, TRUE, {}, false, false},
  };
  for (const LoadCase& c : cases) {
    g_lib = FakeLibrary();
    g_lib.version = c.version;
    g_lib.active = c.active;
    g_lib.missing = c.missing;
    // Installing the loader again makes each case decide afresh; otherwise the answer of the case
    // before would be remembered and the load count would stay 0.
    VUXTheme::SetLoaderForTesting(&kFakeLoader);
    VUXTheme* theme = VUXTheme::GetUXThemePtr();
    EXPECT_EQ(theme != nullptr, c.loaded) << c.what;
    EXPECT_EQ(ApplyExplorerTheme(nullptr), c.explorer) << c.what;
    // A refused library is given back; an old system is not even asked.
    EXPECT_EQ(g_lib.loads, c.version < 5 ? 0 : 1) << c.what;
    // The classic look is loaded, found inactive and released: 1 load, 1 release. Version 4 stops
    // before loading: 0 and 0. An accepted library stays loaded: 1 and 0.
    EXPECT_EQ(g_lib.releases, c.loaded || c.version < 5 ? 0 : 1) << c.what;
    if (theme) {
      EXPECT_EQ(theme->IsThemeActive, &FakeActive) << c.what;
    }
  }
}

TEST_F(ThemeTest, ARefusalIsNotRetriedUntilTheThemeChanges) {
  g_lib.active = FALSE;
  EXPECT_EQ(VUXTheme::GetUXThemePtr(), nullptr);
  // The second call answers from the remembered refusal, which is why the load count below is
  // still 1.
  EXPECT_EQ(VUXTheme::GetUXThemePtr(), nullptr);
  EXPECT_EQ(g_lib.loads, 1);
  g_lib.active = TRUE;
  // Setting the active flag alone would go unseen; this call drops the remembered refusal, and the
  // next query loads a second time.
  VUXTheme::OnThemeChanged();
  EXPECT_NE(VUXTheme::GetUXThemePtr(), nullptr);
  EXPECT_EQ(g_lib.loads, 2);
}

// ---------------------------------------------------------------------------
struct ColourCase {
  const char* what;
  bool selected, disabled;
  // Bits as the cases here and in the themed test use them: 1 hover, 2 hatched, 4 never themed, 8
  // focused, 16 keep the selection although disabled.
  UINT flags;
  int background, text;  // COLOR_ indexes
  bool hatched;
};

TEST_F(ThemeTest, WithoutAThemeItemsTakeSystemColours) {
  g_lib.active = FALSE;  // the classic look: no library
  const ColourCase cases[] = {
      {"selected, focused", true, false, 8, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, false},
      {"selected, not focused", true, false, 0, COLOR_BTNFACE, COLOR_WINDOWTEXT, false},
      {"not selected", false, false, 0, COLOR_WINDOW, COLOR_WINDOWTEXT, false},
      {"disabled drops the selection", true, true, 8, COLOR_WINDOW, COLOR_GRAYTEXT, false},
      {"disabled keeps it with flag 16", true, true, 8 | 16, COLOR_HIGHLIGHT, COLOR_GRAYTEXT, false},
      {"hatched selection", true, false, 8 | 2, COLOR_HIGHLIGHT, COLOR_WINDOWTEXT, true},
  };
  for (const ColourCase& c : cases) {
    // The starting colour differs from the expected system colours, so a pixel that was not
    // painted can be told from a filled one.
    Canvas canvas(40, 20, RGB(1, 1, 1));
    VThemedItemPainter painter(nullptr, canvas.Dc(), 1, false);
    ASSERT_FALSE(painter.HasTheme());
    const RECT rect = {0, 0, 40, 20};
    EXPECT_EQ(painter.DrawItemBackground(c.selected, c.disabled, false, rect, c.flags), S_OK);
    EXPECT_EQ(GetBkColor(canvas.Dc()), GetSysColor(c.background)) << c.what;
    EXPECT_EQ(GetTextColor(canvas.Dc()), GetSysColor(c.text)) << c.what;
    EXPECT_EQ(GetBkMode(canvas.Dc()), TRANSPARENT) << c.what;
    // Solid, or a hatch of lines in the colour with gaps between them.
    int inColour = 0;
    // Counts one row across the canvas: a solid fill gives 40 of 40 pixels, a hatch at least 1 but
    // fewer than 40.
    for (int x = 0; x < 40; ++x) inColour += canvas.At(x, 10) == GetSysColor(c.background) ? 1 : 0;
    EXPECT_GT(inColour, 0) << c.what;
    EXPECT_EQ(inColour < 40, c.hatched) << c.what;
  }
  // Greyed: only the text colour changes; nothing is filled.
  Canvas canvas(40, 20, RGB(1, 1, 1));
  VThemedItemPainter painter(nullptr, canvas.Dc(), 1, false);
  // A marker colour set beforehand: finding it unchanged below shows that the greyed path leaves
  // the background colour alone.
  SetBkColor(canvas.Dc(), RGB(9, 9, 9));
  EXPECT_EQ(painter.DrawItemBackground(true, false, true, RECT{0, 0, 40, 20}, 8), S_OK);
  EXPECT_EQ(GetTextColor(canvas.Dc()), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(GetBkColor(canvas.Dc()), RGB(9, 9, 9));
  EXPECT_EQ(canvas.At(20, 10), RGB(1, 1, 1));
  // Without a DC nothing can be painted.
  VThemedItemPainter noDC(nullptr, nullptr, 1, false);
  EXPECT_EQ(noDC.DrawItemBackground(true, false, false, RECT{0, 0, 4, 4}, 0), E_HANDLE);
}

struct StateCase {
  const char* what;
  bool selected, disabled;
  UINT flags;
  // The states passed to DrawThemeBackground, in order; an empty list means that the theme's
  // drawing was not called at all.
  std::vector<int> drawn;
};

TEST_F(ThemeTest, ThemedItemsDrawTheStateOfTheirSelectionFocusAndHover) {
  // For a selected item hover gives 6, even with focus; otherwise focus gives 3 and no focus 5.
  // Hover without a selection gives 2. A hatched selection draws the same state as a plain one.
  const StateCase cases[] = {
      {"selected, hot", true, false, 1 | 8, {6}},
      {"selected, focused", true, false, 8, {3}},
      {"selected, not focused", true, false, 0, {5}},
      {"hot", false, false, 1, {2}},
      {"normal: only the window colour", false, false, 0, {}},
      {"disabled: only the window colour", false, true, 0, {}},
      {"hatched selection", true, false, 2 | 8, {3}},
      {"never themed", true, false, 4 | 8, {}},
  };
  for (const StateCase& c : cases) {
    // The recorder lives as long as the test, so the states of the previous case have to go first.
    g_lib.drawnStates.clear();
    Canvas canvas(40, 20, RGB(1, 1, 1));
    VThemedItemPainter painter(nullptr, canvas.Dc(), 1, false);
    ASSERT_TRUE(painter.HasTheme());
    EXPECT_EQ(g_lib.openedClass, L"ListView");
    painter.DrawItemBackground(c.selected, c.disabled, false, RECT{0, 0, 40, 20}, c.flags);
    EXPECT_EQ(g_lib.drawnStates, c.drawn) << c.what;
    // The theme's text colour, except where the theme is not used.
    const COLORREF text = GetTextColor(canvas.Dc());
    // With flag 4 the theme is open but passed over: the selected, focused item gets the system's
    // highlight text colour, not the theme's.
    if (c.flags & 4) EXPECT_EQ(text, GetSysColor(COLOR_HIGHLIGHTTEXT)) << c.what;
    else EXPECT_EQ(text, RGB(1, 2, 3)) << c.what;
  }
  // A theme without a text colour leaves the system's and says so.
  g_lib.textColourResult = E_FAIL;
  Canvas canvas(40, 20, RGB(1, 1, 1));
  VThemedItemPainter painter(nullptr, canvas.Dc(), 0, false);
  EXPECT_EQ(g_lib.openedClass, L"TreeView");
  // The theme's failure is handed on as the result, although the item has been given usable system
  // colours.
  EXPECT_EQ(painter.DrawItemBackground(true, false, false, RECT{0, 0, 40, 20}, 8), E_FAIL);
  EXPECT_EQ(GetTextColor(canvas.Dc()), GetSysColor(COLOR_HIGHLIGHTTEXT));
}

TEST_F(ThemeTest, AThemeThatDefinesTheSelectionOnlyForTheClassIsClosed) {
  for (PROPERTYORIGIN origin : {PO_CLASS, PO_GLOBAL, PO_NOTFOUND}) {
    g_lib.origin = origin;
    g_lib.closes = 0;
    VThemedItemPainter painter(nullptr, nullptr, 1, false);
    EXPECT_FALSE(painter.HasTheme()) << origin;
    // Checked while the painter is still alive, so the one close comes from its constructor and
    // not from its destructor.
    EXPECT_EQ(g_lib.closes, 1) << origin;
  }
  g_lib.missing = {"GetThemePropertyOrigin"};
  // The entry was already resolved in the loop above, so the library has to be looked up again
  // before its absence shows. The library still loads without it, but the origin cannot be checked
  // and the painter goes without a theme.
  VUXTheme::OnThemeChanged();
  VThemedItemPainter painter(nullptr, nullptr, 1, false);
  EXPECT_FALSE(painter.HasTheme());
  // Other kinds open no theme at all; the Explorer look is asked for first
  // when the painter is told so.
  g_lib = FakeLibrary();
  VUXTheme::OnThemeChanged();
  // The third argument selects the class: 1 opens ListView, 0 TreeView, and 2 nothing. The last
  // one asks for the Explorer look, which happens even though no theme is opened.
  VThemedItemPainter other(nullptr, nullptr, 2, true);
  EXPECT_FALSE(other.HasTheme());
  EXPECT_EQ(g_lib.opens, 0);
  EXPECT_EQ(g_lib.explorerCalls, 1);
}

TEST_F(ThemeTest, AClassListTooLongIsCutAndOpensNothing) {
  VThemeData data(nullptr, 0, nullptr);
  EXPECT_EQ(data.Open(L"ListView"), S_OK);
  EXPECT_TRUE(data.HasTheme());
  data.Close();
  EXPECT_FALSE(data.HasTheme());
  const int opens = g_lib.opens;
  // 36 characters go in and 31 are kept, 26 letters and 5 digits, which with the terminator makes
  // 32. The error is returned before OpenThemeData is called, so the cut name is never looked up.
  EXPECT_EQ(data.Open(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), kCopyCut);
  EXPECT_EQ(std::wstring(data.GetClassList()), L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  EXPECT_FALSE(data.HasTheme());
  EXPECT_EQ(g_lib.opens, opens);
  // Without a DC every wrapper answers E_HANDLE.
  data.Open(L"ListView");
  // The theme has just been opened again, so the errors below are due to the missing DC and not to
  // a missing theme.
  RECT r = {0, 0, 1, 1};
  EXPECT_EQ(data.DrawBackground(1, 1, &r, nullptr), E_HANDLE);
  EXPECT_EQ(data.DrawText(1, 1, "x", 0, 0, &r), E_HANDLE);
  int metric = 0;
  EXPECT_EQ(data.GetMetric(1, 1, 0, &metric), E_HANDLE);
}

TEST_F(ThemeTest, RowHeadersUseTheThemeWhereThereIsOne) {
  VInfoRowResources resources;
  InfoTest::ObjectList objects;
  VGpsInfoObject row(nullptr, nullptr, resources, objects.Add(0, 0));
  for (bool focused : {true, false}) {
    g_lib.drawnStates.clear();
    Canvas canvas(100, 30, RGB(1, 1, 1));
    row.Draw(RECT{0, 0, 100, 22}, canvas.Dc(), focused);
    // Exactly one draw per row, and in a selected state both times: 3 with focus, 5 without.
    EXPECT_EQ(g_lib.drawnStates, std::vector<int>{focused ? 3 : 5});
  }
}

// ---------------------------------------------------------------------------
class Provider : public Ui::Controls::ICustomMFCToolTipTextProvider {
 public:
  void GetToolTipText(CString& label, CString& description) override {
    label = "label";
    description = "description";
  }
};

TEST_F(ThemeTest, TheTooltipTakesItsStyledLookOnlyWithTheLibrary) {
  for (BOOL active : {TRUE, FALSE}) {
    g_lib.active = active;
    // The second round needs this: the library accepted in the first would otherwise still be in
    // use after the active flag is cleared.
    VUXTheme::OnThemeChanged();
    const HWND owner = CreateWindowExA(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    CWnd ownerWnd(owner);
    // Declared before the tooltip, so it is destroyed after it and the pointer given to the
    // control stays valid throughout.
    Provider provider;
    Ui::Controls::VCustomMFCToolTipCtrl tip(&provider);
    ASSERT_TRUE(tip.Create(&ownerWnd, 0));
    EXPECT_EQ(tip.GetParams().m_clrFill, active ? 0xFFFFFFu : CLR_DEFAULT) << active;
    EXPECT_EQ(tip.GetParams().m_clrText, active ? GetSysColor(COLOR_GRAYTEXT) : CLR_DEFAULT);
    // The tooltip goes first, while its owner window still exists.
    tip.DestroyWindow();
    DestroyWindow(owner);
  }
}

// Does not use the fixture: this test needs the real loader, and its result depends on whether the
// machine has an active theme.
TEST(SystemTheme, TheSystemLibraryComesFromTheSystemDirectoryOrNotAtAll) {
  VUXTheme::SetLoaderForTesting(nullptr);
  VUXTheme* theme = VUXTheme::GetUXThemePtr();
  if (theme) {
    EXPECT_TRUE(theme->IsThemeActive());
    char path[MAX_PATH] = {}, system[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(theme->m_hThemeLib, path, MAX_PATH), 0u);
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    // Compares only the leading directory and ignores case, since Windows may report the same path
    // in different spellings.
    EXPECT_EQ(_strnicmp(path, system, strlen(system)), 0) << path;
  }
  // Either way a painter works.
  Canvas canvas(20, 20, RGB(1, 1, 1));
  VThemedItemPainter painter(nullptr, canvas.Dc(), 1, false);
  // Only success is required, because the colours and states depend on the machine: themed drawing
  // and the system colour fallback both pass.
  EXPECT_TRUE(SUCCEEDED(painter.DrawItemBackground(true, false, false, RECT{0, 0, 20, 20}, 8)));
}

}  // namespace
