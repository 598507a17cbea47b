// A 32-bit top-down DIB section selected into a memory DC: what the drawing
// tests draw on and read probe pixels from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/Handles.h"

namespace UiTest {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background) : m_width(width), m_height(height) {
    void* bits = nullptr;
    m_bitmap.Reset(Base::MakeDibSection32(width, height, false, &bits));
    m_bits = static_cast<uint32_t*>(bits);
    m_select.emplace(m_dc.Get(), m_bitmap.Get());
    Fill(background);
  }

  bool Ok() const { return m_bits && m_dc.Get() && m_select && m_select->Selected(); }
  HDC Dc() const { return m_dc.Get(); }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  void Fill(COLORREF c) {
    GdiFlush();
    for (int i = 0; i < m_width * m_height; ++i) m_bits[i] = ToPixel(c);
  }
  void Set(int x, int y, COLORREF c) {
    GdiFlush();
    m_bits[y * m_width + x] = ToPixel(c);
  }
  // The pixel as a COLORREF (alpha dropped); black outside the canvas.
  COLORREF At(int x, int y) const {
    GdiFlush();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    const uint32_t p = m_bits[y * m_width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

  static bool Near(COLORREF a, COLORREF b, int tolerance = 8) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
  }
  // True when a pixel within `radius` of (x, y) has colour c.
  bool NearbyHas(int x, int y, COLORREF c, int radius = 1) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (Near(At(x + dx, y + dy), c)) return true;
    return false;
  }
  // Bounding box (right and bottom inclusive) of the pixels that differ
  // from c; false when there are none.
  bool BoundsOfOthers(COLORREF c, RECT& box) const {
    bool any = false;
    box = RECT{m_width, m_height, -1, -1};
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if (!Near(At(x, y), c, 0)) {
          any = true;
          if (x < box.left) box.left = x;
          if (y < box.top) box.top = y;
          if (x > box.right) box.right = x;
          if (y > box.bottom) box.bottom = y;
        }
    return any;
  }
  // How many pixels differ from other's (colour only); every pixel when the
  // sizes differ.
  int CountDifferences(const Canvas& other) const {
    if (other.m_width != m_width || other.m_height != m_height) return m_width * m_height;
    GdiFlush();
    int n = 0;
    for (int i = 0; i < m_width * m_height; ++i) n += (m_bits[i] ^ other.m_bits[i]) & 0xFFFFFF ? 1 : 0;
    return n;
  }

 private:
  static uint32_t ToPixel(COLORREF c) {
    return 0xFF000000u | (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
  }

  int m_width;
  int m_height;
  Base::MemoryDC m_dc;
  Base::UniqueBitmap m_bitmap;
  uint32_t* m_bits = nullptr;
  std::optional<Base::SelectObjectScope> m_select;
};

// A number that rises by one with every live GDI object of the process:
// GetGuiResources where the system counts them. Wine answers 0 there, so
// then the free handles are counted instead, by making brushes until none
// can be made (a few milliseconds) and deleting them again.
inline long GdiObjectsInUse() {
  if (const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<long>(n);
  constexpr size_t kLimit = 200000;
  std::vector<HBRUSH> probes;
  probes.reserve(70000);
  while (probes.size() < kLimit) {
    const HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    if (!b) break;
    probes.push_back(b);
  }
  for (HBRUSH b : probes) DeleteObject(b);
  return static_cast<long>(kLimit - probes.size());
}

}  // namespace UiTest
