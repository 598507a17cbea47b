// COleControl embedded in a small recording container: the activation
// sequence, resizing and clipping, UI activation, deactivation, close and
// final release; verbs; identity rules; drawing; persistence; the
// descriptive interfaces; ambient properties.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ole/OleControl.h"

namespace {

// {6A1B2C3D-0001-4E5F-8A9B-0C1D2E3F4A50} and neighbours: ids of the test control.
const CLSID kTestClsid = {0x6a1b2c3d, 0x0001, 0x4e5f, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x50}};
const IID kPrimaryIid = {0x6a1b2c3d, 0x0002, 0x4e5f, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x50}};
const IID kEventsIid = {0x6a1b2c3d, 0x0003, 0x4e5f, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x50}};
const CLSID kPageClsid = {0x6a1b2c3d, 0x0004, 0x4e5f, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x50}};
const GUID kLibId = {0x6a1b2c3d, 0x0005, 0x4e5f, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x50}};

// Three different channel values, so a pixel check also catches swapped red and blue.
constexpr COLORREF kDrawColor = RGB(200, 30, 40);

// A control with the few overrides the tests need: fixed ids, a solid fill as its drawing, and
// counters for the calls that the base class makes into it. It tells its owner about deletion
// through a counter and not by a flag of its own, because the object no longer exists when the
// test looks.
class TestControl : public COleControl {
 public:
  explicit TestControl(int* destroyed = nullptr) : m_destroyed(destroyed) {
    InitializeIIDs(&kPrimaryIid, &kEventsIid);
  }
  ~TestControl() override {
    // The counter belongs to the test and must outlive the control. A null pointer means that
    // nobody wants to know.
    if (m_destroyed) ++*m_destroyed;
  }

  HRESULT GetClassID(LPCLSID pClsid) override {
    *pClsid = kTestClsid;
    return S_OK;
  }
  // A string id the test program does not contain, so GetUserType has to fall back to the
  // registry.
  UINT GetUserTypeNameID() override { return 8001; }
  DWORD GetMiscStatus() override { return 0x20191; }
  LPCLSID GetPropPageIDs(ULONG& cPropPages) override {
    // Static because the method returns a pointer to it; a local array would be gone by the time
    // the caller reads the page id.
    static CLSID pages[] = {kPageClsid};
    cPropPages = 1;
    return pages;
  }
  void OnDraw(HDC hdc, const RECT& rcBounds, const RECT&) override {
    ++drawCount;
    lastBounds = rcBounds;
    HBRUSH brush = CreateSolidBrush(kDrawColor);
    FillRect(hdc, &rcBounds, brush);
    DeleteObject(brush);
  }
  void OnSetClientSite() override { ++siteChanges; }
  void OnAmbientPropertyChange(DISPID dispid) override { lastAmbientChange = dispid; }
  // Lets a test supply a library built at run time. The reference added here belongs to the
  // caller, while the typeLib field itself holds none. As long as the field is null, the base
  // class looks for the library, which fails in this program because it has no TYPELIB resource.
  HRESULT GetTypeLib(LCID lcid, ITypeLib** ppTypeLib) override {
    if (!typeLib) return COleControl::GetTypeLib(lcid, ppTypeLib);
    typeLib->AddRef();
    *ppTypeLib = typeLib;
    return S_OK;
  }

  int drawCount = 0;
  RECT lastBounds = {};
  int siteChanges = 0;
  DISPID lastAmbientChange = 0;
  ITypeLib* typeLib = nullptr;  // not owned

 private:
  int* m_destroyed;
};

using Log = std::vector<std::string>;

// The container's frame: records the calls that UI activation makes.
class RecordingFrame final : public IOleInPlaceFrame {
 public:
  RecordingFrame(Log& log, HWND hwnd) : m_log(log), m_hwnd(hwnd) {}
  ~RecordingFrame() {
    // Drops an active object that a control left behind, so the frame does not keep that control
    // alive.
    if (active) active->Release();
  }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    // The four interfaces lie on one line of inheritance, so a single pointer serves them all.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleWindow) ||
        IsEqualIID(riid, IID_IOleInPlaceUIWindow) || IsEqualIID(riid, IID_IOleInPlaceFrame)) {
      *ppv = static_cast<IOleInPlaceFrame*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref; }
  // Counts without deleting: the frame is a member of the site and dies with it. The count lets
  // tests check that a control returned every reference, which brings it back to 1.
  STDMETHODIMP_(ULONG) Release() override { return --ref; }
  STDMETHODIMP GetWindow(HWND* phwnd) override {
    *phwnd = m_hwnd;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS widths) override {
    m_log.push_back(widths ? "Frame.SetBorderSpace" : "Frame.SetBorderSpace(null)");
    return S_OK;
  }
  // The log tells setting an object apart from clearing it. The new object is referenced before
  // the old one is released, so passing the same object twice cannot destroy it in between.
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* obj, LPCOLESTR) override {
    m_log.push_back(obj ? "Frame.SetActiveObject" : "Frame.SetActiveObject(null)");
    if (obj) obj->AddRef();
    if (active) active->Release();
    active = obj;
    return S_OK;
  }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return E_NOTIMPL; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  IOleInPlaceActiveObject* active = nullptr;
  LONG ref = 1;

 private:
  Log& m_log;
  HWND m_hwnd;
};

