// Bitmap objects: frame sizes per drawing context, frames of a strip on the
// main and the pick picture in screen and world sizes (at two scales and
// turned), the substitute picture and its label, highlighting and marking,
// the frame kept between paints, bad pictures, and the legend symbol.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "figra/BitmapFrameCache.h"
#include "figra/kinds/ObjectImage.h"
#include "platform/ResourceHandle.h"
#include "sampled_fixture.h"
#include "ui/canvas.h"

namespace {

using namespace Figra;
using FigraTest::NearBox;
using FigraTest::PixelBox;
using FigraTest::RecordedCall;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kKey = RGB(128, 128, 128);  // red and blue equal: one number either way

class BitmapDrawTest : public FigraTest::SampledDrawTest {
 protected:
  void SetUp() override {
    SampledDrawTest::SetUp();
    // Three 10 x 10 frames, red, green and blue, each with the key colour in
    // its top-left 2 x 2 pixels.
    WritePicture("strip.bmp", 30, 10, [](int x, int y) {
      if (x % 10 < 2 && y < 2) return kKey;
      const COLORREF frames[3] = {kRed, kGreen, kBlue};
      return frames[x / 10];
    });
    WritePicture("wide.bmp", 400, 50, [](int, int) { return kYellow; });
  }
  void TearDown() override {
    AfxSetResourceHandle(nullptr);
    if (m_language) FreeLibrary(m_language);
    SampledDrawTest::TearDown();
  }
  // A bitmap object whose picture is found in the fixture's folder.
  VFigraObjectBitmap* Picture(VFigraType type, std::vector<std::string> keys) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const std::string& key : keys) ini += key + "\r\n";
    auto* object = Load<VFigraObjectBitmap>(type, ini);
    object->SetImageFolder(folder.Path().c_str());
    CString errors;
    object->ConnectSignals(errors);
    return object;
  }
  // The substitute picture 10 comes from the language library.
  void UseLanguageLibrary() {
    m_language = LoadLibraryExA("Navrel01.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m_language, nullptr);
    AfxSetResourceHandle(m_language);
  }
  std::pair<int, int> Frame(VFigraObjectBitmap* object, int i = 0) {
    std::vector<int32_t> widths, heights;
    object->LayoutFrames(object->GetType(), context, context.viewMasks, widths, heights);
    return {widths.at(static_cast<size_t>(i)), heights.at(static_cast<size_t>(i))};
  }

  HMODULE m_language = nullptr;
};

TEST_F(BitmapDrawTest, FrameSizes) {
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
    std::pair<int, int> size;
  } cases[] = {
      {9, {"Bitmap_Count=4"}, {100, 50}},
      {9, {"Bitmap_Count=4", "DimHeight=25"}, {50, 25}},  // proportions kept
      {9, {"Bitmap_Count=4", "DimWidth=50"}, {50, 25}},
      {9, {"Bitmap_Count=4", "DimWidth=7", "DimHeight=9"}, {7, 9}},
      {9, {"Bitmap_Count=0"}, {400, 50}},  // taken as 1
      // More frames than pixels: an empty frame, and no division by it.
      {9, {"Bitmap_Count=1000", "DimWidth=20"}, {20, 0}},
      {9, {"Bitmap_Count=1000", "DimHeight=20"}, {0, 20}},
      {9, {"DimWidth=1e300"}, {0, 0}},
      // World sizes at scale 2: y scaled by the longitude scale with IsGPS,
      // else along z, which the transformation ignores.
      {10, {"IsGPS=1", "DimWidth=30", "DimHeight=20"}, {60, 40}},
      {10, {"IsGPS=0", "DimWidth=30", "DimHeight=20"}, {60, 0}},
      {24, {"IsGPS=1", "DimWidth=1000", "DimHeight=20"}, {1024, 40}},
  };
  transformation.scale = 2.0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys.back());
    std::vector<std::string> keys = c.keys;
    keys.push_back("Bitmap_File=wide.bmp");
    EXPECT_EQ(Frame(Picture(c.type, keys)), c.size);
  }
  // A context whose view mask is exactly 1 takes the picture's frame.
  FigraTest::RecordingFigraDC second{&transformation, 49};
  context.dcs = {&dc, &second};
  context.viewMasks = {0xFFFF, 1};
  VFigraObjectBitmap* world = Picture(10, {"Bitmap_File=wide.bmp", "IsGPS=1", "DimWidth=30"});
  EXPECT_EQ(Frame(world, 0), std::make_pair(60, 7));
  EXPECT_EQ(Frame(world, 1), std::make_pair(400, 50));
  // Without a picture: nothing.
  EXPECT_EQ(Frame(Picture(9, {"Bitmap_File=none.bmp"})), std::make_pair(0, 0));
}

