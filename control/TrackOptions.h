// VTrackOptions: the control's record of track and mark appearance (track
// size and granularity, line and mark settings, three colour-signal
// references). The colour-signal records themselves belong to the control.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/HostSignalRecord.h"
#include "platform/CString.h"

// One colour that may follow a host signal: the binding's record (not owned)
// or null, and the last signal's name and display text, which stay when the
// record goes so that it can be bound again.
struct VColorSignalReference {
  VHostSignalRecord* record = nullptr;
  CString name;
  CString displayName;
};

class VTrackOptions {
 public:
  int32_t TrackSize = 100;
  int32_t TrackGranularity = 1000;
  int32_t TrackStyle = 1;
  int8_t TrackWidth = 2;
  COLORREF ColTrack = 0;
  VColorSignalReference TrackColorSignal;
  int32_t MarkType = 0;
  int32_t MarkWidth = 2;
  int32_t MarkSizeFactor = 1;
  COLORREF MarkColor = 0;
  // No value until the configuration or the page sets one.
  COLORREF MarkFillColor = 0;
  bool MarkFillColorSet = false;
  VColorSignalReference MarkColorSignal;
  VColorSignalReference MarkFillColorSignal;

  void GetSizeAndGranularity(int32_t& trackSize, int32_t& trackGranularity) const {
    trackSize = TrackSize;
    trackGranularity = TrackGranularity;
  }
  void GetLineOptions(int32_t& trackStyle, int32_t& trackWidth, COLORREF& colTrack) const {
    trackStyle = TrackStyle;
    trackWidth = TrackWidth;
    colTrack = ColTrack;
  }
  void GetMarkOptions(int32_t& markType, int32_t& markWidth, int32_t& markSizeFactor,
                      COLORREF& markColor, COLORREF& markFillColor) const {
    markType = MarkType;
    markWidth = MarkWidth;
    markSizeFactor = MarkSizeFactor;
    markColor = MarkColor;
    markFillColor = MarkFillColor;
  }
  void SetSizeAndGranularity(int32_t trackSize, int32_t trackGranularity) {
    TrackSize = trackSize;
    TrackGranularity = trackGranularity;
  }
  // TrackWidth keeps the low 8 bits.
  void SetLineOptions(int32_t trackStyle, int32_t trackWidth, COLORREF colTrack) {
    TrackStyle = trackStyle;
    TrackWidth = static_cast<int8_t>(static_cast<uint8_t>(trackWidth & 0xFF));
    ColTrack = colTrack;
  }
  void SetMarkOptions(int32_t markType, int32_t markWidth, int32_t markSizeFactor,
                      COLORREF markColor, COLORREF markFillColor) {
    MarkType = markType;
    MarkWidth = markWidth;
    MarkSizeFactor = markSizeFactor;
    MarkColor = markColor;
    MarkFillColor = markFillColor;
    MarkFillColorSet = true;
  }
  // Values outside 0 to 5 (negative ones included) are stored as 0.
  void SetTrackStyle(int32_t value) { TrackStyle = static_cast<uint32_t>(value) > 5u ? 0 : value; }
  // Values outside 0 to 14 (negative ones included) are stored as 0.
  void SetMarkType(int32_t value) { MarkType = static_cast<uint32_t>(value) > 14u ? 0 : value; }
  void SetTrackColorSignal(VHostSignalRecord* record) { SetSignal(TrackColorSignal, record); }
  void SetMarkColorSignal(VHostSignalRecord* record) { SetSignal(MarkColorSignal, record); }
  void SetMarkFillColorSignal(VHostSignalRecord* record) { SetSignal(MarkFillColorSignal, record); }

 private:
  static void SetSignal(VColorSignalReference& reference, VHostSignalRecord* record) {
    reference.record = record;
    if (record != nullptr) {
      reference.name = record->GetName();
      reference.displayName = record->GetDisplayName();
    }
  }
};
