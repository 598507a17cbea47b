// HostContainer: the container window, the embedding sequence, resizing,
// activation, key routing and tear-down of the embedded control.
#include "host/HostContainer.h"

#include <commctrl.h>

#include <cstdio>
#include <new>

namespace Host {
namespace {

// Hosts one control in a container window and drives it from creation to its last Release. Embed
// and EmbedObject both end in EmbedOwned, which creates the window, initialises the control, gives
// it the site and activates it in place; the site and frame objects report back through the Site
// and Frame methods, which keep the in-place state. Size changes pass from WM_SIZE through OnSize
// to the control's SetObjectRects. Close undoes the embedding in a fixed order and must run while
// the window still exists. Calls to the control may re-enter this class, so several methods hold a
// local reference while they call out.
const char kWindowClass[] = "NavrelHostContainer";

// One list per thread: LiveContainers shows the calling thread's containers only, and a container
// must be destroyed on the thread that built it to be taken off the list.
thread_local std::vector<HostContainer*> t_live;

bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

std::string RectText(const RECT& r) {
  char text[96];
  // Four longs of at most 11 characters, three commas and the terminator need 48 bytes, so the
  // text always fits.
  std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", static_cast<long>(r.left),
                static_cast<long>(r.top), static_cast<long>(r.right), static_cast<long>(r.bottom));
  return text;
}

bool RegisterContainerClass(WNDPROC proc) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  // The class is registered once per process and shared by later containers. The final error test
  // also accepts a registration that slipped in after this query.
  if (GetClassInfoExA(GetModuleHandleA(nullptr), kWindowClass, &wc)) return true;
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kWindowClass;
  return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

std::string FormatHresult(HRESULT hr) {
  char text[16];
  // Cast to unsigned for the format: E_FAIL gives 0x80004005, ten characters plus the terminator.
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return {};
  // Length -1 makes the count include the terminator: "abc" gives n = 4, the buffer takes 4, and
  // the resize below cuts it to 3. A count of 0 is a failed conversion and gives an empty string.
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  // Counts the terminator as Narrow does. The input is read up to its first NUL, so anything
  // behind an embedded NUL is dropped.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 1) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

bool ParseClassId(const std::string& text, CLSID* clsid) {
  // 38 characters are 32 hex digits, four hyphens and two braces. The clsid pointer is not tested
  // here; ResolveClassId does that first.
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
  std::wstring wide = Widen(text);
  return SUCCEEDED(CLSIDFromString(wide.c_str(), clsid));
}

HRESULT ResolveClassId(const std::string& progIdOrClassId, CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_NULL;
  if (progIdOrClassId.empty()) return E_INVALIDARG;
  // A leading brace decides the form: such text is never tried as a ProgID, so a malformed class
  // id reports CO_E_CLASSSTRING.
  if (progIdOrClassId.front() == '{') {
    return ParseClassId(progIdOrClassId, clsid) ? S_OK : CO_E_CLASSSTRING;
  }
  std::wstring wide = Widen(progIdOrClassId);
  return CLSIDFromProgID(wide.c_str(), clsid);
}

// Creates an object straight from a module's class factory, without looking the class up in the
// registry. The module is still loaded on return, which the object needs because its code lives
// there.
HRESULT CreateFromModule(const std::string& modulePath, REFCLSID clsid, IUnknown** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  HMODULE module = LoadLibraryA(modulePath.c_str());
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  // Through void*: the entry point's real type is known only by its name.
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (!getClassObject) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  ComRef<IClassFactory> factory;
  HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.PutVoid());
  if (FAILED(hr)) return hr;
  if (!factory) return E_UNEXPECTED;
  return factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(object));
}

// ---------------------------------------------------------------------------

