// The ambient properties of the host: their table, and the site's IDispatch
// that answers them to the control (property get only).
#include "host/HostContainer.h"

namespace Host {

// Keeps ambient values by DISPID and serves them to the control as property gets. The table owns
// its VARIANTs: Set stores a copy, Get hands out another, and replacement, Remove and the
// destructor clear what was held. HostSite::Invoke reads the table through its owner, so the
// control's next get sees a changed value.
AmbientProperties::AmbientProperties() = default;

AmbientProperties::~AmbientProperties() {
  for (auto& [id, value] : m_values) VariantClear(&value);
}

HRESULT AmbientProperties::Set(DISPID id, const VARIANT& value) {
  VARIANT copy;
  VariantInit(&copy);
  // Copying comes before the table is touched, so a value that cannot be copied leaves the old one
  // in place.
  const HRESULT hr = VariantCopy(&copy, const_cast<VARIANT*>(&value));
  if (FAILED(hr)) return hr;
  auto it = m_values.find(id);
  if (it != m_values.end()) {
    VariantClear(&it->second);
    // The struct assignment passes ownership of the copy to the table, so copy must not be cleared
    // afterwards.
    it->second = copy;
  } else {
    try {
      m_values.emplace(id, copy);
    } catch (...) {
      VariantClear(&copy);
      return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

void AmbientProperties::SetBool(DISPID id, bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  Set(id, v);
}

void AmbientProperties::SetI4(DISPID id, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  Set(id, v);
}

void AmbientProperties::SetString(DISPID id, const std::string& value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(Widen(value).c_str());
  // Set makes its own copy of the string, so the local one is freed below. If the allocation
  // failed, the former value stays.
  if (v.bstrVal) Set(id, v);
  VariantClear(&v);
}

void AmbientProperties::Remove(DISPID id) {
  auto it = m_values.find(id);
  if (it == m_values.end()) return;
  VariantClear(&it->second);
  m_values.erase(it);
}

HRESULT AmbientProperties::Get(DISPID id, VARIANT* out) const {
  if (!out) return E_POINTER;
  auto it = m_values.find(id);
  if (it == m_values.end()) return DISP_E_MEMBERNOTFOUND;
  // Frees what out held, so callers must pass an initialised VARIANT. An unknown id has returned
  // earlier and left out as it was.
  VariantClear(out);
  return VariantCopy(out, const_cast<VARIANT*>(&it->second));
}

// --- IDispatch of the site -------------------------------------------------

STDMETHODIMP HostSite::GetTypeInfoCount(UINT* pctinfo) {
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP HostSite::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (!ppTInfo) return E_POINTER;
  *ppTInfo = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP HostSite::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  if (ids) {
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  }
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP HostSite::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                              VARIANT* result, EXCEPINFO*, UINT*) {
  Log("IDispatch::Invoke", std::to_string(id));
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!m_owner) return E_UNEXPECTED;
  // Tested as a bit, so a get combined with DISPATCH_METHOD (1 | 2 = 3) is accepted too.
  if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
  if (params && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
  if (!result) return E_POINTER;
  // The caller's result may be uninitialised memory, which the VariantClear in Get would take for
  // a value to free.
  VariantInit(result);
  return m_owner->m_ambients.Get(id, result);
}

}  // namespace Host
