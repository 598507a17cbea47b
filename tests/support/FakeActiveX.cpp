// The fake outside control and its in-process class.
#include "support/FakeActiveX.h"

#include <cwchar>
#include <string>

namespace Fake {

namespace {

// Plays an outside ActiveX control for a container under test and serves it through an in-process
// class factory. A container creates it through FakeActiveXClass, gives it a site, activates it by
// DoVerb and advises a sink; many of these calls are recorded as text for the test to compare.
// Public fields steer it: injected results, the class information offered, an event fired in the
// middle of teardown. Fire sends events to the sinks that Advise stored. Site, frame, sinks and
// type information are counted references, released on deactivation or at the latest in the
// destructor.
const wchar_t kWindowClass[] = L"NavrelFakeActiveX";

// The colour travels in the window's user data, so painting needs no pointer to the control and
// can't touch one that is gone.
LRESULT CALLBACK FakeWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    const COLORREF color = static_cast<COLORREF>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &ps.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(hWnd, &ps);
    return 0;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

// The static initializer registers the class once per process. A class that already exists counts
// as success. On failure the null name makes CreateWindowExW fail, and ActivateInPlace reports
// E_FAIL.
const wchar_t* RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FakeWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered ? kWindowClass : nullptr;
}

// Gives the edges in the order left, top, right, bottom, not a size: a 100 by 50 area at 10, 20
// reads "10 20 110 70".
std::string Rect(long l, long t, long r, long b) {
  return std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " + std::to_string(b);
}

// A dispinterface on IDispatch, without members: the site routes by id only.
HRESULT MakeDispInterface(ICreateTypeLib2* lib, const wchar_t* name, REFIID iid, ITypeInfo* dispatchInfo,
                          ITypeInfo** made) {
  // On success the caller owns the reference in made; on failure made is left as it was. The
  // creating interface is released either way.
  ICreateTypeInfo* info = nullptr;
  HRESULT hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(name), TKIND_DISPATCH, &info);
  if (FAILED(hr)) return hr;
  info->SetGuid(iid);
  HREFTYPE ref = 0;
  // A type from another library can't be named directly: it is first imported as a reference, and
  // that handle is then added as the base.
  hr = info->AddRefTypeInfo(dispatchInfo, &ref);
  if (SUCCEEDED(hr)) hr = info->AddImplType(0, ref);
  if (SUCCEEDED(hr)) hr = info->LayOut();
  if (SUCCEEDED(hr)) hr = info->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(made));
  info->Release();
  return hr;
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text < 128 ? *text : '?');
  return out;
}

// Sets only the type; the caller must fill the union field that matches vt.
VARIANT Make(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}

}  // namespace

VARIANT I2(short value) {
  VARIANT v = Make(VT_I2);
  v.iVal = value;
  return v;
}
VARIANT I4(long value) {
  VARIANT v = Make(VT_I4);
  v.lVal = value;
  return v;
}
VARIANT R8(double value) {
  VARIANT v = Make(VT_R8);
  v.dblVal = value;
  return v;
}
VARIANT Bool(bool value) {
  VARIANT v = Make(VT_BOOL);
  // VARIANT_TRUE is -1, not 1, so a C++ bool can't be stored as it is.
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}
// Allocates the string, and the VARIANT owns it. Fire frees such arguments after the event; used
// elsewhere, it needs a VariantClear.
VARIANT Str(const wchar_t* text) {
  VARIANT v = Make(VT_BSTR);
  v.bstrVal = SysAllocString(text);
  return v;
}
// Borrows the object without AddRef. Clearing this VARIANT would release a reference it doesn't
// own, which is why Fire clears strings only.
VARIANT Disp(IDispatch* object) {
  VARIANT v = Make(VT_DISPATCH);
  v.pdispVal = object;
  return v;
}
// The by-reference makers point at the test's own variable, so a sink can write an answer back.
// The variable must live until the call is over.
VARIANT BoolRef(VARIANT_BOOL* p) {
  VARIANT v = Make(VT_BYREF | VT_BOOL);
  v.pboolVal = p;
  return v;
}
VARIANT I2Ref(short* p) {
  VARIANT v = Make(VT_BYREF | VT_I2);
  v.piVal = p;
  return v;
}
VARIANT I4Ref(long* p) {
  VARIANT v = Make(VT_BYREF | VT_I4);
  v.plVal = p;
  return v;
}

