// Drawing of the arcs with centre lines (the kind's Draw, its world renderer
// and its legend symbol with the preview it draws).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/ViewPixels.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
// A full turn takes at most 1441 samples even at the finest step; the cap
// only guards the loop.
constexpr int kMaxArcSamples = 4096;

bool IsFinite(const VPoint3D& p) {
  return std::isfinite(p.GetX()) && std::isfinite(p.GetY()) && std::isfinite(p.GetZ());
}

}  // namespace

// ---------------------------------------------------------------------------
// World renderer

void VFigraDC::DrawArc3D(VPoint3D centre, double radius, double startAngle, double sweep,
                         VDCBaseDrawData& data, bool centreLines, bool clip, double clipLimit) {
  if (!m_graphics) return;
  // Angles or a radius that are not numbers give no figure at all.
  if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(sweep) ||
      !IsFinite(centre)) {
    return;
  }
  const RECT view = GetViewRectOf(*this);
  Gdiplus::Pen& pen = data.GetPen();
  const double cx = centre.GetX(), cy = centre.GetY(), cz = centre.GetZ();
  // Compass angle theta is a = theta + 90 here: (cx - r cos a, cy + r sin a).
  const auto pointAt = [&](double a) {
    return VPoint3D(cx - radius * std::cos(a * kDegree), cy + radius * std::sin(a * kDegree), cz);
  };
  const double a0 = startAngle + 90.0;
  const double aEnd = a0 + sweep;
  // A sweep of more than a turn draws the circle again over itself: it is
  // sampled for one turn (its end radius stays where the sweep ends).
  const double sampledEnd = a0 + std::min(sweep, 360.0);

  const bool sampled = !(aEnd < a0);
  // Hundreds of short segments of one pen, the radii after them.
  VDCLineBatch batch(*this);
  if (sampled) {
    double a = a0;
    double step = 0.25;
    bool penDown = false;
    bool first = true;
    bool endReached = false;
    VViewPixel previous;
    for (int samples = 0; a <= sampledEnd && samples < kMaxArcSamples; ++samples) {
      VPoint3D world = pointAt(a);
      const bool clipped = clip && world.GetY() < clipLimit;
      const VViewPixel p = ToViewPixel(*this, world);
      if (clipped) {
        penDown = false;
      } else if (InView(view, p)) {
        if (!first) DrawViewLine(*this, pen, previous, p);
        penDown = true;
      } else {
        if (penDown) DrawViewLine(*this, pen, previous, p);
        penDown = false;
      }
      const double dy = std::fabs(p.y - previous.y);
      if (a > a0 + 0.5 && dy < 5.0) {
        if (step < 8.0) step *= 2.0;
      } else if (step >= 0.5) {
        step /= 2.0;
      }
      previous = p;
      first = false;
      const double next = a + step;
      // At angles so large that the step no longer changes them the arc ends.
      if (!(next > a)) break;
      a = next;
      if (a > sampledEnd && !endReached) {
        a = sampledEnd;
        endReached = true;
      }
    }
  }

  if (!centreLines) return;
  VPoint3D start = pointAt(a0);
  VPoint3D end = pointAt(sampled ? aEnd : a0 - 0.25);
  VPoint3D c1 = centre, c2 = centre;
  bool startLine = true, endLine = true;
  if (clip) {
    const double k = clipLimit;
    // The point of the line through the centre and q whose y is the limit.
    const auto toLimit = [&](const VPoint3D& q) {
      return VPoint3D(cx + (k - cy) / ((q.GetY() - cy) / (q.GetX() - cx)), k, cz);
    };
    bool centreClipped = false;
    if (cy < k) {
      c1 = toLimit(start);
      c2 = toLimit(end);
      centreClipped = true;
    }
    if (start.GetY() < k) {
      if (centreClipped) {
        startLine = false;
      } else {
        start = toLimit(start);
      }
    }
    if (end.GetY() < k) {
      if (centreClipped) endLine = false;
      end = toLimit(end);
    }
  }
  const VViewPixel pc1 = ToViewPixel(*this, c1);
  const VViewPixel pc2 = ToViewPixel(*this, c2);
  const VViewPixel ps = ToViewPixel(*this, start);
  const VViewPixel pe = ToViewPixel(*this, end);
  if (startLine) DrawViewLine(*this, pen, ps, pc1);
  if (endLine) DrawViewLine(*this, pen, pe, pc2);
}

// ---------------------------------------------------------------------------
// Preview

void VFigraDC::DrawArcPreview(RECT* rect, VDCBaseDrawData& data, bool closed) {
  if (!m_graphics || !rect) return;
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  const int cx = w / 2 + w % 2;
  const int cy = (2 * h) / 3;
  const double r = 0.55 * w;
  const auto pointAt = [&](int a) {
    return Gdiplus::Point(cx - Base::TruncToInt32(std::cos(a * kDegree) * r),
                          cy - Base::TruncToInt32(std::sin(a * kDegree) * r));
  };
  const Gdiplus::Point centre(cx, cy);
  Gdiplus::GraphicsPath path;
  Gdiplus::Point previous = closed ? centre : pointAt(35);
  for (int a = 35; a <= 145; a += 3) {
    const Gdiplus::Point p = pointAt(a);
    path.AddLine(previous, p);
    previous = p;
  }
  if (closed) path.AddLine(previous, centre);
  m_graphics->DrawPath(&data.GetPen(), &path);
}

// ---------------------------------------------------------------------------
// The kind

void VFigraObject3DArc::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady()) return;
  const double divisor = GetOwnValue(kRadiusDivisor);
  const double radius = divisor == 0.0 ? 0.0 : GetOwnValue(kRadiusDividend) / divisor;
  const double startAngle = GetOwnValue(kStartAngle);
  const double sweep = GetOwnValue(kSweepAngle);
  const bool centreLines = GetOwnValue(kDrawCenterLines) != 0.0;
  if (GetType() != 18 && GetType() != 31) return;
  const VPoint3D& position = frame.GetPosition();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    // A zero radius draws no arc, yet the label.
    if (radius != 0.0) {
      frame.GetDC(i).DrawArc3D(position, radius, startAngle, sweep, frame.GetBaseData(),
                               centreLines, frame.GetClipFlag(i), frame.GetClipLimit(i));
    }
    if (!frame.IsHidden(i, position.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3DArc::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (GetType() != 18 && GetType() != 31) return;
  RECT cell = {0, 0, legend.GetWidth(), legend.GetHeight()};
  dc->DrawArcPreview(&cell, legend.GetLineData(), GetOwnValue(kDrawCenterLines) != 0.0);
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

}  // namespace Figra
