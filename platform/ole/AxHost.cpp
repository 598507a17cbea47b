// The container site for outside controls: the site objects (IOleClientSite,
// IOleInPlaceSiteEx, IOleControlSite, the ambient IDispatch, a minimal
// IOleInPlaceFrame), the event sink, the event arguments and CAxHost itself.
#include "platform/ole/AxHost.h"

#include <olectl.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/ComBoundary.h"

namespace {

// Hosts an in-process ActiveX control inside a CAxHost window. CreateControl makes the COM object
// and the window, then connects the site and the event sink and activates the control in place;
// from then on the control calls back through CAxSite and CAxEventSink, which pass on what needs
// the host's state. Both are reference counted and may outlive the host, so they hold a plain host
// pointer that Detach clears. DestroyControl takes everything apart in a fixed order, with
// m_tearingDown set to hold off calls that arrive meanwhile.
bool IsWithin(HWND root, HWND wnd) { return root && wnd && (wnd == root || ::IsChild(root, wnd)); }

// Screen pixels per inch, for the HIMETRIC conversions.
SIZE ScreenDpi() {
  SIZE dpi = {96, 96};
  if (HDC dc = ::GetDC(nullptr)) {
    dpi.cx = ::GetDeviceCaps(dc, LOGPIXELSX);
    dpi.cy = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(nullptr, dc);
  }
  // The callers divide by these values, so a zero or negative answer is replaced with 96.
  if (dpi.cx <= 0) dpi.cx = 96;
  if (dpi.cy <= 0) dpi.cy = 96;
  return dpi;
}

// One HIMETRIC unit is 0.01 mm, so at 96 pixels per inch 192 pixels are 192 * 2540 / 96 = 5080
// units.
constexpr int kHimetricPerInch = 2540;

// The implemented interface of a coclass that is both default and source.
HRESULT SourceOfCoclass(ITypeInfo* coclass, IID* iid) {
  TYPEATTR* attr = nullptr;
  HRESULT hr = coclass->GetTypeAttr(&attr);
  if (FAILED(hr)) return hr;
  // Kind and count are copied out because attr must not be read after ReleaseTypeAttr.
  const bool isCoclass = attr->typekind == TKIND_COCLASS;
  const WORD count = attr->cImplTypes;
  coclass->ReleaseTypeAttr(attr);
  if (!isCoclass) return E_NOINTERFACE;
  // Both bits are required: the default interface that callers use carries just the first, and a
  // secondary event interface just the second.
  constexpr INT kWanted = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;
  for (UINT i = 0; i < count; ++i) {
    INT flags = 0;
    // An entry that cannot be read is passed over, so one bad description does not hide a usable
    // one after it.
    if (FAILED(coclass->GetImplTypeFlags(i, &flags)) || (flags & kWanted) != kWanted) continue;
    HREFTYPE ref = 0;
    Base::ComPtr<ITypeInfo> source;
    if (FAILED(coclass->GetRefTypeOfImplType(i, &ref)) || FAILED(coclass->GetRefTypeInfo(ref, &source))) {
      continue;
    }
    TYPEATTR* sourceAttr = nullptr;
    if (FAILED(source->GetTypeAttr(&sourceAttr))) continue;
    *iid = sourceAttr->guid;
    source->ReleaseTypeAttr(sourceAttr);
    return S_OK;
  }
  return E_NOINTERFACE;
}

// Reads a by-reference argument or the value itself, converted to vt.
bool Coerce(const VARIANT* arg, VARTYPE vt, VARIANT* out) {
  if (!arg) return false;
  // This marks out as empty without freeing anything, so out must not own a value yet; the callers
  // pass a fresh one.
  VariantInit(out);
  // The invariant locale makes text convert the same way under any user setting, with a point as
  // the decimal sign. VariantChangeTypeEx also follows by-reference arguments.
  return SUCCEEDED(VariantChangeTypeEx(out, const_cast<VARIANT*>(arg), LOCALE_INVARIANT, 0, vt));
}

// Writes value (already of type vt) through a by-reference argument.
template <typename Assign>
bool WriteRef(VARIANT* arg, VARTYPE vt, VARIANT value, Assign assign) {
  // An argument passed by value has no place to write to, so the caller gets false.
  if (!arg || (arg->vt & VT_BYREF) == 0) return false;
  const VARTYPE target = static_cast<VARTYPE>(arg->vt & ~VT_BYREF);
  // The type must match exactly: VT_BYREF | VT_I2 is written for VT_I2, but a VT_I4 value is
  // refused there, since it would write past the two bytes behind the pointer.
  if (target == vt && arg->byref) {
    assign(arg);
    return true;
  }
  if (target == VT_VARIANT && arg->pvarVal) {
    // The old content is released before it is overwritten, as it may own a string or an object.
    // The new value is copied bit by bit, which suits the plain numbers and booleans passed here.
    VariantClear(arg->pvarVal);
    *arg->pvarVal = value;
    return true;
  }
  return false;
}

// An IDispatch without type information that knows no names: the site's
// ambient properties and the event sink are called by id only.
class DispatchByIdOnly : public IDispatch {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override {
    if (!pctinfo) return E_POINTER;
    *pctinfo = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override {
    if (ppTInfo) *ppTInfo = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT cNames, LCID, DISPID* rgDispId) override {
    if (rgDispId) {
      // Every requested name gets an answer, as callers may read the whole array after
      // DISP_E_UNKNOWNNAME.
      for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;
    }
    return DISP_E_UNKNOWNNAME;
  }
};

}  // namespace

// Asks the control directly through IProvideClassInfo2 first, and falls back to searching the type
// information of its coclass. On failure iid is GUID_NULL.
HRESULT FindDefaultEventInterface(IUnknown* control, IID* iid) {
  if (!iid) return E_POINTER;
  *iid = GUID_NULL;
  if (!control) return E_POINTER;
  Base::ComPtr<IUnknown> unknown(control);
  Base::ComPtr<IProvideClassInfo2> info2;
  if (SUCCEEDED(unknown.As(info2))) {
    GUID guid = GUID_NULL;
    // A success with GUID_NULL counts as no answer, so the search goes on with the type
    // information.
    if (SUCCEEDED(info2->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid)) && guid != GUID_NULL) {
      *iid = guid;
      return S_OK;
    }
  }
  Base::ComPtr<IProvideClassInfo> info;
  Base::ComPtr<ITypeInfo> coclass;
  if (FAILED(unknown.As(info)) || FAILED(info->GetClassInfo(&coclass)) || !coclass) {
    return E_NOINTERFACE;
  }
  const HRESULT hr = SourceOfCoclass(coclass.Get(), iid);
  if (FAILED(hr)) *iid = GUID_NULL;
  // The various type library errors become one result, since to the caller they mean the same: no
  // event interface is known.
  return FAILED(hr) ? E_NOINTERFACE : S_OK;
}

