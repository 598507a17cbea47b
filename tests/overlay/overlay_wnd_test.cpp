// The overlay window through a real control and the fake host: hit-test
// order, drag targets, clicks and drags that move the cursor, the cursor
// handler's guard, tooltip texts, and a real window with its styles and
// tooltip set-up.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "framework/LanguageFiles.h"
#include "framework/ResStringCache.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndToolTip.h"
#include "platform/OleTypes.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"

class CursorsTestAccess {
 public:
  static void SetBrisen(CNavrelCtrl* ctrl, bool on) { ctrl->m_isBrisen = on; }
};

class LayeredWndTestAccess {
 public:
  static void SetInSetCursor(VLayeredWnd* wnd, bool on) { wnd->m_inSetCursor = on; }
  static void SetHovered(VLayeredWnd* wnd, Figra::VFigraObject* object) { wnd->m_pHovered = object; }
  static void MouseMove(VLayeredWnd* wnd, POINT point) { wnd->OnMouseMove(0, point); }
  static void LButtonUp(VLayeredWnd* wnd, POINT point) { wnd->OnLButtonUp(0, point); }
};

namespace {

using Host::FakeHost;
using Host::FakeSignal;

constexpr int kWidth = 200;
constexpr int kHeight = 100;

class OverlayWndTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // English texts for the tooltip labels (the string cache keeps the first
    // language it loads).
    const CString path = AfxGetModulePath(nullptr);
    english = LoadLibraryKeepFpu(path.Left(path.ReverseFind('\\') + 1) + "Navrel01.dll", 0);
  }
  static void TearDownTestSuite() {
    if (english) FreeLibrary(english);
    english = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    if (english) AfxSetResourceHandle(english);
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = FakeHost::Create();
    holder = std::make_unique<VLayeredWndHolder>(nullptr, ctrl);
    overlay = holder->GetOverlay();
    holder->SetClipRect(RECT{0, 0, kWidth, kHeight});
    holder->SetBounds(RECT{0, 0, kWidth, kHeight});
  }
  void TearDown() override {
    holder.reset();
    ctrl->ReleaseAllHostBindings();
    EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
    connections.UnadviseAll();
    EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    EXPECT_EQ(host->Release(), 0u);
    AfxSetResourceHandle(nullptr);
    OleUninitialize();
  }

  void Connect() {
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
  }
  // A GPS object of the control, made through the host (connect first).
  VGPSObject* AddObject(const std::vector<const char*>& attributes) {
    CStringArray items;
    for (const char* item : attributes) items.Add(item);
    VARIANT v;
    v.vt = VT_ARRAY | VT_BSTR;
    v.parray = Base::MakeBstrArray(items, CP_ACP);
    const uint32_t handle = ctrl->AddGpsObject(v);
    VariantClear(&v);
    for (POSITION pos = ctrl->GetGpsObjects().GetHeadPosition(); pos;) {
      VGPSObject* object = ctrl->GetGpsObjects().GetNext(pos);
      if (handle != 0 && object->GetHandle() == handle) return object;
    }
    return nullptr;
  }
  // An object appended to the control's list (the control owns it).
  VGPSObject* MakeObject(const char* name, int64_t time, bool master = false) {
    auto* object = new VGPSObject(0, 0, true);
    ctrl->AppendGpsObject(object);
    object->SetDisplayName(name);
    object->SetTime(time);
    if (master) object->SetMaster(true);
    return object;
  }
  void AddMarker(const RECT& r, VGPSObject* object) {
    overlay->AddMarker(CreateRectRgn(r.left, r.top, r.right, r.bottom), object);
  }
  // Starts a drag of the marker under point.
  void StartDrag(POINT point) {
    EXPECT_EQ(overlay->HandleCursorMessage(WM_LBUTTONDOWN, point), TRUE);
    ASSERT_TRUE(overlay->IsDragging());
  }
  static std::string Text(const CString& text) { return std::string(text.GetString()); }

  static HMODULE english;
  CNavrelCtrl* ctrl = nullptr;
  FakeHost* host = nullptr;
  Host::SinkConnections connections;
  std::unique_ptr<VLayeredWndHolder> holder;
  VLayeredWnd* overlay = nullptr;
};
HMODULE OverlayWndTest::english = nullptr;

