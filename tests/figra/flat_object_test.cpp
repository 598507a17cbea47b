// The flat kind's Draw: what each TYPE draws in which pass and size, pixel
// and world positions at two scales and turned, clipped at the view's edge,
// found by a click and missed one pixel beside; its guide lines, labels,
// marking, inversion, the text gate and bad values; and its legend symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "figra_render_fixture.h"

namespace {

using namespace Figra;
using FigraTest::FigraRenderTest;
using FigraTest::NearBox;
using FigraTest::PixelBox;
using FigraTest::RecordedCall;

// Selection frames show up in this colour, so ColourBox(kRed) measures the frame's extent. It
// equals COLOR=255 as well, so a test that sets that pen must tell pen and frame apart by the
// recorded selected flag.
constexpr COLORREF kRed = RGB(255, 0, 0);

// Besides building objects, the helpers overwrite single values after loading. FlatLegendTest
// derives from this class and inherits them.
class FlatObjectTest : public FigraRenderTest {
 protected:
  VFigraObjectFlat* Flat(VFigraType type, std::initializer_list<const char*> keys) {
    return Object<VFigraObjectFlat>(type, keys);
  }
  // The entry counts from GetFirstOwnIndex, so entry 0 is the first of the kind's own properties
  // whatever precedes them. Setting a double directly also lets a test pass NaN or infinity
  // without writing it as text.
  void SetOwn(VFigraObject* object, int entry, double value) {
    object->SetPropertyDouble(object->GetFirstOwnIndex() + entry, value, 1, 0);
  }
  // Properties named in StandardParameter, such as X1 and the rotation, are reached through
  // PropertyOf. They need no offset from GetFirstOwnIndex, so SetOwn is the wrong helper for them.
  void SetStandard(VFigraObject* object, VFigraObject::StandardParameter which, double value) {
    object->SetPropertyDouble(VFigraObject::PropertyOf(which), value, 1, 0);
  }
};

TEST_F(FlatObjectTest, EachTypeDrawsItsShapeThenItsGuideLinesAndLabel) {
  // Both fractions lie above one half, so truncation, giving (10,20), can be told from rounding,
  // which would give (11,21). The 3D calls must still carry 10.9 and 20.7.
  const char* const common[] = {"X1=10.9", "Y1=20.7", "SIZE=10", "VERTICAL_LINE=5", "VALUE=1"};
  const struct {
    VFigraType type;
    // In the 3D mark strings the arguments after x, y, z are the size, the fixed-size flag and the
    // GPS flag; the square adds a frame-only flag. "10,1,0" is thus size 10, fixed, not GPS.
    std::vector<std::string> calls;
  } cases[] = {
      {1, {"DrawCross(10,20,10)", "DrawVerticalLine(10,20,5)", "DrawTextBox(10,20,0,\"1.0\")"}},
      {3, {"DrawSquare(10,20,10,0)", "DrawVerticalLine(10,20,5)", "DrawTextBox(10,20,0,\"1.0\")"}},
      {5, {"DrawTriangle(10,20,10)", "DrawVerticalLine(10,20,5)", "DrawTextBox(10,20,0,\"1.0\")"}},
      {2,
       {"DrawCross3D(10.9,20.7,0,10,1,0)", "DrawVerticalLine3D(10.9,20.7,0,5)",
        "DrawTextBox3D(10.9,20.7,0,0,0,0,\"1.0\")"}},
      {21,
       {"DrawSquare3D(10.9,20.7,0,10,1,0,0)", "DrawVerticalLine3D(10.9,20.7,0,5)",
        "DrawTextBox3D(10.9,20.7,0,0,0,0,\"1.0\")"}},
      {22,
       {"DrawTriangle3D(10.9,20.7,0,10,1,0)", "DrawVerticalLine3D(10.9,20.7,0,5)",
        "DrawTextBox3D(10.9,20.7,0,0,0,0,\"1.0\")"}},
      {7, {"DrawVerticalLine(10,20,5)", "DrawTextBox(10,20,0,\"1.0\")"}},
      {8, {"DrawVerticalLine3D(10.9,20.7,0,5)", "DrawTextBox3D(10.9,20.7,0,0,0,0,\"1.0\")"}},
      {23, {"DrawTextBox3D(10.9,20.7,0,0,0,0,\"1.0\")"}},
      {3840, {"DrawPentagon3D(10.9,20.7,0,10,1)"}},
  };
  // Nothing clears the call log between these cases, so the exact comparison relies on Draw
  // starting each object with a fresh one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    VFigraObject* object = Flat(c.type, {common[0], common[1], common[2], common[3], common[4],
                                         "SIZE_FIXED=10"});
    // Only the types expected to use the integer pixel renderers have this entry reset after
    // loading; the others keep the loaded value.
    if (c.type == 1 || c.type == 3 || c.type == 5 || c.type == 7) SetOwn(object, 1, 0);
    Draw(object);
    std::vector<std::string> calls;
    // rfind with start position 0 can match only at the front, so this is a prefix test. It drops
    // calls such as SetFont and keeps the order, which the vector comparison checks too: shape,
    // then guide line, then label.
    for (const RecordedCall& call : dc.calls) {
      if (call.name.rfind("Draw", 0) == 0 && call.name != "DrawSelectionFrame") {
        calls.push_back(call.ToString());
      }
    }
    EXPECT_EQ(calls, c.calls);
  }
}

