// A fixture for the commands, the host interfaces and the option pages: the
// embedded control (tests/support/EmbeddedControl.h) with a recording
// back-end behind the bitmap map type and the English language library for
// the dialogs. TearDown also checks that its map windows and its pages end
// clean.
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
#include "tests/support/EmbeddedControl.h"

// The fixture swaps the map window makers of four map types for MakeRecordingMap before its base
// sets up the control, so a map window the control then creates for one of them is a
// RecordingMapWnd. What the control asks of that window lands in vectors and counters, and its
// answers come from fields the test sets first, such as updates, handled, moveAnswer and makePage.
// CommandsTestAccess writes the control's private state directly, so nothing the control would do
// on such a change runs. SetUp notes the lock count and the old makers; TearDown compares the
// counts once the base is down, then puts the makers back.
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

  // An id not listed in updates is answered false. An entry {false, 0} still clears the check mark
  // before false is returned, while a check of -1 leaves the mark alone.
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
  // The request is counted even when makePage is empty and the answer is null. No pointer to the
  // page is kept here.
  VOlePropertyPage* CreateOptionPage(bool measuring) override {
    ++pagesAsked;
    lastMeasuring = measuring;
    return makePage ? makePage() : nullptr;
  }
  void MapScroll(int direction) override { scrolls.push_back(direction); }
  void ZoomIn() override { ++zoomIns; }
  void ZoomOut() override { ++zoomOuts; }
  // Follows the two counters only: two zoom-ins and one zoom-out give 7 + 2 - 1 = 8. SetZoomLevel
  // does not change it.
  int32_t GetZoomLevel() override { return 7 + zoomIns - zoomOuts; }
  void SetZoomLevel(int32_t level, bool useLevel) override {
    zooms.push_back({level, useLevel});
    StubMapWnd::SetZoomLevel(level, useLevel);
  }
  void GetMapScreenRect(RECT* rect) override {
    if (rect) GetWindowRect(rect);
  }
  void UpdateObjectPositions() override { ++positionUpdates; }
  // Recorded before the answer, so a move refused through moveAnswer still shows in moves.
  bool MoveMap(int32_t longitude, int32_t latitude) override {
    moves.push_back({longitude, latitude});
    return moveAnswer;
  }
  // -1 stands for a null list, which keeps it apart from an empty one, recorded as 0.
  void ZoomToTrack(const CList<VGPSPosition>* positions) override {
    fits.push_back(positions ? positions->GetCount() : -1);
  }
  // Only a call without an object counts; drawing a single object leaves redraws as it was.
  void DrawObjects(VGPSObject* object) override {
    if (!object) ++redraws;
  }
  // Counts calls without a DC or rectangle too. The plain fill lets a test find the printed area
  // by its colour.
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

// The type is a template argument because a maker receives only the owner and the directory.
template <Maps::Map kType>
VMapWnd* MakeRecordingMap(IMapWndOwner* owner, const CString& directory) {
  return new RecordingMapWnd(owner, directory, kType);
}

class EmbeddedControlTest : public TestSupport::EmbeddedControlTest {
 protected:
  EmbeddedControlTest() {
    options.width = 400;
    options.height = 300;
  }
  void SetUp() override {
    ASSERT_TRUE(language.Ok());
    // Read before the base sets up the control, so that TearDown can expect the same number once
    // the control is gone.
    locks = AfxOleGetLockCount();
    for (Maps::Map type : {Maps::MapPoint, Maps::Bitmap, Maps::OnlineGoogle, Maps::OnlineOsm})
      saved[type] = Maps::GetMapWndMaker(type);
    Maps::SetMapWndMaker(Maps::MapPoint, &MakeRecordingMap<Maps::MapPoint>);
    Maps::SetMapWndMaker(Maps::Bitmap, &MakeRecordingMap<Maps::Bitmap>);
    Maps::SetMapWndMaker(Maps::OnlineGoogle, &MakeRecordingMap<Maps::OnlineGoogle>);
    Maps::SetMapWndMaker(Maps::OnlineOsm, &MakeRecordingMap<Maps::OnlineOsm>);
    RecordingMapWnd::live = 0;
    // Runs after the makers are swapped, so that no map window of the real back-ends is made. The
    // wrapper stops SetUp here if the base fails; a fatal failure inside it would otherwise only
    // leave the base's own function, and ctrl would be used below.
    ASSERT_NO_FATAL_FAILURE(TestSupport::EmbeddedControlTest::SetUp());
    target = static_cast<IOleCommandTarget*>(ctrl->GetInterface(&IID_IOleCommandTarget));
    ASSERT_NE(target, nullptr);
  }
  void PrepareHost(Host::FakeHost& fake) override {
    lon = fake.AddSignal(Host::FakeSignal("Lon"));
    lat = fake.AddSignal(Host::FakeSignal("Lat"));
  }
  // The base goes first, since the control's windows and locks count until it is gone. The checks
  // are EXPECTs, so the makers are restored even when one fails.
  void TearDown() override {
    TestSupport::EmbeddedControlTest::TearDown();
    EXPECT_EQ(RecordingMapWnd::live, 0) << "a map window outlived the control";
    EXPECT_EQ(AfxOleGetLockCount(), locks) << "an object of the module was left behind";
    for (const auto& [type, maker] : saved) Maps::SetMapWndMaker(type, maker);
  }

  // A map window of the recording back-end (bitmap map type).
  RecordingMapWnd* CreateMap() {
    CommandsTestAccess::SetMapType(ctrl, Maps::Bitmap);
    EXPECT_TRUE(ctrl->CreateMapWindow());
    return Map();
  }
  // The cast is unchecked and holds only for windows made by MakeRecordingMap. Null before a map
  // window exists.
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
  IOleCommandTarget* target = nullptr;
  ULONG lon = 0, lat = 0;
};

}  // namespace ControlTesting
