// The frame every kind's Draw shares: no drawing at all with a null context,
// the value update, fonts and pen of the highlighted and selected object,
// colour inversion, marking, the view-mask test, rotation set and always
// reset, labels and the text gate; the legend cell's common steps; and the
// guard that keeps far-away coordinates away from GDI+.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "figra/DrawFrame.h"
#include "figra_render_fixture.h"

namespace {

using namespace Figra;
using FigraTest::FigraRenderTest;
using FigraTest::NearBox;
using FigraTest::PixelBox;
using FigraTest::RecordedCall;
using FigraTest::RecordingFigraDC;

// Fixture for frames over an object whose X1 is bound to a host signal. Since each value update
// has to ask the host, the number of recorded reads tells whether and how often a frame updated
// its object. Tests that don't care about updates use plain objects from the base fixture instead.
class DrawFrameTest : public FigraRenderTest {
 protected:
  // A flat object whose X1 follows a host signal, so the value update shows
  // in the host's call log.
  VFigraObject* Bound(std::initializer_list<const char*> keys) {
    // The signal is registered before the object connects, so that the key X1=VIRTUAL:x resolves
    // and ConnectSignals leaves its error text empty.
    Signal("VIRTUAL:x", 20.0);
    std::string ini = "[FIGRA_OBJECT_1]\r\nX1=VIRTUAL:x\r\n";
    for (const char* key : keys) ini += std::string(key) + "\r\n";
    VFigraObject* object = Load(1, ini);
    CString errors;
    object->ConnectSignals(errors);
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and can't
    // be used in a function that returns a pointer.
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    // Drops whatever loading and connecting recorded, so that Reads() starts at zero and counts
    // only what the frames under test ask for.
    host->ClearCalls();
    return object;
  }
  size_t Reads() const { return host->CallCount("IHostSink::GetSignalValue"); }
};

TEST_F(DrawFrameTest, ANullContextInTheListStopsEverything) {
  // The angle is not zero on purpose: a frame that carried on would have to set a rotation, so the
  // empty lists below prove something.
  VFigraObject* object = Bound({"RotationAngle=30"});
  // The null comes second. The frame must therefore look through the whole list before it touches
  // the first context; checking each one just before its use would already have set a font on dc.
  context.dcs = {&dc, nullptr};
  context.viewMasks = {0xFFFF, 0xFFFF};
  {
    VDrawFrame frame(*object, context);
    EXPECT_FALSE(frame.IsReady());
    EXPECT_EQ(frame.GetCount(), 0);
  }
  // Checked after the block has destroyed the frame, so a reset made by its destructor would show
  // up here too.
  EXPECT_EQ(Reads(), 0u) << "no value update";
  EXPECT_TRUE(dc.calls.empty()) << "no font, no rotation, no reset";
  EXPECT_TRUE(transformation.rotations.empty());
}

TEST_F(DrawFrameTest, ValuesAreUpdatedOnceUnlessTheContextSaysTheyAre) {
  VFigraObject* object = Bound({});
  RecordingFigraDC second{&transformation, 49};
  ASSERT_TRUE(second.CreateCompatible(nullptr));
  context.dcs = {&dc, &second};
  context.viewMasks = {0xFFFF, 0xFFFF};
  // The object connected while the signal was 20, so reading 33 below shows that the frame itself
  // fetched the value.
  host->SetValue(host->SignalId("VIRTUAL:x"), 33.0);
  {
    VDrawFrame frame(*object, context);
    EXPECT_TRUE(frame.HasUpdatedValues());
    EXPECT_DOUBLE_EQ(frame.GetPosition().GetX(), 33.0);
  }
  EXPECT_EQ(Reads(), 1u) << "once per Draw, not per context";
  EXPECT_EQ(dc.Count("SetFont"), 1u);
  EXPECT_EQ(second.Count("SetFont"), 1u);

  host->ClearCalls();
  host->SetValue(host->SignalId("VIRTUAL:x"), 44.0);
  // The host now holds 44, but the context claims the values are current. The frame must keep the
  // 33 left in the object by the first frame, which is how the last check tells a skipped update
  // from one that was merely not counted.
  context.valuesUpdated = true;
  VDrawFrame frame(*object, context);
  EXPECT_FALSE(frame.HasUpdatedValues());
  EXPECT_EQ(Reads(), 0u);
  EXPECT_DOUBLE_EQ(frame.GetPosition().GetX(), 33.0);
}

TEST_F(DrawFrameTest, ViewMaskAgainstVisible) {
  // A context is drawn into when VISIBLE and its mask, combined bit by bit, give a value above
  // zero. For example 4 & 3 is 0 and not drawn, while 6 & 3 is 2 and drawn. The result is a signed
  // LONG, so 0x80000001 & 0x80000001 is negative and fails, though the same VISIBLE with mask 1
  // gives 1 and passes.
  const struct {
    const char* visible;
    LONG mask;
    bool drawn;
  } cases[] = {
      {"VISIBLE=3", 0xFFFF, true},
      {"VISIBLE=0", 0xFFFF, false},
      {"VISIBLE=4", 3, false},
      {"VISIBLE=6", 3, true},
      // The common bits include bit 31: negative, not drawn.
      {"VISIBLE=-2147483647", static_cast<LONG>(0x80000001u), false},
      {"VISIBLE=-2147483647", 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.visible) + " mask " + std::to_string(c.mask));
    VFigraObject* object = Bound({c.visible});
    context.viewMasks = {c.mask};
    {
      VDrawFrame frame(*object, context);
      EXPECT_EQ(frame.IsDrawnInto(0), c.drawn);
    }
    EXPECT_EQ(Reads(), 1u) << "values are updated whether drawn or not";
  }
}

