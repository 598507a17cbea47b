// The control embedded in a real container: creating and replacing its map
// window (test back-ends through the factory), the map chooser, the MappleX
// fallback, the info-pane splitter and its layout, the splitter drag that
// tells the host, and tearing the child windows down.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlLayout.h"
#include "framework/LanguageFiles.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapDlg.h"
#include "maps/MapWnd.h"
#include "maps/mappleg/MapWndMappleG.h"
#include "maps/mapplex/MapWndMappleX.h"
#include "tests/maps/mapplex/FakeMappleX.h"
#include "platform/OleTypes.h"
#include "tests/maps/mappleg/FakeViewer.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/EmbeddedControl.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "tests/support/VariantLines.h"

// Reaches the control's layout state the way the later window parts will.
class LayoutTestAccess {
 public:
  // Sets only the field. The control's own SetMapType replaces a map window that already exists,
  // so tests use this one to choose the type before CreateMapWindow.
  static void SetMapType(CNavrelCtrl* ctrl, Maps::Map type) { ctrl->m_mapType = type; }
  // Only the flag changes; the panes appear when BuildSplitter is called afterwards.
  static void SetDisplayInfo(CNavrelCtrl* ctrl, bool on) { ctrl->m_displayInfo = on; }
  // The two values belong together: a new map window receives the level along with a flag telling
  // whether to use it.
  static void SetZoom(CNavrelCtrl* ctrl, int32_t level, bool set) {
    ctrl->m_zoomLevel = level;
    ctrl->m_zoomLevelSet = set;
  }
  static void DestroyChildWindows(CNavrelCtrl* ctrl) { ctrl->DestroyChildWindows(); }
  static CWnd* MapPane(CNavrelCtrl* ctrl) { return ctrl->m_pMapPaneHolder; }
  static CWnd* InfoPane(CNavrelCtrl* ctrl) { return ctrl->m_pInfoPaneHolder; }
};

namespace {

// A back-end that records what the control hands it.
class LayoutMapWnd : public StubMapWnd {
 public:
  // made is the kind the maker stands for, which can differ from the kind the control asked for
  // first. live counts windows constructed and not yet destroyed, so a leaked window shows up as a
  // number above the expected one.
  LayoutMapWnd(IMapWndOwner* owner, const CString& directory, Maps::Map made)
      : StubMapWnd(owner, directory), madeAs(made) {
    ++live;
  }
  ~LayoutMapWnd() override { --live; }

  // Notes only that options were handed over, not what they contain.
  void LoadSettings(CMapStringToString* options) override { settingsLoaded = options != nullptr; }
  // The base call keeps the level and the flag readable through GetLastZoomLevel and
  // GetLastUseLevel.
  void SetZoomLevel(int32_t level, bool useLevel) override {
    VMapWnd::SetZoomLevel(level, useLevel);
    ++zoomCalls;
  }
  // Counting matters beyond the record: GetCenter answers only after at least one call here.
  void SetCenter(int32_t longitude, int32_t latitude) override {
    SetStoredCenter(VGPSPosition(longitude, latitude));
    ++centerCalls;
  }
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
  bool GetCenter(int32_t* longitude, int32_t* latitude) override {
    // A map that was never centred reports no centre, so its initial position cannot be carried
    // over to the next map as if it had been shown.
    if (centerCalls == 0) return false;
    *longitude = static_cast<int32_t>(GetStoredCenter().GetX());
    *latitude = static_cast<int32_t>(GetStoredCenter().GetY());
    return true;
  }

