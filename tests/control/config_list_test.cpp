// The configuration list through ITelmiraActiveX: its fixed lines, round
// trips into a new control, the reader's handling of bad and legacy input,
// and numbers that stay the same in a German-locale process.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "platform/OleTypes.h"
#include "tests/support/VariantLines.h"

namespace {

using Lines = std::vector<std::string>;

// Converts to the array type that Base::MakeBstrArray takes. The other tests go through
// LinesVariant instead.
CStringArray ToArray(const Lines& lines) {
  CStringArray items;
  for (const std::string& line : lines) items.Add(line.c_str());
  return items;
}

// A control with its ITelmiraActiveX; released at the end.
class TestControl {
 public:
  // Holds two references, one from CreateObject and one from QueryInterface. No host is connected,
  // so these tests see the configuration list alone.
  TestControl() {
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    if (ctrl) {
      ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                    reinterpret_cast<void**>(&telmira));
    }
  }
  // The interface goes first so that ExternalRelease drops the last reference and can return 0. As
  // a local of the test body the control is destroyed before TearDown ends OLE.
  ~TestControl() {
    if (telmira) telmira->Release();
    if (ctrl) {
      EXPECT_EQ(ctrl->ExternalRelease(), 0u);
    }
  }
  // The result is handed back rather than checked, and the array is freed at once, so the control
  // must have taken what it needs during the call.
  HRESULT Load(const Lines& lines) {
    VARIANT v = TestSupport::LinesVariant(lines);
    const HRESULT hr = telmira->LoadConfiguration(v);
    VariantClear(&v);
    return hr;
  }
  // The caller owns the returned array, so its lines are copied before VariantClear frees it.
  Lines Save() {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(telmira->SaveConfiguration(&v), S_OK);
    EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
    Lines lines = TestSupport::LinesOf(v);
    VariantClear(&v);
    return lines;
  }

  CNavrelCtrl* ctrl = nullptr;
  ITelmiraActiveX* telmira = nullptr;
};

// The value of the saved line with this key; "<none>" when there is none.
std::string SavedValue(const Lines& lines, const std::string& key) {
  // The "=" is part of the comparison, so "DisplayInfo" does not match "DisplayInfoWidth=210". The
  // match is case-sensitive and the first hit wins.
  for (const std::string& line : lines)
    if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
  return "<none>";
}

// OLE has to be running before a control is created, and a failed start ends the test before its
// body runs.
class ConfigListTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
  void TearDown() override { OleUninitialize(); }
};

TEST_F(ConfigListTest, FreshControlSavesTheFixedLinesInOrder) {
  TestControl c;
  ASSERT_NE(c.telmira, nullptr);
  // The order matters as well as the values, since whole lists are compared. Coordinates are
  // micro-degrees, so 51477800 is 51.4778 degrees.
  const Lines expected = {
      "Map=2", "XCoordinate=0", "YCoordinate=51477800", "ZoomLevelNavrel=-1", "DisplayInfo=0",
      "DisplayInfoWidth=210", "DisplayTrack=1", "TrackOptionsPreviewBackgroundColor=12517375",
      "MapWindowAutoScroll=1", "StartPropertyPageID=0", "FigraObjectMappingFile=",
      "FigraObjectSelection=", "TrackSize=100", "TrackGranularity=1000", "TrackStyle=1",
      "TrackWidth=2", "ColTrack=0", "MarkType=0", "MarkWidth=2", "MarkSizeFactor=1", "MarkColor=0",
      "MarkFillColor=0", "Object_1=GPS_x", "Object_2=GPS_y", "Object_3=GPS_z",
      "Object_4=GPS_course", "Object_5=GPS_speed", "IsBrisen=0"};
  EXPECT_EQ(c.Save(), expected);

  // Three back-end settings give 31 lines, IsBrisen last.
  ASSERT_EQ(c.Load({"BackEndA=1", "BackEndB=x", "BackEndC="}), S_OK);
  // The settings are inserted after the 22 lines from Map to MarkFillColor and before the five
  // Object lines: 28 + 3 = 31 lines, with the new ones at indexes 22 to 24. An empty value is kept
  // as a line too.
  const Lines saved = c.Save();
  ASSERT_EQ(saved.size(), 31u);
  EXPECT_EQ(saved.back(), "IsBrisen=0");
  EXPECT_EQ(saved[22], "BackEndA=1");
  EXPECT_EQ(saved[24], "BackEndC=");
}

