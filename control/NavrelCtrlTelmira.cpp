// CNavrelCtrl::XTelmiraActiveX: the main interface through which the host
// drives the control: configuration, map window, measurement, new data,
// cursors, GPS objects and context menu.
#include <windows.h>

#include <new>
#include <iterator>
#include <vector>

#include "control/NavrelApp.h"
#include "control/NavrelCtrl.h"
#include "maps/MapWnd.h"
#include "control/NavrelCtrlConfig.h"
#include "info/InfoWnd.h"
#include "platform/ComBoundary.h"
#include "platform/OleTypes.h"

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetTitle(BSTR* title) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!title) return E_POINTER;
  *title = Base::Bstr::FromMb(pThis->m_title, CP_THREAD_ACP).Detach();
  return S_OK;
}

// The configuration list, out: E_POINTER for null, E_FAIL without an array,
// the error of clearing the out VARIANT. Holds the first lock.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SaveConfiguration(VARIANT* configuration) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!configuration) return E_POINTER;
  return Base::ComBoundary([&]() -> HRESULT {
    LockScope lock(pThis->m_objectsLock);
    CStringArray lines;
    pThis->BuildConfigurationLines(lines);
    return WriteConfigurationArray(lines, configuration);
  });
}

// Reads a configuration list (the caller keeps it): E_FAIL, and nothing
// changed, for anything that is no list of lines (Base::ReadVariantLines).
// Holds the first lock.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::LoadConfiguration(VARIANT configuration) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  return Base::ComBoundary([&]() -> HRESULT {
    CStringArray lines;
    if (Base::ReadVariantLines(&configuration, CP_THREAD_ACP, lines) != S_OK) return E_FAIL;
    LockScope lock(pThis->m_objectsLock);
    pThis->ReadConfigurationLines(lines);
    return S_OK;
  });
}

// The GPS-object configuration lines, out; results as for saving. Holds the
// first lock.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetGpsObjectConfiguration(VARIANT* configuration) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!configuration) return E_POINTER;
  return Base::ComBoundary([&]() -> HRESULT {
    LockScope lock(pThis->m_objectsLock);
    CStringArray lines;
    pThis->BuildGpsObjectConfigurationLines(lines);
    return WriteConfigurationArray(lines, configuration);
  });
}

