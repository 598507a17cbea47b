// The kit for drawing graphic objects in tests: 32-bit DIB sections read
// pixel by pixel, a linear world-to-view transformation that turns about
// its origin as the map's does and records what it is asked, and a fixture
// that draws objects through a recording drawing context with a pick
// picture, as the overlay does (one context, view mask 0xFFFF, fixed sizes,
// no clip), and reads back pick boxes and colours.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "RecordingFigraDC.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra_fixture.h"
#include "geometry/CoordTransformation.h"

namespace FigraTest {

// A 32-bit top-down DIB section with direct access to its pixels.
class Dib {
 public:
  Dib(int width, int height) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
  }
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;
  ~Dib() {
    if (m_bitmap) DeleteObject(m_bitmap);
  }
  HBITMAP Get() const { return m_bitmap; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The pixel as a COLORREF; outside the picture CLR_INVALID.
  COLORREF At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    GdiFlush();
    const uint32_t v = static_cast<const uint32_t*>(m_bits)[y * m_width + x];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  void Fill(COLORREF c) {
    GdiFlush();
    const uint32_t v = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    auto* p = static_cast<uint32_t*>(m_bits);
    for (int i = 0; i < m_width * m_height; ++i) p[i] = v;
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) n += At(x, y) == c;
    return n;
  }
  bool SameAs(const Dib& other) const {
    GdiFlush();
    return m_width == other.m_width && m_height == other.m_height &&
           std::equal(static_cast<const uint32_t*>(m_bits),
                      static_cast<const uint32_t*>(m_bits) + m_width * m_height,
                      static_cast<const uint32_t*>(other.m_bits));
  }

 private:
  int m_width;
  int m_height;
  HBITMAP m_bitmap = nullptr;
  void* m_bits = nullptr;
};

// px = originX + scale * x, py = originY - scale * y + zShift * z (world y
// up, pixel y down; z shown along y for an oblique view), then turned about the (transformed) rotation origin by
// the angle as the map's transformation turns: x' = ox + dx cos a - dy sin a,
// y' = oy + dx sin a + dy cos a. Records every question it is asked.
class LinearTransformation : public Figra::VCoordTransformation {
 public:
  using Figra::VCoordTransformation::Transform;
  LinearTransformation() { SetViewRect(RECT{0, 0, 200, 200}); }
  virtual ~LinearTransformation() = default;

  void Transform(Figra::VPoint3D& point) override {
    const Figra::VPoint3D world = point;
    ToPixel(point);
    if (m_dAngle != 0.0) {
      const double dx = point.GetX() - m_ptOrigin.GetX();
      const double dy = point.GetY() - m_ptOrigin.GetY();
      const double c = std::cos(m_dAngle), s = std::sin(m_dAngle);
      point.Set(m_ptOrigin.GetX() + dx * c - dy * s, m_ptOrigin.GetY() + dx * s + dy * c, 0.0);
    }
    transforms.push_back({world, point});
  }
  void SetOrigin(const Figra::VPoint3D& point) override {
    Figra::VCoordTransformation::SetOrigin(point);
    ToPixel(m_ptOrigin);
    origins.push_back(point);
  }
  void SetRotation(double degrees) override {
    Figra::VCoordTransformation::SetRotation(degrees);
    rotations.push_back(degrees);
  }
  // The pixel of a world point without rotation.
  Figra::VPoint3D Pixel(double x, double y, double z = 0.0) const {
    Figra::VPoint3D p(x, y, z);
    ToPixel(p);
    return p;
  }
  void Forget() {
    transforms.clear();
    origins.clear();
    rotations.clear();
  }

  double originX = 100.0;
  double originY = 100.0;
  double scale = 1.0;
  double zShift = 0.0;
  struct Question {
    Figra::VPoint3D world;
    Figra::VPoint3D pixel;
  };
  std::vector<Question> transforms;
  std::vector<Figra::VPoint3D> origins;
  std::vector<double> rotations;

 private:
  void ToPixel(Figra::VPoint3D& p) const {
    p.Set(originX + scale * p.GetX(), originY - scale * p.GetY() + zShift * p.GetZ(), 0.0);
  }
};

