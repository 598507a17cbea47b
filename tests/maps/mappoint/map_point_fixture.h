// The MapPoint back-end's test fixture: the fake MapPoint control registered
// under the real class id, a hidden host window, a fake owner, the control's
// object list (entry 0 the second cursor's marker), message boxes recorded,
// and the English language library as resources.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../fake_map_owner.h"
#include "fake_map_point.h"
#include "maps/locations/DialogDriver.h"
#include "maps/mappoint/MapWndMapPoint.h"

namespace MapPointTesting {

constexpr int kMapW = 400;
constexpr int kMapH = 320;  // the fake's toolbar strip and its 400 x 300 map area

class MapPointTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ASSERT_TRUE(language.Ok());
    RegisterFake();
    parentHwnd = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "STATIC", "host", WS_POPUP | WS_VISIBLE,
                                   30, 40, kMapW, kMapH, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parentHwnd, nullptr);
    parent = std::make_unique<CWnd>(parentHwnd);
    owner.window = parentHwnd;
    options.SetAt("MapFileName", "C:\\maps\\test.ptt");
    auto* marker = new VGPSObject(0, 0, false);
    marker->SetSecondCursorMarker(true);
    objects.AddTail(marker);
  }
  void TearDown() override {
    DestroyMap();
    if (parentHwnd != nullptr) ::DestroyWindow(parentHwnd);
    if (fakeClass) {
      EXPECT_EQ(fakeClass->ReleaseLast(), 0u) << "the back-end let go of the control";
      fakeClass.reset();
    }
    while (!objects.IsEmpty()) delete objects.RemoveHead();
    OleUninitialize();
  }
  void RegisterFake() {
    fakeClass = std::make_unique<Fake::FakeActiveXClass>(
        MapPoint::kControlClsid, [this] { return new FakeMapPointControl(&world); });
    ASSERT_EQ(fakeClass->registered, S_OK);
  }

  // A back-end with the options, as a window over the whole host.
  VMapWndMapPoint* Create() {
    auto* created = new VMapWndMapPoint(&owner, "C:\\module\\");
    created->LoadSettings(&options);
    created->SetObjectList(&objects);
    if (!created->CreateMapWindow(parent.get(), RECT{0, 0, kMapW, kMapH})) {
      delete created;
      return nullptr;
    }
    map = created;
    return created;
  }
  // The window goes, and with it the object.
  void DestroyMap() {
    if (map != nullptr) ::DestroyWindow(map->GetSafeHwnd());
    map = nullptr;
  }
  FakeMapPointControl* Control() const {
    return fakeClass ? static_cast<FakeMapPointControl*>(fakeClass->Last()) : nullptr;
  }
  VGPSObject* AddObject(double latitude, double longitude) {
    auto* object = new VGPSObject(VGPSObject::MicroDegreesFromDegrees(longitude),
                                  VGPSObject::MicroDegreesFromDegrees(latitude), true);
    objects.AddTail(object);
    return object;
  }
  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }

  TestSupport::LanguageLibrary language;
  TestSupport::MessageBoxRecorder boxes;
  World world;
  std::unique_ptr<Fake::FakeActiveXClass> fakeClass;
  HWND parentHwnd = nullptr;
  std::unique_ptr<CWnd> parent;
  FakeMapWndOwner owner;
  CMapStringToString options;
  VGPSObjectList objects;
  VMapWndMapPoint* map = nullptr;
};

}  // namespace MapPointTesting
