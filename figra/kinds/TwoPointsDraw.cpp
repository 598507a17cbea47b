// Drawing of the lines and wire boxes between two points and their legend
// symbol, with the drawing context's world segment and two-corner box.
#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/WireBox.h"

namespace Figra {

namespace {

enum class Shape { kNone, kPixelLine, kWorldLine, kWorldBox };

// The two members of a pair draw alike.
Shape ShapeOf(VFigraType type) {
  switch (type) {
    case 11: return Shape::kPixelLine;
    case 12:
    case 25: return Shape::kWorldLine;
    case 13:
    case 26: return Shape::kWorldBox;
    default: return Shape::kNone;
  }
}

}  // namespace

void VFigraObject3D2Points::Draw(const VDrawContext& context) {
  VDrawFrame frame(*this, context);
  if (!frame.IsReady()) return;
  const Shape shape = ShapeOf(GetType());
  if (shape == Shape::kNone) return;
  const VPoint3D p1 = frame.GetPosition();
  const VPoint3D p2 = GetPosition2();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    if (shape == Shape::kPixelLine) {
      // Pixels of the context, never turned; the label is not gated.
      dc.DrawLine(p1.GetXInt(), p1.GetYInt(), p2.GetXInt(), p2.GetYInt(), frame.GetBaseData());
      frame.DrawPixelLabel(i);
      continue;
    }
    if (shape == Shape::kWorldLine) {
      dc.DrawLine3D(p1, p2, frame.GetBaseData(), frame.GetClipFlag(i), frame.GetClipLimit(i));
    } else {
      dc.DrawBox2Points(p1, p2, frame.GetBaseData(), frame.GetClipFlag(i), frame.GetClipLimit(i));
    }
    if (frame.HasLabel() && !frame.IsHidden(i, p1.GetY())) frame.DrawWorldLabel(i);
  }
}

void VFigraObject3D2Points::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (ShapeOf(GetType()) == Shape::kNone) return;
  const int w = legend.GetWidth(), h = legend.GetHeight();
  dc->DrawLine(w / 4, (3 * h) / 4, (3 * w) / 4, h / 4, legend.GetLineData());
  legend.DrawText(w / 4, (3 * h) / 4);
}

// ---------------------------------------------------------------------------
// World primitives

void VFigraDC::DrawLine3D(VPoint3D p1, VPoint3D p2, VDCBaseDrawData& data, bool clip,
                          double clipLimit) {
  if (!m_graphics) return;
  // The clip looks at the world points; nothing is moved to the limit.
  const bool visible = !(clip && (p1.GetY() < clipLimit || p2.GetY() < clipLimit));
  Transform(p1, 1);
  Transform(p2, 1);
  DrawViewSegment(p1.GetXInt(), p1.GetYInt(), p2.GetXInt(), p2.GetYInt(), visible, data);
}

void VFigraDC::DrawViewSegment(int x1, int y1, int x2, int y2, bool visible,
                               VDCBaseDrawData& data) {
  // GDI+ draws nothing for a segment from a pixel to itself; a polyline
  // through many points in one pixel saves its calls. Only the frame of a
  // marked one is left to draw.
  if (x1 == x2 && y1 == y2 && !(visible && data.IsSelected())) return;
  // What DrawLine does for a pixel segment, without the main picture when
  // the clip hides the segment: it can still be picked.
  if (visible) {
    VFigraDC::DrawLine(x1, y1, x2, y2, data);
  } else {
    PickLine(DCDetail::R(x1), DCDetail::R(y1), DCDetail::R(x2), DCDetail::R(y2),
             data.GetPen().GetWidth());
  }
}

void VFigraDC::DrawBox2Points(VPoint3D c1, VPoint3D c2, VDCBaseDrawData& data, bool clip,
                              double clipLimit) {
  if (!m_graphics) return;
  double y1 = c1.GetY(), y2 = c2.GetY();
  bool face1 = true, face2 = true;
  if (clip) {
    if (y2 < clipLimit) {
      y2 = clipLimit;
      face2 = false;
    }
    if (y1 < clipLimit) {
      y1 = clipLimit;
      face1 = false;
    }
  }
  const double x1 = c1.GetX(), z1 = c1.GetZ(), x2 = c2.GetX(), z2 = c2.GetZ();
  // Face 1 at y1 (corners 0 to 3), face 2 at y2 (4 to 7); corner i + 4
  // lies over corner i.
  const VPoint3D corners[8] = {{x1, y1, z1}, {x2, y1, z1}, {x1, y1, z2}, {x2, y1, z2},
                               {x1, y2, z1}, {x2, y2, z1}, {x1, y2, z2}, {x2, y2, z2}};
  static constexpr VWireBoxFace kFace1 = {{{0, 1}, {1, 3}, {3, 2}, {2, 0}}};
  static constexpr VWireBoxFace kFace2 = {{{4, 5}, {5, 7}, {7, 6}, {6, 4}}};
  DrawWireBox(*this, corners, kFace1, face1, kFace2, face2, data.GetPen());
}

}  // namespace Figra
