// Tests of the micro-degree point and rectangle functions, with the 32-bit
// extremes that must neither overflow nor loop.
#include "gps/GeoFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The arguments follow the RECT order left, top, right, bottom. A failure is reported at these
// lines, not at the caller.
void ExpectRect(const RECT& r, LONG l, LONG t, LONG rr, LONG b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rr);
  EXPECT_EQ(r.bottom, b);
}

TEST(MapGeoRangeToRect, LinearMappingWithTruncation) {
  struct Case {
    double cx, cy, ex, ey;
    RECT rect;
    int32_t px, py;
    int32_t outX, outY;
  };
  const RECT r100{0, 0, 100, 60};  // hw 50, hh 30
  // Each output is half the rectangle's size plus (point - centre) / (edge - centre) times that
  // half. For -1500 this is 50 - 1.5 * 50 = -25, so points beyond the range are not clipped. The
  // result is relative to the rectangle's corner: with left 10 and width 101 the answer is 75, not
  // 85. An edge below the centre, as for 48999000, turns the y axis over.
  const Case cases[] = {
      {0, 0, 1000, 1000, r100, 0, 0, 50, 30},           // centre
      {0, 0, 1000, 1000, r100, 1000, 1000, 100, 60},    // edge
      {0, 0, 1000, 1000, r100, -1000, -1000, 0, 0},     // opposite edge
      {0, 0, 1000, 1000, r100, 15, 15, 50, 30},         // 50.75, 30.45
      {0, 0, 1000, 1000, r100, -15, -15, 49, 29},       // 49.25, 29.55
      {0, 0, 1000, 1000, r100, -1010, -1020, 0, 0},     // -0.5, -0.6: toward zero
      {0, 0, 1000, 1000, r100, -1500, -2000, -25, -30},
      {0.9, -0.9, 1000.7, 1000.2, r100, 0, 0, 50, 30},  // inputs truncated first
      {8000000, 49000000, 8001000, 48999000, RECT{10, 20, 111, 221}, 8000500, 48999500, 75, 150},
      {0, 0, 1000, 1000, RECT{0, 0, -100, -60}, 1000, 1000, -100, -60},
  };
  for (const Case& c : cases) {
    // -77 is the result of no case here, so an output left unwritten is noticed.
    int32_t x = -77, y = -77;
    MapGeoRangeToRect(c.cx, c.cy, c.ex, c.ey, c.rect, c.px, c.py, &x, &y);
    EXPECT_EQ(x, c.outX) << c.px;
    EXPECT_EQ(y, c.outY) << c.py;
  }
}

TEST(MapGeoRangeToRect, MissingOutPointerWritesNothing) {
  const RECT rc{0, 0, 100, 100};
  int32_t x = -77, y = -77;
  // One null pointer suppresses both outputs, so the valid one must keep its old value.
  MapGeoRangeToRect(0, 0, 10, 10, rc, 5, 5, &x, nullptr);
  EXPECT_EQ(x, -77);
  MapGeoRangeToRect(0, 0, 10, 10, rc, 5, 5, nullptr, &y);
  EXPECT_EQ(y, -77);
  MapGeoRangeToRect(0, 0, 10, 10, rc, 5, 5, nullptr, nullptr);
}

