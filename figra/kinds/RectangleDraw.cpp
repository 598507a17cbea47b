// Drawing of the rectangles and their legend symbol, with the drawing
// context's world-size rectangle.
#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/FillDrawFrame.h"

namespace Figra {

namespace {

bool IsScreenSize(VFigraType type) { return type == 36; }
bool IsWorldSize(VFigraType type) { return type == 37 || type == 38; }

}  // namespace

void VFigraObjectRectangle::Draw(const VDrawContext& context) {
  // The contexts turn about the position: the world-size corners turn
  // through the transformation, the screen-size rectangle not at all.
  VFillDrawFrame filled(*this, context, kFillColor, true);
  VDrawFrame& frame = filled.Get();
  const VFigraType type = GetType();
  if (!frame.IsReady() || !(IsScreenSize(type) || IsWorldSize(type))) return;
  const double width = GetOwnValue(kDimWidth), height = GetOwnValue(kDimHeight);
  const VPoint3D& position = frame.GetPosition();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    if (IsScreenSize(type)) {
      dc.DrawRectangle(frame.GetPixelX(), frame.GetPixelY(), width, height, frame.GetBaseData());
      frame.DrawPixelLabel(i);
      continue;
    }
    // The gate takes shape and label together.
    if (frame.IsHidden(i, position.GetY())) continue;
    dc.DrawRectangle3D(position, width, height, frame.GetBaseData(), IsGPS(), false);
    frame.DrawWorldLabel(i);
  }
}

void VFigraObjectRectangle::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrameOptions options;
  options.fillColour = GetOwnValue(kFillColor);
  VLegendFrame legend(*this, *dc, rect, options);
  if (!IsScreenSize(GetType()) && !IsWorldSize(GetType())) return;
  const int w = legend.GetWidth(), h = legend.GetHeight();
  dc->DrawRectangle(legend.GetCentreX(), legend.GetCentreY(), DCDetail::T(0.9 * w),
                    DCDetail::T(0.5 * h), legend.GetLineData());
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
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