// A minimal container site: client site, in-place site, control site and
// ambient properties, recording every call that matters for activation.
class RecordingSite final : public IOleClientSite,
                            public IOleInPlaceSite,
                            public IOleControlSite,
                            public IDispatch {
 public:
  // The frame gets a reference to the site's log, so both write into one list and the order of
  // calls between site and frame can be checked. This relies on log being declared before frame.
  explicit RecordingSite(HWND hwnd) : frame(log, hwnd), m_hwnd(hwnd) {}

  // Each of the four bases brings its own IUnknown, so the client site part is picked to answer
  // for it; identity needs one fixed pointer. The switches offerInPlace and offerAmbient make the
  // site deny an interface, which tests use to play a poorer container. The output is cleared
  // first, so the refusing paths leave null.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) {
      *ppv = static_cast<IOleClientSite*>(this);
    } else if (IsEqualIID(riid, IID_IOleInPlaceSite) || IsEqualIID(riid, IID_IOleWindow)) {
      if (!offerInPlace) return E_NOINTERFACE;
      *ppv = static_cast<IOleInPlaceSite*>(this);
    } else if (IsEqualIID(riid, IID_IOleControlSite)) {
      *ppv = static_cast<IOleControlSite*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch)) {
      if (!offerAmbient) return E_NOINTERFACE;
      *ppv = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref; }
  // Never deletes; the fixture or the test's stack owns the site. The count starts at 1, and a
  // return to 1 means that the control kept nothing.
  STDMETHODIMP_(ULONG) Release() override { return --ref; }

  // IOleClientSite
  STDMETHODIMP SaveObject() override {
    log.push_back("SaveObject");
    return S_OK;
  }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** ppmk) override {
    *ppmk = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** pp) override {
    *pp = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override {
    log.push_back("ShowObject");
    return S_OK;
  }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP GetWindow(HWND* phwnd) override {
    log.push_back("GetWindow");
    *phwnd = m_hwnd;
    return S_OK;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP CanInPlaceActivate() override {
    log.push_back("CanInPlaceActivate");
    // Set to S_FALSE by a test to refuse activation; that is a success code, so the control must
    // compare with S_OK and not just test for failure.
    return canActivate;
  }
  STDMETHODIMP OnInPlaceActivate() override {
    log.push_back("OnInPlaceActivate");
    return S_OK;
  }
  STDMETHODIMP OnUIActivate() override {
    log.push_back("OnUIActivate");
    return S_OK;
  }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                LPRECT lprcPosRect, LPRECT lprcClipRect,
                                LPOLEINPLACEFRAMEINFO lpFrameInfo) override {
    log.push_back("GetWindowContext");
    *ppFrame = nullptr;
    *ppDoc = nullptr;
    // The outputs are already null here, so a control that releases them after the failure finds
    // nothing. The failure comes after OnInPlaceActivate was logged, which is the interesting
    // moment: the control then has to undo the activation.
    if (FAILED(windowContextResult)) return windowContextResult;
    // The caller receives its own reference to the frame and has to release it. The document
    // window stays null, which tells the control that the frame is the only window to deal with.
    frame.AddRef();
    *ppFrame = &frame;
    *lprcPosRect = pos;
    *lprcClipRect = clip;
    lpFrameInfo->fMDIApp = FALSE;
    lpFrameInfo->hwndFrame = m_hwnd;
    lpFrameInfo->haccel = nullptr;
    lpFrameInfo->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override {
    log.push_back("OnUIDeactivate");
    return S_OK;
  }
  STDMETHODIMP OnInPlaceDeactivate() override {
    log.push_back("OnInPlaceDeactivate");
    return S_OK;
  }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT rc) override {
    log.push_back("OnPosRectChange");
    // Only notes the wish. A real container would answer with SetObjectRects; this one does not,
    // so the control's window keeps its size and the test sees the bare request.
    requestedPos = *rc;
    return S_OK;
  }

  // IOleControlSite
  STDMETHODIMP OnControlInfoChanged() override { return S_OK; }
  STDMETHODIMP LockInPlaceActive(BOOL) override { return S_OK; }
  STDMETHODIMP GetExtendedControl(IDispatch** pp) override {
    *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP TranslateAccelerator(MSG* msg, DWORD modifiers) override {
    log.push_back("TranslateAccelerator");
    // Keeps the key and modifiers from the message, and the answer can be set by a test: S_FALSE
    // passes the key on, S_OK claims it.
    lastAcceleratorKey = static_cast<UINT>(msg->wParam);
    lastModifiers = modifiers;
    return acceleratorResult;
  }
  STDMETHODIMP OnFocus(BOOL fGotFocus) override {
    log.push_back(fGotFocus ? "OnFocus(1)" : "OnFocus(0)");
    return S_OK;
  }
  STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

  // IDispatch: the ambient properties.
  STDMETHODIMP GetTypeInfoCount(UINT* p) override {
    *p = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override {
    *pp = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    // Ambient properties are read only, and a get needs somewhere to put the value. Anything else,
    // including an id not handled below, looks like an unknown member, and the control then has to
    // use its default.
    if (!(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
    if (id == DISPID_AMBIENT_USERMODE) {
      V_VT(result) = VT_BOOL;
      V_BOOL(result) = userMode ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
    if (id == DISPID_AMBIENT_LOCALEID) {
      V_VT(result) = VT_I4;
      V_I4(result) = static_cast<LONG>(localeId);
      return S_OK;
    }
    if (id == DISPID_AMBIENT_DISPLAYNAME) {
      V_VT(result) = VT_BSTR;
      // A new string for each call; the caller owns it and frees it with the VARIANT.
      V_BSTR(result) = SysAllocString(L"Map 1");
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }

  // The activation-related calls only (focus reports depend on the window manager).
  Log Sequence() const {
    Log out;
    for (const std::string& s : log) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test
      // that covers both OnFocus(1) and OnFocus(0). Accelerator calls are left out as well; tests
      // that care about either read the raw log.
      if (s.rfind("OnFocus", 0) != 0 && s != "TranslateAccelerator") out.push_back(s);
    }
    return out;
  }

  Log log;
  RecordingFrame frame;
  HRESULT canActivate = S_OK;
  HRESULT windowContextResult = S_OK;
  HRESULT acceleratorResult = S_FALSE;
  bool offerInPlace = true;
  bool offerAmbient = true;
  BOOL userMode = FALSE;
  LCID localeId = 0x0407;
  RECT pos = {10, 20, 210, 120};
  RECT clip = {0, 0, 1000, 1000};
  RECT requestedPos = {};
  UINT lastAcceleratorKey = 0;
  DWORD lastModifiers = 0;
  LONG ref = 1;

 private:
  HWND m_hwnd;
};

// Empties the thread's message queue and returns without waiting, so effects of posted messages
// are in place before a test looks.
void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Queries an interface and records a test failure if that does not succeed, but lets the test run
// on. The pointer carries a reference that the caller must release.
template <typename I>
I* QueryAs(IUnknown* unk, REFIID iid) {
  I* p = nullptr;
  EXPECT_EQ(S_OK, unk->QueryInterface(iid, reinterpret_cast<void**>(&p)));
  return p;
}

// The container's window, a control and its site, OLE initialised.
class OleControlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    // Read before the control exists, so the baseline leaves out the lock that the control takes.
    // ReleaseLast later compares against it.
    baseLocks = AfxOleGetLockCount();
    container = s_container;
    ASSERT_NE(nullptr, container);
    PumpMessages();
    site = new RecordingSite(container);
    control = new TestControl(&destroyed);
    unknown = control->GetControllingUnknown();
    // The new control starts with one reference and this query makes it two; the Release below
    // returns to one. From then on oleObject owns the control, and unknown and control are plain
    // pointers that hold nothing.
    oleObject = QueryAs<IOleObject>(unknown, IID_IOleObject);
    unknown->Release();  // back to the creator's one reference, held as oleObject's
  }
  void TearDown() override {
    // Null when the test has already called ReleaseLast. Otherwise the control is closed and loses
    // its site before the last release, and the site is deleted after that, because until then the
    // control may still call it.
    if (oleObject) {
      oleObject->Close(OLECLOSE_NOSAVE);
      oleObject->SetClientSite(nullptr);
      ReleaseLast();
    }
    delete site;
    PumpMessages();
    OleUninitialize();
  }
  // One container window for all tests: destroying a shown top-level window
  // costs Wine seconds without a window manager.
  static void SetUpTestSuite() {
    s_container = CreateWindowExA(0, "STATIC", "container", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  static void TearDownTestSuite() {
    if (s_container) DestroyWindow(s_container);
    s_container = nullptr;
  }
  static inline HWND s_container = nullptr;

  // Embeds the control: site, InitNew, extent, in-place activation.
  void Activate() {
    ASSERT_EQ(S_OK, oleObject->SetClientSite(site));
    IPersistStreamInit* persist = QueryAs<IPersistStreamInit>(oleObject, IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, persist->InitNew());
    persist->Release();
    // In units of 0.01 mm: 5292 * 96 / 2540 is about 200 and 2646 * 96 / 2540 about 100, so at 96
    // dpi the extent matches the site's 200 by 100 pixel position.
    SIZEL extent = {5292, 2646};
    ASSERT_EQ(S_OK, oleObject->SetExtent(DVASPECT_CONTENT, &extent));
    ASSERT_EQ(S_OK, oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, container, &site->pos));
    PumpMessages();
  }

  HWND ControlWindow() {
    IOleInPlaceObject* inPlace = QueryAs<IOleInPlaceObject>(oleObject, IID_IOleInPlaceObject);
    HWND hwnd = nullptr;
    // Without a window the call fails and leaves null, so this returns null for a control that is
    // not active in place. The failure tests make use of that.
    inPlace->GetWindow(&hwnd);
    inPlace->Release();
    return hwnd;
  }

  // The last reference; the control must be gone afterwards.
  void ReleaseLast() {
    // Checks three things at once: no reference is left, the destructor ran exactly once, and the
    // module lock count is back at its value from before the control. Clearing oleObject keeps
    // TearDown from releasing a second time.
    EXPECT_EQ(0u, oleObject->Release());
    oleObject = nullptr;
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(baseLocks, AfxOleGetLockCount());
  }

  HWND container = nullptr;
  RecordingSite* site = nullptr;
  TestControl* control = nullptr;
  IUnknown* unknown = nullptr;
  IOleObject* oleObject = nullptr;
  int destroyed = 0;
  LONG baseLocks = 0;
};

// Takes one control from embedding to its end, comparing the calls that site and frame receive at
// each stage. The log is cleared between stages so that each comparison shows one transition. The
// lock count is one above the baseline at the start because the control is alive.
TEST_F(OleControlTest, FullLifeCycleInContainer) {
  EXPECT_EQ(baseLocks + 1, AfxOleGetLockCount());
  DWORD misc = 0;
  ASSERT_EQ(S_OK, oleObject->GetMiscStatus(DVASPECT_CONTENT, &misc));
  EXPECT_EQ(0x20191u, misc);

  Activate();
  // Permission is asked before activation is announced, and the parent window and rectangles are
  // fetched after that. ShowObject comes last, when the window exists.
  EXPECT_EQ((Log{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext",
                 "ShowObject"}),
            site->Sequence());
  EXPECT_EQ(1, control->siteChanges);
  HWND hwnd = ControlWindow();
  ASSERT_NE(nullptr, hwnd);
  EXPECT_EQ(container, GetParent(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_TRUE(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD);
  RECT rc;
  GetWindowRect(hwnd, &rc);
  // GetWindowRect reports screen coordinates while the site's positions are relative to the
  // container. A count of 2 makes the call convert the rectangle as its two corner points.
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&rc), 2);
  EXPECT_TRUE(EqualRect(&rc, &site->pos));

  // Resize with a clip rectangle that cuts the control's right and bottom.
  IOleInPlaceObject* inPlace = QueryAs<IOleInPlaceObject>(oleObject, IID_IOleInPlaceObject);
  const RECT newPos = {30, 40, 330, 240};
  const RECT clip = {0, 0, 230, 190};
  ASSERT_EQ(S_OK, inPlace->SetObjectRects(&newPos, &clip));
  GetWindowRect(hwnd, &rc);
  MapWindowPoints(nullptr, container, reinterpret_cast<POINT*>(&rc), 2);
  EXPECT_TRUE(EqualRect(&rc, &newPos));
  // GetWindowRgn copies into a region that must already exist, so an empty one is made first.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(SIMPLEREGION, GetWindowRgn(hwnd, rgn));
  RECT box;
  GetRgnBox(rgn, &box);
  // The window region is relative to the window's own corner. With the control at (30, 40) and the
  // clip ending at (230, 190), the visible part is 230 - 30 = 200 wide and 190 - 40 = 150 high,
  // although the window itself stays 300 by 200.
  const RECT expectedBox = {0, 0, 200, 150};
  EXPECT_TRUE(EqualRect(&box, &expectedBox));
  // A clip rectangle that covers the control removes the region again.
  const RECT wide = {0, 0, 1000, 1000};
  ASSERT_EQ(S_OK, inPlace->SetObjectRects(&newPos, &wide));
  // ERROR here is not a fault: GetWindowRgn returns it when a window has no region set.
  EXPECT_EQ(ERROR, GetWindowRgn(hwnd, rgn));
  DeleteObject(rgn);
  EXPECT_EQ(E_INVALIDARG, inPlace->SetObjectRects(nullptr, &wide));

  // UI activation: the site first, then the frame gets our active object.
  site->log.clear();
  // The control is already in place, so no second round of CanInPlaceActivate and
  // OnInPlaceActivate may appear in the log.
  ASSERT_EQ(S_OK, oleObject->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, container, &newPos));
  PumpMessages();
  EXPECT_EQ((Log{"OnUIActivate", "Frame.SetActiveObject", "Frame.SetBorderSpace(null)"}),
            site->Sequence());
  EXPECT_TRUE(control->IsUIActive());
  ASSERT_NE(nullptr, site->frame.active);
  IOleInPlaceActiveObject* active = QueryAs<IOleInPlaceActiveObject>(oleObject, IID_IOleInPlaceActiveObject);
  // The frame must hold exactly the pointer that QueryInterface returns. Comparing the pointers is
  // valid because both are of the same interface type.
  EXPECT_EQ(active, site->frame.active);
  active->Release();

  // In-place deactivation undoes UI activation first and destroys the window.
  site->log.clear();
  ASSERT_EQ(S_OK, inPlace->InPlaceDeactivate());
  EXPECT_EQ((Log{"Frame.SetActiveObject(null)", "OnUIDeactivate", "OnInPlaceDeactivate"}),
            site->Sequence());
  EXPECT_FALSE(IsWindow(hwnd));
  // hwnd still holds the destroyed window's handle, so the null afterwards shows that the failing
  // call cleared it.
  EXPECT_EQ(E_FAIL, inPlace->GetWindow(&hwnd));
  EXPECT_EQ(nullptr, hwnd);
  inPlace->Release();
  EXPECT_EQ(1, site->frame.ref);  // the control let go of the frame

  site->log.clear();
  EXPECT_EQ(S_OK, oleObject->Close(OLECLOSE_NOSAVE));
  // The control was deactivated before, so closing has nothing left to report and the site must
  // not hear a second deactivation.
  EXPECT_TRUE(site->Sequence().empty());
  EXPECT_EQ(S_OK, oleObject->SetClientSite(nullptr));
  EXPECT_EQ(1, site->ref);
  ReleaseLast();
}

// Covers the two ways into UI activation that come from the user and not from a verb: a mouse
// click on the window and the arrival of the focus. The messages are sent by hand, so the test
// needs neither a mouse nor a window manager.
TEST_F(OleControlTest, MouseActivationAndFocusUIActivate) {
  Activate();
  HWND hwnd = ControlWindow();
  site->log.clear();
  SendMessageA(hwnd, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(container),
               MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
  PumpMessages();
  EXPECT_TRUE(control->IsUIActive());
  EXPECT_EQ((Log{"OnUIActivate", "Frame.SetActiveObject", "Frame.SetBorderSpace(null)"}),
            site->Sequence());

  // From a UI-deactivated state the focus alone UI-activates again.
  IOleInPlaceObject* inPlace = QueryAs<IOleInPlaceObject>(oleObject, IID_IOleInPlaceObject);
  // Leaves only the UI-active state; the window must survive, unlike after InPlaceDeactivate.
  ASSERT_EQ(S_OK, inPlace->UIDeactivate());
  EXPECT_FALSE(control->IsUIActive());
  EXPECT_TRUE(IsWindow(hwnd));
  site->log.clear();
  SendMessageA(hwnd, WM_SETFOCUS, 0, 0);
  EXPECT_TRUE(control->IsUIActive());
  // The raw log is used because Sequence leaves out the focus reports. The test searches for both
  // entries without fixing their order.
  const Log log = site->log;
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "OnUIActivate"));
  EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "OnFocus(1)"));
  inPlace->Release();
}

