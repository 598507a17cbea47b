// The module's own browser engine: the system's browser control in the
// container site, its DWebBrowserEvents2 routed to the view, and the site's
// UI handler (no 3-D border, the view decides about context menus, no
// external object).
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>
#include <urlmon.h>

#include <new>
#include <vector>

#include "platform/ComBoundary.h"
#include "platform/ComPtr.h"
#include "platform/OleTypes.h"
#include "platform/ole/AxHost.h"
#include "platform/ole/BrowserEngine.h"

namespace {

// Hosts the system's web browser control in a child window and passes its navigation events to a
// sink. Create builds the UI handler, then the site that hands it out, then the control, and
// connects the events last; a failure after the handler exists runs Destroy, so nothing half-built
// stays behind. Events reach the site as numbered arguments, are unpacked into strings, numbers
// and bytes for the sink, and the sink's cancel answer is written back into them. The sink pointer
// is the shared switch: while it is null, neither events nor context-menu requests reach the view.
class VSystemBrowserEngine;

// IDocHostUIHandler on the browser's site. It points back at its engine
// until the engine ends; then every answer is the browser's own default.
class VDocHostUIHandler final : public IDocHostUIHandler {
 public:
  explicit VDocHostUIHandler(VSystemBrowserEngine* engine) noexcept : m_engine(engine) {}
  // The browser may keep references to this object after the engine is gone, so Destroy clears the
  // back pointer instead of relying on the last Release.
  void Detach() noexcept { m_engine = nullptr; }

  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_refs); }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because the object may already be deleted when it is
    // returned.
    const LONG refs = InterlockedDecrement(&m_refs);
    if (refs == 0) delete this;
    return static_cast<ULONG>(refs);
  }

  STDMETHODIMP ShowContextMenu(DWORD id, POINT* point, IUnknown*, IDispatch*) override;
  STDMETHODIMP GetHostInfo(DOCHOSTUIINFO* info) override {
    if (info == nullptr) return E_POINTER;
    // No border around the page: the page's view must fill the window
    // exactly, the overlay is laid over it by pixels.
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_DPI_AWARE;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  STDMETHODIMP ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                      IOleInPlaceUIWindow*) override {
    // S_FALSE says that no user interface was shown here, so the browser goes on with its own.
    return S_FALSE;
  }
  STDMETHODIMP HideUI() override { return S_OK; }
  STDMETHODIMP UpdateUI() override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_FALSE; }
  STDMETHODIMP GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    // The out pointer is cleared on refusal too, so a caller that skips the result code finds null
    // and not garbage. The methods below follow the same rule.
    if (key != nullptr) *key = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP GetDropTarget(IDropTarget*, IDropTarget** target) override {
    if (target != nullptr) *target = nullptr;
    return E_NOTIMPL;
  }
  // The page gets no object of the control: it talks through navigations.
  STDMETHODIMP GetExternal(IDispatch** external) override {
    if (external != nullptr) *external = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    if (out != nullptr) *out = nullptr;
    return S_FALSE;
  }
  STDMETHODIMP FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out != nullptr) *out = nullptr;
    return S_FALSE;
  }

 private:
  // Private, so the object can end through Release alone and has to come from new.
  ~VDocHostUIHandler() = default;
  // Starts at 1 for the engine, which gives that reference back at the end of Destroy.
  LONG m_refs = 1;
  VSystemBrowserEngine* m_engine;
};

// The container site with the UI handler added through its extension point.
class VBrowserHost : public CAxHost {
 public:
  explicit VBrowserHost(VDocHostUIHandler* handler) noexcept : m_handler(handler) {}

 protected:
  HRESULT QuerySiteInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IDocHostUIHandler) && m_handler != nullptr) {
      // This reference belongs to the caller; the site's own pointer is not counted.
      m_handler->AddRef();
      *ppv = static_cast<IDocHostUIHandler*>(m_handler);
      return S_OK;
    }
    return CAxHost::QuerySiteInterface(riid, ppv);
  }

 private:
  // Not counted: the engine releases its handler reference after deleting this host, so the
  // pointer stays valid for the host's whole life.
  VDocHostUIHandler* m_handler;
};

class VSystemBrowserEngine : public IBrowserEngine {
 public:
  VSystemBrowserEngine() = default;
  // Destroy tests and clears each pointer, so running it here after an explicit call does nothing
  // more.
  ~VSystemBrowserEngine() override { Destroy(); }

