// The mapping file changed on disk while its objects are shown: rewritten,
// truncated or replaced it is read again and nothing points into its old
// objects; deleted it keeps them; a change seen while a load's error dialog
// is open is read after that load.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "figra_fixture.h"
#include "host/MessagePump.h"
#include "maps/locations/DialogDriver.h"
#include "res/NavrelResource.h"
#include "tests/support/WriteTime.h"

namespace {

using ControlTesting::FigraControlTest;
using TestSupport::ShiftWriteTime;
using ControlTesting::TemplateText;

class FigraWatchTest : public FigraControlTest {
 protected:
  bool WaitForDisplayed(const std::vector<std::string>& names) {
    return Host::PumpUntil([&] { return Displayed() == names; }, 10000);
  }
};

TEST_F(FigraWatchTest, AMappingFileChangedOnDiskIsReadAgainAndNoPointerIntoItsOldObjectsStays) {
  ASSERT_NE(CreateMap(), nullptr);
  VLayeredWnd* overlay = ctrl->GetOverlayHolder()->GetOverlay();
  ASSERT_NE(overlay, nullptr);
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;
    std::vector<std::string> shown;
  };
  const std::string replacement = TemplateText({{2, "R"}});
  const Case cases[] = {
      {"rewritten",
       [this](const std::string& path) {
         WriteFile("mapping.fgr", TemplateText({{2, "X"}, {2, "Y"}, {2, "Z"}}));
         ShiftWriteTime(path, 3);
       },
       {"X", "Y", "Z"}},
      {"truncated",
       [this](const std::string& path) {
         WriteFile("mapping.fgr", "");
         ShiftWriteTime(path, 3);
       },
       {}},
      {"replaced",
       [&](const std::string& path) {
         const std::string fresh = WriteFile("fresh.fgr", replacement);
         ShiftWriteTime(fresh, 3);
         ASSERT_TRUE(::MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
       },
       {"R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = UseMappingFile({{2, "A"}, {2, "B"}});
    ASSERT_TRUE(FigraControlTestAccess::IsWatching(ctrl));
    ctrl->SetHighlightedFigraObject(ctrl->GetMappingObjects()[0]);
    LayeredWndTestAccess::SetHovered(overlay, ctrl->GetMappingObjects()[1]);
    c.change(path);
    EXPECT_TRUE(WaitForDisplayed(c.shown)) << testing::PrintToString(Displayed());
    EXPECT_EQ(ctrl->GetHighlightedFigraObject(), nullptr);
    EXPECT_EQ(overlay->GetHovered(), nullptr);
    EXPECT_EQ(ctrl->GetMappingObjects().GetSize(), static_cast<INT_PTR>(c.shown.size()));
  }
}

TEST_F(FigraWatchTest, ADeletedMappingFileKeepsItsObjectsUntilItComesBack) {
  const std::string path = UseMappingFile({{2, "A"}, {2, "B"}});
  const Figra::VFigraObject* a = ctrl->GetMappingObjects()[0];
  ASSERT_TRUE(::DeleteFileA(path.c_str()));
  Host::PumpFor(1500);
  EXPECT_EQ(ctrl->GetMappingObjects()[0], a);
  EXPECT_EQ(Displayed(), (std::vector<std::string>{"A", "B"}));

  WriteFile("mapping.fgr", TemplateText({{2, "C"}}));
  ShiftWriteTime(path, 3);
  EXPECT_TRUE(WaitForDisplayed({"C"}));
}

TEST_F(FigraWatchTest, AChangeWhileALoadsErrorDialogIsOpenIsReadAfterThatLoad) {
  const std::string path = UseMappingFile({{2, "A"}});
  bool dialogSawTheChange = false;
  // The watched file gets a TYPE without a class; while the reader's dialog
  // about it is open, the file changes once more.
  TestSupport::DialogDriver driver({[&](HWND dialog) {
    WriteFile("mapping.fgr", TemplateText({{2, "Later"}}));
    ShiftWriteTime(path, 6);
    // Less than the driver's patience with a dialog it has no step for.
    Host::PumpFor(1200);
    dialogSawTheChange = Displayed().empty();
    TestSupport::DialogDriver::Click(dialog, IDOK);
  }});
  WriteFile("mapping.fgr", TemplateText({{0, "Unknown"}, {2, "First"}}));
  ShiftWriteTime(path, 3);
  EXPECT_TRUE(WaitForDisplayed({"Later"})) << testing::PrintToString(Displayed());
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(dialogSawTheChange) << "the second change was read inside the first load";
}

}  // namespace
