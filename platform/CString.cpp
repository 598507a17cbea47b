// CString and the character-aware helpers under it.
#include "platform/CString.h"

#include "platform/ResourceHandle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Base {
namespace Mb {

// Implements a byte string whose searching, trimming, case mapping and reversal respect
// double-byte characters, plus code page conversion, printf-style formatting and resource string
// loading. Text lives in one std::string member, and positions and lengths count bytes, not
// characters. The helpers here take a raw pointer, a byte length and a code page, and step from
// one character start to the next; the class methods call them with CP_ACP and apply the returned
// offset to their own storage. A walk must begin on a character start, because a trail byte can
// look like an ordinary character. Writing through a raw buffer takes two steps: get the buffer,
// then release it to fix the length.
bool IsLeadByte(unsigned char c, UINT cp) {
  if (c < 0x80) return false;
  return IsDBCSLeadByteEx(cp, c) != FALSE;
}

// Gives the byte width of the character at pos. A lead byte in the last position counts as 1,
// since its trail byte is absent, so adding the result to pos cannot step past len.
int CharLength(const char* s, int len, int pos, UINT cp) {
  if (pos + 1 < len && IsLeadByte(static_cast<unsigned char>(s[pos]), cp)) return 2;
  return 1;
}

// Returns a byte offset, or -1. start must fall on a character boundary, as the walk trusts it.
int FindChar(const char* s, int len, char ch, int start, UINT cp) {
  if (start < 0) start = 0;
  for (int i = start; i < len; i += CharLength(s, len, i, cp)) {
    // The width test keeps a trail byte from matching. In code page 932, the bytes 0x83 0x5C 0x5C
    // hold one double-byte character and a backslash, so a search for the backslash gives 2, not
    // 1.
    if (CharLength(s, len, i, cp) == 1 && s[i] == ch) return i;
  }
  return -1;
}

// Scans from the front and remembers the last hit, because a byte seen from the back cannot be
// told apart as lead or trail.
int ReverseFindChar(const char* s, int len, char ch, UINT cp) {
  int found = -1;
  for (int i = 0; i < len; i += CharLength(s, len, i, cp)) {
    if (CharLength(s, len, i, cp) == 1 && s[i] == ch) found = i;
  }
  return found;
}

// Compares at character starts, so a match cannot begin on a trail byte. An empty sub matches at
// start, even when start equals len; a start beyond len gives -1.
int FindString(const char* s, int len, const char* sub, int subLen, int start, UINT cp) {
  if (start < 0) start = 0;
  if (start > len) return -1;
  if (subLen == 0) return start;
  // The bound i + subLen <= len keeps memcmp inside s.
  for (int i = start; i + subLen <= len; i += CharLength(s, len, i, cp)) {
    if (std::memcmp(s + i, sub, static_cast<size_t>(subLen)) == 0) return i;
  }
  return -1;
}

// Looks for one whole character in a zero-terminated set. Widths must agree before bytes are
// compared, so a single byte does not match half of a double-byte member. A null set contains
// nothing.
bool SetContains(const char* set, const char* ch, int charLen, UINT cp) {
  if (!set) return false;
  const int setLen = static_cast<int>(std::strlen(set));
  for (int i = 0; i < setLen;) {
    const int n = CharLength(set, setLen, i, cp);
    if (n == charLen && std::memcmp(set + i, ch, static_cast<size_t>(n)) == 0) return true;
    i += n;
  }
  return false;
}

int FindOneOf(const char* s, int len, const char* set, UINT cp) {
  for (int i = 0; i < len;) {
    const int n = CharLength(s, len, i, cp);
    if (SetContains(set, s + i, n, cp)) return i;
    i += n;
  }
  return -1;
}

// Returns the byte length of the leading run whose characters are all in the set (include true) or
// all outside it (include false). For "112a" and the set "12", include gives 3 and exclude gives
// 0.
int SpanSet(const char* s, int len, const char* set, bool include, UINT cp) {
  int i = 0;
  while (i < len) {
    const int n = CharLength(s, len, i, cp);
    if (SetContains(set, s + i, n, cp) != include) break;
    i += n;
  }
  return i;
}

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Returns how many bytes to keep once the trailing characters accepted by the predicate are
// dropped.
template <typename Pred>
int KeepLeftOf(const char* s, int len, UINT cp, Pred trimmed) {
  // Walk forward so a trail byte is never looked at on its own.
  int keep = 0;
  for (int i = 0; i < len;) {
    const int n = CharLength(s, len, i, cp);
    // keep moves to the end of each character that must stay, so after the loop it marks the end
    // of the last one. "a b  " gives 3: the inner space is kept because b follows it. If
    // everything is trimmed it stays 0.
    if (!trimmed(s + i, n)) keep = i + n;
    i += n;
  }
  return keep;
}

// Counterpart for the left end: returns the offset of the first character the predicate rejects,
// or len when it accepts them all.
template <typename Pred>
int SkipLeft(const char* s, int len, UINT cp, Pred trimmed) {
  int i = 0;
  while (i < len) {
    const int n = CharLength(s, len, i, cp);
    if (!trimmed(s + i, n)) break;
    i += n;
  }
  return i;
}

// Maps one single-byte character through the wide case mapping of the code page.
char MapCase(char c, UINT cp, bool upper) {
  const unsigned char u = static_cast<unsigned char>(c);
  // ASCII is mapped by arithmetic, without a round trip through wide characters.
  if (u < 0x80) {
    if (upper && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
  }
  wchar_t w = 0;
  // A byte that is not a complete character in this code page fails the conversion and is returned
  // unchanged. This covers bytes from 0x80 up under UTF-8.
  if (MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) != 1) return c;
  wchar_t buf[2] = {w, 0};
  if (upper) {
    CharUpperBuffW(buf, 1);
  } else {
    CharLowerBuffW(buf, 1);
  }
  if (buf[0] == w) return c;
  char out[4] = {};
  BOOL usedDefault = FALSE;
  // UTF-8 and UTF-7 refuse the used-default flag.
  BOOL* usedPtr = (cp == CP_UTF8 || cp == CP_UTF7) ? nullptr : &usedDefault;
  const int n = WideCharToMultiByte(cp, 0, buf, 1, out, sizeof out, nullptr, usedPtr);
  // The result must fit in the one byte it replaces, because callers rewrite the text in place and
  // its length may not change.
  if (n != 1 || usedDefault) return c;  // no single-byte counterpart: keep it
  return out[0];
}

// Maps case in place. Double-byte characters are stepped over untouched, so their trail bytes are
// not mistaken for letters.
void MapCaseAll(char* s, int len, UINT cp, bool upper) {
  for (int i = 0; i < len;) {
    const int n = CharLength(s, len, i, cp);
    if (n == 1) s[i] = MapCase(s[i], cp, upper);
    i += n;
  }
}

}  // namespace

