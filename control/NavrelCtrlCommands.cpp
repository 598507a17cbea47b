// CNavrelCtrl: the command handlers behind WM_COMMAND and IOleCommandTarget
// (the host's menus, toolbar and keys), and the view presets that graphic
// objects run directly. Their update rules are in NavrelCtrlCommandsUI.cpp.
#include "control/NavrelCtrl.h"
#include "info/InfoWnd.h"

#include "control/CommandTable.h"
#include "maps/MapDlg.h"
#include "maps/MapWnd.h"

using namespace NavrelCommands;

// Routes command ids to the control's handlers and pairs many of them with update handlers that
// govern the menu state. A handler either changes state kept in the control, such as the map type,
// track display or cursor mode, or passes the request to the map window, which may be absent and
// is tested before use. Several finish with NotifyHostStateChanged, after the change has been
// made. The range entry from kPopupAll to kPopupEast goes by numeric id, so renumbering commands
// can change which ones it covers.
BEGIN_COMMAND_MAP(CNavrelCtrl, VOleControl)
  ON_COMMAND(kPopupMaps, &CNavrelCtrl::OnPopupMaps)
  ON_COMMAND(kPopupOptions, &CNavrelCtrl::OnPopupOptions)
  ON_COMMAND(kPopupTrackOptions, &CNavrelCtrl::OnPopupTrackOptions)
  ON_COMMAND(kPopupMapOptions, &CNavrelCtrl::OnPopupMapOptions)
  ON_COMMAND(kPopupBitmap, &CNavrelCtrl::OnPopupBitmap)
  ON_COMMAND(kPopupCalibration, &CNavrelCtrl::OnPopupCalibration)
  ON_COMMAND(kPopupLocations, &CNavrelCtrl::OnPopupLocations)
  ON_COMMAND(kPopupPosition, &CNavrelCtrl::OnPopupPosition)
  ON_COMMAND(kRefreshMap, &CNavrelCtrl::OnRefreshMap)
  ON_COMMAND(kPopupAll, &CNavrelCtrl::OnPopupAll)
  ON_COMMAND(kPopupZoomIn, &CNavrelCtrl::OnPopupZoomIn)
  ON_COMMAND(kPopupZoomOut, &CNavrelCtrl::OnPopupZoomOut)
  ON_COMMAND(kPopupNorth, &CNavrelCtrl::OnPopupNorth)
  ON_COMMAND(kPopupSouth, &CNavrelCtrl::OnPopupSouth)
  ON_COMMAND(kPopupWest, &CNavrelCtrl::OnPopupWest)
  ON_COMMAND(kPopupEast, &CNavrelCtrl::OnPopupEast)
  ON_COMMAND(kPopupFit, &CNavrelCtrl::OnPopupFit)
  ON_COMMAND(kPopupDisplayInfo, &CNavrelCtrl::OnPopupDisplayInfo)
  ON_COMMAND(kPopupTrack, &CNavrelCtrl::OnPopupTrack)
  ON_COMMAND(kPopupMapWindowAutoScroll, &CNavrelCtrl::OnPopupMapWindowAutoScroll)
  ON_COMMAND(kPopupMeasureMarker, &CNavrelCtrl::OnPopupMeasureMarker)
  ON_COMMAND(kPopupDifMarker, &CNavrelCtrl::OnPopupDifMarker)
  ON_COMMAND(kMapChangeGoogle, &CNavrelCtrl::OnMapChangeGoogle)
  ON_COMMAND(kMapChangeMapPoint, &CNavrelCtrl::OnMapChangeMapPoint)
  ON_COMMAND(kMapChangeTeleAtlas, &CNavrelCtrl::OnMapChangeTeleAtlas)
  ON_COMMAND(kMapChangeOpenStreetMap, &CNavrelCtrl::OnMapChangeOpenStreetMap)

  ON_UPDATE_COMMAND_UI(kPopupMaps, &CNavrelCtrl::OnUpdatePopupMaps)
  ON_UPDATE_COMMAND_UI(kPopupOptions, &CNavrelCtrl::OnUpdatePopupOptions)
  ON_UPDATE_COMMAND_UI(kPopupTrackOptions, &CNavrelCtrl::OnUpdateNeedsMapWindow)
  ON_UPDATE_COMMAND_UI_RANGE(kPopupAll, kPopupEast, &CNavrelCtrl::OnUpdateNeedsMapWindow)
  ON_UPDATE_COMMAND_UI(kPopupMapOptions, &CNavrelCtrl::OnUpdatePopupMapOptions)
  ON_UPDATE_COMMAND_UI(kPopupBitmap, &CNavrelCtrl::OnUpdateMapCommand)
  ON_UPDATE_COMMAND_UI(kPopupLocations, &CNavrelCtrl::OnUpdateMapCommand)
  ON_UPDATE_COMMAND_UI(kPopupPosition, &CNavrelCtrl::OnUpdateMapCommand)
  ON_UPDATE_COMMAND_UI(kRefreshMap, &CNavrelCtrl::OnUpdateMapCommand)
  ON_UPDATE_COMMAND_UI(kPopupCalibration, &CNavrelCtrl::OnUpdatePopupCalibration)
  ON_UPDATE_COMMAND_UI(kPopupDisplayInfo, &CNavrelCtrl::OnUpdatePopupDisplayInfo)
  ON_UPDATE_COMMAND_UI(kPopupTrack, &CNavrelCtrl::OnUpdatePopupTrack)
  ON_UPDATE_COMMAND_UI(kPopupMapWindowAutoScroll, &CNavrelCtrl::OnUpdatePopupMapWindowAutoScroll)
  ON_UPDATE_COMMAND_UI(kPopupMeasureMarker, &CNavrelCtrl::OnUpdatePopupMeasureMarker)
  ON_UPDATE_COMMAND_UI(kPopupDifMarker, &CNavrelCtrl::OnUpdatePopupDifMarker)
