// Indexed property access: for every kind, with and without custom
// properties, every entry of the key list is served by the getters of its
// nature at its position, names the parameter of its key, and can be written
// and read back by number without touching another entry; then the edge
// cases of single entries and the display list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figra_fixture.h"
#include "maps/locations/DialogDriver.h"

namespace {

using namespace Figra;
using FigraTest::FigraHostTest;
using FigraTest::Lines;

// The long test below runs each of these twelve TYPEs with 0 and with 2 custom properties, so 24
// key lists are walked. A TYPE that is not in the array is not covered by that walk.
constexpr VFigraType kOneTypePerKind[] = {1, 9, 11, 14, 15, 16, 17, 18, 19, 33, 36, 39};

class PropertyAccessTest : public FigraHostTest {
 protected:
  // The first custom property alone gets a name. With customs 0 the CustomProp0_Name line is still
  // in the text, and the test expects it to add no entry: the kind's own entries must then start
  // at 31.
  VFigraObject* WithCustoms(VFigraType type, int customs) {
    return Load(type, Lines({"[FIGRA_OBJECT_1]", "NAME=n",
                             ("NumberOfCustomProperties=" + std::to_string(customs)).c_str(),
                             "CustomProp0_Name=First"}));
  }
  // Which getters answer for index i, as a string of flags.
  static std::string Served(VFigraObject* object, int i) {
    CString text;
    LONG integer = 0;
    double value = 0, factor = 0, offset = 0;
    // One place per getter in a fixed order, a dash where it refuses. "--D--K" is an entry that
    // gives a number and a config string but no text, integer, custom property or array.
    std::string served;
    served += object->GetPropertyString(i, text) ? 'S' : '-';
    served += object->GetPropertyInt(i, integer) ? 'I' : '-';
    served += object->GetPropertyDouble(i, value, factor, offset) ? 'D' : '-';
    served += object->GetCustomProperty(i, value, factor, offset, text) ? 'C' : '-';
    served += object->GetPropertyArray(i, text, factor, offset) ? 'A' : '-';
    served += object->GetPropertyConfigString(i, text) ? 'K' : '-';
    return served;
  }
  // The value written into entry i, unique per entry.
  static std::string Unique(int i) { return std::to_string(i) + ".5"; }
};

TEST_F(PropertyAccessTest, EveryListedKeyIsServedWrittenAndReadBackByItsNumber) {
  // The signal has to exist before the first pass binds entries to it, or the checks for empty
  // errors would fail.
  Signal("VIRTUAL:p", 1.0);
  // Indexed by the kind of the key, in the flag order of Served. Kind 3 has an empty string
  // because the assertion in the loop lets no entry of that kind through.
  const std::string expectedServed[8] = {"S-----", "-I----", "--D---", "", "--D--K", "--DC-K", "S----K", "----AK"};
  for (const VFigraType type : kOneTypePerKind) {
    for (const int customs : {0, 2}) {
      SCOPED_TRACE("TYPE " + std::to_string(type) + ", " + std::to_string(customs) + " custom");
      VFigraObject* object = WithCustoms(type, customs);
      // The placeholder in front shows that GetIniKeyList leaves what is already in the list
      // alone, which is why one is taken off the size below.
      VIniKeyList keys = {{-1, "before"}};
      object->GetIniKeyList(keys);
      ASSERT_EQ(static_cast<int>(keys.size()) - 1, object->GetPropertyCount()) << "the list is appended to";
      // From here on keys[i] is the key of property i; the loops below index both by the same
      // number.
      keys.erase(keys.begin());
      // Entries 0 to 30 are common to the kinds, then come the custom properties, then the kind's
      // own. With two customs the own entries start at 33.
      EXPECT_EQ(object->GetFirstOwnIndex(), 31 + customs);
      EXPECT_EQ(keys[30], (std::pair<IniKeyKind, CString>{kKeyTextParameter, "VALUE_FORMAT"}));
      const int count = object->GetPropertyCount();

      for (int i = 0; i < count; ++i) {
        const IniKeyKind kind = keys[static_cast<size_t>(i)].first;
        // This has to be an assertion that stops the test, since kind is the index into
        // expectedServed on the next line.
        ASSERT_TRUE(kind >= 0 && kind <= 7 && kind != 3) << i;
        EXPECT_EQ(Served(object, i), expectedServed[kind]) << i << " " << keys[static_cast<size_t>(i)].second.GetString();
        EXPECT_FALSE(object->GetPropertyText(i).IsEmpty()) << i;
        if (kind < kKeyNumeric) continue;
        // The entry is the parameter of its key: binding it names it so.
        CString errors;
        // The binding is left live on purpose: the write pass replaces it with a constant, and the
        // count of live bindings after that pass shows whether it was released.
        ASSERT_TRUE(object->SetPropertyConfig(i, "VIRTUAL:p", false, errors));
        EXPECT_TRUE(errors.IsEmpty());
        const Host::FakeBinding last = host->Bindings().back();
        EXPECT_TRUE(last.live);
        EXPECT_EQ(last.bindingName, "File.1/Object.0/" + std::string(keys[static_cast<size_t>(i)].second)) << i;
      }

      // Each entry gets a value of its own, then all are read back.
      for (int i = 0; i < count; ++i) {
        const IniKeyKind kind = keys[static_cast<size_t>(i)].first;
        // Entry 12 gets "12.5". Halves are exact in binary, so the read pass can compare doubles
        // for equality.
        const CString unique = Unique(i).c_str();
        CString errors;
        switch (kind) {
          case kKeyText: EXPECT_TRUE(object->SetPropertyText(i, unique)); break;
          case kKeyInteger:
            // An object that cannot be marked refuses the write, and the read pass expects entry
            // 10 to have stayed 0.
            if (i == VFigraObject::kPropIsMarked && !object->CanBeMarked()) {
              EXPECT_FALSE(object->SetPropertyInt(i, 1));
            } else {
              // Entry 0 is the priority, whose 1000 is looked at again at the end of the round,
              // and entry 9 gets its own number. The rest get 1, because a flag is set by 1 and by
              // no other number.
              EXPECT_TRUE(object->SetPropertyInt(i, i == 0 ? 1000 : i == 9 ? 9 : 1));
            }
            break;
          case kKeyDouble: EXPECT_TRUE(object->SetPropertyDouble(i, i + 0.5, 1.0, 0.0)); break;
          case kKeyArray:
            // An array takes its elements separated by semicolons. Entry 31 is written as "31;1"
            // and reads back as "31;1;", with a semicolon after each element.
            EXPECT_TRUE(object->SetPropertyConfig(i, CString((std::to_string(i) + ";1").c_str()), false, errors));
            break;
          default: EXPECT_TRUE(object->SetPropertyConfig(i, unique, false, errors)); break;
        }
        EXPECT_TRUE(errors.IsEmpty());
      }
      EXPECT_EQ(host->LiveBindingCount(), 0u) << "every binding was released when its entry was rebound";
      // Reading waits until the last write is done, so a write that landed on a neighbour shows up
      // as that neighbour's wrong value.
      for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const IniKeyKind kind = keys[static_cast<size_t>(i)].first;
        CString text, config;
        LONG integer = 0;
        double value = 0, factor = 0, offset = 0;
        switch (kind) {
          case kKeyText:
            ASSERT_TRUE(object->GetPropertyString(i, text));
            EXPECT_EQ(text, Unique(i).c_str());
            break;
          case kKeyInteger:
            ASSERT_TRUE(object->GetPropertyInt(i, integer));
            // The same choices as in the write pass; the two must be changed together.
            EXPECT_EQ(integer, i == 0 ? 1000 : i == 9 ? 9 : (i == 10 && !object->CanBeMarked()) ? 0 : 1);
            break;
          case kKeyDouble:
            ASSERT_TRUE(object->GetPropertyDouble(i, value, factor, offset));
            EXPECT_EQ(value, i + 0.5);
            break;
          case kKeyArray:
            ASSERT_TRUE(object->GetPropertyArray(i, text, factor, offset));
            EXPECT_EQ(text, (std::to_string(i) + ";1;").c_str());
            break;
          // The config string must come back as written, and the value must already follow from
          // it, because the write was not deferred.
          default:
            ASSERT_TRUE(object->GetPropertyConfigString(i, config));
            EXPECT_EQ(config, Unique(i).c_str());
            if (kind == kKeyTextParameter) {
              ASSERT_TRUE(object->GetPropertyString(i, text));
              EXPECT_EQ(text, Unique(i).c_str());
            } else {
              ASSERT_TRUE(object->GetPropertyDouble(i, value, factor, offset));
              EXPECT_EQ(value, i + 0.5);
            }
            break;
        }
      }

      // Outside the index every getter refuses and every setter changes nothing.
      for (const int i : {-1, -31, count, count + 1}) {
        EXPECT_EQ(Served(object, i), "------") << i;
        EXPECT_TRUE(object->GetPropertyText(i).IsEmpty());
        CString errors;
        EXPECT_FALSE(object->SetPropertyInt(i, 1));
        EXPECT_FALSE(object->SetPropertyDouble(i, 1, 1, 0));
        EXPECT_FALSE(object->SetCustomProperty(i, 1, 1, 0, "x"));
        EXPECT_FALSE(object->SetPropertyText(i, "x"));
        EXPECT_FALSE(object->SetPropertyArray(i, "1"));
        EXPECT_FALSE(object->SetPropertyConfig(i, "VIRTUAL:p", false, errors));
        object->SetPropertyFromText(i, "7");
      }
      // Entry 0 still holds the 1000 of the write pass, so none of the refused calls above fell
      // through to the first entry.
      EXPECT_EQ(object->GetPriority(), 1000);
      objects.clear();
    }
  }
}

