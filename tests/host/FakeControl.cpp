// The fake in-place control of the host tests and its class factory.
#include "FakeControl.h"

#include <cstdio>
#include <map>

namespace HostTest {
namespace {

// Provides an in-process COM control that lets tests watch how a host treats it. The registration
// publishes a class factory, and each control the factory makes takes its behaviour from the
// options and reports calls, rectangles and keys into a state object shared with the test. The
// host sets a site, activates the control through a verb, which creates a child window, and later
// closes and releases it. The shared state outlives the control, so a test can still read it after
// destruction. A static map leads from a state back to its living control.
const char kWindowClass[] = "NavrelHostTestFakeControl";

class FakeControl;

// One connection point of the fake control.
class FakePoint : public IConnectionPoint {
 public:
  // The owner is held without a reference. The control owns its points and deletes them itself,
  // and a counted pointer back would keep both alive forever.
  FakePoint(IConnectionPointContainer* owner, const IID& iid) : m_owner(owner), m_iid(iid) {}
  // Releases the sinks whose host never called Unadvise.
  virtual ~FakePoint() {
    for (auto& [cookie, sink] : m_sinks) sink->Release();
  }
  const IID& iid() const { return m_iid; }
  // Cookies rise and the map is sorted by them, so this is the oldest sink still connected. The
  // pointer is borrowed: the caller gets no reference.
  IUnknown* First() const { return m_sinks.empty() ? nullptr : m_sinks.begin()->second; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IConnectionPoint) return E_NOINTERFACE;
    *ppv = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  // A point has no count of its own. Holding a point holds the whole control, and releasing the
  // last reference through a point destroys the control along with it.
  STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
  STDMETHODIMP GetConnectionInterface(IID* piid) override {
    if (!piid) return E_POINTER;
    *piid = m_iid;
    return S_OK;
  }
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** pp) override {
    if (!pp) return E_POINTER;
    *pp = m_owner;
    m_owner->AddRef();
    return S_OK;
  }
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
    if (!cookie) return E_POINTER;
    *cookie = 0;
    if (!sink) return E_POINTER;
    IUnknown* typed = nullptr;
    // The sink is kept as the interface this point was made for, and the reference gained here is
    // the one Unadvise or the destructor gives back. A sink without that interface is turned away,
    // with the cookie still 0.
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&typed))) || !typed) {
      return CONNECT_E_CANNOTCONNECT;
    }
    *cookie = m_next++;
    // Cookies start at 1 and count up without reuse, so 0 can stand for no connection and an old
    // cookie cannot hit a newer sink.
    m_sinks[*cookie] = typed;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    auto it = m_sinks.find(cookie);
    if (it == m_sinks.end()) return CONNECT_E_NOCONNECTION;
    it->second->Release();
    m_sinks.erase(it);
    return S_OK;
  }
  STDMETHODIMP EnumConnections(IEnumConnections** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  size_t Count() const { return m_sinks.size(); }

 private:
  IConnectionPointContainer* m_owner;
  IID m_iid;
  std::map<DWORD, IUnknown*> m_sinks;
  DWORD m_next = 1;
};

