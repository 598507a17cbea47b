// IFigra of the embedded control, slot by slot: handles that name no
// instance, missing outputs, the template and parameter lists with their
// type codes, parameters read and written by index, rebinding and the
// measurement's access check, the follow check, the view extents and shown
// positions, host paths and map commands, and a host that refuses every
// binding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "figra_fixture.h"
#include "platform/OleTypes.h"
#include "tests/support/VariantLines.h"

namespace {

using ControlTesting::FigraControlTest;
using ControlTesting::RecordingMapWnd;

// The tests call IFigra as a host would and check the HRESULT together with what is left in the
// control, the recording map window or the fake host. As a rule a handle that names no instance
// gives E_FAIL, a missing output E_HANDLE, and an index that does not exist or has the wrong kind
// S_FALSE. Parameter indexes are places in the object's key list: 0 is PRIORITY, 2 NAME, and for
// the flat object 11 is X1 and 30 VALUE_FORMAT. Outputs are filled with markers beforehand, so a
// refused call that writes to them is noticed.
constexpr double kMarker = -777.25;
// Both markers are values no test expects as a result, and both are held exactly, so they can be
// compared with EXPECT_EQ.
constexpr LONG kIntMarker = -4242;

// The texts of a VT_ARRAY | VT_BSTR out argument (cleared afterwards).
std::vector<std::string> Texts(VARIANT& v) {
  EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
  if (v.vt != (VT_ARRAY | VT_BSTR) || !v.parray) return {};
  // Starts at -1, so a failed SafeArrayGetLBound also fails the check for 0.
  LONG lower = -1;
  SafeArrayGetLBound(v.parray, 1, &lower);
  EXPECT_EQ(lower, 0);
  std::vector<std::string> texts = TestSupport::LinesOf(v, CP_ACP);
  VariantClear(&v);
  return texts;
}

std::string Text(const Base::Bstr& text) { return text.ToMb(CP_ACP).GetString(); }

class FigraHostTest : public FigraControlTest {
 protected:
  // Template 1 a flat object, template 2 a polyline.
  void UseTwoTemplates() {
    // The conversion rule "2;1" is read back below as factor 2 and offset 1. The second template
    // has another type, so its key list differs from the first one's.
    UseTemplates({{2, "Mark", 1, {"X1=12.5", "X1_ConversionRules=2;1", "VALUE_FORMAT=%.2f"}},
                  {19, "Line"}});
  }
};

TEST_F(FigraHostTest, EverySlotRefusesAHandleThatNamesNoInstance) {
  UseTwoTemplates();
  UseMappingFile({{2, "Mapped"}});
  // A handle is the object's address cast to a number. After the delete it points at freed memory,
  // so it has to be refused without being read through; the same goes for the foreign handle, the
  // address of a local int.
  const FigraObjectHandle deleted = Create(1);
  ASSERT_EQ(figra->DeleteObject(deleted), S_OK);
  int local = 0;
  const struct {
    const char* name;
    FigraObjectHandle handle;
  } handles[] = {
      {"null", 0},
      {"template", reinterpret_cast<FigraObjectHandle>(ctrl->GetFigraTemplates()[0])},
      {"mapping-file object", reinterpret_cast<FigraObjectHandle>(ctrl->GetMappingObjects()[0])},
      {"deleted instance", deleted},
      {"foreign", reinterpret_cast<FigraObjectHandle>(&local)},
  };
  for (const auto& h : handles) {
    SCOPED_TRACE(h.name);
    const FigraObjectHandle o = h.handle;
    Base::Bstr text;
    double value = kMarker, factor = kMarker, offset = kMarker;
    LONG number = kIntMarker;
    // The lambdas capture by reference, so whatever a slot writes lands in the variables checked
    // after the loop. The table is built anew for each handle, together with fresh markers.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> slots = {
        {"ShowObject", [&] { return figra->ShowObject(o); }},
        {"GetParameterText", [&] { return figra->GetParameterText(o, 2, &text); }},
        {"GetParameterString", [&] { return figra->GetParameterString(o, 2, &text); }},
        {"GetParameterInt", [&] { return figra->GetParameterInt(o, 0, &number); }},
        {"GetParameterDouble", [&] { return figra->GetParameterDouble(o, 11, &value); }},
        {"GetParameterConfig", [&] { return figra->GetParameterConfig(o, 11, &text); }},
        {"GetParameterDoubleEx", [&] { return figra->GetParameterDoubleEx(o, 11, &value, &factor, &offset); }},
        {"GetParameterString2", [&] { return figra->GetParameterString2(o, 2, &text); }},
        {"GetParameterArray", [&] { return figra->GetParameterArray(o, 11, &text, &factor, &offset); }},
        {"SetParameterFromText", [&] { return figra->SetParameterFromText(o, 2, L"Changed"); }},
        {"SetParameterText", [&] { return figra->SetParameterText(o, 2, L"Changed"); }},
        {"SetParameterInt", [&] { return figra->SetParameterInt(o, 0, 9); }},
        {"SetParameterDouble", [&] { return figra->SetParameterDouble(o, 11, 1.0); }},
        {"SetParameterConfig", [&] { return figra->SetParameterConfig(o, 11, L"3", 0, 0, &text); }},
        {"SetParameterDoubleEx", [&] { return figra->SetParameterDoubleEx(o, 11, 1.0, 1.0, 0.0); }},
        {"SetParameterText2", [&] { return figra->SetParameterText2(o, 2, L"Changed"); }},
        {"SetParameterArray", [&] { return figra->SetParameterArray(o, 11, L"1;2", 1.0, 0.0); }},
    };
    for (const auto& [slot, call] : slots) EXPECT_EQ(call(), E_FAIL) << slot;
    // With E_FAIL the string stays null. That differs from a refused parameter index, which gives
    // S_FALSE and an empty string.
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(value, kMarker);
    EXPECT_EQ(factor, kMarker);
    EXPECT_EQ(number, kIntMarker);
    // Null clears the followed and the selected object; anything else that
    // names no instance is refused.
    EXPECT_EQ(figra->SetFollowedObject(o), o ? E_FAIL : S_OK);
    EXPECT_EQ(figra->SetSelectedObject(o), o ? E_FAIL : S_OK);
    // Null is no way to clear anything here, and it has a code of its own, E_HANDLE.
    EXPECT_EQ(figra->DeleteObject(o), o ? E_FAIL : E_HANDLE);
  }
  // The text setters above aimed at index 2, the NAME. Unchanged names show that neither the
  // template nor the mapping file's object was written to through its address.
  EXPECT_EQ(ctrl->GetFigraTemplates()[0]->GetName(), "Mark");
  EXPECT_EQ(ctrl->GetMappingObjects()[0]->GetName(), "Mapped");
  EXPECT_EQ(ctrl->GetMappingObjects().GetSize(), 1);
  EXPECT_EQ(ctrl->GetFollowedFigraObject(), nullptr);
}

