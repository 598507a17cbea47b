// Benchmark: the overlay at scale, at 1920 x 1080.
// - Long tracks: one overlay paint of 10 GPS objects with 1 000 000
//   realistic track points each (a route recorded at 10 Hz, many samples per
//   pixel) against the same paint with 10 000 points each (aim: at most 2x),
//   and against bare GDI+ drawing the 1 000 000-point polylines unthinned
//   (aim: at most 0.2); the hit test over the records that paint leaves.
// - A new sample while measuring: OnNewData to the finished overlay repaint
//   (track extension, marks, images, labels, alpha, UpdateLayeredWindow) with
//   50 objects of 20 track points, against one bare GDI+ paint of the same
//   picture (aim: under 16 ms), back to back and at 10 Hz, beside what the
//   platform's hand-over of the picture costs by itself; and the same
//   without the window with 20, 2 000 and 20 000 track points each, whose
//   cost should follow what lies around the changed points, not the number
//   of points; and with the window at 1024 x 768.
// - GDI objects in use before and after 1 000 paints with a size change
//   every 100 paints (must be equal).
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "figra/FigraDC.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/Handles.h"
#include "platform/OleTypes.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/BmpFile.h"
#include "tests/ui/canvas.h"

// The control's seam for a map window and an overlay of one's own.
class TracksTestAccess {
 public:
  static void SetMapWindow(CNavrelCtrl* ctrl, VMapWnd* wnd) { ctrl->m_pMapWnd = wnd; }
  static void SetOverlayHolder(CNavrelCtrl* ctrl, VLayeredWndHolder* holder) {
    ctrl->m_pOverlayHolder = holder;
  }
};

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 10;
constexpr int kShortTrack = 10000;
constexpr int kLongTrack = 1000000;
constexpr int kLiveObjects = 50;
constexpr int kLiveTrackSize = 20;
constexpr int kLiveLongTrack = 2000;
constexpr int kLiveLongerTrack = 20000;
// A map of a common window size, beside the full-screen one.
constexpr int kSmallWidth = 1024;
constexpr int kSmallHeight = 768;
// Micro-degrees per pixel of the live map, and its origin.
constexpr int32_t kMicroPerPixel = 100;
constexpr int32_t kOriginX = 8000000;
constexpr int32_t kOriginY = 50000000;

using Bench::Clock;
using Bench::Ms;

// A map back-end without a window: one pixel per micro-degree for the long
// tracks; the live objects' positions through the live map's scale.
class BenchMapWnd : public StubMapWnd {
 public:
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    if (live) {
      *x = (longitude - kOriginX) / kMicroPerPixel;
      *y = (latitude - kOriginY) / kMicroPerPixel;
    } else {
      *x = longitude;
      *y = latitude;
    }
  }
  void GetMapScreenRect(RECT* rect) override {
    if (rect) *rect = RECT{0, 0, width, height};
  }
  void UpdateObjectPositions() override {
    for (POSITION pos = GetObjectList()->GetHeadPosition(); pos;) {
      VGPSObject* object = GetObjectList()->GetNext(pos);
      int32_t x = 0, y = 0;
      GeoToClient(object->GetLongitude(), object->GetLatitude(), &x, &y);
      object->SetScreenX(x);
      object->SetScreenY(y);
    }
  }
  void DrawPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track) override {
    if (!track) return;
    int32_t x = 0, y = 0;
    GeoToClient(longitude, latitude, &x, &y);
    track->PushTrackPoint(x, y, time, GetMaxTrackPoints());
  }
  bool live = false;
  int width = kWidth, height = kHeight;
};