  const Maps::Map madeAs;
  bool settingsLoaded = false;
  int zoomCalls = 0;
  int centerCalls = 0;
  // Shared by all instances and across tests, which is why SetUp sets it back to 0.
  static int live;
};
int LayoutMapWnd::live = 0;

// A maker is not told which kind it is called for, so the kind is fixed as a template argument and
// each back-end gets its own function.
template <Maps::Map kKind>
VMapWnd* MakeLayoutMap(IMapWndOwner* owner, const CString& directory) {
  return new LayoutMapWnd(owner, directory, kKind);
}
// Plays a back-end that cannot make its window.
VMapWnd* MakeNothing(IMapWndOwner*, const CString&) { return nullptr; }

// Indexed by the value of Maps::Map, so the order must follow that enum; MappleX, kind 2, stands
// at index 2. The loops start at kFirstBackEnd, and the first entry only fills the place before
// it.
const Maps::MapWndMaker kMakers[] = {
    nullptr,
    &MakeLayoutMap<Maps::MapPoint>,
    &MakeLayoutMap<Maps::MappleX>,
    &MakeLayoutMap<Maps::MappleG>,
    &MakeLayoutMap<Maps::Bitmap>,
    &MakeLayoutMap<Maps::OnlineGoogle>,
    &MakeLayoutMap<Maps::OnlineOsm>,
};

// A null or destroyed window leaves rc zeroed, so its size reads as 0 x 0.
SIZE ClientSize(HWND wnd) {
  RECT rc{};
  ::GetClientRect(wnd, &rc);
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// EnumChildWindows goes down through all levels, so windows inside the splitter and its panes
// count too, not just direct children.
int CountChildren(HWND wnd) {
  int count = 0;
  ::EnumChildWindows(
      wnd, [](HWND, LPARAM p) -> BOOL { ++*reinterpret_cast<int*>(p); return TRUE; },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

class MapLayoutTest : public TestSupport::EmbeddedControlTest {
 protected:
  void SetUp() override {
    // The makers are replaced before the base SetUp, so that the control meets the test back-ends
    // from its start. The old ones are saved for TearDown.
    for (int kind = Maps::kFirstBackEnd; kind <= Maps::kLastBackEnd; ++kind)
      saved[kind] = Maps::SetMapWndMaker(static_cast<Maps::Map>(kind), kMakers[kind]);
    LayoutMapWnd::live = 0;
    // Without a working control the lines below would use a bad pointer, so a fatal failure in the
    // base SetUp ends this one as well.
    ASSERT_NO_FATAL_FAILURE(EmbeddedControlTest::SetUp());
    telmira = Query<ITelmiraActiveX>();
    ASSERT_NE(telmira, nullptr);
  }
  void TearDown() override {
    // Given back first, so that this reference does not keep the control alive through the base
    // TearDown.
    if (telmira) telmira->Release();
    EmbeddedControlTest::TearDown();
    // Checked after the base TearDown, because until then the control may still own its map
    // window. The saved makers go back last, which also undoes a maker that a test set for itself.
    EXPECT_EQ(LayoutMapWnd::live, 0) << "a map window outlived the control";
    for (int kind = Maps::kFirstBackEnd; kind <= Maps::kLastBackEnd; ++kind)
      Maps::SetMapWndMaker(static_cast<Maps::Map>(kind), saved[kind]);
  }

  // Holds only while the makers from kMakers are in place; tests that install a real back-end use
  // dynamic_cast on GetMapWindow instead.
  LayoutMapWnd* Map() const { return static_cast<LayoutMapWnd*>(ctrl->GetMapWindow()); }
  HWND MapHwnd() const { return Map() ? Map()->GetSafeHwnd() : nullptr; }
  // A map window of a kind with an info window beside it, the pane shown.
  void CreateWithInfoPane(Maps::Map type) {
    LayoutTestAccess::SetMapType(ctrl, type);
    ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
    // The map window has to exist by now: BuildSplitter moves it and the info window from the
    // control into the two panes.
    LayoutTestAccess::SetDisplayInfo(ctrl, true);
    ctrl->BuildSplitter();
    ASSERT_NE(ctrl->GetSplitter(), nullptr);
  }

  // One more than the last kind, because kLastBackEnd itself is used as an index.
  Maps::MapWndMaker saved[Maps::kLastBackEnd + 1] = {};
  ITelmiraActiveX* telmira = nullptr;
};

TEST_F(MapLayoutTest, CreatesTheMapWindowAsAChildFillingTheControl) {
  // Track size and zoom are set before CreateMapWindow, because the control hands them over while
  // it makes the window.
  ctrl->GetTrackOptions().TrackSize = 250;
  LayoutTestAccess::SetZoom(ctrl, 7, true);
  LayoutTestAccess::SetMapType(ctrl, Maps::OnlineOsm);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);

  LayoutMapWnd* map = Map();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->madeAs, Maps::OnlineOsm);
  EXPECT_EQ(::GetParent(map->GetSafeHwnd()), ctrl->GetSafeHwnd());
  EXPECT_EQ(::GetDlgCtrlID(map->GetSafeHwnd()), 1002);
  char name[16] = {};
  ::GetWindowTextA(map->GetSafeHwnd(), name, sizeof name);
  EXPECT_STREQ(name, "MapWnd");
  const LONG_PTR style = ::GetWindowLongPtrA(map->GetSafeHwnd(), GWL_STYLE);
  // All bits of the mask must be set; further style bits do not matter.
  EXPECT_EQ(style & 0x56000000, 0x56000000);
  const SIZE size = ClientSize(map->GetSafeHwnd());
  EXPECT_EQ(size.cx, 600);
  EXPECT_EQ(size.cy, 400);

  // What the control hands a new map window.
  EXPECT_TRUE(map->settingsLoaded);
  EXPECT_EQ(map->GetMaxTrackPoints(), 250);
  EXPECT_EQ(map->GetObjectList(), &ctrl->GetGpsObjects());
  EXPECT_EQ(map->GetOwner(), static_cast<IMapWndOwner*>(ctrl));
  // No centre was loaded or shown before, so this is the control's default for this kind of map.
  // The Mapple maps get a different one, as the fallback test shows.
  EXPECT_EQ(map->GetStoredCenter(), VGPSPosition(0, 51477800));
  EXPECT_EQ(map->GetLastZoomLevel(), 7);
  EXPECT_TRUE(map->GetLastUseLevel());

  // The map follows the control's size.
  ASSERT_EQ(container->Resize(500, 300), S_OK);
  // Lets queued window messages run before the new size is read.
  Host::PumpFor(20);
  const SIZE resized = ClientSize(MapHwnd());
  EXPECT_EQ(resized.cx, 500);
  EXPECT_EQ(resized.cy, 300);
}

TEST_F(MapLayoutTest, RecreationReplacesTheOldMapWindow) {
  LayoutTestAccess::SetMapType(ctrl, Maps::Bitmap);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  // Only the handle is kept, because the window object behind it goes away with the second
  // creation. IsWindow can still be asked about a dead handle.
  const HWND first = MapHwnd();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  EXPECT_FALSE(::IsWindow(first));
  EXPECT_NE(MapHwnd(), nullptr);
  // The old window object is gone as well, not just its handle.
  EXPECT_EQ(LayoutMapWnd::live, 1);
  // The new map window and the info window, which stays.
  EXPECT_EQ(CountChildren(ctrl->GetSafeHwnd()), 2);

  // Switching the back-end keeps the centre the old map showed.
  Map()->SetCenter(8000000, 50000000);
  // The control's own SetMapType, which replaces the window at once without a CreateMapWindow
  // call.
  ctrl->SetMapType(Maps::OnlineGoogle);
  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->madeAs, Maps::OnlineGoogle);
  EXPECT_EQ(Map()->GetStoredCenter(), VGPSPosition(8000000, 50000000));
  EXPECT_FALSE(Map()->GetLastUseLevel()) << "a new back-end starts from its own zoom";
  EXPECT_EQ(LayoutMapWnd::live, 1);
}

TEST_F(MapLayoutTest, FailedCreationLeavesNoMapWindow) {
  // Replaces the maker from SetUp for this test alone; TearDown restores the saved one.
  Maps::SetMapWndMaker(Maps::Bitmap, &MakeNothing);
  LayoutTestAccess::SetMapType(ctrl, Maps::Bitmap);
  EXPECT_EQ(telmira->CreateMapWindow(), E_FAIL);
  EXPECT_EQ(ctrl->GetMapWindow(), nullptr);
  // A failure takes the info window with it, so the control is left without children. Unlike a
  // missing MappleX it brings neither another map nor a message to the host.
  EXPECT_EQ(ctrl->GetInfoWindow(), nullptr);
  EXPECT_EQ(CountChildren(ctrl->GetSafeHwnd()), 0);
  EXPECT_TRUE(host->Messages().empty());
}

TEST_F(MapLayoutTest, MappleXMissingFallsBackToMappleGAndTellsTheHostOnce) {
  // No MappleX control is registered here, so the factory refuses kind 2.
  LayoutTestAccess::SetZoom(ctrl, 5, true);
  // SetUp did install a maker for MappleX, but it is not reached. The zoom of 5 is marked as set,
  // as 7 was for OnlineOsm, to show that the fallback does not pass it on.
  LayoutTestAccess::SetMapType(ctrl, Maps::MappleX);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->madeAs, Maps::MappleG);
  // The fallback is recorded in the control's own map type, not just in the window it made.
  EXPECT_EQ(ctrl->GetMapType(), Maps::MappleG);
  EXPECT_EQ(host->CallCount("IHostSink11::ShowMessage"), 1u);
  ASSERT_EQ(host->Messages().size(), 1u);
  EXPECT_FALSE(host->Messages()[0].empty());
  EXPECT_FALSE(Map()->GetLastUseLevel()) << "the stored zoom is not for this map";
  // No configuration was loaded: the Mapple maps' own default centre.
  EXPECT_EQ(Map()->GetStoredCenter(), VGPSPosition(139767125, 35681236));
}

