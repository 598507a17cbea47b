// What the ellipse and the rectangle kinds share: a single shape centred on
// the position, of DimWidth by DimHeight, filled with their own FillColor,
// in a screen-size TYPE drawn at the position's pixel and world-size TYPEs
// behind the objects controller's gate, which takes shape and label
// together; and their legend symbol at the cell's centre.
#pragma once

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraObject.h"

namespace Figra {

// The own entries, alike in both kinds.
enum VCentredShapeEntry { kCentredWidth, kCentredHeight, kCentredFill };

struct VCentredShapeKind {
  VFigraType screenType;
  VFigraType worldTypes[2];
  // Whether the frame turns the contexts about the position.
  bool rotate;

  bool IsScreenSize(VFigraType type) const { return type == screenType; }
  bool IsWorldSize(VFigraType type) const { return type == worldTypes[0] || type == worldTypes[1]; }
  bool Owns(VFigraType type) const { return IsScreenSize(type) || IsWorldSize(type); }
};

// The draw frame of these kinds. VDrawFrame takes its fill colour when it
// is made, before its value update, so a FillColor bound to a signal would
// show the previous paint's value: the value update runs here first and
// the frame is told that the values are current.
class VCentredShapeFrame {
 public:
  VCentredShapeFrame(VFigraObject& object, const VDrawContext& context, bool rotate)
      : m_context(Updated(object, context)), m_frame(object, m_context, Options(object, rotate)) {}
  VCentredShapeFrame(const VCentredShapeFrame&) = delete;
  VCentredShapeFrame& operator=(const VCentredShapeFrame&) = delete;

  VDrawFrame& Get() { return m_frame; }

 private:
  // The frame's own rule: no value update when a context of the list is
  // null (the frame then draws nothing) or when the caller did it.
  static VDrawContext Updated(VFigraObject& object, const VDrawContext& context) {
    VDrawContext copy = context;
    bool ready = true;
    for (VFigraDC* dc : context.dcs) ready = ready && dc != nullptr;
    if (ready && !context.valuesUpdated) object.UpdateValues();
    copy.valuesUpdated = true;
    return copy;
  }
  static VDrawFrameOptions Options(const VFigraObject& object, bool rotate) {
    VDrawFrameOptions options;
    options.fillColour = object.GetOwnValue(kCentredFill);
    options.rotate = rotate;
    return options;
  }

  VDrawContext m_context;  // before m_frame, which keeps a reference to it
  VDrawFrame m_frame;
};

// screen(dc, x, y, width, height, data) and world(dc, position, width,
// height, frame) draw the shape of one context.
template <class Screen, class World>
void DrawCentredShape(VFigraObject& object, const VDrawContext& context,
                      const VCentredShapeKind& kind, Screen screen, World world) {
  VCentredShapeFrame shaped(object, context, kind.rotate);
  VDrawFrame& frame = shaped.Get();
  const VFigraType type = object.GetType();
  if (!frame.IsReady() || !kind.Owns(type)) return;
  const double width = object.GetOwnValue(kCentredWidth);
  const double height = object.GetOwnValue(kCentredHeight);
  const VPoint3D& position = frame.GetPosition();
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    if (kind.IsScreenSize(type)) {
      screen(dc, frame.GetPixelX(), frame.GetPixelY(), width, height, frame.GetBaseData());
      frame.DrawPixelLabel(i);
      continue;
    }
    if (frame.IsHidden(i, position.GetY())) continue;
    world(dc, position, width, height, frame);
    frame.DrawWorldLabel(i);
  }
}

// figure(dc, x, y, width, height, data): the shape at the cell's centre,
// 0.9 of its width by half its height, then the value text there.
template <class Figure>
void DrawCentredShapeLegend(VFigraObject& object, VFigraDC* dc, const CRect& rect,
                            const VCentredShapeKind& kind, Figure figure) {
  if (!dc) return;
  VLegendFrameOptions options;
  options.fillColour = object.GetOwnValue(kCentredFill);
  VLegendFrame legend(object, *dc, rect, options);
  if (!kind.Owns(object.GetType())) return;
  const int w = legend.GetWidth(), h = legend.GetHeight();
  figure(*dc, legend.GetCentreX(), legend.GetCentreY(), DCDetail::T(0.9 * w), DCDetail::T(0.5 * h),
         legend.GetLineData());
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

}  // namespace Figra
