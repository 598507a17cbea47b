// The object model against the fake host: defaults, binding constants and
// references with the text of refused ones, clones that start unbound and
// bind under keys of their own, deletion that releases every binding,
// disconnecting and reconnecting single signals, marking and the label
// font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "figra/FigraDC.h"
#include "figra_fixture.h"

namespace {

using Figra::VFigraObject;
using FigraTest::FigraHostTest;
using FigraTest::Lines;

// The fixture adds one query to the fake host's: LiveBindingCount tells how many bindings are
// alive, LiveNamed tells under which name, so a test can prove that a parameter bound under
// exactly its own key.
class ObjectModelTest : public FigraHostTest {
 protected:
  // The live bindings the host holds under that binding name.
  size_t LiveNamed(const std::string& bindingName) {
    // Entries that are no longer live don't count. The comparison yields 0 or 1, so a result of 1
    // also rules out a second binding left over under the same name.
    size_t n = 0;
    for (const Host::FakeBinding& b : host->Bindings()) n += b.live && b.bindingName == bindingName;
    return n;
  }
};

// The object is created directly, without any template section, so these values come from
// construction alone. Key and index are the exception: they are the arguments handed to
// CreateFigraObject.
TEST_F(ObjectModelTest, AConstructedObjectHasTheDefaultsOfTheModel) {
  VFigraObject* object = Adopt(Figra::CreateFigraObject(1, control, &controller, 3, "File.0/Object.2"));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetPriority(), 1);
  EXPECT_TRUE(object->IsSelected());
  EXPECT_FALSE(object->IsGPS());
  EXPECT_FALSE(object->IsMarked());
  EXPECT_TRUE(object->GetName().IsEmpty());
  EXPECT_EQ(object->GetIndex(), 3);
  EXPECT_EQ(object->GetKey(), "File.0/Object.2");
  EXPECT_EQ(object->GetCustomParameterCount(), 0);
  // The index is streamed into the message because one failing entry in the loop could not be told
  // from the others otherwise.
  for (int i = 0; i < VFigraObject::kStandardCount; ++i) {
    EXPECT_EQ(object->GetStandardParameter(static_cast<VFigraObject::StandardParameter>(i)).GetValue(), 0.0) << i;
  }
  for (int i = 0; i < object->GetOwnCount(); ++i) EXPECT_EQ(object->GetOwnValue(i), 0.0) << i;
  EXPECT_TRUE(object->GetFontSettings().family.IsEmpty());
  EXPECT_EQ(object->GetFontSettings().size, 0.0);
}

// Only the two GPS references have a signal on the host. Z1 and COLOR are references without one,
// so they are refused, while Y1, VALUE_FORMAT and FillColor are constants.
TEST_F(ObjectModelTest, ConnectBindsReferencesAndListsRefusedOnesInBindingOrder) {
  Signal("DEVICE:Bus1:$Lon$Gps", 8.5);
  Signal("DEVICE:Bus1:$Lat$Gps", 48.0);
  VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "X1=DEVICE:Bus1:$Lon$Gps", "Y1=12.5",
                                        "Y1_ConversionRules=2;1", "Z1=DEVICE:Bus1::Speed",
                                        "COLOR=VIRTUAL:Missing", "VALUE_FORMAT=%.2f",
                                        "NumberOfCustomProperties=1",
                                        "CustomProp0_Value=DEVICE:Bus1:$Lat$Gps", "FillColor=abc"}));
  ASSERT_NE(object, nullptr);
  auto& y1 = object->GetStandardParameter(VFigraObject::kY1);
  EXPECT_EQ(y1.GetRawValue(), 0.0) << "a constant is converted when the object connects";

  CString errors;
  object->ConnectSignals(errors);
  // Each refused reference is listed with a line break after it, the last one included. Z1 comes
  // before COLOR because that is the order of binding.
  EXPECT_EQ(errors, "DEVICE:Bus1::Speed\r\nVIRTUAL:Missing\r\n");
  // The rules "2;1" are factor and offset: 12.5 * 2 + 1 = 26. Before ConnectSignals the raw value
  // was still 0.
  EXPECT_DOUBLE_EQ(y1.GetValue(), 26.0);
  EXPECT_TRUE(object->GetStandardParameter(VFigraObject::kX1).IsValid());
  EXPECT_FALSE(object->GetStandardParameter(VFigraObject::kZ1).IsValid());
  EXPECT_EQ(object->GetValueFormat().GetText(), "%.2f");
  EXPECT_EQ(object->GetOwnValue(Figra::VFigraObjectFlat::kFillColor), 0.0) << "a text is no number";
  // X1 and the custom parameter hold one binding each; the refused Z1 and COLOR leave nothing
  // behind on the host.
  EXPECT_EQ(host->LiveBindingCount(), 2u);
  EXPECT_EQ(LiveNamed("File.1/Object.0/X1"), 1u);
  EXPECT_EQ(LiveNamed("File.1/Object.0/CustomProp0_Value"), 1u);

  // Connecting again neither leaks the first bindings nor doubles them.
  CString again;
  // A fresh string receives the second list, so equality with the first shows that the refused
  // references are tried and reported again on every connect.
  object->ConnectSignals(again);
  EXPECT_EQ(host->LiveBindingCount(), 2u);
  EXPECT_EQ(again, errors);

  // Disconnecting drops the bindings but keeps the config strings, which are what a later
  // ConnectSignals binds from.
  object->DisconnectSignals();
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  EXPECT_FALSE(object->GetStandardParameter(VFigraObject::kX1).IsValid());
  EXPECT_EQ(object->GetStandardParameter(VFigraObject::kX1).GetConfigString(), "DEVICE:Bus1:$Lon$Gps");
}