// ---------------------------------------------------------------------------
UINT CAxEventArgs::Count() const noexcept {
  // More named arguments than arguments in total would make the unsigned subtraction wrap around,
  // so such a call counts as having none.
  if (!m_params || m_params->cArgs < m_params->cNamedArgs) return 0;
  return m_params->cArgs - m_params->cNamedArgs;
}

VARIANT* CAxEventArgs::At(UINT i) const noexcept {
  // Positional arguments follow the named ones, the last one first.
  if (i >= Count()) return nullptr;
  // With cArgs 3 and cNamedArgs 1 there are two positional arguments: At(0) is rgvarg[2] and At(1)
  // is rgvarg[1], while rgvarg[0] holds the named one.
  return &m_params->rgvarg[m_params->cArgs - 1 - i];
}

// Gives fallback when the argument is missing or does not convert, which includes a number out of
// range: 40000 does not fit VT_I2.
int16_t CAxEventArgs::Int16(UINT i, int16_t fallback) const noexcept {
  Base::Variant v;
  return Coerce(At(i), VT_I2, v.Get()) ? v->iVal : fallback;
}

int32_t CAxEventArgs::Int32(UINT i, int32_t fallback) const noexcept {
  Base::Variant v;
  return Coerce(At(i), VT_I4, v.Get()) ? v->lVal : fallback;
}

double CAxEventArgs::Double(UINT i, double fallback) const noexcept {
  Base::Variant v;
  return Coerce(At(i), VT_R8, v.Get()) ? v->dblVal : fallback;
}

bool CAxEventArgs::Bool(UINT i, bool fallback) const noexcept {
  Base::Variant v;
  // Compared with VARIANT_FALSE rather than VARIANT_TRUE, so any nonzero value counts as true.
  return Coerce(At(i), VT_BOOL, v.Get()) ? v->boolVal != VARIANT_FALSE : fallback;
}

CString CAxEventArgs::String(UINT i, UINT codePage) const {
  Base::Variant v;
  return Coerce(At(i), VT_BSTR, v.Get()) ? Base::BstrToMb(v->bstrVal, codePage) : CString();
}

Base::ComPtr<IDispatch> CAxEventArgs::Dispatch(UINT i) const noexcept {
  Base::Variant v;
  if (!Coerce(At(i), VT_DISPATCH, v.Get())) return {};
  return Base::ComPtr<IDispatch>(v->pdispVal);
}

// Answers a by-reference argument of the event, such as a cancel flag. False means that nothing
// was written: no such argument, one passed by value, or one of another type.
bool CAxEventArgs::SetBool(UINT i, bool value) const noexcept {
  const VARIANT_BOOL b = value ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = b;
  return WriteRef(At(i), VT_BOOL, v, [b](VARIANT* arg) { *arg->pboolVal = b; });
}

bool CAxEventArgs::SetInt16(UINT i, int16_t value) const noexcept {
  VARIANT v;
  v.vt = VT_I2;
  v.iVal = value;
  return WriteRef(At(i), VT_I2, v, [value](VARIANT* arg) { *arg->piVal = value; });
}