END_COMMAND_MAP()

bool CNavrelCtrl::RunViewPreset(int32_t preset) {
  // Preset numbers are separate from both the command ids and the directions of MapScroll: preset
  // 5 runs OnPopupWest, which scrolls in direction 3. The handlers are called directly, without
  // passing through the update rules. True means the number is known, not that the view changed;
  // without a map window, preset 5 does nothing and still returns true.
  switch (preset) {
    case 0: OnPopupAll(); return true;
    case 1: OnPopupZoomIn(); return true;
    case 2: OnPopupZoomOut(); return true;
    case 3: OnPopupNorth(); return true;
    case 4: OnPopupSouth(); return true;
    case 5: OnPopupWest(); return true;
    case 6: OnPopupEast(); return true;
    case 7: OnPopupCalibration(); return true;
    default: return false;
  }
}

bool CNavrelCtrl::IsConfigurationAllowed() const {
  // A host without this sink interface cannot forbid configuration, so it counts as allowed.
  IHostSink2* sink2 = GetSink2();
  return !sink2 || sink2->IsConfigurationAllowed() != 0;
}

// ---------------------------------------------------------------------------
// Map back-end and signals

void CNavrelCtrl::OnPopupMaps() {
  // The conditions are tested here too, so a command that arrives without a menu update is still
  // refused.
  if (m_measurementRunning || !IsConfigurationAllowed() || !GetSink()) return;
  Maps::Map chosen = m_mapType;
  VMapDlg chooser(this, &chosen);
  // The dialog works on a local copy, so cancelling leaves m_mapType alone. Choosing the current
  // type again also ends here, without a switch or a notification.
  if (chooser.DoModal() != IDOK || chosen == m_mapType) return;
  SetMapType(chosen);
  // The window is looked up again after the switch, and takes the focus only if it really exists.
  if (m_pMapWnd && m_pMapWnd->IsWindow()) m_pMapWnd->SetFocus();
  NotifyHostStateChanged();
}

void CNavrelCtrl::OnPopupOptions() { AssignSignals(); }

// These four go straight to SetMapType, without the chooser, the conditions or the notification
// found in OnPopupMaps.
void CNavrelCtrl::OnMapChangeGoogle() { SetMapType(Maps::OnlineGoogle); }
void CNavrelCtrl::OnMapChangeMapPoint() { SetMapType(Maps::MapPoint); }
void CNavrelCtrl::OnMapChangeTeleAtlas() { SetMapType(Maps::Bitmap); }
void CNavrelCtrl::OnMapChangeOpenStreetMap() { SetMapType(Maps::OnlineOsm); }

// ---------------------------------------------------------------------------
// Commands of the back-end

bool CNavrelCtrl::RunMapCommand(UINT id) { return m_pMapWnd && m_pMapWnd->OnMapCommand(id); }