TEST_F(DrawFrameTest, HighlightSelectionAndInversion) {
  // Selection and inversion each count as highlighting, which enlarges the font, but only
  // selection widens the pen, here from 3 to 5. Inversion flips the 24 colour bits: 0x0000FF
  // becomes 0xFFFF00, and the text colour 1056816, which is 0x102030, becomes 0xEFDFCF.
  const struct {
    bool selected;
    bool invert;
    LONG fontHeight;
    int penWidth;
    COLORREF colour;
    double fill;
  } cases[] = {
      // FontSize 8 at 96 dpi is 11 pixels, 10 points (highlighted) 13.
      {false, false, -11, 3, 0x0000FF, 0x00FF00},
      {true, false, -13, 5, 0x0000FF, 0x00FF00},
      {false, true, -13, 3, 0xFFFF00, 0xFF00FF},
      {true, true, -13, 5, 0xFFFF00, 0xFF00FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.selected) + std::to_string(c.invert));
    VFigraObject* object = Object(1, {"COLOR=255", "PEN_WIDTH=3", "TextColor=1056816"});
    context.selectedObject = c.selected ? object : nullptr;
    context.invertColours = c.invert;
    // The previous round's frame has been destroyed by now, so this also removes its reset calls,
    // and the count of one SetFont below belongs to this round alone.
    dc.Clear();
    VDrawFrameOptions options;
    options.fillColour = 0x00FF00;
    VDrawFrame frame(*object, context, options);
    EXPECT_EQ(frame.IsHighlighted(), c.selected || c.invert);
    ASSERT_EQ(dc.Count("SetFont"), 1u);
    EXPECT_EQ(dc.Of("SetFont")[0].Arg(0), c.fontHeight);
    EXPECT_EQ(frame.GetPenWidth(), c.penWidth);
    EXPECT_EQ(frame.GetColour(), c.colour);
    EXPECT_DOUBLE_EQ(frame.GetFillColour(), c.fill);
    EXPECT_EQ(frame.GetTextColour(), c.invert ? 0xEFDFCFu : 0x102030u);
    EXPECT_DOUBLE_EQ(frame.GetBaseData().GetPen().GetWidth(), c.penWidth);
  }

  // No fill stays no fill when inverted.
  VFigraObject* object = Object(1, {});
  // The value -1 means no fill and must be left out of the inversion. Flipping its bits like a
  // colour would turn an empty shape into a filled one.
  context.invertColours = true;
  VDrawFrame frame(*object, context);
  EXPECT_DOUBLE_EQ(frame.GetFillColour(), -1.0);
  EXPECT_FALSE(frame.GetBaseData().HasFill());
}

