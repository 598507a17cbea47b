// The display list as instances come and go through IFigra: each create and
// delete leaves exactly the list a full rebuild makes (instances before the
// file's objects of the same PRIORITY and index), also after the host
// changed a PRIORITY or the display was cleared; and the info pane's rows,
// changed one at a time, stay those a full rebuild of them makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "figra_fixture.h"
#include "info/InfoWnd.h"
#include "tests/ui/canvas.h"

namespace {

using ControlTesting::FigraControlTest;
using UiTest::Canvas;

class FigraDisplayOrderTest : public FigraControlTest {
 protected:
  std::vector<const Figra::VFigraObject*> Shown() const {
    std::vector<const Figra::VFigraObject*> shown;
    for (const Figra::VFigraObject* object : ctrl->GetDisplayList()) shown.push_back(object);
    return shown;
  }
  // The list kept as it is, compared with the one a rebuild makes (which
  // leaves it unchanged when they agree).
  void ExpectAsRebuilt(const char* step) {
    SCOPED_TRACE(step);
    const std::vector<const Figra::VFigraObject*> kept = Shown();
    ctrl->RebuildFigraDisplayList();
    EXPECT_EQ(kept, Shown());
    ASSERT_NE(ctrl->GetInfoWnd(), nullptr);
    EXPECT_EQ(ctrl->GetInfoWnd()->GetFigraRowCount(), static_cast<int>(kept.size()));
  }
};

TEST_F(FigraDisplayOrderTest, CreatesAndDeletesLeaveTheListARebuildMakes) {
  // T1 level with A, T2 level with B.
  UseTemplates({{2, "T1", 1}, {2, "T2", 2}});
  UseMappingFile({{2, "A", 1}, {2, "B", 2}});
  ASSERT_NE(CreateMap(), nullptr);
  std::vector<FigraObjectHandle> handles;
  for (ULONG templateIndex : {2u, 1u, 2u, 1u, 1u}) {
    handles.push_back(Create(templateIndex));
    ExpectAsRebuilt("create");
  }
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"T1", "T1", "T1", "A", "T2", "T2", "B"}));
  // Creation order among instances level with each other.
  EXPECT_EQ(ctrl->GetDisplayList()[0], Object(handles[1]));
  EXPECT_EQ(ctrl->GetDisplayList()[2], Object(handles[4]));

  ASSERT_EQ(figra->DeleteObject(handles[3]), S_OK);
  ExpectAsRebuilt("delete");
  // A PRIORITY set by the host since: the next create orders every object
  // again, as before.
  ASSERT_EQ(figra->SetParameterInt(handles[2], Figra::VFigraObject::kPropPriority, 0), S_OK);
  handles.push_back(Create(2));
  ExpectAsRebuilt("create after a priority change");
  EXPECT_EQ(ctrl->GetDisplayList()[0], Object(handles[2]));
  ASSERT_EQ(figra->SetParameterInt(handles[1], Figra::VFigraObject::kPropPriority, 5), S_OK);
  ASSERT_EQ(figra->DeleteObject(handles[0]), S_OK);
  ExpectAsRebuilt("delete after a priority change");
  EXPECT_EQ(ctrl->GetDisplayList()[ctrl->GetDisplayList().GetSize() - 1], Object(handles[1]));

  // Cleared: the next create brings every instance back.
  ctrl->ClearFigraDisplay();
  Create(1);
  ExpectAsRebuilt("create after clearing");
  EXPECT_EQ(ctrl->GetDisplayList().GetSize(), ctrl->GetFigraInstances().GetSize());
}

