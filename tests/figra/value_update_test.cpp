// Value update through the fake host and the values drawing derives from
// it: which reads the host gets, failed reads, the position with its
// interpretation flags, source offsets and swaps, colours, transparency,
// value texts, the polyline's point count and the pictures that follow a
// file-name signal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "figra_fixture.h"

namespace {

using namespace Figra;
using FigraTest::FigraHostTest;
using FigraTest::Lines;

// Takes objects from template keys through loading and connecting to UpdateValues and compares
// what their getters then return. Constants are in place once ConnectSignals has run, so several
// tests never update; bound parameters get a changed signal only from UpdateValues, which reads it
// from the fake host. The host records its calls, and a test clears that record after connecting
// to count the reads of the update alone. Objects stay in the fixture's list until the test ends,
// so the pointers used here are borrowed.
class ValueUpdateTest : public FigraHostTest {
 protected:
  // An object of the TYPE from the keys, connected.
  VFigraObject* Connected(VFigraType type, std::initializer_list<const char*> keys) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const char* key : keys) ini += std::string(key) + "\r\n";
    VFigraObject* object = Load(type, ini);
    CString errors;
    object->ConnectSignals(errors);
    // Reports a failed connection but lets the test go on with the object.
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    return object;
  }
};

TEST_F(ValueUpdateTest, BoundParametersReadTheHostOnceEachAndConstantsNever) {
  const ULONG speed = Signal("VIRTUAL:speed", 3.0);
  const ULONG colour = Signal("VIRTUAL:colour", 255.7);
  Host::FakeSignal format("VIRTUAL:format");
  format.textValue = "%.2f km/h";
  host->AddSignal(format);
  // Four parameters share one signal and are still read one by one. Y1 and COLOR_FLAG are
  // constants and must not cause a read.
  VFigraObject* object = Connected(1, {"X1=VIRTUAL:speed", "Y1=2", "VALUE=VIRTUAL:speed",
                                       "COLOR=VIRTUAL:colour", "COLOR_FLAG=1", "VALUE_FORMAT=VIRTUAL:format",
                                       "NumberOfCustomProperties=1", "CustomProp0_Value=VIRTUAL:speed",
                                       "SIZE=VIRTUAL:speed"});
  // Set after connecting, so 4.25 can only come from the update; clearing the calls removes those
  // that connecting made.
  host->SetValue(speed, 4.25);
  host->ClearCalls();
  // The result tells of failure: false when no read failed, true as soon as one did.
  EXPECT_FALSE(object->UpdateValues());
  EXPECT_EQ(host->CallCount("IHostSink::GetSignalValue"), 4u) << "X1, VALUE, the custom one, SIZE";
  EXPECT_EQ(host->CallCount("IHostSink::GetSignalInteger"), 1u) << "COLOR while COLOR_FLAG is not 0";
  EXPECT_EQ(host->CallCount("IHostSink2::GetSignalTextValue"), 1u);
  // Four numbers, one integer and one text: the total proves that no other call was made.
  EXPECT_EQ(host->Calls().size(), 6u);
  EXPECT_DOUBLE_EQ(object->GetPosition().GetX(), 4.25);
  EXPECT_DOUBLE_EQ(object->GetPosition().GetY(), 2.0);
  EXPECT_EQ(object->GetColor(), 255) << "the integer read";
  EXPECT_DOUBLE_EQ(object->GetOwnValue(VFigraObjectFlat::kSize), 4.25);
  EXPECT_EQ(object->GetValueText(), "4.25 km/h");

  // With COLOR_FLAG 0 the colour is read as a number.
  object->SetPropertyDouble(VFigraObject::PropertyOf(VFigraObject::kColorFlag), 0, 1, 0);
  host->ClearCalls();
  object->UpdateValues();
  EXPECT_EQ(host->CallCount("IHostSink::GetSignalInteger"), 0u);
  EXPECT_DOUBLE_EQ(object->GetStandardParameter(VFigraObject::kColor).GetValue(), 255.7);

  // A read the host refuses keeps the old value; the others go on.
  host->FailCall("IHostSink::GetSignalValue", E_FAIL, Host::FailMode::WriteOutputs, colour);
  host->SetValue(speed, 5.0);
  EXPECT_TRUE(object->UpdateValues());
  EXPECT_DOUBLE_EQ(object->GetStandardParameter(VFigraObject::kColor).GetValue(), 255.7);
  EXPECT_DOUBLE_EQ(object->GetPosition().GetX(), 5.0);

  // Without the host's data connection nothing is read and nothing fails.
  host->ClearFailures();
  // Both connections have to go, since texts are read through IHostSink2 and numbers through
  // IHostSink.
  ASSERT_EQ(connections.Unadvise(IID_IHostSink), S_OK);
  ASSERT_EQ(connections.Unadvise(IID_IHostSink2), S_OK);
  host->ClearCalls();
  EXPECT_FALSE(object->UpdateValues());
  EXPECT_TRUE(host->Calls().empty());
}

