// GPS objects bound to the host's signals through the real control and the
// fake host on its seventeen points: adding and removing objects, reading
// their values now and at a time, their texts, and the text helpers. Every
// test ends with the host's binding ledger balanced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "framework/ResStringCache.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "platform/OleTypes.h"
#include "tests/control/gps_object_texts.h"
#include "tests/support/DetachedControl.h"

namespace {

using Host::FailMode;
using Host::FakeHost;
using Host::FakeSignal;

// Follows GPS objects from their texts to their values. Add passes "key=value" texts to the
// control and Object finds the result by its handle; a value that names one of the signals
// registered in PrepareHost is bound, and other values are kept as constants. The tests then set
// values, timed samples and failures on the fake host and check what the control's read and text
// functions make of them. Some tests put signal ids on a local object instead, which tests the
// reading without the adding. The text helpers at the end need no control.
class GpsSignalsTest : public TestSupport::DetachedControlTest {
 protected:
  void PrepareHost(FakeHost& fake) override {
    lon = fake.AddSignal(FakeSignal("Lon"));
    lat = fake.AddSignal(FakeSignal("Lat"));
    speed = fake.AddSignal(FakeSignal("Speed"));
  }

  // AddGpsObject with a VT_ARRAY | VT_BSTR of the texts.
  uint32_t Add(std::initializer_list<const char*> texts) {
    return ControlTesting::AddGpsObjectWithTexts(ctrl, texts);
  }
  VGPSObject* Object(uint32_t handle) {
    return ControlTesting::GpsObjectOfHandle(ctrl, handle);
  }
  size_t Calls(const char* name) { return host->CallCount(name); }

  ULONG lon = 0, lat = 0, speed = 0;
};

TEST_F(GpsSignalsTest, ConstantObjectsGetUniqueNamesAndMicroDegreePositions) {
  std::vector<uint32_t> handles;
  for (const char* expected : {"Car", "Car1", "Car2"}) {
    // Constant positions are given in millionths of a degree: 8000 is stored as it stands and
    // shown as 8000 / 1000000 = 0.008000.
    const uint32_t handle = Add({"DisplayName=Car", "GPS_x=8000", "GPS_y=4000"});
    ASSERT_NE(handle, 0u);
    VGPSObject* car = Object(handle);
    ASSERT_NE(car, nullptr);
    EXPECT_STREQ(car->GetDisplayName(), expected);
    EXPECT_STREQ(car->GetAttribute("DisplayName"), expected);
    EXPECT_EQ(car->GetLongitude(), 8000);
    EXPECT_EQ(car->GetLatitude(), 4000);
    EXPECT_STREQ(car->GetAttribute("GPS_x"), "0.008000");
    EXPECT_STREQ(car->GetLongitudeText(), "0.008000");
    EXPECT_EQ(car->GetSignalCount(), 0);
    for (uint32_t other : handles) EXPECT_NE(other, handle);
    handles.push_back(handle);
  }
  // The host was offered every value and refused each: nothing bound.
  EXPECT_EQ(Calls("IHostSink12::BindSignal"), 9u);
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  // The three cars and the second cursor marker that a fresh control already holds.
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 4);
}

TEST_F(GpsSignalsTest, MalformedElementsAndArraysMakeNothing) {
  // An element without "=" and one with an empty key are skipped, while the others in the same
  // array still take effect.
  const uint32_t handle = Add({"NoEquals", "=8000", "GPS_speed=2.5", "Image_Index=abc", "Visible=0"});
  VGPSObject* object = Object(handle);
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(object->HasAttribute("NoEquals"));
  EXPECT_FALSE(object->HasAttribute(""));
  EXPECT_EQ(object->GetLongitude(), 0) << "the default centre's longitude stays";
  EXPECT_DOUBLE_EQ(object->GetSpeed(), 2.5);
  EXPECT_STREQ(object->GetSpeedText(), "2.5");
  EXPECT_EQ(object->GetImageIndex(), 0) << "a text that does not read as %d is 0";
  EXPECT_FALSE(object->IsVisible());

  const INT_PTR before = ctrl->GetGpsObjects().GetCount();
  VARIANT notArray;
  notArray.vt = VT_BSTR;
  notArray.bstrVal = SysAllocString(L"DisplayName=Car");
  EXPECT_EQ(ctrl->AddGpsObject(notArray), 0u);
  VariantClear(&notArray);
  VARIANT integers;
  integers.vt = VT_ARRAY | VT_I4;
  integers.parray = Base::MakeInt32Array(std::vector<int32_t>{1, 2});
  EXPECT_EQ(ctrl->AddGpsObject(integers), 0u) << "only an array of BSTRs is read";
  VariantClear(&integers);
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), before);
}

