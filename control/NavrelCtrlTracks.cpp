// CNavrelCtrl: track building. Extending the tracks from the host's recording
// while a measurement runs, rebuilding them from the whole recording when it
// changed, the pair of history readers both roads share, and the painting
// road that hands the tracks to the map window and the overlay.
#include <windows.h>

#include <algorithm>

#include "control/HostHistory.h"
#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "info/InfoWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "maps/MapWnd.h"
#include "platform/OleTypes.h"

namespace {

constexpr int64_t kNsPerMs = 1000000;
// A host whose readers never end (or whose times stop growing without the
// steps failing) must not hold the GUI thread forever: at most this many
// pair steps per object and pass.
constexpr int64_t kMaxPairSteps = 20000000;
// Property of a signal that names its recording.
constexpr ULONG kSourceProperty = 0x30018;

// later lies at least g after earlier; later > earlier is known.
inline bool ReachedGranularity(int64_t later, int64_t earlier, int64_t g) {
  return g <= 0 || static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier) >=
                       static_cast<uint64_t>(g);
}

// later lies more than g after earlier (g may be negative).
inline bool LaterByMoreThan(int64_t later, int64_t earlier, int64_t g) {
  if (g < 0) {
    return later > earlier ||
           NavrelHost::TimeDistance(later, earlier) < static_cast<uint64_t>(-(g + 1)) + 1;
  }
  return later > earlier && static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier) >
                                static_cast<uint64_t>(g);
}

// One step of a pair of open readers: the later time and both results.
struct PairStep {
  int64_t next;
  HRESULT statusX, statusY;
};

// StepHistoryPair for two open readers, from the two steps' results and
// times; the case of two samples of one time is the caller's.
__attribute__((noinline)) PairStep FinishOpenPairStep(IHostSink* sink, HostHistoryReader readerX,
                                                      HostHistoryReader readerY, int64_t t,
                                                      HRESULT sx, HRESULT sy, ULONGLONG foundX,
                                                      ULONGLONG foundY) {
  const int64_t tx = SUCCEEDED(sx) ? static_cast<int64_t>(foundX) : 0;
  const int64_t ty = SUCCEEDED(sy) ? static_cast<int64_t>(foundY) : 0;
  int64_t next = std::max(tx, ty);
  if (NavrelHost::TimeDistance(tx, ty) > NavrelHost::kSampleTolerance)
    NavrelHost::RealignHistoryPair(sink, readerX, readerY, t, tx, ty, sx, sy, next);
  return PairStep{next, sx, sy};
}

// The wait cursor from Show until the end of the scope, then the previous one.
class WaitCursor {
 public:
  WaitCursor() = default;
  ~WaitCursor() {
    if (m_shown) ::SetCursor(m_previous);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  void Show() {
    if (m_shown) return;
    m_previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    m_shown = true;
  }

 private:
  HCURSOR m_previous = nullptr;
  bool m_shown = false;
};

// A rewrite of a track's history, ended whatever happens.
class Rewrite {
 public:
  Rewrite() = default;
  ~Rewrite() {
    if (m_track) m_track->EndRewrite();
  }
  Rewrite(const Rewrite&) = delete;
  Rewrite& operator=(const Rewrite&) = delete;
  void Begin(VGPSTrack* track) noexcept {
    m_track = track;
    track->BeginRewrite();
  }

 private:
  VGPSTrack* m_track = nullptr;
};


}  // namespace

void CNavrelCtrl::StepHistoryPair(HostHistoryReader readerX, HostHistoryReader readerY, int64_t t,
                                  int64_t* next, HRESULT* statusX, HRESULT* statusY) {
  IHostSink* sink = GetSink();
  if (!sink || !next || !statusX || !statusY) return;
  NavrelHost::StepHistoryPair(sink, readerX, readerY, t, next, statusX, statusY);
}

void CNavrelCtrl::AddMapTrackPoint(VGPSObject* object, int32_t x, int32_t y, int64_t time) {
  if (m_pMapWnd && m_displayTrack && object) m_pMapWnd->DrawPosition(x, y, time, object->GetTrack());
}

