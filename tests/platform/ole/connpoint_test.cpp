// Connection points of COleControl and of a subclass that chains its own map:
// Find and Enum over the chain, Advise and Unadvise with exact results, the
// connection list in advise order, enumerators, and sinks released at the end.
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/ole/ConnectionPoint.h"
#include "platform/ole/OleControl.h"

namespace {

const CLSID kClsid = {0x7b2c3d4e, 0x0001, 0x4f60, {0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x61}};
const IID kEventsIid = {0x7b2c3d4e, 0x0002, 0x4f60, {0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x61}};
const IID kHostSinkIid = {0x7b2c3d4e, 0x0003, 0x4f60, {0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x61}};
const IID kTraceSinkIid = {0x7b2c3d4e, 0x0004, 0x4f60, {0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x61}};
// Belongs to no connection point and no sink here, so looking it up must fail.
const IID kUnknownIid = {0x7b2c3d4e, 0x0005, 0x4f60, {0x9a, 0x0b, 0x1c, 0x2d, 0x3e, 0x4f, 0x5a, 0x61}};

// A subclass with two points of its own after the base's two.
class PointsControl : public COleControl {
 public:
  explicit PointsControl(int* destroyed) : m_destroyed(destroyed) {
    // Gives the event point inherited from the base its interface id. Without this call
    // Find(kEventsIid) would have nothing to match.
    InitializeIIDs(nullptr, &kEventsIid);
  }
  ~PointsControl() override { ++*m_destroyed; }
  HRESULT GetClassID(LPCLSID p) override {
    *p = kClsid;
    return S_OK;
  }
  UINT GetUserTypeNameID() override { return 1; }
  DWORD GetMiscStatus() override { return 0; }

  // The points are members of the control, not separate heap objects, so they exist exactly as
  // long as it does.
  class XHostSinkConnPt : public CConnectionPoint {
   public:
    REFIID GetIID() override { return kHostSinkIid; }
  } m_xHostSinkConnPt;
  class XTraceSinkConnPt : public CConnectionPoint {
   public:
    REFIID GetIID() override { return kTraceSinkIid; }
  } m_xTraceSinkConnPt;

  DECLARE_CONNECTION_MAP()

 private:
  int* m_destroyed;
};

// The base's points come first and these two follow in the order listed. The enumeration test
// relies on that: events, property notify, host sink, trace sink.
BEGIN_CONNECTION_MAP(PointsControl, COleControl)
  CONNECTION_POINT(m_xHostSinkConnPt)
  CONNECTION_POINT(m_xTraceSinkConnPt)
END_CONNECTION_MAP()

// A sink that answers the interfaces it is told to, counting references.
class Sink final : public IUnknown {
 public:
  explicit Sink(std::vector<IID> iids) : m_iids(std::move(iids)) {}
  // Follows the COM rules a point depends on: the out pointer is cleared before the test for
  // support, and a reference is added only on success. IUnknown is answered whatever list the sink
  // was given.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    bool ok = IsEqualIID(riid, IID_IUnknown) != 0;
    for (const IID& iid : m_iids) ok = ok || IsEqualIID(riid, iid);
    if (!ok) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++ref); }
  // Only counts and never deletes, since the sinks are locals of the tests. The count starts at 1
  // for the test itself, so being back at 1 means that every reference a point took has been
  // returned.
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--ref); }
  LONG ref = 1;

 private:
  std::vector<IID> m_iids;
};