TEST_F(GpsSignalsTest, BoundAttributesReadTheHostAndRemovalReleasesThem) {
  host->SetValue(lon, 8.1234567);
  host->SetValue(lat, -8.1234567);
  // With this the fake host gives a binding a new type when it is renamed. The object must then
  // store the new type, which is compared with the host's ledger below.
  host->SetRenameGivesNewType(true);
  const uint32_t handle = Add({"DisplayName=Car", "GPS_x=Lon", "GPS_y=Lat", "Master=1"});
  VGPSObject* car = Object(handle);
  ASSERT_NE(car, nullptr);
  // 8.1234567 degrees are 8123456.7 millionths, and the fraction is cut off, not rounded. The
  // negative latitude is cut towards zero as well, to -8123456 and not -8123457.
  EXPECT_EQ(car->GetLongitude(), 8123456);
  EXPECT_EQ(car->GetLatitude(), -8123456);
  EXPECT_STREQ(car->GetAttribute("GPS_x"), "short:Lon") << "the name of code 31";
  EXPECT_EQ(ctrl->GetMasterObject(), car);
  EXPECT_TRUE(car->IsMaster());
  uint32_t id = 0, type = 0;
  ASSERT_TRUE(car->LookupSignalHandle("GPS_x", id));
  ASSERT_TRUE(car->LookupSignalId("GPS_x", type));
  EXPECT_EQ(id, lon);
  // The renamed binding carries the qualified name and its new type.
  bool found = false;
  for (const Host::FakeBinding& b : host->Bindings()) {
    if (b.live && b.id == lon) {
      found = true;
      EXPECT_EQ(b.bindingName, "Car/GPS_x");
      EXPECT_EQ(b.type, type);
    }
  }
  // Without this flag a ledger with no matching live binding would pass, since the checks in the
  // loop would not run.
  EXPECT_TRUE(found);

  ctrl->RemoveGpsObject(0xFFFF0000u);  // no such object
  ctrl->RemoveGpsObject(0);
  EXPECT_EQ(Calls("IHostSink12::ReleaseSignal"), 0u);
  EXPECT_EQ(host->LiveBindingCount(), 2u);
  ctrl->RemoveGpsObject(handle);
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  EXPECT_EQ(Object(handle), nullptr);
  // The first host always has a master: a new default one.
  ASSERT_NE(ctrl->GetMasterObject(), nullptr);
  EXPECT_NE(ctrl->GetMasterObject()->GetHandle(), 0u);
  // The second cursor marker and the new default master.
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 2);
}

struct ReadCase {
  const char* name;
  const char* key;
  double value;
  // For the speed case this is the longitude the object started with, as no position is read.
  int32_t longitude;  // expected after the read
  bool changed;
};

TEST_F(GpsSignalsTest, ReadObjectValuesDecodesAndReportsDisplayChanges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ReadCase cases[] = {
      {"positive degrees", "GPS_x", 8.1234567, 8123456, true},
      {"negative degrees", "GPS_x", -8.1234567, -8123456, true},
      {"NaN is no position", "GPS_x", nan, VGPSObject::kNoPosition, true},
      {"out of range is no position", "GPS_x", 1e12, VGPSObject::kNoPosition, true},
      {"speed never counts", "GPS_speed", 33.0, 0, false},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ULONG id = std::string(c.key) == "GPS_x" ? lon : speed;
    host->SetValue(id, c.value);
    // A new object at 0, 0 for each case, so every GPS_x case changes the position and no result
    // is carried over from the case before.
    VGPSObject object(0, 0, true);
    object.SetSignalHandle(c.key, id);
    object.SetSignalId(c.key, 1);
    EXPECT_EQ(ctrl->ReadObjectValues(&object, 77), c.changed);
    EXPECT_EQ(object.GetLongitude(), c.longitude);
    // The time is taken over even when the read reports no change to the display.
    EXPECT_EQ(object.GetTime(), 77);
  }
}

