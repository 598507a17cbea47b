// Drawing of the bitmap objects and their legend symbol.
#include "figra/FigraKinds.h"

namespace Figra {

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObjectBitmap::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObjectBitmap::DrawLegendSymbol(VFigraDC*, const CRect&) {}

// TODO(#14): load the strip named by Bitmap_File (against the image folder).
void VFigraObjectBitmap::LoadImage() {}

}  // namespace Figra