TEST_F(ValueUpdateTest, ThePositionFollowsFlagsOffsetsAndSwaps) {
  // With flag 1, X1 is an angle in degrees and Y1 a radius: x = 10 * sin(90) = 10 and y = 10 *
  // cos(90) = 0. The offset comes after that, giving 15. Flags 2, 4 and 8 negate x, y and z; with
  // 3 the angle becomes -90 first, so x is -10. The fraction of 8.9 is cut off.
  const struct {
    const char* name;
    std::vector<const char*> keys;
    double x, y, z;
  } cases[] = {
      {"polar", {"X1=90", "Y1=10", "XYZ1_INTERPRETATION=1"}, 10, 0, 0},
      {"polar with offset", {"X1=90", "Y1=10", "XYZ1_INTERPRETATION=1", "X1_OFFSET=5"}, 15, 0, 0},
      {"polar, x negated first", {"X1=90", "Y1=10", "XYZ1_INTERPRETATION=3"}, -10, 0, 0},
      {"negate x and y", {"X1=1", "Y1=2", "Z1=3", "XYZ1_INTERPRETATION=6"}, -1, -2, 3},
      {"negate z", {"X1=1", "Y1=2", "Z1=3", "XYZ1_INTERPRETATION=8.9"}, 1, 2, -3},
      {"offsets", {"X1=1", "Y1=2", "Z1=3", "X1_OFFSET=10", "Y1_OFFSET=20", "Z1_OFFSET=30"}, 11, 22, 33},
      {"scaled", {"X1=1", "X1_ConversionRules=3;1"}, 4, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const char* key : c.keys) ini += std::string(key) + "\r\n";
    VFigraObject* object = Load(1, ini);
    CString errors;
    object->ConnectSignals(errors);
    // Read without an update, because these keys are constants that connecting has already taken
    // over.
    const VPoint3D p = object->GetPosition();
    // Compared with a tolerance, as the cosine of 90 degrees does not come out as exactly 0.
    EXPECT_NEAR(p.GetX(), c.x, 1e-9);
    EXPECT_NEAR(p.GetY(), c.y, 1e-9);
    EXPECT_NEAR(p.GetZ(), c.z, 1e-9);
  }
}

