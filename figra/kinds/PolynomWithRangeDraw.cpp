// Drawing of the polynomials over a range (the kind's Draw, its world
// renderer and its legend symbol; the preview is the polynomial's).
#include <algorithm>
#include <cmath>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/PolynomTerms.h"
#include "figra/kinds/ViewPixels.h"

namespace Figra {

namespace {

// About as many segments as a view has pixels along the line: a step tiny
// against the range is made longer, so the line still covers the range.
constexpr double kMaxRangeSegments = 2048.0;

}  // namespace

// ---------------------------------------------------------------------------
// World renderer

void VFigraDC::DrawPolynomWithRange3D(VPoint3D position, double c0, double c1, double c2,
                                      double c3, double lower, double upper, double step,
                                      VDCBaseDrawData& data, int32_t gapPeriod, int32_t tickPeriod,
                                      int32_t tickLength, bool clip, double clipLimit) {
  if (!m_graphics) return;
  // Written so that NaN bounds or steps draw nothing as well.
  if (!(lower < upper) || !(step > 0.0)) return;
  if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(step)) return;
  const double x = position.GetX(), y = position.GetY(), z = position.GetZ();
  const auto sampleAt = [&](double t) {
    return VPoint3D(x + c0 + c1 * t + c2 * t * t + c3 * t * t * t, y + t, z);
  };
  Gdiplus::Pen& pen = data.GetPen();
  step = std::max(step, (upper - lower) / kMaxRangeSegments);
  // Up to 2048 segments and their ticks, all of one pen.
  VDCLineBatch batch(*this);
  VPoint3D previous = sampleAt(lower);
  double t = lower + step;
  // The count ends the loop where the step is lost in the size of t.
  for (int i = 1; t < upper && i <= kMaxRangeSegments + 1; ++i) {
    const VPoint3D sample = sampleAt(t);
    if (!(clip && sample.GetY() < clipLimit)) {
      if (!(gapPeriod > 1 && i % gapPeriod == 0)) DrawLine3D(previous, sample, data, clip, clipLimit);
      if (tickPeriod > 0 && i % tickPeriod == 0) {
        // At the sample before, to the right for a positive length, and
        // only on the main picture.
        const VViewPixel q = ToViewPixel(*this, previous);
        DrawViewLineMainOnly(*this, pen, q, VViewPixel{q.x + tickLength, q.y});
      }
    }
    previous = sample;
    const double next = t + step;
    if (!(next > t)) break;
    t = next;
  }
  DrawLine3D(previous, sampleAt(upper), data, clip, clipLimit);
}

// ---------------------------------------------------------------------------
// The kind

void VFigraObject3DPolynomWithRange::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady()) return;
  const VPolynomTerms p = ReadPolynomTerms(*this);
  const double lower = GetOwnValue(kLowerRange);
  const double upper = GetOwnValue(kUpperRange);
  const double step = GetOwnValue(kStepSize);
  if (GetType() != 39) return;
  const VPoint3D& position = frame.GetPosition();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    frame.GetDC(i).DrawPolynomWithRange3D(position, p.c0, p.c1, p.c2, p.c3, lower, upper, step,
                                          frame.GetBaseData(), p.gapPeriod, p.tickPeriod,
                                          p.tickLength, frame.GetClipFlag(i),
                                          frame.GetClipLimit(i));
    if (!frame.IsHidden(i, position.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3DPolynomWithRange::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (GetType() != 39) return;
  RECT cell = {0, 0, legend.GetWidth(), legend.GetHeight()};
  dc->DrawPolynomPreview(&cell, true, legend.GetLineData());
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

}  // namespace Figra