HostContainer::HostContainer(const HostOptions& options)
    : m_options(options), m_site(new HostSite(this)), m_frame(new HostFrame(this)) {
  // The table is filled before any control exists, since a control may ask for ambients as soon as
  // it receives the site.
  m_ambients.SetBool(DISPID_AMBIENT_USERMODE, true);
  m_ambients.SetBool(DISPID_AMBIENT_UIDEAD, false);
  m_ambients.SetBool(DISPID_AMBIENT_MESSAGEREFLECT, false);
  m_ambients.SetBool(DISPID_AMBIENT_SHOWGRABHANDLES, false);
  m_ambients.SetBool(DISPID_AMBIENT_SHOWHATCHING, false);
  m_ambients.SetBool(DISPID_AMBIENT_SUPPORTSMNEMONICS, false);
  m_ambients.SetBool(DISPID_AMBIENT_AUTOCLIP, true);
  m_ambients.SetI4(DISPID_AMBIENT_LOCALEID, static_cast<LONG>(options.locale));
  m_ambients.SetString(DISPID_AMBIENT_DISPLAYNAME, options.hostName);
  m_ambients.SetI4(DISPID_AMBIENT_BACKCOLOR, static_cast<LONG>(GetSysColor(COLOR_WINDOW)));
  m_ambients.SetI4(DISPID_AMBIENT_FORECOLOR, static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT)));
  // Listed last, so a container whose set-up threw earlier never appears among the live ones.
  t_live.push_back(this);
}

