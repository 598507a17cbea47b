// Tests of Figra::VPoint3D: the 1e-200 guards, exact arithmetic and the
// further fields that travel with copies but not with new points.
#include "geometry/Point3D.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Figra::VPoint3D;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The five values differ and none is zero, so a dropped or swapped field shows up. value2 needs
// more than 32 bits, which would expose a narrowing copy.
VPoint3D::Extra SampleExtra() {
  VPoint3D::Extra e;
  e.value1 = 11;
  e.value2 = 0x123456789ALL;
  e.value3 = -3;
  e.value4 = 4;
  e.value5 = 5;
  return e;
}

bool ExtraIsZero(const VPoint3D& p) {
  const VPoint3D::Extra& e = p.GetExtra();
  return e.value1 == 0 && e.value2 == 0 && e.value3 == 0 && e.value4 == 0 && e.value5 == 0;
}

bool ExtraIsSample(const VPoint3D& p) {
  const VPoint3D::Extra& e = p.GetExtra();
  const VPoint3D::Extra s = SampleExtra();
  return e.value1 == s.value1 && e.value2 == s.value2 && e.value3 == s.value3 &&
         e.value4 == s.value4 && e.value5 == s.value5;
}

// Compares exactly, without tolerance, though -0.0 still equals 0.0.
void ExpectPoint(const VPoint3D& p, double x, double y, double z) {
  EXPECT_EQ(p.GetX(), x);
  EXPECT_EQ(p.GetY(), y);
  EXPECT_EQ(p.GetZ(), z);
}

TEST(VPoint3D, DivisionGuardsTinyZeroAndNaNDivisors) {
  VPoint3D p(1, 2, 3);
  p.SetExtra(SampleExtra());
  // The limit 1e-200 itself zeroes the result here, while IsZero does not count it as zero, so the
  // two guards are not interchangeable. NaN fails every ordered comparison, so it is caught only
  // if the guard asks whether the divisor is large enough, not whether it is too small.
  const double zeroing[] = {1e-201, -1e-201, 1e-200, 0.0, -0.0, kNaN};
  for (double d : zeroing) {
    const VPoint3D q = p / d;
    ExpectPoint(q, 0, 0, 0);
    EXPECT_TRUE(ExtraIsZero(q)) << d;
  }
  const VPoint3D q = p / 1e-199;
  // The expected values use the same division, because multiplying by a rounded reciprocal could
  // differ in the last bit.
  ExpectPoint(q, 1 / 1e-199, 2 / 1e-199, 3 / 1e-199);
  EXPECT_TRUE(ExtraIsZero(q));
  ExpectPoint(p / -2.0, -0.5, -1, -1.5);
}

TEST(VPoint3D, NormalizeScalesOrZeroes) {
  VPoint3D p(3, 4, 0);
  p.SetExtra(SampleExtra());
  p.Normalize();
  // The length is sqrt(9 + 16) = 5, giving 3/5 and 4/5. Scaling clears the further fields, unlike
  // the too-short case below, which keeps them.
  ExpectPoint(p, 0.6, 0.8, 0);
  EXPECT_TRUE(ExtraIsZero(p));

  // Too short to normalise: coordinates cleared, further fields kept.
  VPoint3D tiny(1e-201, 0, 0);
  tiny.SetExtra(SampleExtra());
  tiny.Normalize();
  ExpectPoint(tiny, 0, 0, 0);
  EXPECT_TRUE(ExtraIsSample(tiny));

  VPoint3D nan(kNaN, 1, 1);
  nan.Normalize();
  // One NaN coordinate makes the length NaN, and then all three coordinates are cleared, not just
  // the bad one.
  ExpectPoint(nan, 0, 0, 0);
}

TEST(VPoint3D, NormalizeSurvivesOverflowAndUnderflowOfTheSquares) {
  struct Case {
    VPoint3D in;
    VPoint3D out;
  };
  // 1e200 squared is 1e400, beyond the largest double, and 1e-170 squared is 1e-340, which becomes
  // 0. A plain root of the summed squares would therefore give an infinite or zero length,
  // although these vectors lie well above the 1e-200 limit and have a direction.
  const Case cases[] = {
      {VPoint3D(1e200, 0, 0), VPoint3D(1, 0, 0)},
      {VPoint3D(0, -1e300, 0), VPoint3D(0, -1, 0)},
      {VPoint3D(3e200, 4e200, 0), VPoint3D(0.6, 0.8, 0)},
      {VPoint3D(1e-170, 0, 0), VPoint3D(1, 0, 0)},
      {VPoint3D(0, 0, -3e-190), VPoint3D(0, 0, -1)},
  };
  for (const Case& c : cases) {
    VPoint3D p = c.in;
    p.Normalize();
    EXPECT_NEAR(p.GetX(), c.out.GetX(), 1e-15) << c.in.GetX() << " " << c.in.GetY();
    EXPECT_NEAR(p.GetY(), c.out.GetY(), 1e-15);
    EXPECT_NEAR(p.GetZ(), c.out.GetZ(), 1e-15);
  }
}

