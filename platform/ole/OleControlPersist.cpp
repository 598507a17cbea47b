// COleControl's persistence: IPersistStreamInit (a small version block with
// the extent) and IPersistPropertyBag (the extent as named values). The
// control's own settings travel through its host interfaces, not here.
#include "platform/ole/OleControl.h"

namespace {

// The stream form: magic, major and minor version, extent in HIMETRIC, all
// little-endian, 16 bytes.
constexpr DWORD kStateMagic = 0x4C52564E;  // "NVRL"
constexpr WORD kStateMajor = 1;
constexpr WORD kStateMinor = 0;
// Must equal the sum of the fields SaveState writes: 4 + 4 + 4 + 4. GetSizeMax reports it too.
constexpr ULONG kStateSize = 16;
// A sane extent: up to 100 m either way.
constexpr LONG kMaxExtent = 10000000;

// Zero and negative sizes are refused as well, which matters because stored extents are read back
// as signed values.
bool ExtentInRange(LONG cx, LONG cy) { return cx > 0 && cy > 0 && cx <= kMaxExtent && cy <= kMaxExtent; }

// Writes the lowest byte first, whatever the machine's byte order: 1000 (0x3E8) becomes E8 03 00
// 00. GetDword reverses it by starting from the highest byte.
void PutDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}
DWORD GetDword(const BYTE* p) {
  DWORD v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads up to cb bytes; fewer only at the end of the stream.
HRESULT ReadFully(IStream* pStm, BYTE* buffer, ULONG cb, ULONG* pRead) {
  *pRead = 0;
  // A stream may deliver less than was asked without failing, so reading goes on until the buffer
  // is full or a read yields nothing. A short result is still S_OK; the caller must compare *pRead
  // with cb.
  while (*pRead < cb) {
    ULONG got = 0;
    const HRESULT hr = pStm->Read(buffer + *pRead, cb - *pRead, &got);
    if (FAILED(hr)) return hr;
    if (got == 0) break;
    *pRead += got;
  }
  return S_OK;
}

const wchar_t kBagVersion[] = L"_Version";
const wchar_t kBagExtentX[] = L"_ExtentX";
const wchar_t kBagExtentY[] = L"_ExtentY";

// A 32-bit integer from the bag; false when missing or not a number.
bool ReadBagLong(IPropertyBag* bag, IErrorLog* log, const wchar_t* name, LONG* out) {
  VARIANT v;
  VariantInit(&v);
  // The preset type tells the bag which type is wanted.
  V_VT(&v) = VT_I4;
  if (FAILED(bag->Read(name, &v, log))) {
    VariantClear(&v);
    return false;
  }
  // A bag may still answer with another type, such as the text "5000", which is converted here to
  // the number 5000. On failure *out keeps its value.
  const bool ok = SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4));
  if (ok) *out = V_I4(&v);
  VariantClear(&v);
  return ok;
}

HRESULT WriteBagLong(IPropertyBag* bag, const wchar_t* name, LONG value) {
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_I4;
  V_I4(&v) = value;
  return bag->Write(name, &v);
}

}  // namespace

// InitNew and both Load methods pass through here, so once one of them has succeeded, a further
// one gets E_UNEXPECTED.
HRESULT COleControl::BeginInitialize() {
  if (m_bInitialized) return E_UNEXPECTED;
  m_bInitialized = TRUE;
  return S_OK;
}

HRESULT COleControl::SaveState(IStream* pStm) {
  BYTE block[kStateSize];
  PutDword(block, kStateMagic);
  // The major version sits in the low word and the minor in the high word, so 1.0 is stored as 1.
  // The property bag uses the opposite order.
  PutDword(block + 4, static_cast<DWORD>(kStateMajor) | (static_cast<DWORD>(kStateMinor) << 16));
  PutDword(block + 8, static_cast<DWORD>(m_extent.cx));
  PutDword(block + 12, static_cast<DWORD>(m_extent.cy));
  ULONG written = 0;
  const HRESULT hr = pStm->Write(block, kStateSize, &written);
  if (FAILED(hr)) return hr;
  // A write can succeed and still be short; it is reported as an error so that Save does not clear
  // the dirty flag.
  return written == kStateSize ? S_OK : STG_E_MEDIUMFULL;
}

// Any stream is accepted: one that is not ours (or from a newer major
// version) leaves the defaults in place; only a failing read is an error.
HRESULT COleControl::LoadState(IStream* pStm) {
  BYTE block[kStateSize];
  ULONG got = 0;
  const HRESULT hr = ReadFully(pStm, block, kStateSize, &got);
  // Leaving before the reset below means a failed read changes neither the extent nor the other
  // state.
  if (FAILED(hr)) return hr;
  // Defaults go in before the block is examined, so each early S_OK below leaves a complete
  // default state.
  m_extent = SIZEL{kOleControlDefaultExtentX, kOleControlDefaultExtentY};
  OnResetState();
  if (got < kStateSize || GetDword(block) != kStateMagic) return S_OK;
  const DWORD version = GetDword(block + 4);
  // Only the major version must match. A block from 1.7 reads as 0x00070001, whose low word is 1,
  // and is accepted.
  if ((version & 0xFFFF) != kStateMajor) return S_OK;
  const LONG cx = static_cast<LONG>(GetDword(block + 8));
  const LONG cy = static_cast<LONG>(GetDword(block + 12));
  // The pair is taken whole or not at all: one bad dimension keeps both defaults.
  if (ExtentInRange(cx, cy)) m_extent = SIZEL{cx, cy};
  return S_OK;
}

