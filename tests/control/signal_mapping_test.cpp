// The signal assignment through a scripted form: the messages of the form
// protocol both ways, the bounded text conversions, and command 40027
// applying the rows, with its locks, the host's signal-mapping bracket and
// the binding ledger balanced at the end of every test; last, the command as
// the host's menu sends it, to a control with its map and info pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "control/SignalMappingDlg.h"
#include "control_host_fixture.h"
#include "embedded_control.h"
#include "framework/ResStringCache.h"
#include "info/InfoWnd.h"
#include "maps/locations/DialogDriver.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "scripted_form.h"

namespace {

using FormTesting::ScriptedForm;
using Host::FakeHost;
using Host::FakeSignal;
using namespace SignalMapping;

// Runs the signal assignment against a scripted form, from single messages up to command 40027 in
// an embedded control. A test gives the adapter's form a script; the dialog or AssignSignals opens
// that form, the script reads what it was sent and may answer with rows, and the test then checks
// objects, bindings and locks. The text helpers change single fields of rows the control exported.
// Message boxes go to a recorder that reads the host through a global pointer, so SetUp must set
// that pointer and TearDown clear it before the host goes.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// The reverse of Split: the separator stands before each part but the first, so empty fields
// survive the way there and back and keep their index.
std::string Join(const std::vector<std::string>& parts, char separator) {
  std::string text;
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(1, separator) : "") + parts[i];
  return text;
}

// row with field index replaced.
std::string WithField(const std::string& row, size_t index, const std::string& value) {
  std::vector<std::string> fields = Split(row, ',');
  // at throws for an index past the last field, so a row that is too short fails the test instead
  // of being written out of bounds.
  fields.at(index) = value;
  return Join(fields, ',');
}

// The message boxes shown, and what the control looked like at that moment.
struct BoxSeen {
  std::string text;
  UINT type;
  size_t stateNotices;  // IHostSink::NotifyStateChanged calls made before the box
  // The host's signal-mapping depth: 1 inside the bracket, 0 outside it, -1 when no host was set.
  int mappingDepth;
};
// Global because the message box hook is a plain function pointer and cannot carry the fixture
// along.
std::vector<BoxSeen> g_boxes;
FakeHost* g_boxHost = nullptr;
int RecordBox(HWND, const char* text, const char*, UINT type) {
  // A null text is stored as an empty one, since a std::string must not be built from a null
  // pointer.
  g_boxes.push_back({text ? text : "", type,
                     g_boxHost ? g_boxHost->CallCount("IHostSink::NotifyStateChanged") : 0,
                     g_boxHost ? g_boxHost->SignalMappingDepth() : -1});
  // Answers as if OK had been pressed. No real box opens, so nothing waits for a user.
  return IDOK;
}

class SignalMappingTest : public ControlTesting::ControlWithHostTest {
 protected:
  void SetUp() override {
    ControlWithHostTest::SetUp();
    // The ids the host gives out are kept, so that a test can tell which signal an attribute is
    // bound to. Speed gets the fixed id 17 instead, which lets a pick be written out as Speed;17.
    lon = host->AddSignal(FakeSignal("Lon"));
    lat = host->AddSignal(FakeSignal("Lat"));
    FakeSignal speed("Speed");
    speed.id = 17;
    speed.shortName = "Speed";
    host->AddSignal(speed);
    g_boxes.clear();
    g_boxHost = host;
    previousBox = AfxSetMessageBoxProc(&RecordBox);
  }
  void TearDown() override {
    // The hook and the host pointer go before the base tears the host down; a box shown during
    // that teardown must not reach a recorder that reads a dead host.
    AfxSetMessageBoxProc(previousBox);
    g_boxHost = nullptr;
    ControlWithHostTest::TearDown();
  }

