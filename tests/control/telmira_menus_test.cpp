// ITelmiraActiveX: the host's context menu and the removal of a host signal.
#include <gtest/gtest.h>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"

namespace {

// Holds the control by two references: the one CreateObject hands out and the one the query for
// ITelmiraActiveX adds. TearDown gives them back in reverse order, so the count of 0 shows that
// the test left no reference behind.
class TelmiraMenusTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    ASSERT_EQ(ctrl->ExternalQueryInterface(&__uuidof(ITelmiraActiveX), reinterpret_cast<void**>(&telmira)), S_OK);
  }
  void TearDown() override {
    telmira->Release();
    EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    OleUninitialize();
  }
  CNavrelCtrl* ctrl = nullptr;
  ITelmiraActiveX* telmira = nullptr;
};

TEST_F(TelmiraMenusTest, ContextMenuOutsideMapAndInfoIsTheFullList) {
  EXPECT_EQ(telmira->GetContextMenu(nullptr), E_POINTER);
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(telmira->GetContextMenu(&v), S_OK);
  ASSERT_EQ(v.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayGetDim(v.parray), 2u);
  LONG lo = -1, hi = -1;
  SafeArrayGetLBound(v.parray, 1, &lo);
  SafeArrayGetUBound(v.parray, 1, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1) << "type and id";
  SafeArrayGetUBound(v.parray, 2, &hi);
  EXPECT_EQ(hi, 28) << "29 entries";
  // Entry 2 is the map-choice command, entry 3 opens the cursor submenu.
  struct Probe {
    LONG entry;
    LONG type, id;
  };
  for (const Probe& p : {Probe{0, 4, 0}, Probe{2, 0, 40001}, Probe{3, 2, 40035}, Probe{28, 3, 0}}) {
    // at[0] picks the field, 0 for the type and 1 for the id, and at[1] the entry, so both reads
    // share one index pair and only at[0] changes between them.
    LONG at[2] = {0, p.entry}, type = -1, id = -1;
    ASSERT_EQ(SafeArrayGetElement(v.parray, at, &type), S_OK);
    at[0] = 1;
    ASSERT_EQ(SafeArrayGetElement(v.parray, at, &id), S_OK);
    EXPECT_EQ(type, p.type) << p.entry;
    EXPECT_EQ(id, p.id) << p.entry;
  }
  // The caller owns the returned array; clearing the VARIANT destroys it.
  VariantClear(&v);
}

TEST_F(TelmiraMenusTest, RemovedSignalUnbindsObjectsAndColourSignalsOnce) {
  Host::FakeHost* host = Host::FakeHost::Create();
  host->AddSignal(Host::FakeSignal("Lon"));
  Host::SinkConnections connections;
  ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
  auto* object = new VGPSObject(0, 0, true);
  // Handle 77 and id 5 go to the object here and to the colour record below, so a single removal
  // has to find both users of the signal.
  object->SetSignalHandle("GPS_x", 77);
  object->SetSignalId("GPS_x", 5);
  object->SetAttribute("GPS_x", "DEVICE:GPS:Lon");
  ctrl->GetGpsObjects().AddTail(object);
  ctrl->SetColorSignalRecord(1, new VHostSignalRecord("d", "Lon", "Lon", 77, 5));

  EXPECT_EQ(telmira->OnSignalRemoved(12345), S_OK) << "an id nothing uses";
  EXPECT_TRUE(object->IsSignalBound("GPS_x"));

  EXPECT_EQ(telmira->OnSignalRemoved(77), S_OK);
  EXPECT_FALSE(object->IsSignalBound("GPS_x"));
  EXPECT_STREQ(object->GetAttribute("GPS_x"), "0");
  EXPECT_EQ(ctrl->GetColorSignalRecord(1), nullptr);
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 1u) << "the colour record, not the object";
  // The connections have to let go of the host first, or the final Release could not reach 0.
  connections.UnadviseAll();
  EXPECT_EQ(host->Release(), 0u);
}

}  // namespace
