// CCmdTarget: reference counting, the interface table walk, command routing
// by id, CCmdUI's default behaviour and the module's live-object count.
#include "platform/ole/CmdTarget.h"

#include "platform/ole/Wnd.h"

namespace {
// Starts at zero, so a module that has created no object and taken no lock already counts as free
// to unload.
volatile LONG g_lockCount = 0;
}  // namespace

void AfxOleLockApp() { InterlockedIncrement(&g_lockCount); }

void AfxOleUnlockApp() {
  // Never below zero: an unbalanced unlock must not make a live module look dead.
  LONG current = g_lockCount;
  // The decrement is stored only if the count still equals the value tested. With the count at 1
  // and two threads unlocking, one swaps 1 for 0; the other gets 0 back, leaves the loop and
  // changes nothing.
  while (current > 0) {
    const LONG seen = InterlockedCompareExchange(&g_lockCount, current - 1, current);
    if (seen == current) return;
    current = seen;
  }
}

BOOL AfxOleCanExitApp() { return g_lockCount == 0; }

LONG AfxOleGetLockCount() { return g_lockCount; }

// ---------------------------------------------------------------------------
const AFX_INTERFACEMAP_ENTRY CCmdTarget::_interfaceEntries[] = {{nullptr, nullptr}};
// The null base ends the walk through the chained tables; derived tables reach this one through
// their base pointer.
const AFX_INTERFACEMAP CCmdTarget::interfaceMap = {nullptr, CCmdTarget::_interfaceEntries};
// The signature marks the end rather than the id, so a command with id 0 can still have an entry.
const AFX_CMDMAP_ENTRY CCmdTarget::_commandEntries[] = {{.nSig = AfxSig_end}};
const AFX_CMDMAP CCmdTarget::commandMap = {nullptr, CCmdTarget::_commandEntries};

CCmdTarget::~CCmdTarget() = default;

ULONG CCmdTarget::InternalAddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_dwRef)); }

ULONG CCmdTarget::InternalRelease() {
  // A release past zero is the caller's fault; do not run the final release twice.
  if (m_dwRef <= 0) return 0;
  // The result is kept in a local because OnFinalRelease may delete the object; after that call no
  // member may be touched.
  const LONG result = InterlockedDecrement(&m_dwRef);
  if (result == 0) OnFinalRelease();
  return static_cast<ULONG>(result);
}

HRESULT CCmdTarget::InternalQueryInterface(const IID* iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (iid == nullptr) return E_INVALIDARG;
  IUnknown* part = GetInterface(iid);
  if (part == nullptr) return E_NOINTERFACE;
  *ppv = part;
  // The reference goes to the outer object when there is one, matching the Release the caller will
  // later make through the part.
  ExternalAddRef();
  return S_OK;
}

ULONG CCmdTarget::ExternalAddRef() {
  if (m_pOuterUnknown != nullptr) return m_pOuterUnknown->AddRef();
  return InternalAddRef();
}

ULONG CCmdTarget::ExternalRelease() {
  if (m_pOuterUnknown != nullptr) return m_pOuterUnknown->Release();
  return InternalRelease();
}

HRESULT CCmdTarget::ExternalQueryInterface(const IID* iid, void** ppv) {
  // The outer object's QueryInterface takes the id by reference, so both pointers are checked
  // before the forward. InternalQueryInterface makes the same checks for an object that stands
  // alone.
  if (m_pOuterUnknown != nullptr) {
    if (ppv == nullptr) return E_POINTER;
    if (iid == nullptr) {
      *ppv = nullptr;
      return E_INVALIDARG;
    }
    return m_pOuterUnknown->QueryInterface(*iid, ppv);
  }
  return InternalQueryInterface(iid, ppv);
}

IUnknown* CCmdTarget::GetControllingUnknown() {
  if (m_pOuterUnknown != nullptr) return m_pOuterUnknown;
  return GetInterface(&IID_IUnknown);
}

IUnknown* CCmdTarget::GetInterfaceHook(const void*) { return nullptr; }

