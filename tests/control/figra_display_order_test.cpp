// The display list as instances come and go through IFigra: each create and
// delete leaves exactly the list a full rebuild makes (instances before the
// file's objects of the same PRIORITY and index), also after the host
// changed a PRIORITY or the display was cleared.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra_fixture.h"
#include "info/InfoWnd.h"

namespace {

using ControlTesting::FigraControlTest;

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

}  // namespace