class ConnectionPointTest : public testing::Test {
 protected:
  void SetUp() override {
    // OLE has to be initialized before the control is created, and TearDown undoes it only after
    // the control is gone.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    control = new PointsControl(&destroyed);
    IUnknown* unk = control->GetControllingUnknown();
    ASSERT_EQ(S_OK, unk->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
    // Drops the creation reference, leaving container as the sole owner. The raw control pointer
    // stays valid only while that reference is held.
    unk->Release();
  }
  void TearDown() override {
    // A test that releases the container itself sets it to null, so the last reference is not
    // released twice. Otherwise the expected 0 also shows that the test body leaked no reference.
    if (container) {
      EXPECT_EQ(0u, container->Release());
    }
    EXPECT_EQ(1, destroyed);
    OleUninitialize();
  }

  // The caller owns the returned reference and must release it. The check is an EXPECT because a
  // fatal gtest assertion is not allowed in a function that returns a value; on failure the result
  // may be null.
  IConnectionPoint* Find(REFIID iid) {
    IConnectionPoint* cp = nullptr;
    EXPECT_EQ(S_OK, container->FindConnectionPoint(iid, &cp));
    return cp;
  }

  PointsControl* control = nullptr;
  IConnectionPointContainer* container = nullptr;
  int destroyed = 0;
};

TEST_F(ConnectionPointTest, FindAndEnumerateOverTheChainedMap) {
  const IID* iids[] = {&kEventsIid, &IID_IPropertyNotifySink, &kHostSinkIid, &kTraceSinkIid};
  for (const IID* iid : iids) {
    IConnectionPoint* cp = Find(*iid);
    ASSERT_NE(nullptr, cp);
    IID got = {};
    EXPECT_EQ(S_OK, cp->GetConnectionInterface(&got));
    EXPECT_TRUE(IsEqualIID(*iid, got));
    IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(S_OK, cp->GetConnectionPointContainer(&back));
    // Compares interface pointers: the point leads back to the very container it was found
    // through, with a reference added that is released next.
    EXPECT_EQ(container, back);
    back->Release();
    EXPECT_EQ(E_POINTER, cp->GetConnectionInterface(nullptr));
    cp->Release();
  }
  IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(1);
  EXPECT_EQ(CONNECT_E_NOCONNECTION, container->FindConnectionPoint(kUnknownIid, &none));
  EXPECT_EQ(nullptr, none);
  EXPECT_EQ(E_POINTER, container->FindConnectionPoint(kEventsIid, nullptr));

  IEnumConnectionPoints* e = nullptr;
  ASSERT_EQ(S_OK, container->EnumConnectionPoints(&e));
  IConnectionPoint* got[6] = {};
  ULONG fetched = 0;
  // Asking for 6 when only 4 exist returns S_FALSE but still delivers the 4, each with a reference
  // that the loop below must release.
  EXPECT_EQ(S_FALSE, e->Next(6, got, &fetched));
  ASSERT_EQ(4u, fetched);
  for (ULONG i = 0; i < fetched; ++i) {
    IID iid = {};
    got[i]->GetConnectionInterface(&iid);
    EXPECT_TRUE(IsEqualIID(*iids[i], iid)) << "point " << i;
    got[i]->Release();
  }
  EXPECT_EQ(S_OK, e->Reset());
  EXPECT_EQ(S_OK, e->Skip(3));
  // Skip(3) leaves one of the four points, so skipping two more runs past the end and reports
  // S_FALSE.
  EXPECT_EQ(S_FALSE, e->Skip(2));
  EXPECT_EQ(S_OK, e->Reset());
  // The fetched count may be left out only when a single item is asked for, as the Next(1, ...)
  // call on the clone does.
  EXPECT_EQ(E_POINTER, e->Next(2, got, nullptr));
  IEnumConnectionPoints* clone = nullptr;
  ASSERT_EQ(S_OK, e->Skip(1));
  // A clone starts at the position of its source. One point has been skipped, so its first result
  // is the second in the map, the property notify point.
  ASSERT_EQ(S_OK, e->Clone(&clone));
  IConnectionPoint* second = nullptr;
  ASSERT_EQ(S_OK, clone->Next(1, &second, nullptr));
  IID iid = {};
  second->GetConnectionInterface(&iid);
  EXPECT_TRUE(IsEqualIID(IID_IPropertyNotifySink, iid));
  second->Release();
  clone->Release();
  e->Release();
}

TEST_F(ConnectionPointTest, AdviseUnadviseKeepsOrderAndCookies) {
  IConnectionPoint* cp = Find(kHostSinkIid);
  Sink first({kHostSinkIid});
  Sink second({kHostSinkIid});
  Sink wrong({kTraceSinkIid});
  // Starts at 77 so that the failed Advise can be seen to reset it to 0, a value that is not a
  // valid cookie.
  DWORD cookie1 = 0, cookie2 = 0, cookie = 77;

  EXPECT_EQ(CONNECT_E_CANNOTCONNECT, cp->Advise(&wrong, &cookie));
  EXPECT_EQ(0u, cookie);
  // Any reference taken while the sink was being asked for the interface has been given back.
  EXPECT_EQ(1, wrong.ref);
  EXPECT_EQ(E_POINTER, cp->Advise(nullptr, &cookie));
  EXPECT_EQ(E_POINTER, cp->Advise(&first, nullptr));

  ASSERT_EQ(S_OK, cp->Advise(&first, &cookie1));
  ASSERT_EQ(S_OK, cp->Advise(&second, &cookie2));
  EXPECT_NE(0u, cookie1);
  EXPECT_NE(cookie1, cookie2);
  EXPECT_EQ(2, first.ref);
  // A reference to the live list, not a copy, so the checks further down see later calls to Advise
  // and Unadvise.
  const std::vector<IUnknown*>& list = control->m_xHostSinkConnPt.GetConnections();
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(&first, list[0]);
  EXPECT_EQ(&second, list[1]);
  IUnknown* head = control->m_xHostSinkConnPt.GetFirstConnection();
  EXPECT_EQ(&first, head);
  // One reference is the test's, one the connection's, and one was added by GetFirstConnection,
  // which the caller has to release.
  EXPECT_EQ(3, first.ref);
  head->Release();
  // The other points stay empty.
  EXPECT_TRUE(control->m_xTraceSinkConnPt.GetConnections().empty());
  EXPECT_EQ(nullptr, control->m_xTraceSinkConnPt.GetFirstConnection());

  IEnumConnections* e = nullptr;
  ASSERT_EQ(S_OK, cp->EnumConnections(&e));
  CONNECTDATA data[3] = {};
  ULONG fetched = 0;
  EXPECT_EQ(S_FALSE, e->Next(3, data, &fetched));
  ASSERT_EQ(2u, fetched);
  EXPECT_EQ(&first, data[0].pUnk);
  EXPECT_EQ(cookie1, data[0].dwCookie);
  EXPECT_EQ(cookie2, data[1].dwCookie);
  // Each CONNECTDATA carries its own reference to the sink. Once these are released, first.ref is
  // back to 2: the test's and the connection's.
  data[0].pUnk->Release();
  data[1].pUnk->Release();
  e->Release();
  EXPECT_EQ(2, first.ref);

  EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(0));
  EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(cookie2 + 100));
  ASSERT_EQ(S_OK, cp->Unadvise(cookie1));
  EXPECT_EQ(1, first.ref);
  // A cookie dies with its connection, so using it a second time finds nothing.
  EXPECT_EQ(CONNECT_E_NOCONNECTION, cp->Unadvise(cookie1));
  ASSERT_EQ(1u, list.size());
  // Removing the first entry keeps the order of the rest, so second moves up to the front.
  EXPECT_EQ(&second, list[0]);
  // A cookie is never handed out twice.
  DWORD cookie3 = 0;
  ASSERT_EQ(S_OK, cp->Advise(&first, &cookie3));
  EXPECT_NE(cookie1, cookie3);
  EXPECT_NE(cookie2, cookie3);
  // A sink that reconnects goes to the end of the list and does not get its old place back.
  EXPECT_EQ(&first, list[1]);
  ASSERT_EQ(S_OK, cp->Unadvise(cookie2));
  ASSERT_EQ(S_OK, cp->Unadvise(cookie3));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(1, second.ref);
  cp->Release();
}