HostContainer::~HostContainer() {
  // Taken off the list first, so callbacks during Close no longer find this container through
  // LiveContainers.
  for (size_t i = 0; i < t_live.size(); ++i) {
    if (t_live[i] == this) {
      t_live.erase(t_live.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  Close();
  // A control that leaked references to the site finds a detached site.
  m_site->Detach();
  m_site->Release();
  m_frame->Detach();
  m_frame->Release();
  if (m_hwnd) {
    // With the user data cleared, messages sent during DestroyWindow go to DefWindowProc and not
    // to this half-destroyed object. WM_DESTROY then posts no quit message either.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
  }
}

const std::vector<HostContainer*>& HostContainer::LiveContainers() { return t_live; }

HRESULT HostContainer::Create() {
  if (m_hwnd) return S_OK;
  if (!RegisterContainerClass(&HostContainer::WindowProc)) return HRESULT_FROM_WIN32(GetLastError());
  const bool child = m_options.parent != nullptr;
  const DWORD frame = child ? WS_CHILD : m_options.frameless ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  const DWORD style = frame | WS_CLIPCHILDREN;
  RECT outer{0, 0, m_options.width, m_options.height};
  // The options give the client size. A top-level window is enlarged by its borders and caption,
  // which makes left and top negative, so the size passed on is right - left and bottom - top. A
  // child window takes the size as it is.
  if (!child) AdjustWindowRectEx(&outer, style, FALSE, 0);
  HWND hwnd = CreateWindowExA(m_options.frameless ? WS_EX_TOOLWINDOW : 0, kWindowClass, m_options.title.c_str(), style,
                              child ? 0 : 40, child ? 0 : 40, outer.right - outer.left,
                              outer.bottom - outer.top, m_options.parent, nullptr,
                              GetModuleHandleA(nullptr), this);
  if (!hwnd) return HRESULT_FROM_WIN32(GetLastError());
  m_hwnd = hwnd;
  // The real client area is read back because the system may have limited the window's size; it
  // becomes the control's first rectangle.
  GetClientRect(m_hwnd, &m_controlRect);
  if (m_options.visible) {
    ShowWindow(m_hwnd, child || m_options.frameless ? SW_SHOWNA : SW_SHOW);
    UpdateWindow(m_hwnd);
  }
  return S_OK;
}

LRESULT CALLBACK HostContainer::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* owner = static_cast<HostContainer*>(create->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    // Set here because messages arrive before CreateWindowExA returns, and OnMessage passes m_hwnd
    // to DefWindowProc. Messages ahead of WM_NCCREATE find no owner and get default handling.
    if (owner) owner->m_hwnd = hwnd;
  }
  auto* self = reinterpret_cast<HostContainer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, msg, wParam, lParam);
  // No C++ exception may cross the system's callback frames, so one thrown by a handler ends in
  // default handling of the message.
  try {
    return self->OnMessage(msg, wParam, lParam);
  } catch (...) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

LRESULT HostContainer::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_COMMAND:
      // A toolbar click is a command for the control, as a host's menus and
      // toolbars send it; the buttons then show the states that follow.
      if (m_toolbar && reinterpret_cast<HWND>(lParam) == m_toolbar->Window()) {
        // Passed on in the form of a menu command, with notification code 0 and no window.
        // SendMessage returns after the control has handled it, so UpdateStates reads the
        // resulting states.
        if (m_controlWindow && IsWindow(m_controlWindow))
          SendMessageA(m_controlWindow, WM_COMMAND, MAKEWPARAM(LOWORD(wParam), 0), 0);
        m_toolbar->UpdateStates(m_object.Get());
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // The container keeps no focus of its own: it belongs to the control.
      if (m_controlWindow && IsWindow(m_controlWindow)) SetFocus(m_controlWindow);
      return 0;
    case WM_CLOSE:
      // The control goes before its parent window does.
      Close();
      break;
    case WM_DESTROY:
      if (m_options.quitOnDestroy) PostQuitMessage(0);
      break;
    default:
      break;
  }
  return DefWindowProcA(m_hwnd, msg, wParam, lParam);
}

void HostContainer::OnSize(int width, int height) {
  int top = 0;
  if (m_toolbar && m_toolbar->Window()) {
    SendMessageA(m_toolbar->Window(), TB_AUTOSIZE, 0, 0);
    top = m_toolbar->Height();
  }
  // The bottom never lies above the top: a client 20 high under a toolbar 30 high gives an empty
  // rectangle from 30 to 30, not an inverted one.
  m_controlRect = RECT{0, top, width, height > top ? height : top};
  if (m_inPlaceActive) ApplyObjectRects();
}

HRESULT HostContainer::BuildToolbar(HMODULE pictures) {
  if (m_toolbar) return S_OK;
  if (!m_object || !m_hwnd) return E_UNEXPECTED;
  std::vector<ToolbarButton> buttons;
  UINT bitmapId = 0;
  HRESULT hr = ReadToolbarButtons(m_object.Get(), &buttons, &bitmapId);
  if (FAILED(hr)) return hr;
  auto toolbar = std::make_unique<HostToolbar>();
  hr = toolbar->Create(m_hwnd, buttons, pictures, bitmapId);
  if (FAILED(hr)) return hr;
  toolbar->UpdateStates(m_object.Get());
  // The member must be set before the resize, because OnSize reads the toolbar's height from it.
  // With an 800 x 600 client and a toolbar 30 high, the window grows to 800 x 630 and the control
  // gets 0,30,800,630, still 600 high.
  m_toolbar = std::move(toolbar);
  RECT client{};
  GetClientRect(m_hwnd, &client);
  // A window of its own grows by the toolbar, so the control keeps its size;
  // inside a caller's frame the control gives up the room.
  if (!m_options.parent) hr = Resize(client.right, client.bottom + m_toolbar->Height());
  // A child window, or one that could not be resized, gets no WM_SIZE from here, so the layout is
  // run directly.
  if (m_options.parent || FAILED(hr)) OnSize(client.right, client.bottom);
  return S_OK;
}

RECT HostContainer::ClipRect() const {
  RECT clip{0, 0, m_options.width, m_options.height};
  if (m_hwnd) GetClientRect(m_hwnd, &clip);
  return clip;
}

HRESULT HostContainer::ApplyObjectRects() {
  if (!m_inPlaceObject) return E_UNEXPECTED;
  const RECT clip = ClipRect();
  // The local reference keeps the interface alive if the control deactivates during the call and
  // the member is cleared.
  ComRef<IOleInPlaceObject> inPlace = m_inPlaceObject;
  return Outgoing("IOleInPlaceObject::SetObjectRects", RectText(m_controlRect),
                  [&] { return inPlace->SetObjectRects(&m_controlRect, &clip); });
}

HRESULT HostContainer::SetControlRect(const RECT& rect) {
  m_controlRect = rect;
  // S_FALSE means the rectangle is only stored; activation uses it later. The next OnSize replaces
  // it with the client area below the toolbar.
  if (!m_inPlaceActive) return S_FALSE;
  return ApplyObjectRects();
}

HRESULT HostContainer::Resize(int width, int height) {
  if (!m_hwnd) return E_UNEXPECTED;
  if (width < 0 || height < 0) return E_INVALIDARG;
  RECT frame{0, 0, width, height};
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(m_hwnd, GWL_STYLE));
  // Width and height mean the client area, as in Create. The control's rectangle is not set here:
  // it follows from the WM_SIZE that SetWindowPos causes.
  if (!m_options.parent) AdjustWindowRectEx(&frame, style, FALSE, 0);
  if (!SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  return S_OK;
}

SIZEL HostContainer::PixelsToHimetric(int cx, int cy) const {
  HDC dc = GetDC(m_hwnd);
  int dpiX = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  int dpiY = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(m_hwnd, dc);
  if (dpiX <= 0) dpiX = 96;
  if (dpiY <= 0) dpiY = 96;
  // HIMETRIC units are hundredths of a millimetre, 2540 to the inch. At 96 dpi, 96 pixels give
  // 2540 and 640 give 16933; MulDiv rounds and avoids overflow in the product.
  return SIZEL{MulDiv(cx, 2540, dpiX), MulDiv(cy, 2540, dpiY)};
}

HRESULT HostContainer::Fail(const char* step, HRESULT hr) {
  m_failedStep = step;
  // Some callers come here with a success code because a call succeeded without yielding an
  // object; that becomes E_FAIL, so a failed step never looks like success.
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT HostContainer::Embed(const std::string& progIdOrClassId) {
  CLSID clsid;
  const HRESULT hr = ResolveClassId(progIdOrClassId, &clsid);
  if (FAILED(hr)) return Fail("CLSIDFromProgID", hr);
  return Embed(clsid);
}

HRESULT HostContainer::Embed(REFCLSID clsid) {
  m_failedStep.clear();
  // Tested before creation, so a container already in use does not create a second control.
  // EmbedOwned repeats the test for EmbedObject.
  if (m_object) return Fail("Embed", E_UNEXPECTED);
  ComRef<IUnknown> object;
  const HRESULT hr = Outgoing("CoCreateInstance", {}, [&] {
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.PutVoid());
  });
  if (FAILED(hr)) return Fail("CoCreateInstance", hr);
  if (!object) return Fail("CoCreateInstance", E_UNEXPECTED);
  return EmbedOwned(std::move(object));
}

void HostContainer::TearDown(IOleObject* object, bool siteSet) {
  // For failures before the object is stored in the members, where Close would find nothing to do.
  // The control is closed while it still has its site, which it may call meanwhile.
  Outgoing("IOleObject::Close", {}, [&] { return object->Close(OLECLOSE_NOSAVE); });
  if (siteSet) {
    Outgoing("IOleObject::SetClientSite", "null", [&] { return object->SetClientSite(nullptr); });
  }
}

HRESULT HostContainer::EmbedObject(IUnknown* object) {
  m_failedStep.clear();
  if (!object) return Fail("Embed", E_POINTER);
  return EmbedOwned(ComRef<IUnknown>(object));
}

// Takes the reference by value so that it can drop it on a failed activation. The order of steps
// matters: site and InitNew as the status bits ask, then names, advise and extent, and activation
// last.
HRESULT HostContainer::EmbedOwned(ComRef<IUnknown> object) {
  if (m_object) return Fail("Embed", E_UNEXPECTED);
  HRESULT hr = Create();
  if (FAILED(hr)) return Fail("CreateWindow", hr);

  ComRef<IOleObject> oleObject;
  hr = object.As(IID_IOleObject, oleObject);
  if (FAILED(hr) || !oleObject) return Fail("QueryInterface(IOleObject)", hr);

  DWORD misc = 0;
  hr = Outgoing("IOleObject::GetMiscStatus", {},
                [&] { return oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc); });
  // Without status bits the control is treated as an ordinary one, which gets its site after
  // InitNew.
  if (FAILED(hr)) misc = 0;

  IOleClientSite* site = m_site;
  bool siteSet = false;
  // Such a control wants its site before it initialises, for example to read ambient properties in
  // InitNew. The siteSet flag keeps the later step from setting it twice and tells TearDown
  // whether to take it back.
  if (misc & OLEMISC_SETCLIENTSITEFIRST) {
    hr = Outgoing("IOleObject::SetClientSite", {}, [&] { return oleObject->SetClientSite(site); });
    if (FAILED(hr)) {
      TearDown(oleObject.Get(), false);
      return Fail("IOleObject::SetClientSite", hr);
    }
    siteSet = true;
  }

  ComRef<IPersistStreamInit> persistStream;
  ComRef<IPersistPropertyBag> persistBag;
  // Just one InitNew is called, with the stream interface preferred. A control that offers neither
  // interface goes on uninitialised, which is no failure.
  if (SUCCEEDED(object.As(IID_IPersistStreamInit, persistStream)) && persistStream) {
    hr = Outgoing("IPersistStreamInit::InitNew", {}, [&] { return persistStream->InitNew(); });
  } else if (SUCCEEDED(object.As(IID_IPersistPropertyBag, persistBag)) && persistBag) {
    hr = Outgoing("IPersistPropertyBag::InitNew", {}, [&] { return persistBag->InitNew(); });
  } else {
    hr = S_OK;
  }
  if (FAILED(hr)) {
    TearDown(oleObject.Get(), siteSet);
    return Fail("InitNew", hr);
  }

  if (!siteSet) {
    hr = Outgoing("IOleObject::SetClientSite", {}, [&] { return oleObject->SetClientSite(site); });
    if (FAILED(hr)) {
      TearDown(oleObject.Get(), false);
      return Fail("IOleObject::SetClientSite", hr);
    }
    siteSet = true;
  }

  const std::wstring hostName = Widen(m_options.hostName);
  Outgoing("IOleObject::SetHostNames", {},
           [&] { return oleObject->SetHostNames(hostName.c_str(), nullptr); });

  DWORD cookie = 0;
  hr = Outgoing("IOleObject::Advise", {},
                [&] { return oleObject->Advise(static_cast<IAdviseSink*>(m_site), &cookie); });
  // A refused Advise does not stop the embedding; the flag only keeps Close from undoing a
  // connection that was never made.
  const bool advised = SUCCEEDED(hr);

  SIZEL extent = PixelsToHimetric(m_controlRect.right - m_controlRect.left,
                                  m_controlRect.bottom - m_controlRect.top);
  Outgoing("IOleObject::SetExtent", {},
           [&] { return oleObject->SetExtent(DVASPECT_CONTENT, &extent); });

  // The site's callbacks during DoVerb need the object in the members; a
  // failure from here on goes through Close.
  m_object = object;
  m_oleObject = oleObject;
  m_advised = advised;
  m_adviseCookie = cookie;
  RECT rect = m_controlRect;
  hr = Outgoing("IOleObject::DoVerb", "OLEIVERB_INPLACEACTIVATE", [&] {
    return oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, m_hwnd, &rect);
  });
  if (FAILED(hr)) {
    // Only the members keep the control now, so Close sees its final Release.
    persistStream.Reset();
    persistBag.Reset();
    oleObject.Reset();
    object.Reset();
    Close();
    // Set after Close, so the step reported is the activation that failed.
    m_failedStep = "IOleObject::DoVerb";
    return hr;
  }
  // Fills in what SiteInPlaceActivated did not already set during DoVerb.
  if (!m_inPlaceObject) object.As(IID_IOleInPlaceObject, m_inPlaceObject);
  if (m_inPlaceObject && !m_controlWindow) {
    HWND hwnd = nullptr;
    if (SUCCEEDED(m_inPlaceObject->GetWindow(&hwnd))) m_controlWindow = hwnd;
  }
  return S_OK;
}

