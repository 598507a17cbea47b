// Benchmark: one overlay paint at 1920 x 1080 with 1 000 graphic objects of
// mixed kinds (among them 50 bitmap objects showing frames of one 64-frame
// strip and 10 polylines of 10 000 points; one object in ten with a value
// label), against the same paint without
// graphic objects, in one run; then the GDI objects in use before and after
// 1 000 such paints. Prints both times and the difference (goal: the
// graphic objects add under 50 ms; the GDI object count unchanged).
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "figra/FigraKinds.h"
#include "figra/FigraObject.h"
#include "figra/IniFile.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/BmpFile.h"
#include "tests/ui/canvas.h"

// Measures what graphic objects add to an overlay paint. Section writes one INI section per
// object, main reads the file back into live objects, and this class swaps them into the control's
// display list, which the overlay then paints. The timings share that list, so each one must set
// its scene first: empty for the baseline, full for the hit test and the repeated paints, one kind
// at a time in between. The list only borrows the pointers; main's vector owns the objects, so the
// list is emptied before they are deleted.
class FigraOverlayTestAccess {
 public:
  // Replaces the whole list, so an empty vector leaves a scene without graphic objects. The
  // pointers are stored as they are and must stay alive until the next call drops them.
  static void SetDisplayList(CNavrelCtrl* ctrl, const std::vector<Figra::VFigraObject*>& list) {
    ctrl->m_displayList.RemoveAll();
    for (Figra::VFigraObject* object : list) ctrl->m_displayList.Add(object);
  }
};

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 1000;
// Bitmaps take the indexes 0 to 49 and polylines 50 to 59; the other 940 objects share the sixteen
// kinds in Section's switch.
constexpr int kBitmaps = 50;
constexpr int kPolylines = 10;
constexpr int kPolylinePoints = 10000;
constexpr int kFrames = 64;
// Must be at least 2, because the report prints the first and the second round of the full scene
// separately.
constexpr int kRounds = 7;
constexpr int kLeakPaints = 1000;

using Bench::Clock;
using Bench::Ms;

// 0.001 degrees per pixel: a world point in degrees is its pixel / 1000.
class BenchMapWnd : public StubMapWnd {
 public:
  // World coordinates come in millionths of a degree, so 1000 of them make one pixel: pixel 960 is
  // written as 0.960000 degrees, arrives as 960000 and is divided back to 960.
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override {
    *x = longitude / 1000;
    *y = latitude / 1000;
  }
};

// Six decimals keep a thousandth of a pixel: pixel 140 gives "0.140000".
std::string Deg(double pixel) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", pixel * 0.001);
  return text;
}

