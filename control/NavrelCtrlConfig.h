// Text helpers of the configuration exchange: the GPS-object line parser,
// locale-independent number reading and the writer of line lists as
// VARIANTs (VT_ARRAY | VT_BSTR, thread ANSI code page); they are read with
// Base::ReadVariantLines.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Collections.h"
#include "platform/CString.h"

// The MappleX and MappleG maps open here when no configuration gave a centre
// (micro-degrees: Tokyo Station).
constexpr int32_t kMappleDefaultCenterLongitude = 139767125;
constexpr int32_t kMappleDefaultCenterLatitude = 35681236;

// The integer at the start of text the way "%d" scans one (white space, sign,
// digits), in any locale. Values above INT32_MAX up to UINT32_MAX wrap, so a
// colour written unsigned reads back; false, value untouched, when no number
// starts there or it lies outside that range.
bool ScanConfigInteger(const char* text, int32_t& value);

// A constant the way "%f" scans it into a float, in any locale: 1.0 when no
// number starts the text; beyond the float range the infinity of its sign.
float ScanConfigFloat(const char* text);

// A "GPSObj_<n>=<key>=<value>" line. S_FALSE when the line holds no "=" or
// no "GPSObj_"; E_FAIL when the key is empty; S_OK otherwise. Empty tokens
// between "=" are skipped; the value is the rest of the line after the key
// (so values may hold "="). number is 0 when the first token carries none.
HRESULT ParseGpsObjectEntry(const char* line, CString& value, CString& key, int32_t& number);

// Hands lines to the caller as VT_ARRAY | VT_BSTR. The out VARIANT is
// cleared first (its error comes back when that fails); E_FAIL when the
// array cannot be made.
HRESULT WriteConfigurationArray(const CStringArray& lines, VARIANT* configuration);