TEST_F(BitmapDrawTest, ScreenSizeFramesOfAStrip) {
  // The middle frame centred on the pixel (50, 60): 45 .. 55 by 55 .. 65.
  const struct {
    const char* name;
    std::vector<std::string> keys;
    double scale;
  } cases[] = {
      {"plain", {}, 1.0},
      {"another scale", {}, 2.0},
      {"turned: a pixel TYPE does not turn", {"RotationAngle=90"}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPictures();
    transformation.scale = c.scale;
    std::vector<std::string> keys = c.keys;
    for (const char* key : {"Bitmap_File=strip.bmp", "Bitmap_Count=3", "Bitmap_Index=1",
                            "COLOR=8421504", "X1=50.9", "Y1=60.2"}) {
      keys.push_back(key);
    }
    Draw(Picture(9, keys));
    EXPECT_EQ(main.At(50, 60), kGreen);
    EXPECT_EQ(main.At(53, 63), kGreen);
    EXPECT_EQ(main.At(45, 55), kBackground) << "the key colour is left out";
    EXPECT_EQ(main.Count(kRed) + main.Count(kBlue), 0);
    EXPECT_TRUE(NearBox(PickBox(0), {45, 55, 55, 65}, 0));
    // Pixel for pixel: the frame where it is not the key, the background and
    // no object where it is.
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        const bool key = x < 2 && y < 2;
        ASSERT_EQ(main.At(45 + x, 55 + y), key ? kBackground : kGreen) << x << "," << y;
        ASSERT_EQ(PickAt(45 + x, 55 + y), key ? -1 : 0) << x << "," << y;
      }
  }
  // Half transparent: blended over the background, the pick picture the same.
  ClearPictures();
  Draw(Picture(9, {"Bitmap_File=strip.bmp", "Bitmap_Count=3", "Bitmap_Index=1", "COLOR=8421504",
                   "X1=50", "Y1=60", "Transparency=50"}));
  EXPECT_TRUE(UiTest::Canvas::Near(main.At(50, 60), RGB(0, 127, 0), 3)) << main.At(50, 60);
  EXPECT_TRUE(NearBox(PickBox(0), {45, 55, 55, 65}, 0));
}

TEST_F(BitmapDrawTest, FrameIndexOutsideTheStripDrawsOnlyTheLabel) {
  for (const char* index : {"Bitmap_Index=3", "Bitmap_Index=-1"}) {
    SCOPED_TRACE(index);
    Draw(Picture(9, {"Bitmap_File=strip.bmp", "Bitmap_Count=3", index, "VALUE=5"}));
    EXPECT_EQ(dc.Count("DrawBitmap"), 0u);
    EXPECT_EQ(dc.Count("DrawTextBox"), 1u);
  }
  Draw(Picture(9, {"Bitmap_File=strip.bmp", "Bitmap_Count=0"}));
  EXPECT_EQ(dc.Count("DrawBitmap"), 0u) << "no index lies in 0 .. -1";
}

