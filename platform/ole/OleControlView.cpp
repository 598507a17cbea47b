// COleControl's picture: IViewObject2 (drawing into the container's device
// context, the view advise sink, freezing, the extent) and WM_PAINT. Both
// ways of drawing end in the virtual OnDraw.
#include "platform/ole/OleControl.h"

STDMETHODIMP COleControl::XViewObject::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC,
                                            HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL,
                                            BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  OLECONTROL_PROLOGUE(ViewObject)
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  // Only a windowless object may be drawn without bounds; we have a window.
  if (!hdcDraw || !lprcBounds) return E_INVALIDARG;
  try {
    const RECT bounds = {lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
    // The subclass may change the DC's state; the container gets it back as it was.
    const int saved = ::SaveDC(hdcDraw);
    pThis->OnDraw(hdcDraw, bounds, bounds);
    if (saved) ::RestoreDC(hdcDraw, saved);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XViewObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                                   LOGPALETTE** ppColorSet) {
  if (ppColorSet) *ppColorSet = nullptr;
  return E_NOTIMPL;
}

// The control draws its live state whether frozen or not; freezing only holds
// back view-change notifications until the last Unfreeze.
STDMETHODIMP COleControl::XViewObject::Freeze(DWORD dwDrawAspect, LONG, void*, DWORD* pdwFreeze) {
  OLECONTROL_PROLOGUE(ViewObject)
  if (!pdwFreeze) return E_INVALIDARG;
  *pdwFreeze = 0;
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  ++pThis->m_nFreezeView;
  if (++pThis->m_nextFreezeKey == 0) pThis->m_nextFreezeKey = 1;
  *pdwFreeze = pThis->m_nextFreezeKey;
  return S_OK;
}

STDMETHODIMP COleControl::XViewObject::Unfreeze(DWORD dwFreeze) {
  OLECONTROL_PROLOGUE(ViewObject)
  if (dwFreeze == 0 || dwFreeze > pThis->m_nextFreezeKey || pThis->m_nFreezeView == 0) {
    return OLE_E_NOCONNECTION;
  }
  --pThis->m_nFreezeView;
  return S_OK;
}

STDMETHODIMP COleControl::XViewObject::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) {
  OLECONTROL_PROLOGUE(ViewObject)
  if (pAdvSink && !(aspects & DVASPECT_CONTENT)) return DV_E_DVASPECT;
  if (pAdvSink) pAdvSink->AddRef();
  IAdviseSink* old = pThis->m_pViewAdviseSink;
  pThis->m_pViewAdviseSink = pAdvSink;
  pThis->m_dwViewAspects = pAdvSink ? aspects : 0;
  pThis->m_dwViewAdvf = pAdvSink ? advf : 0;
  if (old) old->Release();
  if (pAdvSink && (advf & ADVF_PRIMEFIRST)) pThis->SendViewChange();
  return S_OK;
}

STDMETHODIMP COleControl::XViewObject::GetAdvise(DWORD* pAspects, DWORD* pAdvf,
                                                 IAdviseSink** ppAdvSink) {
  OLECONTROL_PROLOGUE(ViewObject)
  if (pAspects) *pAspects = pThis->m_dwViewAspects;
  if (pAdvf) *pAdvf = pThis->m_dwViewAdvf;
  if (ppAdvSink) {
    *ppAdvSink = pThis->m_pViewAdviseSink;
    if (*ppAdvSink) (*ppAdvSink)->AddRef();
  }
  return S_OK;
}

STDMETHODIMP COleControl::XViewObject::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*,
                                                 LPSIZEL lpsizel) {
  OLECONTROL_PROLOGUE(ViewObject)
  if (!lpsizel) return E_INVALIDARG;
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *lpsizel = pThis->m_extent;
  return S_OK;
}

void COleControl::OnPaint() {
  PAINTSTRUCT ps;
  HDC hdc = ::BeginPaint(m_hWnd, &ps);
  if (!hdc) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  try {
    OnDraw(hdc, client, ps.rcPaint);
  } catch (...) {
    ::EndPaint(m_hWnd, &ps);
    throw;
  }
  ::EndPaint(m_hWnd, &ps);
}