TEST_F(GpsSignalsTest, FailedReadsKeepTheirValues) {
  VGPSObject object(5, 6, true);
  object.SetSpeed(12.0);
  object.SetSignalHandle("GPS_x", lon);
  object.SetSignalHandle("GPS_speed", speed);
  // WriteOutputs makes the call fail and still fill its outputs, so code that ignores the result
  // code would pick up the poison value.
  host->FailCall("IHostSink::GetSignalValue", E_FAIL, FailMode::WriteOutputs);
  EXPECT_FALSE(ctrl->ReadObjectValues(&object, 1));
  EXPECT_EQ(object.GetLongitude(), 5);
  EXPECT_DOUBLE_EQ(object.GetSpeed(), 12.0) << "the poison of a failed call was used";

  // At a time: next sample, nearest sample, then the current value.
  host->ClearFailures();
  // The samples lie at 1000 with 1.0 and at 2000 with 2.0. Time 2500 has no next sample, so the
  // nearest one gives 2.0 degrees, or 2000000.
  host->AddSamples(lon, 1000, 1000, {1.0, 2.0});
  host->SetValue(speed, 4.0);
  // Only the speed's timed read fails; the longitude's still works.
  host->FailCall("IHostSink::GetSignalValueAt", E_FAIL, FailMode::WriteOutputs, speed);
  // The result means something other than that of ReadObjectValues: false here says that each
  // bound attribute got a value, if need be the current one, and true that one got none.
  EXPECT_FALSE(ctrl->ReadObjectValuesAt(2500, &object)) << "the speed fell back to its current value";
  EXPECT_EQ(object.GetLongitude(), 2000000) << "nearest sample at 2000 for a time past the last";
  EXPECT_DOUBLE_EQ(object.GetSpeed(), 4.0);
  EXPECT_EQ(object.GetTime(), 2500);

  // The timed failure set above is still in force, so now both ways of reading the speed fail and
  // the 9.0 set next must survive.
  host->FailCall("IHostSink::GetSignalValue", E_FAIL, FailMode::WriteOutputs, speed);
  object.SetSpeed(9.0);
  EXPECT_TRUE(ctrl->ReadObjectValuesAt(1000, &object)) << "every read of the speed failed";
  EXPECT_EQ(object.GetLongitude(), 1000000);
  EXPECT_DOUBLE_EQ(object.GetSpeed(), 9.0);
}

TEST_F(GpsSignalsTest, SecondCursorMarkerShowsTheMastersSignals) {
  // Samples at 0, 1000 and 2000, so time 2000 meets the third one exactly: 3.0 degrees, or
  // 3000000.
  host->AddSamples(lon, 0, 1000, {1.0, 2.0, 3.0});
  // The speed is a constant without a signal, so the marker can only get it from the master object
  // itself.
  const uint32_t handle = Add({"DisplayName=Car", "GPS_x=Lon", "GPS_speed=7", "Master=1"});
  ASSERT_EQ(ctrl->GetMasterObject(), Object(handle));
  VGPSObject* marker = ctrl->GetSecondCursorObject();
  EXPECT_FALSE(ctrl->ReadObjectValuesAt(2000, marker));
  EXPECT_EQ(marker->GetLongitude(), 3000000);
  EXPECT_DOUBLE_EQ(marker->GetSpeed(), 7.0) << "taken from the master";
  EXPECT_EQ(marker->GetSignalCount(), 0) << "the marker has no bindings of its own";
}

