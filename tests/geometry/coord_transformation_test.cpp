// Tests of Figra::VCoordTransformation's shared state and GetLongitudeScale.
#include "geometry/CoordTransformation.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace {

using Figra::VCoordTransformation;
using Figra::VPoint3D;

// Nothing may delete a transformation through the base.
static_assert(!std::is_destructible_v<VCoordTransformation>);
// Deleting through a base whose destructor is not virtual would be undefined behaviour, so the
// assert above turns such a delete into a compile error.
static_assert(!std::has_virtual_destructor_v<VCoordTransformation>);

// Shifts by (10, 20) and counts its calls; exposes the stored angle.
class ShiftTransformation : public VCoordTransformation {
 public:
  virtual ~ShiftTransformation() = default;
  // Declaring this overload hides the base's two-argument Transform, so the using line below
  // brings it back for calls on the derived type.
  void Transform(VPoint3D& point) override {
    ++calls;
    point.Offset(10, 20, 0);
  }
  using VCoordTransformation::Transform;
  // The stored angle is in radians, while SetRotation and GetRotation take and return degrees.
  double Radians() const { return m_dAngle; }
  const VPoint3D& Origin() const { return m_ptOrigin; }
  int calls = 0;
};

TEST(VCoordTransformation, StartsZeroed) {
  const ShiftTransformation t;
  // The pointer must be valid before any SetViewRect call, and on a const object too.
  const RECT* rc = t.GetViewRect();
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(rc->left, 0);
  EXPECT_EQ(rc->top, 0);
  EXPECT_EQ(rc->right, 0);
  EXPECT_EQ(rc->bottom, 0);
  EXPECT_EQ(t.Radians(), 0.0);
  EXPECT_EQ(t.GetRotation(), 0.0);
  EXPECT_TRUE(t.Origin() == VPoint3D(0, 0, 0));
}

TEST(VCoordTransformation, RotationRoundTripsExactly) {
  ShiftTransformation t;
  t.SetRotation(90);
  EXPECT_EQ(t.Radians(), 1.5707963267948966);
  const double degrees[] = {90, 45, 30, 1, -30, 0, 180, 360};
  for (double d : degrees) {
    // EXPECT_EQ on doubles allows no tolerance, so a trip through radians must return the same
    // bits. Rearranging the conversion could lose the last digit.
    t.SetRotation(d);
    EXPECT_EQ(t.GetRotation(), d) << d;
  }
}

TEST(VCoordTransformation, ViewRectAndOriginAreCopied) {
  ShiftTransformation t;
  RECT rc{-5, 10, 640, 480};
  t.SetViewRect(rc);
  rc.left = 99;  // the transformation holds its own copy
  const RECT* stored = t.GetViewRect();
  EXPECT_EQ(stored->left, -5);
  EXPECT_EQ(stored->top, 10);
  EXPECT_EQ(stored->right, 640);
  EXPECT_EQ(stored->bottom, 480);

  VPoint3D origin(1, 2, 3);
  VPoint3D::Extra e;
  e.value2 = 42;
  e.value5 = -7;
  origin.SetExtra(e);
  t.SetOrigin(origin);
  EXPECT_TRUE(t.Origin() == origin);
  // Comparison of points looks at coordinates only, so the further fields need checks of their own
  // to prove the whole point was copied.
  EXPECT_EQ(t.Origin().GetExtra().value2, 42);
  EXPECT_EQ(t.Origin().GetExtra().value5, -7);
}

TEST(VCoordTransformation, ModeFormCallsTheVirtualTransform) {
  auto owned = std::make_unique<ShiftTransformation>();
  VCoordTransformation& base = *owned;
  VPoint3D p(1, 1, 1);
  base.Transform(p, 1);
  base.Transform(p);
  owned->Transform(p, 0);
  EXPECT_EQ(owned->calls, 3);
  // Three calls of (10, 20, 0) on (1, 1, 1) give 1 + 30, 1 + 60 and an unchanged z.
  EXPECT_TRUE(p == VPoint3D(31, 61, 1));
}

TEST(GetLongitudeScale, KnownLatitudes) {
  struct Case {
    double latitude, scale;
  };
  // The scale follows the cosine of the latitude: at 60 degrees it is half the equator's
  // 1.00054835, and the sign of the latitude does not matter.
  const Case cases[] = {
      {0, 1.0005483501484098},  {60, 0.500274175074205}, {-60, 0.500274175074205},
      {90, 0.0},                {45, 0.7074945232949527},
  };
  // Unqualified, the name must also be visible outside Figra, since a double argument brings in no
  // namespace. The tolerance is needed at 90 degrees, where a cosine computed in doubles is not
  // exactly zero.
  for (const Case& c : cases) EXPECT_NEAR(GetLongitudeScale(c.latitude), c.scale, 1e-15) << c.latitude;
  EXPECT_EQ(Figra::GetLongitudeScale(0), 1.0005483501484098);
}

}  // namespace
