// The MapPoint map through the registered module: a configuration naming it
// gets a MapPoint map window from the module's factory, which shows its
// placeholder here (no MapPoint control is installed) and saves its
// settings back with the configuration.
#include <gtest/gtest.h>

#include "e2e/run_fixture.h"
#include "host/MessagePump.h"

namespace {

class MapPointRunTest : public e2e::RunFixture {};

TEST_F(MapPointRunTest, AConfigurationNamingMapPointGetsItsMapWindowAndSettingsBack) {
  VARIANT config;
  ASSERT_EQ(e2e::MakeLinesVariant({"Map=0", "ZoomLevelNavrel=5", "MapFileName=C:\\maps\\town.ptt", "Units=1", "Altitude=250.5",
                                   "PaneState=9", "Toolbar2=1"},
                                  &config),
            S_OK);
  EXPECT_EQ(telmira->LoadConfiguration(config), S_OK);
  VariantClear(&config);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  Host::PumpFor(50);
  HWND mapWindow = FindWindowExA(container->ControlWindow(), nullptr, nullptr, "MapWnd");
  ASSERT_NE(mapWindow, nullptr);
  EXPECT_TRUE(IsWindowVisible(mapWindow));

  VARIANT saved;
  VariantInit(&saved);
  ASSERT_EQ(telmira->SaveConfiguration(&saved), S_OK);
  const auto lines = e2e::SplitLines(e2e::ReadLinesVariant(saved));
  VariantClear(&saved);
  EXPECT_EQ(lines.at("Map"), "0");
  EXPECT_EQ(lines.at("MapFileName"), "C:\\maps\\town.ptt");
  EXPECT_EQ(lines.at("Units"), "1");
  // After the control's own zoom line "Altitude" is the map's.
  EXPECT_EQ(lines.at("Altitude"), "250") << "read as a whole number";
  EXPECT_EQ(lines.at("ZoomLevelNavrel"), "5");
  EXPECT_EQ(lines.count("PaneState"), 0u) << "only while a map is open";
}

}  // namespace
