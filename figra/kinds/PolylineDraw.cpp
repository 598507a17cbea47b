// Drawing of the polylines through array signals and their legend symbol.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"

namespace Figra {

namespace {

bool IsPolyline(VFigraType type) { return type == 19 || type == 32; }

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
  std::vector<VViewSegment>& segments = m_segments;
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    // Each point is transformed once, not once for each of its segments.
    const auto view = [&dc](VPoint3D p) {
      dc.Transform(p, 1);
      return p;
    };
    segments.clear();
    VPoint3D a = point(0);
    VPoint3D viewA = view(a);
    for (int k = 0; k + 1 < n; ++k) {
      const VPoint3D b = point(k + 1);
      const VPoint3D viewB = view(b);
      // Both ends are asked, always.
      const bool aHidden = frame.IsHidden(i, a.GetY());
      const bool bHidden = frame.IsHidden(i, b.GetY());
      if (!aHidden && !bHidden) {
        segments.push_back({{a.GetX(), a.GetY(), a.GetZ()},
                            {b.GetX(), b.GetY(), b.GetZ()},
                            viewA.GetXInt(),
                            viewA.GetYInt(),
                            viewB.GetXInt(),
                            viewB.GetYInt()});
      }
      a = b;
      viewA = viewB;
    }
    dc.DrawSegments3D(segments, frame.GetBaseData(), frame.GetClipFlag(i), frame.GetClipLimit(i));
    if (frame.HasLabel() && !frame.IsHidden(i, position.GetY())) frame.DrawWorldLabel(i);
  }
  // A long row is not held on to between paints.
  if (segments.capacity() > 4 * segments.size() + 1024) std::vector<VViewSegment>().swap(segments);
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

// ---------------------------------------------------------------------------
// World primitive

void VFigraDC::DrawSegments3D(const std::vector<VViewSegment>& segments, VDCBaseDrawData& data,
                              bool clip, double clipLimit) {
  if (!m_graphics) return;
  // The clip looks at the world points; nothing is moved to the limit.
  const auto visible = [&](const VViewSegment& s) {
    return !(clip && (s.world1[1] < clipLimit || s.world2[1] < clipLimit));
  };
  // Thousands of segments of one pen: drawn together, before the label.
  const auto draw = [&] {
    VDCLineBatch batch(*this);
    for (const VViewSegment& s : segments) DrawViewSegment(s.x1, s.y1, s.x2, s.y2, visible(s), data);
  };
  // A marked polyline's frames reach beyond its segments.
  if (data.IsSelected()) {
    draw();
    return;
  }
  // The same segments with the same pen set the same pixels.
  std::string& key = m_stampKey;
  key.assign("polyline");
  AppendPenKey(key, data.GetPen());
  for (const VViewSegment& s : segments) {
    if (s.x1 == s.x2 && s.y1 == s.y2) continue;
    const int32_t drawn[5] = {s.x1, s.y1, s.x2, s.y2, visible(s)};
    DCDetail::AppendKey(key, drawn);
  }
  const auto areas = [&](std::vector<RECT>& out) {
    const double width = data.GetPen().GetWidth();
    for (const VViewSegment& s : segments) {
      if (s.x1 == s.x2 && s.y1 == s.y2) continue;
      out.push_back(DCDetail::StampArea(std::min(s.x1, s.x2), std::min(s.y1, s.y2),
                                        std::max(s.x1, s.x2), std::max(s.y1, s.y2), width));
    }
  };
  DrawKept(key, areas, draw);
}

}  // namespace Figra
