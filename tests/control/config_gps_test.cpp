// The GPS-object configuration lines through the real control and the fake
// host: writing, applying in two passes, round trips into a new control,
// bad lines, the second host's colours-only road and the line parser. Every
// test ends with the host's binding ledger balanced.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "platform/OleTypes.h"
#include "tests/support/VariantLines.h"

namespace {

using Host::FakeHost;
using Host::FakeSignal;
using Lines = std::vector<std::string>;

// The list is a function-local static because the recorder below is passed as a plain function
// pointer and can carry no state of its own. It outlives each test, so SetUp empties it, and the
// bad-line test empties it again for each case.
std::vector<std::string>& MessageBoxes() {
  static std::vector<std::string> texts;
  return texts;
}

// Answering IDOK at once lets the control carry on without a modal dialog that would halt the test
// run. A null text is stored as an empty string, so the box still counts.
int RecordMessageBox(HWND, const char* text, const char*, UINT) {
  MessageBoxes().push_back(text ? text : "");
  return IDOK;
}

// One control connected to the shared fake host.
struct Connected {
  // Leaves two references to give back: the one from CreateObject and the one QueryInterface adds
  // through telmira. Release() returns both.
  explicit Connected(FakeHost* host) {
    ctrl = static_cast<CNavrelCtrl*>(CNavrelCtrl::CreateObject());
    ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                  reinterpret_cast<void**>(&telmira));
    count = Host::AdviseFakeHostOnAll(ctrl->GetControllingUnknown(), host, connections);
  }
  // Must be called by hand, as there is no destructor to do it. Bindings and colour signals go
  // first, while the sinks still link the control to the host. Once UnadviseAll has cut that link
  // the control can no longer reach the host to give them back, and the ledger check in TearDown
  // would fail.
  void Release() {
    ctrl->ReleaseObjectBindings(false);
    // The three colour kinds are plain indexes: TrackOptions_TrackColor fills record 0 and
    // TrackOptions_MarkColor record 1. Record 2 is filled by hand in one test.
    for (uint32_t kind = 0; kind < 3; ++kind) ctrl->ReleaseColorSignal(kind);
    connections.UnadviseAll();
    telmira->Release();
    // Zero means this was the last reference, so no connection or test has kept the control alive.
    EXPECT_EQ(ctrl->ExternalRelease(), 0u);
  }
  // SetGpsObjectConfiguration, then the Initialize road's application.
  void Apply(const Lines& lines) {
    // The VARIANT is cleared before the lines are applied, so applying works from what the control
    // stored and not from the caller's array.
    VARIANT v = TestSupport::LinesVariant(lines);
    EXPECT_EQ(telmira->SetGpsObjectConfiguration(v), S_OK);
    VariantClear(&v);
    ctrl->ApplyGpsObjectConfiguration(false);
  }
  // The returned array belongs to the caller, so the lines are copied out before VariantClear
  // frees it.
  Lines Get() {
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(telmira->GetGpsObjectConfiguration(&v), S_OK);
    Lines lines = TestSupport::LinesOf(v);
    VariantClear(&v);
    return lines;
  }
  // Index 0 is the second-cursor marker that heads the list, so GPSObj_1 is Entry(1). GetNext sets
  // pos to null after the tail, which ends the loop and gives nullptr: with three entries,
  // Entry(3) steps three times and finds nothing.
  VGPSObject* Entry(int n) {
    POSITION pos = ctrl->GetGpsObjects().GetHeadPosition();
    for (int i = 0; pos && i < n; ++i) ctrl->GetGpsObjects().GetNext(pos);
    return pos ? ctrl->GetGpsObjects().GetAt(pos) : nullptr;
  }

  CNavrelCtrl* ctrl = nullptr;
  ITelmiraActiveX* telmira = nullptr;
  Host::SinkConnections connections;
  int count = 0;
};