TEST_F(ConnectionPointTest, PointsShareTheControlsLifetime) {
  const LONG before = control->m_dwRef;
  IConnectionPoint* cp = Find(kEventsIid);
  // A reference to the point counts on the control, so holding only a point is enough to keep the
  // control alive.
  EXPECT_EQ(before + 1, control->m_dwRef);
  // The point is an object of its own: IUnknown and IConnectionPoint only.
  IUnknown* pointUnk = nullptr;
  ASSERT_EQ(S_OK, cp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pointUnk)));
  // Although the count is shared, the identity is not: IUnknown of the point is the point itself,
  // and the container cannot be reached by a query.
  EXPECT_EQ(static_cast<IUnknown*>(cp), pointUnk);
  pointUnk->Release();
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, cp->QueryInterface(IID_IConnectionPointContainer, &other));
  EXPECT_EQ(nullptr, other);

  // Sinks still connected when the control goes are released with it.
  Sink events({kEventsIid});
  Sink notify({IID_IPropertyNotifySink});
  Sink trace({kTraceSinkIid});
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, cp->Advise(&events, &cookie));
  // Releasing the point does not end the connection. The sink stays advised until Unadvise or the
  // end of the control.
  cp->Release();
  IConnectionPoint* notifyPoint = Find(IID_IPropertyNotifySink);
  ASSERT_EQ(S_OK, notifyPoint->Advise(&notify, &cookie));
  notifyPoint->Release();
  IConnectionPoint* tracePoint = Find(kTraceSinkIid);
  ASSERT_EQ(S_OK, tracePoint->Advise(&trace, &cookie));
  tracePoint->Release();
  // Connected sinks hold no reference on the control, so the count is back where it began despite
  // three open connections.
  EXPECT_EQ(before, control->m_dwRef);

  EXPECT_EQ(0u, container->Release());
  // Tells TearDown that the last reference has already been given up.
  container = nullptr;
  EXPECT_EQ(1, events.ref);
  EXPECT_EQ(1, notify.ref);
  EXPECT_EQ(1, trace.ref);
}

