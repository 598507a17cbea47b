// VProfileReader: the one-pass INI parser and its lookups.
#include "util/ProfileReader.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>

#include "util/ProfileUtil.h"

namespace {

constexpr int kFullPathSize = 261;
// The system reads a number from at most this many characters of the value.
constexpr size_t kIntTextLimit = 29;

bool IsProfileSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1a;
}
// Appends the text in lower case: ASCII directly, anything else through
// the code page's case mapping.
void AppendLower(std::string& out, const char* text, size_t length) {
  const size_t start = out.size();
  out.append(text, length);
  for (size_t i = start; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80) {
      Base::Mb::MakeLower(out.data() + start, static_cast<int>(length), CP_ACP);
      return;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + ('a' - 'A'));
  }
}

bool IsAscii(const char* text, size_t length) {
  unsigned char any = 0;
  for (size_t i = 0; i < length; ++i) any |= static_cast<unsigned char>(text[i]);
  return any < 0x80;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// A section id that no section has: the table of sections uses it.
constexpr uint32_t kSectionNames = 0xFFFFFFFFu;

bool ReadWholeFile(const char* path, std::string& bytes) {
  bytes.clear();
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != FALSE && size.QuadPart >= 0 && size.QuadPart < INT_MAX;
  if (ok) {
    // One read of the size the file has; a file that grew meanwhile is read
    // on to its end.
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    ok = bytes.empty() || ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    bytes.resize(got);
    char chunk[4096];
    while (ok && bytes.size() < static_cast<size_t>(INT_MAX) &&
           (ok = ReadFile(file, chunk, sizeof chunk, &got, nullptr) != FALSE) && got > 0)
      bytes.append(chunk, got);
  }
  CloseHandle(file);
  return ok;
}

std::string WideToAnsi(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                        nullptr);
  return out;
}

// A file's text with a UTF-16 or UTF-8 byte-order mark converted in place
// to the ANSI code page; false (text as it was) without a mark.
bool ConvertToAnsi(std::string& bytes) {
  const auto at = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) {
    const bool bigEndian = at(0) == 0xFE;
    std::wstring wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      wide += static_cast<wchar_t>(bigEndian ? (at(i) << 8 | at(i + 1)) : (at(i + 1) << 8 | at(i)));
    bytes = WideToAnsi(wide);
    return true;
  }
  if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
    const char* utf8 = bytes.data() + 3;
    const int length = static_cast<int>(bytes.size() - 3);
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, length, wide.data(), n);
    bytes = WideToAnsi(wide);
    return true;
  }
  return false;
}

// The value as the system's string read gives it: one pair of enclosing
// double or single quotes removed.
void Unquote(const char*& text, size_t& length) {
  if (length >= 2 && (text[0] == '"' || text[0] == '\'') && text[length - 1] == text[0]) {
    ++text;
    length -= 2;
  }
}

// The system's 32-bit read of a value: white space, a sign, a base prefix,
// digits of that base; it wraps instead of failing.
int ProfileInt(const char* text, size_t length) {
  length = std::min(length, kIntTextLimit);
  size_t i = 0;
  while (i < length && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  unsigned base = 10;
  if (i + 1 < length && text[i] == '0') {
    const char marker = text[i + 1];
    base = marker == 'x' ? 16 : marker == 'o' ? 8 : marker == 'b' ? 2 : 10;
    if (base != 10) i += 2;
  }
  uint32_t result = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    unsigned digit = 36;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z') digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z') digit = static_cast<unsigned>(c - 'A' + 10);
    if (digit >= base) break;
    result = result * base + digit;
  }
  return static_cast<int>(negative ? 0u - result : result);
}

// The file's text in the ANSI code page (the path made absolute as the Ini*
// functions do); converted tells whether it had a byte-order mark.
bool ReadText(const char* file, std::string& text, bool& converted) {
  text.clear();
  converted = false;
  char path[kFullPathSize];
  if (!file || !*file || !_fullpath(path, file, kFullPathSize)) return false;
  if (!ReadWholeFile(path, text)) return false;
  converted = ConvertToAnsi(text);
  return true;
}

}  // namespace