bool CAxEventArgs::SetInt32(UINT i, int32_t value) const noexcept {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = value;
  return WriteRef(At(i), VT_I4, v, [value](VARIANT* arg) { *arg->plVal = value; });
}

// ---------------------------------------------------------------------------
// The site: one object for the client site, the in-place site, the control
// site and the ambient properties; the frame is a part of it with an
// identity of its own (the container's frame window) and the site's life.
class CAxSite final : public IOleClientSite,
                      public IOleInPlaceSiteEx,
                      public IOleControlSite,
                      public DispatchByIdOnly {
 public:
  // The frame only stores the site's address here, so handing out this before construction is
  // complete does no harm.
  explicit CAxSite(CAxHost* host) : m_host(host), m_frame(this) {}
  CAxSite(const CAxSite&) = delete;
  CAxSite& operator=(const CAxSite&) = delete;

  // Cuts the way back to the host: later calls answer without it.
  void Detach() noexcept { m_host = nullptr; }
  // The cast names one base because the class inherits IUnknown several times and a direct
  // conversion would be ambiguous.
  IUnknown* Unknown() noexcept { return static_cast<IOleClientSite*>(this); }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // COM identity requires the same pointer for each IUnknown query, so this branch must keep
    // using the IOleClientSite base, as Unknown() does.
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
      *ppv = static_cast<IOleClientSite*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite || riid == IID_IOleInPlaceSiteEx) {
      *ppv = static_cast<IOleInPlaceSiteEx*>(this);
    } else if (riid == IID_IOleControlSite) {
      *ppv = static_cast<IOleControlSite*>(this);
    } else if (riid == IID_IDispatch) {
      *ppv = static_cast<IDispatch*>(this);
    } else if (CAxHost* host = LiveHost()) {
      // Returns without the AddRef below: an override of QuerySiteInterface that hands out an
      // interface has to add the reference itself.
      return Base::ComBoundary([&] { return host->QuerySiteInterface(riid, ppv); });
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG refs = InterlockedDecrement(&m_refs);
    // The private destructor leaves this as the way a site ends, so it must be made with new and
    // never on the stack.
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  // IOleClientSite: no storage or moniker of our own, no container object.
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override {
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** ppContainer) override {
    if (!ppContainer) return E_POINTER;
    *ppContainer = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow: the host window the control lives in.
  STDMETHODIMP GetWindow(HWND* phwnd) override {
    if (!phwnd) return E_POINTER;
    *phwnd = m_host ? m_host->m_hWnd : nullptr;
    return *phwnd ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override {
    CAxHost* host = LiveHost();
    // Without a host window there is no parent for the control's window, so activation is
    // declined.
    return host && host->m_hWnd ? S_OK : S_FALSE;
  }
  STDMETHODIMP OnInPlaceActivate() override {
    if (CAxHost* host = LiveHost()) host->OnSiteInPlaceActivate();
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override {
    if (CAxHost* host = LiveHost()) host->OnSiteUIActivate(true);
    return S_OK;
  }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                LPRECT lprcPosRect, LPRECT lprcClipRect,
                                LPOLEINPLACEFRAMEINFO lpFrameInfo) override {
    // The outputs are cleared before the checks, so a caller that ignores the failure does not
    // release a stray pointer.
    if (ppFrame) *ppFrame = nullptr;
    // The document window is the frame: no second UI window.
    if (ppDoc) *ppDoc = nullptr;
    if (!ppFrame || !lprcPosRect || !lprcClipRect || !lpFrameInfo) return E_POINTER;
    if (!m_host || !m_host->m_hWnd) return E_FAIL;
    *ppFrame = &m_frame;
    // The caller receives a reference of its own. It counts on the site, which the frame is a part
    // of.
    m_frame.AddRef();
    ::GetClientRect(m_host->m_hWnd, lprcPosRect);
    *lprcClipRect = *lprcPosRect;
    lpFrameInfo->cb = sizeof(OLEINPLACEFRAMEINFO);
    lpFrameInfo->fMDIApp = FALSE;
    // The top-level window above the host, the same one that XFrame::GetWindow reports.
    lpFrameInfo->hwndFrame = ::GetAncestor(m_host->m_hWnd, GA_ROOT);
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override {
    // Uses m_host directly, not LiveHost(): deactivation also arrives during DestroyControl, and
    // the flag has to follow it then too.
    if (m_host) m_host->OnSiteUIActivate(false);
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivate() override {
    if (m_host) m_host->OnSiteInPlaceDeactivate();
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return S_OK; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT lprcPosRect) override {
    if (!lprcPosRect) return E_POINTER;
    // Ignored during teardown, when the control must not be positioned again.
    if (CAxHost* host = LiveHost()) host->OnSitePosRectChange(*lprcPosRect);
    return S_OK;
  }

  // IOleInPlaceSiteEx
  STDMETHODIMP OnInPlaceActivateEx(BOOL* pfNoRedraw, DWORD) override {
    // FALSE tells the control that it has to redraw itself after activation.
    if (pfNoRedraw) *pfNoRedraw = FALSE;
    return OnInPlaceActivate();
  }
  STDMETHODIMP OnInPlaceDeactivateEx(BOOL) override { return OnInPlaceDeactivate(); }
  STDMETHODIMP RequestUIActivate() override { return LiveHost() ? S_OK : S_FALSE; }

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP GetExtendedControl(IDispatch** ppDisp) override {
    if (!ppDisp) return E_POINTER;
    *ppDisp = nullptr;
    return E_NOTIMPL;
  }
  // The container's unit is the screen pixel.
  STDMETHODIMP TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD dwFlags) override {
    if (!pPtlHimetric || !pPtfContainer) return E_POINTER;
    const SIZE dpi = ScreenDpi();
    if (dwFlags & XFORMCOORDS_HIMETRICTOCONTAINER) {
      // 2540 HIMETRIC at 96 dpi give 2540 * 96 / 2540 = 96 pixels. The result stays fractional, as
      // the container point is a float.
      pPtfContainer->x = static_cast<float>(pPtlHimetric->x) * static_cast<float>(dpi.cx) / kHimetricPerInch;
      pPtfContainer->y = static_cast<float>(pPtlHimetric->y) * static_cast<float>(dpi.cy) / kHimetricPerInch;
      return S_OK;
    }
    if (dwFlags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
      // The way back ends in whole units, so it rounds to the nearest instead of cutting off: 1
      // pixel at 96 dpi is 26.46, stored as 26.
      pPtlHimetric->x = std::lround(pPtfContainer->x * kHimetricPerInch / static_cast<float>(dpi.cx));
      pPtlHimetric->y = std::lround(pPtfContainer->y * kHimetricPerInch / static_cast<float>(dpi.cy));
      return S_OK;
    }
    return E_INVALIDARG;
  }
  // Keys reach the container's message loop anyway; nothing to add here.
  STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return S_FALSE; }
  STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

  // IDispatch: the ambient properties, by id only.
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS*, VARIANT* pVarResult,
                      EXCEPINFO*, UINT*) override {
    // Ambient properties are read-only here: a call without the property-get flag finds no member.
    if ((wFlags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (!pVarResult) return E_POINTER;
    // Makes the result a valid empty value before anything can fail, so the caller may clear it in
    // either case.
    VariantInit(pVarResult);
    CAxHost* host = m_host;
    if (!host) return DISP_E_MEMBERNOTFOUND;
    return Base::ComBoundary([&] { return host->GetAmbientProperty(dispIdMember, pVarResult); });
  }

 private:
  ~CAxSite() = default;

  // The host while it is neither gone nor tearing down.
  CAxHost* LiveHost() const noexcept { return m_host && !m_host->m_tearingDown ? m_host : nullptr; }

  // The in-place frame: no menus, no tool space, no status line; it keeps
  // the control's active object for accelerators.
  class XFrame final : public IOleInPlaceFrame {
   public:
    // Lives inside the site as a member, so m_site is valid for as long as the frame exists.
    explicit XFrame(CAxSite* site) : m_site(site) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
      if (!ppv) return E_POINTER;
      *ppv = nullptr;
      // Answers for itself and does not forward to the site: the frame is a separate COM object
      // with its own IUnknown, although both share one reference count.
      if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
          riid == IID_IOleInPlaceFrame) {
        *ppv = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
      }
      return E_NOINTERFACE;
    }
    // A reference to the frame keeps the whole site alive, so the frame needs no count and no
    // delete of its own.
    STDMETHODIMP_(ULONG) AddRef() override { return m_site->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_site->Release(); }
    STDMETHODIMP GetWindow(HWND* phwnd) override {
      if (!phwnd) return E_POINTER;
      CAxHost* host = m_site->m_host;
      *phwnd = host && host->m_hWnd ? ::GetAncestor(host->m_hWnd, GA_ROOT) : nullptr;
      return *phwnd ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
      // Null widths mean that the control wants no border space, which can be granted; a request
      // for space is turned down.
      return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
    }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* pActiveObject, LPCOLESTR) override {
      // Passed on during teardown as well, where the host uses the call to drop the pointer.
      if (CAxHost* host = m_site->m_host) host->OnSiteActiveObject(pActiveObject);
      return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) override {
      if (widths) {
        // Groups 0, 2 and 4 are the container's share of a merged menu; zeros say that it adds
        // none. The others are the control's to fill in.
        widths->width[0] = 0;
        widths->width[2] = 0;
        widths->width[4] = 0;
      }
      return S_OK;
    }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

   private:
    CAxSite* m_site;
  };

  // Starts at 1 for the host's own reference, which DestroyControl releases.
  LONG m_refs = 1;
  CAxHost* m_host;
  XFrame m_frame;
};

