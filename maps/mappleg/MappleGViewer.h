// VMappleGViewer: the module's side of the MappleG viewer. It owns one
// IMappleGViewer (ending it, and freeing the adapter library it came from,
// when it goes) and turns the interface's BSTRs and out-pointers into owned
// strings and references with neutral values when the viewer leaves them
// unset. LoadMappleGViewer makes one through the bridge's adapter library
// beside the module; without that library the MappleG map has no viewer and
// shows its placeholder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maps/mappleg/IMappleGViewer.h"
#include "platform/CString.h"

class VMappleGViewer {
 public:
  // The adapter library's file name in the module directory.
  static constexpr const char* kAdapterFile = "NavrelMappleG.dll";
  // More names than this are not read (a damaged count cannot stall the map).
  static constexpr int32_t kMaxStyles = 4096;

  // Takes over viewer (may be null); release ends it (and whatever it came
  // from) when this object goes.
  VMappleGViewer(IMappleGViewer* viewer, std::function<void()> release) noexcept;
  ~VMappleGViewer();
  VMappleGViewer(const VMappleGViewer&) = delete;
  VMappleGViewer& operator=(const VMappleGViewer&) = delete;

  HWND Create(DWORD style, const RECT& rect, HWND parent, INavrelCallback* callback);
  void MapScroll(int32_t direction);
  void ZoomIn();
  void ZoomOut();
  int32_t GetZoomLevel();
  void SetZoomLevel(int32_t level);
  void GetCenter(int32_t& x, int32_t& y);
  void SetCenter(int32_t x, int32_t y);
  bool MoveMap(int32_t x, int32_t y);
  void GetRectLatLon(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
  void ConvertCoordToMappleG(int32_t& x, int32_t& y);
  double GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // Fills names (emptied first) and returns the viewer's one further name.
  std::wstring GetStyles(std::vector<std::wstring>& names);
  std::wstring GetCurrentStyle();
  void SetMapStyle(const std::wstring& name);
  CString GetVendor();
  CString GetVersion();

 private:
  IMappleGViewer* m_pViewer;
  std::function<void()> m_release;
};

// Makes the viewer of a map window from the module directory (with its
// trailing separator); null when none can be made.
using MappleGViewerFactory = std::function<std::unique_ptr<VMappleGViewer>(const CString&)>;

// A viewer from the adapter library moduleDirectory + kAdapterFile; null
// when the library or its entry points are missing or it makes no viewer.
std::unique_ptr<VMappleGViewer> LoadMappleGViewer(const CString& moduleDirectory);
