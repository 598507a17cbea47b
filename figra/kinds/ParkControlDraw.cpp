// Drawing of the park control with its history trail and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObject3DParkControl::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3DParkControl::DrawLegendSymbol(VFigraDC*, const CRect&) {}

// TODO(#14): load the car picture named by BITMAP_FILE (against the image folder).
void VFigraObject3DParkControl::LoadImage() {}

// TODO(#14): read the HISTORY_* parameters and time the trail samples.
bool VFigraObject3DParkControl::UpdateHistoryTimer(int64_t, bool) { return false; }

}  // namespace Figra
