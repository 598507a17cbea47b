// CNavrelCtrl: the configuration list that the host stores for the control
// ("key=value" lines with the control's settings, the track and mark
// settings and the current map back-end's settings), its writer and reader,
// and the transport helpers shared with the GPS-object lines.
#include "control/NavrelCtrlConfig.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "control/NavrelCtrl.h"
#include "maps/MapWnd.h"
#include "platform/OleTypes.h"
#include "platform/ole/SplitterWnd.h"
#include "util/NumberText.h"
#include "util/PathUtil.h"

namespace {

// Turns the control's settings into "key=value" lines and back. BuildConfigurationLines first
// refreshes zoom, centre and map options from the live map window, if there is one, and then
// writes them with the control's own members. ReadConfigurationLines matches each key, stores the
// values in the same members and puts unrecognised keys into m_mapOptions, which the writer emits
// again. A key added to one side therefore needs its counterpart on the other.
CString Line(const char* key, int64_t number) {
  CString line;
  line.Format("%s=%lld", key, static_cast<long long>(number));
  return line;
}

CString Line(const char* key, const CString& text) { return CString(key) + "=" + text; }

}  // namespace

bool ScanConfigInteger(const char* text, int32_t& value) { return Base::ScanInteger(text, value); }

float ScanConfigFloat(const char* text) {
  double scanned = 0.0;
  if (!Base::ScanDouble(text, scanned)) return 1.0f;
  // Converting a double beyond the float range is undefined in C++, so such values take the other
  // path: 1e39 gives plus infinity, -1e39 minus infinity. NaN fails the range comparison and needs
  // its own test.
  if (std::isnan(scanned) || std::fabs(scanned) <= FLT_MAX) return static_cast<float>(scanned);
  return std::copysign(HUGE_VALF, static_cast<float>(scanned > 0 ? 1 : -1));
}

HRESULT WriteConfigurationArray(const CStringArray& lines, VARIANT* configuration) {
  if (!configuration) return E_POINTER;
  // VariantClear acts on the old vt, so the caller must pass an initialised VARIANT.
  const HRESULT cleared = VariantClear(configuration);
  if (FAILED(cleared)) return cleared;
  SAFEARRAY* array = Base::MakeBstrArray(lines, CP_THREAD_ACP);
  if (!array) return E_FAIL;
  // The type is set only once the array exists, so a failure above leaves the VARIANT empty. From
  // here the caller owns the array.
  configuration->vt = VT_ARRAY | VT_BSTR;
  configuration->parray = array;
  return S_OK;
}

// ---------------------------------------------------------------------------
// The configuration list

void CNavrelCtrl::UpdateZoomLevel() {
  if (!m_pMapWnd) return;
  const int32_t zoom = m_pMapWnd->GetZoomLevel();
  // A negative level from the map window is not taken over; the last known zoom stays.
  if (zoom >= 0) m_zoomLevel = zoom;
}

