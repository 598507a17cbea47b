// Drawing of the polynomials over a range (the kind's Draw, its world
// renderer and its legend symbol; the preview is the polynomial's).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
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
  // What is drawn, in view pixels, worked out before anything is drawn: the
  // same line with the same pen sets the same pixels, and is kept.
  struct Line {
    bool tick;  // on the main picture only
    double x1, y1, x2, y2;
    bool visible;
  };
  std::vector<Line> lines;
  // As DrawLine3D does it: the clip looks at the world points.
  const auto segment = [&](const VPoint3D& p1, const VViewPixel& v1, const VPoint3D& p2,
                           const VViewPixel& v2) {
    const bool visible = !(clip && (p1.GetY() < clipLimit || p2.GetY() < clipLimit));
    lines.push_back({false, v1.x, v1.y, v2.x, v2.y, visible});
  };
  // Each sample goes through the transformation once, when a line needs it.
  VPoint3D previous = sampleAt(lower);
  VViewPixel viewPrevious;
  bool havePrevious = false;
  const auto previousPixel = [&] {
    if (!havePrevious) viewPrevious = ToViewPixel(*this, previous);
    havePrevious = true;
    return viewPrevious;
  };
  double t = lower + step;
  // The count ends the loop where the step is lost in the size of t.
  for (int i = 1; t < upper && i <= kMaxRangeSegments + 1; ++i) {
    const VPoint3D sample = sampleAt(t);
    VViewPixel viewSample;
    bool haveSample = false;
    if (!(clip && sample.GetY() < clipLimit)) {
      if (!(gapPeriod > 1 && i % gapPeriod == 0)) {
        viewSample = ToViewPixel(*this, sample);
        haveSample = true;
        segment(previous, previousPixel(), sample, viewSample);
      }
      if (tickPeriod > 0 && i % tickPeriod == 0) {
        // At the sample before, to the right for a positive length, and
        // only on the main picture.
        const VViewPixel q = previousPixel();
        lines.push_back({true, q.x, q.y, q.x + tickLength, q.y, true});
      }
    }
    previous = sample;
    viewPrevious = viewSample;
    havePrevious = haveSample;
    const double next = t + step;
    if (!(next > t)) break;
    t = next;
  }
  const VPoint3D last = sampleAt(upper);
  segment(previous, previousPixel(), last, ToViewPixel(*this, last));

  // Up to 2048 segments and their ticks, all of one pen.
  const auto draw = [&] {
    VDCLineBatch batch(*this);
    for (const Line& line : lines) {
      if (line.tick) {
        DrawViewLineMainOnly(*this, pen, VViewPixel{line.x1, line.y1}, VViewPixel{line.x2, line.y2});
      } else {
        DrawViewSegment(static_cast<int>(line.x1), static_cast<int>(line.y1),
                        static_cast<int>(line.x2), static_cast<int>(line.y2), line.visible, data);
      }
    }
  };
  // A marked line's frames reach beyond it.
  if (data.IsSelected()) {
    draw();
    return;
  }
  std::string& key = m_stampKey;
  key.assign("polynomial over a range");
  AppendPenKey(key, pen);
  for (const Line& line : lines) {
    const double drawn[6] = {line.tick ? 1.0 : 0.0, line.x1, line.y1, line.x2, line.y2,
                             line.visible ? 1.0 : 0.0};
    DCDetail::AppendKey(key, drawn);
  }
  const auto areas = [&](std::vector<RECT>& out) {
    for (const Line& line : lines) {
      out.push_back(DCDetail::StampArea(std::min(line.x1, line.x2), std::min(line.y1, line.y2),
                                        std::max(line.x1, line.x2), std::max(line.y1, line.y2),
                                        pen.GetWidth()));
    }
  };
  DrawKept(key, areas, draw);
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
