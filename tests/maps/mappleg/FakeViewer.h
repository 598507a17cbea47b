// A MappleG viewer for tests: a real child window, a view computed from its
// centre, zoom level and window size (units per pixel = zoom / 100), styles,
// vendor and version as set, knobs for the failures a real viewer may show,
// and a log of every call. Every view change calls the owner's callback at
// once and records its answer.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maps/mappleg/MappleGViewer.h"

namespace MappleGTesting {

class FakeViewer : public IMappleGViewer {
 public:
  // --- Knobs ---
  bool createFails = false;
  bool callbackDuringCreate = false;
  // Zoom steps change nothing.
  bool stuck = false;
  // ZoomOut alternates between two levels below the widest view.
  bool oscillate = false;
  std::vector<std::wstring> styles;
  std::wstring stylesResult = L"Fallback style";
  std::wstring current = L"Current style";
  std::wstring vendor = L"Fake vendor";
  std::wstring version = L"Fake 1.0";
  // Added by ConvertCoordToMappleG.
  int32_t dx = 0;
  int32_t dy = 0;
  // A count the viewer claims for its styles (-1: the real number).
  int32_t claimedStyleCount = -1;

  // --- Model ---
  int32_t cx = 503100000;  // 139.75 E
  int32_t cy = 128448000;  // 35.68 N
  int32_t zoom = 100000;
  HWND window = nullptr;
  INavrelCallback* callback = nullptr;
  bool destroyed = false;

  // --- Records ---
  std::vector<std::string> log;
  std::vector<std::wstring> styleSets;
  std::vector<int32_t> callbackAnswers;
  int zoomSteps = 0;

  // What the adapter does when the module gives the viewer back.
  void Destroy() {
    log.push_back("Destroy");
    destroyed = true;
    if (window != nullptr && ::IsWindow(window)) ::DestroyWindow(window);
    window = nullptr;
    callback = nullptr;
  }
  HWND Create(DWORD style, const RECT* rect, HWND parent, INavrelCallback* cb) override {
    log.push_back("Create");
    if (createFails) return nullptr;
    callback = cb;
    if (callbackDuringCreate) Changed();
    window = ::CreateWindowExA(0, WindowClass(), "", style, rect->left, rect->top,
                               rect->right - rect->left, rect->bottom - rect->top, parent, nullptr,
                               nullptr, nullptr);
    createStyle = style;
    return window;
  }
  void MapScroll(int32_t direction) override {
    log.push_back("MapScroll(" + std::to_string(direction) + ")");
    const int64_t qx = Width() / 4, qy = Height() / 4;
    switch (direction) {
      case 0: cy += static_cast<int32_t>(qy); break;
      case 1: cx += static_cast<int32_t>(qx); break;
      case 2: cy -= static_cast<int32_t>(qy); break;
      case 3: cx -= static_cast<int32_t>(qx); break;
      default: return;
    }
    Changed();
  }
  void ZoomIn() override {
    log.push_back("ZoomIn");
    ++zoomSteps;
    if (!stuck) zoom = std::max(1000, zoom / 2);
    Changed();
  }
  void ZoomOut() override {
    log.push_back("ZoomOut");
    ++zoomSteps;
    if (oscillate) zoom = zoom == 200000 ? 400000 : 200000;
    else if (!stuck) zoom = std::min(5000000, zoom * 2);
    Changed();
  }
  int32_t GetZoomLevel() override { return zoom; }
  void SetZoomLevel(int32_t level) override {
    log.push_back("SetZoomLevel(" + std::to_string(level) + ")");
    zoom = level;
    Changed();
  }
  void GetCenter(int32_t* x, int32_t* y) override {
    *x = cx;
    *y = cy;
  }
  void SetCenter(int32_t x, int32_t y) override {
    log.push_back("SetCenter(" + std::to_string(x) + "," + std::to_string(y) + ")");
    cx = x;
    cy = y;
    Changed();
  }
  bool MoveMap(int32_t x, int32_t y) override {
    log.push_back("MoveMap(" + std::to_string(x) + "," + std::to_string(y) + ")");
    int32_t l, t, r, b;
    GetRectLatLon(&l, &t, &r, &b);
    if (x >= l && x <= r && y >= b && y <= t) return false;
    cx = x;
    cy = y;
    Changed();
    return true;
  }
  void GetRectLatLon(int32_t* l, int32_t* t, int32_t* r, int32_t* b) override {
    *l = static_cast<int32_t>(cx - Width() / 2);
    *r = static_cast<int32_t>(cx + Width() / 2);
    *t = static_cast<int32_t>(cy + Height() / 2);
    *b = static_cast<int32_t>(cy - Height() / 2);
  }
  void ConvertCoordToMappleG(int32_t* x, int32_t* y) override {
    log.push_back("Convert(" + std::to_string(*x) + "," + std::to_string(*y) + ")");
    *x += dx;
    *y += dy;
  }
  double GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    log.push_back("GetDistance(" + std::to_string(x1) + "," + std::to_string(y1) + "," +
                  std::to_string(x2) + "," + std::to_string(y2) + ")");
    // About 31 metres per 1000 units: good enough for a scale.
    return std::abs(static_cast<double>(x2) - x1) * 0.0309;
  }
  int32_t GetStyleCount() override {
    return claimedStyleCount >= 0 ? claimedStyleCount : static_cast<int32_t>(styles.size());
  }
  BSTR GetStyleName(int32_t index) override {
    if (index < 0 || index >= static_cast<int32_t>(styles.size())) return nullptr;
    return ::SysAllocString(styles[static_cast<size_t>(index)].c_str());
  }
  BSTR GetStylesResult() override { return ::SysAllocString(stylesResult.c_str()); }
  BSTR GetCurrentStyle() override { return ::SysAllocString(current.c_str()); }
  void SetMapStyle(const wchar_t* name) override {
    styleSets.push_back(name != nullptr ? name : L"");
    if (name != nullptr && *name != 0) current = name;
  }
  BSTR GetVendor() override { return ::SysAllocString(vendor.c_str()); }
  BSTR GetVersion() override { return ::SysAllocString(version.c_str()); }

