// Pixel points of the view for the sampled renderers (arcs, curves,
// polynomials, the park control): a world point through the drawing
// context's transformation, truncated by the truncation rule, and the lines
// between such points on the main and the pick picture, cut to the guard
// square of the drawing context before GDI+ sees them.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "geometry/Point3D.h"

namespace Figra {

class VFigraDC;

// A transformed world point with x and y truncated toward zero (NaN and
// values outside 32 bits give the smallest 32-bit integer), kept as doubles
// so that no sum or difference overflows.
struct VViewPixel {
  double x = 0.0;
  double y = 0.0;
};

// A copy of the world point through the context's transformation.
VViewPixel ToViewPixel(VFigraDC& dc, VPoint3D point);
// A point that is already in view coordinates, truncated.
VViewPixel TruncatedPixel(const VPoint3D& point);
// The context's view rectangle; empty without a transformation.
RECT GetViewRectOf(const VFigraDC& dc);
// left <= x < right and top <= y < bottom.
bool InView(const RECT& view, const VViewPixel& point);

// The line with the pen on the main picture, then on the pick picture at
// the pen's width.
void DrawViewLine(VFigraDC& dc, Gdiplus::Pen& pen, const VViewPixel& a, const VViewPixel& b);
// The line on the main picture only.
void DrawViewLineMainOnly(VFigraDC& dc, Gdiplus::Pen& pen, const VViewPixel& a,
                          const VViewPixel& b);
// The line on the pick picture only, at that width.
void PickViewLine(VFigraDC& dc, Gdiplus::REAL width, const VViewPixel& a, const VViewPixel& b);

}  // namespace Figra
