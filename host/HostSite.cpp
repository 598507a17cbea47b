// HostSite: the container-side interfaces of the embedded control:
// IOleClientSite, IOleInPlaceSite, IOleControlSite and IAdviseSink. The
// ambient-property IDispatch of the same object is in HostAmbient.cpp.
#include <cstdio>
#include <new>

#include "host/HostContainer.h"

namespace Host {
namespace {

// A null rectangle becomes the text "null", so OnPosRectChange can log its argument before testing
// it. A rectangle from 0,0 to 640,480 becomes "0,0,640,480"; four 32-bit values with signs and
// commas need under 50 characters, so the buffer never cuts them.
std::string RectArgs(const RECT* r) {
  if (!r) return "null";
  char text[96];
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", static_cast<long>(r->left),
                static_cast<long>(r->top), static_cast<long>(r->right),
                static_cast<long>(r->bottom));
  return text;
}

}  // namespace

// The owner may be null: the methods below test m_owner before they reach into the container, and
// most then answer E_UNEXPECTED.
HostSite::HostSite(HostContainer* owner) : m_owner(owner) {}

// Drops the entry when there is no owner. Exceptions stop here because the callers are COM
// methods, and a C++ exception must not cross into the control.
void HostSite::Log(const char* name, std::string args) {
  if (!m_owner) return;
  try {
    m_owner->m_log.Add(name, std::move(args));
  } catch (...) {
    // A full log must not turn a site call into a failure.
  }
}

