// CNavrelCtrl: the update rules of the commands (enabled state and check
// mark), asked by the host's menus and toolbar through IOleCommandTarget.
#include "control/NavrelCtrl.h"

#include "control/CommandTable.h"
#include "maps/MapWnd.h"

// Each handler recomputes one command's state from the control's current members whenever it is
// asked, so a change of state shows at the next query. Where a handler calls into the map window,
// the pointer test stands first and the short-circuit keeps a null pointer from being used. The
// two marker commands also need a position signal on the master object, which
// MasterHasPositionBinding checks under the objects lock.
void CNavrelCtrl::OnUpdatePopupMaps(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!m_measurementRunning && IsConfigurationAllowed());
}

void CNavrelCtrl::OnUpdatePopupOptions(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!m_measurementRunning && IsConfigurationAllowed() && m_pMapWnd != nullptr);
}

void CNavrelCtrl::OnUpdateNeedsMapWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pMapWnd != nullptr); }

void CNavrelCtrl::OnUpdatePopupMapOptions(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMapWnd != nullptr && m_pMapWnd->HasOptionPage(m_measurementRunning));
}

void CNavrelCtrl::OnUpdateMapCommand(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMapWnd != nullptr && m_pMapWnd->OnUpdateMapCommand(pCmdUI));
}

void CNavrelCtrl::OnUpdatePopupCalibration(CCmdUI* pCmdUI) {
  // The measurement test comes last, so the map window still receives pCmdUI while a measurement
  // runs; moving the test forward would skip that call.
  pCmdUI->Enable(m_pMapWnd != nullptr && m_pMapWnd->OnUpdateMapCommand(pCmdUI) &&
                 !m_measurementRunning);
}

void CNavrelCtrl::OnUpdatePopupDisplayInfo(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMapWnd != nullptr);
  pCmdUI->SetCheck(m_displayInfo ? 1 : 0);
}

void CNavrelCtrl::OnUpdatePopupTrack(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMapWnd != nullptr);
  pCmdUI->SetCheck(m_displayTrack ? 1 : 0);
}

void CNavrelCtrl::OnUpdatePopupMapWindowAutoScroll(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMapWnd != nullptr);
  pCmdUI->SetCheck(m_mapWindowAutoScroll ? 1 : 0);
}

// One bound axis is enough: GPS_y is looked up only if GPS_x has no entry or has id 0, which
// counts as unbound.
bool CNavrelCtrl::MasterHasPositionBinding() {
  LockScope lock(m_objectsLock);
  if (!m_pMasterObject) return false;
  uint32_t hostId = 0;
  if (m_pMasterObject->LookupSignalHandle("GPS_x", hostId) && hostId != 0) return true;
  hostId = 0;
  return m_pMasterObject->LookupSignalHandle("GPS_y", hostId) && hostId != 0;
}

void CNavrelCtrl::OnUpdatePopupMeasureMarker(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!m_measurementRunning && m_pMapWnd != nullptr && MasterHasPositionBinding());
  // Mode 1 checks this command and mode 2 the dif marker, so the two are never checked together.
  pCmdUI->SetCheck(m_cursorMode == 1 ? 1 : 0);
}

void CNavrelCtrl::OnUpdatePopupDifMarker(CCmdUI* pCmdUI) {
  pCmdUI->Enable(!m_measurementRunning && m_pMapWnd != nullptr && MasterHasPositionBinding());
  pCmdUI->SetCheck(m_cursorMode == 2 ? 1 : 0);
}
