// CNavrelCtrl: construction, window creation and destruction, the framework
// overrides and the small message handlers.
#include "control/NavrelCtrl.h"

#include <new>

#include "control/KeyboardHook.h"
#include "control/NavrelApp.h"
#include "info/InfoWnd.h"
#include "platform/ModulePath.h"
#include "platform/ole/Module.h"
#include "maps/MapWnd.h"
#include "util/FileWatch.h"

BEGIN_INTERFACE_MAP(CNavrelCtrl, VOleControl)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX), TelmiraActiveX)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX2), TelmiraActiveX2)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX3), TelmiraActiveX3)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX4), TelmiraActiveX4)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX5), TelmiraActiveX5)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX6), TelmiraActiveX6)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX8), TelmiraActiveX8)
  INTERFACE_PART(CNavrelCtrl, __uuidof(ITelmiraActiveX9), TelmiraActiveX9)
  INTERFACE_PART(CNavrelCtrl, __uuidof(IFigra), ImplFigra)
END_INTERFACE_MAP()

CNavrelCtrl::CNavrelCtrl() {
  InitializeIIDs(&kNavrelDispatchIid, &kNavrelEventsIid);
  AfxOleLockApp();
  // The marker of the difference cursor: list entry 0, shown only in cursor
  // mode 2 (the mode is 0 here).
  auto* marker = new VGPSObject(m_centerLongitude, m_centerLatitude, m_cursorMode == 2);
  marker->SetSecondCursorMarker(true);
  m_gpsObjects.AddTail(marker);
  m_pSecondCursorObject = marker;
  // The locks come last: everything they guard exists by then.
  InitializeCriticalSection(&m_objectsLock);
  InitializeCriticalSection(&m_figraLock);
}

CNavrelCtrl::~CNavrelCtrl() {
  ReleaseOptionPages();
  for (POSITION pos = m_gpsObjects.GetHeadPosition(); pos;) delete m_gpsObjects.GetNext(pos);
  m_gpsObjects.RemoveAll();
  m_pMasterObject = m_pSecondCursorObject = m_pHighlightedGpsObject = nullptr;
  for (VHostSignalRecord*& record : m_pColorSignals) {
    delete record;
    record = nullptr;
  }
  DeleteFigraObjects();
  DeleteCriticalSection(&m_objectsLock);
  DeleteCriticalSection(&m_figraLock);
  AfxOleUnlockApp();
}

CCmdTarget* CNavrelCtrl::CreateObject() { return new (std::nothrow) CNavrelCtrl; }

HRESULT CNavrelCtrl::GetClassID(LPCLSID pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = kNavrelCtrlClsid;
  return S_OK;
}

UINT CNavrelCtrl::GetUserTypeNameID() { return 8001; }

DWORD CNavrelCtrl::GetMiscStatus() {
  return OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
         OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
}

LPCLSID CNavrelCtrl::GetPropPageIDs(ULONG& cPropPages) {
  static CLSID pages[] = {kNavrelPropPageClsid};
  cPropPages = 1;
  return pages;
}

HRESULT CNavrelCtrl::GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) {
  if (!ppTypeLib) return E_POINTER;
  *ppTypeLib = nullptr;
  if (SUCCEEDED(LoadRegTypeLib(kNavrelTypeLibId, kNavrelTypeLibMajor, kNavrelTypeLibMinor, lcid,
                               ppTypeLib)))
    return S_OK;
  // Not registered (a host that embeds the module without registering it):
  // the module's own copy describes the same library.
  return VOleControl::GetTypeLib(lcid, ppTypeLib);
}

void CNavrelCtrl::OnDraw(HDC, const RECT&, const RECT&) {
  // The map window, the info window and the overlay are windows of their
  // own; painting only brings the tracks and the overlay up to date. No
  // exception may leave the paint.
  try {
    RefreshTracksAndOverlay();
  } catch (...) {
  }
}

VHostSignalRecord* CNavrelCtrl::GetColorSignalRecord(uint32_t kind) const {
  return kind < 3 ? m_pColorSignals[kind] : nullptr;
}

void CNavrelCtrl::SetColorSignalRecord(uint32_t kind, VHostSignalRecord* record) {
  if (kind >= 3) {
    delete record;
    return;
  }
  if (m_pColorSignals[kind] != record) delete m_pColorSignals[kind];
  m_pColorSignals[kind] = record;
  // The track options remember the last signal's name and text of the kind.
  switch (kind) {
    case 0: m_trackOptions.SetTrackColorSignal(record); break;
    case 1: m_trackOptions.SetMarkColorSignal(record); break;
    default: m_trackOptions.SetMarkFillColorSignal(record); break;
  }
}

CString CNavrelCtrl::GetToolTipText(uint32_t hostId, uint32_t type) {
  POSITION pos = m_gpsObjects.GetHeadPosition();
  if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
  while (pos) {
    VGPSObject* object = m_gpsObjects.GetNext(pos);
    for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
      CString key;
      uint32_t handle = 0;
      object->GetNextSignal(sig, key, handle);
      uint32_t id = 0;
      if (handle == hostId && object->LookupSignalId(key, id) && id == type)
        return object->GetDisplayName() + " - " + VGPSObject::GetAttributeDisplayName(key);
    }
  }
  static const UINT kColorTexts[3] = {8244, 8034, 8035};  // track, mark, mark fill
  for (uint32_t kind = 0; kind < 3; ++kind) {
    const VHostSignalRecord* record = m_pColorSignals[kind];
    if (record && record->Matches(hostId, type)) {
      CString text;
      text.LoadString(kColorTexts[kind]);
      return text;
    }
  }
  return CString();
}

