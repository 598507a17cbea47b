// Tests of VMapWnd: the factory with test back-ends (kinds, refusals, the
// MappleX probe), the shared fields, help forwarding, TrackListAt and the
// map window inside a parent.
#include <gtest/gtest.h>

#include <objbase.h>

#include <new>
#include <string>
#include <vector>

#include "fake_map_owner.h"
#include "maps/MapWnd.h"
#include "platform/Handles.h"

namespace {

// A back-end that does nothing but say which kind made it.
class TestMapWnd : public VMapWnd {
 public:
  // The kind comes from the maker, not from the factory's argument, so comparing madeAs with the
  // requested kind shows that the right maker ran.
  TestMapWnd(IMapWndOwner* owner, const CString& directory, Maps::Map made)
      : VMapWnd(owner, directory), madeAs(made) {
    ++live;
  }
  // The parameterless base, as creation by class name uses it.
  TestMapWnd() : madeAs(Maps::None) { ++live; }
  // Tests delete through VMapWnd pointers, and the window's end deletes the object too; live falls
  // on both paths because the base destructor is virtual.
  ~TestMapWnd() override { --live; }

  bool OnUpdateMapCommand(CCmdUI*) override { return false; }
  bool OnMapCommand(UINT) override { return false; }
  void SaveSettings(CMapStringToString*) override {}
  void LoadSettings(CMapStringToString*) override {}
  CString GetVendor() override { return CString(); }
  CString GetVersion() override { return CString(); }
  void MapScroll(int) override {}
  void ZoomIn() override {}
  void ZoomOut() override {}
  int32_t GetZoomLevel() override { return -1; }
  // Forwards to the base on purpose, so FieldsAfterConstruction can check what the base stores.
  void SetZoomLevel(int32_t level, bool useLevel) override { VMapWnd::SetZoomLevel(level, useLevel); }
  void GeoToClient(int32_t, int32_t, int32_t*, int32_t*) override {}
  void SetCenter(int32_t, int32_t) override {}
  void GetMapScreenRect(RECT*) override {}
  bool MoveMap(int32_t, int32_t) override { return false; }
  bool GetCenter(int32_t*, int32_t*) override { return false; }
  void UpdateObjectPositions() override {}
  void ZoomToTrack(const CList<VGPSPosition>*) override {}
  void DrawPosition(int32_t, int32_t, int64_t, VGPSTrack*) override {}
  void DrawObjects(VGPSObject*) override {}
  void DrawMapImage(HDC, const RECT*) override {}

  const Maps::Map madeAs;
  // Raised by both constructors and lowered by the destructor. It is shared by the whole test
  // program, so a test that leaks a back-end upsets later checks for 0 or 1.
  static int live;
  // Counts calls of MakeTest, not constructions: a TestMapWnd built directly by a test leaves it
  // alone. SetUp sets it back to 0.
  static int made;
};
int TestMapWnd::live = 0;
int TestMapWnd::made = 0;

// A maker receives no kind, so the template argument carries it: each instantiation is a separate
// function that stamps its own kind into madeAs.
template <Maps::Map kKind>
VMapWnd* MakeTest(IMapWndOwner* owner, const CString& directory) {
  ++TestMapWnd::made;
  return new TestMapWnd(owner, directory, kKind);
}
// Plays a back-end that refuses; the factory must turn this into E_FAIL.
VMapWnd* MakeNothing(IMapWndOwner*, const CString&) { return nullptr; }
// Plays a back-end that runs out of memory; the factory must catch the exception and report
// E_OUTOFMEMORY.
VMapWnd* MakeThrowing(IMapWndOwner*, const CString&) { throw std::bad_alloc(); }

// Indexed by the kind's own number, so the order must follow Maps::Map and not the saved numbers.
// Slot 0 is None and stays empty. With two entries swapped, madeAs would no longer equal the
// requested kind.
const Maps::MapWndMaker kTestMakers[] = {
    nullptr,
    &MakeTest<Maps::MapPoint>,
    &MakeTest<Maps::MappleX>,
    &MakeTest<Maps::MappleG>,
    &MakeTest<Maps::Bitmap>,
    &MakeTest<Maps::OnlineGoogle>,
    &MakeTest<Maps::OnlineOsm>,
};

// A stand-in for the MappleX control's class: counts the live instances.
class FakeMappleXFactory : public IClassFactory {
 public:
  class Instance final : public IUnknown {
   public:
    explicit Instance(FakeMappleXFactory& f) : m_factory(f) { ++m_factory.liveInstances; }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
      if (out == nullptr) return E_POINTER;
      *out = nullptr;
      if (iid != IID_IUnknown) return E_NOINTERFACE;
      *out = this;
      // The pointer handed out carries its own reference, which the caller has to release.
      AddRef();
      return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override {
      // Kept in a local because m_refs is gone once the object has deleted itself.
      const ULONG refs = --m_refs;
      if (refs == 0) {
        // Must come before the delete, since m_factory is itself a member of the object.
        --m_factory.liveInstances;
        delete this;
      }
      return refs;
    }

