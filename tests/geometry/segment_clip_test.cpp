// Tests of Figra::ClipSegment: segments inside, crossing, touching and
// outside a box, and ends inside it kept exactly.
#include "geometry/SegmentClip.h"

#include <gtest/gtest.h>

namespace {

struct ClipCase {
  const char* name;
  double x0, y0, x1, y1;
  bool inside;
  double cx0, cy0, cx1, cy1;  // the cut segment, when inside
};

// The box [0, 10] x [0, 10].
const ClipCase kCases[] = {
    {"wholly inside", 1, 2, 9, 8, true, 1, 2, 9, 8},
    {"crossing both sides", -5, 5, 15, 5, true, 0, 5, 10, 5},
    {"leaving at the far end", 5, 5, 5, 20, true, 5, 5, 5, 10},
    {"entering at the near end", -10, -10, 5, 5, true, 0, 0, 5, 5},
    {"on the edge", 0, -5, 0, 15, true, 0, 0, 0, 10},
    {"touching a corner", -5, 5, 5, 15, true, 0, 10, 0, 10},
    {"beside the box, parallel", 11, 0, 11, 10, false, 0, 0, 0, 0},
    {"passing the corner", -5, 6, 6, 17, false, 0, 0, 0, 0},
    {"a point outside", 12, 12, 12, 12, false, 0, 0, 0, 0},
    {"a point inside", 3, 4, 3, 4, true, 3, 4, 3, 4},
};

TEST(SegmentClipTest, CutsToTheBox) {
  for (const ClipCase& c : kCases) {
    SCOPED_TRACE(c.name);
    double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    ASSERT_EQ(Figra::ClipSegment(x0, y0, x1, y1, 0, 0, 10, 10), c.inside);
    if (!c.inside) continue;
    EXPECT_DOUBLE_EQ(x0, c.cx0);
    EXPECT_DOUBLE_EQ(y0, c.cy0);
    EXPECT_DOUBLE_EQ(x1, c.cx1);
    EXPECT_DOUBLE_EQ(y1, c.cy1);
  }
}

// An end inside the box is the very value given, not one computed back from
// the segment (-3 + (0.7 - -3) is 0.7000000000000002 in doubles).
TEST(SegmentClipTest, KeepsEndsInsideExactly) {
  double x0 = -3.0, y0 = 0.1, x1 = 0.7, y1 = 0.7;
  ASSERT_TRUE(Figra::ClipSegment(x0, y0, x1, y1, 0, 0, 10, 10));
  EXPECT_EQ(x1, 0.7);
  EXPECT_EQ(y1, 0.7);
  EXPECT_DOUBLE_EQ(x0, 0.0);
}

}  // namespace
