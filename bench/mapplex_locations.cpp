// Benchmark: the MappleX location list "GPS_JPN.ini" with 10 000 entries:
// loading it, saving it into a new file, and saving a list of one over it
// (which removes the keys of the 9 999 entries it no longer has), each
// against reading the file once into memory. Prints the medians in ms and
// each as a multiple of the plain read.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "maps/mapplex/LocationFileMappleX.h"
#include "util/ProfileReader.h"

namespace {

constexpr int kRounds = 7;
constexpr int kEntries = 10000;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

VGPSLocationMappleXArray Locations(int count) {
  VGPSLocationMappleXArray locations;
  char text[64];
  for (int i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "Location %d\r\nGate %d", i, i % 13);
    locations.Add(VGPSLocationMappleX(503100000 + i * 36, 128448000 + i * 36, "3", text));
  }
  return locations;
}

}  // namespace

int main() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder = std::string(temp) + "navrel_bench_mapplex_" +
                             std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string file = folder + "GPS_JPN.ini";
  const VGPSLocationMappleXArray many = Locations(kEntries);
  const VGPSLocationMappleXArray one = Locations(1);

  std::vector<double> plain, load, saveNew, saveShrink;
  size_t loaded = 0;
  for (int round = 0; round < kRounds; ++round) {
    DeleteFileA(file.c_str());
    auto t0 = Clock::now();
    if (!Maps::MappleXLocations::Save(folder.c_str(), many)) return 1;
    saveNew.push_back(Ms(Clock::now() - t0));

    std::string bytes;
    t0 = Clock::now();
    VProfileReader::ReadFileBytes(file.c_str(), bytes);
    plain.push_back(Ms(Clock::now() - t0));

    VGPSLocationMappleXArray read;
    t0 = Clock::now();
    Maps::MappleXLocations::Load(folder.c_str(), read);
    load.push_back(Ms(Clock::now() - t0));
    loaded = static_cast<size_t>(read.GetSize());

    t0 = Clock::now();
    if (!Maps::MappleXLocations::Save(folder.c_str(), one)) return 1;
    saveShrink.push_back(Ms(Clock::now() - t0));
  }
  const double base = std::max(Median(plain), 0.001);
  std::printf("GPS_JPN.ini with %d locations (%zu read back), medians of %d rounds\n", kEntries,
              loaded, kRounds);
  std::printf("  plain read of the file     %8.2f ms\n", Median(plain));
  std::printf("  load                       %8.2f ms  (%5.1f x the plain read)\n", Median(load),
              Median(load) / base);
  std::printf("  save into a new file       %8.2f ms  (%5.1f x)\n", Median(saveNew),
              Median(saveNew) / base);
  std::printf("  save one over the 10 000   %8.2f ms  (%5.1f x)\n", Median(saveShrink),
              Median(saveShrink) / base);
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
  return 0;
}