TEST_F(DrawFrameTest, TheBitmapKindInvertsWheneverHighlighted) {
  VFigraObject* object = Object(1, {"COLOR=255"});
  context.selectedObject = object;
  VDrawFrameOptions options;
  // The context asks for no inversion here; the object is only selected. The option alone turns
  // that highlight into an inversion, and the second frame, with the same object and context but
  // default options, stays uninverted.
  options.invertWhenHighlighted = true;
  VDrawFrame inverted(*object, context, options);
  EXPECT_TRUE(inverted.IsInverted());
  EXPECT_EQ(inverted.GetColour(), 0xFFFF00u);
  VDrawFrame plain(*object, context);
  EXPECT_FALSE(plain.IsInverted());
}

TEST_F(DrawFrameTest, DefaultLabelIsBlackOnTheObjectsColourAndTransparentOneInItsColour) {
  // No TextColor is given, so the text colour follows from transparency: black on an opaque
  // background, the object's own colour when transparent. COLOR=3368703 is 0x3366FF, and it is
  // reported as the background colour in both cases, even where the background isn't painted.
  const struct {
    const char* transparent;
    bool opaque;
    COLORREF text;
  } cases[] = {{"VALUE_TRANSPARENT=0", true, 0}, {"VALUE_TRANSPARENT=1", false, 0x3366FF}};
  for (const auto& c : cases) {
    VFigraObject* object = Object(1, {"COLOR=3368703", c.transparent});
    VDrawFrame frame(*object, context);
    EXPECT_EQ(frame.GetTextData().IsOpaque(), c.opaque);
    EXPECT_EQ(frame.GetTextColour(), c.text);
    EXPECT_EQ(frame.GetTextBackgroundColour(), 0x3366FFu);
    EXPECT_FALSE(frame.GetTextData().IsSelected());
  }
}

TEST_F(DrawFrameTest, OnlyKindsThatCanBeMarkedSelectTheirLineRecord) {
  // The line record is selected only if IsMarked is set and the kind supports marking. Type 14
  // carries the same key as type 1 and still comes out unmarked.
  const struct {
    VFigraType type;
    const char* marked;
    bool selected;
  } cases[] = {
      {1, "IsMarked=1", true},    // flat
      {11, "IsMarked=1", true},   // two points
      {14, "IsMarked=1", false},  // box: cannot be marked
      {1, "IsMarked=0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    VFigraObject* object = Object(c.type, {c.marked});
    VDrawFrame frame(*object, context);
    EXPECT_EQ(frame.IsMarked(), c.selected);
    EXPECT_EQ(frame.GetBaseData().IsSelected(), c.selected);
  }
}

TEST_F(DrawFrameTest, RotationIsSetAboutThePositionAndAlwaysReset) {
  RecordingFigraDC second{&transformation, 49};
  ASSERT_TRUE(second.CreateCompatible(nullptr));
  context.dcs = {&dc, &second};
  context.viewMasks = {0xFFFF, 0xFFFF};
  // The origin has to be set before the angle, since the turn is about the object's position. The
  // reset follows in each case, also where no rotation was set: an angle of 0, an angle that is
  // not a number, or a kind that opts out through the options.
  const struct {
    const char* angle;
    bool rotate;
    std::vector<std::string> calls;
  } cases[] = {
      {"RotationAngle=30", true,
       {"SetOrigin(5,6,7)", "SetRotation(30)", "SetOrigin(0,0,0)", "SetRotation(0)"}},
      {"RotationAngle=0", true, {"SetOrigin(0,0,0)", "SetRotation(0)"}},
      {"RotationAngle=30", false, {"SetOrigin(0,0,0)", "SetRotation(0)"}},
      {"RotationAngle=nan", true, {"SetOrigin(0,0,0)", "SetRotation(0)"}},
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.angle) + (c.rotate ? " rotate" : " no rotation"));
    VFigraObject* object = Object(1, {"X1=5", "Y1=6", "Z1=7", c.angle});
    if (std::string(c.angle) == "RotationAngle=nan") {
      // Written straight into the property, so that the case doesn't depend on how the text "nan"
      // is read from the ini section.
      object->SetPropertyDouble(VFigraObject::PropertyOf(VFigraObject::kRotationAngle), nan, 1, 0);
    }
    for (RecordingFigraDC* d : {&dc, &second}) d->Clear();
    {
      // The inner block ends the frame's life before the calls are compared, because the reset
      // comes from its destructor.
      VDrawFrameOptions options;
      options.rotate = c.rotate;
      VDrawFrame frame(*object, context, options);
    }
    for (RecordingFigraDC* d : {&dc, &second}) {
      std::vector<std::string> calls;
      for (const RecordedCall& call : d->calls) {
        // SetFont is left out because the frame also sets a font on each context, which has
        // nothing to do with the order of the rotation calls.
        if (call.name != "SetFont") calls.push_back(call.ToString());
      }
      EXPECT_EQ(calls, c.calls);
    }
  }
}

