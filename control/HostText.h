// Small helpers the control's parts share around the host's calls: signal
// names and texts as 8-bit strings, key comparison, and the distance of two
// host times.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/HostInterfaces.h"
#include "platform/CString.h"
#include "platform/OleTypes.h"

// Cuts a text longer than 1024 characters to its first 1024.
void LimitStringLength(CString& text);

namespace NavrelHost {

// Samples of the x and y signals closer than this (ns) belong to one position.
constexpr uint64_t kSampleTolerance = 1000000;

// Configuration and attribute keys compare without regard to case.
inline bool KeyIs(const CString& key, const char* name) { return key.CompareNoCase(name) == 0; }

// The host's full name of a signal; false, name untouched, when it fails.
inline bool HostSignalName(IHostSink* sink, uint32_t hostId, CString& name) {
  if (!sink || hostId == 0) return false;
  Base::Bstr text;
  if (FAILED(sink->GetSignalName(hostId, &text))) return false;
  name = text.ToMb(CP_THREAD_ACP);
  return true;
}

// The host's text of a signal for a code; false, text untouched, on failure.
inline bool HostSignalText(IHostSink* sink, uint32_t hostId, LONG code, CString& text) {
  if (!sink) return false;
  Base::Bstr value;
  LONG number = 1;
  if (FAILED(sink->GetSignalText(hostId, code, &value, &number))) return false;
  text = value.ToMb(CP_THREAD_ACP);
  return true;
}

// |a - b| without overflow: host times are outside values.
inline uint64_t TimeDistance(int64_t a, int64_t b) {
  return a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
               : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
}

}  // namespace NavrelHost