TEST(VPoint3D, IsZeroIsStrict) {
  struct Case {
    double x, y, z;
    bool zero;
  };
  // Each coordinate must be below 1e-200 in size. NaN is not below anything, so such a point is
  // not zero, even though Normalize would clear it.
  const Case cases[] = {
      {0, 0, 0, true},          {9e-201, 0, 0, true},     {-9e-201, 9e-201, -9e-201, true},
      {1e-200, 0, 0, false},    {0, -1e-200, 0, false},   {0, 0, 1e-200, false},
      {kNaN, 0, 0, false},      {1, 0, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(VPoint3D(c.x, c.y, c.z).IsZero(), c.zero) << c.x;
}

TEST(VPoint3D, IntegerGettersTruncateTowardZero) {
  struct Case {
    double v;
    int32_t out;
  };
  // 2147483647.9 still fits once its fraction is dropped. NaN and values outside 32 bits must give
  // INT32_MIN on each platform, where a bare C++ cast would be undefined.
  const Case cases[] = {{-2.7, -2}, {2.7, 2}, {-0.5, 0}, {2147483647.9, INT32_MAX},
                        {kNaN, INT32_MIN}, {3e9, INT32_MIN}, {-kInf, INT32_MIN}};
  for (const Case& c : cases) {
    const VPoint3D p(c.v, c.v, c.v);
    EXPECT_EQ(p.GetXInt(), c.out) << c.v;
    EXPECT_EQ(p.GetYInt(), c.out) << c.v;
    EXPECT_EQ(p.GetZInt(), c.out) << c.v;
  }
}

TEST(VPoint3D, CrossAndDotProducts) {
  ExpectPoint(VPoint3D(1, 0, 0).Cross(VPoint3D(0, 1, 0)), 0, 0, 1);
  ExpectPoint(VPoint3D(0, 1, 0).Cross(VPoint3D(0, 0, 1)), 1, 0, 0);
  ExpectPoint(VPoint3D(0, 0, 1).Cross(VPoint3D(1, 0, 0)), 0, 1, 0);
  // Swapping the operands of the first product flips the sign.
  ExpectPoint(VPoint3D(0, 1, 0).Cross(VPoint3D(1, 0, 0)), 0, 0, -1);
  // Worked out: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
  ExpectPoint(VPoint3D(1, 2, 3).Cross(VPoint3D(4, 5, 6)), -3, 6, -3);
  EXPECT_EQ(VPoint3D(1, 2, 3).Dot(VPoint3D(4, 5, 6)), 32.0);
  EXPECT_EQ(VPoint3D(1, 0, 0).Dot(VPoint3D(0, 1, 0)), 0.0);
}

TEST(VPoint3D, CopiesKeepFurtherFieldsNewPointsDoNot) {
  VPoint3D a(1, 2, 3);
  a.SetExtra(SampleExtra());
  const VPoint3D copy(a);
  EXPECT_TRUE(ExtraIsSample(copy));
  VPoint3D assigned;
  assigned = a;
  EXPECT_TRUE(ExtraIsSample(assigned));
  ExpectPoint(assigned, 1, 2, 3);

  const VPoint3D b(0.5, -1, 4);
  ExpectPoint(a + b, 1.5, 1, 7);
  ExpectPoint(a - b, 0.5, 3, -1);
  ExpectPoint(-a, -1, -2, -3);
  // The left operand carries sample fields, yet the result starts with zeroed ones, because
  // operators build a new point from coordinates alone.
  EXPECT_TRUE(ExtraIsZero(a + b));
  EXPECT_TRUE(ExtraIsZero(a - b));
  EXPECT_TRUE(ExtraIsZero(-a));

  // Offset and setters leave the further fields alone.
  a.Offset(1, -2, 0.5);
  ExpectPoint(a, 2, 0, 3.5);
  EXPECT_TRUE(ExtraIsSample(a));
  a.Set(7, 8, 9);
  a.SetX(-1);
  a.SetZ(0);
  ExpectPoint(a, -1, 8, 0);
  EXPECT_TRUE(ExtraIsSample(a));
}

TEST(VPoint3D, ComparisonUsesCoordinatesOnly) {
  VPoint3D a(1, 2, 3);
  a.SetExtra(SampleExtra());
  const VPoint3D b(1, 2, 3);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  // Each point differs from a in one coordinate, so a comparison that skipped an axis would fail
  // on one of them.
  const VPoint3D differs[] = {VPoint3D(0, 2, 3), VPoint3D(1, 0, 3), VPoint3D(1, 2, 0)};
  for (const VPoint3D& d : differs) {
    EXPECT_FALSE(a == d);
    EXPECT_TRUE(a != d);
  }
  const VPoint3D nan(kNaN, 0, 0);
  // NaN equals nothing, itself included, so a point holding one must differ even from itself. A
  // shortcut that compared addresses first would break this.
  EXPECT_FALSE(nan == nan);
  EXPECT_TRUE(nan != nan);
}

}  // namespace
