// A fixture for the commands, the host interfaces and the option pages: the
// control embedded in a frameless host window with the fake host on all
// seventeen points, a recording back-end behind the bitmap map type and the
// English language library for the dialogs. TearDown checks that the
// control, its map windows, its pages and the host's bindings end clean.
#pragma once

#include <windows.h>
#include <docobj.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"
#include "maps/locations/DialogDriver.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/control/gps_object_texts.h"

class CommandsTestAccess {
 public:
  static void SetMeasuring(CNavrelCtrl* ctrl, bool on) { ctrl->m_measurementRunning = on; }
  static void SetBrisen(CNavrelCtrl* ctrl, bool on) { ctrl->m_isBrisen = on; }
  static void SetMapType(CNavrelCtrl* ctrl, Maps::Map type) { ctrl->m_mapType = type; }
  static void SetDisplayInfo(CNavrelCtrl* ctrl, bool on) { ctrl->m_displayInfo = on; }
  static void DestroyChildWindows(CNavrelCtrl* ctrl) { ctrl->DestroyChildWindows(); }
  static int32_t ZoomLevel(CNavrelCtrl* ctrl) { return ctrl->m_zoomLevel; }
};

namespace ControlTesting {

// A back-end that records what the control asks of it.
class RecordingMapWnd : public StubMapWnd {
 public:
  RecordingMapWnd(IMapWndOwner* owner, const CString& directory, Maps::Map kind)
      : StubMapWnd(owner, directory), type(kind) {
    ++live;
  }
  ~RecordingMapWnd() override { --live; }

  bool OnUpdateMapCommand(CCmdUI* ui) override {
    if (!ui) return false;
    const auto it = updates.find(ui->m_nID);
    if (it == updates.end()) return false;
    if (it->second.check >= 0) ui->SetCheck(it->second.check);
    return it->second.handled;
  }
  bool OnMapCommand(UINT id) override {
    commands.push_back(id);
    return handled;
  }
  VOlePropertyPage* CreateOptionPage(bool measuring) override {
    ++pagesAsked;
    lastMeasuring = measuring;
    return makePage ? makePage() : nullptr;
  }
  void MapScroll(int direction) override { scrolls.push_back(direction); }
  void ZoomIn() override { ++zoomIns; }
  void ZoomOut() override { ++zoomOuts; }
  int32_t GetZoomLevel() override { return 7 + zoomIns - zoomOuts; }
  void SetZoomLevel(int32_t level, bool useLevel) override {
    zooms.push_back({level, useLevel});
    StubMapWnd::SetZoomLevel(level, useLevel);
  }
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
  void UpdateObjectPositions() override { ++positionUpdates; }
  bool MoveMap(int32_t longitude, int32_t latitude) override {
    moves.push_back({longitude, latitude});
    return moveAnswer;
  }
  void ZoomToTrack(const CList<VGPSPosition>* positions) override {
    fits.push_back(positions ? positions->GetCount() : -1);
  }
  void DrawObjects(VGPSObject* object) override {
    if (!object) ++redraws;
  }
  void DrawMapImage(HDC hdc, const RECT* rect) override {
    ++prints;
    if (hdc && rect) {
      HBRUSH brush = ::CreateSolidBrush(printColour);
      ::FillRect(hdc, rect, brush);
      ::DeleteObject(brush);
    }
  }