// Gives each test its own host with the signals Lon, Lat and Color and one control connected to
// it. Tests that need a second control create another Connected on the same host and must release
// it before TearDown checks the ledger.
class ConfigGpsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    MessageBoxes().clear();
    previousMessageBox = AfxSetMessageBoxProc(&RecordMessageBox);
    host = FakeHost::Create();
    host->AddSignal(FakeSignal("Lon"));
    host->AddSignal(FakeSignal("Lat"));
    host->AddSignal(FakeSignal("Color"));
    a = new Connected(host);
    // The count is asserted here because a missing connection would otherwise show up later as
    // puzzling failures in the single tests.
    ASSERT_EQ(a->count, 17);
  }
  // The control has to let go before the ledger can balance and before the host's own reference
  // can be the last. The message-box hook and OLE come down after that, since releasing the
  // control may still need them.
  void TearDown() override {
    a->Release();
    delete a;
    EXPECT_TRUE(host->ExpectBalanced().empty()) << testing::PrintToString(host->ExpectBalanced());
    EXPECT_EQ(host->Release(), 0u);
    AfxSetMessageBoxProc(previousMessageBox);
    OleUninitialize();
  }

  FakeHost* host = nullptr;
  Connected* a = nullptr;
  AFX_MESSAGEBOX_PROC previousMessageBox = nullptr;
};

// Both notations of a position are mixed on purpose: 11500000 and 11.5 must end as the same
// 11500000 micro-degrees.
const Lines kTwoObjects = {
    "GPSObj_1=DisplayName=Car=1",  // a name holding "="
    "GPSObj_1=GPS_x=Lon",          // a signal the host binds
    "GPSObj_1=GPS_y=48.25",
    "GPSObj_1=Master=1",
    "GPSObj_1=Image_File=bmp\\car.bmp",
    "GPSObj_2=DisplayName=Bike",
    "GPSObj_2=GPS_x=11500000",  // outside -180..180: micro-degrees
    "GPSObj_2=GPS_y=11.5",
    "GPSObj_2=Visible=0",
    "GPSObj_2=IsShowingName=1",
    "TrackOptions_MarkColor=Color",
};

TEST_F(ConfigGpsTest, ObjectsBindingsAndConstantsAreApplied) {
  // The directory is set before applying because Image_File is relative: bmp\car.bmp becomes
  // C:\Project\bmp\car.bmp.
  a->ctrl->SetHostDirectory("C:\\Project", 0);
  a->Apply(kTwoObjects);
  // The marker plus the two configured objects.
  ASSERT_EQ(a->ctrl->GetGpsObjects().GetCount(), 3);
  VGPSObject* car = a->Entry(1);
  VGPSObject* bike = a->Entry(2);
  EXPECT_STREQ(car->GetDisplayName(), "Car=1");
  EXPECT_EQ(a->ctrl->GetMasterObject(), car);
  EXPECT_FALSE(bike->IsMaster());
  uint32_t id = 0;
  ASSERT_TRUE(car->LookupSignalHandle("GPS_x", id));
  EXPECT_EQ(id, host->SignalId("Lon"));
  // A bound attribute reads as the host's form of the signal name, while an unbound one keeps the
  // text of its line.
  EXPECT_STREQ(car->GetAttribute("GPS_x"), "short:Lon");
  // Degrees are stored as whole micro-degrees: 48.25 * 1000000 = 48250000.
  EXPECT_EQ(car->GetLatitude(), 48250000);
  EXPECT_STREQ(car->GetImageFile(), "C:\\Project\\bmp\\car.bmp");
  EXPECT_EQ(bike->GetLongitude(), 11500000);
  EXPECT_STREQ(bike->GetLongitudeText(), "11.500000");
  EXPECT_EQ(bike->GetLatitude(), 11500000);
  EXPECT_STREQ(bike->GetLatitudeText(), "11.500000");
  EXPECT_FALSE(bike->IsVisible());
  EXPECT_TRUE(bike->IsShowingName());
  // Only the mark colour was configured, so record 1 exists and record 0 stays null.
  ASSERT_NE(a->ctrl->GetColorSignalRecord(1), nullptr);
  EXPECT_EQ(a->ctrl->GetColorSignalRecord(0), nullptr);

  // A binding is named display name, slash, attribute. The name has to keep its own "=", and only
  // live bindings count, so one that was made and dropped again does not satisfy the check.
  bool namedBinding = false;
  for (const Host::FakeBinding& binding : host->Bindings())
    namedBinding |= binding.live && binding.bindingName == "Car=1/GPS_x";
  EXPECT_TRUE(namedBinding);
  EXPECT_TRUE(MessageBoxes().empty());
}