// The pane's rows after each IFigra create and delete against a second info
// window of the same control and size whose rows are made anew from the
// display list each time: the same objects in the same order, no hovered
// row, the same places once painted, the same scroll height and the same
// pixels. The rows are of different heights (T3 has two value lines), so a
// row in the wrong place shows.
TEST_F(FigraDisplayOrderTest, CreatesAndDeletesLeaveTheRowsAFullRebuildMakes) {
  UseTemplates({{2, "T1", 1}, {2, "T2", 2}, {2, "T3", 3, {"NumberOfCustomProperties=2"}}});
  UseMappingFile({{2, "M", 2}});
  ASSERT_NE(CreateMap(), nullptr);
  Send(40003);  // the pane shown
  VInfoWnd* info = ctrl->GetInfoWnd();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->IsWindowVisible());
  RECT client{};
  info->GetClientRect(&client);
  ASSERT_GT(client.right, 0);
  ASSERT_GT(client.bottom, 0);
  auto* rebuilt = new VInfoWnd(ctrl);
  CWnd parent(ctrl->GetSafeHwnd());
  ASSERT_TRUE(rebuilt->CreateInfoWindow(&parent, client));
  parent.m_hWnd = nullptr;
  const auto objects = [](VInfoWnd* wnd) {
    std::vector<Figra::VFigraObject*> shown;
    for (int i = 0; i < wnd->GetFigraRowCount(); ++i) shown.push_back(wnd->GetFigraRow(i)->GetFigraObject());
    return shown;
  };
  const auto print = [&client](VInfoWnd* wnd) {
    auto canvas = std::make_unique<Canvas>(client.right, client.bottom, RGB(255, 0, 255));
    wnd->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(canvas->Dc()), PRF_CLIENT);
    return canvas;
  };
  // The pane's rows of the last step: those of objects still shown stay
  // (only the one row of the change is made or deleted).
  std::vector<VFigraInfoObject*> lastRows;
  const auto expectAsRebuilt = [&](const std::string& step, bool rowsKept = true) {
    SCOPED_TRACE(step);
    rebuilt->RebuildFigraRows(ctrl->GetDisplayList());
    ASSERT_EQ(objects(info), objects(rebuilt));
    std::vector<VFigraInfoObject*> now;
    for (int i = 0; i < info->GetFigraRowCount(); ++i) now.push_back(info->GetFigraRow(i));
    const auto same = std::count_if(now.begin(), now.end(), [&lastRows](VFigraInfoObject* row) {
      return std::find(lastRows.begin(), lastRows.end(), row) != lastRows.end();
    });
    if (rowsKept) {
      EXPECT_EQ(static_cast<size_t>(same), std::min(now.size(), lastRows.size()));
    }
    lastRows = now;
    EXPECT_EQ(info->GetHoveredFigraRow(), nullptr);
    // No place kept from before the change: none is hit before the paint.
    for (int i = 0; i < info->GetFigraRowCount(); ++i) {
      const RECT r = info->GetFigraRow(i)->GetRect();
      EXPECT_TRUE(IsRectEmpty(&r)) << "row " << i;
    }
    const std::unique_ptr<Canvas> kept = print(info);
    const std::unique_ptr<Canvas> made = print(rebuilt);
    ASSERT_NE(made->At(0, client.bottom - 1), RGB(255, 0, 255)) << "nothing painted";
    EXPECT_EQ(kept->CountDifferences(*made), 0);
    EXPECT_EQ(info->GetTotalSize().cy, rebuilt->GetTotalSize().cy);
    for (int i = 0; i < info->GetFigraRowCount(); ++i) {
      const RECT a = info->GetFigraRow(i)->GetRect(), b = rebuilt->GetFigraRow(i)->GetRect();
      EXPECT_TRUE(EqualRect(&a, &b)) << "row " << i;
    }
  };
  // Hovers the middle of the pane's row of that object (after a paint).
  const auto hover = [&](Figra::VFigraObject* object) {
    print(info);
    for (int i = 0; i < info->GetFigraRowCount(); ++i) {
      VFigraInfoObject* row = info->GetFigraRow(i);
      if (row->GetFigraObject() != object) continue;
      const RECT r = row->GetRect();
      const POINT scroll = info->GetScrollPosition();
      info->SendMessage(WM_MOUSEMOVE, 0,
                        MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2 - scroll.y));
      ASSERT_EQ(info->GetHoveredFigraRow(), row);
      return;
    }
    ADD_FAILURE() << "no row";
  };
  // The display list (top first) after each step: M (PRIORITY 2, index 1)
  // lies above the T2s (index 2).
  expectAsRebuilt("the mapping file's object alone", false);
  const FigraObjectHandle t2 = Create(2);  // M T2
  expectAsRebuilt("create after a file's object");
  const FigraObjectHandle t3 = Create(3);  // M T2 T3
  expectAsRebuilt("create last");
  const FigraObjectHandle t1 = Create(1);  // T1 M T2 T3
  expectAsRebuilt("create first");
  hover(Object(t1));
  const FigraObjectHandle t2b = Create(2);  // T1 M T2 T2b T3
  expectAsRebuilt("create in the middle while a row is hovered");
  ASSERT_EQ(ctrl->GetDisplayList()[3], Object(t2b));
  ASSERT_EQ(figra->DeleteObject(t2), S_OK);  // T1 M T2b T3
  expectAsRebuilt("delete in the middle");
  hover(Object(t3));
  ASSERT_EQ(figra->DeleteObject(t3), S_OK);  // T1 M T2b
  expectAsRebuilt("delete the hovered row");
  ASSERT_EQ(figra->DeleteObject(t1), S_OK);  // M T2b
  expectAsRebuilt("delete first");
  ASSERT_EQ(figra->DeleteObject(t2b), S_OK);  // M
  expectAsRebuilt("delete the last instance");
  // Cleared: the list is empty, the rows not yet made anew.
  ctrl->ClearFigraDisplay();
  const FigraObjectHandle again = Create(3);  // T3
  expectAsRebuilt("create after the display was cleared", false);
  ASSERT_EQ(figra->DeleteObject(again), S_OK);
  expectAsRebuilt("delete into an empty list");
  EXPECT_EQ(info->GetFigraRowCount(), 0);
  const FigraObjectHandle last = Create(1);
  expectAsRebuilt("create into an empty list");
  ASSERT_EQ(figra->DeleteObject(last), S_OK);
  rebuilt->DestroyWindow();  // the view deletes itself
}

}  // namespace
