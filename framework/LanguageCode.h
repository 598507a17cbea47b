// The user-interface language code: a telephone country code (1 English,
// 49 German, 81 Japanese). It chooses the resource library and help file,
// the locale handed to property pages and the fonts of the drawing code.
// Every code other than 1 and 81 is treated as German.
#pragma once

#include <windows.h>

namespace Base {

constexpr UINT kLanguageEnglish = 1;
constexpr UINT kLanguageGerman = 49;
constexpr UINT kLanguageJapanese = 81;

// 1033 for English, 1041 for Japanese, 1031 otherwise.
inline LCID LocaleOfLanguage(UINT code) noexcept {
  if (code == kLanguageEnglish) return 1033;
  if (code == kLanguageJapanese) return 1041;
  return 1031;
}

// "MS PGothic" for Japanese, "MS Shell Dlg" otherwise.
inline const char* FontNameOfLanguage(UINT code) noexcept {
  return code == kLanguageJapanese ? "MS PGothic" : "MS Shell Dlg";
}

// SHIFTJIS_CHARSET for Japanese, DEFAULT_CHARSET otherwise.
inline BYTE CharsetOfLanguage(UINT code) noexcept {
  return code == kLanguageJapanese ? static_cast<BYTE>(SHIFTJIS_CHARSET)
                                   : static_cast<BYTE>(DEFAULT_CHARSET);
}

}  // namespace Base
