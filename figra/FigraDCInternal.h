// Small helpers that the drawing context's source files share: truncation
// of coordinates by the truncation rule, GDI+ points and rectangles from
// doubles, and the bytes of a kept figure's key. Only for the files that
// implement Figra::VFigraDC.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/NumericCast.h"

namespace Figra::DCDetail {

// Truncation toward zero of a double coordinate (NaN and out-of-range give
// INT32_MIN), kept as a double so that sums and differences never overflow.
inline double T(double value) { return static_cast<double>(Base::TruncToInt32(value)); }

inline Gdiplus::REAL R(double value) { return static_cast<Gdiplus::REAL>(value); }

inline Gdiplus::PointF P(double x, double y) { return Gdiplus::PointF(R(x), R(y)); }

inline Gdiplus::RectF Box(double left, double top, double width, double height) {
  return Gdiplus::RectF(R(left), R(top), R(width), R(height));
}

// Where a line or outline through view pixels left..right x top..bottom,
// stroked with a pen of this width, can set pixels: a kept figure's area.
// Far beyond the picture only the part inside is set.
inline RECT StampArea(double left, double top, double right, double bottom, double penWidth) {
  const double margin = std::ceil(penWidth / 2.0) + 2.0;
  const auto held = [](double v) { return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0; };
  return RECT{static_cast<LONG>(std::floor(held(left) - margin)),
              static_cast<LONG>(std::floor(held(top) - margin)),
              static_cast<LONG>(std::ceil(held(right) + margin)) + 1,
              static_cast<LONG>(std::ceil(held(bottom) + margin)) + 1};
}

// The bytes of a value (or an array of values) onto a kept figure's key.
template <class T>
void AppendKey(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace Figra::DCDetail
