// VLayeredWndHolder: placing, hiding, painting and re-creating the overlay
// window over the map window.
#include "overlay/LayeredWndHolder.h"

#include <algorithm>

#include "control/NavrelCtrl.h"
#include "gps/GpsCoordTransformation.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"

VLayeredWndHolder::VLayeredWndHolder(VMapWnd* mapWindow, CNavrelCtrl* control)
    : m_pMapWindow(mapWindow), m_pControl(control) {
  m_pOverlay = new VLayeredWnd(this, control);
  m_pTransformation = new VGpsCoordTransformation(mapWindow);
}

VLayeredWndHolder::~VLayeredWndHolder() {
  DestroyOverlay();
  delete m_pOverlay;
  m_pOverlay = nullptr;
  delete m_pTransformation;
  m_pTransformation = nullptr;
}

bool VLayeredWndHolder::CreateOverlay(const RECT& rect) {
  if (!m_pMapWindow) return false;
  m_rect = rect;
  // A window that cannot be made leaves the holder without one: nothing shows.
  m_pOverlay->Create(m_pMapWindow, rect);
  return true;
}

void VLayeredWndHolder::SetObjectList(CList<VGPSObject*, VGPSObject*>* objects) {
  m_pOverlay->SetObjectList(objects);
}

void VLayeredWndHolder::SetClipRect(const RECT& clipRect) {
  m_clipRect = clipRect;
  // Hiding excluded the whole overlay; a new visible rectangle from the host
  // must show it again, not leave it excluded until some other report
  // happens to reset the region.
  if (m_hidden) m_pOverlay->SetRegion(nullptr);
  m_hidden = false;
}

void VLayeredWndHolder::SetBounds(const RECT& mapScreenRect) {
  RECT cut = {0, 0, 0, 0};
  ::IntersectRect(&cut, &mapScreenRect, &m_clipRect);
  // How far the clip rectangle cuts into the map on the left and at the top.
  m_offsetX = m_clipRect.left > mapScreenRect.left ? m_clipRect.left - mapScreenRect.left : 0;
  m_offsetY = m_clipRect.top > mapScreenRect.top ? m_clipRect.top - mapScreenRect.top : 0;
  if (cut.right - cut.left <= 0 || cut.bottom - cut.top <= 0) {
    // Nothing of the map is visible: hidden over the uncut rectangle.
    m_rect = mapScreenRect;
    Hide();
  }
  m_rect = cut;
}

void VLayeredWndHolder::SetRegion(HRGN region) {
  m_pOverlay->SetRegion(region);
  m_hidden = false;
}

void VLayeredWndHolder::Hide() {
  if (m_hidden) return;
  m_pOverlay->HideOverlay(m_rect);
  m_hidden = true;
}

void VLayeredWndHolder::Redraw() {
  if (!m_pMapWindow || !m_pOverlay->HasObjectList() || m_hidden) return;
  m_pOverlay->Paint(m_rect);
  m_lastPaintedRect = m_rect;
}

void VLayeredWndHolder::RedrawScaled(HDC dc, const RECT& rect) {
  if (!m_pMapWindow || !m_pOverlay->HasObjectList()) return;
  double scaleX = 1.0;
  double scaleY = 1.0;
  if (m_pControl && m_pControl->GetMapType() == Maps::MapPoint) {
    // The foreign picture against the last window paint; before any paint
    // (an empty rectangle) the factors stay 1.
    const LONG paintedWidth = m_lastPaintedRect.right - m_lastPaintedRect.left;
    const LONG paintedHeight = m_lastPaintedRect.bottom - m_lastPaintedRect.top;
    if (paintedWidth > 0) scaleX = static_cast<double>(rect.right - rect.left) / paintedWidth;
    if (paintedHeight > 0) scaleY = static_cast<double>(rect.bottom - rect.top) / paintedHeight;
  }
  m_pOverlay->PaintTo(dc, rect, scaleX, scaleY);
}

void VLayeredWndHolder::Recreate() {
  DestroyOverlay();
  if (m_pMapWindow) m_pOverlay->Create(m_pMapWindow, m_rect);
}

void VLayeredWndHolder::DestroyOverlay() {
  if (m_pOverlay && m_pOverlay->m_hWnd) m_pOverlay->DestroyWindow();
}