VProfileReader::VProfileReader(const char* file) {
  if (!ReadText(file, m_text, m_converted)) return;
  m_loaded = true;
  Parse();
  IndexSections();
}

// ---------------------------------------------------------------------------
// The parse

VProfileReader::Name VProfileReader::CompareForm(size_t offset, size_t length) {
  const char* text = m_text.data() + offset;
  if (IsAscii(text, length))
    return Name{static_cast<uint32_t>(offset), static_cast<uint32_t>(length), false, false};
  const size_t at = m_lowered.size();
  AppendLower(m_lowered, text, length);
  // Exact bytes only where the lower-case form is not ASCII: one that is
  // compares as any ASCII name does.
  return Name{static_cast<uint32_t>(at), static_cast<uint32_t>(m_lowered.size() - at), true,
              !IsAscii(m_lowered.data() + at, m_lowered.size() - at)};
}

namespace {

// The end of the line that starts at p (the first CR or LF, else end), the
// first "=" on it and its last "]" (null without). Sixteen bytes at a
// time: line ends, "=" and "]" are rare among the bytes of a file.
const char* LineEnd(const char* p, const char* end, const char*& equals, const char*& bracket) {
  equals = nullptr;
  bracket = nullptr;
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i eq = _mm_set1_epi8('=');
  const __m128i close = _mm_set1_epi8(']');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned breaks = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    // Only what lies before the line's end counts.
    const unsigned before = breaks ? (breaks & (0u - breaks)) - 1 : 0xFFFFu;
    if (!equals) {
      const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, eq))) & before;
      if (found) equals = p + __builtin_ctz(found);
    }
    const unsigned closes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, close))) & before;
    if (closes) bracket = p + (31 - __builtin_clz(closes));
    if (breaks) return p + __builtin_ctz(breaks);
    p += 16;
  }
  for (; p < end && *p != '\n' && *p != '\r'; ++p) {
    if (*p == '=' && !equals) equals = p;
    if (*p == ']') bracket = p;
  }
  return p;
}

// One pass over the lines of a file's text: header(lineStart, end,
// nameFirst, nameLast) for a section header, key(first, nameEnd,
// valueStart, last, hasValue) for any other line that is not blank, as
// byte offsets. A value is ended in place by a terminator. Either may end
// the pass by returning false.
template <class Header, class Key>
void ScanLines(char* text, size_t size, Header&& header, Key&& key) {
  size_t start = 0;
  while (start < size) {
    const size_t lineStart = start;
    const char* equals = nullptr;
    const char* bracket = nullptr;
    const size_t end = static_cast<size_t>(LineEnd(text + start, text + size, equals, bracket) - text);
    size_t first = start, last = end;
    // CR LF is one line end: the empty line between them would be skipped.
    start = end + 1 < size && text[end] == '\r' && text[end + 1] == '\n' ? end + 2 : end + 1;
    while (first < last && IsProfileSpace(text[first])) ++first;
    while (last > first && IsProfileSpace(text[last - 1])) --last;
    if (first == last) continue;

    if (text[first] == '[') {
      // A header without "]" is dropped; the keys after it stay in the
      // section before. The name ends at the line's last "]", which the
      // line's scan found (trailing white space holds none).
      if (!bracket || bracket <= text + first) continue;
      const size_t close = static_cast<size_t>(bracket - text);
      size_t nameFirst = first + 1, nameLast = close;
      while (nameFirst < nameLast && IsProfileSpace(text[nameFirst])) ++nameFirst;
      while (nameLast > nameFirst && IsProfileSpace(text[nameLast - 1])) --nameLast;
      if (!header(lineStart, end, nameFirst, nameLast)) return;
      continue;
    }

    // A line without "=" is a key without a value, which reads as missing.
    size_t nameEnd = last;
    size_t valueStart = last;
    // Found on this line only: a line without "=" must not cost the rest of
    // the file. White space holds no "=", so the first on the line is the
    // first between first and last.
    if (equals) {
      nameEnd = static_cast<size_t>(equals - text);
      valueStart = nameEnd + 1;
      while (nameEnd > first && IsProfileSpace(text[nameEnd - 1])) --nameEnd;
      while (valueStart < last && IsProfileSpace(text[valueStart])) ++valueStart;
      // Ends the value in place: what follows it on its line is white space.
      if (last < size) text[last] = '\0';
    }
    if (!key(first, nameEnd, valueStart, last, equals != nullptr)) return;
  }
}

}  // namespace

