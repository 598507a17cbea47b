// The render fixture of the arc, curve, polynomial, bitmap and park-control
// tests: objects made from INI keys built at run time, drawn at a scale
// with their values connected, and hit tests that allow for line ends a
// pixel apart.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "figra_render_fixture.h"
#include "support/BmpFile.h"

namespace FigraTest {

class SampledDrawTest : public FigraRenderTest {
 protected:
  // An object of that TYPE from the keys, its constants connected.
  template <class Kind = Figra::VFigraObject>
  Kind* Build(Figra::VFigraType type, const std::vector<std::string>& keys) {
    return Object<Kind>(type, keys);
  }
  // Clean pictures, the transformation at that scale, the object drawn with
  // pick index 0; the box of its pick pixels.
  PixelBox DrawnBox(Figra::VFigraType type, double scale, const std::vector<std::string>& keys) {
    ClearPictures();
    transformation.scale = scale;
    Draw(Build(type, keys));
    return PickBox(0);
  }
  // Draws as DrawnBox does; a loop that never ends would keep it here.
  void ExpectQuickDraw(Figra::VFigraType type, const std::vector<std::string>& keys) {
    const auto start = std::chrono::steady_clock::now();
    DrawnBox(type, 1.0, keys);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << (keys.empty() ? "" : keys.front());
  }
  // Index 0 within a pixel of (x, y).
  bool HitNear(int x, int y) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (PickAt(x + dx, y + dy) == 0) return true;
    return false;
  }
  // The colour within a pixel of (x, y) on the main picture.
  bool ColourNear(int x, int y, COLORREF colour) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (main.At(x + dx, y + dy) == colour) return true;
    return false;
  }
  // A 24-bit picture file in the fixture's folder; colour(x, y) with y from
  // the top. Returns its path.
  std::string WritePicture(const char* name, int width, int height,
                           const std::function<COLORREF(int, int)>& colour) const {
    return folder.Write(name, TestSupport::BmpBytes(width, height, colour));
  }
  // "NAME=value" with every digit of the value.
  static std::string Key(const char* name, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(name) + "=" + text;
  }

  static constexpr PixelBox kNothing = {kSize, kSize, -1, -1};
};

}  // namespace FigraTest
