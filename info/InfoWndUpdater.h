// VInfoWndUpdater: the cursor analysis of the info window, on a thread of
// its own. Each wake-up computes the time between the two measurement
// cursors, the length of the master's track between them and the straight
// distance between the master and the second-cursor marker, and leaves the
// three numbers where the window's paint reads them.
//
// The GPS objects are the GUI thread's: a wake-up hands the thread a copy of
// the few values it needs (times, positions, signal ids), so the thread never
// reads an object. The master's recorded positions are read from the host
// once and kept; the copy says when they no longer belong to it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "info/Thread.h"
#include "platform/Collections.h"
#include "platform/Handles.h"

class IInfoWndOwner;
class VGPSObject;

class VInfoWndUpdater : public Base::VRunnable {
 public:
  // One recorded position of the master.
  struct VPointAndTime {
    int32_t x;     // longitude, micro-degrees
    int32_t y;     // latitude, micro-degrees
    int64_t time;  // ns
  };

  // What a pass works on, taken on the GUI thread when it wakes the thread.
  struct Inputs {
    bool valid = false;  // a master and a second-cursor marker exist
    int64_t masterTime = 0;
    int64_t secondTime = 0;
    int32_t masterX = 0;
    int32_t masterY = 0;
    int32_t secondX = 0;
    int32_t secondY = 0;
    // The master's signals of "GPS_x" and "GPS_y" (0 when unbound).
    uint32_t hostIdX = 0;
    uint32_t hostIdY = 0;
    // The master's identity, only compared, never followed.
    const void* master = nullptr;
    uint32_t recordingGeneration = 0;
    bool measuring = false;
  };

  // At most this many positions are kept, and at most this many samples
  // are stepped over: a host whose recording never ends must not fill the
  // memory, nor hold the second lock for ever when its samples are no
  // positions.
  static constexpr size_t kMaxPoints = 20000000;
  static constexpr size_t kMaxSteps = 20000000;
  // While the second lock is held elsewhere, a pass tries again this often
  // (ms), watching the stop event in between.
  static constexpr DWORD kLockRetryMs = 2;

  // A thread that waits, suspended, for the first Trigger. owner is
  // borrowed and must outlive the updater.
  explicit VInfoWndUpdater(IInfoWndOwner* owner);
  ~VInfoWndUpdater() override;
  VInfoWndUpdater(const VInfoWndUpdater&) = delete;
  VInfoWndUpdater& operator=(const VInfoWndUpdater&) = delete;

  // Where the three results go (any may be null). Set once, before the
  // first Trigger.
  void SetTargets(std::atomic<double>* elapsedOut, std::atomic<double>* trackLengthOut,
                  std::atomic<double>* straightOut);
  // The window invalidated after each pass; null while there is none.
  void SetWindow(HWND window) { m_window.store(window); }
  // The objects the next wake-ups describe: the master and the list whose
  // entry 0 is the second-cursor marker (both borrowed; GUI thread only).
  void SetSources(VGPSObject* master, CList<VGPSObject*, VGPSObject*>* objects);
  // GUI thread: takes the inputs from the sources, starts a new thread when
  // the last one was stopped, lets it run and wakes it. Wake-ups during a
  // pass collapse into one.
  void Trigger();
  // Ends the thread at its next look at the stop event (never killed);
  // true when it has ended within the timeout.
  bool Stop(DWORD timeoutMs) { return VThread::Stop(timeoutMs); }

  // The inputs the GUI thread would hand over now.
  Inputs TakeInputs() const;
  // Number of passes computed so far (each stored its results).
  uint32_t GetPassCount() const { return m_passes.load(); }
  // Number of times the recording was read from the host.
  uint32_t GetFillCount() const { return m_fills.load(); }
  // Replaces kMaxSteps (tests: a read without end reaches it quickly). Set
  // it before the first Trigger.
  void SetStepLimitForTesting(size_t steps) { m_maxSteps = steps; }
  // Positions kept (read it only while no pass runs).
  size_t GetCachedPointCount() const { return m_points.size(); }

  uint32_t Run(void* argument) override;

 private:
  enum class PassEnd { Done, Stopped };
  // The second lock, tried until it is free; false when a stop came first.
  bool EnterSecondLock();
  PassEnd Pass();
  // Reads the master's recording into the cache; Stopped when a stop came
  // during the read (the cache is then empty).
  PassEnd Fill(const Inputs& inputs);
  bool StopRequested() const;

  IInfoWndOwner* m_pOwner;
  VGPSObject* m_pMaster = nullptr;
  CList<VGPSObject*, VGPSObject*>* m_pObjects = nullptr;
  std::atomic<HWND> m_window{nullptr};
  std::atomic<double>* m_pElapsedOut = nullptr;
  std::atomic<double>* m_pTrackLengthOut = nullptr;
  std::atomic<double>* m_pStraightOut = nullptr;
  // The cache, in ascending time, and what it was read for.
  std::vector<VPointAndTime> m_points;
  Inputs m_cacheInputs;
  Base::UniqueHandle m_updateEvent;
  // The inputs of the next pass.
  mutable std::mutex m_inputLock;
  Inputs m_inputs;
  std::atomic<uint32_t> m_passes{0};
  std::atomic<uint32_t> m_fills{0};
  size_t m_maxSteps = kMaxSteps;
};