TEST_F(DrawFrameTest, LabelsDrawOnlyWithATextAtThePixelOrWorldPosition) {
  // Without a VALUE there is no text. Both label calls are still made, to show that they check for
  // this themselves and callers need not ask HasLabel() first.
  VFigraObject* silent = Object(1, {"X1=10.9", "Y1=-3.7"});
  {
    VDrawFrame frame(*silent, context);
    EXPECT_FALSE(frame.HasLabel());
    frame.DrawPixelLabel(0);
    frame.DrawWorldLabel(0);
    EXPECT_EQ(dc.Count("DrawTextBox") + dc.Count("DrawTextBox3D"), 0u);
  }

  // The coordinates tell truncation from the alternatives: 10.9 and -3.7 become 10 and -3, where
  // rounding would give 11 and -4 and rounding down would give -4 for y. The world label keeps the
  // fractions.
  VFigraObject* object = Object(1, {"X1=10.9", "Y1=-3.7", "VALUE=2.5", "VALUE_FORMAT=%.1f m"});
  dc.Clear();
  VDrawFrame frame(*object, context);
  frame.DrawPixelLabel(0);
  frame.DrawWorldLabel(0);
  const std::vector<RecordedCall> pixel = dc.Of("DrawTextBox");
  const std::vector<RecordedCall> world = dc.Of("DrawTextBox3D");
  ASSERT_EQ(pixel.size(), 1u);
  ASSERT_EQ(world.size(), 1u);
  EXPECT_EQ(pixel[0].ToString(), "DrawTextBox(10,-3,0,\"2.5 m\")") << "truncated, own font";
  EXPECT_EQ(world[0].ToString(), "DrawTextBox3D(10.9,-3.7,0,0,0,0,\"2.5 m\")");
}

TEST_F(DrawFrameTest, TheTextGateAsksTheControllerWithTheContextsMask) {
  VFigraObject* object = Object(1, {});
  RecordingFigraDC second{&transformation, 49};
  ASSERT_TRUE(second.CreateCompatible(nullptr));
  context.dcs = {&dc, &second};
  context.viewMasks = {1, 2};
  // Hides by mask alone, so the two contexts get different answers only if each question carries
  // the mask of its own index.
  controller.hides = [](LONG mask, double) { return mask == 2; };
  VDrawFrame frame(*object, context);
  EXPECT_FALSE(frame.IsHidden(0, 4.5));
  EXPECT_TRUE(frame.IsHidden(1, -1.0));
  ASSERT_EQ(controller.textQuestions.size(), 2u);
  EXPECT_EQ(controller.textQuestions[0].viewMask, 1);
  EXPECT_DOUBLE_EQ(controller.textQuestions[0].worldY, 4.5);
  EXPECT_EQ(controller.textQuestions[1].viewMask, 2);
}

TEST_F(DrawFrameTest, ShortListsInTheContextReadAsNotDrawnAndNotClipped) {
  VFigraObject* object = Object(1, {});
  // The list of contexts keeps its one entry while the parallel lists are emptied. The count
  // therefore stays 1, and each getter has to check its index against its own list and fall back
  // to false or 0.
  context.viewMasks.clear();
  context.fixedSizes.clear();
  context.clipFlags.clear();
  context.clipLimits.clear();
  VDrawFrame frame(*object, context);
  ASSERT_EQ(frame.GetCount(), 1);
  EXPECT_FALSE(frame.IsDrawnInto(0));
  EXPECT_FALSE(frame.IsFixedSize(0));
  EXPECT_FALSE(frame.GetClipFlag(0));
  EXPECT_DOUBLE_EQ(frame.GetClipLimit(0), 0.0);
}

