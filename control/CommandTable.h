// The control's command table: the commands a host puts into its menus,
// toolbar and shortcut keys, with their pictures in the toolbar bitmap, and
// the text form the host receives (a 9 x 26 array of BSTRs).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <cstdint>

namespace NavrelCommands {

// Command ids of the control (WM_COMMAND ids).
enum : UINT {
  kPopupMaps = 40001,
  kPopupTrackOptions = 40002,
  kPopupDisplayInfo = 40003,
  kPopupTrack = 40004,
  kPopupBitmap = 40005,
  kPopupAll = 40006,
  kPopupZoomIn = 40007,
  kPopupZoomOut = 40008,
  kPopupFit = 40009,
  kPopupNorth = 40010,
  kPopupSouth = 40011,
  kPopupWest = 40012,
  kPopupEast = 40013,
  kPopupMeasureMarker = 40015,
  kPopupDifMarker = 40016,
  kPopupCalibration = 40017,
  kPopupLocations = 40018,
  kPopupPosition = 40019,
  kPopupMapPoint = 40021,
  kPopupOptions = 40027,
  kPopupMapWindowAutoScroll = 40028,
  kPopupMapOptions = 40029,
  kMapChangeGoogle = 40031,
  kMapChangeMapPoint = 40032,
  kMapChangeTeleAtlas = 40033,
  kMapChangeOpenStreetMap = 40034,
  kRefreshMap = 40037,
};

// The toolbar bitmap that imageIndex indexes (a language resource).
constexpr UINT kToolbarBitmapId = 8031;
// imageIndex of a command without a picture.
constexpr uint16_t kNoImage = 65535;

// One row of the command table; the flags' meaning is the host's.
struct HostCommandRecord {
  uint16_t commandId;
  const char* name;
  uint16_t imageIndex;
  int32_t flag1;
  int32_t flag2;
  int32_t flag3;
  int32_t flag4;
  int32_t flag5;
  int8_t key;  // virtual-key code of the shortcut, 0 for none
};

constexpr size_t kCommandCount = 26;
constexpr size_t kCommandColumns = 9;

// The rows in the order the host receives them.
const HostCommandRecord* GetCommandTable();

// The nine texts of one row into columns[0..8] (the caller owns the BSTRs);
// false, nothing left allocated, when a string could not be made.
bool FormatCommandRecord(const HostCommandRecord& record, BSTR columns[kCommandColumns]);

// The text form of the whole table: VT_ARRAY | VT_BSTR with the columns as
// its first dimension (9, lower bound 0) and the rows as its second (26,
// lower bound 0). out must be empty; on failure it stays empty and the
// result is E_OUTOFMEMORY or the failure of the array.
HRESULT MakeCommandTableVariant(VARIANT* out);

}  // namespace NavrelCommands