// One reference count serves all interfaces and the connection points. The site, in-place site,
// frame and advise sink are raw pointers that each hold a reference, and every place that clears
// one has to release it first.
class FakeControl : public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IPersistStreamInit,
                    public IOleControl,
                    public IConnectionPointContainer {
 public:
  FakeControl(std::shared_ptr<FakeControlState> state, const FakeControlOptions& options)
      : m_state(std::move(state)), m_options(options) {
    // Setting both flags lets one state serve several controls in turn: a new control clears the
    // mark its predecessor left.
    m_state->alive = true;
    m_state->destroyed = false;
    // FindConnectionPoint can offer only the interfaces listed in the options, so leaving one out
    // imitates a control without those events.
    for (const IID& iid : options.connectionPoints) {
      m_points.push_back(new FakePoint(static_cast<IConnectionPointContainer*>(this), iid));
    }
  }

  void Log(const char* name, std::string args = {}) { m_state->log.Add(name, std::move(args)); }

  // --- IUnknown --------------------------------------------------------------
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // IUnknown is inherited through several bases, so it has to be given out through the same one
    // each time, because COM compares IUnknown pointers to decide whether two interfaces belong to
    // one object.
    if (riid == IID_IUnknown || riid == IID_IOleObject) {
      *ppv = static_cast<IOleObject*>(this);
    } else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
      *ppv = static_cast<IOleInPlaceObject*>(this);
    } else if (riid == IID_IOleInPlaceActiveObject) {
      *ppv = static_cast<IOleInPlaceActiveObject*>(this);
    } else if (riid == IID_IPersist || riid == IID_IPersistStreamInit) {
      *ppv = static_cast<IPersistStreamInit*>(this);
    } else if (riid == IID_IOleControl) {
      *ppv = static_cast<IOleControl*>(this);
    } else if (riid == IID_IConnectionPointContainer) {
      *ppv = static_cast<IConnectionPointContainer*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) {
      // Keeps the object alive while its parts go.
      m_refs = 1;
      // Destroy calls out to the site and the frame, which may take and drop references to this
      // control. Starting such a pair from 0 would reach 0 again and destroy the control a second
      // time.
      Destroy();
      delete this;
    }
    // Returns the local copy because the member is gone after the delete.
    return refs;
  }

  // --- IOleObject --------------------------------------------------------------
  STDMETHODIMP SetClientSite(IOleClientSite* site) override {
    Log("IOleObject::SetClientSite", site ? "site" : "null");
    // The new site is referenced before the old one is released, so setting the same site again
    // cannot free it in between.
    if (site) site->AddRef();
    if (m_site) m_site->Release();
    m_site = site;
    if (site) {
      // As real controls do: read USERMODE from the site's ambient dispatch.
      IDispatch* ambient = nullptr;
      // The query is made only when a site is set. A site without IDispatch, a failed call or a
      // value that is not a boolean leaves sawUserMode alone, so a test can tell "not answered"
      // from "answered false".
      if (SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
        VARIANT v;
        VariantInit(&v);
        DISPPARAMS none{};
        if (SUCCEEDED(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                      &none, &v, nullptr, nullptr)) &&
            v.vt == VT_BOOL) {
          m_state->sawUserMode = true;
          m_state->userMode = v.boolVal != VARIANT_FALSE;
        }
        VariantClear(&v);
        ambient->Release();
      }
    }
    return S_OK;
  }
  STDMETHODIMP GetClientSite(IOleClientSite** pp) override {
    if (!pp) return E_POINTER;
    *pp = m_site;
    if (m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override {
    Log("IOleObject::SetHostNames");
    return S_OK;
  }
  STDMETHODIMP Close(DWORD) override {
    Log("IOleObject::Close");
    // The window and the in-place state go before the advise sink hears of the closing. The site
    // itself stays set until SetClientSite(null) or the final release.
    InPlaceDeactivate();
    if (m_adviseSink) m_adviseSink->OnClose();
    // Imitates a control that leaks its site. Destroy gives back only the one reference in m_site,
    // so this additional one stays and the site's count does not reach zero.
    if (m_options.leakSiteOnClose && m_site) m_site->AddRef();
    return S_OK;
  }
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                      LPCRECT rect) override {
    Log("IOleObject::DoVerb", std::to_string(verb));
    // A failure set in the options ends the call after it was logged but before anything is
    // activated. Success codes are not passed on; the verb then decides the result.
    if (FAILED(m_options.doVerbResult)) return m_options.doVerbResult;
    switch (verb) {
      case OLEIVERB_PRIMARY:
      case OLEIVERB_SHOW:
      case OLEIVERB_INPLACEACTIVATE:
        return Activate(site, parent, rect, false);
      case OLEIVERB_UIACTIVATE:
        return Activate(site, parent, rect, true);
      case OLEIVERB_HIDE:
        // Hiding leaves the control in-place active with its window alive.
        if (m_hwnd) ShowWindow(m_hwnd, SW_HIDE);
        return S_OK;
      default:
        // This is a success code, so a host that tests with FAILED sees no error for an unknown
        // verb.
        return OLEOBJ_S_INVALIDVERB;
    }
  }
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_FakeControl;
    return S_OK;
  }
  STDMETHODIMP GetUserType(DWORD, LPOLESTR* pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP SetExtent(DWORD, SIZEL* size) override {
    Log("IOleObject::SetExtent");
    if (!size) return E_POINTER;
    // The extent lives in the shared state, so a test can preset what GetExtent reports or read
    // what the host has set.
    m_state->extent = *size;
    return S_OK;
  }
  STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
    if (!size) return E_POINTER;
    *size = m_state->extent;
    return S_OK;
  }
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override {
    Log("IOleObject::Advise");
    if (!sink || !cookie) return E_POINTER;
    // There is room for one sink. A second Advise fails until the first is taken back with the
    // fixed cookie 7, the only one Unadvise accepts.
    if (m_adviseSink) return E_FAIL;
    sink->AddRef();
    m_adviseSink = sink;
    *cookie = 7;
    return S_OK;
  }
  STDMETHODIMP Unadvise(DWORD cookie) override {
    Log("IOleObject::Unadvise");
    if (cookie != 7 || !m_adviseSink) return OLE_E_NOCONNECTION;
    m_adviseSink->Release();
    m_adviseSink = nullptr;
    return S_OK;
  }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
    Log("IOleObject::GetMiscStatus");
    if (!status) return E_POINTER;
    *status = m_options.miscStatus;
    return S_OK;
  }
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // --- IOleWindow (both in-place interfaces) ---------------------------------
  STDMETHODIMP GetWindow(HWND* phwnd) override {
    if (!phwnd) return E_POINTER;
    *phwnd = m_hwnd;
    // Before activation and after deactivation there is no window, and the host gets E_FAIL along
    // with a null handle.
    return m_hwnd ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // --- IOleInPlaceObject -------------------------------------------------------
  STDMETHODIMP InPlaceDeactivate() override {
    Log("IOleInPlaceObject::InPlaceDeactivate");
    // The in-place site doubles as the mark for being active. Close, the host and Destroy may all
    // come through here; later calls are logged but do nothing more.
    if (!m_inPlaceSite) return S_OK;
    // UI deactivation comes first because it still needs the frame and the in-place site that are
    // given up below.
    UIDeactivate();
    if (m_hwnd) {
      // Cuts the window's link to this object, so messages sent during DestroyWindow go to the
      // default procedure and are neither logged nor painted.
      SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
      DestroyWindow(m_hwnd);
      m_hwnd = nullptr;
      m_state->window = nullptr;
    }
    // The member is cleared before the site is called. If the site deactivates the control again
    // from inside the callback, that call finds it inactive and returns, and the local pointer
    // keeps the reference until afterwards.
    IOleInPlaceSite* site = m_inPlaceSite;
    m_inPlaceSite = nullptr;
    site->OnInPlaceDeactivate();
    site->Release();
    if (m_frame) {
      m_frame->Release();
      m_frame = nullptr;
    }
    return S_OK;
  }
  STDMETHODIMP UIDeactivate() override {
    Log("IOleInPlaceObject::UIDeactivate");
    if (!m_uiActive) return S_OK;
    // Cleared before the calls to the frame and the site, so a nested call from either one stops
    // at the check above.
    m_uiActive = false;
    if (m_frame) m_frame->SetActiveObject(nullptr, nullptr);
    if (m_inPlaceSite) m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
  }
  STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override {
    Log("IOleInPlaceObject::SetObjectRects");
    // Both rectangles are needed; if one is missing, neither the record nor the call counter
    // changes.
    if (!pos || !clip) return E_POINTER;
    m_state->lastPosRect = *pos;
    m_state->lastClipRect = *clip;
    ++m_state->setObjectRectsCalls;
    if (m_hwnd) {
      // MoveWindow wants a size, not a corner: a rectangle from 10, 20 to 110, 70 becomes 100 by
      // 50. The clip rectangle is recorded but not applied to the window.
      MoveWindow(m_hwnd, pos->left, pos->top, pos->right - pos->left, pos->bottom - pos->top,
                 TRUE);
    }
    return S_OK;
  }
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // --- IOleInPlaceActiveObject ---------------------------------------------------
  STDMETHODIMP TranslateAccelerator(LPMSG msg) override {
    Log("IOleInPlaceActiveObject::TranslateAccelerator");
    if (!msg) return E_POINTER;
    // Only key presses are recorded. S_OK for the one consumed key tells the host to stop there,
    // and S_FALSE for others lets it pass the message on to the window.
    if (msg->message == WM_KEYDOWN) {
      m_state->acceleratorKeys.push_back(static_cast<UINT>(msg->wParam));
      if (msg->wParam == m_options.consumedKey) return S_OK;
    }
    return S_FALSE;
  }
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

  // --- IPersistStreamInit --------------------------------------------------------
  STDMETHODIMP GetClassID(CLSID* clsid) override { return GetUserClassID(clsid); }
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
  }
  STDMETHODIMP InitNew() override {
    Log("IPersistStreamInit::InitNew");
    return S_OK;
  }

  // --- IOleControl ---------------------------------------------------------------
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
    if (!info) return E_POINTER;
    info->hAccel = nullptr;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
  }
  STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
  STDMETHODIMP OnAmbientPropertyChange(DISPID id) override {
    Log("IOleControl::OnAmbientPropertyChange", std::to_string(id));
    return S_OK;
  }
  STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

  // --- IConnectionPointContainer ---------------------------------------------------
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** pp) override {
    if (pp) *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** pp) override {
    if (!pp) return E_POINTER;
    *pp = nullptr;
    for (FakePoint* point : m_points) {
      if (point->iid() == riid) {
        // This reference counts on the control, as the point forwards it, so the caller must
        // release the point before the control can go.
        point->AddRef();
        *pp = point;
        return S_OK;
      }
    }
    return CONNECT_E_NOCONNECTION;
  }

  // Null means either that the options did not list the interface or that nobody is connected to
  // it. A found sink is borrowed.
  IUnknown* First(REFIID iid) const {
    for (FakePoint* point : m_points) {
      if (point->iid() == iid) return point->First();
    }
    return nullptr;
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FakeControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // The pointer is set only after CreateWindowExA has returned and is cleared before the window
    // is destroyed. Messages outside that span, such as WM_CREATE, go to the default procedure.
    if (self) {
      switch (msg) {
        case WM_KEYDOWN:
          self->Log("WindowProc::WM_KEYDOWN");
          // Kept apart from acceleratorKeys, so a test can see whether a key reached the window,
          // was only offered to TranslateAccelerator, or both.
          self->m_state->windowKeys.push_back(static_cast<UINT>(wParam));
          return 0;
        case WM_ERASEBKGND:
          // Reports the background as erased; Paint fills the whole client area anyway.
          return 1;
        case WM_PAINT: {
          PAINTSTRUCT ps;
          HDC dc = BeginPaint(hwnd, &ps);
          self->Paint(dc);
          EndPaint(hwnd, &ps);
          return 0;
        }
        case WM_PRINTCLIENT:
          // This message carries the target device context in wParam, which lets a test render the
          // control into a bitmap of its own.
          self->Paint(reinterpret_cast<HDC>(wParam));
          return 0;
        default:
          break;
      }
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }

 private:
  // Private, so outside code has to go through Release, which runs Destroy first. The map entry is
  // removed here, before the state is marked, so no lookup can return a dead control.
  virtual ~FakeControl() {
    Untrack();
    m_state->alive = false;
    m_state->destroyed = true;
  }

  void Destroy() {
    // Deactivation has to come before the site and the sink are given up, since it still calls out
    // to the host. If the host has already closed the control, it only adds a log entry.
    InPlaceDeactivate();
    if (m_adviseSink) m_adviseSink->Release();
    m_adviseSink = nullptr;
    if (m_site) m_site->Release();
    m_site = nullptr;
    // Points are deleted directly and not released, because their Release would count down the
    // control.
    for (FakePoint* point : m_points) delete point;
    m_points.clear();
  }

  void Paint(HDC dc) {
    RECT rc;
    GetClientRect(m_hwnd, &rc);
    HBRUSH brush = CreateSolidBrush(m_options.paintColor);
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
  }

  HRESULT Activate(IOleClientSite* site, HWND parent, LPCRECT rect, bool ui) {
    // The site passed with the verb is preferred, and the one from SetClientSite is the fallback.
    if (!site) site = m_site;
    if (!site) return E_UNEXPECTED;
    // Skipped when the control is already active, so a show followed by a UI activation keeps the
    // same window and adds only the UI part.
    if (!m_inPlaceSite) {
      IOleInPlaceSite* inPlace = nullptr;
      if (FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)))) {
        return E_NOINTERFACE;
      }
      if (inPlace->CanInPlaceActivate() != S_OK) {
        inPlace->Release();
        return E_FAIL;
      }
      inPlace->OnInPlaceActivate();
      // Takes over the reference from QueryInterface; InPlaceDeactivate gives it back.
      m_inPlaceSite = inPlace;
      HWND siteWindow = nullptr;
      if (FAILED(inPlace->GetWindow(&siteWindow))) siteWindow = parent;
      IOleInPlaceUIWindow* doc = nullptr;
      // The verb's rectangle, or a 100 by 100 default, is only a starting value. GetWindowContext
      // may replace it, and the window is created with whatever stands in pos afterwards.
      RECT pos = rect ? *rect : RECT{0, 0, 100, 100};
      RECT clip = pos;
      OLEINPLACEFRAMEINFO info{};
      info.cb = sizeof info;
      inPlace->GetWindowContext(&m_frame, &doc, &pos, &clip, &info);
      // The document window is not used and goes back at once, while the frame is kept for
      // SetActiveObject until deactivation.
      if (doc) doc->Release();
      RegisterWindowClass();
      m_hwnd = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                               pos.left, pos.top, pos.right - pos.left, pos.bottom - pos.top,
                               siteWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
      if (!m_hwnd) return HRESULT_FROM_WIN32(GetLastError());
      SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      m_state->window = m_hwnd;
      m_state->lastPosRect = pos;
    }
    if (ui && !m_uiActive) {
      m_uiActive = true;
      m_inPlaceSite->OnUIActivate();
      // Tells the frame which object is to be offered accelerator keys; UIDeactivate takes this
      // back with null.
      if (m_frame) m_frame->SetActiveObject(this, L"fake");
      SetFocus(m_hwnd);
    }
    return S_OK;
  }

  static void RegisterWindowClass() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // Window classes last as long as the process, so the first control registers the class and
    // later ones find it here.
    if (GetClassInfoExA(GetModuleHandleA(nullptr), kWindowClass, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &FakeControl::WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kWindowClass;
    RegisterClassExA(&wc);
  }

  ULONG m_refs = 1;
  std::shared_ptr<FakeControlState> m_state;
  FakeControlOptions m_options;
  IOleClientSite* m_site = nullptr;
  IOleInPlaceSite* m_inPlaceSite = nullptr;
  IOleInPlaceFrame* m_frame = nullptr;
  IAdviseSink* m_adviseSink = nullptr;
  HWND m_hwnd = nullptr;
  bool m_uiActive = false;
  std::vector<FakePoint*> m_points;

  // Maps a state to its control without holding a reference to either, so a test does not prolong
  // the control's life by being able to find it.
  static std::map<const FakeControlState*, FakeControl*>& Live() {
    static std::map<const FakeControlState*, FakeControl*> live;
    return live;
  }

 public:
  // If several controls share one state, the newest replaces the earlier entry.
  void Track() { Live()[m_state.get()] = this; }
  void Untrack() {
    auto it = Live().find(m_state.get());
    // The second check stops an older control, destroyed late, from removing the entry of a newer
    // one with the same state.
    if (it != Live().end() && it->second == this) Live().erase(it);
  }
  static FakeControl* Find(const FakeControlState* state) {
    auto it = Live().find(state);
    return it == Live().end() ? nullptr : it->second;
  }
};

