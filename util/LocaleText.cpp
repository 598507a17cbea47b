// Wide and multibyte text through the "jpn" locale and the current C locale.
#include "util/LocaleText.h"

#include <windows.h>
#include <locale.h>
#include <stdlib.h>

#include <vector>

namespace Base {
namespace {

// The locale is made once and never changed, so every control of the
// process may share it.
class JapaneseLocale {
 public:
  // _create_locale gives null when the system lacks the locale; both Japanese conversions test for
  // that and fail.
  JapaneseLocale() : m_locale(_create_locale(LC_ALL, "jpn")) {}
  ~JapaneseLocale() {
    if (m_locale != nullptr) _free_locale(m_locale);
  }
  JapaneseLocale(const JapaneseLocale&) = delete;
  JapaneseLocale& operator=(const JapaneseLocale&) = delete;
  _locale_t Get() const { return m_locale; }

 private:
  _locale_t m_locale;
};

// Built on first use, with initialization that is safe between threads, and freed at process exit.
_locale_t Japanese() {
  static const JapaneseLocale locale;
  return locale.Get();
}

// What the run-time conversions return for a character they cannot convert.
constexpr size_t kFailed = static_cast<size_t>(-1);

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// One conversion direction with its locale bound in.
template <class Convert>
bool ToMultibyte(const std::wstring& text, std::string& out, size_t maxBytes, Convert convert) {
  out.clear();
  if (text.empty() || maxBytes == 0) return false;
  // With a null destination the conversion only counts, leaving out the terminator. It stops at
  // the first null character, so text after an embedded one is not counted.
  const size_t needed = convert(nullptr, text.c_str(), 0);
  if (needed == kFailed || needed == 0) return false;
  if (needed <= maxBytes) {
    std::vector<char> buffer(needed + 1, '\0');
    if (convert(buffer.data(), text.c_str(), needed + 1) == kFailed) return false;
    out.assign(buffer.data(), needed);
    return true;
  }
  // Too long: whole characters from the start while they fit.
  for (size_t i = 0; i < text.size();) {
    // Both halves of a surrogate pair go to the conversion together, since one half alone is no
    // character.
    const size_t step = (IsHighSurrogate(text[i]) && i + 1 < text.size()) ? 2 : 1;
    const std::wstring one = text.substr(i, step);
    char bytes[16] = {};
    const size_t n = convert(bytes, one.c_str(), sizeof bytes - 1);
    // Three characters of two bytes each with maxBytes 5 need 6, so the loop takes two of them and
    // stops at 4 bytes instead of splitting the third.
    if (n == kFailed || out.size() + n > maxBytes) break;
    out.append(bytes, n);
    i += step;
  }
  // A shortened text still counts as success; false means that not even the first character
  // fitted.
  return !out.empty();
}

template <class Convert>
bool ToWide(const std::string& text, std::wstring& out, size_t maxChars, Convert convert) {
  out.clear();
  if (text.empty() || maxChars == 0) return false;
  const size_t needed = convert(nullptr, text.c_str(), 0);
  if (needed == kFailed || needed == 0) return false;
  std::vector<wchar_t> buffer(needed + 1, L'\0');
  if (convert(buffer.data(), text.c_str(), needed + 1) == kFailed) return false;
  size_t length = needed < maxChars ? needed : maxChars;
  // Never end on half a surrogate pair.
  if (length < needed && length > 0 && IsHighSurrogate(buffer[length - 1])) --length;
  out.assign(buffer.data(), length);
  // With maxChars 1 and a leading pair nothing remains, which is reported as a failure.
  return !out.empty();
}

}  // namespace

bool WideToJapanese(const std::wstring& text, std::string& out, size_t maxBytes) {
  _locale_t locale = Japanese();
  // The output is cleared here as well, so a failure never leaves the caller's earlier text in it.
  if (locale == nullptr) {
    out.clear();
    return false;
  }
  return ToMultibyte(text, out, maxBytes, [locale](char* d, const wchar_t* s, size_t n) {
    return _wcstombs_l(d, s, n, locale);
  });
}

bool JapaneseToWide(const std::string& text, std::wstring& out, size_t maxChars) {
  _locale_t locale = Japanese();
  if (locale == nullptr) {
    out.clear();
    return false;
  }
  return ToWide(text, out, maxChars, [locale](wchar_t* d, const char* s, size_t n) {
    return _mbstowcs_l(d, s, n, locale);
  });
}

// Uses whatever locale setlocale has in force at the time of the call, so the same text can give
// different bytes later.
bool WideToCurrentLocale(const std::wstring& text, std::string& out, size_t maxBytes) {
  return ToMultibyte(text, out, maxBytes,
                     [](char* d, const wchar_t* s, size_t n) { return wcstombs(d, s, n); });
}

bool CurrentLocaleToWide(const std::string& text, std::wstring& out, size_t maxChars) {
  return ToWide(text, out, maxChars,
                [](wchar_t* d, const char* s, size_t n) { return mbstowcs(d, s, n); });
}

bool WideEqualNoCase(const std::wstring& a, const std::wstring& b) {
  // Uppercasing works in place, unit for unit, and cannot change a length, so texts of different
  // lengths are never equal here.
  if (a.size() != b.size()) return false;
  std::wstring upperA = a;
  std::wstring upperB = b;
  if (!upperA.empty()) ::CharUpperBuffW(upperA.data(), static_cast<DWORD>(upperA.size()));
  if (!upperB.empty()) ::CharUpperBuffW(upperB.data(), static_cast<DWORD>(upperB.size()));
  return upperA == upperB;
}

}  // namespace Base
