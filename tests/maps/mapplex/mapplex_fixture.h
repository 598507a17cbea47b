// The MappleX tests' fixture: the fake control's class registered in
// process, a 400 x 300 host window, a recording owner, a temporary module
// folder for "GPS_JPN.ini", and a MappleX map window made as the control
// makes it. At the end the fake must have been released by everyone.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../fake_map_owner.h"
#include "FakeMappleX.h"
#include "maps/locations/DialogDriver.h"
#include "maps/mapplex/MapWndMappleX.h"
#include "util/TempFolder.h"

namespace MappleXTesting {

constexpr int kClientW = 400;
constexpr int kClientH = 300;

// A window class whose windows record the context menus they receive.
struct MenuRecorder {
  static inline std::vector<POINT> menus;
  static LRESULT CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CONTEXTMENU) {
      menus.push_back(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    }
    return ::DefWindowProcA(wnd, message, wParam, lParam);
  }
  static const char* Class() {
    static const char* name = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &Proc;
      wc.hInstance = ::GetModuleHandleA(nullptr);
      wc.lpszClassName = "MappleXTestHost";
      ::RegisterClassA(&wc);
      return "MappleXTestHost";
    }();
    return name;
  }
};

class MappleXTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ASSERT_TRUE(folder.ok());
    cls = std::make_unique<Fake::FakeActiveXClass>(Maps::CLSID_MappleXControl, [this] {
      auto* control = new FakeMappleX;
      if (configure) configure(*control);
      return control;
    });
    ASSERT_EQ(cls->registered, S_OK);
    MenuRecorder::menus.clear();
    RECT frame{0, 0, kClientW, kClientH};
    ::AdjustWindowRectEx(&frame, WS_POPUP, FALSE, 0);
    parentHwnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, MenuRecorder::Class(), "host",
                                   WS_POPUP | WS_VISIBLE, 30, 40, frame.right - frame.left,
                                   frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parentHwnd, nullptr);
    parent = std::make_unique<CWnd>(parentHwnd);
    owner.window = parentHwnd;
  }
  void TearDown() override {
    if (parentHwnd != nullptr) ::DestroyWindow(parentHwnd);
    if (parent) parent->m_hWnd = nullptr;
    if (cls && cls->made > 0) {
      EXPECT_EQ(cls->ReleaseLast(), 0u) << "the control outlived its map window";
    }
    cls.reset();
    ::OleUninitialize();
  }

  VMapWndMappleX* Create(CMapStringToString* options = nullptr) {
    auto* map = new VMapWndMappleX(&owner, folder.path().c_str());
    map->LoadSettings(options);
    if (!map->CreateMapWindow(parent.get(), RECT{0, 0, kClientW, kClientH})) {
      delete map;
      return nullptr;
    }
    return map;
  }
  FakeMappleX* Control() const { return static_cast<FakeMappleX*>(cls->Last()); }
  // An event of the control, arguments in declared order.
  void Fire(DISPID id, std::vector<VARIANT> args = {}) { Control()->Fire(id, std::move(args)); }
  void Mouse(DISPID id, short button, long x, long y) {
    Fire(id, {Fake::I2(button), Fake::I2(0), Fake::I4(x), Fake::I4(y)});
  }

  // Set before Create to shape the control the factory makes.
  std::function<void(FakeMappleX&)> configure;
  // Registered once COM is up.
  std::unique_ptr<Fake::FakeActiveXClass> cls;
  FakeMapWndOwner owner;
  TempFolder folder;
  TestSupport::MessageBoxRecorder boxes;
  HWND parentHwnd = nullptr;
  std::unique_ptr<CWnd> parent;
};

// Holds Ctrl down in the thread's key state for its life.
class ControlKeyDown {
 public:
  ControlKeyDown() { Set(0x80); }
  ~ControlKeyDown() { Set(0); }

 private:
  static void Set(BYTE state) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = state;
    keys[VK_LCONTROL] = state;
    ::SetKeyboardState(keys);
  }
};

}  // namespace MappleXTesting
