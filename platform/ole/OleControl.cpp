// COleControl: construction, the interface map, final release, the default
// virtual hooks and the HIMETRIC conversions shared by the interface groups.
#include "platform/ole/OleControl.h"

namespace {

// Clears the pointer before calling Release, so code that Release runs and that comes back into
// the control finds null, not a pointer being given up. Null is accepted and does nothing.
template <typename T>
void ReleaseAndNull(T*& p) {
  if (p) {
    T* old = p;
    p = nullptr;
    old->Release();
  }
}

}  // namespace

// Related ids share one part because a derived interface's table begins with its base's methods:
// IPersist, IPersistStream and IPersistStreamInit all lead to PersistStreamInit. The primary
// dispatch id is known only at run time, so GetInterfaceHook answers it.
BEGIN_INTERFACE_MAP(COleControl, CWnd)
  INTERFACE_PART(COleControl, IID_IOleObject, OleObject)
  INTERFACE_PART(COleControl, IID_IOleInPlaceObject, OleInPlaceObject)
  INTERFACE_PART(COleControl, IID_IOleWindow, OleInPlaceObject)
  INTERFACE_PART(COleControl, IID_IOleInPlaceActiveObject, OleInPlaceActiveObject)
  INTERFACE_PART(COleControl, IID_IViewObject2, ViewObject)
  INTERFACE_PART(COleControl, IID_IViewObject, ViewObject)
  INTERFACE_PART(COleControl, IID_IPersistStreamInit, PersistStreamInit)
  INTERFACE_PART(COleControl, IID_IPersistStream, PersistStreamInit)
  INTERFACE_PART(COleControl, IID_IPersist, PersistStreamInit)
  INTERFACE_PART(COleControl, IID_IPersistPropertyBag, PersistPropertyBag)
  INTERFACE_PART(COleControl, IID_IOleControl, OleControl)
  INTERFACE_PART(COleControl, IID_IProvideClassInfo2, ProvideClassInfo)
  INTERFACE_PART(COleControl, IID_IProvideClassInfo, ProvideClassInfo)
  INTERFACE_PART(COleControl, IID_IDispatch, Dispatch)
  INTERFACE_PART(COleControl, IID_ISpecifyPropertyPages, SpecifyPropertyPages)
  INTERFACE_PART(COleControl, IID_IConnectionPointContainer, ConnPtContainer)
END_INTERFACE_MAP()

COleControl::COleControl() {
  m_extent.cx = kOleControlDefaultExtentX;
  m_extent.cy = kOleControlDefaultExtentY;
  // A live control keeps the module loaded (DllCanUnloadNow).
  AfxOleLockApp();
}

COleControl::~COleControl() {
  // Normally all done by OnFinalRelease; a control deleted directly gets the
  // same teardown without the virtual hooks of its (already gone) subclass.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  ReleaseInPlaceSite();
  DropClientSite();
  ReleaseAndNull(m_pOleAdviseHolder);
  ReleaseAndNull(m_pViewAdviseSink);
  ReleaseAndNull(m_pTypeLib);
  m_xEventConnPt.DisconnectAll();
  m_xPropConnPt.DisconnectAll();
  // Pairs with AfxOleLockApp in the constructor, and follows the releases so that the module still
  // counts as in use while they call out.
  AfxOleUnlockApp();
}