void VProfileReader::Parse() {
  char* const text = m_text.data();
  const size_t size = m_text.size();
  // About one key per 20 bytes in the lists read here.
  m_entries.reserve(size / 20 + 1);
  ScanLines(
      text, size,
      [&](size_t lineStart, size_t end, size_t nameFirst, size_t nameLast) {
        // The body starts after the header's line break (CR LF taken whole).
        const bool crlf = end + 1 < size && text[end] == '\r' && text[end + 1] == '\n';
        const size_t bodyBegin = crlf ? end + 2 : std::min(end + 1, size);
        if (!m_sections.empty()) m_sections.back().bodyEnd = static_cast<uint32_t>(lineStart);
        m_sections.push_back(Section{CompareForm(nameFirst, nameLast - nameFirst),
                                     static_cast<uint32_t>(m_entries.size()), 0,
                                     static_cast<uint32_t>(bodyBegin), static_cast<uint32_t>(size)});
        return true;
      },
      [&](size_t first, size_t nameEnd, size_t valueStart, size_t last, bool hasValue) {
        // Keys before any section header belong to a section without a name.
        if (m_sections.empty())
          m_sections.push_back(Section{Name{}, 0, 0, 0, static_cast<uint32_t>(size)});
        m_entries.push_back(Entry{static_cast<uint32_t>(m_sections.size() - 1),
                                  CompareForm(first, nameEnd - first), static_cast<uint32_t>(first),
                                  static_cast<uint32_t>(valueStart),
                                  static_cast<uint32_t>(last - valueStart), hasValue});
        ++m_sections.back().entryCount;
        return true;
      });
}

bool VProfileReader::ReadProfileText(const char* file, std::string& text) {
  bool converted = false;
  return ReadText(file, text, converted);
}

void VProfileReader::WalkSection(std::string& text, const char* section,
                                 void (*visit)(void* context, const KeyLine& line), void* context) {
  if (!section) return;
  std::string wantedStorage, nameStorage;
  const Key wanted = [&] {
    const char* first = section;
    const char* last = section + strlen(section);
    while (first < last && IsProfileSpace(*first)) ++first;
    while (last > first && IsProfileSpace(last[-1])) --last;
    return CallerKey(first, static_cast<size_t>(last - first), wantedStorage);
  }();
  char* const bytes = text.data();
  // Keys before any header belong to a section without a name, which
  // exists once it has a key. Only the first section of the name counts:
  // the pass ends at the header after it.
  bool inside = wanted.length == 0;
  bool begun = false;
  ScanLines(
      bytes, text.size(),
      [&](size_t, size_t, size_t nameFirst, size_t nameLast) {
        if (begun) return false;
        inside = SameName(CallerKey(bytes + nameFirst, nameLast - nameFirst, nameStorage), wanted);
        begun = inside;
        return true;
      },
      [&](size_t first, size_t nameEnd, size_t valueStart, size_t last, bool hasValue) {
        if (!inside) return true;
        begun = true;
        const KeyLine line{bytes + first, nameEnd - first, hasValue ? bytes + valueStart : nullptr,
                           hasValue ? last - valueStart : 0};
        visit(context, line);
        return true;
      });
}

// ---------------------------------------------------------------------------
// The tables

namespace {

// A table of at least twice as many slots as it will hold, a power of two.
size_t TableSize(size_t count) {
  size_t size = 8;
  while (size < 2 * count) size *= 2;
  return size;
}

}  // namespace

bool VProfileReader::SameName(const Key& a, const Key& b) {
  if (a.length != b.length) return false;
  if (a.exact || b.exact) return a.exact == b.exact && memcmp(a.data, b.data, a.length) == 0;
  for (size_t i = 0; i < a.length; ++i)
    if (FoldAscii(a.data[i]) != FoldAscii(b.data[i])) return false;
  return true;
}

