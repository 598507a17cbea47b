// The graphic objects' configuration page, the editor's and the group
// selection dialogs in every language library: every control the code
// addresses, the source list's menu with its two commands, the pictures in
// the cells the code counts, and every text.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include "res/NavrelResource.h"
#include "tests/res/LanguageResources.h"

namespace {

class FigraControlResources : public ResTest::LanguageResources {
 protected:
  FigraControlResources()
      : LanguageResources(ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES) {}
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
  const PageParent parent;
  for (const auto& d : dialogs) ExpectControls(parent.wnd, d.dialog, d.ids);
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
  for (const auto& p : pictures) ExpectPicture(p.id, p.width, 20);
  for (UINT id : {IDS_FIGRA_TREE_OBJECTS, IDS_FIGRA_TREE_SELECTIONS, IDS_FIGRA_PROPERTY_KEY,
                  IDS_FIGRA_PROPERTY_VALUE, IDS_FIGRA_TREE_SOURCES, IDS_FIGRA_TEMPLATE_FILTER,
                  IDS_FIGRA_SOURCE_COLUMN, IDS_FIGRA_COMMENT_COLUMN, IDS_ATTR_DISPLAY_NAME,
                  IDS_CONFIG_FIGRA_PPG, IDS_FIGRA_BINDING_ERRORS})
    ExpectText(id);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, FigraControlResources,
                         testing::ValuesIn(ResTest::kLanguageLibraries), ResTest::LibraryTestName);

}  // namespace
