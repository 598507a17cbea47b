// Tests of VGpsCoordTransformation against a fake map window whose
// conversion is linear and records the micro-degree positions it was asked.
#include "gps/GpsCoordTransformation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Pixel = micro-degrees / 1000 + shift; a map that is not ready leaves the
// outputs untouched, as the real back-ends do.
class FakeMapWnd {
 public:
  // The call is recorded before the ready check, so tests can tell a map that was asked but gave
  // no answer from one that was not asked at all.
  void GeoToClient(int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
    calls.emplace_back(lon, lat);
    if (!ready) return;
    *x = lon / 1000 + shiftX;
    *y = lat / 1000 + shiftY;
  }

  bool ready = true;
  // Changing the shifts between calls imitates scrolling the view.
  int32_t shiftX = 0;
  int32_t shiftY = 0;
  std::vector<std::pair<int32_t, int32_t>> calls;
};

// A point in degrees that the fake shows at pixel (px, py) with no shift.
Figra::VPoint3D AtPixel(double px, double py) { return Figra::VPoint3D(px / 1000.0, py / 1000.0, 7.0); }

// Needed where sine and cosine take part; the tests at angle zero compare exactly.
constexpr double kEps = 1e-9;

TEST(GpsCoordTransformation, AngleZeroSubtractsThePixelOrigin) {
  FakeMapWnd map;
  VGpsCoordTransformation t(&map);
  // SetPixelOrigin takes pixels as they are, while SetOrigin takes degrees and converts them
  // through the map.
  t.SetPixelOrigin(10, 20);
  Figra::VPoint3D p = AtPixel(110, 220);
  t.Transform(p);
  // At angle zero the result is relative to the origin: 110 - 10 = 100. The rotated cases in the
  // next test add the origin back after turning, so their results are window positions.
  EXPECT_EQ(p.GetX(), 100.0);
  EXPECT_EQ(p.GetY(), 200.0);
  // The z of 7 that AtPixel sets is cleared by the transformation.
  EXPECT_EQ(p.GetZ(), 0.0);
  ASSERT_EQ(map.calls.size(), 1u);
  EXPECT_EQ(map.calls[0], std::make_pair(110000, 220000));
}

TEST(GpsCoordTransformation, RotatesAboutTheOriginInPixels) {
  struct Case {
    double degrees;
    double px, py;          // where the point converts to
    double wantX, wantY;    // about the origin (100, 100)
  };
  // A quarter turn takes the offset (dx, dy) to (-dy, dx): (10, 0) becomes (0, 10), giving (100,
  // 110), and (0, 30) becomes (-30, 0), giving (70, 100).
  const Case cases[] = {
      {90.0, 110, 100, 100, 110},
      {180.0, 110, 100, 90, 100},
      {-90.0, 110, 100, 100, 90},
      {90.0, 100, 130, 70, 100},
      {45.0, 110, 100, 100 + 10 / std::sqrt(2.0), 100 + 10 / std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    FakeMapWnd map;
    VGpsCoordTransformation t(&map);
    t.SetRotation(c.degrees);
    t.SetOrigin(AtPixel(100, 100));
    Figra::VPoint3D p = AtPixel(c.px, c.py);
    t.Transform(p);
    EXPECT_NEAR(p.GetX(), c.wantX, kEps);
    EXPECT_NEAR(p.GetY(), c.wantY, kEps);
    EXPECT_EQ(p.GetZ(), 0.0);
  }
}

TEST(GpsCoordTransformation, GeoToPixelTruncatesTowardZeroAndKeepsFurtherFields) {
  FakeMapWnd map;
  VGpsCoordTransformation t(&map);
  t.SetPixelOrigin(-5, 3);
  Figra::VPoint3D p(-8.0000005, 47.9999999, 12.0);
  Figra::VPoint3D::Extra extra;
  extra.value1 = 11;
  extra.value2 = 22;
  p.SetExtra(extra);
  t.GeoToPixel(p);
  ASSERT_EQ(map.calls.size(), 1u);
  // -8000000.5 becomes -8000000, where rounding down would give -8000001. 47999999.9 becomes
  // 47999999, where rounding to nearest would give 48000000.
  EXPECT_EQ(map.calls[0], std::make_pair(-8000000, 47999999));
  EXPECT_EQ(p.GetX(), -8000.0 + 5.0);
  EXPECT_EQ(p.GetY(), 47999.0 - 3.0);
  EXPECT_EQ(p.GetZ(), 0.0);
  // The point is changed in place, so its further fields survive, which they would not if the
  // result were built as a new point.
  EXPECT_EQ(p.GetExtra().value1, 11);
  EXPECT_EQ(p.GetExtra().value2, 22);
}

TEST(GpsCoordTransformation, NoConversionGivesPixelZeroLessTheOrigin) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    bool ready;
    double lon, lat;
    size_t wantCalls;
  };
  // 3000 degrees are 3e9 micro-degrees, above INT32_MAX. Such values and non-finite ones are
  // turned away before the map is asked, hence zero calls; only the map that is not ready sees
  // one.
  const Case cases[] = {
      {"map not ready", false, 8.0, 48.0, 1},
      {"NaN longitude", true, nan, 48.0, 0},
      {"NaN latitude", true, 8.0, nan, 0},
      {"infinite", true, inf, -inf, 0},
      {"beyond 32-bit micro-degrees", true, 3000.0, 48.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMapWnd map;
    map.ready = c.ready;
    VGpsCoordTransformation t(&map);
    t.SetPixelOrigin(10, 20);
    t.SetRotation(30.0);
    Figra::VPoint3D p(c.lon, c.lat, 1.0);
    t.GeoToPixel(p);
    EXPECT_EQ(map.calls.size(), c.wantCalls);
    // The unanswered pixel counts as 0, so only the origin is left: 0 - 10 and 0 - 20. This relies
    // on the pixel variables being zeroed before the map is asked, since it may leave them
    // untouched.
    EXPECT_EQ(p.GetX(), -10.0);
    EXPECT_EQ(p.GetY(), -20.0);
    Figra::VPoint3D q(c.lon, c.lat, 1.0);
    t.Transform(q);
    // The rotation must not bring a bad input back: with an angle set, the output is still a
    // number.
    EXPECT_FALSE(std::isnan(q.GetX()));
    EXPECT_FALSE(std::isnan(q.GetY()));
  }
  // Without any map window.
  VGpsCoordTransformation none(static_cast<FakeMapWnd*>(nullptr));
  Figra::VPoint3D p(8.0, 48.0, 0.0);
  // A null window is allowed and behaves like a map that gives no answer; with origin and angle at
  // zero the result is (0, 0).
  none.Transform(p);
  EXPECT_EQ(p.GetX(), 0.0);
  EXPECT_EQ(p.GetY(), 0.0);
}

TEST(GpsCoordTransformation, OriginStaysInPixelsWhenTheViewMoves) {
  FakeMapWnd map;
  VGpsCoordTransformation t(&map);
  t.SetRotation(180.0);
  t.SetOrigin(AtPixel(100, 100));
  // SetOrigin asks the map at once and keeps the pixel, which is why later scrolling does not move
  // it.
  EXPECT_EQ(map.calls.size(), 1u);
  // The view scrolls by (50, 0): the point now shows at (160, 100) and the
  // stored origin stays at (100, 100).
  map.shiftX = 50;
  Figra::VPoint3D p = AtPixel(110, 100);
  t.Transform(p);
  // The point now shows at 160, which is 60 right of the stored origin; half a turn puts it 60 to
  // the left, at 40.
  EXPECT_NEAR(p.GetX(), 40.0, kEps);
  EXPECT_NEAR(p.GetY(), 100.0, kEps);
  // Set again, the origin follows the view.
  t.SetOrigin(AtPixel(100, 100));
  Figra::VPoint3D q = AtPixel(110, 100);
  t.Transform(q);
  // The origin now converts to (150, 100) and the point to (160, 100), so half a turn gives 150 -
  // 10 = 140.
  EXPECT_NEAR(q.GetX(), 140.0, kEps);
  EXPECT_NEAR(q.GetY(), 100.0, kEps);
}

TEST(GpsCoordTransformation, WorksThroughTheBaseAndAsAFunction) {
  int32_t seenLon = 0;
  // The constructor also takes any callable with the signature of GeoToClient. The captured
  // longitude shows that the base call reached it.
  VGpsCoordTransformation t([&seenLon](int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
    seenLon = lon;
    *x = 1;
    *y = lat / 1000000;
  });
  Figra::VCoordTransformation& base = t;
  Figra::VPoint3D p(2.5, 48.0, 0.0);
  // The two-argument form of the base ends in the overridden Transform, so the conversion runs:
  // 2.5 degrees arrive as 2500000.
  base.Transform(p, 3);
  EXPECT_EQ(seenLon, 2500000);
  EXPECT_EQ(p.GetX(), 1.0);
  EXPECT_EQ(p.GetY(), 48.0);
  EXPECT_EQ(base.GetRotation(), 0.0);
  // The origin as the base stores it: converted.
  base.SetOrigin(Figra::VPoint3D(0.0, 7.0, 9.0));
  t.SetRotation(90.0);
  Figra::VPoint3D q(0.0, 7.0, 0.0);
  base.Transform(q);
  // Origin and point both convert to (1, 7), so a turn leaves the point where it is. Had the base
  // kept the origin in degrees as (0, 7), the offset (1, 0) would have turned to (0, 1) and given
  // (0, 8).
  EXPECT_NEAR(q.GetX(), 1.0, kEps);
  EXPECT_NEAR(q.GetY(), 7.0, kEps);
}

}  // namespace
