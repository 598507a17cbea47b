// The overlay painter through a real control, a map window stand-in and the
// fake host: what lands in the overlay's picture (marks, track lines, labels,
// transparency and alpha), the reach of image marks, the hit records, the
// foreign-picture paint, and the painter's behaviour with bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "control/NavrelCtrl.h"
#include "figra/FigraDC.h"
#include "host/Connections.h"
#include "host/MessagePump.h"
#include "host/Screenshot.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndPainter.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/BmpFile.h"
#include "tests/support/DetachedControl.h"
#include "tests/ui/canvas.h"
#include "ui/DrawingFunctions.h"

namespace {

using Host::FakeHost;
using Host::FakeSignal;

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr uint32_t kTransparent = 0x00000000;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A map back-end without a window: one pixel per micro-degree.
class PainterMapWnd : public StubMapWnd {
 public:
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    *x = longitude;
    *y = latitude;
  }
};

// ARGB of a COLORREF drawn opaquely.
constexpr uint32_t Opaque(COLORREF c) {
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) |
         (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// A 16 x 16 24-bit bitmap file in blocks of 4 pixels, rows from the top:
// green top-left block, magenta centre, magenta bottom row of blocks (its
// first pixel is the key colour), blue elsewhere.
std::string WriteMarkBitmap(const std::string& path) {
  const bool ok = TestSupport::WriteBmp(path, 16, 16, [](int x, int y) {
    COLORREF c = kBlue;
    if (x < 4 && y < 4) c = kGreen;
    if (x >= 6 && x < 10 && y >= 6 && y < 10) c = kMagenta;
    if (y >= 12) c = kMagenta;
    return c;
  });
  return ok ? path : std::string();
}

class PainterTest : public TestSupport::DetachedControlTest {
 protected:
  void PrepareHost(FakeHost& fake) override { colour = fake.AddSignal(FakeSignal("Colour")); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(DetachedControlTest::SetUp());
    holder = new VLayeredWndHolder(&map, ctrl);
    overlay = holder->GetOverlay();
    ASSERT_NE(overlay, nullptr);
    overlay->SetObjectList(&ctrl->GetGpsObjects());
    holder->SetClipRect(RECT{0, 0, kWidth, kHeight});
    holder->SetBounds(RECT{0, 0, kWidth, kHeight});
    VTrackOptions& options = ctrl->GetTrackOptions();
    options.SetLineOptions(1, 4, kRed);
    options.SetMarkOptions(0, 1, 1, kGreen, kBlue);
    char dir[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, dir);
    bitmapFile = WriteMarkBitmap(std::string(dir) + "navrel_painter_mark.bmp");
    ASSERT_FALSE(bitmapFile.empty());
  }
  void TearDown() override {
    delete holder;
    DeleteFileA(bitmapFile.c_str());
    DetachedControlTest::TearDown();
  }

  // A shown object at screen (x, y); with an image when withImage.
  VGPSObject* AddObject(int32_t x, int32_t y, bool withImage, const char* name = nullptr) {
    auto* object = new VGPSObject(x, y, true);
    object->SetScreenX(x);
    object->SetScreenY(y);
    if (withImage) {
      object->SetImageFile(bitmapFile.c_str());
      object->SetImageCount(1);
      object->LoadObjectImage("C:\\nowhere\\");
    }
    if (name) {
      object->SetDisplayName(name);
      object->SetShowingName(true);
    }
    ctrl->AppendGpsObject(object);
    return object;
  }
  // Takes the object out of the control's list and deletes it.
  void RemoveObject(VGPSObject* object) {
    ctrl->GetGpsObjects().RemoveAt(ctrl->GetGpsObjects().Find(object));
    delete object;
  }
  static void AddTrack(VGPSObject* object, std::initializer_list<VTrackPoint> points) {
    object->SetTrackVisible(true);
    for (const VTrackPoint& p : points)
      object->GetTrack()->AppendTrackPoint(p.x, p.y, p.time, p.newSegment);
  }
  void Paint(int width = kWidth, int height = kHeight) {
    overlay->Paint(RECT{0, 0, width, height});
  }
  // The picture's pixel at (x, y); rows are bottom-up.
  uint32_t At(int x, int y) const {
    const VLayeredWndPainter& painter = overlay->GetPainter();
    const uint32_t* bits = painter.GetBits();
    if (!bits || x < 0 || y < 0 || x >= static_cast<int>(painter.GetWidth()) ||
        y >= static_cast<int>(painter.GetHeight()))
      return 0xDEADBEEF;
    return bits[static_cast<size_t>(painter.GetHeight() - 1 - y) * painter.GetWidth() + x];
  }
  // The pixels of the window's picture (width x height) that differ from
  // what a fresh painter (the foreign-picture paint's own) draws; drawn, when
  // given, counts the pixels that are not transparent.
  int DifferencesFromFreshPaint(int width, int height, int* drawn = nullptr) const {
    UiTest::Canvas fresh(width, height, RGB(9, 9, 9));
    overlay->PaintTo(fresh.Dc(), RECT{0, 0, width, height}, 1.0, 1.0);
    int differences = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t kept = At(x, y);
        if (drawn) *drawn += kept != kTransparent;
        const COLORREF want =
            kept == kTransparent ? RGB(9, 9, 9) : RGB((kept >> 16) & 0xFF, (kept >> 8) & 0xFF, kept & 0xFF);
        differences += fresh.At(x, y) != want;
      }
    return differences;
  }
  // Paints with copied sprites (paints times), then with everything drawn
  // anew: the pixels that differ; copiedImages gets how many mark images
  // the copies served.
  int CopiesAgainstDrawnAnew(int paints, size_t* copiedImages = nullptr) {
    overlay->GetPainter().SetCopiedSprites(true);
    for (int i = 0; i < paints; ++i) Paint();
    if (copiedImages) *copiedImages = overlay->GetPainter().CopiedImageCount();
    const std::vector<uint32_t> copied(overlay->GetPainter().GetBits(),
                                       overlay->GetPainter().GetBits() + kWidth * kHeight);
    overlay->GetPainter().SetCopiedSprites(false);
    Paint();
    int differences = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        differences += copied[static_cast<size_t>(kHeight - 1 - y) * kWidth + x] != At(x, y);
    return differences;
  }
  // Any pixel of the box (right and bottom inclusive) equal to value.
  bool BoxHas(int left, int top, int right, int bottom, uint32_t value) const {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        if (At(x, y) == value) return true;
    return false;
  }
  std::vector<RECT> HitRects() const {
    std::vector<RECT> rects;
    for (POSITION pos = overlay->GetTrackPoints().GetHeadPosition(); pos;)
      rects.push_back(overlay->GetTrackPoints().GetNext(pos)->rect);
    return rects;
  }
  std::vector<const VGPSObject*> HitObjects() const {
    std::vector<const VGPSObject*> objects;
    for (POSITION pos = overlay->GetMarkers().GetHeadPosition(); pos;)
      objects.push_back(overlay->GetMarkers().GetNext(pos)->object);
    for (POSITION pos = overlay->GetTrackPoints().GetHeadPosition(); pos;)
      objects.push_back(overlay->GetTrackPoints().GetNext(pos)->object);
    return objects;
  }

  PainterMapWnd map;
  VLayeredWndHolder* holder = nullptr;
  VLayeredWnd* overlay = nullptr;
  ULONG colour = 0;
  std::string bitmapFile;
};