// ---------------------------------------------------------------------------
// The event sink: an IDispatch that answers the event interface's id and
// hands every call to the host while it is attached.
class CAxEventSink final : public DispatchByIdOnly {
 public:
  // Begins with one reference, held by the creator. The host pointer is not counted, so the sink
  // does not keep the host alive.
  CAxEventSink(CAxHost* host, REFIID iid) : m_host(host), m_iid(iid) {}
  CAxEventSink(const CAxEventSink&) = delete;
  CAxEventSink& operator=(const CAxEventSink&) = delete;

  void Detach() noexcept { m_host = nullptr; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // The connection point asks for the event interface by its own id and gets the IDispatch
    // pointer. This fits dispatch-only event interfaces, whose methods all arrive through Invoke.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == m_iid) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  STDMETHODIMP_(ULONG) Release() override {
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }
  // Every event is taken (S_OK), handled or not.
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO*, UINT*) override {
    // A handler may tear the host down and with it our last outside reference.
    Base::ComPtr<IDispatch> keepAlive(this);
    // Nothing of the host is used after this call, because the handler may have destroyed it.
    if (CAxHost* host = m_host) host->OnControlEvent(dispIdMember, pDispParams, pVarResult);
    return S_OK;
  }

 private:
  ~CAxEventSink() = default;
  LONG m_refs = 1;
  CAxHost* m_host;
  IID m_iid;
};

