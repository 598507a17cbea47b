// CallLog: the ordered record of calls that the test host sees or makes.
// Tests compare its names with expected sequences; the argument text is kept
// beside each name for the checks that need it and for failure messages.
#pragma once

#include <string>
#include <vector>

namespace Host {

struct CallLogEntry {
  std::string name;  // "IOleInPlaceSite::OnInPlaceActivate"
  std::string args;  // free text, empty when the call has no arguments worth noting
};

class CallLog {
 public:
  // Calls that the host makes on the control are written with this prefix,
  // so one log shows both directions in order.
  static constexpr const char* kOutgoing = "> ";

  // Returns the entry's index, for AppendArgs.
  size_t Add(std::string name, std::string args = {});
  // Adds to an entry's argument text (an outgoing call's result, known after it returns).
  void AppendArgs(size_t index, const std::string& text);
  void Clear() { m_entries.clear(); }

  const std::vector<CallLogEntry>& Entries() const { return m_entries; }
  std::vector<std::string> Names() const;
  // Only the names that start with prefix (for example "IOleInPlaceSite::").
  std::vector<std::string> NamesWithPrefix(const std::string& prefix) const;
  size_t Count(const std::string& name) const;
  // Index of the first entry with this name at or after from; npos when none.
  size_t Find(const std::string& name, size_t from = 0) const;
  // True when expected appears in order (other entries may lie between).
  bool ContainsInOrder(const std::vector<std::string>& expected) const;
  // One line per entry, for failure messages.
  std::string ToString() const;

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::vector<CallLogEntry> m_entries;
};

}  // namespace Host