TEST_F(PainterTest, PaintsMarkTrackAndLabelWithPerPixelAlpha) {
  VGPSObject* car = AddObject(60, 60, true, "Car label");
  ASSERT_NE(car->GetImage(), nullptr);
  VGPSObject* truck = AddObject(-500, -500, false);
  AddTrack(truck, {{100, 120, false, 1}, {180, 120, false, 2}});
  Paint();
  ASSERT_NE(overlay->GetPainter().GetBits(), nullptr);

  EXPECT_EQ(At(5, 5), kTransparent) << "background";
  EXPECT_EQ(At(140, 120), Opaque(kRed)) << "track line";
  // Image mark 16 x 16 centred on (60, 60): key colour (magenta) pixels are
  // transparent, the rest opaque; the key is the bottom-left pixel, so the
  // green top-left block stays.
  EXPECT_EQ(At(54, 54), Opaque(kGreen));
  EXPECT_EQ(At(64, 56), Opaque(kBlue));
  EXPECT_EQ(At(60, 60), kTransparent) << "magenta centre";
  EXPECT_EQ(At(58, 66), kTransparent) << "magenta bottom row";
  // Label box half an image to the right: the preview background, framed
  // and written in the track colour.
  const uint32_t box = Opaque(ctrl->GetPreviewBackgroundColor());
  EXPECT_TRUE(BoxHas(68, 60, 110, 75, box));
  EXPECT_TRUE(BoxHas(66, 58, 110, 75, Opaque(kRed)));
  EXPECT_FALSE(BoxHas(0, 60, 50, 75, box)) << "nothing left of the object";
  // One hit region for the image, one rectangle per track point.
  EXPECT_EQ(overlay->GetMarkers().GetCount(), 1);
  EXPECT_EQ(overlay->GetTrackPoints().GetCount(), 2);
}

TEST_F(PainterTest, HolderOffsetsShiftMarksAndTracks) {
  VGPSObject* car = AddObject(90, 60, true);
  AddTrack(car, {{100, 120, false, 1}, {180, 120, false, 2}});
  // The host's visible rectangle cuts 30 px off the map's left side.
  holder->SetClipRect(RECT{30, 0, kWidth, kHeight});
  holder->SetBounds(RECT{0, 0, kWidth, kHeight});
  ASSERT_EQ(holder->GetOffsetX(), 30);
  overlay->Paint(holder->GetRect());
  EXPECT_EQ(overlay->GetPainter().GetWidth(), static_cast<uint32_t>(kWidth - 30));
  EXPECT_EQ(At(64, 56), Opaque(kBlue)) << "image mark at 90 - 30";
  EXPECT_EQ(At(140 - 30, 120), Opaque(kRed)) << "track line";
  EXPECT_EQ(At(160, 120), kTransparent) << "the line ends at 150";
  const std::vector<RECT> rects = HitRects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ((rects[0].left + rects[0].right) / 2, 70);
}

TEST_F(PainterTest, ImageMarksAndLabelsReachTwentyPixelsBeyondThePicture) {
  struct Case {
    int x, y;
    bool drawn;
  } cases[] = {
      {kWidth + 20, 75, true}, {kWidth + 21, 75, false}, {-20, 75, true},
      {-21, 75, false},        {100, kHeight + 20, true}, {100, kHeight + 21, false},
      {100, -20, true},        {100, -21, false},
  };
  VGPSObject* object = AddObject(0, 0, true, "A rather long label");
  for (const Case& c : cases) {
    object->SetScreenX(c.x);
    object->SetScreenY(c.y);
    Paint();
    EXPECT_EQ(overlay->GetMarkers().GetCount(), c.drawn ? 1 : 0) << c.x << "," << c.y;
  }
  // At x = -20 the label (from x = -12) reaches into the picture; at -21
  // it is not drawn at all.
  const uint32_t box = Opaque(ctrl->GetPreviewBackgroundColor());
  object->SetScreenY(75);
  object->SetScreenX(-20);
  Paint();
  EXPECT_TRUE(BoxHas(0, 75, 40, 90, box));
  object->SetScreenX(-21);
  Paint();
  EXPECT_FALSE(BoxHas(0, 75, 40, 90, box));
}

TEST_F(PainterTest, TrackPointsGiveHitRectanglesAndSegmentsBreakTheLine) {
  VGPSObject* single = AddObject(-500, -500, false);
  AddTrack(single, {{30, 30, false, 7}});
  VGPSObject* broken = AddObject(-500, -500, false);
  AddTrack(broken, {{10, 100, false, 1}, {60, 100, false, 2}, {110, 100, true, 3}, {160, 100, false, 4}});
  Paint();
  // One point: no line, one hit rectangle of at least 10 x 10 around it.
  const std::vector<RECT> rects = HitRects();
  ASSERT_EQ(rects.size(), 5u);
  EXPECT_LE(rects[0].left, 25);
  EXPECT_GE(rects[0].right, 35);
  EXPECT_LE(rects[0].top, 25);
  EXPECT_GE(rects[0].bottom, 35);
  EXPECT_EQ(overlay->GetTrackPoints().GetHead()->time, 7);
  EXPECT_EQ(At(30, 30), kTransparent) << "mark type 0 draws nothing";
  // The new-segment point starts a new line: nothing between 60 and 110.
  EXPECT_EQ(At(35, 100), Opaque(kRed));
  EXPECT_EQ(At(85, 100), kTransparent);
  EXPECT_EQ(At(135, 100), Opaque(kRed));

  // Marks in the mark colour: shape 2 is an open square of +-8 px here.
  ctrl->GetTrackOptions().SetMarkOptions(2, 2, 3, kGreen, kBlue);
  Paint();
  EXPECT_TRUE(BoxHas(20, 20, 40, 40, Opaque(kGreen)));
  EXPECT_EQ(At(30, 30), kTransparent);

  // The records are those of the marks as drawn, also when looked at after
  // the options changed and an object went; a paint and no look leaves none
  // of the paint before.
  const std::vector<RECT> drawn = HitRects();
  EXPECT_LT(drawn[0].left, rects[0].left);
  ctrl->GetTrackOptions().SetMarkOptions(2, 2, 3, kGreen, kBlue);
  Paint();
  ctrl->GetTrackOptions().SetMarkOptions(0, 1, 1, kGreen, kBlue);
  RemoveObject(single);
  const std::vector<RECT> later = HitRects();
  ASSERT_EQ(later.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(EqualRect(&later[i], &drawn[i])) << i;
  EXPECT_EQ(overlay->HitTestTrackPoint(POINT{60, 100}), 2);
  Paint();
  EXPECT_EQ(HitRects().size(), 4u);
}

// Every shape on the overlay matches the symbol drawn straight onto a DC.
TEST_F(PainterTest, TrackMarksMatchTheSymbolsDrawnDirectly) {
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{50, 50, false, 1}});
  ctrl->GetTrackOptions().SetLineOptions(0, 1, kRed);
  for (int32_t shape = 1; shape <= 14; ++shape) {
    for (int32_t width : {1, 3}) {
      ctrl->GetTrackOptions().SetMarkOptions(shape, width, 2, kGreen, kBlue);
      Paint();
      UiTest::Canvas canvas(kWidth, kHeight, RGB(1, 1, 1));
      {
        Gdiplus::Graphics graphics(canvas.Dc());
        Gdiplus::Pen pen(Gdiplus::Color(255, 0, 255, 0), static_cast<Gdiplus::REAL>(width));
        DrawMarkerSymbol(Ui::Drawing::VGdiplusDrawPair{&graphics, &pen}, 50, 50, width, 2, kBlue,
                         shape);
      }
      int differences = 0, drawn = 0;
      for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x) {
          const COLORREF expected = canvas.At(x, y);
          const uint32_t want = expected == RGB(1, 1, 1) ? kTransparent : Opaque(expected);
          drawn += want != kTransparent;
          differences += At(x, y) != want;
        }
      EXPECT_GT(drawn, 0) << "shape " << shape;
      EXPECT_EQ(differences, 0) << "shape " << shape << " width " << width;
    }
  }
}

