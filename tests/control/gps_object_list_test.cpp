// The control's GPS object list and the operations that release host
// bindings, against the fake host connected to the control's points.
#include <gtest/gtest.h>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"

namespace {

// Builds GPS objects by hand and counts what the control gives back to the host. Bind takes a
// binding straight from the fake host, AddObject stores its id and type under an attribute key and
// appends the object to the control's list, and the tests then call the release functions and
// compare the number of ReleaseSignal calls. Tests that bind finish by asking the host whether its
// bindings balance. TearDown depends on its order, because both the control and the host must
// reach a reference count of zero.
class GpsObjectListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ASSERT_NE(ctrl, nullptr);
    host = Host::FakeHost::Create();
    host->AddSignal(Host::FakeSignal("Lon"));
    host->AddSignal(Host::FakeSignal("Lat"));
    host->AddSignal(Host::FakeSignal("Color"));
    // The count is asserted so that a test does not run with some of the connection points left
    // unconnected.
    ASSERT_EQ(Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections), 17);
    ASSERT_EQ(host->QueryInterface(__uuidof(IHostSink12), reinterpret_cast<void**>(&sink12)), S_OK);
  }
  void TearDown() override {
    // This reference came from QueryInterface and counts on the host. Kept any longer, it would
    // make the host's final Release return more than zero.
    sink12->Release();
    connections.UnadviseAll();
    EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    EXPECT_EQ(host->Release(), 0u);
    OleUninitialize();
  }
  // A binding made through the host, as the control's binding roads make them.
  std::pair<ULONG, ULONG> Bind(const wchar_t* name) {
    ULONG id = 0, type = 0;
    BSTR n = SysAllocString(name);
    EXPECT_EQ(sink12->BindSignal(n, n, &id, &type, 0), S_OK);
    SysFreeString(n);
    return {id, type};
  }
  VGPSObject* AddObject(const char* name, std::initializer_list<std::pair<const char*, const wchar_t*>> keys) {
    auto* object = new VGPSObject(0, 0, true);
    object->SetDisplayName(name);
    for (const auto& [key, signal] : keys) {
      // Every key gets a binding of its own, even when two objects name the same signal. A with
      // Lon and Lat and B with Lon therefore make three bindings, and three releases are due.
      const auto [id, type] = Bind(signal);
      object->SetSignalHandle(key, id);
      object->SetSignalId(key, type);
    }
    ctrl->GetGpsObjects().AddTail(object);
    return object;
  }

  CNavrelCtrl* ctrl = nullptr;
  Host::FakeHost* host = nullptr;
  Host::SinkConnections connections;
  IHostSink12* sink12 = nullptr;
};

TEST_F(GpsObjectListTest, FreshControlHoldsOnlyTheHiddenSecondCursorMarker) {
  ASSERT_EQ(ctrl->GetGpsObjects().GetCount(), 1);
  VGPSObject* marker = ctrl->GetGpsObjects().GetHead();
  EXPECT_EQ(marker, ctrl->GetSecondCursorObject());
  EXPECT_TRUE(marker->IsSecondCursorMarker());
  EXPECT_FALSE(marker->IsShown());
  EXPECT_FALSE(marker->IsMaster());
  EXPECT_EQ(ctrl->GetMasterObject(), nullptr);
}

TEST_F(GpsObjectListTest, ToolTipNamesTheObjectAttributeBeforeAColourSignal) {
  VGPSObject* car = AddObject("Car", {{"GPS_x", L"Lon"}});
  uint32_t id = 0, type = 0;
  // The id and type are read back from the object so that the colour record can be put on exactly
  // the same binding. The tool tip then has two candidates, and the object's attribute must win.
  ASSERT_TRUE(car->LookupSignalHandle("GPS_x", id));
  ASSERT_TRUE(car->LookupSignalId("GPS_x", type));
  // A colour signal on the very same binding.
  ctrl->SetColorSignalRecord(1, new VHostSignalRecord("d", "Lon", "Lon", id, type));
  EXPECT_STREQ(ctrl->GetToolTipText(id, type), "Car - " + VGPSObject::GetAttributeDisplayName("GPS_x"));

  const auto [colorId, colorType] = Bind(L"Color");
  ctrl->SetColorSignalRecord(0, new VHostSignalRecord("d", "Color", "Color", colorId, colorType));
  CString trackColor;
  trackColor.LoadString(8244);
  EXPECT_STREQ(ctrl->GetToolTipText(colorId, colorType), trackColor);
  // The id is right and only the type is one too high, so a lookup by id alone would wrongly find
  // the colour text.
  EXPECT_STREQ(ctrl->GetToolTipText(colorId, colorType + 1), "") << "the type must match too";
  EXPECT_STREQ(ctrl->GetToolTipText(0xDEAD, 0), "");

  // One release comes from Car's GPS_x and one from colour record 0, which makes two. Record 1
  // shares Car's binding and must not add a third.
  ctrl->ReleaseObjectBindings(false);
  ctrl->ReleaseColorSignal(0);
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 2u);
  // The mark colour record was made on a binding the object owned: drop it
  // without a second release.
  ctrl->GetColorSignalRecord(1)->SetBindingHost(nullptr);
  ctrl->SetColorSignalRecord(1, nullptr);
  EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
}

TEST_F(GpsObjectListTest, ReleasingBindingsOfTheMasterOnlyWithoutMasterReleasesNothing) {
  VGPSObject* a = AddObject("A", {{"GPS_x", L"Lon"}, {"GPS_y", L"Lat"}});
  VGPSObject* b = AddObject("B", {{"GPS_x", L"Lon"}});
  // Neither object is a master, so there is nothing to do, and that still counts as success.
  EXPECT_TRUE(ctrl->ReleaseObjectBindings(true));
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 0u);
  EXPECT_EQ(a->GetSignalCount(), 2);

  EXPECT_TRUE(ctrl->ReleaseObjectBindings(false));
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 3u);
  EXPECT_EQ(a->GetSignalCount(), 0);
  EXPECT_EQ(b->GetSignalCount(), 0);
  EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
}

TEST_F(GpsObjectListTest, ColourSignalReleaseNeedsTheHostAndARecord) {
  ctrl->ReleaseColorSignal(2);  // no record: nothing
  ctrl->ReleaseColorSignal(7);  // no such kind: nothing
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 0u);
  const auto [id, type] = Bind(L"Color");
  ctrl->SetColorSignalRecord(2, new VHostSignalRecord("d", "Color", "Color", id, type));
  ctrl->ReleaseColorSignal(2);
  // The first call released the binding and removed the record, so this one finds nothing and the
  // count stays at one.
  ctrl->ReleaseColorSignal(2);
  EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), 1u);
  EXPECT_EQ(ctrl->GetColorSignalRecord(2), nullptr);
  EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
}

}  // namespace
