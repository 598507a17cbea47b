// Numbers as text independent of the C run-time locale: the decimal
// separator is always ".", whatever setlocale the host or a system dialog
// left behind. Profile values and conversion rules go through these.
#pragma once

#include <cstdint>
#include <string>

namespace Base {

// Reads a number the way "%lf" scans one: leading white space skipped, an
// optional sign, then the longest decimal or exponent form ("inf" and "nan"
// included). False, with value untouched, when no number starts there or it
// lies outside the range of a double. end (optional) gets the first byte
// after the number.
bool ScanDouble(const char* text, double& value, const char** end = nullptr);

// The integer at the start of text the way "%d" scans one (white space,
// sign, digits), in any locale. Values above INT32_MAX up to UINT32_MAX wrap,
// so a number written unsigned reads back; false, value untouched, when no
// number starts there or it lies outside that range.
bool ScanInteger(const char* text, int32_t& value);

// Like atof: the number at the start of the text, 0 when there is none.
double TextToDouble(const char* text);

// printf "%<width>.<precision>f" in the "C" locale (right-aligned in width).
std::string FormatFixed(double value, int precision, int width = 0);

}  // namespace Base
