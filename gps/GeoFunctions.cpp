// Micro-degree point and rectangle functions. See the header for the overflow
// rules; the order of floating-point operations is kept fixed.
#include "gps/GeoFunctions.h"

#include "platform/NumericCast.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kHigh = 2147483647;
// One above INT32_MIN, so the low start value differs from the value that marks an unknown
// coordinate.
constexpr int32_t kLow = -2147483647;

// Wide must be able to hold the unclamped result; the callers compute in 64 or 128 bits and narrow
// only here.
template <typename Wide>
int32_t Saturate32(Wide v) {
  if (v > static_cast<Wide>(INT32_MAX)) return INT32_MAX;
  if (v < static_cast<Wide>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t SaturateDouble32(double v) {
  // The callers' values are finite; clamp so that far-off points keep their
  // side instead of collapsing to the invalid-value marker.
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return Base::TruncToInt32(v);
}

// One axis of MapGeoRangeToRect.
int32_t MapAxis(int32_t centre, int32_t edge, int32_t value, int64_t half) {
  // The difference of two 32-bit values can need 33 bits. The range keeps its sign, so an edge
  // below the centre flips the axis.
  const int64_t range = static_cast<int64_t>(edge) - centre;
  // A zero range would divide by zero; each value then lands in the middle.
  if (range == 0) return static_cast<int32_t>(half);
  const double offset = static_cast<double>(static_cast<int64_t>(value) - centre);
  const double h = static_cast<double>(half);
  // The centre maps to half and the edge to twice half: with centre 0, edge 1000 and half 100,
  // value 500 gives 150 and -1000 gives 0. The result counts from the rectangle's own corner, as
  // its left and top are not added.
  return SaturateDouble32(offset / static_cast<double>(range) * h + h);
}

}  // namespace

void MapGeoRangeToRect(double centerX, double centerY, double edgeX, double edgeY,
                       const RECT& rect, int32_t x, int32_t y, int32_t* outX,
                       int32_t* outY) {
  // Both outputs are needed; if either is null, neither is written.
  if (!outX || !outY) return;
  const int32_t cx = Base::TruncToInt32(centerX);
  const int32_t cy = Base::TruncToInt32(centerY);
  const int32_t ex = Base::TruncToInt32(edgeX);
  const int32_t ey = Base::TruncToInt32(edgeY);
  // Half sizes of any 32-bit rectangle fit in 32 bits once taken in 64.
  const int64_t hw = (static_cast<int64_t>(rect.right) - rect.left) / 2;
  // Integer halving drops an odd pixel: a height of 101 gives 50, so the edge maps to 100.
  const int64_t hh = (static_cast<int64_t>(rect.bottom) - rect.top) / 2;
  *outX = MapAxis(cx, ex, x, hw);
  *outY = MapAxis(cy, ey, y, hh);
}

// Follows the formula of VGPSPosition::MetricDelta. Only the latitude of a scales the east offset,
// so swapping the points can change its length. The differences are taken in 64 bits because two
// 32-bit coordinates can lie further apart than 32 bits hold.
VMetricDelta GeoMetricDelta(const POINT& a, const POINT& b) {
  const double f = std::cos(static_cast<double>(a.y) / 1000000.0 / DegreesPerRadian());
  const int64_t dx = static_cast<int64_t>(b.x) - a.x;
  const int64_t dy = static_cast<int64_t>(b.y) - a.y;
  VMetricDelta d;
  d.east = static_cast<double>(dx) * f * kMetresPerMicroDegree;
  d.north = static_cast<double>(dy) * kMetresPerMicroDegree;
  return d;
}

double GeoMetricDistance(const POINT& a, const POINT& b) {
  const VMetricDelta d = GeoMetricDelta(a, b);
  return std::sqrt(d.east * d.east + d.north * d.north);
}

int32_t GeoMetricDistanceInt(const POINT& a, const POINT& b) {
  // Drops the fraction, so 99.9 m becomes 99.
  return Base::TruncToInt32(GeoMetricDistance(a, b));
}

double GeoBearing(const POINT& a, const POINT& b) {
  const VMetricDelta d = GeoMetricDelta(a, b);
  return BearingFromDelta(d.north, d.east);
}

double BearingFromDelta(double north, double east) {
  // atan2 counts anticlockwise from east, while a bearing counts clockwise from north, hence 90
  // minus the angle. Due west has angle 180, giving -90 and after normalizing 270. With both
  // offsets 0 the angle is 0 and the bearing 90.
  return NormalizeAngle360(90.0 - std::atan2(north, east) * DegreesPerRadian());
}

// The result lies in 0 to 360 with both ends possible: 360 stays 360 and 720 becomes 360, but -360
// becomes 0. NaN stays NaN, and infinities become NaN.
double NormalizeAngle360(double angle) {
  // Up to this magnitude the stepwise form runs at most 10 000 rounds and
  // gives its exact rounding; beyond it, fmod gives the same residue without
  // a loop that would never end on huge values or infinity.
  constexpr double kStepLimit = 3600000.0;
  if (std::isnan(angle)) return angle;
  if (std::isinf(angle)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(angle) > kStepLimit) {
    const double r = std::fmod(angle, 360.0);  // exact, sign of the input
    if (angle > 0.0) return r == 0.0 ? 360.0 : r;  // stepping down stops at 360
    // Here r is zero or negative. A multiple of 360 returns 0, as stepping up would, and not the
    // negative zero that fmod gives.
    return r == 0.0 ? 0.0 : r + 360.0;
  }
  while (angle > 360.0) angle -= 360.0;
  while (angle < 0.0) angle += 360.0;
  return angle;
}

// The rectangle starts inside out, so the first point merged in sets all four edges. If no point
// follows, left stays above right and PtInGeoRect is false for every point.
void ResetGeoBoundingRect(RECT& rect) {
  rect.left = kHigh;
  rect.top = kHigh;
  rect.right = kLow;
  rect.bottom = kLow;
}

// Top gets the smallest y and bottom the largest, the order PtInGeoRect expects. A single point
// gives a rectangle of zero size.
void GeoBoundingRect(std::span<const POINT> points, RECT& rect) {
  ResetGeoBoundingRect(rect);
  for (const POINT& p : points) {
    rect.left = std::min(rect.left, p.x);
    rect.top = std::min(rect.top, p.y);
    rect.right = std::max(rect.right, p.x);
    rect.bottom = std::max(rect.bottom, p.y);
  }
}

void GeoBoundingRect(std::span<const POINT> points, uint32_t count, RECT& rect) {
  // A count beyond the span is cut to its size, as first() must not be asked for more.
  const size_t n = std::min<size_t>(count, points.size());
  GeoBoundingRect(points.first(n), rect);
}

// Start value for a running minimum with GeoPointMinWith; SetGeoPointLow is its counterpart for
// GeoPointMaxWith.
void SetGeoPointHigh(POINT& point) {
  point.x = kHigh;
  point.y = kHigh;
}

void SetGeoPointLow(POINT& point) {
  point.x = kLow;
  point.y = kLow;
}

void GeoPointMaxWith(POINT& point, const POINT& other) {
  point.x = std::max(point.x, other.x);
  point.y = std::max(point.y, other.y);
}

void GeoPointMinWith(POINT& point, const POINT& other) {
  point.x = std::min(point.x, other.x);
  point.y = std::min(point.y, other.y);
}

RECT GeoRectAroundPoint(const POINT& point, int32_t d) { return GeoRectAroundPoint(point, d, d); }

RECT GeoRectAroundPoint(const POINT& point, int32_t dx, int32_t dy) {
  const int64_t x = point.x, y = point.y;
  // Sums are formed in 64 bits and clamped, so near the limit an edge stops instead of wrapping: x
  // 2147483647 with dx 10 gives left 2147483637 and right 2147483647.
  return RECT{Saturate32(x - dx), Saturate32(y - dy), Saturate32(x + dx), Saturate32(y + dy)};
}

// Top holds the larger y here, so test points against the result with PtInGeoRectNorthUp;
// PtInGeoRect would find none for a positive dy.
RECT GeoRectAroundPointNorthUp(const POINT& point, int32_t dx, int32_t dy) {
  const int64_t x = point.x, y = point.y;
  return RECT{Saturate32(x - dx), Saturate32(y + dy), Saturate32(x + dx), Saturate32(y - dy)};
}

// All four edges count as inside, unlike the Windows PtInRect, which leaves out right and bottom.
bool PtInGeoRect(const RECT& rect, const POINT& point) {
  return rect.left <= point.x && point.x <= rect.right && rect.top <= point.y &&
         point.y <= rect.bottom;
}

bool PtInGeoRectNorthUp(const RECT& rect, const POINT& point) {
  return rect.left <= point.x && point.x <= rect.right && rect.bottom <= point.y &&
         point.y <= rect.top;
}

RECT DeflateGeoRectPercent(const RECT& rect, int32_t percent) {
  // 128 bits: a 33-bit width times a 32-bit factor can pass 63 bits.
  using Wide = __int128;
  // Each side moves in by half of this share, so percent is the size that remains: width 1000 with
  // percent 20 moves both sides by 400 and leaves 200. 100 changes nothing, and above 100 the
  // rectangle grows. A negative height gives a negative inset, so north-up rectangles work too.
  const Wide keep = Wide{100} - percent;
  const Wide mx = ((Wide{rect.right} - rect.left) * keep / 100) / 2;
  const Wide my = ((Wide{rect.bottom} - rect.top) * keep / 100) / 2;
  return RECT{Saturate32(Wide{rect.left} + mx), Saturate32(Wide{rect.top} + my),
              Saturate32(Wide{rect.right} - mx), Saturate32(Wide{rect.bottom} - my)};
}

void SplitGeoRect(const RECT& rect, RECT& first, RECT& second) {
  const RECT r = rect;  // the outputs may alias the input
  first = r;
  second = r;
  const int64_t w = static_cast<int64_t>(r.right) - r.left;
  const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
  // Cuts across the longer side, or the height when equal. The halves overlap by a twentieth: from
  // 0 to 1000, first ends at 550 and second starts at 500. Below 20 units they share only the
  // edge.
  if (w > h) {
    second.left = Saturate32(r.left + w / 2);
    first.right = Saturate32(r.left + w / 2 + w / 20);
  } else {
    second.top = Saturate32(r.top + h / 2);
    first.bottom = Saturate32(r.top + h / 2 + h / 20);
  }
}

POINT GeoPointAt(std::span<const POINT> points, uint32_t index) {
  // An index past the end gives (0, 0), which looks the same as a real point there.
  if (index >= points.size()) return POINT{0, 0};
  return points[index];
}

uint32_t GeoPointCount(std::span<const POINT> points) {
  return static_cast<uint32_t>(std::min<size_t>(points.size(), UINT32_MAX));
}