// Pixel box [left, right) x [top, bottom); empty as {size, size, -1, -1}.
struct PixelBox {
  int left, top, right, bottom;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
};

inline std::ostream& operator<<(std::ostream& os, const PixelBox& b) {
  return os << "[" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << ")";
}

// Objects drawn as the overlay draws them, through a recording context
// with a 200 x 200 main and pick picture; the main picture starts in the
// overlay's background colour, the pick picture black.
class FigraRenderTest : public FigraHostTest {
 protected:
  static constexpr int kSize = 200;
  static constexpr COLORREF kBackground = RGB(1, 1, 1);

  void SetUp() override {
    FigraHostTest::SetUp();
    ASSERT_TRUE(dc.CreateCompatible(nullptr));
    ASSERT_NE(dc.SelectBitmap(main.Get()), nullptr);
    ASSERT_NE(dc.SelectPickBitmap(pick.Get()), nullptr);
    ClearPictures();
    context.dcs = {&dc};
    context.viewMasks = {0xFFFF};
    context.fixedSizes = {true};
    context.clipFlags = {false};
    context.clipLimits = {0.0};
  }
  void ClearPictures() {
    const RECT all = {0, 0, kSize, kSize};
    dc.FillSolidRect(&all, kBackground);
    dc.ClearPickArea(&all);
    dc.Clear();
    transformation.Forget();
  }

  // An object of that TYPE from INI lines such as "X1=10", connected (its
  // constants take their values, references bind at the fake host).
  template <class Kind = Figra::VFigraObject>
  Kind* Object(Figra::VFigraType type, std::initializer_list<const char*> keys) {
    return Object<Kind>(type, std::vector<std::string>(keys.begin(), keys.end()));
  }
  template <class Kind = Figra::VFigraObject>
  Kind* Object(Figra::VFigraType type, const std::vector<std::string>& keys) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const std::string& key : keys) ini += key + "\r\n";
    Kind* object = Load<Kind>(type, ini);
    if (!object) return nullptr;
    CString errors;
    object->ConnectSignals(errors);
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    return object;
  }
  // Draws with the pick index and returns the calls it recorded.
  const std::vector<RecordedCall>& Draw(Figra::VFigraObject* object, int pickIndex = 0) {
    dc.SetPickIndex(pickIndex);
    dc.Clear();
    object->Draw(context);
    dc.SetPickIndex(-1);
    return dc.calls;
  }

  int PickAt(int x, int y) const { return dc.GetObjectIndexAt(POINT{x, y}); }
  // Bounding box of the pick pixels of an index.
  PixelBox PickBox(int index) const {
    return BoxWhere([&](int x, int y) { return PickAt(x, y) == index; });
  }
  // Every pixel's object index, row by row.
  std::vector<int> PickPicture() const {
    std::vector<int> indexes;
    indexes.reserve(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) indexes.push_back(PickAt(x, y));
    return indexes;
  }
  int PickCount(int index) const {
    int n = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) n += PickAt(x, y) == index;
    return n;
  }
  // Bounding box of the main picture's pixels of a colour.
  PixelBox ColourBox(COLORREF colour) const {
    return BoxWhere([&](int x, int y) { return main.At(x, y) == colour; });
  }
  template <class Pred>
  static PixelBox BoxWhere(Pred pred) {
    PixelBox box = {kSize, kSize, -1, -1};
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (pred(x, y)) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }

  // The bitmaps outlive the context, which deselects them when it goes.
  LinearTransformation transformation;
  Dib main{kSize, kSize};
  Dib pick{kSize, kSize};
  RecordingFigraDC dc{&transformation, 49};
  Figra::VDrawContext context;
};

// Box edges within a pixel of the expected ones (line ends may land a pixel
// apart between GDI+ implementations).
inline ::testing::AssertionResult NearBox(const PixelBox& actual, const PixelBox& expected,
                                          int tolerance = 1) {
  if (std::abs(actual.left - expected.left) <= tolerance &&
      std::abs(actual.top - expected.top) <= tolerance &&
      std::abs(actual.right - expected.right) <= tolerance &&
      std::abs(actual.bottom - expected.bottom) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << actual << " is not within " << tolerance << " of "
                                       << expected;
}

}  // namespace FigraTest