TEST_F(FigraHostTest, MissingOutputsGiveEHandleAndChangeNothing) {
  UseTwoTemplates();
  const FigraObjectHandle o = Create(1);
  Base::Bstr text;
  double d = 0.0;
  // Each call leaves out one required output and passes the others, so E_HANDLE can only come from
  // that one. CreateObject is given a place for the errors but none for the handle.
  const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
      {"GetTemplateList", [&] { return figra->GetTemplateList(nullptr); }},
      {"CreateObject", [&] { return figra->CreateObject(1, 0, nullptr, &text); }},
      {"GetParameterList", [&] { return figra->GetParameterList(1, nullptr); }},
      {"GetParameterText", [&] { return figra->GetParameterText(o, 2, nullptr); }},
      {"GetParameterString", [&] { return figra->GetParameterString(o, 2, nullptr); }},
      {"GetParameterInt", [&] { return figra->GetParameterInt(o, 0, nullptr); }},
      {"GetParameterDouble", [&] { return figra->GetParameterDouble(o, 11, nullptr); }},
      {"GetParameterConfig", [&] { return figra->GetParameterConfig(o, 11, nullptr); }},
      {"GetParameterDoubleEx value", [&] { return figra->GetParameterDoubleEx(o, 11, nullptr, &d, &d); }},
      {"GetParameterDoubleEx factor", [&] { return figra->GetParameterDoubleEx(o, 11, &d, nullptr, &d); }},
      {"GetParameterDoubleEx offset", [&] { return figra->GetParameterDoubleEx(o, 11, &d, &d, nullptr); }},
      {"GetParameterString2", [&] { return figra->GetParameterString2(o, 2, nullptr); }},
      {"GetParameterArray text", [&] { return figra->GetParameterArray(o, 11, nullptr, &d, &d); }},
      {"GetParameterArray factor", [&] { return figra->GetParameterArray(o, 11, &text, nullptr, &d); }},
      {"GetParameterArray offset", [&] { return figra->GetParameterArray(o, 11, &text, &d, nullptr); }},
  };
  for (const auto& [name, call] : calls) EXPECT_EQ(call(), E_HANDLE) << name;
  // The one instance is that of Create above: a CreateObject that cannot return its handle must
  // not leave an object the host could never name.
  EXPECT_EQ(ctrl->GetFigraInstances().GetSize(), 1);
  EXPECT_TRUE(text.IsNull());
}