TEST_F(OleControlTest, FinalReleaseWhileActiveDeactivatesAndDeletes) {
  Activate();
  HWND hwnd = ControlWindow();
  ASSERT_TRUE(IsWindow(hwnd));
  site->log.clear();
  // The container forgets Close and SetClientSite(null): the control cleans up.
  ReleaseLast();
  // Just one call is expected, since the control was in place but not UI active. The references to
  // site and frame are back at 1, so the cleanup in the final release also returned what the
  // container never asked for.
  EXPECT_EQ((Log{"OnInPlaceDeactivate"}), site->Sequence());
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(1, site->ref);
  EXPECT_EQ(1, site->frame.ref);
}

TEST_F(OleControlTest, ActivationFailuresLeaveTheSiteBalanced) {
  ASSERT_EQ(S_OK, oleObject->SetClientSite(site));
  // Taken after SetClientSite, so it includes the reference the control rightly keeps on its
  // client site. A higher count after the failures would be a leaked in-place reference.
  const LONG held = site->ref;
  // The site refuses in-place activation.
  site->canActivate = S_FALSE;
  // Refusal stops the sequence at the first question: no activation is announced, so nothing has
  // to be undone.
  EXPECT_EQ(E_FAIL, oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, container, &site->pos));
  EXPECT_EQ((Log{"CanInPlaceActivate"}), site->Sequence());
  EXPECT_FALSE(control->IsInPlaceActive());

  // The window context fails after OnInPlaceActivate: it is undone.
  site->canActivate = S_OK;
  site->windowContextResult = E_OUTOFMEMORY;
  site->log.clear();
  EXPECT_EQ(E_OUTOFMEMORY,
            oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, container, &site->pos));
  // The site had already been told of the activation, so it must also hear of the deactivation,
  // even though the verb as a whole fails with the site's own error code.
  EXPECT_EQ((Log{"CanInPlaceActivate", "OnInPlaceActivate", "GetWindow", "GetWindowContext",
                 "OnInPlaceDeactivate"}),
            site->Sequence());
  EXPECT_EQ(nullptr, ControlWindow());
  EXPECT_EQ(held, site->ref);  // the in-place site reference went again

  // A site without IOleInPlaceSite cannot host in place.
  site->offerInPlace = false;
  // The code from the site's QueryInterface reaches the caller unchanged.
  EXPECT_EQ(E_NOINTERFACE,
            oleObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, container, &site->pos));
}

