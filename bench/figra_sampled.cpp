// Benchmark: the sampled kinds of graphic objects drawn at 1920 x 1080 with
// a pick picture, as the overlay draws them: 50 bitmap objects showing
// frames of one 64-frame strip (their first paint, which converts each
// frame once, and the paints after it), the same frames drawn without the
// kept frame (converted on every paint), and 100 arcs, 100 curves, 100
// polynomials of each kind and 10 park controls with trails of
// 20 samples, each kind timed on its own. Prints the times per paint.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "figra/BitmapFrameCache.h"
#include "figra/DrawData.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/IniFile.h"
#include "figra/ObjectsController.h"
#include "geometry/CoordTransformation.h"
#include "platform/Handles.h"
#include "tests/support/BmpFile.h"

namespace {

// Draws graphic objects straight into a device context with a main and a pick bitmap, without a
// control or an overlay. Scene makes each object from a small INI text and keeps them in one list;
// index ranges of that list, held in blocks, pick the kind to paint. Order matters in main: the
// park controls get their trails before the timing starts, and the bitmap objects must not be
// painted before their first paint is timed. Every timed paint starts on a cleared picture, with
// the clearing left out of the time.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 64;
constexpr int kFrameSize = 32;
constexpr int kBitmaps = 50;
// The bitmap timings use all 20 rounds, the timings per kind a quarter of them, 5.
constexpr int kRounds = 20;

using Bench::Clock;
using Bench::Ms;

// The scene's parameters are plain values, so references resolve to an empty string and no
// external objects are made.
class Controller : public Figra::IObjectsController {
 public:
  CString ResolveSourceReference(Figra::VParameter*, Figra::VFigraObject*) override {
    return CString();
  }
  bool IsTextHidden(LONG, double) override { return false; }
  Figra::VFigraObject* CreateExternalObject(Figra::VFigraType, VOleControl*, const CString&, int,
                                            const CString&) override {
    return nullptr;
  }
};

// World units are pixels, y up from the bottom of the view.
class ViewTransformation : public Figra::VCoordTransformation {
 public:
  using Figra::VCoordTransformation::Transform;
  // The view rectangle gives the base class the size of the picture before anything is drawn.
  ViewTransformation() { SetViewRect(RECT{0, 0, kWidth, kHeight}); }
  virtual ~ViewTransformation() = default;
  // Flips y, as bitmap rows count downwards: a point at y = 60 lands on row 1020. x passes
  // unchanged and z is dropped.
  void Transform(Figra::VPoint3D& point) override { point.Set(point.GetX(), kHeight - point.GetY(), 0); }
};

// The strip as a 24-bit file: frame f in its own colour, with a key-colour
// border.
std::string WriteStrip(const std::string& folder) {
  // The folder must end in a backslash, since the name is simply appended.
  const std::string path = folder + "strip.bmp";
  TestSupport::WriteBmp(path, kFrames * kFrameSize, kFrameSize, [](int x, int y) {
    // Pixel x = 70 is column 6 of frame 2. The two outer pixels on each side carry the key colour,
    // which leaves 28 x 28 pixels of picture. No frame's own colour equals the key: green and blue
    // would both have to be 128, and 255 - f * 4 is odd.
    const int f = x / kFrameSize, fx = x % kFrameSize;
    const bool key = fx < 2 || fx >= kFrameSize - 2 || y < 2 || y >= kFrameSize - 2;
    return key ? RGB(0x80, 0x80, 0x80) : RGB(128, 255 - f * 4, f * 4);
  });
  return path;
}

class Scene {
 public:
  explicit Scene(const std::string& folder) : m_folder(folder) {}
  // Writes the keys to a file, loads one object from it and connects it. The same file is
  // overwritten for the next object, so loading has to finish within this call. The scene keeps
  // ownership; the returned pointer stays valid as the list grows, because only the unique_ptrs
  // move.
  Figra::VFigraObject* Add(Figra::VFigraType type, const std::string& keys) {
    const std::string path = m_folder + "object.fgr";
    const std::string text = "[O]\r\n" + keys;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
    std::unique_ptr<Figra::VFigraObject> object(
        Figra::CreateFigraObject(type, nullptr, &m_controller, 1, "Bench/Object"));
    VIniFile ini(path.c_str());
    object->LoadFromIni(ini, "O");
    // The folder has to be set before ConnectSignals, which is when the picture is read;
    // Bitmap_File holds just a file name.
    if (auto* bitmap = dynamic_cast<Figra::VFigraObjectBitmap*>(object.get())) {
      bitmap->SetImageFolder(m_folder.c_str());
    }
    CString errors;
    object->ConnectSignals(errors);
    m_objects.push_back(std::move(object));
    return m_objects.back().get();
  }
  // One paint: every object, last to first, each with its pick index.
  void Paint(Figra::VFigraDC& dc, const Figra::VDrawContext& context, size_t first, size_t last) {
    // Tests before it decrements, so the unsigned index also works down to 0: first 0 and last 3
    // draw 2, 1, 0. An empty range draws nothing.
    for (size_t i = last; i-- > first;) {
      dc.SetPickIndex(static_cast<int>(i));
      m_objects[i]->Draw(context);
    }
    // Resets the index so that later drawing does not carry that of the last object.
    dc.SetPickIndex(-1);
  }
  size_t Size() const { return m_objects.size(); }
  Figra::VFigraObject* At(size_t i) { return m_objects[i].get(); }