TEST_F(ValueUpdateTest, SourcesAddTheirFlagsOffsetsAndSwaps) {
  VIniFile ini;
  const auto add = [&](const char* name, std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [key, value] : keys) ini.SetString(name, key, value);
    auto* source = new VSource("C:\\data");
    source->Load(ini, name);
    // The sections have no NAME key, so the name that FIGRA_SOURCE: references look for is set
    // after Load.
    source->SetName(name);
    controller.sources.Add(source);
  };
  add("swap", {{"SOURCE", "DEVICE:D"}, {"SwapX1Y1", "1"}, {"SwapX2Y2", "0"}});
  add("flip", {{"SOURCE", "DEVICE:F"}, {"XYZ1_Interpretation", "4"}, {"Y1_Offset", "100"}});
  // X1_Offset=99 is there to be ignored: X2 must take the point-2 values, -3 + 7 = 4, and nothing
  // from point 1.
  add("second", {{"SOURCE", "DEVICE:S"}, {"XYZ2_Interpretation", "2"}, {"X2_Offset", "7"}, {"X1_Offset", "99"}});
  Signal("DEVICE:D:x", 1.0);
  Signal("DEVICE:F:y", 2.0);
  Signal("DEVICE:S:x2", 3.0);

  // The object's own offset comes before the swap: x is 1 + 10 = 11, then x and y change places,
  // which gives 2 and 11.
  VFigraObject* swapped = Connected(1, {"X1=FIGRA_SOURCE:swap:x", "Y1=2", "X1_OFFSET=10"});
  swapped->UpdateValues();
  EXPECT_DOUBLE_EQ(swapped->GetPosition().GetX(), 2.0);
  EXPECT_DOUBLE_EQ(swapped->GetPosition().GetY(), 11.0);

  VFigraObject* polar = Connected(1, {"X1=FIGRA_SOURCE:swap:x", "Y1=10", "XYZ1_INTERPRETATION=1"});
  // The source hands over the angle, 90 degrees, for the radius of 10. If the swap were applied
  // afterwards, the point would be 0, 10.
  host->SetValue(host->SignalId("DEVICE:D:x"), 90.0);
  polar->UpdateValues();
  EXPECT_NEAR(polar->GetPosition().GetX(), 10.0, 1e-9) << "a swap does not change a polar point";
  EXPECT_NEAR(polar->GetPosition().GetY(), 0.0, 1e-9);

  VFigraObject* flipped = Connected(1, {"Y1=FIGRA_SOURCE:flip:y", "X1=5"});
  flipped->UpdateValues();
  EXPECT_DOUBLE_EQ(flipped->GetPosition().GetY(), 98.0) << "negated by the source, then its offset";
  EXPECT_DOUBLE_EQ(flipped->GetPosition().GetX(), 5.0);

  // The cast relies on TYPE 12 making a VFigraObject3D2Points.
  auto* line = static_cast<VFigraObject3D2Points*>(Connected(12, {"X2=FIGRA_SOURCE:second:x2", "Y2=1"}));
  line->UpdateValues();
  EXPECT_DOUBLE_EQ(line->GetPosition2().GetX(), 4.0) << "-3 by the point-2 flags, +7 its point-2 offset";
  EXPECT_DOUBLE_EQ(line->GetPosition2().GetY(), 1.0);
}

TEST_F(ValueUpdateTest, ColoursTransparencyAndPen) {
  // Without keys of their own, text and background both take COLOR while the background is
  // transparent; when it is opaque the background takes COLOR and the text becomes 0. Transparency
  // is held between 0 and 100. VALUE_TRANSPARENT=0.5 still counts as on, so it is compared with 0
  // before any rounding, while the colour loses its fraction.
  const struct {
    std::vector<const char*> keys;
    int64_t text, background;
    double transparency;
    int mode;
  } cases[] = {
      {{"COLOR=255", "VALUE_TRANSPARENT=1"}, 255, 255, 0, TRANSPARENT},
      {{"COLOR=255", "VALUE_TRANSPARENT=0", "Transparency=150"}, 0, 255, 100, OPAQUE},
      {{"COLOR=255", "TextColor=65280", "TextBackgroundColor=0", "Transparency=-5"}, 65280, 0, 0, OPAQUE},
      {{"COLOR=16711935.9", "VALUE_TRANSPARENT=0.5", "Transparency=42.5"}, 16711935, 16711935, 42.5, TRANSPARENT},
  };
  for (const auto& c : cases) {
    std::string ini = "[FIGRA_OBJECT_1]\r\n";
    for (const char* key : c.keys) ini += std::string(key) + "\r\n";
    VFigraObject* object = Load(1, ini);
    CString errors;
    object->ConnectSignals(errors);
    SCOPED_TRACE(c.keys[0]);
    EXPECT_EQ(object->GetTextColor(), c.text);
    EXPECT_EQ(object->GetTextBackgroundColor(), c.background);
    EXPECT_DOUBLE_EQ(object->GetTransparency(), c.transparency);
    EXPECT_EQ(object->GetBackgroundMode(), c.mode);
  }
  COLORREF red = RGB(255, 0, 0);
  VFigraObject::InvertColor(red);
  // 0xFFFFFF less 0x0000FF is 0xFFFF00, which is 16776960.
  EXPECT_EQ(red, 16776960u);
  COLORREF withHighByte = 0xFF0000FFu;
  VFigraObject::InvertColor(withHighByte);
  // The high byte is cleared as well, so the result is a plain colour of three bytes.
  EXPECT_EQ(withHighByte, 0x00FFFF00u);
  double value = 255.9;
  VFigraObject::InvertColorValue(value);
  // The fraction is dropped before inverting: 255.9 counts as 255 and gives the same result as red
  // above.
  EXPECT_EQ(value, 16776960.0);

  VFigraObject* pen = Connected(1, {"PEN_WIDTH=3.9", "Pen_Style=30.7", "Pen_Style_Map=10;20;30;40;50",
                                    "VISIBLE=-1.5", "VALUE_TEXTALIGNMENT=nan"});
  EXPECT_EQ(pen->GetPenWidth(), 3);
  // 30.7 is cut to 30, which stands third in the map, so the style is its position counted from 0.
  EXPECT_EQ(pen->GetPenStyle(), 2);
  // -1.5 is cut toward zero to -1, a mask with all bits set.
  EXPECT_EQ(pen->GetVisibleMask(), -1);
  EXPECT_EQ(pen->GetValueAlignment(), INT32_MIN) << "not a number gives the type's smallest value";
}

