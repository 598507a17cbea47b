// Number texts of the graphic objects, independent of the C run-time locale:
// printf-style formatting of one double ("%g", "%.11g", "%.1f" and the
// value format that a template or a host signal gives), the integer scans
// of atoi and sscanf, and the splitting of ";"-separated lists.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"

namespace Figra {

// The longest value text that ApplyValueFormat gives, in bytes.
constexpr int kMaxValueTextLength = 1024;

// printf of one double with a format that holds exactly one double
// conversion ("%g", "%.11g", "Factor=%g"), always with "." as the decimal
// point. For formats of the program's own only.
CString FormatNumber(const char* format, double value);

// True when the text holds at most one conversion and that conversion
// formats one double: "%", flags among "-+ #0", a decimal width, "." and a
// decimal precision, an optional "l", and one of e E f F g G a A; "%%" is a
// percent sign. Anything else with a "%" is refused.
bool IsAcceptableValueFormat(const char* format);
// The value formatted with an acceptable format (else with "%.1f"), width
// and precision held to what a label can show, the result at most
// kMaxValueTextLength bytes of whole characters.
CString ApplyValueFormat(const char* format, double value);

// atoi: blanks skipped, an optional sign, the longest run of digits; 0
// without digits; values beyond 32 bits are held at the range's ends.
int32_t ScanInt32(const char* text);
// "%d", "%I64d", "%lu": as ScanInt32, but false when no digits follow the
// blanks and the sign. The unsigned scan takes a "-" as strtoul does
// (negated modulo 2^32) and holds larger values at the maximum.
bool ScanInt32(const char* text, int32_t& value);
bool ScanInt64(const char* text, int64_t& value);
bool ScanUInt32(const char* text, uint32_t& value);

// The maximal runs of characters other than separator, in order (empty
// runs skipped). The separator must be a byte that no double-byte character
// uses as its second byte (";" or ",").
std::vector<CString> SplitTokens(const char* text, char separator);

}  // namespace Figra
