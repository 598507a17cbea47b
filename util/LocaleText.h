// Conversions between wide text and multibyte text through C run-time
// locales: the Japanese locale "jpn" (Shift-JIS), whatever the process's own
// code page, and the current C locale ("C" unless the host changed it). The
// Mapple map components name their styles in Japanese; these conversions let
// such names travel as 8-bit text on any system. Unlike the system's
// WideCharToMultiByte with code page 932, which replaces what it cannot
// encode with a near character, a locale conversion fails for a character
// that has no code there ("yields no bytes"), so a caller can fall back.
#pragma once

#include <cstddef>
#include <string>

namespace Base {

// Wide text to Shift-JIS, at most maxBytes bytes (whole characters only).
// False, out empty, when the text yields no bytes: empty text, a character
// without a Shift-JIS code, or no "jpn" locale on the system.
bool WideToJapanese(const std::wstring& text, std::string& out, size_t maxBytes);
// Shift-JIS to wide text, at most maxChars characters. False, out empty, when
// it yields nothing (empty text, an invalid byte sequence, no locale).
bool JapaneseToWide(const std::string& text, std::wstring& out, size_t maxChars);

// The same through the current C locale (wcstombs, mbstowcs).
bool WideToCurrentLocale(const std::wstring& text, std::string& out, size_t maxBytes);
bool CurrentLocaleToWide(const std::string& text, std::wstring& out, size_t maxChars);

// Equal when both upper-cased by the system are the same code units.
bool WideEqualNoCase(const std::wstring& a, const std::wstring& b);

}  // namespace Base