   private:
    FakeMappleXFactory& m_factory;
    // The creator holds the first reference; CreateInstance gives it up again.
    ULONG m_refs = 1;
  };

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // The factory is a member of the fixture, so references do not govern its life: the counts are
  // constants and Release deletes nothing.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Counted once aggregation is ruled out, so an instance that then refuses the requested
    // interface still counts as created.
    ++created;
    Instance* instance = new Instance(*this);
    const HRESULT hr = instance->QueryInterface(iid, out);
    // Drops the creator's reference. After a successful query the count goes from 2 to 1 and the
    // caller holds the rest; after a refused one it goes from 1 to 0 and the instance is deleted
    // here.
    instance->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

  int created = 0;
  int liveInstances = 0;
};

// Puts the test back-ends in for every kind and the previous makers back.
class MapFactoryTest : public testing::Test {
 protected:
  void SetUp() override {
    // SUCCEEDED also accepts S_FALSE, the answer when COM is already initialised on this thread;
    // that too must be balanced by the CoUninitialize in TearDown.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    for (int kind = Maps::kFirstBackEnd; kind <= Maps::kLastBackEnd; ++kind) {
      // The maker table outlives the test, so the maker that was installed before is kept for
      // TearDown.
      saved[kind] = Maps::SetMapWndMaker(static_cast<Maps::Map>(kind), kTestMakers[kind]);
    }
    TestMapWnd::made = 0;
  }
  void TearDown() override {
    for (int kind = Maps::kFirstBackEnd; kind <= Maps::kLastBackEnd; ++kind) {
      Maps::SetMapWndMaker(static_cast<Maps::Map>(kind), saved[kind]);
    }
    // The class object must be revoked while COM is still initialised and before the mappleX
    // member is destroyed. The cookie is still 0 in tests that registered nothing.
    if (cookie != 0) CoRevokeClassObject(cookie);
    CoUninitialize();
    EXPECT_EQ(TestMapWnd::live, 0);
  }
  // Tests call this themselves, so that the case without a registered control can be tested as
  // well. REGCLS_MULTIPLEUSE lets one registration serve repeated creations.
  void RegisterMappleX() {
    ASSERT_EQ(CoRegisterClassObject(Maps::CLSID_MappleXControl, &mappleX, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
  }

  // One slot more than the last kind's number, so that a kind is its own index; slot 0 stays
  // unused.
  Maps::MapWndMaker saved[Maps::kLastBackEnd + 1] = {};
  FakeMappleXFactory mappleX;
  DWORD cookie = 0;
  FakeMapWndOwner owner;
};

TEST_F(MapFactoryTest, MakesTheBackEndOfEachKindWithOwnerAndDirectory) {
  // The loop includes MappleX, whose control must be creatable or the factory gives null for it.
  RegisterMappleX();
  for (Maps::Map kind : {Maps::MapPoint, Maps::MappleX, Maps::MappleG, Maps::Bitmap,
                         Maps::OnlineGoogle, Maps::OnlineOsm}) {
    SCOPED_TRACE(kind);
    // A value unlike any expected result, so the S_OK below proves that the factory wrote the
    // reason.
    HRESULT reason = 0x12345678;
    VMapWnd* wnd = VMapWnd::CreateMapWnd(&owner, "C:\\mod\\", kind, &reason);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(reason, S_OK);
    // The cast holds because SetUp put a TestMapWnd maker in for each of these kinds.
    EXPECT_EQ(static_cast<TestMapWnd*>(wnd)->madeAs, kind);
    EXPECT_EQ(wnd->GetOwner(), &owner);
    EXPECT_STREQ(wnd->GetModuleDirectory(), "C:\\mod\\");
    // Not a window yet: the caller still owns it.
    EXPECT_EQ(wnd->GetSafeHwnd(), nullptr);
    delete wnd;
  }
  EXPECT_EQ(TestMapWnd::made, 6);
}

TEST_F(MapFactoryTest, KindsWithoutBackEndGiveNullWithReason) {
  struct Case {
    int32_t kind;
    HRESULT reason;
  };
  const Case cases[] = {{Maps::None, E_INVALIDARG}, {7, E_INVALIDARG}, {-1, E_INVALIDARG},
                        {INT32_MIN, E_INVALIDARG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    HRESULT reason = 0x12345678;
    EXPECT_EQ(VMapWnd::CreateMapWnd(&owner, "", static_cast<Maps::Map>(c.kind), &reason), nullptr);
    EXPECT_EQ(reason, c.reason);
  }
  // A kind whose back-end is not in the build, one whose back-end refuses,
  // and one whose back-end throws: each a clear null, never a crash.
  Maps::SetMapWndMaker(Maps::Bitmap, nullptr);
  // These replacements need no undoing here: SetUp has already saved the earlier makers and
  // TearDown puts them back.
  Maps::SetMapWndMaker(Maps::OnlineGoogle, &MakeNothing);
  Maps::SetMapWndMaker(Maps::OnlineOsm, &MakeThrowing);
  const Case refusals[] = {{Maps::Bitmap, E_NOTIMPL}, {Maps::OnlineGoogle, E_FAIL},
                           {Maps::OnlineOsm, E_OUTOFMEMORY}};
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.kind);
    HRESULT reason = 0x12345678;
    EXPECT_EQ(VMapWnd::CreateMapWnd(&owner, "", static_cast<Maps::Map>(c.kind), &reason), nullptr);
    EXPECT_EQ(reason, c.reason);
  }
  // The reason is optional.
  EXPECT_EQ(VMapWnd::CreateMapWnd(&owner, "", Maps::None), nullptr);
  // A refused kind must not fall back to another back-end, which would have counted here.
  EXPECT_EQ(TestMapWnd::made, 0);
}

TEST_F(MapFactoryTest, MappleXOnlyWhenItsControlCanBeCreated) {
  HRESULT reason = S_OK;
  // Nothing is registered yet, so the probe fails, its error comes back unchanged as the reason,
  // and the maker is not reached.
  EXPECT_EQ(VMapWnd::CreateMapWnd(&owner, "", Maps::MappleX, &reason), nullptr);
  EXPECT_EQ(reason, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(TestMapWnd::made, 0);

  RegisterMappleX();
  VMapWnd* wnd = VMapWnd::CreateMapWnd(&owner, "", Maps::MappleX, &reason);
  ASSERT_NE(wnd, nullptr);
  EXPECT_EQ(reason, S_OK);
  // One probe instance, released at once.
  EXPECT_EQ(mappleX.created, 1);
  EXPECT_EQ(mappleX.liveInstances, 0);
  delete wnd;
  // The other kinds never probe.
  delete VMapWnd::CreateMapWnd(&owner, "", Maps::MappleG);
  EXPECT_EQ(mappleX.created, 1);
}

// Runs without the fixture, so it has to restore the Bitmap maker itself. The restoring call
// doubles as a check that the installed maker is handed back.
TEST(MapWndMakers, OnlyBackEndKindsCanBeInstalled) {
  EXPECT_EQ(Maps::SetMapWndMaker(Maps::None, &MakeTest<Maps::MapPoint>), nullptr);
  EXPECT_EQ(Maps::GetMapWndMaker(Maps::None), nullptr);
  EXPECT_EQ(Maps::SetMapWndMaker(static_cast<Maps::Map>(7), &MakeTest<Maps::MapPoint>), nullptr);
  EXPECT_EQ(Maps::GetMapWndMaker(static_cast<Maps::Map>(7)), nullptr);

  const Maps::MapWndMaker before = Maps::SetMapWndMaker(Maps::Bitmap, &MakeNothing);
  EXPECT_EQ(Maps::GetMapWndMaker(Maps::Bitmap), &MakeNothing);
  EXPECT_EQ(Maps::SetMapWndMaker(Maps::Bitmap, before), &MakeNothing);
}

TEST(MapWndBase, FieldsAfterConstruction) {
  FakeMapWndOwner owner;
  TestMapWnd wnd(&owner, "C:\\m\\", Maps::MapPoint);
  EXPECT_EQ(wnd.GetObjectList(), nullptr);
  EXPECT_EQ(wnd.GetLastZoomLevel(), 0);
  EXPECT_FALSE(wnd.GetLastUseLevel());
  EXPECT_EQ(wnd.GetStoredCenter(),
            VGPSPosition(VMapWnd::kDefaultCenterLongitude, VMapWnd::kDefaultCenterLatitude));
  EXPECT_EQ(wnd.GetMaxTrackPoints(), 100);
  const RECT& r = wnd.GetMapClientRect();
  // The OR of the four edges is 0 only if each edge is 0.
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_EQ(wnd.CreateOptionPage(false), nullptr);
  EXPECT_EQ(wnd.CreateOptionPage(true), nullptr);

  // The base stores both zoom arguments; the object list is only borrowed.
  wnd.SetZoomLevel(-1, true);
  EXPECT_EQ(wnd.GetLastZoomLevel(), -1);
  EXPECT_TRUE(wnd.GetLastUseLevel());
  VGPSObjectList objects;
  wnd.SetObjectList(&objects);
  EXPECT_EQ(wnd.GetObjectList(), &objects);
}

TEST(MapWndBase, ParameterlessFormHasNoOwnerAndCentreZero) {
  TestMapWnd wnd;
  EXPECT_EQ(wnd.GetOwner(), nullptr);
  EXPECT_TRUE(wnd.GetModuleDirectory().IsEmpty());
  // Unlike the form with an owner, this one does not start at the default centre.
  EXPECT_EQ(wnd.GetStoredCenter(), VGPSPosition(0.0, 0.0));
  EXPECT_EQ(wnd.GetMaxTrackPoints(), 100);
}

TEST(MapWndBase, HelpGoesToTheOwnerAndNowhereWithoutOne) {
  FakeMapWndOwner owner;
  TestMapWnd wnd(&owner, "", Maps::MapPoint);
  wnd.ShowHelp(8214, 1);
  wnd.ShowHelp(0, 0);
  // Both calls arrive in order with their arguments unchanged; the pair of zeros is passed on and
  // not filtered out.
  EXPECT_EQ(owner.helpCalls, (std::vector<FakeMapWndOwner::HelpCall>{{8214, 1}, {0, 0}}));

  TestMapWnd orphan(nullptr, "", Maps::MapPoint);
  orphan.ShowHelp(8214, 1);  // nothing happens, nothing breaks
  EXPECT_EQ(orphan.GetOwner(), nullptr);
}

// A back-end that records the calls the view-change steps make.
class RecordingMapWnd : public TestMapWnd {
 public:
  // With an owner, the window logs into the owner's own list, so calls on both objects form one
  // sequence whose order can be checked. The owner must therefore outlive the window. Without an
  // owner the window's private list takes the entries.
  RecordingMapWnd(FakeMapWndOwner* owner, bool knowsCenter)
      : TestMapWnd(owner, "", Maps::Bitmap), m_log(owner != nullptr ? &owner->calls : &m_ownLog),
        m_knowsCenter(knowsCenter) {}
  bool GetCenter(int32_t* longitude, int32_t* latitude) override {
    m_log->push_back("GetCenter");
    // Returns before writing, so the caller's values stay as they were.
    if (!m_knowsCenter) return false;
    *longitude = 7000000;
    *latitude = 50000000;
    return true;
  }
  void UpdateObjectPositions() override { m_log->push_back("UpdateObjectPositions"); }
  void DrawObjects(VGPSObject* object) override {
    m_log->push_back(object == nullptr ? "DrawObjects(all)" : "DrawObjects(one)");
  }
  using VMapWnd::PublishViewCenter;
  using VMapWnd::RefreshAfterViewChange;

 private:
  std::vector<std::string> m_ownLog;
  std::vector<std::string>* m_log;
  bool m_knowsCenter;
};

TEST(MapWndBase, ViewChangeStepsInOrder) {
  FakeMapWndOwner owner;
  RecordingMapWnd wnd(&owner, true);
  owner.SetMapCorners(6000000, 51000000, 8000000, 49000000);
  EXPECT_TRUE(wnd.PublishViewCenter());
  wnd.RefreshAfterViewChange();
  // The first entry is the test's own SetMapCorners call. PublishViewCenter adds the next two,
  // asking the window and then telling the owner; RefreshAfterViewChange adds the last three, with
  // the objects moved before they are drawn.
  EXPECT_EQ(owner.calls, (std::vector<std::string>{"SetMapCorners", "GetCenter", "SetMapCenterPoint",
                                                   "UpdateObjectPositions", "DrawObjects(all)",
                                                   "InvalidateControl(erase)"}));
  EXPECT_EQ(owner.center, VGPSPosition(7000000, 50000000));
  EXPECT_TRUE(owner.HasMapGeometry());

  // No centre known: nothing is published and the stored centre stays.
  FakeMapWndOwner other;
  RecordingMapWnd blind(&other, false);
  // A false from GetCenter ends the step before the owner is told, so the log holds just the
  // question.
  EXPECT_FALSE(blind.PublishViewCenter());
  EXPECT_EQ(other.calls, (std::vector<std::string>{"GetCenter"}));
  EXPECT_EQ(other.center, VGPSPosition(0, 0));

  // Without an owner there is no one to report to, and nothing breaks.
  RecordingMapWnd orphan(nullptr, true);
  // The result is false although this window knows its centre: without an owner nothing has been
  // published.
  EXPECT_FALSE(orphan.PublishViewCenter());
  orphan.RefreshAfterViewChange();
}

TEST(MapWndBase, TrackListAtGivesTheElementOrNull) {
  CList<VGPSPosition> positions;
  EXPECT_EQ(TrackListAt(positions, 0), nullptr);
  positions.AddTail(VGPSPosition(1, 2));
  positions.AddTail(VGPSPosition(3, 4));
  positions.AddTail(VGPSPosition(5, 6));
  struct Case {
    INT_PTR index;
    double x;  // 0: null expected
  };
  // The last index has its low 32 bits all zero: cut to 32 bits it would become 0 and wrongly give
  // the first element.
  const Case cases[] = {{-1, 0}, {0, 1}, {1, 3}, {2, 5}, {3, 0}, {INT_PTR(1) << 40, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const VGPSPosition* p = TrackListAt(positions, c.index);
    if (c.x == 0) {
      EXPECT_EQ(p, nullptr);
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->GetX(), c.x);
      // The points are (1,2), (3,4) and (5,6), so y is x + 1; index 1 gives 3 and 4.
      EXPECT_EQ(p->GetY(), c.x + 1);
    }
  }
}

// A caption-less popup as the control's window.
class MapWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A popup without border or caption has its client area at the window's own corner, and
    // WS_CLIPCHILDREN keeps its painting off the map window.
    parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 300, 200, nullptr,
                    nullptr);
    ASSERT_TRUE(parent.IsWindow());
  }
  void TearDown() override {
    // A test may already have destroyed the parent to watch the map window end.
    if (parent.IsWindow()) parent.DestroyWindow();
  }
  CWnd parent;
  FakeMapWndOwner owner;
};