// Rather than fixed coordinates, this compares the whole pick picture of two types given identical
// keys, so a difference in any picked pixel fails.
TEST_F(FlatObjectTest, TypePairsDrawTheSamePixels) {
  const struct {
    VFigraType a, b;
  } pairs[] = {{2, 20}, {4, 21}, {6, 22}};
  for (const double scale : {1.0, 2.0}) {
    for (const auto& p : pairs) {
      SCOPED_TRACE(std::to_string(p.a) + " scale " + std::to_string(scale));
      transformation.scale = scale;
      std::vector<int> pictures[2];
      for (int k = 0; k < 2; ++k) {
        ClearPictures();
        VFigraObject* object = Flat(k ? p.b : p.a, {"X1=5", "Y1=5", "SIZE=20", "FillColor=255",
                                                    "RotationAngle=30", "VALUE=2",
                                                    "HORIZONTAL_LINE=12"});
        Draw(object);
        // The picture is kept as a copy in the array, because the next round clears the pictures
        // before drawing the partner.
        pictures[k] = PickPicture();
      }
      EXPECT_EQ(pictures[0], pictures[1]);
      // Two empty pictures would be equal as well. More than 100 pixels with pick index 0 prove
      // that something was drawn.
      EXPECT_GT(std::count(pictures[0].begin(), pictures[0].end(), 0), 100);
    }
  }
}

// X1=50.9 and Y1=40.9 truncate to the centre (50,40), and size 10 reaches 5 pixels each way. So
// x=56 is one beside the square and y=34 one above the triangle. The cross has diagonal arms:
// (50,42) lies between them and finds nothing.
TEST_F(FlatObjectTest, PixelMarksAreFoundAtTheirPixelAndNotBeside) {
  // Filled: the inside picks; unfilled: only the outline.
  const struct {
    VFigraType type;
    const char* fill;
    int x, y;
    // The pick index read at the pixel: 0 is the object drawn, -1 means that no object covers it.
    int found;
  } cases[] = {
      {3, "FillColor=255", 50, 40, 0}, {3, "FillColor=255", 56, 40, -1},
      {3, "FillColor=-1", 50, 40, -1}, {3, "FillColor=-1", 45, 40, 0},
      {5, "FillColor=255", 50, 43, 0}, {5, "FillColor=255", 50, 34, -1},
      {1, "FillColor=-1", 50, 40, 0},  {1, "FillColor=-1", 50, 42, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.fill + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    ClearPictures();
    // Rotation does not touch pixel TYPEs.
    VFigraObject* object = Flat(c.type, {"X1=50.9", "Y1=40.9", "SIZE=10", c.fill,
                                         "RotationAngle=45"});
    Draw(object);
    EXPECT_EQ(PickAt(c.x, c.y), c.found);
    // Right and bottom are exclusive: 50 + 5 = 55 is the last covered column, hence 56. A square
    // turned by 45 degrees would reach about 7 pixels from the centre instead of 5.
    EXPECT_TRUE(NearBox(PickBox(0), {45, 35, 56, 46}));
  }
}

TEST_F(FlatObjectTest, SizesOfWorldMarksInFixedAndPlainContexts) {
  // SIZE 4 and SIZE_FIXED 12: 12 pixels in a fixed-size context, 12 world
  // units in another; with SIZE_FIXED 0 four world units in both.
  const struct {
    const char* fixedSize;
    bool contextFixed;
    double scale;
    // In pixels. The two plain 12-unit rows give 12 * 1 = 12 and 12 * 3 = 36. With SIZE_FIXED=0
    // the widths are 4 * 3 = 12 and 4 * 5 = 20, so that 12 comes from the scale and not from a
    // fixed size.
    int width;
  } cases[] = {
      {"SIZE_FIXED=12", true, 1, 12}, {"SIZE_FIXED=12", true, 3, 12},
      {"SIZE_FIXED=12", false, 1, 12}, {"SIZE_FIXED=12", false, 3, 36},
      {"SIZE_FIXED=0", true, 3, 12},   {"SIZE_FIXED=0", false, 5, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixedSize) + (c.contextFixed ? " fixed" : "") + " scale " +
                 std::to_string(c.scale));
    ClearPictures();
    transformation.scale = c.scale;
    // Scale and flag have to be in place before Draw, which reads them while it renders.
    context.fixedSizes = {c.contextFixed};
    VFigraObject* object = Flat(4, {"SIZE=4", c.fixedSize, "FillColor=255", "IsGPS=1"});
    Draw(object);
    // The box counts both edge columns, so a mark 12 wide covers about 13; the tolerance of 1
    // absorbs rounding at the edges.
    EXPECT_NEAR(PickBox(0).Width(), c.width + 1, 1) << PickBox(0);
  }
}