 private:
  std::string m_folder;
  // Declared before m_objects and so destroyed after them: the objects were given its address.
  Controller m_controller;
  std::vector<std::unique_ptr<Figra::VFigraObject>> m_objects;
};

// Gives one INI line with its line end, so calls can be joined with +: K("B", 0.3) is "B=0.3" and
// \r\n.
std::string K(const char* name, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s=%.6g\r\n", name, value);
  return text;
}

}  // namespace

int main() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // A folder per process, so two runs do not overwrite each other's files.
  const std::string folder = std::string(temp) + "navrel_bench_sampled_" +
                             std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string stripPath = WriteStrip(folder);

  ViewTransformation transformation;
  // Both bitmaps are made outside the block of the device context, because they may only be
  // deleted once they are no longer selected into it.
  HBITMAP mainBitmap = Base::MakeDibSection32(kWidth, kHeight);
  HBITMAP pickBitmap = Base::MakeDibSection32(kWidth, kHeight);
  {
    Figra::VFigraDC dc(&transformation, 49);
    dc.CreateCompatible(nullptr);
    HGDIOBJ oldMain = dc.SelectBitmap(mainBitmap);
    HGDIOBJ oldPick = dc.SelectPickBitmap(pickBitmap);
    dc.EnableVisibilityCheck(true);
    Figra::VDrawContext context;
    // One device context is drawn to, so each of these lists has one entry.
    context.dcs = {&dc};
    context.viewMasks = {0xFFFF};
    context.fixedSizes = {true};
    context.clipFlags = {false};
    context.clipLimits = {0.0};
    context.valuesUpdated = true;

    Scene scene(folder);
    for (int i = 0; i < kBitmaps; ++i) {
      // Ten columns 180 apart and five rows 200 apart; object 49 stands at X1 = 1660, Y1 = 860.
      // With 50 objects and 64 frames, no frame is shown twice.
      scene.Add(9, "Bitmap_File=strip.bmp\r\n" + K("Bitmap_Count", kFrames) +
                       K("Bitmap_Index", i % kFrames) + K("COLOR", 0x808080) +
                       K("X1", 40 + (i % 10) * 180) + K("Y1", 60 + (i / 10) * 200));
    }
    const size_t bitmaps = scene.Size();
    // Kinds in blocks of 100 (park controls: 10), timed one by one.
    const char* const names[] = {"arcs", "curves", "polynomials", "polynomials over a range",
                                 "park controls"};
    // Block b runs from blocks[b] up to but not including blocks[b + 1]. The finished list is 50,
    // 150, 250, 350, 450, 460: five blocks, in the order of names.
    std::vector<size_t> blocks = {bitmaps};
    for (int kind = 0; kind < 4; ++kind) {
      for (int i = 0; i < 100; ++i) {
        // A grid of 20 columns and 5 rows for each kind, with x from 20 to 1825 and y from 100 to
        // 860.
        const double x = 20 + (i % 20) * 95, y = 100 + (i / 20) * 190;
        switch (kind) {
          case 0:
            // Radii run from 30 to 36 and sweeps from 90 to 189, so the arcs differ in size and
            // length.
            scene.Add(18, K("X1", x) + K("Y1", y) + K("RADIUS_DIVIDEND", 30 + i % 7) +
                              K("START_ANGLE", i * 13) + K("SWEEP_ANGLE", 90 + i % 270));
            break;
          case 1:
            scene.Add(15, K("X1", x + 30) + K("Y1", y) + K("RADIUS_DIVIDEND", 1) +
                              K("RADIUS_DIVISOR", 0.01 + i * 0.001) + K("CURVE_MAX_DISTANCE", y + 120));
            break;
          case 2:
            scene.Add(17, K("X1", x + 60) + K("Y1", y) + K("C", 0.002) + K("MAX_DISTANCE", y + 150) +
                              "Gaps1ofX=4\r\nLines1ofX=10\r\n");
            break;
          default:
            scene.Add(39, K("X1", x + 80) + K("Y1", y) + K("B", 0.3) +
                              "LowerRange=-40\r\nUpperRange=60\r\nStepSize=2\r\n");
        }
      }
      blocks.push_back(scene.Size());
    }
    for (int i = 0; i < 10; ++i) {
      scene.Add(16, K("X1", 100 + i * 180) + K("Y1", 900) + "SIZE_X=40\r\nSIZE_Y=80\r\nCAR_OFFSET_Y=20\r\n"
                    "SENSOR_OFFSET_X=20\r\nSENSOR_OFFSET_Y=40\r\nSENSOR_DISTANCE=30\r\nSENSOR_MAX_DISTANCE=80\r\n");
    }
    blocks.push_back(scene.Size());
    const size_t all = scene.Size();
    // Trails of 20 samples: replayed at 2 s steps.
    context.valuesUpdated = false;
    // 21 paints have 20 steps of 2 000 000 000 ns between them. The range starts at blocks[4], so
    // only the park controls are painted; painting the bitmaps too would spoil their first-paint
    // time below.
    for (int step = 1; step <= 21; ++step) {
      context.time = step * 2000000000LL;
      scene.Paint(dc, context, blocks[4], all);
    }
    context.valuesUpdated = true;

    const RECT whole = {0, 0, kWidth, kHeight};
    // Empties the picture and the pick area together, so each round starts from the same state.
    const auto clear = [&] {
      dc.FillSolidRect(&whole, RGB(1, 1, 1));
      dc.ClearPickArea(&whole);
    };

    clear();
    // The first time the bitmap objects are drawn at all, so it can be measured only once and has
    // no best of several rounds.
    Clock::time_point start = Clock::now();
    scene.Paint(dc, context, 0, bitmaps);
    const double first = Ms(Clock::now() - start);
    double kept = 1e9;
    for (int r = 0; r < kRounds; ++r) {
      clear();
      start = Clock::now();
      scene.Paint(dc, context, 0, bitmaps);
      kept = std::min(kept, Ms(Clock::now() - start));
    }
    // The same frames through records that keep nothing between paints.
    double converted = 1e9;
    for (int r = 0; r < kRounds; ++r) {
      clear();
      start = Clock::now();
      for (size_t i = 0; i < bitmaps; ++i) {
        // The cast holds because the first 50 objects of the scene are the bitmap objects.
        auto* bitmap = static_cast<Figra::VFigraObjectBitmap*>(scene.At(i));
        // A new record for each draw has no frame from an earlier paint and must convert it again.
        // The image itself is still the one the object loaded, so file reading is not timed.
        Figra::VDCBitmapDrawData data(false, 0, bitmap->GetImage(), 0x808080,
                                      bitmap->GetBitmapIndex(), kFrames);
        // Sets the same pick index as Scene::Paint, so the pick picture costs the same in both
        // figures.
        dc.SetPickIndex(static_cast<int>(i));
        const Figra::VPoint3D p = bitmap->GetPosition();
        dc.DrawBitmap(p.GetXInt(), p.GetYInt(), data, kFrameSize, kFrameSize, false);
      }
      converted = std::min(converted, Ms(Clock::now() - start));
    }
    std::vector<double> kinds;
    // Stops one short of the end, as each block needs the following entry as its limit.
    for (size_t b = 0; b + 1 < blocks.size(); ++b) {
      double best = 1e9;
      for (int r = 0; r < kRounds / 4; ++r) {
        clear();
        start = Clock::now();
        scene.Paint(dc, context, blocks[b], blocks[b + 1]);
        best = std::min(best, Ms(Clock::now() - start));
      }
      kinds.push_back(best);
    }

    std::printf("%d bitmap objects of a %d-frame strip (%d x %d frames), 1920 x 1080 with pick picture:\n",
                kBitmaps, kFrames, kFrameSize, kFrameSize);
    std::printf("  first paint (each frame converted once): %.2f ms\n", first);
    std::printf("  later paints (frames kept):              %.2f ms\n", kept);
    std::printf("  every paint converting its frames:       %.2f ms\n", converted);
    for (size_t b = 0; b < kinds.size(); ++b) {
      std::printf("%zu %s: %.2f ms per paint\n", blocks[b + 1] - blocks[b], names[b], kinds[b]);
    }

    // Puts the original bitmaps back, which frees ours for the DeleteObject calls after the block.
    dc.SelectBitmap(static_cast<HBITMAP>(oldMain));
    dc.SelectPickBitmap(static_cast<HBITMAP>(oldPick));
  }
  DeleteObject(mainBitmap);
  DeleteObject(pickBitmap);
  // The files go first, because RemoveDirectory removes only an empty folder.
  DeleteFileA(stripPath.c_str());
  DeleteFileA((folder + "object.fgr").c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
