// The resources of the commands in every language library: the toolbar
// pictures in the cells the command table's image indexes count, the page
// host's frame and the track-options page with every control the code
// addresses, and the texts of the titles, styles and mark types.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "res/NavrelResource.h"
#include "tests/res/LanguageResources.h"

namespace {

class CommandResources : public ResTest::LanguageResources {
 protected:
  CommandResources() : LanguageResources(ICC_USEREX_CLASSES | ICC_STANDARD_CLASSES) {}
  // Every id is a control of the dialog made from the library's template.
  void ExpectControls(UINT dialog, std::initializer_list<int> ids) const {
    const PageParent parent;
    LanguageResources::ExpectControls(parent.wnd, dialog, ids);
  }
};

TEST_P(CommandResources, PicturesHaveTheirCells) {
  const struct {
    UINT id;
    LONG width, height;
  } cases[] = {{IDB_TOOLBAR, 16 * 12, 15}, {IDB_LINE_STYLES, 20 * 6, 16}, {IDB_MARK_TYPES, 20 * 15, 16}};
  for (const auto& c : cases) ExpectPicture(c.id, c.width, c.height);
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
  for (UINT id : ids) ExpectText(id);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, CommandResources,
                         testing::ValuesIn(ResTest::kLanguageLibraries), ResTest::LibraryTestName);

}  // namespace
