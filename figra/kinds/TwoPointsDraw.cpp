// Drawing of the lines and boxes between two points and their legend symbol.
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/ViewPixels.h"

namespace Figra {

// TODO(#14): the two-point kind's own renderer replaces this stand-in, which
// the curve and the polynomial over a range need meanwhile.
void VFigraDC::DrawLine3D(VPoint3D p1, VPoint3D p2, VDCBaseDrawData& data, bool clip,
                          double clipLimit) {
  if (!m_graphics) return;
  const bool visible = !(clip && (p1.GetY() < clipLimit || p2.GetY() < clipLimit));
  const VViewPixel a = ToViewPixel(*this, p1);
  const VViewPixel b = ToViewPixel(*this, p2);
  if (visible) DrawViewLineMainOnly(*this, data.GetPen(), a, b);
  PickViewLine(*this, data.GetPen().GetWidth(), a, b);
}

// TODO(#14): the drawing frame and this kind's renderers; nothing is drawn yet.
void VFigraObject3D2Points::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3D2Points::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