  // An object bound to the host through the control's own binding road.
  VGPSObject* AddObject(const char* name, std::initializer_list<std::pair<const char*, const char*>> keys,
                        bool master = false) {
    auto* object = new VGPSObject(0, 0, true);
    object->SetAttribute("DisplayName", name);
    object->SetDisplayName(name);
    // From here the object belongs to the control's list, and no test deletes it.
    ctrl->AppendGpsObject(object);
    for (const auto& [key, signal] : keys)
      EXPECT_TRUE(ctrl->BindAttributeToSignal(object, signal, key, false)) << key;
    if (master) ctrl->SetMasterObject(object);
    return object;
  }
  // Starts at index 1 because the head of the list is the marker, which is no object of the user.
  // With nothing behind it FindIndex gives null and the result is empty.
  std::vector<VGPSObject*> Objects() {
    std::vector<VGPSObject*> objects;
    for (POSITION pos = ctrl->GetGpsObjects().FindIndex(1); pos;)
      objects.push_back(ctrl->GetGpsObjects().GetNext(pos));
    return objects;
  }
  std::string RowOf(VGPSObject* object) { return ctrl->ExportGpsObjectRow(object).GetString(); }
  // 0 stands for an attribute without a signal, because id keeps its starting value when the
  // lookup finds none.
  uint32_t HandleOf(const char* key, VGPSObject* object) {
    uint32_t id = 0;
    object->LookupSignalHandle(key, id);
    return id;
  }
  // Runs the form of a VSignalMappingDlg over rows with script; Show's result.
  bool RunDialog(CString& rows, std::function<int32_t(ScriptedForm&)> script) {
    adapter.form.script = std::move(script);
    VSignalMappingDlg dlg(ctrl, ctrl->GetSink(), &rows, "C:\\module\\");
    return dlg.Show();
  }
  // An empty script makes the form confirm at once with result 1 but without sending rows. A
  // script may capture locals by reference, as AssignSignals returns only after the form has
  // closed.
  void Assign(std::function<int32_t(ScriptedForm&)> script) {
    adapter.form.script = std::move(script);
    ctrl->AssignSignals();
  }

  ULONG lon = 0, lat = 0;
  // As a member it is registered before SetUp and withdrawn after TearDown, so the scripted form
  // is served for the whole test.
  FormTesting::ScriptedAdapter adapter;
  AFX_MESSAGEBOX_PROC previousBox = nullptr;
};

// ---------------------------------------------------------------------------
// The dialog and the form protocol

TEST_F(SignalMappingTest, ShowHandsTheDirectoryThenTheRowsAndIsTrueOnlyForResultOne) {
  struct Case {
    const char* name;
    int32_t result;
    bool throws;
    bool expected;
  };
  // Only 1 counts as confirmed. In the last case the script throws before it can return its 1, and
  // Show has to turn the exception into false instead of letting it out.
  const Case cases[] = {{"confirmed", 1, false, true},
                        {"cancelled", 2, false, false},
                        {"failed", -1, false, false},
                        {"threw", 1, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one adapter, so its counters start again each time. The received messages
    // need no reset here, since creating a form clears them.
    adapter.created = adapter.destroyed = 0;
    CString rows("5,Car,1,0");
    const bool shown = RunDialog(rows, [&](ScriptedForm&) -> int32_t {
      if (c.throws) throw std::runtime_error("form failure");
      return c.result;
    });
    EXPECT_EQ(shown, c.expected);
    EXPECT_EQ(adapter.typeAsked, "NavrelForms.SignalMappingDlg");
    EXPECT_EQ(adapter.created, 1);
    EXPECT_EQ(adapter.destroyed, 1) << "the wrapper goes back on every way out";
    const auto& got = adapter.form.received;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, kModuleDirectory);
    EXPECT_EQ(got[0].text, "C:\\module\\");
    // Sizes are bytes of UTF-16 without the closing zero: the directory has 10 characters and so
    // 20 bytes, the row below 9 and so 18.
    EXPECT_EQ(got[0].size, 2u * 10u);
    EXPECT_EQ(got[1].id, kRows);
    EXPECT_EQ(got[1].text, "5,Car,1,0");
    EXPECT_EQ(got[1].size, 2u * 9u);
    EXPECT_EQ(adapter.form.language, static_cast<uint32_t>(ctrl->GetLanguageCode()));
    EXPECT_STREQ(rows, "5,Car,1,0") << "no message 49: the rows stay";
  }
}

