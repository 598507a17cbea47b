// VInfoWndUpdater: taking the inputs on the GUI thread, waking and restarting
// the thread, and the pass: the second lock, the cache of the master's
// recording and the three results.
#include "info/InfoWndUpdater.h"

#include <algorithm>

#include "control/HostHistory.h"
#include "gps/GPSObject.h"
#include "gps/GPSPosition.h"
#include "info/InfoWndOwner.h"

namespace {

// FindSample mode: the sample at or nearest to the time.
constexpr LONG kSearchNearest = 6;
// The fill looks at the stop event once per this many samples.
constexpr size_t kStopCheckInterval = 4096;

// The first recorded sample time of a signal; false when the host has none.
bool FirstSampleTime(IHostSink* sink, uint32_t hostId, int64_t& time) {
  if (hostId == 0) return false;
  ULONGLONG found = 0;
  if (FAILED(sink->FindSample(hostId, 0, 0, kSearchNearest, &found))) return false;
  time = static_cast<int64_t>(found);
  return true;
}

}  // namespace

VInfoWndUpdater::VInfoWndUpdater(IInfoWndOwner* owner)
    : VRunnable(false, "VInfoWndUpdater"),
      m_pOwner(owner),
      m_updateEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

VInfoWndUpdater::~VInfoWndUpdater() {
  // The thread reads this object's members: it ends before they go.
  VThread::Stop(INFINITE);
  m_points.clear();
}

void VInfoWndUpdater::SetTargets(std::atomic<double>* elapsedOut,
                                 std::atomic<double>* trackLengthOut,
                                 std::atomic<double>* straightOut) {
  m_pElapsedOut = elapsedOut;
  m_pTrackLengthOut = trackLengthOut;
  m_pStraightOut = straightOut;
}

void VInfoWndUpdater::SetSources(VGPSObject* master, CList<VGPSObject*, VGPSObject*>* objects) {
  m_pMaster = master;
  m_pObjects = objects;
}

VInfoWndUpdater::Inputs VInfoWndUpdater::TakeInputs() const {
  Inputs inputs;
  if (m_pOwner) {
    inputs.recordingGeneration = m_pOwner->GetRecordingGeneration();
    inputs.measuring = m_pOwner->IsMeasurementRunning();
  }
  if (!m_pMaster || !m_pObjects || m_pObjects->IsEmpty()) return inputs;
  const VGPSObject* second = m_pObjects->GetHead();
  if (!second) return inputs;
  inputs.valid = true;
  inputs.master = m_pMaster;
  inputs.masterTime = m_pMaster->GetTime();
  inputs.secondTime = second->GetTime();
  inputs.masterX = m_pMaster->GetLongitude();
  inputs.masterY = m_pMaster->GetLatitude();
  inputs.secondX = second->GetLongitude();
  inputs.secondY = second->GetLatitude();
  inputs.hostIdX = NavrelHost::HistoryReaderPair::HostIdOf(*m_pMaster, "GPS_x");
  inputs.hostIdY = NavrelHost::HistoryReaderPair::HostIdOf(*m_pMaster, "GPS_y");
  return inputs;
}

void VInfoWndUpdater::Trigger() {
  {
    std::lock_guard<std::mutex> guard(m_inputLock);
    m_inputs = TakeInputs();
  }
  // A stopped thread (or one that could not be made) is replaced; the new
  // one keeps the cache.
  if (HasEnded()) {
    ForgetEndedThread();
    Create(this, &VRunnable::Run, nullptr, false, GetName());
  }
  Resume();
  if (m_updateEvent) SetEvent(m_updateEvent.Get());
}

bool VInfoWndUpdater::StopRequested() const {
  return WaitForSingleObject(GetStopEvent(), 0) == WAIT_OBJECT_0;
}

uint32_t VInfoWndUpdater::Run(void*) {
  const HANDLE events[2] = {GetStopEvent(), m_updateEvent.Get()};
  // Without its events the thread could only spin.
  if (!events[0] || !events[1]) return 0;
  for (;;) {
    const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) return 0;
    if (woken != WAIT_OBJECT_0 + 1) continue;
    if (!EnterSecondLock()) return 0;
    VLeaveOnExit leave(m_pOwner->GetFigraLock());
    if (Pass() == PassEnd::Stopped) return 0;
  }
}

bool VInfoWndUpdater::EnterSecondLock() {
  if (!m_pOwner) return false;
  CRITICAL_SECTION& lock = m_pOwner->GetFigraLock();
  // Never blocked on the lock: the GUI thread may hold it while it stops
  // this thread.
  while (!TryEnterCriticalSection(&lock)) {
    if (WaitForSingleObject(GetStopEvent(), kLockRetryMs) == WAIT_OBJECT_0) return false;
  }
  return true;
}

