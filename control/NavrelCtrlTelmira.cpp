// CNavrelCtrl::XTelmiraActiveX: the main interface through which the host
// drives the control. Methods whose work needs the map window, the
// configuration exchange or the GPS-object reading answer E_NOTIMPL until
// those parts of the control exist.
#include <windows.h>

#include <vector>

#include "control/NavrelApp.h"
#include "control/NavrelCtrl.h"
#include "platform/OleTypes.h"

#define TELMIRA_PROLOGUE()                  \
  METHOD_PROLOGUE(CNavrelCtrl, TelmiraActiveX) \
  AFX_MANAGE_STATE(AfxGetStaticModuleState());

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetTitle(BSTR* title) {
  TELMIRA_PROLOGUE()
  if (!title) return E_POINTER;
  *title = Base::Bstr::FromMb(pThis->m_title, CP_THREAD_ACP).Detach();
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SaveConfiguration(VARIANT* configuration) {
  return configuration ? E_NOTIMPL : E_POINTER;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::LoadConfiguration(VARIANT) { return E_NOTIMPL; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetGpsObjectConfiguration(VARIANT* configuration) {
  return configuration ? E_NOTIMPL : E_POINTER;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetGpsObjectConfiguration(VARIANT) { return E_NOTIMPL; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetToolbarCommands(VARIANT* commands, ULONG* bitmapId) {
  TELMIRA_PROLOGUE()
  if (!commands) return E_POINTER;
  VariantInit(commands);
  std::vector<int32_t> ids = {40027};
  if (pThis->m_isBrisen) ids.push_back(40002);
  for (int32_t id : {40004, 40003, 0, 40006, 40007, 40008, 0, 40010, 40011, 40012, 40013})
    ids.push_back(id);
  SAFEARRAY* array = Base::MakeInt32Array(ids);
  if (!array) return E_FAIL;
  commands->vt = VT_ARRAY | VT_I4;
  commands->parray = array;
  if (bitmapId) *bitmapId = 8031;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetContextMenu(VARIANT* entries) {
  return entries ? E_NOTIMPL : E_POINTER;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::Reserved10() { return E_NOTIMPL; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetLanguage(ULONG languageCode, HMODULE* resourceModule) {
  TELMIRA_PROLOGUE()
  pThis->VOleControl::SetLanguage(languageCode, resourceModule);
  pThis->m_languageCode = static_cast<int32_t>(languageCode);
  CString title;
  title.LoadString(8136);
  pThis->m_title = title;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::CreateMapWindow() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::Initialize() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::NoOperation14() { return S_OK; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnMeasurementStart() { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::NoOperation16() { return S_OK; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnMeasurementStop() { return E_NOTIMPL; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::CanCaptureMap() {
  TELMIRA_PROLOGUE()
  switch (pThis->m_mapType) {
    case Maps::MapPoint:
    case Maps::Bitmap:
    case Maps::OnlineGoogle:
    case Maps::OnlineOsm: return S_OK;
    default: return S_FALSE;
  }
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnNewData(ULONGLONG) { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::NoOperation20() { return S_OK; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetInterfaceVersion(ULONG* version) {
  if (!version) return E_POINTER;
  *version = 2;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetCursorMode(ULONG* mode) {
  TELMIRA_PROLOGUE()
  if (!mode) return E_POINTER;
  *mode = pThis->m_keyboardCursorPick != 0 ? pThis->m_keyboardCursorPick : pThis->m_cursorMode;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetCursorMode(ULONG) { return E_NOTIMPL; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetCursorTime(ULONG cursor, ULONGLONG* time) {
  TELMIRA_PROLOGUE()
  if (!time) return E_POINTER;
  EnterCriticalSection(&pThis->m_objectsLock);
  const VGPSObject* object = cursor == 2 && pThis->m_pSecondCursorObject
                                 ? pThis->m_pSecondCursorObject
                                 : pThis->m_pMasterObject;
  if (object) *time = static_cast<ULONGLONG>(object->GetTime());
  LeaveCriticalSection(&pThis->m_objectsLock);
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetCursorTime(ULONG, ULONGLONG) { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnSignalRemoved(ULONG) { return E_NOTIMPL; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::ReleaseResources() {
  TELMIRA_PROLOGUE()
  EnterCriticalSection(&pThis->m_figraLock);
  if (pThis->m_isBrisen) pThis->ReleaseHostBindings();
  LeaveCriticalSection(&pThis->m_figraLock);
  return S_OK;
}