TEST_F(OverlayWndTest, ImageMarksWinOverTrackMarksAndTheFirstEntryWins) {
  VGPSObject* car = MakeObject("Car", 5);
  VGPSObject* bus = MakeObject("Bus", 6);
  AddMarker(RECT{10, 10, 30, 30}, car);
  AddMarker(RECT{20, 20, 40, 40}, bus);
  overlay->AddTrackPoint(RECT{0, 0, 50, 50}, car, 100);
  overlay->AddTrackPoint(RECT{60, 0, 80, 20}, car, 200);
  overlay->AddTrackPoint(RECT{70, 0, 90, 20}, bus, 300);

  struct Case {
    POINT point;
    int marker;
    int trackPoint;
  } cases[] = {
      {{25, 25}, 0, 0},    // both marks and a track mark: the first mark
      {{35, 35}, 1, 0},    // only the second mark
      {{5, 5}, -1, 0},     // track mark only
      {{75, 10}, -1, 1},   // overlapping track marks: the first
      {{85, 10}, -1, 2},   //
      {{150, 80}, -1, -1}, // nothing
      {{30, 30}, 1, 0},    // right and bottom edges lie outside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(overlay->HitTestMarker(c.point), c.marker);
    EXPECT_EQ(overlay->HitTestTrackPoint(c.point), c.trackPoint);
  }
  // Nothing painted yet: no pick picture, no graphic object anywhere.
  EXPECT_EQ(overlay->HitTestFigraObject(POINT{25, 25}), nullptr);

  // A press over a mark that lies on a track mark starts a drag, no click.
  Connect();
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{25, 25});
  EXPECT_TRUE(overlay->IsDragging());
  EXPECT_TRUE(host->CursorTimes().empty());
}

TEST_F(OverlayWndTest, ClickOnATrackMarkMovesTheCursorAndTellsTheHost) {
  VGPSObject* car = MakeObject("Car", 5);
  overlay->AddTrackPoint(RECT{0, 0, 20, 20}, car, 1500);
  overlay->AddTrackPoint(RECT{10, 10, 30, 30}, car, 2500);

  AddMarker(RECT{40, 40, 60, 60}, car);

  // Without a host sink a click does nothing and a drag ends at the first move.
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{15, 15});
  EXPECT_FALSE(overlay->IsDragging());
  StartDrag(POINT{50, 50});
  LayeredWndTestAccess::MouseMove(overlay, POINT{15, 15});
  EXPECT_FALSE(overlay->IsDragging());

  Connect();
  // Mouse moves and other buttons only shape the cursor.
  overlay->HandleCursorMessage(WM_MOUSEMOVE, POINT{15, 15});
  overlay->HandleCursorMessage(WM_RBUTTONDOWN, POINT{15, 15});
  EXPECT_TRUE(host->CursorTimes().empty());
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{15, 15});
  EXPECT_EQ(host->CursorTimes(), std::vector<ULONGLONG>{1500}) << "the first record wins";
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{25, 25});
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{100, 90});
  EXPECT_EQ(host->CursorTimes(), (std::vector<ULONGLONG>{1500, 2500}));
  EXPECT_FALSE(overlay->IsDragging());

  // A re-entrant call returns at once and does nothing.
  LayeredWndTestAccess::SetInSetCursor(overlay, true);
  EXPECT_EQ(overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{15, 15}), TRUE);
  EXPECT_EQ(host->CursorTimes().size(), 2u);
  LayeredWndTestAccess::SetInSetCursor(overlay, false);
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{15, 15});
  EXPECT_EQ(host->CursorTimes().size(), 3u) << "the guard is cleared after each call";

  // While a measurement runs there are no clicks and no drag starts.
  ITelmiraActiveX* telmira = nullptr;
  ASSERT_TRUE(SUCCEEDED(ctrl->GetControllingUnknown()->QueryInterface(
      IID_ITelmiraActiveX, reinterpret_cast<void**>(&telmira))));
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{15, 15});
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{50, 50});
  EXPECT_EQ(host->CursorTimes().size(), 3u);
  EXPECT_FALSE(overlay->IsDragging());
  telmira->OnMeasurementStop();
  telmira->Release();
}

