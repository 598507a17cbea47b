// A MapPoint control of the tests' own, registered in process under the
// real class id: the control, its map, locations and toolbars implement
// exactly the dispatch ids the back-end uses (and answer GetIDsOfNames for
// the members it finds by name). The map is a sphere seen through a plain
// latitude/longitude grid whose scale follows the altitude, with a true
// great-circle distance, so the centre the back-end computes from distances
// can be checked against the real one. View changes the fake makes mark the
// map unsaved, as the real control does.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "support/FakeActiveX.h"

namespace MapPointTesting {

// What one fake control knows and did; owned by the test.
struct World {
  // The map.
  bool mapOpen = false;
  std::wstring fileName;
  double centerLatitude = 48.0;
  double centerLongitude = 11.0;
  double altitude = 100.0;
  int width = 400;
  int height = 300;
  bool saved = true;
  COLORREF mapColor = RGB(10, 200, 30);
  // The control.
  int units = 0;
  int paneState = 1;
  long borderStyle = 1;
  std::vector<bool> toolbars = {true, true, true, false, true};
  // Calls that change something, in order: "OpenMap <file>", "13", "15",
  // "Units 1", "PaneState 3", "Toolbar 2 0", "Scroll 8 0", "ZoomIn",
  // "ZoomOut", "Altitude 16", "GoTo", "Saved 1", "CopyMap", "Border 0".
  std::vector<std::string> log;
  // Failures: every call, or the calls of these dispatch ids (names too).
  bool failAll = false;
  std::set<DISPID> failing;
  std::set<std::wstring> failingNames;

  // The grid: degrees per pixel at the altitude.
  double DegreesPerPixel() const { return altitude / 10000.0; }
  // -1, -1 off the map.
  void ToPixel(double latitude, double longitude, long* x, long* y) const;
  void FromPixel(long x, long y, double* latitude, double* longitude) const;
  // Great-circle distance on a sphere of radius 6371.
  static double Distance(double lat1, double lon1, double lat2, double lon2);
  size_t Count(const std::string& entry) const;
};

// Dispatch ids the fake gives the members the back-end asks for by name.
constexpr DISPID kPaneStateId = 0x7001;
constexpr DISPID kCountId = 0x7002;
constexpr DISPID kItemId = 0x7003;
constexpr DISPID kVisibleId = 0x7004;

class FakeMapPointControl : public Fake::FakeActiveX {
 public:
  explicit FakeMapPointControl(World* world);
  STDMETHODIMP DoVerb(LONG iVerb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT rect) override;
  // The child window the map area is, titled "Map Control", below a toolbar
  // strip of 20 pixels.
  HWND mapArea = nullptr;
  static constexpr int kToolbarStrip = 20;

 protected:
  ~FakeMapPointControl() override;
  HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT* argErr) override;

 private:
  World* m_world;
  IDispatch* m_map = nullptr;
};

}  // namespace MapPointTesting
