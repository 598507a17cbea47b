// Signal source texts, object rows, retargeting to the host's current GPS
// source, the initial binding of the objects and the colour signals, through
// the real control and the fake host. Every test ends with the host's
// binding ledger balanced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "framework/ResStringCache.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "tests/support/DetachedControl.h"

namespace {

using Host::FailMode;
using Host::FakeHost;
using Host::FakeSignal;

// One row of the parser table. The type is expected exactly as written, so "device" stays lower
// case, and a field the text does not fill is expected as an empty string.
struct SourceCase {
  const char* text;
  const char* type;
  const char* fields[4];
  bool flag;
};

// The word before the first colon decides where the later parts land. CONSTANT swaps its two
// parts, so "first:second" gives field 1 "second" and field 2 "first". An unknown type such as
// OTHER leaves field 1 empty and puts "one" in field 2. SCRIPT keeps three parts and drops the
// "d". Quotes protect colons inside a path, and a doubled quote inside them reads as one.
TEST(SignalSourceText, FieldsGoWhereTheTypeSays) {
  const SourceCase cases[] = {
      {"DEVICE:GPS:Latitude", "DEVICE", {"GPS", "Latitude", "", ""}, false},
      {"device:GPS:Latitude:P", "device", {"GPS", "Latitude", "", ""}, true},
      {"FILE:\"C:\\data\\a:b.dat\":Lat::0", "FILE", {"C:\\data\\a:b.dat", "Lat", "", "0"}, false},
      {"FILE:\"say \"\"hi\"\"\":S::0", "FILE", {"say \"hi\"", "S", "", "0"}, false},
      {"SCRIPT:a:b:c:d", "SCRIPT", {"a", "b", "c", ""}, false},
      {"DOTNETSCRIPT:a:b", "DOTNETSCRIPT", {"a", "b", "", ""}, false},
      {"CONSTANT:first:second", "CONSTANT", {"second", "first", "", ""}, false},
      {"Speed", "Speed", {"", "", "", ""}, false},
      {"OTHER:one:two", "OTHER", {"", "one", "", ""}, false},
      {"", "", {"", "", "", ""}, false},
      {"FILE:\"unclosed:x", "FILE", {"unclosed:x", "", "", ""}, false},
  };
  for (const SourceCase& c : cases) {
    SCOPED_TRACE(c.text);
    // Outputs start with wrong values, so a field the parser forgets to clear shows up as "stale",
    // and a flag it forgets to reset stays true.
    CString type("stale"), f[4] = {"stale", "stale", "stale", "stale"};
    bool flag = true;
    ParseSignalSource(c.text, type, f[0], f[1], f[2], f[3], flag);
    EXPECT_STREQ(type, c.type);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(f[i], c.fields[i]) << "field " << i + 1;
    EXPECT_EQ(flag, c.flag);
  }
  CString type("x"), a, b, c, d;
  bool flag = true;
  // A null text must still write its outputs: type loses its "x" and the flag drops to false.
  ParseSignalSource(nullptr, type, a, b, c, d, flag);
  EXPECT_STREQ(type, "");
  EXPECT_FALSE(flag);
  // A quoted field beyond 65 535 characters reads as empty.
  const std::string longFile = "FILE:\"" + std::string(70000, 'f') + "\":S::0";
  // Only the oversized field is lost. Parsing goes on behind its closing quote, so field 2 still
  // reads "S".
  ParseSignalSource(longFile.c_str(), type, a, b, c, d, flag);
  EXPECT_STREQ(a, "");
  EXPECT_STREQ(b, "S");
}

// Fixture for tests that need known signals on the host. Current-source setup is left to each test
// through SetSource, because having no current source is itself a tested case.
class SignalSourcesTest : public TestSupport::DetachedControlTest {
 protected:
  // Keeps the ids the fake hands out, so tests can compare bindings with them instead of assuming
  // numbers.
  void PrepareHost(FakeHost& fake) override {
    lon = fake.AddSignal(FakeSignal("Lon"));
    color = fake.AddSignal(FakeSignal("Color"));
    other = fake.AddSignal(FakeSignal("Other"));
  }
  // The host's current GPS source: a device (equal properties) or a file.
  void SetSource(const char* name, bool device) {
    FakeSignal source(name);
    // The two device values differ only in letter case, so they match only in a comparison that
    // ignores case. The file values differ altogether.
    source.properties[0x30018] = device ? "GPS" : "C:\\runs\\drive.dat";
    source.properties[0x21] = device ? "gps" : "recorded";
    // The signal goes in first because the source entry carries its id. Adding the source does not
    // select it; SetOwnSource does that.
    const ULONG id = host->AddSignal(source);
    host->AddSource(Host::FakeSource{name, id, device});
    host->SetOwnSource(name);
  }
  // Splits at each comma and keeps empty fields, so n commas give n + 1 fields: "a,,b" gives three
  // and an empty row gives one empty field. Quotes get no special treatment.
  static std::vector<std::string> Fields(const CString& row) {
    std::vector<std::string> fields;
    std::string text(row.GetString());
    size_t start = 0;
    for (;;) {
      const size_t comma = text.find(',', start);
      // At the last field comma is npos. The length is then far beyond the text, and substr cuts
      // it down to what remains.
      fields.push_back(text.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return fields;
  }
  // Returns copies of the ledger entries, released ones included. The size therefore counts
  // bindings ever made under the name; check live, or LiveBindingCount, to learn what is still
  // held.
  std::vector<Host::FakeBinding> BindingsNamed(const std::string& bindingName) {
    std::vector<Host::FakeBinding> found;
    for (const Host::FakeBinding& b : host->Bindings())
      if (b.bindingName == bindingName) found.push_back(b);
    return found;
  }

  ULONG lon = 0, color = 0, other = 0;
};

TEST_F(SignalSourcesTest, RowsCarryTwentyTwoFieldsBothWays) {
  VGPSObject object(0, 0, true);
  object.SetHandle(42);
  // The semicolon does not survive the export: "Car;1" comes out as "Car1".
  object.SetAttribute("DisplayName", "Car;1");
  object.SetAttribute("GPS_x", "8.000000");
  object.SetAttribute("Image_File", "");
  object.SetSignalHandle("GPS_y", lon);
  const CString row = ctrl->ExportGpsObjectRow(&object);
  std::vector<std::string> fields = Fields(row);
  ASSERT_EQ(fields.size(), 22u) << row.GetString();
  EXPECT_EQ(fields[0], "42");
  EXPECT_EQ(fields[1], "Car1");
  EXPECT_EQ(fields[2], "8.000000");
  EXPECT_EQ(fields[3], "0") << "unbound: host id 0";
  EXPECT_EQ(fields[4], "Lon") << "bound: the host's name of the signal";
  EXPECT_EQ(fields[5], std::to_string(lon));
  EXPECT_EQ(fields[12], "0") << "an empty image file";
  EXPECT_STREQ(ctrl->ExportGpsObjectRow(nullptr), "");

  VGPSObject target(0, 0, true);
  // Starting at field 2, each signal takes a pair of fields, value then host id. The ids are read
  // by their prefix, so "0x10" becomes 16 and "010" becomes 8.
  ctrl->ImportGpsObjectRow(&target, "7,Bus,1,0x10,2,010,3,0,4,0,5,0,img.bmp,1,0,2,0,1,0,1,0,1");
  EXPECT_STREQ(target.GetAttribute("DisplayName"), "Bus");
  uint32_t id = 99;
  ASSERT_TRUE(target.LookupSignalHandle("GPS_x", id));
  EXPECT_EQ(id, 16u);
  ASSERT_TRUE(target.LookupSignalHandle("GPS_y", id));
  EXPECT_EQ(id, 8u) << "octal";
  EXPECT_STREQ(target.GetAttribute("Image_File"), "img.bmp");
  EXPECT_STREQ(target.GetAttribute("Master"), "1");
  EXPECT_EQ(target.GetHandle(), 0u) << "field 0 is not used";

  // Rows of 21 fields, of 23 fields and of no text. The count is checked before anything is
  // stored, so a bad row leaves the default name and no signal instead of a half-filled object.
  for (const char* bad : {"7,Bus,1,0x10,2,010,3,0,4,0,5,0,img.bmp,1,0,2,0,1,0,1,0",
                          "7,Bus,1,0x10,2,010,3,0,4,0,5,0,img.bmp,1,0,2,0,1,0,1,0,1,9", ""}) {
    VGPSObject untouched(0, 0, true);
    ctrl->ImportGpsObjectRow(&untouched, bad);
    EXPECT_STREQ(untouched.GetAttribute("DisplayName"), "GPS Object") << bad;
    EXPECT_EQ(untouched.GetSignalCount(), 0) << bad;
  }
}

TEST_F(SignalSourcesTest, RestoreRetargetsSignalReferencesToTheCurrentDevice) {
  SetSource("GPS", true);
  const ULONG newLon = host->AddSignal(FakeSignal("DEVICE:GPS:Longitude"));
  // The old device's signal also exists on the host. A reference left on "Old" would still bind,
  // so only the expected text and id prove that it was moved.
  host->AddSignal(FakeSignal("DEVICE:Old:Longitude"));
  VGPSObject object(0, 0, true);
  object.SetAttribute("DisplayName", "Car");
  object.SetAttribute("GPS_x", "DEVICE:Old:Longitude");
  object.SetAttribute("GPS_y", "DEVICE:Old:Missing");
  object.SetAttribute("GPS_z", "12.5");
  object.SetAttribute("GPS_speed", "DEVICE:Environment:Speed");
  CString row = ctrl->ExportGpsObjectRow(&object);
  CString errors;
  // Restore edits the row in place and goes on after a missing signal. The result is false because
  // of GPS_y, yet GPS_x is already rewritten to the current device.
  EXPECT_FALSE(ctrl->RestoreGpsObjects(row, errors));
  EXPECT_STREQ(errors, LoadResString(8032) + "GPS_y: Missing\n");
  const std::vector<std::string> fields = Fields(row);
  ASSERT_EQ(fields.size(), 22u);
  EXPECT_EQ(fields[2], "DEVICE:GPS:Longitude");
  EXPECT_EQ(fields[3], std::to_string(newLon));
  EXPECT_EQ(fields[4], "DEVICE:Old:Missing") << "a missing signal leaves its field";
  EXPECT_EQ(fields[6], "12.5") << "a constant is kept";
  EXPECT_EQ(fields[10], "DEVICE:Environment:Speed") << "environment signals are not retargeted";
  // The check binding was made under the check name and released at once.
  const auto checks = BindingsNamed("Car/GPS_xCheckOnly");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_FALSE(checks[0].live);
  // One attempt for GPS_x and one for GPS_y. The constant and the environment signal cause no bind
  // call.
  EXPECT_EQ(host->CallCount("IHostSink12::BindSignal"), 2u);
}

TEST_F(SignalSourcesTest, RestoreRetargetsToTheCurrentFileAndRefusesWhenNotAllowed) {
  SetSource("Drive", false);
  host->AddSignal(FakeSignal("FILE:\"C:\\runs\\drive.dat\":Lat::0"));
  VGPSObject object(0, 0, true);
  object.SetAttribute("GPS_y", "FILE:\"C:\\old.dat\":Lat::0");
  CString row = ctrl->ExportGpsObjectRow(&object);
  CString errors;
  EXPECT_TRUE(ctrl->RestoreGpsObjects(row, errors));
  // Only the quoted path is exchanged; the parts behind it, "Lat" and "0", are carried over.
  EXPECT_EQ(Fields(row)[4], "FILE:\"C:\\runs\\drive.dat\":Lat::0");

  host->SetConfigurationAllowed(0);
  CString unchanged = ctrl->ExportGpsObjectRow(&object);
  EXPECT_FALSE(ctrl->RestoreGpsObjects(unchanged, errors));
  CString empty;
  // Configuration is allowed again first, so that this refusal can come only from the empty row.
  host->SetConfigurationAllowed(1);
  EXPECT_FALSE(ctrl->RestoreGpsObjects(empty, errors));
}

TEST_F(SignalSourcesTest, RestoreWithoutCurrentSourceChangesNothing) {
  VGPSObject object(0, 0, true);
  object.SetAttribute("GPS_x", "DEVICE:Old:Longitude");
  const CString original = ctrl->ExportGpsObjectRow(&object);
  CString row = original;
  CString errors("before");
  // WriteOutputs makes the fake fill in its results and still return the error, so the control has
  // to go by the return code. A failed lookup counts as having no current source: success, with
  // row and errors untouched.
  host->FailCall("IHostSink::FindSource", E_FAIL, FailMode::WriteOutputs);
  EXPECT_TRUE(ctrl->RestoreGpsObjects(row, errors));
  EXPECT_STREQ(row, original);
  EXPECT_STREQ(errors, "before");
  EXPECT_EQ(host->CallCount("IHostSink12::BindSignal"), 0u);
}

TEST_F(SignalSourcesTest, InitializeBindsADefaultMasterToTheCurrentDevice) {
  SetSource("GPS", true);
  // The signals are named after the attribute keys, which is what a default master looks for on
  // the current device.
  for (const char* key : {"GPS_x", "GPS_y", "GPS_z", "GPS_course", "GPS_speed"}) {
    const ULONG id = host->AddSignal(FakeSignal(std::string("DEVICE:GPS:") + key));
    host->SetValue(id, std::string(key) == "GPS_x" ? 9.5 : 1.0);
  }
  EXPECT_TRUE(ctrl->InitializeGpsObjects());
  ASSERT_EQ(ctrl->GetGpsObjects().GetCount(), 2);
  VGPSObject* master = ctrl->GetMasterObject();
  ASSERT_NE(master, nullptr);
  EXPECT_TRUE(master->IsMaster());
  EXPECT_NE(master->GetHandle(), 0u);
  EXPECT_TRUE(master->IsTrackVisible());
  EXPECT_STREQ(master->GetAttribute("TrackVisible"), "1");
  EXPECT_EQ(master->GetSignalCount(), 5);
  // GPS_x feeds the longitude, which is held in millionths: 9.5 becomes 9500000.
  EXPECT_EQ(master->GetLongitude(), 9500000) << "the current values were read";
  EXPECT_STREQ(ctrl->GetSourceDeviceName(), "GPS");
  EXPECT_EQ(BindingsNamed("GPS Object/GPS_course").size(), 1u);

  // A second run releases the first run's bindings before it binds anew.
  EXPECT_TRUE(ctrl->InitializeGpsObjects());
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 2);
  // Five, not ten: both runs bind five signals, and those of the first are gone.
  EXPECT_EQ(host->LiveBindingCount(), 5u);
}

TEST_F(SignalSourcesTest, InitializeWithoutSourceOrHostInterfaces) {
  EXPECT_TRUE(ctrl->InitializeGpsObjects()) << "no current source: the objects stay unbound";
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 2);
  EXPECT_EQ(host->CallCount("IHostSink12::BindSignal"), 0u);
  // A missing source still counts as success, but without this interface initialization must fail.
  connections.Unadvise(__uuidof(IHostSink8));
  EXPECT_FALSE(ctrl->InitializeGpsObjects());
}

// The first argument picks the colour slot and with it the prefix of the binding name: 0 gives
// TrackColor, 1 MarkColor and 2 MarkFillColor. An empty name or slot 3 is refused with E_FAIL.
TEST_F(SignalSourcesTest, ColourSignalsBindRenameAndReplace) {
  EXPECT_EQ(ctrl->SelectColorObjectSignal(1, "", false), E_FAIL);
  EXPECT_EQ(ctrl->SelectColorObjectSignal(3, "Color", false), E_FAIL);
  EXPECT_EQ(ctrl->SelectColorObjectSignal(1, "NoSuchSignal", false), E_INVALIDARG)
      << "the binding's failure comes back unchanged";

  EXPECT_EQ(ctrl->SelectColorObjectSignal(1, "Color", false), S_OK);
  VHostSignalRecord* record = ctrl->GetColorSignalRecord(1);
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(record->GetDisplayName(), "item:Color");
  EXPECT_STREQ(record->GetName(), "Color");
  EXPECT_STREQ(record->GetBindingName(), "MarkColor/item:Color");
  EXPECT_EQ(record->GetId(), color);
  EXPECT_EQ(BindingsNamed("MarkColor/item:Color").size(), 1u);

  // A host that fails the text (but writes it): the new binding goes back,
  // the old colour signal stays.
  host->FailCall("IHostSink::GetSignalText", E_FAIL, FailMode::WriteOutputs, other);
  EXPECT_EQ(ctrl->SelectColorObjectSignal(1, "Other", false), E_FAIL);
  // The slot must hold the very same record, not an equal one. The old signal may be released only
  // after the new one is bound and its text read, otherwise a failure here would leave the slot
  // empty.
  EXPECT_EQ(ctrl->GetColorSignalRecord(1), record);
  EXPECT_EQ(host->LiveBindingCount(), 1u);

  host->ClearFailures();
  EXPECT_EQ(ctrl->SelectColorObjectSignal(1, "Other", false), S_OK);
  EXPECT_STREQ(ctrl->GetColorSignalRecord(1)->GetName(), "Other");
  EXPECT_EQ(host->LiveBindingCount(), 1u) << "the previous colour signal was released";
}

TEST_F(SignalSourcesTest, RebindingAColourSignalNeverReleasesTwice) {
  ASSERT_EQ(ctrl->SelectColorObjectSignal(0, "Color", false), S_OK);
  VHostSignalRecord* record = ctrl->GetColorSignalRecord(0);
  // Continue with the returned record, which is the one the slot now holds. The signal and its
  // name change, but the binding name keeps the earlier "item:Color".
  VHostSignalRecord* rebound = ctrl->RebindColorSignal(record, other);
  ASSERT_NE(rebound, nullptr);
  EXPECT_EQ(ctrl->GetColorSignalRecord(0), rebound);
  EXPECT_EQ(rebound->GetId(), other);
  EXPECT_STREQ(rebound->GetName(), "Other");
  EXPECT_STREQ(rebound->GetBindingName(), "TrackColor/item:Color");

  // The host cannot name the new signal: the record comes back unbound and
  // a later release does not call the host for it again.
  host->FailCall("IHostSink::GetSignalName", E_FAIL, FailMode::WriteOutputs);
  VHostSignalRecord* kept = ctrl->RebindColorSignal(rebound, 0xDEAD);
  EXPECT_EQ(kept, rebound);
  // Id 0 marks the record as unbound. The old binding is already released at this point, so
  // keeping its id would make the release below hand it back a second time.
  EXPECT_EQ(kept->GetId(), 0u);
  ctrl->ReleaseColorSignal(0);
  EXPECT_EQ(ctrl->GetColorSignalRecord(0), nullptr);
  EXPECT_EQ(host->LiveBindingCount(), 0u);
}

TEST_F(SignalSourcesTest, SignalPickedInTheHostBecomesThePendingColour) {
  // Seven is neither 0 nor 1, so the test can tell an output that was written from one left alone.
  ULONG handled = 7;
  ctrl->SetPendingColorKind(2);
  ctrl->OnSignalSelected(color, 0, &handled);
  EXPECT_EQ(handled, 1u);
  ASSERT_NE(ctrl->GetColorSignalRecord(2), nullptr);
  EXPECT_STREQ(ctrl->GetColorSignalRecord(2)->GetBindingName(), "MarkFillColor/item:Color");

  handled = 7;
  host->FailCall("IHostSink::GetSignalName", E_FAIL, FailMode::WriteOutputs);
  // A pick that fails leaves handled untouched and the colour chosen before it in place.
  ctrl->OnSignalSelected(other, 0, &handled);
  EXPECT_EQ(handled, 7u);
  EXPECT_EQ(ctrl->GetColorSignalRecord(2)->GetId(), color);
}

}  // namespace
