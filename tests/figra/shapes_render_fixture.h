// What the tests of the two-point, box, ellipse, rectangle and polyline
// kinds add to the render fixture: both pictures kept to compare two
// drawings pixel for pixel, probes of the pick picture in a table, and the
// world points the transformation was asked about.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <string>
#include <vector>

#include "figra_render_fixture.h"

namespace FigraTest {

// The pen colours the tests draw in, and the selection pen's.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Every pixel of the main and the pick picture.
struct Pictures {
  std::vector<COLORREF> main;
  std::vector<COLORREF> pick;
  bool operator==(const Pictures& other) const { return main == other.main && pick == other.pick; }
};

// A pixel that must show the object in the pick picture, or must not.
struct Probe {
  int x;
  int y;
  bool hit;
};

class ShapesRenderTest : public FigraRenderTest {
 protected:
  // An object of that TYPE from INI lines, connected, in blue (so that the
  // red selection frame stands out).
  template <class Kind = Figra::VFigraObject>
  Kind* Blue(Figra::VFigraType type, std::vector<std::string> keys) {
    keys.insert(keys.begin(), "COLOR=16711680");
    return Object<Kind>(type, keys);
  }
  Pictures Snapshot() const {
    Pictures pictures;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        pictures.main.push_back(main.At(x, y));
        pictures.pick.push_back(pick.At(x, y));
      }
    }
    return pictures;
  }
  // The pictures of one Draw into cleared pictures.
  Pictures Drawn(Figra::VFigraObject* object) {
    ClearPictures();
    Draw(object);
    return Snapshot();
  }
  // Pick index 0 where hit, none elsewhere.
  void ExpectProbes(const std::vector<Probe>& probes) const {
    for (const Probe& p : probes) {
      EXPECT_EQ(PickAt(p.x, p.y), p.hit ? 0 : -1) << "at " << p.x << "," << p.y;
    }
  }
  // The world points handed to the transformation, as "x,y,z" texts.
  std::vector<std::string> AskedWorldPoints() const {
    std::vector<std::string> points;
    for (const auto& q : transformation.transforms) {
      points.push_back(Text(q.world.GetX()) + "," + Text(q.world.GetY()) + "," +
                       Text(q.world.GetZ()));
    }
    return points;
  }
  static std::string Text(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }
  // A numeric property of the object by its own entry, set as a constant.
  static void SetOwn(Figra::VFigraObject* object, int entry, double value) {
    ASSERT_TRUE(object->SetPropertyDouble(object->GetFirstOwnIndex() + entry, value, 1.0, 0.0));
  }
  static void SetStandard(Figra::VFigraObject* object, Figra::VFigraObject::StandardParameter which,
                          double value) {
    ASSERT_TRUE(object->SetPropertyDouble(Figra::VFigraObject::PropertyOf(which), value, 1.0, 0.0));
  }
  // The pixels of the main picture in that colour.
  int MainCount(COLORREF colour) const { return main.Count(colour); }
};

}  // namespace FigraTest
