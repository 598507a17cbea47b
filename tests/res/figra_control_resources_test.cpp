// The graphic objects' configuration page, the editor's and the group
// selection dialogs in every language library: every control the code
// addresses, the source list's menu with its two commands, the pictures in
// the cells the code counts, and every text.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "res/NavrelResource.h"

namespace {

const char* const kLibraries[] = {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"};

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class FigraControlResources : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof init, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
    module = LoadLibraryA(GetParam());
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

TEST_P(FigraControlResources, DialogsHoldEveryControl) {
  const struct {
    UINT dialog;
    std::initializer_list<int> ids;
  } dialogs[] = {
      {IDD_FIGRA_CONFIG_PAGE,
       {IDC_FIGRA_SELECTION, IDC_FIGRA_TEMPLATE_PATH, IDC_FIGRA_BROWSE, IDC_FIGRA_EDIT_TEMPLATE,
        IDC_FIGRA_GROUP_SELECTION, IDC_FIGRA_ASSIGN_SOURCE, IDC_FIGRA_SOURCE_LIST, IDC_FIGRA_SELECTION_GROUP,
        IDC_FIGRA_TEMPLATE_LABEL, IDC_FIGRA_CLEAR_TEMPLATE, IDC_FIGRA_SELECTION_LABEL}},
      {IDD_FIGRA_GROUP_SELECTION, {IDC_FIGRA_GROUP_TREE, IDC_FIGRA_GROUP_PROPERTIES, IDOK, IDCANCEL, IDHELP}},
      {IDD_FIGRA_EDITOR_WAIT, {}},
  };
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  for (const auto& d : dialogs) {
    HWND wnd = CreateDialogParamA(module, MAKEINTRESOURCEA(d.dialog), parent, QuietDialog, 0);
    ASSERT_NE(wnd, nullptr) << "dialog " << d.dialog;
    for (int id : d.ids) EXPECT_NE(GetDlgItem(wnd, id), nullptr) << "dialog " << d.dialog << " control " << id;
    DestroyWindow(wnd);
  }
  DestroyWindow(parent);
}

TEST_P(FigraControlResources, TheMenuPicturesAndTextsAreThere) {
  HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(IDR_FIGRA_SOURCE_MENU));
  ASSERT_NE(menu, nullptr);
  HMENU popup = GetSubMenu(menu, 0);
  ASSERT_NE(popup, nullptr);
  EXPECT_NE(GetMenuState(popup, IDM_FIGRA_ASSIGN_SOURCE, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_NE(GetMenuState(popup, IDM_FIGRA_REMOVE_SOURCE, MF_BYCOMMAND), static_cast<UINT>(-1));
  DestroyMenu(menu);

  // Cells of 20 pixels: three source kinds; five tree items and TYPEs 1 to 38.
  const struct {
    UINT id;
    LONG width;
  } pictures[] = {{IDB_FIGRA_SOURCES, 20 * 3}, {IDB_FIGRA_TREE, 20 * (5 + 38)}};
  for (const auto& p : pictures) {
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(p.id));
    ASSERT_NE(bitmap, nullptr) << p.id;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, p.width) << p.id;
    EXPECT_EQ(info.bmHeight, 20) << p.id;
    DeleteObject(bitmap);
  }
  for (UINT id : {IDS_FIGRA_TREE_OBJECTS, IDS_FIGRA_TREE_SELECTIONS, IDS_FIGRA_PROPERTY_KEY,
                  IDS_FIGRA_PROPERTY_VALUE, IDS_FIGRA_TREE_SOURCES, IDS_FIGRA_TEMPLATE_FILTER,
                  IDS_FIGRA_SOURCE_COLUMN, IDS_FIGRA_COMMENT_COLUMN, IDS_ATTR_DISPLAY_NAME,
                  IDS_CONFIG_FIGRA_PPG, IDS_FIGRA_BINDING_ERRORS}) {
    const wchar_t* text = nullptr;
    EXPECT_GT(LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0), 0) << GetParam() << " " << id;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, FigraControlResources, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<const char*>& p) {
                           std::string name(p.param);
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
