// CNavrelCtrl::XTelmiraActiveX9: the option pages for the host's own options
// dialog, colour signals the host removed, and tooltip texts of signal
// bindings. The slots without a function answer E_NOTIMPL.
#include <windows.h>

#include "control/NavrelCtrl.h"
#include "platform/ComBoundary.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"

namespace {

// A tooltip text longer than this is no tooltip: it is cut.
constexpr int kMaxToolTipLength = 1024;

// The tooltip request of the three tooltip slots.
HRESULT AnswerToolTip(CNavrelCtrl* ctrl, TelmiraToolTipRequest* request, BSTR* text) {
  if (!request || !text) return E_POINTER;
  if (request->kind != kTelmiraToolTipSignalBinding) return S_OK;
  return Base::ComBoundary([&]() -> HRESULT {
    CString tip = ctrl->GetToolTipText(request->hostId, request->bindingType);
    if (tip.GetLength() > kMaxToolTipLength) tip = tip.Left(kMaxToolTipLength);
    if (tip.IsEmpty()) {
      request->hasText = 0;
      return S_OK;
    }
    Base::Bstr answer = Base::Bstr::FromMb(tip, CP_THREAD_ACP);
    if (answer.IsNull()) return E_OUTOFMEMORY;
    *text = answer.Detach();
    request->hasText = 1;
    return S_OK;
  });
}

}  // namespace

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::CreateOptionPages(VARIANT* pageIds, ULONG* startPageId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  return Base::ComBoundary([&] { return pThis->CreateOptionPages(pageIds, startPageId); });
}

// *page := the page's interface without an added reference (the control
// keeps the page), null for an id that names no page. E_POINTER without page.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::GetOptionPage(ULONG pageId, IPropertyPage** page) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  if (!page) return E_POINTER;
  *page = pThis->GetOptionPage(pageId);
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::CloseOptionPage(ULONG pageId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  Base::ComBoundary([&] { return pThis->CloseOptionPage(pageId); });
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::SetStartPageId(ULONG pageId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  pThis->SetStartPageId(pageId);
  return S_OK;
}

// The host removed a signal: the colour signals bound with this type go
// without a call to the host. S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::OnColorSignalRemoved(LONG bindingType) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  Base::ComBoundary([&]() -> HRESULT {
    for (uint32_t kind = 0; kind < 3; ++kind) {
      VHostSignalRecord* record = pThis->GetColorSignalRecord(kind);
      if (!record || record->GetType() != static_cast<uint32_t>(bindingType)) continue;
      // The host has let go of it already.
      record->SetBindingHost(nullptr);
      pThis->SetColorSignalRecord(kind, nullptr);
    }
    pThis->InvalidateControl(true);
    return S_OK;
  });
  return S_OK;
}

// Only requests of kind 0x100031 are answered: *text := a new string and
// hasText := 1 when there is a text, hasText := 0 (text untouched) when
// not. E_POINTER without request or text.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::GetToolTipText(TelmiraToolTipRequest* request, BSTR* text) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  return AnswerToolTip(pThis, request, text);
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::GetToolTipText2(TelmiraToolTipRequest* request,
                                                            BSTR* text) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  return AnswerToolTip(pThis, request, text);
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::GetToolTipText3(TelmiraToolTipRequest* request,
                                                            BSTR* text) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX9)
  return AnswerToolTip(pThis, request, text);
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved10() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved11() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved12() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved13() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved14() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved16() { return E_NOTIMPL; }
// The text stays the host's.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved17(ULONGLONG, BSTR) { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX9::Reserved18() { return E_NOTIMPL; }
