#include "control/NavrelPropPage.h"

#include <new>

#include "control/NavrelApp.h"

CNavrelPropPage::CNavrelPropPage() : COlePropertyPage(8008, 8007) {}

CCmdTarget* CNavrelPropPage::CreateObject() { return new (std::nothrow) CNavrelPropPage; }

HRESULT CNavrelPropPage::GetClassID(LPCLSID pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = kNavrelPropPageClsid;
  return S_OK;
}

// The page has no controls, so nothing moves between it and the control.
void CNavrelPropPage::DoDataExchange(CDataExchange*) {}