TEST_F(ValueUpdateTest, ValueTexts) {
  // No format, or a refused one, gives one decimal. An empty or missing VALUE gives no text by
  // itself, but a format of plain text is still shown.
  const struct {
    const char* value;
    const char* format;
    const char* text;
  } cases[] = {
      {"VALUE=12.34", nullptr, "12.3"},
      {"VALUE=12.34", "VALUE_FORMAT=%.2f km/h", "12.34 km/h"},
      {"VALUE=12.34", "VALUE_FORMAT=%s", "12.3"},
      {"VALUE=12.34", "VALUE_FORMAT=%d", "12.3"},
      {"VALUE=12.34", "VALUE_FORMAT=%f%f", "12.3"},
      {"VALUE=12.34", "VALUE_FORMAT=%n%n%n", "12.3"},
      {"VALUE=", nullptr, ""},
      {"X1=1", nullptr, ""},
      {"VALUE=", "VALUE_FORMAT=Only text", "Only text"},
  };
  for (const auto& c : cases) {
    std::string ini = std::string("[FIGRA_OBJECT_1]\r\n") + c.value + "\r\n";
    if (c.format) ini += std::string(c.format) + "\r\n";
    VFigraObject* object = Load(1, ini);
    CString errors;
    object->ConnectSignals(errors);
    EXPECT_EQ(object->GetValueText(), c.text) << c.value << " " << (c.format ? c.format : "");
  }
}

TEST_F(ValueUpdateTest, ThePolylinePointCountAndItsElementReads) {
  const auto array = [this](const char* name, std::vector<double> elements) {
    Host::FakeSignal signal(name);
    signal.elements = elements;
    signal.elementCount = static_cast<ULONG>(elements.size());
    host->AddSignal(signal);
  };
  array("VIRTUAL:x5", {1, 2, 3, 4, 5});
  array("VIRTUAL:y3", {10, 20, 30});
  array("VIRTUAL:z8", {0, 1, 2, 3, 4, 5, 6, 7});
  array("VIRTUAL:none", {});
  // With -1 the shortest bound array decides, and one without elements is left out: 5 and 3 give 3
  // points. Otherwise the number asked for is cut to the shortest array, so 10 becomes 5;
  // constants such as "7" do not limit it. Reads are points times bound arrays with elements: 3 *
  // 2 = 6, 5 * 2 = 10, 2 * 3 = 6. A count of 2000000000 stops at kMaxArrayElements, while 1e12,
  // too large for an int, gives 1.
  const struct {
    const char* points;
    const char* x;
    const char* y;
    const char* z;
    int expected;
    size_t reads;
  } cases[] = {
      {"-1", "VIRTUAL:x5", "VIRTUAL:y3", "VIRTUAL:none", 3, 6},
      {"10", "VIRTUAL:x5", "7", "VIRTUAL:z8", 5, 10},
      {"2", "VIRTUAL:x5", "VIRTUAL:y3", "VIRTUAL:z8", 2, 6},
      {"0", "VIRTUAL:x5", "1;2", "0", 0, 0},
      {"2000000000", "1", "2", "3", kMaxArrayElements, 0},
      {"1e12", "1", "2", "3", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.points) + " " + c.x + " " + c.y + " " + c.z);
    auto* polyline = static_cast<VFigraObject3DPolyline*>(
        Connected(19, {(std::string("NUMBER_OF_POINTS=") + c.points).c_str(), (std::string("XArray=") + c.x).c_str(),
                       (std::string("YArray=") + c.y).c_str(), (std::string("ZArray=") + c.z).c_str()}));
    // Drops the calls made while connecting, so that the reads below belong to the one update.
    host->ClearCalls();
    polyline->UpdateValues();
    EXPECT_EQ(polyline->GetPointCount(), c.expected);
    EXPECT_EQ(host->CallCount("IHostSink::GetSignalValue"), c.reads);
  }
  // The object of the first case, with three points: x keeps 1, 2 and 3, while the fourth element,
  // 4 in the signal, reads as 0.
  auto* polyline = static_cast<VFigraObject3DPolyline*>(objects[0].get());
  EXPECT_DOUBLE_EQ(polyline->GetArray(VFigraObject3DPolyline::kXArray).GetValueAt(2), 3.0);
  EXPECT_DOUBLE_EQ(polyline->GetArray(VFigraObject3DPolyline::kXArray).GetValueAt(3), 0.0)
      << "elements past the point count are cleared";
  EXPECT_DOUBLE_EQ(polyline->GetArray(VFigraObject3DPolyline::kYArray).GetValueAt(1), 20.0);
}