TEST_F(OleControlTest, VerbsAndTheirResults) {
  // Without any client site nothing can activate.
  EXPECT_EQ(E_UNEXPECTED, oleObject->DoVerb(OLEIVERB_SHOW, nullptr, nullptr, 0, container, &site->pos));
  ASSERT_EQ(S_OK, oleObject->SetClientSite(site));

  struct Case {
    LONG verb;
    HRESULT result;
    bool inPlace;
    bool visible;
  };
  // The rows run in order on one control and build on each other. Hiding keeps the in-place state
  // and only makes the window invisible, so showing afterwards brings back the same window. The
  // last three verbs have nothing to do and must leave the visible state as they found it; the
  // unknown verb 7 returns OLEOBJ_S_INVALIDVERB, which is a success code.
  const Case cases[] = {
      {OLEIVERB_PRIMARY, S_OK, true, true},
      {OLEIVERB_HIDE, S_OK, true, false},
      {OLEIVERB_SHOW, S_OK, true, true},
      {OLEIVERB_OPEN, E_NOTIMPL, true, true},
      {OLEIVERB_PROPERTIES, E_NOTIMPL, true, true},
      {7, OLEOBJ_S_INVALIDVERB, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    EXPECT_EQ(c.result, oleObject->DoVerb(c.verb, nullptr, site, 0, container, &site->pos));
    EXPECT_EQ(c.inPlace, control->IsInPlaceActive() != FALSE);
    EXPECT_EQ(c.visible, IsWindowVisible(ControlWindow()) != FALSE);
  }
  // Activating twice asks the site only once.
  EXPECT_EQ(1, std::count(site->log.begin(), site->log.end(), "OnInPlaceActivate"));
}

TEST_F(OleControlTest, QueryInterfaceIdentityRules) {
  // The pointer that stands for the object's identity. COM demands that every interface returns
  // this same one for IID_IUnknown; other interfaces may have different addresses.
  IUnknown* identity = QueryAs<IUnknown>(oleObject, IID_IUnknown);
  const IID* iids[] = {&IID_IOleObject, &IID_IOleInPlaceObject, &IID_IOleWindow,
                       &IID_IOleInPlaceActiveObject, &IID_IViewObject, &IID_IViewObject2,
                       &IID_IPersist, &IID_IPersistStream, &IID_IPersistStreamInit,
                       &IID_IPersistPropertyBag, &IID_IOleControl, &IID_IProvideClassInfo,
                       &IID_IProvideClassInfo2, &IID_IDispatch, &kPrimaryIid,
                       &IID_ISpecifyPropertyPages, &IID_IConnectionPointContainer};
  for (const IID* iid : iids) {
    IUnknown* part = QueryAs<IUnknown>(oleObject, *iid);
    ASSERT_NE(nullptr, part);
    // Every interface leads back to the same IUnknown, and to itself.
    IUnknown* back = QueryAs<IUnknown>(part, IID_IUnknown);
    EXPECT_EQ(identity, back);
    IUnknown* self = QueryAs<IUnknown>(part, *iid);
    EXPECT_EQ(part, self);
    back->Release();
    self->Release();
    part->Release();
  }
  // The primary dispatch id is the IDispatch part.
  IDispatch* disp = QueryAs<IDispatch>(oleObject, IID_IDispatch);
  IDispatch* primary = QueryAs<IDispatch>(oleObject, kPrimaryIid);
  EXPECT_EQ(disp, primary);
  disp->Release();
  primary->Release();

  // A non-null start value, so the null check shows that the refusing call cleared its output.
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, oleObject->QueryInterface(IID_IDataObject, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(E_POINTER, oleObject->QueryInterface(IID_IOleObject, nullptr));

  // One reference count behind every part.
  const LONG before = control->m_dwRef;
  IViewObject2* view = QueryAs<IViewObject2>(oleObject, IID_IViewObject2);
  EXPECT_EQ(before + 1, control->m_dwRef);
  view->Release();
  identity->Release();
  // One below the recorded count because that count still included the identity reference released
  // just now; the view reference came and went in between.
  EXPECT_EQ(before - 1, control->m_dwRef);
}

// Draws the control, which has no window here, into a 64 by 64 bitmap and reads the pixels back.
// The bitmap is larger than the rectangle to be drawn, so drawing outside the bounds would show up
// as well.
TEST_F(OleControlTest, ViewObjectDrawReachesOnDraw) {
  IViewObject2* view = QueryAs<IViewObject2>(oleObject, IID_IViewObject2);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = 64;
  // A negative height makes the bitmap top-down: row 0 is the top one, so the pixel at (x, y) is
  // simply element y * 64 + x.
  bi.bmiHeader.biHeight = -64;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, dib);
  HGDIOBJ old = SelectObject(dc, dib);
  memset(bits, 0, 64 * 64 * 4);

  const RECTL bounds = {8, 4, 40, 20};
  ASSERT_EQ(S_OK, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr,
                             nullptr, 0));
  EXPECT_EQ(1, control->drawCount);
  const RECT expected = {8, 4, 40, 20};
  EXPECT_TRUE(EqualRect(&control->lastBounds, &expected));
  // GDI may still hold drawing calls in its batch; they must be finished before the bits are read
  // directly from memory.
  GdiFlush();
  auto pixel = [&](int x, int y) { return static_cast<const DWORD*>(bits)[y * 64 + x] & 0xFFFFFF; };
  // A 32-bit bitmap keeps blue in the lowest byte while a COLORREF keeps red there, so the colour
  // is rebuilt: RGB(200, 30, 40) is found as 0xC81E28. The pixel helper masks off the top byte,
  // which carries no colour.
  const DWORD drawn = (GetRValue(kDrawColor) << 16) | (GetGValue(kDrawColor) << 8) | GetBValue(kDrawColor);
  EXPECT_EQ(drawn, pixel(8, 4));
  // Right and bottom edges are exclusive: with bounds from (8, 4) to (40, 20) the last painted
  // pixel is (39, 19), and (40, 20) must still be black.
  EXPECT_EQ(drawn, pixel(39, 19));
  EXPECT_EQ(0u, pixel(40, 20));
  EXPECT_EQ(0u, pixel(7, 4));

  EXPECT_EQ(DV_E_DVASPECT, view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds,
                                      nullptr, nullptr, 0));
  EXPECT_EQ(E_INVALIDARG, view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, nullptr,
                                     nullptr, nullptr, 0));
  // Still 1, so the calls with a wrong aspect and without bounds were rejected before any drawing.
  EXPECT_EQ(1, control->drawCount);
  LOGPALETTE* palette = reinterpret_cast<LOGPALETTE*>(1);
  EXPECT_EQ(E_NOTIMPL, view->GetColorSet(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &palette));
  EXPECT_EQ(nullptr, palette);
  SIZEL extent = {};
  EXPECT_EQ(S_OK, view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent));
  EXPECT_EQ(kOleControlDefaultExtentX, extent.cx);
  EXPECT_EQ(kOleControlDefaultExtentY, extent.cy);

  // A bitmap that is selected into a device context cannot be deleted, so the old one goes back in
  // first.
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  view->Release();
}

TEST_F(OleControlTest, PaintMessageReachesOnDraw) {
  Activate();
  HWND hwnd = ControlWindow();
  // Activation may already have painted the window; from here on only the paint requested below
  // counts.
  control->drawCount = 0;
  InvalidateRect(hwnd, nullptr, FALSE);
  // Sends WM_PAINT directly instead of leaving it to the queue, so the drawing is done when the
  // call returns and no messages need pumping. The bounds are the client area, 200 by 100 pixels
  // from the site's position.
  UpdateWindow(hwnd);
  EXPECT_EQ(1, control->drawCount);
  const RECT client = {0, 0, 200, 100};
  EXPECT_TRUE(EqualRect(&control->lastBounds, &client));
}

// Counts OnViewChange and OnClose calls; other slots are never expected.
class CountingAdviseSink final : public IAdviseSink {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IAdviseSink)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref; }
  // The sinks live on the test's stack, so reaching zero deletes nothing. Their count shows
  // whether the control holds or has returned its reference.
  STDMETHODIMP_(ULONG) Release() override { return --ref; }
  STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
  STDMETHODIMP_(void) OnViewChange(DWORD, LONG) override { ++viewChanges; }
  STDMETHODIMP_(void) OnRename(IMoniker*) override {}
  STDMETHODIMP_(void) OnSave() override {}
  STDMETHODIMP_(void) OnClose() override { ++closes; }
  LONG ref = 1;
  int viewChanges = 0;
  int closes = 0;
};

