// CAxHost: the container site for one outside ActiveX control (map
// controls, the system's web browser). It creates the control by class id or
// ProgID inside a child window of its own (the window that has the control
// id), activates it in place over that window's client area, keeps it sized
// to it, forwards keyboard accelerators and focus, draws it into a device
// context through IViewObject, advises the control's event interface and
// routes each event by dispatch id to the owner's handlers (CAxEventArgs
// gives the arguments in declared order, by-reference ones writable), and
// tears everything down in order: events off, in-place deactivation, Close,
// client site cleared, references released.
//
// The site objects (client site, in-place site, control site, ambient
// properties, the minimal in-place frame) and the event sink are COM objects
// of their own that only point back at the CAxHost; teardown cuts that
// pointer first, so a control that calls or fires late reaches nothing.
// Thread: the GUI thread that created the control (an STA), only.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>

#include <functional>
#include <map>

#include "platform/CString.h"
#include "platform/ComPtr.h"
#include "platform/ole/Dispatch.h"
#include "platform/ole/Wnd.h"

class CAxHost;
class CAxSite;
class CAxEventSink;

// The arguments of one event as the control sent them. Index 0 is the first
// argument the event declares (DISPPARAMS holds them the other way round).
// Valid only during the handler call.
class CAxEventArgs {
 public:
  CAxEventArgs(DISPID dispid, DISPPARAMS* params, VARIANT* result) noexcept
      : m_dispid(dispid), m_params(params), m_result(result) {}

  DISPID GetDispId() const noexcept { return m_dispid; }
  // Positional arguments (named ones are not counted).
  UINT Count() const noexcept;
  // Argument i as sent (by-reference ones with VT_BYREF); null past the end.
  VARIANT* At(UINT i) const noexcept;
  // Argument i converted (by-reference values read through); the fallback
  // when it is missing or does not convert.
  int16_t Int16(UINT i, int16_t fallback = 0) const noexcept;
  int32_t Int32(UINT i, int32_t fallback = 0) const noexcept;
  double Double(UINT i, double fallback = 0.0) const noexcept;
  bool Bool(UINT i, bool fallback = false) const noexcept;
  CString String(UINT i, UINT codePage = CP_ACP) const;
  // The object argument with a reference for the caller; null when it is none.
  Base::ComPtr<IDispatch> Dispatch(UINT i) const noexcept;
  // Writes through a by-reference argument: VT_BYREF with the matching type
  // or VT_BYREF|VT_VARIANT (then the variant takes the new value). False
  // when the argument is missing or not by reference.
  bool SetBool(UINT i, bool value) const noexcept;
  bool SetInt16(UINT i, int16_t value) const noexcept;
  bool SetInt32(UINT i, int32_t value) const noexcept;
  // Where the event's return value goes; null when the control wants none.
  VARIANT* Result() const noexcept { return m_result; }

 private:
  DISPID m_dispid;
  DISPPARAMS* m_params;
  VARIANT* m_result;
};

// The default source dispinterface of a control: IProvideClassInfo2's
// GUIDKIND_DEFAULT_SOURCE_DISP_IID, else the implemented interface of its
// coclass (IProvideClassInfo::GetClassInfo) marked default and source.
// E_NOINTERFACE when neither gives one; *iid is GUID_NULL then.
HRESULT FindDefaultEventInterface(IUnknown* control, IID* iid);

// A handler of one event. It may destroy the host (the call is then simply
// the last thing that touched it); what it throws is swallowed.
using AxEventHandler = std::function<void(CAxEventArgs&)>;

// Owned by its creator like any CWnd. Destroying the window (or the parent
// window) or the object tears the control down.
class CAxHost : public CWnd {
 public:
  CAxHost();
  ~CAxHost() override;
  CAxHost(const CAxHost&) = delete;
  CAxHost& operator=(const CAxHost&) = delete;

  // --- Creation ---
  // Creates the control of clsid inside a new child window of pParentWnd
  // with the control id nID, the style (WS_CHILD and WS_CLIPCHILDREN are
  // added), the name and rect (in the parent's client coordinates), activates
  // it in place over the window's client area and advises its default event
  // interface (found through IProvideClassInfo2, else the coclass's type
  // information; a control without one is hosted without events). FALSE when
  // the control cannot be made, initialised or activated: then nothing is
  // left (no window, no control) and GetCreateError says why
  // (REGDB_E_CLASSNOTREG for a class that is not registered).
  BOOL CreateControl(REFCLSID clsid, const char* lpszWindowName, DWORD dwStyle, const RECT& rect,
                     CWnd* pParentWnd, UINT nID);
  // The class as a ProgID ("Vendor.Control.1") or a class id in braces;
  // CO_E_CLASSSTRING when it names no class.
  BOOL CreateControl(const char* lpszClass, const char* lpszWindowName, DWORD dwStyle,
                     const RECT& rect, CWnd* pParentWnd, UINT nID);
  // S_OK after a successful creation; else the failure of the last one.
  HRESULT GetCreateError() const noexcept { return m_createError; }