TEST_F(ConfigGpsTest, WrittenLinesAndRoundTripIntoANewControl) {
  a->ctrl->SetHostDirectory("C:\\Project", 0);
  a->Apply(kTwoObjects);
  const Lines first = a->Get();
  // Five bare lines come first, then 14 lines per object and one per colour signal: 5 + 2 * 14 + 1
  // = 34. Within an object the bound signals precede the remaining attributes, which is why GPS_x
  // leads for object 1 but follows DisplayName for object 2. Positions keep their configured text,
  // and the image path is written relative to the host directory again.
  const Lines expected = {
      "Lon", "", "", "", "",  // the master's bare position signals
      "GPSObj_1=GPS_x=Lon",
      "GPSObj_1=DisplayName=Car=1", "GPSObj_1=GPS_y=48.25", "GPSObj_1=GPS_z=0",
      "GPSObj_1=GPS_course=0", "GPSObj_1=GPS_speed=0", "GPSObj_1=Master=1",
      "GPSObj_1=Visible=1", "GPSObj_1=Image_File=bmp\\car.bmp", "GPSObj_1=Image_Count=1",
      "GPSObj_1=Image_Index=0", "GPSObj_1=TrackVisible=1", "GPSObj_1=InfoViewBlockMinimized=0",
      "GPSObj_1=IsShowingName=0",
      "GPSObj_2=DisplayName=Bike", "GPSObj_2=GPS_x=11500000", "GPSObj_2=GPS_y=11.5",
      "GPSObj_2=GPS_z=0", "GPSObj_2=GPS_course=0", "GPSObj_2=GPS_speed=0",
      "GPSObj_2=Master=0", "GPSObj_2=Visible=0", "GPSObj_2=Image_File=",
      "GPSObj_2=Image_Count=1", "GPSObj_2=Image_Index=0", "GPSObj_2=TrackVisible=1",
      "GPSObj_2=InfoViewBlockMinimized=0", "GPSObj_2=IsShowingName=1",
      "TrackOptions_MarkColor=Color"};
  EXPECT_EQ(first, expected);

  // The second control shares the host with the first, which still holds its own bindings, so both
  // sets must be given back separately.
  Connected b(host);
  b.ctrl->SetHostDirectory("C:\\Project", 0);
  b.Apply(first);
  EXPECT_EQ(b.Get(), first);
  b.Release();
}

TEST_F(ConfigGpsTest, WithoutHostTheArrayHoldsEmptyLines) {
  a->Apply({"GPSObj_1=DisplayName=Car"});
  // The lines name no colour signal, so a record is placed by hand to have one colour line to
  // count.
  a->ctrl->SetColorSignalRecord(2, new VHostSignalRecord("d", "Color", "Color", 0, 0));
  // TearDown calls UnadviseAll a second time through Release, so it must tolerate having nothing
  // left to disconnect.
  a->connections.UnadviseAll();
  // 14 per object, 5 for the master's names, one per colour record.
  EXPECT_EQ(a->Get(), Lines(14 + 5 + 1, ""));
}

struct BadCase {
  const char* name;
  Lines lines;
  int objects;    // list entries after applying (marker included)
  int messages;   // message boxes shown
  bool master;    // a master object exists
};

TEST_F(ConfigGpsTest, BadLinesKeepTheControlWorking) {
  // An empty key makes the parser fail, and each of the two passes stops there with one box: two
  // messages, object 1 already added, object 2 never reached and no master chosen. Numbers beyond
  // the end of the list append one object per pass, whatever their size, giving 1 + 2 = 3 entries.
  // Input without a usable object line still ends with one object, which becomes master.
  const BadCase cases[] = {
      {"empty key stops the rest", {"GPSObj_1=DisplayName=A", "GPSObj_1=", "GPSObj_2=Visible=1"}, 2, 2, false},
      {"number 0 and negatives never reach the marker", {"GPSObj_0=Visible=0", "GPSObj_-3=Visible=0"}, 2, 0, true},
      {"huge number appends one object per pass", {"GPSObj_2000000000=Visible=1"}, 3, 0, true},
      {"number 2 on an empty list", {"GPSObj_2=Visible=0"}, 3, 0, true},
      {"empty tokens are skipped", {"GPSObj_1==5"}, 2, 0, true},
      {"non-numeric and empty values", {"GPSObj_1=GPS_x=abc", "GPSObj_1=GPS_y=", "GPSObj_1=Image_Count=x"}, 2, 0, true},
      {"no object lines at all", {"", "junk", "=="}, 2, 0, true},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MessageBoxes().clear();
    // A new control per case starts from the marker alone, so the expected counts do not depend on
    // the cases before.
    Connected b(host);
    // Read before applying, to prove afterwards that no line has moved the marker.
    const int32_t markerLongitude = b.Entry(0)->GetLongitude();
    b.Apply(c.lines);
    EXPECT_EQ(b.ctrl->GetGpsObjects().GetCount(), c.objects);
    EXPECT_EQ(static_cast<int>(MessageBoxes().size()), c.messages);
    EXPECT_EQ(b.ctrl->GetMasterObject() != nullptr, c.master);
    EXPECT_TRUE(b.Entry(0)->IsSecondCursorMarker());
    EXPECT_TRUE(b.Entry(0)->IsShown() == false);
    EXPECT_EQ(b.Entry(0)->GetLongitude(), markerLongitude);
    // The control still writes its lines.
    EXPECT_FALSE(b.Get().empty());
    b.Release();
  }
}

