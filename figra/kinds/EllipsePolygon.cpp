// The polygon of a large turned ellipse, refined only near the pictures.
#include "figra/kinds/EllipsePolygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Figra {

namespace {

// How close the polygon stays to the outline near the box, in pixels.
constexpr double kTolerance = 0.1;
constexpr int kStartSpans = 16;
// Beyond this a halved span is shorter than a double can tell apart.
constexpr int kMaxDepth = 48;

}  // namespace

std::vector<Gdiplus::PointF> EllipsePoints(double cx, double cy, double a, double b, double angle,
                                           const VPixelBox& box) {
  std::vector<Gdiplus::PointF> points;
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(a) || !std::isfinite(b) ||
      !std::isfinite(angle)) {
    return points;
  }
  a = std::abs(a);
  b = std::abs(b);
  const double c = std::cos(angle), s = std::sin(angle);
  const auto at = [&](double t, double& x, double& y) {
    const double u = a * std::cos(t), v = b * std::sin(t);
    x = cx + u * c - v * s;
    y = cy + u * s + v * c;
  };
  // Over a parameter span h the curve stays within max(a, b) h^2 / 8 of its
  // chord. A span whose chord, widened by that much, misses the box stays
  // one chord (which misses the box too); the others are halved until the
  // chord is within the tolerance.
  const double bend = std::max(a, b);
  struct Span {
    double t0, t1;
    int depth;
  };
  std::vector<Span> stack;
  for (int i = kStartSpans - 1; i >= 0; --i) {
    stack.push_back({2.0 * std::numbers::pi * i / kStartSpans,
                     2.0 * std::numbers::pi * (i + 1) / kStartSpans, 0});
  }
  while (!stack.empty() && static_cast<int>(points.size()) < kMaxEllipsePoints) {
    const Span span = stack.back();
    stack.pop_back();
    double x0, y0, x1, y1;
    at(span.t0, x0, y0);
    at(span.t1, x1, y1);
    const double h = span.t1 - span.t0;
    const double sag = bend * h * h / 8.0;
    const VPixelBox chord{std::min(x0, x1) - sag, std::min(y0, y1) - sag, std::max(x0, x1) + sag,
                          std::max(y0, y1) + sag};
    if (sag <= kTolerance || span.depth >= kMaxDepth || !chord.Meets(box)) {
      points.emplace_back(static_cast<Gdiplus::REAL>(x0), static_cast<Gdiplus::REAL>(y0));
      continue;
    }
    const double middle = span.t0 + h / 2.0;
    stack.push_back({middle, span.t1, span.depth + 1});
    stack.push_back({span.t0, middle, span.depth + 1});
  }
  return points;
}

}  // namespace Figra