HRESULT HostContainer::UIActivate() {
  if (!m_oleObject) return E_UNEXPECTED;
  RECT rect = m_controlRect;
  ComRef<IOleObject> oleObject = m_oleObject;
  return Outgoing("IOleObject::DoVerb", "OLEIVERB_UIACTIVATE", [&] {
    return oleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, m_site, 0, m_hwnd, &rect);
  });
}

HRESULT HostContainer::Deactivate() {
  // Returns S_FALSE when nothing is active, so Close can call it unconditionally.
  if (!m_inPlaceObject || !m_inPlaceActive) return S_FALSE;
  ComRef<IOleInPlaceObject> inPlace = m_inPlaceObject;
  return Outgoing("IOleInPlaceObject::InPlaceDeactivate", {},
                  [&] { return inPlace->InPlaceDeactivate(); });
}

HRESULT HostContainer::Close(const std::function<void()>& beforeRelease) {
  if (!m_object) return S_FALSE;
  // The toolbar's commands belong to this control.
  m_toolbar.reset();
  // Keep our own reference until the end: callbacks may come in meanwhile.
  ComRef<IUnknown> object = std::move(m_object);
  ComRef<IOleObject> oleObject = std::move(m_oleObject);
  Deactivate();
  HRESULT hr = S_OK;
  if (oleObject) {
    if (m_advised) {
      Outgoing("IOleObject::Unadvise", {}, [&] { return oleObject->Unadvise(m_adviseCookie); });
    }
    // Only this result is returned; the deactivation, Unadvise and SetClientSite results do not
    // affect it. The site is withdrawn after Close because the control may call it while closing.
    hr = Outgoing("IOleObject::Close", {}, [&] { return oleObject->Close(OLECLOSE_NOSAVE); });
    Outgoing("IOleObject::SetClientSite", "null",
             [&] { return oleObject->SetClientSite(nullptr); });
  }
  m_advised = false;
  m_adviseCookie = 0;
  // A control that did not hand back its active object loses it here.
  m_activeObject.Reset();
  m_inPlaceObject.Reset();
  m_inPlaceActive = false;
  m_uiActive = false;
  m_controlWindow = nullptr;
  oleObject.Reset();
  // By now the container's other interface pointers are released and only the local object
  // reference remains, so the callback can drop the caller's own references before the count is
  // taken.
  if (beforeRelease) beforeRelease();
  // Logged before the call so that whatever the control logs during its Release comes after it;
  // the count is added when known. "-> 0" means the object is gone, a higher number that
  // references remain elsewhere.
  const size_t entry = m_log.Add(std::string(CallLog::kOutgoing) + "IUnknown::Release");
  m_lastReleaseCount = object.Reset();
  m_log.AppendArgs(entry, "-> " + std::to_string(m_lastReleaseCount));
  return hr;
}