void CNavrelCtrl::BuildConfigurationLines(CStringArray& lines) {
  lines.RemoveAll();
  // Without a map window the options read last are kept, so that a save
  // before the map exists (or after a cancelled chooser) loses nothing.
  if (m_pMapWnd) {
    m_mapOptions.RemoveAll();
    m_pMapWnd->SaveSettings(&m_mapOptions);
  }

  // The live centre goes into locals only, so saving leaves m_centerLongitude and m_centerLatitude
  // unchanged, whereas the zoom call below updates its member.
  int32_t longitude = m_centerLongitude, latitude = m_centerLatitude;
  if (m_pMapWnd) {
    int32_t x = 0, y = 0;
    if (m_pMapWnd->GetCenter(&x, &y)) {
      longitude = x;
      latitude = y;
    }
  }
  // Must run before the ZoomLevelNavrel line is built, which reads m_zoomLevel.
  UpdateZoomLevel();
  int32_t infoWidth = m_displayInfoWidth;
  // The live width of column 0 is used only while the splitter window exists; otherwise the stored
  // width is written again.
  if (auto* splitter = dynamic_cast<CSplitterWnd*>(m_pSplitter); splitter && splitter->m_hWnd) {
    int current = 0, minimum = 0;
    splitter->GetColumnInfo(0, current, minimum);
    infoWidth = current;
  }
  // The path is shortened in a copy, so the member keeps its full form for use at run time.
  CString mappingFile = m_mappingFile;
  MakePathRelative(mappingFile, m_hostDirectory0, m_hostDirectory3);

  const VTrackOptions& track = m_trackOptions;
  lines.Add(Line("Map", Maps::ToSavedNumber(m_mapType)));
  lines.Add(Line("XCoordinate", longitude));
  lines.Add(Line("YCoordinate", latitude));
  lines.Add(Line("ZoomLevelNavrel", m_zoomLevel));
  lines.Add(Line("DisplayInfo", m_displayInfo ? 1 : 0));
  lines.Add(Line("DisplayInfoWidth", infoWidth));
  lines.Add(Line("DisplayTrack", m_displayTrack ? 1 : 0));
  // Colours are written as signed numbers, so one with the top bit set appears negative; the cast
  // back to COLORREF on reading restores the same bits.
  lines.Add(Line("TrackOptionsPreviewBackgroundColor", static_cast<int32_t>(m_previewBackgroundColor)));
  lines.Add(Line("MapWindowAutoScroll", m_mapWindowAutoScroll ? 1 : 0));
  lines.Add(Line("StartPropertyPageID", static_cast<int32_t>(m_startPageId)));
  lines.Add(Line("FigraObjectMappingFile", mappingFile));
  lines.Add(Line("FigraObjectSelection", m_objectSelection));
  lines.Add(Line("TrackSize", track.TrackSize));
  lines.Add(Line("TrackGranularity", track.TrackGranularity));
  lines.Add(Line("TrackStyle", track.TrackStyle));
  lines.Add(Line("TrackWidth", track.TrackWidth));
  lines.Add(Line("ColTrack", static_cast<int32_t>(track.ColTrack)));
  lines.Add(Line("MarkType", track.MarkType));
  lines.Add(Line("MarkWidth", track.MarkWidth));
  lines.Add(Line("MarkSizeFactor", track.MarkSizeFactor));
  lines.Add(Line("MarkColor", static_cast<int32_t>(track.MarkColor)));
  lines.Add(Line("MarkFillColor", static_cast<int32_t>(track.MarkFillColor)));
  for (const auto& [key, value] : m_mapOptions) lines.Add(key + "=" + value);
  static const char* const kObjectKeys[] = {"GPS_x", "GPS_y", "GPS_z", "GPS_course", "GPS_speed"};
  // Writes Object_1=GPS_x to Object_5=GPS_speed. The order must match the bare position-signal
  // lines of the GPS-object writer, because its reader pairs the two lists by position.
  for (int i = 0; i < 5; ++i) {
    CString key;
    key.Format("Object_%d", i + 1);
    lines.Add(Line(key, kObjectKeys[i]));
  }
  lines.Add(Line("IsBrisen", m_isBrisen ? 1 : 0));
}