// Positional arguments are stored last to first, behind any named ones. With cArgs 3 and
// cNamedArgs 1, index 0 gives rgvarg[2], index 1 gives rgvarg[1] and index 2 gives null. The count
// check comes before the subtraction because unsigned values would wrap.
VARIANT* ArgAt(DISPPARAMS* params, UINT i) {
  if (!params || params->cArgs < params->cNamedArgs || i >= params->cArgs - params->cNamedArgs) {
    return nullptr;
  }
  return &params->rgvarg[params->cArgs - 1 - i];
}

// ---------------------------------------------------------------------------
FakeActiveX::FakeActiveX(REFCLSID clsid, REFIID dispatchIid, REFIID eventsIid)
    : m_clsid(clsid), m_dispatchIid(dispatchIid), m_eventsIid(eventsIid), m_point(this) {}

// Releases whatever a container left behind. Deactivate nulls the window, in-place site and frame
// it lets go of, so nothing is given back twice. Unlike Deactivate, this doesn't notify the site.
FakeActiveX::~FakeActiveX() {
  if (window) DestroyWindow(window);
  for (const Sink& sink : m_sinks) sink.dispatch->Release();
  if (m_inPlaceSite) m_inPlaceSite->Release();
  if (m_frame) m_frame->Release();
  if (m_site) m_site->Release();
  if (m_coclassInfo) m_coclassInfo->Release();
  if (m_typeLib) m_typeLib->Release();
}

// rfind from position 0 can match at the start alone. A prefix may catch more than one kind of
// call: "SetClientSite" also finds "SetClientSite null".
std::vector<std::string> FakeActiveX::CallsStartingWith(const char* prefix) const {
  std::vector<std::string> out;
  for (const std::string& call : calls) {
    if (call.rfind(prefix, 0) == 0) out.push_back(call);
  }
  return out;
}

// Takes the arguments in their declared order and returns how many sinks were called, whatever
// their Invoke returned.
int FakeActiveX::Fire(DISPID dispid, std::vector<VARIANT> args) {
  // DISPPARAMS wants the last argument first: {a, b} is sent as rgvarg[0] = b, rgvarg[1] = a.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr,
                       static_cast<UINT>(reversed.size()), 0};
  // A sink may unadvise while it is called: call a snapshot.
  std::vector<IDispatch*> sinks;
  // Each sink in the snapshot gets its own reference, so one that is unadvised by an earlier
  // sink's handler is still valid when its turn comes.
  for (const Sink& sink : m_sinks) {
    sink.dispatch->AddRef();
    sinks.push_back(sink.dispatch);
  }
  // A handler may drop the container's last reference to this control; the extra one keeps it
  // alive until the loop and cleanup are done.
  AddRef();
  for (IDispatch* sink : sinks) {
    sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
  // The reversed copies share these string pointers, so the strings are freed through args alone,
  // once and after the last sink has read them.
  for (VARIANT& arg : args) {
    if (arg.vt == VT_BSTR) VariantClear(&arg);
  }
  Release();
  return static_cast<int>(sinks.size());
}

// Off while fireDuringTeardown is DISPID_UNKNOWN. Its callers run it before they release or
// destroy anything, so the event reaches a container that is itself in the middle of letting go.
void FakeActiveX::FireTeardownEvent() {
  if (fireDuringTeardown != DISPID_UNKNOWN) Fire(fireDuringTeardown);
}

