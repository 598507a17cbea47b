// CPoint, CSize and CRect: normalising, intersection, union, hit tests and
// saturation at the 32-bit range.
#include "platform/WinTypes.h"

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult RectIs(const CRect& r, LONG l, LONG t, LONG rr, LONG b) {
  if (r.left == l && r.top == t && r.right == rr && r.bottom == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom
                                       << ") instead of (" << l << "," << t << "," << rr << "," << b << ")";
}

TEST(CRect, NormalizeAndMeasures) {
  // Both axes are inverted: left 10 lies beyond right 0, and top 20 below bottom 5. Such a
  // rectangle counts as empty, and its width keeps the sign: 0 - 10 = -10.
  CRect r(10, 20, 0, 5);
  EXPECT_TRUE(r.IsRectEmpty());
  EXPECT_EQ(r.Width(), -10);
  r.NormalizeRect();
  EXPECT_TRUE(RectIs(r, 0, 5, 10, 20));
  EXPECT_EQ(r.Size(), CSize(10, 15));
  // The middle of 5 and 20 is 12.5; the half is dropped.
  EXPECT_EQ(r.CenterPoint(), CPoint(5, 12));
  EXPECT_EQ(r.TopLeft(), CPoint(0, 5));
  EXPECT_EQ(r.BottomRight(), CPoint(10, 20));
  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_FALSE(r.IsRectNull());
  r.SetRectEmpty();
  EXPECT_TRUE(r.IsRectNull());
  // Centre of a rectangle at the ends of the range does not overflow.
  EXPECT_EQ(CRect(INT32_MAX - 1, 0, INT32_MAX, 2).CenterPoint(), CPoint(INT32_MAX - 1, 1));
}

TEST(CRect, IntersectAndUnion) {
  struct Case {
    RECT a, b;
    bool intersects;
    RECT common, both;
  } const cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}, {0, 0, 20, 10}},  // touching edges
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
      {{0, 0, 10, 10}, {3, 3, 3, 8}, false, {0, 0, 0, 0}, {0, 0, 10, 10}},     // empty one is ignored
      {{5, 5, 5, 5}, {0, 0, 0, 0}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    CRect common;
    EXPECT_EQ(common.IntersectRect(&c.a, &c.b), c.intersects);
    EXPECT_TRUE(RectIs(common, c.common.left, c.common.top, c.common.right, c.common.bottom));
    CRect both;
    both.UnionRect(&c.a, &c.b);
    EXPECT_TRUE(RectIs(both, c.both.left, c.both.top, c.both.right, c.both.bottom));
    // c.a is a plain RECT, so it is wrapped in a CRect to reach the operators, which must give
    // what the member functions gave.
    EXPECT_TRUE((CRect(c.a) & c.b) == common);
    EXPECT_TRUE((CRect(c.a) | c.b) == both);
  }
  CRect r(1, 2, 3, 4);
  // A null source makes the call fail and zeroes the destination, although r is also the second
  // source here.
  EXPECT_FALSE(r.IntersectRect(nullptr, &r));
  EXPECT_TRUE(r.IsRectNull());
}

TEST(CRect, HitTestOffsetInflateAndSaturation) {
  CRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.PtInRect(CPoint(0, 0)));
  EXPECT_TRUE(r.PtInRect(CPoint(9, 9)));
  EXPECT_FALSE(r.PtInRect(CPoint(10, 5)));  // right edge is outside
  EXPECT_FALSE(r.PtInRect(CPoint(5, 10)));
  r.OffsetRect(5, -5);
  EXPECT_TRUE(RectIs(r, 5, -5, 15, 5));
  // Both sides of each axis move outwards, so the width grows by 2 and the height by 4.
  r.InflateRect(1, 2);
  EXPECT_TRUE(RectIs(r, 4, -7, 16, 7));
  // The amounts are left, top, right, bottom: 4 + 1, -7 + 2, 16 - 3 and 7 - 4.
  r.DeflateRect(1, 2, 3, 4);
  EXPECT_TRUE(RectIs(r, 5, -5, 13, 3));
  r += CPoint(1, 1);
  EXPECT_TRUE(RectIs(r, 6, -4, 14, 4));
  r.MoveToXY(0, 0);
  EXPECT_TRUE(RectIs(r, 0, 0, 8, 8));
  const RECT* asPtr = r;
  EXPECT_EQ(asPtr, static_cast<const RECT*>(&r));

  // The true width, 2^32 - 1, does not fit a LONG.
  CRect wide(INT32_MIN, 0, INT32_MAX, 1);
  EXPECT_EQ(wide.Width(), INT32_MAX);  // saturated, not wrapped
  wide.OffsetRect(10, 0);
  EXPECT_EQ(wide.right, INT32_MAX);
  EXPECT_EQ(CPoint(INT32_MAX, 0) - CPoint(-5, 0), CSize(INT32_MAX, 0));
  // Negating INT32_MIN gives 2^31, one more than INT32_MAX, so x saturates.
  EXPECT_EQ(-CPoint(INT32_MIN, 1), CPoint(INT32_MAX, -1));
}

TEST(CPoint, FromMessageCoordinates) {
  // x is the low word and y the high word, each read as signed 16 bits: -3 travels as 0xFFFD and
  // must not come back as 65533.
  EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELONG(-3, 7))), CPoint(-3, 7));
  EXPECT_EQ(CPoint(static_cast<LPARAM>(MAKELONG(0xFFFF, 0x8000))), CPoint(-1, -32768));
}

}  // namespace
