// Locale-independent number texts of the graphic objects.
#include "figra/FigraText.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace Figra {

namespace {

// Width and precision of a value format are held to this: a label never
// needs more, and printf is never asked for megabytes.
constexpr int kMaxFormatNumber = 100;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A format split around its one conversion. "%%" in the literal parts is
// already one "%".
struct SplitFormat {
  std::string prefix;
  std::string conversion;  // rebuilt "%<flags><width>.<precision><letter>", empty for none
  std::string suffix;
};

// Reads a run of digits, held at kMaxFormatNumber.
int ReadSmallNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= kMaxFormatNumber) value = value * 10 + (*p - '0');
    ++p;
  }
  return value > kMaxFormatNumber ? kMaxFormatNumber : value;
}

// False when the format is not acceptable. '%' (0x25) is never the second
// byte of a double-byte character, so the format can be walked bytewise.
bool Split(const char* format, SplitFormat& out) {
  bool seen = false;
  for (const char* p = format; *p;) {
    std::string& literal = seen ? out.suffix : out.prefix;
    if (*p != '%') {
      literal += *p++;
      continue;
    }
    if (p[1] == '%') {
      literal += '%';
      p += 2;
      continue;
    }
    if (seen) return false;  // a second conversion
    seen = true;
    ++p;
    std::string conversion = "%";
    while (*p && std::strchr("-+ #0", *p)) conversion += *p++;
    if (*p >= '0' && *p <= '9') conversion += std::to_string(ReadSmallNumber(p));
    if (*p == '.') {
      ++p;
      conversion += '.';
      conversion += std::to_string(ReadSmallNumber(p));
    }
    if (*p == 'l') ++p;  // no effect on a double
    if (!*p || !std::strchr("eEfFgGaA", *p)) return false;
    conversion += *p++;
    out.conversion = conversion;
  }
  return true;
}

// One double through printf, with the locale's decimal point put back to ".".
std::string FormatConversion(const std::string& conversion, double value) {
  char buffer[512];
  const int n = std::snprintf(buffer, sizeof buffer, conversion.c_str(), value);
  if (n < 0) return std::string();
  std::string text(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n)
                                                                   : sizeof buffer - 1);
  const char* point = std::localeconv() ? std::localeconv()->decimal_point : nullptr;
  if (point && *point && std::strcmp(point, ".") != 0) {
    const size_t at = text.find(point);
    if (at != std::string::npos) text.replace(at, std::strlen(point), ".");
  }
  return text;
}

CString Assemble(const SplitFormat& format, double value) {
  std::string text = format.prefix;
  if (!format.conversion.empty()) text += FormatConversion(format.conversion, value);
  text += format.suffix;
  return CString(text.c_str(), static_cast<int>(text.size()));
}

// Skips blanks and a sign; false unless a digit follows.
bool ScanStart(const char* text, const char*& p, bool& negative) {
  if (!text) return false;
  p = text;
  while (IsBlank(*p)) ++p;
  negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  return *p >= '0' && *p <= '9';
}

template <typename Int>
bool ScanSigned(const char* text, Int& value) {
  const char* p = nullptr;
  bool negative = false;
  if (!ScanStart(text, p, negative)) return false;
  // Accumulate toward the sign so that the minimum itself is reachable.
  using L = std::numeric_limits<Int>;
  Int result = 0;
  bool held = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int digit = *p - '0';
    if (held) continue;
    if (negative) {
      if (result < (L::min() + digit) / 10) {
        result = L::min();
        held = true;
      } else {
        result = static_cast<Int>(result * 10 - digit);
      }
    } else {
      if (result > (L::max() - digit) / 10) {
        result = L::max();
        held = true;
      } else {
        result = static_cast<Int>(result * 10 + digit);
      }
    }
  }
  value = result;
  return true;
}

}  // namespace

CString FormatNumber(const char* format, double value) {
  SplitFormat split;
  if (!format || !Split(format, split)) return CString();
  return Assemble(split, value);
}

bool IsAcceptableValueFormat(const char* format) {
  SplitFormat split;
  return format && Split(format, split);
}

CString ApplyValueFormat(const char* format, double value) {
  SplitFormat split;
  if (!format || !Split(format, split)) {
    split = SplitFormat{};
    split.conversion = "%.1f";
  }
  CString text = Assemble(split, value);
  if (text.GetLength() > kMaxValueTextLength) {
    int keep = 0;
    while (keep < text.GetLength()) {
      const int next = keep + Base::Mb::CharLength(text.GetString(), text.GetLength(), keep, CP_ACP);
      if (next > kMaxValueTextLength) break;
      keep = next;
    }
    text = text.Left(keep);
  }
  return text;
}

int32_t ScanInt32(const char* text) {
  int32_t value = 0;
  return ScanInt32(text, value) ? value : 0;
}

bool ScanInt32(const char* text, int32_t& value) { return ScanSigned<int32_t>(text, value); }

bool ScanInt64(const char* text, int64_t& value) { return ScanSigned<int64_t>(text, value); }

bool ScanUInt32(const char* text, uint32_t& value) {
  const char* p = nullptr;
  bool negative = false;
  if (!ScanStart(text, p, negative)) return false;
  uint64_t result = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    result = result * 10 + static_cast<uint64_t>(*p - '0');
    if (result > UINT32_MAX) result = UINT64_C(0x100000000);  // held above the range
  }
  if (result > UINT32_MAX) {
    value = UINT32_MAX;
    return true;
  }
  const uint32_t magnitude = static_cast<uint32_t>(result);
  value = negative ? 0u - magnitude : magnitude;
  return true;
}

std::vector<CString> SplitTokens(const char* text, char separator) {
  std::vector<CString> tokens;
  if (!text) return tokens;
  const char* p = text;
  while (*p) {
    while (*p == separator) ++p;
    if (!*p) break;
    const char* end = std::strchr(p, separator);
    if (!end) end = p + std::strlen(p);
    tokens.emplace_back(p, static_cast<int>(end - p));
    p = end;
  }
  return tokens;
}

}  // namespace Figra