TEST_F(PainterTest, TrackStyleDashesTheLine) {
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{10, 60, false, 1}, {190, 60, false, 2}});
  struct Case {
    int32_t style;
    bool gaps;
  } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}};
  for (const Case& c : cases) {
    ctrl->GetTrackOptions().SetLineOptions(c.style, 2, kRed);
    Paint();
    int red = 0, gaps = 0;
    for (int x = 20; x < 180; ++x) (At(x, 60) == Opaque(kRed) ? red : gaps)++;
    EXPECT_GT(red, 20) << "style " << c.style;
    EXPECT_EQ(gaps > 0, c.gaps) << "style " << c.style;
  }
}

TEST_F(PainterTest, ColourBoundTrackTakesTheSignalAtEachSegmentEnd) {
  host->AddSample(colour, 2, static_cast<double>(kBlue));
  host->AddSample(colour, 3, static_cast<double>(kGreen));
  ASSERT_TRUE(SUCCEEDED(ctrl->SelectColorObjectSignal(0, "Colour", false)));
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{20, 40, false, 1}, {80, 40, false, 2}, {140, 40, false, 3}});
  Paint();
  EXPECT_EQ(At(50, 40), Opaque(kBlue));
  EXPECT_EQ(At(110, 40), Opaque(kGreen));
}

TEST_F(PainterTest, BadObjectsAreSkippedAndTheRestIsPainted) {
  VGPSObject* good = AddObject(150, 40, true);
  VGPSObject* noPosition = AddObject(40, 40, true, "No position");
  noPosition->SetLongitude(VGPSObject::kNoPosition);
  VGPSObject* hidden = AddObject(40, 80, true, "Hidden");
  hidden->SetVisible(false);
  VGPSObject* badIndex = AddObject(80, 40, true);
  badIndex->SetImageIndex(1);
  VGPSObject* noImage = AddObject(80, 80, false);
  noImage->SetImageCount(1);
  VGPSObject* countZero = AddObject(120, 80, true);
  countZero->SetImageCount(0);
  auto* unplaced = new VGPSObject(100, 100, true);  // screen position never set
  unplaced->SetImageFile(bitmapFile.c_str());
  unplaced->LoadObjectImage("C:\\nowhere\\");
  ctrl->AppendGpsObject(unplaced);
  // A NaN course draws the image unrotated.
  good->SetCourse(std::numeric_limits<double>::quiet_NaN());
  Paint();
  EXPECT_EQ(HitObjects(), (std::vector<const VGPSObject*>{good}));
  EXPECT_EQ(At(144, 34), Opaque(kGreen));
  EXPECT_EQ(At(40, 40), kTransparent);
  EXPECT_EQ(At(40, 80), kTransparent);
  EXPECT_EQ(At(100, 100), kTransparent);

  // A deleted object leaves no hit record behind after the next paint.
  RemoveObject(good);
  Paint();
  EXPECT_TRUE(HitObjects().empty());
}

TEST_F(PainterTest, NoTrackWithoutTrackVisibleAndNoLineWithStyleZero) {
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{20, 40, false, 1}, {80, 40, false, 2}});
  object->SetTrackVisible(false);
  Paint();
  EXPECT_EQ(At(50, 40), kTransparent);
  EXPECT_EQ(overlay->GetTrackPoints().GetCount(), 0);
  // Track style 0 hides the line, not the marks.
  object->SetTrackVisible(true);
  ctrl->GetTrackOptions().SetTrackStyle(0);
  Paint();
  EXPECT_EQ(At(50, 40), kTransparent);
  EXPECT_EQ(overlay->GetTrackPoints().GetCount(), 2);
}

TEST_F(PainterTest, EmptyOrImpossibleSizesDrawNothingAndLaterPaintsWork) {
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{20, 40, false, 1}, {80, 40, false, 2}});
  const RECT sizes[] = {{0, 0, 0, kHeight}, {0, 0, kWidth, 0}, {10, 10, 5, 50}, {0, 0, 50000, 50000}};
  for (const RECT& r : sizes) {
    overlay->Paint(r);
    EXPECT_EQ(overlay->GetPainter().GetBits(), nullptr);
    EXPECT_EQ(overlay->GetPainter().GetFigraDC(), nullptr);
    EXPECT_EQ(overlay->GetTrackPoints().GetCount(), 0);
  }
  Paint();
  EXPECT_EQ(At(50, 40), Opaque(kRed));
}

TEST_F(PainterTest, FarAwayTrackGeometryIsCutAndStillDrawnInside) {
  VGPSObject* object = AddObject(-500, -500, false);
  // A line from far left to far right through the picture, and one wholly
  // outside it.
  AddTrack(object, {{-4000000, 60, false, 1}, {4000000, 60, false, 2}, {-3000000, -3000000, false, 3},
                    {3000000, -3000000, false, 4}});
  Paint();
  EXPECT_EQ(At(100, 60), Opaque(kRed));
  EXPECT_EQ(At(100, 2), kTransparent);
}

TEST_F(PainterTest, ForeignPaintLeavesHitListsAndCopiesOnlyDrawnPixels) {
  AddObject(60, 60, true);
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{100, 120, false, 1}, {180, 120, false, 2}});
  Paint();
  const std::vector<const VGPSObject*> before = HitObjects();
  const std::vector<RECT> rectsBefore = HitRects();
  ASSERT_EQ(before.size(), 3u);

  UiTest::Canvas canvas(kWidth + 20, kHeight + 20, RGB(9, 9, 9));
  ASSERT_TRUE(canvas.Ok());
  overlay->PaintTo(canvas.Dc(), RECT{10, 10, 10 + kWidth, 10 + kHeight}, 1.0, 1.0);
  EXPECT_EQ(HitObjects(), before);
  ASSERT_EQ(HitRects().size(), rectsBefore.size());
  EXPECT_TRUE(EqualRect(&HitRects()[0], &rectsBefore[0]));
  EXPECT_TRUE(UiTest::Canvas::Near(canvas.At(150, 130), kRed, 0)) << "track, moved by (10, 10)";
  EXPECT_TRUE(UiTest::Canvas::Near(canvas.At(74, 74), kBlue, 0));
  EXPECT_TRUE(UiTest::Canvas::Near(canvas.At(70, 70), RGB(9, 9, 9), 0)) << "key pixels not copied";
  EXPECT_TRUE(UiTest::Canvas::Near(canvas.At(15, 15), RGB(9, 9, 9), 0)) << "background not copied";
}

TEST_F(PainterTest, AlphaPassMakesBackgroundTransparentAndGdiPixelsOpaque) {
  struct Case {
    uint32_t before, after;
  } cases[] = {
      {0x00010101, 0x00000000}, {0x00FF0000, 0xFFFF0000}, {0x00000000, 0xFF000000},
      {0x80102030, 0x80102030}, {0xFF010101, 0xFF010101}, {0x01010101, 0x01010101},
  };
  VLayeredWndPainter& painter = overlay->GetPainter();
  ASSERT_TRUE(painter.Prepare(nullptr, RECT{0, 0, 3, 2}, true, 1.0, 1.0));
  auto* bits = const_cast<uint32_t*>(painter.GetBits());
  ASSERT_NE(bits, nullptr);
  for (const Case& c : cases) {
    GdiFlush();
    for (int i = 0; i < 6; ++i) bits[i] = c.before;
    painter.ApplyAlpha();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bits[i], c.after) << std::hex << c.before;
  }
}

