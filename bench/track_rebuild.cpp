// Benchmark: rebuilding the tracks of 10 GPS objects from a recording of
// 1 000 000 samples each, against a loop that makes exactly the same host
// calls and nothing else. Prints both times, their ratio and the call counts
// (which must agree).
//
// The host here is a lean recording host on the control's IHostSink point:
// the fake host of the tests logs every call (some 170 bytes each), which for
// the 2 x 10^7 calls of one rebuild would take gigabytes and would dominate
// both timings alike.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "maps/MapWnd.h"
#include "tests/maps/stub_map_wnd.h"
#include "tests/support/HostSinkStub.h"

// The control's seam for a map window of one's own.
class TracksTestAccess {
 public:
  static void SetMapWindow(CNavrelCtrl* ctrl, VMapWnd* wnd) { ctrl->m_pMapWnd = wnd; }
};

namespace {

constexpr int kObjects = 10;
constexpr size_t kSamples = 1000000;
constexpr ULONGLONG kStart = 5000000000ull;     // 5 s
constexpr ULONGLONG kStep = 100000000ull;       // 100 ms: 10 Hz
constexpr int64_t kGranularityNs = 1000000000;  // the default 1000 ms
constexpr int kRounds = 7;

// One time axis shared by all signals, one value column per signal; signal
// ids are 1 .. 2 * kObjects (x of object i is 2i + 1, y 2i + 2).
class LeanHost : public TestSupport::HostSinkStub {
 public:
  LeanHost() : m_times(kSamples), m_values(2 * kObjects, std::vector<double>(kSamples)) {
    for (size_t i = 0; i < kSamples; ++i) m_times[i] = kStart + i * kStep;
    for (int s = 0; s < 2 * kObjects; ++s) {
      const double base = (s % 2 == 0 ? 8.0 : 50.0) + s * 0.01;
      for (size_t i = 0; i < kSamples; ++i) m_values[s][i] = base + static_cast<double>(i) * 1e-6;
    }
  }
  virtual ~LeanHost() = default;

  size_t calls = 0;
  size_t OpenReaders() const {
    return static_cast<size_t>(std::count_if(m_readers.begin(), m_readers.end(),
                                             [](const Reader& r) { return r.open; }));
  }

  STDMETHODIMP OpenHistory(ULONG id, HostHistoryReader* reader) override {
    ++calls;
    if (!reader) return E_POINTER;
    *reader = 0;
    if (id == 0 || id > m_values.size()) return E_INVALIDARG;
    m_readers.push_back(Reader{id - 1, 0, true});
    *reader = m_readers.size();
    return S_OK;
  }
  STDMETHODIMP SeekHistory(HostHistoryReader, ULONGLONG, LONG, ULONGLONG*) override {
    ++calls;
    return E_NOTIMPL;
  }
  STDMETHODIMP StepHistory(HostHistoryReader reader, LONG direction, ULONGLONG* time) override {
    ++calls;
    Reader* r = Find(reader);
    if (!r || !time) return E_INVALIDARG;
    const size_t next = r->position + static_cast<size_t>(static_cast<ptrdiff_t>(direction));
    if (next >= kSamples) return E_FAIL;
    r->position = next;
    *time = m_times[next];
    return S_OK;
  }
  STDMETHODIMP GetHistoryValue(HostHistoryReader reader, LONG count, double* value) override {
    ++calls;
    Reader* r = Find(reader);
    if (!r || !value || count < 1) return E_INVALIDARG;
    *value = m_values[r->signal][r->position];
    return S_OK;
  }
  STDMETHODIMP CloseHistory(HostHistoryReader reader) override {
    ++calls;
    Reader* r = Find(reader);
    if (!r) return E_INVALIDARG;
    r->open = false;
    return S_OK;
  }

 private:
  struct Reader {
    size_t signal;
    size_t position;
    bool open;
  };
  Reader* Find(HostHistoryReader handle) {
    if (handle == 0 || handle > m_readers.size()) return nullptr;
    Reader* r = &m_readers[handle - 1];
    return r->open ? r : nullptr;
  }