// --- IUnknown ---------------------------------------------------------------
STDMETHODIMP FakeActiveX::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Each cast picks the base whose method table the caller expects, and IUnknown shares one branch
  // so that its pointer stays the same for identity comparisons. classInfo narrows the answers:
  // kNone hides both class information interfaces, kClassInfo2 offers both, and any other value
  // offers IProvideClassInfo alone.
  if (riid == IID_IUnknown || riid == IID_IOleObject) {
    *ppv = static_cast<IOleObject*>(this);
  } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
    *ppv = static_cast<IOleInPlaceObject*>(this);
  } else if (riid == IID_IOleInPlaceActiveObject) {
    *ppv = static_cast<IOleInPlaceActiveObject*>(this);
  } else if (riid == IID_IViewObject || riid == IID_IViewObject2) {
    *ppv = static_cast<IViewObject2*>(this);
  } else if (riid == IID_IPersist || riid == IID_IPersistStreamInit) {
    *ppv = static_cast<IPersistStreamInit*>(this);
  } else if (riid == IID_IProvideClassInfo && classInfo != ClassInfoKind::kNone) {
    *ppv = static_cast<IProvideClassInfo2*>(this);
  } else if (riid == IID_IProvideClassInfo2 && classInfo == ClassInfoKind::kClassInfo2) {
    *ppv = static_cast<IProvideClassInfo2*>(this);
  } else if (riid == IID_IConnectionPointContainer) {
    *ppv = static_cast<IConnectionPointContainer*>(this);
  } else if (riid == IID_IDispatch || riid == m_dispatchIid) {
    *ppv = static_cast<IDispatch*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) FakeActiveX::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) FakeActiveX::Release() {
  // The count is kept in a local because m_refs is gone after the delete.
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

// --- IOleObject -------------------------------------------------------------
STDMETHODIMP FakeActiveX::SetClientSite(IOleClientSite* pClientSite) {
  Record(pClientSite ? "SetClientSite" : "SetClientSite null");
  // The event goes out while the old site is still held.
  if (!pClientSite) FireTeardownEvent();
  // The new site is referenced before the old one is released, so setting the same site again
  // can't drop its last reference in between.
  if (pClientSite) pClientSite->AddRef();
  if (m_site) m_site->Release();
  m_site = pClientSite;
  return S_OK;
}

STDMETHODIMP FakeActiveX::GetClientSite(IOleClientSite** ppClientSite) {
  if (!ppClientSite) return E_POINTER;
  *ppClientSite = m_site;
  // The caller gets a reference of its own. Without a site the call still succeeds and hands back
  // null.
  if (m_site) m_site->AddRef();
  return S_OK;
}

STDMETHODIMP FakeActiveX::Close(DWORD) {
  // Closing ends the in-place state but keeps the client site, which goes with SetClientSite null
  // or the destructor.
  Record("Close");
  FireTeardownEvent();
  Deactivate();
  return S_OK;
}

STDMETHODIMP FakeActiveX::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND,
                                 LPCRECT) {
  Record("DoVerb " + std::to_string(iVerb));
  switch (iVerb) {
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_SHOW:
    case OLEIVERB_UIACTIVATE: {
      // The test's injected failure comes before any call on the site, so the container sees a
      // refusal with nothing to undo.
      if (FAILED(inPlaceResult)) return inPlaceResult;
      // The site passed with the verb wins over the one set earlier.
      const HRESULT hr = ActivateInPlace(pActiveSite ? pActiveSite : m_site);
      // Plain activation ends here. So does a repeated UI activation, which returns success
      // without a second OnUIActivate.
      if (FAILED(hr) || iVerb != OLEIVERB_UIACTIVATE || m_uiActive) return hr;
      Record("UIActivate");
      // Set before the site is called, so a call back into UIDeactivate already finds the control
      // UI active.
      m_uiActive = true;
      m_inPlaceSite->OnUIActivate();
      if (m_frame) m_frame->SetActiveObject(this, L"FakeActiveX");
      SetFocus(window);
      return S_OK;
    }
    case OLEIVERB_HIDE:
      if (window) ShowWindow(window, SW_HIDE);
      return S_OK;
    default:
      return E_NOTIMPL;
  }
}