TEST_F(PainterTest, ExcludedRectanglesAreClearedAndAWholeCoverHides) {
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{20, 40, false, 1}, {180, 40, false, 2}});
  Base::UniqueRegion region(CreateRectRgn(0, 0, 100, kHeight));
  overlay->SetRegion(region.Get());
  Paint();
  EXPECT_EQ(At(50, 40), kTransparent) << "under a window lying over the control";
  EXPECT_EQ(At(150, 40), Opaque(kRed));
  EXPECT_FALSE(holder->IsHidden());

  // A rectangle covering the holder's whole rectangle hides the overlay.
  Base::UniqueRegion all(CreateRectRgn(-10, -10, 5000, 5000));
  overlay->SetRegion(all.Get());
  Paint();
  EXPECT_TRUE(holder->IsHidden());
}

TEST_F(PainterTest, NoPickPictureWhileMeasuring) {
  Paint();
  EXPECT_TRUE(overlay->GetPainter().HasPickPicture());
  ITelmiraActiveX* telmira = nullptr;
  ASSERT_TRUE(SUCCEEDED(ctrl->GetControllingUnknown()->QueryInterface(
      IID_ITelmiraActiveX, reinterpret_cast<void**>(&telmira))));
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  Paint();
  EXPECT_FALSE(overlay->GetPainter().HasPickPicture());
  EXPECT_EQ(overlay->HitTestFigraObject(POINT{10, 10}), nullptr);
  telmira->OnMeasurementStop();
  telmira->Release();
  // The kept picture gets its pick picture back.
  Paint();
  EXPECT_TRUE(overlay->GetPainter().HasPickPicture());
}

TEST_F(PainterTest, RepeatedPaintsLeakNoGdiObjects) {
  AddObject(60, 60, true, "Car");
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{100, 120, false, 1}, {180, 120, false, 2}});
  ctrl->GetTrackOptions().SetMarkOptions(3, 2, 2, kGreen, kBlue);
  UiTest::Canvas canvas(kWidth, kHeight, RGB(9, 9, 9));
  ITelmiraActiveX* telmira = nullptr;
  ASSERT_TRUE(SUCCEEDED(ctrl->GetControllingUnknown()->QueryInterface(
      IID_ITelmiraActiveX, reinterpret_cast<void**>(&telmira))));
  // The kept pictures are made anew on a size change every 100 paints, and
  // the pick picture goes and comes with a measurement every 250.
  int painted = 0;
  auto paintBoth = [&](int n) {
    for (int i = 0; i < n; ++i, ++painted) {
      if (painted % 250 == 125) telmira->OnMeasurementStart();
      if (painted % 250 == 0) telmira->OnMeasurementStop();
      const int shrink = (painted / 100) % 2 ? 17 : 0;
      Paint(kWidth - shrink, kHeight - shrink);
      overlay->PaintTo(canvas.Dc(), RECT{0, 0, kWidth, kHeight}, 1.0, 1.0);
    }
  };
  paintBoth(10);
  const long after10 = UiTest::GdiObjectsInUse();
  paintBoth(1000);
  EXPECT_EQ(UiTest::GdiObjectsInUse(), after10);
  telmira->OnMeasurementStop();
  telmira->Release();
}

// The window's painter keeps its pictures, drawing context, fonts, mark
// images and sprites; whatever changes, its picture is the one a painter
// made afresh (the foreign-picture paint's own) draws.
TEST_F(PainterTest, KeptResourcesFollowSizesColoursImagesAndLeftState) {
  VGPSObject* car = AddObject(60, 60, true, "Car label");
  VGPSObject* truck = AddObject(-500, -500, false);
  AddTrack(truck, {{20, 120, false, 1}, {60, 110, false, 2}, {100, 120, false, 3},
                   {140, 110, false, 4}, {180, 120, false, 5}});
  ctrl->GetTrackOptions().SetMarkOptions(3, 1, 2, kGreen, kBlue);
  auto recordColours = [&](COLORREF first, COLORREF second) {
    host->ClearRecording(colour);
    for (int t = 1; t <= 5; ++t) host->AddSample(colour, t, static_cast<double>(t % 2 ? first : second));
  };
  recordColours(kRed, kMagenta);
  ASSERT_TRUE(SUCCEEDED(ctrl->SelectColorObjectSignal(1, "Colour", false)));
  auto expectFresh = [&](int width, int height, const char* what) {
    Paint(width, height);
    ASSERT_EQ(overlay->GetPainter().GetWidth(), static_cast<uint32_t>(width)) << what;
    int drawn = 0;
    const int differences = DifferencesFromFreshPaint(width, height, &drawn);
    EXPECT_GT(drawn, 100) << what;
    EXPECT_EQ(differences, 0) << what;
  };
  // A size change between every paint.
  const int sizes[][2] = {{kWidth, kHeight}, {150, 100}, {kWidth, kHeight}, {90, 140}, {kWidth + 1, kHeight}};
  for (const auto& size : sizes) expectFresh(size[0], size[1], "size");
  // The mark colours change for the same times: the kept sprites follow.
  recordColours(kBlue, kGreen);
  expectFresh(kWidth, kHeight, "colours");
  EXPECT_TRUE(BoxHas(95, 115, 105, 125, Opaque(kBlue)));
  // Another mark image for the car.
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string other = std::string(dir) + "navrel_painter_other_mark.bmp";
  ASSERT_TRUE(TestSupport::WriteBmp(other, 16, 16, [](int, int y) { return y < 12 ? kRed : kMagenta; }));
  car->SetImageFile(other.c_str());
  car->LoadObjectImage("C:\\nowhere\\");
  expectFresh(kWidth, kHeight, "image");
  EXPECT_EQ(At(64, 56), Opaque(kRed));
  DeleteFileA(other.c_str());
  // What a pass or a graphic object may leave on the drawing context.
  Figra::VFigraDC* dc = overlay->GetPainter().GetFigraDC();
  ASSERT_NE(dc, nullptr);
  dc->GetGraphics()->TranslateTransform(30.0f, 20.0f);
  dc->GetGraphics()->SetClip(Gdiplus::Rect(0, 0, 5, 5));
  LOGFONTA big = dc->GetLogFont();
  big.lfHeight = -40;
  dc->SetFont(big);
  expectFresh(kWidth, kHeight, "left state");
  EXPECT_EQ(overlay->GetPainter().GetFigraDC(), dc) << "kept";
  EXPECT_NE(dc->GetLogFont().lfHeight, -40);
  ctrl->ReleaseColorSignal(1);
}

// The window is handed only the part that changed since the picture it
// shows: on the screen it is still each whole picture, also when nothing
// changed, after hiding and showing again, and after a size change.
TEST_F(PainterTest, TheWindowShowsEveryWholePictureWhenHandedOnlyChanges) {
  const RECT screen{120, 90, 120 + kWidth, 90 + kHeight};
  holder->SetClipRect(screen);
  holder->SetBounds(screen);
  ASSERT_TRUE(holder->CreateOverlay(screen));
  const HWND hwnd = overlay->GetSafeHwnd();
  ASSERT_NE(hwnd, nullptr);
  VGPSObject* car = AddObject(40, 40, true);
  VGPSObject* truck = AddObject(-500, -500, false);
  AddTrack(truck, {{20, 120, false, 1}, {180, 120, false, 2}});
  auto onScreen = [&](int x, int y) {
    Host::PumpFor(100);
    Host::Capture capture;
    EXPECT_EQ(Host::CaptureWindow(hwnd, &capture), S_OK);
    return capture.width > x && capture.height > y ? capture.At(x, y) : 0xDEADBEEFu;
  };
  constexpr uint32_t kScreenBlue = 0x000000FF, kScreenRed = 0x00FF0000;

  holder->Redraw();
  EXPECT_EQ(onScreen(44, 36), kScreenBlue);
  EXPECT_EQ(onScreen(100, 120), kScreenRed);
  // The mark moves: it is gone from its old place, the track stays.
  car->SetScreenX(150);
  holder->Redraw();
  EXPECT_EQ(onScreen(154, 36), kScreenBlue);
  EXPECT_EQ(onScreen(157, 36), kScreenBlue) << "the last column that changed";
  EXPECT_NE(onScreen(44, 36), kScreenBlue);
  EXPECT_EQ(onScreen(100, 120), kScreenRed);
  holder->Redraw();  // nothing changed
  EXPECT_EQ(onScreen(154, 36), kScreenBlue);
  // Hidden, then shown again with the mark moved back.
  holder->Hide();
  Base::UniqueRegion none(CreateRectRgn(0, 0, 0, 0));
  holder->SetRegion(none.Get());
  car->SetScreenX(40);
  holder->Redraw();
  EXPECT_EQ(onScreen(44, 36), kScreenBlue);
  EXPECT_EQ(onScreen(100, 120), kScreenRed);
  // A narrower overlay: the picture is drawn and handed over anew.
  const RECT narrower{screen.left, screen.top, screen.right - 60, screen.bottom};
  holder->SetBounds(narrower);
  holder->Redraw();
  EXPECT_EQ(onScreen(44, 36), kScreenBlue);
  EXPECT_EQ(onScreen(100, 120), kScreenRed);
  holder->DestroyOverlay();
}