TEST_F(FlatObjectTest, WorldMarksTurnAboutTheirPositionAndClipAtTheViewsEdge) {
  // A world triangle of size 40 at (50, 0) turned by 180: the apex points
  // down; the context's rotation is reset afterwards.
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    ClearPictures();
    transformation.scale = scale;
    // A world x lands at originX + x * scale. At scale 2 the origin becomes 0 and 50 * 2 = 100, so
    // the mark's centre stays put while its size doubles.
    transformation.originX = 100.0 - 50.0 * scale;  // the position at pixel (100, 100)
    VFigraObject* object =
        Flat(6, {"X1=50", "SIZE=40", "FillColor=255", "IsGPS=1", "RotationAngle=180"});
    Draw(object);
    // Half the mark's side in pixels: 20 at scale 1, 40 at scale 2. The probes below stay 3 pixels
    // inside the box to keep clear of edge rounding.
    const int h = static_cast<int>(20 * scale);
    EXPECT_EQ(PickAt(100, 100 + h - 3), 0) << "apex below";
    // The lower left corner of the box is empty when the apex points down, while the upper left
    // one belongs to the base. An unturned triangle would give the opposite results.
    EXPECT_EQ(PickAt(100 - h + 3, 100 + h - 3), -1);
    EXPECT_EQ(PickAt(100 - h + 3, 100 - h + 3), 0);
    EXPECT_EQ(transformation.rotations, (std::vector<double>{180.0, 0.0}));
    // ASSERT rather than EXPECT, because the next lines index both entries and would read past the
    // end of a shorter vector.
    ASSERT_EQ(transformation.origins.size(), 2u);
    EXPECT_DOUBLE_EQ(transformation.origins[0].GetX(), 50.0);
    EXPECT_DOUBLE_EQ(transformation.origins[1].GetX(), 0.0);
  }

  // Half beyond the picture's right edge: drawn up to it.
  ClearPictures();
  transformation.scale = 1.0;
  // The centre falls at 100 + 95 = 195 and the mark spans 180 to 210. Column 199 is the last one
  // of the picture, and 178 lies just left of the mark.
  transformation.originX = 100.0;
  VFigraObject* edge = Flat(4, {"X1=95", "SIZE=30", "FillColor=255", "IsGPS=1"});
  // Index 9 instead of the default 0 shows that the index given to Draw reaches the pick picture.
  Draw(edge, 9);
  EXPECT_EQ(PickAt(199, 100), 9);
  EXPECT_EQ(PickBox(9).right, kSize);
  EXPECT_EQ(PickAt(178, 100), -1);
}

