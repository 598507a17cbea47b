// CPoint, CSize and CRect: the Win32 POINT, SIZE and RECT with the usual
// members. Sums and differences saturate at the 32-bit range instead of
// overflowing, so outside coordinates cannot cause undefined behaviour.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace Base {
// Gives the Win32 point, size and rectangle structures value semantics, with operators, movement
// and set operations on rectangles. Sums and differences of coordinates go through AddLong and
// SubLong, which compute in 64 bits and clamp in SaturateLong: 2147483647 + 1 becomes 2147483647
// instead of wrapping. The compound operators change the object in place, and the plain binary
// ones mostly copy it and apply the compound form, so a change to += also changes +. Rectangles
// may be inverted (left > right); NormalizeRect puts the edges in order.
constexpr LONG SaturateLong(int64_t v) noexcept {
  return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<LONG>(v));
}
constexpr LONG AddLong(LONG a, LONG b) noexcept { return SaturateLong(int64_t{a} + b); }
constexpr LONG SubLong(LONG a, LONG b) noexcept { return SaturateLong(int64_t{a} - b); }
}  // namespace Base

// Adds no data and no virtual functions to SIZE, so its layout stays that of the Win32 structure
// and its address can go where a SIZE pointer is expected.
class CSize : public SIZE {
 public:
  constexpr CSize() noexcept : SIZE{0, 0} {}
  constexpr CSize(int x, int y) noexcept : SIZE{x, y} {}
  constexpr CSize(const SIZE& s) noexcept : SIZE{s.cx, s.cy} {}  // NOLINT
  // Explicit, so that a point does not turn into a size unnoticed in an expression or an argument.
  constexpr explicit CSize(const POINT& p) noexcept : SIZE{p.x, p.y} {}

  constexpr bool operator==(const SIZE& s) const noexcept { return cx == s.cx && cy == s.cy; }
  constexpr bool operator!=(const SIZE& s) const noexcept { return !(*this == s); }
  CSize& operator+=(const SIZE& s) noexcept {
    cx = Base::AddLong(cx, s.cx);
    cy = Base::AddLong(cy, s.cy);
    return *this;
  }
  CSize& operator-=(const SIZE& s) noexcept {
    cx = Base::SubLong(cx, s.cx);
    cy = Base::SubLong(cy, s.cy);
    return *this;
  }
  CSize operator+(const SIZE& s) const noexcept { return CSize(*this) += s; }
  CSize operator-(const SIZE& s) const noexcept { return CSize(*this) -= s; }
  // Subtracting from 0 through SubLong covers the one value without a positive counterpart:
  // -2147483648 becomes 2147483647.
  CSize operator-() const noexcept { return CSize(Base::SubLong(0, cx), Base::SubLong(0, cy)); }
};

// Like CSize, a plain POINT in memory. The conversion from a size and the one from a packed LPARAM
// are explicit, because both reinterpret their argument.
class CPoint : public POINT {
 public:
  constexpr CPoint() noexcept : POINT{0, 0} {}
  constexpr CPoint(int x, int y) noexcept : POINT{x, y} {}
  constexpr CPoint(const POINT& p) noexcept : POINT{p.x, p.y} {}  // NOLINT
  constexpr explicit CPoint(const SIZE& s) noexcept : POINT{s.cx, s.cy} {}
  // The packed coordinates of a mouse message (signed 16-bit each).
  constexpr explicit CPoint(LPARAM packed) noexcept
      : POINT{static_cast<short>(packed & 0xFFFF), static_cast<short>((packed >> 16) & 0xFFFF)} {}

  // Each axis clamps on its own, so at the limit a move can change direction as well as length.
  void Offset(int dx, int dy) noexcept {
    x = Base::AddLong(x, dx);
    y = Base::AddLong(y, dy);
  }
  void Offset(const POINT& p) noexcept { Offset(p.x, p.y); }
  void Offset(const SIZE& s) noexcept { Offset(s.cx, s.cy); }
  void SetPoint(int nx, int ny) noexcept {
    x = nx;
    y = ny;
  }

  constexpr bool operator==(const POINT& p) const noexcept { return x == p.x && y == p.y; }
  constexpr bool operator!=(const POINT& p) const noexcept { return !(*this == p); }
  CPoint& operator+=(const SIZE& s) noexcept { Offset(s); return *this; }
  // Negates the size and then adds it, so that the move runs through Offset as in the other
  // operators.
  CPoint& operator-=(const SIZE& s) noexcept { Offset(Base::SubLong(0, s.cx), Base::SubLong(0, s.cy)); return *this; }
  CPoint& operator+=(const POINT& p) noexcept { Offset(p); return *this; }
  CPoint& operator-=(const POINT& p) noexcept { Offset(Base::SubLong(0, p.x), Base::SubLong(0, p.y)); return *this; }
  CPoint operator+(const SIZE& s) const noexcept { return CPoint(*this) += s; }
  CPoint operator-(const SIZE& s) const noexcept { return CPoint(*this) -= s; }
  CPoint operator+(const POINT& p) const noexcept { return CPoint(*this) += p; }
  // The difference of two points is a size.
  CSize operator-(const POINT& p) const noexcept {
    return CSize(Base::SubLong(x, p.x), Base::SubLong(y, p.y));
  }
  CPoint operator-() const noexcept { return CPoint(Base::SubLong(0, x), Base::SubLong(0, y)); }
};