// The markers are case sensitive, so "file:a" counts as a constant like "abc". Both are texts that
// give no number, hence X2 reads 0 and no error is reported.
TEST_F(ObjectModelTest, ConstantsNeverAskTheHost) {
  VFigraObject* object = Load(12, Lines({"[FIGRA_OBJECT_1]", "X1=1", "X2=file:a", "VALUE=abc"}));
  CString errors;
  object->ConnectSignals(errors);
  EXPECT_TRUE(errors.IsEmpty());
  EXPECT_EQ(host->CallCount("IHostSink12::BindSignal"), 0u);
  EXPECT_EQ(object->GetOwnValue(Figra::VFigraObject3D2Points::kX2), 0.0);
}

// A clone copies the configuration but no binding. It must get its own key and its own
// ConnectSignals before its signals deliver values.
TEST_F(ObjectModelTest, ClonesStartUnboundAndBindUnderTheirOwnKey) {
  Signal("VIRTUAL:Speed", 3.0);
  VFigraObject* original = Load(34, Lines({"[FIGRA_OBJECT_1]", "NAME=Car", "X1=VIRTUAL:Speed",
                                           "NumberOfCustomProperties=2", "CustomProp0_Value=VIRTUAL:Speed",
                                           "CustomProp0_Name=Speed", "CustomProp1_Value=4",
                                           "CustomProp1_Value_ConversionRules=0.5;1", "DimWidth=7"}));
  CString errors;
  original->ConnectSignals(errors);
  // X1 and CustomProp0_Value name the same signal, yet each parameter holds a binding of its own.
  ASSERT_EQ(host->LiveBindingCount(), 2u);

  // Adopt puts the clone into the fixture's objects beside the template, which is why the template
  // can be erased alone further down.
  VFigraObject* clone = Adopt(original->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_NE(dynamic_cast<Figra::VFigraObjectEllipse*>(clone), nullptr);
  EXPECT_EQ(clone->GetType(), 34);
  EXPECT_EQ(clone->GetName(), "Car");
  EXPECT_FALSE(clone->GetStandardParameter(VFigraObject::kX1).IsValid());
  EXPECT_EQ(host->LiveBindingCount(), 2u) << "a copy never takes over a binding";
  ASSERT_EQ(clone->GetCustomParameterCount(), 2);
  EXPECT_EQ(clone->GetCustomParameter(0).GetDisplayName(), "Speed");
  EXPECT_EQ(clone->GetCustomParameter(1).GetConfigString(), "4");
  EXPECT_DOUBLE_EQ(clone->GetCustomParameter(1).GetFactor(), 0.5);
  EXPECT_EQ(clone->GetOwn(Figra::VFigraObjectEllipse::kDimWidth).GetConfigString(), "7");

  // The key has to be set before connecting, because the binding names are built from it; with the
  // template's key both objects would bind under the same names.
  clone->SetKey("File.1/Object.0/Instance.0");
  clone->ConnectSignals(errors);
  EXPECT_TRUE(errors.IsEmpty());
  EXPECT_EQ(LiveNamed("File.1/Object.0/Instance.0/X1"), 1u);
  EXPECT_EQ(LiveNamed("File.1/Object.0/Instance.0/CustomProp0_Value"), 1u);
  // The copied rules "0.5;1" apply to the clone's constant once it connects: 4 * 0.5 + 1 = 3.
  EXPECT_DOUBLE_EQ(clone->GetCustomParameter(1).GetValue(), 3.0);

  // Deleting the template leaves the clone's parameters and bindings.
  objects.erase(objects.begin());
  // Four bindings were live, two for each object. The template's two went with it and the clone's
  // two remain.
  EXPECT_EQ(host->LiveBindingCount(), 2u);
  EXPECT_EQ(clone->GetCustomParameter(0).GetConfigString(), "VIRTUAL:Speed");
  EXPECT_TRUE(clone->GetStandardParameter(VFigraObject::kX1).IsValid());
}

// Every object binds four parameters: a standard number, the format text, a custom parameter and
// one entry of its kind's own. The own keys differ by type so that different kinds of own entries,
// an array among them, are released too.
TEST_F(ObjectModelTest, DeletingAConnectedObjectReleasesEveryBinding) {
  Signal("VIRTUAL:n", 2.0);
  Signal("VIRTUAL:t");
  const struct {
    Figra::VFigraType type;
    const char* ownKey;
  } cases[] = {{1, "FillColor"}, {9, "Bitmap_File"}, {19, "XArray"}, {29, "HISTORY_COUNT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    VFigraObject* object = Load(c.type, Lines({"[FIGRA_OBJECT_1]", "X1=VIRTUAL:n", "VALUE_FORMAT=VIRTUAL:t",
                                               "NumberOfCustomProperties=1", "CustomProp0_Value=VIRTUAL:n",
                                               (std::string(c.ownKey) + "=VIRTUAL:n").c_str()}));
    CString errors;
    object->ConnectSignals(errors);
    EXPECT_TRUE(errors.IsEmpty()) << errors.GetString();
    EXPECT_EQ(host->LiveBindingCount(), 4u);
    // Clearing the list deletes the object while it is still connected, with no DisconnectSignals
    // before it. It also brings the count back to 0 for the next case.
    objects.clear();
    EXPECT_EQ(host->LiveBindingCount(), 0u);
  }
}