TEST_F(FigraHostTest, TheTemplateAndParameterListsDescribeTheTemplateFile) {
  VARIANT list;
  VariantInit(&list);
  // No template file has been read yet. The list is then an array of no elements with S_OK, not an
  // error.
  ASSERT_EQ(figra->GetTemplateList(&list), S_OK);
  EXPECT_TRUE(Texts(list).empty());

  // The percent sign checks that a name reaches the list as plain text; used as a printf format,
  // "%s" would read an argument that is not there.
  UseTemplates({{2, "100%s", 1, {"NumberOfCustomProperties=1"}}, {19, "Line"}});
  ASSERT_EQ(figra->GetTemplateList(&list), S_OK);
  // The number after "Template_" counts from 0, while Index counts from 1 and is what CreateObject
  // and GetParameterList take.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Template_0:Index=1;Type=2;Name=100%s",
                                                    "Template_1:Index=2;Type=19;Name=Line"}));

  ASSERT_EQ(figra->GetParameterList(1, &list), S_OK);
  const std::vector<std::string> flat = Texts(list);
  Figra::VIniKeyList keys;
  ctrl->GetFigraTemplates()[0]->GetIniKeyList(keys);
  // One line for each key, in the order of the key list, so a line's position is also its ID.
  ASSERT_EQ(flat.size(), keys.size());
  // Each kind of the key list as the host knows it: text 0, integer 1,
  // double 2, numeric parameter 4, custom 7, text parameter 5.
  EXPECT_EQ(flat[0], "Key=PRIORITY;ID=0;Type=1");
  EXPECT_EQ(flat[2], "Key=NAME;ID=2;Type=0");
  EXPECT_EQ(flat[4], "Key=FontSize;ID=4;Type=2");
  EXPECT_EQ(flat[11], "Key=X1;ID=11;Type=4");
  EXPECT_EQ(flat[30], "Key=VALUE_FORMAT;ID=30;Type=5");
  // The one custom property follows VALUE_FORMAT. Only the last seven characters, ";Type=7", are
  // compared, so its key name is left open.
  EXPECT_EQ(flat[31].substr(flat[31].size() - 7), ";Type=7");

  ASSERT_EQ(figra->GetParameterList(2, &list), S_OK);
  const std::vector<std::string> line = Texts(list);
  // The polyline's arrays: type code 6.
  EXPECT_TRUE(std::any_of(line.begin(), line.end(), [](const std::string& entry) {
    return entry.find(";Type=6") != std::string::npos;
  }));
  VariantInit(&list);
  // Only two templates exist, so index 9 names none, and the variant stays empty.
  EXPECT_EQ(figra->GetParameterList(9, &list), E_FAIL);
  EXPECT_EQ(list.vt, VT_EMPTY);
}

