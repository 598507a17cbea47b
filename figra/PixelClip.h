// Keeping pixel coordinates that GDI+ sees within a safe range. World points
// far from the view (a huge radius, a polynomial running off to infinity, a
// NaN that truncates to the smallest integer) give pixel coordinates of
// millions; GDI+ of some platforms never returns from figures that large.
// Lines are cut to the safe square, which changes no pixel of any view that
// lies inside it; pictures and marks beyond it are left out.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "geometry/Point3D.h"

namespace Figra {

class VFigraDC;

// A pixel point of the view: a transformed world point with x and y
// truncated toward zero (NaN and out of range give the smallest 32-bit
// integer), kept as doubles so that no sum or difference overflows.
struct VPixelPoint {
  double x = 0.0;
  double y = 0.0;
};

// A copy of the world point through the context's transformation.
VPixelPoint TransformToPixel(VFigraDC& dc, VPoint3D point);
// The context's view rectangle; empty without a transformation.
RECT GetViewRectOf(const VFigraDC& dc);
// left <= x < right and top <= y < bottom.
bool InView(const RECT& view, const VPixelPoint& point);

// Half the side of the square around the origin inside which pixel
// coordinates reach GDI+.
constexpr double kSafePixel = 30000.0;

// The point lies in the safe square (false for NaN).
bool IsSafePixel(double x, double y);
// Cuts the segment to the safe square; false when nothing of it lies inside
// or a coordinate is NaN. Ends inside the square stay exactly as they are.
bool ClipToSafeArea(double& x1, double& y1, double& x2, double& y2);
// The line between two pixel points with the pen on the main picture, then
// the same line on the pick picture at the pen's width, both cut to the safe
// square; nothing when none of it lies inside.
void DrawPixelLine(VFigraDC& dc, Gdiplus::Pen& pen, double x1, double y1, double x2, double y2);
// The line on the pick picture only, at that width.
void PickPixelLine(VFigraDC& dc, Gdiplus::REAL width, double x1, double y1, double x2, double y2);
// The same line on the main picture only (no pick echo).
void DrawPixelLineMainOnly(VFigraDC& dc, Gdiplus::Pen& pen, double x1, double y1, double x2,
                           double y2);

}  // namespace Figra
