// VIniFile: loading, lookups, typed getters and setters, section and key
// operations, and saving through a temporary file.
#include "figra/IniFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "figra/FigraText.h"
#include "util/NumberText.h"
#include "util/ProfileReader.h"

namespace {

// Keeps an INI file as sections holding lines, and works on them in memory until Save writes them
// out. Load splits the bytes into lines through AddSection and ParseLine; value getters go through
// FindValue and typed setters through SetString, both starting at FindSection. The section list
// has two orders: by name for binary search, and by order number for writing. m_unsorted says that
// name order may not hold, so code that reorders, renames or appends must set it. Sections sit
// behind unique_ptr, so remembered pointers survive a reordering of the list.
constexpr int kShortValueBuffer = 64;  // the typed getters scan at most 63 bytes

// Folds ASCII letters only and ignores the locale; bytes above 0x7F pass unchanged.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool WriteBytes(FILE* stream, const CString& text) {
  const size_t length = static_cast<size_t>(text.GetLength());
  return length == 0 || std::fwrite(text.GetString(), 1, length, stream) == length;
}

// The directory part of a path (up to and including the last separator),
// empty when there is none.
CString DirectoryOf(const CString& path) {
  int cut = -1;
  const int length = path.GetLength();
  // Steps by whole characters because the second byte of a double-byte character can equal a
  // backslash. The path is read in the process's ANSI code page, whatever code page the file's
  // text has.
  for (int i = 0; i < length; i += Base::Mb::CharLength(path.GetString(), length, i, CP_ACP)) {
    const char c = path[i];
    // A colon counts only as the second character, after a drive letter: "C:a.ini" gives "C:",
    // while "C:\x\a.ini" gives "C:\x\".
    if (c == '\\' || c == '/' || (c == ':' && i == 1)) cut = i;
  }
  return cut >= 0 ? path.Left(cut + 1) : CString();
}

}  // namespace

VIniFile::VIniFile(UINT codePage) : m_codePage(codePage) {
  // The table is filled once so that CharLen needs no system call per byte. Entries below 0x80
  // stay false, so an ASCII byte is never taken for a lead byte.
  for (int c = 0x80; c < 0x100; ++c) {
    m_leadBytes[static_cast<size_t>(c)] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(c)) != FALSE;
  }
  m_sections.reserve(256);
}

VIniFile::VIniFile(const char* path, UINT codePage) : VIniFile(codePage) { Load(path); }

VIniFile::~VIniFile() = default;

// ---------------------------------------------------------------------------
// Names

bool VIniFile::SameName(const char* a, int aLength, const char* b, int bLength) const {
  if (aLength != bLength) return false;  // folding keeps the length
  for (int i = 0; i < aLength;) {
    if (CharLen(a, aLength, i) == 2) {
      // Both bytes are compared as they are: a second byte can lie between "A" and "Z", and
      // folding it would make two different characters equal.
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
    } else {
      if (Fold(a[i]) != Fold(b[i])) return false;
      ++i;
    }
  }
  return true;
}

// Gives the order that the sorts and binary searches share, so it must return 0 exactly when
// SameName is true. Bytes compare as unsigned after folding, and a name that begins another sorts
// first: "Axis" comes before "axis2".
int VIniFile::CompareNames(const char* a, int aLength, const char* b, int bLength) const {
  int i = 0;
  int j = 0;
  while (i < aLength && j < bLength) {
    const int ai = CharLen(a, aLength, i);
    const int bj = CharLen(b, bLength, j);
    const unsigned char ca = static_cast<unsigned char>(ai == 1 ? Fold(a[i]) : a[i]);
    const unsigned char cb = static_cast<unsigned char>(bj == 1 ? Fold(b[j]) : b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ai == 2 && bj == 2) {
      const unsigned char ta = static_cast<unsigned char>(a[i + 1]);
      const unsigned char tb = static_cast<unsigned char>(b[j + 1]);
      if (ta != tb) return ta < tb ? -1 : 1;
    } else if (ai != bj) {
      // The first bytes match, but one of them is a lead byte cut off at the end of its name; that
      // name sorts first.
      return ai < bj ? -1 : 1;
    }
    i += ai;
    j += bj;
  }
  if (i < aLength) return 1;
  if (j < bLength) return -1;
  return 0;
}

