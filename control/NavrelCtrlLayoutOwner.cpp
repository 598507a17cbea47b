// CNavrelCtrl as the owner of its map window (IMapWndOwner): the view
// reports the back-ends make, repaints, paths and help.
#include "control/NavrelCtrl.h"
#include "maps/MapWnd.h"
#include "util/PathUtil.h"

void CNavrelCtrl::SetMapCorners(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  if (!m_mapFirstCorner.IsAt(lon1, lat1)) m_mapFirstCorner = VGPSPosition(lon1, lat1);
  if (!m_mapSecondCorner.IsAt(lon2, lat2)) m_mapSecondCorner = VGPSPosition(lon2, lat2);
  // The scale report to the graphic-object sink follows with the view
  // reports of the graphic objects.
}

bool CNavrelCtrl::SetMapCenterPoint(int32_t lon, int32_t lat) {
  if (m_mapCenterPoint.IsAt(lon, lat)) return true;
  m_mapCenterPoint = VGPSPosition(lon, lat);
  return false;
}

void CNavrelCtrl::InvalidateControl(bool erase) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, erase ? TRUE : FALSE);
}

bool CNavrelCtrl::HasMapGeometry() const {
  return !m_mapCenterPoint.IsAt(0, 0) && !m_mapFirstCorner.IsAt(0, 0) &&
         !m_mapSecondCorner.IsAt(0, 0);
}

CString CNavrelCtrl::ResolveRelativePath(const CString& path, const CString& baseDirectory) const {
  return MakeAbsolutePath(path, baseDirectory);
}

void CNavrelCtrl::SetOverlayRect(const RECT* screenRect, bool) {
  // Placing the overlay needs the overlay holder, which the map window does
  // not have yet; without it there is nothing to place.
  (void)screenRect;
}

void CNavrelCtrl::RefreshObjectsOnMap(HDC, const RECT*, bool keepPositions) {
  // Only with a map window and the overlay holder.
  if (!m_pMapWnd || !m_pOverlayHolder) return;
  if (!keepPositions) {
    m_pMapWnd->UpdateObjectPositions();
    m_pMapWnd->DrawObjects(nullptr);
  }
  // The overlay draws its content into hdc here once it exists.
}

void CNavrelCtrl::ShowHelp(uint32_t data, uint32_t command) { VOleControl::ShowHelp(data, command); }