int TrimRightWhitespace(const char* s, int len, UINT cp) {
  return KeepLeftOf(s, len, cp, [](const char* c, int n) { return n == 1 && IsSpace(*c); });
}
int TrimRightChar(const char* s, int len, char ch, UINT cp) {
  return KeepLeftOf(s, len, cp, [ch](const char* c, int n) { return n == 1 && *c == ch; });
}
int TrimRightSet(const char* s, int len, const char* set, UINT cp) {
  return KeepLeftOf(s, len, cp, [set, cp](const char* c, int n) { return SetContains(set, c, n, cp); });
}
int TrimLeftWhitespace(const char* s, int len, UINT cp) {
  return SkipLeft(s, len, cp, [](const char* c, int n) { return n == 1 && IsSpace(*c); });
}
int TrimLeftChar(const char* s, int len, char ch, UINT cp) {
  return SkipLeft(s, len, cp, [ch](const char* c, int n) { return n == 1 && *c == ch; });
}
int TrimLeftSet(const char* s, int len, const char* set, UINT cp) {
  return SkipLeft(s, len, cp, [set, cp](const char* c, int n) { return SetContains(set, c, n, cp); });
}

void MakeUpper(char* s, int len, UINT cp) { MapCaseAll(s, len, cp, true); }
void MakeLower(char* s, int len, UINT cp) { MapCaseAll(s, len, cp, false); }

// Reverses by character in two passes: all bytes first, then each double-byte pair is put back in
// lead-trail order.
void MakeReverse(char* s, int len, UINT cp) {
  std::reverse(s, s + len);
  // The pairs are now trail-lead; find them from the original order and swap back.
  std::vector<int> pairStarts;
  {
    std::string original(s, static_cast<size_t>(len));
    std::reverse(original.begin(), original.end());
    for (int i = 0; i < len;) {
      const int n = CharLength(original.data(), len, i, cp);
      // A pair at i in the original order lands at len - i - 2 after reversal. With A, lead,
      // trail, B the pair starts at 1 and lands at 4 - 1 - 2 = 1; swapping there gives B, lead,
      // trail, A.
      if (n == 2) pairStarts.push_back(len - i - 2);
      i += n;
    }
  }
  // The swaps wait until the scan is done. The pairs do not overlap, so their order does not
  // matter.
  for (int p : pairStarts) std::swap(s[p], s[p + 1]);
}

