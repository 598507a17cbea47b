// COleControl's descriptive side: IOleControl, IProvideClassInfo2 and the
// empty IDispatch over the type library, ISpecifyPropertyPages,
// IConnectionPointContainer over the connection map, and the ambient
// properties read through the site's IDispatch.
#include "platform/ole/OleControl.h"

#include <string>

#include "platform/ModulePath.h"
#include "platform/ResourceHandle.h"

// --- Type library ---
HRESULT COleControl::GetTypeLib(LCID, ITypeLib** ppTypeLib) {
  if (!ppTypeLib) return E_POINTER;
  *ppTypeLib = nullptr;
  // The library is loaded on the first request and kept in m_pTypeLib. A failed load leaves the
  // member null, so the next call tries again.
  if (!m_pTypeLib) {
    const std::wstring path = Base::GetModuleFilePathW(AfxGetInstanceHandle());
    if (path.empty()) return TYPE_E_CANTLOADLIBRARY;
    // The module's TYPELIB resource 1; nothing is registered.
    ITypeLib* typeLib = nullptr;
    const HRESULT hr = ::LoadTypeLibEx(path.c_str(), REGKIND_NONE, &typeLib);
    if (FAILED(hr)) return hr;
    m_pTypeLib = typeLib;
  }
  // The member keeps the reference from the load, and the caller gets one of its own to release.
  m_pTypeLib->AddRef();
  *ppTypeLib = m_pTypeLib;
  return S_OK;
}

// Clears *ppTI without testing ppTI, so callers must check the pointer first, as GetClassInfo and
// GetTypeInfo do.
HRESULT COleControl::GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** ppTI) {
  *ppTI = nullptr;
  ITypeLib* typeLib = nullptr;
  HRESULT hr = GetTypeLib(lcid, &typeLib);
  if (FAILED(hr)) return hr;
  if (!typeLib) return TYPE_E_CANTLOADLIBRARY;
  hr = typeLib->GetTypeInfoOfGuid(guid, ppTI);
  // Drops only the reference GetTypeLib added; m_pTypeLib still holds the library.
  typeLib->Release();
  return hr;
}