VInfoWndUpdater::PassEnd VInfoWndUpdater::Pass() {
  Inputs inputs;
  {
    std::lock_guard<std::mutex> guard(m_inputLock);
    inputs = m_inputs;
  }
  if (!inputs.valid) return PassEnd::Done;
  const int64_t tStart = std::min(inputs.masterTime, inputs.secondTime);
  const int64_t tEnd = std::max(inputs.masterTime, inputs.secondTime);

  // The cache belongs to one master, its two signals and one recording.
  if (inputs.master != m_cacheInputs.master || inputs.hostIdX != m_cacheInputs.hostIdX ||
      inputs.hostIdY != m_cacheInputs.hostIdY ||
      inputs.recordingGeneration != m_cacheInputs.recordingGeneration)
    m_points.clear();
  const auto first = std::lower_bound(
      m_points.begin(), m_points.end(), tStart,
      [](const VPointAndTime& p, int64_t t) { return p.time < t; });
  if (first == m_points.end() || first->time != tStart) m_points.clear();
  // A recording that is still growing may have samples the cache lacks.
  if (inputs.measuring && !m_points.empty() && m_points.back().time < tEnd) m_points.clear();

  if (m_points.empty() && m_pOwner && m_pOwner->GetHostSink()) {
    if (Fill(inputs) == PassEnd::Stopped) return PassEnd::Stopped;
  }

  const double elapsed =
      static_cast<double>(NavrelHost::TimeDistance(inputs.masterTime, inputs.secondTime)) / 1e9;
  double straight = 0.0;
  if (NavrelHost::IsKnownPosition(inputs.masterX, inputs.masterY) &&
      NavrelHost::IsKnownPosition(inputs.secondX, inputs.secondY)) {
    straight = VGPSPosition(inputs.masterX, inputs.masterY)
                   .MetricDistance(VGPSPosition(inputs.secondX, inputs.secondY)) /
               1000.0;
  }
  double trackLength = 0.0;
  const auto from = std::lower_bound(
      m_points.begin(), m_points.end(), tStart,
      [](const VPointAndTime& p, int64_t t) { return p.time < t; });
  bool havePrevious = false;
  VGPSPosition previous;
  for (auto it = from; it != m_points.end() && it->time <= tEnd; ++it) {
    const VGPSPosition point(it->x, it->y);
    // The first point in the range only starts the chain.
    if (havePrevious) trackLength += previous.MetricDistance(point) / 1000.0;
    previous = point;
    havePrevious = true;
  }

  if (m_pElapsedOut) m_pElapsedOut->store(elapsed);
  if (m_pTrackLengthOut) m_pTrackLengthOut->store(trackLength);
  if (m_pStraightOut) m_pStraightOut->store(straight);
  m_passes.fetch_add(1);
  // The next paint shows all three together.
  if (const HWND window = m_window.load()) InvalidateRect(window, nullptr, TRUE);
  return PassEnd::Done;
}

VInfoWndUpdater::PassEnd VInfoWndUpdater::Fill(const Inputs& inputs) {
  IHostSink* sink = m_pOwner->GetHostSink();
  m_points.clear();
  m_cacheInputs = inputs;
  m_fills.fetch_add(1);
  NavrelHost::HistoryReaderPair readers(sink, inputs.hostIdX, inputs.hostIdY, inputs.masterX,
                                        inputs.masterY);
  if (!readers.AnyOpen()) return PassEnd::Done;

  int64_t t = 0, first = 0;
  if (FirstSampleTime(sink, inputs.hostIdX, first)) t = first;
  if (FirstSampleTime(sink, inputs.hostIdY, first)) t = std::max(t, first);
  HRESULT statusX = readers.X() != 0 ? S_OK : E_FAIL;
  HRESULT statusY = readers.Y() != 0 ? S_OK : E_FAIL;
  size_t steps = 0;
  while (SUCCEEDED(statusX) || SUCCEEDED(statusY)) {
    // Samples that are no positions keep no point, so the points alone do
    // not end a recording without end.
    if (steps >= m_maxSteps) break;
    if (++steps % kStopCheckInterval == 0 && StopRequested()) {
      m_points.clear();
      return PassEnd::Stopped;
    }
    int32_t x = 0, y = 0;
    // A sample whose coordinate failed to read or is not a number is not
    // a position and is left out.
    if (readers.Read(x, y) && NavrelHost::IsKnownPosition(x, y)) {
      if (m_points.size() >= kMaxPoints) break;
      m_points.push_back(VPointAndTime{x, y, t});
    }
    int64_t next = t;
    readers.Step(t, &next, &statusX, &statusY);
    // A host whose time stops growing (or runs back) would keep the pass,
    // and the second lock, forever.
    if ((SUCCEEDED(statusX) || SUCCEEDED(statusY)) && next <= t) break;
    t = next;
  }
  return PassEnd::Done;
}