// Works on copies, so neither input changes. The result is reduced to -1, 0 or 1, and if one text
// is a prefix of the other, the shorter sorts first.
int CompareNoCase(const char* a, int aLen, const char* b, int bLen, UINT cp) {
  // Compare the lower-cased byte sequences; double-byte characters stay as they are.
  std::string la(a, static_cast<size_t>(aLen));
  std::string lb(b, static_cast<size_t>(bLen));
  MakeLower(la.data(), aLen, cp);
  MakeLower(lb.data(), bLen, cp);
  const int r = la.compare(lb);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace Mb

// Null, empty or failed input gives an empty string. The first call only measures; the second
// fills a buffer of exactly that size. As len is explicit, no terminator is counted or written.
std::wstring MbToWide(const char* s, int len, UINT codePage) {
  if (!s || len <= 0) return std::wstring();
  const int n = MultiByteToWideChar(codePage, 0, s, len, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, s, len, out.data(), n);
  return out;
}

CString WideToMb(const wchar_t* s, int len, UINT codePage) {
  if (!s || len <= 0) return CString();
  const int n = WideCharToMultiByte(codePage, 0, s, len, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return CString();
  CString out;
  // The buffer has to be sized before the conversion writes n bytes into it, and the pointer is
  // good only until the string changes again.
  char* buf = out.GetBufferSetLength(n);
  WideCharToMultiByte(codePage, 0, s, len, buf, n, nullptr, nullptr);
  out.ReleaseBuffer(n);
  return out;
}

}  // namespace Base

namespace {

int SafeLen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

}  // namespace

CString::CString(const char* s) {
  // A pointer value that fits in 16 bits is a string resource id, as made by MAKEINTRESOURCE, and
  // must not be read as text. Null passes the same macro, so it is ruled out first. If loading
  // fails the string stays empty.
  if (s && IS_INTRESOURCE(s)) {
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(s)));
    return;
  }
  if (s) m_data.assign(s);
}

// Copies exactly length bytes, embedded zeros included, so s must have that many readable. Null or
// a length of zero or less gives an empty string.
CString::CString(const char* s, int length) {
  if (s && length > 0) m_data.assign(s, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) m_data.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const wchar_t* s) {
  if (s) *this = Base::WideToMb(s, static_cast<int>(wcslen(s)), CP_ACP);
}

CString::CString(const wchar_t* s, int length) {
  if (s && length > 0) *this = Base::WideToMb(s, length, CP_ACP);
}

// Accepts a resource id in place of a pointer, like the constructor. Null empties the string, and
// so does an id that cannot be loaded.
CString& CString::operator=(const char* s) {
  if (s && IS_INTRESOURCE(s)) {
    LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(s)));
    return *this;
  }
  // s may point into our own buffer: assign copes with that.
  if (s) {
    m_data.assign(s);
  } else {
    m_data.clear();
  }
  return *this;
}

CString& CString::operator=(char ch) {
  m_data.assign(1, ch);
  return *this;
}

CString& CString::operator=(const wchar_t* s) {
  *this = CString(s);
  return *this;
}

CString& CString::operator+=(const CString& s) {
  m_data.append(s.m_data);
  return *this;
}

// Null appends nothing, unlike assignment, where null clears.
CString& CString::operator+=(const char* s) {
  if (s) m_data.append(s);
  return *this;
}

CString& CString::operator+=(char ch) {
  m_data.push_back(ch);
  return *this;
}

CString& CString::operator+=(const wchar_t* s) { return *this += CString(s); }