// An existing window means the control is active, and the call does nothing. On success
// m_inPlaceSite and m_frame take over the references obtained here; on failure they are released
// and both members stay unchanged.
HRESULT FakeActiveX::ActivateInPlace(IOleClientSite* site) {
  if (window) return S_OK;
  if (!site) return E_UNEXPECTED;
  IOleInPlaceSite* inPlaceSite = nullptr;
  if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite)))) {
    return E_NOINTERFACE;
  }
  // A site refuses with S_FALSE, which is a success code, so FAILED would miss it.
  if (inPlaceSite->CanInPlaceActivate() != S_OK) {
    inPlaceSite->Release();
    return E_FAIL;
  }
  // From here on the site believes the control is active, so each later failure must be paired
  // with OnInPlaceDeactivate.
  inPlaceSite->OnInPlaceActivate();
  HWND parent = nullptr;
  inPlaceSite->GetWindow(&parent);
  IOleInPlaceFrame* frame = nullptr;
  IOleInPlaceUIWindow* doc = nullptr;
  RECT pos = {};
  RECT clip = {};
  OLEINPLACEFRAMEINFO info = {};
  info.cb = sizeof(info);
  if (FAILED(inPlaceSite->GetWindowContext(&frame, &doc, &pos, &clip, &info))) {
    inPlaceSite->OnInPlaceDeactivate();
    inPlaceSite->Release();
    return E_FAIL;
  }
  if (doc) doc->Release();
  Record("GetWindowContext " + Rect(pos.left, pos.top, pos.right, pos.bottom));
  // The position is in the parent's client coordinates and gives edges, so the size is a
  // difference: 10 20 110 70 makes a window of 100 by 50. The clip rectangle isn't applied.
  window = CreateWindowExW(0, RegisterWindowClass(), L"FakeActiveX", WS_CHILD | WS_VISIBLE, pos.left,
                           pos.top, pos.right - pos.left, pos.bottom - pos.top, parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (!window) {
    if (frame) frame->Release();
    inPlaceSite->OnInPlaceDeactivate();
    inPlaceSite->Release();
    return E_FAIL;
  }
  // The window keeps its own copy of the colour: a later change of drawColor shows in Draw, not in
  // an active window.
  SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(drawColor));
  m_inPlaceSite = inPlaceSite;
  m_frame = frame;
  return S_OK;
}

// Reverses activation: UI state first, then the window, then the notice to the site. Without an
// in-place site it does nothing, so Close after InPlaceDeactivate is harmless.
void FakeActiveX::Deactivate() {
  if (!m_inPlaceSite) return;
  if (m_uiActive) {
    m_uiActive = false;
    if (m_frame) m_frame->SetActiveObject(nullptr, nullptr);
    m_inPlaceSite->OnUIDeactivate(FALSE);
  }
  if (window) DestroyWindow(window);
  window = nullptr;
  // The members are cleared before the site is told. If it calls back into Deactivate, that call
  // returns at once, while the local pointer keeps the site alive for the notice.
  IOleInPlaceSite* site = m_inPlaceSite;
  m_inPlaceSite = nullptr;
  if (m_frame) m_frame->Release();
  m_frame = nullptr;
  site->OnInPlaceDeactivate();
  site->Release();
}

STDMETHODIMP FakeActiveX::GetUserClassID(CLSID* pClsid) {
  if (!pClsid) return E_POINTER;
  *pClsid = m_clsid;
  return S_OK;
}

STDMETHODIMP FakeActiveX::SetExtent(DWORD, SIZEL* psizel) {
  if (!psizel) return E_POINTER;
  Record("SetExtent");
  // Stored for both GetExtent methods to return; the window's size changes through SetObjectRects
  // instead.
  m_extent = *psizel;
  return S_OK;
}

STDMETHODIMP FakeActiveX::GetExtent(DWORD, SIZEL* psizel) {
  if (!psizel) return E_POINTER;
  *psizel = m_extent;
  return S_OK;
}

STDMETHODIMP FakeActiveX::GetMiscStatus(DWORD, DWORD* pdwStatus) {
  // The flags ask the container to set the client site before initializing the control and to
  // activate it whenever it is visible.
  if (!pdwStatus) return E_POINTER;
  *pdwStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT | OLEMISC_ACTIVATEWHENVISIBLE |
               OLEMISC_SETCLIENTSITEFIRST;
  return S_OK;
}

// --- In place ---------------------------------------------------------------
STDMETHODIMP FakeActiveX::GetWindow(HWND* phwnd) {
  if (!phwnd) return E_POINTER;
  *phwnd = window;
  return window ? S_OK : E_FAIL;
}

STDMETHODIMP FakeActiveX::InPlaceDeactivate() {
  Record("InPlaceDeactivate");
  FireTeardownEvent();
  Deactivate();
  return S_OK;
}

STDMETHODIMP FakeActiveX::UIDeactivate() {
  Record("UIDeactivate");
  // The call is recorded even when there is nothing to undo. The window and in-place site stay, so
  // the control remains in-place active.
  if (!m_uiActive || !m_inPlaceSite) return S_OK;
  m_uiActive = false;
  if (m_frame) m_frame->SetActiveObject(nullptr, nullptr);
  m_inPlaceSite->OnUIDeactivate(FALSE);
  return S_OK;
}

