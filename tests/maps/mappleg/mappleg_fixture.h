// The MappleG tests' fixture: a hidden 400 x 300 host window, a recording
// owner and a MappleG map window over a fake viewer.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <memory>

#include "../fake_map_owner.h"
#include "FakeViewer.h"
#include "maps/mappleg/MapWndMappleG.h"

namespace MappleGTesting {

constexpr int kClientW = 400;
constexpr int kClientH = 300;

class MappleGTest : public testing::Test {
 protected:
  void SetUp() override {
    RECT frame{0, 0, kClientW, kClientH};
    ::AdjustWindowRectEx(&frame, WS_POPUP, FALSE, 0);
    parentHwnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "STATIC", "host",
                                   WS_POPUP | WS_VISIBLE, 0, 0, frame.right - frame.left,
                                   frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parentHwnd, nullptr);
    parent = std::make_unique<CWnd>(parentHwnd);
    owner.window = parentHwnd;
  }
  void TearDown() override {
    // The map window deletes its object with the window.
    if (parentHwnd != nullptr) ::DestroyWindow(parentHwnd);
    parent->m_hWnd = nullptr;
  }

  // A map window made as the control makes it: settings first, then the window.
  VMapWndMappleG* Create(IMapWndOwner* mapOwner, CMapStringToString* options = nullptr) {
    auto* map = new VMapWndMappleG(mapOwner, "C:\\module\\", source.Factory());
    map->LoadSettings(options);
    if (!map->CreateMapWindow(parent.get(), RECT{0, 0, kClientW, kClientH})) {
      delete map;
      return nullptr;
    }
    return map;
  }
  VMapWndMappleG* Create() { return Create(&owner); }
  FakeViewer& Viewer() { return *source.viewer; }

  FakeMapWndOwner owner;
  FakeViewerSource source;
  HWND parentHwnd = nullptr;
  std::unique_ptr<CWnd> parent;
};

}  // namespace MappleGTesting
