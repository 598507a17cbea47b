// Shared by the scripted end-to-end runs: the registered control embedded in
// the test host with the fake host connected, a bitmap map made of files that
// the run writes into a temp folder (picture, calibration, object images),
// the configuration lines that restore it, the recorded journeys of two GPS
// objects and the pixel arithmetic that says where the map puts them.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/HostControlInterfaces.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/Screenshot.h"
#include "host/fakes/FakeHost.h"
#include "tests/support/BmpFile.h"

namespace e2e {

using Lines = std::vector<std::string>;

// Calls slot of a COM interface by number, as a host built elsewhere does.
template <class... Args>
HRESULT CallSlot(IUnknown* itf, int slot, Args... args) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
  void* const* vtable = *reinterpret_cast<void* const* const*>(itf);
  return reinterpret_cast<Method>(vtable[slot])(itf, args...);
}

// DllCanUnloadNow of the loaded module; S_OK when it is not loaded at all.
HRESULT ModuleCanUnloadNow();

// container := the registered control embedded in a frameless 320 x 240
// host window, no host connected; a fatal failure when it cannot be made.
void EmbedWithoutHost(std::unique_ptr<Host::HostContainer>& container);

// A one-dimensional VT_ARRAY | VT_BSTR of the lines (ANSI code page); the
// caller clears it.
HRESULT MakeLinesVariant(const Lines& lines, VARIANT* out);
// The lines of such a VARIANT; empty for anything else.
Lines ReadLinesVariant(const VARIANT& value);
// "key=value" lines as a map (key before the first "="), and their keys in order.
std::map<std::string, std::string> SplitLines(const Lines& lines);
std::vector<std::string> KeysOf(const Lines& lines);

using TestSupport::WriteBmp;

// The two calibration points of the picture ("<picture>.mcal"): view pixel
// and micro-degrees.
struct Calibration {
  int x1, y1;
  int32_t lon1, lat1;
  int x2, y2;
  int32_t lon2, lat2;
};

// Where the bitmap map puts a position in its client area when the picture
// lies at origin with the zoom factor: the linear map through the two
// calibration points, truncated toward zero.
POINT CalibratedClientPixel(const Calibration& c, int32_t lon, int32_t lat, double zoom = 1.0,
                            POINT origin = {0, 0});
// A host value in degrees as the control stores it: truncated micro-degrees.
int32_t MicroDegrees(double degrees);

// Colours of the run (COLORREF); the capture reports 0x00RRGGBB.
constexpr COLORREF kPictureColour = RGB(224, 224, 224);
constexpr COLORREF kTrackColour = RGB(0, 0, 255);
constexpr COLORREF kMarkColour = RGB(255, 0, 0);
constexpr COLORREF kMarkFillColour = RGB(0, 160, 0);
constexpr COLORREF kCarColour = RGB(0, 200, 200);
constexpr COLORREF kBikeColour = RGB(255, 160, 0);
constexpr COLORREF kImageKeyColour = RGB(255, 0, 255);
// A 5 x 5 square in the picture, centred on kLandmark.
constexpr COLORREF kLandmarkColour = RGB(64, 64, 64);
uint32_t CaptureColour(COLORREF colour);

// Size of the host's client area and so of the control and its map window.
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;
// The picture fills the view; its centre is the configured map centre.
extern const Calibration kCalibration;
// Micro-degrees of the landmark (picture pixel 300, 75).
constexpr int32_t kLandmarkLon = 11375000;
constexpr int32_t kLandmarkLat = 48375000;

// The recording: sample i at kFirstSampleTime + i x kSampleStep (10 Hz).
constexpr ULONGLONG kFirstSampleTime = 1000000000ull;
constexpr ULONGLONG kSampleStep = 100000000ull;
constexpr int kTrackSize = 10;
constexpr int kTrackGranularityMs = 2000;
inline ULONGLONG SampleTime(int i) { return kFirstSampleTime + static_cast<ULONGLONG>(i) * kSampleStep; }

// Journeys in view pixels (of the calibration) and their host values.
struct Journey {
  double x0, y0, dx, dy;  // pixel start and pixel step per sample
  double Longitude(int i) const;  // degrees
  double Latitude(int i) const;
  // Where the map window computes the position of sample i.
  POINT Pixel(int i) const;
};
extern const Journey kCarJourney;
extern const Journey kBikeJourney;

// The files of the bitmap map in a fresh temp folder, removed at the end.
class MapFiles {
 public:
  MapFiles();
  ~MapFiles();
  MapFiles(const MapFiles&) = delete;
  MapFiles& operator=(const MapFiles&) = delete;
  bool Ok() const { return m_ok; }
  const std::string& Folder() const { return m_folder; }  // with a trailing backslash
  std::string Path(const std::string& name) const { return m_folder + name; }

 private:
  std::string m_folder;
  bool m_ok = false;
};

// The configuration that the run restores (picture named relative to the
// host directory), in the order the control writes its lines; with the info
// pane of infoWidth pixels when infoWidth > 0.
Lines RestoredConfiguration(const MapFiles& files, int infoWidth = 0);
// Car (master, signals "CarLon"/"CarLat") and Bike ("BikeLon"/"BikeLat"),
// each with its own image mark.
Lines RestoredObjects(const MapFiles& files);

// Finds a pixel of colour within radius of p (capture coordinates).
bool HasColourNear(const Host::Capture& capture, POINT p, int radius, COLORREF colour);
// Any overlay drawing (track, mark or fill colour) within radius of p.
bool HasTrackMarkNear(const Host::Capture& capture, POINT p, int radius);
std::string DescribeAround(const Host::Capture& capture, POINT p, int radius);

// The control embedded by ProgID in a frameless 400 x 300 host, the fake
// host with four signals connected to all seventeen points.
class RunFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Host directory 0, configuration, object lines, map window, Initialize.
  void Restore();
  // Reports the control's screen rectangle as visible (the overlay shows).
  void ShowOverlay();
  // Appends sample i of both journeys to the recording and makes it current.
  void Record(int i);
  // Record (i) and OnNewData at its time, then lets the control paint.
  void Feed(int i);
  // Pumps, then captures the host's client area from the screen.
  Host::Capture CaptureView(DWORD settleMs = 150);
  // A left press on the overlay at a client point, the way the system tells
  // a disabled window: the pointer moves there, then WM_SETCURSOR names the
  // press; the pointer leaves the map afterwards. The handler's answer.
  LRESULT PressAt(POINT client);
  // The overlay window, null when there is none.
  static HWND OverlayWindow();
  // Unadvises, closes the container and checks that the control, the host's
  // ledgers and the module end clean.
  void Shutdown();

  // The info pane's width in the restored configuration; 0: no pane.
  int infoWidth = 0;
  std::unique_ptr<MapFiles> files;
  std::unique_ptr<Host::HostContainer> container;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
  ITelmiraActiveX* telmira = nullptr;
  ITelmiraActiveX8* telmira8 = nullptr;
  ULONG carLon = 0, carLat = 0, bikeLon = 0, bikeLat = 0;
};

}  // namespace e2e