// The real MappleG back-end over a fake viewer (or none, as without the
// adapter library).
MappleGTesting::FakeViewerSource* g_viewers = nullptr;
// A maker has no argument for the viewer source, so it comes through g_viewers, which must be set
// before a MappleG map is created.
VMapWnd* MakeMappleGOverFake(IMapWndOwner* owner, const CString& directory) {
  return new VMapWndMappleG(owner, directory, g_viewers->Factory());
}

// The configuration through ITelmiraActiveX, as the host keeps it.
std::vector<std::string> SaveLines(ITelmiraActiveX* telmira) {
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(telmira->SaveConfiguration(&v), S_OK);
  // The strings are copied out before VariantClear frees the variant that holds them.
  std::vector<std::string> lines = TestSupport::LinesOf(v);
  VariantClear(&v);
  return lines;
}
HRESULT LoadLines(ITelmiraActiveX* telmira, const std::vector<std::string>& lines) {
  VARIANT v = TestSupport::LinesVariant(lines);
  const HRESULT hr = telmira->LoadConfiguration(v);
  // The variant stays with the caller and is freed whether or not loading succeeded.
  VariantClear(&v);
  return hr;
}

TEST_F(MapLayoutTest, MappleXMissingGivesTheMappleGMapOrItsPlaceholderNeverAClaim) {
  // Cutting after the last backslash keeps that backslash, so a module path of C:\\bin\\tests.exe
  // gives C:\\bin\\Navrel01.dll.
  const CString path = AfxGetModulePath(nullptr);
  const HMODULE english =
      LoadLibraryKeepFpu(path.Left(path.ReverseFind('\\') + 1) + "Navrel01.dll", 0);
  ASSERT_NE(english, nullptr);
  // The exact words of the message are compared below, so the texts must come from the English
  // library.
  AfxSetResourceHandle(english);
  Maps::SetMapWndMaker(Maps::MappleG, &MakeMappleGOverFake);
  // Each fake outlives the map window that ends it.
  MappleGTesting::FakeViewerSource sources[2];
  // The second round also replaces the map window that the first one made, this time with no
  // viewer to be had.
  for (const bool adapter : {true, false}) {
    SCOPED_TRACE(adapter ? "with the viewer" : "without the adapter");
    MappleGTesting::FakeViewerSource& viewers = sources[adapter ? 0 : 1];
    viewers.give = adapter;
    g_viewers = &viewers;
    const size_t before = host->Messages().size();
    LayoutTestAccess::SetZoom(ctrl, 5, true);
    // Set again in each round, because the fallback changed the control's type to MappleG.
    LayoutTestAccess::SetMapType(ctrl, Maps::MappleX);
    ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
    auto* map = dynamic_cast<VMapWndMappleG*>(ctrl->GetMapWindow());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(ctrl->GetMapType(), Maps::MappleG);
    EXPECT_EQ(map->HasViewer(), adapter);
    // Without its viewer the map says so itself: no zoom, no centre.
    EXPECT_EQ(map->GetZoomLevel() == -1, !adapter);
    int32_t lon = 0, lat = 0;
    EXPECT_EQ(map->GetCenter(&lon, &lat), adapter);
    // The host hears once that MappleX is missing, in words that claim no
    // other map.
    ASSERT_EQ(host->Messages().size(), before + 1);
    EXPECT_EQ(host->Messages().back(), "The MappleX map control is not available on this computer.");
    // The stored zoom was MappleX's: the viewer starts at its own default.
    if (adapter) {
      EXPECT_EQ(viewers.viewer->zoom, 100000);
    }
  }
  // The map window has to end while its fake viewer still exists, so this comes before the sources
  // go out of scope. Likewise the resource handle is reset before the library behind it is
  // unloaded.
  LayoutTestAccess::DestroyChildWindows(ctrl);
  g_viewers = nullptr;
  AfxSetResourceHandle(nullptr);
  ::FreeLibrary(english);
}