  struct Update {
    bool handled;
    int check;  // -1: the back-end sets no check mark
  };
  struct Zoom {
    int32_t level;
    bool useLevel;
  };
  struct Move {
    int32_t longitude;
    int32_t latitude;
    bool operator==(const Move& other) const {
      return longitude == other.longitude && latitude == other.latitude;
    }
  };
  Maps::Map type;
  std::map<UINT, Update> updates;
  bool handled = true;
  std::function<VOlePropertyPage*()> makePage;
  int pagesAsked = 0;
  bool lastMeasuring = false;
  std::vector<UINT> commands;
  std::vector<int> scrolls;
  int zoomIns = 0, zoomOuts = 0, positionUpdates = 0, redraws = 0, prints = 0;
  std::vector<Zoom> zooms;
  std::vector<Move> moves;
  bool moveAnswer = true;
  std::vector<INT_PTR> fits;
  COLORREF printColour = RGB(0, 128, 255);
  static inline int live = 0;
};

template <Maps::Map kType>
VMapWnd* MakeRecordingMap(IMapWndOwner* owner, const CString& directory) {
  return new RecordingMapWnd(owner, directory, kType);
}

class EmbeddedControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(language.Ok());
    locks = AfxOleGetLockCount();
    for (Maps::Map type : {Maps::MapPoint, Maps::Bitmap, Maps::OnlineGoogle, Maps::OnlineOsm})
      saved[type] = Maps::GetMapWndMaker(type);
    Maps::SetMapWndMaker(Maps::MapPoint, &MakeRecordingMap<Maps::MapPoint>);
    Maps::SetMapWndMaker(Maps::Bitmap, &MakeRecordingMap<Maps::Bitmap>);
    Maps::SetMapWndMaker(Maps::OnlineGoogle, &MakeRecordingMap<Maps::OnlineGoogle>);
    Maps::SetMapWndMaker(Maps::OnlineOsm, &MakeRecordingMap<Maps::OnlineOsm>);
    RecordingMapWnd::live = 0;
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = Host::FakeHost::Create();
    lon = host->AddSignal(Host::FakeSignal("Lon"));
    lat = host->AddSignal(Host::FakeSignal("Lat"));
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
    Host::HostOptions options;
    options.width = 400;
    options.height = 300;
    options.frameless = true;
    container = std::make_unique<Host::HostContainer>(options);
    ASSERT_EQ(container->Create(), S_OK);
    ASSERT_EQ(container->EmbedObject(ctrl->GetControllingUnknown()), S_OK) << container->FailedStep();
    EXPECT_GT(ctrl->ExternalRelease(), 0u);
    ASSERT_NE(ctrl->GetSafeHwnd(), nullptr);
    target = static_cast<IOleCommandTarget*>(ctrl->GetInterface(&IID_IOleCommandTarget));
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    if (container) {
      // The sinks stay until the control has let go of its site: it releases
      // its bindings through them.
      container->Close([this] { connections.UnadviseAll(); });
      EXPECT_EQ(container->LastReleaseCount(), 0u) << "the control outlived its container";
      container.reset();
    }
    connections.UnadviseAll();
    EXPECT_EQ(RecordingMapWnd::live, 0) << "a map window outlived the control";
    EXPECT_EQ(AfxOleGetLockCount(), locks) << "an object of the module was left behind";
    if (host) {
      EXPECT_EQ(host->ExpectBalanced(allowedLeaks), std::vector<std::string>());
      EXPECT_EQ(host->Release(), 0u);
    }
    for (const auto& [type, maker] : saved) Maps::SetMapWndMaker(type, maker);
    OleUninitialize();
  }

  // A map window of the recording back-end (bitmap map type).
  RecordingMapWnd* CreateMap() {
    CommandsTestAccess::SetMapType(ctrl, Maps::Bitmap);
    EXPECT_TRUE(ctrl->CreateMapWindow());
    return Map();
  }
  RecordingMapWnd* Map() const { return static_cast<RecordingMapWnd*>(ctrl->GetMapWindow()); }
  // An object the host adds with these "key=value" texts; its handle.
  uint32_t AddObject(std::initializer_list<const char*> texts) {
    return AddGpsObjectWithTexts(ctrl, texts);
  }
  // A master object bound to the host's "Lon" and "Lat".
  uint32_t AddBoundMaster() { return AddObject({"DisplayName=Car", "GPS_x=Lon", "GPS_y=Lat", "Master=1"}); }
  // A command as the host's menu sends it: WM_COMMAND to the control window.
  void Send(UINT id) { ::SendMessageA(ctrl->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  // The flags the host's menu build sees for a command.
  DWORD Status(UINT id) {
    OLECMD cmd{id, 0};
    EXPECT_EQ(target->QueryStatus(nullptr, 1, &cmd, nullptr), S_OK);
    return cmd.cmdf;
  }
  size_t Notifications() const { return host->CallCount("IHostSink::NotifyStateChanged"); }

  TestSupport::LanguageLibrary language;
  LONG locks = 0;
  std::map<Maps::Map, Maps::MapWndMaker> saved;
  CNavrelCtrl* ctrl = nullptr;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
  std::unique_ptr<Host::HostContainer> container;
  IOleCommandTarget* target = nullptr;
  ULONG lon = 0, lat = 0;
  // Signals whose bindings the host itself dropped (it removed the signal).
  std::vector<std::string> allowedLeaks;
};

}  // namespace ControlTesting
