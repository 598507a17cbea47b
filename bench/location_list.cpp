// Benchmark: creating the bitmap map window with a location list "GPS.ini"
// of 10 000 entries, and with one whose Count claims 2 147 483 647 but that
// holds 3 entries, and with 3 entries after 100 000 lines that are neither
// keys nor headers, against reading the same file once into memory. Prints
// per file: the creation time, the creation time with an empty list (the
// window and the picture alone), the difference (the cost of the list), the
// plain read, and the list's cost as a multiple of the plain read. Aim: the
// list costs at most 2 plain reads and the creation stays under 100 ms.
// Also saving the 10 000 locations, once into a new file and once after one
// location moved.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "maps/bitmap/MapWndTeleAtlas.h"
#include "maps/locations/LocationFile.h"
#include "util/ProfileReader.h"
#include "platform/ole/Module.h"
#include "tests/maps/fake_map_owner.h"
#include "tests/support/BmpFile.h"

namespace {

constexpr int kRounds = 9;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size();
}

// The file as the location writer stores it: per entry x, y, a two-line
// text and an icon.
std::string LocationList(int count, int entries) {
  std::string text = "[LOCATIONS]\r\nCount=" + std::to_string(count) + "\r\n";
  char line[160];
  for (int i = 0; i < entries; ++i) {
    std::snprintf(line, sizeof line,
                  "x_%d=%d\r\ny_%d=%d\r\ntext_%d_1=\"Location %d\"\r\ntext_%d_2=\"Gate \"\"%d\"\"\"\r\n"
                  "text_%d_Count=2\r\nbitmap_%d=icon%d.bmp\r\n",
                  i, 8000000 + i * 17, i, 48000000 + i * 11, i, i, i, i, i, i, i % 7);
    text += line;
  }
  return text;
}

// Lines that are neither keys nor headers: comments and "[" lines that never
// close.
std::string LinesWithoutKeys(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    text += i % 2 == 0 ? "; a line of notes without any key\r\n" : "[a header that never closes\r\n";
  return text;
}

// Reads the whole file into memory, as the least any reader of it must do.
double PlainReadMs(const std::string& path) {
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      LARGE_INTEGER size{};
      GetFileSizeEx(file, &size);
      bytes.resize(static_cast<size_t>(size.QuadPart));
      DWORD got = 0;
      ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
      CloseHandle(file);
    }
    times.push_back(Ms(Clock::now() - start));
  }
  return Median(times);
}

int NoMessageBox(HWND, const char* text, const char*, UINT) {
  std::fprintf(stderr, "unexpected message box: %s\n", text ? text : "");
  return IDNO;
}

// Creates and destroys the map window kRounds times; the median creation
// time, and the number of locations it loaded.
double CreateMs(const CString& directory, const std::string& picture, size_t& loaded) {
  HWND parent = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "bench", WS_POPUP, 0, 0, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
  CWnd parentWnd(parent);
  FakeMapWndOwner owner;
  owner.window = parent;
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    auto* map = new VMapWndTeleAtlas(&owner, directory);
    CMapStringToString options;
    options.SetAt("DataFile", picture.c_str());
    map->LoadSettings(&options);
    const auto start = Clock::now();
    const bool created = map->CreateMapWindow(&parentWnd, RECT{0, 0, 400, 300});
    times.push_back(Ms(Clock::now() - start));
    if (!created) {
      delete map;
      std::fprintf(stderr, "the map window was not created\n");
      break;
    }
    loaded = static_cast<size_t>(map->GetLocations().GetSize());
    // The map window deletes itself with its window.
    DestroyWindow(map->GetSafeHwnd());
  }
  parentWnd.Detach();
  DestroyWindow(parent);
  return times.empty() ? 0.0 : Median(times);
}

template <class F>
double TimeMs(F&& f) {
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    f();
    times.push_back(Ms(Clock::now() - start));
  }
  return Median(times);
}

}  // namespace

int main() {
  if (FAILED(OleInitialize(nullptr))) return 1;
  AfxSetMessageBoxProc(&NoMessageBox);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "navrel_bench_locations_" +
                             std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string picture = folder + "map.bmp";
  WriteFileBytes(picture, TestSupport::BmpBytes(200, 100, RGB(0x80, 0x80, 0x80)));
  const std::string ini = folder + "GPS.ini";

  WriteFileBytes(ini, LocationList(0, 0));
  size_t loaded = 0;
  const double emptyMs = CreateMs(folder.c_str(), picture, loaded);
  std::printf("map window with an empty list: %.2f ms (median of %d)\n", emptyMs, kRounds);

  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"10000 entries", LocationList(10000, 10000)},
      {"Count 2147483647, 3 entries", LocationList(2147483647, 3)},
      // A damaged or foreign file: lines without "=" and headers without
      // "]" must cost their length, not the rest of the file each.
      {"3 entries after 100000 lines without \"=\" or \"]\"", LinesWithoutKeys(100000) + LocationList(3, 3)},
  };
  bool met = true;
  for (const auto& f : files) {
    const std::string& bytes = f.bytes;
    WriteFileBytes(ini, bytes);
    const double readMs = PlainReadMs(ini);
    const double createMs = CreateMs(folder.c_str(), picture, loaded);
    const double listMs = std::max(0.0, createMs - emptyMs);
    const double parseMs = TimeMs([&] { VProfileReader reader(ini.c_str()); });
    const double loadMs = TimeMs([&] {
      VGPSLocationArray locations;
      Maps::LoadLocations(folder.c_str(), locations);
    });
    const double ratio = readMs > 0.0 ? listMs / readMs : 0.0;
    std::printf("%s (%zu bytes, %zu loaded): create %.2f ms, list %.2f ms (parse %.2f ms, load %.2f ms), "
                "plain read %.3f ms, list / read %.2f\n",
                f.name, bytes.size(), loaded, createMs, listMs, parseMs, loadMs, readMs, ratio);
    met = met && createMs < 100.0 && listMs <= 2.0 * readMs;
  }
  std::printf("aim (list at most 2 plain reads, creation under 100 ms): %s\n", met ? "met" : "not met");

  // Saving: the 10 000 locations into a new file, then again with one of
  // them moved (what the location dialog does after an edit).
  WriteFileBytes(ini, LocationList(10000, 10000));
  VGPSLocationArray locations;
  Maps::LoadLocations(folder.c_str(), locations);
  DeleteFileA(ini.c_str());
  const auto start = Clock::now();
  Maps::SaveLocations(folder.c_str(), locations);
  const double firstSaveMs = Ms(Clock::now() - start);
  int round = 0;
  const double editSaveMs = TimeMs([&] {
    locations[5000].m_nX += (round++ % 2 == 0) ? 1 : -1;
    Maps::SaveLocations(folder.c_str(), locations);
  });
  std::printf("save 10000 locations: into a new file %.2f ms, after moving one %.2f ms\n", firstSaveMs,
              editSaveMs);

  DeleteFileA(ini.c_str());
  DeleteFileA(picture.c_str());
  DeleteFileA((picture + ".mcal").c_str());
  RemoveDirectoryA(folder.c_str());
  OleUninitialize();
  return 0;
}
