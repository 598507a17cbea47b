// Drawing of the flat objects (symbols, guide lines and texts) and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObjectFlat::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObjectFlat::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
