// The edges of a wire box from its eight world corners, as the two-point
// and the standing box draw them: on the main picture and into the pick
// picture, group by group.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "figra/FigraDC.h"

namespace Figra {

// The four edges around one face, as pairs of corner numbers.
struct VWireBoxFace {
  int edges[4][2];
};

// Transforms the corners in order 0 to 7 and draws the groups: face 1 (when
// on), the edge 0-4, face 2 (when on), the edges 2-6, 1-5, 3-7; the
// connecting groups only when a face is on. Within a group the lines on
// the main picture come first, then the pick lines at the pen's width. No
// fill and no selection frame. Corner i + 4 lies over corner i.
void DrawWireBox(VFigraDC& dc, const VPoint3D (&corners)[8], const VWireBoxFace& face1,
                 bool face1On, const VWireBoxFace& face2, bool face2On, Gdiplus::Pen& pen);

}  // namespace Figra
