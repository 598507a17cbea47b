// Drawing of the driving curves (the kind's Draw, its world renderer and its
// legend symbol with the preview it draws).
#include <cmath>
#include <numbers>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/ViewPixels.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// Draws a quarter circle that leaves a position along y and bends sideways in x, or a straight
// line when the radius is zero. Draw turns the object's own values into a signed radius and a
// direction, and DrawCurve3D samples the arc in world coordinates and joins the samples in view
// pixels. The legend goes through DrawCurvePreview instead, which fits a fixed arc to the cell.
constexpr double kDegree = std::numbers::pi / 180.0;

}  // namespace

// ---------------------------------------------------------------------------
// World renderer

void VFigraDC::DrawCurve3D(VPoint3D start, double radius, double maxDistance,
                           VDCBaseDrawData& data, bool backwards, bool clip, double clipLimit) {
  if (!m_graphics) return;
  if (!std::isfinite(radius) || !std::isfinite(start.GetX()) || !std::isfinite(start.GetY()) ||
      !std::isfinite(start.GetZ())) {
    return;
  }
  const RECT view = GetViewRectOf(*this);
  Gdiplus::Pen& pen = data.GetPen();
  VViewPixel previous = ToViewPixel(*this, start);
  // The circle's centre lies beside the start at the same y, so angle 0 gives the start itself and
  // a negative radius bends towards smaller x. Start x 10 and radius 50 put the centre at 60, and
  // the arc runs from x 10 to x 60.
  const double cx = start.GetX() + radius, cy = start.GetY(), cz = start.GetZ();
  const double s = backwards ? -1.0 : 1.0;
  double a = 0.0;
  double step = 0.25;
  bool penDown = false;
  VDCLineBatch batch(*this);
  // At most 361 samples: a grows by at least the smallest step up to 90.
  while (a <= 90.0) {
    VPoint3D world(cx - radius * std::cos(a * kDegree),
                   cy + s * std::fabs(radius * std::sin(a * kDegree)), cz);
    // The limit is held against the world y itself, not the way travelled from the start. The
    // samples at 0 and 0.25 degrees are exempt from it.
    if (std::fabs(world.GetY()) > maxDistance && a >= 2.0 * step) break;
    const bool clipped = clip && world.GetY() < clipLimit;
    const VViewPixel p = ToViewPixel(*this, world);
    // A sample in view is joined to the one before it even if that lay outside, and penDown lets
    // one more segment run out of the view.
    if (clipped) {
      penDown = false;
    } else if (InView(view, p)) {
      penDown = true;
      DrawViewLine(*this, pen, previous, p);
    } else if (penDown) {
      DrawViewLine(*this, pen, previous, p);
      penDown = false;
    }
    // While samples move less than 5 pixels in y the step doubles, giving angles 0.75, 1.25, 2.25,
    // 4.25; otherwise it halves, but not below 0.25.
    const double dy = std::fabs(p.y - previous.y);
    if (a > 0.5 && dy < 5.0) {
      step *= 2.0;
    } else if (step >= 0.5) {
      step /= 2.0;
    }
    previous = p;
    a += step;
  }
}

// ---------------------------------------------------------------------------
// Preview

void VFigraDC::DrawCurvePreview(RECT* rect, VDCBaseDrawData& data) {
  if (!m_graphics || !rect) return;
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  // Only the size of rect counts, not its place. A 90 by 90 cell gives cy = 60 and r = 60, so the
  // arc runs from (30, 60) to (90, 0).
  const int cy = (2 * h) / 3;
  const double r = static_cast<double>((2 * w) / 3);
  Gdiplus::GraphicsPath path;
  Gdiplus::Point previous(w / 3, cy);
  for (int a = 0; a <= 90; a += 3) {
    const Gdiplus::Point p(w - Base::TruncToInt32(std::cos(a * kDegree) * r),
                           cy - Base::TruncToInt32(std::sin(a * kDegree) * r));
    path.AddLine(previous, p);
    previous = p;
  }
  m_graphics->DrawPath(&data.GetPen(), &path);
}

// ---------------------------------------------------------------------------
// The kind

void VFigraObject3DCurve::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady()) return;
  const double divisor = GetOwnValue(kRadiusDivisor);
  const int32_t interpretation = Base::TruncToInt32(GetOwnValue(kCurveInterpretation));
  // A zero divisor means no bend: radius 0 selects the straight line below. Bit 0 of the
  // interpretation mirrors the bend and bit 1 reverses the direction, so 3 does both.
  double radius = divisor == 0.0 ? 0.0 : GetOwnValue(kRadiusDividend) / divisor;
  if (interpretation & 1) radius = -radius;
  const bool backwards = (interpretation & 2) != 0;
  const double maxDistance = GetOwnValue(kCurveMaxDistance);
  if (GetType() != 15 && GetType() != 28) return;
  const VPoint3D& position = frame.GetPosition();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    if (radius == 0.0) {
      // Straight on to the world y of the maximum distance itself.
      const VPoint3D end(position.GetX(), backwards ? -maxDistance : maxDistance, position.GetZ());
      dc.DrawLine3D(position, end, frame.GetBaseData(), frame.GetClipFlag(i), frame.GetClipLimit(i));
    } else {
      dc.DrawCurve3D(position, radius, maxDistance, frame.GetBaseData(), backwards,
                     frame.GetClipFlag(i), frame.GetClipLimit(i));
    }
    if (!frame.IsHidden(i, position.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3DCurve::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (GetType() != 15 && GetType() != 28) return;
  RECT cell = {0, 0, legend.GetWidth(), legend.GetHeight()};
  dc->DrawCurvePreview(&cell, legend.GetLineData());
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

}  // namespace Figra
