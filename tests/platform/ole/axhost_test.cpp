// CAxHost with the test control registered in process: creation by class id
// and ProgID, placement and resizing, failures that leave nothing behind,
// the event interface found at run time, events by dispatch id, teardown
// order and reference counts, accelerators, focus, drawing into a DIB, the
// ambient properties and the site's extension point; and the system's web
// browser control under the same site.
#include "platform/ole/AxHost.h"

#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>
#include <servprov.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AxTestControl.h"

namespace {

using Fake::ClassInfoKind;

constexpr UINT kControlId = 1003;
// In the parent's client coordinates, 300 wide and 200 high; the expected control rectangles of 0
// 0 300 200 follow from this.
constexpr RECT kPlacement = {10, 20, 310, 220};
// DISPID_AMBIENT_DLCONTROL of the browser, answered by the test's own host.
constexpr DISPID kAmbientDownloadControl = -5512;

// Handles what is already queued for this thread's windows and returns without waiting, so posted
// work is done before a test checks its effects.
void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// A service provider the test's host adds to its site.
class TestServiceProvider final : public IServiceProvider {
 public:
  // Gives the pointer out without calling AddRef, which fits the fixed counts below.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IServiceProvider) return E_NOINTERFACE;
    *ppv = static_cast<IServiceProvider*>(this);
    return S_OK;
  }
  // The counts are constants because the object is a member of its host: a client's Release must
  // not delete it, and it ends with the host.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // Offers no service; the output is cleared so that the caller does not keep an old pointer.
  STDMETHODIMP QueryService(REFGUID, REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
};

// An owner that answers one more ambient property and one more interface.
class TestHost : public CAxHost {
 public:
  TestServiceProvider services;

 protected:
  // The host's own interface is tried first and everything else goes on to the base class, so the
  // standard answers stay in place.
  HRESULT QuerySiteInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IServiceProvider) {
      *ppv = static_cast<IServiceProvider*>(&services);
      return S_OK;
    }
    return CAxHost::QuerySiteInterface(riid, ppv);
  }
  // Writes to result only for its own id; other ids, known or not, are left to the base class.
  HRESULT GetAmbientProperty(DISPID dispid, VARIANT* result) override {
    if (dispid != kAmbientDownloadControl) return CAxHost::GetAmbientProperty(dispid, result);
    result->vt = VT_I4;
    result->lVal = 0x40;
    return S_OK;
  }
};

