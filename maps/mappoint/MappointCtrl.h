// CMappointCtrl: the hosted MapPoint control with typed calls by its
// dispatch ids; VMapPointMap and VMapPointLocation wrap the map and the
// location objects it hands out. Members whose dispatch ids are not known
// (the pane state, the toolbar collection's Count and Item, a toolbar's
// Visible) are looked up by name. Every call throws Base::AutomationError
// when the control raises an error; the back-end guards each operation.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/CString.h"
#include "platform/ComPtr.h"
#include "platform/ole/AxHost.h"
#include "platform/ole/Dispatch.h"

namespace MapPoint {

// {8F78D7FC-BAE4-46A4-A79A-052356AB3DD4}
extern const CLSID kControlClsid;
// Control id of the hosted control inside the map window.
constexpr UINT kControlId = 1003;

// The control.
enum ControlMember : DISPID {
  kActiveMap = 1,
  kFileName = 2,
  kUnits = 3,
  kVersion = 6,
  kToolbars = 9,
  kOpenMap = 12,
  // Called without arguments before a map is replaced and before the window closes.
  kBeforeReplaceMap = 13,
  kBeforeClose = 15,
  kBorderStyle = -504,  // the stock border style
};
// The active map.
enum MapMember : DISPID {
  kSaved = 0x6000201,
  kAltitude = 0x6000212,
  kLocationOfPosition = 0x6020222,
  kPixelX = 0x602020f,
  kPixelY = 0x602021a,
  kLocationOfPixel = 0x602020e,
  kScroll = 0x602021b,
  kZoomIn = 0x602021e,
  kZoomOut = 0x602021f,
  kCoveringLocation = 0x602021d,
  kCopyMap = 0x6020202,
  kDistance = 0x6020203,
  kCenterLocation = 0x6000016,
  kWidth = 0x6000114,
  kHeight = 0x6000112,
};
// A location.
enum LocationMember : DISPID {
  kLatitude = 0x6000903,
  kLongitude = 0x6000904,
  kGoTo = 0x6020018,
};
// Events of the control.
enum Event : DISPID {
  kViewChanged = 202,
  kSelectionChanged = 207,  // ignored
  kMouseDown = 209,         // button, shift, x, y, cancel (out)
  kEvent211 = 211,          // ignored
};
// Members known by name only.
inline constexpr wchar_t kPaneStateName[] = L"PaneState";
inline constexpr wchar_t kCountName[] = L"Count";
inline constexpr wchar_t kItemName[] = L"Item";
inline constexpr wchar_t kVisibleName[] = L"Visible";

}  // namespace MapPoint

class VMapPointLocation {
 public:
  VMapPointLocation() = default;
  explicit VMapPointLocation(Base::ComPtr<IDispatch> location) : m_driver(std::move(location)) {}
  explicit operator bool() const noexcept { return static_cast<bool>(m_driver); }
  IDispatch* Get() const noexcept { return m_driver.GetDispatch(); }

  double GetLatitude() const;
  double GetLongitude() const;
  // Centres the view on the location.
  void GoTo() const;

 private:
  CDispatchDriver m_driver;
};

class VMapPointMap {
 public:
  VMapPointMap() = default;
  explicit VMapPointMap(Base::ComPtr<IDispatch> map) : m_driver(std::move(map)) {}
  explicit operator bool() const noexcept { return static_cast<bool>(m_driver); }

  // Whether the map counts as saved (MapPoint asks to save it otherwise).
  bool GetSaved() const;
  void SetSaved(bool saved) const;
  double GetAltitude() const;
  void SetAltitude(double altitude) const;
  // A location for a position in degrees.
  VMapPointLocation GetLocation(double latitude, double longitude, double altitude) const;
  // Pixel of a location in the map area; -1 when it is off the map.
  int32_t GetPixelX(const VMapPointLocation& location) const;
  int32_t GetPixelY(const VMapPointLocation& location) const;
  VMapPointLocation GetLocationOfPixel(int32_t x, int32_t y) const;
  void Scroll(int32_t direction, int32_t amount) const;
  void ZoomIn() const;
  void ZoomOut() const;
  // The location that shows all of a VT_DISPATCH array of locations.
  VMapPointLocation GetCoveringLocation(SAFEARRAY* locations) const;
  // The map picture to the clipboard.
  void CopyMap() const;
  double GetDistance(const VMapPointLocation& a, const VMapPointLocation& b) const;
  VMapPointLocation GetCenterLocation() const;
  int32_t GetWidth() const;
  int32_t GetHeight() const;

 private:
  CDispatchDriver m_driver;
};

// The map area's saved-state flag, read on construction and written back on
// leaving, around a view change the back-end makes.
class VSavedStateKeeper {
 public:
  explicit VSavedStateKeeper(const VMapPointMap& map) : m_map(map), m_saved(map.GetSaved()) {}
  ~VSavedStateKeeper();
  VSavedStateKeeper(const VSavedStateKeeper&) = delete;
  VSavedStateKeeper& operator=(const VSavedStateKeeper&) = delete;

 private:
  const VMapPointMap& m_map;
  bool m_saved;
};

class CMappointCtrl : public CAxHost {
 public:
  // The active map; empty when none is open.
  VMapPointMap GetActiveMap() const;
  CString GetFileName() const;
  int32_t GetUnits() const;
  void SetUnits(int32_t units) const;
  CString GetVersion() const;
  // The toolbars, counted from 1.
  int32_t GetToolbarCount() const;
  bool GetToolbarVisible(int32_t index) const;
  void SetToolbarVisible(int32_t index, bool visible) const;
  void OpenMap(const CString& fileName) const;
  void BeforeReplaceMap() const;
  void BeforeClose() const;
  void SetBorderStyle(int32_t style) const;
  int32_t GetPaneState() const;
  void SetPaneState(int32_t state) const;

 private:
  CDispatchDriver GetToolbar(int32_t index) const;
};
