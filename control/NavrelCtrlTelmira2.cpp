// CNavrelCtrl::XTelmiraActiveX2 and XTelmiraActiveX3: the control's
// identification and size limits, the host's directories and the command
// table for the host's menus, toolbar and keys.
#include <windows.h>

#include "control/CommandTable.h"
#include "control/NavrelCtrl.h"
#include "platform/ComBoundary.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"

namespace {

// The ProgID the host knows the control by; the factory registers the
// ".110" one, yet hosts ask for this text.
constexpr const char* kAnsweredProgId = "NAVREL.NavrelCtrl.100";

}  // namespace

// *progId := a new string the host frees; E_POINTER without it,
// E_OUTOFMEMORY when it cannot be made.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX2::GetProgID(BSTR* progId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX2)
  if (!progId) return E_POINTER;
  return Base::ComBoundary([&]() -> HRESULT {
    Base::Bstr text = Base::Bstr::FromMb(kAnsweredProgId, CP_THREAD_ACP);
    if (text.IsNull()) return E_OUTOFMEMORY;
    *progId = text.Detach();
    return S_OK;
  });
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX2::GetMinSize(ULONG* cx, ULONG* cy) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX2)
  if (!cx || !cy) return E_POINTER;
  *cx = 0;
  *cy = 0;
  return S_OK;
}

STDMETHODIMP CNavrelCtrl::XTelmiraActiveX2::GetMaxSize(ULONG* cx, ULONG* cy) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX2)
  if (!cx || !cy) return E_POINTER;
  *cx = 0x7fffffff;
  *cy = 0x7fffffff;
  return S_OK;
}

// path stays the host's (null counts as empty); kinds 0, 1 and 3 are kept,
// any other is accepted and ignored. S_OK.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX3::SetHostDirectory(BSTR path, ULONG kind) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX3)
  Base::ComBoundary([&]() -> HRESULT {
    pThis->SetHostDirectory(Base::BstrToMb(path, CP_THREAD_ACP), kind);
    return S_OK;
  });
  return S_OK;
}

// *table := the 9 x 26 texts (VT_ARRAY | VT_BSTR, the host clears it) and
// *bitmapId := the toolbar pictures' bitmap (when given). E_POINTER without
// table; E_FAIL, both outputs empty, when the array cannot be made.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX3::GetCommandTable(VARIANT* table, ULONG* bitmapId) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX3)
  if (!table) return E_POINTER;
  VariantInit(table);
  return Base::ComBoundary([&]() -> HRESULT {
    if (FAILED(NavrelCommands::MakeCommandTableVariant(table))) return E_FAIL;
    if (bitmapId) *bitmapId = NavrelCommands::kToolbarBitmapId;
    return S_OK;
  });
}