// --- IPersistStreamInit ---
STDMETHODIMP COleControl::XPersistStreamInit::GetClassID(CLSID* pClassID) {
  OLECONTROL_PROLOGUE(PersistStreamInit)
  if (!pClassID) return E_POINTER;
  try {
    return pThis->GetClassID(pClassID);
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XPersistStreamInit::IsDirty() {
  OLECONTROL_PROLOGUE(PersistStreamInit)
  return pThis->m_bModified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::XPersistStreamInit::Load(LPSTREAM pStm) {
  OLECONTROL_PROLOGUE(PersistStreamInit)
  if (!pStm) return E_POINTER;
  try {
    HRESULT hr = pThis->BeginInitialize();
    if (FAILED(hr)) return hr;
    hr = pThis->LoadState(pStm);
    if (FAILED(hr)) {
      // Reopens initialization, so the container can call Load again or fall back to InitNew after
      // a failed read.
      pThis->m_bInitialized = FALSE;
      return hr;
    }
    // Cleared last, so that nothing done while loading leaves a freshly loaded control marked as
    // modified.
    pThis->m_bModified = FALSE;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XPersistStreamInit::Save(LPSTREAM pStm, BOOL fClearDirty) {
  OLECONTROL_PROLOGUE(PersistStreamInit)
  if (!pStm) return E_POINTER;
  try {
    const HRESULT hr = pThis->SaveState(pStm);
    // The dirty flag survives a failed save, and also a successful one when the container passes
    // FALSE, as it may for a copy.
    if (SUCCEEDED(hr) && fClearDirty) pThis->m_bModified = FALSE;
    return hr;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XPersistStreamInit::GetSizeMax(ULARGE_INTEGER* pCbSize) {
  if (!pCbSize) return E_POINTER;
  // The block has a fixed size, so this bound is exact.
  pCbSize->QuadPart = kStateSize;
  return S_OK;
}

STDMETHODIMP COleControl::XPersistStreamInit::InitNew() {
  OLECONTROL_PROLOGUE(PersistStreamInit)
  try {
    const HRESULT hr = pThis->BeginInitialize();
    if (FAILED(hr)) return hr;
    pThis->OnResetState();
    pThis->m_bModified = FALSE;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// --- IPersistPropertyBag ---
STDMETHODIMP COleControl::XPersistPropertyBag::GetClassID(CLSID* pClassID) {
  OLECONTROL_PROLOGUE(PersistPropertyBag)
  if (!pClassID) return E_POINTER;
  try {
    return pThis->GetClassID(pClassID);
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XPersistPropertyBag::InitNew() {
  // Forwarding keeps one path for a new control, whichever persistence interface the container
  // picked.
  OLECONTROL_PROLOGUE(PersistPropertyBag)
  return pThis->m_xPersistStreamInit.InitNew();
}

// Missing or out-of-range values keep the defaults.
STDMETHODIMP COleControl::XPersistPropertyBag::Load(IPropertyBag* pPropBag, IErrorLog* pErrorLog) {
  OLECONTROL_PROLOGUE(PersistPropertyBag)
  if (!pPropBag) return E_POINTER;
  try {
    const HRESULT hr = pThis->BeginInitialize();
    if (FAILED(hr)) return hr;
    // As with the stream, defaults are set first and replaced only by a valid pair.
    pThis->m_extent = SIZEL{kOleControlDefaultExtentX, kOleControlDefaultExtentY};
    pThis->OnResetState();
    LONG cx = 0;
    LONG cy = 0;
    // Both values are required: with _ExtentX = 5000 and no _ExtentY, the control keeps both
    // defaults. The _Version value is not consulted.
    if (ReadBagLong(pPropBag, pErrorLog, kBagExtentX, &cx) &&
        ReadBagLong(pPropBag, pErrorLog, kBagExtentY, &cy) && ExtentInRange(cx, cy)) {
      pThis->m_extent = SIZEL{cx, cy};
    }
    pThis->m_bModified = FALSE;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XPersistPropertyBag::Save(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL) {
  OLECONTROL_PROLOGUE(PersistPropertyBag)
  if (!pPropBag) return E_POINTER;
  try {
    // Here the major version is in the high word, so 1.0 is written as 65536.
    HRESULT hr = WriteBagLong(pPropBag, kBagVersion,
                              static_cast<LONG>(kStateMajor) << 16 | kStateMinor);
    // Each write runs only if the one before succeeded. A failure can leave a partly filled bag,
    // but the dirty flag then stays set.
    if (SUCCEEDED(hr)) hr = WriteBagLong(pPropBag, kBagExtentX, pThis->m_extent.cx);
    if (SUCCEEDED(hr)) hr = WriteBagLong(pPropBag, kBagExtentY, pThis->m_extent.cy);
    if (FAILED(hr)) return hr;
    if (fClearDirty) pThis->m_bModified = FALSE;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}