// A route across the picture as a vehicle drives it: a heading that wanders
// and a speed that varies, with the slowly drifting error of a GPS receiver
// (a few metres at a scale of some hundred metres per pixel). Sampled n
// times over the same route, so that the long track has 100 times the
// samples per pixel of the short one, as a recording of hours seen at the
// same scale has.
std::vector<POINT> Route(int object, int n) {
  std::mt19937 rng(1000 + object);
  std::normal_distribution<double> noise(0.0, 1.0);
  // The route itself: 4000 control steps of about 1 px.
  std::vector<double> rx, ry;
  double x = 100.0 + 170.0 * object, y = 80.0 + 90.0 * object, heading = 0.3 * object;
  for (int i = 0; i <= 4000; ++i) {
    rx.push_back(x);
    ry.push_back(y);
    heading += 0.05 * noise(rng);
    // Stay inside the picture: turn back towards its centre near the edges.
    if (x < 40 || x > kWidth - 40 || y < 40 || y > kHeight - 40)
      heading = std::atan2(kHeight / 2.0 - y, kWidth / 2.0 - x);
    const double speed = 0.6 + 0.4 * std::sin(i * 0.01 + object);
    x += speed * std::cos(heading);
    y += speed * std::sin(heading);
  }
  // The receiver's error: a first-order drift of about 0.01 px, correlated
  // over three seconds of samples.
  const double keep = std::exp(-1.0 / 30.0);
  const double kick = 0.01 * std::sqrt(1.0 - keep * keep);
  double ex = 0.0, ey = 0.0;
  std::vector<POINT> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double s = static_cast<double>(i) / n * 4000.0;
    const int k = std::min(static_cast<int>(s), 3999);
    const double f = s - k;
    ex = keep * ex + kick * noise(rng);
    ey = keep * ey + kick * noise(rng);
    const double px = rx[k] + f * (rx[k + 1] - rx[k]) + ex;
    const double py = ry[k] + f * (ry[k + 1] - ry[k]) + ey;
    points.push_back(POINT{static_cast<LONG>(std::lround(px)), static_cast<LONG>(std::lround(py))});
  }
  return points;
}

// A 32-bit DIB with a memory DC, made once; rows bottom-up, as the
// painter's picture.
class Picture {
 public:
  Picture(int width, int height)
      : m_bitmap(Base::MakeDibSection32(width, height, true)), m_select(m_dc.Get(), m_bitmap.Get()) {}
  HDC Dc() const { return m_dc.Get(); }

 private:
  Base::MemoryDC m_dc;
  Base::UniqueBitmap m_bitmap;
  Base::SelectObjectScope m_select;
};

// The painter's track pen: width 2, round caps and joins.
void SetTrackPen(Gdiplus::Pen& pen) {
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  pen.SetLineJoin(Gdiplus::LineJoinRound);
}

// The polylines drawn by GDI+ alone, every point handed over, into a
// picture of the overlay's size.
double BareGdiplus(const std::vector<std::vector<Gdiplus::PointF>>& lines, int rounds) {
  Picture picture(kWidth, kHeight);
  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    {
      Gdiplus::Graphics graphics(picture.Dc());
      Gdiplus::SolidBrush clear(Gdiplus::Color(255, 1, 1, 1));
      graphics.FillRectangle(&clear, 0, 0, kWidth, kHeight);
      Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 2.0f);
      SetTrackPen(pen);
      for (const auto& line : lines)
        graphics.DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
      graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
    best = std::min(best, Ms(Clock::now() - start));
  }
  return best;
}