void CNavrelCtrl::UpdateTracksFromHost() {
  IHostSink* sink = GetSink();
  if (!sink) return;
  LockScope lock(m_objectsLock);
  const int64_t g = static_cast<int64_t>(m_trackOptions.TrackGranularity) * kNsPerMs;
  const int32_t trackSize = m_trackOptions.TrackSize;

  POSITION pos = m_gpsObjects.GetHeadPosition();
  if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
  while (pos) {
    VGPSObject* object = m_gpsObjects.GetNext(pos);
    VGPSTrack* track = object->GetTrack();
    NavrelHost::HistoryReaderPair readers(sink, *object);
    if (!readers.AnyOpen()) continue;

    int64_t last = track->GetLastTime();
    bool workX = false, workY = false;
    int64_t foundX = 0, foundY = 0;
    auto seek = [&](HostHistoryReader reader, bool& works, int64_t& found) {
      if (reader == 0) return true;
      ULONGLONG time = 0;
      works = SUCCEEDED(sink->SeekHistory(reader, static_cast<ULONGLONG>(last), 6, &time));
      if (works) found = static_cast<int64_t>(time);
      return works;
    };
    const bool seekedX = seek(readers.X(), workX, foundX);
    const bool seekedY = seek(readers.Y(), workY, foundY);
    int64_t t = std::max(workX ? foundX : INT64_MIN, workY ? foundY : INT64_MIN);
    const bool lastFound = (workX && foundX == last) || (workY && foundY == last);
    if (!seekedX || !seekedY || !lastFound) {
      // The recording no longer continues this track: it starts anew.
      track->RemoveAll();
      last = 0;
      track->SetLastTime(0);
    }

    int64_t steps = 0;
    while ((workX || workY) && steps < kMaxPairSteps) {
      int32_t x = 0, y = 0;
      if (!readers.Read(x, y)) break;
      if (NavrelHost::IsKnownPosition(x, y) && (last == 0 || LaterByMoreThan(t, last, g))) {
        track->AddPositionLimited(x, y, t, trackSize);
        AddMapTrackPoint(object, x, y, t);
        last = t;
        track->SetLastTime(t);
      }
      int64_t current = t, next = t;
      for (;;) {
        HRESULT sx = E_FAIL, sy = E_FAIL;
        NavrelHost::StepHistoryPair(sink, readers.X(), readers.Y(), current, &next, &sx, &sy);
        workX = readers.X() != 0 && SUCCEEDED(sx);
        workY = readers.Y() != 0 && SUCCEEDED(sy);
        if ((!workX && !workY) || ++steps >= kMaxPairSteps) break;
        if (next <= current) break;  // the time no longer grows
        current = next;
        if (ReachedGranularity(next, t, g)) break;
      }
      t = next;
    }
  }
}

bool CNavrelCtrl::IsTrackSourceChanged(double x, double y, uint32_t hostId, VGPSTrack* track) {
  if (!track) return false;
  bool changed = false;
  const VGPSPosition first(x, y);
  if (track->GetLastPosition() != first) {
    track->SetLastPosition(first);
    changed = true;
  }
  if (IHostSink8* sink8 = GetSink8()) {
    Base::Bstr text;
    if (SUCCEEDED(sink8->GetSignalProperty(hostId, kSourceProperty, &text))) {
      const CString source = text.ToMb(CP_THREAD_ACP);
      if (source != track->GetSource()) {
        track->SetSource(source);
        changed = true;
      }
    }
  }
  return changed;
}