TEST_F(FigraHostTest, ParametersAreReadAndWrittenByIndex) {
  UseTwoTemplates();
  const FigraObjectHandle o = Create(1);
  const FigraObjectHandle line = Create(2);
  Base::Bstr text;
  double value = kMarker, factor = kMarker, offset = kMarker;
  LONG number = kIntMarker;

  EXPECT_EQ(figra->GetParameterText(o, 2, &text), S_OK);
  EXPECT_EQ(Text(text), "Mark");
  EXPECT_EQ(figra->GetParameterInt(o, 0, &number), S_OK);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(figra->GetParameterDouble(o, 11, &value), S_OK);
  // The conversion is left to the reader of the three values: 12.5 * 2 + 1 = 26.
  EXPECT_EQ(value, 12.5) << "the raw value, before factor and offset";
  EXPECT_EQ(figra->GetParameterDoubleEx(o, 11, &value, &factor, &offset), S_OK);
  EXPECT_EQ(factor, 2.0);
  EXPECT_EQ(offset, 1.0);
  EXPECT_EQ(figra->GetParameterString(o, 30, &text), S_OK);
  EXPECT_EQ(Text(text), "%.2f");
  EXPECT_EQ(figra->GetParameterConfig(o, 11, &text), S_OK);
  EXPECT_EQ(Text(text), "12.5");

  // Refused: an empty text, numbers untouched.
  value = factor = offset = kMarker;
  number = kIntMarker;
  // X1 is numeric, so the string getter refuses it, although GetParameterConfig has just returned
  // its text. The string held "12.5" before, so the empty text shows that a refusal overwrites it.
  EXPECT_EQ(figra->GetParameterString(o, 11, &text), S_FALSE);
  EXPECT_EQ(Text(text), "");
  EXPECT_FALSE(text.IsNull());
  EXPECT_EQ(figra->GetParameterInt(o, 11, &number), S_FALSE);
  EXPECT_EQ(figra->GetParameterDouble(o, 2, &value), S_FALSE);
  // This index has only the top bit set and turns negative as a 32-bit signed int, so a check
  // against the upper end alone would let it through.
  EXPECT_EQ(figra->GetParameterDoubleEx(o, 0x80000000u, &value, &factor, &offset), S_FALSE);
  EXPECT_EQ(figra->GetParameterArray(o, 11, &text, &factor, &offset), S_FALSE);
  EXPECT_EQ(Text(text), "");
  EXPECT_EQ(figra->GetParameterConfig(o, 9999, &text), S_FALSE);
  EXPECT_EQ(Text(text), "");
  EXPECT_EQ(value, kMarker);
  EXPECT_EQ(factor, kMarker);
  EXPECT_EQ(offset, kMarker);
  EXPECT_EQ(number, kIntMarker);

  EXPECT_EQ(figra->SetParameterText(o, 2, L"Renamed"), S_OK);
  EXPECT_EQ(figra->SetParameterText2(o, 11, L"x"), S_FALSE);
  EXPECT_EQ(figra->SetParameterInt(o, 0, 5), S_OK);
  EXPECT_EQ(figra->SetParameterInt(o, 2, 5), S_FALSE);
  // Writing the plain value must also replace the conversion from the template; with factor 2 and
  // offset 1 still in place, 3.5 would come out as 3.5 * 2 + 1 = 8.
  EXPECT_EQ(figra->SetParameterDouble(o, 11, 3.5), S_OK);
  EXPECT_EQ(figra->GetParameterDoubleEx(o, 11, &value, &factor, &offset), S_OK);
  EXPECT_EQ(value * factor + offset, 3.5) << "factor 1 and offset 0";
  EXPECT_EQ(figra->SetParameterDoubleEx(o, 11, 1.0, 4.0, 2.0), S_OK);
  EXPECT_EQ(figra->GetParameterDoubleEx(o, 11, &value, &factor, &offset), S_OK);
  // 1 * 4 + 2 = 6: here the caller's factor and offset are kept with the value.
  EXPECT_EQ(value * factor + offset, 6.0);
  EXPECT_EQ(figra->SetParameterDouble(o, 9999, 1.0), S_FALSE);
  // Unlike SetParameterDouble just above, this setter answers S_OK for an index that does not
  // exist.
  EXPECT_EQ(figra->SetParameterFromText(o, 9999, L"ignored"), S_OK);
  EXPECT_EQ(figra->GetParameterString2(o, 2, &text), S_OK);
  EXPECT_EQ(Text(text), "Renamed");
  EXPECT_EQ(figra->GetParameterInt(o, 0, &number), S_OK);
  EXPECT_EQ(number, 5);

  // The polyline's first own entry is its x array.
  const int array = Object(line)->GetFirstOwnIndex();
  EXPECT_EQ(figra->SetParameterArray(line, array, L"1;2;3", 10.0, 10.0), S_OK);
  EXPECT_EQ(figra->GetParameterArray(line, array, &text, &factor, &offset), S_OK);
  // The text comes back with a semicolon after the last value too, though it was set without one.
  EXPECT_EQ(Text(text), "1;2;3;");
  // Index 11 of the flat object is a single number, not an array.
  EXPECT_EQ(figra->SetParameterArray(o, 11, L"1;2", 1.0, 0.0), S_FALSE);
}