TEST_F(PropertyAccessTest, CountsAndTheFirstEntriesOfKindsAndCustoms) {
  const struct {
    VFigraType type;
    // Each count is the 31 common entries plus the kind's own. TYPE 19 has 35: three arrays at 31
    // to 33 and the number of points at 34.
    int count;
  } counts[] = {{33, 34}, {36, 34}, {19, 35}, {16, 47}, {9, 36}, {1, 39}, {39, 45}, {17, 44}};
  for (const auto& c : counts) EXPECT_EQ(Make(c.type)->GetPropertyCount(), c.count) << c.type;

  // The two customs take entries 31 and 32, which moves X2, the first own entry of TYPE 11, to 33.
  VFigraObject* object = WithCustoms(11, 2);
  VIniKeyList keys;
  object->GetIniKeyList(keys);
  EXPECT_EQ(keys[31].second, "CustomProp0_Value");
  EXPECT_EQ(keys[32].second, "CustomProp1_Value");
  EXPECT_EQ(keys[33].second, "X2");
  const std::string text(object->GetPropertyText(31));
  // ";Name=First" is 11 characters long. A text shorter than that would make substr throw rather
  // than fail the comparison.
  EXPECT_EQ(text.substr(text.size() - 11), ";Name=First");
  EXPECT_TRUE(object->SetCustomProperty(32, 2.0, 3.0, 1.0, "Second"));
  double value = 0, factor = 0, offset = 0;
  CString name;
  EXPECT_TRUE(object->GetCustomProperty(32, value, factor, offset, name));
  EXPECT_EQ(name, "Second");
  // Value 2 times factor 3 plus offset 1 gives 7. Custom parameters are counted from 0 here, so
  // parameter 1 is entry 32.
  EXPECT_DOUBLE_EQ(object->GetCustomParameter(1).GetValue(), 7.0);
  // Entry 33 is already X2: it is a number too, but no custom property.
  EXPECT_FALSE(object->GetCustomProperty(33, value, factor, offset, name));
}

