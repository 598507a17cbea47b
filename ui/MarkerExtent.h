// The area a marker symbol's figure covers, shared by the GDI+ and the GDI
// drawing of the symbols to skip what cannot be seen or reaches too far.
#pragma once

#include <windows.h>

#include <cstdint>

namespace Ui::Drawing::Detail {

// Symbols reaching farther than this from the origin are not drawn: GDI and
// GDI+ renderers (Wine's among them) take seconds, or spin without end on
// curves, for such figures, and no screen reaches that far.
constexpr int64_t kMaxMarkerCoordinate = 30000;

struct Extent {
  int64_t left, top, right, bottom;
};

// The figure of shape 1 to 14 about (x, y) with unit u, in 64 bits.
inline Extent MarkerExtent(int64_t x, int64_t y, int64_t u, int32_t shape) {
  const int64_t a = u < 0 ? -u : u;
  switch (shape) {
    case 1:
      // The figure is +-u for every line width, unlike its hit rectangle.
      return {x - a, y - a, x + a, y + a};
    case 2:
    case 3:
    case 10:
    case 13:
    case 14:
      return {x - 2 * a, y - 2 * a, x + 2 * a, y + 2 * a};
    default:
      return {x - 3 * a, y - 3 * a, x + 3 * a, y + 3 * a};
  }
}

inline bool ReachesTooFar(const Extent& e) {
  return e.left < -kMaxMarkerCoordinate || e.top < -kMaxMarkerCoordinate ||
         e.right > kMaxMarkerCoordinate || e.bottom > kMaxMarkerCoordinate;
}

// True when the extent, widened by margin, meets the rectangle [left, right] x [top, bottom].
inline bool Meets(const Extent& e, double margin, double left, double top, double right, double bottom) {
  return !(static_cast<double>(e.right) + margin < left || static_cast<double>(e.left) - margin > right ||
           static_cast<double>(e.bottom) + margin < top || static_cast<double>(e.top) - margin > bottom);
}

}  // namespace Ui::Drawing::Detail
