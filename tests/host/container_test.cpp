// HostContainer against the fake in-place control: the embedding sequence,
// resizing, key routing, ambient properties, tear-down and connections.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeControl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/MessagePump.h"
#include "host/fakes/FakeHost.h"

namespace HostTest {
namespace {

using Host::ComRef;
using Host::HostContainer;
using Host::HostOptions;

// Embeds an in-process fake control in a real HostContainer and compares what both sides recorded.
// A test first calls Register, so that the class id can be created, then MakeContainer, then
// Embed. Evidence comes from two places: the container's own log, where names starting with "> "
// are calls the host makes into the control and the others are calls coming back to the site or
// frame, and the shared state, which the control fills. The state is held by shared pointer, so it
// can still be read after Close has destroyed the control.
class ContainerTest : public testing::Test {
 protected:
  // Hands the current state pointer to the registration, so a test that wants a fresh state must
  // replace the member before calling this.
  void Register(FakeControlOptions options = {}) {
    registration = std::make_unique<FakeControlRegistration>(state, std::move(options));
    ASSERT_EQ(S_OK, registration->result());
  }
  // Uses EXPECT rather than ASSERT because a fatal assertion returns without a value, which does
  // not compile in a function that returns the container.
  std::unique_ptr<HostContainer> MakeContainer(int w = 320, int h = 240) {
    HostOptions options;
    options.width = w;
    options.height = h;
    options.frameless = true;
    auto container = std::make_unique<HostContainer>(options);
    EXPECT_EQ(S_OK, container->Create());
    return container;
  }
  // Containers are locals of the test body and are gone by now, so the class object is withdrawn
  // after the controls made from it were let go.
  void TearDown() override { registration.reset(); }

  std::shared_ptr<FakeControlState> state = std::make_shared<FakeControlState>();
  std::unique_ptr<FakeControlRegistration> registration;
};

// With OLEMISC_SETCLIENTSITEFIRST the site comes before InitNew, otherwise after.
TEST_F(ContainerTest, EmbeddingSequenceFollowsMiscStatus) {
  struct Case {
    bool siteFirst;
    std::vector<std::string> expected;
  };
  // The part common to both orders. The first four entries are host calls; the site callbacks
  // after them arrive while DoVerb is still running, since the control asks for its place from
  // inside the verb.
  const std::vector<std::string> activation = {
      "> IOleObject::SetHostNames",
      "> IOleObject::Advise",
      "> IOleObject::SetExtent",
      "> IOleObject::DoVerb",
      "IOleInPlaceSite::CanInPlaceActivate",
      "IOleInPlaceSite::OnInPlaceActivate",
      "IOleInPlaceSite::GetWindow",
      "IOleInPlaceSite::GetWindowContext",
  };
  const Case cases[] = {
      {true,
       {"> CoCreateInstance", "> IOleObject::GetMiscStatus", "> IOleObject::SetClientSite",
        "IDispatch::Invoke", "> IPersistStreamInit::InitNew"}},
      {false,
       {"> CoCreateInstance", "> IOleObject::GetMiscStatus", "> IPersistStreamInit::InitNew",
        "> IOleObject::SetClientSite", "IDispatch::Invoke"}},
  };
  // Both rounds run the same checks; only the place of InitNew relative to SetClientSite and the
  // ambient read it triggers differs.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.siteFirst ? "site first" : "site after InitNew");
    // A new state per round keeps the flags, window and extent of the first control from
    // satisfying the checks of the second.
    state = std::make_shared<FakeControlState>();
    FakeControlOptions options;
    // This replaces the whole default flag set. The second value matters for what it lacks, the
    // SETCLIENTSITEFIRST bit, which moves InitNew ahead of the site.
    options.miscStatus = c.siteFirst ? static_cast<DWORD>(OLEMISC_SETCLIENTSITEFIRST)
                                     : static_cast<DWORD>(OLEMISC_ACTIVATEWHENVISIBLE);
    Register(options);
    auto container = MakeContainer();
    // The name list is compared as a whole, so entries left from creating the window would break
    // the match.
    container->Log().Clear();
    ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));

