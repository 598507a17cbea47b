// VProfileReader: one INI file read once and parsed into its sections, for
// operations that read many keys of one file (the location lists, the
// calibration file). Each lookup is then a search in memory; the system's
// profile functions would go over the file again for every key, which makes
// reading a list of n entries cost n times the file.
#pragma once

#include <windows.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/CString.h"

// Lookups answer what the system's profile functions answer for the same
// file: section and key names compare without regard to case, the first
// section and the first key of a name count, names and values are trimmed
// of white space, a line without "=" is a key without a value (read as
// missing), a section header without "]" is skipped. Files with a UTF-16 or
// UTF-8 byte-order mark are converted to the ANSI code page as the profile
// functions do.
// The parse keeps offsets into the one copy of the file; the index by key
// is made at the first lookup by key. Lookups on a const reader may run in
// parallel. A caller that reads one section whole walks it (WalkSection)
// without a reader.
class VProfileReader {
 public:
  // Reads the file (made absolute against the current directory, as the
  // Ini* functions do). A missing or unreadable file is an empty profile.
  explicit VProfileReader(const char* file);
  VProfileReader(const VProfileReader&) = delete;
  VProfileReader& operator=(const VProfileReader&) = delete;

  // False when the file could not be read.
  bool IsLoaded() const noexcept { return m_loaded; }

  bool HasKey(const char* section, const char* key) const { return Find(section, key) != nullptr; }

  // As IniReadInt: the default when the key is missing or its value empty;
  // otherwise the number at the value's start (sign, then "0x", "0o" or "0b"
  // for hexadecimal, octal or binary, else decimal; 0 when there is none),
  // wrapping like the system's 32-bit read.
  int ReadInt(const char* section, const char* key, int defaultValue) const;

  // As IniReadString with an unlimited buffer: the value without one pair of
  // enclosing double or single quotes; the default (null: empty) when the
  // key is missing.
  CString ReadString(const char* section, const char* key, const char* defaultText) const;

  // As IniReadStringList: the lines name_1 ... name_n joined with CR LF,
  // n = name_Count, each parsed from its stored form (ParseProfileValue).
  // n is bounded by the highest line number the section holds, so a damaged
  // count costs no more than the lines present.
  CString ReadStringList(const char* section, const char* name) const;

  // A string list's text by ReadStringList's rule: lines 1 to n joined with
  // CR LF, n being count but at most highest (the highest line number that
  // holds a value) and kMaxListLines. line(i, length), asked for i = 1 to n
  // in order, gives line i's stored value (terminated) and its length, or
  // null for a line the list lacks, which stays empty; each value is parsed
  // from its stored form. storedBytes, the sum of the values' lengths where
  // the caller knows it (else 0), makes the text's room at once.
  template <class Line>
  static CString JoinListLines(int count, int highest, size_t storedBytes, Line&& line) {
    using F = std::remove_reference_t<Line>;
    return JoinListLines(
        count, highest, storedBytes,
        [](void* f, int i, size_t& length) -> const char* { return (*static_cast<F*>(f))(i, length); },
        const_cast<void*>(static_cast<const void*>(&line)));
  }
  static CString JoinListLines(int count, int highest, size_t storedBytes,
                               const char* (*line)(void* context, int i, size_t& length), void* context);

  // The value of the key as the file stores it (trimmed, quotes kept); null
  // when the key is missing or has no value. Valid as long as the reader.
  const char* FindStored(const char* section, const char* key) const;

  // The keys of the section with a value, each name once (its first key),
  // as written and in file order, with their stored values.
  std::vector<std::pair<CString, CString>> ReadSection(const char* section) const;

  // Where the body of the section (the lines after its header up to the
  // next header) lies in the file's bytes; false when the file holds no
  // such section or was converted from another encoding.
  bool FindSectionBody(const char* section, size_t& begin, size_t& end) const;
  // True when the file had a byte-order mark and was converted.
  bool WasConverted() const noexcept { return m_converted; }

  // Reads the whole file; false when it cannot be opened or read.
  static bool ReadFileBytes(const char* path, std::string& bytes);

  // The numbers n, ascending, below limit, for which the section holds a key
  // "<prefix>_<n>" (n in decimal as "%d" writes it, from 0): the entries a
  // numbered list really has, whatever count the file claims.
  std::vector<int> EntryNumbers(const char* section, const char* prefix, int limit) const;

  // A line of a section that names a key, as the file holds it.
  struct KeyLine {
    const char* name;  // as written, trimmed; not terminated
    size_t nameLength;
    // As stored, trimmed, terminated; null for a line without "=".
    const char* value;
    size_t valueLength;
  };
  // The file's text as the reader parses it (made absolute as the
  // constructor does, converted from a byte-order mark's encoding); false
  // when the file cannot be read.
  static bool ReadProfileText(const char* file, std::string& text);
  // Hands every key line of the first section of the name in text (from
  // ReadProfileText) to visit, in file order, repeated names and lines
  // without "=" included, and builds no tables: for a caller that reads
  // one section whole in one pass. Lines are parsed and names compare as
  // the lookups do; of lines that repeat a name the first counts, also one
  // without "=". Values are ended in place in text, and the lines point
  // into it.
  template <class Visit>
  static void WalkSection(std::string& text, const char* section, Visit&& visit) {
    using F = std::remove_reference_t<Visit>;
    WalkSection(
        text, section, [](void* f, const KeyLine& line) { (*static_cast<F*>(f))(line); },
        const_cast<void*>(static_cast<const void*>(&visit)));
  }
  static void WalkSection(std::string& text, const char* section,
                          void (*visit)(void* context, const KeyLine& line), void* context);

