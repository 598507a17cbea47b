// FakeActiveX: an outside ActiveX control of the tests' own, for the
// container site and for the back-ends that host outside controls. It offers
// IOleObject, IOleInPlaceObject, IOleInPlaceActiveObject, IViewObject2,
// IPersistStreamInit, IProvideClassInfo2 (over a coclass type library built
// at run time: a default dispatch interface and a default source
// dispinterface), IConnectionPointContainer with one point for the source
// interface, and IDispatch, whose members a derived fake supplies (OnInvoke
// and the name table). It records what its site asks of it, makes a real
// child window of the site's window when it is activated in place, paints a
// solid colour through IViewObject::Draw and fires events to its sinks.
//
// FakeActiveXClass registers a maker for a class id (and a ProgID) in
// process for its lifetime, so CoCreateInstance and CLSIDFromProgID find it.
// Thread: the test's GUI thread (an STA).
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <vector>

namespace Fake {

// How the control tells its source interface.
enum class ClassInfoKind {
  kClassInfo2,   // IProvideClassInfo2::GetGUID answers
  kCoclassOnly,  // only IProvideClassInfo: the coclass's type information
  kNone,         // neither
};

// Arguments for Fire and for derived fakes' results. Str allocates a BSTR
// that Fire frees; the by-reference ones point at the test's storage.
VARIANT I2(short value);
VARIANT I4(long value);
VARIANT R8(double value);
VARIANT Bool(bool value);
VARIANT Str(const wchar_t* text);
VARIANT Disp(IDispatch* object);  // borrowed
VARIANT BoolRef(VARIANT_BOOL* p);
VARIANT I2Ref(short* p);
VARIANT I4Ref(long* p);

// Argument i of a call in declared order (DISPPARAMS holds them reversed),
// or null past the positional ones.
VARIANT* ArgAt(DISPPARAMS* params, UINT i);

class FakeActiveX : public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IViewObject2,
                    public IPersistStreamInit,
                    public IProvideClassInfo2,
                    public IConnectionPointContainer,
                    public IDispatch {
 public:
  // Starts with one reference, the creator's.
  FakeActiveX(REFCLSID clsid, REFIID dispatchIid, REFIID eventsIid);
  FakeActiveX(const FakeActiveX&) = delete;
  FakeActiveX& operator=(const FakeActiveX&) = delete;

  // --- Behaviour, set before the site gets the control ---
  ClassInfoKind classInfo = ClassInfoKind::kClassInfo2;
  HRESULT initNewResult = S_OK;
  // What DoVerb(OLEIVERB_INPLACEACTIVATE) answers; on failure it does nothing.
  HRESULT inPlaceResult = S_OK;
  // Fired without arguments from Unadvise, InPlaceDeactivate, Close and
  // SetClientSite(null), as controls do that report their state as they go.
  DISPID fireDuringTeardown = DISPID_UNKNOWN;
  // Unadvise says S_OK but keeps the sink: a control that leaks its sinks.
  bool keepSinks = false;
  // IViewObject::Draw fills its bounds with this.
  COLORREF drawColor = RGB(0x20, 0x80, 0xC0);
  // TranslateAccelerator takes this key (S_OK) and no other (S_FALSE).
  UINT acceleratorKey = VK_F5;

  // --- What happened ---
  // The site's calls in order: "SetClientSite", "InitNew", "DoVerb -5",
  // "SetObjectRects 0 0 300 200", "Advise", "Unadvise", "UIActivate",
  // "UIDeactivate", "InPlaceDeactivate", "Close", "SetClientSite null",
  // "TranslateAccelerator 116", "Draw 10 10 50 40", "SetExtent", "Invoke 3",
  // "GetIDsOfNames Zoom".
  std::vector<std::string> calls;
  // The window made at in-place activation; null when not active.
  HWND window = nullptr;
  // The site as last set (null after SetClientSite(null)).
  IOleClientSite* Site() const noexcept { return m_site; }
  size_t SinkCount() const noexcept { return m_sinks.size(); }
  // The position calls in order, without the others.
  std::vector<std::string> CallsStartingWith(const char* prefix) const;

  // Calls Invoke(dispid, DISPATCH_METHOD) on every sink with args in
  // declared order; returns how many sinks were called. Frees the BSTRs
  // among args.
  int Fire(DISPID dispid, std::vector<VARIANT> args = {});

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* pClientSite) override;
  STDMETHODIMP GetClientSite(IOleClientSite** ppClientSite) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD dwSaveOption) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
  STDMETHODIMP DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND hwndParent,
                      LPCRECT lprcPosRect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* pClsid) override;
  STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
  STDMETHODIMP SetExtent(DWORD, SIZEL* psizel) override;
  STDMETHODIMP GetExtent(DWORD, SIZEL* psizel) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
  STDMETHODIMP GetMiscStatus(DWORD, DWORD* pdwStatus) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
  // IOleWindow (through both in-place interfaces)
  STDMETHODIMP GetWindow(HWND* phwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceObject
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }
  // IOleInPlaceActiveObject
  STDMETHODIMP TranslateAccelerator(LPMSG lpmsg) override;
  STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
  STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  // IViewObject2
  STDMETHODIMP Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                    LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                    ULONG_PTR) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
  STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
  STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) override;
  // IPersistStreamInit
  STDMETHODIMP GetClassID(CLSID* pClassID) override;
  STDMETHODIMP IsDirty() override { return S_FALSE; }
  STDMETHODIMP Load(LPSTREAM) override { return E_NOTIMPL; }
  STDMETHODIMP Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  STDMETHODIMP InitNew() override;
  // IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** ppTI) override;
  STDMETHODIMP GetGUID(DWORD dwGuidKind, GUID* pGUID) override;
  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;
  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override;
  STDMETHODIMP Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                      VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

 protected:
  virtual ~FakeActiveX();
  // A member of the dispatch interface; the base knows none
  // (DISP_E_MEMBERNOTFOUND).
  virtual HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr);
  // Names for GetIDsOfNames, compared without case.
  std::vector<std::pair<std::wstring, DISPID>> names;

 private:
  class XConnectionPoint final : public IConnectionPoint {
   public:
    explicit XConnectionPoint(FakeActiveX* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_owner->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_owner->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

   private:
    FakeActiveX* m_owner;
  };

  void Record(std::string call) { calls.push_back(std::move(call)); }
  void FireTeardownEvent();
  HRESULT LoadClassTypeInfo();
  // The in-place sequence a control runs with its site; Deactivate undoes it.
  HRESULT ActivateInPlace(IOleClientSite* site);
  void Deactivate();

  LONG m_refs = 1;
  CLSID m_clsid;
  IID m_dispatchIid;
  IID m_eventsIid;
  IOleClientSite* m_site = nullptr;
  IOleInPlaceSite* m_inPlaceSite = nullptr;
  IOleInPlaceFrame* m_frame = nullptr;
  bool m_uiActive = false;
  SIZEL m_extent = {2540, 2540};
  ITypeLib* m_typeLib = nullptr;
  ITypeInfo* m_coclassInfo = nullptr;
  XConnectionPoint m_point;
  struct Sink {
    DWORD cookie;
    IDispatch* dispatch;
  };
  std::vector<Sink> m_sinks;
  DWORD m_nextCookie = 1;
};

// The fake's class in process: CoCreateInstance(clsid) gets maker()'s
// object. With a ProgID, CLSIDFromProgID finds the class too (a registry
// key under HKEY_CLASSES_ROOT for the object's life).
class FakeActiveXClass final : public IClassFactory {
 public:
  using Maker = std::function<FakeActiveX*()>;
  FakeActiveXClass(REFCLSID clsid, Maker maker, const wchar_t* progId = nullptr);
  ~FakeActiveXClass();
  FakeActiveXClass(const FakeActiveXClass&) = delete;
  FakeActiveXClass& operator=(const FakeActiveXClass&) = delete;

  // S_OK when the class (and the ProgID) are registered.
  HRESULT registered = E_FAIL;
  // How many objects were made; the last one, with a reference of ours.
  int made = 0;
  FakeActiveX* Last() const noexcept { return m_last; }
  // Drops our reference to the last object; returns what Release returned
  // (0 when nobody else holds it any more).
  ULONG ReleaseLast();

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  // The class lives on the test's stack: no counting.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override;
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  Maker m_maker;
  DWORD m_cookie = 0;
  std::wstring m_progId;
  FakeActiveX* m_last = nullptr;
};

}  // namespace Fake