TEST_F(MapLayoutTest, MappleGStyleSurvivesTheConfigurationExchange) {
  Maps::SetMapWndMaker(Maps::MappleG, &MakeMappleGOverFake);
  MappleGTesting::FakeViewerSource viewers;
  viewers.viewer->styles = {L"\x6a19\x6e96", L"\x9053\x8def\x5730\x56f3"};
  g_viewers = &viewers;
  LayoutTestAccess::SetMapType(ctrl, Maps::MappleG);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  auto* map = dynamic_cast<VMapWndMappleG*>(ctrl->GetMapWindow());
  ASSERT_NE(map, nullptr);
  // The second of the two styles, so that a map which simply took the first one would be noticed.
  map->m_strStyle = L"\x9053\x8def\x5730\x56f3";
  const std::vector<std::string> lines = SaveLines(telmira);

  // A fresh source for the second map: its record of style calls starts empty, so the single entry
  // found below comes from the loaded configuration.
  MappleGTesting::FakeViewerSource again;
  again.viewer->styles = viewers.viewer->styles;
  g_viewers = &again;
  ASSERT_EQ(LoadLines(telmira, lines), S_OK);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  map = dynamic_cast<VMapWndMappleG*>(ctrl->GetMapWindow());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->m_strStyle, L"\x9053\x8def\x5730\x56f3");
  ASSERT_EQ(again.viewer->styleSets.size(), 1u);
  EXPECT_EQ(again.viewer->styleSets[0], L"\x9053\x8def\x5730\x56f3");
  // The map window uses the fake viewer, which is a local of this test, so it must go first.
  LayoutTestAccess::DestroyChildWindows(ctrl);
  g_viewers = nullptr;
}

