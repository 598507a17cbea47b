// Base::VThread and Base::VRunnable: a small thread framework. A VThread
// runs one member function of a runnable on a thread of its own, started
// suspended or at once, with a stop event the function watches. A thread is
// never killed: stopping signals the event and waits for the function to
// return.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <exception>

#include "platform/CString.h"
#include "platform/Handles.h"

namespace Base {

// Exit code of a thread that had nothing to run.
constexpr DWORD kThreadNothingToRun = 65535;
// Exit code of a thread whose function ended with an exception.
constexpr DWORD kThreadEndedByException = 65534;

// Reports how a thread function ended by an exception (a trace of the
// module; the text names the exception, or says it was unknown).
void ReportThreadException(const CString& threadName, const char* what);

template <class TRunnable, class TArgument>
class VThread {
 public:
  using Function = uint32_t (TRunnable::*)(TArgument);

  // The stop event is made here; there is no thread until Create.
  VThread() : m_stopEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
  VThread(const VThread&) = delete;
  VThread& operator=(const VThread&) = delete;

  // Stops the thread and waits without a time limit until it has ended,
  // then closes the events. A derived class whose function reads its own
  // members must stop the thread in its own destructor, before they go.
  virtual ~VThread() {
    if (HasThread()) {
      SignalStop();
      WaitForSingleObject(m_thread.Get(), INFINITE);
    }
  }

  // True without a thread or when it has already ended; otherwise Stop
  // (timeout), then true.
  virtual bool StopIfRunning(DWORD timeoutMs) {
    if (!HasThread() || HasEnded()) return true;
    Stop(timeoutMs);
    return true;
  }

  // Starts a thread that runs (runnable->*function)(argument), suspended
  // unless startRunning. The stop event is reset first. False, and no
  // thread, when it cannot be made. An earlier thread must have ended.
  bool Create(TRunnable* runnable, Function function, TArgument argument, bool startRunning,
              const CString& name) {
    if (HasThread() && !HasEnded()) return false;
    m_thread.Reset();
    m_threadId = 0;
    if (m_stopEvent) ResetEvent(m_stopEvent.Get());
    m_runnable = runnable;
    m_function = function;
    m_argument = argument;
    m_name = name;
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, &VThread::ThreadStart, this,
                                       startRunning ? 0 : CREATE_SUSPENDED, &id);
    // CreateThread answers null on failure; "no thread" is one state here,
    // never a handle value that a wait would take for a real object.
    if (!thread) return false;
    m_thread.Reset(thread);
    m_threadId = id;
    return true;
  }

  void Resume() {
    if (HasThread()) ResumeThread(m_thread.Get());
  }
  void Suspend() {
    if (HasThread()) SuspendThread(m_thread.Get());
  }

  // False without a thread; true when the function is not running; else
  // whether the thread ends within the timeout.
  bool Wait(DWORD timeoutMs) {
    if (!HasThread()) return false;
    if (!m_running.load()) return true;
    return WaitForSingleObject(m_thread.Get(), timeoutMs) == WAIT_OBJECT_0;
  }

  // Whether the thread has ended; without a thread nothing runs, so true.
  bool HasEnded() const {
    return !HasThread() || WaitForSingleObject(m_thread.Get(), 0) == WAIT_OBJECT_0;
  }

  // Signals the stop event and waits up to the timeout for the thread to
  // end; true when it has ended (and without a thread). A thread still
  // running then is not killed: it ends at its next look at the event.
  bool Stop(DWORD timeoutMs) {
    if (!HasThread()) return true;
    SignalStop();
    return WaitForSingleObject(m_thread.Get(), timeoutMs) == WAIT_OBJECT_0;
  }

  bool HasThread() const { return m_thread.IsValid(); }
  bool IsRunning() const { return m_running.load(); }
  DWORD GetThreadId() const { return m_threadId; }
  HANDLE GetThreadHandle() const { return m_thread.Get(); }
  HANDLE GetStopEvent() const { return m_stopEvent.Get(); }
  const CString& GetName() const { return m_name; }

 protected:
  // Closes the handle of a thread that has ended, so that Create can make
  // a new one.
  void ForgetEndedThread() {
    if (HasThread() && HasEnded()) {
      m_thread.Reset();
      m_threadId = 0;
    }
  }

 private:
  // A suspended thread (one made suspended and never resumed, above all)
  // would never see the event, and a destructor waiting for it would wait
  // forever: it is let run to its end. One that never ran ends at once in
  // Execute without calling the function.
  void SignalStop() {
    if (m_stopEvent) SetEvent(m_stopEvent.Get());
    DWORD previous = 0;
    do {
      previous = ResumeThread(m_thread.Get());
    } while (previous != static_cast<DWORD>(-1) && previous > 1);
  }

  static DWORD WINAPI ThreadStart(void* parameter) {
    return static_cast<VThread*>(parameter)->Execute();
  }

  DWORD Execute() {
    // A stop before the function ever ran (a thread let go only so that it
    // ends): the runnable may be half destroyed, so it is not touched.
    if (m_stopEvent && WaitForSingleObject(m_stopEvent.Get(), 0) == WAIT_OBJECT_0)
      return 0;
    if (!m_runnable || !m_function) return kThreadNothingToRun;
    m_running.store(true);
    DWORD result = kThreadEndedByException;
    try {
      result = (m_runnable->*m_function)(m_argument);
    } catch (const std::exception& e) {
      ReportThreadException(m_name, e.what());
    } catch (...) {
      ReportThreadException(m_name, nullptr);
    }
    m_running.store(false);
    return result;
  }

  TArgument m_argument{};
  CString m_name;
  UniqueHandle m_stopEvent;
  UniqueHandle m_thread;
  TRunnable* m_runnable = nullptr;
  std::atomic<bool> m_running{false};
  DWORD m_threadId = 0;
  Function m_function = nullptr;
};

// A runnable that owns its thread: the thread runs its Run.
class VRunnable : public VThread<VRunnable, void*> {
 public:
  // Makes the thread at once with Run as its function and a null argument,
  // suspended unless startRunning. Run is virtual, so a derived class must
  // ask for a suspended thread and resume it once it is fully made.
  VRunnable(bool startRunning, const CString& name) {
    Create(this, &VRunnable::Run, nullptr, startRunning, name);
  }
  ~VRunnable() override = default;

  bool StopIfRunning(DWORD timeoutMs) override { return VThread::StopIfRunning(timeoutMs); }
  // The thread's function; its result is the thread's exit code.
  virtual uint32_t Run(void* argument) = 0;
};

}  // namespace Base