TEST_F(ConfigGpsTest, ValuesWithoutNumbersLeaveThePosition) {
  // "abc" is neither a host signal nor a number, and "nan" is not accepted as a number either. The
  // position stays, but the text is kept as the attribute, as the last check shows.
  a->Apply({"GPSObj_1=GPS_x=abc", "GPSObj_1=GPS_y=7.25", "GPSObj_1=GPS_z=nan"});
  VGPSObject* object = a->Entry(1);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetLongitude(), 0);  // the control's centre
  EXPECT_EQ(object->GetLatitude(), 7250000);
  EXPECT_EQ(object->GetAltitude(), 0.0);
  EXPECT_STREQ(object->GetAttribute("GPS_x"), "abc");
}

TEST_F(ConfigGpsTest, LegacyMasterSignalsWithoutMasterLine) {
  // These lines decide what the bare leading lines mean. With GPS_y first and GPS_x second, "Lat"
  // goes to latitude and "Lon" to longitude, the reverse of the default order. They must be loaded
  // before the object lines are applied.
  VARIANT config = TestSupport::LinesVariant({"Object_1=GPS_y", "Object_2=GPS_x", "Object_3=GPS_z",
                              "Object_4=GPS_course", "Object_5=GPS_speed"});
  ASSERT_EQ(a->telmira->LoadConfiguration(config), S_OK);
  VariantClear(&config);
  a->Apply({"Lat", "Lon", "", "", "", "GPSObj_1=DisplayName=Old"});
  VGPSObject* master = a->ctrl->GetMasterObject();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master, a->Entry(1));
  uint32_t x = 0, y = 0;
  ASSERT_TRUE(master->LookupSignalHandle("GPS_x", x));
  ASSERT_TRUE(master->LookupSignalHandle("GPS_y", y));
  EXPECT_EQ(x, host->SignalId("Lon"));
  EXPECT_EQ(y, host->SignalId("Lat"));
  EXPECT_TRUE(master->IsTrackVisible());
}

TEST_F(ConfigGpsTest, RepeatedApplicationsDoNotLeakBindings) {
  // The second GPS_x line replaces the first, so Lon's binding must be given up for Lat's. The
  // next application switches back to Lon, and one live binding has to remain at the end.
  a->Apply({"GPSObj_1=GPS_x=Lon", "GPSObj_1=GPS_x=Lat", "GPSObj_1=Master=1"});
  a->Apply({"GPSObj_1=GPS_x=Lon", "GPSObj_1=Master=1"});
  EXPECT_EQ(host->LiveBindingCount(), 1u);
}

TEST_F(ConfigGpsTest, SecondHostAppliesOnlyColoursAtOnceFromAByReferenceCopy) {
  // IsBrisen=1 selects the behaviour of the second host and must be loaded before the object lines
  // arrive.
  VARIANT config = TestSupport::LinesVariant({"IsBrisen=1"});
  ASSERT_EQ(a->telmira->LoadConfiguration(config), S_OK);
  VariantClear(&config);
  CStringArray items;
  items.Add("GPSObj_1=DisplayName=Car");
  items.Add("TrackOptions_TrackColor=Color");
  SAFEARRAY* array = Base::MakeBstrArray(items, CP_THREAD_ACP);
  VARIANT byRef;
  byRef.vt = VT_ARRAY | VT_BSTR | VT_BYREF;
  byRef.pparray = &array;
  EXPECT_EQ(a->telmira->SetGpsObjectConfiguration(byRef), S_OK);
  SafeArrayDestroy(array);  // the control keeps a copy of its own
  EXPECT_NE(a->ctrl->GetColorSignalRecord(0), nullptr);
  // Only the marker is there: the DisplayName line has been stored but not yet applied.
  EXPECT_EQ(a->ctrl->GetGpsObjects().GetCount(), 1);
  // Applied again later from the copy: still readable.
  a->ctrl->ApplyGpsObjectConfiguration(false);
  EXPECT_EQ(a->ctrl->GetGpsObjects().GetCount(), 2);
}