bool CNavrelCtrl::ReleaseObjectBindings(bool masterOnly) {
  IHostSink12* sink12 = GetSink12();
  BothLocks locks(*this);
  POSITION pos = m_gpsObjects.GetHeadPosition();
  if (pos) m_gpsObjects.GetNext(pos);
  while (pos) {
    VGPSObject* object = m_gpsObjects.GetNext(pos);
    if (masterOnly && object != m_pMasterObject) continue;
    if (sink12) {
      for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
        CString key;
        uint32_t handle = 0, id = 0;
        object->GetNextSignal(sig, key, handle);
        object->LookupSignalId(key, id);
        // Host id 0: a row named the key, but no binding stands behind it.
        if (handle != 0) sink12->ReleaseSignal(handle, id);
      }
    }
    object->RemoveAllSignals();
  }
  return true;
}

void CNavrelCtrl::ReleaseColorSignal(uint32_t kind) {
  IHostSink12* sink12 = GetSink12();
  VHostSignalRecord* record = GetColorSignalRecord(kind);
  if (!sink12 || !record) return;
  // A record whose rebinding failed holds no binding any more (id 0).
  if (record->GetId() != 0) sink12->ReleaseSignal(record->GetId(), record->GetType());
  // Released here: the record must not release it once more on its own.
  record->SetBindingHost(nullptr);
  SetColorSignalRecord(kind, nullptr);
}

void CNavrelCtrl::ReleaseHostBindings() {
  DestroyChildWindows();
  for (uint32_t kind = 0; kind < 3; ++kind) {
    if (m_pColorSignals[kind]) m_pColorSignals[kind]->SetBindingHost(nullptr);
    SetColorSignalRecord(kind, nullptr);
  }
  ReleaseFigraBindings();
}

void CNavrelCtrl::ReleaseAllHostBindings() {
  ReleaseObjectBindings(false);
  for (uint32_t kind = 0; kind < 3; ++kind) ReleaseColorSignal(kind);
  // The graphic objects' bindings go too; the objects stay and can be
  // connected again.
  StopWatchingMappingFile();
  DisconnectFigraObjects();
}

void CNavrelCtrl::OnSetClientSite() {
  VOleControl::OnSetClientSite();
  // The container is letting go of the control: the host's bindings would
  // otherwise outlive it.
  if (!GetClientSite()) ReleaseAllHostBindings();
}

void CNavrelCtrl::OnFinalRelease() {
  try {
    ReleaseAllHostBindings();
  } catch (...) {
    // Nothing may escape a Release.
  }
  VOleControl::OnFinalRelease();
}

bool CNavrelCtrl::SetHostDirectory(const CString& text, uint32_t kind) {
  switch (kind) {
    case 0: m_hostDirectory0 = text; return true;
    case 1: m_hostDirectory1 = text; return true;
    case 2: return true;  // accepted, not kept
    case 3: m_hostDirectory3 = text; return true;
    default: return false;
  }
}

bool CNavrelCtrl::IsOwnWindow(HWND hWnd) const {
  if (!hWnd || !m_hWnd) return false;
  return hWnd == m_hWnd || ::IsChild(m_hWnd, hWnd);
}

int CNavrelCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const int result = VOleControl::OnCreate(lpCreateStruct);
  if (result == -1) return result;
  m_moduleDirectory = Base::GetModuleFolder(AfxGetInstanceHandle()).c_str();
  m_defaultTemplatePath = m_moduleDirectory + "FigraTemplates/FigraTemplates.fgr";
  InstallKeyboardHook(this);
  return result;
}

void CNavrelCtrl::OnDestroy() {
  RemoveKeyboardHook(this);
  DestroyChildWindows();
  VOleControl::OnDestroy();
}

void CNavrelCtrl::DestroyChildWindows() {
  if (m_displayInfo) DismantleSplitter();
  // The overlay lies over the map window: it goes first.
  DestroyOverlayHolder();
  if (VInfoWnd* info = m_pInfoWnd) {
    m_pInfoWnd = nullptr;
    // The view deletes itself with its window; its analysis thread ends first.
    if (::IsWindow(info->GetSafeHwnd())) info->DestroyWindow();
    else delete info;
  }
  if (VMapWnd* map = m_pMapWnd) {
    m_pMapWnd = nullptr;
    // A map view deletes itself with its window.
    if (::IsWindow(map->GetSafeHwnd())) map->DestroyWindow();
    else delete map;
  }
  // What a half-built splitter left.
  delete m_pInfoPaneHolder;
  delete m_pMapPaneHolder;
  delete m_pSplitter;
  m_pInfoPaneHolder = m_pMapPaneHolder = m_pSplitter = nullptr;
  if (CWnd* frame = m_pSplitterFrame) {
    m_pSplitterFrame = nullptr;
    // The frame deletes itself with its window.
    if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    else delete frame;
  }
}

BOOL CNavrelCtrl::OnEraseBkgnd(HDC) { return TRUE; }

int CNavrelCtrl::OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) {
  if (m_hWnd) ::SetFocus(m_hWnd);
  return VOleControl::OnMouseActivate(hWndTopLevel, nHitTest, message);
}

BOOL CNavrelCtrl::OnHelpInfo(HELPINFO* pHelpInfo) {
  ShowHelp(1511, pHelpInfo ? static_cast<uint32_t>(pHelpInfo->iContextType) : 0);
  return TRUE;
}