TEST(MapGeoRangeToRect, CollapsedRangeAndExtremesStayDefined) {
  const RECT rc{0, 0, 200, 100};
  int32_t x = -77, y = -77;
  // Collapsed x range (also after truncation): x on the centre pixel.
  MapGeoRangeToRect(500, 0, 500.9, 10, rc, 123456, 5, &x, &y);
  // 500.9 truncates to 500, the same as the centre, so there is no range to divide by and x takes
  // half the width. y is still mapped: 50 + 5/10 * 50 = 75.
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 75);
  // Now the y range is the collapsed one. Even INT32_MIN as the point lands on the centre, while x
  // gives 100 + 5/10 * 100 = 150.
  MapGeoRangeToRect(0, 7, 10, 7, rc, 5, INT32_MIN, &x, &y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 50);

  // Differences that pass 32 bits are exact, results saturate.
  // (0 - INT32_MIN) / (INT32_MAX - INT32_MIN) is just above one half; a
  // wrapped 32-bit difference would give minus one half.
  MapGeoRangeToRect(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, RECT{0, 0, 2000, 2000}, 0, 0,
                    &x, &y);
  EXPECT_EQ(x, 1500);
  // Here the fraction is 2147483647 / 4294967295, just below one half, so 1499.9999 truncates to
  // 1499.
  EXPECT_EQ(y, 1499);
  const RECT wide{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  MapGeoRangeToRect(0, 0, 10, 10, wide, 0, 10, &x, &y);
  EXPECT_EQ(x, INT32_MAX);  // hw of the widest rectangle
  EXPECT_EQ(y, INT32_MAX);  // 2 hw saturated
  // With a range of one unit the product is about 2147483647 * 1000, far past 32 bits in both
  // directions, so each output stops at its own limit.
  MapGeoRangeToRect(0, 0, 1, 1, RECT{0, 0, 2000, 2000}, INT32_MAX, INT32_MIN, &x, &y);
  EXPECT_EQ(x, INT32_MAX);
  EXPECT_EQ(y, INT32_MIN);

  // A centre that is not a number becomes INT32_MIN, like every outside double.
  MapGeoRangeToRect(kNaN, kInf, 10, 10, rc, 0, 0, &x, &y);
  // With the centre at INT32_MIN, point 0 lies at 2147483648 / 2147483658 of the way to the edge,
  // a little short of 1. So 199.9999 and 99.9999 truncate to 199 and 99.
  EXPECT_EQ(x, 199);
  EXPECT_EQ(y, 99);
}

TEST(GeoMetric, DistancesAndBearingsOfKnownPoints) {
  struct Case {
    POINT a, b;
    double metres, bearing;
  };
  // Coordinates are x = longitude and y = latitude in micro-degrees. East distances shrink with
  // the cosine of the first point's latitude: half at 60 degrees. The last case shows it is the
  // first point that counts, since at its latitude of 0 both legs are equal and the bearing is
  // exactly 45.
  const Case cases[] = {
      {{0, 0}, {0, 1000000}, 111323.8667, 0},           // due north
      {{0, 0}, {1000000, 0}, 111323.8667, 90},          // due east
      {{0, 0}, {0, -1000000}, 111323.8667, 180},        // due south
      {{0, 0}, {-1000000, 0}, 111323.8667, 270},        // due west
      {{0, 60000000}, {1000000, 60000000}, 55661.9333, 90},
      {{0, 60000000}, {-1000000, 60000000}, 55661.9333, 270},
      {{8000000, 49000000}, {8000000, 48000000}, 111323.8667, 180},
      {{0, 0}, {1000000, 1000000}, 157435.7221, 45},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(GeoMetricDistance(c.a, c.b), c.metres, 5e-5) << c.b.x << "," << c.b.y;
    EXPECT_NEAR(GeoBearing(c.a, c.b), c.bearing, 1e-9) << c.b.x << "," << c.b.y;
    // The integer form drops the fraction and does not round: 111323.8667 gives 111323.
    EXPECT_EQ(GeoMetricDistanceInt(c.a, c.b), static_cast<int32_t>(std::trunc(c.metres)));
  }
  // The integer form agrees with the double form.
  const VMetricDelta d = GeoMetricDelta(POINT{1000, 60000000}, POINT{-5000, 60500000});
  const VMetricDelta e = VGPSPosition(1000, 60000000).MetricDelta(VGPSPosition(-5000, 60500000));
  EXPECT_EQ(d.east, e.east);
  EXPECT_EQ(d.north, e.north);
}

