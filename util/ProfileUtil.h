// Typed reads and writes of INI files through the system's profile
// functions, and multi-line texts stored as numbered keys: for a list named
// N, N_Count holds the number of lines and N_1, N_2, ... hold the lines, each
// in double quotes with inner double quotes doubled. Every function first
// makes the file path absolute (relative to the current directory); when
// that fails a read gives its default and a write answers false. Numbers are
// written and read with "." as decimal separator whatever the C locale.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/CString.h"

int IniReadInt(const char* file, const char* section, const char* key, int defaultValue);
bool IniReadBool(const char* file, const char* section, const char* key, bool defaultValue);
// A missing key gives the default as written with ten decimals and read back.
float IniReadFloat(const char* file, const char* section, const char* key, float defaultValue);
// The value with its base taken from its prefix ("0x" hexadecimal, "0" octal,
// else decimal); a missing key gives the default exactly.
uint32_t IniReadHex(const char* file, const char* section, const char* key, uint32_t defaultValue);
// The system's read into the caller's buffer (enclosing quotes stripped as
// the system does); the default text (null: empty) when the key is missing.
void IniReadString(const char* file, const char* section, const char* key, char* buffer,
                   int bufferSize, const char* defaultText);
// The multi-line list N of the section: its lines joined with CR LF; empty
// when N_Count is missing or not positive; a missing line is empty, and no
// more lines are read than the highest N_<n> the section holds. Lines of any
// length come back whole. Reads the file once (VProfileReader); an operation
// that reads more than one list of a file uses a VProfileReader itself.
// Returns text.
CString& IniReadStringList(CString& text, const char* file, const char* section, const char* name);

bool IniWriteInt(const char* file, const char* section, const char* key, int value);
bool IniWriteBool(const char* file, const char* section, const char* key, bool value);
bool IniWriteFloat(const char* file, const char* section, const char* key, double value);
// A null text is written as an empty value (the system would delete the key).
bool IniWriteString(const char* file, const char* section, const char* key, const char* text);
// Keys with the values to store under them, in the order they are written.
using ProfileEntries = std::vector<std::pair<CString, CString>>;

// Writes the text as the list N: lines end at CR, LF, CR LF or LF CR; an
// empty text is one empty line, a text ending in a line break ends with an
// empty line. Keys of an earlier, longer list stay; N_Count decides. True
// when every key was written.
bool IniWriteStringList(const char* file, const char* section, const char* name, const char* text);
// Writes the entries into the section: afterwards each key reads its value,
// and the section's other keys stay. Costs about one pass over the file
// whatever the number of entries: keys already holding their value are not
// written, a few changed ones are written one by one, more of them as one
// rewrite of the file that keeps everything outside the section byte for
// byte (the section's comment lines and repeated keys are left out). True
// when all was written.
bool IniWriteEntries(const char* file, const char* section, const ProfileEntries& entries);
// The same, and afterwards the section holds no key, other than the
// entries', for which drop answers true (the keys an earlier, longer list
// left behind): those are removed in the same pass.
using ProfileKeyFilter = std::function<bool(const char* key)>;
bool IniWriteEntries(const char* file, const char* section, const ProfileEntries& entries,
                     const ProfileKeyFilter& drop);
// The keys and stored values IniWriteStringList writes, in its order: the
// quoted lines N_1, N_2, ..., then N_Count.
ProfileEntries StringListEntries(const char* name, const char* text);

// Parses one stored profile value at position, which it moves on; it stops at
// the end of the text or at a line feed. Tab, space and comma before the
// value are skipped; ";" there gives an empty value; a value in double
// quotes ends at the first single double quote (a doubled one gives one) and
// parsing stops at the character after it; any other value runs to the end.
// False only for a quoted value without its closing quote; value holds what
// was copied in every case.
bool ParseProfileValue(const char*& position, CString& value, UINT codePage = CP_ACP);
// The same, the value written to out, which has room for the bytes from
// position to the first terminator (a value never grows in the parse);
// returns the number of bytes written, and closed receives what
// ParseProfileValue returns.
size_t ParseProfileValueInto(const char*& position, char* out, bool& closed, UINT codePage = CP_ACP);

// Writes into buffer (capacity bytes, terminator included) a double quote,
// lineLength bytes of the line with each double quote doubled, a closing
// double quote and the terminator; whole characters are copied only while
// they fit, and nothing after the first one that does not.
void QuoteProfileValue(char* buffer, const char* line, int capacity, int lineLength,
                       UINT codePage = CP_ACP);