TEST_F(BitmapDrawTest, WorldSizeFramesAtTwoScalesAndTurned) {
  // 20 by 10 world units around the position at the view's (100, 100).
  const struct {
    double rotation;
    PixelBox box;
  } cases[] = {{0, {80, 90, 120, 110}}, {90, {90, 80, 110, 120}}};
  for (const auto& c : cases) {
    for (const double scale : {2.0, 4.0}) {
      for (const VFigraType type : {10, 24}) {
        SCOPED_TRACE(std::to_string(c.rotation) + " at " + std::to_string(scale) + " TYPE " +
                     std::to_string(type));
        ClearPictures();
        transformation.scale = scale;
        Draw(Picture(type, {"Bitmap_File=wide.bmp", "IsGPS=1", Key("DimWidth", 40 / scale),
                            Key("DimHeight", 20 / scale / GetLongitudeScale(0.0) + 1e-9),
                            Key("RotationAngle", c.rotation)}));
        EXPECT_TRUE(NearBox(PickBox(0), c.box));
        EXPECT_EQ(main.At(100, 100), kYellow);
      }
    }
  }
}

TEST_F(BitmapDrawTest, VisibilityOfTurnedWorldFrames) {
  dc.EnableVisibilityCheck(true);
  // Centred on the pixel (-10, -10), 40 by 20, turned by 30 degrees: only
  // the lower right corner, near (2, 8), lies in the view.
  transformation.originX = -10;
  transformation.originY = -10;
  const std::string height = Key("DimHeight", 20 / GetLongitudeScale(0.0) + 1e-9);
  Draw(Picture(10, {"Bitmap_File=wide.bmp", "IsGPS=1", "DimWidth=40", height,
                    "RotationAngle=30"}));
  EXPECT_EQ(dc.Count("DrawBitmapPoints"), 1u);
  EXPECT_GT(PickCount(0), 0);
  EXPECT_EQ(PickAt(12, 1), -1);
  // Wholly outside: not drawn at all.
  Draw(Picture(10, {"Bitmap_File=wide.bmp", "IsGPS=1", "X1=-200", "DimWidth=40", height,
                    "RotationAngle=30"}));
  EXPECT_EQ(dc.Count("DrawBitmapPoints"), 0u);
}

TEST_F(BitmapDrawTest, SubstitutePictureAndFileNameLabel) {
  UseLanguageLibrary();
  VFigraObjectBitmap* object = Picture(9, {"Bitmap_File=missing.bmp", "Bitmap_Count=4",
                                           "Bitmap_Index=3", "X1=50", "Y1=50", "COLOR=255",
                                           "TextColor=65280", "VALUE_TEXTALIGNMENT=0"});
  ASSERT_NE(object->GetImage(), nullptr);
  EXPECT_FALSE(object->IsImageLoaded());
  Draw(object);
  // The whole substitute (32 x 32) squeezed into a frame of 32 / 4 by 32.
  ASSERT_EQ(dc.Count("DrawBitmap"), 1u);
  const RecordedCall bitmap = dc.Of("DrawBitmap")[0];
  EXPECT_EQ(bitmap.args, (std::vector<double>{50, 50, 8, 32, 0}));
  EXPECT_EQ(bitmap.frameIndex, 0);
  EXPECT_EQ(bitmap.frameCount, 1);
  ASSERT_EQ(dc.Count("DrawTextBox"), 1u);
  const RecordedCall label = dc.Of("DrawTextBox")[0];
  EXPECT_EQ(label.text, "missing.bmp");
  EXPECT_EQ(label.textColour, RGB(0, 0, 0));
  EXPECT_TRUE(label.opaque);
  EXPECT_EQ(label.alignment, 6u);
  EXPECT_GT(PickCount(0), 0);

  // Highlighted: the black text turns white.
  context.invertColours = true;
  Draw(object);
  EXPECT_EQ(dc.Of("DrawTextBox").at(0).textColour, RGB(255, 255, 255));
  context.invertColours = false;

  // No picture folder: no picture at all, the name all the same.
  auto* bare = Load<VFigraObjectBitmap>(9, "[FIGRA_OBJECT_1]\r\nBitmap_File=strip.bmp\r\n");
  CString errors;
  bare->ConnectSignals(errors);
  EXPECT_EQ(bare->GetImage(), nullptr);
  ClearPictures();
  Draw(bare);
  EXPECT_EQ(dc.Of("DrawTextBox").at(0).text, "strip.bmp");
  EXPECT_EQ(main.Count(RGB(200, 0, 0)), 0);

  // A file that is no picture: the substitute.
  folder.Write("broken.bmp", "BM this is not a picture");
  EXPECT_FALSE(Picture(9, {"Bitmap_File=broken.bmp"})->IsImageLoaded());
}