// ---------------------------------------------------------------------------
CAxHost::CAxHost() = default;

CAxHost::~CAxHost() {
  // The control goes before the window that holds it. DestroyControl then runs again from
  // OnDestroy and finds nothing left to do.
  DestroyControl();
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

BOOL CAxHost::CreateControl(REFCLSID clsid, const char* lpszWindowName, DWORD dwStyle,
                            const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // One host takes one control at a time. A refused second call leaves the existing control
  // untouched and changes just m_createError.
  if (m_hWnd || HasControl()) {
    m_createError = E_UNEXPECTED;
    return FALSE;
  }
  m_createError = Base::ComBoundary(
      [&] { return CreateAndActivate(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID); });
  if (SUCCEEDED(m_createError)) return TRUE;
  // Nothing half-made stays behind: the owner shows its placeholder instead.
  DestroyControl();
  if (m_hWnd) DestroyWindow();
  return FALSE;
}

// Accepts a class id in braces or a ProgID; the first character decides which parser is used.
BOOL CAxHost::CreateControl(const char* lpszClass, const char* lpszWindowName, DWORD dwStyle,
                            const RECT& rect, CWnd* pParentWnd, UINT nID) {
  CLSID clsid = CLSID_NULL;
  const Base::Bstr name = Base::Bstr::FromMb(lpszClass, CP_ACP);
  HRESULT hr = CO_E_CLASSSTRING;
  if (lpszClass && *lpszClass && !name.IsNull()) {
    hr = lpszClass[0] == '{' ? CLSIDFromString(name, &clsid) : CLSIDFromProgID(name, &clsid);
  }
  if (FAILED(hr)) {
    // The different lookup errors are reported as one bad class string, except lack of memory,
    // which says nothing about the name.
    m_createError = hr == E_OUTOFMEMORY ? hr : CO_E_CLASSSTRING;
    return FALSE;
  }
  return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

namespace {

// A new control wants one of its persistence interfaces initialised.
HRESULT InitNewControl(const Base::ComPtr<IUnknown>& control) {
  HRESULT hr = S_OK;
  Base::ComPtr<IPersistStreamInit> stream;
  Base::ComPtr<IPersistStorage> storage;
  Base::ComPtr<IPersistPropertyBag> bag;
  // Only the first interface found is used, in the order stream, storage, property bag, so a
  // control with several is not initialised twice. One with none is left as it is and counts as
  // ready.
  if (SUCCEEDED(control.As(stream))) {
    hr = stream->InitNew();
  } else if (SUCCEEDED(control.As(storage))) {
    Base::ComPtr<ILockBytes> bytes;
    Base::ComPtr<IStorage> store;
    // A storage in global memory, without a file on disk. TRUE frees the memory with the last
    // reference to the byte array.
    hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
    if (SUCCEEDED(hr)) {
      hr = StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                        0, &store);
    }
    if (SUCCEEDED(hr)) hr = storage->InitNew(store.Get());
  } else if (SUCCEEDED(control.As(bag))) {
    hr = bag->InitNew();
  }
  // A control may offer the interface and still have nothing to initialise, so E_NOTIMPL does not
  // stop the hosting.
  return hr == E_NOTIMPL ? S_OK : hr;
}

}  // namespace

HRESULT CAxHost::CreateAndActivate(REFCLSID clsid, const char* lpszWindowName, DWORD dwStyle,
                                   const RECT& rect, CWnd* pParentWnd, UINT nID) {
  Base::ComPtr<IUnknown> unknown;
  // In process only: a control in another process cannot live in our window.
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown));
  if (FAILED(hr)) return hr;
  // Checked before the window is made, so an object that cannot be embedded fails without one.
  Base::ComPtr<IOleObject> oleObject;
  hr = unknown.As(oleObject);
  if (FAILED(hr)) return hr;
  // Kept for the ambient display name, which the control may ask for as soon as it has its site.
  m_displayName = lpszWindowName ? lpszWindowName : "";
  // WS_CLIPCHILDREN keeps the host's own painting from drawing over the control's window.
  if (!CreateEx(0, nullptr, lpszWindowName, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rect, pParentWnd,
                nID)) {
    // Read before any other call can overwrite it. A window creation that was refused without an
    // error code becomes E_FAIL.
    const DWORD error = ::GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  // From here on the site may call back, so the control is ours; a failure
  // below is undone by DestroyControl.
  m_unknown = unknown;
  m_oleObject = oleObject;
  // The member owns the reference the site was born with; the control adds its own when it stores
  // the site.
  m_site = new CAxSite(this);
  IOleClientSite* site = m_site;

  DWORD misc = 0;
  // A control that cannot report its flags is treated as having none, and so gets its site after
  // the initialisation.
  if (FAILED(oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc))) misc = 0;
  const bool siteFirst = (misc & OLEMISC_SETCLIENTSITEFIRST) != 0;
  // Some controls read ambient properties while they initialise and ask for the site beforehand
  // with this flag. The others receive it after InitNewControl; either way it is set exactly once.
  if (siteFirst && FAILED(hr = oleObject->SetClientSite(site))) return hr;
  if (FAILED(hr = InitNewControl(unknown))) return hr;
  if (!siteFirst && FAILED(hr = oleObject->SetClientSite(site))) return hr;
  m_dispatch = CDispatchDriver::FromUnknown(unknown.Get());

  // Events before activation, so those it fires arrive. A control without
  // an event interface is hosted all the same.
  IID events = GUID_NULL;
  if (SUCCEEDED(FindDefaultEventInterface(unknown.Get(), &events))) AdviseEvents(events);

  RECT client = {};
  GetClientRect(&client);
  const SIZE dpi = ScreenDpi();
  // The client area starts at 0, so right and bottom are its width and height. MulDiv multiplies
  // in 64 bits and rounds, so large windows do not overflow.
  SIZEL extent = {MulDiv(client.right, kHimetricPerInch, dpi.cx), MulDiv(client.bottom, kHimetricPerInch, dpi.cy)};
  oleObject->SetExtent(DVASPECT_CONTENT, &extent);
  // Runs the control's activation synchronously: OnInPlaceActivate, GetWindowContext and events
  // can all arrive before it returns.
  hr = oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, m_hWnd, &client);
  if (FAILED(hr)) return hr;
  if (!m_oleObject) return E_ABORT;  // torn down from inside the activation
  // Usually the site callbacks have filled these during the activation; the queries cover a
  // control that did not report itself.
  if (!m_inPlaceObject) unknown.As(m_inPlaceObject);
  if (!m_activeObject) unknown.As(m_activeObject);
  return S_OK;
}

