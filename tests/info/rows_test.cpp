// The info rows: the header buttons' state machine, what each state shows
// and where the buttons lie (also in a row too narrow for them), the rows'
// heights, the icon scaled, centred and cut, the value lines and their
// colours, the kept picture drawn again only when what it shows changed,
// and the legend cell that a graphic object draws into.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/ObjectsController.h"
#include "host/fakes/FakeHost.h"
#include "info/GpsInfoObject.h"
#include "info/LegendObject.h"
#include "platform/OleTypes.h"
#include "tests/info/fake_info_owner.h"
#include "tests/support/BmpFile.h"
#include "tests/ui/canvas.h"
#include "ui/UXTheme.h"

namespace {

using InfoTest::FakeInfoOwner;
using InfoTest::ObjectList;
using UiTest::Canvas;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A distinct colour per strip cell.
COLORREF CellColour(int cell) { return RGB(10 + cell * 10, 200 - cell * 7, 40 + cell * 3); }

// Without the visual-style library: headers keep the background colour.
const Ui::Theme::VUXTheme::Loader kNoLibrary = {
    [] { return static_cast<HMODULE>(nullptr); }, [](HMODULE, const char*) { return FARPROC(); },
    [](HMODULE) {}, [] { return DWORD{10}; }};

// A 32-bit bitmap of width x height from a colour per pixel.
HBITMAP MakeBitmap(int width, int height, const std::function<COLORREF(int, int)>& pixel) {
  void* bits = nullptr;
  HBITMAP bitmap = Base::MakeDibSection32(width, height, false, &bits);
  auto* p = static_cast<uint32_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const COLORREF c = pixel(x, y);
      p[y * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  return bitmap;
}

class RowsTest : public testing::Test {
 protected:
  void SetUp() override {
    Ui::Theme::VUXTheme::SetLoaderForTesting(&kNoLibrary);
    // Twenty cells; the top-left corner of each is magenta (transparent).
    strip.Reset(MakeBitmap(320, 16, [](int x, int y) {
      return x % 16 < 2 && y < 2 ? kMagenta : CellColour(x / 16);
    }));
    normal.Reset(CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg"));
    bold.Reset(CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Shell Dlg"));
    resources.buttonStrip = strip.Get();
  }
  void TearDown() override { Ui::Theme::VUXTheme::SetLoaderForTesting(nullptr); }

  int LineHeight(HDC dc, HFONT font) const {
    Base::SelectObjectScope select(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, "DummyText", 9, &size);
    return size.cy;
  }

  Base::UniqueBitmap strip;
  Base::UniqueFont normal;
  Base::UniqueFont bold;
  VInfoRowResources resources;
  FakeInfoOwner owner;
  ObjectList objects;
};

// ---------------------------------------------------------------------------
// Buttons

TEST_F(RowsTest, ButtonsToggleHoverAndHitInAscendingIdOrder) {
  VBaseLegendObject* row = nullptr;
  VGpsInfoObject gps(nullptr, nullptr, resources, objects.Add(0, 0));
  row = &gps;
  EXPECT_FALSE(row->AddButton(0, ""));
  EXPECT_TRUE(row->AddButton(4, ""));
  EXPECT_TRUE(row->AddButton(2, ""));
  EXPECT_FALSE(row->AddButton(4, "")) << "ids are unique";
  EXPECT_EQ(row->GetButtonState(4), kStateOff) << "a new button is off";
  EXPECT_EQ(row->GetButtonState(9), kStateOff) << "no button reads as off";
  EXPECT_EQ(row->ButtonIdAt(0), 4);
  EXPECT_EQ(row->ButtonIdAt(1), 2);
  EXPECT_EQ(row->ButtonIdAt(2), 0);
  // Overlapping rectangles: the lower id wins, whatever the drawing order.
  row->SetButtonRect(4, RECT{0, 0, 16, 16});
  row->SetButtonRect(2, RECT{8, 0, 24, 16});
  EXPECT_EQ(row->HitTestButton(POINT{10, 5}), 2);
  EXPECT_EQ(row->HitTestButton(POINT{2, 5}), 4);
  EXPECT_EQ(row->HitTestButton(POINT{16 + 8, 5}), 0) << "right edges are outside";

  struct Case {
    int32_t before, afterClick;
  } const clicks[] = {
      {kStateOffHot, kStateOnHot}, {kStateOnHot, kStateOffHot}, {kStateOff, kStateOffHot},
      {kStateOn, kStateOffHot},    {kStateDisabled, kStateDisabled},
  };
  for (const Case& c : clicks) {
    row->SetButtonState(4, c.before);
    EXPECT_EQ(row->ClickButton(POINT{2, 5}), 4) << "also a disabled button answers its id";
    EXPECT_EQ(row->GetButtonState(4), c.afterClick) << c.before;
  }
  EXPECT_EQ(row->ClickButton(POINT{100, 5}), 0);

  // Hover: the hot bit moves to the hovered button; a disabled one stays 0;
  // off every button nothing changes.
  row->SetButtonState(4, kStateOn);
  row->SetButtonState(2, kStateOff);
  EXPECT_EQ(row->HoverButton(POINT{2, 5}), 4);
  EXPECT_EQ(row->GetButtonState(4), kStateOnHot);
  EXPECT_EQ(row->HoverButton(POINT{20, 5}), 2);
  EXPECT_EQ(row->GetButtonState(4), kStateOn);
  EXPECT_EQ(row->GetButtonState(2), kStateOffHot);
  EXPECT_EQ(row->HoverButton(POINT{100, 5}), 0);
  EXPECT_EQ(row->GetButtonState(2), kStateOffHot);
  row->SetButtonState(4, kStateDisabled);
  EXPECT_EQ(row->HoverButton(POINT{2, 5}), 4);
  EXPECT_EQ(row->GetButtonState(4), kStateDisabled);
  EXPECT_EQ(row->GetButtonState(2), kStateOff);
  EXPECT_TRUE(row->IsButtonDisabled(4));
  EXPECT_FALSE(row->IsButtonDisabled(7));
  row->SetButtonState(2, kStateOnHot);
  row->ClearHotStates();
  EXPECT_EQ(row->GetButtonState(2), kStateOn);
  EXPECT_TRUE(row->IsButtonChecked(2));
}

TEST_F(RowsTest, EachKindOfRowGetsItsButtons) {
  VGPSObject* plain = objects.Add(0, 0);
  struct Case {
    VGPSObject* object;
    bool brisen;
    std::vector<int32_t> order;
  } const cases[] = {
      {plain, false, {5, 1, 2, 4, 3}},
      {objects.marker, false, {5, 2}},
      {plain, true, {5, 2, 3}},
      {objects.marker, true, {5, 2}},
  };
  for (const Case& c : cases) {
    VGpsInfoObject row(nullptr, nullptr, resources, c.object);
    row.AddButtons(c.brisen);
    std::vector<int32_t> order;
    for (int i = 0; i < row.GetButtonCount(); ++i) order.push_back(row.ButtonIdAt(i));
    EXPECT_EQ(order, c.order) << (c.object == objects.marker) << c.brisen;
  }
}

// Every button state shows its cell of the strip at the button's place, in
// window coordinates offset by the row's own place.
// With the strip alone (a transparent copy) and with its mask (two copies).
TEST_F(RowsTest, ButtonsShowTheirCellForTheirStateAndKeepWindowRectangles) {
  HBITMAP mask = nullptr, image = nullptr;
  ASSERT_TRUE(VBaseLegendObject::MakeButtonMask(strip, &mask, &image));
  Base::UniqueBitmap ownedMask(mask), ownedImage(image);
  for (bool masked : {false, true}) {
    VInfoRowResources res = resources;
    if (masked) {
      res.buttonMask = mask;
      res.buttonImage = image;
    }
    VGpsInfoObject row(nullptr, nullptr, res, objects.Add(0, 0));
    row.AddButtons(false);  // 5, 1, 2, 4, 3
    struct Case {
      int32_t id, state, cell;
    } const cases[] = {
        {5, kStateOn, 0},      {1, kStateOff, 8},   {2, kStateDisabled, 7},
        {4, kStateOffHot, 17}, {3, kStateOnHot, 14},
    };
    for (const Case& c : cases) row.SetButtonState(c.id, c.state);
    Canvas canvas(240, 80, kWhite);
    const RECT rect = {0, 30, 200, 30 + 22};
    row.Draw(rect, canvas.Dc(), false);
    for (int i = 0; i < 5; ++i) {
      const Case& c = cases[i];
      const int x = 4 + 16 * i;  // h.left + 3 = 4
      EXPECT_TRUE(Canvas::Near(canvas.At(x + 8, 30 + 4 + 8), CellColour(c.cell), 0))
          << "button " << c.id << " state " << c.state << " masked " << masked;
      EXPECT_EQ(row.HitTestButton(POINT{x + 8, 30 + 4 + 8}), c.id);
    }
    // The magenta corner of the cell is transparent: the frameless "on"
    // button shows the background there.
    EXPECT_EQ(canvas.At(4, 34), kWhite) << masked;
    EXPECT_EQ(row.GetRect().top, 30);
    // A second paint (the row keeps its picture) gives the same.
    Canvas again(240, 80, kWhite);
    row.Draw(rect, again.Dc(), false);
    EXPECT_TRUE(Canvas::Near(again.At(4 + 8, 42), CellColour(0), 0)) << masked;
  }
}

TEST_F(RowsTest, ButtonsThatDoNotFitAreNeitherDrawnNorHit) {
  VGpsInfoObject row(nullptr, nullptr, resources, objects.Add(0, 0));
  row.AddButtons(false);
  Canvas canvas(60, 30, kWhite);
  // h.right - 3 = 46: two buttons (up to x 36) fit, the third (to 52) not.
  row.Draw(RECT{0, 0, 50, 22}, canvas.Dc(), false);
  EXPECT_EQ(row.HitTestButton(POINT{12, 12}), 5);
  EXPECT_EQ(row.HitTestButton(POINT{28, 12}), 1);
  EXPECT_EQ(row.HitTestButton(POINT{44, 12}), 0);
  EXPECT_EQ(row.ClickButton(POINT{44, 12}), 0);
  EXPECT_EQ(canvas.At(44, 12), kWhite);
}

TEST_F(RowsTest, WithoutAStripNoButtonIsDrawnOrHit) {
  resources.buttonStrip = nullptr;
  VGpsInfoObject row(nullptr, nullptr, resources, objects.Add(0, 0));
  row.AddButtons(false);
  Canvas canvas(200, 30, kWhite);
  row.Draw(RECT{0, 0, 200, 22}, canvas.Dc(), false);
  EXPECT_EQ(row.HitTestButton(POINT{12, 12}), 0);
  RECT box{};
  EXPECT_FALSE(canvas.BoundsOfOthers(kWhite, box));
}

// ---------------------------------------------------------------------------
// Heights

class StandInFigraRow : public VFigraInfoObject {
 public:
  explicit StandInFigraRow(const VInfoRowResources& resources, int parameters)
      : VFigraInfoObject(nullptr, nullptr, resources, reinterpret_cast<Figra::VFigraObject*>(this)),
        m_parameters(parameters) {}
  CRect drawnInto{-1, -1, -1, -1};
  int symbolCalls = 0;

 protected:
  // The object's part: a red dot at the top-left of the picture it gets.
  void DrawSymbol(Figra::VFigraDC* dc, const CRect& rect) override {
    ++symbolCalls;
    drawnInto = rect;
    SetPixel(dc->GetHdc(), rect.left, rect.top, kRed);
  }
  void GetParameterValues(Figra::VStringPairList& values) override {
    for (int i = 0; i < m_parameters; ++i) values.emplace_back("p", "1");
  }
  CString GetObjectName() const override { return "Stand-in"; }
  int GetObjectNumber() const override { return 3; }

 private:
  int m_parameters;
};

TEST_F(RowsTest, HeightsFollowFontsAndContent) {
  Canvas canvas(10, 10, kWhite);
  const HDC dc = canvas.Dc();
  const int cy = LineHeight(dc, normal);
  const int cyBold = LineHeight(dc, bold);
  ASSERT_GT(cy, 0);
  VInfoRowResources withFonts = resources;
  withFonts.normalFont = normal;
  withFonts.boldFont = bold;
  VInfoRowResources boldOnly = resources;
  boldOnly.boldFont = bold;
  VAnalysisResults results;

  VGPSObject* object = objects.Add(0, 0);
  VGpsInfoObject gps(nullptr, nullptr, withFonts, object);
  gps.AddButtons(false);
  VGpsInfoObject gpsNoFont(nullptr, nullptr, resources, object);
  VGpsInfoObject gpsNoObject(nullptr, nullptr, withFonts, nullptr);
  VAnalysisInfoObject analysis(nullptr, withFonts, &results);
  VAnalysisInfoObject analysisBoldOnly(nullptr, boldOnly, &results);
  VAnalysisInfoObject analysisNoFont(nullptr, resources, &results);
  VAnalysisInfoObject analysisNoResults(nullptr, withFonts, nullptr);
  StandInFigraRow figraNone(withFonts, 0);
  StandInFigraRow figraTwo(withFonts, 2);
  StandInFigraRow figraTwoNoFont(resources, 2);
  VFigraInfoObject figraNoObject(nullptr, nullptr, withFonts, nullptr);

  struct Case {
    const char* what;
    VBaseLegendObject* row;
    int height;
  } const cases[] = {
      {"GPS row", &gps, 22 + 5 * cy},
      {"GPS row without font", &gpsNoFont, 22},
      {"GPS row without object", &gpsNoObject, 0},
      {"analysis row", &analysis, 6 + cyBold + 3 * cy},
      {"analysis row, bold font only", &analysisBoldOnly, 6 + cyBold},
      {"analysis row without fonts", &analysisNoFont, 6},
      {"analysis row without results", &analysisNoResults, 0},
      {"graphic row without parameters", &figraNone, 37},
      {"graphic row with two", &figraTwo, 37 + 2 * cy},
      {"graphic row with two, no font", &figraTwoNoFont, 37},
      {"graphic row without object", &figraNoObject, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.row->GetHeight(dc), c.height) << c.what;
  // A minimised block is only its header.
  gps.SetButtonState(kButtonMinimize, kStateOn);
  EXPECT_EQ(gps.GetHeight(dc), 22);
}

// ---------------------------------------------------------------------------
// Icon

struct IconCase {
  const char* what;
  int width, height, count, index;  // the object's image strip
  RECT rect;
  int rightLimit;
  RECT drawn;  // right and bottom outside; empty: nothing drawn
};

class IconTest : public RowsTest, public testing::WithParamInterface<IconCase> {};

TEST_P(IconTest, DrawsTheFrameScaledDownCentredAndCut) {
  const IconCase& c = GetParam();
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "navrel_info_icon.bmp";
  // Frames of blue; the top-left pixel of every frame is the key colour.
  const int frame = c.count > 0 ? c.width / c.count : c.width;
  ASSERT_TRUE(TestSupport::WriteBmp(path, c.width, c.height, [&](int x, int y) {
    return frame > 0 && x % frame == 0 && y == 0 ? kGreen : kBlue;
  }));
  VGPSObject* object = objects.Add(0, 0);
  object->SetImageFile(path.c_str());
  object->SetImageCount(c.count);
  object->SetImageIndex(c.index);
  object->LoadObjectImage("C:\\nowhere\\");
  DeleteFileA(path.c_str());
  ASSERT_NE(object->GetImage(), nullptr);

  VGpsInfoObject row(nullptr, nullptr, resources, object);
  Canvas canvas(120, 100, kWhite);
  row.DrawIcon(canvas.Dc(), c.rect, c.rightLimit);
  RECT box{};
  const bool any = canvas.BoundsOfOthers(kWhite, box);
  if (IsRectEmpty(&c.drawn)) {
    EXPECT_FALSE(any) << c.what;
    return;
  }
  ASSERT_TRUE(any) << c.what;
  EXPECT_EQ(box.left, c.drawn.left) << c.what;
  EXPECT_EQ(box.top, c.drawn.top) << c.what;
  EXPECT_EQ(box.right + 1, c.drawn.right) << c.what;
  EXPECT_EQ(box.bottom + 1, c.drawn.bottom) << c.what;
  // The key colour is transparent (where the frame is drawn unscaled, its
  // corner pixel is not lost to the scaling).
  if (c.drawn.right - c.drawn.left == c.width / c.count) {
    EXPECT_EQ(canvas.At(c.drawn.left, c.drawn.top), kWhite) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, IconTest,
    testing::Values(
        // A 40 x 20 frame in a 48 x 50 cell: its own size, centred.
        IconCase{"smaller", 80, 20, 2, 1, {10, 10, 58, 60}, 200, {14, 25, 54, 45}},
        // 96 x 40 into 48 x 50: half the size, keeping the proportions.
        IconCase{"larger", 96, 40, 1, 0, {10, 10, 58, 60}, 200, {10, 25, 58, 45}},
        // Cut 18 px short of the cell's right edge.
        IconCase{"cut", 40, 20, 1, 0, {10, 10, 58, 60}, 40, {14, 25, 40, 45}},
        IconCase{"more images than pixels", 80, 20, 200, 3, {10, 10, 58, 60}, 200, {}},
        IconCase{"index beyond the count", 80, 20, 2, 2, {10, 10, 58, 60}, 200, {}},
        IconCase{"negative index", 80, 20, 2, -1, {10, 10, 58, 60}, 200, {}},
        IconCase{"no room", 80, 20, 2, 0, {10, 10, 10, 60}, 200, {}}),
    [](const testing::TestParamInfo<IconCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// ---------------------------------------------------------------------------
// Kept pictures

// A GPS row that counts how often it draws its still content and its
// moving part (the value lines).
class CountingGpsRow : public VGpsInfoObject {
 public:
  using VGpsInfoObject::VGpsInfoObject;
  int still = 0;
  int moving = 0;

 protected:
  void DrawContent(HDC dc, const RECT& h, const RECT& rect) override {
    ++still;
    VGpsInfoObject::DrawContent(dc, h, rect);
  }
  void DrawMoving(HDC dc, const RECT& h) override {
    ++moving;
    VGpsInfoObject::DrawMoving(dc, h);
  }
};

// A row draws again only what changed: nothing when nothing did, the value
// lines over its kept still part when only they did; either way the paint
// shows what a new row shows.
TEST_F(RowsTest, ARowDrawsAgainOnlyWhatChanged) {
  resources.normalFont = normal.Get();
  resources.boldFont = bold.Get();
  VGPSObject* object = objects.Add(1000, 2000, "Car");
  object->SetTime(100);
  CountingGpsRow row(nullptr, nullptr, resources, object);
  row.AddButtons(false);
  row.SetControl(&owner);
  Canvas first(240, 160, kWhite);
  const int height = row.GetHeight(first.Dc());
  const RECT place = {0, 10, 200, 10 + height};
  row.Draw(place, first.Dc(), false);
  ASSERT_EQ(row.still, 1);
  ASSERT_EQ(row.moving, 1);
  // The value lines lie where they belong: from h.left + 54, below the
  // title (h is the row made 1 px smaller, here without a header picture).
  {
    const int top = 1 + std::max(4 + LineHeight(first.Dc(), bold.Get()), 19);
    Canvas lines(240, 160, kWhite);
    Base::SelectObjectScope select(lines.Dc(), normal.Get());
    const int cy = LineHeight(lines.Dc(), normal.Get());
    row.DrawValueLines(lines.Dc(), RECT{55, 10 + top, 196, 10 + top + cy});
    int differing = 0;
    for (int y = 10 + top; y < place.bottom; ++y)
      for (int x = 55; x < 196; ++x) differing += first.At(x, y) != lines.At(x, y);
    EXPECT_EQ(differing, 0);
  }

  const struct {
    const char* what;
    std::function<void()> change;
    RECT rect;
    bool focused;
    int still, moving;  // drawn this often
  } cases[] = {
      {"nothing", [] {}, place, false, 0, 0},
      {"a value at a new time", [&] { object->SetTime(200); }, place, false, 0, 1},
      {"nothing again", [] {}, place, false, 0, 0},
      {"a button's state", [&] { row.SetButtonState(kButtonTrack, kStateOn); }, place, false, 1, 1},
      {"the hot bit", [&] { row.SetButtonState(kButtonTrack, kStateOnHot); }, place, false, 1, 1},
      {"the name", [&] { object->SetDisplayName("Bus"); }, place, false, 1, 1},
      {"the focus", [] {}, place, true, 1, 1},
      {"the place", [] {}, RECT{0, 40, 200, 40 + height}, true, 1, 1},
      {"the width", [] {}, RECT{0, 40, 220, 40 + height}, true, 1, 1},
      {"a value after the width", [&] { object->SetTime(300); }, RECT{0, 40, 220, 40 + height}, true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    Canvas canvas(240, 160, kWhite);
    const int still = row.still, moving = row.moving;
    row.Draw(c.rect, canvas.Dc(), c.focused);
    EXPECT_EQ(row.still - still, c.still);
    EXPECT_EQ(row.moving - moving, c.moving);
    // A new row of the same object and states draws the same picture.
    CountingGpsRow fresh(nullptr, nullptr, resources, object);
    fresh.AddButtons(false);
    fresh.SetControl(&owner);
    for (int i = 0; i < row.GetButtonCount(); ++i)
      fresh.SetButtonState(row.ButtonIdAt(i), row.GetButtonState(row.ButtonIdAt(i)));
    Canvas expected(240, 160, kWhite);
    fresh.Draw(c.rect, expected.Dc(), c.focused);
    EXPECT_EQ(canvas.CountDifferences(expected), 0);
    EXPECT_EQ(row.HitTestButton(POINT{c.rect.left + 12, c.rect.top + 12}), kButtonMinimize);
  }
  // The values at the new time differ from the first picture's.
  Canvas now(240, 160, kWhite);
  row.Draw(place, now.Dc(), false);
  EXPECT_GT(now.CountDifferences(first), 0);
}

// ---------------------------------------------------------------------------
// Value lines

// How many pixels of a colour a band of rows holds.
int CountIn(const Canvas& canvas, int top, int bottom, COLORREF c) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < canvas.Width(); ++x) n += Canvas::Near(canvas.At(x, y), c, 40) ? 1 : 0;
  return n;
}

TEST_F(RowsTest, ValueLinesShowTheFiveKeysInTheirSignalsColours) {
  Host::FakeHost* host = Host::FakeHost::Create();
  IHostSink12* sink12 = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_IHostSink12, reinterpret_cast<void**>(&sink12)), S_OK);
  const ULONG signal = host->AddSignal(Host::FakeSignal("Colour"));
  ULONG id = 0, type = 0;
  ASSERT_EQ(sink12->BindSignal(Base::Bstr::FromMb("Colour", CP_ACP), Base::Bstr::FromMb("b", CP_ACP),
                               &id, &type, 0),
            S_OK);
  ASSERT_EQ(id, signal);
  host->AddSample(id, 5000, kRed);
  owner.sink12 = sink12;

  VGPSObject* object = objects.Add(0, 0);
  object->SetTime(5000);
  // Only the latitude line (the first) follows a colour signal.
  object->SetSignalHandle("GPS_y", id);
  object->SetSignalId("GPS_y", type);
  VGpsInfoObject row(nullptr, nullptr, resources, object);
  row.SetControl(&owner);
  Canvas canvas(300, 100, kWhite);
  SetTextColor(canvas.Dc(), kGreen);
  {
    Base::SelectObjectScope select(canvas.Dc(), normal);
    row.DrawValueLines(canvas.Dc(), RECT{0, 0, 300, 16});
  }
  EXPECT_GT(CountIn(canvas, 0, 16, kRed), 0);
  EXPECT_EQ(CountIn(canvas, 16, 80, kRed), 0);
  EXPECT_GT(CountIn(canvas, 16, 32, RGB(0, 0, 0)), 0) << "unbound lines are black";
  ASSERT_EQ(owner.valueRequests.size(), 5u);
  const char* keys[] = {"GPS_y", "GPS_x", "GPS_speed", "GPS_course", "GPS_z"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(owner.valueRequests[i].key, keys[i]);
    EXPECT_EQ(owner.valueRequests[i].object, object);
    EXPECT_EQ(owner.valueRequests[i].time, 5000);
  }
  EXPECT_EQ(GetTextColor(canvas.Dc()), kGreen) << "the previous text colour comes back";

  // The marker's row shows the master's values at the second cursor.
  owner.valueRequests.clear();
  owner.master = object;
  objects.marker->SetTime(7000);
  VGpsInfoObject markerRow(nullptr, nullptr, resources, objects.marker);
  markerRow.SetControl(&owner);
  markerRow.DrawValueLines(canvas.Dc(), RECT{0, 0, 300, 16});
  ASSERT_EQ(owner.valueRequests.size(), 5u);
  EXPECT_EQ(owner.valueRequests[0].object, object);
  EXPECT_EQ(owner.valueRequests[0].time, 7000);

  sink12->ReleaseSignal(id, type);
  sink12->Release();
  EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
  host->Release();
}

// ---------------------------------------------------------------------------
// Legend cell

TEST_F(RowsTest, TheLegendCellFramesWhatTheObjectDraws) {
  StandInFigraRow row(resources, 0);
  Canvas canvas(60, 60, kBlue);
  const RECT cell = {10, 10, 40, 40};
  row.DrawLegendSymbolCell(cell, canvas.Dc(), true, kGreen);
  EXPECT_EQ(row.symbolCalls, 1);
  EXPECT_EQ(row.drawnInto, CRect(0, 0, 28, 28)) << "a picture of its own, 1 px inside";
  EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(39, 39), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(11, 11), kRed) << "the object's top-left";
  EXPECT_EQ(canvas.At(20, 20), kGreen);
  EXPECT_EQ(canvas.At(38, 38), kGreen);
  EXPECT_EQ(canvas.At(9, 9), kBlue) << "nothing outside the cell";
  EXPECT_EQ(canvas.At(40, 40), kBlue);

  // Without fill the object draws over what lay there.
  Canvas under(60, 60, kBlue);
  row.DrawLegendSymbolCell(cell, under.Dc(), false, kGreen);
  EXPECT_EQ(under.At(11, 11), kRed);
  EXPECT_EQ(under.At(20, 20), kBlue);
  EXPECT_EQ(under.At(10, 10), kBlue) << "no frame without fill";
}

TEST_F(RowsTest, AGraphicRowShowsItsSymbolAndName) {
  VInfoRowResources withFonts = resources;
  withFonts.normalFont = normal;
  withFonts.boldFont = bold;
  StandInFigraRow row(withFonts, 0);
  Canvas canvas(200, 37, kBlue);
  row.Draw(RECT{0, 0, 200, 37}, canvas.Dc(), false);
  // The cell (4, 4)-(34, 34) of the header, the symbol 1 px inside.
  EXPECT_EQ(canvas.At(5, 5), kRed);
  EXPECT_EQ(canvas.At(0, 0), kWhite) << "the row's background";
  // The name's letters, right of the cell.
  EXPECT_GT(CountIn(canvas, 4, 20, RGB(0, 0, 0)), 0);
  RECT box{};
  ASSERT_TRUE(canvas.BoundsOfOthers(kWhite, box));
  EXPECT_GE(box.left, 4);
}

// A graphic object of the model: the row asks it for its name, number and
// parameter values, and lets it draw its legend symbol.
class NoController : public Figra::IObjectsController {
 public:
  CString ResolveSourceReference(Figra::VParameter*, Figra::VFigraObject*) override { return {}; }
  bool IsTextHidden(LONG, double) override { return false; }
  Figra::VFigraObject* CreateExternalObject(Figra::VFigraType, VOleControl*, const CString&, int,
                                            const CString&) override {
    return nullptr;
  }
};

TEST_F(RowsTest, AGraphicRowOfARealObjectShowsItsName) {
  NoController controller;
  Figra::VFigraObjectFlat object(nullptr, &controller, 0, 7, "flat7");
  ASSERT_TRUE(object.SetPropertyText(Figra::VFigraObject::kPropName, "Flag"));
  VInfoRowResources withFonts = resources;
  withFonts.normalFont = normal;
  withFonts.boldFont = bold;
  VFigraInfoObject row(nullptr, nullptr, withFonts, &object);
  Canvas canvas(200, 37, kBlue);
  Figra::VStringPairList values;
  object.GetCustomParameterValues(values);
  const int cy = LineHeight(canvas.Dc(), normal);
  EXPECT_EQ(row.GetHeight(canvas.Dc()), 37 + static_cast<int>(values.size()) * (values.empty() ? 0 : cy));
  EXPECT_NE(row.GetTransformation(), nullptr);
  row.Draw(RECT{0, 0, 200, 37}, canvas.Dc(), false);
  EXPECT_GT(CountIn(canvas, 4, 20, RGB(0, 0, 0)), 0) << "the name";
  EXPECT_EQ(canvas.At(0, 0), kWhite);
}

}  // namespace
