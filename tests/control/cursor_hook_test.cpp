// The module's keyboard hook with controls embedded in real containers on
// this thread: keys posted to a control's window reach the control that was
// created last, two controls share one hook, the last one destroyed removes
// it, character messages and peeked messages move nothing, and F1 asks for
// the map window's help only while the focus is in the map window.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/KeyboardHook.h"
#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "tests/support/EmbeddedControl.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "tests/maps/stub_map_wnd.h"
#include "platform/OleTypes.h"
#include "tests/control/cursor_test_access.h"
#include "tests/control/gps_object_texts.h"

namespace {

using Host::FakeHost;
using Host::FakeSignal;

constexpr ULONGLONG kSecond = 1000000000ull;

// A map back-end with a plain window and no map.
using HookMapWnd = StubMapWnd;

// One control in its own container with its own fake host and a master
// object whose position signals have a sample every second; the test keeps
// its creation reference.
using Embedded = TestSupport::EmbeddedControl;

class CursorHookTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override {
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
    for (auto& each : embedded) Close(*each);
    OleUninitialize();
  }

  Embedded* Make() {
    embedded.push_back(std::make_unique<Embedded>());
    Embedded& e = *embedded.back();
    e.Embed({300, 200, true}, [](FakeHost& host) {
      const ULONG lon = host.AddSignal(FakeSignal("Lon"));
      const ULONG lat = host.AddSignal(FakeSignal("Lat"));
      for (ULONGLONG s = 0; s <= 20; ++s) {
        host.AddSample(lon, s * kSecond, 8.0 + s / 100.0);
        host.AddSample(lat, s * kSecond, 50.0);
      }
    });
    if (HasFatalFailure()) return nullptr;

    EXPECT_NE(ControlTesting::AddGpsObjectWithTexts(
                  e.ctrl, {"DisplayName=Car", "Master=1", "GPS_x=Lon", "GPS_y=Lat"}),
              0u);
    if (VGPSObject* master = e.ctrl->GetMasterObject()) master->SetTime(static_cast<int64_t>(10 * kSecond));
    return &e;
  }

  static void Close(Embedded& e) { e.Close(); }

  // Posts a message to the window and takes everything from the queue,
  // optionally peeking at each message once before it is removed.
  static void Deliver(HWND to, UINT message, WPARAM key, bool peekFirst = false) {
    ASSERT_TRUE(::PostMessageA(to, message, key, 0));
    MSG msg;
    if (peekFirst) ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
  }
  static void HoldKeys(const std::vector<int>& held) {
    BYTE keys[256] = {};
    for (int key : held) keys[key] = 0x80;
    ASSERT_TRUE(::SetKeyboardState(keys));
  }

  std::vector<std::unique_ptr<Embedded>> embedded;
};

TEST_F(CursorHookTest, TheNewestControlTakesTheKeysAndTheLastOneRemovesTheHook) {
  ASSERT_EQ(GetKeyboardHookHandle(), nullptr) << "a control of an earlier test kept the hook";
  Embedded* older = Make();
  ASSERT_NE(older, nullptr);
  const HHOOK hook = GetKeyboardHookHandle();
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(GetKeyboardHookTarget(), older->ctrl);
  // A control that never installed (its window never made) takes nothing away.
  auto* windowless = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
  ASSERT_NE(windowless, nullptr);
  RemoveKeyboardHook(windowless);
  EXPECT_EQ(windowless->ExternalRelease(), 0u);
  EXPECT_EQ(GetKeyboardHookHandle(), hook);
  EXPECT_EQ(GetKeyboardHookTarget(), older->ctrl);
  Embedded* newer = Make();
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(GetKeyboardHookHandle(), hook) << "one hook for the module";
  EXPECT_EQ(GetKeyboardHookTarget(), newer->ctrl);

  // Ctrl+Right at the newer control's window steps its cursor 1 once.
  HoldKeys({VK_CONTROL, VK_RIGHT});
  Deliver(newer->ctrl->GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT);
  EXPECT_EQ(newer->host->CursorTimes(), (std::vector<ULONGLONG>{11 * kSecond}));
  // A key at the older control's window is not the target's.
  Deliver(older->ctrl->GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT);
  EXPECT_TRUE(older->host->CursorTimes().empty());
  EXPECT_EQ(newer->host->CursorTimes().size(), 1u);
  // Looked at first and then taken, the key still steps once.
  Deliver(newer->ctrl->GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT, true);
  EXPECT_EQ(newer->host->CursorTimes(), (std::vector<ULONGLONG>{11 * kSecond, 12 * kSecond}));
  // The key goes up: the pick ends, nothing else.
  HoldKeys({VK_CONTROL});
  Deliver(newer->ctrl->GetSafeHwnd(), WM_KEYUP, VK_RIGHT);
  EXPECT_EQ(newer->host->CursorTimes().size(), 2u);
  // A character whose code equals VK_SHIFT (Ctrl+P) is no key release.
  HoldKeys({VK_CONTROL});
  Deliver(newer->ctrl->GetSafeHwnd(), WM_CHAR, VK_SHIFT);
  EXPECT_EQ(newer->host->CursorTimes().size(), 2u);
  // A real Shift release tells the host the master's time.
  HoldKeys({VK_CONTROL});
  Deliver(newer->ctrl->GetSafeHwnd(), WM_KEYUP, VK_SHIFT);
  EXPECT_EQ(newer->host->CursorTimes().size(), 3u);

  // The newer one goes: the older one gets no keys until a control is made.
  Close(*newer);
  EXPECT_EQ(GetKeyboardHookHandle(), hook);
  EXPECT_EQ(GetKeyboardHookTarget(), nullptr);
  HoldKeys({VK_CONTROL, VK_RIGHT});
  Deliver(older->ctrl->GetSafeHwnd(), WM_KEYDOWN, VK_RIGHT);
  EXPECT_TRUE(older->host->CursorTimes().empty());

  Close(*older);
  EXPECT_EQ(GetKeyboardHookHandle(), nullptr);
  EXPECT_EQ(GetKeyboardHookTarget(), nullptr);
}

TEST_F(CursorHookTest, HelpKeyOpensTheMapHelpOnlyFromTheMapWindow) {
  Embedded* e = Make();
  ASSERT_NE(e, nullptr);
  auto* map = new HookMapWnd;  // deletes itself with its window
  RECT rect{0, 0, 100, 100};
  ASSERT_TRUE(map->CreateMapWindow(e->ctrl, rect));
  CursorsTestAccess::SetMapWindow(e->ctrl, map);

  ::SetFocus(e->ctrl->GetSafeHwnd());
  ASSERT_EQ(::GetFocus(), e->ctrl->GetSafeHwnd());
  e->ctrl->OnKeyDownHook(VK_F1);
  EXPECT_TRUE(e->host->HelpRequests().empty());

  ::SetFocus(map->GetSafeHwnd());
  ASSERT_EQ(::GetFocus(), map->GetSafeHwnd());
  e->ctrl->OnKeyDownHook(VK_F1);
  const auto requests = e->host->HelpRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].data, 1511u);
  EXPECT_EQ(requests[0].command, 1u);
}

}  // namespace