TEST_F(SignalMappingTest, WithoutAFormShowIsFalseAndSendsNothing) {
  adapter.refuse = true;
  CString rows("x");
  EXPECT_FALSE(RunDialog(rows, nullptr));
  EXPECT_EQ(adapter.form.shown, 0);
  EXPECT_TRUE(adapter.form.received.empty());
}

TEST_F(SignalMappingTest, FormRequestsGetTheirAnswers) {
  // Two directories are set to show which one a path is made relative to: C:\host\bmp\car.bmp
  // becomes bmp\car.bmp, so it is the one of kind 0.
  ctrl->SetHostDirectory("C:\\host\\", 0);
  ctrl->SetHostDirectory("C:\\other\\", 3);
  struct Case {
    const char* name;
    uint32_t id;
    std::wstring data;
    int32_t answer;
    std::vector<std::pair<uint32_t, std::string>> sent;
  };
  const std::vector<Case> cases = {
      {"pick", kPickSignal, L"", 1, {{kPickedSignal, "Speed;17"}}},
      {"relative path", kMakeRelative, L"C:\\host\\bmp\\car.bmp", 1, {{kRelativePath, "bmp\\car.bmp"}}},
      {"help", kShowHelp, L"", 1, {}},
      {"unknown id", 77, L"whatever", 1, {}},
      {"empty retarget", kRetarget, L"", 1, {}},
      // Without a current source there is nothing to retarget: the row comes back alone.
      {"retarget", kRetarget, L"3,Car,Lon,0", 1, {{kRetargetedRow, "3,Car,Lon,0"}}},
  };
  host->SetSelectSignalPick(17);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString rows;
    // Starts at a value no case expects, so a message that was never answered cannot pass for one
    // that was.
    int32_t answer = -5;
    RunDialog(rows, [&](ScriptedForm& form) {
      // The directory and the rows arrive before the script runs; dropping them leaves only what
      // the request itself brings back.
      form.received.clear();
      answer = form.Send(c.id, c.data);
      return 2;
    });
    EXPECT_EQ(answer, c.answer);
    std::vector<std::pair<uint32_t, std::string>> sent;
    for (const auto& r : adapter.form.received) {
      sent.emplace_back(r.id, r.text);
      EXPECT_EQ(r.size, r.text.size()) << "8-bit texts count their bytes, no zero";
    }
    EXPECT_EQ(sent, c.sent);
  }
  // Of the six requests in the table only the help one may reach the host's help.
  ASSERT_EQ(host->HelpRequests().size(), 1u);
  EXPECT_EQ(host->HelpRequests()[0].data, kHelpTopic);
  EXPECT_EQ(host->HelpRequests()[0].command, 1u);

  // A pick the host refuses answers false and sends nothing.
  host->FailCall("IHostSink::SelectSignal", E_FAIL);
  CString rows;
  RunDialog(rows, [&](ScriptedForm& form) {
    form.received.clear();
    EXPECT_EQ(form.Send(kPickSignal, L""), 0);
    return 2;
  });
  EXPECT_TRUE(adapter.form.received.empty());
}

TEST_F(SignalMappingTest, RetargetingReportsMissingSignalsBeforeTheRow) {
  ControlTesting::SetCurrentSource(host, "GPS");
  host->AddSignal(FakeSignal("DEVICE:GPS:Longitude"));
  // This object is never added to the control. It only serves to export a well-formed row, which
  // the form then sends back as text.
  VGPSObject object(0, 0, true);
  object.SetAttribute("DisplayName", "Car");
  object.SetAttribute("GPS_x", "DEVICE:Old:Longitude");
  object.SetAttribute("GPS_y", "DEVICE:Old:Missing");
  const std::string row = RowOf(&object);
  CString rows;
  int32_t answer = -5;
  RunDialog(rows, [&](ScriptedForm& form) {
    form.received.clear();
    answer = form.Send(kRetarget, std::wstring(row.begin(), row.end()));
    return 2;
  });
  // One missing signal is enough for the answer 0, although the row is still sent.
  EXPECT_EQ(answer, 0);
  // The order matters: the form learns what is missing before it takes over the changed row.
  ASSERT_EQ(adapter.form.ReceivedIds(), (std::vector<uint32_t>{kRetargetErrors, kRetargetedRow}));
  // The report names the attribute and the last part of its old signal name, so DEVICE:Old:Missing
  // appears as Missing.
  EXPECT_EQ(adapter.form.received[0].text, std::string(LoadResString(8032)) + "GPS_y: Missing\n");
  EXPECT_EQ(Split(adapter.form.received[1].text, ',').at(2), "DEVICE:GPS:Longitude");
}