TEST_F(BitmapDrawTest, DrawTakesTheContextsFolderWhileItHasNone) {
  auto* object = Load<VFigraObjectBitmap>(9, "[FIGRA_OBJECT_1]\r\nBitmap_File=strip.bmp\r\n");
  context.baseDirectory = folder.Path().c_str();
  Draw(object);
  EXPECT_EQ(object->GetImageFolder(), CString(folder.Path().c_str()));
  EXPECT_EQ(object->GetImage(), nullptr) << "Draw does not load the picture";
  CString errors;
  object->ConnectSignals(errors);
  EXPECT_TRUE(object->IsImageLoaded());
}

TEST_F(BitmapDrawTest, HighlightedPicturesAreInvertedAndMarkedOnesFramed) {
  const std::vector<std::string> keys = {"Bitmap_File=strip.bmp", "Bitmap_Count=3",
                                         "COLOR=8421504", "X1=100", "Y1=100"};
  const struct {
    const char* name;
    bool selected, invert, marked;
    COLORREF centre;
  } cases[] = {
      {"plain", false, false, false, kRed},
      {"selected", true, false, false, RGB(0, 255, 255)},
      {"under the mouse", false, true, false, RGB(0, 255, 255)},
      {"marked", false, false, true, kRed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPictures();
    std::vector<std::string> k = keys;
    if (c.marked) k.push_back("IsMarked=1");
    VFigraObjectBitmap* object = Picture(9, k);
    context.selectedObject = c.selected ? object : nullptr;
    context.invertColours = c.invert;
    Draw(object);
    EXPECT_EQ(main.At(100, 100), c.centre);
    EXPECT_EQ(main.At(95, 95), kBackground) << "the key is never inverted";
    EXPECT_EQ(dc.Count("DrawSelectionFrame"), c.marked ? 1u : 0u);
    EXPECT_EQ(dc.Of("DrawBitmap").at(0).args.back(), c.selected || c.invert ? 1.0 : 0.0);
  }
}

TEST_F(BitmapDrawTest, TheFrameIsConvertedOnlyWhenItChanges) {
  VFigraObjectBitmap* object =
      Picture(9, {"Bitmap_File=strip.bmp", "Bitmap_Count=3", "COLOR=8421504", "X1=50", "Y1=50"});
  const VBitmapFrameCache* cache = object->GetFrameCache();
  ASSERT_NE(cache, nullptr);
  for (int paint = 0; paint < 5; ++paint) Draw(object);
  EXPECT_EQ(cache->GetConversionCount(), 2) << "the frame and its mask, once";
  EXPECT_EQ(main.At(52, 52), kRed);

  // Under the mouse: the inverted frame; its mask stays.
  context.invertColours = true;
  Draw(object);
  EXPECT_EQ(cache->GetConversionCount(), 3);
  context.invertColours = false;

  // Back, at another frame and another pick index: the frame and the mask
  // anew, once.
  const int first = object->GetFirstOwnIndex();
  ASSERT_TRUE(object->SetPropertyDouble(first + VFigraObjectBitmap::kBitmapIndex, 2, 1, 0));
  context.valuesUpdated = true;
  Draw(object, 4);
  Draw(object, 4);
  EXPECT_EQ(cache->GetConversionCount(), 5);
  EXPECT_EQ(main.At(52, 52), kBlue);
  EXPECT_EQ(PickAt(52, 52), 4);

  // A new picture comes with a new cache.
  ASSERT_TRUE(object->SetPropertyText(first + VFigraObjectBitmap::kBitmapFile, "strip.bmp"));
  ASSERT_NE(object->GetFrameCache(), nullptr);
  EXPECT_EQ(object->GetFrameCache()->GetConversionCount(), 0);
}

TEST_F(BitmapDrawTest, HostileValuesDrawNothingAndReturn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    VFigraType type;
    int property;  // -1 - entry: an own entry
    double value;
  } cases[] = {
      {9, VFigraObject::PropertyOf(VFigraObject::kX1), nan},
      {9, VFigraObject::PropertyOf(VFigraObject::kY1), 1e300},
      {9, -1 - VFigraObjectBitmap::kDimWidth, 1e9},  // the frame far beyond every view
      {9, -1 - VFigraObjectBitmap::kBitmapCount, 1e9},
      {9, -1 - VFigraObjectBitmap::kBitmapIndex, -inf},
      {10, VFigraObject::PropertyOf(VFigraObject::kX1), -inf},
      {10, VFigraObject::PropertyOf(VFigraObject::kRotationAngle), nan},
      {10, -1 - VFigraObjectBitmap::kDimHeight, nan},
      {24, -1 - VFigraObjectBitmap::kDimWidth, 1e300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.property));
    VFigraObjectBitmap* object =
        Picture(c.type, {"Bitmap_File=strip.bmp", "Bitmap_Count=3", "IsGPS=1", "DimWidth=5",
                         "DimHeight=5"});
    const int property = c.property < 0 ? object->GetFirstOwnIndex() - 1 - c.property : c.property;
    ASSERT_TRUE(object->SetPropertyDouble(property, c.value, 1, 0));
    ClearPictures();
    context.valuesUpdated = true;
    Draw(object);
    EXPECT_LT(PickCount(0), 200);
  }
}