class Scene {
 public:
  bool Start() {
    if (!connected.ok) return false;
    ctrl = connected.ctrl;
    host = connected.host;
    map.SetObjectList(&ctrl->GetGpsObjects());
    holder = new VLayeredWndHolder(&map, ctrl);
    overlay = holder->GetOverlay();
    overlay->SetObjectList(&ctrl->GetGpsObjects());
    holder->SetClipRect(RECT{0, 0, kWidth, kHeight});
    holder->SetBounds(RECT{0, 0, kWidth, kHeight});
    return true;
  }
  ~Scene() {
    if (ctrl) {
      TracksTestAccess::SetOverlayHolder(ctrl, nullptr);
      TracksTestAccess::SetMapWindow(ctrl, nullptr);
    }
    delete holder;
  }
  void RemoveObjects() {
    CList<VGPSObject*, VGPSObject*>& objects = ctrl->GetGpsObjects();
    POSITION pos = objects.GetHeadPosition();
    if (pos) objects.GetNext(pos);  // the second-cursor marker stays
    while (pos) {
      const POSITION at = pos;
      VGPSObject* object = objects.GetNext(pos);
      objects.RemoveAt(at);
      delete object;
    }
    overlay->ClearHitLists();
  }
  double TimePaint(int rounds) {
    const RECT rect{0, 0, kWidth, kHeight};
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
      const Clock::time_point start = Clock::now();
      overlay->Paint(rect);
      best = std::min(best, Ms(Clock::now() - start));
    }
    return best;
  }

  void LongTracks() {
    ctrl->GetTrackOptions().SetLineOptions(1, 2, RGB(255, 0, 0));
    ctrl->GetTrackOptions().SetMarkOptions(0, 1, 1, RGB(0, 255, 0), RGB(0, 0, 255));
    auto fill = [&](int n) {
      RemoveObjects();
      for (int o = 0; o < kObjects; ++o) {
        auto* object = new VGPSObject(-1000, -1000, true);
        object->SetTrackVisible(true);
        const std::vector<POINT> points = Route(o, n);
        // Newest first, as the map window builds them.
        for (int i = n - 1; i >= 0; --i)
          object->GetTrack()->AppendTrackPoint(points[i].x, points[i].y, 100000000LL * i, false);
        ctrl->AppendGpsObject(object);
      }
    };
    fill(kShortTrack);
    const double paintShort = TimePaint(5);
    fill(kLongTrack);
    const double paintLong = TimePaint(3);
    const INT_PTR records = overlay->GetTrackPoints().GetCount();
    // A point that no record holds: the whole list is searched.
    const POINT miss{kWidth + 500, kHeight + 500};
    constexpr int kHits = 200;
    int found = 0;
    const Clock::time_point hitStart = Clock::now();
    for (int i = 0; i < kHits; ++i) found += overlay->HitTestTrackPoint(miss) >= 0 ? 1 : 0;
    const double hit = Ms(Clock::now() - hitStart) / kHits;
    ctrl->GetTrackOptions().SetMarkOptions(1, 1, 1, RGB(0, 255, 0), RGB(0, 0, 255));
    const double paintLongMarks = TimePaint(3);
    RemoveObjects();

    std::vector<std::vector<Gdiplus::PointF>> lines(kObjects);
    for (int o = 0; o < kObjects; ++o) {
      const std::vector<POINT> points = Route(o, kLongTrack);
      lines[o].reserve(points.size());
      for (const POINT& p : points)
        lines[o].emplace_back(static_cast<Gdiplus::REAL>(p.x), static_cast<Gdiplus::REAL>(p.y));
    }
    const double bareLong = BareGdiplus(lines, 1);

    std::printf("overlay_paint: %d objects with realistic tracks at %dx%d\n", kObjects, kWidth,
                kHeight);
    std::printf("  paint, %7d points each (mark type 0)   %10.2f ms\n", kShortTrack, paintShort);
    std::printf("  paint, %7d points each (mark type 0)   %10.2f ms\n", kLongTrack, paintLong);
    std::printf("  paint, %7d points each (mark type 1)   %10.2f ms\n", kLongTrack, paintLongMarks);
    std::printf("  bare GDI+, %7d points each, unthinned  %10.2f ms\n", kLongTrack, bareLong);
    std::printf("  ratio 1,000,000 / 10,000 points           %10.2f (aim <= 2)\n",
                paintShort > 0 ? paintLong / paintShort : 0.0);
    std::printf("  ratio paint / bare GDI+ (1,000,000)       %10.3f (aim <= 0.2)\n",
                bareLong > 0 ? paintLong / bareLong : 0.0);
    std::printf("  hit test over %lld records %18.4f ms (aim < 1 ms)%s\n",
                static_cast<long long>(records), hit, found ? " [unexpected hit]" : "");
  }

  // Positions of live object o at sample i: a drive of some pixels a
  // sample that stays on the map.
  double LiveX(int o, int i) const {
    return map.width / 2.0 + (map.width / 2.0 - 100.0) * std::sin(0.0030 * i + 0.7 * o);
  }
  double LiveY(int o, int i) const {
    return map.height / 2.0 + (map.height / 2.0 - 60.0) * std::sin(0.0041 * i + 1.3 * o);
  }
  // The map and the overlay at another size.
  void SetViewSize(int width, int height) {
    map.width = width;
    map.height = height;
    holder->SetClipRect(RECT{0, 0, width, height});
    holder->SetBounds(RECT{0, 0, width, height});
  }

  // What this platform's hand-over of the overlay's last picture costs by
  // itself (UpdateLayeredWindowIndirect on the same window, as the painter
  // calls it), for a change of 20 x 20 pixels and for the whole picture:
  // the floor under any repaint that shows its picture.
  struct HandOver {
    double small = 0.0, whole = 0.0;
  };
  // OnNewData to the finished repaint (track extension, marks, images,
  // labels, alpha and, with a window, the hand-over to it) for objects with
  // tracks of trackSize points; the median over 100 samples. With a period,
  // a sample comes that many milliseconds after the last one, as from a
  // host recording at that rate; else samples follow back to back.
  double LiveRepaint(const std::string& markFile, int objects, int trackSize, bool window,
                     double* newData, HandOver* handOver = nullptr, int periodMs = 0) {
    RemoveObjects();
    map.live = true;
    TracksTestAccess::SetMapWindow(ctrl, &map);
    TracksTestAccess::SetOverlayHolder(ctrl, holder);
    if (window) holder->CreateOverlay(RECT{0, 0, map.width, map.height});
    ctrl->GetTrackOptions().SetLineOptions(1, 2, RGB(255, 0, 0));
    ctrl->GetTrackOptions().SetMarkOptions(1, 1, 1, RGB(0, 255, 0), RGB(0, 0, 255));
    ctrl->GetTrackOptions().TrackSize = trackSize;
    ctrl->GetTrackOptions().TrackGranularity = 1;
    map.SetMaxTrackPoints(trackSize);
    static int round = 0;
    ++round;
    std::vector<ULONG> xs, ys;
    for (int o = 0; o < objects; ++o) {
      const std::string n = std::to_string(round) + "_" + std::to_string(o);
      xs.push_back(host->AddSignal(Host::FakeSignal("Lon" + n)));
      ys.push_back(host->AddSignal(Host::FakeSignal("Lat" + n)));
      CStringArray items;
      items.Add(("DisplayName=Car " + std::to_string(o)).c_str());
      items.Add(("GPS_x=Lon" + n).c_str());
      items.Add(("GPS_y=Lat" + n).c_str());
      VARIANT v;
      v.vt = VT_ARRAY | VT_BSTR;
      v.parray = Base::MakeBstrArray(items, CP_ACP);
      ctrl->AddGpsObject(v);
      VariantClear(&v);
    }
    for (POSITION pos = ctrl->GetGpsObjects().GetHeadPosition(); pos;) {
      VGPSObject* object = ctrl->GetGpsObjects().GetNext(pos);
      if (object->IsSecondCursorMarker()) continue;
      object->SetTrackVisible(true);
      object->SetShowingName(true);
      object->SetImageFile(markFile.c_str());
      object->SetImageCount(1);
      object->LoadObjectImage("C:\\nowhere\\");
    }
    ITelmiraActiveX* telmira = nullptr;
    ctrl->GetControllingUnknown()->QueryInterface(IID_ITelmiraActiveX,
                                                  reinterpret_cast<void**>(&telmira));
    if (!telmira) return 0.0;
    telmira->OnMeasurementStart();
    auto record = [&](int i) {
      const ULONGLONG t = 1000000000ull + 100000000ull * static_cast<ULONGLONG>(i);
      for (int o = 0; o < objects; ++o) {
        const double lon = (kOriginX + LiveX(o, i) * kMicroPerPixel) / 1e6;
        const double lat = (kOriginY + LiveY(o, i) * kMicroPerPixel) / 1e6;
        host->AddSample(xs[o], t, lon);
        host->AddSample(ys[o], t, lat);
        host->SetValue(xs[o], lon);
        host->SetValue(ys[o], lat);
      }
      return t;
    };
    // The recording so far fills the tracks with the first repaint.
    const int recorded = trackSize + 10;
    for (int i = 0; i < recorded; ++i) record(i);
    telmira->OnNewData(1000000000ull + 100000000ull * static_cast<ULONGLONG>(recorded - 1));
    ctrl->RefreshTracksAndOverlay();
    constexpr int kWarm = 10;
    constexpr int kTimed = 100;
    std::vector<double> times, reads;
    for (int i = recorded; i < recorded + kWarm + kTimed; ++i) {
      // The new sample is recorded and is the signals' current value.
      const ULONGLONG t = record(i);
      host->ClearCalls();
      const Clock::time_point start = Clock::now();
      telmira->OnNewData(t);
      const Clock::time_point read = Clock::now();
      // What the control's paint does after the invalidation.
      ctrl->RefreshTracksAndOverlay();
      if (i >= recorded + kWarm) {
        times.push_back(Ms(Clock::now() - start));
        reads.push_back(Ms(read - start));
      }
      // The X server reshapes the window after the hand-over has returned;
      // back to back, that work of one sample slows the next one's paint.
      if (periodMs > 0) std::this_thread::sleep_until(start + std::chrono::milliseconds(periodMs));
    }
    if (window && handOver) MeasureHandOver(*handOver);
    telmira->OnMeasurementStop();
    telmira->Release();
    std::sort(times.begin(), times.end());
    std::sort(reads.begin(), reads.end());
    if (newData) *newData = reads[reads.size() / 2];
    TracksTestAccess::SetOverlayHolder(ctrl, nullptr);
    TracksTestAccess::SetMapWindow(ctrl, nullptr);
    if (window) holder->DestroyOverlay();
    map.live = false;
    return times[times.size() / 2];
  }

  void MeasureHandOver(HandOver& result) {
    HWND window = overlay->GetSafeHwnd();
    Figra::VFigraDC* dc = overlay->GetPainter().GetFigraDC();
    if (!window || !dc || !dc->GetHdc()) return;
    RECT placed{};
    GetWindowRect(window, &placed);
    auto median = [&](const RECT* dirty) {
      std::vector<double> times;
      for (int i = 0; i < 30; ++i) {
        POINT at{placed.left, placed.top}, source{0, 0};
        SIZE size{placed.right - placed.left, placed.bottom - placed.top};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        UPDATELAYEREDWINDOWINFO info{};
        info.cbSize = sizeof(info);
        info.pptDst = &at;
        info.psize = &size;
        info.hdcSrc = dc->GetHdc();
        info.pptSrc = &source;
        info.pblend = &blend;
        info.dwFlags = ULW_ALPHA;
        info.prcDirty = dirty;
        const Clock::time_point start = Clock::now();
        UpdateLayeredWindowIndirect(window, &info);
        times.push_back(Ms(Clock::now() - start));
      }
      std::sort(times.begin(), times.end());
      return times[times.size() / 2];
    };
    const RECT small{map.width / 2, map.height / 2, map.width / 2 + 20, map.height / 2 + 20};
    result.small = median(&small);
    result.whole = median(nullptr);
  }

  void Live(const std::string& markFile) {
    double reads = 0.0, readsShort = 0.0, readsLong = 0.0;
    HandOver handOver;
    const double repaint =
        LiveRepaint(markFile, kLiveObjects, kLiveTrackSize, true, &reads, &handOver);
    double readsAtRate = 0.0;
    const double repaintAtRate =
        LiveRepaint(markFile, kLiveObjects, kLiveTrackSize, true, &readsAtRate, nullptr, 100);
    // The same picture by bare GDI+ into a picture made once: lines, marks,
    // the converted mark image and the labels.
    const double bare = BareLivePicture(markFile, kLiveTrackSize + 10 + 109);
    // Without the window: the X server behind this platform's layered
    // windows cannot take the shape of so many long tracks.
    const double paintShort = LiveRepaint(markFile, kLiveObjects, kLiveTrackSize, false, &readsShort);
    const double paintLong = LiveRepaint(markFile, kLiveObjects, kLiveLongTrack, false, &readsLong);
    const double paintLonger = LiveRepaint(markFile, kLiveObjects, kLiveLongerTrack, false, &readsLong);
    // The platform's hand-over follows the window's area: the same at a
    // smaller map.
    SetViewSize(kSmallWidth, kSmallHeight);
    HandOver smallHandOver;
    double readsSmall = 0.0;
    const double repaintSmall =
        LiveRepaint(markFile, kLiveObjects, kLiveTrackSize, true, &readsSmall, &smallHandOver, 100);
    SetViewSize(kWidth, kHeight);
    std::printf("overlay_paint: a new sample while measuring, %d objects\n", kLiveObjects);
    std::printf("  OnNewData to finished overlay repaint, %4d track points   %8.2f ms median "
                "(aim < 16 ms; reading the host %.2f ms)\n",
                kLiveTrackSize, repaint, reads);
    std::printf("  the same with samples at 10 Hz instead of back to back    %8.2f ms\n", repaintAtRate);
    std::printf("  the platform's hand-over alone, same window: a 20 x 20 change %6.2f ms, "
                "the whole picture %6.2f ms\n",
                handOver.small, handOver.whole);
    std::printf("  bare GDI+ paint of the same picture                       %8.2f ms\n", bare);
    std::printf("  the same without the window, %4d track points            %8.2f ms\n",
                kLiveTrackSize, paintShort);
    std::printf("  the same without the window, %4d track points            %8.2f ms (ratio %.2f)\n",
                kLiveLongTrack, paintLong, paintShort > 0 ? paintLong / paintShort : 0.0);
    std::printf("  the same without the window, %5d track points           %8.2f ms (ratio %.2f)\n",
                kLiveLongerTrack, paintLonger, paintShort > 0 ? paintLonger / paintShort : 0.0);
    std::printf("  with the window at %d x %d, at 10 Hz, %4d track points   %8.2f ms "
                "(hand-over alone: a 20 x 20 change %.2f ms, the whole picture %.2f ms)\n",
                kSmallWidth, kSmallHeight, kLiveTrackSize, repaintSmall, smallHandOver.small,
                smallHandOver.whole);
  }

  // Live objects' picture drawn by GDI+ alone as the painter draws it:
  // track lines, square marks, the mark image (its key colour made
  // transparent, nearest neighbour), the labels in the label font.
  double BareLivePicture(const std::string& markFile, int last) const {
    Picture picture(kWidth, kHeight);
    Gdiplus::Bitmap file(std::wstring(markFile.begin(), markFile.end()).c_str());
    Gdiplus::Bitmap image(file.GetWidth(), file.GetHeight(), PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&image);
      Gdiplus::ImageAttributes key;
      key.SetColorKey(Gdiplus::Color(255, 0, 255), Gdiplus::Color(255, 0, 255));
      g.DrawImage(&file, Gdiplus::Rect(0, 0, file.GetWidth(), file.GetHeight()), 0, 0, file.GetWidth(),
                  file.GetHeight(), Gdiplus::UnitPixel, &key);
    }
    LOGFONTA logFont{};
    logFont.lfHeight = -MulDiv(10, GetDeviceCaps(picture.Dc(), LOGPIXELSY), 72);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(logFont.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
    Gdiplus::Font font(picture.Dc(), &logFont);
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
      const Clock::time_point start = Clock::now();
      {
        Gdiplus::Graphics graphics(picture.Dc());
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
        Gdiplus::SolidBrush clear(Gdiplus::Color(255, 1, 1, 1));
        graphics.FillRectangle(&clear, 0, 0, kWidth, kHeight);
        Gdiplus::Pen pen(Gdiplus::Color(255, 255, 0, 0), 2.0f);
        SetTrackPen(pen);
        Gdiplus::Pen markPen(Gdiplus::Color(255, 0, 255, 0), 1.0f);
        Gdiplus::SolidBrush fill(Gdiplus::Color(255, 0, 0, 255));
        Gdiplus::SolidBrush text(Gdiplus::Color(255, 255, 0, 0));
        Gdiplus::SolidBrush box(Gdiplus::Color(255, 255, 255, 255));
        Gdiplus::StringFormat format;
        for (int o = 0; o < kLiveObjects; ++o) {
          std::vector<Gdiplus::PointF> line;
          for (int i = last; i > last - kLiveTrackSize; --i)
            line.emplace_back(static_cast<Gdiplus::REAL>(std::lround(LiveX(o, i))),
                              static_cast<Gdiplus::REAL>(std::lround(LiveY(o, i))));
          graphics.DrawLines(&pen, line.data(), static_cast<INT>(line.size()));
          for (const Gdiplus::PointF& p : line) {
            graphics.FillRectangle(&fill, p.X - 2, p.Y - 2, 4.0f, 4.0f);
            graphics.DrawRectangle(&markPen, p.X - 2, p.Y - 2, 4.0f, 4.0f);
          }
          const Gdiplus::PointF& head = line.front();
          const Gdiplus::GraphicsState state = graphics.Save();
          graphics.TranslateTransform(head.X, head.Y);
          graphics.DrawImage(&image, Gdiplus::Rect(-16, -16, 32, 32), 0, 0, 31, 31, Gdiplus::UnitPixel);
          const std::wstring name = L"Car " + std::to_wstring(o);
          const Gdiplus::RectF layout(16.0f, 0.0f, 200.0f, 50.0f);
          Gdiplus::RectF measured;
          graphics.MeasureString(name.c_str(), static_cast<INT>(name.size()), &font, layout,
                                 &format, &measured);
          graphics.FillRectangle(&box, measured);
          graphics.DrawRectangle(&markPen, measured);
          graphics.DrawString(name.c_str(), static_cast<INT>(name.size()), &font, layout, &format,
                              &text);
          graphics.Restore(state);
        }
        graphics.Flush(Gdiplus::FlushIntentionSync);
      }
      GdiFlush();
      best = std::min(best, Ms(Clock::now() - start));
    }
    return best;
  }

  void GdiObjects() {
    RemoveObjects();
    ctrl->GetTrackOptions().SetMarkOptions(3, 2, 2, RGB(0, 255, 0), RGB(0, 0, 255));
    for (int o = 0; o < 5; ++o) {
      auto* object = new VGPSObject(-1000, -1000, true);
      object->SetTrackVisible(true);
      const std::vector<POINT> points = Route(o, 2000);
      for (const POINT& p : points) object->GetTrack()->AppendTrackPoint(p.x, p.y, 0, false);
      ctrl->AppendGpsObject(object);
    }
    UiTest::Canvas canvas(kWidth, kHeight, RGB(9, 9, 9));
    auto paint = [&](int i) {
      // A size change every 100 paints.
      const int shrink = (i / 100) % 2 == 0 ? 0 : 37;
      overlay->Paint(RECT{0, 0, kWidth - shrink, kHeight - shrink});
      overlay->PaintTo(canvas.Dc(), RECT{0, 0, kWidth, kHeight}, 1.0, 1.0);
    };
    paint(0);
    const long before = UiTest::GdiObjectsInUse();
    for (int i = 1; i <= 1000; ++i) paint(i);
    const long after = UiTest::GdiObjectsInUse();
    std::printf("overlay_paint: GDI objects before / after 1,000 paints (size change every 100): "
                "%ld / %ld%s\n",
                before, after, before == after ? "" : "  [leak]");
    RemoveObjects();
  }

  Bench::ConnectedControl connected;
  CNavrelCtrl* ctrl = nullptr;
  Host::FakeHost* host = nullptr;
  BenchMapWnd map;
  VLayeredWndHolder* holder = nullptr;
  VLayeredWnd* overlay = nullptr;
};

// A 32 x 32 mark: a blue arrow on a magenta key colour.
std::string WriteMark() {
  char dir[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, dir);
  const std::string path = std::string(dir) + "navrel_bench_mark.bmp";
  const bool ok = TestSupport::WriteBmp(path, 32, 32, [](int x, int y) {
    return std::abs(x - 16) < (32 - y) / 2 ? RGB(0, 0, 255) : RGB(255, 0, 255);
  });
  return ok ? path : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  // Optional: the sections to run (long, live, gdi); all by default.
  auto wanted = [&](const char* name) {
    if (argc < 2) return true;
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == name) return true;
    return false;
  };
  if (FAILED(OleInitialize(nullptr))) return 1;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  int result = 0;
  {
    const std::string mark = WriteMark();
    Scene bench;
    if (!bench.Start() || mark.empty()) {
      std::printf("overlay_paint: no control, host or mark file\n");
      return 1;
    }
    if (wanted("long")) bench.LongTracks();
    if (wanted("live")) bench.Live(mark);

    if (wanted("gdi")) bench.GdiObjects();
    DeleteFileA(mark.c_str());
  }
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return result;
}
