// Parameter records without a host: which config strings are references,
// what loading a template value stores (element indices, conversion rules),
// the pen-style map, array constants, descriptions and copies.
#include <gtest/gtest.h>

#include "figra/IniFile.h"
#include "figra/Parameter.h"

namespace {

using Figra::VParameterDouble;
using Figra::VParameterDoubles;

// A marker counts in the middle of a text too, as in "xyzFILE:a" or after leading blanks, while
// "file:a" and "Device:x" fail on their case alone.
TEST(ConfigString, MarkersMakeReferencesAnywhereInExactCase) {
  const struct {
    const char* config;
    bool reference;
  } cases[] = {
      {"12.5", false},          {"abc", false},          {"", false},
      {"file:a", false},        {"Device:x", false},     {"VIRTUAL:Speed", true},
      {"xyzFILE:a", true},      {"DEVICE:Bus1::Speed", true}, {"FIGRA_SOURCE:gps:Lat", true},
      {"NODELAYER:n", true},    {"VFILE:v", true},       {"  FILE:\"a\":s", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Figra::IsSignalReference(c.config), c.reference) << c.config;
}

// The "$x=..$" and "$y=..$" prefixes are taken off only in front of a reference, so "$x=2$5" stays
// whole with both indices 0. A negative index becomes 0.
TEST(ParameterLoading, ValueSyntaxAndConversionRules) {
  const struct {
    const char* value;  // null: key missing
    const char* rules;  // null: rules key missing
    const char* config;
    uint32_t x, y;
    double factor, offset;
  } cases[] = {
      {"12.5", "2;1", "12.5", 0, 0, 2.0, 1.0},
      {nullptr, nullptr, "7", 0, 0, 1.0, 0.0},
      {"$x=2$$y=1$DEVICE:Bus::Matrix", "3;", "DEVICE:Bus::Matrix", 2, 1, 3.0, 0.0},
      {"$x=2$y=5$DEVICE:Bus::M", "3", "DEVICE:Bus::M", 2, 5, 0.0, 0.0},
      {"$x=-4$RAW$FILE:\"a.dat\":s", ";5", "FILE:\"a.dat\":s", 0, 0, 5.0, 0.0},
      {"$x=2$5", "", "$x=2$5", 0, 0, 0.0, 0.0},
      {"", "x;3", "", 0, 0, 0.0, 3.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    VIniFile ini;
    // The unrelated key makes section S exist even in the case where X1 and its rules are both
    // missing.
    ini.SetString("S", "other", "1");
    if (c.value) ini.SetString("S", "X1", c.value);
    if (c.rules) ini.SetString("S", "X1_ConversionRules", c.rules);
    VParameterDouble parameter("X1", "File.1/Object.0");
    // "7" and "1;0" are used only for a missing key. An empty rules text is present, so it gives
    // factor 0 and offset 0, and so does "3" without a semicolon. Empty parts are skipped, which
    // makes ";5" a factor of 5.
    parameter.LoadFromIni(ini, "S", "7", "1;0");
    EXPECT_EQ(parameter.GetConfigString(), c.config);
    EXPECT_EQ(parameter.GetXIndex(), c.x);
    EXPECT_EQ(parameter.GetYIndex(), c.y);
    EXPECT_DOUBLE_EQ(parameter.GetFactor(), c.factor);
    EXPECT_DOUBLE_EQ(parameter.GetOffset(), c.offset);
    EXPECT_DOUBLE_EQ(parameter.GetRawValue(), 0.0) << "loading converts no constant";
  }
}

TEST(ParameterLoading, CustomParameterKeysAndName) {
  VIniFile ini;
  ini.SetString("S", "CustomProp1_Value", "DEVICE:d:$s$m");
  ini.SetString("S", "CustomProp1_Value_ConversionRules", "2;0.5");
  ini.SetString("S", "CustomProp1_Name", "Speed");
  Figra::VCustomParameterDouble zero(0, "k");
  // The section has keys for index 1 only, so this parameter falls back to the defaults passed
  // here and to the name "Property".
  zero.LoadFromIni(ini, "S", "0", "1;0");
  EXPECT_EQ(zero.GetIniKey(), "CustomProp0_Value");
  EXPECT_EQ(zero.GetConfigString(), "0");
  EXPECT_EQ(zero.GetDisplayName(), "Property");
  Figra::VCustomParameterDouble one(1, "k");
  one.LoadFromIni(ini, "S", "0", "1;0");
  EXPECT_EQ(one.GetConfigString(), "DEVICE:d:$s$m");
  EXPECT_DOUBLE_EQ(one.GetFactor(), 2.0);
  EXPECT_EQ(one.GetDisplayName(), "Speed");
  // The description shows the raw value 1, not the converted 1 * 2 + 0.5 = 2.5.
  one.SetRawValue(1.0);
  CString text;
  one.GetDescription(text);
  EXPECT_EQ(text, "Factor=2;Offset=0.5;RawValue=1;ConfigString=DEVICE:d:$s$m;Name=Speed");
}

TEST(PenStyle, TheMapSelectsTheStyleOfTheTruncatedValue) {
  Figra::VParameterPenStyle pen("Pen_Style", "k");
  // Styles 0 to 4 get the values 10, 20, 30, 40 and 50. So 30.7 is cut to 30 and selects style 2,
  // while 35 matches none and falls back to style 0.
  for (int s = 0; s < 5; ++s) pen.SetStyleValue(s, (s + 1) * 10);
  const struct {
    double value;
    int style;
  } cases[] = {{30.7, 2}, {35.0, 0}, {10.0, 0}, {50.99, 4}, {-10.0, 0}};
  for (const auto& c : cases) {
    pen.SetRawValue(c.value);
    EXPECT_EQ(pen.GetStyleIndex(), c.style) << c.value;
  }
  // With no map set, the truncated value is itself the style, so 3.9 gives 3. A value far outside
  // the styles, such as 1e30, gives 0.
  Figra::VParameterPenStyle plain("Pen_Style", "k");
  plain.SetRawValue(3.9);
  EXPECT_EQ(plain.GetStyleIndex(), 3);
  plain.SetRawValue(1e30);
  EXPECT_EQ(plain.GetStyleIndex(), 0);
}

TEST(ArrayParameter, ConstantsElementsAndBounds) {
  VParameterDoubles array("XArray", "k");
  // The empty part between the two semicolons makes no element, so 2 moves up to index 1.
  array.SetFromConstant("1;;2;3");
  ASSERT_EQ(array.GetCount(), 3);
  EXPECT_DOUBLE_EQ(array.GetRawValueAt(1), 2.0);
  array.SetFactor(2.0);
  array.SetOffset(1.0);
  // Factor and offset apply to each element: 3 * 2 + 1 = 7. An index outside the count gives a
  // plain 0, without the offset.
  EXPECT_DOUBLE_EQ(array.GetValueAt(2), 7.0);
  EXPECT_DOUBLE_EQ(array.GetValueAt(3), 0.0) << "outside the count";
  EXPECT_DOUBLE_EQ(array.GetValueAt(-1), 0.0);
  // Writing just past the end is ignored and doesn't grow the array.
  array.SetRawValueAt(3, 9.0);
  EXPECT_EQ(array.GetCount(), 3);
  array.SetFromConstant("");
  EXPECT_EQ(array.GetCount(), 0);
  // SetCount clamps to the range 0 to kMaxArrayElements at both ends.
  array.SetCount(Figra::kMaxArrayElements + 5);
  EXPECT_EQ(array.GetCount(), Figra::kMaxArrayElements);
  array.SetCount(-1);
  EXPECT_EQ(array.GetCount(), 0);
  CString text;
  array.SetConfigString("0");
  array.GetDescription(text);
  // Factor and offset outlive the changes of count, and an array's description has no RawValue.
  EXPECT_EQ(text, "Factor=2;Offset=1;ConfigString=0");
}

TEST(Parameter, DescriptionsBindingNamesAndUnboundCopies) {
  VParameterDouble x("X1", "File.1/Object.0");
  x.SetConfigString("2.5");
  x.SetRawValue(2.5);
  CString text;
  x.GetDescription(text);
  EXPECT_EQ(text, "Factor=1;Offset=0;RawValue=2.5;ConfigString=2.5");
  // The name is made from the object's key and the ini key; the text passed in has no part in it.
  EXPECT_EQ(x.GetBindingName("host text"), "File.1/Object.0/X1");

  Figra::VParameterString format("VALUE_FORMAT", "k");
  format.SetText("%.1f");
  format.SetConfigString("%.1f");
  format.GetDescription(text);
  // A text parameter has no conversion, so its description leaves out factor and offset.
  EXPECT_EQ(text, "RawValue=%.1f;ConfigString=%.1f");

  // A copy takes every field but never the binding.
  x.SetRecord(new VHostSignalRecord("display", "DEVICE:a", "File.1/Object.0/X1", 5, 7));
  VParameterDouble copy(x);
  EXPECT_FALSE(copy.IsValid());
  EXPECT_EQ(copy.GetConfigString(), "2.5");
  VParameterDouble assigned("Y1", "other");
  assigned = x;
  EXPECT_FALSE(assigned.IsValid());
  // Assignment replaces the ini key as well, so the parameter made as Y1 now goes by X1.
  EXPECT_EQ(assigned.GetIniKey(), "X1");
  CStringArray list;
  // A bound parameter contributes the display text of its record; the unbound copy has none and
  // contributes its config string.
  Figra::AppendParameterSource(list, x);
  Figra::AppendParameterSource(list, copy);
  EXPECT_EQ(list[0], "display");
  EXPECT_EQ(list[1], "2.5");
}

}  // namespace
