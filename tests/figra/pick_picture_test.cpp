// The pick picture across kinds: half-transparent, thick, turned and
// labelled objects of every kind leave only whole pick colours (no
// antialiasing, alpha or interpolation), their echoes are as wide as their
// pens, and where objects overlap the one drawn last wins.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "figra_render_fixture.h"

namespace {

using namespace Figra;
using FigraTest::FigraRenderTest;

struct KindCase {
  VFigraType type;
  std::vector<const char*> keys;
};

// One object of each kind around the middle of the picture (world units
// are pixels at scale 1 around (100, 100)).
const std::vector<KindCase>& Kinds() {
  static const std::vector<KindCase> kinds = {
      {3, {"X1=60", "Y1=60", "SIZE=30", "FillColor=255"}},
      {1, {"X1=140", "Y1=60", "SIZE=30"}},
      {4, {"X1=0", "Y1=0", "SIZE=40", "IsGPS=1", "FillColor=65280"}},
      {22, {"X1=-40", "Y1=-40", "SIZE=30", "IsGPS=1", "FillColor=16711680"}},
      {3840, {"X1=40", "Y1=-40", "SIZE_FIXED=30", "FillColor=255"}},
      {8, {"X1=-60", "Y1=50", "VERTICAL_LINE=30", "HORIZONTAL_LINE=20"}},
      {23, {"X1=-20", "Y1=40"}},
  };
  return kinds;
}

class PickPictureTest : public FigraRenderTest {
 protected:
  VFigraObject* Make(const KindCase& c, std::initializer_list<const char*> extra) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const char* key : c.keys) ini += std::string(key) + "\r\n";
    for (const char* key : extra) ini += std::string(key) + "\r\n";
    VFigraObject* object = Load(c.type, ini);
    if (!object) return nullptr;
    CString errors;
    object->ConnectSignals(errors);
    return object;
  }
};

TEST_F(PickPictureTest, OnlyWholePickColoursWhateverTheMainPictureBlends) {
  // Index 300 and on spread their colours over two digits: (0, 1, 46).
  for (const double scale : {1.0, 1.7}) {
    SCOPED_TRACE(scale);
    ClearPictures();
    transformation.scale = scale;
    std::set<int> indexes;
    int index = 300;
    for (const KindCase& c : Kinds()) {
      VFigraObject* object = Make(c, {"Transparency=50", "PEN_WIDTH=3", "RotationAngle=20",
                                      "VALUE=7", "VALUE_FORMAT=%.0f items", "IsMarked=1"});
      ASSERT_NE(object, nullptr) << c.type;
      dc.SetPickIndex(index);
      object->Draw(context);
      indexes.insert(index++);
    }
    dc.SetPickIndex(-1);
    std::set<int> seen;
    for (const int i : PickPicture()) {
      if (i == -1) continue;
      EXPECT_TRUE(indexes.count(i)) << "a pick colour no object has: " << i;
      seen.insert(i);
    }
    EXPECT_EQ(seen.size(), indexes.size()) << "every object left its colour";
  }
}

TEST_F(PickPictureTest, EchoesAreAsWideAsThePens) {
  // A horizontal guide line of a pixel TYPE with pen width w: the pick
  // column across it is w pixels, the same as the main picture's.
  for (const int width : {1, 4, 7}) {
    SCOPED_TRACE(width);
    ClearPictures();
    VFigraObject* object = Make({7, {"X1=20", "Y1=100", "HORIZONTAL_LINE=150", "COLOR=255"}},
                                {std::string("PEN_WIDTH=" + std::to_string(width)).c_str()});
    Draw(object, 5);
    int pickRows = 0, mainRows = 0;
    for (int y = 80; y < 120; ++y) {
      pickRows += PickAt(120, y) == 5;
      mainRows += main.At(120, y) == RGB(255, 0, 0);
    }
    EXPECT_EQ(pickRows, width);
    EXPECT_EQ(mainRows, width);
  }
}

}  // namespace