// The size counts bytes, two for each UTF-16 unit. Reading ends at that size or at the first zero,
// whichever comes first, and what the target held before is replaced.
TEST(SignalMappingText, ConversionReadsNoFurtherThanTheSizeAndHasRoomForEveryByte) {
  std::string text = "stale";
  // Three Japanese characters are six bytes in code page 932: all six come
  // through, although the UTF-16 size is six bytes as well.
  ASSERT_TRUE(ConvertFormText(L"\u65E5\u672C\u8A9E", 6, 932, text));
  EXPECT_EQ(text, "\x93\xFA\x96\x7B\x8C\xEA");
  const wchar_t unterminated[3] = {L'a', L'b', L'c'};
  // 4 bytes are two units, so c is left out. The array has no zero, which means that only the size
  // can stop the reading.
  ASSERT_TRUE(ConvertFormText(unterminated, 4, CP_ACP, text));
  EXPECT_EQ(text, "ab") << "a size shorter than the text cuts it";
  ASSERT_TRUE(ConvertFormText(unterminated, 5, CP_ACP, text));
  EXPECT_EQ(text, "ab") << "half a character is no character";
  ASSERT_TRUE(ConvertFormText(L"ab\0cd", 10, CP_ACP, text));
  EXPECT_EQ(text, "ab") << "the text ends at its zero";
  ASSERT_TRUE(ConvertFormText(L"ab", 4000, CP_ACP, text));
  EXPECT_EQ(text, "ab") << "a size beyond the zero is not followed";
  // A null pointer counts as an empty text whatever the size says, and is no failure.
  ASSERT_TRUE(ConvertFormText(nullptr, 8, CP_ACP, text));
  EXPECT_EQ(text, "");
}

TEST_F(SignalMappingTest, ResultRowsAreTakenWithinTheirSize) {
  CString rows("before");
  const wchar_t unterminated[4] = {L'1', L',', L'A', L'B'};
  EXPECT_TRUE(RunDialog(rows, [&](ScriptedForm& form) {
    // 6 bytes are three units: 1, the comma and A. Without the limit the reading would run past
    // the array, which has no zero.
    EXPECT_EQ(form.listener->OnMessage(kResultRows, unterminated, 6), 1);
    return 1;
  }));
  EXPECT_STREQ(rows, "1,A");
  EXPECT_TRUE(RunDialog(rows, [&](ScriptedForm& form) {
    // The pointer is valid and the first unit is not zero, so the empty result can come only from
    // the size.
    form.listener->OnMessage(kResultRows, unterminated, 0);
    return 1;
  }));
  EXPECT_STREQ(rows, "") << "a size of 0 is an empty answer";
}

// ---------------------------------------------------------------------------
// Command 40027

TEST_F(SignalMappingTest, AssignmentDoesNothingWhenTheHostOrTheStateForbidsIt) {
  AddObject("A", {{"GPS_x", "Lon"}}, true);
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"configuring not allowed", [&] { host->SetConfigurationAllowed(0); }},
      {"second host", [&] {
         CStringArray lines;
         lines.Add("IsBrisen=1");
         ctrl->ReadConfigurationLines(lines);
       }},
      {"without IHostSink12", [&] { connections.Unadvise(__uuidof(IHostSink12)); }},
  };
  for (const auto& [name, setup] : cases) {
    SCOPED_TRACE(name);
    setup();
    Assign(nullptr);
    EXPECT_EQ(adapter.created, 0);
    // The command is refused before the bracket opens, so the host is owed no leaving call.
    EXPECT_EQ(host->CallCount("IHostSink12::EnterSignalMapping"), 0u);
  }
  // The bindings were never touched; release them while IHostSink12 is back.
  EXPECT_EQ(connections.Advise(ctrl->GetControllingUnknown(), __uuidof(IHostSink12), host), S_OK);
}