// Holds just the four RECT edges. Nothing forces left <= right or top <= bottom: the constructors
// and SetRect store what they are given, and IsRectEmpty treats an inverted rectangle as empty.
class CRect : public RECT {
 public:
  constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
  constexpr CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
  constexpr CRect(const RECT& r) noexcept : RECT{r.left, r.top, r.right, r.bottom} {}  // NOLINT
  // A null pointer gives the zero rectangle; UnionRect relies on this to treat a null input as
  // empty.
  explicit CRect(const RECT* r) noexcept : RECT{0, 0, 0, 0} {
    if (r) CopyRect(r);
  }
  // The second argument is an extent, not a corner: point (10,20) with size (30,40) gives the
  // edges 10, 20, 40, 60.
  CRect(const POINT& topLeft, const SIZE& size) noexcept
      : RECT{topLeft.x, topLeft.y, Base::AddLong(topLeft.x, size.cx), Base::AddLong(topLeft.y, size.cy)} {}
  constexpr CRect(const POINT& topLeft, const POINT& bottomRight) noexcept
      : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

  // Negative for an inverted rectangle, and clamped for a huge one: edges -2000000000 and
  // 2000000000 give 2147483647, not 4000000000.
  int Width() const noexcept { return Base::SubLong(right, left); }
  int Height() const noexcept { return Base::SubLong(bottom, top); }
  CSize Size() const noexcept { return CSize(Width(), Height()); }
  CPoint TopLeft() const noexcept { return CPoint(left, top); }
  CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
  CPoint CenterPoint() const noexcept {
    // The sum is taken in 64 bits, so large edges do not overflow before the halving. The division
    // rounds toward zero: edges 0 and 5 give 2, edges -3 and 0 give -1.
    return CPoint(static_cast<LONG>((int64_t{left} + right) / 2), static_cast<LONG>((int64_t{top} + bottom) / 2));
  }

