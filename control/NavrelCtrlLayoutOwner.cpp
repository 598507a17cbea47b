// CNavrelCtrl as the owner of its map window (IMapWndOwner): the view
// reports the back-ends make, repaints, paths and help.
#include <cmath>

#include "control/NavrelCtrl.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/NumericCast.h"
#include "util/PathUtil.h"

namespace {

// The smallest relative change of the view's corner distance that the
// host's graphic objects hear of as a new scale.
constexpr double kScaleReportThreshold = 0.001;

}  // namespace

void CNavrelCtrl::SetMapCorners(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double oldDistance = m_mapSecondCorner.Distance(m_mapFirstCorner);
  if (!m_mapFirstCorner.IsAt(lon1, lat1)) m_mapFirstCorner = VGPSPosition(lon1, lat1);
  if (!m_mapSecondCorner.IsAt(lon2, lat2)) m_mapSecondCorner = VGPSPosition(lon2, lat2);
  const double newDistance = m_mapSecondCorner.Distance(m_mapFirstCorner);
  // Relative change of the view's size. Written as "not at least" so that
  // 0 / 0 (no view before and none now) stops as well; the first view after
  // start (x / 0, infinite) goes on.
  const double change = std::fabs(oldDistance - newDistance) / oldDistance;
  if (!(change >= kScaleReportThreshold)) return;

  IHostFigraSink* sink = GetFigraSink();
  if (!sink || !m_pMapWnd) return;
  RECT client{0, 0, 0, 0};
  if (m_pMapWnd->GetSafeHwnd()) ::GetClientRect(m_pMapWnd->GetSafeHwnd(), &client);
  const double width = client.right - client.left;
  const double height = client.bottom - client.top;
  double diagonal = std::sqrt(width * width + height * height);
  if (diagonal == 0.0) diagonal = 1.0;
  const double metres = m_mapSecondCorner.MetricDistance(m_mapFirstCorner);
  sink->OnViewScaleChanged(newDistance / 1000000.0 / diagonal, metres / diagonal,
                           Base::TruncToInt64(diagonal));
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

void CNavrelCtrl::SetOverlayRect(const RECT* screenRect, bool resetRegion) {
  if (!m_pOverlayHolder || !screenRect) return;
  m_pOverlayHolder->SetBounds(*screenRect);
  if (resetRegion) ClearOverlayRegion();
}

void CNavrelCtrl::RefreshObjectsOnMap(HDC hdc, const RECT* rect, bool keepPositions) {
  // Only with a map window and the overlay holder.
  if (!m_pMapWnd || !m_pOverlayHolder) return;
  if (!keepPositions) {
    m_pMapWnd->UpdateObjectPositions();
    m_pMapWnd->DrawObjects(nullptr);
  }
  if (hdc && rect) m_pOverlayHolder->RedrawScaled(hdc, *rect);
}

void CNavrelCtrl::ShowHelp(uint32_t data, uint32_t command) { VOleControl::ShowHelp(data, command); }