// Labels are drawn once and copied to their place afterwards: at every
// place, with and without an image, the pixels are those of drawing anew.
TEST_F(PainterTest, LabelsCopiedToTheirPlaceMatchLabelsDrawnAnew) {
  const char* names[] = {"Car label", "W", "\xC4rger 12", "A label far longer than the two hundred pixels of its box"};
  std::vector<VGPSObject*> objects;
  for (int i = 0; i < 8; ++i) objects.push_back(AddObject(0, 0, i % 2 == 0, names[i % 4]));
  const int places[][2] = {{-20, -20}, {-7, 3},   {0, 0},     {13, 41},  {57, 88}, {101, 7},
                           {150, 120}, {199, 149}, {210, 160}, {220, 30}, {33, 170}};
  for (const auto& place : places) {
    int i = 0;
    for (VGPSObject* object : objects) {
      object->SetScreenX(place[0] + 11 * i);
      object->SetScreenY(place[1] - 5 * i);
      ++i;
    }
    EXPECT_EQ(CopiesAgainstDrawnAnew(1), 0) << place[0] << "," << place[1];
  }
  // The pictures were not empty: a label box is there.
  EXPECT_TRUE(BoxHas(0, 0, kWidth - 1, kHeight - 1, Opaque(ctrl->GetPreviewBackgroundColor())));
}

TEST_F(PainterTest, ImageMarksCopiedToTheirPlaceMatchImagesDrawnAnew) {
  // Courses unknown, straight, turned by odd angles and beyond a turn;
  // single images and frames of a strip; one object highlighted.
  const double courses[] = {std::nan(""), 0.0, 33.3, 90.0, -45.0, 400.0, 181.5};
  std::vector<VGPSObject*> objects;
  for (int i = 0; i < 7; ++i) {
    VGPSObject* object = AddObject(0, 0, true);
    object->SetCourse(courses[i]);
    if (i % 3 == 2) {
      object->SetImageCount(2);
      object->SetImageIndex(i % 2);
    }
    objects.push_back(object);
  }
  ctrl->SetHighlightedGpsObject(objects[3]);
  // Every object lies within reach of the picture at each place.
  const int places[][2] = {{-12, -9}, {0, 0}, {5, 3}, {57, 88}, {101, 7}, {118, 131}, {77, 140}};
  for (const auto& place : places) {
    int i = 0;
    for (VGPSObject* object : objects) {
      object->SetScreenX(place[0] + 17 * i);
      object->SetScreenY(place[1] + 3 * i);
      ++i;
    }
    // A look is copied once it is seen twice in a row.
    size_t copiedImages = 0;
    EXPECT_EQ(CopiesAgainstDrawnAnew(2, &copiedImages), 0) << place[0] << "," << place[1];
    EXPECT_EQ(copiedImages, objects.size()) << place[0] << "," << place[1];
  }
  EXPECT_TRUE(BoxHas(0, 0, kWidth - 1, kHeight - 1, Opaque(kBlue)));
  ctrl->SetHighlightedGpsObject(nullptr);
}

// --- Thinning of tracks: the picture and the hit answers stay the same ------

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

// A recorded position in picture pixels; the map window rounds it.
struct Sample {
  double x, y;
  bool newSegment = false;
};

// Track points as the map window builds them: newest first, 10 Hz times.
std::vector<VTrackPoint> ToTrackPoints(const std::vector<Sample>& samples) {
  std::vector<VTrackPoint> points;
  for (size_t i = samples.size(); i-- > 0;) {
    points.push_back(VTrackPoint{static_cast<int32_t>(std::lround(samples[i].x)),
                                 static_cast<int32_t>(std::lround(samples[i].y)),
                                 samples[i].newSegment, 1000000000LL + 100000000LL * static_cast<int64_t>(i)});
  }
  return points;
}

// A walker at 10 Hz: a velocity that wanders, well under a pixel a sample,
// so that most samples repeat a pixel and many go back and forth; the
// recording breaks off once.
std::vector<Sample> RandomWalk() {
  std::mt19937 rng(19);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<Sample> samples;
  double x = 200.0, y = 150.0, vx = 0.0, vy = 0.0;
  for (int i = 0; i < 2500; ++i) {
    vx = 0.97 * vx + 0.05 * noise(rng);
    vy = 0.97 * vy + 0.05 * noise(rng);
    if (x + vx < 10 || x + vx > kViewWidth - 10) vx = -vx;
    if (y + vy < 10 || y + vy > kViewHeight - 10) vy = -vy;
    x += vx;
    y += vy;
    samples.push_back(Sample{x, y, i == 1250});
  }
  return samples;
}

// A straight run at a slope, then back along a row.
std::vector<Sample> StraightRun() {
  std::vector<Sample> samples;
  for (int i = 0; i < 1800; ++i) samples.push_back(Sample{15.0 + 0.205 * i, 20.0 + 0.125 * i});
  const Sample end = samples.back();
  for (int i = 1; i <= 600; ++i) samples.push_back(Sample{end.x - 0.5 * i, end.y});
  return samples;
}

// Legs at 45 degrees and at other slopes, sampled densely.
std::vector<Sample> Zigzag() {
  std::vector<Sample> samples;
  double x = 10.0, y = 150.0;
  for (int leg = 0; leg < 8; ++leg) {
    const double dx = 45.0, dy = (leg % 2 ? -1.0 : 1.0) * (leg % 4 < 2 ? 45.0 : 23.0);
    for (int i = 0; i < 200; ++i) samples.push_back(Sample{x + dx * i / 200.0, y + dy * i / 200.0});
    x += dx;
    y += dy;
  }
  return samples;
}

// A loop larger than the view: out over every edge and back in.
std::vector<Sample> LeavesAndReenters() {
  std::vector<Sample> samples;
  for (int i = 0; i < 2500; ++i) {
    const double a = i * 6.283185307 / 2500.0;
    samples.push_back(Sample{200.0 + 260.0 * std::cos(a), 150.0 + 190.0 * std::sin(3.0 * a)});
  }
  return samples;
}

// A gentle bend seen close: samples some pixels apart, each a fraction of
// a pixel off the line through its neighbours.
std::vector<Sample> GentleBend() {
  std::vector<Sample> samples;
  for (int i = 0; i < 120; ++i) {
    const double a = 0.004 * i;
    samples.push_back(Sample{20.0 + 3000.0 * std::sin(a), 40.0 + 3000.0 * (1.0 - std::cos(a))});
  }
  return samples;
}