// --- IOleControl ---
STDMETHODIMP COleControl::XOleControl::GetControlInfo(CONTROLINFO* pCI) {
  OLECONTROL_PROLOGUE(OleControl)
  if (!pCI) return E_POINTER;
  // OnGetControlInfo may throw, and a C++ exception must not cross the COM boundary, so it becomes
  // E_FAIL. The other methods here that call into the control follow the same pattern.
  try {
    // The size is set before the hook runs; the remaining fields are left to OnGetControlInfo.
    pCI->cb = sizeof(CONTROLINFO);
    pThis->OnGetControlInfo(pCI);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// The default table has no mnemonics, so a call here is the caller's mistake.
STDMETHODIMP COleControl::XOleControl::OnMnemonic(MSG* pMsg) {
  if (!pMsg) return E_INVALIDARG;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::XOleControl::OnAmbientPropertyChange(DISPID dispID) {
  OLECONTROL_PROLOGUE(OleControl)
  try {
    pThis->OnAmbientPropertyChange(dispID);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// Freezes nest through m_nFreezeEvents, and OnFreezeEvents hears only the outermost pair. For
// TRUE, TRUE, FALSE, FALSE the count goes 1, 2, 1, 0 and the hook runs on the first and last
// calls.
STDMETHODIMP COleControl::XOleControl::FreezeEvents(BOOL bFreeze) {
  OLECONTROL_PROLOGUE(OleControl)
  try {
    if (bFreeze) {
      if (++pThis->m_nFreezeEvents == 1) pThis->OnFreezeEvents(TRUE);
    } else if (pThis->m_nFreezeEvents > 0) {
      // An unbalanced thaw is ignored rather than driving the count negative.
      if (--pThis->m_nFreezeEvents == 0) pThis->OnFreezeEvents(FALSE);
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// --- IProvideClassInfo2 ---
STDMETHODIMP COleControl::XProvideClassInfo::GetClassInfo(ITypeInfo** ppTI) {
  OLECONTROL_PROLOGUE(ProvideClassInfo)
  if (!ppTI) return E_POINTER;
  *ppTI = nullptr;
  try {
    CLSID clsid;
    const HRESULT hr = pThis->GetClassID(&clsid);
    if (FAILED(hr)) return hr;
    // The control's own CLSID selects its coclass description. The locale has no effect, because
    // GetTypeLib ignores its LCID.
    return pThis->GetTypeInfoOfGuid(LOCALE_NEUTRAL, clsid, ppTI);
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XProvideClassInfo::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
  OLECONTROL_PROLOGUE(ProvideClassInfo)
  if (!pGUID) return E_POINTER;
  *pGUID = GUID_NULL;
  // The default source interface is the one kind answered. On either failure below the caller is
  // left with GUID_NULL.
  if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  if (!pThis->m_piidEvents) return E_UNEXPECTED;
  *pGUID = *pThis->m_piidEvents;
  return S_OK;
}

// --- IDispatch: the primary dispatch interface has no members ---
STDMETHODIMP COleControl::XDispatch::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_INVALIDARG;
  *pctinfo = 1;
  return S_OK;
}

STDMETHODIMP COleControl::XDispatch::GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) {
  OLECONTROL_PROLOGUE(Dispatch)
  if (!ppTInfo) return E_POINTER;
  *ppTInfo = nullptr;
  // Matches the count of one reported by GetTypeInfoCount: index 0 is the only valid one.
  if (iTInfo != 0) return DISP_E_BADINDEX;
  if (!pThis->m_piidPrimary) return TYPE_E_ELEMENTNOTFOUND;
  try {
    return pThis->GetTypeInfoOfGuid(lcid, *pThis->m_piidPrimary, ppTInfo);
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                   LCID lcid, DISPID* rgDispId) {
  // This parameter is reserved in IDispatch and must be IID_NULL; Invoke makes the same check.
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // Tested before the array pointers, so a request for no names succeeds even with null arrays.
  if (cNames == 0) return S_OK;
  if (!rgszNames || !rgDispId) return E_POINTER;
  ITypeInfo* typeInfo = nullptr;
  // GetTypeInfo turns exceptions into an HRESULT itself, which is why there is no try block here.
  if (SUCCEEDED(GetTypeInfo(0, lcid, &typeInfo)) && typeInfo) {
    const HRESULT hr = ::DispGetIDsOfNames(typeInfo, rgszNames, cNames, rgDispId);
    typeInfo->Release();
    return hr;
  }
  // Without type information no name can be resolved, so each slot is marked unknown to agree with
  // the returned error.
  for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP COleControl::XDispatch::Invoke(DISPID, REFIID riid, LCID, WORD, DISPPARAMS*, VARIANT*,
                                            EXCEPINFO*, UINT*) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  // With no members to call, any DISPID gets this answer, and the arguments are not looked at.
  return DISP_E_MEMBERNOTFOUND;
}

// --- ISpecifyPropertyPages ---
STDMETHODIMP COleControl::XSpecifyPropertyPages::GetPages(CAUUID* pPages) {
  OLECONTROL_PROLOGUE(SpecifyPropertyPages)
  if (!pPages) return E_POINTER;
  // Cleared first so that each later exit, including a failure, leaves the caller a valid empty
  // list.
  pPages->cElems = 0;
  pPages->pElems = nullptr;
  try {
    ULONG count = 0;
    const CLSID* ids = pThis->GetPropPageIDs(count);
    // A control without property pages is a success with zero elements, not an error.
    if (count == 0 || !ids) return S_OK;
    // The array passes to the caller, who frees it with CoTaskMemFree, so it must come from the
    // COM task allocator. Three pages take 3 * 16 = 48 bytes.
    auto* out = static_cast<GUID*>(::CoTaskMemAlloc(sizeof(GUID) * count));
    if (!out) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < count; ++i) out[i] = ids[i];
    pPages->cElems = count;
    pPages->pElems = out;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

// --- IConnectionPointContainer ---
STDMETHODIMP COleControl::XConnPtContainer::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
  OLECONTROL_PROLOGUE(ConnPtContainer)
  if (!ppEnum) return E_POINTER;
  *ppEnum = nullptr;
  try {
    CConnectionPointList points;
    pThis->GetConnectionMap(points);
    // The list is gathered afresh on each call. Both methods of this interface report any
    // exception as E_OUTOFMEMORY rather than E_FAIL.
    return EnumConnectionPointsInMap(points, pThis->GetControllingUnknown(), this, ppEnum);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

STDMETHODIMP COleControl::XConnPtContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  OLECONTROL_PROLOGUE(ConnPtContainer)
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  try {
    CConnectionPointList points;
    pThis->GetConnectionMap(points);
    return FindConnectionPointInMap(points, pThis->GetControllingUnknown(), this, riid, ppCP);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

// --- Ambient properties ---
BOOL COleControl::GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp) {
  // m_pAmbientDispatch is null when there is no site or the site offers no IDispatch. FALSE then
  // tells the caller to use its own default.
  if (!m_pAmbientDispatch || !pvProp) return FALSE;
  VARIANT result;
  ::VariantInit(&result);
  DISPPARAMS noArgs = {nullptr, nullptr, 0, 0};
  HRESULT hr = m_pAmbientDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                          &noArgs, &result, nullptr, nullptr);
  if (FAILED(hr)) {
    ::VariantClear(&result);
    return FALSE;
  }
  // The raw value is handed over without conversion. The caller must pass an initialized VARIANT,
  // since its old content is cleared, and result must not be cleared after the copy because both
  // would own the same data.
  if (vtProp == VT_VARIANT) {
    auto* out = static_cast<VARIANT*>(pvProp);
    ::VariantClear(out);
    *out = result;  // ownership moves to the caller
    return TRUE;
  }
  // Converts in place, so the switch can read the union member that matches vtProp. A site
  // answering VT_I2 5 to a VT_I4 request yields the long 5.
  hr = ::VariantChangeType(&result, &result, 0, vtProp);
  if (FAILED(hr)) {
    ::VariantClear(&result);
    return FALSE;
  }
  BOOL ok = TRUE;
  // vtProp also fixes the C type behind pvProp, and a mismatch would write the wrong number of
  // bytes. VT_BOOL expects a 4-byte BOOL, not a VARIANT_BOOL: VARIANT_TRUE (-1) is stored as 1.
  switch (vtProp) {
    case VT_BOOL:
      *static_cast<BOOL*>(pvProp) = V_BOOL(&result) != VARIANT_FALSE;
      break;
    case VT_I2:
      *static_cast<short*>(pvProp) = V_I2(&result);
      break;
    case VT_I4:
      *static_cast<long*>(pvProp) = V_I4(&result);
      break;
    case VT_UI4:
      *static_cast<ULONG*>(pvProp) = V_UI4(&result);
      break;
    case VT_BSTR: {
      // A null BSTR is a legal empty string, and the length comes from the BSTR itself, not from a
      // terminator.
      const BSTR b = V_BSTR(&result);
      *static_cast<CString*>(pvProp) =
          b ? Base::WideToMb(b, static_cast<int>(::SysStringLen(b)), CP_ACP) : CString();
      break;
    }
    case VT_DISPATCH:
      *static_cast<IDispatch**>(pvProp) = V_DISPATCH(&result);
      // Balances the release done by VariantClear below, leaving the caller one reference to
      // release.
      if (V_DISPATCH(&result)) V_DISPATCH(&result)->AddRef();
      break;
    default:
      // The conversion worked but there is no output form for this type, for example VT_R8; pvProp
      // stays untouched.
      ok = FALSE;
      break;
  }
  ::VariantClear(&result);
  return ok;
}

// A site that does not answer is taken to be in user mode, that is, running rather than designing.
BOOL COleControl::AmbientUserMode() {
  BOOL userMode = TRUE;
  return GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &userMode) ? userMode : TRUE;
}

// Falls back to the user's default locale when the site gives none.
LCID COleControl::AmbientLocaleID() {
  long lcid = 0;
  return GetAmbientProperty(DISPID_AMBIENT_LOCALEID, VT_I4, &lcid) ? static_cast<LCID>(lcid)
                                                                   : ::GetUserDefaultLCID();
}

// Without an answer the user interface counts as alive.
BOOL COleControl::AmbientUIDead() {
  BOOL dead = FALSE;
  return GetAmbientProperty(DISPID_AMBIENT_UIDEAD, VT_BOOL, &dead) ? dead : FALSE;
}