TEST_F(MapWindowTest, WindowInsideTheControlAndItsEnd) {
  // Must be on the heap, because the object deletes itself when its window ends.
  auto* wnd = new TestMapWnd(&owner, "", Maps::MapPoint);
  // The rectangle gives edges, not a size: the window is 100 wide and 200 high.
  ASSERT_TRUE(wnd->CreateMapWindow(&parent, RECT{10, 20, 110, 220}));
  const HWND hwnd = wnd->GetSafeHwnd();
  EXPECT_EQ(::GetParent(hwnd), parent.GetSafeHwnd());
  EXPECT_EQ(GetDlgCtrlID(hwnd), 1002);
  char text[32] = {};
  GetWindowTextA(hwnd, text, sizeof(text));
  EXPECT_STREQ(text, "MapWnd");
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
  // Masked, because the system may add style bits of its own.
  EXPECT_EQ(style & VMapWnd::kWindowStyle, VMapWnd::kWindowStyle);
  // Without CS_DBLCLKS the window would get no double-click messages.
  EXPECT_NE(GetClassLongPtrA(hwnd, GCL_STYLE) & CS_DBLCLKS, 0u);
  RECT rc{};
  GetWindowRect(hwnd, &rc);
  // GetWindowRect answers in screen coordinates. Once converted, the bottom is 220 although the
  // parent is 200 high: the parent clips a child but does not shrink it.
  parent.ScreenToClient(&rc);
  EXPECT_EQ(rc.left, 10);
  EXPECT_EQ(rc.bottom, 220);

  // Erasing leaves the background as it is.
  Base::MemoryDC dc(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  Base::UniqueBitmap dib(CreateDIBSection(dc.Get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  ASSERT_TRUE(dib);
  Base::SelectObjectScope select(dc.Get(), dib.Get());
  // A marker in the first pixel; the DIB starts out zeroed, so even a black fill would change it.
  static_cast<uint32_t*>(bits)[0] = 0x00123456;
  // A non-zero answer tells Windows that the background is dealt with.
  EXPECT_NE(SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.Get()), 0), 0);
  // GDI may batch its drawing; the flush makes any fill reach the bits before they are read
  // directly.
  GdiFlush();
  EXPECT_EQ(static_cast<uint32_t*>(bits)[0], 0x00123456u);

  // The window's end deletes the object.
  EXPECT_EQ(TestMapWnd::live, 1);
  // Destroying the parent destroys its child window as well, and wnd dangles from here on.
  parent.DestroyWindow();
  EXPECT_EQ(TestMapWnd::live, 0);
}

TEST_F(MapWindowTest, FailedCreationLeavesTheObjectToTheCaller) {
  auto* wnd = new TestMapWnd(&owner, "", Maps::MapPoint);
  // A child without a parent cannot exist.
  EXPECT_FALSE(wnd->CreateMapWindow(nullptr, RECT{0, 0, 10, 10}));
  EXPECT_EQ(wnd->GetSafeHwnd(), nullptr);
  EXPECT_EQ(TestMapWnd::live, 1);
  delete wnd;
  EXPECT_EQ(TestMapWnd::live, 0);
}

}  // namespace
