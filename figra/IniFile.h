// VIniFile: the graphic objects' own reader and writer of INI files. The
// whole file is held in memory line by line in file order (comments, blank
// lines, free text, header tails, duplicate sections and keys), so writing it
// back reproduces everything that was not set. Section names and keys are
// compared without regard to ASCII case (lower-case folding); values exactly.
// Scans step over double-byte characters of the file's code page as one
// unit. Numbers are read and written independently of the C run-time locale.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/CString.h"
#include "platform/Collections.h"

// One line of a section: a key and its value, or a line without key (empty
// key, the whole line as value; blank lines have both empty).
class VIniEntry {
 public:
  CString key;
  CString value;
  // The text before the "=" as the file had it (the key with its blanks), so
  // that a line comes back byte for byte; empty for new lines.
  CString keyText;
  // The line has a "=" (also one whose key is empty, such as "=x").
  bool keyed = false;
};

class VIniSection {
 public:
  // The characters between "[" and the first "]"; empty for the nameless
  // leading section and for a header line without "]".
  CString name;
  // Everything after that "]", or the whole header line without "]".
  CString tail;
  // 0 the nameless leading section, 1, 2, ... the header lines in file order,
  // kCreatedOrder for sections made by the setters.
  int32_t order = 0;
  // Written as "[name]tail" (else as the tail alone).
  bool bracketed = false;
  std::vector<VIniEntry> lines;
  // The line after the last key hit here; key lookups start from it.
  int keyPosition = 0;

  static constexpr int32_t kCreatedOrder = 0x7FFFFFFF;
};

class VIniFile {
 public:
  // An empty object without file name. The code page is the one the file's
  // text is in (the process's ANSI code page unless told otherwise).
  explicit VIniFile(UINT codePage = CP_ACP);
  // Loads the file at once (Load).
  explicit VIniFile(const char* path, UINT codePage = CP_ACP);
  VIniFile(const VIniFile&) = delete;
  VIniFile& operator=(const VIniFile&) = delete;
  // Frees the records; never writes the file.
  virtual ~VIniFile();

  // Stores the path, drops everything and reads the file. A missing or
  // unreadable file (or an empty path) leaves no section at all.
  virtual void Load(const char* path);
  // Writes every section in list order; false when the stream reports an
  // error.
  virtual bool WriteAll(FILE* stream);
  // Writes the file (a non-empty path becomes the file name first) through
  // a temporary file beside it that then replaces it, so a failed write
  // leaves the old file whole. False when the file cannot be written.
  virtual bool Save(const char* path);
  // Drops all sections, clears both flags and the remembered sections.
  virtual void Clear();
  virtual bool IsModified() const;
  virtual CString GetFileName() const;

