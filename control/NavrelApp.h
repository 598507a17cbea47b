// CNavrelApp: the application object of Navrel.OCX, and the module's class
// identities (control, stock page, type library).
#pragma once

#include <windows.h>

#include "framework/VOleControlModule.h"

class CNavrelApp : public VOleControlModule {
 public:
  BOOL InitInstance() override;
  int ExitInstance() override;
};

extern CNavrelApp theApp;

// {192E4E7F-0A21-4127-AED3-AB7D17D55A05}, version 11.0.
extern const GUID kNavrelTypeLibId;
constexpr WORD kNavrelTypeLibMajor = 11;
constexpr WORD kNavrelTypeLibMinor = 0;
// {B06297C9-307D-4358-93BA-B6081E6ABF9D}
extern const CLSID kNavrelCtrlClsid;
// {55D52039-327A-11D6-9B4B-0050DA68B477}
extern const CLSID kNavrelPropPageClsid;
// {BE198FFB-...} and {BE198FFC-...}: the empty dispatch and event interfaces.
extern const IID kNavrelDispatchIid;
extern const IID kNavrelEventsIid;

constexpr const char* kNavrelCtrlProgId = "NAVREL.NavrelCtrl.110";
