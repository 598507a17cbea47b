// Drawing of the boxes of a width, height and depth and their legend
// symbol, with the drawing context's standing box and the legend's cube.
#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/WireBox.h"

namespace Figra {

namespace {

bool IsBox(VFigraType type) { return type == 14 || type == 27; }

}  // namespace

void VFigraObject3DWHD::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady() || !IsBox(GetType())) return;
  const VPoint3D base = frame.GetPosition();
  const VPoint3D size = GetSize();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    // Width, depth, height: SIZE_X, SIZE_Z, SIZE_Y.
    frame.GetDC(i).DrawBoxWHD(base, size.GetX(), size.GetZ(), size.GetY(), frame.GetBaseData(),
                              frame.GetClipFlag(i), frame.GetClipLimit(i));
    if (frame.HasLabel() && !frame.IsHidden(i, base.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3DWHD::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (!IsBox(GetType())) return;
  const int w = legend.GetWidth(), h = legend.GetHeight();
  dc->DrawBoxPreview(VPoint3D(w / 5, (4 * h) / 5, 0.0), w / 2, legend.GetLineData());
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

// ---------------------------------------------------------------------------
// World primitive and legend preview

void VFigraDC::DrawBoxWHD(VPoint3D base, double width, double depth, double height,
                          VDCBaseDrawData& data, bool clip, double clipLimit) {
  if (!m_graphics) return;
  const double halfWidth = width * 0.5;
  const double halfDepth = depth * 0.5;
  double bottom = base.GetY();
  double top = bottom + height;
  bool bottomFace = true, topFace = true;
  // Each face is tested by itself: the top stays where it is when only the
  // bottom was raised.
  if (clip) {
    if (bottom < clipLimit) {
      bottom = clipLimit;
      bottomFace = false;
    }
    if (top < clipLimit) {
      top = clipLimit;
      topFace = false;
    }
  }
  const double left = base.GetX() - halfWidth, right = base.GetX() + halfWidth;
  const double front = base.GetZ() - halfDepth, back = base.GetZ() + halfDepth;
  // Numbered around each face; corner i + 4 lies over corner i.
  const VPoint3D corners[8] = {{left, bottom, front}, {right, bottom, front}, {right, bottom, back},
                               {left, bottom, back},  {left, top, front},     {right, top, front},
                               {right, top, back},    {left, top, back}};
  static constexpr VWireBoxFace kBottom = {{{0, 1}, {1, 2}, {2, 3}, {3, 0}}};
  static constexpr VWireBoxFace kTop = {{{4, 5}, {5, 6}, {6, 7}, {7, 4}}};
  DrawWireBox(*this, corners, kBottom, bottomFace, kTop, topFace, data.GetPen());
}

void VFigraDC::DrawBoxPreview(VPoint3D origin, double size, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const double x = origin.GetX(), y = origin.GetY(), s = size, k = size / 2.0;
  const auto at = [](double px, double py) { return DCDetail::P(DCDetail::T(px), DCDetail::T(py)); };
  // The front square with its lower left corner at the origin, then the
  // back square moved by (k, -k); the three edges left join their corners.
  const Gdiplus::PointF p[10] = {at(x, y),         at(x, y - s),         at(x + s, y - s),
                                 at(x + s, y),     at(x, y),             at(x + k, y - k),
                                 at(x + k, y - k - s), at(x + k + s, y - k - s),
                                 at(x + k + s, y - k), at(x + k, y - k)};
  Gdiplus::Pen& pen = data.GetPen();
  m_graphics->DrawPolygon(&pen, p, 10);
  m_graphics->DrawLine(&pen, p[2], p[7]);
  m_graphics->DrawLine(&pen, p[1], p[6]);
  m_graphics->DrawLine(&pen, p[3], p[8]);
}

}  // namespace Figra