// The INI section of object i: the kinds in turn, spread over the view.
std::string Section(int i, const std::string& strip) {
  // Steps of 97 and 61 wrapped at 1840 and 1000 scatter the objects but keep their anchors 40
  // pixels from the edges. Object 20 gets x = 40 + 1940 % 1840 = 140 and y = 40 + 1220 % 1000 =
  // 260. As 97 shares no factor with 1840, no two of the 1000 objects have the same x.
  const double x = 40 + (i * 97) % (kWidth - 80);
  const double y = 40 + (i * 61) % (kHeight - 80);
  const std::string at = "X1=" + Deg(x) + "\r\nY1=" + Deg(y) + "\r\n";
  // TYPE 1 and TYPE 3 below take their position in whole pixels instead of degrees; x and y are
  // whole already, so the casts lose nothing.
  const std::string pixel = "X1=" + std::to_string(static_cast<int>(x)) +
                            "\r\nY1=" + std::to_string(static_cast<int>(y)) + "\r\n";
  // The unsigned product wraps and its low 24 bits become the colour, so neighbours differ
  // strongly: object 1 gets 0x3779B1. The multiplier is odd, so no two objects share a colour.
  std::string look = "COLOR=" + std::to_string((i * 2654435761u) & 0xFFFFFF) +
                     "\r\nPEN_WIDTH=" + std::to_string(1 + i % 3) + "\r\n";
  if (i % 10 == 0) look += "VALUE=" + std::to_string(i) + "\r\n";
  std::string s = "[FIGRA_OBJECT_" + std::to_string(i) + "]\r\n";
  // Each of the 50 bitmaps shows a different frame, 0 to 49. COLOR is white, the key colour the
  // strip is drawn with, and look is left out because it would set COLOR a second time.
  if (i < kBitmaps) {
    return s + "TYPE=10\r\n" + at + "Bitmap_File=" + strip + "\r\nBitmap_Count=" +
           std::to_string(kFrames) + "\r\nBitmap_Index=" + std::to_string(i % kFrames) +
           "\r\nCOLOR=16777215\r\n";
  }
  // The points run from x = 20 to just short of 1900, with y between 140 and 940; point 5000 lies
  // at x = 960. The index shifts the phase of the sine, so the ten lines do not cover each other.
  if (i < kBitmaps + kPolylines) {
    std::string xs, ys;
    for (int k = 0; k < kPolylinePoints; ++k) {
      const double t = static_cast<double>(k) / kPolylinePoints;
      xs += (k ? ";" : "") + Deg(20 + t * (kWidth - 40));
      ys += (k ? ";" : "") + Deg(kHeight / 2.0 + 400 * std::sin(t * 30 + i));
    }
    return s + "TYPE=32\r\nXArray=" + xs + "\r\nYArray=" + ys + "\r\nZArray=0\r\nNUMBER_OF_POINTS=" +
           std::to_string(kPolylinePoints) + "\r\n" + look;
  }
  switch (i % 16) {
    case 0: return s + "TYPE=1\r\n" + pixel + "SIZE=12\r\n" + look;
    case 1: return s + "TYPE=3\r\n" + pixel + "SIZE=12\r\nFillColor=255\r\n" + look;
    case 2: return s + "TYPE=20\r\n" + at + "SIZE_FIXED=16\r\nIsGPS=1\r\nVERTICAL_LINE=20\r\n" + look;
    case 3: return s + "TYPE=21\r\n" + at + "SIZE=0.02\r\nIsGPS=1\r\nFillColor=65280\r\n" + look;
    case 4: return s + "TYPE=22\r\n" + at + "SIZE_FIXED=14\r\nRotationAngle=30\r\n" + look;
    case 5: return s + "TYPE=23\r\n" + at + "RotationAngle=45\r\n" + look;
    case 6: return s + "TYPE=12\r\n" + at + "X2=" + Deg(x + 60) + "\r\nY2=" + Deg(y + 30) + "\r\n" + look;
    case 7: return s + "TYPE=13\r\n" + at + "X2=" + Deg(x + 40) + "\r\nY2=" + Deg(y + 40) + "\r\n" + look;
    case 8: return s + "TYPE=27\r\n" + at + "SIZE_X=0.03\r\nSIZE_Y=0.02\r\nSIZE_Z=0.01\r\n" + look;
    case 9: return s + "TYPE=34\r\n" + at + "DimWidth=0.04\r\nDimHeight=0.02\r\nFillColor=8421504\r\n" + look;
    case 10: return s + "TYPE=37\r\n" + at + "DimWidth=0.04\r\nDimHeight=0.02\r\n" + look;
    case 11: return s + "TYPE=31\r\n" + at + "RADIUS_DIVIDEND=0.03\r\n" + look;
    case 12: return s + "TYPE=28\r\n" + at + "RADIUS_DIVIDEND=0.05\r\nCURVE_MAX_DISTANCE=0.04\r\n" + look;
    case 13: return s + "TYPE=30\r\n" + at + "B=0.5\r\nMAX_DISTANCE=0.05\r\nNUMBER_OF_POINTS=50\r\n" + look;
    case 14: return s + "TYPE=39\r\n" + at + "B=0.5\r\nUpperRange=0.05\r\nStepSize=0.001\r\n" + look;
    default: return s + "TYPE=29\r\n" + at + "SIZE_X=0.01\r\nSIZE_Y=0.02\r\nSENSOR_DISTANCE=0.01\r\n" + look;
  }
}

}  // namespace

