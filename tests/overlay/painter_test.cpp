// The overlay painter through a real control, a map window stand-in and the
// fake host: what lands in the overlay's picture (marks, track lines, labels,
// transparency and alpha), the reach of image marks, the hit records, the
// foreign-picture paint, and the painter's behaviour with bad input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndPainter.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/BmpFile.h"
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

class PainterTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = FakeHost::Create();
    colour = host->AddSignal(FakeSignal("Colour"));
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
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
    ctrl->ReleaseAllHostBindings();
    EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
    connections.UnadviseAll();
    EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    EXPECT_EQ(host->Release(), 0u);
    DeleteFileA(bitmapFile.c_str());
    OleUninitialize();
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

  CNavrelCtrl* ctrl = nullptr;
  FakeHost* host = nullptr;
  Host::SinkConnections connections;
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
  ctrl->GetGpsObjects().RemoveAt(ctrl->GetGpsObjects().Find(good));
  delete good;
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
}

TEST_F(PainterTest, RepeatedPaintsLeakNoGdiObjects) {
  AddObject(60, 60, true, "Car");
  VGPSObject* object = AddObject(-500, -500, false);
  AddTrack(object, {{100, 120, false, 1}, {180, 120, false, 2}});
  ctrl->GetTrackOptions().SetMarkOptions(3, 2, 2, kGreen, kBlue);
  UiTest::Canvas canvas(kWidth, kHeight, RGB(9, 9, 9));
  auto paintBoth = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Paint();
      overlay->PaintTo(canvas.Dc(), RECT{0, 0, kWidth, kHeight}, 1.0, 1.0);
    }
  };
  paintBoth(10);
  const long after10 = UiTest::GdiObjectsInUse();
  paintBoth(1000);
  EXPECT_EQ(UiTest::GdiObjectsInUse(), after10);
}

}  // namespace