TEST_F(FigraHostTest, SetParameterConfigIsRefusedDuringAMeasurementAndRebindsOtherwise) {
  host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lon"));
  UseTwoTemplates();
  const FigraObjectHandle o = Create(1);
  Base::Bstr errors;

  CommandsTestAccess::SetMeasuring(ctrl, true);
  // 0x1234 names no instance, yet the answer is E_ACCESSDENIED and not E_FAIL: the measurement is
  // checked before the handle.
  EXPECT_EQ(figra->SetParameterConfig(0x1234, 11, L"DEVICE:Bus1:Lat", 0, 0, &errors), E_ACCESSDENIED);
  EXPECT_EQ(figra->SetParameterConfig(o, 11, L"DEVICE:Bus1:Lat", 0, 0, &errors), E_ACCESSDENIED);
  EXPECT_TRUE(errors.IsNull());
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  CommandsTestAccess::SetMeasuring(ctrl, false);

  EXPECT_EQ(figra->SetParameterConfig(o, 11, L"DEVICE:Bus1:Lat", 0, 0, &errors), S_OK);
  EXPECT_EQ(Text(errors), "");
  EXPECT_EQ(BindingNames(), std::vector<std::string>{"File.0/Object.0/Instance.0/X1"});
  // Rebind 1: the defer-binding flag; the config is kept, the parameter
  // waits for the object's next connection.
  EXPECT_EQ(figra->SetParameterConfig(o, 12, L"DEVICE:Bus1:Lon", 1, 0, nullptr), S_OK);
  // Still only the binding of X1; the deferred parameter has none yet.
  EXPECT_EQ(host->LiveBindingCount(), 1u);
  Base::Bstr config;
  EXPECT_EQ(figra->GetParameterConfig(o, 12, &config), S_OK);
  EXPECT_EQ(Text(config), "DEVICE:Bus1:Lon");
  // A reference the host refuses: reported, the old binding given back.
  EXPECT_EQ(figra->SetParameterConfig(o, 11, L"DEVICE:Bus1:Missing", 0, 0, &errors), S_OK);
  // Each refused reference is reported on a line of its own, ended by CR LF.
  EXPECT_EQ(Text(errors), "DEVICE:Bus1:Missing\r\n");
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  // The text still held the refused reference; a call with an unknown index empties it.
  EXPECT_EQ(figra->SetParameterConfig(o, 9999, L"1", 0, 0, &errors), S_FALSE);
  EXPECT_EQ(Text(errors), "");
}