struct TrackCase {
  const char* name;
  std::function<std::vector<Sample>()> make;
};
const TrackCase kTracks[] = {
    {"10 Hz random walk", RandomWalk},
    {"straight run", StraightRun},
    {"zigzag", Zigzag},
    {"leaves and re-enters the view", LeavesAndReenters},
    {"gentle bend seen close", GentleBend},
};

// The picture's pixels and, over a grid, which track point a click and a
// drag of the object's own mark find (object and time).
struct Answers {
  std::vector<uint32_t> pixels;
  std::vector<std::pair<const VGPSObject*, int64_t>> clicks;
  std::vector<int64_t> drags;
  INT_PTR records = 0;
};

class TrackThinningTest : public PainterTest {
 protected:
  VGPSObject* AddTrackObject(const std::vector<VTrackPoint>& points) {
    VGPSObject* object = AddObject(kViewWidth / 2, kViewHeight / 2, true);
    object->SetTrackVisible(true);
    for (const VTrackPoint& p : points)
      object->GetTrack()->AppendTrackPoint(p.x, p.y, p.time, p.newSegment);
    return object;
  }
  // A colour per track point's time: alternating every sample, or in
  // stretches of 40 samples.
  void RecordColours(const std::vector<VTrackPoint>& points, bool everySample) {
    const COLORREF palette[] = {kRed, kGreen, kMagenta};
    for (const VTrackPoint& p : points) {
      const int64_t i = (p.time - 1000000000LL) / 100000000LL;
      host->AddSample(colour, static_cast<ULONGLONG>(p.time),
                      static_cast<double>(palette[(everySample ? i : i / 40) % 3]));
    }
  }
  Answers PaintAndAsk(bool thin, VGPSObject* dragged, int hitStep) {
    overlay->GetPainter().SetTrackThinning(thin);
    Paint(kViewWidth, kViewHeight);
    Answers answers;
    const VLayeredWndPainter& painter = overlay->GetPainter();
    answers.pixels.assign(painter.GetBits(),
                          painter.GetBits() + static_cast<size_t>(kViewWidth) * kViewHeight);
    answers.records = overlay->GetTrackPoints().GetCount();
    if (hitStep <= 0) return answers;
    std::vector<const VLayerObjectTrackPoint*> records;
    for (POSITION pos = overlay->GetTrackPoints().GetHeadPosition(); pos;)
      records.push_back(overlay->GetTrackPoints().GetNext(pos));
    for (int y = -12; y < kViewHeight + 12; y += hitStep)
      for (int x = -12; x < kViewWidth + 12; x += hitStep) {
        const int index = overlay->HitTestTrackPoint(POINT{x, y});
        answers.clicks.emplace_back(index < 0 ? nullptr : records[static_cast<size_t>(index)]->object,
                                    index < 0 ? -1 : records[static_cast<size_t>(index)]->time);
        if (dragged && x % (4 * hitStep) == 0 && y % (4 * hitStep) == 0) {
          const VLayerObjectTrackPoint* target = overlay->FindDragTarget(POINT{x, y});
          answers.drags.push_back(target ? target->time : -1);
        }
      }
    return answers;
  }
  static int Differences(const Answers& a, const Answers& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  }
  static int Drawn(const Answers& a) {
    int n = 0;
    for (const uint32_t p : a.pixels) n += p != kTransparent;
    return n;
  }
  // Starts a drag of the object's image mark (painted at the view's centre).
  // No host cursor moves: the drag only asks for targets.
  void StartDrag() {
    ASSERT_EQ(overlay->HandleCursorMessage(WM_LBUTTONDOWN, POINT{kViewWidth / 2, kViewHeight / 2}),
              TRUE);
    ASSERT_TRUE(overlay->IsDragging());
  }
};

// No antialiasing here, so "the same" means every pixel.
TEST_F(TrackThinningTest, ThinnedTracksPaintEveryPixelAlike) {
  struct Style {
    const char* name;
    int32_t trackStyle;
    int8_t width;
    int32_t markType;
    int32_t markSize;
    int colourKind;  // bound colour signal: -1 none, 0 track, 1 mark
    bool everySample;
  } styles[] = {
      {"solid 2 px", 1, 2, 0, 1, -1, false},
      {"solid 1 px", 1, 1, 0, 1, -1, false},
      {"solid 5 px with marks", 1, 5, 3, 2, -1, false},
      {"dashes", 2, 2, 0, 1, -1, false},
      {"track colour changing every sample", 1, 3, 0, 1, 0, true},
      {"track colour in stretches", 1, 3, 0, 1, 0, false},
      {"mark colour changing every sample", 1, 2, 2, 1, 1, true},
  };
  for (const TrackCase& track : kTracks) {
    const std::vector<VTrackPoint> points = ToTrackPoints(track.make());
    VGPSObject* object = AddTrackObject(points);
    object->SetImageCount(0);  // the track alone
    RecordColours(points, true);
    for (const Style& style : styles) {
      host->ClearRecording(colour);
      if (style.colourKind >= 0) {
        RecordColours(points, style.everySample);
        ASSERT_TRUE(SUCCEEDED(ctrl->SelectColorObjectSignal(
            static_cast<uint32_t>(style.colourKind), "Colour", false)));
      }
      ctrl->GetTrackOptions().SetLineOptions(style.trackStyle, style.width, kBlue);
      ctrl->GetTrackOptions().SetMarkOptions(style.markType, 1, style.markSize, kGreen, kBlue);
      const Answers thinned = PaintAndAsk(true, nullptr, 0);
      const Answers every = PaintAndAsk(false, nullptr, 0);
      EXPECT_GT(Drawn(every), 200) << track.name << ", " << style.name;
      EXPECT_EQ(Differences(thinned, every), 0) << track.name << ", " << style.name;
      if (style.colourKind >= 0) ctrl->ReleaseColorSignal(static_cast<uint32_t>(style.colourKind));
    }
    RemoveObject(object);
  }
}

// Of repeated points only records that no click or drag can reach go.
TEST_F(TrackThinningTest, ThinnedHitListsAnswerClicksAndDragsAlike) {
  const struct {
    int32_t markType, markSize;
  } marks[] = {{0, 1}, {3, 2}};
  for (const TrackCase& track : kTracks) {
    const std::vector<VTrackPoint> points = ToTrackPoints(track.make());
    VGPSObject* object = AddTrackObject(points);
    // The dragged object stands at the first of a run of points on one
    // pixel: a drag there must find the run's next time.
    bool repeats = false;
    for (size_t i = 0; i + 1 < points.size() && !repeats; ++i)
      if (points[i].x == points[i + 1].x && points[i].y == points[i + 1].y) {
        object->SetTime(points[i].time);
        repeats = true;
      }
    for (const auto& mark : marks) {
      ctrl->GetTrackOptions().SetMarkOptions(mark.markType, 1, mark.markSize, kGreen, kBlue);
      Paint(kViewWidth, kViewHeight);
      // The drag stays across paints: the mark is the first on every one.
      if (!overlay->IsDragging()) StartDrag();
      const Answers thinned = PaintAndAsk(true, object, 2);
      const Answers every = PaintAndAsk(false, object, 2);
      EXPECT_TRUE(thinned.clicks == every.clicks) << track.name << ", mark " << mark.markType;
      EXPECT_TRUE(thinned.drags == every.drags) << track.name << ", mark " << mark.markType;
      EXPECT_EQ(Differences(thinned, every), 0) << track.name;
      if (repeats) {
        EXPECT_LT(thinned.records, every.records) << track.name;
      }
    }
    RemoveObject(object);
  }
}

