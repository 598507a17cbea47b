// Drawing of the polynomials over a range and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObject3DPolynomWithRange::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3DPolynomWithRange::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
