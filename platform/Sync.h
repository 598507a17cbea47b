// Locks: CCriticalSection (recursive, as a Win32 critical section), CEvent
// (manual or automatic reset) and CSingleLock, which unlocks on destruction.
#pragma once

#include <windows.h>

class CSyncObject {
 public:
  CSyncObject() = default;
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;
  virtual ~CSyncObject() = default;

  // TRUE when acquired within the time-out (milliseconds or INFINITE).
  virtual BOOL Lock(DWORD timeout = INFINITE) = 0;
  virtual BOOL Unlock() = 0;
};

class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection() noexcept { InitializeCriticalSection(&m_section); }
  ~CCriticalSection() override { DeleteCriticalSection(&m_section); }

  BOOL Lock() noexcept {
    EnterCriticalSection(&m_section);
    return TRUE;
  }
  // A finite time-out polls, so a waiter can give up instead of blocking forever.
  BOOL Lock(DWORD timeout) override;
  BOOL Unlock() override {
    LeaveCriticalSection(&m_section);
    return TRUE;
  }
  operator CRITICAL_SECTION*() noexcept { return &m_section; }

 private:
  CRITICAL_SECTION m_section;
};

class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL initiallySignalled = FALSE, BOOL manualReset = FALSE, LPCSTR name = nullptr,
                  LPSECURITY_ATTRIBUTES attributes = nullptr) noexcept
      : m_hObject(CreateEventA(attributes, manualReset, initiallySignalled, name)) {}
  ~CEvent() override {
    if (m_hObject) CloseHandle(m_hObject);
  }

  BOOL SetEvent() noexcept { return m_hObject && ::SetEvent(m_hObject); }
  BOOL ResetEvent() noexcept { return m_hObject && ::ResetEvent(m_hObject); }
  BOOL Lock(DWORD timeout = INFINITE) override {
    return m_hObject && WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0;
  }
  // An event has nothing to give back; waiting consumed an automatic reset already.
  BOOL Unlock() override { return TRUE; }
  operator HANDLE() const noexcept { return m_hObject; }

  HANDLE m_hObject;
};

class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, BOOL initialLock = FALSE) : m_object(object) {
    if (initialLock) Lock();
  }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  ~CSingleLock() { Unlock(); }

  BOOL Lock(DWORD timeout = INFINITE) {
    if (!m_object) return FALSE;
    if (m_locked) return TRUE;
    m_locked = m_object->Lock(timeout) != FALSE;
    return m_locked ? TRUE : FALSE;
  }
  BOOL Unlock() {
    if (!m_object || !m_locked) return TRUE;
    m_locked = false;
    return m_object->Unlock();
  }
  BOOL IsLocked() const noexcept { return m_locked ? TRUE : FALSE; }

 private:
  CSyncObject* m_object;
  bool m_locked = false;
};
