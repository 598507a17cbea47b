// HostContainer: an OLE container window that embeds one in-place control the
// way a measurement host application does, with its site objects (client
// site, in-place site, control site, advise sink, ambient properties) and its
// in-place frame. Every call that reaches the site, and every call the
// container makes on the control, is written to one CallLog in order.
//
// All members run on the thread that created the container (an STA thread
// with COM initialised); the container is not thread-safe.
#pragma once

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/CallLog.h"
#include "host/ComRef.h"
#include "host/HostToolbar.h"

namespace Host {

class HostContainer;

// "0x80040154".
std::string FormatHresult(HRESULT hr);

// The ambient properties that the site's IDispatch answers; a property that
// is not in the table reads as DISP_E_MEMBERNOTFOUND.
class AmbientProperties {
 public:
  AmbientProperties();
  ~AmbientProperties();
  AmbientProperties(const AmbientProperties&) = delete;
  AmbientProperties& operator=(const AmbientProperties&) = delete;

  HRESULT Set(DISPID id, const VARIANT& value);
  void SetBool(DISPID id, bool value);
  void SetI4(DISPID id, LONG value);
  void SetString(DISPID id, const std::string& value);  // ANSI code page
  void Remove(DISPID id);
  // Copies the value into *out (which must be empty or initialised);
  // DISP_E_MEMBERNOTFOUND when the table has no entry.
  HRESULT Get(DISPID id, VARIANT* out) const;

 private:
  std::map<DISPID, VARIANT> m_values;
};

// The site of the embedded control: one COM object for the client-site,
// in-place-site, control-site, advise-sink and ambient-dispatch interfaces.
// It starts with one reference, the container's. Once the container is gone
// (Detach) every method answers E_UNEXPECTED or does nothing.
class HostSite : public IOleClientSite,
                 public IOleInPlaceSite,
                 public IOleControlSite,
                 public IAdviseSink,
                 public IDispatch {
 public:
  explicit HostSite(HostContainer* owner);
  void Detach() { m_owner = nullptr; }
  ULONG RefCount() const { return m_refs; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleClientSite
  STDMETHODIMP SaveObject() override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD whichMoniker, IMoniker** ppmk) override;
  STDMETHODIMP GetContainer(IOleContainer** ppContainer) override;
  STDMETHODIMP ShowObject() override;
  STDMETHODIMP OnShowWindow(BOOL show) override;
  STDMETHODIMP RequestNewObjectLayout() override;

  // IOleWindow / IOleInPlaceSite
  STDMETHODIMP GetWindow(HWND* phwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;
  STDMETHODIMP CanInPlaceActivate() override;
  STDMETHODIMP OnInPlaceActivate() override;
  STDMETHODIMP OnUIActivate() override;
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                LPRECT lprcPosRect, LPRECT lprcClipRect,
                                LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
  STDMETHODIMP Scroll(SIZE scrollExtent) override;
  STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
  STDMETHODIMP OnInPlaceDeactivate() override;
  STDMETHODIMP DiscardUndoState() override;
  STDMETHODIMP DeactivateAndUndo() override;
  STDMETHODIMP OnPosRectChange(LPCRECT lprcPosRect) override;

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override;
  STDMETHODIMP LockInPlaceActive(BOOL lock) override;
  STDMETHODIMP GetExtendedControl(IDispatch** ppDisp) override;
  STDMETHODIMP TransformCoords(POINTL* pPtlHimetric, POINTF* pPtfContainer, DWORD flags) override;
  STDMETHODIMP TranslateAccelerator(MSG* pMsg, DWORD modifiers) override;
  STDMETHODIMP OnFocus(BOOL gotFocus) override;
  STDMETHODIMP ShowPropertyFrame() override;

  // IAdviseSink
  STDMETHODIMP_(void) OnDataChange(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) override;
  STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG index) override;
  STDMETHODIMP_(void) OnRename(IMoniker* pmk) override;
  STDMETHODIMP_(void) OnSave() override;
  STDMETHODIMP_(void) OnClose() override;

  // IDispatch: the ambient properties (property get only).
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** ppTInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override;

 private:
  virtual ~HostSite() = default;
  void Log(const char* name, std::string args = {});

  LONG m_refs = 1;
  HostContainer* m_owner;
};

// The container's in-place frame (also its UI window). The control's active
// object arrives here through SetActiveObject.
class HostFrame : public IOleInPlaceFrame {
 public:
  explicit HostFrame(HostContainer* owner);
  void Detach() { m_owner = nullptr; }
  ULONG RefCount() const { return m_refs; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IOleWindow
  STDMETHODIMP GetWindow(HWND* phwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enterMode) override;
  // IOleInPlaceUIWindow
  STDMETHODIMP GetBorder(LPRECT lprectBorder) override;
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS widths) override;
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override;
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR name) override;
  // IOleInPlaceFrame
  STDMETHODIMP InsertMenus(HMENU hmenuShared, LPOLEMENUGROUPWIDTHS widths) override;
  STDMETHODIMP SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) override;
  STDMETHODIMP RemoveMenus(HMENU hmenuShared) override;
  STDMETHODIMP SetStatusText(LPCOLESTR text) override;
  STDMETHODIMP EnableModeless(BOOL enable) override;
  STDMETHODIMP TranslateAccelerator(LPMSG msg, WORD id) override;

 private:
  virtual ~HostFrame() = default;
  void Log(const char* name, std::string args = {});

  LONG m_refs = 1;
  HostContainer* m_owner;
};

