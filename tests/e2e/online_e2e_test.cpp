// End-to-end: the registered module with the street map restored from a
// configuration. The control makes the online map window through the
// factory, the map window embeds the system's browser control (which shows
// nothing here) and opens the offline page; the map's settings travel back
// in the saved configuration, and everything ends clean.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/MessagePump.h"
#include "run_fixture.h"

namespace e2e {
namespace {

HWND FindDescendantByText(HWND parent, const char* text) {
  struct Search {
    const char* text;
    HWND found;
  } search{text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[64] = {};
        GetWindowTextA(window, name, sizeof name);
        if (std::string(name) == s->text) {
          s->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class OnlineMapRun : public RunFixture {};

TEST_F(OnlineMapRun, TheStreetMapComesUpInTheSystemBrowserAndKeepsItsSettings) {
  Lines configuration = RestoredConfiguration(*files);
  std::replace(configuration.begin(), configuration.end(), std::string("Map=2"), std::string("Map=5"));
  configuration.push_back("IsOffline=1");
  configuration.push_back("TilesPath=");
  VARIANT config;
  ASSERT_EQ(MakeLinesVariant(configuration, &config), S_OK);
  EXPECT_EQ(telmira->LoadConfiguration(config), S_OK);
  VariantClear(&config);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  ASSERT_EQ(telmira->Initialize(), S_OK);
  Host::PumpFor(200);

  HWND mapWindow = FindDescendantByText(container->ControlWindow(), "MapWnd");
  ASSERT_NE(mapWindow, nullptr);
  EXPECT_NE(FindDescendantByText(mapWindow, "HtmlView"), nullptr) << "the browser view is there";

  VARIANT saved;
  VariantInit(&saved);
  ASSERT_EQ(telmira->SaveConfiguration(&saved), S_OK);
  const Lines lines = ReadLinesVariant(saved);
  VariantClear(&saved);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Map=5");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "IsOffline=1"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "TilesPath="), lines.end())
      << "the default tile folder is saved as none chosen";
  Shutdown();
}

}  // namespace
}  // namespace e2e