// FNV-1a over the section and the name as compared, its bits mixed so that
// the low bits a table uses depend on every byte.
uint32_t VProfileReader::HashName(uint32_t section, const Key& name) {
  uint64_t hash = 1469598103934665603ull ^ section;
  for (size_t i = 0; i < name.length; ++i) {
    hash ^= static_cast<unsigned char>(name.exact ? name.data[i] : FoldAscii(name.data[i]));
    hash *= 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  return static_cast<uint32_t>(hash);
}

VProfileReader::Key VProfileReader::CallerKey(const char* text, size_t length, std::string& storage) {
  if (IsAscii(text, length)) return Key{text, length, false};
  storage.clear();
  AppendLower(storage, text, length);
  return Key{storage.data(), storage.size(), !IsAscii(storage.data(), storage.size())};
}

VProfileReader::Key VProfileReader::KeyOf(const Name& name) const {
  return Key{(name.lowered ? m_lowered.data() : m_text.data()) + name.offset, name.length, name.exact};
}

VProfileReader::Name VProfileReader::NameOf(Table table, uint32_t index, uint32_t& section) const {
  switch (table) {
    case Table::Sections:
      section = kSectionNames;
      return m_sections[index].name;
    case Table::Keys:
      section = m_entries[index].section;
      return m_entries[index].name;
    case Table::Prefixes:
    default:
      section = m_prefixes[index].section;
      return m_prefixes[index].name;
  }
}

VProfileReader::Slot& VProfileReader::Probe(std::vector<Slot>& slots, Table table, uint32_t section,
                                            const Key& name) const {
  const uint32_t hash = HashName(section, name);
  const size_t mask = slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots[i];
    if (slot.index == 0) {
      slot.hash = hash;
      return slot;
    }
    if (slot.hash != hash) continue;
    uint32_t itemSection = 0;
    const Name item = NameOf(table, slot.index - 1, itemSection);
    if (itemSection == section && SameName(KeyOf(item), name)) return slot;
  }
}

int64_t VProfileReader::Lookup(Table table, uint32_t section, const Key& name) const {
  if (table != Table::Sections) std::call_once(m_keysIndexed, [this] { IndexKeys(); });
  const std::vector<Slot>& slots = table == Table::Sections ? m_sectionTable
                                   : table == Table::Keys   ? m_keyTable
                                                            : m_prefixTable;
  if (slots.empty()) return -1;
  const uint32_t hash = HashName(section, name);
  const size_t mask = slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots[i];
    if (slot.index == 0) return -1;
    if (slot.hash != hash) continue;
    uint32_t itemSection = 0;
    const Name item = NameOf(table, slot.index - 1, itemSection);
    if (itemSection == section && SameName(KeyOf(item), name)) return slot.index - 1;
  }
}

void VProfileReader::IndexSections() {
  // The first section of a name counts.
  m_sectionTable.assign(TableSize(m_sections.size()), Slot{});
  for (uint32_t i = 0; i < m_sections.size(); ++i) {
    Slot& slot = Probe(m_sectionTable, Table::Sections, kSectionNames, KeyOf(m_sections[i].name));
    if (slot.index == 0) slot.index = i + 1;
  }
}

void VProfileReader::IndexKeys() const {
  // The first key of a name counts.
  m_keyTable.assign(TableSize(m_entries.size()), Slot{});
  std::vector<Prefix> numbered;
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    const Key key = KeyOf(entry.name);
    Slot& slot = Probe(m_keyTable, Table::Keys, entry.section, key);
    if (slot.index != 0) continue;
    slot.index = i + 1;
    size_t prefixLength = 0;
    const int number = entry.hasValue ? NameNumber(key.data, key.length, prefixLength) : -1;
    if (number >= 0)
      numbered.push_back(Prefix{entry.section,
                                Name{entry.name.offset, static_cast<uint32_t>(prefixLength), entry.name.lowered,
                                     entry.name.exact},
                                static_cast<uint32_t>(number)});
  }
  // One record per prefix, holding its highest number.
  m_prefixTable.assign(TableSize(numbered.size()), Slot{});
  for (const Prefix& p : numbered) {
    Slot& slot = Probe(m_prefixTable, Table::Prefixes, p.section, KeyOf(p.name));
    if (slot.index == 0) {
      m_prefixes.push_back(p);
      slot.index = static_cast<uint32_t>(m_prefixes.size());
    } else {
      Prefix& known = m_prefixes[slot.index - 1];
      known.highest = std::max(known.highest, p.highest);
    }
  }
}

