// The twelve kinds: every TYPE number makes its class (or none), each class
// has its own entries, and loading a section gives the defaults and
// language-dependent fonts of the model, the custom parameters it names and
// no more than a sane number of them.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "figra_fixture.h"

namespace {

using namespace Figra;
using FigraTest::FigraHostTest;
using FigraTest::Lines;

class KindsTest : public FigraHostTest {};

// The class a TYPE selects, by the count of its own entries and one of
// them.
TEST_F(KindsTest, EveryTypeNumberMakesItsClassOrNone) {
  // One row per class. The rows together cover 1 to 39 without a gap, plus 3840.
  const struct {
    std::vector<VFigraType> types;
    const std::type_info* kind;
    int ownCount;
    const char* firstOwnKey;
  } classes[] = {
      {{1, 2, 3, 4, 5, 6, 7, 8, 20, 21, 22, 23, 3840}, &typeid(VFigraObjectFlat), 8, "SIZE"},
      {{9, 10, 24}, &typeid(VFigraObjectBitmap), 5, "Bitmap_Index"},
      {{11, 12, 13, 25, 26}, &typeid(VFigraObject3D2Points), 7, "X2"},
      {{14, 27}, &typeid(VFigraObject3DWHD), 3, "SIZE_X"},
      {{15, 28}, &typeid(VFigraObject3DCurve), 4, "RADIUS_DIVIDEND"},
      {{16, 29}, &typeid(VFigraObject3DParkControl), 16, "SIZE_X"},
      {{17, 30}, &typeid(VFigraObject3DPolynom), 13, "A"},
      {{18, 31}, &typeid(VFigraObject3DArc), 5, "RADIUS_DIVIDEND"},
      {{19, 32}, &typeid(VFigraObject3DPolyline), 4, "XArray"},
      {{33, 34, 35}, &typeid(VFigraObjectEllipse), 3, "DimWidth"},
      {{36, 37, 38}, &typeid(VFigraObjectRectangle), 3, "DimWidth"},
      {{39}, &typeid(VFigraObject3DPolynomWithRange), 14, "A"},
  };
  int made = 0;
  for (const auto& c : classes) {
    for (const VFigraType type : c.types) {
      SCOPED_TRACE(type);
      EXPECT_TRUE(HasOwnClass(type));
      VFigraObject* object = Make(type);
      ASSERT_NE(object, nullptr);
      // typeid gives the exact dynamic type, so an object of a class derived from the expected one
      // would not pass.
      EXPECT_EQ(typeid(*object), *c.kind);
      EXPECT_EQ(object->GetType(), type);
      EXPECT_EQ(object->GetOwnCount(), c.ownCount);
      EXPECT_EQ(object->GetOwn(0).GetIniKey(), c.firstOwnKey);
      ++made;
    }
  }
  // 39 consecutive numbers and 3840 make 40. The total catches a type that was dropped from the
  // table or listed twice.
  EXPECT_EQ(made, 40);
  // These include the direct neighbours of the valid numbers (0, 40, 3839, 3841) and both ends of
  // the integer range. The factory is called directly because a null result is what is wanted
  // here.
  for (const VFigraType type : {-1, 0, 40, 41, 1000, 3839, 3841, 4096, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(HasOwnClass(type)) << type;
    EXPECT_EQ(CreateFigraObject(type, control, &controller, 1, "k"), nullptr) << type;
  }
}

TEST_F(KindsTest, AnEmptySectionGivesTheDefaultsOfTheModel) {
  const struct {
    VFigraType type;
    std::vector<std::pair<int, double>> own;  // (own entry, value once connected)
  } cases[] = {
      {16, {{VFigraObject3DParkControl::kSizeX, 2}, {VFigraObject3DParkControl::kSizeY, 4},
            {VFigraObject3DParkControl::kCarOffsetY, 1.2},
            {VFigraObject3DParkControl::kSensorMaxDistance, 4},
            {VFigraObject3DParkControl::kSensorColor, 0xFF0000},
            {VFigraObject3DParkControl::kHistoryUpdate, 1000},
            {VFigraObject3DParkControl::kHistoryCount, 20},
            {VFigraObject3DParkControl::kHistoryColor, 0xE2E2E2},
            {VFigraObject3DParkControl::kHistoryVisible, 3},
            {VFigraObject3DParkControl::kBitmapCount, 1}}},
      {19, {{VFigraObject3DPolyline::kNumberOfPoints, 100}}},
      {1, {{VFigraObjectFlat::kSize, 1}, {VFigraObjectFlat::kVerticalLineCalculation, 1},
           {VFigraObjectFlat::kFillColor, -1}}},
      {18, {{VFigraObject3DArc::kStartAngle, -90}, {VFigraObject3DArc::kSweepAngle, 180}}},
      {17, {{VFigraObject3DPolynom::kMaxDistance, 2000}, {VFigraObject3DPolynom::kLinesLength, 25}}},
      {39, {{VFigraObject3DPolynomWithRange::kStepSize, 1}, {VFigraObject3DPolynomWithRange::kD2, 1}}},
      {15, {{VFigraObject3DCurve::kCurveMaxDistance, 200}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    VFigraObject* object = Make(c.type);
    CString errors;
    // The expected values hold for a connected object, so this must come before the first
    // GetOwnValue.
    object->ConnectSignals(errors);
    for (const auto& [entry, value] : c.own) EXPECT_DOUBLE_EQ(object->GetOwnValue(entry), value) << entry;
    EXPECT_EQ(object->GetPriority(), 1);
    EXPECT_EQ(object->GetPenWidth(), 1);
    EXPECT_EQ(object->GetValueAlignment(), 6);
    EXPECT_EQ(object->GetVisibleMask(), 3);
    EXPECT_EQ(object->GetStandardParameter(VFigraObject::kTextColor).GetValue(), -1.0);
    EXPECT_EQ(object->GetStandardParameter(VFigraObject::kTextBackgroundColor).GetValue(), -1.0);
    // Unlike the colours, which default to -1, the value parameter starts with no configuration
    // text at all.
    EXPECT_TRUE(object->GetStandardParameter(VFigraObject::kValue).GetConfigString().IsEmpty());
    EXPECT_DOUBLE_EQ(object->GetFontSettings().size, 8.0);
  }
  // Index 1 is the second object made in the loop, TYPE 19, so this depends on the order of the
  // rows above. If they are reordered, the cast gives null and the assertion stops the test.
  auto* polyline = dynamic_cast<VFigraObject3DPolyline*>(objects[1].get());
  ASSERT_NE(polyline, nullptr);
  for (const int which : {VFigraObject3DPolyline::kXArray, VFigraObject3DPolyline::kYArray,
                          VFigraObject3DPolyline::kZArray}) {
    // Without configuration each coordinate array still holds one element, 0, although the number
    // of points defaults to 100.
    EXPECT_EQ(polyline->GetArray(which).GetCount(), 1);
    EXPECT_EQ(polyline->GetArray(which).GetRawValueAt(0), 0.0);
  }
}

TEST_F(KindsTest, FontDefaultsFollowTheLanguageAndFlagsNeedExactlyOne) {
  const struct {
    uint32_t language;
    const char* family;
    int charSet;
  } cases[] = {{81, "MS PGothic", 128}, {49, "MS Shell Dlg", 1}, {1, "MS Shell Dlg", 1}};
  for (const auto& c : cases) {
    // The language has to be set before Load, because the font defaults are chosen while the
    // section is loaded.
    control->SetLanguage(c.language, nullptr);
    // Only the value 1 switches a flag on: the two flags given as 2 read as false, while the
    // italic flag given as 1 reads as true.
    VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "IsGPS=2", "IsMarked=2", "FontIsItalic=1"}));
    EXPECT_EQ(object->GetFontSettings().family, c.family) << c.language;
    EXPECT_EQ(object->GetFontSettings().charSet, c.charSet) << c.language;
    EXPECT_DOUBLE_EQ(object->GetFontSettings().size, 8.0);
    EXPECT_FALSE(object->IsGPS());
    EXPECT_FALSE(object->IsMarked());
    EXPECT_TRUE(object->GetFontSettings().italic);
  }
  // The later rows leave other state behind only in the control, so its language is put back to 1
  // explicitly.
  control->SetLanguage(1, nullptr);
}

TEST_F(KindsTest, CustomParametersFollowTheLastCountWithinABound) {
  VFigraObject* object = Load(1, Lines({"[FIGRA_OBJECT_1]", "NumberOfCustomProperties=2",
                                        "CustomProp1_Value=VIRTUAL:x"}));
  // Keys are numbered from 0 and the section names only number 1. Parameter 0 therefore takes the
  // default text "0" and the name "Property", while parameter 1 takes its value from the file.
  ASSERT_EQ(object->GetCustomParameterCount(), 2);
  EXPECT_EQ(object->GetCustomParameter(0).GetConfigString(), "0");
  EXPECT_EQ(object->GetCustomParameter(0).GetDisplayName(), "Property");
  EXPECT_EQ(object->GetCustomParameter(1).GetConfigString(), "VIRTUAL:x");

  // The rows load into the same object one after the other, so the count goes from 2 to 3, 1, 0,
  // 1000 and 0. A reload must remove surplus parameters as well as add new ones. A negative or
  // non-numeric count gives none, and 2147483647 is held at 1000, which bounds what a damaged file
  // can make the object allocate.
  const struct {
    const char* count;
    int expected;
  } cases[] = {{"3", 3}, {"1", 1}, {"-4", 0}, {"2147483647", 1000}, {"abc", 0}};
  for (const auto& c : cases) {
    const std::string path = folder.Write("again.fgr", Lines({"[S]", (std::string("NumberOfCustomProperties=") + c.count).c_str()}));
    VIniFile ini(path.c_str());
    // The section name comes from the caller, so "S" works as well as the FIGRA_OBJECT_1 used for
    // the first load.
    object->LoadFromIni(ini, "S");
    EXPECT_EQ(object->GetCustomParameterCount(), c.expected) << c.count;
  }
}

}  // namespace
