// COleControl's IOleObject: the client site, verbs, close, user type and
// class, the extent, and OLE advise sinks through a standard advise holder.
#include "platform/ole/OleControl.h"

#include <string>

namespace {

// The user type name as a task-memory wide string, or null.
LPOLESTR LoadUserTypeName(UINT id) {
  CString text;
  if (!text.LoadString(id) || text.IsEmpty()) return nullptr;
  const std::wstring wide = Base::MbToWide(text.GetString(), text.GetLength(), CP_ACP);
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (out) memcpy(out, wide.c_str(), bytes);
  return out;
}

}  // namespace

STDMETHODIMP COleControl::XOleObject::SetClientSite(IOleClientSite* pClientSite) {
  OLECONTROL_PROLOGUE(OleObject)
  try {
    if (pClientSite == pThis->m_pClientSite) return S_OK;
    // Leaving the old site deactivates first: its in-place site goes with it.
    if (pThis->m_pClientSite) {
      pThis->InPlaceDeactivateControl();
      pThis->DropClientSite();
    }
    if (pClientSite) {
      pClientSite->AddRef();
      pThis->m_pClientSite = pClientSite;
      pClientSite->QueryInterface(IID_IOleControlSite,
                                  reinterpret_cast<void**>(&pThis->m_pControlSite));
      pClientSite->QueryInterface(IID_IDispatch,
                                  reinterpret_cast<void**>(&pThis->m_pAmbientDispatch));
    }
    pThis->OnSetClientSite();
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::GetClientSite(IOleClientSite** ppClientSite) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!ppClientSite) return E_POINTER;
  *ppClientSite = pThis->m_pClientSite;
  if (*ppClientSite) (*ppClientSite)->AddRef();
  return S_OK;
}

STDMETHODIMP COleControl::XOleObject::SetHostNames(LPCOLESTR, LPCOLESTR) {
  // A control shows no window of its own that would carry the names.
  return S_OK;
}

STDMETHODIMP COleControl::XOleObject::Close(DWORD dwSaveOption) {
  OLECONTROL_PROLOGUE(OleObject)
  try {
    // Keep ourselves alive while the container reacts to the calls below.
    AddRef();
    if ((dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE) &&
        pThis->m_bModified && pThis->m_pClientSite) {
      pThis->m_pClientSite->SaveObject();
    }
    pThis->InPlaceDeactivateControl();
    if (pThis->m_pOleAdviseHolder) pThis->m_pOleAdviseHolder->SendOnClose();
    Release();
    return S_OK;
  } catch (...) {
    Release();
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleObject::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  if (ppmk) *ppmk = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::XOleObject::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleObject::GetClipboardData(DWORD, IDataObject** ppDataObject) {
  if (ppDataObject) *ppDataObject = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::XOleObject::DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite,
                                             LONG, HWND, LPCRECT lprcPosRect) {
  OLECONTROL_PROLOGUE(OleObject)
  try {
    // A container that never set a client site hands it here.
    if (!pThis->m_pClientSite && pActiveSite) SetClientSite(pActiveSite);
    // The rectangle given with the verb is where the container wants us.
    if (lprcPosRect && !pThis->m_bInPlaceActive) pThis->m_rcPos = *lprcPosRect;
    switch (iVerb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
        return pThis->OnActivateInPlace(FALSE, lpmsg);
      case OLEIVERB_UIACTIVATE:
        return pThis->OnActivateInPlace(TRUE, lpmsg);
      case OLEIVERB_HIDE:
        pThis->UIDeactivateControl();
        if (pThis->m_hWnd && ::IsWindow(pThis->m_hWnd)) ::ShowWindow(pThis->m_hWnd, SW_HIDE);
        return S_OK;
      default:
        break;
    }
    // An unknown verb of the object's own range acts as the primary verb;
    // the negative (standard) ones we do not offer are not implemented.
    if (iVerb > 0) {
      const HRESULT hr = pThis->OnActivateInPlace(FALSE, lpmsg);
      return FAILED(hr) ? hr : OLEOBJ_S_INVALIDVERB;
    }
    return E_NOTIMPL;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
  if (!ppEnumOleVerb) return E_POINTER;
  *ppEnumOleVerb = nullptr;
  // The registry holds the verbs (OleRegEnumVerbs).
  return OLE_S_USEREG;
}

STDMETHODIMP COleControl::XOleObject::Update() { return S_OK; }

STDMETHODIMP COleControl::XOleObject::IsUpToDate() { return S_OK; }

STDMETHODIMP COleControl::XOleObject::GetUserClassID(CLSID* pClsid) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!pClsid) return E_POINTER;
  try {
    return pThis->GetClassID(pClsid);
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::GetUserType(DWORD, LPOLESTR* pszUserType) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!pszUserType) return E_POINTER;
  *pszUserType = nullptr;
  try {
    *pszUserType = LoadUserTypeName(pThis->GetUserTypeNameID());
    // Without the string the registry's entry serves (OleRegGetUserType).
    return *pszUserType ? S_OK : OLE_S_USEREG;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!psizel) return E_INVALIDARG;
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (psizel->cx <= 0 || psizel->cy <= 0) return E_INVALIDARG;
  try {
    const bool changed = psizel->cx != pThis->m_extent.cx || psizel->cy != pThis->m_extent.cy;
    pThis->m_extent = *psizel;
    if (changed) {
      pThis->m_bModified = TRUE;
      // While in place the container owns the position: ask it for the new size.
      if (pThis->m_bInPlaceActive && pThis->m_pInPlaceSite) {
        const SIZE px = pThis->ExtentToPixels(*psizel);
        RECT rc = pThis->m_rcPos;
        rc.right = rc.left + px.cx;
        rc.bottom = rc.top + px.cy;
        pThis->m_pInPlaceSite->OnPosRectChange(&rc);
      }
      pThis->SendViewChange();
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!psizel) return E_INVALIDARG;
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *psizel = pThis->m_extent;
  return S_OK;
}

STDMETHODIMP COleControl::XOleObject::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!pdwConnection) return E_POINTER;
  *pdwConnection = 0;
  if (!pAdvSink) return E_INVALIDARG;
  if (!pThis->m_pOleAdviseHolder) {
    const HRESULT hr = CreateOleAdviseHolder(&pThis->m_pOleAdviseHolder);
    if (FAILED(hr)) return hr;
  }
  return pThis->m_pOleAdviseHolder->Advise(pAdvSink, pdwConnection);
}

STDMETHODIMP COleControl::XOleObject::Unadvise(DWORD dwConnection) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!pThis->m_pOleAdviseHolder) return OLE_E_NOCONNECTION;
  return pThis->m_pOleAdviseHolder->Unadvise(dwConnection);
}

STDMETHODIMP COleControl::XOleObject::EnumAdvise(IEnumSTATDATA** ppenumAdvise) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!ppenumAdvise) return E_POINTER;
  *ppenumAdvise = nullptr;
  if (!pThis->m_pOleAdviseHolder) {
    const HRESULT hr = CreateOleAdviseHolder(&pThis->m_pOleAdviseHolder);
    if (FAILED(hr)) return hr;
  }
  return pThis->m_pOleAdviseHolder->EnumAdvise(ppenumAdvise);
}

STDMETHODIMP COleControl::XOleObject::GetMiscStatus(DWORD, DWORD* pdwStatus) {
  OLECONTROL_PROLOGUE(OleObject)
  if (!pdwStatus) return E_POINTER;
  try {
    *pdwStatus = pThis->GetMiscStatus();
    return S_OK;
  } catch (...) {
    *pdwStatus = 0;
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleObject::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }
