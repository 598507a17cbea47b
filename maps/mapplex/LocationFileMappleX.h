// The MappleX map's location list "GPS_JPN.ini" in the module directory:
// section "LOCATIONS" with "Count" and per entry "x_%d", "y_%d" (MappleX
// units), the multi-line "text_%d" and "bitmap_%d". Texts are kept as the
// bytes the file holds, so names written in one code page come back the
// same in a process of another.
#pragma once

#include "maps/mapplex/GPSLocationMappleX.h"

namespace Maps::MappleXLocations {

// moduleDirectory (with trailing backslash) + "GPS_JPN.ini".
CString FilePath(const char* moduleDirectory);

// Appends the file's locations in file order, each without a symbol. An
// entry whose x or y key is missing is skipped; positions at exactly 0 (the
// equator, the prime meridian) are kept. A missing file adds nothing.
void Load(const char* moduleDirectory, VGPSLocationMappleXArray& locations);

// Writes "Count" and every entry, and removes the keys of entries (and text
// lines) that an earlier, longer list left behind; keys that are no
// location's stay. False when a key could not be written or removed; the
// user has then been told (the locations stay in memory).
bool Save(const char* moduleDirectory, const VGPSLocationMappleXArray& locations);

}  // namespace Maps::MappleXLocations