HWND CAxHost::GetControlWindow() const {
  HWND hWnd = nullptr;
  // Answers null unless the control is active in place, as before that it has no window in the
  // host.
  if (m_inPlaceObject && m_inPlaceActive && FAILED(m_inPlaceObject->GetWindow(&hWnd))) hWnd = nullptr;
  return hWnd;
}

void CAxHost::SetEventHandler(DISPID dispid, AxEventHandler handler) {
  if (handler) {
    // One handler per event id: a second one replaces the first, and an empty one removes the
    // entry.
    m_handlers[dispid] = std::move(handler);
  } else {
    m_handlers.erase(dispid);
  }
}

HRESULT CAxHost::AdviseEvents(REFIID iid) {
  if (!m_unknown || m_tearingDown) return E_UNEXPECTED;
  // There is one connection at a time. The old one is dropped before the new interface is looked
  // up, so a failure below leaves the host without events.
  DisconnectEvents();
  Base::ComPtr<IConnectionPointContainer> container;
  HRESULT hr = m_unknown.As(container);
  if (FAILED(hr)) return hr;
  Base::ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(iid, &point);
  if (FAILED(hr)) return hr;
  if (!point) return CONNECT_E_NOCONNECTION;
  auto* sink = new CAxEventSink(this, iid);
  DWORD cookie = 0;
  hr = point->Advise(static_cast<IDispatch*>(sink), &cookie);
  if (FAILED(hr)) {
    // Detached before the release, because the control might have kept a reference to the sink
    // even though Advise failed.
    sink->Detach();
    sink->Release();
    return hr;
  }
  // The initial reference of the sink passes to the member and is given back in DisconnectEvents.
  m_sink = sink;
  m_connectionPoint = std::move(point);
  m_cookie = cookie;
  m_eventIid = iid;
  return S_OK;
}

void CAxHost::DisconnectEvents() {
  // Taken out of the member first, so a nested call from inside Unadvise finds no sink to release
  // again.
  CAxEventSink* sink = std::exchange(m_sink, nullptr);
  // Cut first: what the control fires while it lets go reaches nothing.
  if (sink) sink->Detach();
  // The connection point is moved into a local for the same reason, and the cookie is cleared only
  // after Unadvise has used it.
  if (Base::ComPtr<IConnectionPoint> point = std::move(m_connectionPoint)) point->Unadvise(m_cookie);
  m_cookie = 0;
  m_eventIid = GUID_NULL;
  if (sink) sink->Release();
}