  // What ReadInt makes of a stored value (null: missing).
  static int ValueToInt(const char* value, size_t length, int defaultValue);
  // What ReadString makes of a stored value: one pair of quotes removed.
  static CString ValueToString(const char* value, size_t length);
  // n when text is all of a number as "%d" writes one from 0; -1 otherwise.
  // Inline: a list's walk asks it for nearly every key.
  static int DecimalNumber(const char* text, size_t length) {
    if (length == 0 || length > 10 || (text[0] == '0' && length > 1)) return -1;
    long long n = 0;
    for (size_t i = 0; i < length; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      n = n * 10 + (text[i] - '0');
    }
    return n > INT_MAX ? -1 : static_cast<int>(n);
  }
  // The most lines a list's outside count may claim, as IniReadStringList
  // caps it.
  static constexpr int kMaxListLines = 100000;

 private:
  // n when the name is "<prefix>_<n>", n as "%d" writes a number from 0; -1
  // otherwise. prefixLength receives the length before the "_".
  static int NameNumber(const char* name, size_t length, size_t& prefixLength);
  // A name in the form the tables compare: bytes of m_text when the name is
  // ASCII (compared with ASCII letters folded), else its lower-case copy in
  // m_lowered.
  struct Name {
    uint32_t offset = 0;
    uint32_t length = 0;
    bool lowered = false;  // the bytes are in m_lowered
    bool exact = false;    // compared as they are (see Key)
  };
  struct Entry {
    uint32_t section;
    Name name;
    uint32_t rawName;      // as written, trimmed, in m_text; name.length long
    uint32_t value;        // as stored, trimmed, in m_text (a terminator follows)
    uint32_t valueLength;
    bool hasValue;  // false for a line without "="
  };
  struct Section {
    Name name;
    uint32_t firstEntry;
    uint32_t entryCount;
    uint32_t bodyBegin;  // byte offsets in m_text
    uint32_t bodyEnd;
  };
  // The highest number n of the keys "<prefix>_<n>" of a section.
  struct Prefix {
    uint32_t section;
    Name name;
    uint32_t highest;
  };
  // Open-addressing tables: a slot holds the name's hash and one more than
  // the index of its section, entry or prefix (0: free).
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = 0;
  };
  enum class Table { Sections, Keys, Prefixes };
  // A name as the tables compare it: exact bytes are a lower-case form
  // outside ASCII; any other name is ASCII, compared with letters folded.
  struct Key {
    const char* data;
    size_t length;
    bool exact;
  };

  void Parse();
  // The compared form of bytes of m_text.
  Name CompareForm(size_t offset, size_t length);
  Key KeyOf(const Name& name) const;
  // A caller's name as the tables compare it; storage holds the lower-case
  // copy of a name outside ASCII.
  static Key CallerKey(const char* text, size_t length, std::string& storage);
  static bool SameName(const Key& a, const Key& b);
  static uint32_t HashName(uint32_t section, const Key& name);
  void IndexSections();
  // The index by key and by numbered prefix, made once.
  void IndexKeys() const;
  // The name and section of item index of a table.
  Name NameOf(Table table, uint32_t index, uint32_t& section) const;
  // The slot of the name (compared form) in the table: the one holding it,
  // else the free one where it belongs.
  Slot& Probe(std::vector<Slot>& slots, Table table, uint32_t section, const Key& name) const;
  // The index of the name's item; -1 when the table has none.
  int64_t Lookup(Table table, uint32_t section, const Key& name) const;
  const Section* FindSection(const char* name) const;
  uint32_t SectionId(const Section& section) const {
    return static_cast<uint32_t>(&section - m_sections.data());
  }
  // The entry of a key with a value; null when it is missing or has none.
  const Entry* Find(const char* section, const char* key) const;
  const Entry* Find(const Section& section, const Key& key) const;
  // Whether entry i is the first of its name in its section.
  bool IsFirstOfName(uint32_t i) const;
  int IntOf(const Entry* entry, int defaultValue) const;

  std::string m_text;     // the file in the ANSI code page
  std::string m_lowered;  // lower-case copies of the names outside ASCII
  std::vector<Section> m_sections;
  std::vector<Entry> m_entries;
  std::vector<Slot> m_sectionTable;
  // Made at the first lookup by key.
  mutable std::vector<Prefix> m_prefixes;
  mutable std::vector<Slot> m_keyTable;
  mutable std::vector<Slot> m_prefixTable;
  mutable std::once_flag m_keysIndexed;
  bool m_loaded = false;
  bool m_converted = false;
};