TEST_F(ConfigListTest, NullAndNonArrayArguments) {
  TestControl c;
  // A missing out-pointer is E_POINTER, while input that is no list of lines gives E_FAIL.
  EXPECT_EQ(c.telmira->SaveConfiguration(nullptr), E_POINTER);
  EXPECT_EQ(c.telmira->GetGpsObjectConfiguration(nullptr), E_POINTER);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(c.telmira->LoadConfiguration(v), E_FAIL);
  v.vt = VT_I4;
  v.lVal = 5;
  EXPECT_EQ(c.telmira->LoadConfiguration(v), E_FAIL);
  v.vt = VT_ARRAY | VT_BSTR;
  // The type promises an array but the pointer is null, so the type alone must not be relied on.
  v.parray = nullptr;
  EXPECT_EQ(c.telmira->LoadConfiguration(v), E_FAIL);
  EXPECT_FALSE(c.ctrl->IsConfigurationLoaded());

  // An array of numbers is no list of lines: refused, nothing changed.
  v.vt = VT_ARRAY | VT_I4;
  v.parray = Base::MakeInt32Array(std::vector<int32_t>{1, 2, 3});
  EXPECT_EQ(c.telmira->LoadConfiguration(v), E_FAIL);
  VariantClear(&v);
  EXPECT_FALSE(c.ctrl->IsConfigurationLoaded());
  // The plain 28 lines show that none of the refused calls left a back-end setting behind.
  EXPECT_EQ(c.Save().size(), 28u);
}

TEST_F(ConfigListTest, ByReferenceAndVariantElementArraysAreRead) {
  TestControl c;
  SAFEARRAY* array = Base::MakeBstrArray(ToArray({"TrackSize=55"}), CP_THREAD_ACP);
  VARIANT byRef;
  // The VARIANT only refers to the array and does not own it, so the array is destroyed directly
  // and byRef is not cleared.
  byRef.vt = VT_ARRAY | VT_BSTR | VT_BYREF;
  byRef.pparray = &array;
  EXPECT_EQ(c.telmira->LoadConfiguration(byRef), S_OK);
  SafeArrayDestroy(array);
  EXPECT_EQ(c.ctrl->GetTrackOptions().TrackSize, 55);

  // Three elements, of which only two are filled. The last stays VT_EMPTY and must be skipped like
  // the number.
  SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 3);
  ASSERT_NE(variants, nullptr);
  VARIANT element;
  element.vt = VT_BSTR;
  element.bstrVal = SysAllocString(L"TrackGranularity=250");
  LONG index = 0;
  // SafeArrayPutElement stores a copy, so the element, with its string, still has to be cleared
  // here.
  SafeArrayPutElement(variants, &index, &element);
  VariantClear(&element);
  element.vt = VT_I4;  // no text: skipped
  element.lVal = 7;
  index = 1;
  SafeArrayPutElement(variants, &index, &element);
  VARIANT v;
  v.vt = VT_ARRAY | VT_VARIANT;
  v.parray = variants;
  EXPECT_EQ(c.telmira->LoadConfiguration(v), S_OK);
  // Frees the array together with the string copied into it.
  VariantClear(&v);
  EXPECT_EQ(c.ctrl->GetTrackOptions().TrackGranularity, 250);
}

// Every key with a value other than its default, back-end settings of each
// map kind and unknown keys: saved, restored into a new control and saved
// again gives the same strings.
TEST_F(ConfigListTest, RoundTripIntoANewControlGivesTheSameStrings) {
  // 0 to 5 are the map kinds the reader accepts; -1 and 6 are ignored, as the reader cases show.
  for (int map = 0; map <= 5; ++map) {
    SCOPED_TRACE(map);
    // The centre and zoom lines are given so that no map kind puts in its own defaults.
    // ScaleFactor comes after ZoomLevelNavrel and is therefore kept as a back-end setting instead
    // of being read as the zoom.
    const Lines input = {"Map=" + std::to_string(map), "XCoordinate=-11500000",
                         "YCoordinate=48250000", "ZoomLevelNavrel=12", "DisplayInfo=1",
                         "DisplayInfoWidth=333", "DisplayTrack=0",
                         "TrackOptionsPreviewBackgroundColor=255", "MapWindowAutoScroll=0",
                         "StartPropertyPageID=4", "FigraObjectMappingFile=maps\\objects.fgr",
                         "FigraObjectSelection=Car=1;Bike", "TrackSize=500",
                         "TrackGranularity=250", "TrackStyle=3", "TrackWidth=-4",
                         "ColTrack=16711680", "MarkType=14", "MarkWidth=3", "MarkSizeFactor=5",
                         "MarkColor=65280", "MarkFillColor=-1", "IsOffline=1",
                         "Kind" + std::to_string(map) + "Setting=a=b", "ScaleFactor=9",
                         "Unknown Key=", "Object_1=GPS_x", "Object_2=GPS_y", "Object_3=GPS_z",
                         "Object_4=GPS_course", "Object_5=GPS_speed", "IsBrisen=1"};
    // Declared outside the block, so the first control is gone before the second exists and the
    // lines are the only thing passed between them.
    Lines first;
    {
      TestControl a;
      // The mapping file is resolved against this directory in the control but saved relative
      // again, so both controls need the same one.
      a.ctrl->SetHostDirectory("C:\\Project", 0);
      ASSERT_EQ(a.Load(input), S_OK);
      EXPECT_STREQ(a.ctrl->GetMappingFileName(), "C:\\Project\\maps\\objects.fgr");
      first = a.Save();
    }
    // Every fixed line comes back as it was given.
    for (const std::string& line : input) {
      // The key ends at the first "=", so "Kind0Setting=a=b" is checked for the value "a=b".
      const std::string key = line.substr(0, line.find('='));
      if (key == "Map" || key == "Unknown Key") continue;
      EXPECT_EQ(SavedValue(first, key), line.substr(line.find('=') + 1)) << key;
    }
    EXPECT_EQ(SavedValue(first, "Unknown Key"), "");
    EXPECT_EQ(SavedValue(first, "Map"), std::to_string(map));
    TestControl b;
    b.ctrl->SetHostDirectory("C:\\Project", 0);
    ASSERT_EQ(b.Load(first), S_OK);
    EXPECT_EQ(b.Save(), first);
  }
}

