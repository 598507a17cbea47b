// Locale-independent number scanning and fixed-point formatting.
#include "util/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Base {

namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Collects the digits in 64 bits, so the range can be tested after the fact instead of before each
// step.
bool ScanInteger(const char* text, int32_t& value) {
  if (!text) return false;
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    // Tested after each digit, so magnitude is at most 4294967295 when the next one comes and the
    // multiplication cannot overflow, however long the digit run is.
    if (magnitude > int64_t{std::numeric_limits<uint32_t>::max()}) return false;
  }
  const int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < int64_t{std::numeric_limits<int32_t>::min()}) return false;
  // The step through uint32_t does the wrap: "4294967295" gives -1 and "2147483648" gives
  // INT32_MIN.
  value = static_cast<int32_t>(static_cast<uint32_t>(signedValue));
  return true;
}

bool ScanDouble(const char* text, double& value, const char** end) {
  if (!text) return false;
  const char* p = text;
  while (IsCSpace(*p)) ++p;
  // from_chars takes no leading "+"; a "+" before a "-" is no number either.
  bool negate = false;
  if (*p == '+') {
    ++p;
  } else if (*p == '-') {
    negate = true;
    ++p;
  }
  // from_chars accepts a "-" of its own, so without this test "--5" would read as 5 and "+-5" as
  // -5.
  if (*p == '+' || *p == '-') return false;
  const char* last = p;
  while (*last) ++last;
  double parsed = 0.0;
  const auto result = std::from_chars(p, last, parsed, std::chars_format::general);
  // Covers both failures, no number at this place and one outside the range of a double; value and
  // end are still untouched here.
  if (result.ec != std::errc()) return false;
  value = negate ? -parsed : parsed;
  if (end) *end = result.ptr;
  return true;
}

double TextToDouble(const char* text) {
  double value = 0.0;
  return ScanDouble(text, value) ? value : 0.0;
}

std::string FormatFixed(double value, int precision, int width) {
  if (precision < 0) precision = 0;
  // Keeps the result within the buffer: a sign, 309 digits, the point and 60 decimals make 371
  // characters.
  if (precision > 60) precision = 60;
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else {
    // A fixed form of a double has at most 309 integer digits.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
    if (result.ec == std::errc()) text.assign(buffer, result.ptr);
  }
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
  }
  return text;
}

}  // namespace Base
