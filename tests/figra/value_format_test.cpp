// The value format of labels, which a template or a host text signal gives:
// only one double conversion is ever handed to printf, the output is
// bounded and "." stays the decimal point in any locale; and the integer
// scans and list splitting the templates use.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "figra/FigraText.h"

namespace {

using Figra::ApplyValueFormat;
using Figra::IsAcceptableValueFormat;

// Puts numbers through ApplyValueFormat and FormatNumber and compares the texts, then does the
// same for the integer scans and SplitTokens. IsAcceptableValueFormat gives the verdict on a
// format, and ApplyValueFormat has to agree with it by falling back to a default text for a
// refused one. The functions keep no state between the tests; the locale test changes the whole
// process and has to undo that.
TEST(ValueFormat, OnlyOneDoubleConversionIsAccepted) {
  const struct {
    const char* format;
    bool accepted;
    // A refused format gives the number with one decimal, 12.3, and none of its own literal text.
    const char* text;  // of 12.34
  } cases[] = {
      {"%.2f km/h", true, "12.34 km/h"},
      {"%g", true, "12.34"},
      {"%lf", true, "12.340000"},
      {"%+08.1f", true, "+00012.3"},
      {"%-7.1e|", true, "1.2e+01|"},
      {"% .0F", true, " 12"},
      {"%#.3G", true, "12.3"},
      {"100%% %g", true, "100% 12.34"},
      {"no conversion", true, "no conversion"},
      {"%%", true, "%"},
      {"%s", false, "12.3"},
      {"%n", false, "12.3"},
      {"%d", false, "12.3"},
      {"%x", false, "12.3"},
      {"%*f", false, "12.3"},
      {"%.*f", false, "12.3"},
      {"%Lf", false, "12.3"},
      {"%hf", false, "12.3"},
      {"%.2f%.2f", false, "12.3"},
      {"%f %s %n %n %n", false, "12.3"},
      {"100%", false, "12.3"},
      {"%", false, "12.3"},
      {"%5", false, "12.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(IsAcceptableValueFormat(c.format), c.accepted);
    EXPECT_EQ(std::string(ApplyValueFormat(c.format, 12.34)), c.text);
  }
  // Hexadecimal output is accepted too, but its digits can differ between C libraries, so just the
  // prefix is compared.
  EXPECT_TRUE(IsAcceptableValueFormat("%A"));
  EXPECT_EQ(std::string(ApplyValueFormat("%a", 1.0)).substr(0, 2), "0x");
}

TEST(ValueFormat, HugeWidthsAndLongFormatsAreBounded) {
  // Width and precision are far beyond an int. The text is cut, yet more than 100 characters show
  // that the number was not dropped.
  const CString wide = ApplyValueFormat("%99999999999999999999.99999999999f", 1e300);
  EXPECT_LE(wide.GetLength(), Figra::kMaxValueTextLength);
  EXPECT_GT(wide.GetLength(), 100);
  const std::string literal(5000, 'a');
  const CString longText = ApplyValueFormat((literal + "%g").c_str(), 1.0);
  EXPECT_EQ(longText.GetLength(), Figra::kMaxValueTextLength);
  // The longest plain number still comes whole.
  EXPECT_EQ(std::string(ApplyValueFormat("%.0f", 1e308)).size(), 309u);
}

TEST(ValueFormat, TheDecimalPointStaysAPointInAnyLocale) {
  // Copied into a string, because a later setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "German"), nullptr);
  const std::string formatted(ApplyValueFormat("%.2f km/h", 12.345));
  const std::string general(Figra::FormatNumber("Factor=%g", 0.5));
  // Restored before the checks, so that later tests run in the old locale whatever these find.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(formatted, "12.35 km/h");
  EXPECT_EQ(general, "Factor=0.5");
}

TEST(TemplateScans, IntegersAndTokens) {
  int32_t value = 7;
  EXPECT_TRUE(Figra::ScanInt32("  -42xyz", value));
  EXPECT_EQ(value, -42);
  // The sign has to stand directly before the digits.
  EXPECT_FALSE(Figra::ScanInt32("- 4", value));
  EXPECT_EQ(Figra::ScanInt32("abc"), 0);
  // Numbers out of range stop at the nearest limit instead of wrapping round.
  EXPECT_EQ(Figra::ScanInt32("-99999999999"), INT32_MIN);
  EXPECT_EQ(Figra::ScanInt32("2147483648"), INT32_MAX);
  int64_t wide = 0;
  EXPECT_TRUE(Figra::ScanInt64("-9223372036854775808", wide));
  EXPECT_EQ(wide, INT64_MIN);

  // Empty tokens are dropped, at the ends as well as between two separators.
  const std::vector<CString> tokens = Figra::SplitTokens(";;1;;2.5;x;", ';');
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0], "1");
  EXPECT_EQ(tokens[1], "2.5");
  EXPECT_EQ(tokens[2], "x");
  EXPECT_TRUE(Figra::SplitTokens("", ';').empty());
}

}  // namespace
