// Tests of VGPSPosition: ordering, bounds and the metric distances with their
// cosine-of-latitude correction.
#include "gps/GPSPosition.h"

#include <gtest/gtest.h>

namespace {

// Compares positions held as doubles in millionths of a degree, x for longitude and y for
// latitude. Equality is exact, with no tolerance, while metric results are checked against known
// distances within small limits.
TEST(VGPSPosition, OrderingByXThenY) {
  const VGPSPosition a(5, 1), b(5, 2), c(4, 9);
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);
  EXPECT_FALSE(a < a);
  EXPECT_TRUE(c < a);
  EXPECT_FALSE(a < c);
  EXPECT_TRUE(a == VGPSPosition(5, 1));
  EXPECT_TRUE(a != b);
  EXPECT_TRUE(a.IsAt(5, 1));
  EXPECT_FALSE(a.IsAt(5, 1.0000001));
}

TEST(VGPSPosition, ArithmeticBoundsAndInvalid) {
  VGPSPosition p(10, -20);
  const VGPSPosition q(3, 4);
  EXPECT_TRUE(p - q == VGPSPosition(7, -24));
  EXPECT_TRUE(p + q == VGPSPosition(13, -16));
  VGPSPosition hi = p;
  // Works on each axis separately, so the result 10, 4 is a corner of the bounds and equals
  // neither input.
  hi.MaxWith(q);
  EXPECT_TRUE(hi == VGPSPosition(10, 4));
  VGPSPosition lo = p;
  lo.MinWith(q);
  EXPECT_TRUE(lo == VGPSPosition(3, -20));
  p.SetInvalid();
  // Invalid is an ordinary value at the 32-bit maximum on both axes.
  EXPECT_TRUE(p.IsAt(2147483647.0, 2147483647.0));
  EXPECT_EQ(VGPSPosition().GetX(), 0.0);
  EXPECT_EQ(VGPSPosition().GetY(), 0.0);
}

TEST(VGPSPosition, KnownDistances) {
  struct Case {
    VGPSPosition a, b;
    // The cosine of 60 degrees is 0.5, which halves the east-west distance. The diagonal is a
    // 3-4-5 triangle, so it measures five times one degree.
    double metres;
  };
  // One degree of longitude at the equator and at 60 degrees, one degree of
  // latitude, and a diagonal.
  const Case cases[] = {
      {{0, 0}, {1000000, 0}, 111323.8667},
      {{0, 60000000}, {1000000, 60000000}, 55661.9333},
      {{1000000, 60000000}, {0, 60000000}, 55661.9333},
      {{8000000, 49000000}, {8000000, 50000000}, 111323.8667},
      {{0, 0}, {-3000000, -4000000}, 556619.3333},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.a.MetricDistance(c.b), c.metres, 5e-5) << c.a.GetX() << "," << c.a.GetY();
  }
  EXPECT_EQ(VGPSPosition(0, 0).Distance(VGPSPosition(3, -4)), 5.0);
}

TEST(VGPSPosition, OnlyTheFirstLatitudeScales) {
  const VGPSPosition equator(0, 0), north(1000000, 60000000);
  // The scale comes from the position the call is made on: 1 at the equator, 0.5 at 60 degrees.
  // Distances between different latitudes therefore depend on the direction.
  const VMetricDelta there = equator.MetricDelta(north);
  const VMetricDelta back = north.MetricDelta(equator);
  EXPECT_NEAR(there.east, 111323.8667, 5e-5);
  EXPECT_NEAR(back.east, -55661.9333, 5e-5);
  EXPECT_NEAR(there.north, 6679432.0, 1e-6);
  EXPECT_EQ(back.north, -there.north);
  EXPECT_NE(equator.MetricDistance(north), north.MetricDistance(equator));
}

}  // namespace