// ---------------------------------------------------------------------------
// Lookups

const VProfileReader::Section* VProfileReader::FindSection(const char* name) const {
  if (!name) return nullptr;
  const char* first = name;
  const char* last = name + strlen(name);
  while (first < last && IsProfileSpace(*first)) ++first;
  while (last > first && IsProfileSpace(last[-1])) --last;
  std::string storage;
  const int64_t index = Lookup(Table::Sections, kSectionNames,
                               CallerKey(first, static_cast<size_t>(last - first), storage));
  return index < 0 ? nullptr : &m_sections[static_cast<size_t>(index)];
}

const VProfileReader::Entry* VProfileReader::Find(const Section& section, const Key& key) const {
  const int64_t index = Lookup(Table::Keys, SectionId(section), key);
  if (index < 0) return nullptr;
  const Entry& entry = m_entries[static_cast<size_t>(index)];
  return entry.hasValue ? &entry : nullptr;
}

const VProfileReader::Entry* VProfileReader::Find(const char* section, const char* key) const {
  const Section* s = FindSection(section);
  if (!s || !key) return nullptr;
  std::string storage;
  return Find(*s, CallerKey(key, strlen(key), storage));
}

bool VProfileReader::IsFirstOfName(uint32_t i) const {
  const Entry& entry = m_entries[i];
  return Lookup(Table::Keys, entry.section, KeyOf(entry.name)) == static_cast<int64_t>(i);
}

int VProfileReader::ValueToInt(const char* value, size_t length, int defaultValue) {
  if (!value) return defaultValue;
  Unquote(value, length);
  return length == 0 ? defaultValue : ProfileInt(value, length);
}

CString VProfileReader::ValueToString(const char* value, size_t length) {
  if (!value) return CString();
  Unquote(value, length);
  return CString(value, static_cast<int>(length));
}

int VProfileReader::NameNumber(const char* name, size_t length, size_t& prefixLength) {
  size_t underscore = length;
  while (underscore > 0 && name[underscore - 1] >= '0' && name[underscore - 1] <= '9') --underscore;
  if (underscore == 0 || name[underscore - 1] != '_') return -1;
  const int n = DecimalNumber(name + underscore, length - underscore);
  if (n >= 0) prefixLength = underscore - 1;
  return n;
}

int VProfileReader::IntOf(const Entry* entry, int defaultValue) const {
  if (!entry) return defaultValue;
  return ValueToInt(m_text.data() + entry->value, entry->valueLength, defaultValue);
}

int VProfileReader::ReadInt(const char* section, const char* key, int defaultValue) const {
  return IntOf(Find(section, key), defaultValue);
}

CString VProfileReader::ReadString(const char* section, const char* key, const char* defaultText) const {
  const Entry* entry = Find(section, key);
  if (!entry) return CString(defaultText ? defaultText : "");
  return ValueToString(m_text.data() + entry->value, entry->valueLength);
}

CString VProfileReader::ReadStringList(const char* section, const char* name) const {
  const Section* s = FindSection(section);
  if (!s || !name) return CString();
  std::string base;
  {
    std::string storage;
    const Key given = CallerKey(name, strlen(name), storage);
    base.assign(given.data, given.length);
  }
  std::string key = base + "_count";
  std::string storage;
  int count = IntOf(Find(*s, CallerKey(key.data(), key.size(), storage)), 0);
  const int64_t prefix = Lookup(Table::Prefixes, SectionId(*s), CallerKey(base.data(), base.size(), storage));
  const int highest = prefix < 0 ? 0 : static_cast<int>(m_prefixes[static_cast<size_t>(prefix)].highest);
  key = base + "_";
  const size_t keyStem = key.size();
  return JoinListLines(count, highest, 0, [&](int i, size_t& length) -> const char* {
    key.resize(keyStem);
    key += std::to_string(i);
    const Entry* entry = Find(*s, CallerKey(key.data(), key.size(), storage));
    if (!entry) return nullptr;
    length = entry->valueLength;
    return m_text.data() + entry->value;
  });
}

