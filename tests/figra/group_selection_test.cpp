// The group selection dialog: in selection mode one expanded root with the
// selections, OK handing back the chosen one (null for the root), Cancel
// nothing; in full mode the three roots, the objects numbered with the
// pictures of their TYPE, and the properties of the chosen item.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "figra/FigraTemplate.h"
#include "figra/GroupSelectionDialog.h"
#include "figra_fixture.h"
#include "maps/locations/DialogDriver.h"

namespace {

using Figra::VGroupSelectionDialog;
using Figra::VObjectSelection;

// Each test hands the dialog the addresses of this fixture's arrays, runs it through Run, and
// checks afterwards what its step copied out while the dialog was open. SetUp puts selection A at
// position 0 and B at position 1, and the tests rely on that order.
class GroupSelectionTest : public FigraTest::FigraHostTest {
 protected:
  void SetUp() override {
    FigraHostTest::SetUp();
    ASSERT_TRUE(language.Ok());
    selections.Add(new VObjectSelection("A", "1-2"));
    selections.Add(new VObjectSelection("B", "3"));
  }
  // Selections and sources were made with new, so they are deleted here. The loaded array is left
  // out because its objects come from Load and belong to the base fixture.
  void TearDown() override {
    Figra::DeleteAll(selections);
    Figra::DeleteAll(sources);
    FigraHostTest::TearDown();
  }

  // Runs the dialog; step sees it open, then it ends with button.
  INT_PTR Run(VGroupSelectionDialog& dialog, const std::function<void(VGroupSelectionDialog&)>& step,
              int button) {
    // The driver has to exist before DoModal, which blocks until the dialog ends. The step runs
    // before the click, so it can still read and change the controls.
    TestSupport::DialogDriver driver({[&](HWND wnd) {
      step(dialog);
      TestSupport::DialogDriver::Click(wnd, button);
    }});
    const INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(driver.Finished());
    return result;
  }
  // Lists direct children only, in tree order, and gives an empty vector for an item without
  // children.
  static std::vector<std::string> Children(CTreeCtrl& tree, HTREEITEM parent) {
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item; item = tree.GetNextSiblingItem(item))
      texts.push_back(tree.GetItemText(item).GetString());
    return texts;
  }
  // The property list's rows as "key=value".
  static std::vector<std::string> Rows(CListCtrl& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i)
      rows.push_back(std::string(list.GetItemText(i, 0).GetString()) + "=" + list.GetItemText(i, 1).GetString());
    return rows;
  }

  TestSupport::LanguageLibrary language;
  TestSupport::TestParent parent;
  Figra::VSourceArray sources;
  Figra::VFigraObjectArray loaded;
  Figra::VObjectSelectionArray selections;
};

