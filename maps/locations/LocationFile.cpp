// Reading and writing "GPS.ini", the location list of the bitmap map.
#include "maps/locations/LocationFile.h"

#include <climits>
#include <cstdio>

#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "util/ProfileReader.h"
#include "util/ProfileUtil.h"

namespace Maps {
namespace {

const char kSection[] = "LOCATIONS";

// Stands for a missing key: no real coordinate lies there, so a location at
// exactly 0 degrees is told apart from an absent entry.
constexpr int kMissing = INT_MIN;

CString Key(const char* format, int index) {
  char key[45];
  std::snprintf(key, sizeof key, format, index);
  return CString(key);
}

CString Number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CString(text);
}

}  // namespace

CString LocationFilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS.ini";
  return path;
}

void LoadLocations(const char* moduleDirectory, VGPSLocationArray& locations) {
  // One parse of the file, then lookups: reading key by key through the
  // system would go over the whole file for every key.
  const VProfileReader file(LocationFilePath(moduleDirectory));
  int count = file.ReadInt(kSection, "Count", 0);
  if (count > kMaxLocationCount) count = kMaxLocationCount;
  // Only the entries the file holds are visited, whatever count it claims.
  char x[45], y[45], text[45], bitmap[45];
  for (const int i : file.EntryNumbers(kSection, "x", count)) {
    std::snprintf(x, sizeof x, "x_%d", i);
    std::snprintf(y, sizeof y, "y_%d", i);
    const int lon = file.ReadInt(kSection, x, kMissing);
    const int lat = file.ReadInt(kSection, y, kMissing);
    if (lon == kMissing || lat == kMissing) continue;
    std::snprintf(text, sizeof text, "text_%d", i);
    std::snprintf(bitmap, sizeof bitmap, "bitmap_%d", i);
    locations.Add(VGPSLocation(file.ReadString(kSection, bitmap, ""), file.ReadStringList(kSection, text),
                               lon, lat));
  }
}

bool SaveLocations(const char* moduleDirectory, const VGPSLocationArray& locations) {
  const CString file = LocationFilePath(moduleDirectory);
  // All keys in one batch: written key by key, each write would go over the
  // whole file again.
  ProfileEntries entries;
  entries.emplace_back("Count", Number(static_cast<int>(locations.GetSize())));
  for (INT_PTR i = 0; i < locations.GetSize(); ++i) {
    const VGPSLocation& location = locations[i];
    const int n = static_cast<int>(i);
    entries.emplace_back(Key("x_%d", n), Number(location.m_nX));
    entries.emplace_back(Key("y_%d", n), Number(location.m_nY));
    for (auto& line : StringListEntries(Key("text_%d", n), location.m_strText))
      entries.push_back(std::move(line));
    entries.emplace_back(Key("bitmap_%d", n), location.m_strBitmap);
  }
  const bool written = IniWriteEntries(file, kSection, entries);
  if (!written) {
    CString text;
    if (!text.LoadString(IDS_LOCATIONS_NOT_SAVED)) {
      text = "The locations could not be saved to \"%1\".";
    }
    text.Replace("%1", file);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  return written;
}

}  // namespace Maps