STDMETHODIMP HostSite::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The object has several interface bases, each with its own pointer, so every branch casts to
  // the exact base asked for. IUnknown goes through IOleClientSite each time, because COM identity
  // needs the same pointer on every request.
  if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
    *ppv = static_cast<IOleClientSite*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) {
    *ppv = static_cast<IOleInPlaceSite*>(this);
  } else if (riid == IID_IOleControlSite) {
    *ppv = static_cast<IOleControlSite*>(this);
  } else if (riid == IID_IAdviseSink) {
    *ppv = static_cast<IAdviseSink*>(this);
  } else if (riid == IID_IDispatch) {
    *ppv = static_cast<IDispatch*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // Reached only when an interface was found; the caller owns this reference and must release it.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) HostSite::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) HostSite::Release() {
  // The count is kept in a local because m_refs no longer exists once the object has deleted
  // itself.
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

// --- IOleClientSite --------------------------------------------------------

STDMETHODIMP HostSite::SaveObject() {
  Log("IOleClientSite::SaveObject");
  return m_owner ? S_OK : E_UNEXPECTED;
}

STDMETHODIMP HostSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
  Log("IOleClientSite::GetMoniker");
  // A null ppmk is tolerated, since the answer is E_NOTIMPL either way.
  if (ppmk) *ppmk = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP HostSite::GetContainer(IOleContainer** ppContainer) {
  Log("IOleClientSite::GetContainer");
  if (!ppContainer) return E_POINTER;
  *ppContainer = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP HostSite::ShowObject() {
  Log("IOleClientSite::ShowObject");
  return m_owner ? S_OK : E_UNEXPECTED;
}

STDMETHODIMP HostSite::OnShowWindow(BOOL show) {
  Log("IOleClientSite::OnShowWindow", show ? "TRUE" : "FALSE");
  return m_owner ? S_OK : E_UNEXPECTED;
}

STDMETHODIMP HostSite::RequestNewObjectLayout() {
  Log("IOleClientSite::RequestNewObjectLayout");
  return E_NOTIMPL;
}

// --- IOleInPlaceSite -------------------------------------------------------

STDMETHODIMP HostSite::GetWindow(HWND* phwnd) {
  Log("IOleInPlaceSite::GetWindow");
  if (!phwnd) return E_POINTER;
  *phwnd = nullptr;
  // The result was already cleared, so a caller that ignores this failure finds a null window, not
  // a stale one.
  if (!m_owner || !m_owner->m_hwnd) return E_UNEXPECTED;
  *phwnd = m_owner->m_hwnd;
  return S_OK;
}

STDMETHODIMP HostSite::ContextSensitiveHelp(BOOL) {
  Log("IOleInPlaceSite::ContextSensitiveHelp");
  return E_NOTIMPL;
}

STDMETHODIMP HostSite::CanInPlaceActivate() {
  Log("IOleInPlaceSite::CanInPlaceActivate");
  // S_FALSE refuses activation without reporting an error; the control needs the container's
  // window to exist first.
  return m_owner && m_owner->m_hwnd ? S_OK : S_FALSE;
}

STDMETHODIMP HostSite::OnInPlaceActivate() {
  Log("IOleInPlaceSite::OnInPlaceActivate");
  if (!m_owner) return E_UNEXPECTED;
  m_owner->SiteInPlaceActivated();
  return S_OK;
}

STDMETHODIMP HostSite::OnUIActivate() {
  Log("IOleInPlaceSite::OnUIActivate");
  if (!m_owner) return E_UNEXPECTED;
  m_owner->SiteUIActivated(true);
  return S_OK;
}

STDMETHODIMP HostSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                        LPRECT lprcPosRect, LPRECT lprcClipRect,
                                        LPOLEINPLACEFRAMEINFO lpFrameInfo) {
  Log("IOleInPlaceSite::GetWindowContext");
  // Both results are cleared before the argument check, so even a call rejected with E_POINTER
  // leaves no stale pointers behind.
  if (ppFrame) *ppFrame = nullptr;
  if (ppDoc) *ppDoc = nullptr;
  if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect) return E_POINTER;
  if (!m_owner) return E_UNEXPECTED;
  // The frame is handed out with its own reference, which the caller releases. ppDoc stays null,
  // which in OLE means that the document window is the frame window.
  m_owner->m_frame->AddRef();
  *ppFrame = m_owner->m_frame;
  *lprcPosRect = m_owner->m_controlRect;
  *lprcClipRect = m_owner->ClipRect();
  if (lpFrameInfo) {
    // The caller sets cb; everything after it is ours to fill.
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = m_owner->m_hwnd;
    // An empty accelerator table agrees with TranslateAccelerator below, which always answers
    // S_FALSE.
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP HostSite::Scroll(SIZE) {
  Log("IOleInPlaceSite::Scroll");
  return E_NOTIMPL;
}

STDMETHODIMP HostSite::OnUIDeactivate(BOOL) {
  Log("IOleInPlaceSite::OnUIDeactivate");
  if (!m_owner) return E_UNEXPECTED;
  m_owner->SiteUIActivated(false);
  return S_OK;
}

STDMETHODIMP HostSite::OnInPlaceDeactivate() {
  Log("IOleInPlaceSite::OnInPlaceDeactivate");
  if (!m_owner) return E_UNEXPECTED;
  m_owner->SiteInPlaceDeactivated();
  return S_OK;
}

STDMETHODIMP HostSite::DiscardUndoState() {
  Log("IOleInPlaceSite::DiscardUndoState");
  return S_OK;
}

STDMETHODIMP HostSite::DeactivateAndUndo() {
  Log("IOleInPlaceSite::DeactivateAndUndo");
  if (!m_owner || !m_owner->m_inPlaceObject) return E_UNEXPECTED;
  // Nothing to undo here; the control is only UI-deactivated.
  ComRef<IOleInPlaceObject> inPlace = m_owner->m_inPlaceObject;
  // The local reference keeps the object alive during this call, which can come back into
  // OnUIDeactivate while it is still running.
  return inPlace->UIDeactivate();
}

STDMETHODIMP HostSite::OnPosRectChange(LPCRECT lprcPosRect) {
  Log("IOleInPlaceSite::OnPosRectChange", RectArgs(lprcPosRect));
  if (!lprcPosRect) return E_POINTER;
  if (!m_owner) return E_UNEXPECTED;
  return m_owner->SitePosRectChange(*lprcPosRect);
}

// --- IOleControlSite -------------------------------------------------------

STDMETHODIMP HostSite::OnControlInfoChanged() {
  Log("IOleControlSite::OnControlInfoChanged");
  return S_OK;
}

STDMETHODIMP HostSite::LockInPlaceActive(BOOL lock) {
  Log("IOleControlSite::LockInPlaceActive", lock ? "TRUE" : "FALSE");
  return S_OK;
}

STDMETHODIMP HostSite::GetExtendedControl(IDispatch** ppDisp) {
  Log("IOleControlSite::GetExtendedControl");
  if (!ppDisp) return E_POINTER;
  *ppDisp = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP HostSite::TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD flags) {
  Log("IOleControlSite::TransformCoords");
  if (!pPtlHimetric || !pPtfContainer) return E_POINTER;
  // The container's coordinates are pixels of its window.
  HDC dc = GetDC(m_owner ? m_owner->m_hwnd : nullptr);
  // Without an owner the screen's device context supplies the resolution; 96 is used only when no
  // context is available.
  const float dpiX = dc ? static_cast<float>(GetDeviceCaps(dc, LOGPIXELSX)) : 96.0f;
  const float dpiY = dc ? static_cast<float>(GetDeviceCaps(dc, LOGPIXELSY)) : 96.0f;
  if (dc) ReleaseDC(m_owner ? m_owner->m_hwnd : nullptr, dc);
  if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch: 1270 units at 96 dpi give
    // 48 pixels. No origin is added, so positions and sizes scale alike. This direction wins if
    // both direction flags are set.
    pPtfContainer->x = static_cast<float>(pPtlHimetric->x) * dpiX / 2540.0f;
    pPtfContainer->y = static_cast<float>(pPtlHimetric->y) * dpiY / 2540.0f;
    return S_OK;
  }
  if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
    // The reverse scaling, done in double: 48 pixels at 96 dpi give 1270 units.
    const double x = pPtfContainer->x * 2540.0 / dpiX;
    const double y = pPtfContainer->y * 2540.0 / dpiY;
    // Values come from the control: keep them in range before they become integers.
    auto toLong = [](double v) -> LONG {
      // Converting an out-of-range floating value to an integer is undefined in C++. The negated
      // test also catches NaN, which fails every comparison and so becomes LONG_MIN; 3e9 becomes
      // LONG_MAX on the next line.
      if (!(v > -2147483648.0)) return LONG_MIN;
      if (!(v < 2147483647.0)) return LONG_MAX;
      return static_cast<LONG>(v);
    };
    pPtlHimetric->x = toLong(x);
    pPtlHimetric->y = toLong(y);
    return S_OK;
  }
  // Neither direction flag was given, so neither point has been written.
  return E_INVALIDARG;
}