// Covers two separate kinds of notification: the single view sink set through IViewObject, and the
// sinks registered with IOleObject under a cookie. The view part uses a control without a window,
// where a change can be made known only through the sink.
TEST_F(OleControlTest, AdviseSinksAndFreeze) {
  IViewObject2* view = QueryAs<IViewObject2>(oleObject, IID_IViewObject2);
  CountingAdviseSink viewSink;
  ASSERT_EQ(S_OK, view->SetAdvise(DVASPECT_CONTENT, 0, &viewSink));
  EXPECT_EQ(2, viewSink.ref);
  DWORD aspects = 0;
  IAdviseSink* got = nullptr;
  ASSERT_EQ(S_OK, view->GetAdvise(&aspects, nullptr, &got));
  EXPECT_EQ(&viewSink, got);
  EXPECT_EQ(static_cast<DWORD>(DVASPECT_CONTENT), aspects);
  got->Release();

  control->InvalidateControl();  // no window: the view sink hears of it
  EXPECT_EQ(1, viewSink.viewChanges);
  DWORD key = 0;
  ASSERT_EQ(S_OK, view->Freeze(DVASPECT_CONTENT, -1, nullptr, &key));
  EXPECT_NE(0u, key);
  control->InvalidateControl();
  // Still 1: while the view is frozen, a change is not reported. It is not made up for later
  // either, as the total after unfreezing and one more change is 2 and not 3.
  EXPECT_EQ(1, viewSink.viewChanges);
  EXPECT_EQ(S_OK, view->Unfreeze(key));
  // A key is good for one Unfreeze; the second use finds nothing.
  EXPECT_EQ(OLE_E_NOCONNECTION, view->Unfreeze(key));
  control->InvalidateControl();
  EXPECT_EQ(2, viewSink.viewChanges);
  // Passing a null sink ends the connection, and the sink's count falls back to the test's own
  // reference.
  ASSERT_EQ(S_OK, view->SetAdvise(DVASPECT_CONTENT, 0, nullptr));
  EXPECT_EQ(1, viewSink.ref);
  view->Release();

  // OLE advise sinks go through the advise holder; Close tells them.
  CountingAdviseSink oleSink;
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, oleObject->Advise(&oleSink, &cookie));
  EXPECT_NE(0u, cookie);
  EXPECT_EQ(S_OK, oleObject->Close(OLECLOSE_NOSAVE));
  EXPECT_EQ(1, oleSink.closes);
  // Close notified the sink but did not drop the connection, so the cookie is still valid here.
  // The second Unadvise then finds nothing.
  EXPECT_EQ(S_OK, oleObject->Unadvise(cookie));
  EXPECT_EQ(OLE_E_NOCONNECTION, oleObject->Unadvise(cookie));
  EXPECT_EQ(1, oleSink.ref);
}

TEST_F(OleControlTest, CloseSavesOnlyWhenAskedAndDirty) {
  ASSERT_EQ(S_OK, oleObject->SetClientSite(site));
  struct Case {
    DWORD option;
    bool dirty;
    bool saves;
  };
  // The dirty flag decides only for OLECLOSE_SAVEIFDIRTY and OLECLOSE_PROMPTSAVE; with
  // OLECLOSE_NOSAVE even a changed control does not ask for saving. The prompting option saves
  // without a question to the user.
  const Case cases[] = {{OLECLOSE_NOSAVE, true, false},
                        {OLECLOSE_SAVEIFDIRTY, false, false},
                        {OLECLOSE_SAVEIFDIRTY, true, true},
                        {OLECLOSE_PROMPTSAVE, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    site->log.clear();
    // Set anew in each round, so a row does not depend on the flag the previous one left behind.
    control->SetModifiedFlag(c.dirty);
    EXPECT_EQ(S_OK, oleObject->Close(c.option));
    // Compares a yes or no with an exact count of one, so a control that asked the site to save
    // twice would fail as well.
    EXPECT_EQ(c.saves, std::count(site->log.begin(), site->log.end(), "SaveObject") == 1);
  }
}

TEST_F(OleControlTest, ExtentAndNotImplementedSlots) {
  SIZEL extent = {};
  ASSERT_EQ(S_OK, oleObject->GetExtent(DVASPECT_CONTENT, &extent));
  EXPECT_EQ(kOleControlDefaultExtentX, extent.cx);
  // A zero width is enough to reject the extent, although the height is valid.
  SIZEL bad = {0, 100};
  EXPECT_EQ(E_INVALIDARG, oleObject->SetExtent(DVASPECT_CONTENT, &bad));
  SIZEL size = {1000, 500};
  EXPECT_EQ(DV_E_DVASPECT, oleObject->SetExtent(DVASPECT_ICON, &size));
  EXPECT_EQ(DV_E_DVASPECT, oleObject->GetExtent(DVASPECT_ICON, &extent));
  EXPECT_EQ(E_INVALIDARG, oleObject->GetExtent(DVASPECT_CONTENT, nullptr));

  // While in place, a new extent is asked of the site as a new position.
  Activate();
  site->log.clear();
  SIZEL bigger = {10583, 5292};  // 400 by 200 pixels at 96 dpi
  ASSERT_EQ(S_OK, oleObject->SetExtent(DVASPECT_CONTENT, &bigger));
  ASSERT_EQ((Log{"OnPosRectChange"}), site->Sequence());
  EXPECT_EQ(site->pos.left, site->requestedPos.left);
  EXPECT_EQ(site->pos.top, site->requestedPos.top);
  // The width may be off by one pixel, because 10583 * 96 / 2540 gives 399.99 and the outcome
  // depends on rounding.
  EXPECT_NEAR(400, site->requestedPos.right - site->requestedPos.left, 1);

  // Output pointers start at an invalid value throughout this part. COM requires outputs to be
  // null on failure, and a method that just returned E_NOTIMPL without touching them would be
  // caught.
  IMoniker* mk = reinterpret_cast<IMoniker*>(1);
  EXPECT_EQ(E_NOTIMPL, oleObject->GetMoniker(OLEGETMONIKER_ONLYIFTHERE, OLEWHICHMK_OBJFULL, &mk));
  EXPECT_EQ(nullptr, mk);
  EXPECT_EQ(E_NOTIMPL, oleObject->SetMoniker(OLEWHICHMK_OBJFULL, nullptr));
  EXPECT_EQ(E_NOTIMPL, oleObject->InitFromData(nullptr, TRUE, 0));
  IDataObject* data = reinterpret_cast<IDataObject*>(1);
  EXPECT_EQ(E_NOTIMPL, oleObject->GetClipboardData(0, &data));
  EXPECT_EQ(nullptr, data);
  EXPECT_EQ(E_NOTIMPL, oleObject->SetColorScheme(nullptr));
  IEnumOLEVERB* verbs = reinterpret_cast<IEnumOLEVERB*>(1);
  EXPECT_EQ(OLE_S_USEREG, oleObject->EnumVerbs(&verbs));
  EXPECT_EQ(nullptr, verbs);
  CLSID clsid = {};
  EXPECT_EQ(S_OK, oleObject->GetUserClassID(&clsid));
  EXPECT_TRUE(IsEqualCLSID(kTestClsid, clsid));
  // The test program has no string 8001: the registry's name serves.
  LPOLESTR name = reinterpret_cast<LPOLESTR>(1);
  EXPECT_EQ(OLE_S_USEREG, oleObject->GetUserType(USERCLASSTYPE_FULL, &name));
  EXPECT_EQ(nullptr, name);

  IOleInPlaceObject* inPlace = QueryAs<IOleInPlaceObject>(oleObject, IID_IOleInPlaceObject);
  EXPECT_EQ(E_NOTIMPL, inPlace->ContextSensitiveHelp(TRUE));
  EXPECT_EQ(INPLACE_E_NOTUNDOABLE, inPlace->ReactivateAndUndo());
  inPlace->Release();
}

TEST_F(OleControlTest, TranslateAcceleratorOffersUnusedKeysToTheSite) {
  Activate();
  HWND hwnd = ControlWindow();
  IOleInPlaceActiveObject* active = QueryAs<IOleInPlaceActiveObject>(oleObject, IID_IOleInPlaceActiveObject);
  // A key that the control has no use for. The site is asked exactly once, and its answer becomes
  // the result: S_FALSE first, then S_OK after the switch below.
  MSG msg = {hwnd, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  site->log.clear();
  EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&msg));
  EXPECT_EQ(1, std::count(site->log.begin(), site->log.end(), "TranslateAccelerator"));
  EXPECT_EQ(static_cast<UINT>(VK_F5), site->lastAcceleratorKey);
  site->acceleratorResult = S_OK;
  EXPECT_EQ(S_OK, active->TranslateAccelerator(&msg));
  // Mouse messages are not the site's business.
  MSG mouse = {hwnd, WM_LBUTTONDOWN, 0, 0, 0, {0, 0}};
  site->log.clear();
  EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&mouse));
  EXPECT_TRUE(site->log.empty());
  EXPECT_EQ(E_INVALIDARG, active->TranslateAccelerator(nullptr));
  active->Release();
}

// A control whose PreTranslateMessage takes F2.
class KeyTakingControl : public TestControl {
 public:
  using TestControl::TestControl;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    return pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F2;
  }
};

