// VMappleGViewer: the module's side of the MappleG viewer. It owns one
// IMappleGViewer (and the adapter library it came from) and turns the
// interface's BSTRs and out-pointers into owned strings and references with
// neutral values when the viewer leaves them unset. LoadMappleGViewer makes
// one from the adapter library beside the module; without that library the
// MappleG map has no viewer and shows its placeholder.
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
  // The adapter library's file name in the module directory, and its export.
  static constexpr const char* kAdapterFile = "NavrelMappleG.dll";
  static constexpr const char* kFactoryExport = "CreateMappleGViewer";
  // More names than this are not read (a damaged count cannot stall the map).
  static constexpr int32_t kMaxStyles = 4096;

  // Takes over viewer (ended with Destroy) and library (freed after it);
  // both may be null.
  VMappleGViewer(IMappleGViewer* viewer, HMODULE library) noexcept;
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
  HMODULE m_hLibrary;
};

// Makes the viewer of a map window from the module directory (with its
// trailing separator); null when none can be made.
using MappleGViewerFactory = std::function<std::unique_ptr<VMappleGViewer>(const CString&)>;

// The adapter library moduleDirectory + kAdapterFile through its export;
// null when the library or its export is missing or it gives no viewer.
std::unique_ptr<VMappleGViewer> LoadMappleGViewer(const CString& moduleDirectory);
