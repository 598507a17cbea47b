// CNavrelCtrl::XTelmiraActiveX4: the signal a user picked in the host, and
// the capabilities and support flags the control reports.
#include <windows.h>

#include <cstring>

#include "control/NavrelCtrl.h"
#include "platform/ComBoundary.h"
#include "platform/ole/Module.h"

// *handled := 1 when the control took the signal (a colour signal being
// chosen), else it keeps the host's value; handled may be null. S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX4::OnSignalSelected(ULONG hostId, ULONG unused,
                                                             ULONG* handled) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX4)
  Base::ComBoundary([&]() -> HRESULT {
    pThis->OnSignalSelected(hostId, unused, handled);
    return S_OK;
  });
  return S_OK;
}

// Writes the capability bytes into a record of at least 88 bytes; a missing
// or shorter record is left alone. Bytes not listed keep what the host put
// there. S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX4::GetCapabilities(TelmiraCapabilities* record,
                                                            ULONG size) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX4)
  if (!record || size < kTelmiraCapabilitiesMinSize) return S_OK;
  auto* bytes = reinterpret_cast<BYTE*>(record);
  const ULONG one = 1;
  const ULONGLONG flags = 0x2080;
  std::memcpy(bytes + 0, &one, sizeof one);
  bytes[4] = bytes[5] = bytes[6] = bytes[7] = 1;
  bytes[9] = 1;
  std::memcpy(bytes + 12, &one, sizeof one);
  std::memcpy(bytes + 16, &flags, sizeof flags);
  bytes[40] = bytes[41] = 1;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX4::GetSupportFlags(ULONG* flags) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX4)
  if (!flags) return E_POINTER;
  *flags = 15;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX4::QueryOption6(ULONG, ULONG* value) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX4)
  if (!value) return E_POINTER;
  *value = 0;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX4::QueryOption7(ULONG, ULONG* value) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX4)
  if (!value) return E_POINTER;
  *value = 0;
  return S_OK;
}