HRESULT CAxHost::DrawControl(HDC hdc, const RECT& bounds) {
  if (!m_unknown) return E_UNEXPECTED;
  Base::ComPtr<IViewObject> view;
  if (FAILED(m_unknown.As(view))) return E_NOINTERFACE;
  // Draw wants a RECTL, so the edges are copied. The control renders itself into hdc here and need
  // not be active in place.
  const RECTL area = {bounds.left, bounds.top, bounds.right, bounds.bottom};
  return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &area, nullptr, nullptr, 0);
}

BOOL CAxHost::PreTranslateMessage(MSG* pMsg) {
  // Key messages for the host window or a window inside it are offered to the control first. S_OK
  // means that it consumed the key; otherwise the normal handling goes on.
  if (pMsg && m_activeObject && !m_tearingDown && pMsg->message >= WM_KEYFIRST &&
      pMsg->message <= WM_KEYLAST && IsWithin(m_hWnd, pMsg->hwnd)) {
    // The control may let go of its active object while it translates.
    const Base::ComPtr<IOleInPlaceActiveObject> active = m_activeObject;
    if (active->TranslateAccelerator(pMsg) == S_OK) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

void CAxHost::DestroyControl() {
  // Closing the control can lead back here, for example through a handler or OnDestroy; the outer
  // call finishes the work.
  if (m_tearingDown) return;
  m_tearingDown = true;
  DisconnectEvents();
  // Out of the members first: whatever the control calls back during its
  // teardown finds no control to act on.
  Base::ComPtr<IOleInPlaceObject> inPlace = std::move(m_inPlaceObject);
  Base::ComPtr<IOleObject> oleObject = std::move(m_oleObject);
  Base::ComPtr<IUnknown> unknown = std::move(m_unknown);
  m_dispatch.ReleaseDispatch();
  // Deactivation comes before Close and needs the site still attached, since the control reports
  // back through it.
  if (inPlace) inPlace->InPlaceDeactivate();
  if (oleObject) {
    // OLECLOSE_NOSAVE, because the site has no storage: SaveObject answers E_NOTIMPL. The client
    // site is taken away after that, so that it is still there while the control closes.
    oleObject->Close(OLECLOSE_NOSAVE);
    oleObject->SetClientSite(nullptr);
  }
  // Cleared after the deactivation, as the control may call SetActiveObject during it.
  m_activeObject = nullptr;
  inPlace.Reset();
  oleObject.Reset();
  unknown.Reset();
  m_inPlaceActive = false;
  m_uiActive = false;
  if (CAxSite* site = std::exchange(m_site, nullptr)) {
    // A control that leaks a site reference keeps the site alive, so the way back to this host is
    // cut before our reference goes.
    site->Detach();
    site->Release();
  }
  // Reset so that the host can take a new control once its window is gone too.
  m_tearingDown = false;
}

// The extension point for derived hosts that offer more site interfaces; the base knows none.
HRESULT CAxHost::QuerySiteInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

HRESULT CAxHost::GetAmbientProperty(DISPID dispid, VARIANT* result) {
  if (!result) return E_POINTER;
  // Every boolean property leaves through here, so VARIANT_TRUE (-1) is used and not a plain 1.
  auto setBool = [result](bool value) {
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  };
  switch (dispid) {
    case DISPID_AMBIENT_USERMODE:
    case DISPID_AMBIENT_AUTOCLIP:
      return setBool(true);
    case DISPID_AMBIENT_MESSAGEREFLECT:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_DISPLAYASDEFAULT:
    case DISPID_AMBIENT_SUPPORTSMNEMONICS:
      return setBool(false);
    case DISPID_AMBIENT_LOCALEID:
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(GetUserDefaultLCID());
      return S_OK;
    case DISPID_AMBIENT_BACKCOLOR:
    case DISPID_AMBIENT_FORECOLOR:
      result->vt = VT_I4;
      result->lVal = static_cast<LONG>(
          ::GetSysColor(dispid == DISPID_AMBIENT_BACKCOLOR ? COLOR_WINDOW : COLOR_WINDOWTEXT));
      return S_OK;
    case DISPID_AMBIENT_DISPLAYNAME: {
      // Converted to a BSTR that then passes to the result; whoever reads the property frees it
      // with the VARIANT.
      Base::Bstr name = Base::Bstr::FromMb(m_displayName, CP_ACP);
      if (name.IsNull()) return E_OUTOFMEMORY;
      result->vt = VT_BSTR;
      result->bstrVal = name.Detach();
      return S_OK;
    }
    case DISPID_AMBIENT_FONT: {
      LOGFONTW font = {};
      if (!::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font)) return E_FAIL;
      FONTDESC desc = {};
      desc.cbSizeofstruct = sizeof(desc);
      desc.lpstrName = font.lfFaceName;
      // Points times 10000, from the font's pixel height.
      desc.cySize.int64 = static_cast<LONGLONG>(MulDiv(std::abs(font.lfHeight), 72, ScreenDpi().cy)) * 10000;
      desc.sWeight = static_cast<SHORT>(font.lfWeight);
      desc.sCharset = font.lfCharSet;
      desc.fItalic = font.lfItalic != 0;
      desc.fUnderline = font.lfUnderline != 0;
      desc.fStrikethrough = font.lfStrikeOut != 0;
      IFontDisp* fontDisp = nullptr;
      const HRESULT hr = OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&fontDisp));
      if (FAILED(hr)) return hr;
      result->vt = VT_DISPATCH;
      // The reference from OleCreateFontIndirect passes to the result and is not released here.
      result->pdispVal = fontDisp;
      return S_OK;
    }
    default:
      // An unknown property is reported as missing rather than given a guess, so the control uses
      // its own default.
      return DISP_E_MEMBERNOTFOUND;
  }
}