TEST_F(ObjectModelTest, DisconnectAndReconnectSingleSignals) {
  const ULONG a = Signal("VIRTUAL:a");
  const ULONG b = Signal("VIRTUAL:b");
  const ULONG c = Signal("VIRTUAL:c");
  // X1 and Y1 share signal a, so a call by id has to reach every parameter that holds it, not just
  // the first.
  VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "X1=VIRTUAL:a", "Y1=VIRTUAL:a", "Z1=VIRTUAL:b"}));
  CString errors;
  object->ConnectSignals(errors);
  auto& x1 = object->GetStandardParameter(VFigraObject::kX1);
  auto& y1 = object->GetStandardParameter(VFigraObject::kY1);
  auto& z1 = object->GetStandardParameter(VFigraObject::kZ1);

  // The calls made while connecting are dropped here, so the empty list below speaks only for the
  // two calls with the unknown id.
  host->ClearCalls();
  object->DisconnectSignal(9999);
  object->ReconnectSignal(9999, c);
  EXPECT_TRUE(host->Calls().empty()) << "an id no parameter holds changes nothing";

  object->DisconnectSignal(a);
  EXPECT_FALSE(x1.IsValid());
  EXPECT_FALSE(y1.IsValid());
  EXPECT_TRUE(z1.HasId(b));

  // Z1 moves from b to c. The search below expects the new binding to be an extended one with the
  // arguments 3 and 100, under the unchanged name of Z1.
  object->ReconnectSignal(b, c);
  EXPECT_TRUE(z1.HasId(c));
  bool rebound = false;
  for (const Host::FakeBinding& binding : host->Bindings()) {
    if (binding.live && binding.id == c) {
      rebound = binding.ex && binding.exA == 3 && binding.exB == 100 &&
                binding.bindingName == "File.1/Object.0/Z1";
    }
  }
  EXPECT_TRUE(rebound);

  // X1 and Y1 were released above, so Z1 holds the last live binding. A count of 0 after the
  // failure shows that its old binding is given up even though no new one replaces it.
  host->FailCall("IHostSink12::BindSignalEx", E_FAIL);
  object->ReconnectSignal(c, b);
  EXPECT_FALSE(z1.IsValid()) << "a failed new binding leaves the parameter unbound";
  EXPECT_EQ(host->LiveBindingCount(), 0u);
}

