// Tests of the code-page conversions, bounded copies, number pairs and the
// kind-name text numbers.
#include "util/TextUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

#include "util/NumberText.h"

namespace {

constexpr UINT kShiftJis = 932;

// Shift-JIS bytes with their UTF-16 form; several second bytes are 0x5C.
struct SjisCase {
  const char* bytes;
  const wchar_t* wide;
};
const SjisCase kSjisCases[] = {
    {"\x93\xFA\x96\x7B", L"\x65E5\x672C"},                // two kanji
    {"C:\\\x95\x5C\\a.bmp", L"C:\\\x8868\\a.bmp"},       // second byte 0x5C
    {"\x83\x5C\x83\x74\x83\x67", L"\x30BD\x30D5\x30C8"},  // katakana, 0x5C again
    {"\xB1\xB2", L"\xFF71\xFF72"},                        // single-byte half-width kana
    {"", L""},
};

TEST(CodePageConversion, ShiftJisRoundTrip) {
  for (const auto& c : kSjisCases) {
    SCOPED_TRACE(c.bytes);
    wchar_t wide[64];
    ASSERT_EQ(MbToWide(wide, c.bytes, 64, kShiftJis), wide);
    EXPECT_STREQ(wide, c.wide);
    char back[64];
    ASSERT_EQ(WideToMb(back, wide, 64, kShiftJis), back);
    EXPECT_STREQ(back, c.bytes);
  }
}

TEST(CodePageConversion, NullArgumentsAndSmallBuffers) {
  wchar_t wide[8] = {L'x', L'y', 0};
  char narrow[8] = "xy";
  EXPECT_EQ(MbToWide(nullptr, "a", 8, kShiftJis), nullptr);
  EXPECT_EQ(WideToMb(nullptr, L"a", 8, kShiftJis), nullptr);
  // A missing text gives an empty buffer.
  EXPECT_EQ(MbToWide(wide, nullptr, 8, kShiftJis), nullptr);
  EXPECT_STREQ(wide, L"");
  EXPECT_EQ(WideToMb(narrow, nullptr, 8, kShiftJis), nullptr);
  EXPECT_STREQ(narrow, "");

  // Too small: the two kanji and the terminator need 3 wide characters.
  wcscpy(wide, L"old");
  EXPECT_EQ(MbToWide(wide, "\x93\xFA\x96\x7B", 2, kShiftJis), nullptr);
  EXPECT_EQ(wide[0], L'\0');
  EXPECT_EQ(MbToWide(wide, "\x93\xFA\x96\x7B", 3, kShiftJis), wide);
  // ... and 5 bytes in Shift-JIS.
  strcpy(narrow, "old");
  EXPECT_EQ(WideToMb(narrow, L"\x65E5\x672C", 4, kShiftJis), nullptr);
  EXPECT_EQ(narrow[0], '\0');
  EXPECT_EQ(WideToMb(narrow, L"\x65E5\x672C", 5, kShiftJis), narrow);

  // Capacity 0 would be a size query; it must not report success.
  wcscpy(wide, L"old");
  EXPECT_EQ(MbToWide(wide, "a", 0, kShiftJis), nullptr);
  EXPECT_STREQ(wide, L"old");
  EXPECT_EQ(WideToMb(narrow, L"a", 0, kShiftJis), nullptr);
}

TEST(BoundedCopy, WholeDoubleByteCharacters) {
  struct Case {
    const char* source;
    int limit;
    const char* expected;
  };
  const Case cases[] = {
      {"a\x93\xFA\x96\x7B", 4, "a\x93\xFA"},  // the second kanji would need byte 5
      {"a\x93\xFA\x96\x7B", 5, "a\x93\xFA\x96\x7B"},
      {"a\x93\xFA\x96\x7B", 2, "a"},          // never half a character
      {"\x95\x5C\\x", 1, ""},
      {"abc", 0, ""},
      {"abc", 10, "abc"},
      {"abc", -3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " limit " << c.limit);
    char out[16];
    memset(out, 'Z', sizeof out);
    CopyTextBounded(out, c.source, c.limit, kShiftJis);
    EXPECT_STREQ(out, c.expected);
  }
  char out[8] = "keep";
  CopyTextBounded(out, nullptr, 4, kShiftJis);
  EXPECT_STREQ(out, "");
}

TEST(BoundedCopy, AppendKeepsWholeTextWithinLimit) {
  struct Case {
    const char* start;
    const char* source;
    int limit;
    const char* expected;
  };
  const Case cases[] = {
      {"ab", "\x93\xFA\x96\x7B", 4, "ab\x93\xFA"},
      {"ab", "\x93\xFA\x96\x7B", 3, "ab"},
      {"ab", "cd", 4, "abcd"},
      {"abcd", "e", 4, "abcd"},
      {"", "xyz", 2, "xy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "+" << c.source << " limit " << c.limit);
    char out[16] = {};
    strcpy(out, c.start);
    AppendTextBounded(out, c.source, c.limit, kShiftJis);
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(ParseDoublePair, Table) {
  struct Case {
    const char* text;
    double first;
    double second;
  };
  const double keep = -7.0;
  const Case cases[] = {
      {"2;0.5", 2.0, 0.5},
      {"2", keep, keep},
      {";5", 5.0, keep},
      {"x;3", keep, 3.0},
      {"  1.5e2 ; -0.25 ", 150.0, -0.25},
      {";;4;;8;9", 4.0, 8.0},
      {"+3;.5", 3.0, 0.5},
      {";", keep, keep},
      {"", keep, keep},
      {"1,5;2", 1.0, 2.0},  // "%lf" stops at the comma
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double first = keep;
    double second = keep;
    ParseDoublePair(c.text, first, second);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(second, c.second);
  }
  double first = keep, second = keep;
  ParseDoublePair(nullptr, first, second);
  EXPECT_EQ(first, keep);
}

// The process locale must not change how numbers in files are read and written.
class GermanLocale : public testing::Test {
 protected:
  void SetUp() override {
    const char* old = setlocale(LC_ALL, nullptr);
    m_old = old ? old : "C";
    if (!setlocale(LC_ALL, "German") && !setlocale(LC_ALL, "de-DE") &&
        !setlocale(LC_ALL, "German_Germany.1252")) {
      GTEST_SKIP() << "no German locale in this run-time library";
    }
    char probe[32];
    snprintf(probe, sizeof probe, "%.1f", 1.5);
    m_commaLocale = strchr(probe, ',') != nullptr;
  }
  void TearDown() override { setlocale(LC_ALL, m_old.c_str()); }

  std::string m_old;
  bool m_commaLocale = false;
};

TEST_F(GermanLocale, NumbersUseDecimalPoint) {
  // Else the locale would not show what this test is about.
  EXPECT_TRUE(m_commaLocale);
  EXPECT_EQ(atof("2.5"), 2.0);
  double first = 0, second = 0;
  ParseDoublePair("2.5;0.125", first, second);
  EXPECT_EQ(first, 2.5);
  EXPECT_EQ(second, 0.125);
  EXPECT_EQ(Base::FormatFixed(1.5, 10, 10), "1.5000000000");
  EXPECT_EQ(Base::FormatFixed(-0.25, 2, 8), "   -0.25");
  EXPECT_EQ(Base::TextToDouble("3.75"), 3.75);
}

TEST(GetTypeNameStringId, Table) {
  const struct {
    int32_t kind;
    int id;
  } cases[] = {{1, 20}, {2, 21}, {38, 57}, {39, 0}, {0, 0}, {-1, 0}, {3840, 0}, {4096, 58}, {4097, 0}};
  for (const auto& c : cases) EXPECT_EQ(GetTypeNameStringId(c.kind), c.id) << c.kind;
}

}  // namespace