// An index outside the text yields a zero byte instead of an error; SetAt likewise ignores such an
// index.
char CString::GetAt(int index) const noexcept {
  if (index < 0 || index >= GetLength()) return '\0';
  return m_data[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) noexcept {
  if (index < 0 || index >= GetLength()) return;
  m_data[static_cast<size_t>(index)] = ch;
}

// Compares byte values up to the first zero byte, with null treated as empty.
int CString::Compare(const char* s) const noexcept {
  const int r = std::strcmp(m_data.c_str(), s ? s : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const noexcept {
  const char* a = m_data.c_str();
  return Base::Mb::CompareNoCase(a, SafeLen(a), s ? s : "", SafeLen(s), CP_ACP);
}

int CString::Collate(const char* s) const noexcept {
  const int r = CompareStringA(LOCALE_USER_DEFAULT, 0, m_data.c_str(), -1, s ? s : "", -1);
  // CompareStringA returns 1, 2 or 3 for less, equal and greater, and subtracting CSTR_EQUAL (2)
  // turns that into -1, 0 or 1. Zero means the call failed, so the plain byte comparison decides
  // instead.
  return r == 0 ? Compare(s) : r - CSTR_EQUAL;
}

int CString::CollateNoCase(const char* s) const noexcept {
  const int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, m_data.c_str(), -1, s ? s : "", -1);
  return r == 0 ? CompareNoCase(s) : r - CSTR_EQUAL;
}

// The count is in bytes and is clamped to the range 0 to length, so an oversized count returns the
// whole string.
CString CString::Left(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_data.data(), count);
}

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_data.data() + (GetLength() - count), count);
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  const int len = GetLength();
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= len) return CString();
  // Comparing with len - first, rather than testing first + count, avoids overflow for a huge
  // count. For "hello", Mid(3, 100) cuts count to 2 and gives "lo".
  if (count > len - first) count = len - first;
  return CString(m_data.data() + first, count);
}

// A null set matches nothing, so this returns an empty string, while SpanExcluding returns the
// whole text.
CString CString::SpanIncluding(const char* set) const {
  return Left(Base::Mb::SpanSet(m_data.data(), GetLength(), set, true, CP_ACP));
}

CString CString::SpanExcluding(const char* set) const {
  return Left(Base::Mb::SpanSet(m_data.data(), GetLength(), set, false, CP_ACP));
}

// Returns the next token and moves iStart on for the following call. The caller starts at 0 and
// stops when iStart becomes -1; an empty result that leaves iStart at -1 means no token was found.
CString CString::Tokenize(const char* tokens, int& iStart) const {
  const int len = GetLength();
  if (iStart < 0 || iStart >= len) {
    iStart = -1;
    return CString();
  }
  if (!tokens || !*tokens) {
    // No separators: the rest is one token.
    CString rest = Mid(iStart);
    iStart = len;
    return rest;
  }
  const char* base = m_data.data() + iStart;
  const int remaining = len - iStart;
  // Leading separators are skipped as a run, so adjacent ones produce no empty tokens.
  const int skip = Base::Mb::SpanSet(base, remaining, tokens, true, CP_ACP);
  if (skip >= remaining) {
    iStart = -1;
    return CString();
  }
  const int tokenLen = Base::Mb::SpanSet(base + skip, remaining - skip, tokens, false, CP_ACP);
  CString token(base + skip, tokenLen);
  // The extra 1 passes the separator that ended the token. For "a,b", the first call returns "a"
  // and sets 2, the second returns "b" and sets 4, and the third sees 4 >= 3 and reports the end
  // with -1.
  iStart += skip + tokenLen + 1;
  return token;
}

int CString::Find(char ch, int start) const noexcept {
  return Base::Mb::FindChar(m_data.data(), GetLength(), ch, start, CP_ACP);
}

int CString::Find(const char* sub, int start) const noexcept {
  return Base::Mb::FindString(m_data.data(), GetLength(), sub ? sub : "", SafeLen(sub), start, CP_ACP);
}

int CString::ReverseFind(char ch) const noexcept {
  return Base::Mb::ReverseFindChar(m_data.data(), GetLength(), ch, CP_ACP);
}

int CString::FindOneOf(const char* set) const noexcept {
  return Base::Mb::FindOneOf(m_data.data(), GetLength(), set, CP_ACP);
}

CString& CString::MakeUpper() {
  Base::Mb::MakeUpper(m_data.data(), GetLength(), CP_ACP);
  return *this;
}

CString& CString::MakeLower() {
  Base::Mb::MakeLower(m_data.data(), GetLength(), CP_ACP);
  return *this;
}

CString& CString::MakeReverse() {
  Base::Mb::MakeReverse(m_data.data(), GetLength(), CP_ACP);
  return *this;
}

