// Tests of VCalibratedBitmap: the calibration mapping both ways, the
// ".mcal" file (missing keys, locale, unwritable and unreadable files),
// zoom and scroll arithmetic, picture loading and drawing.
#include <windows.h>
#include <gtest/gtest.h>

#include "tests/support/BmpFile.h"

#include <gdiplus.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "maps/bitmap/CalibratedBitmap.h"
#include "maps/locations/DialogDriver.h"
#include "util/ProfileUtil.h"
#include "util/TempFolder.h"

namespace {

class FakeOwner : public IBitmapMapOwner {
 public:
  COLORREF GetBackgroundColor() const override { return background; }
  bool IsDisplayingLocations() const override { return display; }
  const VGPSLocationArray& GetLocations() const override { return locations; }
  CString GetModuleDirectory() const override { return directory; }
  HWND GetMapHwnd() const override { return window; }
  void DestroyToolTip() override { calls.push_back("destroy"); }
  void AddLocationToolTip(int32_t longitude, int32_t latitude, const char* text,
                          HBITMAP icon) override {
    // One call becomes one string, for example "add 500000 -500000 Dot icon". The last word tells
    // whether an icon handle came along; the handle's value differs from run to run and is left
    // out.
    calls.push_back("add " + std::to_string(longitude) + " " + std::to_string(latitude) + " " +
                    text + (icon != nullptr ? " icon" : " none"));
  }

  COLORREF background = RGB(255, 255, 191);
  bool display = true;
  VGPSLocationArray locations;
  CString directory;
  HWND window = nullptr;
  std::vector<std::string> calls;
};

// Writes a one-colour PNG through GDI+, as test input for the PNG loading path. Returns false if
// GDI+ does not start, no PNG encoder is installed or saving fails. The session is declared first,
// so the image is destroyed before GDI+ shuts down.
bool WritePng(const std::string& path, int w, int h, COLORREF colour) {
  Base::GdiplusSession session;
  if (!session.Ok()) return false;
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  // The size is in bytes and exceeds count times the structure size, because the strings the
  // entries point to lie in the same block. The buffer must therefore outlive both the search and
  // the class id pointer taken from it.
  std::vector<BYTE> buffer(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, encoders);
  const CLSID* png = nullptr;
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(encoders[i].MimeType, L"image/png") == 0) png = &encoders[i].Clsid;
  }
  if (png == nullptr) return false;
  Gdiplus::Bitmap image(w, h, PixelFormat24bppRGB);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      image.SetPixel(x, y, Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
  }
  // Widens byte by byte without a code page, so the path has to be plain ASCII.
  const std::wstring wide(path.begin(), path.end());
  return image.Save(wide.c_str(), png, nullptr) == Gdiplus::Ok;
}

class CalibratedBitmapTest : public testing::Test {
 protected:
  // A failed assertion here skips the test body, but TearDown still runs and balances
  // CoInitializeEx. The maps are locals of the test bodies, so they are gone before COM is closed.
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(folder.ok());
    owner.directory = folder.path().c_str();
  }
  void TearDown() override { CoUninitialize(); }

  // The calibration of the worked example: (100, 200) at 48 N 9 E and
  // (300, 0) at 49 N 10 E.
  static void Calibrate(VCalibratedBitmap& map) {
    // Both axes come to 200 pixels per degree, with y falling as latitude rises. 48.5 N 9.5 E is
    // thus picture pixel (100 + 100, 200 - 100) = (200, 100), the point most tests below use.
    map.m_nX1 = 100;
    map.m_nY1 = 200;
    map.m_dLat1 = 48.0;
    map.m_dLon1 = 9.0;
    map.m_nX2 = 300;
    map.m_nY2 = 0;
    map.m_dLat2 = 49.0;
    map.m_dLon2 = 10.0;
  }
  std::string Path(const char* name) const { return folder.File(name); }

  TestSupport::LanguageLibrary language;
  TempFolder folder;
  FakeOwner owner;
  TestSupport::MessageBoxRecorder boxes;
};