// Shows the order in which a key is offered: the control's PreTranslateMessage first, the site
// only when that declines. The test needs a different control class, so it sets up a control and
// site of its own beside those of the fixture.
TEST_F(OleControlTest, PreTranslateMessageComesBeforeTheSite) {
  RecordingSite site(container);
  int keyDestroyed = 0;
  auto* keys = new KeyTakingControl(&keyDestroyed);
  IOleObject* obj = QueryAs<IOleObject>(keys->GetControllingUnknown(), IID_IOleObject);
  // Gives back the creator's reference, leaving obj as the sole owner; the Release at the end can
  // therefore expect 0.
  keys->GetControllingUnknown()->Release();
  ASSERT_EQ(S_OK, obj->SetClientSite(&site));
  ASSERT_EQ(S_OK, obj->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, container, &site.pos));
  IOleInPlaceActiveObject* active = QueryAs<IOleInPlaceActiveObject>(obj, IID_IOleInPlaceActiveObject);
  HWND hwnd = nullptr;
  active->GetWindow(&hwnd);
  // A child window of the control: the walk starts at the focus window.
  HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, hwnd, nullptr,
                               nullptr, nullptr);
  // The message is addressed to the child, not to the control's own window, as it is when an inner
  // window has the focus. The control must still get to see it.
  MSG msg = {child, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}};
  site.log.clear();
  EXPECT_EQ(S_OK, active->TranslateAccelerator(&msg));
  EXPECT_TRUE(site.log.empty());
  msg.wParam = VK_F3;
  EXPECT_EQ(S_FALSE, active->TranslateAccelerator(&msg));
  EXPECT_EQ((Log{"TranslateAccelerator"}), site.log);
  active->Release();
  // The site is a local object, so the control has to let go of it and be released before the test
  // function ends.
  obj->Close(OLECLOSE_NOSAVE);
  obj->SetClientSite(nullptr);
  EXPECT_EQ(0u, obj->Release());
  EXPECT_EQ(1, keyDestroyed);
}

// Saves the extent of one control and loads it into another, checking the dirty flag and the rule
// of single initialisation on the way. Both InitNew and Load count as initialisation: after either
// of them, InitNew returns E_UNEXPECTED.
TEST_F(OleControlTest, PersistStreamRoundTrip) {
  IPersistStreamInit* persist = QueryAs<IPersistStreamInit>(oleObject, IID_IPersistStreamInit);
  CLSID clsid = {};
  EXPECT_EQ(S_OK, persist->GetClassID(&clsid));
  EXPECT_TRUE(IsEqualCLSID(kTestClsid, clsid));
  ASSERT_EQ(S_OK, persist->InitNew());
  EXPECT_EQ(E_UNEXPECTED, persist->InitNew());
  EXPECT_EQ(S_FALSE, persist->IsDirty());
  SIZEL extent = {1234, 567};
  ASSERT_EQ(S_OK, oleObject->SetExtent(DVASPECT_CONTENT, &extent));
  EXPECT_EQ(S_OK, persist->IsDirty());
  ULARGE_INTEGER max = {};
  ASSERT_EQ(S_OK, persist->GetSizeMax(&max));
  // The promised maximum is also the exact size that Save writes, as the stream's length confirms
  // further down.
  EXPECT_EQ(16u, max.QuadPart);

  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  // The second argument asks for the dirty flag to be cleared, so the control counts as unchanged
  // afterwards.
  ASSERT_EQ(S_OK, persist->Save(stream, TRUE));
  EXPECT_EQ(S_FALSE, persist->IsDirty());
  STATSTG stat = {};
  stream->Stat(&stat, STATFLAG_NONAME);
  EXPECT_EQ(16u, stat.cbSize.QuadPart);
  EXPECT_EQ(E_POINTER, persist->Save(nullptr, TRUE));
  persist->Release();

  // A second control reads the same extent back.
  int destroyed2 = 0;
  auto* other = new TestControl(&destroyed2);
  IPersistStreamInit* otherPersist = QueryAs<IPersistStreamInit>(other->GetControllingUnknown(), IID_IPersistStreamInit);
  other->GetControllingUnknown()->Release();
  LARGE_INTEGER zero = {};
  // Saving left the stream position at the end of the data; without going back, Load would find
  // nothing to read.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(E_POINTER, otherPersist->Load(nullptr));
  ASSERT_EQ(S_OK, otherPersist->Load(stream));
  EXPECT_EQ(1234, other->GetExtent().cx);
  EXPECT_EQ(567, other->GetExtent().cy);
  EXPECT_EQ(S_FALSE, otherPersist->IsDirty());
  EXPECT_EQ(E_UNEXPECTED, otherPersist->InitNew());
  EXPECT_EQ(0u, otherPersist->Release());
  EXPECT_EQ(1, destroyed2);
  stream->Release();
}

// Streams that are not ours (or say nonsense) leave the defaults in place.
TEST_F(OleControlTest, PersistStreamAcceptsForeignStreams) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"short", {'N', 'V', 'R'}},
      {"other magic", {'A', 'B', 'C', 'D', 1, 0, 0, 0, 0xD2, 4, 0, 0, 0x37, 2, 0, 0}},
      {"newer major", {'N', 'V', 'R', 'L', 2, 0, 0, 0, 0xD2, 4, 0, 0, 0x37, 2, 0, 0}},
      {"negative extent", {'N', 'V', 'R', 'L', 1, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0x37, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int gone = 0;
    auto* ctl = new TestControl(&gone);
    IPersistStreamInit* persist = QueryAs<IPersistStreamInit>(ctl->GetControllingUnknown(), IID_IPersistStreamInit);
    ctl->GetControllingUnknown()->Release();
    // Gives the control an extent of its own before loading. The defaults expected below therefore
    // prove that Load resets the extent, and does not just leave it alone, when the data is
    // unusable.
    SIZEL extent = {999, 999};
    ctl->m_xOleObject.SetExtent(DVASPECT_CONTENT, &extent);
    IStream* stream = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    // An empty vector may hand out a null data pointer, so nothing is written in that case and the
    // stream stays empty.
    if (!c.bytes.empty()) stream->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), nullptr);
    LARGE_INTEGER zero = {};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // Unusable data is not an error for the caller: Load succeeds and the container can go on with
    // a control of default size.
    EXPECT_EQ(S_OK, persist->Load(stream));
    EXPECT_EQ(kOleControlDefaultExtentX, ctl->GetExtent().cx);
    EXPECT_EQ(kOleControlDefaultExtentY, ctl->GetExtent().cy);
    stream->Release();
    EXPECT_EQ(0u, persist->Release());
    EXPECT_EQ(1, gone);
  }
  // A valid block with one good and one crafted field: both must be sane.
  const BYTE good[] = {'N', 'V', 'R', 'L', 1, 0, 0, 0, 0xD2, 4, 0, 0, 0x37, 2, 0, 0};
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &stream));
  stream->Write(good, sizeof(good), nullptr);
  LARGE_INTEGER zero = {};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  IPersistStreamInit* persist = QueryAs<IPersistStreamInit>(oleObject, IID_IPersistStreamInit);
  EXPECT_EQ(S_OK, persist->Load(stream));
  EXPECT_EQ(1234, control->GetExtent().cx);
  EXPECT_EQ(567, control->GetExtent().cy);
  persist->Release();
  stream->Release();
}

// A property bag of 32-bit values by name.
class MapPropertyBag final : public IPropertyBag {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPropertyBag)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // A fixed answer instead of a count, because the bag lives on the test's stack and is not
  // deleted by Release.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP Read(LPCOLESTR name, VARIANT* v, IErrorLog*) override {
    auto it = values.find(name);
    // An unknown name leaves the caller's VARIANT untouched, so the control can tell that it has
    // to keep its default.
    if (it == values.end()) return E_INVALIDARG;
    // Frees whatever the caller passed in before the type is overwritten; a string in there would
    // otherwise leak.
    VariantClear(v);
    V_VT(v) = VT_I4;
    V_I4(v) = it->second;
    return S_OK;
  }
  STDMETHODIMP Write(LPCOLESTR name, VARIANT* v) override {
    if (V_VT(v) != VT_I4) return E_INVALIDARG;
    values[name] = V_I4(v);
    return S_OK;
  }
  std::map<std::wstring, LONG> values;
};