// Keeps the lines of the GPS-object configuration (applied by Initialize, in
// the second host at once, colours only); VT_EMPTY or VT_NULL leaves none.
// The caller keeps its VARIANT. E_INVALIDARG, the kept lines unchanged, for
// anything else that is no list of lines (Base::ReadVariantLines). Both
// locks.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetGpsObjectConfiguration(VARIANT configuration) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  return Base::ComBoundary([&]() -> HRESULT {
    CStringArray lines;
    const HRESULT read = Base::ReadVariantLines(&configuration, CP_THREAD_ACP, lines);
    if (FAILED(read)) return read;
    BothLocks locks(*pThis);
    pThis->m_gpsObjectConfiguration.Copy(lines);
    pThis->m_hasGpsObjectConfiguration = read == S_OK;
    if (pThis->m_isBrisen) pThis->ApplyGpsObjectConfiguration(true);
    return S_OK;
  });
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetToolbarCommands(VARIANT* commands, ULONG* bitmapId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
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

namespace {

// One entry of the host's context menu: type 0 command, 1 separator, 2 begin
// of a submenu titled by the string id, 3 end of the submenu, 4 the host's
// own default entries.
struct MenuCmd {
  int32_t type;
  int32_t id;
};

constexpr MenuCmd kInfoWindowMenu[] = {
    {4, 0}, {1, 0}, {2, 40035}, {0, 40015}, {0, 40016}, {3, 0}, {1, 0}, {0, 40027},
};

constexpr MenuCmd kMapMenu[] = {
    {4, 0},     {1, 0},     {0, 40001}, {2, 40035}, {0, 40015}, {0, 40016}, {1, 0},     {0, 40003},
    {0, 40004}, {0, 40005}, {1, 0},     {0, 40006}, {0, 40007}, {0, 40008}, {1, 0},     {0, 40009},
    {0, 40028}, {3, 0},     {1, 0},     {0, 40027}, {1, 0},     {2, 40036}, {0, 40017}, {0, 40018},
    {0, 40019}, {0, 40021}, {1, 0},     {0, 40037}, {3, 0},
};

// The second host's list: command ids, 0 a separator.
constexpr int32_t kSecondHostMenu[] = {40002, 40029, 0,     40003, 40004, 40005, 0,     40006,
                                       40007, 40008, 40009, 0,     40015, 40016, 40028, 0,
                                       40017, 0,     40018, 40019, 40021};

bool ContainsCursor(CWnd* wnd, POINT pt) {
  if (!wnd || !wnd->m_hWnd || !::IsWindowVisible(wnd->m_hWnd)) return false;
  RECT rc{};
  return ::GetWindowRect(wnd->m_hWnd, &rc) && ::PtInRect(&rc, pt);
}

}  // namespace

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetContextMenu(VARIANT* entries) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!entries) return E_POINTER;
  POINT pt{};
  if (!::GetCursorPos(&pt)) return E_FAIL;
  const bool inMap = ContainsCursor(pThis->m_pMapWnd, pt);
  const bool inInfo = !inMap && ContainsCursor(pThis->m_pInfoWnd, pt);
  VariantInit(entries);
  if (pThis->m_isBrisen) {
    SAFEARRAY* list = Base::MakeInt32Array(
        std::vector<int32_t>(std::begin(kSecondHostMenu), std::end(kSecondHostMenu)));
    if (!list) return E_FAIL;
    entries->vt = VT_ARRAY | VT_I4;
    entries->parray = list;
    return S_OK;
  }
  const MenuCmd* menu = inInfo ? kInfoWindowMenu : kMapMenu;
  const LONG n = inInfo ? LONG(std::size(kInfoWindowMenu)) : LONG(std::size(kMapMenu));
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {static_cast<ULONG>(n), 0}};
  SAFEARRAY* array = SafeArrayCreate(VT_I4, 2, bounds);
  if (!array) return E_FAIL;
  for (LONG i = 0; i < n; ++i) {
    LONG at[2] = {0, i};
    LONG type = menu[i].type, id = menu[i].id;
    HRESULT hr = SafeArrayPutElement(array, at, &type);
    at[0] = 1;
    if (SUCCEEDED(hr)) hr = SafeArrayPutElement(array, at, &id);
    if (FAILED(hr)) {
      SafeArrayDestroy(array);
      return E_FAIL;
    }
  }
  entries->vt = VT_ARRAY | VT_I4;
  entries->parray = array;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::Reserved10() { return E_NOTIMPL; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetLanguage(ULONG languageCode, HMODULE* resourceModule) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  pThis->VOleControl::SetLanguage(languageCode, resourceModule);
  pThis->m_languageCode = static_cast<int32_t>(languageCode);
  CString title;
  title.LoadString(8136);
  pThis->m_title = title;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::CreateMapWindow() {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  try {
    return pThis->CreateMapWindow() ? S_OK : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::Initialize() {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  try {
    pThis->ReloadFigraTemplates();
    if (pThis->m_displayInfo) pThis->BuildSplitter();
    if (pThis->m_isBrisen) {
      pThis->RefreshGpsObjects();
      return S_OK;
    }
    pThis->InitializeFigraObjects();
    pThis->ApplyGpsObjectConfiguration(false);
    if (!pThis->m_gpsConfigurationApplied && !pThis->InitializeGpsObjects()) return E_FAIL;
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::NoOperation14() { return S_OK; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnMeasurementStart() {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  {
    LockScope lock(pThis->m_objectsLock);
    pThis->m_measurementRunning = true;
    // The analysis's cache of the recording no longer holds.
    pThis->m_recordingGeneration.fetch_add(1);
    POSITION pos = pThis->m_gpsObjects.GetHeadPosition();
    if (pos) pThis->m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
    while (pos) {
      VGPSTrack* track = pThis->m_gpsObjects.GetNext(pos)->GetTrack();
      track->RemoveAll();
      track->SetLastTime(0);
    }
    if (pThis->m_pSecondCursorObject) pThis->m_pSecondCursorObject->SetTime(0);
    pThis->m_savedCursorMode = pThis->m_cursorMode;
  }
  pThis->m_xTelmiraActiveX.SetCursorMode(1);
  return S_OK;
}
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::NoOperation16() { return S_OK; }
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnMeasurementStop() {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  pThis->m_measurementRunning = false;
  pThis->m_recordingGeneration.fetch_add(1);
  pThis->m_xTelmiraActiveX.SetCursorMode(pThis->m_savedCursorMode);
  HRESULT hr = S_OK;
  EnterCriticalSection(&pThis->m_objectsLock);
  try {
    POSITION pos = pThis->m_gpsObjects.GetHeadPosition();
    if (pos) pThis->m_gpsObjects.GetNext(pos);
    // The next paint finds the recording changed and rebuilds from all of it.
    while (pos) pThis->m_gpsObjects.GetNext(pos)->GetTrack()->Reset();
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  LeaveCriticalSection(&pThis->m_objectsLock);
  try {
    pThis->RedrawTracks(nullptr);
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  pThis->InvalidateControl();
  return hr;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::CanCaptureMap() {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  switch (pThis->m_mapType) {
    case Maps::MapPoint:
    case Maps::Bitmap:
    case Maps::OnlineGoogle:
    case Maps::OnlineOsm: return S_OK;
    default: return S_FALSE;
  }
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnNewData(ULONGLONG time) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  EnterCriticalSection(&pThis->m_objectsLock);
  HRESULT hr = S_OK;
  try {
    bool changed = false;
    POSITION pos = pThis->m_gpsObjects.GetHeadPosition();
    if (pos) pThis->m_gpsObjects.GetNext(pos);
    while (pos) {
      if (pThis->ReadObjectValues(pThis->m_gpsObjects.GetNext(pos), static_cast<int64_t>(time)))
        changed = true;
    }
    if (changed || pThis->m_isBrisen) {
      if (!pThis->m_mapWindowAutoScroll || !pThis->AutoScrollToObject(1))
        pThis->UpdateScreenPositions();
      pThis->InvalidateControl();
    }
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  LeaveCriticalSection(&pThis->m_objectsLock);
  return hr;
}
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::NoOperation20() { return S_OK; }

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetInterfaceVersion(ULONG* version) {
  if (!version) return E_POINTER;
  *version = 2;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetCursorMode(ULONG* mode) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!mode) return E_POINTER;
  *mode = pThis->m_keyboardCursorPick != 0 ? pThis->m_keyboardCursorPick : pThis->m_cursorMode;
  return S_OK;
}

// Shows the objects for a cursor mode (0 none, 1 measurement cursor, 2 also
// the difference cursor's marker): E_FAIL, nothing changed, without
// IHostSink, master or second-cursor object. Holds the first lock.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetCursorMode(ULONG mode) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  IHostSink* sink = pThis->GetSink();
  VGPSObject* master = pThis->m_pMasterObject;
  VGPSObject* marker = pThis->m_pSecondCursorObject;
  if (!sink || !master || !marker) return E_FAIL;
  return Base::ComBoundary([&]() -> HRESULT {
    pThis->m_cursorMode = mode;
    LockScope lock(pThis->m_objectsLock);
    // The sample of the master's position at or before a time; 0 when the
    // master has no position signal or the host finds none.
    auto sampleAtOrBefore = [&](int64_t time) -> ULONGLONG {
      uint32_t hostId = 0;
      if (!master->LookupSignalHandle("GPS_x", hostId) || hostId == 0) {
        hostId = 0;
        master->LookupSignalHandle("GPS_y", hostId);
      }
      if (hostId == 0) return 0;
      ULONGLONG found = 0;
      if (FAILED(sink->FindSample(hostId, static_cast<ULONGLONG>(time), 0, 4, &found))) return 0;
      return found;
    };
    if (mode == 2) pThis->m_xTelmiraActiveX.SetCursorTime(2, sampleAtOrBefore(marker->GetTime()));
    // A shown master keeps cursor 1 where it is.
    if ((mode == 1 || mode == 2) && !master->IsShown())
      pThis->m_xTelmiraActiveX.SetCursorTime(1, sampleAtOrBefore(master->GetTime()));
    if (mode == 0 || mode == 1) marker->SetShown(false);
    if (mode == 0) {
      POSITION pos = pThis->m_gpsObjects.GetHeadPosition();
      if (pos) pThis->m_gpsObjects.GetNext(pos);  // entry 0 is the marker
      while (pos) pThis->m_gpsObjects.GetNext(pos)->SetShown(false);
    }
    if (pThis->m_pInfoWnd) pThis->m_pInfoWnd->SetMode(static_cast<int32_t>(mode));
    pThis->InvalidateControl(true);
    return S_OK;
  });
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::GetCursorTime(ULONG cursor, ULONGLONG* time) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!time) return E_POINTER;
  LockScope lock(pThis->m_objectsLock);
  const VGPSObject* object = cursor == 2 && pThis->m_pSecondCursorObject
                                 ? pThis->m_pSecondCursorObject
                                 : pThis->m_pMasterObject;
  if (object) *time = static_cast<ULONGLONG>(object->GetTime());
  return S_OK;
}

// Moves cursor 1 or 2 to a time (ns): E_FAIL without IHostSink.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::SetCursorTime(ULONG cursor, ULONGLONG time) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  if (!pThis->GetSink()) return E_FAIL;
  return Base::ComBoundary([&]() -> HRESULT {
    pThis->SetCursorTime(cursor, static_cast<int64_t>(time), true);
    return S_OK;
  });
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::OnSignalRemoved(ULONG hostId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  try {
    BothLocks locks(*pThis);
    POSITION pos = pThis->m_gpsObjects.GetHeadPosition();
    if (pos) pThis->m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
    while (pos) {
      VGPSObject* object = pThis->m_gpsObjects.GetNext(pos);
      for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
        CString key;
        uint32_t handle = 0;
        object->GetNextSignal(sig, key, handle);
        if (handle != hostId) continue;
        // The host no longer has the signal: nothing to release, only forget.
        object->RemoveSignal(key);
        object->SetAttribute(key, "0");
        break;
      }
    }
    for (uint32_t kind = 0; kind < 3; ++kind) {
      const VHostSignalRecord* record = pThis->GetColorSignalRecord(kind);
      if (record && record->GetId() == hostId) pThis->ReleaseColorSignal(kind);
    }
    pThis->DisconnectFigraSignal(hostId);
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX::ReleaseResources() {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX)
  try {
    LockScope lock(pThis->m_figraLock);
    if (pThis->m_isBrisen) pThis->ReleaseHostBindings();
    if (pThis->m_displayInfo) pThis->DismantleSplitter();
  } catch (...) {
    return E_FAIL;
  }
  return S_OK;
}