STDMETHODIMP FakeActiveX::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
  if (!lprcPosRect) return E_POINTER;
  Record("SetObjectRects " + Rect(lprcPosRect->left, lprcPosRect->top, lprcPosRect->right, lprcPosRect->bottom));
  // Before activation the rectangle is only recorded; the window later takes its place from
  // GetWindowContext.
  if (window) {
    MoveWindow(window, lprcPosRect->left, lprcPosRect->top, lprcPosRect->right - lprcPosRect->left,
               lprcPosRect->bottom - lprcPosRect->top, TRUE);
  }
  return S_OK;
}

STDMETHODIMP FakeActiveX::TranslateAccelerator(LPMSG lpmsg) {
  if (!lpmsg) return E_INVALIDARG;
  Record("TranslateAccelerator " + std::to_string(lpmsg->wParam));
  // S_OK tells the container that the key was used up, S_FALSE that it may handle the key itself.
  // Only a WM_KEYDOWN of acceleratorKey is taken; other messages are still recorded.
  return lpmsg->message == WM_KEYDOWN && lpmsg->wParam == acceleratorKey ? S_OK : S_FALSE;
}

// --- IViewObject2 -----------------------------------------------------------
STDMETHODIMP FakeActiveX::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                               LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                               ULONG_PTR) {
  if (dwDrawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!hdcDraw || !lprcBounds) return E_INVALIDARG;
  Record("Draw " + Rect(lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom));
  // FillRect needs a RECT and the bounds come as a RECTL, so the edges are copied.
  const RECT area = {lprcBounds->left, lprcBounds->top, lprcBounds->right, lprcBounds->bottom};
  HBRUSH brush = CreateSolidBrush(drawColor);
  FillRect(hdcDraw, &area, brush);
  DeleteObject(brush);
  return S_OK;
}

STDMETHODIMP FakeActiveX::GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) {
  if (!lpsizel) return E_POINTER;
  *lpsizel = m_extent;
  return S_OK;
}

// --- Persistence, class information -----------------------------------------
STDMETHODIMP FakeActiveX::GetClassID(CLSID* pClassID) { return GetUserClassID(pClassID); }

STDMETHODIMP FakeActiveX::InitNew() {
  // Recorded before the result is returned, so a test that injects a failure can still see the
  // attempt.
  Record("InitNew");
  return initNewResult;
}

// Builds a small type library on first use, with a coclass and its two dispinterfaces, and keeps
// the coclass for later calls. After a failed step the remaining ones are skipped by the hr
// checks, while the releases at the end still run.
HRESULT FakeActiveX::LoadClassTypeInfo() {
  if (m_coclassInfo) return S_OK;
  ITypeLib* stdole = nullptr;
  HRESULT hr = LoadTypeLib(L"stdole2.tlb", &stdole);
  if (FAILED(hr)) return hr;
  ITypeInfo* dispatchInfo = nullptr;
  hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatchInfo);
  // The type information keeps its library loaded, so the direct reference can go at once.
  stdole->Release();
  if (FAILED(hr)) return hr;
  // Built in memory only: the file name is never written.
  ICreateTypeLib2* lib = nullptr;
  hr = CreateTypeLib2(SYS_WIN64, L"FakeActiveX.tlb", &lib);
  if (FAILED(hr)) {
    dispatchInfo->Release();
    return hr;
  }
  lib->SetGuid(m_clsid);
  lib->SetVersion(1, 0);
  lib->SetName(const_cast<LPOLESTR>(L"FakeActiveXLib"));
  ITypeInfo* primary = nullptr;
  ITypeInfo* events = nullptr;
  hr = MakeDispInterface(lib, L"_DFakeActiveX", m_dispatchIid, dispatchInfo, &primary);
  if (SUCCEEDED(hr)) hr = MakeDispInterface(lib, L"_DFakeActiveXEvents", m_eventsIid, dispatchInfo, &events);
  ICreateTypeInfo* coclass = nullptr;
  if (SUCCEEDED(hr)) hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"FakeActiveX"), TKIND_COCLASS, &coclass);
  if (SUCCEEDED(hr)) {
    coclass->SetGuid(m_clsid);
    coclass->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
    HREFTYPE primaryRef = 0;
    HREFTYPE eventsRef = 0;
    // The default interface comes first, so a site that ignores the source
    // flag picks the wrong one.
    hr = coclass->AddRefTypeInfo(primary, &primaryRef);
    if (SUCCEEDED(hr)) hr = coclass->AddRefTypeInfo(events, &eventsRef);
    if (SUCCEEDED(hr)) hr = coclass->AddImplType(0, primaryRef);
    if (SUCCEEDED(hr)) hr = coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
    if (SUCCEEDED(hr)) hr = coclass->AddImplType(1, eventsRef);
    if (SUCCEEDED(hr)) hr = coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    // The coclass is laid out only after both interfaces and their flags are in place.
    if (SUCCEEDED(hr)) hr = coclass->LayOut();
    if (SUCCEEDED(hr)) hr = coclass->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(&m_coclassInfo));
    coclass->Release();
  }
  if (SUCCEEDED(hr)) hr = lib->QueryInterface(IID_ITypeLib, reinterpret_cast<void**>(&m_typeLib));
  // Either may still be null if an earlier step failed.
  if (primary) primary->Release();
  if (events) events->Release();
  dispatchInfo->Release();
  lib->Release();
  return hr;
}