TEST_F(ValueUpdateTest, APictureLoadsAgainOnlyWhenItsFileNameReallyChanges) {
  Host::FakeSignal file("VIRTUAL:file");
  file.textValue = "car.bmp";
  const ULONG id = host->AddSignal(file);
  auto* bitmap = static_cast<VFigraObjectBitmap*>(Connected(9, {"Bitmap_File=VIRTUAL:file"}));
  auto* park = static_cast<VFigraObject3DParkControl*>(Connected(16, {"BITMAP_FILE=VIRTUAL:file"}));
  // Taken after connecting, so the checks compare differences and do not depend on how often
  // connecting loads.
  const int bitmapLoads = bitmap->GetImageLoadCount();
  const int parkLoads = park->GetImageLoadCount();
  EXPECT_GE(bitmapLoads, 1) << "connecting loads the picture";
  bitmap->UpdateValues();
  park->UpdateValues();
  EXPECT_EQ(bitmap->GetImageLoadCount(), bitmapLoads + 1) << "the first read gave the name";
  EXPECT_EQ(park->GetImageLoadCount(), parkLoads + 1);

  // With the same id AddSignal replaces the signal that the objects are bound to, and the next
  // update sees the new text.
  file.id = id;
  file.textValue = "CAR.BMP";
  host->AddSignal(file);
  bitmap->UpdateValues();
  park->UpdateValues();
  EXPECT_EQ(bitmap->GetImageLoadCount(), bitmapLoads + 1) << "a change of letter case only";
  // The new spelling is stored even though the picture is not loaded again.
  EXPECT_EQ(bitmap->GetBitmapFile().GetText(), "CAR.BMP");

  file.textValue = "truck.bmp";
  host->AddSignal(file);
  bitmap->UpdateValues();
  park->UpdateValues();
  EXPECT_EQ(bitmap->GetImageLoadCount(), bitmapLoads + 2);
  EXPECT_EQ(park->GetImageLoadCount(), parkLoads + 2);
}

TEST_F(ValueUpdateTest, TheParkControlLeavesItsHistoryToItsTimer) {
  const ULONG count = Signal("VIRTUAL:count", 5.0);
  const ULONG angle = Signal("VIRTUAL:angle", 30.0);
  auto* park = static_cast<VFigraObject3DParkControl*>(
      Connected(16, {"HISTORY_COUNT=VIRTUAL:count", "ANGLE=VIRTUAL:angle"}));
  // Both signals change after connecting, so the angle proves that the update ran while the count
  // stayed behind.
  host->SetValue(count, 50.0);
  host->SetValue(angle, 45.0);
  park->UpdateValues();
  EXPECT_DOUBLE_EQ(park->GetAngle(), 45.0);
  // 0 rather than 5 or 50: neither connecting nor the update has taken the signal's value.
  EXPECT_DOUBLE_EQ(park->GetOwnValue(VFigraObject3DParkControl::kHistoryCount), 0.0)
      << "not read by the value update";
}

}  // namespace