TEST_F(GroupSelectionTest, SelectionModeHandsBackTheChosenSelection) {
  // A marker address that is never dereferenced. It differs from null and from both selections, so
  // a result left alone by Cancel can be told from the null that OK on the root writes.
  VObjectSelection* const untouched = reinterpret_cast<VObjectSelection*>(0x1234);
  struct Case {
    const char* name;
    int choose;  // -1 the root, else the selection's position
    int button;
    VObjectSelection* expected;
  };
  const Case cases[] = {
      {"B and OK", 1, IDOK, selections[1]},
      {"B and Cancel", 1, IDCANCEL, untouched},
      {"the root and OK", -1, IDOK, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VObjectSelection* result = untouched;
    VGroupSelectionDialog dialog(&parent, &sources, &loaded, &selections, true, &result);
    std::vector<std::string> roots, children;
    bool expanded = false;
    Run(dialog, [&](VGroupSelectionDialog& d) {
      CTreeCtrl& tree = d.GetTree();
      for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
        roots.push_back(tree.GetItemText(root).GetString());
      children = Children(tree, d.GetSelectionsRoot());
      // Masking the returned state again makes the check depend on the expanded bit alone,
      // whatever other bits come back.
      expanded = (tree.GetItemState(d.GetSelectionsRoot(), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
      HTREEITEM chosen = d.GetSelectionsRoot();
      // For choose = 1 this takes the first child, A, and moves one sibling on to B. With -1 the
      // root itself stays chosen.
      if (c.choose >= 0) {
        chosen = tree.GetChildItem(chosen);
        for (int i = 0; i < c.choose; ++i) chosen = tree.GetNextSiblingItem(chosen);
      }
      tree.SelectItem(chosen);
    }, c.button);
    EXPECT_EQ(roots.size(), 1u) << "only the selections";
    EXPECT_EQ(children, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(expanded);
    EXPECT_EQ(result, c.expected);
  }
}

TEST_F(GroupSelectionTest, FullModeShowsSourcesObjectsAndSelectionsWithTheChosenItemsProperties) {
  auto* source = new Figra::VSource("C:\\data\\");
  source->SetName("gps");
  source->SetComment("the car");
  source->ParseSource("DEVICE:Bus1");
  sources.Add(source);
  // The types are deliberately unlike the positions: Line is third but has TYPE 19. A label
  // numbered by type or a picture picked by position would therefore fail below.
  for (const auto& [type, name] : std::vector<std::pair<int, const char*>>{{2, "Mark"}, {33, "Ring"}, {19, "Line"}}) {
    Figra::VFigraObject* object = Load(type, FigraTest::Lines({"[FIGRA_OBJECT_1]", (std::string("NAME=") + name).c_str()}));
    ASSERT_NE(object, nullptr);
    loaded.Add(object);
  }
  VGroupSelectionDialog dialog(&parent, &sources, &loaded, &selections, false, nullptr);
  std::vector<std::string> roots, objects, sourceRows, rootRows, objectRows;
  int image = -1, selectedImage = -1;
  Run(dialog, [&](VGroupSelectionDialog& d) {
    CTreeCtrl& tree = d.GetTree();
    for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
      roots.push_back(tree.GetItemText(root).GetString());
    objects = Children(tree, d.GetObjectsRoot());
    HTREEITEM third = tree.GetNextSiblingItem(tree.GetNextSiblingItem(tree.GetChildItem(d.GetObjectsRoot())));
    tree.GetItemImage(third, image, selectedImage);
    // The property list shows the current item only, so its rows are copied right after each
    // SelectItem, before the next selection replaces them.
    tree.SelectItem(tree.GetChildItem(d.GetSourcesRoot()));
    sourceRows = Rows(d.GetPropertyList());
    tree.SelectItem(d.GetObjectsRoot());
    rootRows = Rows(d.GetPropertyList());
    tree.SelectItem(third);
    objectRows = Rows(d.GetPropertyList());
  }, IDOK);
  EXPECT_EQ(roots, (std::vector<std::string>{"Signal sources", "Graphic objects", "Object selections"}));
  EXPECT_EQ(objects, (std::vector<std::string>{"[1] Mark", "[2] Ring", "[3] Line"}));
  // The picture index is the TYPE plus 4, so Line gives 23, and the selected state uses the same
  // picture.
  EXPECT_EQ(image, 19 + 4);
  EXPECT_EQ(selectedImage, 19 + 4);
  EXPECT_EQ(sourceRows, (std::vector<std::string>{"Name=gps", "Comment=the car", "Source=DEVICE:Bus1"}));
  // The root was chosen after a source with three rows, so this also shows that the old rows are
  // removed.
  EXPECT_TRUE(rootRows.empty());
  CStringArray names, values;
  loaded[2]->GetProperties(names, values);
  // The expected rows come from the object itself, so this test need not change when a kind gains
  // or loses a property.
  ASSERT_EQ(objectRows.size(), static_cast<size_t>(names.GetSize()));
  EXPECT_EQ(objectRows[0], std::string(names[0].GetString()) + "=" + values[0].GetString());
  loaded.RemoveAll();  // the fixture's objects
}

}  // namespace
