// The timed lock of CCriticalSection.
#include "platform/Sync.h"

BOOL CCriticalSection::Lock(DWORD timeout) {
  if (timeout == INFINITE) return Lock();
  if (TryEnterCriticalSection(&m_section)) return TRUE;
  const ULONGLONG deadline = GetTickCount64() + timeout;
  for (;;) {
    Sleep(1);
    if (TryEnterCriticalSection(&m_section)) return TRUE;
    // The deadline is tested after a try, so a time-out of 0 still sleeps once and tries twice.
    if (GetTickCount64() >= deadline) return FALSE;
  }
}
