// Reading and writing "GPS.ini", the location list of the bitmap map.
#include "maps/locations/LocationFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
  AppendLocationEntries(LocationFilePath(moduleDirectory), locations);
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

// The lines are kept as offsets into the file's text: the tables of a
// list of 10,000 entries stay small, and new memory is dear to touch.

// Marks a key's first line that has no "=".
constexpr uint32_t kNoValue = UINT32_MAX;

// A key's first line: a line without "=" (no value) still hides later ones.
struct FirstLine {
  uint32_t value = 0;  // offset of the value in the text; 0: no line yet
  uint32_t length = 0;

  void Take(uint32_t offset, uint32_t valueLength) {
    if (value != 0) return;
    value = offset;
    length = valueLength;
  }
  const char* Value(const char* text) const { return value == 0 || value == kNoValue ? nullptr : text + value; }
  int Int(const char* text, int defaultValue) const {
    return VProfileReader::ValueToInt(Value(text), length, defaultValue);
  }
};

// The keys of one entry number.
struct EntryLines {
  FirstLine x, y, bitmap, textCount;
};

// A line "text_<entry>_<line>".
struct TextLine {
  uint32_t entry;
  uint32_t line;
  uint32_t value;  // as FirstLine's: kNoValue without "="
  uint32_t length;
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

// The keys of the section sorted by entry number as one walk finds them.
struct ListLines {
  explicit ListLines(const char* fileText) : text(fileText) {}

  const char* const text;  // what the offsets count from
  FirstLine count;
  std::vector<EntryLines> numbered;
  std::vector<TextLine> texts;

  EntryLines& Entry(int n) {
    if (static_cast<size_t>(n) >= numbered.size()) numbered.resize(static_cast<size_t>(n) + 1);
    return numbered[static_cast<size_t>(n)];
  }
  uint32_t ValueOf(const VProfileReader::KeyLine& line) const {
    return line.value ? static_cast<uint32_t>(line.value - text) : kNoValue;
  }
  void Take(FirstLine& first, const VProfileReader::KeyLine& line) const {
    first.Take(ValueOf(line), static_cast<uint32_t>(line.valueLength));
  }

  void Add(const VProfileReader::KeyLine& line) {
    const char* name = line.name;
    const size_t length = line.nameLength;
    if (length < 2) return;
    // By the first letter, ASCII folded: only 'X' and 'x' fold to 'x', and
    // so on.
    FirstLine EntryLines::*field = nullptr;
    size_t prefix = 0;
    switch (name[0] | 0x20) {
      case 't':
        if (StartsWithFolded(name, length, "text_", 5)) AddText(line);
        return;
      case 'c':
        if (length == 5 && StartsWithFolded(name, length, "count", 5)) Take(count, line);
        return;
      case 'x':
        field = &EntryLines::x;
        prefix = 2;
        if (name[1] != '_') return;
        break;
      case 'y':
        field = &EntryLines::y;
        prefix = 2;
        if (name[1] != '_') return;
        break;
      case 'b':
        field = &EntryLines::bitmap;
        prefix = 7;
        if (!StartsWithFolded(name, length, "bitmap_", 7)) return;
        break;
      default:
        return;
    }
    const int n = VProfileReader::DecimalNumber(name + prefix, length - prefix);
    if (n >= 0 && n < kMaxLocationCount) Take(Entry(n).*field, line);
  }