  // Empty: no area (width or height not positive). Null: all four zero.
  bool IsRectEmpty() const noexcept { return right <= left || bottom <= top; }
  bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // Right and bottom edges are outside, as in Win32.
  bool PtInRect(const POINT& p) const noexcept {
    // With edges 0 and 10 the coordinate 9 is inside and 10 is not. An empty or inverted rectangle
    // contains no point.
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  bool EqualRect(const RECT* r) const noexcept {
    // Compares edges, not areas, so two empty rectangles with different edges are unequal. A null
    // pointer equals nothing.
    return r && left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }

  void SetRect(int l, int t, int r, int b) noexcept {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void SetRect(const POINT& topLeft, const POINT& bottomRight) noexcept {
    SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
  }
  void SetRectEmpty() noexcept { SetRect(0, 0, 0, 0); }
  void CopyRect(const RECT* r) noexcept {
    // Null leaves the rectangle as it was, unlike the pointer constructor, which gives zeros.
    if (r) SetRect(r->left, r->top, r->right, r->bottom);
  }

  void OffsetRect(int dx, int dy) noexcept {
    // The edges clamp separately, so a move against the limit can shrink the rectangle: a right
    // edge of 2147483640 moved by 10 advances by only 7 while the left edge may advance by the
    // full 10.
    left = Base::AddLong(left, dx);
    right = Base::AddLong(right, dx);
    top = Base::AddLong(top, dy);
    bottom = Base::AddLong(bottom, dy);
  }
  void OffsetRect(const POINT& p) noexcept { OffsetRect(p.x, p.y); }
  void OffsetRect(const SIZE& s) noexcept { OffsetRect(s.cx, s.cy); }
  // The right edge comes first because Width() still needs the old left one. For edges 10 and 30,
  // MoveToX(100) sets right to 100 + 20 = 120 and then left to 100; the other way round the width
  // would be read as -70.
  void MoveToX(int x) noexcept { right = Base::AddLong(x, Width()); left = x; }
  void MoveToY(int y) noexcept { bottom = Base::AddLong(y, Height()); top = y; }
  void MoveToXY(int x, int y) noexcept { MoveToX(x); MoveToY(y); }
  void MoveToXY(const POINT& p) noexcept { MoveToXY(p.x, p.y); }

  void InflateRect(int l, int t, int r, int b) noexcept {
    // Positive amounts push each edge outward, negative ones pull it inward.
    left = Base::SubLong(left, l);
    top = Base::SubLong(top, t);
    right = Base::AddLong(right, r);
    bottom = Base::AddLong(bottom, b);
  }
  void InflateRect(int dx, int dy) noexcept { InflateRect(dx, dy, dx, dy); }
  void InflateRect(const SIZE& s) noexcept { InflateRect(s.cx, s.cy); }
  void InflateRect(const RECT* r) noexcept {
    // The four members of r are amounts for the respective sides, not a rectangle to cover.
    if (r) InflateRect(r->left, r->top, r->right, r->bottom);
  }
  void DeflateRect(int l, int t, int r, int b) noexcept {
    // There is no stop at zero size: edges 0 and 10 deflated by 6 on both sides become 6 and 4, an
    // inverted and thus empty rectangle.
    left = Base::AddLong(left, l);
    top = Base::AddLong(top, t);
    right = Base::SubLong(right, r);
    bottom = Base::SubLong(bottom, b);
  }
  void DeflateRect(int dx, int dy) noexcept { DeflateRect(dx, dy, dx, dy); }
  void DeflateRect(const SIZE& s) noexcept { DeflateRect(s.cx, s.cy); }
  void DeflateRect(const RECT* r) noexcept {
    if (r) DeflateRect(r->left, r->top, r->right, r->bottom);
  }

  // Swaps edges so that left <= right and top <= bottom.
  void NormalizeRect() noexcept {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }

  // The common part; an empty result is (0,0,0,0) and returns false, as in Win32.
  bool IntersectRect(const RECT* a, const RECT* b) noexcept {
    // A missing input counts as empty, and anything cut with an empty rectangle is empty.
    if (!a || !b) {
      SetRectEmpty();
      return false;
    }
    // Both inputs are copied before the first write, so a or b may point to this very object.
    const CRect ra(*a), rb(*b);
    // The comparisons include equality because right and bottom lie outside: edges 0 to 10 and 10
    // to 20 touch but share nothing.
    if (ra.IsRectEmpty() || rb.IsRectEmpty() || ra.left >= rb.right || rb.left >= ra.right ||
        ra.top >= rb.bottom || rb.top >= ra.bottom) {
      SetRectEmpty();
      return false;
    }
    // The larger of the near edges and the smaller of the far ones: (0,0,10,10) and (5,5,20,20)
    // give (5,5,10,10).
    SetRect(std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
            std::min(ra.bottom, rb.bottom));
    return true;
  }
  // The smallest rectangle holding both; empty inputs are ignored, as in Win32.
  bool UnionRect(const RECT* a, const RECT* b) noexcept {
    const CRect ra(a), rb(b);
    // Emptiness is checked first, since the edges of an empty rectangle would otherwise stretch
    // the result toward a place that holds nothing.
    const bool ea = ra.IsRectEmpty(), eb = rb.IsRectEmpty();
    if (ea && eb) {
      SetRectEmpty();
      return false;
    }
    if (ea) {
      *this = rb;
    } else if (eb) {
      *this = ra;
    } else {
      // The result may cover area that neither input has: (0,0,10,10) and (20,5,30,8) give
      // (0,0,30,10).
      SetRect(std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
              std::max(ra.bottom, rb.bottom));
    }
    return true;
  }

  // Points at the object itself, so a Win32 call that takes a RECT pointer writes straight into
  // these edges.
  operator LPRECT() noexcept { return this; }
  operator LPCRECT() const noexcept { return this; }

  CRect& operator=(const RECT& r) noexcept {
    CopyRect(&r);
    return *this;
  }
  bool operator==(const RECT& r) const noexcept { return EqualRect(&r); }
  bool operator!=(const RECT& r) const noexcept { return !EqualRect(&r); }
  CRect& operator+=(const POINT& p) noexcept { OffsetRect(p); return *this; }
  CRect& operator+=(const SIZE& s) noexcept { OffsetRect(s); return *this; }
  CRect& operator-=(const POINT& p) noexcept { OffsetRect(Base::SubLong(0, p.x), Base::SubLong(0, p.y)); return *this; }
  CRect& operator-=(const SIZE& s) noexcept { OffsetRect(Base::SubLong(0, s.cx), Base::SubLong(0, s.cy)); return *this; }
  CRect& operator&=(const RECT& r) noexcept {
    const CRect self(*this);
    IntersectRect(&self, &r);
    return *this;
  }
  CRect& operator|=(const RECT& r) noexcept {
    const CRect self(*this);
    UnionRect(&self, &r);
    return *this;
  }
  CRect operator+(const POINT& p) const noexcept { return CRect(*this) += p; }
  CRect operator-(const POINT& p) const noexcept { return CRect(*this) -= p; }
  CRect operator+(const SIZE& s) const noexcept { return CRect(*this) += s; }
  CRect operator-(const SIZE& s) const noexcept { return CRect(*this) -= s; }
  CRect operator&(const RECT& r) const noexcept { return CRect(*this) &= r; }
  CRect operator|(const RECT& r) const noexcept { return CRect(*this) |= r; }
};