  // Decimal, or hexadecimal after an "x" ("0x1F", "x1F"); the default when
  // the value is missing or does not scan.
  virtual uint32_t GetNumber(const char* section, const char* key, uint32_t defaultValue);
  // The first 63 bytes of the value scanned as unsigned, signed 32-bit and
  // signed 64-bit decimal numbers ("12abc" gives 12); the default when the
  // value is missing, empty or holds no number.
  virtual uint32_t GetULong(const char* section, const char* key, uint32_t defaultValue);
  virtual int32_t GetInt(const char* section, const char* key, int32_t defaultValue);
  virtual int64_t GetInt64(const char* section, const char* key, int64_t defaultValue);
  // The value scanned as a double (also without a decimal point, so what
  // SetDouble writes reads back); the default when missing, empty or no
  // number.
  virtual double GetDouble(const char* section, const char* key, double defaultValue);
  // The stored value (also when empty), or the default when the section or
  // key is missing.
  virtual CString GetString(const char* section, const char* key, const char* defaultValue);
  // The same text copied into buffer: at most size - 1 bytes of whole
  // characters, terminated. Returns the bytes copied; 0 and nothing written
  // without a buffer or for a size below 1.
  virtual int GetString(const char* section, const char* key, const char* defaultValue,
                        char* buffer, int size);
  // Appends every section name in list order; returns the number appended.
  virtual int GetSectionNames(CStringArray& names);
  // Clears the list, then appends every non-empty key of the section in
  // line order; the number of keys, -1 for a missing section, -2 without a
  // list.
  virtual int GetKeyNames(const char* section, CStringArray* keys);
  virtual bool SetString(const char* section, const char* key, const char* value);
  // Sets the first length bytes of value (all of it for a negative length):
  // a missing section is made (with one blank line), a missing key goes
  // before the section's trailing blank lines; an equal value changes
  // nothing. True.
  virtual bool SetString(const char* section, const char* key, const char* value, int length);
  virtual bool SetInt(const char* section, const char* key, int32_t value);
  virtual bool SetInt64(const char* section, const char* key, int64_t value);
  virtual bool SetUInt(const char* section, const char* key, uint32_t value);
  // "%.11g" in the "C" locale.
  virtual bool SetDouble(const char* section, const char* key, double value);
  virtual bool SetULong(const char* section, const char* key, uint32_t value);
  // False for a missing section; a new name that equals the old one without
  // regard to case changes nothing.
  virtual bool RenameSection(const char* oldName, const char* newName);
  // Changes an existing key only (false when it is missing); a value that
  // differs only in letter case is not stored.
  virtual bool ChangeValue(const char* section, const char* key, const char* value);
  virtual bool DeleteSection(const char* name);
  // Removes the first line with the key; others with the same key stay.
  virtual bool DeleteKey(const char* section, const char* key);
  virtual bool HasSection(const char* name);
  virtual bool HasKey(const char* section, const char* key);
  // The last-write time of the file (opened for reading, shared for
  // reading); false when it cannot be opened.
  virtual bool GetFileWriteTime(const char* path, FILETIME& time);
  // Sorts the section list by name when it is marked unsorted.
  virtual void SortSectionIndex();
  // A new section from a header line (parse) or a plain name, inserted at
  // position; a negative position is its sorted place when the list is
  // sorted, else the end.
  virtual VIniSection* InsertSection(const char* name, bool parse, int32_t position, int32_t order);
  // The same appended; the list becomes unsorted.
  virtual VIniSection* AddSection(const char* name, bool parse, int32_t order);
  // The section, or null; then *position (optional) is the place a section
  // of that name has in the sorted list.
  virtual VIniSection* FindSection(const char* name, int32_t* position = nullptr);

  UINT GetCodePage() const { return m_codePage; }
  // The last Load found the file but could not read it (locked, say): an
  // empty object that must not be written over the file.
  bool IsUnreadable() const { return m_unreadable; }
  int GetSectionCount() const { return static_cast<int>(m_sections.size()); }

 private:
  bool IsLead(unsigned char c) const { return m_leadBytes[c]; }
  int CharLen(const char* s, int length, int pos) const {
    return pos + 1 < length && IsLead(static_cast<unsigned char>(s[pos])) ? 2 : 1;
  }
  // Equality and order without regard to ASCII case; double-byte
  // characters compare as they are.
  bool SameName(const char* a, int aLength, const char* b, int bLength) const;
  int CompareNames(const char* a, int aLength, const char* b, int bLength) const;
  std::unique_ptr<VIniSection> MakeSection(const char* text, bool parse, int32_t order) const;
  void ParseLine(const char* line, int length, VIniEntry& entry) const;
  // Position of the key in the section (searching from the remembered
  // position and wrapping), or -1. fromStart searches from the first line.
  int FindKey(VIniSection& section, const char* key, bool fromStart) const;
  // The stored value or null.
  const CString* FindValue(const char* section, const char* key);
  // Copies whole characters of text, at most size - 1 bytes, terminated.
  int CopyWhole(const char* text, int length, char* buffer, int size) const;
  // Up to 63 bytes of whole characters of the value, as a 64-byte buffer
  // read gives them; false when missing.
  bool GetShortValue(const char* section, const char* key, CString& value);
  // The short value scanned as a number, or the default.
  template <typename Int, bool (*Scan)(const char*, Int&)>
  Int GetScanned(const char* section, const char* key, Int defaultValue);
  void ForgetSection(VIniSection* section);
  void SortByOrder();

  UINT m_codePage;
  std::array<bool, 256> m_leadBytes{};
  CString m_fileName;
  std::vector<std::unique_ptr<VIniSection>> m_sections;
  bool m_modified = false;
  bool m_unsorted = false;
  bool m_unreadable = false;
  VIniSection* m_pLastFound = nullptr;
  VIniSection* m_pPreviousFound = nullptr;
};