CString VProfileReader::JoinListLines(int count, int highest, size_t storedBytes,
                                      const char* (*line)(void* context, int i, size_t& length),
                                      void* context) {
  const int lines = std::min({count, highest, kMaxListLines});
  CString joined;
  if (lines <= 0) return joined;
  // The room the lines take as far as the caller knows it, made at once;
  // a line beyond it grows the text. A value never grows in the parse, so
  // it is parsed straight onto the joined text instead of through a string
  // of its own per line.
  size_t room = std::min<size_t>(storedBytes + 2 * static_cast<size_t>(lines - 1), INT_MAX);
  char* out = joined.GetBufferSetLength(static_cast<int>(room));
  size_t used = 0;
  for (int i = 1; i <= lines; ++i) {
    size_t length = 0;
    const char* position = line(context, i, length);
    const size_t separator = i > 1 ? 2 : 0;
    const size_t need = used + separator + (position ? length : 0);
    if (need > room) {
      room = std::min<size_t>(std::max(need, 2 * room), INT_MAX);
      out = joined.GetBufferSetLength(static_cast<int>(room));
    }
    if (separator) {
      out[used++] = '\r';
      out[used++] = '\n';
    }
    if (!position) continue;
    // The stored form: the terminator after the value ends the parse.
    bool closed = true;
    used += ParseProfileValueInto(position, out + used, closed);
  }
  joined.ReleaseBuffer(static_cast<int>(used));
  return joined;
}

std::vector<int> VProfileReader::EntryNumbers(const char* section, const char* prefix, int limit) const {
  std::vector<int> numbers;
  const Section* s = FindSection(section);
  if (!s || !prefix) return numbers;
  std::string storage;
  const Key wanted = CallerKey(prefix, strlen(prefix), storage);
  for (uint32_t i = s->firstEntry; i < s->firstEntry + s->entryCount; ++i) {
    const Entry& entry = m_entries[i];
    if (!entry.hasValue) continue;
    const Key name = KeyOf(entry.name);
    size_t prefixLength = 0;
    const int number = NameNumber(name.data, name.length, prefixLength);
    if (number < 0 || number >= limit || !SameName(Key{name.data, prefixLength, name.exact}, wanted))
      continue;
    // Only the first key of a name counts.
    if (IsFirstOfName(i)) numbers.push_back(number);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

const char* VProfileReader::FindStored(const char* section, const char* key) const {
  const Entry* entry = Find(section, key);
  return entry ? m_text.data() + entry->value : nullptr;
}

std::vector<std::pair<CString, CString>> VProfileReader::ReadSection(const char* section) const {
  std::vector<std::pair<CString, CString>> keys;
  const Section* s = FindSection(section);
  if (!s) return keys;
  for (uint32_t i = s->firstEntry; i < s->firstEntry + s->entryCount; ++i) {
    const Entry& entry = m_entries[i];
    if (!entry.hasValue || !IsFirstOfName(i)) continue;
    keys.emplace_back(CString(m_text.data() + entry.rawName, static_cast<int>(entry.name.length)),
                      CString(m_text.data() + entry.value, static_cast<int>(entry.valueLength)));
  }
  return keys;
}

bool VProfileReader::FindSectionBody(const char* section, size_t& begin, size_t& end) const {
  const Section* s = FindSection(section);
  if (!s || m_converted || (s->name.length == 0 && s->bodyBegin == 0)) return false;
  begin = s->bodyBegin;
  end = s->bodyEnd;
  return true;
}

bool VProfileReader::ReadFileBytes(const char* path, std::string& bytes) {
  return path && ReadWholeFile(path, bytes);
}
