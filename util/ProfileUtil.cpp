// INI profile reads and writes, and the numbered-key lists.
#include "util/ProfileUtil.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/NumberText.h"
#include "util/ProfileReader.h"
#include "util/TextUtil.h"

namespace {

constexpr int kFullPathSize = 261;

// The file made absolute; false when that fails (the caller then gives its
// default or reports failure).
bool AbsoluteProfilePath(const char* file, char (&out)[kFullPathSize]) {
  if (!file || !*file) return false;
  return _fullpath(out, file, kFullPathSize) != nullptr;
}

int StepAt(const char* p, UINT codePage) {
  return (Base::Mb::IsLeadByte(static_cast<unsigned char>(*p), codePage) && p[1] != '\0') ? 2 : 1;
}

std::string ListKey(const char* name, int index) {
  return std::string(name) + "_" + std::to_string(index);
}

std::string CountKey(const char* name) { return std::string(name) + "_Count"; }

}  // namespace

int IniReadInt(const char* file, const char* section, const char* key, int defaultValue) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return defaultValue;
  return static_cast<int>(
      GetPrivateProfileIntA(section, key, defaultValue, path));
}

bool IniReadBool(const char* file, const char* section, const char* key, bool defaultValue) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return defaultValue;
  return GetPrivateProfileIntA(section, key, defaultValue ? 1 : 0, path) != 0;
}

float IniReadFloat(const char* file, const char* section, const char* key, float defaultValue) {
  std::string defaultText = Base::FormatFixed(defaultValue, 10, 10);
  if (defaultText.size() > 127) defaultText.resize(127);
  char path[kFullPathSize];
  char value[128];
  if (section && key && AbsoluteProfilePath(file, path)) {
    GetPrivateProfileStringA(section, key, defaultText.c_str(), value, sizeof value, path);
  } else {
    CopyTextBounded(value, defaultText.c_str(), sizeof value - 1);
  }
  const double number = Base::TextToDouble(value);
  // Out-of-range doubles become infinities rather than an undefined conversion.
  if (number > FLT_MAX) return HUGE_VALF;
  if (number < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(number);
}

uint32_t IniReadHex(const char* file, const char* section, const char* key, uint32_t defaultValue) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return defaultValue;
  // The default as decimal text, so a missing key reads back as it exactly.
  char defaultText[16];
  snprintf(defaultText, sizeof defaultText, "%lu", static_cast<unsigned long>(defaultValue));
  std::vector<char> value(2048);
  GetPrivateProfileStringA(section, key, defaultText, value.data(), static_cast<DWORD>(value.size()),
                           path);
  return static_cast<uint32_t>(strtoul(value.data(), nullptr, 0));
}

void IniReadString(const char* file, const char* section, const char* key, char* buffer,
                   int bufferSize, const char* defaultText) {
  if (!buffer || bufferSize <= 0) return;
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) {
    CopyTextBounded(buffer, defaultText, bufferSize - 1);
    return;
  }
  GetPrivateProfileStringA(section, key, defaultText ? defaultText : "", buffer,
                           static_cast<DWORD>(bufferSize), path);
}

CString& IniReadStringList(CString& text, const char* file, const char* section, const char* name) {
  // The system's string read strips enclosing quotes, which the list needs
  // to undo its quoting exactly; the reader keeps the stored form.
  text = VProfileReader(file).ReadStringList(section, name);
  return text;
}

bool IniWriteInt(const char* file, const char* section, const char* key, int value) {
  char number[16];
  snprintf(number, sizeof number, "%d", value);
  return IniWriteString(file, section, key, number);
}

bool IniWriteBool(const char* file, const char* section, const char* key, bool value) {
  return IniWriteString(file, section, key, value ? "1" : "0");
}

bool IniWriteFloat(const char* file, const char* section, const char* key, double value) {
  return IniWriteString(file, section, key, Base::FormatFixed(value, 10, 10).c_str());
}

bool IniWriteString(const char* file, const char* section, const char* key, const char* text) {
  char path[kFullPathSize];
  if (!section || !key || !AbsoluteProfilePath(file, path)) return false;
  return WritePrivateProfileStringA(section, key, text ? text : "", path) != FALSE;
}

