// Ui::Drawing::VViewportScaling: the mapping of a logical rectangle onto a
// target rectangle of a device context for the life of a scope.
#include "ui/ViewportScaling.h"

#include <cmath>

namespace Ui::Drawing {

// Makes drawing done in one rectangle's coordinates land in another rectangle of a device context.
// The constructor saves the context's state before it changes anything, brings the target into
// device units, through Lerp when it was given in logical ones, and then sets the mapping. The
// destructor goes back to the state under the saved number.
int VViewportScaling::Lerp(int v, int a0, int a1, int b0, int b1) {
  if (a1 == a0) return 0;
  const double scaled = static_cast<double>(b1 - b0) / static_cast<double>(a1 - a0) *
                            static_cast<double>(v - a0) +
                        static_cast<double>(b0) + 0.5;
  // Floor keeps the rounding even below zero: Lerp(-3, 0, 4, 0, 1) arrives here with -0.25 and
  // gives -1, where the cast alone would give 0.
  return static_cast<int>(std::floor(scaled));
}

VViewportScaling::VViewportScaling(HDC hdc, int mappingMode, const RECT& target,
                                   const RECT& logical, bool targetInDeviceUnits)
    : m_nSavedDC(::SaveDC(hdc)), m_hDC(hdc) {
  // Read before SetMapMode, which can replace the extents: a logical target is meant in the
  // mapping the caller had.
  POINT viewportOrg{0, 0}, windowOrg{0, 0};
  SIZE viewportExt{1, 1}, windowExt{1, 1};
  ::GetViewportOrgEx(hdc, &viewportOrg);
  ::GetViewportExtEx(hdc, &viewportExt);
  ::GetWindowOrgEx(hdc, &windowOrg);
  ::GetWindowExtEx(hdc, &windowExt);
  ::SetMapMode(hdc, mappingMode);

  RECT device = target;
  // With window origin 0 and extent 100, viewport origin 10 and extent 200, a left edge of 30
  // becomes 70.
  if (!targetInDeviceUnits) {
    device.left = Lerp(target.left, windowOrg.x, windowOrg.x + windowExt.cx, viewportOrg.x,
                       viewportOrg.x + viewportExt.cx);
    device.right = Lerp(target.right, windowOrg.x, windowOrg.x + windowExt.cx, viewportOrg.x,
                        viewportOrg.x + viewportExt.cx);
    device.top = Lerp(target.top, windowOrg.y, windowOrg.y + windowExt.cy, viewportOrg.y,
                      viewportOrg.y + viewportExt.cy);
    device.bottom = Lerp(target.bottom, windowOrg.y, windowOrg.y + windowExt.cy, viewportOrg.y,
                         viewportOrg.y + viewportExt.cy);
  }
  const int dw = device.right - device.left;
  const int dh = device.bottom - device.top;
  const int lw = logical.right - logical.left;
  const int lh = logical.bottom - logical.top;
  // MM_TEXT fixes the scale at one pixel per unit, so only the origins remain to be set.
  if (dw == lw && dh == lh) {
    ::SetMapMode(hdc, MM_TEXT);
    ::SetViewportOrgEx(hdc, device.left, device.top, nullptr);
    ::SetWindowOrgEx(hdc, logical.left, logical.top, nullptr);
    return;
  }
  // Extents first: in the isotropic mode setting them may move nothing, but
  // the origins must be the last word.
  ::SetWindowExtEx(hdc, lw, lh, nullptr);
  ::SetViewportExtEx(hdc, dw, dh, nullptr);
  ::SetViewportOrgEx(hdc, device.left, device.top, nullptr);
  ::SetWindowOrgEx(hdc, logical.left, logical.top, nullptr);
}

VViewportScaling::~VViewportScaling() {
  if (m_hDC != nullptr) ::RestoreDC(m_hDC, m_nSavedDC);
}

VViewportScaling& VViewportScaling::operator=(const VViewportScaling& other) {
  m_nSavedDC = other.m_nSavedDC;
  m_hDC = other.m_hDC;
  return *this;
}

}  // namespace Ui::Drawing