  // --- The control ---
  bool HasControl() const noexcept { return m_unknown != nullptr; }
  // Borrowed; null without control.
  IUnknown* GetControlUnknown() const noexcept { return m_unknown.Get(); }
  IDispatch* GetControlDispatch() const noexcept { return m_dispatch.GetDispatch(); }
  // Calls on the control's dispatch interface (empty without control).
  const CDispatchDriver& GetDispatchDriver() const noexcept { return m_dispatch; }
  // The control's own window while it is active in place; else null.
  HWND GetControlWindow() const;
  bool IsInPlaceActive() const noexcept { return m_inPlaceActive; }
  bool IsUIActive() const noexcept { return m_uiActive; }

  // --- Events ---
  // The handler of an event by dispatch id (an empty one removes it). Events
  // without a handler are received and ignored. Set handlers before
  // CreateControl to see events fired during activation.
  void SetEventHandler(DISPID dispid, AxEventHandler handler);
  // Connects the sink to the control's connection point for iid instead of
  // the default one (the browser's DWebBrowserEvents2, say). The old
  // connection is dropped first. E_UNEXPECTED without control; the point's
  // failure (CONNECT_E_NOCONNECTION) when the control has no such point.
  HRESULT AdviseEvents(REFIID iid);
  // The interface the sink is connected to; GUID_NULL when none.
  const IID& GetEventIID() const noexcept { return m_eventIid; }

  // --- Drawing, focus, keys ---
  // Draws the control into hdc over bounds (IViewObject::Draw of the
  // content); for printing and pictures. E_UNEXPECTED without control,
  // E_NOINTERFACE when it cannot draw.
  HRESULT DrawControl(HDC hdc, const RECT& bounds);
  // Key messages for the control's windows go to its active object first.
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // --- Teardown ---
  // Tears the control down in order (events off, InPlaceDeactivate, Close,
  // SetClientSite(null), references released); the window stays, empty.
  // Safe to call again and from inside an event handler.
  void DestroyControl();

 protected:
  // Further interfaces of the site (IDocHostUIHandler, IServiceProvider,
  // IOleCommandTarget): asked for every interface the site does not offer
  // itself, while the control is hosted. S_OK with a reference in *ppv, or
  // E_NOINTERFACE (the base). What is handed out must stay usable until
  // DestroyControl has ended; its QueryInterface should answer other
  // interfaces through GetSiteUnknown, so the site keeps one identity.
  virtual HRESULT QuerySiteInterface(REFIID riid, void** ppv);
  // An ambient property (DISPID_AMBIENT_...): S_OK with *result set, or
  // DISP_E_MEMBERNOTFOUND. The base answers user mode (TRUE), locale
  // (the user's), font (the GUI font), back and fore colours (the window
  // colours), display name (the window name), message reflection, hatching,
  // grab handles, UI dead and "display as default" (all FALSE), mnemonics
  // (FALSE) and auto clip (TRUE). Override to add or change answers; call
  // the base for the rest.
  virtual HRESULT GetAmbientProperty(DISPID dispid, VARIANT* result);
  // The site's IUnknown (no reference added); null without control.
  IUnknown* GetSiteUnknown() const noexcept;

  // Keep the control sized to the window, hand it the focus, tear down.
  void OnSize(UINT nType, int cx, int cy) override;
  void OnSetFocus(HWND hWndOld) override;
  void OnDestroy() override;

 private:
  friend class CAxSite;
  friend class CAxEventSink;

  // The steps of creation after the class id is known.
  HRESULT CreateAndActivate(REFCLSID clsid, const char* lpszWindowName, DWORD dwStyle,
                            const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Drops the event connection (the sink is cut off first).
  void DisconnectEvents();
  // Called by the site objects.
  void OnSiteInPlaceActivate();
  void OnSiteInPlaceDeactivate();
  void OnSiteUIActivate(bool active);
  void OnSiteActiveObject(IOleInPlaceActiveObject* active);
  void OnSitePosRectChange(const RECT& rect);
  // Called by the sink: runs the handler of dispid.
  void OnControlEvent(DISPID dispid, DISPPARAMS* params, VARIANT* result);

  Base::ComPtr<IUnknown> m_unknown;
  Base::ComPtr<IOleObject> m_oleObject;
  Base::ComPtr<IOleInPlaceObject> m_inPlaceObject;
  Base::ComPtr<IOleInPlaceActiveObject> m_activeObject;
  CDispatchDriver m_dispatch;
  CAxSite* m_site = nullptr;  // one reference held
  CAxEventSink* m_sink = nullptr;  // one reference held while connected
  Base::ComPtr<IConnectionPoint> m_connectionPoint;
  DWORD m_cookie = 0;
  IID m_eventIid = GUID_NULL;
  std::map<DISPID, AxEventHandler> m_handlers;
  CString m_displayName;
  HRESULT m_createError = S_OK;
  bool m_inPlaceActive = false;
  bool m_uiActive = false;
  bool m_tearingDown = false;
};