TEST_F(MapLayoutTest, InstalledMappleXIsShownAndItsZoomTravelsWithTheConfiguration) {
  // Registers the class for as long as cls lives, so here the factory finds a MappleX control and
  // does not fall back.
  Fake::FakeActiveXClass cls(Maps::CLSID_MappleXControl, [] { return new MappleXTesting::FakeMappleX; });
  ASSERT_EQ(cls.registered, S_OK);
  Maps::SetMapWndMaker(Maps::MappleX, &Maps::MakeMappleXMapWnd);
  const size_t messages = host->Messages().size();
  // Just below 1000 percent, so that a single ZoomIn is enough to reach the next map level.
  LayoutTestAccess::SetZoom(ctrl, 990, true);
  LayoutTestAccess::SetMapType(ctrl, Maps::MappleX);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  auto* map = dynamic_cast<VMapWndMappleX*>(ctrl->GetMapWindow());
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->GetMapControl(), nullptr);
  EXPECT_EQ(ctrl->GetMapType(), Maps::MappleX);
  EXPECT_EQ(host->Messages().size(), messages) << "no fallback, no message";
  // The stored zoom reached the control as the percent.
  EXPECT_EQ(map->GetZoomLevel(), 990);

  // MappleX's own "ZoomLevel" (its percent) and "MapType" (its level) come
  // back into the map's options, not into the control's zoom.
  map->ZoomIn();  // past 1000 %: level 1 at 50 %
  ASSERT_EQ(map->m_nMapLevel, 1);
  const int32_t percent = map->m_nZoomPercent;
  std::vector<std::string> lines = SaveLines(telmira);
  const auto at = [&lines](const std::string& key) {
    // The equals sign belongs to the search: without it, ZoomLevel would also match the line for
    // ZoomLevelNavrel.
    return std::find_if(lines.begin(), lines.end(),
                        [&key](const std::string& l) { return l.rfind(key + "=", 0) == 0; });
  };
  ASSERT_NE(at("ZoomLevel"), lines.end());
  // Compares positions: the control's own zoom must be written before the map's. If its line were
  // missing, the search would give the end of the list and the check would fail as well.
  EXPECT_LT(at("ZoomLevelNavrel"), at("ZoomLevel"));
  EXPECT_EQ(*at("ZoomLevel"), "ZoomLevel=" + std::to_string(percent));
  ASSERT_EQ(LoadLines(telmira, lines), S_OK);
  // The old window is destroyed first, so the next map has no predecessor to take its level and
  // percent from.
  LayoutTestAccess::DestroyChildWindows(ctrl);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  map = dynamic_cast<VMapWndMappleX*>(ctrl->GetMapWindow());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetZoomLevel(), percent);
  EXPECT_EQ(map->m_nMapLevel, 1);
  // The level reached the ActiveX object itself and is not just remembered by the window around
  // it.
  EXPECT_EQ(static_cast<MappleXTesting::FakeMappleX*>(cls.Last())->level, 1);
  LayoutTestAccess::DestroyChildWindows(ctrl);
  // Zero means that the map window gave back all its references; this can hold only after
  // DestroyChildWindows.
  EXPECT_EQ(cls.ReleaseLast(), 0u);
}

