// The scripted runs' shared helpers: map files, configuration lines, journeys,
// pixel probes and the embedded control with its fake host.
#include "e2e/run_fixture.h"

#include <oleauto.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/MessagePump.h"

namespace e2e {

// Writes a small calibrated map to a temp folder, embeds the control with a fake host and compares
// the screen with computed pixels. One calibration drives it all: journeys turn pixels into
// degrees with it, the .mcal file carries it to the control, and Journey::Pixel turns the degrees
// back. SetUp makes the files, container, host and connections in that order, and Restore then
// configures the control from those files. Shutdown releases everything in a fixed order and
// checks the reference counts; TearDown calls it only while a container exists.
HRESULT ModuleCanUnloadNow() {
  // GetModuleHandleA adds no reference, so asking does not itself keep the module loaded.
  HMODULE module = GetModuleHandleA("Navrel.OCX");
  if (!module) return S_OK;
  auto canUnload = reinterpret_cast<HRESULT(STDAPICALLTYPE*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
  return canUnload ? canUnload() : E_FAIL;
}

// A failed ASSERT only leaves this function, and container is already set by then. Callers have to
// check HasFatalFailure before they use it.
void EmbedWithoutHost(std::unique_ptr<Host::HostContainer>& container) {
  Host::HostOptions options;
  options.width = 320;
  options.height = 240;
  options.frameless = true;
  container = std::make_unique<Host::HostContainer>(options);
  ASSERT_EQ(container->Create(), S_OK);
  ASSERT_EQ(container->Embed("NAVREL.NavrelCtrl.110"), S_OK) << container->FailedStep();
}

// The array is attached to out only after the last element is stored, so a failure after
// VariantInit leaves VT_EMPTY and nothing to clear. No lines give an array of zero elements, not
// an empty VARIANT.
HRESULT MakeLinesVariant(const Lines& lines, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  SAFEARRAYBOUND bound{static_cast<ULONG>(lines.size()), 0};
  SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 1, &bound);
  if (!array) return E_OUTOFMEMORY;
  for (LONG i = 0; i < static_cast<LONG>(lines.size()); ++i) {
    const std::wstring wide = Host::Widen(lines[static_cast<size_t>(i)]);
    // An empty line still yields a non-null BSTR of length zero, so null here means that memory
    // ran out.
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    const HRESULT hr = text ? SafeArrayPutElement(array, &i, text) : E_OUTOFMEMORY;
    SysFreeString(text);  // the array holds its own copy
    if (FAILED(hr)) {
      // Destroying the array also frees the strings already stored in it.
      SafeArrayDestroy(array);
      return hr;
    }
  }
  out->vt = VT_ARRAY | VT_BSTR;
  out->parray = array;
  return S_OK;
}

Lines ReadLinesVariant(const VARIANT& value) {
  Lines lines;
  if (value.vt != (VT_ARRAY | VT_BSTR) || !value.parray) return lines;
  LONG low = 0, high = -1;
  if (FAILED(SafeArrayGetLBound(value.parray, 1, &low)) ||
      FAILED(SafeArrayGetUBound(value.parray, 1, &high)))
    return lines;
  // Both bounds are inclusive. An empty array has an upper bound one below the lower, so the loop
  // does not run.
  for (LONG i = low; i <= high; ++i) {
    BSTR text = nullptr;
    if (FAILED(SafeArrayGetElement(value.parray, &i, &text))) {
      // The placeholder keeps the position, so that later lines do not move up by one.
      lines.emplace_back("<unreadable element>");
      continue;
    }
    // A null BSTR is a valid empty string and becomes an empty line.
    lines.push_back(text ? Host::Narrow(text) : std::string());
    SysFreeString(text);
  }
  return lines;
}

std::map<std::string, std::string> SplitLines(const Lines& lines) {
  std::map<std::string, std::string> pairs;
  for (const std::string& line : lines) {
    const size_t eq = line.find('=');
    // Only the first "=" splits: "a=b=c" gives key "a" and value "b=c". Without one, find returns
    // npos, the whole line becomes the key and the value is empty. A repeated key keeps its last
    // value.
    pairs[line.substr(0, eq)] = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  }
  return pairs;
}

// Keeps order and duplicates, both of which the map of SplitLines loses.
std::vector<std::string> KeysOf(const Lines& lines) {
  std::vector<std::string> keys;
  for (const std::string& line : lines) keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

namespace {

// The range is tested before the cast, because converting an out-of-range double to int is
// undefined. NaN, infinities and values at or beyond the int limits all give the smallest int;
// -0.5 gives 0.
int TruncPixel(double value) {
  if (!std::isfinite(value) || value <= std::numeric_limits<int>::min() ||
      value >= std::numeric_limits<int>::max())
    return std::numeric_limits<int>::min();
  return static_cast<int>(std::trunc(value));
}

}  // namespace

// The two points must differ in longitude and in latitude, since both differences are divisors.
// With kCalibration, sx is 400 / 0.5 = 800 and sy is 300 / -0.5 = -600, negative because y grows
// southwards. The landmark at 11.375, 48.375 gives x = (400 - 9200) + 9100 = 300 and y = (300 +
// 28800) - 29025 = 75.
POINT CalibratedClientPixel(const Calibration& c, int32_t lon, int32_t lat, double zoom,
                            POINT origin) {
  const double lon1 = c.lon1 / 1000000.0, lon2 = c.lon2 / 1000000.0;
  const double lat1 = c.lat1 / 1000000.0, lat2 = c.lat2 / 1000000.0;
  const double sx = static_cast<double>(c.x2 - c.x1) / (lon2 - lon1);
  const double sy = static_cast<double>(c.y2 - c.y1) / (lat2 - lat1);
  // The zoom scales the picture pixel before origin is added, so origin is in client pixels and is
  // not zoomed.
  const double x = ((c.x2 - lon2 * sx) + (lon / 1000000.0) * sx) * zoom + origin.x;
  const double y = ((c.y2 - lat2 * sy) + (lat / 1000000.0) * sy) * zoom + origin.y;
  return POINT{TruncPixel(x), TruncPixel(y)};
}

int32_t MicroDegrees(double degrees) { return TruncPixel(degrees * 1000000.0); }

// A COLORREF keeps red in the lowest byte, so red and blue change places: RGB(255, 160, 0) is
// 0x0000A0FF and becomes 0x00FFA000.
uint32_t CaptureColour(COLORREF colour) {
  return (static_cast<uint32_t>(GetRValue(colour)) << 16) |
         (static_cast<uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

// 800 pixels per degree of longitude, 600 per degree of latitude (north up);
// binary fractions, so the picture's centre is exactly the map centre.
const Calibration kCalibration{0, 0, 11000000, 48500000, kViewWidth, kViewHeight, 11500000, 48000000};

// The inverse of the calibrated map in x. Car's sample 100 lies at pixel 50 + 0.5 x 100 = 100,
// which is 11 + 100 x 0.5 / 400 = 11.125 degrees.
double Journey::Longitude(int i) const {
  const double px = x0 + dx * i;
  return kCalibration.lon1 / 1000000.0 +
         px * ((kCalibration.lon2 - kCalibration.lon1) / 1000000.0) / (kCalibration.x2 - kCalibration.x1);
}

double Journey::Latitude(int i) const {
  const double py = y0 + dy * i;
  return kCalibration.lat1 / 1000000.0 +
         py * ((kCalibration.lat2 - kCalibration.lat1) / 1000000.0) / (kCalibration.y2 - kCalibration.y1);
}

// Takes the way through truncated micro-degrees instead of truncating x0 + dx * i. Losing a
// fraction of a micro-degree can put a whole-numbered position just below its pixel, and the
// expectation has to include that.
POINT Journey::Pixel(int i) const {
  return CalibratedClientPixel(kCalibration, MicroDegrees(Longitude(i)), MicroDegrees(Latitude(i)));
}

// Both stay inside the map's auto-scroll frame (the inner 80 %), apart from
// each other, and 10 pixels on per 2 s, so that neighbouring track marks
// stay apart.
const Journey kCarJourney{50.0, 100.0, 0.5, 0.1};
// Bike runs against Car. At sample 299 their x values nearly meet (200.5 and 199.5), while y still
// keeps them about 85 pixels apart (215.05 and 129.9).
const Journey kBikeJourney{350.0, 230.0, -0.5, -0.05};

// Each early return leaves m_ok false, which SetUp turns into a fatal failure.
MapFiles::MapFiles() {
  char temp[MAX_PATH] = {};
  if (!GetTempPathA(MAX_PATH, temp)) return;
  char unique[MAX_PATH] = {};
  // With 0 as its number this call creates an empty file to reserve the name, and that file has to
  // go before a folder can take the name.
  if (!GetTempFileNameA(temp, "nav", 0, unique)) return;
  DeleteFileA(unique);  // the name becomes our folder
  if (!CreateDirectoryA(unique, nullptr)) return;
  // Set only once the folder exists; an empty m_folder tells the destructor that there is nothing
  // to remove.
  m_folder = std::string(unique) + "\\";

  bool ok = WriteBmp(Path("map.bmp"), kViewWidth, kViewHeight, [](int x, int y) {
    return std::abs(x - 300) <= 2 && std::abs(y - 75) <= 2 ? kLandmarkColour : kPictureColour;
  });
  std::ofstream mcal(Path("map.bmp.mcal"));
  mcal << "[CALIBRATION]\r\n"
       << "X1=" << kCalibration.x1 << "\r\nY1=" << kCalibration.y1 << "\r\n"
       << "Latitude1=" << kCalibration.lat1 << "\r\nLongitude1=" << kCalibration.lon1 << "\r\n"
       << "X2=" << kCalibration.x2 << "\r\nY2=" << kCalibration.y2 << "\r\n"
       << "Latitude2=" << kCalibration.lat2 << "\r\nLongitude2=" << kCalibration.lon2 << "\r\n";
  // Closing flushes the buffer, so a failed write shows in the stream's state only after this.
  mcal.close();
  ok = ok && static_cast<bool>(mcal);
  // 9 x 9 images: a key-coloured frame (transparent) around a solid 7 x 7 square.
  for (const auto& [name, colour] : {std::pair<const char*, COLORREF>{"car.bmp", kCarColour},
                                     std::pair<const char*, COLORREF>{"bike.bmp", kBikeColour}}) {
    // A plain copy, because C++17 lambdas cannot capture a structured binding.
    const COLORREF inner = colour;
    ok = ok && WriteBmp(Path(name), 9, 9, [inner](int x, int y) {
           return x == 0 || y == 0 || x == 8 || y == 8 ? kImageKeyColour : inner;
         });
  }
  m_ok = ok;
}

MapFiles::~MapFiles() {
  if (m_folder.empty()) return;
  // RemoveDirectoryA removes only an empty folder, so every file that the constructor writes has
  // to be listed here.
  for (const char* name : {"map.bmp", "map.bmp.mcal", "car.bmp", "bike.bmp"})
    DeleteFileA(Path(name).c_str());
  RemoveDirectoryA(m_folder.c_str());
}

Lines RestoredConfiguration(const MapFiles& files, int infoWidth) {
  const std::string picture = files.Path("map.bmp");
  return {
      "Map=2",
      "XCoordinate=11250000",
      "YCoordinate=48250000",
      "ZoomLevelNavrel=10",
      infoWidth > 0 ? "DisplayInfo=1" : "DisplayInfo=0",
      "DisplayInfoWidth=" + std::to_string(infoWidth > 0 ? infoWidth : 210),
      "DisplayTrack=1",
      "TrackOptionsPreviewBackgroundColor=12517375",
      "MapWindowAutoScroll=1",
      "StartPropertyPageID=0",
      "FigraObjectMappingFile=",
      "FigraObjectSelection=",
      "TrackSize=" + std::to_string(kTrackSize),
      "TrackGranularity=" + std::to_string(kTrackGranularityMs),
      "TrackStyle=1",
      "TrackWidth=2",
      "ColTrack=" + std::to_string(kTrackColour),
      "MarkType=2",
      "MarkWidth=2",
      "MarkSizeFactor=1",
      "MarkColor=" + std::to_string(kMarkColour),
      "MarkFillColor=" + std::to_string(kMarkFillColour),
      "ColBackground=" + std::to_string(kPictureColour),
      "DataFile=" + picture,
      "DataFileMCAL=" + picture + ".mcal",
      "DisplayBitmap=0",
      "ScaleFactor=1.000000",
      "Object_1=GPS_x",
      "Object_2=GPS_y",
      "Object_3=GPS_z",
      "Object_4=GPS_course",
      "Object_5=GPS_speed",
      "IsBrisen=0",
  };
}

// Gives ten lines per object, all with the same key, as in "GPSObj_1=DisplayName=Car". SplitLines
// would keep just the last of them. The signal names have to match those that SetUp adds to the
// fake host.
Lines RestoredObjects(const MapFiles& files) {
  Lines lines;
  struct Object {
    int n;
    const char* name;
    const char* lon;
    const char* lat;
    const char* master;
    const char* image;
  };
  for (const Object& o : {Object{1, "Car", "CarLon", "CarLat", "1", "car.bmp"},
                          Object{2, "Bike", "BikeLon", "BikeLat", "0", "bike.bmp"}}) {
    const std::string prefix = "GPSObj_" + std::to_string(o.n) + "=";
    for (const std::string& rest :
         {std::string("DisplayName=") + o.name, std::string("GPS_x=") + o.lon,
          std::string("GPS_y=") + o.lat, std::string("Master=") + o.master,
          std::string("Visible=1"), std::string("TrackVisible=1"),
          "Image_File=" + files.Path(o.image), std::string("Image_Count=1"),
          std::string("Image_Index=0"), std::string("IsShowingName=0")})
      lines.push_back(prefix + rest);
  }
  return lines;
}

// Searches a square, not a circle: radius 2 covers 25 pixels. The colour must match exactly, and
// positions outside the capture are skipped.
bool HasColourNear(const Host::Capture& capture, POINT p, int radius, COLORREF colour) {
  const uint32_t wanted = CaptureColour(colour);
  for (int y = p.y - radius; y <= p.y + radius; ++y) {
    for (int x = p.x - radius; x <= p.x + radius; ++x) {
      if (x < 0 || y < 0 || x >= capture.width || y >= capture.height) continue;
      if (capture.At(x, y) == wanted) return true;
    }
  }
  return false;
}

// A bare track line is enough for true, so this cannot tell a mark from a line.
bool HasTrackMarkNear(const Host::Capture& capture, POINT p, int radius) {
  return HasColourNear(capture, p, radius, kMarkColour) ||
         HasColourNear(capture, p, radius, kMarkFillColour) ||
         HasColourNear(capture, p, radius, kTrackColour);
}

std::string DescribeAround(const Host::Capture& capture, POINT p, int radius) {
  std::ostringstream text;
  text << "pixels around (" << p.x << ", " << p.y << "):";
  for (int y = p.y - radius; y <= p.y + radius; ++y) {
    text << "\n ";
    for (int x = p.x - radius; x <= p.x + radius; ++x) {
      char cell[12];
      const bool inside = x >= 0 && y >= 0 && x < capture.width && y < capture.height;
      // Positions outside the capture print as 000000, just like black pixels.
      std::snprintf(cell, sizeof cell, " %06X", inside ? capture.At(x, y) : 0u);
      text << cell;
    }
  }
  return text.str();
}

// After a failed ASSERT the later members stay null and TearDown still runs. A derived SetUp has
// to check HasFatalFailure before it goes on.
void RunFixture::SetUp() {
  files = std::make_unique<MapFiles>();
  ASSERT_TRUE(files->Ok()) << "map files in " << files->Folder();

  Host::HostOptions options;
  options.width = kViewWidth;
  options.height = kViewHeight;
  options.frameless = true;
  container = std::make_unique<Host::HostContainer>(options);
  ASSERT_EQ(container->Create(), S_OK);
  // Far from where the other tests' windows open (the screen is read back
  // later), and in front.
  SetWindowPos(container->Window(), HWND_TOP, 1400, 700, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  SetForegroundWindow(container->Window());
  ASSERT_EQ(container->Embed("NAVREL.NavrelCtrl.110"), S_OK) << container->FailedStep();
  ASSERT_TRUE(container->IsInPlaceActive());

  host = Host::FakeHost::Create();
  carLon = host->AddSignal(Host::FakeSignal("CarLon"));
  carLat = host->AddSignal(Host::FakeSignal("CarLat"));
  bikeLon = host->AddSignal(Host::FakeSignal("BikeLon"));
  bikeLat = host->AddSignal(Host::FakeSignal("BikeLat"));
  std::vector<std::string> failures;
  ASSERT_EQ(Host::AdviseFakeHostOnAll(container->Control(), host, connections, &failures), 17)
      << testing::PrintToString(failures);
  // Each successful QueryInterface adds a reference that Shutdown gives back.
  ASSERT_EQ(container->Control()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                 reinterpret_cast<void**>(&telmira)),
            S_OK);
  EXPECT_EQ(container->Control()->QueryInterface(__uuidof(ITelmiraActiveX8),
                                                 reinterpret_cast<void**>(&telmira8)),
            S_OK);
}

// A test may call Shutdown itself; container is null afterwards and it is not run twice. The files
// go after the control that was given their paths.
void RunFixture::TearDown() {
  if (container) Shutdown();
  files.reset();
}

void RunFixture::Restore() {
  VARIANT config;
  ASSERT_EQ(MakeLinesVariant(RestoredConfiguration(*files, infoWidth), &config), S_OK);
  EXPECT_EQ(telmira->LoadConfiguration(config), S_OK);
  VariantClear(&config);
  VARIANT objects;
  ASSERT_EQ(MakeLinesVariant(RestoredObjects(*files), &objects), S_OK);
  EXPECT_EQ(telmira->SetGpsObjectConfiguration(objects), S_OK);
  VariantClear(&objects);
  ASSERT_EQ(telmira->CreateMapWindow(), S_OK);
  ASSERT_EQ(telmira->Initialize(), S_OK);
  // Two objects with a longitude and a latitude signal each make four bindings.
  EXPECT_EQ(host->LiveBindingCount(), 4u) << "both objects bound to their signals";
  Host::PumpFor(50);
}

void RunFixture::ShowOverlay() {
  ASSERT_NE(telmira8, nullptr);
  RECT rc{};
  ASSERT_TRUE(GetWindowRect(container->ControlWindow(), &rc));
  // The call takes width and height, not the right and bottom edges: a rectangle from 1400, 700 to
  // 1800, 1000 is passed as 1400, 700, 400, 300.
  EXPECT_EQ(telmira8->SetVisibleRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top), S_OK);
  Host::PumpFor(50);
}

void RunFixture::Record(int i) {
  const ULONGLONG t = SampleTime(i);
  const double values[4] = {kCarJourney.Longitude(i), kCarJourney.Latitude(i),
                            kBikeJourney.Longitude(i), kBikeJourney.Latitude(i)};
  // Same order as values; the loop pairs the two arrays by index.
  const ULONG ids[4] = {carLon, carLat, bikeLon, bikeLat};
  for (int k = 0; k < 4; ++k) {
    host->AddSample(ids[k], t, values[k]);
    host->SetValue(ids[k], values[k]);
  }
}

// The sample is recorded before OnNewData, so the control can already find it when it is told of
// the time.
void RunFixture::Feed(int i) {
  Record(i);
  EXPECT_EQ(telmira->OnNewData(SampleTime(i)), S_OK) << "sample " << i;
  Host::PumpFor(2);
}

Host::Capture RunFixture::CaptureView(DWORD settleMs) {
  Host::PumpFor(settleMs);
  // From the screen: only there do the layered windows lie over the host.
  Host::Capture capture;
  EXPECT_EQ(Host::CaptureWindow(container->Window(), &capture, Host::CaptureMethod::Screen), S_OK)
      << "the screen could not be read";
  return capture;
}

LRESULT RunFixture::PressAt(POINT client) {
  // Without an overlay the answer is 0, the same as from a handler that declines the press.
  HWND overlay = OverlayWindow();
  if (!overlay) return 0;
  RECT rc{};
  GetWindowRect(overlay, &rc);
  EXPECT_TRUE(SetCursorPos(rc.left + client.x, rc.top + client.y));
  Host::PumpFor(30);
  POINT now{};
  GetCursorPos(&now);
  EXPECT_EQ(now.x, rc.left + client.x) << "the pointer did not move";
  EXPECT_EQ(now.y, rc.top + client.y);
  // The low word carries the hit test and the high word the mouse message. SendMessageA returns
  // only after the handler has run, so its answer is ready here.
  const LRESULT answer = SendMessageA(overlay, WM_SETCURSOR, reinterpret_cast<WPARAM>(overlay),
                                     MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  // Off the map again: no hover or tooltip in later pictures.
  SetCursorPos(0, 0);
  return answer;
}

HWND RunFixture::OverlayWindow() {
  HWND found = nullptr;
  // Looks only at top-level windows of the calling thread, so the control has to live on the
  // test's thread. Returning FALSE stops at the first match.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND wnd, LPARAM param) -> BOOL {
        char title[32] = {};
        GetWindowTextA(wnd, title, sizeof title);
        if (std::string(title) != "GpsLayeredWnd") return TRUE;
        *reinterpret_cast<HWND*>(param) = wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Needs a container. telmira is kept until the container and connections are gone, so that a count
// of zero from its Release shows that neither left a reference behind.
void RunFixture::Shutdown() {
  if (telmira8) telmira8->Release();
  telmira8 = nullptr;
  // The host stays connected while the site goes: the control hands its
  // bindings back then.
  EXPECT_EQ(container->Close(), S_OK);
  EXPECT_EQ(container->SiteReferencesHeld(), 0u);
  EXPECT_EQ(OverlayWindow(), nullptr) << "the overlay outlived the control's window";
  container.reset();
  EXPECT_EQ(connections.UnadviseAll(), S_OK);
  if (telmira) {
    EXPECT_EQ(telmira->Release(), 0u) << "the control outlived its host";
    telmira = nullptr;
  }
  if (host) {
    // The ledgers are read before the host's last reference goes.
    const std::vector<std::string> problems = host->ExpectBalanced();
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
    EXPECT_EQ(host->OpenReaderCount(), 0u);
    EXPECT_EQ(host->Release(), 0u);
    host = nullptr;
  }
  // Asked last, because an object still alive would keep the module from unloading.
  EXPECT_EQ(ModuleCanUnloadNow(), S_OK);
}

}  // namespace e2e