STDMETHODIMP FakeActiveX::GetClassInfo(ITypeInfo** ppTI) {
  if (!ppTI) return E_POINTER;
  *ppTI = nullptr;
  const HRESULT hr = LoadClassTypeInfo();
  if (FAILED(hr)) return hr;
  *ppTI = m_coclassInfo;
  // One reference stays with the control, the other goes to the caller.
  m_coclassInfo->AddRef();
  return S_OK;
}

STDMETHODIMP FakeActiveX::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
  if (!pGUID) return E_POINTER;
  // Answers for the default event interface only, which lets a site learn its IID without reading
  // type information.
  if (dwGuidKind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
  *pGUID = m_eventsIid;
  return S_OK;
}

// --- Connection point -------------------------------------------------------
STDMETHODIMP FakeActiveX::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
  if (!ppCP) return E_POINTER;
  *ppCP = nullptr;
  // The event interface is the one source offered; asking for any other IID, even IDispatch, finds
  // no connection point.
  if (riid != m_eventsIid) return CONNECT_E_NOCONNECTION;
  *ppCP = &m_point;
  m_point.AddRef();
  return S_OK;
}

STDMETHODIMP FakeActiveX::XConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The point has an identity of its own and doesn't answer for the control's interfaces; those
  // are reached through GetConnectionPointContainer.
  if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
  *ppv = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeActiveX::XConnectionPoint::GetConnectionInterface(IID* pIID) {
  if (!pIID) return E_POINTER;
  *pIID = m_owner->m_eventsIid;
  return S_OK;
}

STDMETHODIMP FakeActiveX::XConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
  if (!ppCPC) return E_POINTER;
  *ppCPC = m_owner;
  m_owner->AddRef();
  return S_OK;
}

STDMETHODIMP FakeActiveX::XConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
  if (!pUnkSink || !pdwCookie) return E_POINTER;
  *pdwCookie = 0;
  m_owner->Record("Advise");
  // As real controls do: the sink must speak the event interface itself.
  IDispatch* sink = nullptr;
  // The reference from this query is the one m_sinks keeps, until Unadvise or the destructor
  // releases it.
  if (FAILED(pUnkSink->QueryInterface(m_owner->m_eventsIid, reinterpret_cast<void**>(&sink)))) {
    return CONNECT_E_CANNOTCONNECT;
  }
  *pdwCookie = m_owner->m_nextCookie++;
  m_owner->m_sinks.push_back({*pdwCookie, sink});
  return S_OK;
}

