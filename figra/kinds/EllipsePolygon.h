// The outline of a turned ellipse as a polygon in view pixels, for an
// ellipse too large to hand to GDI+ (whose curves far beyond +-32k pixels
// never return under this platform): fine where the outline comes near the
// pictures, a few long chords elsewhere.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <vector>

namespace Figra {

// An axis-parallel box of view pixels, edges included.
struct VPixelBox {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  bool Meets(const VPixelBox& other) const {
    return other.left <= right && left <= other.right && other.top <= bottom && top <= other.bottom;
  }
};

// Points of the ellipse with centre (cx, cy) and half axes a and b, turned
// by angle radians (clockwise on the y-down picture, as GDI+ turns). The
// polygon stays within 0.1 pixel of the outline wherever a chord comes near
// box; chords that keep clear of box may be long. At most
// kMaxEllipsePoints points; none when a value is not a finite number.
std::vector<Gdiplus::PointF> EllipsePoints(double cx, double cy, double a, double b, double angle,
                                           const VPixelBox& box);
constexpr int kMaxEllipsePoints = 1 << 16;

}  // namespace Figra
