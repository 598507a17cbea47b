// Reading and writing "GPS.ini", the location list of the bitmap map.
#include "maps/locations/LocationFile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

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

CString LocationFilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS.ini";
  return path;
}

void LoadLocations(const char* moduleDirectory, VGPSLocationArray& locations) {
  for (const VLocationEntry& entry : ReadLocationEntries(LocationFilePath(moduleDirectory)))
    locations.Add(VGPSLocation(entry.bitmap, entry.text, entry.x, entry.y));
}

bool SaveLocations(const char* moduleDirectory, const VGPSLocationArray& locations) {
  std::vector<VLocationEntry> entries;
  for (const VGPSLocation& location : locations)
    entries.push_back({location.m_strBitmap, location.m_strText, location.m_nX, location.m_nY});
  // The bitmap map's list keeps the keys of a longer earlier one, unread.
  return WriteLocationEntries(LocationFilePath(moduleDirectory), entries, false);
}

void ReportLocationsNotSaved(const char* file) {
  CString text;
  if (!text.LoadString(IDS_LOCATIONS_NOT_SAVED)) {
    text = "The locations could not be saved to \"%1\".";
  }
  text.Replace("%1", file);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

std::vector<VLocationEntry> ReadLocationEntries(const char* path) {
  // One parse of the file, then lookups: reading key by key through the
  // system would go over the whole file for every key.
  const VProfileReader file(path);
  std::vector<VLocationEntry> entries;
  int count = file.ReadInt(kSection, "Count", 0);
  if (count > kMaxLocationCount) count = kMaxLocationCount;
  // Only the entries the file holds are visited, whatever count it claims.
  for (const int i : file.EntryNumbers(kSection, "x", count)) {
    VLocationEntry entry;
    entry.x = file.ReadInt(kSection, Key("x_%d", i), kMissing);
    entry.y = file.ReadInt(kSection, Key("y_%d", i), kMissing);
    if (entry.x == kMissing || entry.y == kMissing) continue;
    entry.bitmap = file.ReadString(kSection, Key("bitmap_%d", i), "");
    entry.text = file.ReadStringList(kSection, Key("text_%d", i));
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool WriteLocationEntries(const char* file, const std::vector<VLocationEntry>& locations,
                          bool dropStale) {
  // All keys in one batch: written key by key, each write would go over the
  // whole file again.
  ProfileEntries entries;
  entries.emplace_back("Count", Number(static_cast<int>(locations.size())));
  for (size_t i = 0; i < locations.size(); ++i) {
    const VLocationEntry& location = locations[i];
    const int n = static_cast<int>(i);
    entries.emplace_back(Key("x_%d", n), Number(location.x));
    entries.emplace_back(Key("y_%d", n), Number(location.y));
    for (auto& line : StringListEntries(Key("text_%d", n), location.text))
      entries.push_back(std::move(line));
    entries.emplace_back(Key("bitmap_%d", n), location.bitmap);
  }
  const bool written = dropStale ? IniWriteEntries(file, kSection, entries, &IsLocationKey)
                                 : IniWriteEntries(file, kSection, entries);
  if (!written) ReportLocationsNotSaved(file);
  return written;
}

}  // namespace Maps
