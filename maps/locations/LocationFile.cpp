// Reading and writing "GPS.ini", the location list of the bitmap map.
#include "maps/locations/LocationFile.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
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

}  // namespace

CString LocationFilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS.ini";
  return path;
}

void LoadLocations(const char* moduleDirectory, VGPSLocationArray& locations) {
  const CString file = LocationFilePath(moduleDirectory);
  int count = IniReadInt(file, kSection, "Count", 0);
  if (count < 0) count = 0;
  if (count > kMaxLocationCount) count = kMaxLocationCount;
  std::vector<char> icon(2048);
  for (int i = 0; i < count; ++i) {
    const int x = IniReadInt(file, kSection, Key("x_%d", i), kMissing);
    const int y = IniReadInt(file, kSection, Key("y_%d", i), kMissing);
    if (x == kMissing || y == kMissing) continue;
    CString text;
    IniReadStringList(text, file, kSection, Key("text_%d", i));
    IniReadString(file, kSection, Key("bitmap_%d", i), icon.data(), static_cast<int>(icon.size()),
                  "");
    locations.Add(VGPSLocation(icon.data(), text, x, y));
  }
}

bool SaveLocations(const char* moduleDirectory, const VGPSLocationArray& locations) {
  const CString file = LocationFilePath(moduleDirectory);
  bool written = IniWriteInt(file, kSection, "Count", static_cast<int>(locations.GetSize()));
  for (INT_PTR i = 0; i < locations.GetSize() && written; ++i) {
    const VGPSLocation& location = locations[i];
    const int n = static_cast<int>(i);
    written = IniWriteInt(file, kSection, Key("x_%d", n), location.m_nX) &&
              IniWriteInt(file, kSection, Key("y_%d", n), location.m_nY) &&
              IniWriteStringList(file, kSection, Key("text_%d", n), location.m_strText) &&
              IniWriteString(file, kSection, Key("bitmap_%d", n), location.m_strBitmap);
  }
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
