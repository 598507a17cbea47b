// Reading and writing "GPS_JPN.ini", the location list of the MappleX map,
// through the location lists' shared file format.
#include "maps/mapplex/LocationFileMappleX.h"

#include <vector>

#include "maps/locations/LocationFile.h"

namespace Maps::MappleXLocations {
namespace {

constexpr int kMaxIconText = 260;

}  // namespace

CString FilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS_JPN.ini";
  return path;
}

void Load(const char* moduleDirectory, VGPSLocationMappleXArray& locations) {
  const INT_PTR first = locations.GetSize();
  AppendLocationEntries(FilePath(moduleDirectory), locations);
  // The icon number as text is at most 260 characters.
  for (INT_PTR i = first; i < locations.GetSize(); ++i) {
    CString& icon = locations[i].m_strBitmap;
    if (icon.GetLength() > kMaxIconText) icon = icon.Left(kMaxIconText);
  }
}

bool Save(const char* moduleDirectory, const VGPSLocationMappleXArray& locations) {
  std::vector<VLocationEntry> entries;
  for (const VGPSLocationMappleX& location : locations)
    entries.push_back({location.m_strBitmap, location.m_strText, location.m_nX, location.m_nY});
  return WriteLocationEntries(FilePath(moduleDirectory), entries, true);
}

}  // namespace Maps::MappleXLocations
