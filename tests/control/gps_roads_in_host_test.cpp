// The GPS objects' roads through the control embedded in a real container,
// in place active with its own window, the fake host advised on all
// seventeen points and every step taken through ITelmiraActiveX: the object
// lines set and applied by Initialize, new data read, the lines given back,
// a host that fails a binding, and the default master bound to the host's
// current source. Each test closes the container and then finds the host's
// binding ledger balanced and the control gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/HostContainer.h"
#include "tests/support/EmbeddedControl.h"
#include "host/fakes/FakeHost.h"
#include "platform/OleTypes.h"
#include "tests/support/VariantLines.h"

namespace {

using Host::FailMode;
using Host::FakeHost;
using Host::FakeSignal;
using Lines = std::vector<std::string>;

// The creation reference stays ours until the end, so that the final
// release can be checked after the container and the connections let go;
// the container closes with the host still connected, so the control hands
// back every binding when its site goes and the ledger balances at once.
class GpsRoadsInHostTest : public TestSupport::EmbeddedControlTest {
 protected:
  GpsRoadsInHostTest() {
    options.width = 400;
    options.height = 300;
    options.keepReference = true;
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EmbeddedControlTest::SetUp());
    telmira = Query<ITelmiraActiveX>();
    ASSERT_NE(telmira, nullptr);
  }
  void PrepareHost(FakeHost& fake) override {
    for (const char* name : {"Lon1", "Lat1", "Lon2", "Lat2", "Speed1"}) ids.push_back(fake.AddSignal(FakeSignal(name)));
  }
  void TearDown() override {
    if (telmira) telmira->Release();
    telmira = nullptr;
    EmbeddedControlTest::TearDown();
  }

  void SetLines(const Lines& lines) {
    VARIANT v = TestSupport::LinesVariant(lines);
    EXPECT_EQ(telmira->SetGpsObjectConfiguration(v), S_OK);
    VariantClear(&v);
  }
  Lines GetLines() {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(telmira->GetGpsObjectConfiguration(&v), S_OK);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
    Lines lines = TestSupport::LinesOf(v);
    VariantClear(&v);
    return lines;
  }
  VGPSObject* Entry(int n) {
    POSITION pos = ctrl->GetGpsObjects().GetHeadPosition();
    for (int i = 0; pos && i < n; ++i) ctrl->GetGpsObjects().GetNext(pos);
    return pos ? ctrl->GetGpsObjects().GetAt(pos) : nullptr;
  }
  static bool Bound(VGPSObject* object, const char* key, ULONG expected) {
    uint32_t handle = 0;
    return object->LookupSignalHandle(key, handle) && handle == expected;
  }
  static bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<ULONG> ids;  // Lon1, Lat1, Lon2, Lat2, Speed1
  ITelmiraActiveX* telmira = nullptr;
};

const Lines kTwoBoundObjects = {
    "GPSObj_1=DisplayName=Car",   "GPSObj_1=GPS_x=Lon1", "GPSObj_1=GPS_y=Lat1",
    "GPSObj_1=GPS_speed=Speed1",  "GPSObj_1=Master=1",   "GPSObj_2=DisplayName=Bike",
    "GPSObj_2=GPS_x=Lon2",        "GPSObj_2=GPS_y=Lat2",
};

TEST_F(GpsRoadsInHostTest, ConfiguredObjectsBindReadNewDataAndGiveTheirLinesBack) {
  host->SetValue(ids[0], 8.5);
  host->SetValue(ids[1], 48.25);
  SetLines(kTwoBoundObjects);
  EXPECT_EQ(host->LiveBindingCount(), 0u) << "the lines wait for Initialize";
  ASSERT_EQ(telmira->Initialize(), S_OK);

  ASSERT_EQ(ctrl->GetGpsObjects().GetCount(), 3);
  VGPSObject* car = Entry(1);
  VGPSObject* bike = Entry(2);
  EXPECT_STREQ(car->GetDisplayName(), "Car");
  EXPECT_STREQ(bike->GetDisplayName(), "Bike");
  EXPECT_EQ(ctrl->GetMasterObject(), car);
  EXPECT_TRUE(Bound(car, "GPS_x", ids[0]));
  EXPECT_TRUE(Bound(car, "GPS_y", ids[1]));
  EXPECT_TRUE(Bound(car, "GPS_speed", ids[4]));
  EXPECT_TRUE(Bound(bike, "GPS_x", ids[2]));
  EXPECT_TRUE(Bound(bike, "GPS_y", ids[3]));
  EXPECT_EQ(host->LiveBindingCount(), 5u);
  EXPECT_EQ(host->SignalMappingDepth(), 0);

  // New data: every object reads the host's current values.
  host->SetValue(ids[0], 8.1234567);
  host->SetValue(ids[1], -48.25);
  host->SetValue(ids[2], 11.5);
  host->SetValue(ids[3], 0.000001);
  host->SetValue(ids[4], 27.5);
  EXPECT_EQ(telmira->OnNewData(5000), S_OK);
  EXPECT_EQ(car->GetLongitude(), 8123456);
  EXPECT_EQ(car->GetLatitude(), -48250000);
  EXPECT_DOUBLE_EQ(car->GetSpeed(), 27.5);
  EXPECT_EQ(car->GetTime(), 5000);
  EXPECT_EQ(bike->GetLongitude(), 11500000);
  EXPECT_EQ(bike->GetLatitude(), 1);
  EXPECT_EQ(bike->GetTime(), 5000);
  ULONGLONG cursor = 0;
  EXPECT_EQ(telmira->GetCursorTime(1, &cursor), S_OK);
  EXPECT_EQ(cursor, 5000u) << "the master's time";

  const Lines lines = GetLines();
  for (const char* line : {"GPSObj_1=GPS_x=Lon1", "GPSObj_1=GPS_y=Lat1", "GPSObj_1=GPS_speed=Speed1",
                           "GPSObj_1=DisplayName=Car", "GPSObj_1=Master=1", "GPSObj_2=GPS_x=Lon2",
                           "GPSObj_2=GPS_y=Lat2", "GPSObj_2=DisplayName=Bike", "GPSObj_2=Master=0"})
    EXPECT_TRUE(Has(lines, line)) << line << " missing in " << testing::PrintToString(lines);
  EXPECT_EQ(host->Problems(), std::vector<std::string>());
}

