// The online map's test fixture: a module folder with the three pages, a
// hidden host window, the fake owner, fake browser engines that show a fake
// map page, and a routing table the test chooses.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "../fake_map_owner.h"
#include "fake_browser.h"
#include "maps/online/HtmlView.h"
#include "maps/online/MapWndOnline.h"
#include "maps/online/PageAddress.h"
#include "util/TempFolder.h"

namespace OnlineTesting {

constexpr int kClientW = 400;
constexpr int kClientH = 300;

// The routing table the fake reader answers with.
enum class Routes { kDefault, kNoDefault, kSizeFails, kReadFails, kCountTooLarge };
inline Routes g_routes = Routes::kDefault;

inline DWORD WINAPI FakeRouteTable(PMIB_IPFORWARDTABLE table, PULONG size, BOOL) {
  const ULONG need = static_cast<ULONG>(offsetof(MIB_IPFORWARDTABLE, table) + 2 * sizeof(MIB_IPFORWARDROW));
  if (g_routes == Routes::kSizeFails) return ERROR_NOT_SUPPORTED;
  if (table == nullptr || *size < need) {
    *size = need;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  if (g_routes == Routes::kReadFails) return ERROR_GEN_FAILURE;
  table->dwNumEntries = g_routes == Routes::kCountTooLarge ? 100000 : 2;
  table->table[0].dwForwardDest = 0x0000A8C0;  // 192.168.0.0
  table->table[1].dwForwardDest = g_routes == Routes::kDefault ? 0 : 0x0100007F;
  return NO_ERROR;
}

// A map window whose placeholder paint a test can call.
class TestMapWnd : public VMapWndOnline {
 public:
  using VMapWndOnline::VMapWndOnline;
  void Draw(HDC dc) { OnDraw(dc); }
};

class OnlineMapTest : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(folder.ok());
    directory = folder.path().c_str();
    for (const char* page : {"OSM.html", "OSM_Offline.html", "NoInternet.html"})
      ASSERT_TRUE(folder.Write(page, "<html></html>"));
    browsers.document = &document;
    g_routes = Routes::kDefault;
    previousReader = Maps::SetRouteTableReader(&FakeRouteTable);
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
    Maps::SetRouteTableReader(previousReader);
    CoUninitialize();
  }

  // A back-end of the mode with the settings, as a window over the host.
  TestMapWnd* Create(int32_t mode = VMapWndOnline::kModeOsm, CMapStringToString* settings = nullptr) {
    auto* map = new TestMapWnd(&owner, directory, mode);
    map->LoadSettings(settings);
    map->SetObjectList(&objects);
    if (!map->CreateMapWindow(parent.get(), RECT{0, 0, kClientW, kClientH})) {
      delete map;
      return nullptr;
    }
    return map;
  }
  FakeBrowser::FakeBrowserEngine* Engine() const { return browsers.Last(); }
  // The page loads: the view hands the document to its page and the map re-applies its view.
  void Load() { Engine()->CompleteLoad(); }
  static void Pump() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  // The page reports a view change, and the posted report runs.
  void ViewChanges() {
    ASSERT_TRUE(Engine()->FireViewEvent());
    Pump();
  }

  TempFolder folder;
  CString directory;
  FakeBrowser::FakeMapScript script;
  FakeBrowser::FakeHtmlDocument document{&script};
  FakeBrowser::FakeBrowserScope browsers;
  FakeMapWndOwner owner;
  VGPSObjectList objects;
  Maps::RouteTableReader previousReader = nullptr;
  HWND parentHwnd = nullptr;
  std::unique_ptr<CWnd> parent;
};

}  // namespace OnlineTesting
