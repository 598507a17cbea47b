// The pair of host history readers that the track roads and the analysis
// updater walk a recording with: opening and closing the readers of an
// object's "GPS_x" and "GPS_y" signals, reading one sample, and the step that
// keeps the two readers together. Usable on any thread: nothing here touches
// a GPS object after the pair is made.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "control/HostText.h"
#include "framework/HostInterfaces.h"
#include "gps/GPSObject.h"

namespace NavrelHost {

// One step of one reader; a reader of 0 is never handed to the host and
// counts as a failed step. time is written only on success.
inline __attribute__((always_inline)) HRESULT StepHistoryReader(IHostSink* sink,
                                                                HostHistoryReader reader,
                                                                LONG direction, int64_t& time) {
  if (reader == 0) return E_FAIL;
  ULONGLONG found = 0;
  const HRESULT hr = sink->StepHistory(reader, direction, &found);
  if (SUCCEEDED(hr)) time = static_cast<int64_t>(found);
  return hr;
}

// Steps both readers to their next samples; when their times differ by more
// than the sample tolerance the one that ran ahead is stepped back, so that
// the pair stays on one position. next := the later of the two times.
inline __attribute__((always_inline)) void StepHistoryPair(IHostSink* sink,
                                                           HostHistoryReader readerX,
                                                           HostHistoryReader readerY, int64_t t,
                                                           int64_t* next, HRESULT* statusX,
                                                           HRESULT* statusY) {
  int64_t tx = 0, ty = 0;
  HRESULT sx = StepHistoryReader(sink, readerX, +1, tx);
  HRESULT sy = StepHistoryReader(sink, readerY, +1, ty);
  if (__builtin_expect(TimeDistance(tx, ty) > kSampleTolerance, 0)) {
    if (SUCCEEDED(sx) && tx > t && ty > tx) {
      ty = 0;
      sy = StepHistoryReader(sink, readerY, -1, ty);
    } else if (SUCCEEDED(sy) && ty > t && tx > ty) {
      tx = 0;
      sx = StepHistoryReader(sink, readerX, -1, tx);
    }
  }
  *next = std::max(tx, ty);
  *statusX = sx;
  *statusY = sy;
}

// Both coordinates known (neither is the no-position value).
inline bool IsKnownPosition(int32_t x, int32_t y) {
  return x != VGPSObject::kNoPosition && y != VGPSObject::kNoPosition;
}

// The two history readers of an x and a y signal; they are closed when the
// pair goes, whatever happened in between. The sink must stay connected for
// the pair's life.
class HistoryReaderPair {
 public:
  // The readers of an object's "GPS_x" and "GPS_y" signals; a coordinate
  // without reader reads as the object's current value.
  HistoryReaderPair(IHostSink* sink, const VGPSObject& object)
      : HistoryReaderPair(sink, HostIdOf(object, "GPS_x"), HostIdOf(object, "GPS_y"),
                          object.GetLongitude(), object.GetLatitude()) {}
  // The readers of two host ids (0: no signal); a coordinate without reader
  // reads as its default.
  HistoryReaderPair(IHostSink* sink, uint32_t hostIdX, uint32_t hostIdY, int32_t defaultX,
                    int32_t defaultY)
      : m_sink(sink), m_hostIdX(hostIdX), m_hostIdY(hostIdY), m_defaultX(defaultX),
        m_defaultY(defaultY) {
    m_readerX = Open(hostIdX);
    m_readerY = Open(hostIdY);
  }
  ~HistoryReaderPair() {
    if (m_readerX != 0) m_sink->CloseHistory(m_readerX);
    if (m_readerY != 0) m_sink->CloseHistory(m_readerY);
  }
  HistoryReaderPair(const HistoryReaderPair&) = delete;
  HistoryReaderPair& operator=(const HistoryReaderPair&) = delete;

  bool AnyOpen() const { return m_readerX != 0 || m_readerY != 0; }
  HostHistoryReader X() const { return m_readerX; }
  HostHistoryReader Y() const { return m_readerY; }
  uint32_t HostIdX() const { return m_hostIdX; }
  uint32_t HostIdY() const { return m_hostIdY; }
  // The host id the recording is named by: x, else y.
  uint32_t SourceHostId() const { return m_hostIdX != 0 ? m_hostIdX : m_hostIdY; }

  // The sample at the readers' position. False when every open reader failed
  // to read; a coordinate whose read failed is unknown, one without reader
  // is the default.
  bool Read(int32_t& x, int32_t& y) const {
    bool anyRead = false;
    x = ReadOne(m_readerX, m_defaultX, anyRead);
    y = ReadOne(m_readerY, m_defaultY, anyRead);
    return anyRead;
  }

  // Steps the pair (see StepHistoryPair).
  void Step(int64_t t, int64_t* next, HRESULT* statusX, HRESULT* statusY) const {
    StepHistoryPair(m_sink, m_readerX, m_readerY, t, next, statusX, statusY);
  }

  // The host id an object's key is bound to; 0 when unbound.
  static uint32_t HostIdOf(const VGPSObject& object, const char* key) {
    uint32_t hostId = 0;
    return object.LookupSignalHandle(key, hostId) ? hostId : 0;
  }

 private:
  HostHistoryReader Open(uint32_t hostId) const {
    if (hostId == 0) return 0;
    HostHistoryReader opened = 0;
    // A failed open may still write a reader value: it is not ours to close.
    return SUCCEEDED(m_sink->OpenHistory(hostId, &opened)) ? opened : 0;
  }
  int32_t ReadOne(HostHistoryReader reader, int32_t fallback, bool& anyRead) const {
    if (reader == 0) return fallback;
    double value = 0.0;
    if (FAILED(m_sink->GetHistoryValue(reader, 1, &value))) return VGPSObject::kNoPosition;
    anyRead = true;
    return VGPSObject::MicroDegreesFromDegrees(value);
  }

  IHostSink* m_sink;
  uint32_t m_hostIdX;
  uint32_t m_hostIdY;
  int32_t m_defaultX;
  int32_t m_defaultY;
  HostHistoryReader m_readerX = 0;
  HostHistoryReader m_readerY = 0;
};

}  // namespace NavrelHost
