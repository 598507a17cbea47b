// Figures kept from paint to paint (world ellipses, polylines and
// polynomials over a range) against the same figures drawn anew on every
// paint: the very same main and pick pictures on the paint that keeps them
// and on those that set them, over another background too; a change of
// place, size, colour or pick index draws anew; blended figures are
// refused; labels laid out once. The stamps themselves: a figure reaching
// beyond its areas is refused, figures that change on every paint are not
// held on to, and the pictures' rows are found either way up.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "figra/FigureStamp.h"
#include "platform/Handles.h"
#include "sampled_fixture.h"

namespace {

using namespace Figra;
using Outcome = VFigureStamps::Outcome;

class FigureStampTest : public FigraTest::SampledDrawTest {
 protected:
  void TearDown() override {
    VFigraDC::SetStampsEnabled(true);
    FigraTest::SampledDrawTest::TearDown();
  }
  using Pictures = std::pair<std::vector<COLORREF>, std::vector<int>>;
  Pictures Paint(VFigraObject* object, COLORREF background, int pickIndex = 0) {
    ClearPictures();
    const RECT all = {0, 0, kSize, kSize};
    dc.FillSolidRect(&all, background);
    Draw(object, pickIndex);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) pixels.push_back(main.At(x, y));
    return {pixels, PickPicture()};
  }
  Pictures PaintAnew(VFigraObject* object, COLORREF background, int pickIndex = 0) {
    VFigraDC::SetStampsEnabled(false);
    Pictures pictures = Paint(object, background, pickIndex);
    VFigraDC::SetStampsEnabled(true);
    return pictures;
  }
  Outcome Last() const { return dc.GetFigureStamps().GetLastOutcome(); }

  static std::vector<std::string> With(std::vector<std::string> keys,
                                       const std::vector<std::string>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  }
};

const std::vector<std::string> kPolyline = {
    "XArray=-80;-40;-40;-39.6;10;60;60;20;-80;-70;-60", "YArray=-60;30;30;30.2;-70;20;80;80;-60;-60;-60",
    "ZArray=0", "NUMBER_OF_POINTS=-1"};

TEST_F(FigureStampTest, KeptFiguresSetTheSamePixelsAsDrawnAnew) {
  const struct {
    const char* name;
    VFigraType type;
    std::vector<std::string> keys;
  } kinds[] = {
      {"filled ellipse", 34, {"DimWidth=90", "DimHeight=50", "FillColor=65280"}},
      {"turned ellipse", 34, {"DimWidth=90", "DimHeight=50", "RotationAngle=30"}},
      {"ellipse off the edge", 34, {"X1=80", "DimWidth=70", "DimHeight=120", "FillColor=255"}},
      {"polyline", 32, kPolyline},
      {"turned polyline", 32, With(kPolyline, {"RotationAngle=30"})},
      {"polynomial over a range with gaps and ticks", 39,
       {"B=-0.5", "C=0.012", "LowerRange=-85", "UpperRange=90", "StepSize=1.5", "Gaps1ofX=5",
        "Lines1ofX=9", "LinesLength=6"}},
  };
  const struct {
    std::vector<std::string> keys;
    bool kept;
  } looks[] = {
      {{"PEN_WIDTH=1"}, true},
      {{"PEN_WIDTH=3"}, true},
      {{"PEN_WIDTH=4", "Transparency=50"}, false},
  };
  for (const auto& kind : kinds) {
    for (const auto& look : looks) {
      SCOPED_TRACE(std::string(kind.name) + " " + look.keys.back());
      const std::vector<std::string> keys =
          With(With(kind.keys, look.keys), {"COLOR=" + std::to_string(RGB(200, 40, 90))});
      VFigraObject* object = Build(kind.type, keys);
      const Pictures plain = PaintAnew(object, kBackground);
      const Pictures otherPlain = PaintAnew(object, RGB(250, 250, 0));
      // Drawn, then kept (or refused), then set over another background.
      const Outcome outcomes[] = {Outcome::kDrawn, look.kept ? Outcome::kKept : Outcome::kRefused,
                                  look.kept ? Outcome::kSet : Outcome::kRefused};
      for (int paint = 0; paint < 3; ++paint) {
        SCOPED_TRACE(paint);
        const Pictures kept = Paint(object, paint < 2 ? kBackground : RGB(250, 250, 0));
        EXPECT_EQ(Last(), outcomes[paint]);
        EXPECT_EQ(kept.first, paint < 2 ? plain.first : otherPlain.first) << "main picture";
        EXPECT_EQ(kept.second, plain.second) << "pick picture";
      }
      EXPECT_GT(PickCount(0), 20) << "the object is drawn";
    }
  }
}