// ---------------------------------------------------------------------------
// Parsing

std::unique_ptr<VIniSection> VIniFile::MakeSection(const char* text, bool parse,
                                                   int32_t order) const {
  auto section = std::make_unique<VIniSection>();
  section->order = order;
  section->lines.reserve(16);
  const CString line(text ? text : "");
  // A plain name is taken whole, even with a "]" in it, and is marked to be written in brackets.
  if (!parse) {
    section->name = line;
    section->bracketed = true;
    return section;
  }
  const int length = line.GetLength();
  int close = -1;
  if (length > 0 && line[0] == '[') {
    for (int i = 1; i < length; i += CharLen(line.GetString(), length, i)) {
      // The length test is needed because the second byte of a double-byte character can have the
      // value of "]".
      if (CharLen(line.GetString(), length, i) == 1 && line[i] == ']') {
        close = i;
        break;
      }
    }
  }
  if (close < 0) {
    section->tail = line;  // no "]": written back as it stood
  } else {
    // For "[Axis] ;x" the bracket closes at 5, so the name is the 4 characters "Axis" and the tail
    // is " ;x".
    section->name = line.Mid(1, close - 1);
    section->tail = line.Mid(close + 1);
    section->bracketed = true;
  }
  return section;
}

void VIniFile::ParseLine(const char* line, int length, VIniEntry& entry) const {
  int equals = -1;
  for (int i = 0; i < length; i += CharLen(line, length, i)) {
    if (CharLen(line, length, i) == 2) continue;
    const char c = line[i];
    // One of these before the "=" makes the line keyless, so "; a=1" is kept whole as text. After
    // the "=" they are part of the value.
    if (c == '\t' || c == '\r' || c == '\n' || c == ';') break;
    if (c == '=') {
      equals = i;
      break;
    }
  }
  if (equals < 0) {
    entry.value = CString(line, length);
    return;
  }
  int start = 0;
  int end = equals;
  while (start < end && line[start] == ' ') ++start;
  while (end > start && line[end - 1] == ' ') --end;
  // From " Width = 10" the key is "Width", keyText is " Width " and the value is " 10". Lookups
  // use the trimmed key, and blanks after the "=" stay in the value.
  entry.key = CString(line + start, end - start);
  entry.keyText = CString(line, equals);
  entry.keyed = true;
  entry.value = CString(line + equals + 1, length - equals - 1);
}

void VIniFile::Load(const char* path) {
  // The name is kept even when reading fails, so a later Save without a path still knows its
  // target.
  m_fileName = path ? path : "";
  Clear();
  if (m_fileName.IsEmpty()) return;
  FILETIME time{};
  std::string bytes;
  if (!GetFileWriteTime(m_fileName, time) || !VProfileReader::ReadFileBytes(m_fileName, bytes)) {
    // Separates a file that exists but could not be read from one that is missing; only the first
    // sets the flag.
    m_unreadable = ::GetFileAttributesA(m_fileName) != INVALID_FILE_ATTRIBUTES;
    return;
  }
  // This section takes the lines before the first header. MakeSection marks plain names as
  // bracketed, so the flag is cleared here; otherwise "[]" would be written at the top of the
  // file.
  AddSection("", false, 0)->bracketed = false;
  VIniSection* current = m_sections.back().get();
  int32_t order = 0;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const bool lastLine = end == std::string::npos;
    if (lastLine) end = bytes.size();
    // What reading in text mode does: CR LF becomes LF.
    size_t lineEnd = end;
    // Only a CR directly before the LF is dropped; one at the end of a last line without LF stays
    // in the text.
    if (!lastLine && lineEnd > start && bytes[lineEnd - 1] == '\r') --lineEnd;
    const char* line = bytes.data() + start;
    const int length = static_cast<int>(lineEnd - start);
    if (length > 0 && line[0] == '[') {
      current = AddSection(std::string(line, static_cast<size_t>(length)).c_str(), true, ++order);
      // A header line with a null byte would be cut by the C string above.
      if (std::memchr(line, '\0', static_cast<size_t>(length))) {
        current->name.Empty();
        current->tail = CString(line, length);
        current->bracketed = false;
      }
    } else {
      current->lines.emplace_back();
      ParseLine(line, length, current->lines.back());
    }
    // After a final LF start equals the size and the loop ends, so no extra blank line is made.
    start = end + 1;
  }
  m_modified = false;
}