STDMETHODIMP FakeActiveX::XConnectionPoint::Unadvise(DWORD dwCookie) {
  m_owner->Record("Unadvise");
  // The sink is still in the list here, so it receives this event during its own Unadvise.
  m_owner->FireTeardownEvent();
  // With keepSinks the control claims success but goes on sending events to the sink, so a test
  // can check how a container copes with late ones.
  if (m_owner->keepSinks) return S_OK;
  auto& sinks = m_owner->m_sinks;
  for (auto it = sinks.begin(); it != sinks.end(); ++it) {
    if (it->cookie == dwCookie) {
      IDispatch* sink = it->dispatch;
      // Erased before the release: Release may run outside code that changes m_sinks, and the
      // iterator would no longer be valid.
      sinks.erase(it);
      sink->Release();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

// --- IDispatch --------------------------------------------------------------
STDMETHODIMP FakeActiveX::GetTypeInfoCount(UINT* pctinfo) {
  // Reports no type information through IDispatch; callers go by GetIDsOfNames or known ids.
  if (!pctinfo) return E_POINTER;
  *pctinfo = 0;
  return S_OK;
}

STDMETHODIMP FakeActiveX::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP FakeActiveX::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
  if (!rgszNames || !rgDispId) return E_POINTER;
  HRESULT hr = S_OK;
  // Names match without regard to case, and an unknown one doesn't stop the loop. If names holds
  // only Value with id 5, asking for "value" and "Foo" gives 5 and DISPID_UNKNOWN, with
  // DISP_E_UNKNOWNNAME as the result.
  for (UINT i = 0; i < cNames; ++i) {
    Record("GetIDsOfNames " + Narrow(rgszNames[i]));
    rgDispId[i] = DISPID_UNKNOWN;
    for (const auto& [name, id] : names) {
      if (rgszNames[i] && _wcsicmp(name.c_str(), rgszNames[i]) == 0) rgDispId[i] = id;
    }
    if (rgDispId[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP FakeActiveX::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
  // Recorded ahead of the argument check, so even a call without parameters leaves a trace.
  Record("Invoke " + std::to_string(dispIdMember));
  if (!pDispParams) return E_POINTER;
  return OnInvoke(dispIdMember, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
}

HRESULT FakeActiveX::OnInvoke(DISPID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

// ---------------------------------------------------------------------------
FakeActiveXClass::FakeActiveXClass(REFCLSID clsid, Maker maker, const wchar_t* progId)
    : m_maker(std::move(maker)) {
  // The outcome is kept in registered, since a constructor can't return it; the test should check
  // it before creating anything. Without a progId the registry stays untouched.
  registered = CoRegisterClassObject(clsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &m_cookie);
  if (FAILED(registered) || !progId) return;
  // Remembered before the first registry write, so the destructor also removes a key that was only
  // partly set up.
  m_progId = progId;
  wchar_t text[64];
  StringFromGUID2(clsid, text, 64);
  HKEY key = nullptr;
  const std::wstring path = m_progId + L"\\CLSID";
  LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                   nullptr);
  if (status == ERROR_SUCCESS) {
    // The size of a REG_SZ value is in bytes and includes the terminator: a GUID text of 38
    // characters takes (38 + 1) * 2 = 78.
    status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  if (status != ERROR_SUCCESS) registered = HRESULT_FROM_WIN32(status);
}

FakeActiveXClass::~FakeActiveXClass() {
  // Revoked first, so COM can't ask for a new instance while the rest is taken down.
  if (m_cookie) CoRevokeClassObject(m_cookie);
  if (!m_progId.empty()) {
    // The subkey goes first because RegDeleteKeyW doesn't delete a key that still has subkeys.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, (m_progId + L"\\CLSID").c_str());
    RegDeleteKeyW(HKEY_CLASSES_ROOT, m_progId.c_str());
  }
  ReleaseLast();
}

// Gives up the factory's reference and returns the count that is left. Zero means nobody else
// holds the control, or that there was none to release.
ULONG FakeActiveXClass::ReleaseLast() {
  FakeActiveX* last = m_last;
  m_last = nullptr;
  return last ? last->Release() : 0;
}

STDMETHODIMP FakeActiveXClass::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
  *ppv = static_cast<IClassFactory*>(this);
  return S_OK;
}

STDMETHODIMP FakeActiveXClass::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  // The fake can't be part of an outer object, so aggregation is refused before anything is made.
  if (pUnkOuter) return CLASS_E_NOAGGREGATION;
  FakeActiveX* made = m_maker ? m_maker() : nullptr;
  if (!made) return E_OUTOFMEMORY;
  ++this->made;
  // Only the newest control is held: the previous one now lives as long as its container keeps it.
  ReleaseLast();
  m_last = made;  // the creation reference stays ours
  // The query adds the caller's reference to the one in m_last. If it fails, the control still
  // belongs to m_last and is released from there.
  return made->QueryInterface(riid, ppvObject);
}

}  // namespace Fake
