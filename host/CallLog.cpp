// The host's call log.
#include "host/CallLog.h"

namespace Host {

// Entries stay in call order in one vector, and an entry's index serves as its handle, so text can
// be appended to a call already logged. Clear makes indexes handed out earlier stale. The queries
// scan from the front and compare names exactly, case included.
size_t CallLog::Add(std::string name, std::string args) {
  m_entries.push_back(CallLogEntry{std::move(name), std::move(args)});
  return m_entries.size() - 1;
}

void CallLog::AppendArgs(size_t index, const std::string& text) {
  // An index past the end is ignored, so npos from a failed Find changes nothing.
  if (index >= m_entries.size()) return;
  std::string& args = m_entries[index].args;
  if (!args.empty()) args += " ";
  args += text;
}

std::vector<std::string> CallLog::Names() const {
  std::vector<std::string> names;
  names.reserve(m_entries.size());
  for (const CallLogEntry& e : m_entries) names.push_back(e.name);
  return names;
}

std::vector<std::string> CallLog::NamesWithPrefix(const std::string& prefix) const {
  std::vector<std::string> names;
  for (const CallLogEntry& e : m_entries) {
    if (e.name.compare(0, prefix.size(), prefix) == 0) names.push_back(e.name);
  }
  return names;
}

size_t CallLog::Count(const std::string& name) const {
  size_t n = 0;
  for (const CallLogEntry& e : m_entries) n += e.name == name ? 1 : 0;
  return n;
}

size_t CallLog::Find(const std::string& name, size_t from) const {
  for (size_t i = from; i < m_entries.size(); ++i) {
    if (m_entries[i].name == name) return i;
  }
  return npos;
}

bool CallLog::ContainsInOrder(const std::vector<std::string>& expected) const {
  size_t at = 0;
  for (const std::string& name : expected) {
    const size_t i = Find(name, at);
    if (i == npos) return false;
    // Searching resumes behind the match, so one entry cannot satisfy two names: A, A fails
    // against A, B but passes against A, B, A. An empty list gives true.
    at = i + 1;
  }
  return true;
}

std::string CallLog::ToString() const {
  std::string text;
  for (const CallLogEntry& e : m_entries) {
    text += e.name;
    if (!e.args.empty()) text += "(" + e.args + ")";
    text += "\n";
  }
  return text;
}

}  // namespace Host