// ---------------------------------------------------------------------------
// Legend cells

TEST_F(FigraRenderTest, LegendFrameBuildsTheRecordsAndTheCentre) {
  // Several values here sit on an edge: 50 percent of 255 is 127.5 and is cut to 127, and pen
  // style 9 falls back to solid. COLOR=65280 is RGB(0, 255, 0), which the transparent text then
  // takes as its colour.
  VFigraObject* object =
      Object(1, {"COLOR=65280", "PEN_WIDTH=4", "Pen_Style=9", "Transparency=50",
                 "VALUE_TEXTALIGNMENT=24", "VALUE_TRANSPARENT=1", "VALUE=1", "FontSize=10"});
  VLegendFrameOptions options;
  options.fillColour = 0x0000FF;
  VLegendFrame frame(*object, dc, CRect(0, 0, 21, 13), options);
  // Odd sizes round up: 21 / 2 = 10.5 gives 11 and 13 / 2 = 6.5 gives 7. The even 40 by 20 cell
  // further down gives exactly 20 and 10.
  EXPECT_EQ(frame.GetCentreX(), 11);
  EXPECT_EQ(frame.GetCentreY(), 7);
  ASSERT_EQ(dc.Count("SetFont"), 1u);
  EXPECT_EQ(dc.Of("SetFont")[0].Arg(0), -13) << "10 points, not highlighted";
  VDCBaseDrawData& line = frame.GetLineData();
  EXPECT_FALSE(line.IsSelected());
  EXPECT_DOUBLE_EQ(line.GetPen().GetWidth(), 4.0);
  EXPECT_EQ(line.GetPen().GetDashStyle(), Gdiplus::DashStyleSolid) << "a style above 4 is 0";
  EXPECT_EQ(line.GetAlpha(), 127);
  EXPECT_TRUE(line.HasFill());
  VDCTextDrawData& text = frame.GetTextData();
  EXPECT_FALSE(text.IsOpaque());
  EXPECT_TRUE(text.IsCentredVertically());

  frame.DrawText(3, 4);
  ASSERT_EQ(dc.Count("DrawTextBox"), 1u);
  EXPECT_EQ(dc.Of("DrawTextBox")[0].ToString(), "DrawTextBox(3,4,0,\"1.0\")");
  EXPECT_EQ(dc.Of("DrawTextBox")[0].textColour, RGB(0, 255, 0));

  VLegendFrameOptions park;
  // A pen width in the options replaces the object's PEN_WIDTH=4. With no fill colour in the
  // options the record has no fill.
  park.penWidth = 1;
  VLegendFrame outline(*object, dc, CRect(0, 0, 40, 20), park);
  EXPECT_DOUBLE_EQ(outline.GetLineData().GetPen().GetWidth(), 1.0);
  EXPECT_FALSE(outline.GetLineData().HasFill());
  EXPECT_EQ(outline.GetCentreX(), 20);
  EXPECT_EQ(outline.GetCentreY(), 10);

  VFigraObject* silent = Object(1, {});
  dc.Clear();
  VLegendFrame empty(*silent, dc, CRect(0, 0, 40, 20));
  empty.DrawText(1, 1);
  EXPECT_EQ(dc.Count("DrawTextBox"), 0u);
}

// ---------------------------------------------------------------------------
// The guard square