TEST_F(GpsSignalsTest, AttributeValueTextsComeFromTheHostElseTheObject) {
  host->SetValue(lon, 8.5);
  // The host's text, its current value and its sample all differ, so each expected string shows
  // which source was used.
  host->SetValueText(lon, "8.5 deg");
  host->AddSamples(lon, 0, 1000, {1.25});
  const uint32_t handle = Add({"DisplayName=Car", "GPS_x=Lon", "GPS_course=45"});
  VGPSObject* car = Object(handle);
  ASSERT_NE(car, nullptr);
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_x"), "8.5 deg");
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_x", 0), "1.25");
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_course"), "45");
  // A value attribute that was never given reads as "0", while Visible, which is not such an
  // attribute, gives an empty text.
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_z"), "0");
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "Visible"), "");

  // The failures add up from here on, so the order of these steps matters. Without the host's text
  // the current value 8.5 is formatted; once that read fails too, the object's own longitude text
  // is left. The reads at a time end in the same fallback.
  host->FailCall("IHostSink12::GetValueText", E_FAIL, FailMode::WriteOutputs);
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_x"), "8.5");
  host->FailCall("IHostSink::GetSignalValue", E_FAIL, FailMode::WriteOutputs);
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_x"), car->GetLongitudeText());
  host->FailCall("IHostSink12::GetValueTextAt", E_FAIL, FailMode::WriteOutputs);
  host->FailCall("IHostSink::GetSignalValueAt", E_FAIL, FailMode::WriteOutputs);
  EXPECT_STREQ(ctrl->GetAttributeValueText(car, "GPS_x", 0), car->GetLongitudeText());
}

TEST_F(GpsSignalsTest, DescriptionListsElevenAttributesWithHostNames) {
  EXPECT_STREQ(ctrl->DescribeGpsObject(nullptr), "");
  EXPECT_STREQ(ctrl->DescribeGpsObject(ctrl->GetSecondCursorObject()), "");
  // The comma and the semicolon are dropped from the name, so "Car,1;x" is listed as "Car1x". The
  // empty Image_File is listed as "0".
  const uint32_t handle = Add({"DisplayName=Car,1;x", "GPS_x=Lon", "Image_File="});
  VGPSObject* car = Object(handle);
  ASSERT_NE(car, nullptr);
  const CString text = ctrl->DescribeGpsObject(car);
  const CString separator = LoadResString(8246) + " ";
  std::vector<CString> lines;
  for (int start = 0; start >= 0;) {
    const CString line = text.Tokenize("\n", start);
    // Tokenize sets start to -1 when no token is left, and the check keeps that last empty result
    // out of the lines.
    if (start >= 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 11u) << text.GetString();
  EXPECT_STREQ(lines[0], VGPSObject::GetAttributeDisplayName("DisplayName") + separator + "Car1x");
  // A bound attribute is described by the host's name for its signal, not by its current value.
  EXPECT_STREQ(lines[2], VGPSObject::GetAttributeDisplayName("GPS_x") + separator + "short:Lon");
  EXPECT_STREQ(lines[6], VGPSObject::GetAttributeDisplayName("Image_File") + separator + "0");
}

TEST(GpsTextHelpers, SafeFormatAlwaysTerminates) {
  char buffer[8];
  // The fill leaves no zero byte in the buffer, so a terminator found later must have been written
  // by SafeFormat.
  std::memset(buffer, 'x', sizeof buffer);
  // Size 4 leaves room for three characters and the terminator. The result is the length stored,
  // 3, not the 6 the whole text would need.
  EXPECT_EQ(SafeFormat(buffer, 4, "%s", "abcdef"), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(SafeFormat(buffer, sizeof buffer, "%d", 42), 2);
  EXPECT_STREQ(buffer, "42");
  // With size 1 only the terminator fits.
  EXPECT_EQ(SafeFormat(buffer, 1, "%s", "a"), 0);
  EXPECT_STREQ(buffer, "");
  std::memset(buffer, 'x', sizeof buffer);
  // A null format still empties the buffer, so old text is not left behind. A null buffer or a
  // size of 0 just gives 0.
  EXPECT_EQ(SafeFormat(buffer, sizeof buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(SafeFormat(nullptr, 4, "%s", "a"), 0);
  EXPECT_EQ(SafeFormat(buffer, 0, "%s", "a"), 0);

  // One character over the limit, so exactly one is cut: 1025 becomes 1024. A shorter text stays
  // as it is.
  CString text(CString('a', 1025));
  LimitStringLength(text);
  EXPECT_EQ(text.GetLength(), 1024);
  CString shortText("abc");
  LimitStringLength(shortText);
  EXPECT_STREQ(shortText, "abc");
}

}  // namespace