TEST_F(FigureStampTest, AChangedFigureIsDrawnAnew) {
  const struct {
    VFigraType type;
    std::vector<std::string> keys;
  } kinds[] = {{34, {"DimWidth=60", "DimHeight=40", "FillColor=65280"}}, {32, kPolyline}};
  // Marked figures are always drawn anew: their frames reach beyond them.
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int pickIndex;
  } changes[] = {
      {"moved", {"X1=7"}, 0},        {"another colour", {"COLOR=255"}, 0},
      {"wider pen", {"PEN_WIDTH=2"}, 0}, {"another pick index", {}, 3},
      {"marked", {"IsMarked=1"}, 0},
  };
  for (const auto& kind : kinds) {
    VFigraObject* object = Build(kind.type, kind.keys);
    Paint(object, kBackground);
    Paint(object, kBackground);
    ASSERT_EQ(Last(), Outcome::kKept);
    for (const auto& change : changes) {
      SCOPED_TRACE(std::to_string(kind.type) + " " + change.name);
      std::vector<std::string> keys = With(kind.keys, change.keys);
      // Polylines move by their points, not their position.
      if (kind.type == 32 && std::string(change.name) == "moved") keys.front().insert(7, "-90;");
      VFigraObject* changed = Build(kind.type, keys);
      const Pictures plain = PaintAnew(changed, kBackground, change.pickIndex);
      EXPECT_EQ(Paint(changed, kBackground, change.pickIndex), plain);
      if (std::string(change.name) != "marked") {
        EXPECT_EQ(Last(), Outcome::kDrawn);
      }
      EXPECT_GT(PickCount(change.pickIndex), 20);
    }
  }
}

TEST_F(FigureStampTest, LabelsLaidOutOnceDrawTheSame) {
  const uint32_t alignments[] = {0, VDCTextDrawData::kEndAtPoint,
                                 VDCTextDrawData::kStartAtPoint | VDCTextDrawData::kEndAtPoint,
                                 VDCTextDrawData::kAbovePoint,
                                 VDCTextDrawData::kAbovePoint | VDCTextDrawData::kBelowPoint};
  // The second text at the same place must not take the first one's box.
  const std::string texts[] = {"12.5", "-1234567.891", "12.5"};
  // The opaque background's box and the pick box of each label laid out anew.
  std::map<std::pair<uint32_t, std::string>, std::vector<int>> anew;
  for (const uint32_t alignment : alignments) {
    for (const bool kept : {false, true, true}) {
      SCOPED_TRACE(std::to_string(alignment) + (kept ? " kept" : " anew"));
      VFigraDC::SetStampsEnabled(kept);
      VDCTextDrawData data(false, 0, alignment, OPAQUE, RGB(250, 250, 250), RGB(0, 0, 200));
      for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ClearPictures();
        dc.SetPickIndex(0);
        dc.DrawTextBox(100, 100, text.c_str(), data, nullptr);
        dc.SetPickIndex(-1);
        const FigraTest::PixelBox fill = ColourBox(RGB(0, 0, 200)), picked = PickBox(0);
        const std::vector<int> boxes = {fill.left,   fill.top,   fill.right,   fill.bottom,
                                        picked.left, picked.top, picked.right, picked.bottom};
        if (kept) {
          EXPECT_EQ(boxes, anew[std::make_pair(alignment, text)]);
        } else {
          anew[std::make_pair(alignment, text)] = boxes;
        }
      }
    }
  }
  EXPECT_NE(anew[std::make_pair(0u, texts[0])], anew[std::make_pair(0u, texts[1])]);
}

