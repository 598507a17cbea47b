// Reading and writing "GPS_JPN.ini", the location list of the MappleX map.
#include "maps/mapplex/LocationFileMappleX.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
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
bool ParseIndex(const std::string& text, long& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::strtol(text.c_str(), nullptr, 10);
  return true;
}

// Whether a key of the section belongs to a location that the list no
// longer has: entries from count on, and text lines past an entry's lines.
bool IsStaleKey(std::string key, int count, const std::vector<int>& lines) {
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  long entry = 0;
  for (const char* prefix : {"x_", "y_", "bitmap_"}) {
    const std::string p(prefix);
    if (key.compare(0, p.size(), p) == 0 && ParseIndex(key.substr(p.size()), entry))
      return entry >= count;
  }
  if (key.compare(0, 5, "text_") != 0) return false;
  const std::string rest = key.substr(5);
  const size_t underscore = rest.find('_');
  if (underscore == std::string::npos || !ParseIndex(rest.substr(0, underscore), entry))
    return false;
  const std::string tail = rest.substr(underscore + 1);
  long line = 0;
  if (tail == "count") return entry >= count;
  if (!ParseIndex(tail, line)) return false;
  return entry >= count || line < 1 || line > lines[static_cast<size_t>(entry)];
}

// The key names of the section as the file holds them.
std::vector<std::string> SectionKeys(const char* path) {
  std::vector<char> buffer;
  for (DWORD size = 16384; size <= (64u << 20); size *= 2) {
    buffer.assign(size, '\0');
    const DWORD got = ::GetPrivateProfileStringA(kSection, nullptr, "", buffer.data(), size, path);
    if (got < size - 2) break;
  }
  std::vector<std::string> keys;
  for (const char* p = buffer.data(); *p != '\0'; p += std::strlen(p) + 1) keys.emplace_back(p);
  return keys;
}

void ReportNotSaved(const CString& file) {
  CString text;
  if (!text.LoadString(IDS_LOCATIONS_NOT_SAVED)) {
    text = "The locations could not be saved to \"%1\".";
  }
  text.Replace("%1", file);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

CString FilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS_JPN.ini";
  return path;
}

void Load(const char* moduleDirectory, VGPSLocationMappleXArray& locations) {
  const CString file = FilePath(moduleDirectory);
  int count = IniReadInt(file, kSection, "Count", 0);
  if (count < 0) count = 0;
  if (count > kMaxCount) count = kMaxCount;
  char icon[261];
  for (int i = 0; i < count; ++i) {
    const int x = IniReadInt(file, kSection, Key("x_%d", i), kMissing);
    const int y = IniReadInt(file, kSection, Key("y_%d", i), kMissing);
    if (x == kMissing || y == kMissing) continue;
    CString text;
    IniReadStringList(text, file, kSection, Key("text_%d", i));
    IniReadString(file, kSection, Key("bitmap_%d", i), icon, sizeof icon, "");
    locations.Add(VGPSLocationMappleX(x, y, icon, text));
  }
}

bool Save(const char* moduleDirectory, const VGPSLocationMappleXArray& locations) {
  const CString file = FilePath(moduleDirectory);
  const int count = static_cast<int>(locations.GetSize());
  bool written = IniWriteInt(file, kSection, "Count", count);
  // The lines each text took, for telling its stale lines.
  std::vector<int> lines(static_cast<size_t>(count), 0);
  for (int i = 0; i < count && written; ++i) {
    const VGPSLocationMappleX& location = locations[i];
    written = IniWriteInt(file, kSection, Key("x_%d", i), location.m_nX) &&
              IniWriteInt(file, kSection, Key("y_%d", i), location.m_nY) &&
              IniWriteStringList(file, kSection, Key("text_%d", i), location.m_strText) &&
              IniWriteString(file, kSection, Key("bitmap_%d", i), location.m_strBitmap);
    lines[static_cast<size_t>(i)] = IniReadInt(file, kSection, Key("text_%d_Count", i), 0);
  }
  if (written) {
    char path[MAX_PATH + 1];
    if (_fullpath(path, file, sizeof path) == nullptr) {
      written = false;
    } else {
      for (const std::string& key : SectionKeys(path)) {
        if (IsStaleKey(key, count, lines) &&
            !::WritePrivateProfileStringA(kSection, key.c_str(), nullptr, path))
          written = false;
      }
    }
  }
  if (!written) ReportNotSaved(file);
  return written;
}

}  // namespace Maps::MappleXLocations
