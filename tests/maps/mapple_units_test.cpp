// The Mapple back-ends' shared arithmetic: unit conversions at their edges
// (truncation, saturation beyond 32 bits), the pixel mapping through a
// collapsed view, and the scale bar's rows, its guard against a distance
// that is no distance, and its pixels in a DIB.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "maps/MappleUnits.h"
#include "tests/ui/canvas.h"

namespace {

using namespace Maps::Mapple;

TEST(MappleUnitsTest, ConversionsTruncateDivideFirstAndSaturate) {
  const struct {
    double in;
    int32_t units;
  } toUnits[] = {
      {1, 3}, {-1, -3}, {139750000, 503100000}, {-180000000, -648000000},
      // Beyond +-596.5 degrees the units no longer fit 32 bits.
      {596523235, 2147483646}, {700000000, INT32_MAX}, {-700000000, INT32_MIN},
      {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
  };
  for (const auto& c : toUnits) EXPECT_EQ(MicroDegreesToUnits(c.in), c.units) << c.in;
  const struct {
    double in;
    int32_t microDegrees;
  } fromUnits[] = {{3, 0}, {4, 1}, {-4, -1}, {503100000, 139750000}, {INT32_MIN, -596523235}};
  for (const auto& c : fromUnits) EXPECT_EQ(UnitsToMicroDegrees(c.in), c.microDegrees) << c.in;
}

TEST(MappleUnitsTest, MapsThroughTheCachedViewOnlyWhenItHasAnArea) {
  const RECT rect{0, 0, 400, 300};
  int32_t x = -7, y = -7;
  // Nothing cached yet, or a control that reported an empty area.
  EXPECT_FALSE(UnitsToClient(VGPSPosition(0, 0), VGPSPosition(0, 0), rect, 5, 5, &x, &y));
  EXPECT_FALSE(UnitsToClient(VGPSPosition(100, 100), VGPSPosition(300, 100), rect, 5, 5, &x, &y));
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, -7);
  // Centre (1000, 1000), {right, bottom} (1200, 850): the centre lands in
  // the middle, north is up.
  ASSERT_TRUE(UnitsToClient(VGPSPosition(1000, 1000), VGPSPosition(1200, 850), rect, 1000, 1000, &x, &y));
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 150);
  ASSERT_TRUE(UnitsToClient(VGPSPosition(1000, 1000), VGPSPosition(1200, 850), rect, 800, 1150, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST(MappleUnitsTest, ScaleBarRowsAndGuards) {
  const struct {
    int32_t width;
    double metres;
    int32_t length;
    const char* label;
  } rows[] = {
      {400, 20001, 99, "5km"},   {400, 20000, 40, "2km"}, {400, 8000.5, 99, "2km"},
      {400, 8000, 50, "1km"},    {400, 1500, 80, "300m"}, {400, 1000, 40, "100m"},
      {400, 100, 40, "10m"},
      {400, 101, 198, "50m"},    {400, 0.5, 400, "10m"},  // held within the width
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.metres);
    ScaleBar bar;
    ASSERT_TRUE(ComputeScaleBar(r.width, r.metres, &bar));
    EXPECT_EQ(bar.length, r.length);
    EXPECT_STREQ(bar.label, r.label);
  }
  // A failed distance call or a collapsed view: no bar at all.
  for (double metres : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
    ScaleBar bar;
    EXPECT_FALSE(ComputeScaleBar(400, metres, &bar)) << metres;
  }
}

TEST(MappleUnitsTest, ScaleBarIsBlackWithAWhiteRightHalfAtTheBottom) {
  UiTest::Canvas canvas(400, 300, RGB(0, 0, 255));
  ASSERT_TRUE(canvas.Ok());
  ScaleBar bar;
  ASSERT_TRUE(ComputeScaleBar(400, 200, &bar));  // 200 pixels, "100m"
  DrawScaleBar(canvas.Dc(), 300, bar);
  const int y = 300 - 3;
  EXPECT_EQ(canvas.At(bar.length / 4, y), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(3 * bar.length / 4, y), RGB(255, 255, 255));
  // The black rim above the white core.
  EXPECT_EQ(canvas.At(3 * bar.length / 4, y - 2), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(bar.length + 4, y), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(200, 150), RGB(0, 0, 255));
}

}  // namespace
