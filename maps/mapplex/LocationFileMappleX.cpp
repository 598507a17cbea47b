// Reading and writing "GPS_JPN.ini", the location list of the MappleX map.
#include "maps/mapplex/LocationFileMappleX.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "maps/locations/LocationFile.h"
#include "util/ProfileReader.h"
#include "util/ProfileUtil.h"

namespace Maps::MappleXLocations {
namespace {

const char kSection[] = "LOCATIONS";

// Stands for a missing key: no real position lies there, so a location at
// exactly 0 degrees is told apart from an absent entry.
constexpr int kMissing = INT_MIN;

CString Key(const char* format, int index) {
  char key[48];
  std::snprintf(key, sizeof key, format, index);
  return CString(key);
}

// A decimal number making up all of text; false for anything else.
bool IsIndex(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether a key is one a location list writes: "x_<n>", "y_<n>",
// "bitmap_<n>", "text_<n>_Count" and "text_<n>_<line>". Such keys that a
// save does not write again belong to entries or lines the list no longer
// has.
bool IsLocationKey(const char* name) {
  std::string key(name != nullptr ? name : "");
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* prefix : {"x_", "y_", "bitmap_"}) {
    const std::string p(prefix);
    if (key.compare(0, p.size(), p) == 0 && IsIndex(key.substr(p.size()))) return true;
  }
  if (key.compare(0, 5, "text_") != 0) return false;
  const std::string rest = key.substr(5);
  const size_t underscore = rest.find('_');
  if (underscore == std::string::npos || !IsIndex(rest.substr(0, underscore))) return false;
  const std::string tail = rest.substr(underscore + 1);
  return tail == "count" || IsIndex(tail);
}

CString Number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CString(text);
}

}  // namespace

CString FilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS_JPN.ini";
  return path;
}

void Load(const char* moduleDirectory, VGPSLocationMappleXArray& locations) {
  // One parse of the file, then lookups; only the entries the file holds
  // are visited, whatever count it claims.
  const VProfileReader file(FilePath(moduleDirectory));
  int count = file.ReadInt(kSection, "Count", 0);
  if (count > kMaxCount) count = kMaxCount;
  for (const int i : file.EntryNumbers(kSection, "x", count)) {
    const int x = file.ReadInt(kSection, Key("x_%d", i), kMissing);
    const int y = file.ReadInt(kSection, Key("y_%d", i), kMissing);
    if (x == kMissing || y == kMissing) continue;
    CString icon = file.ReadString(kSection, Key("bitmap_%d", i), "");
    if (icon.GetLength() > 260) icon = icon.Left(260);
    locations.Add(VGPSLocationMappleX(x, y, icon, file.ReadStringList(kSection, Key("text_%d", i))));
  }
}

bool Save(const char* moduleDirectory, const VGPSLocationMappleXArray& locations) {
  const CString file = FilePath(moduleDirectory);
  // All keys in one pass, the stale ones of a longer list removed in it.
  ProfileEntries entries;
  entries.emplace_back("Count", Number(static_cast<int>(locations.GetSize())));
  for (INT_PTR i = 0; i < locations.GetSize(); ++i) {
    const VGPSLocationMappleX& location = locations[i];
    const int n = static_cast<int>(i);
    entries.emplace_back(Key("x_%d", n), Number(location.m_nX));
    entries.emplace_back(Key("y_%d", n), Number(location.m_nY));
    for (auto& line : StringListEntries(Key("text_%d", n), location.m_strText))
      entries.push_back(std::move(line));
    entries.emplace_back(Key("bitmap_%d", n), location.m_strBitmap);
  }
  const bool written = IniWriteEntries(file, kSection, entries, &IsLocationKey);
  if (!written) ReportLocationsNotSaved(file);
  return written;
}

}  // namespace Maps::MappleXLocations
