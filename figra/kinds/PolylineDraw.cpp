// Drawing of the polylines through array signals and their legend symbol.
#include <algorithm>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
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
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    const bool clip = frame.GetClipFlag(i);
    const double limit = frame.GetClipLimit(i);
    {
      // Thousands of segments of one pen: drawn together, before the label.
      VDCLineBatch batch(dc);
      VPoint3D a = point(0);
      for (int k = 0; k + 1 < n; ++k) {
        const VPoint3D b = point(k + 1);
        // Both ends are asked, always.
        const bool aHidden = frame.IsHidden(i, a.GetY());
        const bool bHidden = frame.IsHidden(i, b.GetY());
        if (!aHidden && !bHidden) dc.DrawLine3D(a, b, frame.GetBaseData(), clip, limit);
        a = b;
      }
    }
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