  int64_t Width() const { return static_cast<int64_t>(ClientW()) * zoom / 100; }
  int64_t Height() const { return static_cast<int64_t>(ClientH()) * zoom / 100; }
  int ClientW() const { return Client().right; }
  int ClientH() const { return Client().bottom; }

  DWORD createStyle = 0;

 private:
  RECT Client() const {
    RECT rc{0, 0, 400, 300};
    if (window != nullptr) ::GetClientRect(window, &rc);
    return rc;
  }
  void Changed() {
    if (callback != nullptr) callbackAnswers.push_back(callback->OnViewChanged());
  }
  static const char* WindowClass() {
    static const char* name = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ::DefWindowProcA;
      wc.hInstance = ::GetModuleHandleA(nullptr);
      wc.lpszClassName = "FakeMappleGWnd";
      wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
      ::RegisterClassA(&wc);
      return "FakeMappleGWnd";
    }();
    return name;
  }
};

// A factory that hands out one prepared fake (the map window takes it over;
// the test keeps a pointer to look at it). After Destroy the fake object
// stays alive in keep so the test can still read its records.
struct FakeViewerSource {
  std::unique_ptr<FakeViewer> keep = std::make_unique<FakeViewer>();
  FakeViewer* viewer = keep.get();
  bool give = true;
  int made = 0;

  MappleGViewerFactory Factory() {
    return [this](const CString&) -> std::unique_ptr<VMappleGViewer> {
      ++made;
      if (!give) return nullptr;
      FakeViewer* given = viewer;
      return std::make_unique<VMappleGViewer>(given, [given] { given->Destroy(); });
    };
  }
};

}  // namespace MappleGTesting