TEST_F(PropertyAccessTest, PlainEntriesStoreWhatTheirNatureAllows) {
  VFigraObject* flat = Make(1);
  VFigraObject* arc = Make(18);
  LONG value = 0;
  flat->SetPropertyFromText(9, "128");
  EXPECT_EQ(flat->GetPropertyText(9), "128");
  ASSERT_TRUE(flat->GetPropertyInt(9, value));
  EXPECT_EQ(value, 128);
  // The write succeeds but keeps the low eight bits: 300 - 256 = 44.
  EXPECT_TRUE(flat->SetPropertyInt(9, 300));
  EXPECT_EQ(flat->GetPropertyText(9), "44");

  EXPECT_TRUE(flat->SetPropertyInt(1, 1));
  EXPECT_TRUE(flat->IsGPS());
  EXPECT_TRUE(flat->SetPropertyInt(1, 2));
  EXPECT_FALSE(flat->IsGPS()) << "only the value 1 sets a flag";
  // The flag is set first so that the "2" can be seen to clear it, by text just as by number.
  flat->SetPropertyFromText(1, "1");
  flat->SetPropertyFromText(1, "2");
  EXPECT_FALSE(flat->IsGPS());

  double size = 0, factor = 0, offset = 0;
  // Reading the number skips the leading blank and stops at the first character that does not
  // belong to it, so the unit is dropped.
  flat->SetPropertyFromText(4, " 9.5pt");
  ASSERT_TRUE(flat->GetPropertyDouble(4, size, factor, offset));
  EXPECT_EQ(size, 9.5);
  // A plain number has no conversion of its own and reports the neutral factor and offset.
  EXPECT_EQ(factor, 1.0);
  EXPECT_EQ(offset, 0.0);
  EXPECT_EQ(flat->GetPropertyText(4), "9.5");

  EXPECT_FALSE(arc->SetPropertyInt(10, 1));
  EXPECT_EQ(arc->GetPropertyText(10), "0");
  arc->SetPropertyFromText(10, "1");
  EXPECT_EQ(arc->GetPropertyText(10), "0") << "stored, but an arc is never marked";
  EXPECT_TRUE(flat->SetPropertyInt(10, 1));
  EXPECT_EQ(flat->GetPropertyText(10), "1");

  flat->SetPropertyFromText(2, "Name 1");
  flat->SetPropertyFromText(0, "abc");
  EXPECT_EQ(flat->GetName(), "Name 1");
  EXPECT_EQ(flat->GetPriority(), 0) << "no number reads as 0";
  // Entry 11 is X1, the first parameter after the plain entries, and the text becomes its raw
  // value.
  flat->SetPropertyFromText(11, "2.5");
  EXPECT_EQ(flat->GetStandardParameter(VFigraObject::kX1).GetRawValue(), 2.5);
}

