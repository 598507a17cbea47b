// Figra::ClipSegment: a segment cut to an axis-parallel box (Liang-Barsky),
// for renderers that must not hand far-off coordinates to GDI+.
#pragma once

namespace Figra {

// Cuts the segment (x0, y0)-(x1, y1) to the box [minX, maxX] x [minY, maxY];
// false when nothing of it lies inside. An end inside the box keeps its
// exact value, so a caller can tell a cut end from an original one.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double minX, double minY,
                 double maxX, double maxY);

}  // namespace Figra