TEST_F(OverlayWndTest, DragTargetsFollowTheDraggedObjectsTrack) {
  Connect();
  VGPSObject* master = AddObject({"DisplayName=Car", "Master=1"});
  ASSERT_NE(master, nullptr);
  ASSERT_TRUE(master->IsMaster());
  VGPSObject* marker = ctrl->GetSecondCursorObject();
  VGPSObject* bus = MakeObject("Bus", 50);
  marker->SetTime(70);
  master->SetTime(0);

  AddMarker(RECT{0, 0, 10, 10}, bus);       // marker 0
  AddMarker(RECT{0, 90, 10, 100}, marker);  // marker 1
  // Track points: index in the comments.
  overlay->AddTrackPoint(RECT{20, 20, 40, 40}, bus, 50);       // 0: the bus's own time
  overlay->AddTrackPoint(RECT{30, 30, 50, 50}, bus, 60);       // 1
  overlay->AddTrackPoint(RECT{100, 20, 120, 40}, master, 70);  // 2: the marker's time
  overlay->AddTrackPoint(RECT{110, 20, 130, 40}, master, 80);  // 3
  overlay->AddTrackPoint(RECT{60, 60, 80, 80}, bus, 90);       // 4
  const auto& records = overlay->GetTrackPoints();
  auto record = [&](int i) { return records.GetAt(records.FindIndex(i)); };

  struct Case {
    const char* name;
    POINT press;  // where the drag starts
    POINT point;
    int target;  // index, -1 none
  } cases[] = {
      {"inside own mark of another time", {5, 5}, {45, 45}, 1},
      {"overlap: equal time skipped in the first pass", {5, 5}, {35, 35}, 1},
      {"inside the equal-time mark only: nearest is that mark", {5, 5}, {22, 22}, 0},
      {"master's mark not eligible for the bus: nearest own", {5, 5}, {125, 30}, 4},
      {"tie keeps the earlier record", {5, 5}, {55, 55}, 1},
      {"marker follows the master's marks", {5, 95}, {125, 30}, 3},
      {"marker: first pass skips the marker's time", {5, 95}, {115, 30}, 3},
      {"marker: bus marks not eligible", {5, 95}, {40, 40}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartDrag(c.press);
    const VLayerObjectTrackPoint* target = overlay->FindDragTarget(c.point);
    EXPECT_EQ(target, c.target < 0 ? nullptr : record(c.target));
    LayeredWndTestAccess::LButtonUp(overlay, c.point);
    EXPECT_FALSE(overlay->IsDragging());
  }

  // Beyond the larger client dimension from every centre: no target.
  StartDrag(POINT{5, 5});
  EXPECT_EQ(overlay->FindDragTarget(POINT{-400, -400}), nullptr);

  // A drag step over a mark of another time moves the cursor and tells the
  // host; a target of the dragged object's own time changes nothing.
  LayeredWndTestAccess::MouseMove(overlay, POINT{22, 22});
  EXPECT_TRUE(host->CursorTimes().empty());
  LayeredWndTestAccess::MouseMove(overlay, POINT{45, 45});
  EXPECT_EQ(host->CursorTimes(), std::vector<ULONGLONG>{60});
  EXPECT_TRUE(overlay->IsDragging());
  LayeredWndTestAccess::LButtonUp(overlay, POINT{45, 45});

  StartDrag(POINT{5, 95});
  LayeredWndTestAccess::MouseMove(overlay, POINT{125, 30});
  EXPECT_EQ(host->CursorTimes(), (std::vector<ULONGLONG>{60, 80}));
  LayeredWndTestAccess::LButtonUp(overlay, POINT{125, 30});

}

TEST_F(OverlayWndTest, TrackMarkTooltipShowsWholeMicroseconds) {
  VGPSObject* car = MakeObject("Car", 0);
  struct Case {
    int64_t time;
    const char* description;
  } cases[] = {
      {1500000000, "Time: 1.5e+06"},
      {1234567, "Time: 1234"},
      {999, "Time: 0"},
      {-1500, "Time: -1"},
      {0, "Time: 0"},
  };
  for (const Case& c : cases) {
    overlay->ClearHitLists();
    overlay->AddTrackPoint(RECT{0, 0, 20, 20}, car, c.time);
    CString label = "stale", description = "stale";
    overlay->GetToolTipTextAt(POINT{10, 10}, label, description);
    EXPECT_EQ(Text(label), "Track of Car");
    EXPECT_EQ(Text(description), c.description) << c.time;
  }
  // Nothing under the point: both texts empty.
  CString label = "stale", description = "stale";
  overlay->GetToolTipTextAt(POINT{100, 50}, label, description);
  EXPECT_TRUE(label.IsEmpty());
  EXPECT_TRUE(description.IsEmpty());
}

TEST_F(OverlayWndTest, ImageMarkTooltipListsFiveAttributes) {
  if (!english) GTEST_SKIP() << "the English language library is not built";
  Connect();
  VGPSObject* master = AddObject({"DisplayName=Car", "Master=1"});
  ASSERT_NE(master, nullptr);
  master->SetLatitudeText("N 48.1");
  master->SetLongitudeText("E 11.5");
  VGPSObject* marker = ctrl->GetSecondCursorObject();
  AddMarker(RECT{0, 0, 20, 20}, master);
  AddMarker(RECT{40, 0, 60, 20}, marker);

  const char* keys[] = {"GPS_y", "GPS_x", "GPS_speed", "GPS_course", "GPS_z"};
  auto expected = [&](int64_t time) {
    std::string text;
    for (const char* key : keys) {
      if (!text.empty()) text += "\n";
      text += Text(VGPSObject::GetAttributeDisplayName(key)) + ": " +
              Text(ctrl->GetAttributeValueText(master, key, time));
    }
    return text;
  };

  CString label, description;
  overlay->GetToolTipTextAt(POINT{10, 10}, label, description);
  EXPECT_EQ(Text(label), "Car");
  EXPECT_EQ(Text(description), expected(master->GetTime()));
  EXPECT_EQ(Text(description).rfind("Latitude: N 48.1\nLongitude: E 11.5\n", 0), 0u)
      << Text(description);

  // The second-cursor mark: its own label and the master's values.
  marker->SetTime(4000);
  overlay->GetToolTipTextAt(POINT{50, 10}, label, description);
  EXPECT_EQ(Text(label), "Difference cursor");
  EXPECT_EQ(Text(description), expected(4000));
  CursorsTestAccess::SetBrisen(ctrl, true);
  overlay->GetToolTipTextAt(POINT{50, 10}, label, description);
  EXPECT_EQ(Text(label), "Reference cursor");
}

TEST_F(OverlayWndTest, DeletedObjectsAreNoLongerUsed) {
  // A graphic object the control forgets is no longer hovered.
  auto* kept = reinterpret_cast<Figra::VFigraObject*>(0x1000);
  auto* gone = reinterpret_cast<Figra::VFigraObject*>(0x2000);
  LayeredWndTestAccess::SetHovered(overlay, kept);
  overlay->ForgetFigraObject(gone);
  EXPECT_EQ(overlay->GetHovered(), kept);
  overlay->ForgetFigraObject(kept);
  EXPECT_EQ(overlay->GetHovered(), nullptr);

  // Hit records of a GPS object that left the list before the next paint
  // give no tooltip and no drag target.
  Connect();
  auto ghost = std::make_unique<VGPSObject>(0, 0, true);
  ghost->SetDisplayName("Ghost");
  AddMarker(RECT{0, 0, 20, 20}, ghost.get());
  overlay->AddTrackPoint(RECT{40, 0, 60, 20}, ghost.get(), 5000);
  for (POINT point : {POINT{10, 10}, POINT{50, 10}}) {
    CString label = "stale", description = "stale";
    overlay->GetToolTipTextAt(point, label, description);
    EXPECT_TRUE(label.IsEmpty()) << label.GetString();
    EXPECT_TRUE(description.IsEmpty());
  }
  // A hovered graphic object that is not in the display list any more is
  // dropped instead of being asked for its texts.
  VGPSObject* car = MakeObject("Car", 0);
  overlay->AddTrackPoint(RECT{100, 0, 120, 20}, car, 3000);
  LayeredWndTestAccess::SetHovered(overlay, kept);
  CString label, description;
  overlay->GetToolTipTextAt(POINT{110, 10}, label, description);
  EXPECT_EQ(overlay->GetHovered(), nullptr);
  EXPECT_STREQ(label.GetString(), "Track of Car");

  StartDrag(POINT{10, 10});
  EXPECT_EQ(overlay->FindDragTarget(POINT{50, 10}), nullptr);
  LayeredWndTestAccess::MouseMove(overlay, POINT{50, 10});
  EXPECT_FALSE(overlay->IsDragging());
  EXPECT_TRUE(host->CursorTimes().empty());
  overlay->ClearHitLists();
}

// A hidden popup that owns the overlay in the window tests.
class OwnerWindow {
 public:
  OwnerWindow() {
    wnd = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
  }
  ~OwnerWindow() {
    if (wnd) DestroyWindow(wnd);
  }
  HWND wnd = nullptr;
};

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST_F(OverlayWndTest, RealWindowHasItsStylesTooltipAndMouseHandling) {
  OwnerWindow owner;
  ASSERT_NE(owner.wnd, nullptr);
  CWnd ownerWnd(owner.wnd);
  const RECT rect = {40, 30, 40 + kWidth, 30 + kHeight};
  const HWND hwnd = overlay->Create(&ownerWnd, rect);
  ASSERT_NE(hwnd, nullptr);
  Pump();

  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)), 0x08080080u);
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
  EXPECT_EQ(style & 0x98000000u, 0x98000000u);
  EXPECT_EQ(style & (WS_CHILD | WS_CAPTION | WS_THICKFRAME), 0u);
  char name[64] = {};
  GetWindowTextA(hwnd, name, sizeof(name));
  EXPECT_STREQ(name, "GpsLayeredWnd");
  EXPECT_EQ(GetClassLongPtrA(hwnd, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(GetClassLongPtrA(hwnd, GCLP_HCURSOR), 0u);
  EXPECT_EQ(GetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND), 0u);
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), owner.wnd);
  RECT placed;
  GetWindowRect(hwnd, &placed);
  EXPECT_TRUE(EqualRect(&placed, &rect));

  // The tooltip: one tool over the whole window, the delays and the width.
  VLayeredWndCustomMFCToolTipCtrl* tip = overlay->GetToolTip();
  ASSERT_NE(tip, nullptr);
  ASSERT_NE(tip->m_hWnd, nullptr);
  EXPECT_EQ(GetWindow(tip->m_hWnd, GW_OWNER), hwnd);
  EXPECT_NE(GetWindowLongPtrA(tip->m_hWnd, GWL_STYLE) & TTS_ALWAYSTIP, 0);
  EXPECT_EQ(tip->SendMessage(TTM_GETTOOLCOUNT), 1);
  EXPECT_EQ(tip->SendMessage(TTM_GETDELAYTIME, TTDT_AUTOPOP), 10176);
  EXPECT_EQ(tip->SendMessage(TTM_GETDELAYTIME, TTDT_INITIAL), 500);
  EXPECT_EQ(tip->SendMessage(TTM_GETDELAYTIME, TTDT_RESHOW), 100);
  EXPECT_EQ(tip->SendMessage(TTM_GETMAXTIPWIDTH), 32767);

  // Hiding keeps the window where it is.
  overlay->HideOverlay(rect);
  EXPECT_TRUE(IsWindowVisible(hwnd));

  // A press over an image mark takes the capture; losing it ends the drag.
  Connect();
  VGPSObject* car = MakeObject("Car", 5);
  AddMarker(RECT{0, 0, 20, 20}, car);
  overlay->AddTrackPoint(RECT{50, 50, 70, 70}, car, 777);
  overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{10, 10});
  EXPECT_TRUE(overlay->IsDragging());
  EXPECT_EQ(GetCapture(), hwnd);
  ReleaseCapture();
  EXPECT_FALSE(overlay->IsDragging());

  // WM_SETCURSOR with the pointer over the track mark is a click.
  if (SetCursorPos(rect.left + 60, rect.top + 60)) {
    POINT at;
    GetCursorPos(&at);
    if (at.x == rect.left + 60 && at.y == rect.top + 60) {
      EXPECT_EQ(SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                             MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
                TRUE);
      EXPECT_EQ(host->CursorTimes(), std::vector<ULONGLONG>{777});
    }
  }

  holder->DestroyOverlay();
  EXPECT_EQ(overlay->m_hWnd, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