// The chooser, driven from a thread timer: pick the default entry or cancel.
struct ChooserDriver {
  int button = IDCANCEL;
  bool seen = false;
  // A timer procedure gets no pointer from the caller, so the driver in use is found through this
  // static.
  static ChooserDriver* current;
  // CreateMapWindow does not return while the chooser is open. The tick is delivered by the
  // dialog's own message loop, which is how the test gets to press a button.
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND wnd, LPARAM p) -> BOOL {
          char cls[16] = {};
          ::GetClassNameA(wnd, cls, sizeof cls);
          // #32770 is the window class of standard dialogs. Asking for a visible one avoids acting
          // before the chooser is on the screen.
          if (std::string(cls) == "#32770" && ::IsWindowVisible(wnd)) {
            *reinterpret_cast<HWND*>(p) = wnd;
            // Ends the enumeration at the first match.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialog));
    // The timer goes on ticking until the test kills it; seen limits the driver to one press.
    if (!dialog || !current || current->seen) return;
    // The click is posted, not sent, so that the dialog handles it in its own loop after this
    // callback has returned.
    current->seen = true;
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(current->button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, current->button)));
  }
};
ChooserDriver* ChooserDriver::current = nullptr;

TEST_F(MapLayoutTest, WithoutMapTypeTheChooserDecides) {
  const CString path = AfxGetModulePath(nullptr);
  const HMODULE english =
      LoadLibraryKeepFpu(path.Left(path.ReverseFind('\\') + 1) + "Navrel01.dll", 0);
  // The chooser's dialog comes from this library, so without it there is nothing to drive.
  if (!english) GTEST_SKIP() << "the English language library is not built";
  AfxSetResourceHandle(english);

  struct Case {
    int button;
    HRESULT result;
    Maps::Map type;
  };
  // Cancel has to come first: it leaves the type at None, so the second creation asks again. After
  // OK a type is set and no chooser would appear.
  const Case cases[] = {
      {IDCANCEL, E_FAIL, Maps::None},
      {IDOK, S_OK, VMapDlg::kEntries[VMapDlg::kDefaultEntry].type},
  };
  for (const Case& c : cases) {
    ChooserDriver driver;
    driver.button = c.button;
    ChooserDriver::current = &driver;
    // Without a window SetTimer ignores the id it is given and returns a new one, which KillTimer
    // needs.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &ChooserDriver::Tick);
    EXPECT_EQ(telmira->CreateMapWindow(), c.result) << "button " << c.button;
    ::KillTimer(nullptr, timer);
    ChooserDriver::current = nullptr;
    // Creation could also fail for another reason, so the result alone does not prove that the
    // chooser was shown.
    EXPECT_TRUE(driver.seen);
    EXPECT_EQ(ctrl->GetMapType(), c.type);
    EXPECT_EQ(ctrl->GetMapWindow() != nullptr, c.result == S_OK);
  }
  AfxSetResourceHandle(nullptr);
}

