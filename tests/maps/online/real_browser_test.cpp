// Smoke test of the online map over the system's real browser control, with
// the pages beside the test program as beside the module. The browser here
// renders nothing (no document ever arrives), so every script call must give
// its failure answer, and creation, sizing, printing and teardown must hold.
// The browser's own events and its questions to the site are real, though:
// the page's event navigation, its cancel, and the context menu.
#include <windows.h>
#include <exdisp.h>
#include <gtest/gtest.h>
#include <mshtmhst.h>

#include <memory>
#include <string>

#include "../fake_map_owner.h"
#include "maps/online/HtmlView.h"
#include "maps/online/MapWndOnline.h"
#include "platform/ComPtr.h"
#include "platform/OleTypes.h"

namespace {

CString ProgramDirectory() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text(path);
  return CString(text.substr(0, text.find_last_of('\\') + 1).c_str());
}

// Pumps for ms; the number of messages `message` posted to window meanwhile.
int PumpFor(DWORD ms, HWND window = nullptr, UINT message = 0) {
  int seen = 0;
  const DWORD end = ::GetTickCount() + ms;
  MSG msg;
  while (static_cast<LONG>(end - ::GetTickCount()) > 0) {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (window != nullptr && msg.hwnd == window && msg.message == message) ++seen;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(10);
  }
  return seen;
}

std::wstring LocationOf(IWebBrowser2* browser) {
  Base::Bstr location;
  browser->get_LocationURL(&location);
  return location.IsNull() ? std::wstring() : std::wstring(location.Get());
}

TEST(RealBrowser, TheMapHostsTheSystemBrowserAndAnswersNeutrallyWithoutAPage) {
  ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
  {
    HWND host = ::CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "STATIC", "host", WS_POPUP | WS_VISIBLE,
                                  0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    CWnd parent(host);
    FakeMapWndOwner owner;
    owner.window = host;
    VGPSObjectList objects;
    const CString directory = ProgramDirectory();
    Base::ComPtr<IDocHostUIHandler> ui;
    for (bool offline : {true, false}) {
      SCOPED_TRACE(offline);
      owner.calls.clear();
      auto* map = new VMapWndOnline(&owner, directory, VMapWndOnline::kModeOsm);
      CMapStringToString settings;
      settings.SetAt("IsOffline", offline ? "1" : "0");
      map->LoadSettings(&settings);
      map->SetObjectList(&objects);
      ASSERT_TRUE(map->CreateMapWindow(&parent, RECT{0, 0, 400, 300}));
      VHtmlView* view = map->GetBrowserView();
      ASSERT_NE(view, nullptr) << "the system's browser control is created";
      EXPECT_NE(view->GetBrowserWindow(), nullptr);
      Base::ComPtr<IWebBrowser2> browser;
      ASSERT_EQ(view->QueryBrowser(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
      VARIANT_BOOL silent = VARIANT_FALSE;
      EXPECT_EQ(browser->get_Silent(&silent), S_OK);
      EXPECT_EQ(silent, VARIANT_TRUE);
      EXPECT_NE(std::string(map->GetPageAddress()).find(offline ? "OSM_Offline.html?t={" : "html"),
                std::string::npos);
      PumpFor(200);

      // The page's event comes through the browser's own event sink: it
      // reaches the map, and the cancel goes back (the browser stays on
      // the page); an ordinary address is left to the browser.
      const std::wstring page = LocationOf(browser.Get());
      EXPECT_NE(page.find(offline ? L"OSM_Offline.html" : L".html"), std::wstring::npos);
      ASSERT_EQ(view->Navigate("http://navrel.invalid/NavrelOnlineEventHandler/InvalidateMarkerAndTrack?n=1"), S_OK);
      EXPECT_EQ(PumpFor(200, map->GetSafeHwnd(), VMapWndOnline::kViewChangedMessage), 1);
      EXPECT_EQ(LocationOf(browser.Get()), page);

      // The browser finds the UI handler on its site: a right click on the
      // page opens no menu of the browser's; the page fills the window
      // without a border and gets no object of the control.
      Base::ComPtr<IOleObject> control;
      ASSERT_EQ(view->QueryBrowser(IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK);
      Base::ComPtr<IOleClientSite> site;
      ASSERT_EQ(control->GetClientSite(&site), S_OK);
      ASSERT_NE(site, nullptr);
      ASSERT_EQ(site->QueryInterface(IID_IDocHostUIHandler, reinterpret_cast<void**>(&ui)), S_OK);
      POINT at{20, 20};
      EXPECT_EQ(ui->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr), S_OK);
      DOCHOSTUIINFO hostInfo{};
      hostInfo.cbSize = sizeof hostInfo;
      ASSERT_EQ(ui->GetHostInfo(&hostInfo), S_OK);
      EXPECT_NE(hostInfo.dwFlags & DOCHOSTUIFLAG_NO3DBORDER, 0u);
      IDispatch* external = reinterpret_cast<IDispatch*>(1);
      ui->GetExternal(&external);
      EXPECT_EQ(external, nullptr);
      site.Reset();
      control.Reset();

      int32_t lon = 5, lat = 6;
      EXPECT_EQ(map->GetZoomLevel(), -1);
      EXPECT_FALSE(map->GetCenter(&lon, &lat));
      EXPECT_EQ(lon, 5);
      EXPECT_STREQ(map->GetVendor(), "");
      map->ZoomIn();
      map->MapScroll(2);
      map->SetCenter(8000000, 50000000);
      map->SetZoomLevel(12, true);
      CList<VGPSPosition> track;
      track.AddTail(VGPSPosition(8000000, 50000000));
      map->ZoomToTrack(&track);
      ::SetWindowPos(map->GetSafeHwnd(), nullptr, 0, 0, 300, 200, SWP_NOZORDER);
      ::PostMessageA(map->GetSafeHwnd(), VMapWndOnline::kViewChangedMessage, 0, 0);
      PumpFor(50);
      EXPECT_TRUE(owner.calls.empty()) << "no bounds, no report";

      BITMAPINFO info{};
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), 100, -80, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      HDC dc = ::CreateCompatibleDC(nullptr);
      HGDIOBJ old = ::SelectObject(dc, dib);
      const RECT rect{0, 0, 100, 80};
      map->DrawMapImage(dc, &rect);
      ::SelectObject(dc, old);
      ::DeleteDC(dc);
      ::DeleteObject(dib);

      ASSERT_EQ(view->Navigate("http://navrel.invalid/elsewhere"), S_OK);
      EXPECT_EQ(PumpFor(200, map->GetSafeHwnd(), VMapWndOnline::kViewChangedMessage), 0);
      EXPECT_NE(LocationOf(browser.Get()), page);

      browser.Reset();
      map->DestroyWindow();
      PumpFor(50);
      // A question the browser still asks on its way out reaches nothing.
      POINT late{20, 20};
      EXPECT_EQ(ui->ShowContextMenu(CONTEXT_MENU_DEFAULT, &late, nullptr, nullptr), S_FALSE);
      ui.Reset();
    }
    ::DestroyWindow(host);
  }
  ::OleUninitialize();
}

}  // namespace
