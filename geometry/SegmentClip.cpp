// Figra::ClipSegment: a segment cut to an axis-parallel box.
#include "geometry/SegmentClip.h"

#include <algorithm>

namespace Figra {

// Narrows the kept part of the segment, t from t0 to t1, against the four box sides in turn, then
// moves an end only if it was cut. With x from 0 to 10 and a box from 2 to 5, t becomes 0.2 to
// 0.5.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double minX, double minY,
                 double maxX, double maxY) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
  for (int i = 0; i < 4; ++i) {
    // Parallel to this side, so dividing is impossible and only its distance decides.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  const double ox = x0, oy = y0;
  if (t1 < 1.0) {
    x1 = ox + t1 * dx;
    y1 = oy + t1 * dy;
  }
  if (t0 > 0.0) {
    x0 = ox + t0 * dx;
    y0 = oy + t0 * dy;
  }
  return true;
}

}  // namespace Figra