ProfileEntries StringListEntries(const char* name, const char* text) {
  ProfileEntries entries;
  if (!name) return entries;
  if (!text) text = "";
  const int length = static_cast<int>(strlen(text));
  // Every line fits whole, also one made only of double quotes.
  std::vector<char> quoted(static_cast<size_t>(length) * 2 + 3);
  int lineNumber = 1;
  const char* lineStart = text;
  const char* p = text;
  for (;;) {
    if (*p != '\0' && *p != '\r' && *p != '\n') {
      p += StepAt(p, CP_ACP);
      continue;
    }
    QuoteProfileValue(quoted.data(), lineStart, static_cast<int>(quoted.size()),
                      static_cast<int>(p - lineStart));
    entries.emplace_back(CString(ListKey(name, lineNumber).c_str()), CString(quoted.data()));
    if (*p == '\0') {
      entries.emplace_back(CString(CountKey(name).c_str()), CString(std::to_string(lineNumber).c_str()));
      return entries;
    }
    // CR LF and LF CR end one line only.
    const char first = *p++;
    if ((first == '\r' && *p == '\n') || (first == '\n' && *p == '\r')) ++p;
    lineStart = p;
    ++lineNumber;
  }
}

bool IniWriteStringList(const char* file, const char* section, const char* name, const char* text) {
  if (!name) return false;
  bool allWritten = true;
  for (const auto& [key, value] : StringListEntries(name, text))
    allWritten &= IniWriteString(file, section, key, value);
  return allWritten;
}