// Every slot that takes a host VARIANT, given what a host may get wrong: the
// array by reference through a null pointer (which once crashed the host),
// null arrays, a VARIANT reference to nothing, the wrong shape or element
// type. Each slot answers its own refusal and changes nothing: no
// configuration loaded, the kept GPS-object lines and the object list as
// they were.
TEST_F(ConfigGpsTest, MalformedHostVariantsAreRefusedBySlotAndChangeNothing) {
  ITelmiraActiveX8* telmira8 = nullptr;
  ASSERT_EQ(a->ctrl->GetControllingUnknown()->QueryInterface(
                __uuidof(ITelmiraActiveX8), reinterpret_cast<void**>(&telmira8)),
            S_OK);
  // Stored but not applied yet, so that applying after the refused calls reveals whether any of
  // them replaced these lines.
  VARIANT kept = TestSupport::LinesVariant({"GPSObj_1=DisplayName=Kept"});
  ASSERT_EQ(a->telmira->SetGpsObjectConfiguration(kept), S_OK);
  VariantClear(&kept);

  SAFEARRAY* nullArray = nullptr;
  VARIANT sound = TestSupport::LinesVariant({"GPSObj_1=DisplayName=Car"});
  SAFEARRAYBOUND two[2] = {{1, 0}, {1, 0}};
  // One element in each of two dimensions: the element type is right and only the shape is wrong.
  Base::SafeArray matrix(SafeArrayCreate(VT_BSTR, 2, two));
  Base::SafeArray numbers(Base::MakeInt32Array(std::vector<int32_t>{1}));
  Base::Bstr text = Base::Bstr::FromMb("GPSObj_1=DisplayName=Car", CP_ACP);
  // The pointer members of a VARIANT share one union, so writing byref also sets parray, pparray,
  // pvarVal or bstrVal, whichever vt selects. The result only borrows the pointer, so the case
  // values are never cleared.
  const auto make = [](VARTYPE vt, void* pointer) {
    VARIANT v;
    std::memset(&v, 0, sizeof v);
    v.vt = vt;
    v.byref = pointer;
    return v;
  };
  // Points to a sound list, so the refusal can only come from the second level of reference.
  VARIANT doubleRef = make(VT_BYREF | VT_VARIANT, &sound);
  const struct {
    const char* name;
    VARIANT value;
  } cases[] = {
      {"array by reference, null pointer", make(VT_BYREF | VT_ARRAY | VT_BSTR, nullptr)},
      {"array by reference to null", make(VT_BYREF | VT_ARRAY | VT_BSTR, &nullArray)},
      {"null array", make(VT_ARRAY | VT_BSTR, nullptr)},
      {"VARIANT reference, null pointer", make(VT_BYREF | VT_VARIANT, nullptr)},
      {"VARIANT reference to a VARIANT reference", make(VT_BYREF | VT_VARIANT, &doubleRef)},
      {"two dimensions", make(VT_ARRAY | VT_BSTR, matrix.Get())},
      {"declared BSTR, holds I4", make(VT_ARRAY | VT_BSTR, numbers.Get())},
      {"I4 list", make(VT_ARRAY | VT_I4, numbers.Get())},
      {"one BSTR", make(VT_BSTR, text.Get())},
      {"BSTR by reference, null pointer", make(VT_BYREF | VT_BSTR, nullptr)},
  };
  const INT_PTR objects = a->ctrl->GetGpsObjects().GetCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a->telmira->LoadConfiguration(c.value), E_FAIL);
    EXPECT_EQ(a->telmira->SetGpsObjectConfiguration(c.value), E_INVALIDARG);
    // Preset to a nonzero value, so that the zero below proves the slot wrote its out-parameter
    // even though it added nothing.
    ULONG handle = 0xDEADBEEF;
    EXPECT_EQ(telmira8->AddGpsObject(c.value, 0, &handle), S_OK);
    EXPECT_EQ(handle, 0u);
  }
  VariantClear(&sound);
  EXPECT_FALSE(a->ctrl->IsConfigurationLoaded());
  EXPECT_EQ(a->ctrl->GetGpsObjects().GetCount(), objects);
  a->ctrl->ApplyGpsObjectConfiguration(false);
  ASSERT_NE(a->Entry(1), nullptr);
  EXPECT_STREQ(a->Entry(1)->GetDisplayName(), "Kept");

  // Nothing at all is no list: not loaded, and the GPS-object lines are gone.
  VARIANT empty;
  VariantInit(&empty);
  EXPECT_EQ(a->telmira->LoadConfiguration(empty), E_FAIL);
  EXPECT_EQ(a->telmira->SetGpsObjectConfiguration(empty), S_OK);
  // The new name would be overwritten with "Kept" if the old line were still stored, so its
  // survival proves that the empty VARIANT cleared the lines.
  a->Entry(1)->SetDisplayName("Other");
  a->ctrl->ApplyGpsObjectConfiguration(false);
  EXPECT_STREQ(a->Entry(1)->GetDisplayName(), "Other");
  telmira8->Release();
}

