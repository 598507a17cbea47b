// Pixel points and guarded lines of the sampled renderers.
#include "figra/kinds/ViewPixels.h"

#include "figra/FigraDC.h"

namespace Figra {

namespace {

// REAL is a float, so whole pixel values are exact only up to 16777216 in size; 16777217 becomes
// 16777216.
Gdiplus::PointF F(const VViewPixel& p) {
  return Gdiplus::PointF(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
}

}  // namespace

VViewPixel TruncatedPixel(const VPoint3D& point) {
  return VViewPixel{static_cast<double>(point.GetXInt()), static_cast<double>(point.GetYInt())};
}

VViewPixel ToViewPixel(VFigraDC& dc, VPoint3D point) {
  dc.Transform(point, 1);
  return TruncatedPixel(point);
}

RECT GetViewRectOf(const VFigraDC& dc) {
  const VCoordTransformation* transformation = dc.GetTransformation();
  const RECT* view = transformation ? transformation->GetViewRect() : nullptr;
  // The zero rectangle makes InView false for every point, because x would have to be at least 0
  // and below 0 at once.
  return view ? *view : RECT{0, 0, 0, 0};
}

bool InView(const RECT& view, const VViewPixel& point) {
  // With a view from 0 to 800, x = 799 is inside and 800 is not, so two views side by side share
  // no pixel.
  return view.left <= point.x && point.x < view.right && view.top <= point.y &&
         point.y < view.bottom;
}

void DrawViewLineMainOnly(VFigraDC& dc, Gdiplus::Pen& pen, const VViewPixel& a,
                          const VViewPixel& b) {
  // Without a graphics object only this step is skipped: DrawViewLine still goes on to its pick
  // line.
  if (const auto graphics = dc.GetGraphics()) VFigraDC::StrokeLine(*graphics, pen, F(a), F(b));
}

void PickViewLine(VFigraDC& dc, Gdiplus::REAL width, const VViewPixel& a, const VViewPixel& b) {
  const Gdiplus::PointF fa = F(a), fb = F(b);
  dc.PickLine(fa.X, fa.Y, fb.X, fb.Y, width);
}

void DrawViewLine(VFigraDC& dc, Gdiplus::Pen& pen, const VViewPixel& a, const VViewPixel& b) {
  DrawViewLineMainOnly(dc, pen, a, b);
  PickViewLine(dc, pen.GetWidth(), a, b);
}

}  // namespace Figra
