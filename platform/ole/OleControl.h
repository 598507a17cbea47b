// COleControl: the base of an ActiveX control that any standard container can
// embed in place, windowed. One COM object; its interface parts are
// implemented by interface group in OleControlObject.cpp (IOleObject),
// OleControlInPlace.cpp (IOleInPlaceObject, IOleInPlaceActiveObject and the
// activation state machine), OleControlView.cpp (IViewObject2, painting),
// OleControlPersist.cpp (IPersistStreamInit, IPersistPropertyBag) and
// OleControlInfo.cpp (IOleControl, IProvideClassInfo2, IDispatch,
// ISpecifyPropertyPages, IConnectionPointContainer, ambient properties).
// OleControl.cpp holds construction, the interface map and final release.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "platform/CString.h"
#include "platform/ole/CmdTarget.h"
#include "platform/ole/ConnectionPoint.h"
#include "platform/ole/Module.h"
#include "platform/ole/Wnd.h"

// The start of every interface method of the control that does work: the
// owning control as pThis, and the module's own state for the call.
#define OLECONTROL_PROLOGUE(localClass)      \
  METHOD_PROLOGUE(COleControl, localClass) \
  AFX_MANAGE_STATE(AfxGetStaticModuleState());

class COleControl : public CWnd {
 public:
  COleControl();
  ~COleControl() override;