struct HostOptions {
  int width = 800;   // client area of the container window, in pixels
  int height = 600;
  std::string title = "Navrel host";
  bool visible = true;
  // Null: a top-level window. Otherwise the container is a child of this
  // window (a frame of the caller's) and fills nothing by itself.
  HWND parent = nullptr;
  // Name handed to IOleObject::SetHostNames and answered as DISPLAYNAME.
  std::string hostName = "Navrel host";
  LCID locale = 1033;
  // A stand-alone program ends its message loop when the window goes.
  bool quitOnDestroy = false;
  // A top-level window without caption and frame (a popup). Window managers
  // leave such windows alone, which makes creating and destroying them quick
  // on a bare X server.
  bool frameless = false;
};

class HostContainer {
 public:
  explicit HostContainer(const HostOptions& options = {});
  ~HostContainer();
  HostContainer(const HostContainer&) = delete;
  HostContainer& operator=(const HostContainer&) = delete;

  // Creates the container window; S_OK when it exists already.
  HRESULT Create();
  HWND Window() const { return m_hwnd; }

  // Creates the control (in-process) and embeds it. The text is a ProgID or
  // a class id in braces.
  HRESULT Embed(const std::string& progIdOrClassId);
  HRESULT Embed(REFCLSID clsid);
  // Embeds an object created elsewhere (a module loaded by path); the
  // container takes its own reference.
  HRESULT EmbedObject(IUnknown* object);
  // The step that failed in the last Embed, for messages ("CoCreateInstance",
  // "IOleObject::DoVerb", ...); empty after success.
  const std::string& FailedStep() const { return m_failedStep; }

  bool IsEmbedded() const { return static_cast<bool>(m_object); }
  bool IsInPlaceActive() const { return m_inPlaceActive; }
  bool IsUIActive() const { return m_uiActive; }

  // The control's rectangle in the container's client area, and a request to
  // move it there (IOleInPlaceObject::SetObjectRects).
  RECT ControlRect() const { return m_controlRect; }
  HRESULT SetControlRect(const RECT& rect);
  // Sizes the container's client area; WM_SIZE then passes the new rectangle
  // to the control.
  HRESULT Resize(int width, int height);

  HRESULT UIActivate();
  // IOleInPlaceObject::InPlaceDeactivate; S_FALSE when not in place active.
  HRESULT Deactivate();
  // Deactivates, closes (OLECLOSE_NOSAVE), takes the client site away and
  // releases every reference to the control. Returns the HRESULT of
  // IOleObject::Close (the tear-down goes on when it fails); S_FALSE when
  // nothing is embedded. beforeRelease runs after the site is gone and
  // before the final Release: the place to disconnect the host's sinks, so
  // that the control could still reach them while it let go of its site.
  HRESULT Close(const std::function<void()>& beforeRelease = {});
  // What the container's final Release of the control answered at the last
  // Close: 0 when the control is gone.
  ULONG LastReleaseCount() const { return m_lastReleaseCount; }