IUnknown* CCmdTarget::GetInterface(const void* iid) {
  if (iid == nullptr) return nullptr;
  const IID& wanted = *static_cast<const IID*>(iid);
  // The hook also sees requests for IID_IUnknown, so an override that answers them decides the
  // object's identity and must return the same pointer every time.
  if (IUnknown* hooked = GetInterfaceHook(iid)) return hooked;
  const bool unknown = IsEqualIID(wanted, IID_IUnknown) != 0;
  for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map != nullptr; map = map->pBaseMap) {
    for (const AFX_INTERFACEMAP_ENTRY* e = map->pEntries; e != nullptr && e->piid != nullptr; ++e) {
      // IUnknown matches the first entry reached, whatever interface that entry names. The tables
      // are static, so repeated queries give the same pointer, which COM requires for comparing
      // identities.
      if (unknown || IsEqualIID(*e->piid, wanted)) return e->pfnGetPart(this);
    }
  }
  return nullptr;
}

void CCmdTarget::OnFinalRelease() { delete this; }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  for (const AFX_CMDMAP* map = GetCommandMap(); map != nullptr; map = map->pBaseMap) {
    for (const AFX_CMDMAP_ENTRY* e = map->pEntries; e != nullptr && e->nSig != AfxSig_end; ++e) {
      // Both ends of the range belong to it: an entry for 100 to 105 takes 105 but not 106. The
      // code must match too, so a command and its update handler can share an id.
      if (e->nCode != nCode || nID < e->nID || nID > e->nLastID) continue;
      // A query stops at the first match and runs nothing, so it also reports a handler that would
      // return FALSE when really called.
      if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->nSig == AfxSig_vv ? e->pfnV : nullptr;
        pHandlerInfo->pEntry = e;
        return TRUE;
      }
      switch (e->nSig) {
        case AfxSig_vv:
          (this->*(e->pfnV))();
          return TRUE;
        case AfxSig_vw:
          (this->*(e->pfnW))(nID);
          return TRUE;
        case AfxSig_bw:
          // FALSE: the handler passed, the search goes on.
          if ((this->*(e->pfnBW))(nID)) return TRUE;
          // This leaves only the switch; the search continues with the next entry and then the
          // base tables.
          break;
        case AfxSig_vCmdUI: {
          CCmdUI* pCmdUI = static_cast<CCmdUI*>(pExtra);
          if (pCmdUI == nullptr) return FALSE;
          pCmdUI->m_bContinueRouting = FALSE;
          (this->*(e->pfnUI))(pCmdUI);
          // A handler may ask to let the next one decide.
          if (!pCmdUI->m_bContinueRouting) return TRUE;
          break;
        }
        case AfxSig_end:
          break;
      }
    }
  }
  return FALSE;
}

// ---------------------------------------------------------------------------
void CCmdUI::Enable(BOOL bOn) {
  // A menu takes precedence over a window, and m_nIndex is then a position in that menu, not a
  // command id.
  if (m_hMenu != nullptr) {
    EnableMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
  } else if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
    ::EnableWindow(m_pOther->m_hWnd, bOn);
  }
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_hMenu != nullptr) {
    // A menu item has no third state, so 2 shows as checked here, while a button window receives
    // the 2 itself.
    CheckMenuItem(m_hMenu, m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
    ::SendMessageA(m_pOther->m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck), 0);
  }
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(const char* lpszText) {
  if (lpszText == nullptr) return;
  if (m_hMenu != nullptr) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    // Only the string is named in the mask, so the item's id, state and submenu stay as they are.
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<char*>(lpszText);
    SetMenuItemInfoA(m_hMenu, m_nIndex, TRUE, &info);
  } else if (m_pOther != nullptr && m_pOther->m_hWnd != nullptr) {
    ::SetWindowTextA(m_pOther->m_hWnd, lpszText);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (pTarget == nullptr) return FALSE;
  m_bEnableChanged = FALSE;
  const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // A handler that called Enable and then let routing continue can leave handled FALSE; the flag
  // keeps its choice from being overwritten here.
  if (!handled && bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {};
    // Passing info turns the call into a query, so the command itself does not run. Its result
    // enables the item when a command handler exists and disables it otherwise.
    Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}