TEST(FigraDCGuard, SegmentsAreCutToTheSquare) {
  const double L = VFigraDC::kGuardLimit;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A horizontal segment keeps its y when its far end is cut back to L, and the long diagonal is
  // cut at two corners of the square. Segments wholly outside are refused, as is one with a NaN,
  // for which ordinary range comparisons are all false. The zeros in refused rows are never
  // compared.
  const struct {
    double x1, y1, x2, y2;
    bool kept;
    double cx1, cy1, cx2, cy2;
  } cases[] = {
      {10, 20, 30, 40, true, 10, 20, 30, 40},
      {10, 20, 2e9, 20, true, 10, 20, L, 20},
      {-3e9, -3e9, 3e9, 3e9, true, -L, -L, L, L},
      {2e9, 0, 3e9, 10, false, 0, 0, 0, 0},
      {0, 2e9, 10, 2e9, false, 0, 0, 0, 0},
      {nan, 0, 10, 10, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + " " + std::to_string(c.x2));
    Gdiplus::PointF a(static_cast<float>(c.x1), static_cast<float>(c.y1));
    Gdiplus::PointF b(static_cast<float>(c.x2), static_cast<float>(c.y2));
    // The two points are changed in place, and the result says whether anything is left to draw.
    ASSERT_EQ(VFigraDC::ClipToGuard(a, b), c.kept);
    if (!c.kept) continue;
    EXPECT_NEAR(a.X, c.cx1, 0.5);
    EXPECT_NEAR(a.Y, c.cy1, 0.5);
    EXPECT_NEAR(b.X, c.cx2, 0.5);
    EXPECT_NEAR(b.Y, c.cy2, 0.5);
  }

  // Cutting can add corners. The tip at 4e9 lies beyond the square, so the side x = L replaces it
  // with two points and the triangle becomes a four-sided figure; hence at least 3 points rather
  // than exactly 3.
  const Gdiplus::PointF triangle[3] = {{0, 0}, {4e9f, 0}, {0, 100}};
  const std::vector<Gdiplus::PointF> cut = VFigraDC::ClipToGuard(triangle, 3);
  ASSERT_GE(cut.size(), 3u);
  for (const auto& p : cut) EXPECT_TRUE(VFigraDC::IsInsideGuard(p.X, p.Y)) << p.X << "," << p.Y;
  const Gdiplus::PointF distant[3] = {{5e9f, 5e9f}, {6e9f, 5e9f}, {5e9f, 6e9f}};
  EXPECT_TRUE(VFigraDC::ClipToGuard(distant, 3).empty());
}

TEST_F(FigraRenderTest, FarAwayShapesDrawTheirVisiblePartAndReturn) {
  Figra::VDCBaseDrawData data(false, 0, RGB(0, 0, 255), 1, 0, static_cast<double>(RGB(0, 0, 255)));
  dc.SetPickIndex(3);
  // A line to a point two billion pixels away runs to the picture's edge.
  dc.DrawLine(10, 10, 2000000000, 10, data);
  EXPECT_EQ(PickAt(11, 10), 3);
  EXPECT_EQ(PickAt(199, 10), 3);
  // A filled ellipse far larger than the view covers all of it.
  dc.DrawEllipse(100, 100, 1e9, 1e9, data);
  EXPECT_EQ(PickAt(0, 199), 3);
  EXPECT_EQ(PickAt(199, 199), 3);
  ClearPictures();
  // One whose outline crosses the view keeps its outline within a pixel:
  // radius a million, top at y = 100.
  dc.SetPickIndex(4);
  // The sizes are full widths, so the radius is 1e6 and the top lies at 1000100 - 1000000 = 100. A
  // hundred pixels to the side the circle has dropped by only 100 * 100 / 2e6 = 0.005 pixels, so
  // the edge looks flat and x = 0 can be probed at the same rows as x = 100.
  dc.DrawEllipse(100, 1000100, 2e6, 2e6, data);
  EXPECT_EQ(PickAt(100, 98), -1);
  EXPECT_EQ(PickAt(100, 102), 4);
  EXPECT_EQ(PickAt(0, 98), -1);
  EXPECT_EQ(PickAt(0, 102), 4);
  // A text far away draws nothing.
  ClearPictures();
  dc.SetPickIndex(5);
  Figra::VDCTextDrawData text(false, 0, 0, OPAQUE, 0, RGB(0, 0, 255));
  // The y of 50 is inside the view, so it is the far x alone that must keep the text out.
  dc.DrawTextBox(-2000000000, 50, "far", text, nullptr);
  dc.DrawTextBox3D(Figra::VPoint3D(-1e12, 0, 0), "far", text, nullptr, 0, 0);
  EXPECT_TRUE(PickBox(5).IsEmpty()) << PickBox(5);
}

