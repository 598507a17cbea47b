// Drawing of the rectangles and their legend symbol, with the drawing
// context's world-size rectangle.
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/CentredShape.h"

namespace Figra {

namespace {

static_assert(int{VFigraObjectRectangle::kDimWidth} == kCentredWidth &&
              int{VFigraObjectRectangle::kDimHeight} == kCentredHeight &&
              int{VFigraObjectRectangle::kFillColor} == kCentredFill);

// The contexts turn about the position: the world-size corners turn through
// the transformation, the screen-size rectangle not at all.
constexpr VCentredShapeKind kRectangle = {36, {37, 38}, true};

void DrawScreenRectangle(VFigraDC& dc, int x, int y, double width, double height,
                         VDCBaseDrawData& data) {
  dc.DrawRectangle(x, y, width, height, data);
}

}  // namespace

void VFigraObjectRectangle::Draw(const VDrawContext& context) {
  DrawCentredShape(*this, context, kRectangle, DrawScreenRectangle,
                   [this](VFigraDC& dc, const VPoint3D& position, double width, double height,
                          VDrawFrame& frame) {
                     dc.DrawRectangle3D(position, width, height, frame.GetBaseData(), IsGPS(),
                                        false);
                   });
}

void VFigraObjectRectangle::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  DrawCentredShapeLegend(*this, dc, rect, kRectangle, DrawScreenRectangle);
}

// ---------------------------------------------------------------------------
// World primitive

void VFigraDC::DrawRectangle3D(VPoint3D centre, double width, double height,
                               VDCBaseDrawData& data, bool isGps, bool frameOnly) {
  if (!m_graphics) return;
  const double scale = GetLongitudeScale(centre.GetY());
  const double halfHeight = height * 0.5;
  const double halfWidth = width * 0.5;
  // On the map the height runs north, scaled like a degree of longitude;
  // otherwise it runs along z.
  const double dy = isGps ? halfHeight * scale : 0.0;
  const double dz = isGps ? 0.0 : halfHeight;
  const double x = centre.GetX(), y = centre.GetY(), z = centre.GetZ();
  VPoint3D corners[4] = {{x - halfWidth, y - dy, z - dz},
                         {x + halfWidth, y - dy, z - dz},
                         {x + halfWidth, y + dy, z + dz},
                         {x - halfWidth, y + dy, z + dz}};
  Gdiplus::PointF polygon[4];
  for (int i = 0; i < 4; ++i) {
    Transform(corners[i], 1);
    polygon[i] = DCDetail::P(DCDetail::T(corners[i].GetX()), DCDetail::T(corners[i].GetY()));
  }
  if (frameOnly) {
    if (m_selectionPen) StrokePolygon(*m_graphics, *m_selectionPen, polygon, 4);
    return;
  }
  if (data.HasFill()) FillPolygon(*m_graphics, data.GetFillBrush(), polygon, 4);
  StrokePolygon(*m_graphics, data.GetPen(), polygon, 4);
  if (data.IsSelected()) {
    DrawRectangle3D(centre, width * m_selectionFrameFactor, height * m_selectionFrameFactor, data,
                    isGps, true);
  }
  PickPolygon(polygon, 4, data.HasFill(), data.GetPen().GetWidth());
}

}  // namespace Figra
