// The command table and its text form for the host (ITelmiraActiveX3).
#include "control/CommandTable.h"

#include <oleauto.h>

#include <cstdio>

namespace NavrelCommands {

namespace {

// Holds the fixed list of commands offered to the host and turns it into automation data. Row
// builds the constant records of kCommands, which GetCommandTable exposes as they are. For the
// text form, MakeCommandTableVariant walks the table and has FormatCommandRecord write each
// record's columns as BSTRs straight into the cells of a two-dimensional SAFEARRAY. One string
// that cannot be allocated fails the whole conversion, so the caller gets a full table or an error
// code.
constexpr HostCommandRecord Row(uint16_t id, const char* name, uint16_t image, int32_t flag2,
                                int32_t flag5, int key) {
  // Braces reject narrowing a non-constant int, hence the cast. VK_OEM_PERIOD is 190 and becomes
  // -66 as a signed byte; 'M' (77) is unchanged.
  return HostCommandRecord{id, name, image, 0, flag2, 0, 0, flag5, static_cast<int8_t>(key)};
}

// Keys above 127 (the comma and period keys) are stored as signed 8-bit
// values; the host receives them that way.
const HostCommandRecord kCommands[kCommandCount] = {
    Row(kPopupMaps, "ID_POPUP_MAPS", kNoImage, 0, 1, 0),
    Row(kPopupOptions, "ID_POPUP_OPTIONS", 0, 0, 1, 'M'),
    Row(kPopupMapOptions, "ID_POPUP_MAPOPTIONS", kNoImage, 0, 1, 0),
    Row(kPopupCalibration, "ID_POPUP_CALIBRATION", kNoImage, 0, 1, 0),
    Row(kPopupLocations, "ID_POPUP_LOCATIONS", kNoImage, 0, 1, 'L'),
    Row(kPopupPosition, "ID_POPUP_POSITION", kNoImage, 1, 1, 'B'),
    Row(kPopupDisplayInfo, "ID_POPUP_DISPLAYINFO", 3, 0, 1, 'I'),
    Row(kPopupTrack, "ID_POPUP_TRACK", 2, 0, 1, 'T'),
    Row(kPopupBitmap, "ID_POPUP_BITMAP", 11, 0, 1, 'B'),
    Row(kPopupAll, "ID_POPUP_ALL", 4, 0, 1, 'A'),
    Row(kPopupZoomIn, "ID_POPUP_ZOOMIN", 5, 0, 1, 'E'),
    Row(kPopupZoomOut, "ID_POPUP_ZOOMOUT", 6, 0, 1, 'D'),
    Row(kPopupNorth, "ID_POPUP_NORTH", 7, 0, 1, VK_UP),
    Row(kPopupSouth, "ID_POPUP_SOUTH", 8, 0, 1, VK_DOWN),
    Row(kPopupWest, "ID_POPUP_WEST", 9, 0, 1, VK_LEFT),
    Row(kPopupEast, "ID_POPUP_EAST", 10, 0, 1, VK_RIGHT),
    Row(kPopupFit, "ID_POPUP_FIT", kNoImage, 0, 1, 'F'),
    Row(kPopupMeasureMarker, "ID_POPUP_MEASUREMARKER", kNoImage, 0, 1, static_cast<int8_t>(VK_OEM_PERIOD)),
    Row(kPopupDifMarker, "ID_POPUP_DIFMARKER", kNoImage, 0, 1, static_cast<int8_t>(VK_OEM_COMMA)),
    Row(kPopupMapWindowAutoScroll, "ID_POPUP_MAPWINDOWAUTOSCROLL", kNoImage, 0, 1, 'W'),
    Row(kPopupMapPoint, "ID_POPUP_MAPPOINT", kNoImage, 0, 0, VK_SPACE),
    Row(kRefreshMap, "ID_REFRESH_MAP", kNoImage, 1, 1, 'R'),
    Row(kMapChangeGoogle, "ID_REGTEST_CMD_MAPCHANGE_GOOGLE", kNoImage, 0, 0, 0),
    Row(kMapChangeMapPoint, "ID_REGTEST_CMD_MAPCHANGE_MAPPOINT", kNoImage, 0, 0, 0),
    Row(kMapChangeTeleAtlas, "ID_REGTEST_CMD_MAPCHANGE_TELEATLAS", kNoImage, 0, 0, 0),
    Row(kMapChangeOpenStreetMap, "ID_REGTEST_CMD_MAPCHANGE_OPENSTREETMAP", kNoImage, 0, 0, 0),
};

// The texts are ASCII: widened byte by byte.
BSTR AsciiBstr(const char* text) {
  wchar_t wide[64];
  size_t n = 0;
  // Stops at 63 characters, so a longer text is cut. No terminator is written because
  // SysAllocStringLen takes the length and adds its own.
  for (; text[n] != '\0' && n + 1 < sizeof wide / sizeof wide[0]; ++n)
    wide[n] = static_cast<unsigned char>(text[n]);
  return SysAllocStringLen(wide, static_cast<UINT>(n));
}

// The unsigned columns hold 16-bit values and the signed ones 32 or 8 bits:
// one signed decimal form serves them all.
BSTR NumberBstr(long long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", value);
  return AsciiBstr(text);
}

}  // namespace

const HostCommandRecord* GetCommandTable() { return kCommands; }

// On success the caller owns the strings. Old contents of columns are overwritten without being
// freed, so pass empty cells.
bool FormatCommandRecord(const HostCommandRecord& r, BSTR columns[kCommandColumns]) {
  columns[0] = NumberBstr(r.commandId);
  columns[1] = AsciiBstr(r.name);
  columns[2] = NumberBstr(r.imageIndex);
  columns[3] = NumberBstr(r.flag1);
  columns[4] = NumberBstr(r.flag2);
  columns[5] = NumberBstr(r.flag3);
  columns[6] = NumberBstr(r.flag4);
  columns[7] = NumberBstr(r.flag5);
  columns[8] = NumberBstr(r.key);
  bool ok = true;
  for (size_t i = 0; i < kCommandColumns; ++i) ok = ok && columns[i] != nullptr;
  if (!ok) {
    for (size_t i = 0; i < kCommandColumns; ++i) {
      SysFreeString(columns[i]);
      // The cells may belong to a SAFEARRAY that is destroyed next; a pointer left here would be
      // freed twice.
      columns[i] = nullptr;
    }
  }
  return ok;
}

HRESULT MakeCommandTableVariant(VARIANT* out) {
  if (out == nullptr) return E_POINTER;
  SAFEARRAYBOUND bounds[2] = {{static_cast<ULONG>(kCommandColumns), 0},
                              {static_cast<ULONG>(kCommandCount), 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_BSTR, 2, bounds);
  if (array == nullptr) return E_OUTOFMEMORY;
  BSTR* cells = nullptr;
  HRESULT hr = SafeArrayAccessData(array, reinterpret_cast<void**>(&cells));
  if (SUCCEEDED(hr)) {
    // The first dimension varies fastest: row r's columns lie together.
    for (size_t row = 0; row < kCommandCount && SUCCEEDED(hr); ++row) {
      // With nine columns, row 2 starts at cell 18. SafeArrayCreate zeroes the cells, so rows not
      // reached stay null.
      if (!FormatCommandRecord(kCommands[row], cells + row * kCommandColumns)) hr = E_OUTOFMEMORY;
    }
    // Must come before SafeArrayDestroy, which refuses an array that is still locked.
    SafeArrayUnaccessData(array);
  }
  if (FAILED(hr)) {
    SafeArrayDestroy(array);  // frees the strings already made
    return hr;
  }
  // Reached only on success, so a failure leaves out untouched. VariantInit does not release an
  // earlier value; the caller then owns the array.
  VariantInit(out);
  out->vt = VT_ARRAY | VT_BSTR;
  out->parray = array;
  return S_OK;
}

}  // namespace NavrelCommands