TEST_F(PropertyAccessTest, PolylineArraysByText) {
  auto* polyline = Make<VFigraObject3DPolyline>(19);
  ASSERT_NE(polyline, nullptr);
  // Writing a whole array drops empty elements, so four pieces leave three values.
  EXPECT_TRUE(polyline->SetPropertyArray(31, "1;2;;3"));
  CString text;
  double factor = 0, offset = 0;
  ASSERT_TRUE(polyline->GetPropertyArray(31, text, factor, offset));
  EXPECT_EQ(text, "1;2;3;");
  EXPECT_EQ(factor, 1.0);
  // By text a single element is written, as value;index. The rows build on each other, so their
  // order matters. "7.5;1" turns 1;2;3 into 1;7.5;3, and the indexes 5 and -1 change nothing.
  // Without an index element 0 is meant, and an empty text writes 0 there. In ";;9;;2" the empty
  // pieces are skipped, which leaves 9 at index 2.
  const struct {
    const char* text;
    const char* result;
  } elements[] = {{"7.5;1", "1;7.5;3;"}, {"7.5;5", "1;7.5;3;"}, {"7.5;-1", "1;7.5;3;"},
                  {"8", "8;7.5;3;"},    {"", "0;7.5;3;"},        {";;9;;2", "0;7.5;9;"}};
  for (const auto& e : elements) {
    polyline->SetPropertyFromText(31, e.text);
    polyline->GetPropertyArray(31, text, factor, offset);
    EXPECT_EQ(text, e.result) << e.text;
  }
  // Unlike the empty text above, which set element 0 to 0, an empty string here empties the whole
  // array.
  EXPECT_TRUE(polyline->SetPropertyArray(31, ""));
  polyline->GetPropertyArray(31, text, factor, offset);
  EXPECT_EQ(text, "");
  EXPECT_FALSE(Make(17)->SetPropertyArray(31, "1"));
  EXPECT_FALSE(polyline->SetPropertyArray(34, "1")) << "NUMBER_OF_POINTS is a number";
  double value = 0;
  EXPECT_TRUE(polyline->GetPropertyDouble(34, value, factor, offset));
}

TEST_F(PropertyAccessTest, ConfigStringsRebindDeferredOrAtOnce) {
  Signal("VIRTUAL:a", 4.0);
  VFigraObject* object = Make(1);
  CString errors;
  const int x1 = VFigraObject::PropertyOf(VFigraObject::kX1);
  ASSERT_TRUE(object->SetPropertyConfig(x1, "VIRTUAL:a", false, errors));
  EXPECT_TRUE(object->GetStandardParameter(VFigraObject::kX1).IsValid());
  ASSERT_TRUE(object->SetPropertyConfig(x1, "VIRTUAL:a", true, errors));
  EXPECT_FALSE(object->GetStandardParameter(VFigraObject::kX1).IsValid()) << "deferred: released, left unbound";
  CString config;
  ASSERT_TRUE(object->GetPropertyConfigString(x1, config));
  EXPECT_EQ(config, "VIRTUAL:a");
  EXPECT_TRUE(errors.IsEmpty());
  // The call returns true although the signal cannot be bound; the failure shows in errors alone,
  // one line for each signal. The errors were empty until here, so the whole text can be compared.
  EXPECT_TRUE(object->SetPropertyConfig(x1, "DEVICE:none", false, errors));
  EXPECT_EQ(errors, "DEVICE:none\r\n");
  EXPECT_FALSE(object->SetPropertyConfig(3, "x", false, errors)) << "plain entries have no config";
  // The entry now holds the config that cannot be bound, so connecting again must leave no live
  // binding behind.
  object->ConnectSignals(errors);
  EXPECT_EQ(host->LiveBindingCount(), 0u);
}

