// CString: the module's 8-bit string in the ANSI code page, a value type with
// the familiar member set. Searching, trimming and case mapping step over
// double-byte characters whole, so a trail byte never matches or gets cut.
// The Base::Mb helpers underneath take an explicit code page; CString passes
// CP_ACP. Conversions to and from wide text name their code page.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdarg>
#include <string>
#include <type_traits>

class CString;

namespace Base {

// Character-aware primitives over a byte range [s, s + len) in code page cp.
// Positions are byte offsets; a lead byte followed by a trail byte is one
// character. A lead byte at the very end counts as a character of its own.
namespace Mb {
bool IsLeadByte(unsigned char c, UINT cp);
// Length in bytes (1 or 2) of the character starting at pos.
int CharLength(const char* s, int len, int pos, UINT cp);
// First position >= start of the single-byte character ch, or -1.
int FindChar(const char* s, int len, char ch, int start, UINT cp);
// Last position of the single-byte character ch, or -1.
int ReverseFindChar(const char* s, int len, char ch, UINT cp);
// First position >= start where sub (subLen bytes) starts on a character boundary.
int FindString(const char* s, int len, const char* sub, int subLen, int start, UINT cp);
// First position of a character that occurs in the set (a string of characters).
int FindOneOf(const char* s, int len, const char* set, UINT cp);
// Length of the leading run of characters in (include) or not in (!include) the set.
int SpanSet(const char* s, int len, const char* set, bool include, UINT cp);
// True when the character at s[pos] (charLen bytes) is one of the set's characters.
bool SetContains(const char* set, const char* ch, int charLen, UINT cp);
// Bytes to keep from the left so that trailing characters matching pred are dropped.
// Kinds: whitespace, one single-byte character, or any character of a set.
int TrimRightWhitespace(const char* s, int len, UINT cp);
int TrimRightChar(const char* s, int len, char ch, UINT cp);
int TrimRightSet(const char* s, int len, const char* set, UINT cp);
int TrimLeftWhitespace(const char* s, int len, UINT cp);
int TrimLeftChar(const char* s, int len, char ch, UINT cp);
int TrimLeftSet(const char* s, int len, const char* set, UINT cp);
// Case mapping in place; double-byte characters are left as they are.
void MakeUpper(char* s, int len, UINT cp);
void MakeLower(char* s, int len, UINT cp);
// Reverses characters, keeping each double-byte pair in its order.
void MakeReverse(char* s, int len, UINT cp);
// Case-insensitive ordinal comparison (<0, 0, >0).
int CompareNoCase(const char* a, int aLen, const char* b, int bLen, UINT cp);
}  // namespace Mb

// Code-page conversions; a null source is empty text.
std::wstring MbToWide(const char* s, int len, UINT codePage);
CString WideToMb(const wchar_t* s, int len, UINT codePage);

}  // namespace Base

class CString {
 public:
  CString() = default;
  CString(const char* s);  // NOLINT: implicit as usual; a MAKEINTRESOURCE id loads the string
  CString(const char* s, int length);
  CString(char ch, int repeat = 1);
  CString(const wchar_t* s);  // NOLINT: CP_ACP; also takes a BSTR (up to its first null)
  CString(const wchar_t* s, int length);
  CString(const unsigned char* s) : CString(reinterpret_cast<const char*>(s)) {}
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  ~CString() = default;

  CString& operator=(const CString&) = default;
  CString& operator=(CString&& other) noexcept = default;
  CString& operator=(const char* s);
  CString& operator=(char ch);
  CString& operator=(const wchar_t* s);

  CString& operator+=(const CString& s);
  CString& operator+=(const char* s);
  CString& operator+=(char ch);
  CString& operator+=(const wchar_t* s);

  operator const char*() const noexcept { return m_data.c_str(); }
  const char* GetString() const noexcept { return m_data.c_str(); }
  int GetLength() const noexcept { return static_cast<int>(m_data.size()); }
  bool IsEmpty() const noexcept { return m_data.empty(); }
  void Empty() noexcept { m_data.clear(); }

  // Out-of-range indexes read as '\0' and are ignored on writing.
  char GetAt(int index) const noexcept;
  void SetAt(int index, char ch) noexcept;
  template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
  char operator[](I index) const noexcept {
    if (index < 0 || static_cast<unsigned long long>(index) >= m_data.size()) return '\0';
    return m_data[static_cast<size_t>(index)];
  }

  int Compare(const char* s) const noexcept;
  int CompareNoCase(const char* s) const noexcept;
  // Locale-aware comparison (user default locale).
  int Collate(const char* s) const noexcept;
  int CollateNoCase(const char* s) const noexcept;

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const char* set) const;
  CString SpanExcluding(const char* set) const;
  // Next token after iStart of characters not in tokens; iStart becomes -1 at the end.
  CString Tokenize(const char* tokens, int& iStart) const;

  int Find(char ch, int start = 0) const noexcept;
  int Find(const char* sub, int start = 0) const noexcept;
  int ReverseFind(char ch) const noexcept;
  int FindOneOf(const char* set) const noexcept;

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(char ch);
  CString& Trim(const char* set);
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(const char* set);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(const char* set);

  int Replace(char oldCh, char newCh);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  // Both return the new length; indexes are clamped to the string.
  int Insert(int index, char ch);
  int Insert(int index, const char* s);
  int Delete(int index, int count = 1);

  // printf-style, any length, as the C runtime formats (process locale).
  // Pass GetString() for %s: a CString itself is not a char pointer.
  void Format(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));
  void FormatV(const char* format, va_list args);
  void AppendFormat(const char* format, ...) __attribute__((format(__MINGW_PRINTF_FORMAT, 2, 3)));
  void AppendFormatV(const char* format, va_list args);

  // A writable buffer of at least minLength characters plus the terminator;
  // the contents are kept. ReleaseBuffer(-1) takes the length up to the first
  // null within the buffer.
  char* GetBuffer(int minLength = 0);
  char* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void Preallocate(int length);

  // Looks the id up in the resource handle, then in the instance handle.
  // FALSE (string left empty) when neither has it.
  BOOL LoadString(UINT id);

  // A new BSTR (CP_ACP) that the caller frees; null only when out of memory.
  BSTR AllocSysString() const;
  // Replaces *pbstr (freeing the old one) with a new BSTR of this text.
  BSTR SetSysString(BSTR* pbstr) const;

  const std::string& Str() const noexcept { return m_data; }

 private:
  std::string m_data;
};

using CStringA = CString;

// The text with "%1" to "%9" replaced by the inserts in one pass: an insert
// is never scanned again (one holding "%2" stays as it is), and a "%n"
// without an insert stays in the text.
void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz,
                      int nString);
// The same with the string nIDS as format (empty when no resource has it).
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) noexcept { return a.Str() == b.Str(); }
inline bool operator==(const CString& a, const char* b) noexcept { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) noexcept { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) noexcept { return !(a == b); }
inline bool operator!=(const CString& a, const char* b) noexcept { return !(a == b); }
inline bool operator!=(const char* a, const CString& b) noexcept { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) noexcept { return a.Str() < b.Str(); }
inline bool operator<(const CString& a, const char* b) noexcept { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) noexcept { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) noexcept { return b < a; }
inline bool operator>(const CString& a, const char* b) noexcept { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) noexcept { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) noexcept { return !(b < a); }
inline bool operator>=(const CString& a, const CString& b) noexcept { return !(a < b); }