// Holds one parent window, the registered test class and a host for each test. A test sets prepare
// and its event handlers first, then calls Create, then reads the control's call record through
// Control().
class AxHostTest : public testing::Test {
 public:
  void SetUp() override {
    // OLE must be initialised on this thread before the class is registered or a control created;
    // TearDown balances it last.
    OleInitialize(nullptr);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "AxHostTest", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 400,
                                300, nullptr, nullptr));
    // The lambda looks at prepare each time a control is made, not once at registration, so a test
    // can change it between creations.
    controls = std::make_unique<Fake::FakeActiveXClass>(
        AxTest::kClsid,
        [this]() -> Fake::FakeActiveX* {
          auto* control = new AxTest::Control();
          if (prepare) prepare(*control);
          return control;
        },
        AxTest::kProgId);
    ASSERT_EQ(S_OK, controls->registered);
    host = std::make_unique<TestHost>();
  }
  // The order matters: the host lets go of its control while the class and the parent window still
  // exist, leftover messages are handled next, and OLE is closed last.
  void TearDown() override {
    host.reset();
    controls.reset();
    parent.DestroyWindow();
    PumpMessages();
    OleUninitialize();
  }

  // Pumps before returning, so messages posted during creation have been handled when the test
  // starts to look.
  bool Create() {
    const BOOL made = host->CreateControl(AxTest::kClsid, "MapControl", WS_VISIBLE, kPlacement, &parent, kControlId);
    PumpMessages();
    return made != FALSE;
  }
  // Refers to the control made last, so fetch it again after each creation. The cast holds because
  // the fixture's factory makes only AxTest::Control objects.
  AxTest::Control* Control() const { return static_cast<AxTest::Control*>(controls->Last()); }
  // The control's calls from the first one that starts with `from` on.
  std::vector<std::string> CallsFrom(const std::string& from) const {
    const auto& calls = Control()->calls;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == from) return {calls.begin() + static_cast<std::ptrdiff_t>(i), calls.end()};
    }
    return {};
  }
  RECT WindowRectIn(HWND wnd, HWND relativeTo) const {
    RECT rc;
    GetWindowRect(wnd, &rc);
    // A RECT is passed as two points, its corners, which are moved from screen coordinates to the
    // client area of relativeTo.
    MapWindowPoints(HWND_DESKTOP, relativeTo, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  CWnd parent;
  // Runs on a new control before the factory hands it out, early enough to make its initialisation
  // fail. Empty means no preparation.
  std::function<void(AxTest::Control&)> prepare;
  std::unique_ptr<Fake::FakeActiveXClass> controls;
  std::unique_ptr<TestHost> host;
};

// Compares side by side so that a failure names the edge that is off.
void ExpectRect(const RECT& expected, const RECT& actual) {
  EXPECT_EQ(expected.left, actual.left);
  EXPECT_EQ(expected.top, actual.top);
  EXPECT_EQ(expected.right, actual.right);
  EXPECT_EQ(expected.bottom, actual.bottom);
}

TEST_F(AxHostTest, CreatesByClassIdOrProgIdActiveInPlaceOverItsWindow) {
  wchar_t clsidText[64];
  // The text form has 38 characters with its braces, so 64 leaves room for the terminator.
  StringFromGUID2(AxTest::kClsid, clsidText, 64);
  const Base::Bstr clsidBstr(clsidText);
  const CString braced = clsidBstr.ToMb(CP_ACP);
  struct Case {
    const char* what;
    std::function<BOOL(CAxHost&)> create;
  };
  const Case cases[] = {
      {"class id", [&](CAxHost& h) { return h.CreateControl(AxTest::kClsid, "MapControl", WS_VISIBLE, kPlacement, &parent, kControlId); }},
      {"ProgID", [&](CAxHost& h) { return h.CreateControl("Navrel.AxHostTestControl.1", "MapControl", WS_VISIBLE, kPlacement, &parent, kControlId); }},
      {"class id as text", [&](CAxHost& h) { return h.CreateControl(braced, "MapControl", WS_VISIBLE, kPlacement, &parent, kControlId); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replacing the host also ends the previous case's control, so one child window at a time lies
    // in the parent.
    host = std::make_unique<TestHost>();
    ASSERT_TRUE(c.create(*host));
    PumpMessages();
    EXPECT_EQ(S_OK, host->GetCreateError());
    ASSERT_NE(nullptr, host->m_hWnd);
    EXPECT_EQ(parent.m_hWnd, ::GetParent(host->m_hWnd));
    EXPECT_EQ(static_cast<int>(kControlId), host->GetDlgCtrlID());
    ExpectRect(kPlacement, WindowRectIn(host->m_hWnd, parent.m_hWnd));

    AxTest::Control* control = Control();
    ASSERT_NE(nullptr, control);
    // The site first, as the control asks; events before activation.
    const std::vector<std::string> expected = {"SetClientSite", "InitNew", "Advise", "SetExtent", "DoVerb -5",
                                               "GetWindowContext 0 0 300 200"};
    // DoVerb -5 is OLEIVERB_INPLACEACTIVATE. By the time it runs the site, the event connection
    // and the extent are in place; the control then asks the site for its window and rectangle.
    EXPECT_EQ(expected, control->calls);
    EXPECT_TRUE(host->IsInPlaceActive());
    ASSERT_NE(nullptr, control->window);
    EXPECT_EQ(control->window, host->GetControlWindow());
    // The windows nest as parent, host, control. The control's rectangle is therefore relative to
    // the host and starts at 0, 0, not at 10, 20.
    EXPECT_EQ(host->m_hWnd, ::GetParent(control->window));
    ExpectRect({0, 0, 300, 200}, WindowRectIn(control->window, host->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(control->window));
    // The plain int arrives as a VT_I4, which the control writes as "l5". This shows that the
    // driver reaches this very control.
    EXPECT_EQ(L"l5", host->GetDispatchDriver().Call(AxTest::kCombine, 5).WideString());
    EXPECT_NE(nullptr, host->GetControlUnknown());
  }
}

TEST_F(AxHostTest, ResizingTheWindowMovesTheControl) {
  ASSERT_TRUE(Create());
  host->MoveWindow(0, 0, 200, 120);
  PumpMessages();
  // The control hears the new size once, in the host's client coordinates, and its window follows.
  EXPECT_EQ(std::vector<std::string>{"SetObjectRects 0 0 200 120"}, Control()->CallsStartingWith("SetObjectRects"));
  RECT client;
  GetClientRect(Control()->window, &client);
  ExpectRect({0, 0, 200, 120}, client);
}

TEST_F(AxHostTest, AFailedCreationLeavesNothingBehind) {
  // {5C1B7A1E-...-4A1F}: registered nowhere.
  constexpr CLSID kUnknown = {0x5c1b7a1e, 0x3d0f, 0x4c2b, {0x9e, 0x1a, 0x6f, 0x0d, 0x2b, 0x8c, 0x4a, 0x1f}};
  struct Case {
    const char* what;
    std::function<BOOL()> create;
    std::function<void(AxTest::Control&)> prepare;
    HRESULT expected;
  };
  const Case cases[] = {
      {"unknown class id", [&] { return host->CreateControl(kUnknown, "", WS_VISIBLE, kPlacement, &parent, kControlId); },
       nullptr, REGDB_E_CLASSNOTREG},
      {"unknown ProgID", [&] { return host->CreateControl("Navrel.NoSuchControl.1", "", WS_VISIBLE, kPlacement, &parent, kControlId); },
       nullptr, CO_E_CLASSSTRING},
      {"initialisation refused", [&] { return host->CreateControl(AxTest::kClsid, "", WS_VISIBLE, kPlacement, &parent, kControlId); },
       [](AxTest::Control& c) { c.initNewResult = E_ACCESSDENIED; }, E_ACCESSDENIED},
      {"activation refused", [&] { return host->CreateControl(AxTest::kClsid, "", WS_VISIBLE, kPlacement, &parent, kControlId); },
       [](AxTest::Control& c) { c.inPlaceResult = OLEOBJ_E_INVALIDVERB; }, OLEOBJ_E_INVALIDVERB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = std::make_unique<TestHost>();
    // Assigned in each case, even when empty, so that a refusal set up by an earlier case does not
    // carry over.
    prepare = c.prepare;
    // The two unknown classes fail before a control exists, so Control() would not give one from
    // this case. The count tells whether there is anything to inspect.
    const int madeBefore = controls->made;
    EXPECT_FALSE(c.create());
    PumpMessages();
    EXPECT_EQ(c.expected, host->GetCreateError());
    // A failed creation must take its window down again: neither the host's handle nor any child
    // of the parent may remain.
    EXPECT_EQ(nullptr, host->m_hWnd);
    EXPECT_FALSE(host->HasControl());
    EXPECT_EQ(nullptr, ::GetWindow(parent.m_hWnd, GW_CHILD));
    if (controls->made > madeBefore) {
      AxTest::Control* control = Control();
      EXPECT_EQ(0u, control->SinkCount());
      EXPECT_EQ(nullptr, control->Site());
      // ReleaseLast gives up the class's own reference, so 0 means that the failed host left none
      // of its own behind.
      EXPECT_EQ(0u, controls->ReleaseLast());
    }
  }
}

TEST_F(AxHostTest, FindsTheEventInterfaceThroughClassInformation) {
  struct Case {
    const char* what;
    ClassInfoKind kind;
    IID expected;
  };
  const Case cases[] = {
      {"IProvideClassInfo2", ClassInfoKind::kClassInfo2, AxTest::kEventsIid},
      {"coclass type information only", ClassInfoKind::kCoclassOnly, AxTest::kEventsIid},
      {"no class information", ClassInfoKind::kNone, GUID_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host = std::make_unique<TestHost>();
    prepare = [&](AxTest::Control& control) { control.classInfo = c.kind; };
    int seen = 0;
    // Set before the control exists: handlers belong to the host and apply once the sink is
    // connected.
    host->SetEventHandler(202, [&](CAxEventArgs&) { ++seen; });
    ASSERT_TRUE(Create());
    EXPECT_TRUE(IsEqualIID(c.expected, host->GetEventIID()));
    // Without class information there is no interface to connect to. Creation still succeeds, but
    // no sink is attached and the event reaches nobody.
    const bool connected = c.expected != GUID_NULL;
    EXPECT_EQ(connected ? 1u : 0u, Control()->SinkCount());
    Control()->Fire(202);
    EXPECT_EQ(connected ? 1 : 0, seen);
  }
}

TEST_F(AxHostTest, RoutesEventsByDispatchIdWithArgumentsInOrder) {
  // The starting values differ from the expected ones, for example -1 against a shift of 0, so a
  // field that is not filled shows up.
  struct Seen {
    int16_t button = -1, shift = -1;
    int32_t x = -1, y = -1;
    bool byValueWritable = true;
    int calls = 0;
  } seen;
  host->SetEventHandler(209, [&](CAxEventArgs& e) {
    ++seen.calls;
    EXPECT_EQ(209, e.GetDispId());
    EXPECT_EQ(5u, e.Count());
    seen.button = e.Int16(0);
    seen.shift = e.Int16(1);
    seen.x = e.Int32(2);
    seen.y = e.Int32(3);
    // Argument 0 comes by value and cannot be written back, so SetBool returns false; argument 4
    // is by reference and its value lands in cancel.
    seen.byValueWritable = e.SetBool(0, true);
    EXPECT_TRUE(e.SetBool(4, true));
  });
  CString text;
  double value = 0;
  host->SetEventHandler(5, [&](CAxEventArgs& e) {
    text = e.String(0);
    value = e.Double(1);
    EXPECT_TRUE(e.SetInt32(2, 77));
    // The event carries three arguments. Index 3 is outside them, so At gives null and Int32 gives
    // the fallback passed to it.
    EXPECT_EQ(nullptr, e.At(3));
    EXPECT_EQ(-9, e.Int32(3, -9));
  });
  ASSERT_TRUE(Create());
  AxTest::Control* control = Control();

  VARIANT_BOOL cancel = VARIANT_FALSE;
  control->Fire(209, {Fake::I2(2), Fake::I2(0), Fake::I4(15), Fake::I4(25), Fake::BoolRef(&cancel)});
  EXPECT_EQ(1, seen.calls);
  EXPECT_EQ(2, seen.button);
  EXPECT_EQ(0, seen.shift);
  EXPECT_EQ(15, seen.x);
  EXPECT_EQ(25, seen.y);
  EXPECT_FALSE(seen.byValueWritable);
  EXPECT_EQ(VARIANT_TRUE, cancel);

  // A by-reference variant takes the written value as its own.
  VARIANT out;
  // out must be a valid empty variant before the event, because the handler's value is stored into
  // it through outRef.
  VariantInit(&out);
  VARIANT outRef;
  VariantInit(&outRef);
  // Only points at out and owns nothing, so the written type and value are read from out.
  outRef.vt = VT_BYREF | VT_VARIANT;
  outRef.pvarVal = &out;
  control->Fire(5, {Fake::Str(L"Karte"), Fake::R8(2.25), outRef});
  EXPECT_EQ(CString("Karte"), text);
  EXPECT_DOUBLE_EQ(2.25, value);
  EXPECT_EQ(VT_I4, out.vt);
  EXPECT_EQ(77, out.lVal);

  // Without a handler an event is taken and dropped; a removed one is gone.
  EXPECT_EQ(1, control->Fire(211, {Fake::I4(1)}));
  // An empty function removes the handler; the count of 1 below shows that the second event 209 no
  // longer reaches it.
  host->SetEventHandler(209, {});
  control->Fire(209, {Fake::I2(2), Fake::I2(0), Fake::I4(1), Fake::I4(1), Fake::BoolRef(&cancel)});
  EXPECT_EQ(1, seen.calls);
}

TEST_F(AxHostTest, AdvisesAKnownInterfaceInsteadOfTheDefault) {
  ASSERT_TRUE(Create());
  AxTest::Control* control = Control();
  control->calls.clear();
  EXPECT_EQ(S_OK, host->AdviseEvents(AxTest::kEventsIid));
  // The old connection is dropped before the new one is made, so an event is not delivered twice.
  EXPECT_EQ((std::vector<std::string>{"Unadvise", "Advise"}), control->calls);
  EXPECT_EQ(1u, control->SinkCount());

  // When the requested interface has no connection point, the earlier connection is already gone
  // and is not restored. The host then listens to nothing until AdviseEvents succeeds again.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, host->AdviseEvents(IID_IPropertyNotifySink));
  EXPECT_TRUE(IsEqualIID(GUID_NULL, host->GetEventIID()));
  EXPECT_EQ(0u, control->SinkCount());
}

TEST_F(AxHostTest, TearsDownInOrderIgnoringEventsAndReleasesEverything) {
  constexpr DISPID kStateEvent = 77;
  constexpr DISPID kCloseEvent = 88;
  struct Case {
    const char* what;
    std::function<void(AxHostTest&)> tearDown;
  };
  const Case cases[] = {
      {"DestroyControl", [](AxHostTest& t) { t.host->DestroyControl(); }},
      {"the host window destroyed", [](AxHostTest& t) { t.host->DestroyWindow(); }},
      {"the parent window destroyed", [](AxHostTest& t) { t.parent.DestroyWindow(); }},
      {"the host deleted", [](AxHostTest& t) { t.host.reset(); }},
      {"the host deleted by an event handler", [](AxHostTest& t) { t.Control()->Fire(kCloseEvent); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case that destroys the parent window leaves the CWnd without one, so the next case needs
    // a new window.
    if (!parent.m_hWnd) {
      ASSERT_TRUE(parent.CreateEx(0, nullptr, "AxHostTest", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    host = std::make_unique<TestHost>();
    // The control fires this event while it is being taken down. It must not arrive, since the
    // sink is disconnected first.
    prepare = [](AxTest::Control& control) { control.fireDuringTeardown = kStateEvent; };
    int lateEvents = 0;
    host->SetEventHandler(kStateEvent, [&](CAxEventArgs&) { ++lateEvents; });
    // Destroys the host while it is still delivering the event to this handler, so delivery has to
    // survive the loss of its own host.
    host->SetEventHandler(kCloseEvent, [this](CAxEventArgs&) { host.reset(); });
    ASSERT_TRUE(Create());
    // The pointer stays usable after the teardown because the class still holds a reference, until
    // ReleaseLast at the end of the case.
    AxTest::Control* control = Control();
    control->calls.clear();

    c.tearDown(*this);
    PumpMessages();
    // Unadvise comes first so that events raised by the later steps go nowhere. The site is taken
    // away last, as the control may still call it while deactivating and closing.
    const std::vector<std::string> expected = {"Unadvise", "InPlaceDeactivate", "Close", "SetClientSite null"};
    EXPECT_EQ(expected, control->calls);
    EXPECT_EQ(0, lateEvents);
    EXPECT_EQ(0u, control->SinkCount());
    EXPECT_EQ(nullptr, control->Site());
    EXPECT_EQ(nullptr, control->window);
    // The two cases that delete the host leave this null; in the others the object outlives its
    // control and must report that it has none.
    if (host) {
      EXPECT_FALSE(host->HasControl());
      EXPECT_EQ(nullptr, host->GetControlUnknown());
    }
    // Only the class's own reference is left.
    EXPECT_EQ(0u, controls->ReleaseLast());
  }
}

TEST_F(AxHostTest, EventsFromAControlThatKeepsItsSinkAfterTeardownReachNothing) {
  // Makes the control hold on to its sink through the teardown, so the sink outlives the host that
  // made it.
  prepare = [](AxTest::Control& control) { control.keepSinks = true; };
  int seen = 0;
  host->SetEventHandler(202, [&](CAxEventArgs&) { ++seen; });
  ASSERT_TRUE(Create());
  AxTest::Control* control = Control();
  host.reset();
  ASSERT_EQ(1u, control->SinkCount());
  // The kept sink still accepts the call, but it must no longer lead to the deleted host or its
  // handler.
  EXPECT_EQ(1, control->Fire(202));
  EXPECT_EQ(0, seen);
  EXPECT_EQ(0u, controls->ReleaseLast());
}

TEST_F(AxHostTest, KeysForTheControlGoToItsActiveObjectFirst) {
  ASSERT_TRUE(Create());
  AxTest::Control* control = Control();
  struct Case {
    HWND target;
    UINT key;
    BOOL taken;
    // Null means that the control must not be asked at all.
    const char* recorded;
  };
  const Case cases[] = {
      {control->window, VK_F5, TRUE, "TranslateAccelerator 116"},
      {control->window, VK_F6, FALSE, "TranslateAccelerator 117"},
      {parent.m_hWnd, VK_F5, FALSE, nullptr},  // not the control's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    control->calls.clear();
    MSG msg = {};
    msg.hwnd = c.target;
    msg.message = WM_KEYDOWN;
    msg.wParam = c.key;
    // True means that the key was consumed. F5 (116) is taken by the control; F6 (117) is offered
    // to it and declined, so it remains for normal handling.
    EXPECT_EQ(c.taken, CWnd::WalkPreTranslateTree(nullptr, &msg));
    const std::vector<std::string> expected = c.recorded ? std::vector<std::string>{c.recorded} : std::vector<std::string>{};
    EXPECT_EQ(expected, control->calls);
  }
}

TEST_F(AxHostTest, FocusOnTheHostActivatesTheControlsUserInterface) {
  ASSERT_TRUE(Create());
  AxTest::Control* control = Control();
  control->calls.clear();
  ::SetFocus(host->m_hWnd);
  PumpMessages();
  // DoVerb -4 is OLEIVERB_UIACTIVATE. Focus on the host window leads the host to ask for it, and
  // the focus then ends up on the control's own window.
  EXPECT_EQ((std::vector<std::string>{"DoVerb -4", "UIActivate"}), control->calls);
  EXPECT_TRUE(host->IsUIActive());
  EXPECT_EQ(control->window, ::GetFocus());
  // UI activation named the active object through the frame; keys still reach it.
  MSG msg = {control->window, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &msg));
}

TEST_F(AxHostTest, DrawsTheControlIntoADeviceContext) {
  // Before creation there is nothing to draw, and this is reported before the null device context
  // matters.
  EXPECT_EQ(E_UNEXPECTED, host->DrawControl(nullptr, {0, 0, 1, 1}));
  ASSERT_TRUE(Create());
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = 64;
  // A negative height makes the bitmap top-down, with its first row at the top.
  info.bmiHeader.biHeight = -48;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(nullptr, dib);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  // The white ground makes a pixel the control did not touch recognisable.
  PatBlt(dc, 0, 0, 64, 48, WHITENESS);

  EXPECT_EQ(S_OK, host->DrawControl(dc, {10, 8, 50, 40}));
  // GDI may batch drawing calls; flushing completes them before the bitmap is examined.
  GdiFlush();
  const COLORREF color = Control()->drawColor;
  struct Probe {
    int x, y;
    bool inside;
  };
  // The right and bottom edges are exclusive: for 10, 8, 50, 40 the last pixel inside is 49, 39,
  // while x = 50 or y = 40 is already outside.
  for (const Probe& p : {Probe{10, 8, true}, Probe{49, 39, true}, Probe{9, 8, false}, Probe{50, 39, false},
                         Probe{10, 40, false}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(p.inside ? color : RGB(255, 255, 255), GetPixel(dc, p.x, p.y));
  }
  EXPECT_EQ(std::vector<std::string>{"Draw 10 8 50 40"}, Control()->CallsStartingWith("Draw"));
  // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
  // back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST_F(AxHostTest, SiteAnswersAmbientPropertiesAndTheOwnersInterfaces) {
  ASSERT_TRUE(Create());
  IOleClientSite* site = Control()->Site();
  ASSERT_NE(nullptr, site);
  IDispatch* ambient = nullptr;
  // A control reads ambient properties through the site's IDispatch, so the test asks the same
  // way.
  ASSERT_EQ(S_OK, site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)));
  struct Case {
    DISPID dispid;
    HRESULT hr;
    VARTYPE vt;
    // Font and display name have no number to compare; their rows leave this at 0 and are checked
    // by type below.
    LONG value;  // for VT_I4 and VT_BOOL
  };
  const Case cases[] = {
      {DISPID_AMBIENT_USERMODE, S_OK, VT_BOOL, VARIANT_TRUE},
      {DISPID_AMBIENT_UIDEAD, S_OK, VT_BOOL, VARIANT_FALSE},
      {DISPID_AMBIENT_MESSAGEREFLECT, S_OK, VT_BOOL, VARIANT_FALSE},
      {DISPID_AMBIENT_SHOWHATCHING, S_OK, VT_BOOL, VARIANT_FALSE},
      {DISPID_AMBIENT_LOCALEID, S_OK, VT_I4, static_cast<LONG>(GetUserDefaultLCID())},
      {DISPID_AMBIENT_BACKCOLOR, S_OK, VT_I4, static_cast<LONG>(GetSysColor(COLOR_WINDOW))},
      {DISPID_AMBIENT_FORECOLOR, S_OK, VT_I4, static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT))},
      {DISPID_AMBIENT_FONT, S_OK, VT_DISPATCH, 0},
      {DISPID_AMBIENT_DISPLAYNAME, S_OK, VT_BSTR, 0},
      {kAmbientDownloadControl, S_OK, VT_I4, 0x40},
      {4242, DISP_E_MEMBERNOTFOUND, VT_EMPTY, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dispid);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    result.vt = VT_ERROR;  // a marker the site must overwrite
    EXPECT_EQ(c.hr, ambient->Invoke(c.dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr));
    // For the unknown id this expects VT_EMPTY, so a failed call must reset the marker too.
    EXPECT_EQ(c.vt, result.vt);
    if (c.vt == VT_I4) {
      EXPECT_EQ(c.value, result.lVal);
    } else if (c.vt == VT_BOOL) {
      EXPECT_EQ(c.value, result.boolVal);
    } else if (c.vt == VT_DISPATCH) {
      EXPECT_NE(nullptr, result.pdispVal);
    } else if (c.vt == VT_BSTR) {
      // The display name is the window text given to CreateControl.
      EXPECT_STREQ(L"MapControl", result.bstrVal);
    }
    // Frees the name's string and releases the font object; the plain numbers need nothing.
    VariantClear(&result);
  }
  ambient->Release();

  void* p = nullptr;
  EXPECT_EQ(S_OK, site->QueryInterface(IID_IServiceProvider, &p));
  // The very object owned by the host comes back. It is not released here because its count is
  // fixed.
  EXPECT_EQ(static_cast<IServiceProvider*>(&host->services), p);
  EXPECT_EQ(E_NOINTERFACE, site->QueryInterface(IID_IOleCommandTarget, &p));
  // p still held the service provider, so null shows that a refused query clears its output.
  EXPECT_EQ(nullptr, p);
  IOleInPlaceSite* inPlace = nullptr;
  ASSERT_EQ(S_OK, site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)));
  HWND window = nullptr;
  EXPECT_EQ(S_OK, inPlace->GetWindow(&window));
  // This is the window a control uses as the parent of its own.
  EXPECT_EQ(host->m_hWnd, window);
  inPlace->Release();
}

// The system's browser control in the same site. Here it comes up, takes a
// navigation and goes away; no document arrives without a rendering engine.
TEST(AxHostBrowser, HostsTheSystemBrowserControlAndTearsItDown) {
  // This test does not use the fixture, so it starts and ends OLE and makes its parent window
  // itself.
  OleInitialize(nullptr);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "AxHostBrowser", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 320,
                              240, nullptr, nullptr));
  {
    // The host lives in an inner scope so that it and the interface pointers are gone before the
    // parent window and OLE are closed.
    CAxHost host;
    int beforeNavigate = 0;
    // The handler is in place before creation and is kept when the event interface is chosen
    // below. BeforeNavigate2 carries seven arguments.
    host.SetEventHandler(DISPID_BEFORENAVIGATE2, [&](CAxEventArgs& e) {
      ++beforeNavigate;
      EXPECT_EQ(7u, e.Count());
    });
    ASSERT_TRUE(host.CreateControl(CLSID_WebBrowser, "Browser", WS_VISIBLE, {0, 0, 320, 240}, &parent, 1001))
        << std::hex << host.GetCreateError();
    EXPECT_EQ(S_OK, host.AdviseEvents(DIID_DWebBrowserEvents2));
    Base::ComPtr<IWebBrowser2> browser;
    Base::ComPtr<IUnknown> unknown(host.GetControlUnknown());
    // The browser interface is queried from the control's IUnknown, which gives the test a
    // reference of its own to release.
    ASSERT_EQ(S_OK, unknown.As(browser));
    Base::Bstr url(L"about:blank");
    EXPECT_EQ(S_OK, browser->Navigate(url, nullptr, nullptr, nullptr, nullptr));
    // Navigation works asynchronously, so messages are handled in 20 rounds with a 10 ms pause,
    // roughly 200 ms in all.
    for (int i = 0; i < 20; ++i) {
      PumpMessages();
      Sleep(10);
    }
    // Both references are dropped before the window goes, or the test itself would keep the
    // control alive past its teardown.
    browser = nullptr;
    unknown = nullptr;
    host.DestroyWindow();
    PumpMessages();
    EXPECT_FALSE(host.HasControl());
  }
  parent.DestroyWindow();
  PumpMessages();
  OleUninitialize();
}

}  // namespace
