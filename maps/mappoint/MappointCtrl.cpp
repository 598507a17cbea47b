// The typed calls of the MapPoint control, its map and its locations.
#include "maps/mappoint/MappointCtrl.h"

// Turns typed C++ calls into dispatch calls, by id where the header has one and by name otherwise.
// Objects that come back are wrapped again, so a caller goes from the control to its active map,
// from the map to a location, and hands that location back to the map for pixels or distances.
// Calls without a result end in Check(), so that a failure surfaces as Base::AutomationError
// instead of being dropped.
const CLSID MapPoint::kControlClsid = {
    0x8F78D7FC, 0xBAE4, 0x46A4, {0xA7, 0x9A, 0x05, 0x23, 0x56, 0xAB, 0x3D, 0xD4}};

using namespace MapPoint;

double VMapPointLocation::GetLatitude() const { return m_driver.GetProperty(kLatitude).Double(); }
double VMapPointLocation::GetLongitude() const { return m_driver.GetProperty(kLongitude).Double(); }
void VMapPointLocation::GoTo() const { m_driver.Call(kGoTo).Check(); }

bool VMapPointMap::GetSaved() const { return m_driver.GetProperty(kSaved).Bool(); }
void VMapPointMap::SetSaved(bool saved) const { m_driver.PutProperty(kSaved, saved).Check(); }
double VMapPointMap::GetAltitude() const { return m_driver.GetProperty(kAltitude).Double(); }
void VMapPointMap::SetAltitude(double altitude) const {
  m_driver.PutProperty(kAltitude, altitude).Check();
}

// Latitude comes first here, while the back-end's own functions take longitude first; swapped
// arguments still compile, as both are doubles.
VMapPointLocation VMapPointMap::GetLocation(double latitude, double longitude, double altitude) const {
  return VMapPointLocation(m_driver.Call(kLocationOfPosition, latitude, longitude, altitude).Dispatch());
}

// X and Y are separate calls to the control, so read both before the view changes or the pair will
// not match.
int32_t VMapPointMap::GetPixelX(const VMapPointLocation& location) const {
  return m_driver.Call(kPixelX, location.Get()).Int32();
}
int32_t VMapPointMap::GetPixelY(const VMapPointLocation& location) const {
  return m_driver.Call(kPixelY, location.Get()).Int32();
}

VMapPointLocation VMapPointMap::GetLocationOfPixel(int32_t x, int32_t y) const {
  return VMapPointLocation(m_driver.Call(kLocationOfPixel, x, y).Dispatch());
}

void VMapPointMap::Scroll(int32_t direction, int32_t amount) const {
  m_driver.Call(kScroll, direction, amount).Check();
}
void VMapPointMap::ZoomIn() const { m_driver.Call(kZoomIn).Check(); }
void VMapPointMap::ZoomOut() const { m_driver.Call(kZoomOut).Check(); }

VMapPointLocation VMapPointMap::GetCoveringLocation(SAFEARRAY* locations) const {
  return VMapPointLocation(m_driver.Call(kCoveringLocation, Base::DispArg::Array(locations)).Dispatch());
}

void VMapPointMap::CopyMap() const { m_driver.Call(kCopyMap).Check(); }

// The result is in the control's current units, so distances that are compared or divided must be
// read without a SetUnits between them.
double VMapPointMap::GetDistance(const VMapPointLocation& a, const VMapPointLocation& b) const {
  return m_driver.Call(kDistance, a.Get(), b.Get()).Double();
}

VMapPointLocation VMapPointMap::GetCenterLocation() const {
  return VMapPointLocation(m_driver.GetProperty(kCenterLocation).Dispatch());
}

int32_t VMapPointMap::GetWidth() const { return m_driver.GetProperty(kWidth).Int32(); }
int32_t VMapPointMap::GetHeight() const { return m_driver.GetProperty(kHeight).Int32(); }

// Runs on normal exit and while an exception unwinds, so an error escaping from here would end the
// program. The keeper holds only a reference: the map must be a named object that outlives it, not
// a temporary.
VSavedStateKeeper::~VSavedStateKeeper() {
  try {
    m_map.SetSaved(m_saved);
  } catch (const Base::AutomationError&) {
    // The map may ask to be saved; nothing else is lost.
  }
}

// Asks the control each time; keep one result for a whole operation.
VMapPointMap CMappointCtrl::GetActiveMap() const {
  return VMapPointMap(GetDispatchDriver().GetProperty(kActiveMap).Dispatch());
}

CString CMappointCtrl::GetFileName() const { return GetDispatchDriver().GetProperty(kFileName).String(); }
int32_t CMappointCtrl::GetUnits() const { return GetDispatchDriver().GetProperty(kUnits).Int32(); }
void CMappointCtrl::SetUnits(int32_t units) const {
  GetDispatchDriver().PutProperty(kUnits, units).Check();
}
CString CMappointCtrl::GetVersion() const { return GetDispatchDriver().GetProperty(kVersion).String(); }

// Without a toolbar collection the count is 0, so a loop from 1 to the count does nothing, whereas
// GetToolbar throws.
int32_t CMappointCtrl::GetToolbarCount() const {
  const CDispatchDriver toolbars(GetDispatchDriver().GetProperty(kToolbars).Dispatch());
  return toolbars ? toolbars.GetPropertyByName(kCountName).Int32() : 0;
}

CDispatchDriver CMappointCtrl::GetToolbar(int32_t index) const {
  const CDispatchDriver toolbars(GetDispatchDriver().GetProperty(kToolbars).Dispatch());
  if (!toolbars)
    throw Base::AutomationError(E_POINTER, kToolbars, L"the control has no toolbars");
  CDispatchDriver toolbar(toolbars.GetPropertyByName(kItemName, index).Dispatch());
  // Item has no known id, so the error carries the collection's.
  if (!toolbar) throw Base::AutomationError(E_POINTER, kToolbars, L"no such toolbar");
  return toolbar;
}

bool CMappointCtrl::GetToolbarVisible(int32_t index) const {
  return GetToolbar(index).GetPropertyByName(kVisibleName).Bool();
}
void CMappointCtrl::SetToolbarVisible(int32_t index, bool visible) const {
  GetToolbar(index).PutPropertyByName(kVisibleName, visible).Check();
}

// Does not call BeforeReplaceMap itself; the caller makes that call first.
void CMappointCtrl::OpenMap(const CString& fileName) const {
  GetDispatchDriver().Call(kOpenMap, fileName).Check();
}
void CMappointCtrl::BeforeReplaceMap() const { GetDispatchDriver().Call(kBeforeReplaceMap).Check(); }
void CMappointCtrl::BeforeClose() const { GetDispatchDriver().Call(kBeforeClose).Check(); }
void CMappointCtrl::SetBorderStyle(int32_t style) const {
  GetDispatchDriver().PutProperty(kBorderStyle, style).Check();
}
int32_t CMappointCtrl::GetPaneState() const {
  return GetDispatchDriver().GetPropertyByName(kPaneStateName).Int32();
}
void CMappointCtrl::SetPaneState(int32_t state) const {
  GetDispatchDriver().PutPropertyByName(kPaneStateName, state).Check();
}
