/*
 * Checks the edges of the truncating casts from double, where fractions drop toward zero and a
 * value that does not fit becomes the target type's minimum.
 */
#include "platform/NumericCast.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct Case {
  double in;
  int32_t out;
};

TEST(TruncToInt32, TruncatesTowardZeroAndMapsInvalidToMinimum) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The range applies after truncation: 2147483647.9 still fits, 2147483648.0 does not. INT32_MIN
  // is also a valid result, so it does not prove bad input.
  const Case cases[] = {
      {2.7, 2},          {-2.7, -2},       {0.0, 0},         {-0.5, 0},
      {2147483647.0, INT32_MAX},           {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MIN},           {-2147483648.0, INT32_MIN},
      {-2147483648.9, INT32_MIN},          {-2147483649.0, INT32_MIN},
      {nan, INT32_MIN},  {inf, INT32_MIN}, {-inf, INT32_MIN}, {1e300, INT32_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Base::TruncToInt32(c.in), c.out) << c.in;
}

TEST(TruncToInt, SixtyFourAndUnsignedBounds) {
  EXPECT_EQ(Base::TruncToInt64(9.2233720368547758e18), INT64_MIN);  // 2^63 is out of range
  EXPECT_EQ(Base::TruncToInt64(-9.2233720368547758e18), INT64_MIN);
  EXPECT_EQ(Base::TruncToInt64(123456789012.9), 123456789012LL);
  EXPECT_EQ(Base::TruncToInt<uint8_t>(255.9), 255);
  EXPECT_EQ(Base::TruncToInt<uint8_t>(256.0), 0);
  // -0.9 truncates to a valid 0, while -1.0 is out of range and gives 0 as the minimum of uint8_t.
  EXPECT_EQ(Base::TruncToInt<uint8_t>(-0.9), 0);
  EXPECT_EQ(Base::TruncToInt<uint8_t>(-1.0), 0);
}

}  // namespace