  // "text_<entry>_Count" or "text_<entry>_<line>".
  void AddText(const VProfileReader::KeyLine& line) {
    const char* rest = line.name + 5;
    const size_t restLength = line.nameLength - 5;
    size_t underscore = 0;
    while (underscore < restLength && rest[underscore] != '_') ++underscore;
    if (underscore == restLength) return;
    const int n = VProfileReader::DecimalNumber(rest, underscore);
    if (n < 0 || n >= kMaxLocationCount) return;
    const char* tail = rest + underscore + 1;
    const size_t tailLength = restLength - underscore - 1;
    if (tailLength == 5 && StartsWithFolded(tail, tailLength, "count", 5)) return Take(Entry(n).textCount, line);
    const int lineNumber = VProfileReader::DecimalNumber(tail, tailLength);
    if (lineNumber >= 0)
      texts.push_back(TextLine{static_cast<uint32_t>(n), static_cast<uint32_t>(lineNumber), ValueOf(line),
                               static_cast<uint32_t>(line.valueLength)});
  }
};

// The text of lines [first, last) of one entry, sorted by line number, by
// the string list's rule, the highest line number being the highest with a
// value. Of lines that repeat a number the first counts.
CString JoinText(const char* fileText, const FirstLine& textCount, const TextLine* first, const TextLine* last) {
  int highest = 0;
  size_t stored = 0;
  for (const TextLine* t = first; t != last; ++t) {
    if ((t == first || t->line != t[-1].line) && t->value != kNoValue) {
      highest = std::max(highest, static_cast<int>(t->line));
      stored += t->length;
    }
  }
  const TextLine* t = first;
  return VProfileReader::JoinListLines(
      textCount.Int(fileText, 0), highest, stored, [&t, last, fileText](int n, size_t& length) -> const char* {
        while (t != last && static_cast<int>(t->line) < n) ++t;
        if (t == last || static_cast<int>(t->line) != n || t->value == kNoValue) return nullptr;
        length = t->length;
        return fileText + t->value;
      });
}

}  // namespace

void ReadLocationEntries(const char* path, VLocationEntrySink& sink) {
  // One pass over the file: reading key by key through the system would go
  // over the whole file for every key. The walk answers what looking up
  // each key answers: names compare without regard to case, the first line
  // of a name counts, a text has at most as many lines as its highest line
  // key present.
  std::string fileText;
  if (!VProfileReader::ReadProfileText(path, fileText)) return;
  ListLines list(fileText.data());
  // Room for as many entries and text lines as a file of this size can
  // hold as the writer stores them (about 40 and 20 bytes each).
  list.numbered.reserve(std::min<size_t>(kMaxLocationCount, fileText.size() / 40));
  list.texts.reserve(fileText.size() / 20);
  VProfileReader::WalkSection(fileText, kSection,
                              [&list](const VProfileReader::KeyLine& line) { list.Add(line); });
  const int limit = std::min(list.count.Int(list.text, 0), kMaxLocationCount);
  // Lines of one text together, in line order; of lines that repeat a name
  // the first in the file stays first. A file as the writer stores it is in
  // that order already.
  std::vector<TextLine>& texts = list.texts;
  const auto byEntryAndLine = [](const TextLine& a, const TextLine& b) {
    return a.entry != b.entry ? a.entry < b.entry : a.line < b.line;
  };
  if (!std::is_sorted(texts.begin(), texts.end(), byEntryAndLine))
    std::stable_sort(texts.begin(), texts.end(), byEntryAndLine);

  const size_t end = std::min(list.numbered.size(), static_cast<size_t>(std::max(limit, 0)));
  sink.Reserve(end);
  const TextLine* text = texts.data();
  const TextLine* const textsEnd = texts.data() + texts.size();
  VLocationEntry entry;
  for (size_t n = 0; n < end; ++n) {
    const EntryLines& keys = list.numbered[n];
    while (text != textsEnd && text->entry < n) ++text;
    const TextLine* const textBegin = text;
    while (text != textsEnd && text->entry == n) ++text;
    entry.x = keys.x.Int(list.text, kMissing);
    entry.y = keys.y.Int(list.text, kMissing);
    if (entry.x == kMissing || entry.y == kMissing) continue;
    entry.bitmap = VProfileReader::ValueToString(keys.bitmap.Value(list.text), keys.bitmap.length);
    entry.text = JoinText(list.text, keys.textCount, textBegin, text);
    sink.Take(entry);
  }
}

std::vector<VLocationEntry> ReadLocationEntries(const char* path) {
  class Gather final : public VLocationEntrySink {
   public:
    void Reserve(size_t count) override { entries.reserve(count); }
    void Take(VLocationEntry& entry) override { entries.push_back(std::move(entry)); }
    std::vector<VLocationEntry> entries;
  } gather;
  ReadLocationEntries(path, gather);
  return std::move(gather.entries);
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
