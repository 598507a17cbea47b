// What exists as soon as the module is loaded: the application object and one
// class factory per creatable class, in this order; and the COM server entry
// points.
#include <windows.h>
#include <olectl.h>

#include "control/NavrelApp.h"
#include "control/NavrelCtrl.h"
#include "control/NavrelPropPage.h"
#include "figra/ConfigFigraObjectPropPage.h"
#include "control/TrackOptionsPropPage.h"
#include "maps/MapWnd.h"
#include "maps/bitmap/MapWndTeleAtlas.h"
#include "maps/bitmap/OptionDlgTeleAtlas.h"
#include "maps/mappleg/MapWndMappleG.h"
#include "maps/mappleg/OptionDlgMappleG.h"
#include "maps/mapplex/MapWndMappleX.h"
#include "maps/mapplex/OptionDlgMappleX.h"
#include "maps/online/MapWndOnline.h"
#include "maps/online/OptionOnlineOsmPropPage.h"
#include "maps/mappoint/MapWndMapPoint.h"
#include "maps/mappoint/OptionDlgMapPoint.h"
#include "platform/ole/ObjectFactory.h"
#include "ui/UXTheme.h"

// Ties the map control and its property pages into COM. The factories at file scope are built
// while the DLL loads, and the COleObjectFactory base enters them in the module's factory list.
// DllGetClassObject looks up a requested class id in that list, and the two registration entry
// points walk it, so a class without a factory object here can be neither created nor registered.
// Each exported entry point first makes this module's MFC state current, because the list hangs on
// that state. CNavrelApp hands the map back-ends to the map-window factory at start.
const GUID kNavrelTypeLibId = {0x192E4E7F, 0x0A21, 0x4127, {0xAE, 0xD3, 0xAB, 0x7D, 0x17, 0xD5, 0x5A, 0x05}};
const CLSID kNavrelCtrlClsid = {0xB06297C9, 0x307D, 0x4358, {0x93, 0xBA, 0xB6, 0x08, 0x1E, 0x6A, 0xBF, 0x9D}};
const CLSID kNavrelPropPageClsid = {0x55D52039, 0x327A, 0x11D6, {0x9B, 0x4B, 0x00, 0x50, 0xDA, 0x68, 0xB4, 0x77}};
const IID kNavrelDispatchIid = {0xBE198FFB, 0x1A40, 0x4B9E, {0xB3, 0xDF, 0xA2, 0x22, 0xD1, 0xAB, 0x1A, 0x1D}};
// Differs from kNavrelDispatchIid only in the last digit of the first field, FB against FC, so the
// two are easily mixed up when edited.
const IID kNavrelEventsIid = {0xBE198FFC, 0x1A40, 0x4B9E, {0xB3, 0xDF, 0xA2, 0x22, 0xD1, 0xAB, 0x1A, 0x1D}};

// The makers are in place before the base class starts up. Only function pointers are stored here;
// no map window is created yet.
BOOL CNavrelApp::InitInstance() {
  // The map back-ends of this module, for the map-window factory.
  Maps::SetMapWndMaker(Maps::MapPoint, &Maps::MakeMapPointMapWnd);
  Maps::SetMapWndMaker(Maps::Bitmap, &Maps::MakeTeleAtlasMapWnd);
  Maps::SetMapWndMaker(Maps::MappleX, &Maps::MakeMappleXMapWnd);
  Maps::SetMapWndMaker(Maps::MappleG, &Maps::MakeMappleGMapWnd);
  Maps::SetMapWndMaker(Maps::OnlineGoogle, &Maps::MakeOnlineGoogleMapWnd);
  Maps::SetMapWndMaker(Maps::OnlineOsm, &Maps::MakeOnlineOsmMapWnd);
  return VOleControlModule::InitInstance();
}
// The theme support is shut down while the module is still up, before the base class takes the
// rest down.
int CNavrelApp::ExitInstance() {
  Ui::Theme::VUXTheme::Shutdown();
  return VOleControlModule::ExitInstance();
}

// Defined ahead of the factories, so within this file it is constructed before them and destroyed
// after them.
CNavrelApp theApp;

