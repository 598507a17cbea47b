// CNavrelPropPage: the control's stock property page ("General"), an empty
// page that invites the developer to place controls on it.
#pragma once

#include "platform/ole/OlePropertyPage.h"

class CNavrelPropPage : public COlePropertyPage {
 public:
  CNavrelPropPage();
  static CCmdTarget* CreateObject();
  HRESULT GetClassID(LPCLSID pClsid) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