// One table row: the lines to load, then one key whose saved value shows how the reader took them.
struct ReaderCase {
  const char* name;
  Lines lines;
  const char* key;       // a saved key to check
  const char* expected;  // its saved value
};

// Bad values fall into groups. Unusable numbers leave the field as it was, so TrackSize=-5 still
// saves 100. TrackStyle beyond 5 and MarkType beyond 14 become 0. TrackWidth is cut to a signed
// 8-bit value: 300 - 256 = 44, and 200 - 256 = -56.
TEST_F(ConfigListTest, ReaderCases) {
  // Some rows depend on other lines. A map kind's default centre is used only if no coordinate was
  // read, so XCoordinate=5 alone leaves YCoordinate at 51477800. With MappleX and no zoom line,
  // TrackWidth returns to 2 even though 5 was read. ScaleFactor sets the zoom unless
  // ZoomLevelNavrel has already done so.
  const ReaderCase cases[] = {
      {"map 6 ignored", {"Map=0", "Map=6"}, "Map", "0"},
      {"map -1 ignored", {"Map=0", "Map=-1"}, "Map", "0"},
      {"map without number", {"Map=3", "Map=x"}, "Map", "3"},
      {"map 2 is the bitmap map", {"Map=2"}, "Map", "2"},
      {"MappleX default centre", {"Map=1"}, "XCoordinate", "139767125"},
      {"MappleG default centre", {"Map=4"}, "YCoordinate", "35681236"},
      {"centre read: no default", {"Map=1", "XCoordinate=5"}, "YCoordinate", "51477800"},
      {"MappleX without zoom line", {"TrackWidth=5", "Map=1"}, "TrackWidth", "2"},
      {"MappleX with zoom line", {"TrackWidth=5", "Map=1", "ZoomLevelNavrel=3"}, "TrackWidth", "5"},
      {"legacy zoom", {"ScaleFactor=3"}, "ZoomLevelNavrel", "3"},
      {"legacy altitude", {"Altitude=8"}, "ZoomLevelNavrel", "8"},
      {"new zoom wins", {"ZoomLevelNavrel=5", "ScaleFactor=3"}, "ZoomLevelNavrel", "5"},
      {"then legacy key is a map option", {"ZoomLevelNavrel=5", "ScaleFactor=3"}, "ScaleFactor", "3"},
      {"keys ignore case", {"trackSIZE=7"}, "TrackSize", "7"},
      {"empty value keeps the field", {"DisplayInfo=1", "DisplayInfo="}, "DisplayInfo", "1"},
      {"no number keeps the field", {"ZoomLevelNavrel=7", "DisplayInfo=abc"}, "DisplayInfo", "0"},
      {"number before text", {"TrackSize= 42abc"}, "TrackSize", "42"},
      {"negative track size", {"TrackSize=-5"}, "TrackSize", "100"},
      {"negative granularity", {"TrackGranularity=-1"}, "TrackGranularity", "1000"},
      {"negative info width", {"DisplayInfoWidth=-20"}, "DisplayInfoWidth", "210"},
      {"out of range", {"TrackSize=99999999999"}, "TrackSize", "100"},
      {"style above 5", {"TrackStyle=9"}, "TrackStyle", "0"},
      {"negative style", {"TrackStyle=-1"}, "TrackStyle", "0"},
      {"mark type 14", {"MarkType=14"}, "MarkType", "14"},
      {"mark type 15", {"MarkType=15"}, "MarkType", "0"},
      {"width in 8 bits", {"TrackWidth=300"}, "TrackWidth", "44"},
      {"width signed", {"TrackWidth=200"}, "TrackWidth", "-56"},
      {"unsigned colour", {"ColTrack=4294967295"}, "ColTrack", "-1"},
      {"value with =", {"FigraObjectSelection=a=b"}, "FigraObjectSelection", "a=b"},
      {"unknown key kept", {"Other=1=2"}, "Other", "1=2"},
      {"IsOffline kept for the back-end", {"IsOffline=1"}, "IsOffline", "1"},
      {"line without =", {"garbage"}, "garbage", "<none>"},
      {"legacy list is not written back", {"Object_1=GPS_speed"}, "Object_1", "GPS_x"},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines left from another case would change the outcome, so each one loads into a new control.
    TestControl control;
    // Ignored lines do not make the load fail: even a list holding only "garbage" counts as
    // loaded.
    ASSERT_EQ(control.Load(c.lines), S_OK);
    EXPECT_TRUE(control.ctrl->IsConfigurationLoaded());
    EXPECT_EQ(SavedValue(control.Save(), c.key), c.expected);
  }
}