// S_OK means the control consumed the key and the caller should not dispatch it; anything else it
// answers, errors included, becomes S_FALSE so that normal processing goes on.
HRESULT HostContainer::TranslateAccelerator(MSG* msg) {
  if (!msg) return E_POINTER;
  if (!IsKeyMessage(msg->message)) return S_FALSE;
  // Each container window is its own frame: keys for other windows are not ours.
  if (!m_hwnd || (msg->hwnd != m_hwnd && !IsChild(m_hwnd, msg->hwnd))) return S_FALSE;
  ComRef<IOleInPlaceActiveObject> active = m_activeObject;
  if (!active && m_inPlaceActive && m_controlWindow &&
      (msg->hwnd == m_controlWindow || IsChild(m_controlWindow, msg->hwnd))) {
    // A control that is in place but not UI active still sees keys aimed at it.
    m_object.As(IID_IOleInPlaceActiveObject, active);
  }
  if (!active) return S_FALSE;
  char args[48];
  std::snprintf(args, sizeof args, "msg=0x%04X key=%u", msg->message,
                static_cast<unsigned>(msg->wParam));
  const HRESULT hr = Outgoing("IOleInPlaceActiveObject::TranslateAccelerator", args,
                              [&] { return active->TranslateAccelerator(msg); });
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT HostContainer::ChangeAmbient(DISPID id, const VARIANT& value) {
  // Stored before the notification, because the control usually reads the property back while it
  // handles the change. S_FALSE means the value is stored but there was no IOleControl to tell.
  HRESULT hr = m_ambients.Set(id, value);
  if (FAILED(hr)) return hr;
  ComRef<IOleControl> control;
  if (FAILED(QueryControl(IID_IOleControl, control)) || !control) return S_FALSE;
  return Outgoing("IOleControl::OnAmbientPropertyChange", std::to_string(id),
                  [&] { return control->OnAmbientPropertyChange(id); });
}

ULONG HostContainer::SiteReferencesHeld() const {
  // The container's own reference on each object is left out: counts of 3 and 2 give 2 + 1 = 3
  // held by others. After Close, a value above 0 shows references the control has kept.
  return (m_site->RefCount() - 1) + (m_frame->RefCount() - 1);
}

void HostContainer::SiteInPlaceActivated() {
  m_inPlaceActive = true;
  // Runs inside DoVerb, which is why EmbedOwned stores the object in the members before
  // activating. The window is fetched here so that focus and keys can reach it at once.
  if (!m_inPlaceObject && m_object) m_object.As(IID_IOleInPlaceObject, m_inPlaceObject);
  if (m_inPlaceObject) {
    HWND hwnd = nullptr;
    if (SUCCEEDED(m_inPlaceObject->GetWindow(&hwnd))) m_controlWindow = hwnd;
  }
}

void HostContainer::SiteUIActivated(bool active) { m_uiActive = active; }

void HostContainer::SiteInPlaceDeactivated() {
  m_inPlaceActive = false;
  m_uiActive = false;
  m_controlWindow = nullptr;
}

void HostContainer::FrameSetActiveObject(IOleInPlaceActiveObject* active) {
  // The holder takes its own reference and releases the previous object; null, sent when the
  // control gives up the active role, just empties it.
  m_activeObject = ComRef<IOleInPlaceActiveObject>(active);
}

HRESULT HostContainer::SitePosRectChange(const RECT& rect) {
  // The control asks for a new place: a host grants it.
  if (m_inRectChange) return S_OK;
  m_inRectChange = true;
  m_controlRect = rect;
  const HRESULT hr = m_inPlaceActive ? ApplyObjectRects() : S_OK;
  m_inRectChange = false;
  return hr;
}

}  // namespace Host
