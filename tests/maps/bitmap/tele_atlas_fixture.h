// The bitmap map back-end's test fixture: a calibrated 200 x 100 picture in
// a temp folder, a hidden host window and a fake owner, plus a message box
// stand-in with a fixed answer.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../fake_map_owner.h"
#include "maps/bitmap/MapWndTeleAtlas.h"
#include "maps/locations/DialogDriver.h"
#include "platform/ole/Module.h"
#include "util/ProfileUtil.h"
#include "tests/support/BmpFile.h"
#include "util/TempFolder.h"

namespace TeleAtlasTesting {


// Message boxes answered with a fixed button, their texts recorded.
using MessageBoxAnswer = TestSupport::MessageBoxRecorder;

constexpr int kClientW = 400;
constexpr int kClientH = 300;

// A 200 x 100 picture: pixel (0, 0) at 50 N 8 E, (200, 100) at 49 N 10 E,
// so 100 pixels per degree both ways. In a 400 x 300 view at factor 1 the
// picture's top left lands on client pixel (100, 100).
class TeleAtlasTest : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(folder.ok());
    directory = folder.path().c_str();
    ASSERT_TRUE(folder.Write("map.bmp", TestSupport::BmpBytes(200, 100, RGB(0x80, 0x80, 0x80))));
    picture = folder.path() + "map.bmp";
    const std::string mcal = picture + ".mcal";
    IniWriteInt(mcal.c_str(), "CALIBRATION", "X1", 0);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "Y1", 0);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "Latitude1", 50000000);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "Longitude1", 8000000);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "X2", 200);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "Y2", 100);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "Latitude2", 49000000);
    IniWriteInt(mcal.c_str(), "CALIBRATION", "Longitude2", 10000000);
    RECT frame{0, 0, kClientW, kClientH};
    ::AdjustWindowRectEx(&frame, WS_POPUP, FALSE, 0);
    parentHwnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "STATIC", "host", WS_POPUP | WS_VISIBLE, 0, 0,
                                   frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(parentHwnd, nullptr);
    parent = std::make_unique<CWnd>(parentHwnd);
    owner.window = parentHwnd;
  }
  void TearDown() override {
    // The map window deletes its object with the window.
    if (parentHwnd != nullptr) ::DestroyWindow(parentHwnd);
    CoUninitialize();
  }

  // A back-end with the settings, as a window over the whole host.
  VMapWndTeleAtlas* Create(const char* dataFile) {
    auto* map = new VMapWndTeleAtlas(&owner, directory);
    CMapStringToString options;
    options.SetAt("DataFile", dataFile);
    map->LoadSettings(&options);
    if (!map->CreateMapWindow(parent.get(), RECT{0, 0, kClientW, kClientH})) {
      delete map;
      return nullptr;
    }
    return map;
  }
  void Paint(VMapWndTeleAtlas* map) {
    ::RedrawWindow(map->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  static POINT ToClient(VMapWndTeleAtlas* map, int32_t lon, int32_t lat) {
    int32_t x = -7, y = -7;
    map->GeoToClient(lon, lat, &x, &y);
    return POINT{x, y};
  }

  TempFolder folder;
  CString directory;
  std::string picture;
  HWND parentHwnd = nullptr;
  std::unique_ptr<CWnd> parent;
  FakeMapWndOwner owner;
};

}  // namespace TeleAtlasTesting