// Positions are POINTs with longitude in x and latitude in y, in millionths of a degree. A view
// pixel is the picture pixel times the zoom plus the top left corner of m_rcDest; the fields are
// set directly, so the arithmetic is tested without a picture or a view size.
TEST_F(CalibratedBitmapTest, MapsPositionsToPixelsAndBack) {
  VCalibratedBitmap map(&owner, Path("none.bmp").c_str());
  Calibrate(map);
  struct Case {
    double zoom;
    RECT dest;
    POINT position;
    POINT pixel;
  } cases[] = {
      {1.0, {0, 0, 0, 0}, {9500000, 48500000}, {200, 100}},
      {1.0, {0, 0, 0, 0}, {9000000, 48000000}, {100, 200}},
      {2.0, {10, 0, 0, 0}, {9500000, 48500000}, {410, 200}},
      {0.5, {-20, 30, 0, 0}, {10000000, 49000000}, {130, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " left " << c.dest.left);
    map.m_dZoom = c.zoom;
    map.m_rcDest = c.dest;
    const POINT pixel = map.LatLonToPixel(c.position);
    EXPECT_EQ(pixel.x, c.pixel.x);
    EXPECT_EQ(pixel.y, c.pixel.y);
    const POINT back = map.PixelToLatLon(c.pixel);
    // One millionth of a degree is allowed for the conversion from floating point to whole units.
    EXPECT_NEAR(back.x, c.position.x, 1);
    EXPECT_NEAR(back.y, c.position.y, 1);
  }
  // Round trip over a grid: back within one pixel's worth of degrees.
  map.m_dZoom = 1.3;
  map.m_rcDest = RECT{7, -11, 0, 0};
  // At zoom 1.3 a degree spans 260 pixels, so one pixel covers about 3846 units and the original
  // position cannot come back exactly. The comparison is therefore made in pixels, after
  // converting the returned position once more.
  for (int lon = 8000000; lon <= 11000000; lon += 370000) {
    for (int lat = 47000000; lat <= 50000000; lat += 410000) {
      const POINT pixel = map.LatLonToPixel(POINT{lon, lat});
      const POINT back = map.PixelToLatLon(pixel);
      const POINT again = map.LatLonToPixel(back);
      EXPECT_LE(std::abs(again.x - pixel.x), 1) << lon << " " << lat;
      EXPECT_LE(std::abs(again.y - pixel.y), 1) << lon << " " << lat;
    }
  }
  // Far outside the 32-bit range: the integer minimum, no undefined conversion.
  map.m_dZoom = 1e12;
  EXPECT_EQ(map.LatLonToPixel(POINT{100000000, 48000000}).x, INT_MIN);
}

// Two reference points that agree in any one coordinate leave a scale undefined. Both directions
// must then give {0, 0} on both axes, even though the other axis could still be computed.
TEST_F(CalibratedBitmapTest, EqualReferencePointsGiveZero) {
  VCalibratedBitmap map(&owner, Path("none.bmp").c_str());
  struct Case {
    const char* what;
    void (*spoil)(VCalibratedBitmap&);
  } cases[] = {
      {"equal latitudes", [](VCalibratedBitmap& m) { m.m_dLat2 = m.m_dLat1; }},
      {"equal longitudes", [](VCalibratedBitmap& m) { m.m_dLon2 = m.m_dLon1; }},
      {"equal picture x", [](VCalibratedBitmap& m) { m.m_nX2 = m.m_nX1; }},
      {"equal picture y", [](VCalibratedBitmap& m) { m.m_nY2 = m.m_nY1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores all eight values, so each case suffers only from its own change and not from the
    // one before.
    Calibrate(map);
    c.spoil(map);
    const POINT pixel = map.LatLonToPixel(POINT{9500000, 48500000});
    const POINT position = map.PixelToLatLon(POINT{200, 100});
    EXPECT_EQ(pixel.x, 0);
    EXPECT_EQ(pixel.y, 0);
    EXPECT_EQ(position.x, 0);
    EXPECT_EQ(position.y, 0);
  }
}

TEST_F(CalibratedBitmapTest, ReadsTheCalibrationFileWithMissingKeysAsOne) {
  const std::string picture = Path("city.png");
  const std::string mcal = picture + ".mcal";
  // The file holds degrees as whole millionths, so 48000000 reads back as 48.0. Whole numbers need
  // no decimal separator.
  IniWriteInt(mcal.c_str(), "CALIBRATION", "X1", 100);
  IniWriteInt(mcal.c_str(), "CALIBRATION", "Y1", 200);
  IniWriteInt(mcal.c_str(), "CALIBRATION", "Latitude1", 48000000);
  IniWriteInt(mcal.c_str(), "CALIBRATION", "Longitude1", -9000000);
  IniWriteInt(mcal.c_str(), "CALIBRATION", "X2", 300);
  // Y2, Latitude2 and Longitude2 missing.
  VCalibratedBitmap map(&owner, picture.c_str());
  EXPECT_STREQ(map.GetCalibrationFile(), mcal.c_str());
  EXPECT_EQ(map.m_nX1, 100);
  EXPECT_EQ(map.m_nY1, 200);
  EXPECT_DOUBLE_EQ(map.m_dLat1, 48.0);
  EXPECT_DOUBLE_EQ(map.m_dLon1, -9.0);
  EXPECT_EQ(map.m_nX2, 300);
  EXPECT_EQ(map.m_nY2, 1);
  // The default 1 passes through the same division by a million as a stored value, hence 0.000001
  // and not 1.0.
  EXPECT_DOUBLE_EQ(map.m_dLat2, 0.000001);
  EXPECT_DOUBLE_EQ(map.m_dLon2, 0.000001);

  // No file at all: every value 1, and every conversion {0, 0}.
  VCalibratedBitmap bare(&owner, Path("other.bmp").c_str());
  EXPECT_EQ(bare.m_nX1, 1);
  EXPECT_EQ(bare.m_nY2, 1);
  EXPECT_DOUBLE_EQ(bare.m_dLat1, 0.000001);
  // With every value 1 the two reference points coincide, which is the undefined scale covered by
  // the test above.
  EXPECT_EQ(bare.LatLonToPixel(POINT{9000000, 48000000}).x, 0);
}

TEST_F(CalibratedBitmapTest, SetCalibrationPointWritesAllKeysWhateverTheLocale) {
  const std::string picture = Path("map.bmp");
  // Copied into a string because a later setlocale call may overwrite the buffer the pointer
  // refers to.
  const std::string saved = setlocale(LC_ALL, nullptr);
  setlocale(LC_ALL, "German");
  {
    VCalibratedBitmap map(&owner, picture.c_str());
    map.m_rcDest = RECT{10, 0, 0, 0};
    map.m_dZoom = 2.0;
    // The point is given in view pixels and stored in picture pixels: ((110 - 10) / 2, 50 / 2) =
    // (50, 25). The result is thus independent of the zoom and scroll position at the time of the
    // click.
    EXPECT_TRUE(map.SetCalibrationPoint(1, POINT{110, 50}, 48.5, 9.25));
    EXPECT_EQ(map.m_nX1, 50);
    EXPECT_EQ(map.m_nY1, 25);
    EXPECT_TRUE(map.SetCalibrationPoint(2, POINT{410, 10}, -33.8688197, 151.2092955));
    EXPECT_TRUE(map.SetCalibrationPoint(3, POINT{1, 1}, 1.0, 1.0));  // ignored
    EXPECT_TRUE(TestSupport::MessageBoxRecorder::texts().empty());
  }
  const std::string text = folder.Read("map.bmp.mcal");
  // The degrees are cut off toward zero, not rounded: -33.8688197 times a million is -33868819.7
  // and is stored as -33868819.
  const char* keys[] = {"X1=50", "Y1=25", "Latitude1=48500000", "Longitude1=9250000",
                        "X2=200", "Y2=5", "Latitude2=-33868819", "Longitude2=151209295"};
  size_t at = 0;
  for (const char* key : keys) {
    // Each search starts where the previous key was found, so a key written out of order counts as
    // missing.
    const size_t found = text.find(key, at);
    EXPECT_NE(found, std::string::npos) << key << " in order in\n" << text;
    if (found != std::string::npos) at = found;
  }
  // A second object from the same path reads what was written.
  VCalibratedBitmap again(&owner, picture.c_str());
  setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(again.m_nX2, 200);
  EXPECT_NEAR(again.m_dLat2, -33.868819, 1e-9);
  EXPECT_NEAR(again.m_dLon1, 9.25, 1e-9);
}

TEST_F(CalibratedBitmapTest, UnwritableCalibrationFileIsReported) {
  // Read fine, then held open without sharing by someone else.
  ASSERT_TRUE(folder.Write("ro.bmp.mcal", "[CALIBRATION]\r\n"));
  const std::string mcal = Path("ro.bmp.mcal");
  // The map must read the file before the lock is taken. A failed read is a different case, tested
  // next.
  VCalibratedBitmap map(&owner, Path("ro.bmp").c_str());
  // Share mode 0 denies every other open of the file, so the write fails although the file is not
  // marked read-only.
  HANDLE lock = CreateFileA(mcal.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(map.SetCalibrationPoint(1, POINT{5, 6}, 1.5, 2.5));
  CloseHandle(lock);
  ASSERT_EQ(TestSupport::MessageBoxRecorder::texts().size(), 1u);
  EXPECT_NE(TestSupport::MessageBoxRecorder::texts()[0].find("ro.bmp.mcal"), std::string::npos);
  // The point holds in memory all the same.
  EXPECT_EQ(map.m_nX1, 5);
  EXPECT_DOUBLE_EQ(map.m_dLat1, 1.5);
}

TEST_F(CalibratedBitmapTest, UnreadableCalibrationFileKeepsItsOtherPoint) {
  const std::string mcal = Path("locked.bmp.mcal");
  for (const char* key : {"X1", "Y1", "Latitude1", "Longitude1"}) {
    // The values 11 and 22 differ from the default 1, so a default written over them would show.
    IniWriteInt(mcal.c_str(), "CALIBRATION", key, 11);
  }
  for (const char* key : {"X2", "Y2", "Latitude2", "Longitude2"}) {
    IniWriteInt(mcal.c_str(), "CALIBRATION", key, 22);
  }
  HANDLE lock = CreateFileA(mcal.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  VCalibratedBitmap map(&owner, Path("locked.bmp").c_str());
  // The lock covers only the constructor's read. By the time the point is set the file can be
  // written again, and only the four keys of that point may change.
  CloseHandle(lock);
  EXPECT_EQ(map.m_nX2, 1);  // the read failed: defaults in memory
  EXPECT_TRUE(map.SetCalibrationPoint(1, POINT{3, 4}, 1.0, 2.0));
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "X1", 0), 3);
  // Point 2 of the file was not overwritten with the defaults.
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "X2", 0), 22);
  EXPECT_EQ(IniReadInt(mcal.c_str(), "CALIBRATION", "Latitude2", 0), 22);
}

// Covers the zoom limits, fitting, the destination rectangle and centring in turn on one map, so
// later blocks build on the view size set in earlier ones.
TEST_F(CalibratedBitmapTest, ZoomStepsFitAndCentring) {
  VCalibratedBitmap map(&owner, Path("none.bmp").c_str());
  map.ZoomIn();
  EXPECT_DOUBLE_EQ(map.m_dZoom, 1.1);
  map.m_dZoom = 0.1;
  map.ZoomOut();
  // 0.1 is the lower limit; a further step out leaves it unchanged.
  EXPECT_DOUBLE_EQ(map.m_dZoom, 0.1);

  // No picture: 0 x 0, fit leaves 1.0 and the destination is empty.
  map.m_nViewWidth = 1000;
  map.m_nViewHeight = 800;
  map.FitToWindow();
  EXPECT_DOUBLE_EQ(map.m_dZoom, 1.0);
  map.UpdateDestRect();
  EXPECT_EQ(map.m_rcDest.right - map.m_rcDest.left, 0);

  struct Case {
    int w, h;
    double zoom;
  } cases[] = {{500, 400, 1.0}, {2000, 400, 0.5}, {1000, 1600, 0.5}, {1000, 800, 1.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Base::UniqueBitmap picture(CreateBitmap(c.w, c.h, 1, 32, nullptr));
    // The map only borrows the handle here; the bitmap still belongs to the local object. The
    // field is cleared before that object deletes it at the end of the iteration.
    map.m_pPicture = picture.Get();
    map.m_nOffsetX = 30;
    map.FitToWindow();
    EXPECT_DOUBLE_EQ(map.m_dZoom, c.zoom);
    EXPECT_EQ(map.m_nOffsetX, 0);
    map.m_pPicture = nullptr;
  }

  // Destination rectangle: centred in the view and shifted by the offsets.
  Base::UniqueBitmap picture(CreateBitmap(300, 200, 1, 32, nullptr));
  map.m_pPicture = picture.Get();
  map.m_dZoom = 1.5;
  map.m_nOffsetX = 7;
  map.m_nOffsetY = -3;
  map.UpdateDestRect();
  // 300 x 200 at zoom 1.5 is 450 x 300, so half of it, 225 and 150, is taken from the view centre
  // (500, 400).
  EXPECT_EQ(map.m_rcDest.left, 500 - 225 + 7);
  EXPECT_EQ(map.m_rcDest.top, 400 - 150 - 3);
  EXPECT_EQ(map.m_rcDest.right, map.m_rcDest.left + 450);
  EXPECT_EQ(map.m_rcDest.bottom, map.m_rcDest.top + 300);

  Calibrate(map);
  map.m_dZoom = 1.0;
  map.UpdateDestRect();
  // Longitude and latitude both 0 count as no position, so the offsets stay as they were.
  map.CenterOn(POINT{0, 0});  // ignored
  EXPECT_EQ(map.m_nOffsetX, 7);
  map.CenterOn(POINT{9500000, 48500000});
  // LatLonToPixel works from m_rcDest, so the rectangle is brought up to date after each change of
  // the offsets and before positions are converted.
  map.UpdateDestRect();
  const POINT centre = map.LatLonToPixel(POINT{9500000, 48500000});
  EXPECT_EQ(centre.x, 500);
  EXPECT_EQ(centre.y, 400);
  // View point (600, 300) moves to the centre (500, 400), a shift of (-100, 100). The position
  // that was in the centre therefore lands on (400, 500).
  map.ScrollToCenter(600, 300);
  map.UpdateDestRect();
  const POINT moved = map.LatLonToPixel(POINT{9500000, 48500000});
  EXPECT_EQ(moved.x, 400);
  EXPECT_EQ(moved.y, 500);
  // Locals are destroyed in reverse order, so the bitmap goes before the map. Without this the map
  // would be left holding a deleted handle.
  map.m_pPicture = nullptr;
}

TEST_F(CalibratedBitmapTest, ZoomToGeoRectStaysFiniteForDegenerateRectangles) {
  VCalibratedBitmap map(&owner, Path("none.bmp").c_str());
  Base::UniqueBitmap picture(CreateBitmap(300, 200, 1, 32, nullptr));
  map.m_pPicture = picture.Get();
  map.m_nViewWidth = 400;
  map.m_nViewHeight = 400;
  Calibrate(map);
  map.UpdateDestRect();
  // Half a degree each way spans 100 x 100 pixels at zoom 1: factor 4.
  map.ZoomToGeoRect(RECT{9250000, 48250000, 9750000, 48750000});
  EXPECT_DOUBLE_EQ(map.m_dZoom, 4.0);
  map.UpdateDestRect();
  const POINT centre = map.LatLonToPixel(POINT{9500000, 48500000});
  EXPECT_NEAR(centre.x, 200, 1);
  EXPECT_NEAR(centre.y, 200, 1);

  struct Case {
    const char* what;
    RECT rect;
    double zoom;
  } cases[] = {
      {"one position", {9500000, 48500000, 9500000, 48500000}, 1.0},
      {"no latitude span", {9375000, 48500000, 9625000, 48500000}, 8.0},  // 50 px wide
      {"one pixel wide", {9500000, 48500000, 9507500, 48500000}, 100.0},
      {"less than a pixel", {9500000, 48499990, 9500010, 48500000}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The span is measured at the current zoom and offsets, so every case starts from the same
    // state.
    map.m_dZoom = 1.0;
    map.m_nOffsetX = map.m_nOffsetY = 0;
    map.UpdateDestRect();
    map.ZoomToGeoRect(c.rect);
    EXPECT_TRUE(std::isfinite(map.m_dZoom));
    EXPECT_DOUBLE_EQ(map.m_dZoom, c.zoom);
  }
  map.m_pPicture = nullptr;
}

// A file that is missing, empty or no picture must leave the map constructed, with size 0 x 0 and
// HasPicture false.
TEST_F(CalibratedBitmapTest, LoadsPicturesAndFailsQuietly) {
  const COLORREF red = RGB(200, 10, 20);
  ASSERT_TRUE(folder.Write("red.bmp", TestSupport::BmpBytes(12, 7, [&](int, int) { return red; })));
  ASSERT_TRUE(WritePng(Path("blue.PNG"), 9, 5, RGB(10, 20, 200)));
  ASSERT_TRUE(folder.Write("junk.jpg", "this is no picture at all"));
  ASSERT_TRUE(folder.Write("empty.gif", ""));
  struct Case {
    const char* name;
    LONG w, h;
  } cases[] = {{"red.bmp", 12, 7}, {"blue.PNG", 9, 5}, {"junk.jpg", 0, 0},
               {"empty.gif", 0, 0}, {"missing.bmp", 0, 0}, {"missing.png", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VCalibratedBitmap map(&owner, Path(c.name).c_str());
    const SIZE size = map.GetPictureSize();
    EXPECT_EQ(size.cx, c.w);
    EXPECT_EQ(size.cy, c.h);
    EXPECT_EQ(map.HasPicture(), c.w != 0);
  }
  // Only the last three characters choose the decoder.
  EXPECT_TRUE(VCalibratedBitmap::IsPngPath("C:\\maps\\City.PNG"));
  EXPECT_TRUE(VCalibratedBitmap::IsPngPath("x.png"));
  EXPECT_FALSE(VCalibratedBitmap::IsPngPath("x.png.bak"));
  EXPECT_FALSE(VCalibratedBitmap::IsPngPath("x.bmp"));
  // Shorter than three characters: the answer must be false without reading before the start of
  // the text.
  EXPECT_FALSE(VCalibratedBitmap::IsPngPath("ng"));
}

// A 24-bit DIB section to draw into, read back pixel by pixel.
class Canvas {
 public:
  // The bitmap can be created only once the header is filled in, so selecting it into the DC waits
  // for the constructor body; that is why m_select is optional.
  Canvas(int w, int h) : m_w(w), m_h(h), m_dc(nullptr) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows run top down, so row 0 in memory is the top row of the
    // drawing.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel is one DWORD and rows need no padding, which the index y * m_w + x in At
    // relies on.
    info.bmiHeader.biBitCount = 32;
    m_bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0));
    m_select.emplace(m_dc.Get(), m_bitmap.Get());
  }
  HDC dc() const { return m_dc.Get(); }
  COLORREF At(int x, int y) const {
    // GDI may batch drawing calls; they must be carried out before the memory is read directly.
    GdiFlush();
    const DWORD v = static_cast<const DWORD*>(m_bits)[y * m_w + x];
    // The DIB keeps red in the high byte and COLORREF in the low one. RGB(200, 10, 20) is stored
    // as 0x00C80A14 and has to be turned round before comparing.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

 private:
  int m_w, m_h;
  // The order of these members matters: m_select is destroyed first, then the bitmap, then the DC,
  // because GDI does not delete a bitmap that is still selected.
  Base::MemoryDC m_dc;
  Base::UniqueBitmap m_bitmap;
  // Points into the DIB section's own memory, so it is valid only as long as m_bitmap and is never
  // freed separately.
  void* m_bits = nullptr;
  std::optional<Base::SelectObjectScope> m_select;
};

TEST_F(CalibratedBitmapTest, DrawsBackgroundPictureAndTransparentIcons) {
  const COLORREF red = RGB(200, 10, 20);
  ASSERT_TRUE(folder.Write("red.bmp", TestSupport::BmpBytes(10, 10, [&](int, int) { return red; })));
  // Icon names of locations are looked up in the folder bmp below the owner's module directory,
  // which the fixture set to the temporary folder.
  CreateDirectoryA(Path("bmp").c_str(), nullptr);
  // A 5 x 5 icon: white frame (transparent), black centre 3 x 3.
  ASSERT_TRUE(folder.Write("bmp\\dot.bmp", TestSupport::BmpBytes(5, 5, [](int x, int y) {
    return (x == 0 || y == 0 || x == 4 || y == 4) ? RGB(255, 255, 255) : RGB(0, 0, 0);
  })));
  VCalibratedBitmap map(&owner, Path("red.bmp").c_str());
  ASSERT_TRUE(map.HasPicture());
  // Picture pixel (0, 0) at 0 N 0 E, (10, 10) at 1 S 1 E.
  map.m_nX1 = 0;
  map.m_nY1 = 0;
  map.m_dLat1 = 0.0;
  map.m_dLon1 = 0.0;
  map.m_nX2 = 10;
  map.m_nY2 = 10;
  map.m_dLat2 = -1.0;
  map.m_dLon2 = 1.0;
  map.m_dZoom = 2.0;
  owner.locations.Add(VGPSLocation("dot.bmp", "Dot", 500000, -500000));
  // Lies at picture pixel (20, 20), view (50, 50), outside the canvas, and its icon file does not
  // exist. It still gets a tooltip, and the expected calls show it comes with an icon handle all
  // the same.
  owner.locations.Add(VGPSLocation("missing.bmp", "Far", 2000000, -2000000));

  Canvas canvas(40, 40);
  map.Draw(canvas.dc(), RECT{0, 0, 40, 40});
  EXPECT_EQ(map.m_nViewWidth, 40);
  // The 20 x 20 picture lies centred: (10, 10) to (30, 30).
  EXPECT_EQ(map.m_rcDest.left, 10);
  EXPECT_EQ(map.m_rcDest.bottom, 30);
  EXPECT_EQ(canvas.At(2, 2), owner.background);
  EXPECT_EQ(canvas.At(37, 20), owner.background);
  EXPECT_EQ(canvas.At(12, 12), red);
  // The icon centred on picture pixel (5, 5) = view (20, 20); its white
  // frame lets the picture through.
  EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(21, 21), RGB(0, 0, 0));
  // The 5 x 5 icon covers 18 to 22 on each axis, so column 22 belongs to the frame while (21, 21)
  // is the last black pixel.
  EXPECT_EQ(canvas.At(22, 20), red);
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"destroy", "add 500000 -500000 Dot icon",
                                                   "add 2000000 -2000000 Far icon"}));

  // Locations switched off: only the tooltip is dropped.
  owner.display = false;
  owner.calls.clear();
  Canvas second(40, 40);
  map.Draw(second.dc(), RECT{0, 0, 40, 40});
  // The same pixel was black with locations shown; now the picture is visible there.
  EXPECT_EQ(second.At(20, 20), red);
  EXPECT_EQ(owner.calls, std::vector<std::string>{"destroy"});
}

// With no picture even the background is left unpainted, so whatever the caller drew stays.
// Locations and their tooltips are still processed.
TEST_F(CalibratedBitmapTest, WithoutPictureNothingButIconsIsDrawn) {
  VCalibratedBitmap map(&owner, Path("missing.bmp").c_str());
  owner.display = true;
  owner.locations.Add(VGPSLocation("", "Somewhere", 1, 1));
  Canvas canvas(20, 20);
  RECT all{0, 0, 20, 20};
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  const COLORREF gray = canvas.At(15, 15);
  map.Draw(canvas.dc(), all);
  // Without a calibration file the location converts to (0, 0), so the sample is taken away from
  // that corner.
  EXPECT_EQ(canvas.At(15, 15), gray);
  ASSERT_EQ(owner.calls.size(), 2u);
  // A prefix test: whether the call ends in "icon" or "none" is left open.
  EXPECT_EQ(owner.calls[1].rfind("add 1 1 Somewhere", 0), 0u);
}

}  // namespace