STDMETHODIMP HostSite::TranslateAccelerator(MSG* pMsg, DWORD modifiers) {
  char args[48];
  // A null message is logged as 0. A WM_KEYDOWN without modifiers reads "msg=0x0100 mods=0".
  std::snprintf(args, sizeof args, "msg=0x%04X mods=%lu", pMsg ? pMsg->message : 0u,
                static_cast<unsigned long>(modifiers));
  Log("IOleControlSite::TranslateAccelerator", args);
  // The host has no accelerators of its own.
  return S_FALSE;
}

STDMETHODIMP HostSite::OnFocus(BOOL gotFocus) {
  Log("IOleControlSite::OnFocus", gotFocus ? "TRUE" : "FALSE");
  return S_OK;
}

STDMETHODIMP HostSite::ShowPropertyFrame() {
  Log("IOleControlSite::ShowPropertyFrame");
  return E_NOTIMPL;
}

// --- IAdviseSink -----------------------------------------------------------

STDMETHODIMP_(void) HostSite::OnDataChange(FORMATETC*, STGMEDIUM*) {
  Log("IAdviseSink::OnDataChange");
}

STDMETHODIMP_(void) HostSite::OnViewChange(DWORD, LONG) { Log("IAdviseSink::OnViewChange"); }

STDMETHODIMP_(void) HostSite::OnRename(IMoniker*) { Log("IAdviseSink::OnRename"); }

STDMETHODIMP_(void) HostSite::OnSave() { Log("IAdviseSink::OnSave"); }

// Like the other advise notifications, this returns nothing and only leaves a log entry; it does
// not change the container's state.
STDMETHODIMP_(void) HostSite::OnClose() { Log("IAdviseSink::OnClose"); }

}  // namespace Host