IUnknown* CAxHost::GetSiteUnknown() const noexcept { return m_site ? m_site->Unknown() : nullptr; }

void CAxHost::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  // Size messages also come while the window is being created, before there is a control, and
  // during teardown.
  if (!m_oleObject || m_tearingDown) return;
  const RECT rect = {0, 0, cx, cy};
  if (m_inPlaceObject && m_inPlaceActive) {
    // An active control is placed in pixels, filling the client area, with the same rectangle as
    // its clip.
    m_inPlaceObject->SetObjectRects(&rect, &rect);
  } else {
    const SIZE dpi = ScreenDpi();
    SIZEL extent = {MulDiv(cx, kHimetricPerInch, dpi.cx), MulDiv(cy, kHimetricPerInch, dpi.cy)};
    // An inactive control has no window to move, so it is told its size in HIMETRIC units.
    m_oleObject->SetExtent(DVASPECT_CONTENT, &extent);
  }
}

void CAxHost::OnSetFocus(HWND hWndOld) {
  CWnd::OnSetFocus(hWndOld);
  if (!m_oleObject || m_tearingDown || !m_site) return;
  if (!m_uiActive) {
    RECT client = {};
    GetClientRect(&client);
    // A local reference keeps the object alive through DoVerb, during which a handler may call
    // DestroyControl.
    const Base::ComPtr<IOleObject> oleObject = m_oleObject;
    oleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, m_site, 0, m_hWnd, &client);
  }
  // A control that took no focus in its UI activation gets it here.
  const HWND control = GetControlWindow();
  // Moved only while the host itself still has the focus, so a choice the control made during its
  // activation is not overruled.
  if (control && ::GetFocus() == m_hWnd) ::SetFocus(control);
}

void CAxHost::OnDestroy() {
  // Runs while the window handle is still valid, because the control's own window is a child of
  // it.
  DestroyControl();
  CWnd::OnDestroy();
}

void CAxHost::OnSiteInPlaceActivate() {
  m_inPlaceActive = true;
  // Fetched during the activation, so that size changes and GetControlWindow work before DoVerb
  // returns.
  if (!m_inPlaceObject && m_unknown) m_unknown.As(m_inPlaceObject);
}

void CAxHost::OnSiteInPlaceDeactivate() {
  m_inPlaceActive = false;
  // A control that is not active in place cannot be UI active, so both flags fall together.
  m_uiActive = false;
}

void CAxHost::OnSiteUIActivate(bool active) { m_uiActive = active; }

void CAxHost::OnSiteActiveObject(IOleInPlaceActiveObject* active) {
  if (m_tearingDown) {
    // The active object belongs to the control being released; storing it now would hold the
    // control past its teardown.
    m_activeObject = nullptr;
  } else if (active) {
    m_activeObject = Base::ComPtr<IOleInPlaceActiveObject>(active);
  } else if (m_unknown) {
    // No UI-active object any more: keys still go to the control's own one.
    m_unknown.As(m_activeObject);
  } else {
    m_activeObject = nullptr;
  }
}

void CAxHost::OnSitePosRectChange(const RECT& rect) {
  // The control proposes its new rectangle and takes it on only when SetObjectRects confirms it.
  // The clip stays the host's client area, so a larger control is cut off at the edge.
  if (!m_inPlaceObject || !m_hWnd) return;
  RECT clip = {};
  GetClientRect(&clip);
  m_inPlaceObject->SetObjectRects(&rect, &clip);
}

void CAxHost::OnControlEvent(DISPID dispid, DISPPARAMS* params, VARIANT* result) {
  if (m_tearingDown) return;
  // Events without a handler end here, and their arguments and result stay untouched.
  const auto found = m_handlers.find(dispid);
  if (found == m_handlers.end()) return;
  try {
    // A copy: the handler may remove itself or destroy the host.
    const AxEventHandler handler = found->second;
    CAxEventArgs args(dispid, params, result);
    handler(args);
  } catch (...) {
    // An event handler's failure stays with the handler.
  }
}