// Both orders give the same text, but trimming the right end first leaves fewer bytes for TrimLeft
// to shift down.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft() {
  m_data.erase(0, static_cast<size_t>(Base::Mb::TrimLeftWhitespace(m_data.data(), GetLength(), CP_ACP)));
  return *this;
}
CString& CString::TrimLeft(char ch) {
  m_data.erase(0, static_cast<size_t>(Base::Mb::TrimLeftChar(m_data.data(), GetLength(), ch, CP_ACP)));
  return *this;
}
CString& CString::TrimLeft(const char* set) {
  m_data.erase(0, static_cast<size_t>(Base::Mb::TrimLeftSet(m_data.data(), GetLength(), set, CP_ACP)));
  return *this;
}
CString& CString::TrimRight() {
  m_data.resize(static_cast<size_t>(Base::Mb::TrimRightWhitespace(m_data.data(), GetLength(), CP_ACP)));
  return *this;
}
CString& CString::TrimRight(char ch) {
  m_data.resize(static_cast<size_t>(Base::Mb::TrimRightChar(m_data.data(), GetLength(), ch, CP_ACP)));
  return *this;
}
CString& CString::TrimRight(const char* set) {
  m_data.resize(static_cast<size_t>(Base::Mb::TrimRightSet(m_data.data(), GetLength(), set, CP_ACP)));
  return *this;
}

// Overwrites in place and returns the number of matches. Double-byte characters are passed over,
// so a trail byte equal to oldCh survives.
int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  const int len = GetLength();
  for (int i = 0; i < len;) {
    const int n = Base::Mb::CharLength(m_data.data(), len, i, CP_ACP);
    if (n == 1 && m_data[static_cast<size_t>(i)] == oldCh) {
      m_data[static_cast<size_t>(i)] = newCh;
      ++count;
    }
    i += n;
  }
  return count;
}

// Replaces matches from left to right without overlap and returns their number. Inserted text is
// not searched again, so newText may contain oldText. Null or empty newText deletes the matches.
int CString::Replace(const char* oldText, const char* newText) {
  const int oldLen = SafeLen(oldText);
  if (oldLen == 0) return 0;
  // Copy first: either argument may point into this string.
  const std::string from(oldText, static_cast<size_t>(oldLen));
  const std::string to(newText ? newText : "");
  std::string out;
  int count = 0;
  const int len = GetLength();
  int i = 0;
  while (i < len) {
    const int at = Base::Mb::FindString(m_data.data(), len, from.data(), oldLen, i, CP_ACP);
    if (at < 0) break;
    out.append(m_data, static_cast<size_t>(i), static_cast<size_t>(at - i));
    out.append(to);
    // Resuming after the whole match prevents overlap. Replacing "aa" with "b" in "aaa" matches at
    // 0, resumes at 2, finds no room for another and copies the final "a", giving "ba" and 1.
    i = at + oldLen;
    ++count;
  }
  if (count == 0) return 0;
  // i may equal the length here when the last match ends the text; append accepts that position
  // and adds nothing.
  out.append(m_data, static_cast<size_t>(i), std::string::npos);
  m_data.swap(out);
  return count;
}

int CString::Remove(char ch) {
  std::string out;
  out.reserve(m_data.size());
  int count = 0;
  const int len = GetLength();
  for (int i = 0; i < len;) {
    const int n = Base::Mb::CharLength(m_data.data(), len, i, CP_ACP);
    if (n == 1 && m_data[static_cast<size_t>(i)] == ch) {
      ++count;
    } else {
      out.append(m_data, static_cast<size_t>(i), static_cast<size_t>(n));
    }
    i += n;
  }
  m_data.swap(out);
  return count;
}

// The index is clamped, so a negative one inserts at the front and one beyond the end appends.
// Returns the new length.
int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  m_data.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) {
    const std::string copy(s);  // s may point into this string
    m_data.insert(static_cast<size_t>(index), copy);
  }
  return GetLength();
}