namespace {

// Misc status of the control: OLEMISC_SETCLIENTSITEFIRST | ACTIVATEWHENVISIBLE
// | INSIDEOUT | CANTLINKINSIDE | RECOMPOSEONRESIZE.
constexpr DWORD kCtrlMiscStatus = 0x20191;

class CNavrelCtrlFactory : public COleObjectFactory {
 public:
  CNavrelCtrlFactory()
      : COleObjectFactory(kNavrelCtrlClsid, &CNavrelCtrl::CreateObject, FALSE, kNavrelCtrlProgId) {}
  // Called for both directions: TRUE writes the control's entries, FALSE removes them by class id
  // and prog id.
  BOOL UpdateRegistry(BOOL bRegister) override {
    // 8001 is the string resource with the readable class name, 8002 the toolbox bitmap; both are
    // looked up in this module's own resources.
    if (bRegister)
      return AfxOleRegisterControlClass(AfxGetInstanceHandle(), m_clsid, m_lpszProgID, 8001, 8002,
                                        afxRegApartmentThreading, kCtrlMiscStatus,
                                        kNavrelTypeLibId, kNavrelTypeLibMajor, kNavrelTypeLibMinor);
    return AfxOleUnregisterClass(m_clsid, m_lpszProgID);
  }
};

// A property page class: registered by class id with its name string. Pages
// whose class is not part of the module yet have no creation function, so
// their factory answers creation requests with a failure.
class VPropertyPageFactory : public COleObjectFactory {
 public:
  VPropertyPageFactory(REFCLSID clsid, AFX_CREATEPROC create, const char* progId, UINT nameId)
      : COleObjectFactory(clsid, create, FALSE, progId), m_nameId(nameId) {}
  BOOL UpdateRegistry(BOOL bRegister) override {
    if (bRegister)
      return AfxOleRegisterPropertyPageClass(AfxGetInstanceHandle(), m_clsid, m_nameId);
    // Pages are registered without a prog id, so there is none to remove and null is passed.
    return AfxOleUnregisterClass(m_clsid, nullptr);
  }

 private:
  UINT m_nameId;
};

// The eight bytes d0 to d7 fill the last field in written order: the call below gives
// F603F38E-E5CC-41B9-AED3-497C596761E7.
constexpr CLSID MakeClsid(unsigned long a, unsigned short b, unsigned short c,
                          unsigned char d0, unsigned char d1, unsigned char d2, unsigned char d3,
                          unsigned char d4, unsigned char d5, unsigned char d6, unsigned char d7) {
  return CLSID{a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};
}

// In the order the module builds them.
CNavrelCtrlFactory g_ctrlFactory;
// CNavrelPropPage::GetClassID reports this same constant, so the id a page is created by and the
// id it names itself by stay equal.
VPropertyPageFactory g_navrelPropPageFactory(kNavrelPropPageClsid, &CNavrelPropPage::CreateObject, "GPS.NavrelPropPage.1", 8003);
VPropertyPageFactory g_figraPageFactory(
    VConfigFigraObjectPropPage::kClsid, &VConfigFigraObjectPropPage::CreateObject,
    "GPS.VConfigFigraObjectPropPage.1", 8005);
VPropertyPageFactory g_osmPageFactory(
    VOptionOnlineOsmPropPage::kClsid, &VOptionOnlineOsmPropPage::CreateObject,
    "GPS.VOptionOnlineOsmPropPage.1", 8251);
VPropertyPageFactory g_trackOptionsPageFactory(
    VTrackOptionsPropPage::kClsid, &VTrackOptionsPropPage::CreateObject,
    "GPS.VTrackOptionsPropPage.1", 8207);
VPropertyPageFactory g_mapPointPageFactory(VOptionDlgMapPoint::kClsid, &VOptionDlgMapPoint::CreateObject,
                                           "GPS.VOptionDlgMapPoint.1", 8214);
VPropertyPageFactory g_mappleXPageFactory(
    VOptionDlgMappleX::kClsid, &VOptionDlgMappleX::CreateObject, "GPS.VOptionDlgMappleX.1", 8217);
// The class id is spelled out here instead of being read from a kClsid member of the page class.
VPropertyPageFactory g_teleAtlasPageFactory(
    MakeClsid(0xF603F38E, 0xE5CC, 0x41B9, 0xAE, 0xD3, 0x49, 0x7C, 0x59, 0x67, 0x61, 0xE7),
    &VOptionDlgTeleAtlas::CreateObject, "GPS.VOptionDlgTeleAtlas.1", 8219);
VPropertyPageFactory g_mappleGPageFactory(
    VOptionDlgMappleG::kClsid, &VOptionDlgMappleG::CreateObject, "GPS.VOptionDlgMappleG.1", 8216);

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(hInstance);
    // A FALSE result makes the load fail, and Windows then calls again with DLL_PROCESS_DETACH, so
    // AfxModuleTerm also runs after a failed start.
    return AfxModuleInit(hInstance);
  }
  if (reason == DLL_PROCESS_DETACH) AfxModuleTerm();
  return TRUE;
}

// The state switch must stand before any MFC call; its guard object puts the caller's state back
// on return.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllGetClassObject(rclsid, riid, ppv);
}

// Answers S_OK only when no object of the module is in use, since COM may unmap the code right
// after.
STDAPI DllCanUnloadNow() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxDllCanUnloadNow();
}

STDAPI DllRegisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The type library goes first; if it fails, no class entry has been written.
  if (!AfxOleRegisterTypeLib(AfxGetInstanceHandle(), kNavrelTypeLibId)) return SELFREG_E_TYPELIB;
  if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
  return S_OK;
}

STDAPI DllUnregisterServer() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The library registers under its own locale (0x409); removing it under
  // locale 0 would leave it behind.
  if (!AfxOleUnregisterTypeLib(kNavrelTypeLibId, kNavrelTypeLibMajor, kNavrelTypeLibMinor, 0x409))
    return SELFREG_E_TYPELIB;
  // FALSE sends each factory's UpdateRegistry down its unregister branch.
  if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
  return S_OK;
}

}  // extern "C"