TEST_F(MapLayoutTest, InfoPaneSplitsTheControlAndFollowsResizes) {
  CreateWithInfoPane(Maps::OnlineOsm);
  EXPECT_TRUE(ctrl->IsInfoDisplayed());
  CWnd* info = ctrl->GetInfoWindow();
  CWnd* mapPane = LayoutTestAccess::MapPane(ctrl);
  CWnd* infoPane = LayoutTestAccess::InfoPane(ctrl);
  ASSERT_NE(mapPane, nullptr);
  ASSERT_NE(infoPane, nullptr);
  // control > frame > splitter > panes > map and info windows.
  EXPECT_EQ(::GetParent(MapHwnd()), mapPane->GetSafeHwnd());
  EXPECT_EQ(::GetParent(info->GetSafeHwnd()), infoPane->GetSafeHwnd());
  EXPECT_EQ(::GetParent(mapPane->GetSafeHwnd()), ctrl->GetSplitter()->GetSafeHwnd());
  EXPECT_EQ(::GetParent(ctrl->GetSplitter()->GetSafeHwnd()),
            ctrl->GetSplitterFrame()->GetSafeHwnd());
  EXPECT_EQ(::GetParent(ctrl->GetSplitterFrame()->GetSafeHwnd()), ctrl->GetSafeHwnd());
  EXPECT_TRUE(::IsWindowVisible(ctrl->GetSplitterFrame()->GetSafeHwnd()));

  // Info column 210 in a control 600 wide: the map gets 600 - 210 - 11.
  EXPECT_EQ(ClientSize(MapHwnd()).cx, 379);
  // The height loses 3 of the control's 400; after the resize to 300 below, it is 297.
  EXPECT_EQ(ClientSize(MapHwnd()).cy, 397);
  EXPECT_EQ(ClientSize(info->GetSafeHwnd()).cx, 210);

  ASSERT_EQ(container->Resize(800, 300), S_OK);
  Host::PumpFor(20);
  // 800 - 210 - 11 = 579: the info column keeps its width and the map takes up the whole change.
  EXPECT_EQ(ClientSize(MapHwnd()).cx, 579);
  EXPECT_EQ(ClientSize(MapHwnd()).cy, 297);
  EXPECT_EQ(ClientSize(info->GetSafeHwnd()).cx, 210);

  ASSERT_EQ(container->Resize(600, 400), S_OK);
  Host::PumpFor(20);
  // Both windows go back to being direct children of the control before the frame and its panes
  // are gone. The map fills the control again, while the info window stays alive with no width.
  ctrl->DismantleSplitter();
  EXPECT_FALSE(ctrl->IsInfoDisplayed());
  EXPECT_EQ(ctrl->GetSplitterFrame(), nullptr);
  EXPECT_EQ(ctrl->GetSplitter(), nullptr);
  EXPECT_EQ(::GetParent(MapHwnd()), ctrl->GetSafeHwnd());
  EXPECT_EQ(::GetParent(info->GetSafeHwnd()), ctrl->GetSafeHwnd());
  EXPECT_EQ(ClientSize(MapHwnd()).cx, 600);
  EXPECT_EQ(ClientSize(MapHwnd()).cy, 400);
  EXPECT_EQ(ClientSize(info->GetSafeHwnd()).cx, 0);
  // The width is remembered although the info window has none now, so the next BuildSplitter can
  // use it.
  EXPECT_EQ(ctrl->GetDisplayInfoWidth(), 210);
  // Only the map and the info window are left below the control.
  EXPECT_EQ(CountChildren(ctrl->GetSafeHwnd()), 2);

  // Narrower than the info column: the map column collapses to nothing.
  ctrl->BuildSplitter();
  // 200 - 210 - 11 would be -21; the map's width stops at 0.
  ASSERT_EQ(container->Resize(200, 300), S_OK);
  Host::PumpFor(20);
  EXPECT_EQ(ClientSize(MapHwnd()).cx, 0);
}

TEST_F(MapLayoutTest, SwitchingTheMapKeepsTheInfoPaneAndItsWidth) {
  CreateWithInfoPane(Maps::OnlineOsm);
  // The new map window has to go into the existing map pane, not directly below the control. A
  // width of 379 again means that the info column still has its 210.
  ctrl->SetMapType(Maps::Bitmap);
  ASSERT_NE(Map(), nullptr);
  EXPECT_EQ(Map()->madeAs, Maps::Bitmap);
  EXPECT_TRUE(ctrl->IsInfoDisplayed());
  EXPECT_EQ(::GetParent(MapHwnd()), LayoutTestAccess::MapPane(ctrl)->GetSafeHwnd());
  EXPECT_EQ(ClientSize(MapHwnd()).cx, 379);
  EXPECT_EQ(LayoutMapWnd::live, 1);
}