  // --- What a subclass gives ---
  // The control's class id; S_OK.
  virtual HRESULT GetClassID(LPCLSID pClsid) = 0;
  // String id of the user type name (looked up through the resource chain).
  virtual UINT GetUserTypeNameID() = 0;
  // OLEMISC_* bits of the control.
  virtual DWORD GetMiscStatus() = 0;
  // The property pages' class ids (owned by the control); none by default.
  virtual LPCLSID GetPropPageIDs(ULONG& cPropPages);
  // Paints the control into hdc within rcBounds; rcInvalid is the part that
  // needs it. Called for WM_PAINT and for IViewObject::Draw.
  virtual void OnDraw(HDC hdc, const RECT& rcBounds, const RECT& rcInvalid);
  // After the client site changed (also to null).
  virtual void OnSetClientSite();
  // The container says an ambient property changed (DISPID_UNKNOWN: several).
  virtual void OnAmbientPropertyChange(DISPID dispid);
  // Events were frozen (true) or thawed (false) by the container.
  virtual void OnFreezeEvents(BOOL bFreeze);
  // Back to the defaults (InitNew, or a stream that is not ours).
  virtual void OnResetState();
  // CONTROLINFO for the container; no mnemonics by default.
  virtual void OnGetControlInfo(CONTROLINFO* pControlInfo);
  // The type library that describes the control. By default the module's
  // TYPELIB resource 1 (LoadTypeLibEx on the module's path), loaded once.
  // A caller gets its own reference.
  virtual HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib);
  // Creates the control window as a child of hWndParent at rcPos (hidden).
  virtual BOOL CreateControlWindow(HWND hWndParent, const RECT& rcPos);

  // The primary dispatch interface and the events interface (the default
  // source that IProvideClassInfo2 reports); the ids must outlive the control.
  void InitializeIIDs(const IID* piidPrimary, const IID* piidEvents);

  // --- State ---
  IOleClientSite* GetClientSite() const { return m_pClientSite; }
  IOleControlSite* GetControlSite() const { return m_pControlSite; }
  BOOL IsInPlaceActive() const { return m_bInPlaceActive; }
  BOOL IsUIActive() const { return m_bUIActive; }
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
  BOOL AreEventsFrozen() const { return m_nFreezeEvents > 0; }
  // Extent in HIMETRIC (the container's unit for the control's size).
  SIZEL GetExtent() const { return m_extent; }
  // The position rectangle last given by the container (client pixels of its window).
  const RECT& GetPositionRect() const { return m_rcPos; }

  // Repaints the window when there is one, else tells the view sink.
  void InvalidateControl(const RECT* pRect = nullptr, BOOL bErase = TRUE);

  // --- Ambient properties through the site's IDispatch ---
  // Reads one ambient property as vtProp into pvProp: VT_BOOL -> BOOL*,
  // VT_I2 -> short*, VT_I4 -> long*, VT_UI4 -> ULONG*, VT_BSTR -> CString*
  // (ANSI code page), VT_DISPATCH -> IDispatch** (referenced), VT_VARIANT ->
  // VARIANT* (initialised by the caller, overwritten). FALSE when the site
  // has no such property or it does not convert; pvProp is then untouched.
  BOOL GetAmbientProperty(DISPID dispid, VARTYPE vtProp, void* pvProp);
  // USERMODE (-709); TRUE when the site does not say.
  BOOL AmbientUserMode();
  // LOCALEID (-705); the user default locale when the site does not say.
  LCID AmbientLocaleID();
  // UIDEAD (-710); FALSE when the site does not say.
  BOOL AmbientUIDead();

  // --- Activation ---
  // In-place activation, and UI activation too when bUIActivate is set
  // (the sequence is in OleControlInPlace.cpp). S_OK when active.
  HRESULT OnActivateInPlace(BOOL bUIActivate, LPMSG pMsg);
  HRESULT UIDeactivateControl();
  HRESULT InPlaceDeactivateControl();

  // --- CWnd handlers used by the control ---
  void OnPaint() override;
  void OnSetFocus(HWND hWndOld) override;
  void OnKillFocus(HWND hWndNew) override;
  int OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) override;

  // Deactivates, leaves the site and disconnects every sink, then deletes.
  void OnFinalRelease() override;
  // The primary dispatch id is answered by the IDispatch part.
  IUnknown* GetInterfaceHook(const void* iid) override;

  // The connection map: the events point (when an events id is set) and the
  // IPropertyNotifySink point. Subclasses append theirs (DECLARE_CONNECTION_MAP).
  virtual void GetConnectionMap(CConnectionPointList& points);

 protected:

  DECLARE_INTERFACE_MAP()

  // IOleObject (OleControlObject.cpp).
  BEGIN_INTERFACE_PART(OleObject, IOleObject)
    STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override;
    STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override;
    STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    STDMETHOD(Close)(DWORD dwSaveOption) override;
    STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) override;
    STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
    STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) override;
    STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                      HWND hwndParent, LPCRECT lprcPosRect) override;
    STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) override;
    STDMETHOD(Update)() override;
    STDMETHOD(IsUpToDate)() override;
    STDMETHOD(GetUserClassID)(CLSID* pClsid) override;
    STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
    STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    STDMETHOD(Unadvise)(DWORD dwConnection) override;
    STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) override;
    STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) override;
    STDMETHOD(SetColorScheme)(LOGPALETTE* pLogpal) override;
  END_INTERFACE_PART(OleObject)

  // IOleInPlaceObject (OleControlInPlace.cpp).
  BEGIN_INTERFACE_PART(OleInPlaceObject, IOleInPlaceObject)
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
    STDMETHOD(InPlaceDeactivate)() override;
    STDMETHOD(UIDeactivate)() override;
    STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    STDMETHOD(ReactivateAndUndo)() override;
  END_INTERFACE_PART(OleInPlaceObject)

  // IOleInPlaceActiveObject (OleControlInPlace.cpp).
  BEGIN_INTERFACE_PART(OleInPlaceActiveObject, IOleInPlaceActiveObject)
    STDMETHOD(GetWindow)(HWND* phwnd) override;
    STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
    STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) override;
    STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) override;
    STDMETHOD(OnDocWindowActivate)(BOOL fActivate) override;
    STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                            BOOL fFrameWindow) override;
    STDMETHOD(EnableModeless)(BOOL fEnable) override;
  END_INTERFACE_PART(OleInPlaceActiveObject)

  // IViewObject2 (OleControlView.cpp).
  BEGIN_INTERFACE_PART(ViewObject, IViewObject2)
    STDMETHOD(Draw)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                    HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                    BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR dwContinue),
                    ULONG_PTR dwContinue) override;
    STDMETHOD(GetColorSet)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                           HDC hicTargetDev, LOGPALETTE** ppColorSet) override;
    STDMETHOD(Freeze)(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DWORD* pdwFreeze) override;
    STDMETHOD(Unfreeze)(DWORD dwFreeze) override;
    STDMETHOD(SetAdvise)(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    STDMETHOD(GetAdvise)(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    STDMETHOD(GetExtent)(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                         LPSIZEL lpsizel) override;
  END_INTERFACE_PART(ViewObject)

  // IPersistStreamInit, also answered for IPersist and IPersistStream (the
  // latter's methods are the leading slots of the former) (OleControlPersist.cpp).
  BEGIN_INTERFACE_PART(PersistStreamInit, IPersistStreamInit)
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    STDMETHOD(IsDirty)() override;
    STDMETHOD(Load)(LPSTREAM pStm) override;
    STDMETHOD(Save)(LPSTREAM pStm, BOOL fClearDirty) override;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) override;
    STDMETHOD(InitNew)() override;
  END_INTERFACE_PART(PersistStreamInit)

  // IPersistPropertyBag (OleControlPersist.cpp).
  BEGIN_INTERFACE_PART(PersistPropertyBag, IPersistPropertyBag)
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    STDMETHOD(InitNew)() override;
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;
  END_INTERFACE_PART(PersistPropertyBag)

  // IOleControl (OleControlInfo.cpp).
  BEGIN_INTERFACE_PART(OleControl, IOleControl)
    STDMETHOD(GetControlInfo)(CONTROLINFO* pCI) override;
    STDMETHOD(OnMnemonic)(MSG* pMsg) override;
    STDMETHOD(OnAmbientPropertyChange)(DISPID dispID) override;
    STDMETHOD(FreezeEvents)(BOOL bFreeze) override;
  END_INTERFACE_PART(OleControl)

  // IProvideClassInfo2 (OleControlInfo.cpp).
  BEGIN_INTERFACE_PART(ProvideClassInfo, IProvideClassInfo2)
    STDMETHOD(GetClassInfo)(ITypeInfo** ppTI) override;
    STDMETHOD(GetGUID)(DWORD dwGuidKind, GUID* pGUID) override;
  END_INTERFACE_PART(ProvideClassInfo)

  // IDispatch of the primary dispatch interface (OleControlInfo.cpp).
  BEGIN_INTERFACE_PART(Dispatch, IDispatch)
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                             DISPID* rgDispId) override;
    STDMETHOD(Invoke)(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                      DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                      UINT* puArgErr) override;
  END_INTERFACE_PART(Dispatch)

  // ISpecifyPropertyPages (OleControlInfo.cpp).
  BEGIN_INTERFACE_PART(SpecifyPropertyPages, ISpecifyPropertyPages)
    STDMETHOD(GetPages)(CAUUID* pPages) override;
  END_INTERFACE_PART(SpecifyPropertyPages)

  // IConnectionPointContainer over the connection map (OleControlInfo.cpp).
  BEGIN_INTERFACE_PART(ConnPtContainer, IConnectionPointContainer)
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override;
  END_INTERFACE_PART(ConnPtContainer)

  // The control's own connection points.
  class XEventConnPt : public CConnectionPoint {
   public:
    explicit XEventConnPt(COleControl* owner) : m_pControl(owner) {}
    REFIID GetIID() override;

   private:
    COleControl* m_pControl;
  } m_xEventConnPt{this};

  class XPropConnPt : public CConnectionPoint {
   public:
    REFIID GetIID() override { return IID_IPropertyNotifySink; }
  } m_xPropConnPt;

 private:
  // The type information of a guid in the control's type library.
  HRESULT GetTypeInfoOfGuid(LCID lcid, REFGUID guid, ITypeInfo** ppTI);
  // Moves the window to rcPos and clips it to rcClip (both in the parent's client pixels).
  void ApplyObjectRects(const RECT& rcPos, const RECT* prcClip);
  // Releases every pointer into the current in-place site.
  void ReleaseInPlaceSite();
  // Leaves the client site (deactivating first) and tells OnSetClientSite.
  void ReleaseClientSite();
  // Releases the client site's pointers, nothing else.
  void DropClientSite();
  // The stream form of the persistent state: a small version block.
  HRESULT SaveState(IStream* pStm);
  HRESULT LoadState(IStream* pStm);
  // Marks the control initialised by InitNew or Load; E_UNEXPECTED when it
  // already was.
  HRESULT BeginInitialize();
  // Pixels of the screen per logical inch, for HIMETRIC conversions.
  static SIZE ScreenPixelsPerInch();
  SIZE ExtentToPixels(SIZEL extent) const;
  SIZEL PixelsToExtent(int cx, int cy) const;
  // Tells the view sink that the picture changed.
  void SendViewChange();

  const IID* m_piidPrimary = nullptr;
  const IID* m_piidEvents = nullptr;

  IOleClientSite* m_pClientSite = nullptr;
  IOleControlSite* m_pControlSite = nullptr;
  IDispatch* m_pAmbientDispatch = nullptr;
  IOleAdviseHolder* m_pOleAdviseHolder = nullptr;

  IAdviseSink* m_pViewAdviseSink = nullptr;
  DWORD m_dwViewAspects = 0;
  DWORD m_dwViewAdvf = 0;
  DWORD m_nFreezeView = 0;
  DWORD m_nextFreezeKey = 0;

  IOleInPlaceSite* m_pInPlaceSite = nullptr;
  IOleInPlaceFrame* m_pInPlaceFrame = nullptr;
  IOleInPlaceUIWindow* m_pInPlaceDoc = nullptr;
  BOOL m_bInPlaceActive = FALSE;
  BOOL m_bUIActive = FALSE;
  // Set while OnActivateInPlace runs, so focus messages it causes do not recurse.
  BOOL m_bActivating = FALSE;

  SIZEL m_extent;
  RECT m_rcPos = {0, 0, 0, 0};
  BOOL m_bModified = FALSE;
  BOOL m_bInitialized = FALSE;
  LONG m_nFreezeEvents = 0;

  ITypeLib* m_pTypeLib = nullptr;
  BOOL m_bFinalReleasing = FALSE;
};

// The default extent of a new control in HIMETRIC (2 by 1 inches).
constexpr LONG kOleControlDefaultExtentX = 5080;
constexpr LONG kOleControlDefaultExtentY = 2540;