// The flag is tried on both ways in, the IsMarked key and SetMarked. A kind that can't be marked
// ignores both without an error.
TEST_F(ObjectModelTest, OnlyTheKindsThatShowItCanBeMarked) {
  const struct {
    Figra::VFigraType type;
    bool markable;
  } cases[] = {{1, true},   {9, true},   {11, true},  {14, false}, {15, false}, {16, false},
               {17, false}, {18, false}, {19, false}, {33, true},  {36, true},  {39, false}};
  for (const auto& c : cases) {
    VFigraObject* object = Load(c.type, Lines({"[FIGRA_OBJECT_1]", "IsMarked=1"}));
    EXPECT_EQ(object->IsMarked(), c.markable) << c.type;
    // Clearing the flag first makes sure that the last check sees the effect of SetMarked(true)
    // and not the value loaded from the template.
    object->SetMarked(false);
    EXPECT_FALSE(object->IsMarked());
    object->SetMarked(true);
    EXPECT_EQ(object->IsMarked(), c.markable) << c.type;
  }
}

TEST_F(ObjectModelTest, CustomParameterValuesAreAppendedAsNumbers) {
  VFigraObject* plain = Make(1);
  // The list starts with an entry of the caller's. It must stay at index 0, so the object's two
  // values are expected at 1 and 2.
  Figra::VStringPairList values = {{"kept", "1"}};
  plain->GetCustomParameterValues(values);
  ASSERT_EQ(values.size(), 1u) << "nothing appended, nothing cleared";
  VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "NumberOfCustomProperties=2",
                                        "CustomProp0_Value=0.25", "CustomProp0_Value_ConversionRules=2;0",
                                        "CustomProp1_Name=Gear", "CustomProp1_Value=1e6"}));
  CString errors;
  // Constants are converted on connecting, so this has to come before the values are read.
  object->ConnectSignals(errors);
  object->GetCustomParameterValues(values);
  ASSERT_EQ(values.size(), 3u);
  // The first custom parameter has no name key and appears under the default name. Its value is
  // the converted one, 0.25 * 2 + 0 = 0.5.
  EXPECT_EQ(values[1].first, "Property");
  EXPECT_EQ(values[1].second, "0.5");
  EXPECT_EQ(values[2].first, "Gear");
  EXPECT_EQ(values[2].second, "1e+06");
}

TEST_F(ObjectModelTest, TheLabelFontFollowsTheFontSettings) {
  VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "FontSize=8.9", "FontIsBold=1",
                                        "FontIsUnderline=1", "FontCharSet=300",
                                        "FontFamily=ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"}));
  const LOGFONTA normal = object->BuildLogFont(96, false);
  const LOGFONTA large = object->BuildLogFont(96, true);
  // The size 8.9 is cut to 8 points before scaling: 8 * 96 / 72 rounds to 11, so the height is
  // -11. The large font takes 10 points, which gives -13.
  EXPECT_EQ(normal.lfHeight, -MulDiv(8, 96, 72));
  EXPECT_EQ(large.lfHeight, -MulDiv(10, 96, 72));
  EXPECT_EQ(normal.lfWeight, 700);
  EXPECT_EQ(normal.lfItalic, 0);
  EXPECT_EQ(normal.lfUnderline, 1);
  // The character set is one byte, so 300 wraps to 300 - 256 = 44.
  EXPECT_EQ(normal.lfCharSet, 44);
  EXPECT_EQ(normal.lfQuality, NONANTIALIASED_QUALITY);
  // lfFaceName holds 32 characters with the terminating zero, so 31 of the name are kept: the 26
  // capitals and "abcde".
  EXPECT_STREQ(normal.lfFaceName, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");

  object->SelectFont(nullptr, true);  // nothing to select into
  Figra::VFigraDC dc(nullptr, 49);
  ASSERT_TRUE(dc.CreateCompatible(nullptr));
  object->SelectFont(&dc, true);
  // SelectFont works with the context's own resolution, which need not be 96, so the expected
  // height is computed from the same device value.
  const LOGFONTA expected = object->BuildLogFont(GetDeviceCaps(dc.GetHdc(), LOGPIXELSY), true);
  EXPECT_EQ(dc.GetLogFont().lfHeight, expected.lfHeight);
  EXPECT_STREQ(dc.GetLogFont().lfFaceName, expected.lfFaceName);
}

}  // namespace