    std::vector<std::string> expected = c.expected;
    // Five leading calls and the eight shared ones give a list of 13 names that must match in
    // order, with nothing between them.
    expected.insert(expected.end(), activation.begin(), activation.end());
    EXPECT_EQ(expected, container->Log().Names()) << container->Log().ToString();
    EXPECT_TRUE(container->IsInPlaceActive());
    EXPECT_FALSE(container->IsUIActive());
    ASSERT_NE(nullptr, state->window);
    EXPECT_EQ(state->window, container->ControlWindow());
    EXPECT_EQ(container->Window(), GetParent(state->window));
    // IsWindowVisible also looks at the parents, so this holds only when the host window is shown
    // too.
    EXPECT_TRUE(IsWindowVisible(state->window));
    // USERMODE read through the site's ambient dispatch.
    EXPECT_TRUE(state->sawUserMode);
    EXPECT_TRUE(state->userMode);
    // The extent in HIMETRIC of the 320x240 client area.
    HDC dc = GetDC(nullptr);
    // HIMETRIC has 2540 units to the inch, so the expected size depends on the screen's
    // resolution. At 96 dpi, 320 pixels give 320 * 2540 / 96 = 8467 after MulDiv's rounding, and
    // 240 give 6350.
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(MulDiv(320, 2540, dpiX), state->extent.cx);
    EXPECT_EQ(MulDiv(240, 2540, dpiY), state->extent.cy);
    EXPECT_EQ(S_OK, container->Close());
    EXPECT_EQ(0u, container->LastReleaseCount());
    // Register builds the new registration before the assignment drops the old one, so without
    // this reset two would exist for the same class id for a moment.
    registration.reset();
  }
}

// Follows a size from the host down to the control's window, first through Resize, which fills the
// client area, then through SetControlRect with a rectangle of its own.
TEST_F(ContainerTest, ResizeAndRequestsReachSetObjectRects) {
  Register();
  auto container = MakeContainer();
  ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));
  // Embedding may already have set the rectangles, so the check after Resize looks for growth and
  // not for a fixed number.
  const int before = state->setObjectRectsCalls;

  ASSERT_EQ(S_OK, container->Resize(400, 300));
  EXPECT_GT(state->setObjectRectsCalls, before);
  // The extra parentheses keep the macro from taking the commas inside the braces as argument
  // separators.
  EXPECT_EQ((RECT{0, 0, 400, 300}), state->lastPosRect);
  EXPECT_EQ((RECT{0, 0, 400, 300}), state->lastClipRect);
  RECT client;
  GetClientRect(state->window, &client);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  EXPECT_EQ(400, client.right);
  EXPECT_EQ(300, client.bottom);

  const RECT placed{10, 20, 110, 220};
  ASSERT_EQ(S_OK, container->SetControlRect(placed));
  EXPECT_EQ(placed, state->lastPosRect);
  RECT window;
  GetWindowRect(state->window, &window);
  // GetWindowRect answers in screen coordinates while the placement is relative to the host's
  // client area. The RECT is mapped as two points, hence the count of 2.
  MapWindowPoints(nullptr, container->Window(), reinterpret_cast<POINT*>(&window), 2);
  EXPECT_EQ(placed, window);

  // Not in place active: the rectangle is kept for later, the control is not called.
  ASSERT_EQ(S_OK, container->Deactivate());
  EXPECT_EQ(nullptr, state->window);
  // Taken after Deactivate, so calls made during the deactivation itself do not disturb the
  // comparison.
  const int calls = state->setObjectRectsCalls;
  EXPECT_EQ(S_FALSE, container->SetControlRect(RECT{0, 0, 50, 50}));
  EXPECT_EQ(calls, state->setObjectRectsCalls);
}