TEST(GeoMetric, ExtremeDifferencesDoNotWrap) {
  const VMetricDelta d = GeoMetricDelta(POINT{INT32_MIN, 0}, POINT{INT32_MAX, INT32_MIN});
  // In 32 bits INT32_MAX - INT32_MIN would wrap to -1, so the subtraction has to be done in a
  // wider type. The east leg is unscaled because the first point lies on the equator.
  EXPECT_EQ(d.east, 4294967295.0 * kMetresPerMicroDegree);
  EXPECT_EQ(d.north, -2147483648.0 * kMetresPerMicroDegree);
  EXPECT_EQ(GeoMetricDistanceInt(POINT{INT32_MIN, 0}, POINT{INT32_MAX, 0}), 478132366);
}

TEST(BearingFromDelta, CompassDirections) {
  struct Case {
    double north, east, bearing;
  };
  // The arguments are north first, then east. The values fit 90 minus atan2(north, east), with 360
  // added when negative: for (1, -1) that is 90 - 135 = -45, hence 315.
  const Case cases[] = {
      {0, 0, 90},  // atan2 of zero by zero is 0
      {1, 0, 0},   {0, 1, 90},    {-1, 0, 180}, {0, -1, 270},
      {1, 1, 45},  {-1, 1, 135},  {-1, -1, 225}, {1, -1, 315},
  };
  for (const Case& c : cases) {
    const double b = BearingFromDelta(c.north, c.east);
    EXPECT_NEAR(b, c.bearing, 1e-12) << c.north << "," << c.east;
    EXPECT_GE(b, 0.0);
    EXPECT_LE(b, 360.0);
  }
  EXPECT_TRUE(std::isnan(BearingFromDelta(kNaN, 1)));
}

