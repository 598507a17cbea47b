// A map-window owner for tests: records the calls a map window or the map
// chooser makes into the control, and answers with settable values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "maps/MapWndOwner.h"

// Stands in for the control that owns a map window. Calls that change something are noted by name
// in one list, in the order they arrive, and their arguments are kept in public fields; help
// requests go to a list of their own. The queries answer from the same fields, so a test can set
// an answer beforehand, and a centre or corner reported by the map is what later queries return.
// The lists grow until a test clears them.
class FakeMapWndOwner : public IMapWndOwner {
 public:
  struct HelpCall {
    uint32_t data;
    uint32_t command;
    // Needed so that a test can compare the whole list of requests with an expected one.
    bool operator==(const HelpCall& o) const { return data == o.data && command == o.command; }
  };

  HWND GetControlWindow() const override { return window; }
  void SetMapCorners(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) override {
    calls.push_back("SetMapCorners");
    firstCorner = VGPSPosition(lon1, lat1);
    secondCorner = VGPSPosition(lon2, lat2);
  }
  bool SetMapCenterPoint(int32_t lon, int32_t lat) override {
    calls.push_back("SetMapCenterPoint");
    // Compared before the centre is overwritten, as the result tells whether the position was
    // already the current one.
    const bool same = center.IsAt(lon, lat);
    center = VGPSPosition(lon, lat);
    return same;
  }
  void InvalidateControl(bool erase) override {
    calls.push_back(erase ? "InvalidateControl(erase)" : "InvalidateControl");
  }
  bool HasMapGeometry() const override {
    const VGPSPosition zero(0.0, 0.0);
    // A point at exactly (0, 0) counts as not set, so there is geometry only once the centre and
    // both corners have been given other values.
    return center != zero && firstCorner != zero && secondCorner != zero;
  }
  const VGPSPosition& GetMapCenterPoint() const override { return center; }
  const VGPSPosition& GetMapFirstCorner() const override { return firstCorner; }
  const VGPSPosition& GetMapSecondCorner() const override { return secondCorner; }
  bool IsTrackDisplayed() const override { return trackDisplayed; }
  bool IsMeasurementRunning() const override { return measurementRunning; }
  bool IsBrisenHost() const override { return brisenHost; }
  int32_t GetLanguageCode() const override { return languageCode; }
  const CString& GetHostDirectory() const override { return hostDirectory; }
  const CString& GetHostDirectory1() const override { return hostDirectory1; }
  const CString& GetHostDirectory3() const override { return hostDirectory3; }
  CString ResolveRelativePath(const CString& path, const CString& baseDirectory) const override {
    // Plainly joins the two parts, so the directory has to end with a backslash: "C:\x\" and
    // "map.bmp" give "C:\x\map.bmp". An empty path stays empty instead of turning into the
    // directory.
    return path.IsEmpty() ? CString() : baseDirectory + path;
  }
  void SetOverlayRect(const RECT* rect, bool resetRegion) override {
    calls.push_back("SetOverlayRect");
    overlayResets.push_back(resetRegion);
    // A null rectangle leaves the last one in place; the call and its flag are recorded all the
    // same.
    if (rect != nullptr) overlayRect = *rect;
  }
  void RefreshObjectsOnMap(HDC hdc, const RECT* rect, bool keepPositions) override {
    calls.push_back("RefreshObjectsOnMap");
    if (onRefresh) onRefresh(hdc, rect, keepPositions);
  }
  void ShowHelp(uint32_t data, uint32_t command) override {
    helpCalls.push_back({data, command});
  }

  HWND window = nullptr;
  VGPSPosition center{0.0, 0.0};
  VGPSPosition firstCorner{0.0, 0.0};
  VGPSPosition secondCorner{0.0, 0.0};
  bool trackDisplayed = true;
  bool measurementRunning = false;
  bool brisenHost = false;
  // The resetRegion flag of every SetOverlayRect, and the last rectangle.
  std::vector<bool> overlayResets;
  RECT overlayRect{0, 0, 0, 0};
  // Paints the overlay's stand-in when the map window prints.
  std::function<void(HDC, const RECT*, bool)> onRefresh;
  int32_t languageCode = 1;
  CString hostDirectory;
  CString hostDirectory1;
  CString hostDirectory3;
  std::vector<std::string> calls;
  std::vector<HelpCall> helpCalls;
};