bool CNavrelCtrl::RebuildTracksFromRecording(int32_t granularityMs) {
  IHostSink* sink = GetSink();
  if (!m_pMapWnd || !sink) return false;
  // Shown only while a track is really rewritten: most calls (every paint
  // outside a measurement) find the recording unchanged.
  WaitCursor wait;
  LockScope lock(m_objectsLock);
  const int64_t g = static_cast<int64_t>(granularityMs) * kNsPerMs;
  bool result = false;

  POSITION pos = m_gpsObjects.GetHeadPosition();
  if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
  while (pos) {
    VGPSObject* object = m_gpsObjects.GetNext(pos);
    VGPSTrack* track = object->GetTrack();
    NavrelHost::HistoryReaderPair readers(sink, *object);
    if (!readers.AnyOpen()) {
      // No recording behind the track any more.
      if (track->GetPositionCount() > 0) {
        track->Reset();
        track->RemoveAll();
        result = true;
      }
      continue;
    }

    Rewrite rewrite;
    const HostHistoryReader readerX = readers.X(), readerY = readers.Y();
    const bool bothOpen = readerX != 0 && readerY != 0;
    bool workX = readerX != 0, workY = readerY != 0;
    int64_t t = 0;
    int64_t count = 0;
    int64_t steps = 0;
    bool finalPassDone = false;
    while (workX || workY) {
      int32_t x = 0, y = 0;
      if (!readers.Read(x, y)) break;
      if (NavrelHost::IsKnownPosition(x, y)) {
        if (count == 0) {
          if (!IsTrackSourceChanged(x, y, readers.SourceHostId(), track)) break;  // unchanged
          result = true;
          // Emptied and filled anew; the old history's nodes are reused.
          wait.Show();
          track->RemoveAllTrackPoints();
          rewrite.Begin(track);
        }
        track->RewritePosition(x, y, t);
        ++count;
      }
      if (steps >= kMaxPairSteps) break;
      int64_t current = t, next = t;
      bool grew = false, bothFailed = false;
      if (bothOpen && g > 0) {
        // Both readers, a granularity: the loop every sample of the
        // recording goes through, with nothing in it that this case does
        // not need.
        for (;;) {
          ULONGLONG foundX = 0, foundY = 0;
          const HRESULT sx = sink->StepHistory(readerX, +1, &foundX);
          const HRESULT sy = sink->StepHistory(readerY, +1, &foundY);
          if (__builtin_expect((sx | sy) >= 0 && foundX == foundY, 1)) {
            // Both stepped to samples of one time: the pair is together.
            workX = workY = true;
            next = static_cast<int64_t>(foundX);
          } else {
            const PairStep step =
                FinishOpenPairStep(sink, readerX, readerY, current, sx, sy, foundX, foundY);
            workX = SUCCEEDED(step.statusX);
            workY = SUCCEEDED(step.statusY);
            if (!workX && !workY) {
              bothFailed = true;
              break;
            }
            next = step.next;
          }
          if (++steps >= kMaxPairSteps || next <= current) break;
          current = next;
          grew = true;
          if (static_cast<uint64_t>(next) - static_cast<uint64_t>(t) >= static_cast<uint64_t>(g))
            break;
        }
      } else {
        for (;;) {
          HRESULT sx = E_FAIL, sy = E_FAIL;
          int64_t stepped = 0;
          NavrelHost::StepHistoryPair(sink, readerX, readerY, current, &stepped, &sx, &sy);
          workX = readerX != 0 && SUCCEEDED(sx);
          workY = readerY != 0 && SUCCEEDED(sy);
          if (!workX && !workY) {
            bothFailed = true;
            break;
          }
          next = stepped;
          if (++steps >= kMaxPairSteps) break;
          if (next <= current) break;  // the time no longer grows
          current = next;
          grew = true;
          if (ReachedGranularity(next, t, g)) break;
        }
      }
      if (bothFailed) {
        // The readers stay on the last sample; when it lies past the one
        // read last, read it too.
        if (!grew || finalPassDone) break;
        finalPassDone = true;
        workX = readerX != 0;
        workY = readerY != 0;
        t = current;
        continue;
      }
      t = next;
    }
  }
  return result;
}

bool CNavrelCtrl::RebuildTracks() {
  LockScope lock(m_objectsLock);
  if (m_measurementRunning) return false;
  return RebuildTracksFromRecording(m_pMapWnd ? m_trackOptions.TrackGranularity : 1000);
}

void CNavrelCtrl::RedrawTracks(VGPSObject* object) {
  if (m_pMapWnd) m_pMapWnd->DrawObjects(object);
}

void CNavrelCtrl::RefreshInfoWindow() {
  if (m_pInfoWnd) m_pInfoWnd->RequestRefresh();
}

void CNavrelCtrl::RefreshTracksAndOverlay() {
  if (!m_pMapWnd || !m_pOverlayHolder) return;
  if (m_measurementRunning) {
    UpdateTracksFromHost();
  } else if (RebuildTracks()) {
    RedrawTracks(nullptr);
  }
  FitOverlayToMap();
  m_pOverlayHolder->Redraw();
  if (m_displayInfo) RefreshInfoWindow();
}

bool CNavrelCtrl::AutoScrollToObject(uint32_t cursor) {
  if (m_gpsObjects.IsEmpty() || !m_pMapWnd) return false;
  LockScope lock(m_objectsLock);
  if (cursor == 1) {
    // The map follows a followed graphic object instead of the master.
    if (m_pFollowedFigraObject) {
      IsFigraPointVisible(m_pFollowedFigraObject);
      return false;
    }
    if (m_pMasterObject && m_pMasterObject->IsShown())
      return m_pMapWnd->MoveMap(m_pMasterObject->GetLongitude(), m_pMasterObject->GetLatitude());
  } else if (cursor == 2) {
    const VGPSObject* marker = m_gpsObjects.GetHead();
    if (m_pSecondCursorObject && m_pSecondCursorObject->IsShown() && marker)
      return m_pMapWnd->MoveMap(marker->GetLongitude(), marker->GetLatitude());
  }
  return false;
}
