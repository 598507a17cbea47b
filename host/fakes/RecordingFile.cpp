// Reading recording files and playing them into the fake host.
#include "host/fakes/RecordingFile.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "host/HostScript.h"
#include "platform/NumericCast.h"

namespace Host {
namespace {

// Turns comma-separated measurement text into a Recording and replays it row by row into a
// FakeHost. LoadRecording fetches the text and passes it to ParseRecording, which takes the first
// line that is neither blank nor a comment as the header and checks each later row against it. The
// result is handed out only once the whole text has been accepted, so signals, times and rows
// agree in length. A RecordingPlayer takes a Recording by value, registers its signals once in the
// constructor, and moves a single cursor, m_next, forward with each PlayRow.
std::vector<std::string> SplitColumns(const std::string& line) {
  std::vector<std::string> columns;
  std::string column;
  for (char ch : line) {
    if (ch == ',') {
      columns.push_back(column);
      column.clear();
    } else if (ch != '\r' && ch != ' ' && ch != '\t') {
      // Blanks are dropped inside a column as well as around it, so "Bus Speed" is read as
      // "BusSpeed".
      column += ch;
    }
  }
  // The last column has no comma after it. A line ending in a comma therefore yields an empty
  // final column: "1.0,2.0," gives three.
  columns.push_back(column);
  return columns;
}

// A whole column as a finite number, independent of the locale.
bool ParseNumber(const std::string& text, double* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  // from_chars stops quietly at the first foreign character, so ptr must have reached the end:
  // "1.5x" fails. It also accepts "inf" and "nan", which the last test rejects.
  return ec == std::errc() && ptr == end && std::isfinite(*value);
}

bool Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

// A linear search. ParseRecording also calls it while signals is still growing, to find duplicate
// names in the header.
int Recording::Column(const std::string& signal) const {
  for (size_t i = 0; i < signals.size(); ++i) {
    if (signals[i] == signal) return static_cast<int>(i);
  }
  return -1;
}

bool ParseRecording(const std::string& text, Recording* out, std::string* error) {
  Recording recording;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool haveHeader = false;
  while (std::getline(lines, line)) {
    // Counted before comments and blank lines are skipped, so messages give the line's real place
    // in the text.
    ++number;
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::vector<std::string> columns = SplitColumns(line);
    if (!haveHeader) {
      if (columns.size() < 2) return Fail(error, number, "a header of time and signal columns is needed");
      for (size_t i = 1; i < columns.size(); ++i) {
        if (columns[i].empty()) return Fail(error, number, "empty signal name");
        if (recording.Column(columns[i]) >= 0) {
          return Fail(error, number, "signal \"" + columns[i] + "\" appears twice");
        }
        recording.signals.push_back(columns[i]);
      }
      haveHeader = true;
      continue;
    }
    if (columns.size() != recording.signals.size() + 1) {
      return Fail(error, number, "expected " + std::to_string(recording.signals.size() + 1) +
                                     " columns, found " + std::to_string(columns.size()));
    }
    double seconds = 0.0;
    // The upper limit keeps the nanosecond value within int64_t: 1.0e9 s becomes 1.0e18 ns, below
    // the maximum of about 9.2e18.
    if (!ParseNumber(columns[0], &seconds) || seconds < 0.0 || seconds > 1.0e9) {
      return Fail(error, number, "not a time in seconds: \"" + columns[0] + "\"");
    }
    // Rounded to whole microseconds: the text's decimals are exact there.
    const int64_t time = Base::TruncToInt64(seconds * 1.0e6 + 0.5) * 1000;
    // Compared after rounding, so 1.0000001 and 1.0000002 both become 1000000000 ns and the second
    // row is refused.
    if (!recording.times.empty() && time <= recording.times.back()) {
      return Fail(error, number, "times must grow from row to row");
    }
    std::vector<double> values(recording.signals.size());
    for (size_t i = 0; i < values.size(); ++i) {
      if (!ParseNumber(columns[i + 1], &values[i])) {
        return Fail(error, number, "not a number: \"" + columns[i + 1] + "\"");
      }
    }
    recording.times.push_back(time);
    recording.rows.push_back(std::move(values));
  }
  if (!haveHeader) return Fail(error, number, "no header line");
  if (recording.rows.empty()) return Fail(error, number, "no samples");
  *out = std::move(recording);
  return true;
}

bool LoadRecording(const std::string& path, Recording* out, std::string* error) {
  std::string text;
  if (!ReadTextFile(path, &text)) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::string why;
  if (!ParseRecording(text, out, &why)) {
    if (error) *error = path + ": " + why;
    return false;
  }
  return true;
}

RecordingPlayer::RecordingPlayer(FakeHost* host, Recording recording, const std::string& device)
    : m_host(host), m_recording(std::move(recording)) {
  // m_ids gets one id per signal in column order; PlayRow relies on m_ids[i] belonging to row[i].
  for (size_t i = 0; i < m_recording.signals.size(); ++i) {
    FakeSignal signal(m_recording.signals[i]);
    signal.value = m_recording.rows.empty() ? 0.0 : m_recording.rows[0][i];
    m_ids.push_back(m_host->AddSignal(signal));
    if (!device.empty()) m_host->AddSignalAlias("DEVICE:" + device + ":" + m_recording.signals[i], m_ids.back());
  }
}

int64_t RecordingPlayer::NextTime() const {
  if (m_recording.times.empty()) return 0;
  return m_recording.times[AtEnd() ? m_recording.times.size() - 1 : m_next];
}

int64_t RecordingPlayer::PlayRow() {
  if (AtEnd()) return -1;
  const int64_t time = m_recording.times[m_next];
  const std::vector<double>& row = m_recording.rows[m_next];
  for (size_t i = 0; i < row.size(); ++i) {
    m_host->AddSample(m_ids[i], static_cast<ULONGLONG>(time), row[i]);
    m_host->SetValue(m_ids[i], row[i]);
  }
  // Advanced only after the row has been handed over, because row refers to the entry at the old
  // position.
  ++m_next;
  return time;
}

}  // namespace Host