// ---------------------------------------------------------------------------
// Writing

bool VIniFile::WriteAll(FILE* stream) {
  if (!stream) return false;
  bool ok = true;
  for (const auto& section : m_sections) {
    if (section->bracketed) {
      // Once ok is false the && skips the remaining writes, so output stops at the first error.
      ok = ok && WriteBytes(stream, "[" + section->name + "]" + section->tail + "\r\n");
    } else if (!section->tail.IsEmpty()) {
      ok = ok && WriteBytes(stream, section->tail + "\r\n");
    }
    for (const VIniEntry& line : section->lines) {
      if (!line.keyed) {
        ok = ok && WriteBytes(stream, line.value + "\r\n");
      } else {
        // keyText brings back the blanks around the key; a line added by SetString has none and is
        // written with its plain key.
        const CString& key = line.keyText.IsEmpty() ? line.key : line.keyText;
        ok = ok && WriteBytes(stream, key + "=" + line.value + "\r\n");
      }
    }
  }
  return ok && !std::ferror(stream);
}

void VIniFile::SortByOrder() {
  std::stable_sort(m_sections.begin(), m_sections.end(),
                   [this](const std::unique_ptr<VIniSection>& a, const std::unique_ptr<VIniSection>& b) {
                     // Sections made by the setters share the highest order number, so they follow
                     // those read from the file and are arranged by name among themselves.
                     if (a->order != b->order) return a->order < b->order;
                     return CompareNames(a->name, a->name.GetLength(), b->name,
                                         b->name.GetLength()) < 0;
                   });
  // The list is now in writing order, so the next search has to sort it by name again.
  m_unsorted = true;
}

bool VIniFile::Save(const char* path) {
  if (path && *path) m_fileName = path;
  if (m_fileName.IsEmpty()) return false;
  // A file that could not be opened for writing is not replaced either.
  const DWORD attributes = ::GetFileAttributesA(m_fileName);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    return false;
  }
  // Written beside the file and then moved over it: a failure on the way
  // (disk full, file locked) leaves the old file as it was.
  CString directory = DirectoryOf(m_fileName);
  // GetTempFileNameA takes a directory of at most MAX_PATH - 14 characters. It also creates the
  // file at once, which is why the later failure paths delete it.
  char temporary[MAX_PATH + 16] = {};
  if (directory.GetLength() >= MAX_PATH - 14 ||
      ::GetTempFileNameA(directory.IsEmpty() ? "." : directory.GetString(), "fgr", 0, temporary) == 0) {
    return false;
  }
  // Binary mode, because WriteAll already ends its lines with CR LF and text mode would turn each
  // into CR CR LF.
  FILE* stream = std::fopen(temporary, "wb");
  if (!stream) {
    ::DeleteFileA(temporary);
    return false;
  }
  SortByOrder();
  bool ok = WriteAll(stream);
  // The call stands to the left of "&& ok" so that flushing and closing happen even after a failed
  // write. Buffered data may fail to reach the disk only at this point.
  ok = std::fflush(stream) == 0 && ok;
  ok = std::fclose(stream) == 0 && ok;
  if (!ok || !::MoveFileExA(temporary, m_fileName, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileA(temporary);
    return false;
  }
  // Cleared only after the move succeeded; after a failed save the changes still count as unsaved.
  m_modified = false;
  return true;
}