TEST(NormalizeAngle360, StepsIntoZeroTo360) {
  struct Case {
    double in, out;
  };
  // Both ends of the range are kept. Values above 360 come down only until they no longer exceed
  // it, so 720 ends at 360, while negative ones rise until they reach 0, so -360 ends at 0. Large
  // inputs must match this stepping exactly: -7200010.5 + 7200360 = 349.5.
  const Case cases[] = {
      {360, 360},     {-30, 330},         {725, 5},       {0, 0},
      {720, 360},     {-360, 0},          {359.5, 359.5}, {-720.25, 359.75},
      {3600000.5, 0.5}, {7200010.5, 10.5}, {-7200010.5, 349.5}, {7200000, 360},
      {-7200000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeAngle360(c.in), c.out) << c.in;
}

TEST(NormalizeAngle360, HugeAndNonFiniteValuesEnd) {
  // At 1e20 neighbouring doubles are more than 360 apart, so subtracting 360 changes nothing and a
  // plain loop would never end.
  const double huge[] = {1e300, -1e300, 1e20, -1e20, 1.7976931348623157e308};
  for (double v : huge) {
    const double r = NormalizeAngle360(v);
    EXPECT_GE(r, 0.0) << v;
    EXPECT_LE(r, 360.0) << v;
    double residue = std::fmod(v, 360.0);
    if (residue < 0) residue += 360.0;
    // A second fmod turns a result of 360 into 0, so either end of the range matches a residue of
    // 0.
    EXPECT_EQ(std::fmod(r, 360.0), residue) << v;
  }
  EXPECT_TRUE(std::isnan(NormalizeAngle360(kInf)));
  EXPECT_TRUE(std::isnan(NormalizeAngle360(-kInf)));
  EXPECT_TRUE(std::isnan(NormalizeAngle360(kNaN)));
}

TEST(GeoBoundingRect, BoundsAPointArray) {
  RECT rc{1, 2, 3, 4};
  GeoBoundingRect(std::span<const POINT>(), rc);
  // An empty array overwrites the old contents with an inverted rectangle, left above right and
  // top above bottom, which callers can recognise as holding no points.
  ExpectRect(rc, 2147483647, 2147483647, -2147483647, -2147483647);

  const std::vector<POINT> pts = {{5, -3}, {-7, 10}, {2, 2}, {INT32_MIN, INT32_MAX}};
  // The span stops before the fourth point, whose extremes would otherwise show in the result.
  GeoBoundingRect(std::span<const POINT>(pts.data(), 3), rc);
  ExpectRect(rc, -7, -3, 5, 10);
  GeoBoundingRect(pts, rc);
  // The extreme point moves only left and bottom; right and top still come from the first point.
  ExpectRect(rc, INT32_MIN, -3, 5, INT32_MAX);
  GeoBoundingRect(std::span<const POINT>(pts.data(), 1), rc);
  ExpectRect(rc, 5, -3, 5, -3);
}

TEST(GeoBoundingRect, OutsideCountIsBoundedByTheArray) {
  const std::vector<POINT> pts = {{5, -3}, {-7, 10}, {2, 2}};
  RECT rc{};
  // The count comes separately from the array and may exceed it, so it is cut to the three points
  // present.
  GeoBoundingRect(pts, 0xFFFFFFFFu, rc);
  ExpectRect(rc, -7, -3, 5, 10);
  GeoBoundingRect(pts, 1, rc);
  ExpectRect(rc, 5, -3, 5, -3);
  GeoBoundingRect(pts, 0, rc);
  ExpectRect(rc, 2147483647, 2147483647, -2147483647, -2147483647);

  EXPECT_EQ(GeoPointCount(pts), 3u);
  const POINT p = GeoPointAt(pts, 1);
  EXPECT_EQ(p.x, -7);
  EXPECT_EQ(p.y, 10);
  // Index 3 is one past the end and yields (0, 0). That is also a valid position, so a caller must
  // check the index against GeoPointCount to tell the two apart.
  const POINT beyond = GeoPointAt(pts, 3);
  EXPECT_EQ(beyond.x, 0);
  EXPECT_EQ(beyond.y, 0);
  EXPECT_EQ(GeoPointAt(std::span<const POINT>(), 0).x, 0);
}

TEST(GeoPoint, HighLowAndMinMax) {
  POINT p{1, 2};
  SetGeoPointHigh(p);
  EXPECT_EQ(p.x, 2147483647);
  EXPECT_EQ(p.y, 2147483647);
  SetGeoPointLow(p);
  EXPECT_EQ(p.x, -2147483647);  // not 0x80000000, the no-position marker
  EXPECT_EQ(p.y, -2147483647);
  POINT a{5, -5};
  // Maximum and minimum work on each axis separately, so the result can be a corner that neither
  // point occupies: (5, -5) with (3, 7) gives (5, 7).
  GeoPointMaxWith(a, POINT{3, 7});
  EXPECT_EQ(a.x, 5);
  EXPECT_EQ(a.y, 7);
  GeoPointMinWith(a, POINT{-1, 8});
  EXPECT_EQ(a.x, -1);
  EXPECT_EQ(a.y, 7);
}

TEST(GeoRect, AroundPointAndContainment) {
  ExpectRect(GeoRectAroundPoint(POINT{100, 200}, 10), 90, 190, 110, 210);
  ExpectRect(GeoRectAroundPoint(POINT{100, 200}, 10, 20), 90, 180, 110, 220);
  // The north-up form puts the larger latitude in top: 200 + 20 = 220, with 180 at the bottom.
  ExpectRect(GeoRectAroundPointNorthUp(POINT{100, 200}, 10, 20), 90, 220, 110, 180);
  // Saturates instead of wrapping.
  ExpectRect(GeoRectAroundPoint(POINT{INT32_MAX, INT32_MIN}, 10), INT32_MAX - 10, INT32_MIN,
             INT32_MAX, INT32_MIN + 10);
  // A negative size turns the rectangle inside out. 0 - INT32_MIN is 2147483648, one more than
  // fits, so it saturates to INT32_MAX.
  ExpectRect(GeoRectAroundPointNorthUp(POINT{0, 0}, INT32_MIN, INT32_MIN), INT32_MAX, INT32_MIN,
             INT32_MIN, INT32_MAX);

  struct Case {
    POINT p;
    bool in, inNorthUp;
  };
  const RECT rc{0, 0, 10, 20};      // top is the smaller y
  const RECT north{0, 20, 10, 0};   // top is the larger y
  // All four edges belong to the rectangle, so (10, 20) is inside, unlike with the Win32 PtInRect,
  // which leaves out right and bottom.
  const Case cases[] = {
      {{0, 0}, true, true},     {{10, 20}, true, true},   {{5, 10}, true, true},
      {{-1, 5}, false, false},  {{11, 5}, false, false},  {{5, -1}, false, false},
      {{5, 21}, false, false},  {{0, 20}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PtInGeoRect(rc, c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PtInGeoRectNorthUp(north, c.p), c.inNorthUp) << c.p.x << "," << c.p.y;
    // Each test reads top on its own side only.
    EXPECT_FALSE(PtInGeoRect(north, c.p));
    // With top 0 and bottom 20 the north-up test needs y <= 0 and y >= 20 at once, which no point
    // meets.
    EXPECT_FALSE(PtInGeoRectNorthUp(rc, c.p));
  }
}

TEST(DeflateGeoRectPercent, KeepsThePercentAboutTheCentre) {
  struct Case {
    RECT in;
    int32_t percent;
    RECT out;
  };
  // Each side moves in by size * (100 - percent) / 100 / 2, in whole numbers: 1000 * 20 / 100 / 2
  // = 100. Above 100 percent the margin is negative and the rectangle grows; at 0 it shrinks to
  // its centre.
  const Case cases[] = {
      {{0, 0, 1000, 500}, 80, {100, 50, 900, 450}},
      {{0, 0, 1000, 500}, 100, {0, 0, 1000, 500}},
      {{0, 0, 1000, 500}, 0, {500, 250, 500, 250}},
      {{-10, -10, 9, 9}, 80, {-9, -9, 8, 8}},  // (19 * 20 / 100) / 2 = 1
      {{0, 0, 1000, 500}, 120, {-100, -50, 1100, 550}},
      // Widths and products beyond 32 bits: exact, then saturated.
      {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 80,
       {-1717986919, -1717986919, 1717986918, 1717986918}},
      {{0, 0, 1000, 500}, INT32_MIN, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}},
      {{0, 0, 1000, 500}, INT32_MAX, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}},
  };
  for (const Case& c : cases) {
    const RECT r = DeflateGeoRectPercent(c.in, c.percent);
    ExpectRect(r, c.out.left, c.out.top, c.out.right, c.out.bottom);
  }
}