// While a measurement runs the tracks grow at the head and lose points at
// the tail; the painter then draws only around those points. After every
// step, and across changes that make it draw everything again, its picture
// is the one a fresh painter (the foreign-picture paint's own) draws.
class LiveTracksTest : public TrackThinningTest {
 protected:
  void ExpectFresh(const char* what, int step) {
    const int width = static_cast<int>(overlay->GetPainter().GetWidth());
    const int height = static_cast<int>(overlay->GetPainter().GetHeight());
    EXPECT_EQ(DifferencesFromFreshPaint(width, height), 0) << what << ", step " << step;
  }
  // The kept painter's last picture (width wide) against the one a painter
  // of its own paints, which walks and draws every track anew: the pixels
  // that differ, the pixels drawn, and whether both give the same
  // track-point records.
  struct AgainstOwn {
    int differences = -1, drawn = 0;
    bool sameRecords = false;
  };
  AgainstOwn AgainstOwnPainter(int width) {
    AgainstOwn result;
    const uint32_t* kept = overlay->GetPainter().GetBits();
    VLayeredWndHolder own(&map, ctrl);
    own.GetOverlay()->SetObjectList(&ctrl->GetGpsObjects());
    own.SetClipRect(RECT{0, 0, kViewWidth, kViewHeight});
    own.SetBounds(RECT{0, 0, kViewWidth, kViewHeight});
    own.GetOverlay()->Paint(RECT{0, 0, width, kViewHeight});
    const uint32_t* fresh = own.GetOverlay()->GetPainter().GetBits();
    if (!kept || !fresh) return result;
    result.differences = 0;
    for (size_t at = 0; at < static_cast<size_t>(width) * kViewHeight; ++at) {
      result.differences += kept[at] != fresh[at];
      result.drawn += kept[at] != kTransparent;
    }
    result.sameRecords = Records(overlay) == Records(own.GetOverlay());
    return result;
  }

 private:
  using Record = std::tuple<const VGPSObject*, int64_t, LONG, LONG, LONG, LONG>;
  static std::vector<Record> Records(VLayeredWnd* of) {
    std::vector<Record> list;
    for (POSITION pos = of->GetTrackPoints().GetHeadPosition(); pos;) {
      const VLayerObjectTrackPoint* r = of->GetTrackPoints().GetNext(pos);
      list.emplace_back(r->object, r->time, r->rect.left, r->rect.top, r->rect.right, r->rect.bottom);
    }
    return list;
  }
};

TEST_F(LiveTracksTest, GrowingTracksArePaintedAsAFreshPainterPaintsThem) {
  struct Mover {
    double x, y, dx, dy;
    int perStep;  // new points a step
    bool bounces;  // turns at the edges of the view
  };
  // Crossing each other's tracks: one of long strides, a slow one that
  // repeats pixels, one standing still, one leaving the view.
  Mover movers[] = {{20, 20, 41.0, 9.7, 1, true}, {380, 40, -0.3, 0.45, 2, true},
                    {200, 150, 0.0, 0.0, 1, true}, {300, 250, 2.5, 1.2, 3, false}};
  std::vector<VGPSObject*> objects;
  for (size_t i = 0; i < std::size(movers); ++i) {
    VGPSObject* object = AddObject(-500, -500, false);
    object->SetTrackVisible(true);
    objects.push_back(object);
  }
  // And tracks that never change, under and over the others in the list,
  // zigzagging across the whole view: the moving ones' changes cross them.
  for (int layer = 0; layer < 2; ++layer) {
    VGPSObject* still = AddObject(-500, -500, false);
    still->SetTrackVisible(true);
    for (int i = 0; i <= 40; ++i)
      still->GetTrack()->AppendTrackPoint(i * kViewWidth / 40, (i % 2 == 0 ? 10 : kViewHeight - 10) + 7 * layer,
                                          1000000 + i, false);
    if (layer == 0) {
      // First in the list: drawn under every other track.
      ctrl->GetGpsObjects().RemoveAt(ctrl->GetGpsObjects().Find(still));
      ctrl->GetGpsObjects().AddHead(still);
    }
  }
  constexpr int kMaximum = 25;
  int64_t time = 0;
  auto grow = [&]() {
    for (size_t i = 0; i < objects.size(); ++i)
      for (int n = 0; n < movers[i].perStep; ++n) {
        Mover& m = movers[i];
        if (m.bounces && (m.x + m.dx < 5 || m.x + m.dx > kViewWidth - 5)) m.dx = -m.dx;
        if (m.bounces && (m.y + m.dy < 8 || m.y + m.dy > kViewHeight - 8)) m.dy = -m.dy;
        m.x += m.dx;
        m.y += m.dy + (m.bounces ? 0.0 : 3.0 * std::sin(time * 0.05));
        objects[i]->GetTrack()->PushTrackPoint(static_cast<int32_t>(std::lround(m.x)),
                                               static_cast<int32_t>(std::lround(m.y)), time += 100, kMaximum);
      }
  };
  struct Look {
    const char* name;
    int32_t trackStyle;
    int8_t width;
    int32_t markType, markWidth, markSize;
  } looks[] = {
      {"solid line with marks", 1, 3, 3, 1, 2},
      {"dashes, no marks", 3, 2, 0, 1, 1},
      {"marks too large for sprites", 1, 2, 6, 2, 40},
  };
  for (const Look& look : looks) {
    ctrl->GetTrackOptions().SetLineOptions(look.trackStyle, look.width, kRed);
    ctrl->GetTrackOptions().SetMarkOptions(look.markType, look.markWidth, look.markSize, kGreen, kBlue);
    for (int step = 0; step < 36; ++step) {
      grow();
      if (step == 14) objects[1]->SetTrackVisible(false);  // everything anew
      if (step == 15) objects[1]->SetTrackVisible(true);
      // The map reaches past the view: offsets at the same size.
      holder->SetClipRect(RECT{0, 0, kViewWidth, kViewHeight});
      holder->SetBounds(step == 22 ? RECT{-7, -3, kViewWidth + 50, kViewHeight + 50}
                                   : RECT{0, 0, kViewWidth, kViewHeight});
      Paint(step == 28 ? kViewWidth - 30 : kViewWidth, kViewHeight);  // a size change
      ExpectFresh(look.name, step);
    }
    // The map window draws a track anew: the kept one no longer fits.
    VGPSTrack* track = objects[0]->GetTrack();
    std::vector<VTrackPoint> points;
    for (POSITION pos = track->GetTrackPoints().GetHeadPosition(); pos;)
      points.push_back(track->GetTrackPoints().GetNext(pos));
    track->RemoveAllTrackPoints();
    for (const VTrackPoint& p : points) track->AppendTrackPoint(p.x + 5, p.y, p.time, p.newSegment);
    Paint(kViewWidth, kViewHeight);
    ExpectFresh(look.name, -1);
  }
}