TEST_F(GpsRoadsInHostTest, AFailedBindingLeavesItsAttributeUnboundAndUnpoisoned) {
  host->SetValue(ids[3], 12.0);
  host->FailCall("IHostSink12::BindSignal", E_FAIL, FailMode::WriteOutputs, ids[3]);
  SetLines(kTwoBoundObjects);
  ASSERT_EQ(telmira->Initialize(), S_OK);

  ASSERT_EQ(ctrl->GetGpsObjects().GetCount(), 3);
  VGPSObject* bike = Entry(2);
  EXPECT_TRUE(Bound(bike, "GPS_x", ids[2]));
  uint32_t handle = 0;
  EXPECT_FALSE(bike->LookupSignalHandle("GPS_y", handle) && handle != 0)
      << "a binding the host refused is kept";
  EXPECT_NE(handle, FakeHost::kPoisonId);
  EXPECT_EQ(host->LiveBindingCount(), 4u);

  // New data: the refused signal's value is never read into the object.
  const int32_t latitude = bike->GetLatitude();
  host->SetValue(ids[2], 9.0);
  EXPECT_EQ(telmira->OnNewData(100), S_OK);
  EXPECT_EQ(bike->GetLongitude(), 9000000);
  EXPECT_EQ(bike->GetLatitude(), latitude);
  EXPECT_NE(latitude, 12000000);
  for (const Host::FakeHostCall& call : host->Calls()) {
    if (call.name == "IHostSink12::ReleaseSignal" || call.name == "IHostSink::GetSignalValue") {
      EXPECT_NE(call.id, FakeHost::kPoisonId) << call.name;
    }
  }

  const Lines lines = GetLines();
  // The refused name stays in the lines, so a later session can bind it.
  EXPECT_TRUE(Has(lines, "GPSObj_2=GPS_y=Lat2"));
  EXPECT_TRUE(Has(lines, "GPSObj_2=GPS_x=Lon2"));
}

TEST_F(GpsRoadsInHostTest, WithoutConfigurationTheDefaultMasterBindsToTheCurrentDevice) {
  FakeSignal source("GPS");
  source.properties[0x30018] = "GPS";
  source.properties[0x21] = "gps";
  host->AddSource(Host::FakeSource{"GPS", host->AddSignal(source), true});
  host->SetOwnSource("GPS");
  for (const char* key : {"GPS_x", "GPS_y", "GPS_z", "GPS_course", "GPS_speed"}) {
    const ULONG id = host->AddSignal(FakeSignal(std::string("DEVICE:GPS:") + key));
    host->SetValue(id, std::string(key) == "GPS_y" ? 47.5 : 1.0);
  }
  ASSERT_EQ(telmira->Initialize(), S_OK);

  ASSERT_EQ(ctrl->GetGpsObjects().GetCount(), 2);
  VGPSObject* master = ctrl->GetMasterObject();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master, Entry(1));
  EXPECT_EQ(master->GetSignalCount(), 5);
  EXPECT_TRUE(Bound(master, "GPS_y", host->SignalId("DEVICE:GPS:GPS_y")));
  EXPECT_EQ(master->GetLatitude(), 47500000);
  EXPECT_STREQ(ctrl->GetSourceDeviceName(), "GPS");
  EXPECT_EQ(host->LiveBindingCount(), 5u);

  host->SetValue(host->SignalId("DEVICE:GPS:GPS_y"), -1.25);
  EXPECT_EQ(telmira->OnNewData(42), S_OK);
  EXPECT_EQ(master->GetLatitude(), -1250000);
}

}  // namespace