TEST(SplitGeoRect, SplitsTheLongerSideWithOverlap) {
  struct Case {
    RECT in;
    RECT first, second;
  };
  // The second part starts at the middle and the first reaches a tenth of the half beyond it: for
  // 1000 the half is 500, so the first ends at 550. In the full-range case the half is 2147483647,
  // so the second part starts at -1.
  const Case cases[] = {
      {{0, 0, 1000, 500}, {0, 0, 550, 500}, {500, 0, 1000, 500}},
      {{0, 0, 500, 1000}, {0, 0, 500, 550}, {0, 500, 500, 1000}},
      {{0, 0, 400, 400}, {0, 0, 400, 220}, {0, 200, 400, 400}},  // a tie splits the height
      {{-100, 0, 100, 10}, {-100, 0, 10, 10}, {0, 0, 100, 10}},
      {{INT32_MIN, 0, INT32_MAX, 10}, {INT32_MIN, 0, 214748363, 10}, {-1, 0, INT32_MAX, 10}},
      {{0, INT32_MIN, 10, INT32_MAX}, {0, INT32_MIN, 10, 214748363}, {0, -1, 10, INT32_MAX}},
  };
  for (const Case& c : cases) {
    RECT first{}, second{};
    SplitGeoRect(c.in, first, second);
    ExpectRect(first, c.first.left, c.first.top, c.first.right, c.first.bottom);
    ExpectRect(second, c.second.left, c.second.top, c.second.right, c.second.bottom);
  }
  // The outputs may be the input itself.
  RECT r{0, 0, 1000, 500};
  RECT other{};
  // The input must be read in full before the first output is written. Otherwise the second part
  // would be computed from the new width 550 and start at 275, not 500.
  SplitGeoRect(r, r, other);
  ExpectRect(r, 0, 0, 550, 500);
  ExpectRect(other, 500, 0, 1000, 500);
}

}  // namespace