void COleControl::OnFinalRelease() {
  // Teardown calls out to the container, which may AddRef and Release us
  // meanwhile; those must not start a second final release.
  if (m_bFinalReleasing) return;
  m_bFinalReleasing = TRUE;
  // A temporary reference: AddRef and Release pairs during the teardown, such as the one in
  // InPlaceDeactivateControl, then move the count 1, 2, 1 and never reach zero.
  InterlockedIncrement(&m_dwRef);
  try {
    // Called directly because ReleaseClientSite returns at once when there is no client site,
    // which would leave an active control active.
    InPlaceDeactivateControl();
    ReleaseClientSite();
    ReleaseAndNull(m_pOleAdviseHolder);
    ReleaseAndNull(m_pViewAdviseSink);
    CConnectionPointList points;
    // The virtual map also yields points appended by a subclass, which still exists here; the
    // destructor can reach only the two points of this class.
    GetConnectionMap(points);
    for (CConnectionPoint* p : points) p->DisconnectAll();
  } catch (...) {
    // Nothing may escape a Release; the object goes anyway.
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  // Takes back the temporary reference. If a sink kept one, the count goes 2 to 1 and the object
  // stays; the cleared flag lets that sink's Release run this method again.
  const LONG left = InterlockedDecrement(&m_dwRef);
  m_bFinalReleasing = FALSE;
  // Someone took a reference during the teardown: its Release ends the object.
  if (left > 0) return;
  CWnd::OnFinalRelease();
}

IUnknown* COleControl::GetInterfaceHook(const void* iid) {
  const IID& wanted = *static_cast<const IID*>(iid);
  if (m_piidPrimary && IsEqualIID(wanted, *m_piidPrimary)) return &m_xDispatch;
  return CWnd::GetInterfaceHook(iid);
}

void COleControl::InitializeIIDs(const IID* piidPrimary, const IID* piidEvents) {
  m_piidPrimary = piidPrimary;
  m_piidEvents = piidEvents;
}

// Looked up at each call, since the point is built before InitializeIIDs sets the id.
REFIID COleControl::XEventConnPt::GetIID() {
  return m_pControl->m_piidEvents ? *m_pControl->m_piidEvents : IID_NULL;
}

void COleControl::GetConnectionMap(CConnectionPointList& points) {
  // The list gets addresses of members, so it must not outlive the control or delete its entries.
  if (m_piidEvents) points.push_back(&m_xEventConnPt);
  points.push_back(&m_xPropConnPt);
}

// --- Default hooks ---
LPCLSID COleControl::GetPropPageIDs(ULONG& cPropPages) {
  cPropPages = 0;
  return nullptr;
}

void COleControl::OnDraw(HDC, const RECT&, const RECT&) {}
void COleControl::OnSetClientSite() {}
void COleControl::OnAmbientPropertyChange(DISPID) {}
void COleControl::OnFreezeEvents(BOOL) {}
void COleControl::OnResetState() {}

void COleControl::OnGetControlInfo(CONTROLINFO* pControlInfo) {
  pControlInfo->hAccel = nullptr;
  pControlInfo->cAccel = 0;
  pControlInfo->dwFlags = 0;
}

BOOL COleControl::CreateControlWindow(HWND hWndParent, const RECT& rcPos) {
  // WS_VISIBLE is left out because OnActivateInPlace shows the window only after placing and
  // clipping it.
  return CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rcPos.left,
                  rcPos.top, rcPos.right - rcPos.left, rcPos.bottom - rcPos.top, hWndParent,
                  nullptr);
}

// --- Sites ---
void COleControl::ReleaseInPlaceSite() {
  // InPlaceDeactivateControl takes m_pInPlaceSite out before calling this, as it still needs the
  // site for OnInPlaceDeactivate.
  ReleaseAndNull(m_pInPlaceDoc);
  ReleaseAndNull(m_pInPlaceFrame);
  ReleaseAndNull(m_pInPlaceSite);
}

void COleControl::DropClientSite() {
  ReleaseAndNull(m_pAmbientDispatch);
  ReleaseAndNull(m_pControlSite);
  ReleaseAndNull(m_pClientSite);
}

void COleControl::ReleaseClientSite() {
  if (!m_pClientSite) return;
  // Deactivation needs the site pointers, so it precedes the drop; the hook comes last and sees
  // GetClientSite() as null.
  InPlaceDeactivateControl();
  DropClientSite();
  OnSetClientSite();
}

// --- Painting requests ---
void COleControl::InvalidateControl(const RECT* pRect, BOOL bErase) {
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    ::InvalidateRect(m_hWnd, pRect, bErase);
  } else {
    // Without a window the whole picture is reported as changed; pRect and bErase have no effect.
    SendViewChange();
  }
}

void COleControl::SendViewChange() {
  if (m_pViewAdviseSink && m_nFreezeView == 0) m_pViewAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
  if (m_pViewAdviseSink && (m_dwViewAdvf & ADVF_ONLYONCE)) ReleaseAndNull(m_pViewAdviseSink);
}

// --- HIMETRIC ---
SIZE COleControl::ScreenPixelsPerInch() {
  // 96 stays when there is no screen DC or it reports no positive value, so PixelsToExtent never
  // divides by zero.
  SIZE ppi = {96, 96};
  if (HDC dc = ::GetDC(nullptr)) {
    const int x = ::GetDeviceCaps(dc, LOGPIXELSX);
    const int y = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
    if (x > 0) ppi.cx = x;
    if (y > 0) ppi.cy = y;
  }
  return ppi;
}

SIZE COleControl::ExtentToPixels(SIZEL extent) const {
  const SIZE ppi = ScreenPixelsPerInch();
  // An inch is 2540 HIMETRIC units: at 96 pixels per inch the default 5080 by 2540 gives 192 by 96
  // pixels. MulDiv rounds to nearest and keeps a 64-bit product.
  return SIZE{::MulDiv(extent.cx, ppi.cx, 2540), ::MulDiv(extent.cy, ppi.cy, 2540)};
}

SIZEL COleControl::PixelsToExtent(int cx, int cy) const {
  const SIZE ppi = ScreenPixelsPerInch();
  // Rounding makes a round trip inexact: at 96 pixels per inch, 1000 units become 38 pixels, which
  // come back as 1005.
  return SIZEL{::MulDiv(cx, 2540, ppi.cx), ::MulDiv(cy, 2540, ppi.cy)};
}