int CString::Delete(int index, int count) {
  const int len = GetLength();
  if (index < 0) index = 0;
  if (count > 0 && index < len) {
    // Limits the count to what follows index: Delete(4, 10) on six bytes removes 2.
    count = std::min(count, len - index);
    m_data.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
  CString out;
  // Formatting goes into a separate string that is swapped in at the end, so arguments may point
  // into this string's own text. A null format or a formatting error leaves the string empty.
  out.AppendFormatV(format, args);
  m_data.swap(out.m_data);
}

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

// Tries a stack buffer first and allocates only when the result is too long for it.
void CString::AppendFormatV(const char* format, va_list args) {
  if (!format) return;
  char small[512];
  va_list copy;
  // vsnprintf uses up the va_list it is given, so each pass gets its own copy of args.
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;  // encoding error: nothing appended
  // n excludes the terminator, so 511 bytes still fit in the 512-byte buffer, while 512 take the
  // heap path with n + 1 bytes.
  if (static_cast<size_t>(n) < sizeof small) {
    m_data.append(small, static_cast<size_t>(n));
    return;
  }
  std::vector<char> big(static_cast<size_t>(n) + 1);
  va_copy(copy, args);
  const int m = std::vsnprintf(big.data(), big.size(), format, copy);
  va_end(copy);
  if (m < 0) return;
  m_data.append(big.data(), static_cast<size_t>(std::min(m, n)));
}

// Growing pads with zero bytes and counts them in the length at once. Call ReleaseBuffer after
// writing to cut the string back to the real text.
char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_data.resize(static_cast<size_t>(minLength), '\0');
  return m_data.data();
}

char* CString::GetBufferSetLength(int length) {
  m_data.resize(static_cast<size_t>(std::max(length, 0)), '\0');
  return m_data.data();
}

// A negative length means the text ends at the first zero byte, searched for only within the
// current size. The string can shrink here but not grow: a larger newLength is ignored.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    newLength = static_cast<int>(strnlen(m_data.data(), m_data.size()));
  }
  if (newLength < GetLength()) m_data.resize(static_cast<size_t>(newLength));
}

void CString::Preallocate(int length) {
  if (length > 0) m_data.reserve(static_cast<size_t>(length));
}

// Replaces the content with the string resource. The old text is cleared first, so every FALSE
// return leaves an empty string.
BOOL CString::LoadString(UINT id) {
  m_data.clear();
  const HINSTANCE module = AfxFindStringResourceHandle(id);
  if (!module) return FALSE;
  // LoadStringA cuts at the buffer: grow until the text fits.
  std::vector<char> buf(256);
  for (;;) {
    const int n = ::LoadStringA(module, id, buf.data(), static_cast<int>(buf.size()));
    if (n <= 0) return FALSE;
    // A result that fills the buffer up to its terminator may have been cut, so only a shorter one
    // is taken as complete. Growth by 4 from 256 reaches the limit of 1 << 20 after six steps, and
    // there the text is accepted as it is.
    if (n < static_cast<int>(buf.size()) - 1 || buf.size() >= (1u << 20)) {
      m_data.assign(buf.data(), static_cast<size_t>(n));
      return TRUE;
    }
    buf.resize(buf.size() * 4);
  }
}

// Replaces %1 to %9 with the matching entry of rglpsz, which must hold nString pointers. A null
// entry inserts nothing, and a number beyond nString is copied as plain text: with two inserts,
// "%3" stays "%3".
void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz,
                      int nString) {
  std::string text;
  for (const char* p = lpszFormat ? lpszFormat : ""; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' && p[1] - '1' < nString) {
      const char* insert = rglpsz[p[1] - '1'];
      if (insert) text += insert;
      ++p;
      continue;
    }
    text += *p;
  }
  // Assigned only after the text is complete, so the format and the inserts may point into
  // rString.
  rString = text.c_str();
}

// If the resource cannot be loaded, the format is empty and rString ends up empty too.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1) {
  CString format;
  format.LoadString(nIDS);
  AfxFormatStrings(rString, format, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2) {
  CString format;
  format.LoadString(nIDS);
  const char* inserts[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, format, inserts, 2);
}

// Returns a new BSTR that the caller must free with SysFreeString. The length is passed
// explicitly, so embedded zeros are kept.
BSTR CString::AllocSysString() const {
  const std::wstring w = Base::MbToWide(m_data.data(), GetLength(), CP_ACP);
  return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

BSTR CString::SetSysString(BSTR* pbstr) const {
  if (!pbstr) return nullptr;
  // The new string is allocated before the old one is freed, so on failure *pbstr still holds its
  // previous value. On success *pbstr owns the result, and the returned pointer is the same BSTR,
  // not a second one to free.
  BSTR fresh = AllocSysString();
  if (!fresh) return nullptr;
  SysFreeString(*pbstr);
  *pbstr = fresh;
  return fresh;
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
// Builds the left operand through the constructor, so a resource id is accepted there and null
// counts as empty.
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a, 1);
  r += b;
  return r;
}
