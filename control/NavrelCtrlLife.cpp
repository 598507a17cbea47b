// CNavrelCtrl: construction, window creation and destruction, the framework
// overrides and the small message handlers.
#include "control/NavrelCtrl.h"

#include <new>

#include "control/NavrelApp.h"

BEGIN_INTERFACE_MAP(CNavrelCtrl, VOleControl)
END_INTERFACE_MAP()

CNavrelCtrl::CNavrelCtrl() {
  VariantInit(&m_gpsObjectConfiguration);
  InitializeIIDs(&kNavrelDispatchIid, &kNavrelEventsIid);
  AfxOleLockApp();
  // The locks come last: everything they guard exists by then.
  InitializeCriticalSection(&m_objectsLock);
  InitializeCriticalSection(&m_figraLock);
}

CNavrelCtrl::~CNavrelCtrl() {
  VariantClear(&m_gpsObjectConfiguration);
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
  // own; the control itself draws nothing.
}

CString CNavrelCtrl::ResolveSourceReference(Figra::VParameter*, Figra::VFigraObject*) {
  return CString();
}

bool CNavrelCtrl::IsTextHidden(LONG, double) { return false; }

Figra::VFigraObject* CNavrelCtrl::CreateExternalObject(Figra::VFigraType, VOleControl*,
                                                       const CString&, int, const CString&) {
  return nullptr;
}

bool CNavrelCtrl::SetHostDirectory(const CString& text, uint32_t kind) {
  switch (kind) {
    case 0: m_hostDirectory0 = text; return true;
    case 1: m_hostDirectory1 = text; return true;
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
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(AfxGetInstanceHandle(), path, MAX_PATH);
  CString moduleDirectory(path, n < MAX_PATH ? static_cast<int>(n) : MAX_PATH);
  const int slash = moduleDirectory.ReverseFind('\\');
  m_moduleDirectory = slash >= 0 ? moduleDirectory.Left(slash + 1) : CString();
  m_defaultTemplatePath = m_moduleDirectory + "FigraTemplates/FigraTemplates.fgr";
  return result;
}

void CNavrelCtrl::OnDestroy() {
  DestroyChildWindows();
  VOleControl::OnDestroy();
}

void CNavrelCtrl::DestroyChildWindows() {
  // The map, info and overlay windows and the splitter arrive with the map
  // window layout; until then there is nothing to destroy.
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
