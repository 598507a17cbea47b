// The location list file "GPS.ini" of the bitmap map: section "LOCATIONS"
// with "Count" and per entry "x_%d", "y_%d" (micro-degrees), the multi-line
// "text_%d" and "bitmap_%d".
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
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

// Receives the entries of ReadLocationEntries one by one as they are made.
class VLocationEntrySink {
 public:
  // Called once before the first Take: at most count entries follow.
  virtual void Reserve(size_t count) = 0;
  // The next entry in file order; its texts may be moved from.
  virtual void Take(VLocationEntry& entry) = 0;

 protected:
  ~VLocationEntrySink() = default;
};
// The entries as ReadLocationEntries gives them, handed to sink instead of
// gathered: a caller keeping them in its own array moves each in once.
void ReadLocationEntries(const char* file, VLocationEntrySink& sink);

// Appends the file's entries to an array of locations (CArray of a class
// with m_strBitmap, m_strText, m_nX, m_nY), each moved in once.
template <class Array>
void AppendLocationEntries(const char* file, Array& locations) {
  class Appender final : public VLocationEntrySink {
   public:
    explicit Appender(Array& to) : m_to(to), m_at(to.GetSize()) {}
    void Reserve(size_t count) override { m_to.SetSize(m_at + static_cast<INT_PTR>(count)); }
    void Take(VLocationEntry& entry) override {
      auto& location = m_to[m_at++];
      location.m_strBitmap = std::move(entry.bitmap);
      location.m_strText = std::move(entry.text);
      location.m_nX = entry.x;
      location.m_nY = entry.y;
    }
    // The room reserved and not taken.
    void Trim() { m_to.SetSize(m_at); }

   private:
    Array& m_to;
    INT_PTR m_at;
  } appender(locations);
  try {
    ReadLocationEntries(file, appender);
  } catch (...) {
    appender.Trim();
    throw;
  }
  appender.Trim();
}

// Writes "Count" and the entries in one pass. dropStale: the keys an
// earlier, longer list left (entries past the count, lines past a text)
// are removed too. False when something could not be written; the user has
// then been told.
bool WriteLocationEntries(const char* file, const std::vector<VLocationEntry>& entries,
                          bool dropStale);

}  // namespace Maps