// The stamps on a plain DIB: a rectangle filled by GDI.
class StampCoreTest : public ::testing::Test {
 protected:
  static constexpr int kSide = 64;
  // A 32-bit DIB section, bottom-up for a positive height.
  static HBITMAP MakeDib(LONG height, void** pixels) {
    return Base::MakeDibSection32(kSide, height > 0 ? height : -height, height > 0, pixels);
  }
  void SetUp() override {
    bitmap = MakeDib(kSide, &bits);  // bottom-up, as the overlay's pictures
    ASSERT_NE(bitmap, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  void Clear() {
    const RECT all = {0, 0, kSide, kSide};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  // Pixels of the colour inside and outside the rectangle.
  std::pair<int, int> Count(const RECT& r, COLORREF colour) const {
    int inside = 0, outside = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        if (GetPixel(dc, x, y) != colour) continue;
        const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        (in ? inside : outside)++;
      }
    return {inside, outside};
  }
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(StampCoreTest, AFigureReachingBeyondItsAreasIsRefused) {
  const RECT drawn = {10, 10, 30, 30};
  Base::UniqueBrush brush(CreateSolidBrush(RGB(10, 200, 30)));
  const auto draw = [&] { FillRect(dc, &drawn, brush.Get()); };
  const auto flush = [] { GdiFlush(); };
  const struct {
    RECT area;
    Outcome second, third;
  } cases[] = {
      {{8, 8, 32, 32}, Outcome::kKept, Outcome::kSet},
      // The tiles read end at 32: the figure's last column touches them.
      {{12, 12, 28, 28}, Outcome::kKept, Outcome::kSet},
      {{40, 40, 60, 60}, Outcome::kRefused, Outcome::kRefused},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.area.left);
    VFigureStamps stamps;
    const std::string key = "figure " + std::to_string(n++);
    const auto areas = [&](std::vector<RECT>& out) { out.push_back(c.area); };
    const Outcome expected[] = {Outcome::kDrawn, c.second, c.third};
    for (const Outcome outcome : expected) {
      Clear();
      stamps.Draw({dc, nullptr}, key, areas, draw, flush);
      EXPECT_EQ(stamps.GetLastOutcome(), outcome);
      EXPECT_EQ(Count(drawn, RGB(10, 200, 30)), std::make_pair(400, 0));
    }
  }
}

// A figure refused part way through its capture, long unused when the
// stamps make room: the pixels it read were never kept, so making room
// must not count them off and throw away the figures still in use.
TEST_F(StampCoreTest, MakingRoomKeepsFiguresInUseAfterARefusal) {
  const RECT large = {10, 10, 30, 30}, small = {40, 40, 42, 42};
  Base::UniqueBrush brush(CreateSolidBrush(RGB(10, 200, 30)));
  const auto drawLarge = [&] { FillRect(dc, &large, brush.Get()); };
  const auto draw = [&] { FillRect(dc, &small, brush.Get()); };
  const auto flush = [] { GdiFlush(); };
  VFigureStamps stamps;
  // Its area ends inside the large rectangle: more set pixels are read
  // than the small kept figure has before the rim of the area refuses it.
  const auto partly = [](std::vector<RECT>& out) { out.push_back(RECT{8, 8, 12, 12}); };
  const auto whole = [](std::vector<RECT>& out) { out.push_back(RECT{36, 36, 46, 46}); };
  for (int i = 0; i < 2; ++i) stamps.Draw({dc, nullptr}, "refused", partly, drawLarge, flush);
  ASSERT_EQ(stamps.GetLastOutcome(), Outcome::kRefused);
  for (int i = 0; i < 3; ++i) stamps.Draw({dc, nullptr}, "kept", whole, draw, flush);
  ASSERT_EQ(stamps.GetLastOutcome(), Outcome::kSet);
  // Figures met once, enough of them to make room twice; the kept one is
  // drawn all along.
  for (int paint = 0; paint < 10000; ++paint) {
    stamps.Draw({dc, nullptr}, "once " + std::to_string(paint), [](std::vector<RECT>&) {}, [] {},
                [] {});
    if (paint % 100 != 99) continue;
    stamps.Draw({dc, nullptr}, "kept", whole, draw, flush);
    ASSERT_EQ(stamps.GetLastOutcome(), Outcome::kSet) << "after " << paint;
  }
}

TEST_F(StampCoreTest, FiguresThatChangeOnEveryPaintAreNotHeldOnTo) {
  // A long polyline's key is large; a live one leaves a new key each paint.
  VFigureStamps stamps;
  std::string key(100000, 'k');
  int drawn = 0;
  for (int paint = 0; paint < 1000; ++paint) {
    key.replace(0, 4, reinterpret_cast<const char*>(&paint), 4);
    stamps.Draw({dc, nullptr}, key, [](std::vector<RECT>&) {}, [&] { ++drawn; }, [] {});
  }
  EXPECT_EQ(drawn, 1000);
  EXPECT_LE(stamps.GetHeldBytes(), size_t{40} << 20);
}

// A probe the DC's clip keeps off the corner tells nothing of the rows'
// direction: no pixels are offered, rather than guessed ones.
TEST_F(StampCoreTest, AProbeThatSetsNothingOffersNoPixels) {
  Base::UniqueRegion away(CreateRectRgn(10, 10, 20, 20));
  ASSERT_NE(SelectClipRgn(dc, away.Get()), ERROR);
  VDibPixels view;
  EXPECT_FALSE(GetDibPixels(dc, view));
  SelectClipRgn(dc, nullptr);
  EXPECT_TRUE(GetDibPixels(dc, view));
}

TEST_F(StampCoreTest, ThePicturesRowsEitherWayUp) {
  for (const LONG height : {LONG{kSide}, LONG{-kSide}}) {
    SCOPED_TRACE(height);
    void* pixels = nullptr;
    Base::UniqueBitmap picture(MakeDib(height, &pixels));
    ASSERT_TRUE(picture);
    HGDIOBJ previous = SelectObject(dc, picture.Get());
    SetPixelV(dc, 0, 0, RGB(9, 8, 7));
    SetPixelV(dc, 5, 2, RGB(1, 2, 3));
    VDibPixels view;
    ASSERT_TRUE(GetDibPixels(dc, view));
    GdiFlush();
    EXPECT_EQ(view.Row(2)[5] & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(9, 8, 7)) << "the probe leaves the picture as it was";
    EXPECT_EQ(GetPixel(dc, 0, kSide - 1), RGB(0, 0, 0));
    SelectObject(dc, previous);
  }
}

}  // namespace
