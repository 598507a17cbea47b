// Reading and writing "GPS.ini", the location list of the bitmap map.
#include "maps/locations/LocationFile.h"

#include <cctype>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <string>

#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "util/ProfileReader.h"
#include "util/ProfileUtil.h"

namespace Maps {
namespace {

const char kSection[] = "LOCATIONS";

// Stands for a missing key: no real coordinate lies there, so a location at
// exactly 0 degrees is told apart from an absent entry.
constexpr int kMissing = INT_MIN;

CString Key(const char* format, int index) {
  char key[45];
  std::snprintf(key, sizeof key, format, index);
  return CString(key);
}

// A decimal number making up all of text; false for anything else.
bool IsIndex(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether a key is one a location list writes: "x_<n>", "y_<n>",
// "bitmap_<n>", "text_<n>_Count" and "text_<n>_<line>". Such keys that a
// save does not write again belong to entries or lines the list no longer
// has.
bool IsLocationKey(const char* name) {
  std::string key(name != nullptr ? name : "");
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* prefix : {"x_", "y_", "bitmap_"}) {
    const std::string p(prefix);
    if (key.compare(0, p.size(), p) == 0 && IsIndex(key.substr(p.size()))) return true;
  }
  if (key.compare(0, 5, "text_") != 0) return false;
  const std::string rest = key.substr(5);
  const size_t underscore = rest.find('_');
  if (underscore == std::string::npos || !IsIndex(rest.substr(0, underscore))) return false;
  const std::string tail = rest.substr(underscore + 1);
  return tail == "count" || IsIndex(tail);
}

CString Number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CString(text);
}

}  // namespace

CString LocationFilePath(const char* moduleDirectory) {
  CString path(moduleDirectory != nullptr ? moduleDirectory : "");
  path += "GPS.ini";
  return path;
}

void LoadLocations(const char* moduleDirectory, VGPSLocationArray& locations) {
  std::vector<VLocationEntry> entries = ReadLocationEntries(LocationFilePath(moduleDirectory));
  // The texts move into the locations instead of being copied.
  INT_PTR at = locations.GetSize();
  locations.SetSize(at + static_cast<INT_PTR>(entries.size()));
  for (VLocationEntry& entry : entries) {
    VGPSLocation& location = locations[at++];
    location.m_strBitmap = std::move(entry.bitmap);
    location.m_strText = std::move(entry.text);
    location.m_nX = entry.x;
    location.m_nY = entry.y;
  }
}

bool SaveLocations(const char* moduleDirectory, const VGPSLocationArray& locations) {
  std::vector<VLocationEntry> entries;
  for (const VGPSLocation& location : locations)
    entries.push_back({location.m_strBitmap, location.m_strText, location.m_nX, location.m_nY});
  // The bitmap map's list keeps the keys of a longer earlier one, unread.
  return WriteLocationEntries(LocationFilePath(moduleDirectory), entries, false);
}

void ReportLocationsNotSaved(const char* file) {
  CString text;
  if (!text.LoadString(IDS_LOCATIONS_NOT_SAVED)) {
    text = "The locations could not be saved to \"%1\".";
  }
  text.Replace("%1", file);
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

namespace {

// An outside count of text lines is capped, as the profile reader caps it.
constexpr int kMaxTextLines = 100000;
constexpr uint32_t kNone = UINT32_MAX;

// The keys of one entry number: the index of the first line of each name
// (kNone: no such line). Such a line without "=" still hides later ones.
struct EntryLines {
  uint32_t x = kNone;
  uint32_t y = kNone;
  uint32_t bitmap = kNone;
  uint32_t textCount = kNone;
};

// A line "text_<entry>_<line>".
struct TextLine {
  uint32_t entry;
  uint32_t line;
  uint32_t index;
};

// Whether name starts with prefix (lower case), ASCII letters folded: the
// names of a list's keys are ASCII, and no other byte folds into ASCII.
bool StartsWithFolded(const char* name, size_t length, const char* prefix, size_t prefixLength) {
  if (length < prefixLength) return false;
  for (size_t i = 0; i < prefixLength; ++i) {
    const char c = name[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != prefix[i]) return false;
  }
  return true;
}

// n when text is all of a number as "%d" writes one from 0; -1 otherwise.
int DecimalNumber(const char* text, size_t length) {
  if (length == 0 || length > 10 || (text[0] == '0' && length > 1)) return -1;
  long long n = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    n = n * 10 + (text[i] - '0');
  }
  return n > INT_MAX ? -1 : static_cast<int>(n);
}

}  // namespace