TEST_F(BitmapDrawTest, LegendSymbol) {
  // A strip of four 10 x 10 frames; cell 40 x 20.
  WritePicture("four.bmp", 40, 10, [](int x, int) {
    const COLORREF frames[4] = {kRed, kGreen, kBlue, kYellow};
    return frames[x / 10];
  });
  WritePicture("big.bmp", 100, 50, [](int x, int) { return x < 50 ? kRed : kBlue; });
  const CRect cell(0, 0, 40, 20);
  const struct {
    const char* name;
    std::vector<std::string> keys;
    std::vector<std::pair<POINT, COLORREF>> pixels;
  } cases[] = {
      // The last frame at (15 .. 25, 5 .. 15).
      {"index 3", {"Bitmap_File=four.bmp", "Bitmap_Count=4", "Bitmap_Index=3"},
       {{{20, 10}, kYellow}, {{14, 10}, kBackground}}},
      // Outside the strip: the whole strip as one frame.
      {"index 4", {"Bitmap_File=four.bmp", "Bitmap_Count=4", "Bitmap_Index=4"},
       {{{5, 10}, kRed}, {{35, 10}, kYellow}}},
      {"index -1", {"Bitmap_File=four.bmp", "Bitmap_Count=4", "Bitmap_Index=-1"},
       {{{5, 10}, kRed}, {{35, 10}, kYellow}}},
      // Larger than the cell: squeezed into it.
      {"squeezed", {"Bitmap_File=big.bmp"}, {{{5, 2}, kRed}, {{35, 17}, kBlue}}},
      // More frames than pixels: no frame to show.
      {"1000 frames", {"Bitmap_File=four.bmp", "Bitmap_Count=1000", "Bitmap_Index=5"},
       {{{20, 10}, kBackground}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearPictures();
    Picture(9, c.keys)->DrawLegendSymbol(&dc, cell);
    for (const auto& [p, colour] : c.pixels) EXPECT_EQ(main.At(p.x, p.y), colour) << p.x << "," << p.y;
  }
  // The file's name in place of the value text, only when there is one.
  UseLanguageLibrary();
  for (const bool withValue : {false, true}) {
    std::vector<std::string> keys = {"Bitmap_File=gone.bmp"};
    if (withValue) keys.push_back("VALUE=1");
    dc.Clear();
    Picture(9, keys)->DrawLegendSymbol(&dc, cell);
    EXPECT_EQ(dc.Count("DrawTextBox"), withValue ? 1u : 0u);
    if (withValue) {
      EXPECT_EQ(dc.Of("DrawTextBox")[0].text, "gone.bmp");
    }
  }
}

}  // namespace