TEST_F(FigraRenderTest, OpaqueFiguresHandedToGdiGiveTheSamePixelsAsGdiplus) {
  // Each figure through the context's helpers (GDI for opaque solid
  // figures) and straight through GDI+ into a second picture: the same
  // pixels.
  FigraTest::Dib other(kSize, kSize);
  HDC otherDC = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(otherDC, other.Get());
  Gdiplus::Graphics direct(otherDC);
  direct.SetPageUnit(Gdiplus::UnitPixel);
  Gdiplus::Graphics& mine = *dc.GetGraphics();
  Gdiplus::SolidBrush fill(Gdiplus::Color(255, 20, 160, 90));
  // The corners are listed so that the sides cross. The middle is enclosed twice and stays empty
  // under the alternate fill mode, so a helper filling by the winding rule would differ there.
  const Gdiplus::PointF star[5] = {{100, 60}, {130, 150}, {55, 95}, {145, 95}, {70, 150}};
  // The left edge falls on half a pixel, where two ways of rounding would most easily part.
  const Gdiplus::RectF box(30.5f, 120, 41, 27);
  // The end points matter only for kind 0; the other kinds use the shared star or box and leave
  // them at zero. The width goes to the pen and also selects the tolerance at the end of the loop.
  struct Figure {
    const char* name;
    float x1, y1, x2, y2, width;
    int kind;  // 0 line, 1 polygon fill, 2 polygon outline, 3 box fill, 4 box outline
  };
  const Figure figures[] = {
      {"flat 1", 10, 10, 190, 17, 1, 0},  {"steep 2", 10, 30, 60, 190, 2, 0},
      {"fractional 3", 20.4f, 40.6f, 120.5f, 41.5f, 3, 0},
      {"vertical 4", 100, 100, 100, 180, 4, 0}, {"falling 5", 150, 20, 30, 150, 5, 0},
      {"diagonal 7", 5, 195, 195, 5, 7, 0},   {"star fill", 0, 0, 0, 0, 1, 1},
      {"star outline 3", 0, 0, 0, 0, 3, 2},   {"box fill", 0, 0, 0, 0, 1, 3},
      {"box outline 1", 0, 0, 0, 0, 1, 4},    {"box outline 3", 0, 0, 0, 0, 3, 4},
  };
  for (const Figure& f : figures) {
    SCOPED_TRACE(f.name);
    ClearPictures();
    // This colour has to match kBackground, because the comparison below counts every other colour
    // in the second picture as drawn.
    Gdiplus::SolidBrush clear(Gdiplus::Color(255, 1, 1, 1));
    direct.FillRectangle(&clear, 0, 0, kSize, kSize);
    Gdiplus::Pen pen(Gdiplus::Color(255, 200, 30, 60), f.width);
    pen.SetLineJoin(Gdiplus::LineJoinRound);
    const Gdiplus::PointF a(f.x1, f.y1), b(f.x2, f.y2);
    switch (f.kind) {
      case 0:
        VFigraDC::StrokeLine(mine, pen, a, b);
        direct.DrawLine(&pen, a, b);
        break;
      case 1:
        VFigraDC::FillPolygon(mine, fill, star, 5);
        direct.FillPolygon(&fill, star, 5, Gdiplus::FillModeAlternate);
        break;
      case 2:
        VFigraDC::StrokePolygon(mine, pen, star, 5);
        direct.DrawPolygon(&pen, star, 5);
        break;
      case 3:
        VFigraDC::FillRectangle(mine, fill, box);
        direct.FillRectangle(&fill, box);
        break;
      default:
        VFigraDC::StrokeRectangle(mine, pen, box);
        direct.DrawRectangle(&pen, box);
        break;
    }
    // GDI+ may still hold drawing back, and the pixels are read straight from the bitmaps, so both
    // sides must finish first.
    direct.Flush(Gdiplus::FlushIntentionSync);
    mine.Flush(Gdiplus::FlushIntentionSync);
    // Segments and fills give the very pixels; outlines may differ where
    // their joins are rounded, on the rim only.
    int differing = 0, drawn = 0, inner = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        drawn += other.At(x, y) != kBackground;
        if (main.At(x, y) == other.At(x, y)) continue;
        ++differing;
        // A differing pixel is on the rim if the GDI+ picture has background, or the picture's
        // edge, within one pixel of it. The pixel itself is included, so one that only the helper
        // painted counts as rim and is held in check by the limit on the total alone.
        bool rim = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const COLORREF around = other.At(x + dx, y + dy);
            rim = rim || around == kBackground || around == CLR_INVALID;
          }
        inner += !rim;
      }
    EXPECT_EQ(inner, 0) << "pixels inside the figure differ";
    // Outlines may differ in a twentieth of the drawn pixels, so 400 drawn allow 20. A width of 1,
    // which the two fills carry as well, allows 2 pixels, and wider segments none.
    EXPECT_LE(differing, f.kind == 2 || f.kind == 4 ? drawn / 20 : (f.width <= 1 ? 2 : 0))
        << "of " << drawn;
    // Two empty pictures would also be equal, so this makes sure the figure was really drawn.
    EXPECT_GT(drawn, 20);
  }
  SelectObject(otherDC, old);
  DeleteDC(otherDC);
}