std::vector<VLocationEntry> ReadLocationEntries(const char* path) {
  // One parse of the file and one walk over the section: reading key by key
  // through the system would go over the whole file for every key. The walk
  // answers what the reader's lookups answer: names compare without regard
  // to case, the first line of a name counts, a text has at most as many
  // lines as its highest line key present.
  const VProfileReader file(path);
  const VProfileReader::KeyLines lines = file.SectionKeyLines(kSection);
  uint32_t countLine = kNone;
  std::vector<EntryLines> numbered;
  std::vector<TextLine> texts;
  for (size_t i = 0; i < lines.size(); ++i) {
    const VProfileReader::KeyLine line = lines[i];
    const char* name = line.name;
    const size_t length = line.nameLength;
    const uint32_t index = static_cast<uint32_t>(i);
    if (length == 5 && StartsWithFolded(name, length, "count", 5)) {
      if (countLine == kNone) countLine = index;
      continue;
    }
    size_t stem = 0;
    uint32_t EntryLines::*field = nullptr;
    if (StartsWithFolded(name, length, "x_", 2)) {
      stem = 2;
      field = &EntryLines::x;
    } else if (StartsWithFolded(name, length, "y_", 2)) {
      stem = 2;
      field = &EntryLines::y;
    } else if (StartsWithFolded(name, length, "bitmap_", 7)) {
      stem = 7;
      field = &EntryLines::bitmap;
    } else if (StartsWithFolded(name, length, "text_", 5)) {
      // "text_<entry>_Count" or "text_<entry>_<line>".
      const char* rest = name + 5;
      const size_t restLength = length - 5;
      const void* found = memchr(rest, '_', restLength);
      if (!found) continue;
      const size_t underscore = static_cast<size_t>(static_cast<const char*>(found) - rest);
      const int entry = DecimalNumber(rest, underscore);
      if (entry < 0 || entry >= kMaxLocationCount) continue;
      const char* tail = rest + underscore + 1;
      const size_t tailLength = restLength - underscore - 1;
      if (tailLength == 5 && StartsWithFolded(tail, tailLength, "count", 5)) {
        if (static_cast<size_t>(entry) >= numbered.size()) numbered.resize(static_cast<size_t>(entry) + 1);
        uint32_t& slot = numbered[static_cast<size_t>(entry)].textCount;
        if (slot == kNone) slot = index;
        continue;
      }
      const int lineNumber = DecimalNumber(tail, tailLength);
      if (lineNumber >= 0)
        texts.push_back(TextLine{static_cast<uint32_t>(entry), static_cast<uint32_t>(lineNumber), index});
      continue;
    } else {
      continue;
    }
    const int entry = DecimalNumber(name + stem, length - stem);
    if (entry < 0 || entry >= kMaxLocationCount) continue;
    if (static_cast<size_t>(entry) >= numbered.size()) numbered.resize(static_cast<size_t>(entry) + 1);
    uint32_t& slot = numbered[static_cast<size_t>(entry)].*field;
    if (slot == kNone) slot = index;
  }

  const auto valueOf = [&lines](uint32_t index) {
    return index == kNone ? VProfileReader::KeyLine{nullptr, 0, nullptr, 0} : lines[index];
  };
  const VProfileReader::KeyLine count = valueOf(countLine);
  const int limit = std::min(VProfileReader::ValueToInt(count.value, count.valueLength, 0),
                             kMaxLocationCount);
  // Lines of one text together, in line order; of lines that repeat a name
  // the first in the file comes first. A file as the writer stores it is in
  // that order already.
  const auto byEntryAndLine = [](const TextLine& a, const TextLine& b) {
    return a.entry != b.entry ? a.entry < b.entry : a.line < b.line;
  };
  if (!std::is_sorted(texts.begin(), texts.end(), byEntryAndLine))
    std::stable_sort(texts.begin(), texts.end(), byEntryAndLine);

  std::vector<VLocationEntry> entries;
  const size_t end = std::min(numbered.size(), static_cast<size_t>(std::max(limit, 0)));
  entries.reserve(end);
  size_t nextText = 0;
  CString parsed;
  for (size_t n = 0; n < end; ++n) {
    const EntryLines& keys = numbered[n];
    // The lines of this entry's text: [textBegin, nextText).
    while (nextText < texts.size() && texts[nextText].entry < n) ++nextText;
    const size_t textBegin = nextText;
    while (nextText < texts.size() && texts[nextText].entry == n) ++nextText;
    const VProfileReader::KeyLine x = valueOf(keys.x);
    if (!x.value) continue;
    VLocationEntry entry;
    entry.x = VProfileReader::ValueToInt(x.value, x.valueLength, kMissing);
    const VProfileReader::KeyLine y = valueOf(keys.y);
    entry.y = VProfileReader::ValueToInt(y.value, y.valueLength, kMissing);
    if (entry.x == kMissing || entry.y == kMissing) continue;
    const VProfileReader::KeyLine bitmap = valueOf(keys.bitmap);
    entry.bitmap = VProfileReader::ValueToString(bitmap.value, bitmap.valueLength);

    // The highest line number with a value, each name counted by its first line.
    int highest = 0;
    for (size_t t = textBegin; t < nextText; ++t) {
      const bool first = t == textBegin || texts[t].line != texts[t - 1].line;
      if (first && lines[texts[t].index].value)
        highest = std::max(highest, static_cast<int>(texts[t].line));
    }
    const VProfileReader::KeyLine textCount = valueOf(keys.textCount);
    const int lineCount = std::min({VProfileReader::ValueToInt(textCount.value, textCount.valueLength, 0),
                                    highest, kMaxTextLines});
    std::string joined;
    size_t t = textBegin;
    for (int lineNumber = 1; lineNumber <= lineCount; ++lineNumber) {
      if (lineNumber > 1) joined += "\r\n";
      while (t < nextText && static_cast<int>(texts[t].line) < lineNumber) ++t;
      if (t == nextText || static_cast<int>(texts[t].line) != lineNumber) continue;
      // The stored form: the terminator after the value ends the parse.
      const char* position = lines[texts[t].index].value;
      if (!position) continue;
      ParseProfileValue(position, parsed);
      joined.append(parsed.GetString(), static_cast<size_t>(parsed.GetLength()));
    }
    entry.text = CString(joined.data(), static_cast<int>(joined.size()));
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool WriteLocationEntries(const char* file, const std::vector<VLocationEntry>& locations,
                          bool dropStale) {
  // All keys in one batch: written key by key, each write would go over the
  // whole file again.
  ProfileEntries entries;
  entries.emplace_back("Count", Number(static_cast<int>(locations.size())));
  for (size_t i = 0; i < locations.size(); ++i) {
    const VLocationEntry& location = locations[i];
    const int n = static_cast<int>(i);
    entries.emplace_back(Key("x_%d", n), Number(location.x));
    entries.emplace_back(Key("y_%d", n), Number(location.y));
    for (auto& line : StringListEntries(Key("text_%d", n), location.text))
      entries.push_back(std::move(line));
    entries.emplace_back(Key("bitmap_%d", n), location.bitmap);
  }
  const bool written = dropStale ? IniWriteEntries(file, kSection, entries, &IsLocationKey)
                                 : IniWriteEntries(file, kSection, entries);
  if (!written) ReportLocationsNotSaved(file);
  return written;
}

}  // namespace Maps
