// Drawing of the polynomial lines (the kind's Draw, its world renderer and
// its legend symbol) and the preview that both polynomial kinds draw.
#include <algorithm>
#include <cmath>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/PolynomTerms.h"
#include "figra/kinds/ViewPixels.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// About as many segments as a view has pixels along the line. More would
// only cost time: a huge number of points, or a position far below the
// maximum distance, gets a longer step instead, so the line still reaches
// its end.
constexpr double kMaxPolynomSegments = 2048.0;

double Polynom(double c0, double c1, double c2, double c3, double t) {
  return c0 + c1 * t + c2 * t * t + c3 * t * t * t;
}

}  // namespace

// ---------------------------------------------------------------------------
// World renderer

void VFigraDC::DrawPolynom3D(VPoint3D position, double c0, double c1, double c2, double c3,
                             double points, double maxDistance, VDCBaseDrawData& data,
                             int32_t gapPeriod, int32_t tickPeriod, int32_t tickLength, bool clip,
                             double clipLimit) {
  if (!m_graphics) return;
  if (!(maxDistance > 0.0)) return;
  // NaN counts as too few points.
  const double n = points - 1.0 >= 1.0 ? points - 1.0 : 1.0;
  const double step = std::max(maxDistance / n, (maxDistance - position.GetY()) / kMaxPolynomSegments);
  Gdiplus::Pen& pen = data.GetPen();
  const double x = position.GetX(), z = position.GetZ();
  double t = position.GetY();
  VViewPixel previous = ToViewPixel(*this, VPoint3D(x + Polynom(c0, c1, c2, c3, t), t, z));
  bool startClipped = clip && t < clipLimit;
  // Up to 2048 segments and their ticks, all of one pen.
  VDCLineBatch batch(*this);
  // The count ends the loop where the step is lost in the size of t.
  for (int i = 1; t < maxDistance && i <= kMaxPolynomSegments + 1; ++i) {
    const double next = t + step;
    if (!(next > t)) break;
    t = next;
    const VViewPixel q = ToViewPixel(*this, VPoint3D(x + Polynom(c0, c1, c2, c3, t), t, z));
    const bool clipped = clip && t < clipLimit;
    const bool gap = gapPeriod > 1 && i % gapPeriod == 0;
    if (!clipped && !gap && !startClipped) {
      DrawViewLine(*this, pen, previous, q);
    } else {
      startClipped = false;
    }
    if (tickPeriod > 0 && i % tickPeriod == 0) {
      DrawViewLine(*this, pen, VViewPixel{q.x + tickLength, q.y}, q);
    }
    previous = q;
  }
}

// ---------------------------------------------------------------------------
// Preview

void VFigraDC::DrawPolynomPreview(RECT* rect, bool withRange, VDCBaseDrawData& data) {
  if (!m_graphics || !rect) return;
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  const int cy = h / 3;
  Gdiplus::GraphicsPath path;
  Gdiplus::Point previous(0, cy);
  for (int x = 0; x < w; ++x) {
    const Gdiplus::Point p(x, Base::TruncToInt32(cy - std::sin(0.3 * x) * 5.0));
    if (!withRange || (w / 4 <= x && x <= 3 * (w / 4))) path.AddLine(previous, p);
    previous = p;
  }
  m_graphics->DrawPath(&data.GetPen(), &path);
  if (!withRange) return;
  Gdiplus::Pen marks(Gdiplus::Color(255, 0, 0, 0), 1.0f);
  for (const int markX : {w / 4 - 1, 3 * (w / 4)}) {
    m_graphics->DrawLine(&marks, markX, h / 3 - 7, markX, h / 3 + 5);
  }
}

// ---------------------------------------------------------------------------
// The kind

void VFigraObject3DPolynom::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady()) return;
  const VPolynomTerms p = ReadPolynomTerms(*this);
  const double points = GetOwnValue(kNumberOfPoints);
  const double maxDistance = GetOwnValue(kMaxDistance);
  if (GetType() != 17 && GetType() != 30) return;
  const VPoint3D& position = frame.GetPosition();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    frame.GetDC(i).DrawPolynom3D(position, p.c0, p.c1, p.c2, p.c3, points, maxDistance,
                                 frame.GetBaseData(), p.gapPeriod, p.tickPeriod, p.tickLength,
                                 frame.GetClipFlag(i), frame.GetClipLimit(i));
    if (!frame.IsHidden(i, position.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3DPolynom::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (GetType() != 17 && GetType() != 30) return;
  RECT cell = {0, 0, legend.GetWidth(), legend.GetHeight()};
  dc->DrawPolynomPreview(&cell, false, legend.GetLineData());
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

}  // namespace Figra
