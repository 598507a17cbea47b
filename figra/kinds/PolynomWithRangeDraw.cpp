// Drawing of the polynomials over a range (the kind's Draw, its world
// renderer and its legend symbol; the preview is the polynomial's).
#include <cmath>

#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/PixelClip.h"

namespace Figra {

namespace {

// More segments than any view has pixels; ends a step that is tiny against
// the range.
constexpr int kMaxRangeSamples = 10000;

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
  VPoint3D previous = sampleAt(lower);
  double t = lower + step;
  for (int i = 1; t < upper && i <= kMaxRangeSamples; ++i) {
    const VPoint3D sample = sampleAt(t);
    if (!(clip && sample.GetY() < clipLimit)) {
      if (!(gapPeriod > 1 && i % gapPeriod == 0)) DrawLine3D(previous, sample, data, clip, clipLimit);
      if (tickPeriod > 0 && i % tickPeriod == 0) {
        // At the sample before, to the right for a positive length, and
        // only on the main picture.
        const VPixelPoint q = TransformToPixel(*this, previous);
        DrawPixelLineMainOnly(*this, pen, q.x, q.y, q.x + tickLength, q.y);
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

// TODO(#14): the drawing frame and this kind's step; nothing is drawn yet.
void VFigraObject3DPolynomWithRange::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3DPolynomWithRange::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
