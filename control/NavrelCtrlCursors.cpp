// CNavrelCtrl: the measurement cursors. Placing the GPS objects (cursor 1)
// or the second-cursor marker (cursor 2) at a cursor time, stepping a cursor
// through the host's recorded samples, and the keys that the module's
// keyboard hook hands to the control.
#include <windows.h>

#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "maps/MapWnd.h"
#include "ui/DrawingFunctions.h"

namespace {

using NavrelHost::kSampleTolerance;
// FindSample directions: forward, backward, at or nearest to the time.
constexpr LONG kSearchForward = 2;
constexpr LONG kSearchBackward = 4;
constexpr LONG kSearchNearest = 6;
// Help context of the map window.
constexpr uint32_t kMapHelpContext = 1511;


uint32_t HostIdOf(const VGPSObject* object, const char* key) {
  uint32_t hostId = 0;
  return object->LookupSignalHandle(key, hostId) ? hostId : 0;
}

// One search of the host; found is written only when it succeeds. A signal
// that is not bound (host id 0) is not asked about and counts as failed.
HRESULT Search(IHostSink* sink, uint32_t hostId, int64_t time, int32_t count, LONG mode,
               int64_t& found) {
  if (hostId == 0) return E_FAIL;
  ULONGLONG result = 0;
  const HRESULT hr = sink->FindSample(hostId, static_cast<ULONGLONG>(time), count, mode, &result);
  if (SUCCEEDED(hr)) found = static_cast<int64_t>(result);
  return hr;
}

// The sample time of one signal steps away from t. False when a bound signal
// has no sample there and none near t either: the step is then abandoned.
// An unbound signal leaves found at t.
bool StepSignal(IHostSink* sink, uint32_t hostId, int64_t t, int32_t steps, int64_t& found) {
  found = t;
  const LONG mode = steps < 0 ? kSearchBackward : kSearchForward;
  HRESULT hr = Search(sink, hostId, t, steps, mode, found);
  // A backward search may land on the current sample or next to it: one
  // more step from there.
  if (SUCCEEDED(hr) && steps < 0 && NavrelHost::TimeDistance(t, found) < kSampleTolerance)
    hr = Search(sink, hostId, found, steps, mode, found);
  if (FAILED(hr) && hostId != 0) {
    if (FAILED(Search(sink, hostId, t, 0, kSearchNearest, found))) return false;
  }
  return true;
}

// The new cursor time from the two signals' sample times around t.
int64_t MergeStep(int64_t t, int64_t tx, int64_t ty, int32_t steps) {
  if (steps > 0) {
    const bool xAfter = tx > t, yAfter = ty > t;
    if (xAfter && yAfter) {
      if (NavrelHost::TimeDistance(tx, ty) <= kSampleTolerance) return tx > ty ? tx : ty;
      return tx < ty ? tx : ty;
    }
    if (xAfter) return tx;
    if (yAfter) return ty;
    return t;
  }
  const bool xBefore = tx < t, yBefore = ty < t;
  if (xBefore && yBefore) return tx > ty ? tx : ty;
  if (xBefore) return tx;
  if (yBefore) return ty;
  return t;
}

bool IsKeyHeld(int key) { return ::GetKeyState(key) < 0; }

}  // namespace

void CNavrelCtrl::SetCursorTime(uint32_t cursor, int64_t time, bool redrawTracks) {
  LockScope lock(m_objectsLock);
  if (cursor == 1) {
    POSITION pos = m_gpsObjects.GetHeadPosition();
    if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
    while (pos) {
      VGPSObject* object = m_gpsObjects.GetNext(pos);
      ReadObjectValuesAt(time, object);
      object->SetShown(object->HasPosition());
    }
  } else if (cursor == 2 && m_pMasterObject && m_pSecondCursorObject) {
    ReadObjectValuesAt(time, m_pSecondCursorObject);
    // The master's own position decides whether the marker can be shown.
    m_pSecondCursorObject->SetShown(m_pMasterObject->HasPosition());
  }
  AutoScrollToObject(cursor);
  if (m_pMapWnd) m_pMapWnd->UpdateObjectPositions();
  if (redrawTracks && cursor == 1 && !m_measurementRunning && RebuildTracks())
    RedrawTracks(nullptr);
  InvalidateControl(true);
}