// Every control made here shares the one state object but gets its own copy of the options.
class Factory : public IClassFactory {
 public:
  virtual ~Factory() = default;
  Factory(std::shared_ptr<FakeControlState> state, FakeControlOptions options)
      : m_state(std::move(state)), m_options(std::move(options)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG refs = --m_refs;
    if (refs == 0) delete this;
    return refs;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* control = new FakeControl(m_state, m_options);
    control->Track();
    const HRESULT hr = control->QueryInterface(riid, ppv);
    // Gives back the reference from construction. After a successful query the count goes from 2
    // to 1 and belongs to the caller; after a failed one it goes from 1 to 0 and the control is
    // destroyed.
    control->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  ULONG m_refs = 1;
  std::shared_ptr<FakeControlState> m_state;
  FakeControlOptions m_options;
};

}  // namespace

IUnknown* FirstSink(const FakeControlState& state, REFIID iid) {
  // The result is a borrowed pointer, or null once the control is gone, so a test must add a
  // reference to keep the sink beyond an Unadvise.
  FakeControl* control = state.alive ? FakeControl::Find(&state) : nullptr;
  return control ? control->First(iid) : nullptr;
}

FakeControlRegistration::FakeControlRegistration(std::shared_ptr<FakeControlState> state,
                                                 FakeControlOptions options) {
  // The factory starts with one reference, which belongs to this object. COM takes its own during
  // registration, and multiple use allows any number of controls from the one factory.
  m_factory = new Factory(std::move(state), std::move(options));
  m_hr = CoRegisterClassObject(CLSID_FakeControl, m_factory, CLSCTX_INPROC_SERVER,
                               REGCLS_MULTIPLEUSE, &m_cookie);
}

FakeControlRegistration::~FakeControlRegistration() {
  // Revoking is done only if registration succeeded, as the cookie has no meaning otherwise. It
  // lets COM drop its reference before the own one is released.
  if (SUCCEEDED(m_hr)) CoRevokeClassObject(m_cookie);
  m_factory->Release();
}

}  // namespace HostTest