// A point that takes one sink at most.
class SinglePoint : public CConnectionPoint {
 public:
  REFIID GetIID() override { return kHostSinkIid; }
  int GetMaxConnections() override { return 1; }
  // Called with TRUE on connecting and FALSE on disconnecting, so advises holds the number of open
  // connections.
  void OnAdvise(BOOL bAdvise) override { advises += bAdvise ? 1 : -1; }
  int advises = 0;
};

TEST(ConnectionPointAlone, LimitAndAdviseHook) {
  SinglePoint point;
  Sink a({kHostSinkIid});
  Sink b({kHostSinkIid});
  DWORD ca = 0, cb = 5;
  ASSERT_EQ(S_OK, point.Advise(&a, &ca));
  EXPECT_EQ(1, point.advises);
  // The limit of one is already used up. The refused sink keeps no extra reference and its cookie
  // is reset from 5 to 0.
  EXPECT_EQ(CONNECT_E_ADVISELIMIT, point.Advise(&b, &cb));
  EXPECT_EQ(0u, cb);
  EXPECT_EQ(1, b.ref);
  IConnectionPointContainer* cpc = reinterpret_cast<IConnectionPointContainer*>(1);
  // This point is not part of any control, so there is no container to return, and the out pointer
  // is cleared.
  EXPECT_EQ(E_UNEXPECTED, point.GetConnectionPointContainer(&cpc));
  EXPECT_EQ(nullptr, cpc);
  // Releases the sink and runs the hook with FALSE, taking advises from 1 to 0. The sinks are
  // declared after the point and destroyed before it, so no connection to them may remain at the
  // end.
  point.DisconnectAll();
  EXPECT_EQ(0, point.advises);
  EXPECT_EQ(1, a.ref);
  EXPECT_EQ(CONNECT_E_NOCONNECTION, point.Unadvise(ca));
}

}  // namespace