int main() {
  if (FAILED(OleInitialize(nullptr))) return 1;
  // GDI+ must be running before the first picture is made and must stop after the last is gone, so
  // everything that draws lives in the inner block.
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
  {
    Bench::ConnectedControl connected;
    CNavrelCtrl* ctrl = connected.ctrl;
    if (!connected.ok) {
      std::printf("figra_draw: no control or host\n");
      return 1;
    }
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // The process id keeps the files of two runs at the same time apart.
    const std::string base = std::string(temp) + "navrel_bench_figra_" +
                             std::to_string(::GetCurrentProcessId());
    const std::string strip = base + "_strip.bmp";
    const std::string iniPath = base + ".fgr";
    // 64 frames of 32 x 32, each its own colour, white the key around a disc.
    TestSupport::WriteBmp(strip, 32 * kFrames, 32, [](int x, int y) {
      // A pixel further than 14 from the frame's centre is white. Pixel (100, 16) is in frame 3
      // with dx = -12 and dy = 0; 144 is not above 196, so it gets RGB(12, 243, 128). Frame 63
      // still fits with red 252 and green 3.
      const int dx = x % 32 - 16, dy = y - 16;
      if (dx * dx + dy * dy > 196) return RGB(255, 255, 255);
      return RGB((x / 32) * 4, 255 - (x / 32) * 4, 128);
    });
    std::string ini;
    for (int i = 0; i < kObjects; ++i) ini += Section(i, strip);
    // Binary mode keeps the \r\n pairs as written; text mode would add a second \r to each.
    if (FILE* file = std::fopen(iniPath.c_str(), "wb")) {
      std::fwrite(ini.data(), 1, ini.size(), file);
      std::fclose(file);
    }

    std::vector<Figra::VFigraObject*> objects;
    {
      VIniFile reader(iniPath.c_str());
      for (int i = 0; i < kObjects; ++i) {
        const CString section = ("FIGRA_OBJECT_" + std::to_string(i)).c_str();
        const Figra::VFigraType type = reader.GetInt(section, "TYPE", 0);
        // The control is passed twice, as the owning control and as the objects' controller. A
        // type that yields no object is skipped, so the printed total is the number really made.
        Figra::VFigraObject* object = Figra::CreateFigraObject(
            type, ctrl, ctrl, i, ("File.1/Object." + std::to_string(i)).c_str());
        if (!object) continue;
        object->LoadFromIni(reader, section);
        // The strip's folder, as a template file gives it: the picture is
        // read when the signals are connected.
        if (auto* bitmap = dynamic_cast<Figra::VFigraObjectBitmap*>(object)) {
          bitmap->SetImageFolder(temp);
        }
        CString errors;
        object->ConnectSignals(errors);
        objects.push_back(object);
      }
    }

    BenchMapWnd map;
    // Deleted by hand at the end, since it must go before the objects its overlay paints and
    // before the map it points to.
    auto* holder = new VLayeredWndHolder(&map, ctrl);
    VLayeredWnd* overlay = holder->GetOverlay();
    const RECT rect{0, 0, kWidth, kHeight};
    // The first two paints of a scene draw every figure, the second also
    // keeps the opaque ones that are met again; later paints set those.
    std::vector<double> rounds;
    // Returns the best round, as interruptions can only lengthen a paint. The single times stay in
    // rounds until the next call clears them.
    auto timePaint = [&]() {
      double best = 1e300;
      rounds.clear();
      for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point start = Clock::now();
        overlay->Paint(rect);
        rounds.push_back(Ms(Clock::now() - start));
        best = std::min(best, rounds.back());
      }
      return best;
    };

    // The empty scene comes first because its time is subtracted from every later figure.
    FigraOverlayTestAccess::SetDisplayList(ctrl, {});
    const double without = timePaint();
    FigraOverlayTestAccess::SetDisplayList(ctrl, objects);
    const double with = timePaint();
    // Copied now, as the timings per TYPE below overwrite rounds.
    const std::vector<double> firstRounds = rounds;
    // Hit test of a painted object: the pick picture is complete.
    int picked = 0;
    // A grid of 214 by 120 samples, 9 pixels apart, read from the last paint of the full scene;
    // each hit adds one.
    for (int y = 0; y < kHeight; y += 9)
      for (int x = 0; x < kWidth; x += 9) picked += overlay->HitTestFigraObject(POINT{x, y}) != nullptr;

    // What each kind adds: the objects of one TYPE alone.
    std::vector<std::pair<Figra::VFigraType, double>> perType;
    {
      // Types are kept in the order of their first object, which is also the order of the printed
      // table.
      std::vector<Figra::VFigraType> types;
      for (const Figra::VFigraObject* object : objects) {
        if (std::find(types.begin(), types.end(), object->GetType()) == types.end()) {
          types.push_back(object->GetType());
        }
      }
      for (const Figra::VFigraType type : types) {
        std::vector<Figra::VFigraObject*> some;
        for (Figra::VFigraObject* object : objects) {
          if (object->GetType() == type) some.push_back(object);
        }
        FigraOverlayTestAccess::SetDisplayList(ctrl, some);
        // For a kind that costs almost nothing, noise can push this difference slightly below
        // zero.
        perType.emplace_back(type, timePaint() - without);
      }
      // The repeated paints below need the full scene again, not the last single kind.
      FigraOverlayTestAccess::SetDisplayList(ctrl, objects);
    }

    // Counted only after many paints, so GDI objects made once and then kept do not look like
    // growth.
    const long gdiBefore = UiTest::GdiObjectsInUse();
    const Clock::time_point leakStart = Clock::now();
    // NAVREL_BENCH_QUICK set: ten paints, for a look at the other figures.
    const int leakPaints = std::getenv("NAVREL_BENCH_QUICK") ? 10 : kLeakPaints;
    for (int i = 0; i < leakPaints; ++i) overlay->Paint(rect);
    const double leakAverage = Ms(Clock::now() - leakStart) / leakPaints;
    const long gdiAfter = UiTest::GdiObjectsInUse();

    std::printf("figra_draw: %zu graphic objects (%d bitmaps of a %d-frame strip, %d polylines of "
                "%d points) at %dx%d\n",
                objects.size(), kBitmaps, kFrames, kPolylines, kPolylinePoints, kWidth, kHeight);
    std::printf("  overlay paint without graphic objects  %9.2f ms\n", without);
    std::printf("  overlay paint with graphic objects     %9.2f ms\n", with);
    std::printf("  added by the graphic objects           %9.2f ms (goal < 50 ms)\n", with - without);
    std::printf("  first and second paint of the scene    %9.2f ms, %.2f ms (figures drawn, then kept)\n",
                firstRounds[0], firstRounds[1]);
    std::printf("  pick samples that found an object      %9d\n", picked);
    std::printf("  GDI objects before and after %d paints %ld -> %ld (%s), %.2f ms a paint\n",
                leakPaints, gdiBefore, gdiAfter, gdiAfter == gdiBefore ? "unchanged" : "CHANGED",
                leakAverage);

    std::printf("  added by the objects of one TYPE alone:\n");
    for (const auto& [type, ms] : perType) std::printf("    TYPE %4ld  %9.2f ms\n", type, ms);

    // Teardown order matters: the list lets go of the objects, the holder takes the overlay away,
    // and only then are the objects deleted. The control is released after that, at the end of the
    // block.
    FigraOverlayTestAccess::SetDisplayList(ctrl, {});
    delete holder;
    Figra::DeleteAll(objects);
    ::DeleteFileA(strip.c_str());
    ::DeleteFileA(iniPath.c_str());
  }
  Gdiplus::GdiplusShutdown(token);
  OleUninitialize();
  return 0;
}