void CNavrelCtrl::OnPopupBitmap() {
  // Showing the locations is kept with the back-end's settings.
  if (RunMapCommand(kPopupBitmap)) NotifyHostStateChanged();
}
// The result is ignored for these four: unlike OnPopupBitmap, they do not notify the host from
// here.
void CNavrelCtrl::OnPopupCalibration() { RunMapCommand(kPopupCalibration); }
void CNavrelCtrl::OnPopupLocations() { RunMapCommand(kPopupLocations); }
void CNavrelCtrl::OnPopupPosition() { RunMapCommand(kPopupPosition); }
void CNavrelCtrl::OnRefreshMap() { RunMapCommand(kRefreshMap); }

// ---------------------------------------------------------------------------
// The view

void CNavrelCtrl::OnPopupAll() {
  // Both fields are set first because ApplyZoomLevel takes no arguments. The zoom steps below call
  // the map window directly instead.
  m_zoomLevelSet = true;
  m_zoomLevel = -1;
  ApplyZoomLevel();
  NotifyHostStateChanged();
}

void CNavrelCtrl::OnPopupZoomIn() {
  // The host is notified even when there is no map window to zoom.
  if (m_pMapWnd) m_pMapWnd->ZoomIn();
  NotifyHostStateChanged();
}

void CNavrelCtrl::OnPopupZoomOut() {
  if (m_pMapWnd) m_pMapWnd->ZoomOut();
  NotifyHostStateChanged();
}

// Map directions: 0 north, 1 east, 2 south, 3 west.
void CNavrelCtrl::OnPopupNorth() {
  // Without a map window the scroll commands do nothing, and unlike zooming they send no
  // notification.
  if (m_pMapWnd) m_pMapWnd->MapScroll(0);
}
void CNavrelCtrl::OnPopupSouth() {
  if (m_pMapWnd) m_pMapWnd->MapScroll(2);
}
void CNavrelCtrl::OnPopupWest() {
  if (m_pMapWnd) m_pMapWnd->MapScroll(3);
}
void CNavrelCtrl::OnPopupEast() {
  if (m_pMapWnd) m_pMapWnd->MapScroll(1);
}

void CNavrelCtrl::OnPopupFit() {
  if (!m_pMapWnd || !m_pMasterObject) return;
  const VGPSTrack* track = m_pMasterObject->GetTrack();
  // A master without recorded positions has no track to fit.
  if (!track || track->GetPositionCount() == 0) return;
  // Passes the address of the track's own positions, with no copy made here. One recorded position
  // is enough to get this far.
  m_pMapWnd->ZoomToTrack(&track->GetPositions());
  NotifyHostStateChanged();
}

void CNavrelCtrl::OnPopupDisplayInfo() {
  // The flag is only read here, so the toggle depends on BuildSplitter and DismantleSplitter to
  // keep it current.
  if (!m_displayInfo) BuildSplitter();
  else DismantleSplitter();
  NotifyHostStateChanged();
}

void CNavrelCtrl::OnPopupTrack() {
  // Flipped first, so that the drawing and the info window below both work with the new value.
  m_displayTrack = !m_displayTrack;
  if (m_pMapWnd) {
    // Objects are drawn only when the track is switched on, while the control is invalidated
    // either way so that a hidden track disappears.
    if (m_displayTrack) m_pMapWnd->DrawObjects(nullptr);
    InvalidateControl(true);
  }
  if (m_pInfoWnd) m_pInfoWnd->UpdateTrackIndicators(m_displayTrack);
  NotifyHostStateChanged();
}

void CNavrelCtrl::OnPopupMapWindowAutoScroll() {
  // Only the flag changes here; nothing is scrolled at once.
  m_mapWindowAutoScroll = !m_mapWindowAutoScroll;
  NotifyHostStateChanged();
}

// ---------------------------------------------------------------------------
// Measurement cursors

void CNavrelCtrl::ToggleCursorMode(uint32_t mode) {
  // Asking for the active mode turns it off, and asking for another switches directly. From mode
  // 1, a request for 1 gives 0 and a request for 2 gives 2.
  m_xTelmiraActiveX.SetCursorMode(m_cursorMode == mode ? 0 : mode);
  // Sent after the mode is set, and only to hosts that provide this sink.
  if (IHostSink8* sink8 = GetSink8()) sink8->NotifyCursorModeChanged();
}

// One field holds the mode, so the two cursors exclude each other.
void CNavrelCtrl::OnPopupMeasureMarker() { ToggleCursorMode(1); }
void CNavrelCtrl::OnPopupDifMarker() { ToggleCursorMode(2); }
