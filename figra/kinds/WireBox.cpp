// Drawing the edges of a wire box group by group.
#include "figra/kinds/WireBox.h"

#include "figra/FigraDCInternal.h"

namespace Figra {

void DrawWireBox(VFigraDC& dc, const VPoint3D (&corners)[8], const VWireBoxFace& face1,
                 bool face1On, const VWireBoxFace& face2, bool face2On, Gdiplus::Pen& pen) {
  // Holding the shared pointer to the end keeps the graphics object alive for the strokes in
  // group.
  const std::shared_ptr<Gdiplus::Graphics> graphics = dc.GetGraphics();
  if (!graphics) return;
  Gdiplus::PointF pixels[8];
  for (int i = 0; i < 8; ++i) {
    // Transform changes its argument, so each corner goes in as a copy.
    VPoint3D corner = corners[i];
    dc.Transform(corner, 1);
    pixels[i] = DCDetail::P(DCDetail::T(corner.GetX()), DCDetail::T(corner.GetY()));
  }
  if (!face1On && !face2On) return;
  // Twelve edges of one pen, the faces' four in a row.
  VDCLineBatch batch(dc);
  const Gdiplus::REAL width = pen.GetWidth();
  const auto group = [&](const int (*edges)[2], int count) {
    for (int i = 0; i < count; ++i) {
      VFigraDC::StrokeLine(*graphics, pen, pixels[edges[i][0]], pixels[edges[i][1]]);
    }
    for (int i = 0; i < count; ++i) {
      const Gdiplus::PointF& a = pixels[edges[i][0]];
      const Gdiplus::PointF& b = pixels[edges[i][1]];
      dc.PickLine(a.X, a.Y, b.X, b.Y, width);
    }
  };
  static constexpr int kFirstConnecting[1][2] = {{0, 4}};
  static constexpr int kOtherConnecting[3][2] = {{2, 6}, {1, 5}, {3, 7}};
  // With one face off, its four edges are missing but the four connecting edges are still drawn,
  // eight in all. DrawBox2Points has then raised that face to the clip limit, so they end there.
  if (face1On) group(face1.edges, 4);
  group(kFirstConnecting, 1);
  if (face2On) group(face2.edges, 4);
  group(kOtherConnecting, 3);
}

}  // namespace Figra