// The same round trip as with the stream, but through named values, which the bag exposes so that
// the test can check the names as well. A second Load on the same control is refused, since it is
// already initialised.
TEST_F(OleControlTest, PersistPropertyBagRoundTrip) {
  IPersistPropertyBag* persist = QueryAs<IPersistPropertyBag>(oleObject, IID_IPersistPropertyBag);
  SIZEL extent = {3000, 1500};
  ASSERT_EQ(S_OK, oleObject->SetExtent(DVASPECT_CONTENT, &extent));
  MapPropertyBag bag;
  ASSERT_EQ(S_OK, persist->Save(&bag, TRUE, TRUE));
  EXPECT_EQ(3000, bag.values[L"_ExtentX"]);
  EXPECT_EQ(1500, bag.values[L"_ExtentY"]);
  EXPECT_EQ(E_POINTER, persist->Load(nullptr, nullptr));
  persist->Release();

  int gone = 0;
  auto* other = new TestControl(&gone);
  IPersistPropertyBag* otherPersist = QueryAs<IPersistPropertyBag>(other->GetControllingUnknown(), IID_IPersistPropertyBag);
  other->GetControllingUnknown()->Release();
  ASSERT_EQ(S_OK, otherPersist->Load(&bag, nullptr));
  EXPECT_EQ(3000, other->GetExtent().cx);
  EXPECT_EQ(1500, other->GetExtent().cy);
  EXPECT_EQ(E_UNEXPECTED, otherPersist->Load(&bag, nullptr));
  EXPECT_EQ(0u, otherPersist->Release());

  // An empty bag keeps the defaults.
  auto* third = new TestControl(&gone);
  IPersistPropertyBag* thirdPersist = QueryAs<IPersistPropertyBag>(third->GetControllingUnknown(), IID_IPersistPropertyBag);
  third->GetControllingUnknown()->Release();
  MapPropertyBag empty;
  ASSERT_EQ(S_OK, thirdPersist->Load(&empty, nullptr));
  EXPECT_EQ(kOleControlDefaultExtentX, third->GetExtent().cx);
  EXPECT_EQ(0u, thirdPersist->Release());
  // Both later controls share this counter, so two deletions are expected.
  EXPECT_EQ(2, gone);
}

TEST_F(OleControlTest, ControlInfoPagesAndDispatch) {
  IOleControl* ctl = QueryAs<IOleControl>(oleObject, IID_IOleControl);
  CONTROLINFO info;
  // Filled with a pattern, so the zero and null below must have been written by the call. The
  // structure's size is set afterwards, as the caller has to provide it.
  memset(&info, 0xCC, sizeof(info));
  info.cb = sizeof(info);
  ASSERT_EQ(S_OK, ctl->GetControlInfo(&info));
  EXPECT_EQ(0, info.cAccel);
  EXPECT_EQ(nullptr, info.hAccel);
  EXPECT_EQ(E_POINTER, ctl->GetControlInfo(nullptr));
  MSG msg = {};
  EXPECT_EQ(E_NOTIMPL, ctl->OnMnemonic(&msg));
  EXPECT_EQ(S_OK, ctl->OnAmbientPropertyChange(DISPID_AMBIENT_LOCALEID));
  EXPECT_EQ(DISPID_AMBIENT_LOCALEID, control->lastAmbientChange);
  // Freezing is counted: two calls need two releases before events flow again. One release too
  // many must not push the count below zero, or the next freeze would have no effect.
  EXPECT_EQ(S_OK, ctl->FreezeEvents(TRUE));
  EXPECT_EQ(S_OK, ctl->FreezeEvents(TRUE));
  EXPECT_TRUE(control->AreEventsFrozen());
  EXPECT_EQ(S_OK, ctl->FreezeEvents(FALSE));
  EXPECT_TRUE(control->AreEventsFrozen());
  EXPECT_EQ(S_OK, ctl->FreezeEvents(FALSE));
  EXPECT_FALSE(control->AreEventsFrozen());
  EXPECT_EQ(S_OK, ctl->FreezeEvents(FALSE));  // unbalanced: ignored
  EXPECT_FALSE(control->AreEventsFrozen());
  ctl->Release();

  ISpecifyPropertyPages* pages = QueryAs<ISpecifyPropertyPages>(oleObject, IID_ISpecifyPropertyPages);
  CAUUID uuids = {};
  ASSERT_EQ(S_OK, pages->GetPages(&uuids));
  ASSERT_EQ(1u, uuids.cElems);
  EXPECT_TRUE(IsEqualGUID(kPageClsid, uuids.pElems[0]));
  // GetPages allocates the array for the caller, who has to free it with the COM task allocator.
  CoTaskMemFree(uuids.pElems);
  EXPECT_EQ(E_POINTER, pages->GetPages(nullptr));
  pages->Release();

  IDispatch* disp = QueryAs<IDispatch>(oleObject, IID_IDispatch);
  UINT count = 0;
  EXPECT_EQ(S_OK, disp->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  ITypeInfo* ti = reinterpret_cast<ITypeInfo*>(1);
  // With a count of 1, index 0 is the only valid one.
  EXPECT_EQ(DISP_E_BADINDEX, disp->GetTypeInfo(1, 0, &ti));
  EXPECT_EQ(nullptr, ti);
  DISPPARAMS none = {};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, disp->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
  // Invoke's interface argument is reserved and must be IID_NULL; anything else has to be rejected
  // before the member is looked up.
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, disp->Invoke(1, IID_IUnknown, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr));
  disp->Release();

  IProvideClassInfo2* classInfo = QueryAs<IProvideClassInfo2>(oleObject, IID_IProvideClassInfo2);
  GUID guid = {};
  ASSERT_EQ(S_OK, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid));
  EXPECT_TRUE(IsEqualGUID(kEventsIid, guid));
  EXPECT_EQ(E_INVALIDARG, classInfo->GetGUID(2, &guid));
  EXPECT_EQ(E_POINTER, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr));
  // The test program has no TYPELIB resource: a clear failure, no pointer.
  ti = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_TRUE(FAILED(classInfo->GetClassInfo(&ti)));
  EXPECT_EQ(nullptr, ti);
  classInfo->Release();
}

// A type library like the module's, made at run time: an empty dispatch
// interface, an empty events interface and the control's coclass.
HRESULT BuildTestTypeLib(const std::wstring& path, ITypeLib** out) {
  *out = nullptr;
  // The dispatch interfaces made below must derive from IDispatch, and its description comes from
  // the standard OLE library. Once that type info is fetched, the library pointer itself is no
  // longer needed. Failures up to this point return before anything has been created.
  ITypeLib* stdole = nullptr;
  HRESULT hr = LoadTypeLib(L"stdole2.tlb", &stdole);
  if (FAILED(hr)) return hr;
  ITypeInfo* dispatchInfo = nullptr;
  hr = stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatchInfo);
  stdole->Release();
  if (FAILED(hr)) return hr;

  ICreateTypeLib2* lib = nullptr;
  hr = CreateTypeLib2(SYS_WIN64, path.c_str(), &lib);
  if (FAILED(hr)) {
    dispatchInfo->Release();
    return hr;
  }
  lib->SetGuid(kLibId);
  lib->SetVersion(11, 0);
  lib->SetLcid(0x409);
  lib->SetName(const_cast<LPOLESTR>(L"TestLib"));

  // Makes one dispatch interface without members. The reference to IDispatch has to exist in this
  // type before it can be named as the base, and the layout comes after both. The caller owns the
  // returned type info; if a step fails, it stays null.
  auto makeDisp = [&](const wchar_t* name, REFIID iid, ITypeInfo** made) -> HRESULT {
    ICreateTypeInfo* cti = nullptr;
    HRESULT r = lib->CreateTypeInfo(const_cast<LPOLESTR>(name), TKIND_DISPATCH, &cti);
    if (FAILED(r)) return r;
    cti->SetGuid(iid);
    HREFTYPE href = 0;
    r = cti->AddRefTypeInfo(dispatchInfo, &href);
    if (SUCCEEDED(r)) r = cti->AddImplType(0, href);
    if (SUCCEEDED(r)) r = cti->LayOut();
    if (SUCCEEDED(r)) r = cti->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(made));
    cti->Release();
    return r;
  };
  ITypeInfo* primary = nullptr;
  ITypeInfo* events = nullptr;
  hr = makeDisp(L"_DTest", kPrimaryIid, &primary);
  if (SUCCEEDED(hr)) hr = makeDisp(L"_DTestEvents", kEventsIid, &events);
  if (SUCCEEDED(hr)) {
    ICreateTypeInfo* coclass = nullptr;
    hr = lib->CreateTypeInfo(const_cast<LPOLESTR>(L"Test"), TKIND_COCLASS, &coclass);
    if (SUCCEEDED(hr)) {
      coclass->SetGuid(kTestClsid);
      coclass->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
      // The coclass lists two interfaces. Number 0 is the default one that clients call, number 1
      // the default source, through which the control reports events; the flags tell them apart.
      // The control finds its coclass in this library by the class id set above.
      HREFTYPE hPrimary = 0;
      HREFTYPE hEvents = 0;
      hr = coclass->AddRefTypeInfo(primary, &hPrimary);
      if (SUCCEEDED(hr)) hr = coclass->AddRefTypeInfo(events, &hEvents);
      if (SUCCEEDED(hr)) hr = coclass->AddImplType(0, hPrimary);
      if (SUCCEEDED(hr)) hr = coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
      if (SUCCEEDED(hr)) hr = coclass->AddImplType(1, hEvents);
      if (SUCCEEDED(hr)) hr = coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
      if (SUCCEEDED(hr)) hr = coclass->LayOut();
      coclass->Release();
    }
  }
  // Reached on success and failure alike, so both pointers are tested: the events interface is
  // still null if making the first one failed.
  if (primary) primary->Release();
  if (events) events->Release();
  dispatchInfo->Release();
  // Writes the file that is then loaded back. The creating object is released before loading, so
  // the result comes from the file and not from the object that built it.
  if (SUCCEEDED(hr)) hr = lib->SaveAllChanges();
  lib->Release();
  if (FAILED(hr)) return hr;
  // REGKIND_NONE loads the library without entering it in the registry, so the test leaves nothing
  // to remove except the file.
  return LoadTypeLibEx(path.c_str(), REGKIND_NONE, out);
}