// Tracks far longer than what a sample changes, growing at the head by
// up to a few hundred points and losing as many at the tail: after every
// step the kept painter's picture and track-point records are those of a
// painter that walks every track anew. Among them a straight run (its walk
// never settles back into the kept one), a track standing on one pixel for
// long runs, and points coming back to pixels they left.
TEST_F(LiveTracksTest, LongTracksGrowingAndShrinkingAreWalkedAsAFreshPainterWalksThem) {
  struct Mover {
    double x, y, dx, dy;
  };
  Mover movers[] = {{10, 10, 3.0, 1.0},  // straight, every point on the line
                    {200, 150, 0.0, 0.0},  // standing, then stepping
                    {50, 250, 1.7, -0.9},  // bouncing
                    {390, 20, -0.45, 0.6}};
  std::vector<VGPSObject*> objects;
  for (size_t i = 0; i < std::size(movers); ++i) {
    VGPSObject* object = AddObject(-500, -500, false);
    object->SetTrackVisible(true);
    objects.push_back(object);
  }
  constexpr int kMaximum = 700;
  int64_t time = 0;
  auto grow = [&](int count) {
    for (int n = 0; n < count; ++n) {
      time += 100;
      for (size_t i = 0; i < objects.size(); ++i) {
        Mover& m = movers[i];
        if (i == 1 && time % 9000 == 0) m.x += 3;  // a step now and then
        if (m.x + m.dx < 5 || m.x + m.dx > kViewWidth - 5) m.dx = -m.dx;
        if (m.y + m.dy < 5 || m.y + m.dy > kViewHeight - 5) m.dy = -m.dy;
        m.x += m.dx;
        m.y += m.dy;
        objects[i]->GetTrack()->PushTrackPoint(static_cast<int32_t>(std::lround(m.x)),
                                               static_cast<int32_t>(std::lround(m.y)), time, kMaximum);
      }
    }
  };
  const struct {
    const char* name;
    int32_t trackStyle, markType;
  } looks[] = {{"line alone", 1, 0}, {"line with marks", 1, 3}, {"marks alone", 0, 2}};
  grow(kMaximum + 40);
  for (const auto& look : looks) {
    ctrl->GetTrackOptions().SetLineOptions(look.trackStyle, 2, kRed);
    ctrl->GetTrackOptions().SetMarkOptions(look.markType, 1, 1, kGreen, kBlue);
    for (int step = 0; step < 24; ++step) {
      grow(step % 6 == 5 ? 300 : 1 + step * 11 % 150);
      Paint(kViewWidth, kViewHeight);
      const AgainstOwn own = AgainstOwnPainter(kViewWidth);
      EXPECT_GT(own.drawn, 500) << look.name << ", step " << step;
      EXPECT_EQ(own.differences, 0) << look.name << ", step " << step;
      EXPECT_TRUE(own.sameRecords) << look.name << ", step " << step;
    }
  }
}

// A colour signal bound, and given back, between two paints of tracks that
// did not change: the very next paint takes it up, though the walks of the
// paint before were kept.
TEST_F(LiveTracksTest, ColourSignalsBoundBetweenPaintsAreTakenUpAtOnce) {
  ctrl->GetTrackOptions().SetLineOptions(1, 3, kRed);
  ctrl->GetTrackOptions().SetMarkOptions(3, 1, 2, kGreen, kBlue);
  VGPSObject* object = AddObject(-500, -500, false);
  object->SetTrackVisible(true);
  for (int i = 1; i <= 300; ++i) {
    object->GetTrack()->PushTrackPoint(20 + i, 40 + (i * 7) % 200, 100LL * i, 1000);
    host->AddSample(colour, 100ULL * static_cast<ULONGLONG>(i), static_cast<double>(i % 2 ? kMagenta : kBlue));
  }
  for (uint32_t kind = 0; kind < 3; ++kind) {
    Paint(kViewWidth, kViewHeight);
    ASSERT_TRUE(SUCCEEDED(ctrl->SelectColorObjectSignal(kind, "Colour", false)));
    Paint(kViewWidth, kViewHeight);
    EXPECT_EQ(AgainstOwnPainter(kViewWidth).differences, 0) << "kind " << kind << " bound";
    ctrl->ReleaseColorSignal(kind);
    Paint(kViewWidth, kViewHeight);
    EXPECT_EQ(AgainstOwnPainter(kViewWidth).differences, 0) << "kind " << kind << " given back";
  }
}

// Colour signals that give every new sample another colour, for line, marks
// and fill, in more pairs than the painter keeps mark sprites for, while the
// tracks grow and the size changes now and then: after every sample the kept
// painter's picture is the one a painter of its own paints.
TEST_F(LiveTracksTest, ColoursChangingEverySampleAreFollowedByTheKeptPainter) {
  ITelmiraActiveX* telmira = nullptr;
  ASSERT_TRUE(SUCCEEDED(ctrl->GetControllingUnknown()->QueryInterface(
      IID_ITelmiraActiveX, reinterpret_cast<void**>(&telmira))));
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  // Line and marks take one signal, the fill another.
  const ULONG fill = host->AddSignal(FakeSignal("Fill"));
  for (uint32_t kind = 0; kind < 3; ++kind)
    ASSERT_TRUE(SUCCEEDED(ctrl->SelectColorObjectSignal(kind, kind == 2 ? "Fill" : "Colour", false)));
  ctrl->GetTrackOptions().SetLineOptions(1, 3, kRed);
  ctrl->GetTrackOptions().SetMarkOptions(3, 1, 2, kGreen, kBlue);
  VGPSObject* slow = AddObject(-500, -500, false);
  VGPSObject* fast = AddObject(-500, -500, false);
  slow->SetTrackVisible(true);
  fast->SetTrackVisible(true);
  constexpr int kMaximum = 40;
  int width = kViewWidth;
  for (int i = 1; i <= 150; ++i) {
    const int64_t time = 100LL * i;
    // Seven line and mark colours in turn, a fill of its own for every sample.
    host->AddSample(colour, static_cast<ULONGLONG>(time),
                    static_cast<double>(RGB(i % 7 * 37, 255 - i % 7 * 31, 128 + i % 7 * 17)));
    host->AddSample(fill, static_cast<ULONGLONG>(time),
                    static_cast<double>(RGB(i * 59 % 256, 255 - i % 128, i * 17 % 256)));
    slow->GetTrack()->PushTrackPoint(60 + i / 3, 50 + i / 5, time, kMaximum);
    fast->GetTrack()->PushTrackPoint(20 + (i * 13) % 360, 120 + (i % 2 ? i % 150 : -(i % 90)), time,
                                     kMaximum);
    if (i % 25 == 0) width = width == kViewWidth ? kViewWidth - 41 : kViewWidth;
    Paint(width, kViewHeight);
    const AgainstOwn own = AgainstOwnPainter(width);
    EXPECT_GT(own.drawn, 20) << "sample " << i;
    EXPECT_EQ(own.differences, 0) << "sample " << i;
  }
  for (uint32_t kind = 0; kind < 3; ++kind) ctrl->ReleaseColorSignal(kind);
  telmira->OnMeasurementStop();
  telmira->Release();
}

TEST_F(TrackThinningTest, BadTracksPaintAlikeWithAndWithoutThinning) {
  std::vector<VTrackPoint> still, wild;
  for (int i = 0; i < 1000; ++i) still.push_back(VTrackPoint{120, 80, false, 1000LL * i});
  // Far outside the view, and the minimum a NaN position converts to.
  const int32_t outside[][2] = {{-3000000, 100}, {3000000, 100}, {INT32_MIN, INT32_MIN},
                                {INT32_MAX, 50},  {50, INT32_MIN}, {200, 150},
                                {200, 150},       {INT32_MIN, INT32_MIN}};
  for (int round = 0; round < 50; ++round)
    for (const auto& p : outside)
      wild.push_back(VTrackPoint{Base::ClampToInt32(static_cast<int64_t>(p[0]) + round), p[1], false,
                                 7LL * round});
  ctrl->GetTrackOptions().SetMarkOptions(3, 1, 2, kGreen, kBlue);
  for (const auto* points : {&still, &wild}) {
    VGPSObject* object = AddTrackObject(*points);
    const Answers thinned = PaintAndAsk(true, nullptr, 3);
    const Answers every = PaintAndAsk(false, nullptr, 3);
    EXPECT_EQ(Differences(thinned, every), 0);
    EXPECT_TRUE(thinned.clicks == every.clicks);
    RemoveObject(object);
  }
  // A thousand samples on one pixel: one record, and one for the next time.
  VGPSObject* object = AddTrackObject(still);
  PaintAndAsk(true, nullptr, 0);
  EXPECT_EQ(overlay->GetTrackPoints().GetCount(), 2);
  RemoveObject(object);
}

}  // namespace