// Keys go to the control's TranslateAccelerator before the window sees them;
// a key it takes never reaches the window.
TEST_F(ContainerTest, KeysReachTranslateAcceleratorFirst) {
  struct Case {
    bool uiActivate;
    UINT key;
    bool consumed;
  };
  // The fake's default options take VK_F5, so F5 stands for a consumed key and F6 and F7 for keys
  // that must travel on to the window.
  const Case cases[] = {
      {true, VK_F5, true},
      {true, VK_F6, false},
      {false, VK_F5, true},  // in place only: keys aimed at the control still go to it
      {false, VK_F7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ui=" << c.uiActivate << " key=" << c.key);
    state = std::make_shared<FakeControlState>();
    Register();
    auto container = MakeContainer();
    ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));
    if (c.uiActivate) {
      ASSERT_EQ(S_OK, container->UIActivate());
      EXPECT_TRUE(container->IsUIActive());
      EXPECT_NE(nullptr, container->ActiveObject());
      EXPECT_TRUE(container->Log().ContainsInOrder(
          {"IOleInPlaceSite::OnUIActivate", "IOleInPlaceFrame::SetActiveObject"}));
    }
    // Clears the control's log only; the container's log keeps its entries from creation onwards,
    // which the count at the end of the round includes.
    state->log.Clear();
    // The key has to be posted: only a queued message passes through the pump, where accelerators
    // are offered. A sent one would go straight to the window procedure.
    ASSERT_TRUE(PostMessageA(state->window, WM_KEYDOWN, c.key, 1));
    Host::PumpFor(50);

    EXPECT_EQ(std::vector<UINT>{c.key}, state->acceleratorKeys);
    EXPECT_EQ(c.consumed ? std::vector<UINT>{} : std::vector<UINT>{c.key}, state->windowKeys);
    if (!c.consumed) {
      EXPECT_TRUE(state->log.ContainsInOrder(
          {"IOleInPlaceActiveObject::TranslateAccelerator", "WindowProc::WM_KEYDOWN"}));
    }
    // Exactly one offer per key press, whether or not the control is UI active; a second offer
    // would run the control's shortcut twice.
    EXPECT_EQ(1u, container->Log().Count("> IOleInPlaceActiveObject::TranslateAccelerator"));
    container.reset();
    registration.reset();
  }
}

// Two host windows: a key aimed at one never reaches the other's control.
TEST_F(ContainerTest, KeysStayWithTheirContainer) {
  Register();
  auto first = MakeContainer();
  auto second = MakeContainer();
  ASSERT_EQ(S_OK, first->Embed(kFakeControlClassId));
  ASSERT_EQ(S_OK, first->UIActivate());
  // The second window has no control, and F5 is the key the first control would take. A pump that
  // offered keys to any active object would therefore show up here.
  ASSERT_TRUE(PostMessageA(second->Window(), WM_KEYDOWN, VK_F5, 1));
  Host::PumpFor(30);
  EXPECT_TRUE(state->acceleratorKeys.empty());
  EXPECT_EQ(0u, first->Log().Count("> IOleInPlaceActiveObject::TranslateAccelerator"));
}

// Closes from the UI active state, the deepest one, so that the tear-down has to undo both
// activation levels before it lets the control go.
TEST_F(ContainerTest, CloseLeavesNoReference) {
  Register();
  auto container = MakeContainer();
  ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));
  ASSERT_EQ(S_OK, container->UIActivate());
  // Kept in a local because the control clears the window in its state when it is deactivated.
  const HWND controlWindow = state->window;
  container->Log().Clear();

  EXPECT_EQ(S_OK, container->Close());
  EXPECT_EQ(0u, container->LastReleaseCount());
  EXPECT_TRUE(state->destroyed);
  EXPECT_FALSE(IsWindow(controlWindow));
  EXPECT_EQ(0u, container->SiteReferencesHeld());
  EXPECT_EQ(nullptr, container->ActiveObject());
  EXPECT_FALSE(container->IsEmbedded());
  // The three entries without "> " are callbacks made from within InPlaceDeactivate, and they
  // leave in reverse: the active object first, then UI activation, then the in-place state. The
  // advise connection and the site are dropped only afterwards, and the host's own reference goes
  // last.
  const std::vector<std::string> expected = {
      "> IOleInPlaceObject::InPlaceDeactivate",
      "IOleInPlaceFrame::SetActiveObject",
      "IOleInPlaceSite::OnUIDeactivate",
      "IOleInPlaceSite::OnInPlaceDeactivate",
      "> IOleObject::Unadvise",
      "> IOleObject::Close",
      "> IOleObject::SetClientSite",
      "> IUnknown::Release",
  };
  EXPECT_EQ(expected, container->Log().Names()) << container->Log().ToString();
  // Nothing left to close.
  EXPECT_EQ(S_FALSE, container->Close());
}

// The control's reference count and the site's are separate: the control itself is released down
// to 0, yet the one reference it keeps on the site is still counted.
TEST_F(ContainerTest, SiteReferenceKeptByControlIsSeen) {
  FakeControlOptions options;
  options.leakSiteOnClose = true;
  Register(options);
  auto container = MakeContainer();
  ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));
  EXPECT_EQ(S_OK, container->Close());
  EXPECT_EQ(0u, container->LastReleaseCount());
  EXPECT_EQ(1u, container->SiteReferencesHeld());
}