TEST_F(ConfigGpsTest, GermanLocaleDoesNotChangeTheNumbers) {
  const char* set = nullptr;
  // The name of the German locale differs between platforms and runtimes, so the first one
  // accepted is used.
  for (const char* name : {"German_Germany.1252", "de-DE", "German", "de_DE"}) {
    if ((set = std::setlocale(LC_ALL, name)) != nullptr) break;
  }
  ASSERT_NE(set, nullptr) << "no German locale";
  a->Apply({"GPSObj_1=GPS_x=11.5", "GPSObj_1=GPS_course=12.75", "GPSObj_1=Master=1"});
  const Lines lines = a->Get();
  // The locale belongs to the whole process. It is reset only after both applying and writing have
  // run under the decimal comma, and before the checks, so that a failed one cannot leave it set
  // for later tests.
  std::setlocale(LC_ALL, "C");
  VGPSObject* object = a->Entry(1);
  EXPECT_EQ(object->GetLongitude(), 11500000);
  EXPECT_STREQ(object->GetLongitudeText(), "11.500000");
  EXPECT_DOUBLE_EQ(object->GetCourse(), 12.75);
  bool found = false;
  for (const std::string& line : lines) found |= line == "GPSObj_1=GPS_course=12.75";
  EXPECT_TRUE(found) << testing::PrintToString(lines);
}

// S_FALSE marks a line that is no object line, E_FAIL an object line without a key. Runs of "="
// before the number, the key and the value are skipped, but the value keeps its own:
// "==GPSObj_2===Key===V=" gives 2, "Key" and "V=". In "GPSObj_1==5" the 5 therefore becomes the
// key, with an empty value. A number without digits reads as 0.
TEST(ParseGpsObjectEntry, Table) {
  struct Case {
    const char* line;
    HRESULT result;
    const char* key;
    const char* value;
    int32_t number;
  } cases[] = {
      {"GPSObj_3=Visible=1", S_OK, "Visible", "1", 3},
      {"GPSObj_1=DisplayName=a=b", S_OK, "DisplayName", "a=b", 1},
      {"GPSObj_1==5", S_OK, "5", "", 1},
      {"GPSObj_1=", E_FAIL, "", "", 1},
      {"GPSObj_1", S_FALSE, "", "", -1},
      {"Visible=1", S_FALSE, "", "", -1},
      {"GPSObj_x=Key=V", S_OK, "Key", "V", 0},
      {"==GPSObj_2===Key===V=", S_OK, "Key", "V=", 2},
  };
  for (const Case& c : cases) {
    CString value, key;
    int32_t number = -1;
    EXPECT_EQ(ParseGpsObjectEntry(c.line, value, key, number), c.result) << c.line;
    // For a line that is not an object line only the result is checked, not the outputs.
    if (c.result == S_FALSE) continue;
    EXPECT_STREQ(key, c.key) << c.line;
    EXPECT_STREQ(value, c.value) << c.line;
    EXPECT_EQ(number, c.number) << c.line;
  }
}

}  // namespace
