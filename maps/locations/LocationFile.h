// The location list file "GPS.ini" of the bitmap map: section "LOCATIONS"
// with "Count" and per entry "x_%d", "y_%d" (micro-degrees), the multi-line
// "text_%d" and "bitmap_%d".
#pragma once

#include <cstdint>
#include <vector>

#include "maps/locations/GPSLocation.h"

namespace Maps {

// Entry numbers beyond this are not read (a damaged count cannot stall the map).
constexpr int kMaxLocationCount = 10000;

// moduleDirectory (with trailing backslash) + "GPS.ini".
CString LocationFilePath(const char* moduleDirectory);

// Appends the file's locations in file order. An entry whose x or y key is
// missing is skipped; positions at exactly 0 (equator, prime meridian) are
// kept. A missing file adds nothing.
void LoadLocations(const char* moduleDirectory, VGPSLocationArray& locations);

// Writes "Count" and every entry; keys of an earlier, longer list stay in the
// file unread. False when any key could not be written; the user has then
// been told (the locations stay in memory).
bool SaveLocations(const char* moduleDirectory, const VGPSLocationArray& locations);

// Tells the user that a location list could not be written to file.
void ReportLocationsNotSaved(const char* file);

// One entry of a location list file ("GPS.ini", "GPS_JPN.ini") as stored;
// what x and y count in is the list's own.
struct VLocationEntry {
  CString bitmap;
  CString text;
  int32_t x = 0;
  int32_t y = 0;
};

// The entries of the file's section "LOCATIONS" in file order, read in one
// parse: at most kMaxLocationCount and "Count" of them, only those the file
// holds, an entry whose x or y key is missing skipped, positions at 0 kept.
std::vector<VLocationEntry> ReadLocationEntries(const char* file);
// Writes "Count" and the entries in one pass. dropStale: the keys an
// earlier, longer list left (entries past the count, lines past a text)
// are removed too. False when something could not be written; the user has
// then been told.
bool WriteLocationEntries(const char* file, const std::vector<VLocationEntry>& entries,
                          bool dropStale);

}  // namespace Maps
