// The map kinds of the registered module as a host meets them on a machine
// without the outside map components: every entry of the map chooser gives
// a map window, MappleX by falling back to the MappleG map with one
// message; the MappleG map without its viewer's adapter shows its
// placeholder; and the two Mapple option pages are made from their
// registered classes.
#include <gtest/gtest.h>

#include <ocidl.h>

#include <algorithm>
#include <string>

#include "e2e/run_fixture.h"
#include "host/MessagePump.h"
#include "maps/MapTypes.h"

namespace {

class MapKindsTest : public e2e::RunFixture {
 protected:
  // Restores a configuration that names only the map kind, then makes the
  // map window; the host call's result.
  HRESULT CreateKind(int savedNumber) {
    VARIANT config;
    EXPECT_EQ(e2e::MakeLinesVariant({"Map=" + std::to_string(savedNumber)}, &config), S_OK);
    EXPECT_EQ(telmira->LoadConfiguration(config), S_OK);
    VariantClear(&config);
    const HRESULT hr = telmira->CreateMapWindow();
    Host::PumpFor(30);
    return hr;
  }
  std::string SavedMap() {
    VARIANT saved;
    VariantInit(&saved);
    EXPECT_EQ(telmira->SaveConfiguration(&saved), S_OK);
    const auto lines = e2e::SplitLines(e2e::ReadLinesVariant(saved));
    VariantClear(&saved);
    const auto found = lines.find("Map");
    return found != lines.end() ? found->second : "<none>";
  }
  // The map window inside the control and how many windows it holds.
  HWND MapWindow() const { return FindWindowExA(container->ControlWindow(), nullptr, nullptr, "MapWnd"); }
};

TEST_F(MapKindsTest, MappleXWithoutItsControlBecomesTheMappleGPlaceholderWithOneMessage) {
  const size_t before = host->Messages().size();
  // The saved numbering: 1 is MappleX.
  ASSERT_EQ(CreateKind(1), S_OK);
  ASSERT_NE(MapWindow(), nullptr);
  EXPECT_EQ(SavedMap(), "4") << "the control now shows the MappleG map";
  ASSERT_EQ(host->Messages().size(), before + 1);
  // No language is set yet: the module's own text, which claims no MappleG map.
  EXPECT_EQ(host->Messages().back(), "The MappleX map control is not available on this computer.");
  // No viewer here: the map window holds no viewer window.
  EXPECT_EQ(GetWindow(MapWindow(), GW_CHILD), nullptr);

  // Asked for the MappleG map itself: the same placeholder, no message.
  ASSERT_EQ(CreateKind(4), S_OK);
  EXPECT_EQ(SavedMap(), "4");
  EXPECT_EQ(host->Messages().size(), before + 1);
  EXPECT_EQ(GetWindow(MapWindow(), GW_CHILD), nullptr);
}

TEST_F(MapKindsTest, EveryEntryOfTheMapChooserGivesAMapWindow) {
  // The chooser's entries in its order.
  const Maps::Map kinds[] = {Maps::MapPoint,     Maps::MappleX,   Maps::MappleG,
                             Maps::OnlineGoogle, Maps::OnlineOsm, Maps::Bitmap};
  for (const Maps::Map kind : kinds) {
    const int saved = Maps::ToSavedNumber(kind);
    SCOPED_TRACE(testing::Message() << "kind " << kind << ", saved as " << saved);
    const size_t before = host->Messages().size();
    // The bundled configuration (it names the bitmap map's picture), with
    // the online maps offline.
    e2e::Lines configuration = e2e::RestoredConfiguration(*files);
    std::replace(configuration.begin(), configuration.end(), std::string("Map=2"),
                 "Map=" + std::to_string(saved));
    configuration.push_back("IsOffline=1");
    VARIANT config;
    ASSERT_EQ(e2e::MakeLinesVariant(configuration, &config), S_OK);
    EXPECT_EQ(telmira->LoadConfiguration(config), S_OK);
    VariantClear(&config);
    ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
    Host::PumpFor(50);
    EXPECT_NE(MapWindow(), nullptr);
    // Only the missing MappleX control is told, and its map is MappleG's.
    const bool fallback = kind == Maps::MappleX;
    EXPECT_EQ(host->Messages().size(), before + (fallback ? 1 : 0));
    EXPECT_EQ(SavedMap(), std::to_string(fallback ? Maps::ToSavedNumber(Maps::MappleG) : saved));
  }
}

TEST_F(MapKindsTest, TheMapplePagesAreMadeFromTheirRegisteredClasses) {
  const CLSID pages[] = {
      {0x3CEA42DE, 0x08C3, 0x4503, {0xA6, 0xD7, 0xA3, 0x22, 0x08, 0x86, 0xC9, 0xC6}},  // MappleX
      {0xC7B1A655, 0xE07E, 0x473C, {0xBE, 0x11, 0x61, 0x28, 0xF1, 0xE7, 0x7F, 0x72}},  // MappleG
  };
  for (const CLSID& clsid : pages) {
    IPropertyPage* page = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               reinterpret_cast<void**>(&page)),
              S_OK);
    PROPPAGEINFO info{};
    EXPECT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_NE(info.pszTitle, nullptr);
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    EXPECT_EQ(page->Release(), 0u);
  }
}

}  // namespace
