// The draw frame of the ellipse and rectangle kinds, whose fill colour is
// one of their own parameters: VDrawFrame takes the fill colour when it is
// made, before its value update, so a fill bound to a signal would show the
// previous paint's value. Here the value update runs first and the frame is
// told that the values are current.
#pragma once

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraObject.h"

namespace Figra {

class VFillDrawFrame {
 public:
  // fillEntry: the own entry of the fill colour; rotate as in
  // VDrawFrameOptions.
  VFillDrawFrame(VFigraObject& object, const VDrawContext& context, int fillEntry, bool rotate)
      : m_context(Updated(object, context)),
        m_frame(object, m_context, Options(object, fillEntry, rotate)) {}
  VFillDrawFrame(const VFillDrawFrame&) = delete;
  VFillDrawFrame& operator=(const VFillDrawFrame&) = delete;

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
  static VDrawFrameOptions Options(const VFigraObject& object, int fillEntry, bool rotate) {
    VDrawFrameOptions options;
    options.fillColour = object.GetOwnValue(fillEntry);
    options.rotate = rotate;
    return options;
  }

  VDrawContext m_context;  // before m_frame, which keeps a reference to it
  VDrawFrame m_frame;
};

}  // namespace Figra
