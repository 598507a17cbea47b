// A host that only records and replays signal histories, for the analysis
// updater: IHostSink's history readers and first-sample search over a table
// of samples per signal, with switches for the ways a real host goes wrong
// (readers that do not open or read, values that are not numbers, a step
// that never fails, times that stop growing or run back). It counts its
// calls and the readers left open, and notes every use of a reader it never
// gave or already closed. Calls may come from any thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/HostInterfaces.h"
#include "tests/support/HostSinkStub.h"

namespace InfoTest {

class HistoryHost : public TestSupport::HostSinkStub {
 public:
  struct Sample {
    ULONGLONG time;
    double value;
  };
  // How the steps of a reader behave.
  enum class Steps {
    Recorded,   // through the samples, failing after the last
    Endless,    // never fail: time grows by 1 ms, the value stays
    Stuck,      // never fail: the time stays where it is
    Backwards,  // never fail after the last sample: time runs back by 1 ms
  };

  // Calls made from a benchmark's single thread need no lock.
  explicit HistoryHost(bool threadSafe = true) : m_threadSafe(threadSafe) {}
  virtual ~HistoryHost() = default;

  void SetSamples(ULONG id, std::vector<Sample> samples) {
    Guard g(*this);
    m_signals[id] = std::move(samples);
  }
  std::vector<Sample>& SamplesOf(ULONG id) { return m_signals[id]; }
  void FailOpen(ULONG id) { m_failOpen[id] = true; }
  void FailReads(ULONG id) { m_failRead[id] = true; }
  void SetSteps(Steps steps) { m_steps = steps; }
  // Every further step of any reader waits this long first (ms).
  void SetStepDelay(DWORD ms) { m_stepDelay = ms; }

  size_t OpenReaders() const {
    Guard g(*this);
    size_t n = 0;
    for (const auto& r : m_readers) n += r.second.open ? 1 : 0;
    return n;
  }
  size_t Opens() const { return m_opens.load(); }
  size_t StepCalls() const { return m_stepCalls.load(); }
  std::vector<std::string> Problems() const {
    Guard g(*this);
    return m_problems;
  }

  STDMETHODIMP FindSample(ULONG id, ULONGLONG time, LONG, LONG, ULONGLONG* found) override {
    Guard g(*this);
    const auto it = m_signals.find(id);
    if (!found || it == m_signals.end() || it->second.empty()) return E_FAIL;
    // The sample at or nearest to the time.
    const Sample* best = &it->second.front();
    for (const Sample& s : it->second) {
      const ULONGLONG d = s.time > time ? s.time - time : time - s.time;
      const ULONGLONG b = best->time > time ? best->time - time : time - best->time;
      if (d < b) best = &s;
    }
    *found = best->time;
    return S_OK;
  }
  STDMETHODIMP OpenHistory(ULONG id, HostHistoryReader* reader) override {
    Guard g(*this);
    ++m_opens;
    if (!reader) return E_POINTER;
    *reader = 0;
    if (m_failOpen.count(id) || !m_signals.count(id)) return E_FAIL;
    const HostHistoryReader handle = m_nextReader++;
    m_readers[handle] = Reader{id, 0, m_signals[id].empty() ? 0 : m_signals[id][0].time, true};
    *reader = handle;
    return S_OK;
  }
  STDMETHODIMP StepHistory(HostHistoryReader handle, LONG direction, ULONGLONG* time) override {
    if (m_stepDelay) Sleep(m_stepDelay);
    Guard g(*this);
    ++m_stepCalls;
    Reader* r = FindLocked(handle, "StepHistory");
    if (!r || !time) return E_INVALIDARG;
    const std::vector<Sample>& samples = m_signals[r->id];
    const size_t next = r->position + static_cast<size_t>(static_cast<ptrdiff_t>(direction));
    if (next < samples.size()) {
      r->position = next;
      r->time = samples[next].time;
      *time = r->time;
      return S_OK;
    }
    switch (m_steps) {
      case Steps::Recorded: return E_FAIL;
      case Steps::Endless: r->time += 1000000; break;
      case Steps::Stuck: break;
      case Steps::Backwards: r->time -= 1000000; break;
    }
    r->position = samples.size();
    *time = r->time;
    return S_OK;
  }
  STDMETHODIMP GetHistoryValue(HostHistoryReader handle, LONG count, double* value) override {
    Guard g(*this);
    Reader* r = FindLocked(handle, "GetHistoryValue");
    if (!r || !value || count < 1) return E_INVALIDARG;
    if (m_failRead.count(r->id)) return E_FAIL;
    const std::vector<Sample>& samples = m_signals[r->id];
    if (samples.empty()) return E_FAIL;
    *value = samples[std::min(r->position, samples.size() - 1)].value;
    return S_OK;
  }
  STDMETHODIMP CloseHistory(HostHistoryReader handle) override {
    Guard g(*this);
    Reader* r = FindLocked(handle, "CloseHistory");
    if (!r) return E_INVALIDARG;
    r->open = false;
    return S_OK;
  }

 private:
  struct Reader {
    ULONG id;
    size_t position;
    ULONGLONG time;
    bool open;
  };
  class Guard {
   public:
    explicit Guard(const HistoryHost& host) : m_host(host) {
      if (m_host.m_threadSafe) m_host.m_mutex.lock();
    }
    ~Guard() {
      if (m_host.m_threadSafe) m_host.m_mutex.unlock();
    }

   private:
    const HistoryHost& m_host;
  };

  Reader* FindLocked(HostHistoryReader handle, const char* call) {
    const auto it = m_readers.find(handle);
    if (it == m_readers.end() || !it->second.open) {
      if (m_problems.size() < 16) m_problems.push_back(std::string(call) + " with an unknown reader");
      return nullptr;
    }
    return &it->second;
  }

  const bool m_threadSafe;
  mutable std::mutex m_mutex;
  std::map<ULONG, std::vector<Sample>> m_signals;
  std::map<ULONG, bool> m_failOpen;
  std::map<ULONG, bool> m_failRead;
  Steps m_steps = Steps::Recorded;
  std::atomic<DWORD> m_stepDelay{0};
  std::map<HostHistoryReader, Reader> m_readers;
  HostHistoryReader m_nextReader = 0x100;
  std::atomic<size_t> m_opens{0};
  std::atomic<size_t> m_stepCalls{0};
  std::vector<std::string> m_problems;
};

}  // namespace InfoTest
