// The render fixture of the arc, curve, polynomial, bitmap and park-control
// tests: objects made from INI keys built at run time, drawn at a scale
// with their values connected, and hit tests that allow for line ends a
// pixel apart.
#pragma once

#include <string>
#include <vector>

#include "figra_render_fixture.h"

namespace FigraTest {

class SampledDrawTest : public FigraRenderTest {
 protected:
  // An object of that TYPE from the keys, its constants connected.
  template <class Kind = Figra::VFigraObject>
  Kind* Build(Figra::VFigraType type, const std::vector<std::string>& keys) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const std::string& key : keys) ini += key + "\r\n";
    Kind* object = Load<Kind>(type, ini);
    if (!object) return nullptr;
    CString errors;
    object->ConnectSignals(errors);
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    return object;
  }
  // Clean pictures, the transformation at that scale, the object drawn with
  // pick index 0; the box of its pick pixels.
  PixelBox DrawnBox(Figra::VFigraType type, double scale, const std::vector<std::string>& keys) {
    ClearPictures();
    transformation.scale = scale;
    Draw(Build(type, keys));
    return PickBox(0);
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
  static std::string Key(const char* name, double value) {
    return std::string(name) + "=" + std::to_string(value);
  }

  static constexpr PixelBox kNothing = {kSize, kSize, -1, -1};
};

}  // namespace FigraTest
