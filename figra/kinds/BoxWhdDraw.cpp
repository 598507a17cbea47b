// Drawing of the boxes of a width, height and depth and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObject3DWHD::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3DWHD::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