  IUnknown* Control() const { return m_object.Get(); }
  template <class T>
  HRESULT QueryControl(REFIID iid, ComRef<T>& out) const {
    if (!m_object) return E_UNEXPECTED;
    return m_object.As(iid, out);
  }
  HWND ControlWindow() const { return m_controlWindow; }
  IOleInPlaceActiveObject* ActiveObject() const { return m_activeObject.Get(); }

  // Offers a key message aimed at the container window or one below it to
  // the control before it is dispatched, as a host's message loop does: S_OK
  // when the control took it, S_FALSE otherwise.
  HRESULT TranslateAccelerator(MSG* msg);

  CallLog& Log() { return m_log; }
  const CallLog& Log() const { return m_log; }
  AmbientProperties& Ambients() { return m_ambients; }
  // Changes an ambient property and tells the control
  // (IOleControl::OnAmbientPropertyChange).
  HRESULT ChangeAmbient(DISPID id, const VARIANT& value);

  // Builds a toolbar across the top from the embedded control's command
  // table, with the pictures of pictures (the control's language library;
  // null: the buttons show their names), and moves the control below it;
  // a top-level window grows by the toolbar's height.
  // Its clicks go to the control window as commands. S_OK when one exists
  // already; E_UNEXPECTED without a control.
  HRESULT BuildToolbar(HMODULE pictures);
  // The toolbar, or null.
  HostToolbar* Toolbar() const { return m_toolbar.get(); }

  // References that the control still holds on the site and the frame (0
  // after a clean tear-down).
  ULONG SiteReferencesHeld() const;

  // The containers alive on this thread, for the message pump.
  static const std::vector<HostContainer*>& LiveContainers();

 private:
  friend class HostSite;
  friend class HostFrame;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnSize(int width, int height);
  HRESULT ApplyObjectRects();
  RECT ClipRect() const;
  SIZEL PixelsToHimetric(int cx, int cy) const;
  // Logs an outgoing call before it is made (so the site calls it causes
  // follow it in the log), then its result.
  template <class F>
  HRESULT Outgoing(const char* name, std::string args, F call) {
    const size_t entry = m_log.Add(std::string(CallLog::kOutgoing) + name, std::move(args));
    const HRESULT hr = call();
    m_log.AppendArgs(entry, "-> " + FormatHresult(hr));
    return hr;
  }
  HRESULT Fail(const char* step, HRESULT hr);
  HRESULT EmbedOwned(ComRef<IUnknown> object);
  void TearDown(IOleObject* object, bool siteSet);

  // Called by the site and the frame.
  void SiteInPlaceActivated();
  void SiteUIActivated(bool active);
  void SiteInPlaceDeactivated();
  void FrameSetActiveObject(IOleInPlaceActiveObject* active);
  HRESULT SitePosRectChange(const RECT& rect);

  HostOptions m_options;
  HWND m_hwnd = nullptr;
  CallLog m_log;
  AmbientProperties m_ambients;
  HostSite* m_site;
  HostFrame* m_frame;

  ComRef<IUnknown> m_object;
  ComRef<IOleObject> m_oleObject;
  ComRef<IOleInPlaceObject> m_inPlaceObject;
  ComRef<IOleInPlaceActiveObject> m_activeObject;
  DWORD m_adviseCookie = 0;
  bool m_advised = false;
  bool m_inPlaceActive = false;
  bool m_uiActive = false;
  bool m_inRectChange = false;
  HWND m_controlWindow = nullptr;
  RECT m_controlRect{};
  std::unique_ptr<HostToolbar> m_toolbar;
  ULONG m_lastReleaseCount = 0;
  std::string m_failedStep;
};

// Parses "{xxxxxxxx-...}" into a class id; false for any other text.
bool ParseClassId(const std::string& text, CLSID* clsid);
// The class id of a ProgID or of a braced class id text.
HRESULT ResolveClassId(const std::string& progIdOrClassId, CLSID* clsid);
// Creates an object from a module's DllGetClassObject without the registry.
// The module stays loaded for the rest of the process: objects of it may
// outlive the caller's interest in it.
HRESULT CreateFromModule(const std::string& modulePath, REFCLSID clsid, IUnknown** object);
std::string Narrow(const wchar_t* text);   // wide to the ANSI code page
std::wstring Widen(const std::string& text);  // the ANSI code page to wide

}  // namespace Host
