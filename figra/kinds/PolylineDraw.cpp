// Drawing of the polylines through array signals and their legend symbol.
#include <algorithm>
#include <vector>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"

namespace Figra {

namespace {

bool IsPolyline(VFigraType type) { return type == 19 || type == 32; }

// Whether consecutive segments drawn as one chain show exactly the pixels
// of the same segments drawn one by one: with a solid, opaque pen one pixel
// wide there are no joins to fill, no overlaps to blend twice and no dashes
// to restart. The pick picture's pen is opaque and solid at the pen's width.
bool ChainsLikeSegments(const VDCBaseDrawData& data) {
  const Gdiplus::Pen& pen = data.GetPen();
  return pen.GetWidth() <= 1.0f && data.GetAlpha() == 255 &&
         pen.GetDashStyle() == Gdiplus::DashStyleSolid && !data.IsSelected();
}

// Runs of consecutive segments of one picture, each run drawn by one GDI+
// call: a polyline of thousands of points costs a few calls, not thousands.
class VSegmentChain {
 public:
  VSegmentChain(Gdiplus::Graphics* graphics, Gdiplus::Pen* pen) : m_graphics(graphics), m_pen(pen) {}
  VSegmentChain(const VSegmentChain&) = delete;
  VSegmentChain& operator=(const VSegmentChain&) = delete;
  ~VSegmentChain() { Break(); }

  // The next segment; a continues from the end of the one before, unless
  // the chain was broken since.
  void Add(const Gdiplus::PointF& a, const Gdiplus::PointF& b) {
    if (!m_graphics || !m_pen) return;
    // GDI+ draws nothing from a pixel to itself.
    if (a.Equals(b)) return;
    // A segment that leaves the guard square is cut by itself.
    if (!VFigraDC::IsInsideGuard(a.X, a.Y) || !VFigraDC::IsInsideGuard(b.X, b.Y)) {
      Break();
      VFigraDC::StrokeLine(*m_graphics, *m_pen, a, b);
      return;
    }
    if (m_points.empty()) m_points.push_back(a);
    m_points.push_back(b);
  }
  void Break() {
    if (m_points.size() >= 2) {
      m_graphics->DrawLines(m_pen, m_points.data(), static_cast<INT>(m_points.size()));
    }
    m_points.clear();
  }

 private:
  Gdiplus::Graphics* m_graphics;
  Gdiplus::Pen* m_pen;
  std::vector<Gdiplus::PointF> m_points;
};

Gdiplus::PointF ViewPixel(VFigraDC& dc, VPoint3D point) {
  dc.Transform(point, 1);
  return DCDetail::P(DCDetail::T(point.GetX()), DCDetail::T(point.GetY()));
}

}  // namespace

void VFigraObject3DPolyline::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady() || !IsPolyline(GetType())) return;
  const VParameterDoubles& xs = GetArray(kXArray);
  const VParameterDoubles& ys = GetArray(kYArray);
  const VParameterDoubles& zs = GetArray(kZArray);
  // An array of one value gives every point that value, an empty one 0.
  const bool xMany = xs.GetCount() > 1, yMany = ys.GetCount() > 1, zMany = zs.GetCount() > 1;
  // The count of the last value update, held again to the arrays as they
  // are now: a caller that marks the values as current after changing an
  // array would otherwise draw past its end.
  int32_t n = GetPointCount();
  for (const VParameterDoubles* array : {&xs, &ys, &zs}) {
    if (array->GetCount() > 1) n = std::min(n, static_cast<int32_t>(array->GetCount()));
  }
  const auto point = [&](int k) {
    return VPoint3D(xs.GetValueAt(xMany ? k : 0), ys.GetValueAt(yMany ? k : 0),
                    zs.GetValueAt(zMany ? k : 0));
  };
  const VPoint3D& position = frame.GetPosition();
  VDCBaseDrawData& data = frame.GetBaseData();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    const bool clip = frame.GetClipFlag(i);
    const double limit = frame.GetClipLimit(i);
    // Segment by segment through DrawLine3D, or, where that shows the same
    // pixels, in chains with each point transformed once.
    const std::shared_ptr<Gdiplus::Graphics> graphics = dc.GetGraphics();
    const bool chained = graphics && ChainsLikeSegments(data);
    const std::shared_ptr<Gdiplus::Graphics> pick = chained ? dc.GetPickGraphics() : nullptr;
    Gdiplus::Pen* pickPen = pick ? dc.GetPickPen() : nullptr;
    if (pickPen) pickPen->SetWidth(data.GetPen().GetWidth());
    VSegmentChain mainChain(chained ? graphics.get() : nullptr, &data.GetPen());
    VSegmentChain pickChain(pick.get(), pickPen);
    VPoint3D a = point(0);
    Gdiplus::PointF pa = chained ? ViewPixel(dc, a) : Gdiplus::PointF();
    for (int k = 0; k + 1 < n; ++k) {
      const VPoint3D b = point(k + 1);
      // Both ends are asked, always.
      const bool aHidden = frame.IsHidden(i, a.GetY());
      const bool bHidden = frame.IsHidden(i, b.GetY());
      const bool drawn = !aHidden && !bHidden;
      if (!chained) {
        if (drawn) dc.DrawLine3D(a, b, data, clip, limit);
        a = b;
        continue;
      }
      const Gdiplus::PointF pb = ViewPixel(dc, b);
      // As DrawLine3D: the clip takes the main picture only.
      const bool visible = drawn && !(clip && (a.GetY() < limit || b.GetY() < limit));
      if (visible) {
        mainChain.Add(pa, pb);
      } else {
        mainChain.Break();
      }
      if (drawn) {
        pickChain.Add(pa, pb);
      } else {
        pickChain.Break();
      }
      a = b;
      pa = pb;
    }
    mainChain.Break();
    pickChain.Break();
    if (frame.HasLabel() && !frame.IsHidden(i, position.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3DPolyline::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (!IsPolyline(GetType())) return;
  const int w = legend.GetWidth(), h = legend.GetHeight();
  const int cx = legend.GetCentreX();
  const int s = std::min(w, h) / 5;
  const int b = (3 * h) / 4 + h % 2;
  // A zig-zag of eight segments (the third has no length).
  const POINT points[9] = {{cx - 2 * s, b},
                           {cx - 2 * s, b - s / 2},
                           {cx - s, b - s / 2},
                           {cx - s, b - s / 2},
                           {cx + s / 2, b - (3 * s) / 2},
                           {cx + s, b - 2 * s},
                           {cx + s, b - s},
                           {cx + 2 * s, b - (3 * s) / 2},
                           {cx + 2 * s, b - 2 * s}};
  for (int k = 0; k < 8; ++k) {
    dc->DrawLine(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y, legend.GetLineData());
  }
  legend.DrawText(cx, (2 * h) / 3 + h % 2);
}

}  // namespace Figra
