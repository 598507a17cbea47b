// A stand-in for the MappleG adapter library, for the loader's tests: it
// exports the bridge's two entry points and makes a viewer whose window
// never comes (the map then shows its placeholder), plus a count of its
// live viewers so a test sees each one ended.
#include <windows.h>
#include <oleauto.h>

#include <cstring>

#include "maps/mappleg/IMappleGViewer.h"

namespace {

// One count for the whole library, changed with interlocked calls so that viewers made or ended on
// different threads are still counted correctly.
LONG g_live = 0;

class AdapterViewer final : public IMappleGViewer {
 public:
  AdapterViewer() { ::InterlockedIncrement(&g_live); }
  ~AdapterViewer() { ::InterlockedDecrement(&g_live); }
  HWND __stdcall Create(DWORD, const RECT*, HWND, INavrelCallback*) override { return nullptr; }
  void __stdcall MapScroll(int32_t) override {}
  void __stdcall ZoomIn() override {}
  void __stdcall ZoomOut() override {}
  int32_t __stdcall GetZoomLevel() override { return 100000; }
  void __stdcall SetZoomLevel(int32_t) override {}
  void __stdcall GetCenter(int32_t* x, int32_t* y) override { *x = *y = 0; }
  void __stdcall SetCenter(int32_t, int32_t) override {}
  bool __stdcall MoveMap(int32_t, int32_t) override { return false; }
  // All four edges are equal, so the view has no area.
  void __stdcall GetRectLatLon(int32_t* l, int32_t* t, int32_t* r, int32_t* b) override {
    *l = *t = *r = *b = 0;
  }
  void __stdcall ConvertCoordToMappleG(int32_t*, int32_t*) override {}
  double __stdcall GetDistance(int32_t, int32_t, int32_t, int32_t) override { return 0.0; }
  int32_t __stdcall GetStyleCount() override { return 0; }
  BSTR __stdcall GetStyleName(int32_t) override { return nullptr; }
  // A new BSTR on each call, which the caller has to free.
  BSTR __stdcall GetStylesResult() override { return ::SysAllocString(L""); }
  BSTR __stdcall GetCurrentStyle() override { return ::SysAllocString(L""); }
  void __stdcall SetMapStyle(const wchar_t*) override {}
  BSTR __stdcall GetVendor() override { return ::SysAllocString(L"Test adapter"); }
  BSTR __stdcall GetVersion() override { return ::SysAllocString(L"0.1"); }
};

}  // namespace

extern "C" __declspec(dllexport) HRESULT __stdcall NavrelBridgeCreate(const char* type,
                                                                      uint32_t version,
                                                                      void** object) {
  // The output is cleared before type and version are compared, so a refused request leaves null
  // there and not a stale pointer. Both must match exactly; there is no fallback to another
  // version.
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (type == nullptr || std::strcmp(type, kMappleGViewerType) != 0 ||
      version != kMappleGViewerVersion)
    return E_NOINTERFACE;
  *object = static_cast<IMappleGViewer*>(new AdapterViewer);
  return S_OK;
}

// Viewers are deleted here, in the module that allocated them, and as AdapterViewer so that its
// destructor lowers the count. An unknown or null type leaves the object alone; a null object is
// harmless to delete.
extern "C" __declspec(dllexport) void __stdcall NavrelBridgeDestroy(const char* type, void* object) {
  if (type != nullptr && std::strcmp(type, kMappleGViewerType) == 0)
    delete static_cast<AdapterViewer*>(static_cast<IMappleGViewer*>(object));
}

// Rises with each successful NavrelBridgeCreate and is back at 0 once each viewer has gone through
// NavrelBridgeDestroy.
extern "C" __declspec(dllexport) LONG __stdcall TestAdapterLiveViewers() { return g_live; }