void CNavrelCtrl::StepCursor(uint32_t cursor, int32_t steps) {
  IHostSink* sink = GetSink();
  if (m_measurementRunning || !sink || !m_pMasterObject || !m_pSecondCursorObject) return;
  if (cursor != 1 && cursor != 2) return;
  LockScope lock(m_objectsLock);
  const int64_t t = cursor == 2 ? m_pSecondCursorObject->GetTime() : m_pMasterObject->GetTime();
  const uint32_t hx = HostIdOf(m_pMasterObject, "GPS_x");
  const uint32_t hy = HostIdOf(m_pMasterObject, "GPS_y");
  if (hx == 0 && hy == 0) return;

  int64_t tx = t, ty = t;
  if (!StepSignal(sink, hx, t, steps, tx)) return;
  if (!StepSignal(sink, hy, t, steps, ty)) return;
  const int64_t n = MergeStep(t, tx, ty, steps);

  if (cursor == 1) {
    POSITION pos = m_gpsObjects.GetHeadPosition();
    if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
    while (pos) {
      VGPSObject* object = m_gpsObjects.GetNext(pos);
      ReadObjectValuesAt(n, object);
      if (!object->HasPosition()) object->SetShown(false);
    }
  } else {
    ReadObjectValuesAt(n, m_pSecondCursorObject);
    if (!m_pMasterObject->HasPosition()) m_pSecondCursorObject->SetShown(false);
  }
  AutoScrollToObject(cursor);
  if (m_pMapWnd) m_pMapWnd->UpdateObjectPositions();
  sink->SetCursorTime(static_cast<ULONGLONG>(n));
  RefreshTracksAndOverlay();
}

void CNavrelCtrl::OnKeyDownHook(UINT key) {
  switch (key) {
    case VK_ESCAPE:
      if (IHostSink14* sink14 = GetSink14()) sink14->OnEscapeKey();
      return;
    case VK_F1:
      if (m_pMapWnd && IsDescendantWindow(m_pMapWnd->GetSafeHwnd(), ::GetFocus()))
        ShowHelp(kMapHelpContext, 1);
      return;
    case VK_LEFT:
    case VK_RIGHT: {
      int32_t n = IsKeyHeld(VK_MENU) ? 10 : 1;
      if (key == VK_LEFT) n = -n;
      const bool ctrl = IsKeyHeld(VK_CONTROL);
      const bool shift = IsKeyHeld(VK_SHIFT);
      if (ctrl) {
        m_keyboardCursorPick = 1;
        StepCursor(1, n);
        if (shift && m_cursorMode == 2) StepCursor(2, n);
      } else if (shift) {
        m_keyboardCursorPick = m_cursorMode == 2 ? 2 : 1;
        StepCursor(m_keyboardCursorPick, n);
      }
      return;
    }
    default: return;
  }
}

void CNavrelCtrl::OnKeyUpHook(UINT key) {
  switch (key) {
    case VK_CONTROL:
      if (!IsKeyHeld(VK_SHIFT)) m_keyboardCursorPick = 0;
      return;
    case VK_SHIFT:
    case VK_MENU:
      m_keyboardCursorPick = 1;
      if (IHostSink* sink = GetSink(); sink && m_pMasterObject)
        sink->SetCursorTime(static_cast<ULONGLONG>(m_pMasterObject->GetTime()));
      if (!IsKeyHeld(VK_CONTROL)) m_keyboardCursorPick = 0;
      return;
    default: return;
  }
}
