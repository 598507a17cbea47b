// Drawing of the lines and boxes between two points and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObject3D2Points::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3D2Points::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
