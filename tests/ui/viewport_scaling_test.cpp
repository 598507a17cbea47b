// Tests of Ui::Drawing::VViewportScaling: the rounding of its linear map and
// the transformation it leaves on a device context with a mapping of its
// own, checked by where logical points land in device units, and that the
// context's earlier state comes back with the scope's end.
#include "ui/ViewportScaling.h"

#include <gtest/gtest.h>

#include "canvas.h"

namespace {

using Ui::Drawing::VViewportScaling;

TEST(ViewportScaling, LerpRoundsHalfUpAndGivesZeroForAnEmptyRange) {
  const struct {
    int v, a0, a1, b0, b1, expected;
  } cases[] = {
      {5, 0, 10, 0, 100, 50},  {5, 0, 0, 0, 100, 0},  {1, 0, 3, 0, 10, 3},
      {3, 0, 4, 0, 10, 8},     {-1, 0, 4, 0, 10, -2}, {10, 10, 20, 100, 300, 100},
      {15, 10, 20, 300, 100, 200},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VViewportScaling::Lerp(c.v, c.a0, c.a1, c.b0, c.b1), c.expected)
        << c.v << " in " << c.a0 << ".." << c.a1 << " to " << c.b0 << ".." << c.b1;
}

POINT ToDevice(HDC dc, int x, int y) {
  POINT p{x, y};
  LPtoDP(dc, &p, 1);
  return p;
}

// A context with a mapping of its own: logical (x, y) lies at device
// (2x - 20 + 5, 2y - 40 + 5).
void GiveOwnMapping(HDC dc) {
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 10, 20, nullptr);
  SetWindowExtEx(dc, 100, 100, nullptr);
  SetViewportOrgEx(dc, 5, 5, nullptr);
  SetViewportExtEx(dc, 200, 200, nullptr);
}

TEST(ViewportScaling, MapsTheLogicalRectangleOntoTheTargetAndRestoresTheContext) {
  UiTest::Canvas canvas(64, 64, RGB(0, 0, 0));
  ASSERT_TRUE(canvas.Ok());
  const HDC dc = canvas.Dc();
  GiveOwnMapping(dc);
  const RECT client{0, 0, 400, 300};
  struct Case {
    const char* what;
    RECT target;
    bool deviceUnits;
    POINT topLeft, bottomRight;  // where the client's corners land, device units
    int mode;
  };
  const Case cases[] = {
      // In the context's logical units: (20, 30)-(120, 105) is device
      // (25, 25)-(225, 175), twice the client's 400 x 300 halved.
      {"logical target", {20, 30, 120, 105}, false, {25, 25}, {225, 175}, MM_ISOTROPIC},
      {"device target", {10, 10, 210, 160}, true, {10, 10}, {210, 160}, MM_ISOTROPIC},
      // Isotropic keeps the aspect: a target twice as wide as high is
      // filled by height from its left edge.
      {"wide target", {0, 0, 600, 150}, true, {0, 0}, {200, 150}, MM_ISOTROPIC},
      // The client's own size: one to one, whatever was asked.
      {"same size", {7, 9, 407, 309}, true, {7, 9}, {407, 309}, MM_TEXT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      VViewportScaling scaling(dc, MM_ISOTROPIC, c.target, client, c.deviceUnits);
      EXPECT_EQ(GetMapMode(dc), c.mode);
      const POINT tl = ToDevice(dc, client.left, client.top);
      const POINT br = ToDevice(dc, client.right, client.bottom);
      EXPECT_EQ(tl.x, c.topLeft.x);
      EXPECT_EQ(tl.y, c.topLeft.y);
      EXPECT_EQ(br.x, c.bottomRight.x);
      EXPECT_EQ(br.y, c.bottomRight.y);
    }
    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
    const POINT back = ToDevice(dc, 60, 70);
    EXPECT_EQ(back.x, 105);
    EXPECT_EQ(back.y, 105);
  }
}

}  // namespace
