// Drawing of the rectangles and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObjectRectangle::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObjectRectangle::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
