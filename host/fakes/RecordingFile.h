// Recorded measurements for the fake host: a text file of sample rows (one
// column per signal, the first column the measurement time in seconds), its
// reader, and a player that hands the rows to a FakeHost one after the
// other as a host's live measurement does: current values and the growing
// recording behind the history readers.
//
// File format (comma-separated, '#' lines are comments, blank lines skipped):
//   time_s,Bus.Longitude,Bus.Latitude,...
//   1.0,10.0013991,50.0029302,...
// Times grow strictly from row to row; every row has one value per column.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/fakes/FakeHost.h"

namespace Host {

struct Recording {
  std::vector<std::string> signals;       // column names after the time
  std::vector<int64_t> times;             // ns, one per row, strictly growing
  std::vector<std::vector<double>> rows;  // one value per signal

  // The column of a signal, or -1.
  int Column(const std::string& signal) const;
};

// Reads a recording from text; false with a message naming the line when the
// text is not a recording.
bool ParseRecording(const std::string& text, Recording* out, std::string* error);
bool LoadRecording(const std::string& path, Recording* out, std::string* error);

class RecordingPlayer {
 public:
  // Registers every signal of the recording in the fake's catalogue with the
  // values of the first row, with a device also as "DEVICE:<device>:<name>";
  // nothing is recorded yet.
  RecordingPlayer(FakeHost* host, Recording recording, const std::string& device = std::string());

  const Recording& Data() const { return m_recording; }
  ULONG SignalId(size_t column) const { return m_ids[column]; }
  // The next row to play; Data().rows.size() when all are played.
  size_t Position() const { return m_next; }
  bool AtEnd() const { return m_next >= m_recording.rows.size(); }
  // Time of the next row (ns); the last row's time at the end.
  int64_t NextTime() const;
  // Hands the next row to the host: the current values change and every
  // signal's recording gains the sample. Its time, or -1 at the end.
  int64_t PlayRow();

 private:
  FakeHost* m_host;  // borrowed; the caller keeps it alive
  Recording m_recording;
  std::vector<ULONG> m_ids;
  size_t m_next = 0;
};

}  // namespace Host