TEST_F(FlatObjectTest, GuideLinesBySeparateOrSlopedInterpretation) {
  const struct {
    // In these cases 1 and 3 join both lengths into one sloped line, while 0 and 2 draw separate
    // lines and leave out one of length 0. Each length is multiplied by its calculation factor: 20
    // * 1.5 = 30 and -4 * 2 = -8, so the sign survives.
    const char* interpretation;
    const char* horizontal;
    std::vector<std::string> calls;
  } cases[] = {
      {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=0", "HORIZONTAL_LINE=0",
       {"DrawVerticalLine(50,50,30)"}},
      {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=1", "HORIZONTAL_LINE=0",
       {"DrawSlopedLine(50,50,0,30)"}},
      {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=2", "HORIZONTAL_LINE=0",
       {"DrawVerticalLine(50,50,30)"}},
      {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=0", "HORIZONTAL_LINE=-4",
       {"DrawVerticalLine(50,50,30)", "DrawHorizontalLine(50,50,-8)"}},
      {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=3", "HORIZONTAL_LINE=-4",
       {"DrawSlopedLine(50,50,-8,30)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.interpretation) + " " + c.horizontal);
    ClearPictures();
    VFigraObject* object =
        Flat(7, {"X1=50", "Y1=50", c.interpretation, "VERTICAL_LINE=20",
                 "VERTICAL_LINE_CALCULATION=1.5", c.horizontal, "HORIZONTAL_LINE_CALCULATION=2"});
    Draw(object);
    std::vector<std::string> lines;
    for (const RecordedCall& call : dc.calls) {
      // "Line" stands in the middle of the names, so the whole name is searched. Text box and font
      // calls do not contain it.
      if (call.name.find("Line") != std::string::npos) lines.push_back(call.ToString());
    }
    EXPECT_EQ(lines, c.calls);
  }
  // Sloped with both lengths 0 is still drawn; TYPE 3840 draws none at all.
  ClearPictures();
  Draw(Flat(7, {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=1"}));
  EXPECT_EQ(dc.Count("DrawSlopedLine"), 1u);
  ClearPictures();
  // Both lengths and a value are set, so the single pentagon call shows that this type ignores
  // guide lines and label alike.
  Draw(Flat(3840, {"VERTICAL_LINE=20", "HORIZONTAL_LINE=10", "VALUE=3"}));
  EXPECT_EQ(dc.DrawNames(), (std::vector<std::string>{"DrawPentagon3D"}));
}

TEST_F(FlatObjectTest, TheMarkCarriesTheFrameItsGuideLinesNeverDo) {
  VFigraObject* object =
      Flat(1, {"X1=60", "Y1=60", "SIZE=10", "IsMarked=1", "VERTICAL_LINE=40", "VALUE=1"});
  Draw(object);
  const auto cross = dc.Of("DrawCross");
  const auto line = dc.Of("DrawVerticalLine");
  const auto label = dc.Of("DrawTextBox");
  ASSERT_EQ(cross.size(), 1u);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(label.size(), 1u);
  EXPECT_TRUE(cross[0].selected);
  EXPECT_FALSE(line[0].selected);
  EXPECT_FALSE(label[0].selected);
  // Red only around the mark: at least size + 8 = 18 wide, not up the line.
  const PixelBox frame = ColourBox(kRed);
  EXPECT_TRUE(NearBox(frame, {51, 51, 70, 70}, 2)) << frame;

  // The guide-line and text TYPEs show it around their text box.
  for (const VFigraType type : {7, 8, 23}) {
    SCOPED_TRACE(type);
    ClearPictures();
    Draw(Flat(type, {"X1=60", "Y1=60", "IsMarked=1", "VERTICAL_LINE=40", "VALUE=1"}));
    const auto text = dc.Of(type == 7 ? "DrawTextBox" : "DrawTextBox3D");
    ASSERT_EQ(text.size(), 1u);
    EXPECT_TRUE(text[0].selected);
    // Exactly one: the text box draws it, and the guide line adds none.
    EXPECT_EQ(dc.Count("DrawSelectionFrameF"), 1u);
    for (const RecordedCall& call : dc.calls) {
      if (call.name.find("Line") != std::string::npos) {
        EXPECT_FALSE(call.selected);
      }
    }
  }
}

// No VALUE is given, so there is no text to show. The text types must still issue their box call,
// since that box is what a click finds and a marked object frames.
TEST_F(FlatObjectTest, EmptyTextsGiveLabelsOnlyToTheTextTypes) {
  const struct {
    VFigraType type;
    size_t texts;
  } cases[] = {{1, 0}, {4, 0}, {7, 1}, {8, 1}, {23, 1}, {3840, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Draw(Flat(c.type, {"X1=50", "Y1=50"}));
    // Adding both counters covers the pixel renderer of type 7 and the world renderer of types 8
    // and 23 with one expectation.
    EXPECT_EQ(dc.Count("DrawTextBox") + dc.Count("DrawTextBox3D"), c.texts);
  }
}

TEST_F(FlatObjectTest, TheTextTypeTurnsItselfAndNotTheContexts) {
  Draw(Flat(23, {"X1=20", "Y1=10", "VALUE=5", "RotationAngle=45"}));
  EXPECT_EQ(dc.DrawNames(), (std::vector<std::string>{"DrawRotatedText3D"}));
  EXPECT_EQ(dc.Of("DrawRotatedText3D")[0].ToString(), "DrawRotatedText3D(20,10,0,45,\"5.0\")");
  // The angle goes to DrawRotatedText3D as an argument. Were the context turned by 45 as well, the
  // rotation would be applied twice.
  EXPECT_EQ(transformation.rotations, (std::vector<double>{0.0})) << "only the reset";
  EXPECT_FALSE(PickBox(0).IsEmpty());

  ClearPictures();
  // Angle 0 takes the plain text box path instead of rotating by nothing.
  Draw(Flat(23, {"X1=20", "Y1=10", "VALUE=5", "RotationAngle=0"}));
  EXPECT_EQ(dc.DrawNames(), (std::vector<std::string>{"DrawTextBox3D"}));

  // Other TYPEs turn the contexts about their position.
  ClearPictures();
  Draw(Flat(2, {"X1=20", "Y1=10", "RotationAngle=45"}));
  EXPECT_EQ(transformation.rotations, (std::vector<double>{45.0, 0.0}));
}

TEST_F(FlatObjectTest, WhatTheTextGateLeavesOut) {
  // Every question is answered with "hide", so whatever still appears below was drawn without
  // obeying the gate. The answer stays in force for the whole test.
  controller.hides = [](LONG, double) { return true; };
  const struct {
    VFigraType type;
    std::vector<std::string> calls;
  } cases[] = {
      {2, {}},
      {3840, {}},
      {8, {"DrawVerticalLine3D", "DrawTextBox3D"}},
      {23, {"DrawTextBox3D"}},
      {1, {"DrawCross", "DrawVerticalLine", "DrawTextBox"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Draw(Flat(c.type, {"X1=50", "Y1=50", "SIZE=10", "VERTICAL_LINE=10", "VALUE=1"}));
    EXPECT_EQ(dc.DrawNames(), c.calls);
  }
  // TYPE 8's sloped line asks and is left out; its text box is not.
  Draw(Flat(8, {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=1", "VERTICAL_LINE=10", "Y1=7"}));
  EXPECT_EQ(dc.DrawNames(), (std::vector<std::string>{"DrawTextBox3D"}));
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
  // asked.
  ASSERT_FALSE(controller.textQuestions.empty());
  EXPECT_EQ(controller.textQuestions.back().viewMask, 0xFFFF);
  // Y1=7 differs from the 50 used in the table, so this question can only stem from the last
  // object.
  EXPECT_DOUBLE_EQ(controller.textQuestions.back().worldY, 7.0);
}

TEST_F(FlatObjectTest, InvertedColoursFillButNoFillStaysEmpty) {
  // Green fill inverted to magenta; the pen red (255) to cyan.
  context.invertColours = true;
  Draw(Flat(3, {"X1=50", "Y1=50", "SIZE=20", "COLOR=255", "FillColor=65280"}));
  EXPECT_EQ(main.At(50, 50), RGB(255, 0, 255));
  const auto square = dc.Of("DrawSquare");
  ASSERT_EQ(square.size(), 1u);
  EXPECT_EQ(square[0].penColour, RGB(0, 255, 255));

  ClearPictures();
  Draw(Flat(3, {"X1=50", "Y1=50", "SIZE=20", "COLOR=255"}));
  EXPECT_EQ(main.At(50, 50), kBackground);
  EXPECT_EQ(PickAt(50, 50), -1);
  // The left edge at 50 - 10 = 40 is still found, so the empty centre means unfilled and not
  // undrawn.
  EXPECT_EQ(PickAt(40, 50), 0);
}

TEST_F(FlatObjectTest, BadValuesDrawNothingWrongAndTheSceneGoesOn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    VFigraType type;
    int entry;  // own entry, or -1 for X1, -2 for RotationAngle
    double value;
  } cases[] = {
      {1, VFigraObjectFlat::kSize, nan},      {3, VFigraObjectFlat::kSize, inf},
      {4, VFigraObjectFlat::kSizeFixed, nan}, {2, VFigraObjectFlat::kSize, 1e300},
      {1, -1, nan},                           {2, -1, inf},
      {21, -1, 1e200},                        {4, -2, nan},
      {7, VFigraObjectFlat::kVerticalLine, nan},
      {8, VFigraObjectFlat::kHorizontalLineCalculation, inf},
      {3840, VFigraObjectFlat::kSize, -1e30},
      {23, -2, inf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " entry " + std::to_string(c.entry));
    ClearPictures();
    // The object is loaded with valid values and then gets exactly one bad one, so a failure
    // points to that entry. The negative codes cannot clash with own entries, which start at 0.
    VFigraObject* bad = Flat(c.type, {"X1=20", "Y1=30", "SIZE=10", "SIZE_FIXED=0",
                                      "VERTICAL_LINE=10", "HORIZONTAL_LINE=10", "VALUE=1"});
    if (c.entry >= 0) SetOwn(bad, c.entry, c.value);
    if (c.entry == -1) SetStandard(bad, VFigraObject::kX1, c.value);
    if (c.entry == -2) SetStandard(bad, VFigraObject::kRotationAngle, c.value);
    VFigraObject* good = Flat(3, {"X1=150", "Y1=150", "SIZE=10", "FillColor=255"});
    Draw(bad, 1);
    dc.SetPickIndex(2);
    // Drawn directly and not through Draw, so it joins the same picture after the bad object. Its
    // index 2 tells the two apart.
    good->Draw(context);
    EXPECT_EQ(PickAt(150, 150), 2);
    // Nothing of the bad one covers the picture's corners.
    EXPECT_NE(PickAt(0, 199), 1);
    EXPECT_NE(PickAt(199, 0), 1);
  }
}

TEST_F(FlatObjectTest, TypesOutsideTheTableOnlyRunTheFrame) {
  // Built by hand on the stack with a type that no case draws. ConnectSignals, which loading
  // otherwise leads up to, is called here before the property is set and the object drawn.
  VFigraObjectFlat odd(control, &controller, 99, 1, "File.1/Object.9");
  CString errors;
  odd.ConnectSignals(errors);
  odd.SetPropertyDouble(VFigraObject::PropertyOf(VFigraObject::kRotationAngle), 30, 1, 0);
  odd.Draw(context);
  EXPECT_TRUE(dc.DrawNames().empty());
  EXPECT_EQ(dc.Count("SetFont"), 1u);
  // Even without a shape the rotation is set and reset, so an unknown type leaves no turned
  // context behind for the next object.
  EXPECT_EQ(transformation.rotations, (std::vector<double>{30.0, 0.0}));
}

// ---------------------------------------------------------------------------
// Legend symbol

class FlatLegendTest : public FlatObjectTest {
 protected:
  // DrawLegendSymbol is called directly, so the log is cleared here first. Unlike the scene test's
  // prefix filter, this one drops just two names, and any other unexpected call shows up in the
  // comparison.
  std::vector<std::string> Legend(VFigraObject* object, int w = 40, int h = 20) {
    dc.Clear();
    object->DrawLegendSymbol(&dc, CRect(0, 0, w, h));
    std::vector<std::string> calls;
    for (const RecordedCall& call : dc.calls) {
      if (call.name != "SetFont" && call.name != "DrawSelectionFrame") {
        calls.push_back(call.ToString());
      }
    }
    return calls;
  }
};

// In a 40 by 20 rectangle the centre is (20,10) and the mark measures 0.75 * 20 = 15. World types
// such as 20, 4 and 22 use the pixel renderers here. Type 23 gets a guide line, types 7 and 23
// keep an empty text box, and 3840 draws nothing.
TEST_F(FlatLegendTest, SymbolGuideLinesAndTextByType) {
  const struct {
    VFigraType type;
    std::vector<const char*> keys;
    std::vector<std::string> calls;
  } cases[] = {
      {1, {}, {"DrawCross(20,10,15)"}},
      {20, {"VALUE=2"}, {"DrawCross(20,10,15)", "DrawTextBox(20,10,0,\"2.0\")"}},
      {4, {"VERTICAL_LINE=4", "VERTICAL_LINE_CALCULATION=2"},
       {"DrawSquare(20,10,15,0)", "DrawVerticalLine(20,10,8)"}},
      {22, {"HORIZONTAL_VERTICAL_LINE_INTERPRETATION=1", "VERTICAL_LINE=4", "HORIZONTAL_LINE=3"},
       {"DrawTriangle(20,10,15)", "DrawSlopedLine(20,10,3,4)"}},
      {7, {}, {"DrawTextBox(20,10,0)"}},
      {23, {"HORIZONTAL_LINE=5"}, {"DrawHorizontalLine(20,10,5)", "DrawTextBox(20,10,0)"}},
      {3840, {"VALUE=1", "VERTICAL_LINE=3"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The number of keys varies by case, while Flat takes a braced list written at the call. So
    // the section is assembled as text and ConnectSignals is called by hand.
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const char* key : c.keys) ini += std::string(key) + "\r\n";
    VFigraObject* object = Load(c.type, ini);
    CString errors;
    object->ConnectSignals(errors);
    EXPECT_EQ(Legend(object), c.calls);
  }
}

TEST_F(FlatLegendTest, DrawsInTheObjectsPenAndFillWithoutFrame) {
  VFigraObject* object =
      Flat(3, {"COLOR=255", "FillColor=65280", "PEN_WIDTH=2", "IsMarked=1", "FontSize=12"});
  object->DrawLegendSymbol(&dc, CRect(0, 0, 41, 21));
  const auto square = dc.Of("DrawSquare");
  ASSERT_EQ(square.size(), 1u);
  // Odd sides show the rounding: 41 / 2 = 20.5 becomes 21 and 21 / 2 = 10.5 becomes 11, while the
  // size 0.75 * 21 = 15.75 keeps its fraction.
  EXPECT_EQ(square[0].ToString(), "DrawSquare(21,11,15.75,0)");
  EXPECT_FALSE(square[0].selected);
  EXPECT_EQ(square[0].penColour, RGB(255, 0, 0));
  EXPECT_DOUBLE_EQ(square[0].penWidth, 2.0);
  EXPECT_EQ(main.At(21, 11), RGB(0, 255, 0));
  // Red is the pen here and also the frame's colour, so this counts as proof of the outline only
  // together with the selected check above.
  EXPECT_EQ(main.Count(kRed) > 0, true);
  // At 96 dpi 12 points are 12 * 96 / 72 = 16 pixels.
  EXPECT_EQ(dc.Of("SetFont")[0].Arg(0), -16) << "12 points, not highlighted";
  // There is nothing to expect from a null context except that the call returns.
  object->DrawLegendSymbol(nullptr, CRect(0, 0, 41, 21));
}

TEST_F(FlatObjectTest, FontsThatDoNotExistOrHaveNoSensibleSizeDrawNoHarm) {
  const char* const fonts[][2] = {{"FontFamily=No Such Font Family", "FontSize=9"},
                                  {"FontFamily=MS Shell Dlg", "FontSize=1000000"},
                                  {"FontFamily=MS Shell Dlg", "FontSize=-40"},
                                  {"FontFamily=MS Shell Dlg", "FontSize=0"}};
  for (const auto& font : fonts) {
    SCOPED_TRACE(std::string(font[0]) + " " + font[1]);
    ClearPictures();
    VFigraObject* object = Flat(7, {"X1=20", "Y1=20", "VALUE=3", font[0], font[1]});
    VFigraObject* good = Flat(3, {"X1=150", "Y1=150", "SIZE=10", "FillColor=255"});
    Draw(object, 1);
    dc.SetPickIndex(2);
    // Drawn into the same picture without clearing, as proof that the odd font did not stop later
    // drawing.
    good->Draw(context);
    EXPECT_EQ(PickAt(150, 150), 2);
    // The good object has no text, so the one call belongs to the object with the odd font: its
    // box is still requested.
    EXPECT_EQ(dc.Count("DrawTextBox"), 1u);
  }
}

}  // namespace
