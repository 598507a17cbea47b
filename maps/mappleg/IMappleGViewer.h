// The MappleG viewer as the module sees it across the bridge's adapter
// library: an interface of plain virtual functions over fixed-size types,
// HWND, RECT, wide C strings and BSTR only, so that an adapter built with
// another compiler (around the bridge library's own viewer class) lays it
// out the same way. No destructor in the table and no C++ library types:
// the adapter makes and ends a viewer through the bridge's two entry points
// (platform/bridge/AdapterLibrary.h) with the type kMappleGViewerType at
// kMappleGViewerVersion, and texts it hands out are BSTRs the module frees
// with SysFreeString.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

// What the viewer calls back on its owner after every change of its view,
// on the thread of its window.
class INavrelCallback {
 public:
  // The owner's answer; the viewer gives it no meaning.
  virtual int32_t __stdcall OnViewChanged() = 0;

 protected:
  ~INavrelCallback() = default;
};

// The adapter library's name (beside the module, ".dll" added) and the
// type and interface version the module asks it for.
inline constexpr const char kMappleGAdapterName[] = "NavrelMappleG";
inline constexpr const char kMappleGViewerType[] = "NavrelMappleG.Viewer";
inline constexpr uint32_t kMappleGViewerVersion = 1;

// Positions are in units of 1/3 600 000 degree; "top" is the northern edge.
// Every call runs on the thread that created the viewer's window. Ending
// the viewer (through the adapter) ends its window too.
class IMappleGViewer {
 public:
  // Creates the viewer's child window in parent; null on failure. From then
  // on the viewer calls callback (borrowed until Destroy) after each change
  // of its view, possibly already during Create.
  virtual HWND __stdcall Create(DWORD style, const RECT* rect, HWND parent,
                                INavrelCallback* callback) = 0;
  // 0 north, 1 east, 2 south, 3 west.
  virtual void __stdcall MapScroll(int32_t direction) = 0;
  virtual void __stdcall ZoomIn() = 0;
  virtual void __stdcall ZoomOut() = 0;
  // 1000 (nearest) .. 5 000 000 (widest).
  virtual int32_t __stdcall GetZoomLevel() = 0;
  virtual void __stdcall SetZoomLevel(int32_t level) = 0;
  virtual void __stdcall GetCenter(int32_t* x, int32_t* y) = 0;
  virtual void __stdcall SetCenter(int32_t x, int32_t y) = 0;
  // Centres on the position when it lies outside the view; true when moved.
  virtual bool __stdcall MoveMap(int32_t x, int32_t y) = 0;
  virtual void __stdcall GetRectLatLon(int32_t* left, int32_t* top, int32_t* right,
                                       int32_t* bottom) = 0;
  // Adjusts a position to the viewer's own coordinate system, in place.
  virtual void __stdcall ConvertCoordToMappleG(int32_t* x, int32_t* y) = 0;
  // Metres between two positions.
  virtual double __stdcall GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // The style names: their number, each by index (null outside), and the
  // one name the viewer answers besides the list (used when it is empty).
  virtual int32_t __stdcall GetStyleCount() = 0;
  virtual BSTR __stdcall GetStyleName(int32_t index) = 0;
  virtual BSTR __stdcall GetStylesResult() = 0;
  virtual BSTR __stdcall GetCurrentStyle() = 0;
  virtual void __stdcall SetMapStyle(const wchar_t* name) = 0;
  virtual BSTR __stdcall GetVendor() = 0;
  virtual BSTR __stdcall GetVersion() = 0;

 protected:
  ~IMappleGViewer() = default;
};
