// Legend symbols of the two-point, box, polyline, ellipse and rectangle
// kinds: each figure at the points the cell's size gives, its text point,
// the object's pen and fill, never a selection frame, and nothing for a
// TYPE that is not the kind's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra/FigraKinds.h"
#include "shapes_render_fixture.h"

namespace {

using namespace Figra;
using namespace FigraTest;


class ShapesLegendTest : public ShapesRenderTest {
 protected:
  // Draws the object's symbol into a cell of that size; the cell's pixels
  // stay in cell, the calls in legend.calls.
  void DrawCell(VFigraObject* object, int width, int height) {
    cell = std::make_unique<Dib>(width, height);
    legend = std::make_unique<RecordingFigraDC>(nullptr, 49);
    ASSERT_TRUE(legend->CreateCompatible(nullptr));
    ASSERT_NE(legend->SelectBitmap(cell->Get()), nullptr);
    const RECT all = {0, 0, width, height};
    legend->FillSolidRect(&all, kBackground);
    legend->Clear();
    object->DrawLegendSymbol(legend.get(), CRect(0, 0, width, height));
    legend->GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
  }
  // "Name(args)" of every drawing call.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const auto& call : legend->calls) {
      if (call.name.rfind("Draw", 0) == 0) calls.push_back(call.ToString());
    }
    return calls;
  }

  std::unique_ptr<Dib> cell;
  std::unique_ptr<RecordingFigraDC> legend;
};

TEST_F(ShapesLegendTest, EachKindsFigureInA40By20Cell) {
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
    std::vector<std::string> calls;
    // Pixels of the cell and their colour.
    std::vector<std::pair<POINT, COLORREF>> pixels;
  } cases[] = {
      // A rising line from a quarter in. Marked or not, the legend shows no
      // frame.
      {11, {"IsMarked=1"}, {"DrawLine(10,15,30,5)"},
       {{{10, 15}, kBlue}, {{20, 10}, kBlue}, {{30, 5}, kBlue}, {{0, 0}, kBackground}}},
      // The cube: front square's lower left corner at (8, 16), side 20,
      // back square moved by (10, -10); drawn by the preview renderer.
      {27, {}, {},
       {{{18, 16}, kBlue}, {{8, 10}, kBlue}, {{13, 11}, kBlue}, {{33, 11}, kBlue},
        {{38, 2}, kBlue}, {{20, 19}, kBackground}, {{23, 10}, kBackground}}},
      // The zig-zag of eight segments (the third has no length).
      {19, {},
       {"DrawLine(12,15,12,13)", "DrawLine(12,13,16,13)", "DrawLine(16,13,16,13)",
        "DrawLine(16,13,22,9)", "DrawLine(22,9,24,7)", "DrawLine(24,7,24,11)",
        "DrawLine(24,11,28,9)", "DrawLine(28,9,28,7)"},
       {{{12, 14}, kBlue}, {{14, 13}, kBlue}, {{24, 9}, kBlue}, {{20, 5}, kBackground}}},
      // Ellipse and rectangle at the centre, 0.9 w by 0.5 h, in their fill.
      {34, {"FillColor=65280"}, {"DrawEllipse(20,10,36,10)"},
       {{{20, 10}, kGreen}, {{2, 10}, kBlue}, {{1, 1}, kBackground}}},
      {36, {"FillColor=65280"}, {"DrawRectangle(20,10,36,10,0)"},
       {{{4, 10}, kGreen}, {{2, 10}, kBlue}, {{2, 5}, kBlue}, {{1, 1}, kBackground}}},
      // The value text at each kind's text point, after the figure.
      {25, {"VALUE=3"}, {"DrawLine(10,15,30,5)", "DrawTextBox(10,15,0,\"3.0\")"}, {}},
      {14, {"VALUE=3"}, {"DrawTextBox(20,10,0,\"3.0\")"}, {}},
      {32, {"VALUE=3"},
       {"DrawLine(12,15,12,13)", "DrawLine(12,13,16,13)", "DrawLine(16,13,16,13)",
        "DrawLine(16,13,22,9)", "DrawLine(22,9,24,7)", "DrawLine(24,7,24,11)",
        "DrawLine(24,11,28,9)", "DrawLine(28,9,28,7)", "DrawTextBox(20,13,0,\"3.0\")"},
       {}},
      {35, {"VALUE=3"}, {"DrawEllipse(20,10,36,10)", "DrawTextBox(20,10,0,\"3.0\")"}, {}},
      {38, {"VALUE=3"}, {"DrawRectangle(20,10,36,10,0)", "DrawTextBox(20,10,0,\"3.0\")"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    DrawCell(Blue(c.type, c.keys), 40, 20);
    EXPECT_EQ(Calls(), c.calls);
    for (const auto& [point, colour] : c.pixels) {
      EXPECT_EQ(cell->At(point.x, point.y), colour) << "at " << point.x << "," << point.y;
    }
    EXPECT_EQ(cell->Count(kRed), 0) << "no selection frame";
    EXPECT_EQ(legend->Count("SetFont"), 1u) << "the object's font, not highlighted";
  }
}

TEST_F(ShapesLegendTest, AnOddCellTakesTheLargerHalves) {
  DrawCell(Blue(33, {}), 21, 13);
  EXPECT_EQ(Calls(), std::vector<std::string>{"DrawEllipse(11,7,18,6)"});
  DrawCell(Blue(37, {}), 21, 13);
  EXPECT_EQ(Calls(), std::vector<std::string>{"DrawRectangle(11,7,18,6,0)"});
}

TEST_F(ShapesLegendTest, ATypeThatIsNotTheKindsDrawsAnEmptyCell) {
  std::vector<std::unique_ptr<VFigraObject>> others;
  others.emplace_back(new VFigraObject3D2Points(control, &controller, 40, 1, "k"));
  others.emplace_back(new VFigraObject3DWHD(control, &controller, 40, 1, "k"));
  others.emplace_back(new VFigraObject3DPolyline(control, &controller, 40, 1, "k"));
  others.emplace_back(new VFigraObjectEllipse(control, &controller, 40, 1, "k"));
  others.emplace_back(new VFigraObjectRectangle(control, &controller, 40, 1, "k"));
  for (const auto& object : others) {
    DrawCell(object.get(), 40, 20);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(cell->Count(kBackground), 40 * 20);
    object->DrawLegendSymbol(nullptr, CRect(0, 0, 40, 20));  // no context: nothing
  }
}

}  // namespace
