// The resources of the commands in every language library: the toolbar
// pictures in the cells the command table's image indexes count, the page
// host's frame and the track-options page with every control the code
// addresses, and the texts of the titles, styles and mark types.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "res/NavrelResource.h"

namespace {

const char* const kLibraries[] = {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"};

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class CommandResources : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
    module = LoadLibraryA(GetParam());
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  // Every id is a control of the dialog made from the library's template.
  void ExpectControls(UINT dialog, std::initializer_list<int> ids) {
    // A page is a child: it needs a parent of its own.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND wnd = CreateDialogParamA(module, MAKEINTRESOURCEA(dialog), parent, QuietDialog, 0);
    ASSERT_NE(wnd, nullptr) << "dialog " << dialog;
    for (int id : ids) EXPECT_NE(GetDlgItem(wnd, id), nullptr) << "dialog " << dialog << " control " << id;
    DestroyWindow(wnd);
    DestroyWindow(parent);
  }
  HMODULE module = nullptr;
};

TEST_P(CommandResources, PicturesHaveTheirCells) {
  const struct {
    UINT id;
    LONG width, height;
  } cases[] = {{IDB_TOOLBAR, 16 * 12, 15}, {IDB_LINE_STYLES, 20 * 6, 16}, {IDB_MARK_TYPES, 20 * 15, 16}};
  for (const auto& c : cases) {
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(c.id));
    ASSERT_NE(bitmap, nullptr) << c.id;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, c.width) << c.id;
    EXPECT_EQ(info.bmHeight, c.height) << c.id;
    DeleteObject(bitmap);
  }
}

TEST_P(CommandResources, DialogsHoldEveryControl) {
  ExpectControls(IDD_PAGE_HOST, {IDC_PAGE_HOST_APPLY, IDC_PAGE_HOST_CANCEL, IDC_PAGE_HOST_HELP});
  ExpectControls(IDD_TRACK_OPTIONS,
                 {IDC_TRACK_SIZE, IDC_TRACK_GRANULARITY, IDC_TRACK_GROUP, IDC_TRACK_SIZE_UNIT,
                  IDC_TRACK_GRANULARITY_UNIT, IDC_LINE_GROUP, IDC_LINE_STYLE, IDC_LINE_WIDTH,
                  IDC_LINE_WIDTH_UNIT, IDC_LINE_COLOR_FIXED, IDC_LINE_COLOR_SIGNAL, IDC_LINE_COLOR,
                  IDC_LINE_SIGNAL, IDC_LINE_SIGNAL_DIALOG, IDC_MARK_GROUP, IDC_MARK_TYPE,
                  IDC_MARK_WIDTH, IDC_MARK_WIDTH_UNIT, IDC_MARK_SIZE, IDC_MARK_COLOR_FIXED,
                  IDC_MARK_COLOR_SIGNAL, IDC_MARK_COLOR, IDC_MARK_SIGNAL, IDC_MARK_SIGNAL_DIALOG,
                  IDC_FILL_COLOR_FIXED, IDC_FILL_COLOR_SIGNAL, IDC_FILL_COLOR, IDC_FILL_SIGNAL,
                  IDC_FILL_SIGNAL_DIALOG, IDC_PREVIEW_GROUP, IDC_PREVIEW});
}

TEST_P(CommandResources, EveryTextLoads) {
  std::vector<UINT> ids = {IDS_SIGNAL_MODE_CAPTION, IDS_TRACK_OPTIONS_TITLE, IDS_MAP_OPTIONS_TITLE};
  for (UINT i = 0; i < 6; ++i) ids.push_back(IDS_LINE_STYLE_FIRST + i);
  for (UINT i = 0; i < 15; ++i) ids.push_back(IDS_MARK_TYPE_FIRST + i);
  for (UINT id : ids) {
    const wchar_t* text = nullptr;
    EXPECT_GT(LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0), 0) << GetParam() << " " << id;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, CommandResources, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<const char*>& p) {
                           std::string name(p.param);
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