void VIniFile::Clear() {
  m_sections.clear();
  m_modified = false;
  m_unsorted = false;
  m_unreadable = false;
  m_pLastFound = nullptr;
  m_pPreviousFound = nullptr;
}

bool VIniFile::IsModified() const { return m_modified; }

CString VIniFile::GetFileName() const { return m_fileName; }

// ---------------------------------------------------------------------------
// Lookups

void VIniFile::SortSectionIndex() {
  if (!m_unsorted) return;
  // The sort is stable, so sections of equal name keep their relative order. After Load or Save
  // that is file order, and the search then finds the first of them.
  std::stable_sort(m_sections.begin(), m_sections.end(),
                   [this](const std::unique_ptr<VIniSection>& a, const std::unique_ptr<VIniSection>& b) {
                     return CompareNames(a->name, a->name.GetLength(), b->name,
                                         b->name.GetLength()) < 0;
                   });
  m_unsorted = false;
}

VIniSection* VIniFile::FindSection(const char* name, int32_t* position) {
  const char* wanted = name ? name : "";
  const int length = static_cast<int>(std::strlen(wanted));
  // The last two sections found are tried before any search, which makes switching back and forth
  // between two sections cheap. On a hit position is left untouched.
  if (m_pLastFound && SameName(m_pLastFound->name, m_pLastFound->name.GetLength(), wanted, length)) {
    return m_pLastFound;
  }
  if (m_pPreviousFound &&
      SameName(m_pPreviousFound->name, m_pPreviousFound->name.GetLength(), wanted, length)) {
    std::swap(m_pLastFound, m_pPreviousFound);
    return m_pLastFound;
  }
  // The binary search below is valid only on a list sorted by name, and the position it yields
  // refers to that sorted list.
  SortSectionIndex();
  const auto it = std::lower_bound(
      m_sections.begin(), m_sections.end(), wanted,
      [this, length](const std::unique_ptr<VIniSection>& s, const char* n) {
        return CompareNames(s->name, s->name.GetLength(), n, length) < 0;
      });
  if (it != m_sections.end() && SameName((*it)->name, (*it)->name.GetLength(), wanted, length)) {
    m_pPreviousFound = m_pLastFound;
    m_pLastFound = it->get();
    return m_pLastFound;
  }
  // This is where the name would be inserted: in a list holding just "a" and "c", looking for "b"
  // gives 1. It holds only until the list changes.
  if (position) *position = static_cast<int32_t>(it - m_sections.begin());
  return nullptr;
}

int VIniFile::FindKey(VIniSection& section, const char* key, bool fromStart) const {
  const int count = static_cast<int>(section.lines.size());
  if (count == 0) return -1;
  const char* wanted = key ? key : "";
  const int length = static_cast<int>(std::strlen(wanted));
  // With 5 lines and a remembered position of 3 the lines are tried as 3, 4, 0, 1, 2. Keys read in
  // line order are thus found at the first try; with duplicate keys, the hit depends on where the
  // search starts.
  int start = fromStart ? 0 : section.keyPosition;
  if (start < 0 || start >= count) start = 0;
  for (int n = 0; n < count; ++n) {
    const int i = (start + n) % count;
    const CString& candidate = section.lines[static_cast<size_t>(i)].key;
    if (SameName(candidate, candidate.GetLength(), wanted, length)) {
      // This may equal the line count after a hit on the last line; the range check above then
      // starts the next search at 0.
      section.keyPosition = i + 1;
      return i;
    }
  }
  return -1;
}

// The result points into the section's own line, so it must be used or copied before lines are
// added or removed.
const CString* VIniFile::FindValue(const char* section, const char* key) {
  VIniSection* found = FindSection(section);
  if (!found) return nullptr;
  const int i = FindKey(*found, key, false);
  return i < 0 ? nullptr : &found->lines[static_cast<size_t>(i)].value;
}

bool VIniFile::HasSection(const char* name) { return FindSection(name) != nullptr; }