// Settings without a line keep their current value; only the map options and the legacy object
// list start empty. If a key is repeated, the later usable value wins.
void CNavrelCtrl::ReadConfigurationLines(const CStringArray& lines) {
  m_mapOptions.RemoveAll();
  m_legacyObjectList.RemoveAll();
  bool centreRead = false;
  bool zoomLevelRead = false;

  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    // Splits at the first "=", so "a=b=c" gives key "a" and value "b=c". A line without "=" gets
    // an empty key and is skipped below.
    const int equals = line.Find('=');
    const CString key = equals < 0 ? CString() : line.Left(equals);
    const CString value = equals < 0 ? CString() : line.Mid(equals + 1);
    // A value that holds no number leaves a numeric setting as it is.
    int32_t number = 0;
    const bool numeric = ScanConfigInteger(value, number);
    const auto is = [&key](const char* name) { return key.CompareNoCase(name) == 0; };

    // Set before the key is checked, so even a line that is skipped counts as a loaded
    // configuration; an empty list does not.
    m_configurationLoaded = true;
    if (key.IsEmpty()) continue;  // nothing to store it under
    if (is("Map")) {
      if (numeric) Maps::FromSavedNumber(number, &m_mapType);
    } else if (is("XCoordinate")) {
      if (numeric) m_centerLongitude = number;
      // Set even if the value holds no number: the mere presence of either coordinate line
      // suppresses the default centre below.
      centreRead = true;
    } else if (is("YCoordinate")) {
      if (numeric) m_centerLatitude = number;
      centreRead = true;
    } else if (is("ZoomLevelNavrel")) {
      if (numeric) {
        m_zoomLevel = number;
        m_zoomLevelSet = true;
      }
      zoomLevelRead = true;
    } else if (is("DisplayInfo")) {
      if (numeric) m_displayInfo = number != 0;
    } else if (is("DisplayInfoWidth")) {
      if (numeric && number >= 0) m_displayInfoWidth = number;
    } else if (is("DisplayTrack")) {
      if (numeric) m_displayTrack = number != 0;
    } else if (is("TrackOptionsPreviewBackgroundColor")) {
      if (numeric) m_previewBackgroundColor = static_cast<COLORREF>(number);
    } else if (is("MapWindowAutoScroll")) {
      if (numeric) m_mapWindowAutoScroll = number != 0;
    } else if (is("StartPropertyPageID")) {
      if (numeric) m_startPageId = static_cast<uint32_t>(number);
    } else if (is("FigraObjectMappingFile")) {
      // Resolves the path against the host directory, the counterpart of MakePathRelative in the
      // writer.
      m_mappingFile = MakeAbsolutePath(value, AsDirectory(m_hostDirectory0));
    } else if (is("FigraObjectSelection")) {
      m_objectSelection = value;
    } else if (is("TrackSize")) {
      // A negative size would make every track bound meaningless.
      if (numeric && number >= 0) m_trackOptions.TrackSize = number;
    } else if (is("TrackGranularity")) {
      if (numeric && number >= 0) m_trackOptions.TrackGranularity = number;
    } else if (is("TrackStyle")) {
      if (numeric) m_trackOptions.SetTrackStyle(number);
    } else if (is("TrackWidth")) {
      // Only the low byte is kept, so 258 becomes 2.
      if (numeric) m_trackOptions.TrackWidth = static_cast<int8_t>(static_cast<uint8_t>(number & 0xFF));
    } else if (is("ColTrack")) {
      if (numeric) m_trackOptions.ColTrack = static_cast<COLORREF>(number);
    } else if (is("MarkType")) {
      if (numeric) m_trackOptions.SetMarkType(number);
    } else if (is("MarkWidth")) {
      if (numeric && number >= 0) m_trackOptions.MarkWidth = number;
    } else if (is("MarkSizeFactor")) {
      if (numeric && number >= 0) m_trackOptions.MarkSizeFactor = number;
    } else if (is("MarkColor")) {
      if (numeric) m_trackOptions.MarkColor = static_cast<COLORREF>(number);
    } else if (is("MarkFillColor")) {
      if (numeric) {
        m_trackOptions.MarkFillColor = static_cast<COLORREF>(number);
        m_trackOptions.MarkFillColorSet = true;
      }
    } else if (is("Object_1") || is("Object_2") || is("Object_3") || is("Object_4") ||
               is("Object_5")) {
      // Values are collected in line order; the number in the key is not used for sorting.
      m_legacyObjectList.Add(value);
    } else if (is("IsBrisen")) {
      if (numeric) m_isBrisen = number != 0;
    } else if (is("IsOffline")) {
      // The online back-end wrote it among its settings and reads it there.
      m_isOffline = numeric && number == 1;
      m_mapOptions.SetAt(key, value);
    } else if (is("DisableFigraObjectInversion")) {
      if (numeric) m_disableFigraObjectInversion = number != 0;
    } else if (is("DisableMapTooltip")) {
      if (numeric) m_disableMapTooltip = number != 0;
    } else if (is("InitialTrackColorObjectDisplayName")) {
      m_trackOptions.TrackColorSignal.displayName = value;
    } else if (is("InitialMarkColorObjectDisplayName")) {
      m_trackOptions.MarkColorSignal.displayName = value;
    } else if (is("InitialMarkFillColorObjectDisplayName")) {
      m_trackOptions.MarkFillColorSignal.displayName = value;
    } else if (!zoomLevelRead && (is("ScaleFactor") || is("Altitude") || is("ZoomLevel"))) {
      // Zoom keys of older configurations; a "ZoomLevelNavrel" line wins.
      if (numeric) {
        // If ZoomLevelNavrel follows later with a number, it overwrites this one.
        m_zoomLevel = number;
        m_zoomLevelSet = true;
      }
    } else {
      // Also receives an older zoom key that comes after a ZoomLevelNavrel line, since the branch
      // above no longer accepts it.
      m_mapOptions.SetAt(key, value);
    }
  }

  // Decided after the loop because the Map line may stand anywhere in the list and the defaults
  // depend on the final map type.
  if (!centreRead && (m_mapType == Maps::MappleX || m_mapType == Maps::MappleG)) {
    m_centerLongitude = kMappleDefaultCenterLongitude;
    m_centerLatitude = kMappleDefaultCenterLatitude;
  }
  // Replaces even a width taken from a TrackWidth line, so it has to stay behind the loop.
  if (!zoomLevelRead && m_mapType == Maps::MappleX) m_trackOptions.TrackWidth = 2;
}
