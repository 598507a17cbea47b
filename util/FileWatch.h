// VFileWatch: tells the GUI thread when one file changes on disk (written,
// replaced, truncated, deleted or made again). A worker thread waits on the
// folder's change notification (and looks once a second in any case, for
// folders that give none) and compares the file's existence, write time and
// size with what it last saw; a change is posted to a message-only window
// of the thread that started the watch, whose procedure runs the callback.
// Reports are coalesced: at most one waits in the queue.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "platform/CString.h"

// What the worker compares: whether the file is there, its write time and
// its size.
struct VFileWatchSignature {
  bool exists = false;
  FILETIME lastWrite{0, 0};
  ULONGLONG size = 0;
  bool operator==(const VFileWatchSignature& other) const;
};

class VFileWatch {
 public:
  using Signature = VFileWatchSignature;

  VFileWatch() = default;
  VFileWatch(const VFileWatch&) = delete;
  VFileWatch& operator=(const VFileWatch&) = delete;
  // Stops the watch.
  ~VFileWatch();

  // Watches path from now on (a running watch is stopped first); onChange
  // runs on this thread, from its message loop. A change is a signature
  // other than baseline (the file as it is now when null). False when the
  // window or the thread cannot be made (nothing is watched then).
  bool Start(const CString& path, std::function<void()> onChange,
             const Signature* baseline = nullptr);
  // Ends the worker and waits for it; a report still queued is dropped.
  void Stop();
  bool IsWatching() const { return m_thread != nullptr; }
  const CString& GetPath() const { return m_path; }

  // The file's signature now.
  static Signature Read(const char* path);

 private:
  static DWORD WINAPI ThreadProc(void* self);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Run();

  CString m_path;
  Signature m_baseline;
  std::function<void()> m_onChange;
  HWND m_window = nullptr;
  HANDLE m_thread = nullptr;
  HANDLE m_stop = nullptr;
  // A report waits in the window's queue.
  std::atomic<bool> m_posted{false};
};