TEST_F(OleControlTest, ClassInfoComesFromTheTypeLibrary) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"olecontrol_test.tlb";
  ITypeLib* lib = nullptr;
  const HRESULT built = BuildTestTypeLib(path, &lib);
  // Building the library depends on what the system offers; if that fails, the control is not to
  // blame, so the test is skipped.
  if (FAILED(built)) GTEST_SKIP() << "no type library could be built here: 0x" << std::hex << built;
  control->typeLib = lib;

  IProvideClassInfo* classInfo = QueryAs<IProvideClassInfo>(oleObject, IID_IProvideClassInfo);
  ITypeInfo* coclass = nullptr;
  ASSERT_EQ(S_OK, classInfo->GetClassInfo(&coclass));
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(S_OK, coclass->GetTypeAttr(&attr));
  EXPECT_EQ(TKIND_COCLASS, attr->typekind);
  EXPECT_TRUE(IsEqualGUID(kTestClsid, attr->guid));
  // The dispatch interface and the events interface.
  EXPECT_EQ(2, attr->cImplTypes);
  coclass->ReleaseTypeAttr(attr);
  coclass->Release();
  classInfo->Release();

  IDispatch* disp = QueryAs<IDispatch>(oleObject, IID_IDispatch);
  ITypeInfo* dispInfo = nullptr;
  // Index 0 describes the primary dispatch interface and not the coclass, as its id shows.
  ASSERT_EQ(S_OK, disp->GetTypeInfo(0, 0, &dispInfo));
  ASSERT_EQ(S_OK, dispInfo->GetTypeAttr(&attr));
  EXPECT_TRUE(IsEqualGUID(kPrimaryIid, attr->guid));
  dispInfo->ReleaseTypeAttr(attr);
  dispInfo->Release();
  // The interface has no members, so every name is unknown.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"Zoom")};
  DISPID id = 0;
  EXPECT_EQ(DISP_E_UNKNOWNNAME, disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id));
  EXPECT_EQ(DISPID_UNKNOWN, id);
  disp->Release();

  // The test ends the control itself, because the control borrows the library without a reference
  // and so must be gone before lib is released. The file is deleted last, when the library no
  // longer needs it.
  oleObject->Close(OLECLOSE_NOSAVE);
  ReleaseLast();
  lib->Release();
  DeleteFileW(path.c_str());
}

// Creates test controls for CoCreateInstance while registered.
class TestControlFactory final : public IClassFactory {
 public:
  explicit TestControlFactory(int* destroyed) : m_destroyed(destroyed) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // A fixed answer, because the factory is a local object of the test and outlives its
  // registration.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* ctl = new TestControl(m_destroyed);
    created = ctl;
    IUnknown* unk = ctl->GetControllingUnknown();
    const HRESULT hr = unk->QueryInterface(riid, ppv);
    // Gives back the creator's reference. After a successful query the caller's pointer is the
    // only owner; after a failed one this deletes the new control.
    unk->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
  // Lets the test reach the control that the host created. It holds no reference, so it must not
  // be used once the host has let go.
  TestControl* created = nullptr;

 private:
  int* m_destroyed;
};

// A container we did not write: the system's own control host window. The
// control must come up in place in it and go away with it.
TEST_F(OleControlTest, EmbedsInTheSystemControlHost) {
  HMODULE atl = LoadLibraryA("atl.dll");
  if (!atl) GTEST_SKIP() << "no atl.dll here";
  using InitFn = BOOL(WINAPI*)();
  using CreateFn = HRESULT(WINAPI*)(LPCOLESTR, HWND, IStream*, IUnknown**);
  auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxWinInit")));
  auto create = reinterpret_cast<CreateFn>(reinterpret_cast<void*>(GetProcAddress(atl, "AtlAxCreateControl")));
  if (!init || !create) {
    FreeLibrary(atl);
    GTEST_SKIP() << "atl.dll lacks the control host";
  }
  init();
  int hosted = 0;
  TestControlFactory factory(&hosted);
  DWORD reg = 0;
  // Makes the class known to this process alone, so the host can create the control from its id
  // without any registry entry.
  ASSERT_EQ(S_OK, CoRegisterClassObject(kTestClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &reg));
  HWND host = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 5, 5, 300, 200, container,
                              nullptr, nullptr, nullptr);
  wchar_t clsid[64];
  // The host takes the control's name as text, and the class id in braces is one accepted form.
  StringFromGUID2(kTestClsid, clsid, 64);
  IUnknown* hostUnk = nullptr;
  const HRESULT hr = create(clsid, host, nullptr, &hostUnk);
  PumpMessages();
  ASSERT_EQ(S_OK, hr);
  ASSERT_NE(nullptr, factory.created);
  TestControl* ctl = factory.created;
  EXPECT_TRUE(ctl->IsInPlaceActive());
  ASSERT_NE(nullptr, ctl->m_hWnd);
  EXPECT_TRUE(IsChild(host, ctl->m_hWnd));
  EXPECT_TRUE(IsWindowVisible(ctl->m_hWnd));
  EXPECT_NE(nullptr, ctl->GetClientSite());
  RECT rc;
  GetClientRect(ctl->m_hWnd, &rc);
  // The host window is 300 by 200 pixels without a border, and the control must have been sized to
  // fill it.
  EXPECT_EQ(300, rc.right);
  EXPECT_EQ(200, rc.bottom);
  // Destroying the host window has to take the control with it. The test still holds hostUnk, so
  // that is released too, and pending messages are pumped before the destructor count is checked.
  DestroyWindow(host);
  PumpMessages();
  if (hostUnk) hostUnk->Release();
  PumpMessages();
  EXPECT_EQ(1, hosted);
  // Cleaned up in reverse order: the class is withdrawn while the factory still exists, and the
  // library is unloaded only after the host and the control are gone.
  CoRevokeClassObject(reg);
  FreeLibrary(atl);
}

TEST_F(OleControlTest, AmbientPropertiesThroughTheSite) {
  // Without a site the defaults apply.
  EXPECT_TRUE(control->AmbientUserMode());
  EXPECT_EQ(GetUserDefaultLCID(), control->AmbientLocaleID());
  ASSERT_EQ(S_OK, oleObject->SetClientSite(site));
  // The site reports design mode, the opposite of the default, so the answer must really come from
  // the site.
  EXPECT_FALSE(control->AmbientUserMode());
  EXPECT_EQ(0x0407u, control->AmbientLocaleID());
  EXPECT_FALSE(control->AmbientUIDead());
  CString name;
  EXPECT_TRUE(control->GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &name));
  EXPECT_STREQ("Map 1", name.GetString());
  long value = 77;
  EXPECT_FALSE(control->GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_I4, &value));
  // A property the site does not offer yields FALSE and leaves the caller's variable alone, so a
  // caller can put its own default there beforehand.
  EXPECT_EQ(77, value);
  // A site without IDispatch: defaults again.
  ASSERT_EQ(S_OK, oleObject->SetClientSite(nullptr));
  site->offerAmbient = false;
  ASSERT_EQ(S_OK, oleObject->SetClientSite(site));
  EXPECT_TRUE(control->AmbientUserMode());
  // One notification for each of the three SetClientSite calls, including the one that removed the
  // site.
  EXPECT_EQ(3, control->siteChanges);
}

}  // namespace