bool VIniFile::HasKey(const char* section, const char* key) { return FindValue(section, key) != nullptr; }

bool VIniFile::GetFileWriteTime(const char* path, FILETIME& time) {
  if (!path || !*path) return false;
  // Sharing for reading only makes the open fail while another program has the file open for
  // writing. Load relies on that to refuse such a file.
  HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = ::GetFileTime(file, nullptr, nullptr, &time) != FALSE;
  ::CloseHandle(file);
  return ok;
}

// ---------------------------------------------------------------------------
// Getters

CString VIniFile::GetString(const char* section, const char* key, const char* defaultValue) {
  const CString* value = FindValue(section, key);
  return value ? *value : CString(defaultValue ? defaultValue : "");
}

int VIniFile::CopyWhole(const char* text, int length, char* buffer, int size) const {
  int used = 0;
  while (used < length) {
    const int step = CharLen(text, length, used);
    // One byte is reserved for the terminator. With size 4 and characters of 1, 1 and 2 bytes, the
    // third would need 4 of the 3 usable bytes, so 2 bytes are copied. The size must be at least
    // 1.
    if (used + step > size - 1) break;
    used += step;
  }
  std::memcpy(buffer, text, static_cast<size_t>(used));
  buffer[used] = '\0';
  return used;
}

int VIniFile::GetString(const char* section, const char* key, const char* defaultValue,
                        char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  const CString text = GetString(section, key, defaultValue);
  return CopyWhole(text, text.GetLength(), buffer, size);
}

bool VIniFile::GetShortValue(const char* section, const char* key, CString& value) {
  const CString* stored = FindValue(section, key);
  if (!stored) return false;
  char buffer[kShortValueBuffer];
  CopyWhole(*stored, stored->GetLength(), buffer, sizeof buffer);
  // Assigned as a C string, so a null byte inside the value ends the short value there.
  value = buffer;
  return true;
}

uint32_t VIniFile::GetNumber(const char* section, const char* key, uint32_t defaultValue) {
  CString value;
  if (!GetShortValue(section, key, value) || value.IsEmpty()) return defaultValue;
  const char* p = value.GetString();
  while (IsBlankOrTab(*p)) ++p;
  bool hex = false;
  const char* digits = p;
  const auto isDigit = [&hex](char c) {
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
  };
  // For "0x1F" the first pass takes "0", the "x" switches to hexadecimal and moves digits to the
  // "1", and the second pass ends after "F", giving 31. "12abc" stops at the "a" and gives 12.
  for (;;) {
    while (isDigit(*p)) ++p;
    if (*p != 'x' && *p != 'X') break;
    hex = true;  // a new number starts after the "x"
    digits = ++p;
  }
  if (p == digits) return defaultValue;  // a sign, a letter or nothing after "x"
  uint64_t result = 0;
  for (const char* d = digits; d < p; ++d) {
    const int digit = *d <= '9' ? *d - '0' : Fold(*d) - 'a' + 10;
    result = result * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Once past 32 bits the result is held at 2^32, so further digits cannot overflow 64 bits and
    // the getter returns UINT32_MAX.
    if (result > UINT32_MAX) result = UINT64_C(0x100000000);
  }
  return result > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(result);
}

// The scan function is a template argument, so the three integer getters share one rule: a missing
// value or a failed scan gives the default.
template <typename Int, bool (*Scan)(const char*, Int&)>
Int VIniFile::GetScanned(const char* section, const char* key, Int defaultValue) {
  CString value;
  Int result = 0;
  if (!GetShortValue(section, key, value) || !Scan(value, result)) return defaultValue;
  return result;
}

uint32_t VIniFile::GetULong(const char* section, const char* key, uint32_t defaultValue) {
  return GetScanned<uint32_t, Figra::ScanUInt32>(section, key, defaultValue);
}

int32_t VIniFile::GetInt(const char* section, const char* key, int32_t defaultValue) {
  return GetScanned<int32_t, Figra::ScanInt32>(section, key, defaultValue);
}

