// The viewer's loader against real libraries in a module folder: none there,
// a library without the factory export, and a stand-in adapter whose viewer
// is ended (and the library freed) when the map window goes.
#include <gtest/gtest.h>

#include <string>

#include "maps/mappleg/MappleGViewer.h"
#include "mappleg_fixture.h"
#include "util/TempFolder.h"

namespace MappleGTesting {
namespace {

std::string BinFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.rfind('\\') + 1);
}

class ViewerLoaderTest : public MappleGTest {
 protected:
  void Install(const char* from) {
    ASSERT_TRUE(::CopyFileA((BinFolder() + from).c_str(),
                            folder.File(VMappleGViewer::kAdapterFile).c_str(), FALSE));
  }
  CString Directory() const { return folder.path().c_str(); }
  TempFolder folder;
};

TEST_F(ViewerLoaderTest, NoViewerWithoutTheAdapterOrItsExport) {
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(LoadMappleGViewer(Directory()), nullptr);
  // A library that is no adapter (a language library has no code at all).
  Install("Navrel01.dll");
  EXPECT_EQ(LoadMappleGViewer(Directory()), nullptr);
  EXPECT_EQ(::GetModuleHandleA(folder.File(VMappleGViewer::kAdapterFile).c_str()), nullptr)
      << "a library without the export is freed again";
}

TEST_F(ViewerLoaderTest, AdapterViewerLivesAsLongAsItsMapWindow) {
  ASSERT_TRUE(folder.ok());
  Install("test_mappleg_adapter.dll");
  {
    std::unique_ptr<VMappleGViewer> viewer = LoadMappleGViewer(Directory());
    ASSERT_NE(viewer, nullptr);
    EXPECT_STREQ(viewer->GetVendor(), "Test adapter");
    const HMODULE library = ::GetModuleHandleA(folder.File(VMappleGViewer::kAdapterFile).c_str());
    ASSERT_NE(library, nullptr);
    using LiveProc = LONG(__stdcall*)();
    const auto live = reinterpret_cast<LiveProc>(
        reinterpret_cast<void*>(::GetProcAddress(library, "TestAdapterLiveViewers")));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live(), 1);
  }
  EXPECT_EQ(::GetModuleHandleA(folder.File(VMappleGViewer::kAdapterFile).c_str()), nullptr);

  // Through the map window made the way the module makes it: the stand-in's
  // viewer gives no window, so the map shows its placeholder and ends the
  // viewer at once.
  auto* map = new VMapWndMappleG(&owner, Directory());
  ASSERT_TRUE(map->CreateMapWindow(parent.get(), RECT{0, 0, kClientW, kClientH}));
  EXPECT_FALSE(map->HasViewer());
  EXPECT_EQ(::GetModuleHandleA(folder.File(VMappleGViewer::kAdapterFile).c_str()), nullptr);
  ::DestroyWindow(map->GetSafeHwnd());
}

}  // namespace
}  // namespace MappleGTesting