namespace {

// Up to this many changed keys are written one by one; each such write goes
// over the whole file, so more are written as one rewrite of the section.
constexpr size_t kSingleWrites = 32;

bool IsTrimmedSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The value as the file will store it: without white space around it.
std::string StoredForm(const CString& value) {
  const char* first = value.GetString();
  const char* last = first + value.GetLength();
  while (first < last && IsTrimmedSpace(*first)) ++first;
  while (last > first && IsTrimmedSpace(last[-1])) --last;
  return std::string(first, static_cast<size_t>(last - first));
}

// Writes the file anew with the section's body replaced (or the section
// appended), everything else byte for byte: the system's own section write
// goes over the section once per key. The new file replaces the old one only
// once it is written whole.
bool ReplaceSectionBody(const char* path, const char* section, const VProfileReader& current,
                        const std::string& body) {
  std::string bytes;
  if (current.IsLoaded() && !VProfileReader::ReadFileBytes(path, bytes)) return false;
  size_t begin = 0, end = 0;
  std::string text;
  if (current.FindSectionBody(section, begin, end) && end <= bytes.size() && begin <= end) {
    text.reserve(bytes.size() + body.size());
    text.append(bytes, 0, begin);
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += body;
    text.append(bytes, end, std::string::npos);
  } else {
    text = bytes;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text += std::string("[") + section + "]\r\n" + body;
  }
  const std::string temporary = std::string(path) + ".new~";
  HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = text.size() < MAXDWORD &&
                     WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  CloseHandle(file);
  if (whole && MoveFileExA(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  DeleteFileA(temporary.c_str());
  return false;
}

}  // namespace

bool IniWriteEntries(const char* file, const char* section, const ProfileEntries& entries) {
  return IniWriteEntries(file, section, entries, ProfileKeyFilter());
}

bool IniWriteEntries(const char* file, const char* section, const ProfileEntries& entries,
                     const ProfileKeyFilter& drop) {
  char path[kFullPathSize];
  if (!section || !AbsoluteProfilePath(file, path)) return false;
  const VProfileReader current(path);
  std::vector<size_t> changed;
  for (size_t i = 0; i < entries.size(); ++i) {
    const char* stored = current.FindStored(section, entries[i].first);
    if (!stored || StoredForm(entries[i].second) != stored) changed.push_back(i);
  }
  std::unordered_map<std::string, size_t> written;
  for (size_t i = 0; i < entries.size(); ++i) {
    CString lower = entries[i].first;
    lower.MakeLower();
    written.emplace(lower.GetString(), i);
  }
  // The section's keys that go: asked for, and not among the entries.
  std::vector<std::pair<CString, CString>> merged = current.ReadSection(section);
  std::vector<CString> stale;
  if (drop) {
    for (const auto& entry : merged) {
      CString lower = entry.first;
      lower.MakeLower();
      if (written.count(lower.GetString()) == 0 && drop(entry.first)) stale.push_back(entry.first);
    }
  }
  // A file that is there but cannot be read is written key by key, so that
  // the keys it holds stay.
  const bool unread = !current.IsLoaded() && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  if ((changed.size() + stale.size() <= kSingleWrites) || unread) {
    bool done = true;
    for (size_t i : changed) done &= IniWriteString(path, section, entries[i].first, entries[i].second);
    for (const CString& key : stale)
      done &= WritePrivateProfileStringA(section, key, nullptr, path) != FALSE;
    return done;
  }
  // The section's keys in file order with the new values, the new keys after
  // them, without the stale ones, as one "key=value" list for a single write.
  if (!stale.empty()) {
    std::unordered_map<std::string, bool> gone;
    for (const CString& key : stale) {
      CString lower = key;
      lower.MakeLower();
      gone.emplace(lower.GetString(), true);
    }
    std::vector<std::pair<CString, CString>> kept;
    for (auto& entry : merged) {
      CString lower = entry.first;
      lower.MakeLower();
      if (gone.count(lower.GetString()) == 0) kept.push_back(std::move(entry));
    }
    merged = std::move(kept);
  }
  std::unordered_map<std::string, size_t> position;
  for (size_t i = 0; i < merged.size(); ++i) {
    CString lower = merged[i].first;
    lower.MakeLower();
    position.emplace(lower.GetString(), i);
  }
  for (const auto& [key, value] : entries) {
    CString lower = key;
    lower.MakeLower();
    const auto found = position.find(lower.GetString());
    if (found != position.end()) {
      merged[found->second].second = value;
    } else {
      position.emplace(lower.GetString(), merged.size());
      merged.emplace_back(key, value);
    }
  }
  std::string body;
  for (const auto& [key, value] : merged) {
    body.append(key.GetString(), static_cast<size_t>(key.GetLength()));
    body += '=';
    body.append(value.GetString(), static_cast<size_t>(value.GetLength()));
    body += "\r\n";
  }
  if (current.WasConverted()) {
    // The system keeps the file's encoding.
    std::string block;
    for (char c : body) {
      if (c == '\n') continue;
      block += c == '\r' ? '\0' : c;
    }
    block += '\0';
    return WritePrivateProfileSectionA(section, block.data(), path) != FALSE;
  }
  return ReplaceSectionBody(path, section, current, body);
}

namespace {

// The bytes at which a run of a value may end: the terminator, LF, a quote,
// and every byte outside ASCII (a double-byte character is stepped over
// whole).
struct RunStops {
  constexpr RunStops() : at{} {
    at[0] = at[static_cast<unsigned char>('\n')] = at[static_cast<unsigned char>('"')] = true;
    for (int c = 0x80; c < 256; ++c) at[c] = true;
  }
  bool at[256];
};
constexpr RunStops kRunStops;

// The parse of ParseProfileValue; put(bytes, count) receives the value in
// runs: a value is copied a run at a time, not a character at a time.
template <class Put>
bool ParseValue(const char*& position, Put&& put, UINT codePage) {
  if (!position) return true;
  const char* p = position;
  auto atEnd = [&p] { return *p == '\0' || *p == '\n'; };
  // Over the characters of a run, a double-byte character taken whole. The
  // plain ASCII bytes, which no stop matches, are passed by the table alone.
  auto stepOver = [&p, codePage](auto stop) {
    for (;;) {
      while (!kRunStops.at[static_cast<unsigned char>(*p)]) ++p;
      if (stop()) return;
      p += static_cast<unsigned char>(*p) < 0x80 ? 1 : StepAt(p, codePage);
    }
  };
  while (!atEnd() && (*p == '\t' || *p == ' ' || *p == ',')) ++p;
  if (atEnd() || *p == ';') {
    position = p;
    return true;
  }
  if (*p != '"') {
    const char* run = p;
    stepOver(atEnd);
    put(run, static_cast<size_t>(p - run));
    position = p;
    return true;
  }
  ++p;
  bool closed = false;
  while (!atEnd()) {
    const char* run = p;
    stepOver([&] { return atEnd() || *p == '"'; });
    put(run, static_cast<size_t>(p - run));
    if (*p != '"') break;
    if (p[1] == '"') {
      put(p, 1);
      p += 2;
      continue;
    }
    ++p;
    closed = true;
    break;
  }
  position = p;
  return closed;
}

}  // namespace

bool ParseProfileValue(const char*& position, CString& value, UINT codePage) {
  std::string out;
  const bool closed =
      ParseValue(position, [&out](const char* bytes, size_t count) { out.append(bytes, count); }, codePage);
  value = CString(out.c_str(), static_cast<int>(out.size()));
  return closed;
}

size_t ParseProfileValueInto(const char*& position, char* out, bool& closed, UINT codePage) {
  char* end = out;
  closed = ParseValue(
      position,
      [&end](const char* bytes, size_t count) {
        memcpy(end, bytes, count);
        end += count;
      },
      codePage);
  return static_cast<size_t>(end - out);
}

void QuoteProfileValue(char* buffer, const char* line, int capacity, int lineLength, UINT codePage) {
  if (!buffer || capacity <= 0) return;
  int used = 0;
  auto put = [&](const char* bytes, int count) {
    if (used + count > capacity - 1) return false;
    memcpy(buffer + used, bytes, static_cast<size_t>(count));
    used += count;
    return true;
  };
  bool fits = put("\"", 1);
  for (int i = 0; fits && line && i < lineLength;) {
    int step = StepAt(line + i, codePage);
    if (i + step > lineLength) step = 1;
    fits = line[i] == '"' && step == 1 ? put("\"\"", 2) : put(line + i, step);
    i += step;
  }
  if (fits) put("\"", 1);
  buffer[used] = '\0';
}