TEST_F(ConfigListTest, FlagsAndTextsNotAmongTheFixedLines) {
  TestControl c;
  // These keys are recognised but not written back, so they are checked through the control's
  // getters instead of the saved list.
  ASSERT_EQ(c.Load({"Map=2", "DisableFigraObjectInversion=1", "DisableMapTooltip=1",
                    "InitialMarkColorObjectDisplayName=Speed colour", "IsOffline=1"}),
            S_OK);
  EXPECT_EQ(c.ctrl->GetMapType(), Maps::Bitmap);
  EXPECT_FALSE(c.ctrl->IsFigraInversionEnabled());
  EXPECT_FALSE(c.ctrl->IsMapTooltipEnabled());
  EXPECT_STREQ(c.ctrl->GetTrackOptions().MarkColorSignal.displayName, "Speed colour");
  EXPECT_EQ(c.Save().size(), 29u);  // IsOffline only, as a back-end setting

  // An empty list still applies the MappleX defaults.
  ASSERT_EQ(c.Load({"Map=1"}), S_OK);
  ASSERT_EQ(c.Load({}), S_OK);
  const Lines saved = c.Save();
  EXPECT_EQ(SavedValue(saved, "XCoordinate"), "139767125");
  EXPECT_EQ(saved.size(), 28u);  // loading emptied the back-end settings
}

// Leading blanks and a sign are accepted and text after the digits is ignored. The range runs from
// -2147483648 to 4294967295, and values above INT32_MAX wrap into the negative: 4294967295 -
// 4294967296 = -1. This lets colours be written unsigned. One step outside either end fails.
TEST(ConfigText, ScanConfigIntegerIsLocaleFree) {
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {{"12", true, 12},         {"  -7x", true, -7},         {"+3", true, 3},
               {"", false, 0},           {"-", false, 0},             {"x1", false, 0},
               {"2147483647", true, INT32_MAX}, {"-2147483648", true, INT32_MIN},
               {"-2147483649", false, 0}, {"4294967295", true, -1},  {"4294967296", false, 0},
               {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(ScanConfigInteger(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST_F(ConfigListTest, GermanLocaleProcessWritesAndReadsTheSameNumbers) {
  const char* set = nullptr;
  for (const char* name : {"German_Germany.1252", "de-DE", "German", "de_DE"}) {
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  ASSERT_NE(set, nullptr) << "no German locale";
  // Several values have four or more digits, so thousands grouping would show: 8123456 must not
  // come out as 8.123.456.
  const Lines input = {"Map=5", "XCoordinate=8123456", "ZoomLevelNavrel=15", "TrackSize=1234",
                       "MarkColor=16777215"};
  Lines saved;
  {
    TestControl a;
    ASSERT_EQ(a.Load(input), S_OK);
    saved = a.Save();
  }
  // The locale is process-wide. Resetting it here makes the second control read the German-written
  // lines under "C", and leaves later tests unaffected.
  std::setlocale(LC_ALL, "C");
  TestControl b;
  ASSERT_EQ(b.Load(saved), S_OK);
  EXPECT_EQ(b.Save(), saved);
  // The saved text is also compared with the input, because a number misread and miswritten the
  // same way each time would still pass the round trip.
  for (const std::string& line : input)
    EXPECT_EQ(SavedValue(saved, line.substr(0, line.find('='))), line.substr(line.find('=') + 1));
}

}  // namespace