TEST_F(FigraHostTest, OnlyTheSettersThatRunTheFollowCheckBringAMovedFollowedObjectIntoView) {
  UseTemplates({{2, "Car", 1, {"X1=1", "Y1=2"}}});
  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  const FigraObjectHandle car = Create(1);
  const FigraObjectHandle other = Create(1);
  ASSERT_EQ(figra->SetFollowedObject(car), S_OK);
  // Following an object brings it into view at once. Its position of 1 and 2 degrees reaches the
  // map in micro-degrees, times 1000000.
  ASSERT_EQ(map->moves, (std::vector<RecordingMapWnd::Move>{{1000000, 2000000}}));
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    bool moves;
  };
  // The cases build on each other and must keep their order. The first puts X1 at 5 without moving
  // the map, the second at 6. The third sets 3 * 2 + 0, which is 6 again, so there is nothing to
  // scroll to. Changing another instance does not count, but ShowObject moves the map to that
  // instance without it being followed.
  const Case cases[] = {
      {"SetParameterDouble", [&] { return figra->SetParameterDouble(car, 11, 5.0); }, false},
      {"SetParameterDoubleEx", [&] { return figra->SetParameterDoubleEx(car, 11, 6.0, 1.0, 0.0); }, true},
      {"SetParameterDoubleEx, same point", [&] { return figra->SetParameterDoubleEx(car, 11, 3.0, 2.0, 0.0); }, false},
      {"SetParameterFromText", [&] { return figra->SetParameterFromText(car, 12, L"7"); }, true},
      {"SetParameterConfig", [&] { return figra->SetParameterConfig(car, 12, L"8", 0, 0, nullptr); }, true},
      {"another instance", [&] { return figra->SetParameterDoubleEx(other, 11, 9.0, 1.0, 0.0); }, false},
      {"ShowObject", [&] { return figra->ShowObject(other); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = map->moves.size();
    EXPECT_EQ(c.call(), S_OK);
    EXPECT_EQ(map->moves.size(), before + (c.moves ? 1 : 0));
  }
  // The last move came from ShowObject: the other instance's X1 was set to 9, and its Y1 is still
  // the template's 2.
  EXPECT_EQ(map->moves.back(), (RecordingMapWnd::Move{9000000, 2000000}));
  // The next call moves the followed object from 6 to 4, which would scroll the map if the flag
  // were still on.
  FigraControlTestAccess::SetAutoScroll(ctrl, false);
  const size_t before = map->moves.size();
  EXPECT_EQ(figra->SetParameterDoubleEx(car, 11, 4.0, 1.0, 0.0), S_OK);
  EXPECT_EQ(map->moves.size(), before) << "the map scrolls by itself no more";

  EXPECT_EQ(figra->SetSelectedObject(other), S_OK);
  EXPECT_EQ(ctrl->GetHighlightedFigraObject(), Object(other));
  EXPECT_EQ(figra->SetFollowedObject(0), S_OK);
  EXPECT_EQ(ctrl->GetFollowedFigraObject(), nullptr);
}

TEST_F(FigraHostTest, TheViewExtentsAndShownPositionsUseTheMapsMicroDegrees) {
  ctrl->SetMapCorners(8000000, 49000000, 9000000, 48000000);
  ctrl->SetMapCenterPoint(8500000, 48500000);
  double x1 = kMarker, y1 = kMarker, x2 = kMarker, y2 = kMarker, cx = kMarker, cy = kMarker;
  double degrees = kMarker, metres = kMarker;
  // Outputs the caller does not want may be null here. The coordinates need no map window.
  EXPECT_EQ(figra->GetViewExtents(&x1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(x1, 8.0);
  // Asking for a distance without a map window fails, but the six coordinates are filled in all
  // the same; only the distance keeps its marker.
  EXPECT_EQ(figra->GetViewExtents(&x1, &y1, &x2, &y2, &cx, &cy, &degrees, nullptr), E_HANDLE);
  EXPECT_EQ((std::vector<double>{x1, y1, x2, y2, cx, cy}),
            (std::vector<double>{8.0, 49.0, 9.0, 48.0, 8.5, 48.5}));
  EXPECT_EQ(degrees, kMarker);
  EXPECT_EQ(figra->ShowPosition(8.0, 48.0), E_HANDLE);

  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // Set again so that the distances below rest on these corners, whatever creating the map window
  // did to them.
  ctrl->SetMapCorners(8000000, 49000000, 9000000, 48000000);
  EXPECT_EQ(figra->GetViewExtents(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &degrees, &metres), S_OK);
  // The diagonal of a view one degree wide and one degree high, taken in the plane: the root of 1
  // + 1. The metres are measured between the same two corners.
  EXPECT_DOUBLE_EQ(degrees, std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(metres, VGPSPosition(9000000, 48000000).MetricDistance(VGPSPosition(8000000, 49000000)));

  map->moves.clear();
  // 11.99999999 degrees are 11999999.99 micro-degrees and are cut to 11999999, not rounded up to
  // 12000000.
  EXPECT_EQ(figra->ShowPosition(11.99999999, -47.5), S_OK);
  EXPECT_EQ(figra->ShowPosition(std::numeric_limits<double>::quiet_NaN(), 1.0), E_INVALIDARG);
  // 1e300 does not fit the map's 32-bit micro-degrees, and neither does NaN. Both are refused
  // before the map is asked, so only the first position appears in moves.
  EXPECT_EQ(figra->ShowPosition(1.0, 1e300), E_INVALIDARG);
  EXPECT_EQ(map->moves, (std::vector<RecordingMapWnd::Move>{{11999999, -47500000}}));
}

TEST_F(FigraHostTest, HostPathsByKindAndTheMapsViewCommands) {
  const struct {
    LONG kind;
    HRESULT result;
  } paths[] = {{0, S_OK}, {1, S_OK}, {2, S_OK}, {3, S_OK}, {4, E_FAIL}, {-1, E_FAIL}};
  for (const auto& p : paths) {
    // Each kind gets a different path, so a path stored under the wrong kind shows in the getters
    // below. Kind 2 is checked by its result alone.
    const std::wstring path = L"C:\\data" + std::to_wstring(p.kind);
    EXPECT_EQ(figra->SetHostPath(path.c_str(), p.kind), p.result) << p.kind;
  }
  EXPECT_EQ(ctrl->GetHostDirectory(), "C:\\data0");
  EXPECT_EQ(ctrl->GetHostDirectory1(), "C:\\data1");
  EXPECT_EQ(ctrl->GetHostDirectory3(), "C:\\data3");

  RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  // Drops zooms recorded while the map was created, so that the count below is that of the
  // commands.
  map->zooms.clear();
  for (LONG command = 0; command <= 7; ++command) EXPECT_EQ(figra->RunMapCommand(command), S_OK) << command;
  EXPECT_EQ(figra->RunMapCommand(8), E_FAIL);
  EXPECT_EQ(figra->RunMapCommand(-1), E_FAIL);
  // The eight commands are all accounted for: one zoom to show all, one in, one out, four scrolls
  // and one command passed on by its id. The scroll directions stand in the order of the command
  // numbers.
  ASSERT_EQ(map->zooms.size(), 1u);
  EXPECT_EQ(map->zooms[0].level, -1) << "show all";
  EXPECT_EQ(map->zoomIns, 1);
  EXPECT_EQ(map->zoomOuts, 1);
  EXPECT_EQ(map->scrolls, (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(map->commands, std::vector<UINT>{40017});
}

TEST_F(FigraHostTest, AHostThatRefusesEveryBindingGetsItsErrorsAndKeepsNothing) {
  // The signal exists, so the refusals below come from the failing bind calls and not from an
  // unknown name. Both calls fail, so it does not matter which one the control uses.
  host->AddSignal(Host::FakeSignal("DEVICE:Bus1:Lat"));
  host->FailCall("IHostSink12::BindSignal", E_FAIL, Host::FailMode::WriteOutputs);
  host->FailCall("IHostSink12::BindSignalEx", E_FAIL, Host::FailMode::WriteOutputs);
  UseTemplates({{2, "Car", 1, {"X1=DEVICE:Bus1:Lat", "Y1=DEVICE:Bus1:Lat"}}});
  FigraObjectHandle o = 0;
  Base::Bstr errors;
  // The object is created although none of its parameters could be bound; the caller learns of
  // that from the error text only.
  ASSERT_EQ(figra->CreateObject(1, 0, &o, &errors), S_OK);
  // One line for each refused parameter, X1 and Y1, even though both name the same signal.
  EXPECT_EQ(Text(errors), "DEVICE:Bus1:Lat\r\nDEVICE:Bus1:Lat\r\n");
  EXPECT_EQ(figra->SetParameterConfig(o, 13, L"DEVICE:Bus1:Lat", 0, 0, &errors), S_OK);
  // The text holds this call's refusal alone; the two lines from the creation are gone.
  EXPECT_EQ(Text(errors), "DEVICE:Bus1:Lat\r\n");
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  EXPECT_EQ(figra->DeleteObject(o), S_OK);
  // Deleting an object whose bindings were all refused must not give back a binding the host never
  // handed out.
  EXPECT_TRUE(host->Problems().empty()) << testing::PrintToString(host->Problems());
}

}  // namespace
