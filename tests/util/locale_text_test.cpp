// Text through the Japanese locale and the current C locale: Japanese names
// both ways, names without a Shift-JIS form failing rather than turning into
// near characters, limits that keep whole characters, and the wide
// comparison without letter case.
#include <gtest/gtest.h>

#include <string>

#include "util/LocaleText.h"

namespace {

TEST(LocaleTextTest, JapaneseNamesConvertBothWaysAndOthersFail) {
  std::string bytes;
  ASSERT_TRUE(Base::WideToJapanese(L"\x9053\x8def", bytes, 510));
  EXPECT_EQ(bytes, "\x93\xb9\x98\x48");
  std::wstring back;
  ASSERT_TRUE(Base::JapaneseToWide(bytes, back, 255));
  EXPECT_EQ(back, L"\x9053\x8def");
  // No Shift-JIS form: nothing instead of a near character.
  EXPECT_FALSE(Base::WideToJapanese(L"caf\x00e9", bytes, 510));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(Base::WideToJapanese(L"", bytes, 510));
  // A lead byte without its trail byte is no Shift-JIS text.
  EXPECT_FALSE(Base::JapaneseToWide("caf\xe9", back, 255));
  EXPECT_TRUE(back.empty());
}

TEST(LocaleTextTest, LimitsKeepWholeCharacters) {
  std::string bytes;
  // Three double-byte characters into five bytes: two of them.
  ASSERT_TRUE(Base::WideToJapanese(L"\x9053\x8def\x5730", bytes, 5));
  EXPECT_EQ(bytes, "\x93\xb9\x98\x48");
  std::wstring wide;
  ASSERT_TRUE(Base::JapaneseToWide("\x93\xb9\x98\x48", wide, 1));
  EXPECT_EQ(wide, L"\x9053");
  // The current ("C") locale takes Latin-1 letters.
  ASSERT_TRUE(Base::WideToCurrentLocale(L"caf\x00e9", bytes, 510));
  EXPECT_EQ(bytes, "caf\xe9");
  ASSERT_TRUE(Base::CurrentLocaleToWide("caf\xe9", wide, 255));
  EXPECT_EQ(wide, L"caf\x00e9");
}

TEST(LocaleTextTest, WideComparisonIgnoresLetterCaseOnly) {
  EXPECT_TRUE(Base::WideEqualNoCase(L"Road", L"rOAD"));
  EXPECT_TRUE(Base::WideEqualNoCase(L"", L""));
  EXPECT_FALSE(Base::WideEqualNoCase(L"Road", L"Roads"));
  EXPECT_FALSE(Base::WideEqualNoCase(L"\x9053", L"\x8def"));
}

}  // namespace