int64_t VIniFile::GetInt64(const char* section, const char* key, int64_t defaultValue) {
  return GetScanned<int64_t, Figra::ScanInt64>(section, key, defaultValue);
}

double VIniFile::GetDouble(const char* section, const char* key, double defaultValue) {
  const CString* value = FindValue(section, key);
  // The whole value is scanned here, without the 63-byte limit of the integer getters.
  if (!value || value->IsEmpty()) return defaultValue;
  double result = 0.0;
  return Base::ScanDouble(*value, result) ? result : defaultValue;
}

int VIniFile::GetSectionNames(CStringArray& names) {
  // The names come in the list's present order: file order after Load, name order once a search
  // has sorted it. The nameless leading section is included, and names already in the array stay.
  for (const auto& section : m_sections) names.Add(section->name);
  return static_cast<int>(m_sections.size());
}

int VIniFile::GetKeyNames(const char* section, CStringArray* keys) {
  if (!keys) return -2;
  keys->RemoveAll();
  VIniSection* found = FindSection(section);
  if (!found) return -1;
  for (const VIniEntry& line : found->lines) {
    // Lines without a key and lines such as "=x" are passed over; a key that occurs twice is
    // listed twice.
    if (!line.key.IsEmpty()) keys->Add(line.key);
  }
  return static_cast<int>(keys->GetSize());
}

// ---------------------------------------------------------------------------
// Setters

bool VIniFile::SetString(const char* section, const char* key, const char* value) {
  return SetString(section, key, value, -1);
}

bool VIniFile::SetString(const char* section, const char* key, const char* value, int length) {
  const char* text = value ? value : "";
  // strnlen stops at a terminator, so a length beyond the end of the text reads no further than
  // the text.
  const CString newValue = length < 0 ? CString(text)
                                      : CString(text, static_cast<int>(strnlen(text, static_cast<size_t>(length))));
  int32_t position = -1;
  VIniSection* found = FindSection(section, &position);
  if (!found) {
    // FindSection has just sorted the list and set position, so inserting there keeps the name
    // order. The order number sends the section to the end of the file on saving.
    found = InsertSection(section, false, position, VIniSection::kCreatedOrder);
    // The key added below goes in front of this blank line, which then separates the section from
    // whatever follows it in the file.
    found->lines.emplace_back();
    m_modified = true;
  }
  const int i = FindKey(*found, key, false);
  if (i < 0) {
    // After the last line with a key or text: before the trailing blank lines.
    size_t at = found->lines.size();
    while (at > 0 && found->lines[at - 1].key.IsEmpty() && found->lines[at - 1].value.IsEmpty()) --at;
    VIniEntry entry;
    entry.key = key ? key : "";
    entry.value = newValue;
    entry.keyed = true;
    found->lines.insert(found->lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    m_modified = true;
    return true;
  }
  CString& stored = found->lines[static_cast<size_t>(i)].value;
  // Compared byte for byte, so a change of letter case alone is stored, unlike in ChangeValue. An
  // equal value leaves the modified flag as it was.
  if (stored.Str() != newValue.Str()) {
    stored = newValue;
    m_modified = true;
  }
  return true;
}

bool VIniFile::SetInt(const char* section, const char* key, int32_t value) {
  char text[kShortValueBuffer];
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  return SetString(section, key, text, -1);
}

bool VIniFile::SetInt64(const char* section, const char* key, int64_t value) {
  char text[kShortValueBuffer];
  std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return SetString(section, key, text, -1);
}

bool VIniFile::SetUInt(const char* section, const char* key, uint32_t value) {
  char text[kShortValueBuffer];
  std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(value));
  return SetString(section, key, text, -1);
}

bool VIniFile::SetDouble(const char* section, const char* key, double value) {
  // Eleven significant digits are kept, so one third is stored as 0.33333333333.
  return SetString(section, key, Figra::FormatNumber("%.11g", value), -1);
}

bool VIniFile::SetULong(const char* section, const char* key, uint32_t value) {
  return SetUInt(section, key, value);
}

