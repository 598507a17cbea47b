// CNavrelCtrl::XTelmiraActiveX8: the host reports the control's window
// geometry, adds and removes GPS objects and leaves its context value.
#include <windows.h>

#include <new>

#include "control/NavrelCtrl.h"
#include "platform/ComBoundary.h"
#include "platform/ole/Module.h"

// S_OK; the rectangle is in screen coordinates.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX8::SetVisibleRect(LONG x, LONG y, LONG cx, LONG cy) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX8)
  try {
    pThis->SetVisibleRect(x, y, cx, cy);
  } catch (...) {
  }
  return S_OK;
}

// first is the topmost window to consider; count only says whether the host
// rearranged its windows. S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX8::SetOverlappingWindows(HWND first, ULONG count) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX8)
  try {
    pThis->SetOverlappingWindows(first, count);
  } catch (...) {
  }
  return S_OK;
}

// attributes stays the host's. *handle := the new object's handle, 0 when
// none was made; S_OK, E_POINTER without handle.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX8::AddGpsObject(VARIANT attributes, ULONG,
                                                        ULONG* handle) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX8)
  if (!handle) return E_POINTER;
  *handle = 0;
  return Base::ComBoundary([&]() -> HRESULT {
    *handle = pThis->AddGpsObject(attributes);
    return S_OK;
  });
}

// A handle that names no object changes nothing. S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX8::RemoveGpsObject(ULONG handle) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX8)
  try {
    pThis->RemoveGpsObject(handle);
  } catch (...) {
  }
  return S_OK;
}

// S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX8::SetHostContext(ULONGLONG value) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX8)
  pThis->SetHostData(value);
  return S_OK;
}
