// VProfileReader: one INI file read once and parsed into its sections, for
// operations that read many keys of one file (the location lists, the
// calibration file). Each lookup is then a search in memory; the system's
// profile functions would go over the file again for every key, which makes
// reading a list of n entries cost n times the file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/CString.h"

// Lookups answer what the system's profile functions answer for the same
// file: section and key names compare without regard to case, the first
// section and the first key of a name count, names and values are trimmed
// of white space, a line without "=" is a key without a value (read as
// missing), a section header without "]" is skipped. Files with a UTF-16 or UTF-8 byte-order mark are
// converted to the ANSI code page as the profile functions do.
// Not thread-safe for writing; lookups on a const reader may run in parallel.
class VProfileReader {
 public:
  // Reads the file (made absolute against the current directory, as the
  // Ini* functions do). A missing or unreadable file is an empty profile.
  explicit VProfileReader(const char* file);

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

 private:
  // Bytes [offset, offset + length) of m_text or m_names.
  struct Span {
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  struct Entry {
    uint32_t section;
    Span name;      // lower case, in m_names
    Span rawName;   // as written, in m_text
    Span value;     // as stored, trimmed, in m_text (a terminator follows)
    bool hasValue;  // false for a line without "="
  };
  struct Section {
    Span name;  // lower case, in m_names
    uint32_t firstEntry;
    uint32_t entryCount;
    uint32_t bodyBegin;  // byte offsets in m_text
    uint32_t bodyEnd;
  };
  // The highest number n of the keys "<prefix>_<n>" of a section.
  struct Prefix {
    uint32_t section;
    Span name;  // in m_names
    uint32_t highest;
  };
  // Open-addressing tables: a slot holds the low bits of the name's hash and
  // one more than the index of its section, entry or prefix (0: free).
  struct Slot {
    uint32_t hash = 0;
    uint32_t index = 0;
  };
  enum class Table { Sections, Keys, Prefixes };

  void Parse();
  void BuildTables();
  // The name and section of item index of a table.
  Span NameOf(Table table, uint32_t index, uint32_t& section) const;
  // The slot of the name in the table: the one holding it, else the free
  // one where it belongs.
  Slot& Probe(Table table, uint32_t section, const char* name, size_t length);
  // The index of the name's item; -1 when the table has none.
  int64_t Lookup(Table table, uint32_t section, const std::string& name) const;
  const Section* FindSection(const char* name) const;
  // The entry of a key with a value; null when it is missing or has none.
  const Entry* Find(const char* section, const char* key) const;
  const Entry* Find(const Section& section, const std::string& lowerKey) const;
  int IntOf(const Entry* entry, int defaultValue) const;

  std::string m_text;   // the file in the ANSI code page
  std::string m_names;  // every section and key name, lower case
  std::vector<Section> m_sections;
  std::vector<Entry> m_entries;
  std::vector<Prefix> m_prefixes;
  std::vector<Slot> m_tables[3];
  bool m_loaded = false;
  bool m_converted = false;
};