TEST_F(SignalMappingTest, WhileMeasuringNothingHappens) {
  ITelmiraActiveX* telmira = nullptr;
  ASSERT_EQ(ctrl->GetControllingUnknown()->QueryInterface(__uuidof(ITelmiraActiveX),
                                                          reinterpret_cast<void**>(&telmira)),
            S_OK);
  telmira->OnMeasurementStart();
  Assign(nullptr);
  // Measuring is stopped again, so that the teardown meets an idle control.
  telmira->OnMeasurementStop();
  telmira->Release();
  EXPECT_EQ(adapter.created, 0);
  EXPECT_EQ(host->CallCount("IHostSink12::EnterSignalMapping"), 0u);
}

TEST_F(SignalMappingTest, AFormNotConfirmedChangesNothingAndTheBracketCloses) {
  VGPSObject* a = AddObject("A", {{"GPS_x", "Lon"}, {"GPS_y", "Lat"}}, true);
  // Taken before the command, because the form must be handed exactly this row.
  const std::string handedOut = RowOf(a);
  struct Case {
    const char* name;
    std::function<int32_t(ScriptedForm&)> end;
  };
  const Case cases[] = {
      {"cancel", [](ScriptedForm&) { return 2; }},
      {"rows, then cancel",
       [](ScriptedForm& form) {
         // The rows do arrive, but the result 2 after them withdraws them. Taken alone, this
         // answer would remove A.
         form.Answer("nothing");
         return 2;
       }},
      {"form throws", [](ScriptedForm&) -> int32_t { throw std::runtime_error("form failure"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool locksHeld = false;
    int depth = 0;
    // Counted anew in each case, so the comparison below covers this run alone.
    const size_t releases = host->CallCount("IHostSink12::ReleaseSignal");
    Assign([&](ScriptedForm& form) {
      depth = host->SignalMappingDepth();
      EXPECT_EQ(ctrl->GetSignalMappingDlg() != nullptr, true);
      // Another thread finds both locks taken while the form is open.
      std::atomic<int> free{0};
      // It has to be another thread: a critical section lets its owner enter again, so a try from
      // this thread would succeed and prove nothing.
      std::thread([&] {
        if (TryEnterCriticalSection(&ctrl->GetObjectsLock())) {
          ++free;
          LeaveCriticalSection(&ctrl->GetObjectsLock());
        }
        if (TryEnterCriticalSection(&ctrl->GetFigraLock())) {
          ++free;
          LeaveCriticalSection(&ctrl->GetFigraLock());
        }
      }).join();
      locksHeld = free == 0;
      EXPECT_EQ(form.TextOf(kRows), handedOut);
      return c.end(form);
    });
    EXPECT_TRUE(locksHeld);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(host->SignalMappingDepth(), 0);
    EXPECT_EQ(ctrl->GetSignalMappingDlg(), nullptr);
    // No signal was released, so the old bindings were left in place and not given back and made
    // again.
    EXPECT_EQ(host->CallCount("IHostSink12::ReleaseSignal"), releases);
    ASSERT_EQ(Objects(), std::vector<VGPSObject*>{a});
    EXPECT_EQ(HandleOf("GPS_x", a), lon);
    EXPECT_EQ(host->LiveBindingCount(), 2u);
  }
  // Both locks are free again for another thread.
  std::thread([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&ctrl->GetObjectsLock()));
    LeaveCriticalSection(&ctrl->GetObjectsLock());
  }).join();
}

TEST_F(SignalMappingTest, OnlyTheMarkerGivesAnEmptyRowsTextAndNothingLeavesADefaultMaster) {
  Assign([](ScriptedForm& form) {
    // The marker is in the list but is not exported, so a control without objects sends an empty
    // text.
    EXPECT_EQ(form.TextOf(kRows), "");
    return 2;
  });
  AddObject("A", {{"GPS_x", "Lon"}}, true);
  AddObject("B", {{"GPS_x", "Lon"}, {"GPS_y", "Lat"}});
  // In capitals on purpose: the real form sends the word in small letters, and both must be
  // understood.
  Assign([](ScriptedForm& form) { return form.Answer("NOTHING"); });
  const std::vector<VGPSObject*> after = Objects();
  ASSERT_EQ(after.size(), 1u) << "the marker and a new default master";
  EXPECT_EQ(after[0], ctrl->GetMasterObject());
  EXPECT_TRUE(after[0]->IsMaster());
  EXPECT_STREQ(after[0]->GetDisplayName(), "GPS Object");
  // All three bindings, one of A and two of B, were given back along with their objects.
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  EXPECT_EQ(host->SignalMappingDepth(), 0);
  // One notice for two commands, as the cancelled first one changed nothing.
  EXPECT_EQ(host->CallCount("IHostSink::NotifyStateChanged"), 1u);
}

TEST_F(SignalMappingTest, RowsKeepNewAndDropObjectsAndBindTheKeptOnesAgain) {
  VGPSObject* a = AddObject("A", {{"GPS_x", "Lon"}, {"GPS_y", "Lat"}}, true);
  VGPSObject* b = AddObject("B", {{"GPS_x", "Lon"}});
  const std::string rowA = RowOf(a);
  // Handle 0 asks for a new object. Fields 2, 4, 6, 8 and 10 are longitude, latitude, altitude,
  // course and speed, each followed by signal id 0, which makes it a constant.
  const std::string fresh = "0,New,12.5,0,-48.25,0,3,0,90,0,4.5,0,0,1,0,0,0,1,0,0,1,0";
  Assign([&](ScriptedForm& form) {
    // A twice (the later row last), a new object, a handle of no object, no row for B.
    return form.Answer(WithField(rowA, 1, "A1") + ";" + WithField(rowA, 1, "A2") + ";;" + fresh + ";" +
                       WithField(WithField(rowA, 0, "424242"), 1, "Ghost"));
  });
  const std::vector<VGPSObject*> objects = Objects();
  // Five pieces of text give two objects: both rows of A go to the same one, the empty piece is
  // skipped, the fresh row makes one, and the unknown handle 424242 makes none.
  ASSERT_EQ(objects.size(), 2u);
  // The very same object, not a copy: a row with a known handle updates what is there, so pointers
  // to A stay valid.
  EXPECT_EQ(objects[0], a);
  EXPECT_STREQ(a->GetDisplayName(), "A2");
  EXPECT_EQ(ctrl->GetMasterObject(), a);
  // Bound again under the new name, to the signals its ids named.
  EXPECT_EQ(HandleOf("GPS_x", a), lon);
  EXPECT_EQ(HandleOf("GPS_y", a), lat);
  size_t boundAsA2 = 0;
  for (const Host::FakeBinding& binding : host->Bindings())
    if (binding.live && binding.bindingName.rfind("A2/", 0) == 0) ++boundAsA2;
  EXPECT_EQ(boundAsA2, 2u);
  EXPECT_EQ(host->LiveBindingCount(), 2u) << "B's and A's old bindings were given back";

  VGPSObject* created = objects[1];
  EXPECT_NE(created, b);
  // The 0 in the row is only a request; the new object has received a handle of its own.
  EXPECT_NE(created->GetHandle(), 0u);
  EXPECT_STREQ(created->GetDisplayName(), "New");
  // Positions are held in millionths of a degree: 12.5 becomes 12500000 and -48.25 becomes
  // -48250000.
  EXPECT_EQ(created->GetLongitude(), 12500000);
  EXPECT_EQ(created->GetLatitude(), -48250000);
  EXPECT_DOUBLE_EQ(created->GetAltitude(), 3.0);
  EXPECT_DOUBLE_EQ(created->GetCourse(), 90.0);
  EXPECT_DOUBLE_EQ(created->GetSpeed(), 4.5);
  EXPECT_TRUE(created->IsVisible());
  EXPECT_TRUE(created->IsTrackVisible());
  // Field 19 of the fresh row is 0, so A stays the master.
  EXPECT_FALSE(created->IsMaster());
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(SignalMappingTest, PositionsThatAreNoNumbersBecomeZeroInOneBoxShownAfterTheRefresh) {
  VGPSObject* a = AddObject("A", {{"GPS_x", "Lon"}}, true);
  // Values other than 0 to begin with, so that the zeros below must have been written by the
  // command.
  a->SetLongitude(5);
  a->SetLatitude(6);
  // Field 3 is set to 0 as well, because with the id of Lon still in it the longitude would be
  // bound again and abc never read as a number. The latitude has no signal, so its id needs no
  // change.
  const std::string row = WithField(WithField(WithField(RowOf(a), 2, "abc"), 3, "0"), 4, "xyz");
  Assign([&](ScriptedForm& form) { return form.Answer(row); });
  EXPECT_EQ(a->GetLongitude(), 0);
  EXPECT_EQ(a->GetLatitude(), 0);
  EXPECT_STREQ(a->GetLongitudeText(), "0");
  EXPECT_STREQ(a->GetLatitudeText(), "0");
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0].text, std::string(LoadResString(8032)) + "GPS_x: abc\nGPS_y: xyz\n");
  EXPECT_EQ(g_boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
  EXPECT_EQ(g_boxes[0].stateNotices, 1u) << "the box comes after the objects were refreshed";
  // The box still comes up inside the bracket, before the host is told that the mapping has ended.
  EXPECT_EQ(g_boxes[0].mappingDepth, 1);
}

TEST_F(SignalMappingTest, ASignalThatCannotBeBoundAgainBecomesAConstantWithoutAStaleBinding) {
  VGPSObject* a = AddObject("A", {{"GPS_x", "Lon"}}, true);
  const std::string row = RowOf(a);
  Assign([&](ScriptedForm& form) {
    // Set only once the form is open, so that the first binding in AddObject succeeds and just the
    // new one fails.
    host->FailCall("IHostSink12::BindSignal", E_FAIL);
    return form.Answer(row);
  });
  host->ClearFailures();
  EXPECT_EQ(HandleOf("GPS_x", a), 0u);
  // The old binding was given back before the new one was tried, so after the failure none is
  // left.
  EXPECT_EQ(host->LiveBindingCount(), 0u);
  // The signal's name is no number: reported, longitude 0.
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_NE(g_boxes[0].text.find("GPS_x: Lon"), std::string::npos);
  EXPECT_EQ(a->GetLongitude(), 0);
}

TEST_F(SignalMappingTest, UnreadableRowsAreReportedAndLoseNothing) {
  VGPSObject* a = AddObject("A", {{"GPS_x", "Lon"}}, true);
  // Two kinds of bad row: this one names an existing object but has 4 fields instead of 22, and
  // 0,Bad asks for a new object with only 2.
  const std::string shortRow = std::to_string(a->GetHandle()) + ",Renamed,1,0";
  Assign([&](ScriptedForm& form) { return form.Answer(shortRow + ";0,Bad"); });
  ASSERT_EQ(Objects(), std::vector<VGPSObject*>{a}) << "no object for the bad new row";
  EXPECT_STREQ(a->GetDisplayName(), "A") << "the object keeps the row it was handed out with";
  EXPECT_EQ(HandleOf("GPS_x", a), lon);
  ASSERT_EQ(g_boxes.size(), 1u);
  CString first, second;
  first.Format(LoadResString(IDS_SIGNAL_MAPPING_BAD_ROW), shortRow.c_str());
  second.Format(LoadResString(IDS_SIGNAL_MAPPING_BAD_ROW), "0,Bad");
  // Both rows share one box, under a single heading and in the order in which they were answered.
  EXPECT_EQ(g_boxes[0].text, std::string(LoadResString(8032)) + first.GetString() + "\n" +
                                 second.GetString() + "\n");
}

TEST_F(SignalMappingTest, TheCommandAgainWhileTheFormIsOpenOpensNoSecondForm) {
  AddObject("A", {{"GPS_x", "Lon"}}, true);
  Assign([&](ScriptedForm&) {
    ctrl->AssignSignals();  // the host's command from inside the form's loop
    return 2;
  });
  EXPECT_EQ(adapter.created, 1);
  // The inner call returns before entering the bracket; a second entry would need a second leaving
  // call to bring the depth back to 0.
  EXPECT_EQ(host->CallCount("IHostSink12::EnterSignalMapping"), 1u);
  EXPECT_EQ(host->SignalMappingDepth(), 0);
}

TEST_F(SignalMappingTest, AHostPickWhileTheFormIsOpenGoesToTheForm) {
  AddObject("A", {{"GPS_x", "Lon"}}, true);
  ULONG handled = 0;
  Assign([&](ScriptedForm&) {
    ctrl->OnSignalSelected(17, 0, &handled);
    return 2;
  });
  EXPECT_EQ(handled, 1u);
  // The form gets the same text as for a pick it asked for itself: the signal's name, a semicolon
  // and the id.
  EXPECT_EQ(adapter.form.TextOf(kPickedSignal), "Speed;17");
  // The one call comes from AddObject, and the cancelled form adds none.
  EXPECT_EQ(host->CallCount("IHostSink12::BindSignal"), 1u) << "no colour signal was bound";
}

// ---------------------------------------------------------------------------
// The command in an embedded control with a map window and the info pane

class SignalCommandTest : public ControlTesting::EmbeddedControlTest {
 protected:
  // Walks the whole list from its head, marker included, and gives null when no object has the
  // handle.
  VGPSObject* Find(uint32_t handle) {
    for (POSITION pos = ctrl->GetGpsObjects().GetHeadPosition(); pos;) {
      VGPSObject* object = ctrl->GetGpsObjects().GetNext(pos);
      if (object->GetHandle() == handle) return object;
    }
    return nullptr;
  }
  FormTesting::ScriptedAdapter adapter;
};

TEST_F(SignalCommandTest, TheMenusCommandOpensTheFormAndItsAnswerReachesMapAndInfoPane) {
  ControlTesting::RecordingMapWnd* map = CreateMap();
  ASSERT_NE(map, nullptr);
  VInfoWnd* info = ctrl->GetInfoWnd();
  ASSERT_NE(info, nullptr);
  const uint32_t car = AddBoundMaster();
  VGPSObject* bus = Find(AddObject({"DisplayName=Bus", "GPS_x=8.5", "GPS_y=47.25"}));
  ASSERT_NE(bus, nullptr);
  // Reads the pane afresh at each call, so the lists before and after the command can be compared.
  const auto rowObjects = [&] {
    std::vector<VGPSObject*> objects;
    for (int i = 0; i < info->GetGpsRowCount(); ++i) objects.push_back(info->GetGpsRow(i)->GetObject());
    return objects;
  };
  const std::vector<VGPSObject*> before = rowObjects();
  ASSERT_NE(std::find(before.begin(), before.end(), bus), before.end());
  // Creating the map and adding objects may already have raised these counters, so only the
  // increase from here on is checked.
  const int updates = map->positionUpdates, redraws = map->redraws;
  const size_t notices = Notifications();

  // The user keeps the car only.
  adapter.form.script = [&](ScriptedForm& form) {
    EXPECT_NE(form.owner, nullptr) << "the form is modal over the control";
    // Of the two rows sent only the first, the car's, goes back. An object without a row in the
    // answer is removed, and that is how the bus goes.
    return form.Answer(Split(form.TextOf(kRows), ';').at(0));
  };
  // Send returns only after the form has closed and its rows are applied, so the checks can follow
  // directly.
  Send(40027);
  EXPECT_EQ(adapter.form.shown, 1);
  EXPECT_EQ(host->SignalMappingDepth(), 0);
  EXPECT_EQ(Find(car), ctrl->GetMasterObject());
  EXPECT_EQ(ctrl->GetGpsObjects().GetCount(), 2) << "the marker and the car";
  // The pane lists what is left, before anything can paint the gone bus.
  const std::vector<VGPSObject*> rows = rowObjects();
  EXPECT_EQ(rows.size(), before.size() - 1);
  // By now bus points to an object that is gone; the pointer may be compared but no longer
  // followed.
  EXPECT_EQ(std::find(rows.begin(), rows.end(), bus), rows.end());
  EXPECT_GT(map->positionUpdates, updates);
  EXPECT_GT(map->redraws, redraws);
  // Removing one object and keeping another still makes a single notice for the whole command.
  EXPECT_EQ(Notifications(), notices + 1);
}

}  // namespace