// ---------------------------------------------------------------------------
// Section and key operations

bool VIniFile::RenameSection(const char* oldName, const char* newName) {
  VIniSection* found = FindSection(oldName);
  if (!found) return false;
  const CString name(newName ? newName : "");
  if (SameName(found->name, found->name.GetLength(), name, name.GetLength())) return true;
  // The order number is untouched, so the section keeps its place in the file. Only the name order
  // may be broken, hence the unsorted mark below.
  found->name = name;
  m_modified = true;
  m_unsorted = true;
  return true;
}

bool VIniFile::ChangeValue(const char* section, const char* key, const char* value) {
  VIniSection* found = FindSection(section);
  if (!found) return false;
  // Searches from the first line, so with duplicate keys the first one is changed, wherever
  // earlier lookups ended.
  const int i = FindKey(*found, key, true);
  if (i < 0) return false;
  CString& stored = found->lines[static_cast<size_t>(i)].value;
  const CString newValue(value ? value : "");
  if (!SameName(stored, stored.GetLength(), newValue, newValue.GetLength())) {
    stored = newValue;
    m_modified = true;
  }
  return true;
}

void VIniFile::ForgetSection(VIniSection* section) {
  if (m_pLastFound == section) {
    // The older remembered section moves up, so that one lookup shortcut remains.
    m_pLastFound = m_pPreviousFound;
    m_pPreviousFound = nullptr;
  } else if (m_pPreviousFound == section) {
    m_pPreviousFound = nullptr;
  }
}

bool VIniFile::DeleteSection(const char* name) {
  VIniSection* found = FindSection(name);
  if (!found) return false;
  // This must come before the erase, which frees the section and would leave the remembered
  // pointers dangling.
  ForgetSection(found);
  // Searched by address because FindSection returns no index on a hit, and a name could match
  // several sections.
  m_sections.erase(std::find_if(m_sections.begin(), m_sections.end(),
                                [found](const std::unique_ptr<VIniSection>& s) { return s.get() == found; }));
  m_modified = true;
  return true;
}

bool VIniFile::DeleteKey(const char* section, const char* key) {
  VIniSection* found = FindSection(section);
  if (!found) return false;
  found->keyPosition = 0;
  const int i = FindKey(*found, key, true);
  if (i < 0) return false;
  found->lines.erase(found->lines.begin() + i);
  // FindKey left the position behind the removed line, and the lines after it have moved up by
  // one, so lookups start over.
  found->keyPosition = 0;
  m_modified = true;
  return true;
}

VIniSection* VIniFile::InsertSection(const char* name, bool parse, int32_t position, int32_t order) {
  std::unique_ptr<VIniSection> section = MakeSection(name, parse, order);
  VIniSection* raw = section.get();
  size_t at = m_sections.size();
  // A given position is taken as it is, limited to the end of the list. The unsorted flag is not
  // touched, so the caller must pass a place that fits the name order, as SetString does.
  if (position >= 0) {
    at = std::min(static_cast<size_t>(position), m_sections.size());
  } else if (!m_unsorted) {
    // In a sorted list the new section goes before the first one whose name is not smaller, which
    // keeps the order intact.
    at = static_cast<size_t>(
        std::lower_bound(m_sections.begin(), m_sections.end(), raw,
                         [this](const std::unique_ptr<VIniSection>& s, const VIniSection* n) {
                           return CompareNames(s->name, s->name.GetLength(), n->name,
                                               n->name.GetLength()) < 0;
                         }) -
        m_sections.begin());
  }
  m_sections.insert(m_sections.begin() + static_cast<std::ptrdiff_t>(at), std::move(section));
  return raw;
}

VIniSection* VIniFile::AddSection(const char* name, bool parse, int32_t order) {
  m_sections.push_back(MakeSection(name, parse, order));
  // Appending ignores the name order. Load adds its sections this way, so a file with many headers
  // is sorted once, at the first search, instead of at each insertion.
  m_unsorted = true;
  return m_sections.back().get();
}