TEST_F(PropertyAccessTest, PicturesFollowTheirFileEntries) {
  auto* bitmap = Make<VFigraObjectBitmap>(9);
  const int file = bitmap->GetFirstOwnIndex() + VFigraObjectBitmap::kBitmapFile;
  CString errors;
  bitmap->SetPropertyFromText(file, "a.bmp");
  EXPECT_TRUE(bitmap->SetPropertyText(file, "b.bmp"));
  EXPECT_TRUE(bitmap->SetPropertyConfig(file, "c.bmp", false, errors));
  // One load for each of the three ways of writing the entry: from text, as a plain string and as
  // a config.
  EXPECT_EQ(bitmap->GetImageLoadCount(), 3);
  EXPECT_EQ(bitmap->GetBitmapFile().GetText(), "c.bmp");
  // The neighbouring entry is written to show that a change elsewhere does not load the picture
  // again.
  bitmap->SetPropertyFromText(file - 1, "5");
  EXPECT_EQ(bitmap->GetImageLoadCount(), 3);

  auto* park = Make<VFigraObject3DParkControl>(16);
  const int parkFile = park->GetFirstOwnIndex() + VFigraObject3DParkControl::kBitmapFile;
  EXPECT_TRUE(park->SetPropertyText(parkFile, "car.bmp"));
  EXPECT_TRUE(park->SetPropertyConfig(parkFile, "car2.bmp", false, errors));
  EXPECT_EQ(park->GetImageLoadCount(), 0) << "the park control loads on its next connection";
  CString text;
  EXPECT_TRUE(park->GetPropertyString(parkFile, text));
  EXPECT_EQ(text, "car2.bmp");
}

TEST_F(PropertyAccessTest, TheDisplayList) {
  Signal("VIRTUAL:lon", 8.0);
  VFigraObject* object = Load(39, Lines({"[FIGRA_OBJECT_1]", "NAME=Range", "X1=VIRTUAL:lon", "IsGPS=1"}));
  CString errors;
  // X1 has to be connected before the list is taken, as the list is expected to show the signal's
  // text for it.
  object->ConnectSignals(errors);
  CStringArray names, values;
  // The element put in first shows that GetProperties appends. It also shifts what follows by one:
  // Name is at 1, Type at 3 and X1 at 13.
  names.Add("kept");
  values.Add("kept");
  object->GetProperties(names, values);
  ASSERT_EQ(names.GetSize(), values.GetSize());
  std::vector<std::string> shown;
  for (INT_PTR i = 1; i < names.GetSize(); ++i) shown.emplace_back(names[i]);
  // The comparison covers order and spelling, and these display names are not the ini keys:
  // VALUE_FORMAT is shown as Value_Format.
  const std::vector<std::string> expected = {
      "Name", "Index", "Type", "Priority", "IsGPS", "FontFamily", "FontSize", "IsTextBold",
      "IsTextItalic", "IsTextUnderline", "IsTextStrikeout", "FontCharSet", "X1", "Y1", "Z1",
      "X1_Offset", "Y1_Offset", "Z1_Offset", "XYZ1_Interpretation", "RotationAngle", "Transparency",
      "Color", "Color_Flag", "Pen_Width", "Pen_Style", "Value", "Value_Format", "Value_Transparent",
      "Value_TextAlignment", "Visible", "A", "A2", "B", "B2", "C", "C2", "D", "D2", "Upper_Range",
      "Lower_Range", "StepSize", "Gaps_1_of_x", "Lines_1_of_x", "Lines length"};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(values[1], "Range");
  EXPECT_EQ(values[3], "39") << "a TYPE without a name shows its number";
  EXPECT_EQ(values[13], "display:VIRTUAL:lon") << "a bound parameter shows its signal";
  EXPECT_EQ(values[14], "0");

  VFigraObject* cross = Make(1);
  TestSupport::LanguageLibrary library;
  ASSERT_TRUE(library.Ok());
  CStringArray crossNames, crossValues;
  cross->GetProperties(crossNames, crossValues);
  // These arrays started empty, so Type is at 2 here and not at 3 as above.
  EXPECT_EQ(crossValues[2], "Cross (screen)");
  for (INT_PTR i = 0; i < crossNames.GetSize(); ++i) EXPECT_NE(crossNames[i], "RotationAngle");
  EXPECT_EQ(crossNames[crossNames.GetSize() - 1], "Fill_Color");
}

}  // namespace