  std::vector<ULONGLONG> m_times;
  std::vector<std::vector<double>> m_values;
  std::vector<Reader> m_readers;
};

// A map window without a window: the rebuild only needs one to exist.
using BenchMapWnd = StubMapWnd;

// The host calls of one rebuild, without any track work: open both readers,
// read the pair, step the pair until the granularity is reached (reading the
// final sample once the readers ran out), and close.
// The host is reached through an opaque pointer, as the control reaches it
// through its connection point, and the calls are not devirtualised (the
// compiler sees the host's class here, unlike in the control): both loops pay
// the same for a host call.
IHostSink* volatile g_bareSink = nullptr;

__attribute__((noinline, optimize("no-devirtualize-speculatively", "no-devirtualize"))) void
BareHostCalls(std::vector<double>& sums) {
  IHostSink* const sink = g_bareSink;
  for (int object = 0; object < kObjects; ++object) {
    HostHistoryReader rx = 0, ry = 0;
    sink->OpenHistory(2 * object + 1, &rx);
    sink->OpenHistory(2 * object + 2, &ry);
    int64_t t = 0;
    bool finalPassDone = false;
    for (;;) {
      double x = 0.0, y = 0.0;
      sink->GetHistoryValue(rx, 1, &x);
      sink->GetHistoryValue(ry, 1, &y);
      sums[object] += x + y;
      bool grew = false, ended = false;
      int64_t current = t, next = t;
      for (;;) {
        ULONGLONG tx = 0, ty = 0;
        const HRESULT sx = sink->StepHistory(rx, 1, &tx);
        const HRESULT sy = sink->StepHistory(ry, 1, &ty);
        if (FAILED(sx) && FAILED(sy)) {
          ended = true;
          break;
        }
        next = static_cast<int64_t>(std::max(tx, ty));
        if (next <= current) break;
        current = next;
        grew = true;
        if (next - t >= kGranularityNs) break;
      }
      if (ended) {
        if (!grew || finalPassDone) break;
        finalPassDone = true;
        t = current;
        continue;
      }
      t = next;
    }
    sink->CloseHistory(rx);
    sink->CloseHistory(ry);
  }
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  if (FAILED(OleInitialize(nullptr))) return 2;
  int rc = 0;
  {
    LeanHost host;
    auto* ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    BenchMapWnd map;
    map.SetObjectList(&ctrl->GetGpsObjects());
    Host::SinkConnections connections;
    if (FAILED(connections.Advise(ctrl->GetControllingUnknown(), IID_IHostSink, &host))) {
      std::printf("track_rebuild: cannot connect the host\n");
      return 2;
    }
    TracksTestAccess::SetMapWindow(ctrl, &map);
    g_bareSink = &host;
    for (int i = 0; i < kObjects; ++i) {
      auto* object = new VGPSObject(0, 0, true);
      object->SetSignalHandle("GPS_x", static_cast<uint32_t>(2 * i + 1));
      object->SetSignalHandle("GPS_y", static_cast<uint32_t>(2 * i + 2));
      ctrl->AppendGpsObject(object);
    }

    double best_rebuild = 1e30, best_bare = 1e30;
    size_t rebuild_calls = 0, bare_calls = 0;
    INT_PTR positions = 0;
    std::vector<double> sums(kObjects, 0.0);
    for (int round = 0; round < kRounds; ++round) {
      // Every track is new again, so each round rebuilds all ten.
      for (POSITION pos = ctrl->GetGpsObjects().GetHeadPosition(); pos;)
        ctrl->GetGpsObjects().GetNext(pos)->GetTrack()->Reset();
      host.calls = 0;
      auto begin = std::chrono::steady_clock::now();
      const bool rebuilt = ctrl->RebuildTracks();
      best_rebuild = std::min(best_rebuild, Seconds(std::chrono::steady_clock::now() - begin));
      rebuild_calls = host.calls;
      if (!rebuilt) rc = 1;

      host.calls = 0;
      begin = std::chrono::steady_clock::now();
      BareHostCalls(sums);
      best_bare = std::min(best_bare, Seconds(std::chrono::steady_clock::now() - begin));
      bare_calls = host.calls;
    }
    positions = 0;
    POSITION pos = ctrl->GetGpsObjects().GetHeadPosition();
    if (pos) ctrl->GetGpsObjects().GetNext(pos);
    while (pos) positions += ctrl->GetGpsObjects().GetNext(pos)->GetTrack()->GetPositionCount();

    const double ratio = best_bare > 0.0 ? best_rebuild / best_bare : 0.0;
    std::printf("track_rebuild: %d objects x %zu samples, granularity 1000 ms, best of %d\n",
                kObjects, kSamples, kRounds);
    std::printf("  rebuild          %.3f s  (%zu host calls, %lld positions)\n", best_rebuild,
                rebuild_calls, static_cast<long long>(positions));
    std::printf("  bare host calls  %.3f s  (%zu host calls)\n", best_bare, bare_calls);
    std::printf("  ratio            %.2f  (aim <= 1.30)\n", ratio);
    if (rebuild_calls != bare_calls) {
      std::printf("  the two loops made different host calls\n");
      rc = 1;
    }
    if (host.OpenReaders() != 0) {
      std::printf("  readers left open: %zu\n", host.OpenReaders());
      rc = 1;
    }

    TracksTestAccess::SetMapWindow(ctrl, nullptr);
    connections.UnadviseAll();
    ctrl->ExternalRelease();
  }
  OleUninitialize();
  return rc;
}