  HRESULT Create(HWND parent, const RECT& rect, IBrowserEngineEvents* sink) override;
  HWND GetWindow() const override { return m_host != nullptr ? m_host->GetSafeHwnd() : nullptr; }
  void Move(const RECT& rect) override {
    // A move before the window exists is dropped. The rectangle holds edges, so left 10 and right
    // 310 become a width of 300.
    if (m_host != nullptr && m_host->GetSafeHwnd() != nullptr)
      m_host->SetWindowPos(nullptr, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  HRESULT Navigate(const wchar_t* url) override {
    if (m_browser == nullptr) return E_UNEXPECTED;
    Base::Bstr address(url != nullptr ? url : L"");
    // One VT_EMPTY variant stands for all four optional arguments: flags, target frame, post data
    // and headers.
    VARIANT empty;
    VariantInit(&empty);
    return m_browser->Navigate(address, &empty, &empty, &empty, &empty);
  }
  HRESULT GetDocument(IDispatch** document) override {
    if (document == nullptr) return E_POINTER;
    *document = nullptr;
    if (m_browser == nullptr) return E_UNEXPECTED;
    const HRESULT hr = m_browser->get_Document(document);
    if (FAILED(hr)) *document = nullptr;
    // Three outcomes: S_OK with a document the caller must release, the browser's own error, or
    // S_FALSE when the call succeeded but there is no document yet.
    return *document != nullptr ? S_OK : (FAILED(hr) ? hr : S_FALSE);
  }
  HRESULT SetSilent(bool silent) override {
    if (m_browser == nullptr) return E_UNEXPECTED;
    return m_browser->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
  }
  HRESULT QueryControl(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (m_host == nullptr || m_host->GetControlUnknown() == nullptr) return E_UNEXPECTED;
    return m_host->GetControlUnknown()->QueryInterface(iid, object);
  }
  // The order matters. The sink and the handler's back pointer go first, so that events raised
  // while the control shuts down find nobody to call. The browser interface is released before the
  // control is destroyed, and the handler last, because the host still points at it until deleted.
  void Destroy() override {
    m_sink = nullptr;
    if (m_handler != nullptr) m_handler->Detach();
    m_browser = nullptr;
    if (m_host != nullptr) {
      m_host->DestroyControl();
      if (m_host->GetSafeHwnd() != nullptr) m_host->DestroyWindow();
      delete m_host;
      m_host = nullptr;
    }
    if (m_handler != nullptr) {
      m_handler->Release();
      m_handler = nullptr;
    }
  }

  IBrowserEngineEvents* Sink() const noexcept { return m_sink; }

 private:
  void OnBeforeNavigate(CAxEventArgs& e);
  void OnDocumentComplete(CAxEventArgs& e);
  void OnNavigateError(CAxEventArgs& e);

  VBrowserHost* m_host = nullptr;
  VDocHostUIHandler* m_handler = nullptr;
  // Filled by Create; null means there is no control, and the methods that need it then answer
  // E_UNEXPECTED.
  Base::ComPtr<IWebBrowser2> m_browser;
  // Not owned. Null until Create has fully succeeded and again from the first step of Destroy.
  IBrowserEngineEvents* m_sink = nullptr;
};

STDMETHODIMP VDocHostUIHandler::QueryInterface(REFIID iid, void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDocHostUIHandler)) return E_NOINTERFACE;
  *ppv = static_cast<IDocHostUIHandler*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP VDocHostUIHandler::ShowContextMenu(DWORD id, POINT* point, IUnknown*, IDispatch*) {
  IBrowserEngineEvents* sink = m_engine != nullptr ? m_engine->Sink() : nullptr;
  if (sink == nullptr) return S_FALSE;
  const POINT at = point != nullptr ? *point : POINT{0, 0};
  // Only an exact S_OK from the sink suppresses the browser's menu; any other answer, errors
  // included, lets it appear.
  return sink->OnBrowserContextMenu(id, at) == S_OK ? S_OK : S_FALSE;
}

HRESULT VSystemBrowserEngine::Create(HWND parent, const RECT& rect, IBrowserEngineEvents* sink) {
  CWnd* parentWnd = CWnd::FromHandle(parent);
  if (parentWnd == nullptr) return E_INVALIDARG;
  // Each event navigation of the map page would otherwise click.
  ::CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE);
  m_handler = new (std::nothrow) VDocHostUIHandler(this);
  if (m_handler == nullptr) return E_OUTOFMEMORY;
  m_host = new (std::nothrow) VBrowserHost(m_handler);
  if (m_host == nullptr) {
    Destroy();
    return E_OUTOFMEMORY;
  }
  // The lambdas hold a bare this. That works because the engine deletes the host in Destroy, which
  // its destructor also runs, so no handler outlives the engine.
  m_host->SetEventHandler(DISPID_BEFORENAVIGATE2, [this](CAxEventArgs& e) { OnBeforeNavigate(e); });
  m_host->SetEventHandler(DISPID_DOCUMENTCOMPLETE, [this](CAxEventArgs& e) { OnDocumentComplete(e); });
  m_host->SetEventHandler(DISPID_NAVIGATEERROR, [this](CAxEventArgs& e) { OnNavigateError(e); });
  if (!m_host->CreateControl(CLSID_WebBrowser, "", WS_CHILD | WS_VISIBLE, rect, parentWnd, 0)) {
    // The error must be read before Destroy deletes the host that stores it.
    const HRESULT hr = m_host->GetCreateError();
    Destroy();
    // Creation failed even if the stored code is a success value, so that case is turned into
    // E_FAIL.
    return FAILED(hr) ? hr : E_FAIL;
  }
  HRESULT hr = m_host->GetControlUnknown()->QueryInterface(IID_IWebBrowser2,
                                                          reinterpret_cast<void**>(&m_browser));
  if (SUCCEEDED(hr) && m_browser == nullptr) hr = E_NOINTERFACE;
  if (SUCCEEDED(hr)) hr = m_host->AdviseEvents(DIID_DWebBrowserEvents2);
  if (FAILED(hr)) {
    Destroy();
    return hr;
  }
  // Set last, so events fired during creation are swallowed and a failed Create leaves no sink
  // behind.
  m_sink = sink;
  return S_OK;
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel)
void VSystemBrowserEngine::OnBeforeNavigate(CAxEventArgs& e) {
  if (m_sink == nullptr) return;
  // Arguments are counted from 0 in the order of the signature above: URL is 1, Flags 2 and Cancel
  // 6.
  const CString url = e.String(1);
  const CString frame = e.String(3);
  const CString headers = e.String(5);
  CByteArray post;
  // Post data may arrive behind one or more by-reference variants, which the loop follows to the
  // value itself. Anything but a byte array, such as the empty variant of a plain GET, leaves post
  // empty.
  if (const VARIANT* data = e.At(4)) {
    const VARIANT* v = data;
    while (v != nullptr && v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    if (v != nullptr && v->vt == (VT_ARRAY | VT_UI1) && v->parray != nullptr) {
      void* bytes = nullptr;
      const LONG count = static_cast<LONG>(v->parray->rgsabound[0].cElements);
      if (SUCCEEDED(SafeArrayAccessData(v->parray, &bytes))) {
        // The bytes are copied because the array belongs to the event's caller; access must be
        // ended before going on.
        for (LONG i = 0; i < count; ++i) post.Add(static_cast<const BYTE*>(bytes)[i]);
        SafeArrayUnaccessData(v->parray);
      }
    }
  }
  // The incoming Cancel value is the starting answer, so a sink that leaves it alone changes
  // nothing.
  BOOL cancel = e.Bool(6) ? TRUE : FALSE;
  m_sink->OnBrowserBeforeNavigate(url, static_cast<DWORD>(e.Int32(2)), frame, post, headers, &cancel);
  e.SetBool(6, cancel != FALSE);
}

// DocumentComplete(pDisp, URL)
void VSystemBrowserEngine::OnDocumentComplete(CAxEventArgs& e) {
  if (m_sink != nullptr) m_sink->OnBrowserDocumentComplete(e.String(1));
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel)
void VSystemBrowserEngine::OnNavigateError(CAxEventArgs& e) {
  if (m_sink == nullptr) return;
  BOOL cancel = e.Bool(4) ? TRUE : FALSE;
  // The status code goes to the sink as an unsigned value, so a negative HRESULT keeps its bits.
  m_sink->OnBrowserNavigateError(e.String(1), e.String(2), static_cast<DWORD>(e.Int32(3)), &cancel);
  e.SetBool(4, cancel != FALSE);
}

}  // namespace

std::unique_ptr<IBrowserEngine> CreateSystemBrowserEngine() {
  // When memory runs out the result is a null pointer, not an exception, so callers have to test
  // it.
  return std::unique_ptr<IBrowserEngine>(new (std::nothrow) VSystemBrowserEngine());
}