TEST_F(FigraRenderTest, ALineBatchDrawsTheSamePixelsInTheSameOrder) {
  // Zig-zags of thin and wide segments, a filled square over part of them,
  // then a wide segment under a half-transparent one: drawn plainly and in
  // a batch.
  const auto scene = [&](bool batched) {
    ClearPictures();
    dc.SetPickIndex(4);
    // Optional, so that one scene serves both runs and the batch can be ended at a chosen point
    // rather than at the end of the lambda.
    std::optional<VDCLineBatch> batch;
    if (batched) batch.emplace(dc);
    for (const int width : {1, 3}) {
      VDCBaseDrawData line(false, 0, RGB(200, 0, 0), width, 0, -1.0);
      for (int k = 0; k < 40; ++k) {
        // Each segment starts where the last one ended: (5,40) to (9,55), then (9,55) to (13,40),
        // for width 1. The width 3 run does the same from y = 120 to 135.
        dc.DrawLine(5 + 4 * k, 40 * width + (k % 2) * 15, 9 + 4 * k, 40 * width + ((k + 1) % 2) * 15,
                    line);
      }
    }
    // The pick index changes while the batch is open. Segments collected so far must keep index 4
    // and reach the picture before the square, which overlaps the wide zig-zag.
    dc.SetPickIndex(6);
    VDCBaseDrawData square(false, 0, RGB(0, 0, 255), 1, 0, static_cast<double>(RGB(0, 0, 255)));
    dc.DrawSquare(150, 130, 30, square);
    dc.SetPickIndex(4);
    VDCBaseDrawData thick(false, 0, RGB(0, 0, 200), 5, 0, -1.0);
    dc.DrawLine(10, 170, 190, 170, thick);
    // Crosses the thick line at (100,170). Blending depends on what is already there, so a batch
    // that swapped the two or regrouped them by pen would change the colours.
    VDCBaseDrawData faint(false, 50, RGB(0, 200, 0), 2, 0, -1.0);
    dc.DrawLine(10, 160, 190, 180, faint);
    // Ends the batch before any pixel is read, since segments it still held would be absent from
    // the copy.
    batch.reset();
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels.push_back(main.At(x, y));
    return std::make_pair(pixels, PickPicture());
  };
  const auto plain = scene(false);
  const auto batched = scene(true);
  EXPECT_EQ(plain.first, batched.first);
  EXPECT_EQ(plain.second, batched.second);
  // The pictures now hold the second scene, so these two probes look at the batched run.
  EXPECT_EQ(PickAt(150, 130), 6) << "the square lies over the segments";
  EXPECT_EQ(PickAt(100, 170), 4);
}

TEST(FigraDCFont, TheSameFontIsNotBuiltAgain) {
  VFigraDC dc(nullptr, 49);
  ASSERT_TRUE(dc.CreateCompatible(nullptr));
  LOGFONTA font = dc.GetLogFont();
  dc.SetFont(font);
  const auto first = dc.GetFont();
  ASSERT_TRUE(first);
  dc.SetFont(font);
  // Compares the font object itself, not its properties: an equal but newly built font would fail.
  EXPECT_EQ(dc.GetFont(), first);
  // Changing a single field is enough to require a new font, and the stored LOGFONT has to follow
  // it.
  font.lfHeight -= 2;
  dc.SetFont(font);
  EXPECT_NE(dc.GetFont(), first);
  EXPECT_EQ(dc.GetLogFont().lfHeight, font.lfHeight);
}

}  // namespace