// A failed Embed has to undo its own work: no Close is called here, yet the control is destroyed
// and the site free. The same container then takes further attempts, so a failure must leave it
// reusable.
TEST_F(ContainerTest, FailedEmbeddingReportsStepAndReleasesControl) {
  FakeControlOptions options;
  options.doVerbResult = E_ACCESSDENIED;
  Register(options);
  auto container = MakeContainer();
  EXPECT_EQ(E_ACCESSDENIED, container->Embed(kFakeControlClassId));
  EXPECT_EQ("IOleObject::DoVerb", container->FailedStep());
  EXPECT_FALSE(container->IsEmbedded());
  EXPECT_TRUE(state->destroyed);
  EXPECT_EQ(0u, container->LastReleaseCount());
  EXPECT_EQ(0u, container->SiteReferencesHeld());

  struct Case {
    const char* what;
    HRESULT hr;
    const char* step;
  };
  // A string that does not parse as a class id is looked up as a ProgID, so the malformed braces
  // fail at that step. The well-formed but unregistered id gets one step further, to creation.
  const Case cases[] = {
      {"NAVREL.NoSuchControl.1", CO_E_CLASSSTRING, "CLSIDFromProgID"},
      {"{00000000-1111-2222-3333-444444444444}", REGDB_E_CLASSNOTREG, "CoCreateInstance"},
      {"{not a class id}", CO_E_CLASSSTRING, "CLSIDFromProgID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.hr, container->Embed(c.what));
    EXPECT_EQ(c.step, container->FailedStep());
    EXPECT_FALSE(container->IsEmbedded());
  }
}

// Fetches the site back from the control and queries it as a control would, so the answers are
// those a real control gets.
TEST_F(ContainerTest, AmbientPropertiesThroughTheSite) {
  Register();
  auto container = MakeContainer();
  ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));
  ComRef<IOleObject> object;
  ASSERT_EQ(S_OK, container->QueryControl(IID_IOleObject, object));
  ComRef<IOleClientSite> site;
  ASSERT_EQ(S_OK, object->GetClientSite(site.Put()));
  ComRef<IDispatch> ambient;
  ASSERT_EQ(S_OK, site.As(IID_IDispatch, ambient));

  struct Case {
    DISPID id;
    WORD flags;
    HRESULT hr;
    VARTYPE vt;
  };
  // The last row shows that a known id is still refused when asked for as a method instead of a
  // property read.
  const Case cases[] = {
      {DISPID_AMBIENT_USERMODE, DISPATCH_PROPERTYGET, S_OK, VT_BOOL},
      {DISPID_AMBIENT_UIDEAD, DISPATCH_PROPERTYGET, S_OK, VT_BOOL},
      {DISPID_AMBIENT_MESSAGEREFLECT, DISPATCH_PROPERTYGET, S_OK, VT_BOOL},
      {DISPID_AMBIENT_LOCALEID, DISPATCH_PROPERTYGET, S_OK, VT_I4},
      {DISPID_AMBIENT_DISPLAYNAME, DISPATCH_PROPERTYGET, S_OK, VT_BSTR},
      {DISPID_AMBIENT_FONT, DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
      {12345, DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
      {DISPID_AMBIENT_USERMODE, DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND, VT_EMPTY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    VARIANT v;
    // A refused Invoke is expected to leave the variant alone, so the VT_EMPTY set here is what
    // those rows compare with.
    VariantInit(&v);
    DISPPARAMS none{};
    EXPECT_EQ(c.hr, ambient->Invoke(c.id, IID_NULL, 0, c.flags, &none, &v, nullptr, nullptr));
    EXPECT_EQ(c.vt, v.vt);
    // USERMODE occurs twice in the table, and the refused row has no value to look at, so the
    // result is checked as well.
    if (c.id == DISPID_AMBIENT_USERMODE && c.hr == S_OK) {
      EXPECT_EQ(VARIANT_TRUE, v.boolVal);
    } else if (c.id == DISPID_AMBIENT_UIDEAD || c.id == DISPID_AMBIENT_MESSAGEREFLECT) {
      EXPECT_EQ(VARIANT_FALSE, v.boolVal);
    } else if (c.id == DISPID_AMBIENT_LOCALEID) {
      EXPECT_EQ(1033, v.lVal);
    } else if (c.id == DISPID_AMBIENT_DISPLAYNAME) {
      EXPECT_STREQ(L"Navrel host", v.bstrVal);
    }
    // Frees the string of the display name row; for the plain values it only resets the type.
    VariantClear(&v);
  }

  // A change is stored and told to the control.
  VARIANT off;
  VariantInit(&off);
  off.vt = VT_BOOL;
  off.boolVal = VARIANT_FALSE;
  EXPECT_EQ(S_OK, container->ChangeAmbient(DISPID_AMBIENT_USERMODE, off));
  // The log covers the control's whole life, so embedding must not have sent this notification
  // either.
  EXPECT_EQ(1u, state->log.Count("IOleControl::OnAmbientPropertyChange"));
  VARIANT v;
  VariantInit(&v);
  DISPPARAMS none{};
  EXPECT_EQ(S_OK, ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_PROPERTYGET,
                                  &none, &v, nullptr, nullptr));
  EXPECT_EQ(VARIANT_FALSE, v.boolVal);
  // These are references of the test itself. The one in object would keep the control alive past
  // Close and make the release count below differ from 0.
  ambient = nullptr;
  site = nullptr;
  object = nullptr;
  container->Close();
  EXPECT_EQ(0u, container->LastReleaseCount());
}

TEST_F(ContainerTest, SinksConnectToTheControlsPoints) {
  FakeControlOptions options;
  // Gives the control one connection point for each interface of the fake host, so that no
  // connection should be turned away.
  for (const auto& [iid, name] : Host::FakeHost::Interfaces()) options.connectionPoints.push_back(*iid);
  Register(options);
  auto container = MakeContainer();
  ASSERT_EQ(S_OK, container->Embed(kFakeControlClassId));
  // Create hands over one reference, which the last line of the test gives back.
  Host::FakeHost* fake = Host::FakeHost::Create();
  const ULONG id = fake->AddSignal({"DEVICE:GPS:Longitude"});
  fake->SetValue(id, 11.5);
  {
    // The inner scope ends the connections while the control is still embedded, so the automatic
    // disconnect can be seen in the control's state.
    Host::SinkConnections connections;
    std::vector<std::string> failures;
    EXPECT_EQ(17, Host::AdviseFakeHostOnAll(container->Control(), fake, connections, &failures));
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(connections.IsConnected(IID_IHostSink12));

    // The control calls the host through the first connection of a point.
    auto* sink = static_cast<IHostSink*>(FirstSink(*state, IID_IHostSink));
    ASSERT_NE(nullptr, sink);
    double value = 0;
    EXPECT_EQ(S_OK, sink->GetSignalValue(id, &value, 0, 0));
    EXPECT_EQ(11.5, value);
    EXPECT_EQ("IHostSink::GetSignalValue", fake->LastCallName());

    EXPECT_EQ(S_OK, connections.Unadvise(IID_IHostSink));
    EXPECT_EQ(nullptr, FirstSink(*state, IID_IHostSink));
    EXPECT_EQ(S_FALSE, connections.Unadvise(IID_IHostSink));
  }
  // The connections' destructor undid the rest.
  EXPECT_EQ(nullptr, FirstSink(*state, IID_IHostSink12));

  // Starts at a value other than 0 to show that a failed advise resets the cookie. The control
  // offers no point for IDispatch.
  DWORD cookie = 123;
  EXPECT_EQ(CONNECT_E_NOCONNECTION,
            Host::AdviseSink(container->Control(), IID_IDispatch, fake, &cookie));
  EXPECT_EQ(0u, cookie);
  container->Close();
  // An answer of 0 proves that neither the control nor the connections kept a reference on the
  // fake.
  EXPECT_EQ(0u, fake->Release());
}

// The braces are required, and the last group must have all twelve digits; the rejected strings
// each break one of these rules.
TEST(ContainerHelpers, ParseClassId) {
  CLSID clsid;
  EXPECT_TRUE(Host::ParseClassId(kFakeControlClassId, &clsid));
  EXPECT_TRUE(IsEqualCLSID(CLSID_FakeControl, clsid));
  EXPECT_FALSE(Host::ParseClassId("6C0C9E51-8F0B-4E7A-9A53-3D1F27C4B801", &clsid));
  EXPECT_FALSE(Host::ParseClassId("{6C0C9E51-8F0B-4E7A-9A53-3D1F27C4B80}", &clsid));
  EXPECT_EQ("0x80040154", Host::FormatHresult(REGDB_E_CLASSNOTREG));
}

}  // namespace
}  // namespace HostTest
