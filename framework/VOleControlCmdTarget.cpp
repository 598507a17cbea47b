// VOleControl's IOleCommandTarget part and VOleCmdUI: the host asks for the
// state of a command and runs commands through the control's ordinary
// command routing.
#include "framework/VOleControl.h"

#include "platform/ole/Module.h"

// Lets a host drive the control's ordinary command handlers. QueryStatus wraps the host's OLECMD
// entry in a VOleCmdUI and sends an update request through OnCmdMsg, so a handler's Enable or
// SetCheck call lands in the entry's cmdf bits. Exec turns a command id into a menu-style
// OnCommand call or a help request. Both catch exceptions, which must not cross the COM boundary,
// and answer E_FAIL instead.
VOleCmdUI::VOleCmdUI(OLECMD* pCmd) noexcept : m_pCmd(pCmd) {
  m_nID = pCmd ? pCmd->cmdID : 0;
  m_pOther = nullptr;
}

void VOleCmdUI::Enable(BOOL bOn) {
  if (!m_pCmd) return;
  if (bOn == 1) {
    m_pCmd->cmdf |= OLECMDF_ENABLED;
  } else {
    m_pCmd->cmdf &= ~static_cast<DWORD>(OLECMDF_ENABLED);
  }
}

void VOleCmdUI::SetCheck(int nCheck) {
  if (!m_pCmd) return;
  if (nCheck == 1) {
    m_pCmd->cmdf |= OLECMDF_LATCHED;
  } else {
    m_pCmd->cmdf &= ~static_cast<DWORD>(OLECMDF_LATCHED);
  }
}

void VOleCmdUI::SetRadio(BOOL bOn) {
  if (!m_pCmd) return;
  SetCheck(bOn ? 1 : 0);
}

void VOleCmdUI::SetText(const char*) {}

STDMETHODIMP VOleControl::XCmdTargetObj::QueryStatus(const GUID*, ULONG cCmds, OLECMD prgCmds[],
                                                     OLECMDTEXT*) {
  METHOD_PROLOGUE(VOleControl, CmdTargetObj)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (cCmds == 0 || !prgCmds) return S_OK;
  try {
    OLECMD& first = prgCmds[0];
    // Assigned rather than ORed, so flags the caller left in the entry do not survive into the
    // answer.
    first.cmdf = OLECMDF_SUPPORTED;
    VOleCmdUI ui(&first);
    pThis->OnCmdMsg(first.cmdID, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP VOleControl::XCmdTargetObj::Exec(const GUID*, DWORD nCmdID, DWORD nCmdexecopt,
                                              VARIANT*, VARIANT*) {
  METHOD_PROLOGUE(VOleControl, CmdTargetObj)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  try {
    if (nCmdexecopt == OLECMDEXECOPT_SHOWHELP) {
      pThis->ShowHelp(nCmdID, 1);
    } else {
      // Zero in the high word and in lParam marks a menu choice, as opposed to an accelerator or a
      // control notification.
      pThis->OnCommand(MAKEWPARAM(LOWORD(nCmdID), 0), 0);
    }
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}
