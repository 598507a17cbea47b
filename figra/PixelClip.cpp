// Cutting lines to the safe square before GDI+ draws them.
#include "figra/PixelClip.h"

#include <cmath>

#include "figra/FigraDC.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// GDI+ takes single precision, so ends are narrowed only after the cut has been computed in
// double.
Gdiplus::REAL R(double value) { return static_cast<Gdiplus::REAL>(value); }

// Liang-Barsky: narrows [t0, t1] by the half plane p * t <= q.
bool Narrow(double p, double q, double& t0, double& t1) {
  // The line is parallel to this edge and lies wholly inside or outside it; this also avoids
  // dividing by zero.
  if (p == 0.0) return q >= 0.0;
  const double t = q / p;
  // With a negative p the line enters the half plane at t, which can raise t0; with a positive p
  // it leaves there, which can lower t1.
  if (p < 0.0) {
    if (t > t1) return false;
    if (t > t0) t0 = t;
  } else {
    if (t < t0) return false;
    if (t < t1) t1 = t;
  }
  return true;
}

bool ClipForDrawing(VFigraDC& dc, double& x1, double& y1, double& x2, double& y2) {
  return dc.GetGraphics() != nullptr && ClipToSafeArea(x1, y1, x2, y2);
}

}  // namespace

VPixelPoint TransformToPixel(VFigraDC& dc, VPoint3D point) {
  dc.Transform(point, 1);
  return VPixelPoint{static_cast<double>(Base::TruncToInt32(point.GetX())),
                     static_cast<double>(Base::TruncToInt32(point.GetY()))};
}

// The empty fallback rectangle makes InView false for every point, because its right and bottom
// edges are exclusive.
RECT GetViewRectOf(const VFigraDC& dc) {
  const VCoordTransformation* transformation = dc.GetTransformation();
  const RECT* view = transformation ? transformation->GetViewRect() : nullptr;
  return view ? *view : RECT{0, 0, 0, 0};
}

bool InView(const RECT& view, const VPixelPoint& point) {
  return view.left <= point.x && point.x < view.right && view.top <= point.y &&
         point.y < view.bottom;
}

bool IsSafePixel(double x, double y) { return std::fabs(x) <= kSafePixel && std::fabs(y) <= kSafePixel; }

bool ClipToSafeArea(double& x1, double& y1, double& x2, double& y2) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return false;
  const bool inside1 = IsSafePixel(x1, y1);
  const bool inside2 = IsSafePixel(x2, y2);
  if (inside1 && inside2) return true;
  // Infinite ends have no direction to cut along.
  if (std::isinf(x1) || std::isinf(y1) || std::isinf(x2) || std::isinf(y2)) return false;
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  double t0 = 0.0, t1 = 1.0;
  // One call per edge: left, right, then the two for y. With S as the limit, a line from (0, 0) to
  // (2S, 0) gets t1 = S / 2S = 0.5 from the second call, so its end moves to (S, 0).
  if (!Narrow(-dx, x1 + kSafePixel, t0, t1) || !Narrow(dx, kSafePixel - x1, t0, t1) ||
      !Narrow(-dy, y1 + kSafePixel, t0, t1) || !Narrow(dy, kSafePixel - y1, t0, t1)) {
    return false;
  }
  // The second end is also computed from the original start, which the first block may overwrite.
  // An end already inside is not recomputed and stays exact.
  const double ax = x1, ay = y1;
  if (!inside1) {
    x1 = ax + t0 * dx;
    y1 = ay + t0 * dy;
  }
  if (!inside2) {
    x2 = ax + t1 * dx;
    y2 = ay + t1 * dy;
  }
  return true;
}

void DrawPixelLine(VFigraDC& dc, Gdiplus::Pen& pen, double x1, double y1, double x2, double y2) {
  if (!ClipForDrawing(dc, x1, y1, x2, y2)) return;
  dc.GetGraphics()->DrawLine(&pen, R(x1), R(y1), R(x2), R(y2));
  dc.PickLine(R(x1), R(y1), R(x2), R(y2), pen.GetWidth());
}

// Needs no graphics object, unlike DrawPixelLine, which neither draws nor picks without one.
void PickPixelLine(VFigraDC& dc, Gdiplus::REAL width, double x1, double y1, double x2, double y2) {
  if (!ClipToSafeArea(x1, y1, x2, y2)) return;
  dc.PickLine(R(x1), R(y1), R(x2), R(y2), width);
}

void DrawPixelLineMainOnly(VFigraDC& dc, Gdiplus::Pen& pen, double x1, double y1, double x2,
                           double y2) {
  if (!ClipForDrawing(dc, x1, y1, x2, y2)) return;
  dc.GetGraphics()->DrawLine(&pen, R(x1), R(y1), R(x2), R(y2));
}

}  // namespace Figra
