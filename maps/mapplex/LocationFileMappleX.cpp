// Reading and writing "GPS_JPN.ini", the location list of the MappleX map,
// through the location lists' shared file format.
#include "maps/mapplex/LocationFileMappleX.h"

#include <vector>

#include "maps/locations/LocationFile.h"

namespace Maps::MappleXLocations {

CString FilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS_JPN.ini";
  return path;
}

void Load(const char* moduleDirectory, VGPSLocationMappleXArray& locations) {
  for (const VLocationEntry& entry : ReadLocationEntries(FilePath(moduleDirectory))) {
    // The icon number as text is at most 260 characters.
    locations.Add(VGPSLocationMappleX(entry.x, entry.y, entry.bitmap.Left(260), entry.text));
  }
}

bool Save(const char* moduleDirectory, const VGPSLocationMappleXArray& locations) {
  std::vector<VLocationEntry> entries;
  for (const VGPSLocationMappleX& location : locations)
    entries.push_back({location.m_strBitmap, location.m_strText, location.m_nX, location.m_nY});
  return WriteLocationEntries(FilePath(moduleDirectory), entries, true);
}

}  // namespace Maps::MappleXLocations