TEST_F(MapLayoutTest, DraggingTheColumnBorderTellsTheHost) {
  CreateWithInfoPane(Maps::OnlineOsm);
  CWnd* splitter = ctrl->GetSplitter();
  // Find the bar between the columns.
  int barX = -1;
  // Walks along one row until the first point that belongs to the column bar. If there is none,
  // barX stays -1 and the assertion after the loop ends the test.
  for (int x = 0; x < 600 && barX < 0; ++x) {
    if (static_cast<CSplitterWnd*>(splitter)->HitTest(POINT{x, 100}) ==
        CSplitterWnd::kColumnBarFirst)
      barX = x;
  }
  ASSERT_GE(barX, 0);
  // Building the pane may already have called the host, so counting starts here.
  host->ClearCalls();
  const HWND hwnd = splitter->GetSafeHwnd();
  ::SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, 100));
  ::SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX + 40, 100));
  ::SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(barX + 40, 100));
  // One report for the whole drag, not one for each mouse message.
  EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 1u);

  // The dragged width is what the pane keeps when it is taken apart.
  ctrl->DismantleSplitter();
  // Moving the bar to the right made the info pane wider. Only the direction is checked, not the
  // exact gain.
  EXPECT_GT(ctrl->GetDisplayInfoWidth(), 210);

  // Escape-style cancel: no report.
  host->ClearCalls();
  ctrl->BuildSplitter();
  // A button release with no press before it: no drag is running, so there is nothing to report.
  ASSERT_NE(ctrl->GetSplitter(), nullptr);
  ::SendMessageA(ctrl->GetSplitter()->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 0u);
}

TEST_F(MapLayoutTest, DestroyChildWindowsLeavesNoWindow) {
  CreateWithInfoPane(Maps::OnlineOsm);
  ASSERT_GT(CountChildren(ctrl->GetSafeHwnd()), 0);
  // With the splitter built, the map and info windows sit several levels below the control, and
  // all those levels have to go.
  LayoutTestAccess::DestroyChildWindows(ctrl);
  EXPECT_EQ(CountChildren(ctrl->GetSafeHwnd()), 0);
  EXPECT_EQ(ctrl->GetMapWindow(), nullptr);
  EXPECT_EQ(ctrl->GetInfoWindow(), nullptr);
  EXPECT_EQ(ctrl->GetSplitterFrame(), nullptr);
  EXPECT_EQ(ctrl->GetSplitter(), nullptr);
  EXPECT_EQ(LayoutMapWnd::live, 0);
  // Nothing left to destroy: a second run is harmless.
  LayoutTestAccess::DestroyChildWindows(ctrl);
}

TEST_F(MapLayoutTest, MapOwnerStoresTheViewReports) {
  // The calls go through the interface that a map window uses to report to the control.
  IMapWndOwner* owner = ctrl;
  EXPECT_EQ(owner->GetControlWindow(), ctrl->GetSafeHwnd());
  EXPECT_FALSE(owner->HasMapGeometry());
  owner->SetMapCorners(7000000, 51000000, 9000000, 49000000);
  // The same point twice gives false, then true: the result tells whether this point was already
  // the stored one.
  EXPECT_FALSE(owner->SetMapCenterPoint(8000000, 50000000));
  EXPECT_TRUE(owner->SetMapCenterPoint(8000000, 50000000));
  EXPECT_EQ(owner->GetMapFirstCorner(), VGPSPosition(7000000, 51000000));
  EXPECT_EQ(owner->GetMapSecondCorner(), VGPSPosition(9000000, 49000000));
  EXPECT_TRUE(owner->HasMapGeometry());
  // With (0, 0) as its second corner the view counts as having no geometry, although the first
  // corner is a real one.
  owner->SetMapCorners(7000000, 51000000, 0, 0);
  EXPECT_FALSE(owner->HasMapGeometry());
  // A relative name is put behind the given directory; a path with its own drive comes back
  // unchanged.
  EXPECT_STREQ(owner->ResolveRelativePath("tiles", "C:\\data\\"), "C:\\data\\tiles");
  EXPECT_STREQ(owner->ResolveRelativePath("D:\\tiles", "C:\\data\\"), "D:\\tiles");
}

}  // namespace

namespace {

TEST(MapLayoutWithoutWindow, CreateMapWindowFailsWithoutTheControlWindow) {
  // This test does without the fixture, so it starts OLE itself and ends it after the last object
  // is gone.
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  // Created directly and not placed in a container, so the control has no window.
  auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
  ASSERT_NE(ctrl, nullptr);
  ITelmiraActiveX* telmira = nullptr;
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                          reinterpret_cast<void**>(&telmira)),
            S_OK);
  // No chooser may appear: the control has no window to own it.
  EXPECT_EQ(telmira->CreateMapWindow(), E_FAIL);
  EXPECT_EQ(ctrl->GetMapWindow(), nullptr);
  telmira->Release();
  // With telmira released, this is the last reference: a result of 0 means that the control is
  // deleted, and ctrl may not be used after it.
  EXPECT_EQ(ctrl->ExternalRelease(), 0u);
  OleUninitialize();
}

}  // namespace
