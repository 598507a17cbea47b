// The measurement cursors through the real control and the fake host: the
// cursor mode and what it shows, placing objects at a cursor time, stepping a
// cursor through the recorded samples of separate x and y signals, the keys
// with their modifiers, the master object and the refresh of the object list
// with a map window that records what it is told.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "host/Connections.h"
#include "host/fakes/FakeHost.h"
#include "maps/MapWnd.h"
#include "tests/maps/stub_map_wnd.h"
#include "platform/OleTypes.h"
#include "tests/control/cursor_test_access.h"
#include "tests/control/gps_object_texts.h"
#include "tests/support/DetachedControl.h"

namespace {

using Host::FailMode;
using Host::FakeHost;
using Host::FakeSignal;

// Host times in these tests are nanoseconds, so a millisecond is 1000000 and 12 s + 300 ms is
// 12300000000.
constexpr int64_t kMs = 1000000;
constexpr int64_t kSecond = 1000 * kMs;

// A map back-end without a window that records the control's calls.
class CursorMapWnd : public StubMapWnd {
 public:
  // Records the call and still passes it to VMapWnd, so the base class keeps the state it would
  // have without the recording. SetObjectList does the same, and a later GetObjectList check
  // relies on it.
  void SetZoomLevel(int32_t level, bool useLevel) override {
    calls.push_back("SetZoomLevel");
    VMapWnd::SetZoomLevel(level, useLevel);
  }
  // The arguments go into the text so that a test can compare order and values in one vector. They
  // are millionths of a degree: 8 degrees arrives as 8000000.
  void SetCenter(int32_t longitude, int32_t latitude) override {
    calls.push_back("SetCenter " + std::to_string(longitude) + " " + std::to_string(latitude));
  }
  bool MoveMap(int32_t longitude, int32_t latitude) override {
    calls.push_back("MoveMap " + std::to_string(longitude) + " " + std::to_string(latitude));
    return true;
  }
  void SetObjectList(VGPSObjectList* objects) override {
    calls.push_back("SetObjectList");
    VMapWnd::SetObjectList(objects);
  }
  void UpdateObjectPositions() override { calls.push_back("UpdateObjectPositions"); }
  // A null object stands for a redraw of the whole list, and the two texts keep that apart from
  // drawing a single object.
  void DrawObjects(VGPSObject* object) override {
    calls.push_back(object ? "DrawObjects one" : "DrawObjects all");
  }

  std::vector<std::string> calls;
};

// The host is connected by each test that wants one.
class CursorTest : public TestSupport::DetachedControlTest {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the options are in place when the
  // base class runs its own SetUp. With connect off, a test can look at the control before it
  // calls Connect().
  CursorTest() {
    options.connect = false;
    options.releaseColorSignals = false;
  }
  // Only the signals are made here, without samples. Each test records its own, so a search finds
  // nothing but what that test added.
  void PrepareHost(FakeHost& fake) override {
    lon = fake.AddSignal(FakeSignal("Lon"));
    lat = fake.AddSignal(FakeSignal("Lat"));
    lon2 = fake.AddSignal(FakeSignal("Lon2"));
    lat2 = fake.AddSignal(FakeSignal("Lat2"));
  }
  void SetUp() override {
    // A fatal failure in the base SetUp only returns from that function; the macro also ends this
    // one, so ctrl is not used after a failed start.
    ASSERT_NO_FATAL_FAILURE(DetachedControlTest::SetUp());
    // A successful QueryInterface hands out a reference of its own, which TearDown gives back.
    ASSERT_TRUE(SUCCEEDED(ctrl->GetControllingUnknown()->QueryInterface(
        IID_ITelmiraActiveX, reinterpret_cast<void**>(&telmira))));
  }
  void TearDown() override {
    // SetKeyboardState replaces the key table of the whole thread, so keys held by one test would
    // still be down in the next without this reset.
    BYTE keys[256] = {};
    ::SetKeyboardState(keys);
    // The map is a member of the fixture and not owned by the control, so the control lets go of
    // it before the base class tears the control down.
    CursorsTestAccess::SetMapWindow(ctrl, nullptr);
    // Gives back the reference from SetUp while the control still exists, hence before the base
    // TearDown.
    telmira->Release();
    DetachedControlTest::TearDown();
  }
  // Goes through the handle that adding returns, so a test gets the object the control itself
  // holds. Callers check the result for null before using it.
  VGPSObject* AddObject(const std::vector<const char*>& attributes) {
    const uint32_t handle = ControlTesting::AddGpsObjectWithTexts(ctrl, attributes);
    return ControlTesting::GpsObjectOfHandle(ctrl, handle);
  }
  // Passing nullptr for x or y leaves that attribute out, which gives a master with only one
  // position signal, or with none.
  VGPSObject* AddMaster(const char* x = "GPS_x=Lon", const char* y = "GPS_y=Lat") {
    std::vector<const char*> items = {"DisplayName=Car", "Master=1"};
    if (x) items.push_back(x);
    if (y) items.push_back(y);
    return AddObject(items);
  }
  VGPSObject* Marker() { return ctrl->GetSecondCursorObject(); }
  // A sample of both position signals (degrees) at t.
  void Position(ULONG x, ULONG y, int64_t t, double longitude, double latitude) {
    // Both samples get the same time, so a step sees one common sample. NAN as a coordinate
    // records a sample that carries no position.
    host->AddSample(x, static_cast<ULONGLONG>(t), longitude);
    host->AddSample(y, static_cast<ULONGLONG>(t), latitude);
  }
  // The FindSample calls of the host log, as "id time count mode".
  std::vector<std::string> Searches() const {
    // Keeps the order of the calls, so a test can also check which object was searched for first.
    // Call ClearCalls before the action under test, or earlier searches show up too.
    std::vector<std::string> found;
    for (const Host::FakeHostCall& call : host->Calls())
      if (call.name == "IHostSink::FindSample") found.push_back(call.args);
    return found;
  }
  // Must match the argument text of the fake host's log character by character. For id 3 at 11.4 s
  // with count 0 and mode 4 it gives "id=3 time=11400000000 count=0 mode=4".
  static std::string Search(ULONG id, int64_t t, int count, int mode) {
    return "id=" + std::to_string(id) + " time=" + std::to_string(t) +
           " count=" + std::to_string(count) + " mode=" + std::to_string(mode);
  }
  static void HoldKeys(const std::vector<int>& held) {
    BYTE keys[256] = {};
    // The high bit of an entry marks a key as down. Keys that are not listed stay 0, so each call
    // also releases whatever was held before.
    for (int key : held) keys[key] = 0x80;
    ASSERT_TRUE(::SetKeyboardState(keys));
  }

  ITelmiraActiveX* telmira = nullptr;
  CursorMapWnd map;
  ULONG lon = 0, lat = 0, lon2 = 0, lat2 = 0;
};

TEST_F(CursorTest, HostCursorCallsFailWithoutSinkOrMaster) {
  // No host at all: neither call may change anything.
  ULONG mode = 77;
  // Setting the mode needs a host and a master, setting the time only a host: the second half
  // repeats both calls with a host and no master, and there only the mode call fails.
  EXPECT_EQ(telmira->SetCursorMode(2), E_FAIL);
  EXPECT_EQ(telmira->SetCursorTime(1, 5 * kSecond), E_FAIL);
  // The 77 put in beforehand shows that the 0 was really written by the call and that the refused
  // mode 2 was not stored.
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 0u);

  // A host but no master object yet.
  Connect();
  EXPECT_EQ(telmira->SetCursorMode(1), E_FAIL);
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 0u);
  EXPECT_EQ(telmira->SetCursorTime(1, 5 * kSecond), S_OK);
  // An arbitrary start value: GetCursorTime returns S_OK without a master but writes nothing, so
  // the caller's value must survive.
  ULONGLONG time = 0x1234;
  EXPECT_EQ(telmira->GetCursorTime(1, &time), S_OK);
  EXPECT_EQ(time, 0x1234u) << "without a master the output stays";

  ASSERT_NE(AddMaster(), nullptr);
  EXPECT_EQ(telmira->SetCursorMode(1), S_OK);
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 1u);
}

TEST_F(CursorTest, ModeZeroHidesEveryObjectAndTheMarker) {
  Connect();
  VGPSObject* master = AddMaster();
  VGPSObject* other = AddObject({"DisplayName=Bus", "GPS_x=Lon2", "GPS_y=Lat2"});
  ASSERT_NE(master, nullptr);
  ASSERT_NE(other, nullptr);
  // Everything starts out shown, so each object found hidden later was hidden by the mode change.
  for (VGPSObject* object : {master, other, Marker()}) object->SetShown(true);

  EXPECT_EQ(telmira->SetCursorMode(1), S_OK);
  EXPECT_FALSE(Marker()->IsShown()) << "mode 1 has no difference cursor";
  EXPECT_TRUE(master->IsShown());
  EXPECT_TRUE(other->IsShown());

  // Mode 1 has just hidden the marker. It is shown again so that the check for mode 0 does not
  // pass on the old state.
  Marker()->SetShown(true);
  EXPECT_EQ(telmira->SetCursorMode(0), S_OK);
  for (VGPSObject* object : {master, other, Marker()}) EXPECT_FALSE(object->IsShown());
}

TEST_F(CursorTest, ModeTwoPlacesTheMarkerAtTheSampleBeforeItsTime) {
  Connect();
  VGPSObject* master = AddMaster();
  ASSERT_NE(master, nullptr);
  Position(lon, lat, 10 * kSecond, 8.0, 50.0);
  Position(lon, lat, 11 * kSecond, 8.5, 50.5);
  Position(lon, lat, 12 * kSecond, 9.0, 51.0);
  master->SetShown(false);
  // Neither 12.3 s nor the marker's 11.4 s has a sample, so the search has to go back to 12 s and
  // 11 s. A cursor left at its own time would fail the checks below.
  master->SetTime(12 * kSecond + 300 * kMs);
  Marker()->SetTime(11 * kSecond + 400 * kMs);
  host->ClearCalls();

  EXPECT_EQ(telmira->SetCursorMode(2), S_OK);
  // One search for each object, the marker first, and only on the x signal although y is bound
  // too.
  EXPECT_EQ(Searches(), (std::vector<std::string>{Search(lon, 11 * kSecond + 400 * kMs, 0, 4),
                                                   Search(lon, 12 * kSecond + 300 * kMs, 0, 4)}));
  EXPECT_EQ(Marker()->GetTime(), 11 * kSecond);
  EXPECT_EQ(Marker()->GetLongitude(), 8500000);
  EXPECT_EQ(Marker()->GetLatitude(), 50500000);
  EXPECT_TRUE(Marker()->IsShown());
  // A hidden master is brought to cursor 1 at its own sample.
  EXPECT_EQ(master->GetTime(), 12 * kSecond);
  EXPECT_EQ(master->GetLongitude(), 9000000);
  EXPECT_TRUE(master->IsShown());

  // A shown master stays where it is.
  master->SetTime(10 * kSecond + 500 * kMs);
  host->ClearCalls();
  EXPECT_EQ(telmira->SetCursorMode(1), S_OK);
  EXPECT_TRUE(Searches().empty());
  EXPECT_EQ(master->GetTime(), 10 * kSecond + 500 * kMs);
}

TEST_F(CursorTest, ModeSearchThatFailsPutsTheCursorAtZero) {
  Connect();
  VGPSObject* master = AddMaster(nullptr, "GPS_y=Lat");  // only y: the search uses it
  ASSERT_NE(master, nullptr);
  // The sample at time 0 has its own latitude, 49 degrees, so the last check can tell that the
  // master was really placed there and not merely given the time 0.
  Position(lon, lat, 0, 7.0, 49.0);
  Position(lon, lat, 10 * kSecond, 8.0, 50.0);
  master->SetShown(false);
  master->SetTime(10 * kSecond);
  // The host fills in the outputs and still returns E_FAIL. As a sample exists at exactly 10 s, a
  // control that ignored the result would leave the master at 10 s instead of 0.
  host->FailCall("IHostSink::FindSample", E_FAIL, FailMode::WriteOutputs);
  host->ClearCalls();

  EXPECT_EQ(telmira->SetCursorMode(1), S_OK);
  EXPECT_EQ(Searches(), (std::vector<std::string>{Search(lat, 10 * kSecond, 0, 4)}));
  EXPECT_EQ(master->GetTime(), 0) << "the output of the failed search was used";
  EXPECT_EQ(master->GetLatitude(), 49000000);
}

TEST_F(CursorTest, SetCursorTimeShowsWhatHasAPosition) {
  Connect();
  VGPSObject* master = AddMaster();
  VGPSObject* other = AddObject({"DisplayName=Bus", "GPS_x=Lon2", "GPS_y=Lat2"});
  ASSERT_NE(master, nullptr);
  ASSERT_NE(other, nullptr);
  const int64_t t = 20 * kSecond;
  Position(lon, lat, t, 8.25, 50.75);
  // The longitude alone is NAN. The object still takes over the time, but one missing coordinate
  // is enough to keep it hidden.
  Position(lon2, lat2, t, NAN, 50.0);  // no position for the second object

  EXPECT_EQ(telmira->SetCursorTime(1, static_cast<ULONGLONG>(t)), S_OK);
  EXPECT_EQ(master->GetTime(), t);
  EXPECT_EQ(master->GetLongitude(), 8250000);
  EXPECT_EQ(master->GetLatitude(), 50750000);
  EXPECT_TRUE(master->IsShown());
  EXPECT_EQ(other->GetTime(), t);
  EXPECT_FALSE(other->IsShown());
  ULONGLONG time = 0;
  EXPECT_EQ(telmira->GetCursorTime(1, &time), S_OK);
  EXPECT_EQ(time, static_cast<ULONGLONG>(t));
}

TEST_F(CursorTest, MarkerShownFollowsTheMastersOwnPosition) {
  // {master position known, marker's sample known} -> marker shown.
  struct Case {
    // The case {true, false} is the telling one: the marker is shown although its own sample has
    // no longitude, because only the master's position decides.
    bool masterKnown;
    bool markerSampleKnown;
  } cases[] = {{true, false}, {false, true}, {true, true}};
  Connect();
  VGPSObject* master = AddMaster();
  ASSERT_NE(master, nullptr);
  const int64_t t1 = 5 * kSecond, t2 = 6 * kSecond;
  for (const Case& c : cases) {
    // The cases reuse the times t1 and t2, so samples of the previous case have to go first.
    host->ClearRecording(lon);
    host->ClearRecording(lat);
    Position(lon, lat, t1, c.masterKnown ? 8.0 : NAN, 50.0);
    Position(lon, lat, t2, c.markerSampleKnown ? 9.0 : NAN, 51.0);
    ASSERT_EQ(telmira->SetCursorTime(1, t1), S_OK);
    ASSERT_EQ(telmira->SetCursorTime(2, t2), S_OK);
    EXPECT_EQ(Marker()->GetTime(), t2);
    // The latitude is taken over even when the longitude of the same sample is NAN, so the two
    // coordinates are handled independently.
    EXPECT_EQ(Marker()->GetLatitude(), 51000000);
    EXPECT_EQ(Marker()->IsShown(), c.masterKnown)
        << "master known " << c.masterKnown << ", marker sample known " << c.markerSampleKnown;
    ULONGLONG time = 0;
    EXPECT_EQ(telmira->GetCursorTime(2, &time), S_OK);
    EXPECT_EQ(time, static_cast<ULONGLONG>(t2));
  }
}

// Stepping with separate sample times of the x and y signals.
struct StepCase {
  const char* name;
  // A false flag leaves the signal unbound, so its list of times must be empty in that case.
  bool bindX, bindY;
  std::vector<int64_t> xTimes, yTimes;  // relative to t, in ns
  // The sign is the direction and the amount is the number of samples: -10 goes ten samples back.
  int32_t steps;
  bool stepped;      // false: nothing changes, the host hears nothing
  int64_t expected;  // the new time, relative to t
};

TEST_F(CursorTest, StepCursorMergesTheTwoSignals) {
  // Forward, candidates close together give the later one: x at 2 ms and y at 2.5 ms step to 2.5
  // ms, so the next step does not stop at the same pair again. Distant ones give the earlier: 2 ms
  // and 5 ms step to 2 ms. Backward, -7 ms and -4 ms give -4 ms, the nearer. A backward result of
  // -0.5 ms counts as still being at t, so the search goes on to -3 ms.
  const StepCase cases[] = {
      {"later of two close samples", true, true, {-kMs, 2 * kMs, 9 * kMs}, {2500000, 9 * kMs}, 1, true,
       2500000},
      {"earlier of two distant samples", true, true, {2 * kMs}, {5 * kMs}, 1, true, 2 * kMs},
      {"only one signal ahead", true, true, {-kMs}, {4 * kMs}, 1, true, 4 * kMs},
      {"backward search landing next to t searches again", true, true, {-3 * kMs, -500000, 0},
       {-3 * kMs, 0}, -1, true, -3 * kMs},
      {"backward: the later of two earlier samples", true, true, {-7 * kMs}, {-4 * kMs, 1}, -1, true,
       -4 * kMs},
      {"only y bound", false, true, {}, {kSecond}, 1, true, kSecond},
      {"nothing bound", false, false, {}, {}, 1, false, 0},
      {"no sample ahead, the nearest is t itself", true, true, {0}, {0}, 1, true, 0},
      {"ten samples back", true, false, {-10 * kMs, -9 * kMs, -8 * kMs, -7 * kMs, -6 * kMs,
                                         -5 * kMs, -4 * kMs, -3 * kMs, -2 * kMs, -1 * kMs, 0},
       {}, -10, true, -10 * kMs},
  };
  Connect();
  const int64_t t = 100 * kSecond;
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    VGPSObject* master = AddMaster(c.bindX ? "GPS_x=Lon" : nullptr, c.bindY ? "GPS_y=Lat" : nullptr);
    ASSERT_NE(master, nullptr);
    host->ClearRecording(lon);
    host->ClearRecording(lat);
    for (int64_t dx : c.xTimes) host->AddSample(lon, static_cast<ULONGLONG>(t + dx), 8.0);
    for (int64_t dy : c.yTimes) host->AddSample(lat, static_cast<ULONGLONG>(t + dy), 50.0);
    master->SetTime(t);
    // The fake host's list of cursor times grows over all cases and ClearCalls does not empty it,
    // so each case compares with the size it started from.
    const size_t before = host->CursorTimes().size();
    host->ClearCalls();

    ctrl->StepCursor(1, c.steps);
    for (const Host::FakeHostCall& call : host->Calls())
      EXPECT_FALSE(call.name == "IHostSink::FindSample" && call.id == 0) << "unbound signal searched";
    if (c.stepped) {
      // One report for each StepCursor call, also for the case with ten steps: the host hears the
      // final time and none of the samples passed on the way.
      ASSERT_EQ(host->CursorTimes().size(), before + 1);
      EXPECT_EQ(static_cast<int64_t>(host->CursorTimes().back()), t + c.expected);
      EXPECT_EQ(master->GetTime(), t + c.expected);
    } else {
      EXPECT_EQ(host->CursorTimes().size(), before);
      EXPECT_EQ(master->GetTime(), t);
    }
    // The next case adds a master with other bindings, so this one has to leave the list first.
    // The pointer must not be used after this.
    ctrl->RemoveGpsObject(master->GetHandle());
  }
}

TEST_F(CursorTest, FailedSearchesLeaveTheCursorWhereItWas) {
  Connect();
  VGPSObject* master = AddMaster();
  ASSERT_NE(master, nullptr);
  const int64_t t = 10 * kSecond;
  Position(lon, lat, t, 8.0, 50.0);
  Position(lon, lat, t + kSecond, 9.0, 51.0);
  master->SetTime(t);
  // Only the search on lat is made to fail. The one on lon would find the sample at 11 s, so one
  // failed signal is enough to cancel the whole step.
  host->FailCall("IHostSink::FindSample", E_FAIL, FailMode::WriteOutputs, lat);
  ctrl->StepCursor(1, 1);
  EXPECT_TRUE(host->CursorTimes().empty());
  EXPECT_EQ(master->GetTime(), t);

  // While measuring, keys do not move the cursor either.
  host->ClearFailures();
  ASSERT_EQ(telmira->OnMeasurementStart(), S_OK);
  master->SetTime(t);
  ctrl->StepCursor(1, 1);
  EXPECT_TRUE(host->CursorTimes().empty());
  EXPECT_EQ(master->GetTime(), t);
  ASSERT_EQ(telmira->OnMeasurementStop(), S_OK);
}

TEST_F(CursorTest, SteppingTheMarkerHidesItWithoutAMasterPosition) {
  Connect();
  VGPSObject* master = AddMaster();
  ASSERT_NE(master, nullptr);
  Position(lon, lat, 30 * kSecond, 8.0, 50.0);
  Position(lon, lat, 31 * kSecond, 9.0, 51.0);
  for (bool masterKnown : {true, false}) {
    // Sets the position directly and leaves the time alone. A missing longitude is enough for the
    // master to count as having no position.
    master->SetLongitude(masterKnown ? 7000000 : VGPSObject::kNoPosition);
    Marker()->SetTime(30 * kSecond);
    // Shown again in each round, so that in the second one it is the step that hides the marker.
    Marker()->SetShown(true);
    const int64_t masterTime = master->GetTime();
    ctrl->StepCursor(2, 1);
    EXPECT_EQ(Marker()->GetTime(), 31 * kSecond);
    EXPECT_EQ(Marker()->GetLongitude(), 9000000);
    EXPECT_EQ(Marker()->IsShown(), masterKnown);
    EXPECT_EQ(master->GetTime(), masterTime) << "cursor 2 moves only the marker";
    // The host is told the marker's time here, not the master's: its cursor follows whichever
    // cursor was stepped.
    EXPECT_EQ(host->CursorTimes().back(), static_cast<ULONGLONG>(31 * kSecond));
  }
}

TEST_F(CursorTest, ModifierKeysPickAndStepTheCursors) {
  // The master starts at 50 s and the marker at 30 s, so the times tell which cursor moved: 51 is
  // the master one sample on, 31 the marker. Alt makes it ten samples, and with Ctrl and Shift
  // both move, the master first: 50 to 40, then 30 to 20. While Ctrl is held the reported mode is
  // 1, even if mode 2 is set.
  struct KeyCase {
    const char* name;
    uint32_t mode;
    std::vector<int> held;
    UINT key;
    std::vector<int64_t> hostTimes;  // seconds, in order
    ULONG reportedMode;              // GetCursorMode while the keys are held
  } cases[] = {
      {"Ctrl+Right", 1, {VK_CONTROL}, VK_RIGHT, {51}, 1},
      {"Shift+Right in mode 1", 1, {VK_SHIFT}, VK_RIGHT, {51}, 1},
      {"Shift+Right in mode 2", 2, {VK_SHIFT}, VK_RIGHT, {31}, 2},
      {"Ctrl+Right in mode 2", 2, {VK_CONTROL}, VK_RIGHT, {51}, 1},
      {"Ctrl+Shift+Right in mode 1", 1, {VK_CONTROL, VK_SHIFT}, VK_RIGHT, {51}, 1},
      {"Ctrl+Shift+Alt+Left in mode 2", 2, {VK_CONTROL, VK_SHIFT, VK_MENU}, VK_LEFT, {40, 20}, 1},
      {"Alt+Shift+Left in mode 2", 2, {VK_SHIFT, VK_MENU}, VK_LEFT, {20}, 2},
      {"Alt+Right", 2, {VK_MENU}, VK_RIGHT, {}, 2},
      {"Right alone", 1, {}, VK_RIGHT, {}, 1},
      {"Ctrl+Up", 1, {VK_CONTROL}, VK_UP, {}, 1},
  };
  Connect();
  VGPSObject* master = AddMaster();
  ASSERT_NE(master, nullptr);
  // One sample for each second from 0 to 100, so a step is exactly one second and ten steps back
  // from 30 s still find samples.
  for (int64_t s = 0; s <= 100; ++s) Position(lon, lat, s * kSecond, 8.0 + s / 100.0, 50.0);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(telmira->SetCursorMode(c.mode), S_OK);
    // The times are set after the mode, because a mode change may itself move the cursors.
    master->SetTime(50 * kSecond);
    Marker()->SetTime(30 * kSecond);
    const size_t before = host->CursorTimes().size();
    HoldKeys(c.held);
    // Calls the handler directly, without a message or the hook. The modifiers come from the key
    // table set just before, only the pressed key is passed in.
    ctrl->OnKeyDownHook(c.key);
    std::vector<int64_t> times;
    for (size_t i = before; i < host->CursorTimes().size(); ++i)
      times.push_back(static_cast<int64_t>(host->CursorTimes()[i]) / kSecond);
    EXPECT_EQ(times, c.hostTimes);
    ULONG mode = 77;
    EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
    EXPECT_EQ(mode, c.reportedMode);
    // Releasing every modifier ends the pick.
    HoldKeys({});
    // The mode set through the interface must come back once the pick is over: held keys cover it
    // in what GetCursorMode reports but do not replace it.
    for (UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU}) ctrl->OnKeyUpHook(key);
    EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
    EXPECT_EQ(mode, c.mode);
  }
}

TEST_F(CursorTest, ReleasingModifiersEndsThePickAndTellsTheHost) {
  Connect();
  VGPSObject* master = AddMaster();
  ASSERT_NE(master, nullptr);
  ASSERT_EQ(telmira->SetCursorMode(2), S_OK);
  master->SetTime(42 * kSecond);
  ULONG mode = 0;

  // Shift goes up while Ctrl is held: the pick stays on cursor 1 and the
  // host's cursor goes to the master's time.
  HoldKeys({VK_CONTROL});
  ctrl->OnKeyUpHook(VK_SHIFT);
  EXPECT_EQ(host->CursorTimes(), (std::vector<ULONGLONG>{42 * kSecond}));
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 1u);
  // Ctrl goes up while Shift is held: the pick stays.
  HoldKeys({VK_SHIFT});
  ctrl->OnKeyUpHook(VK_CONTROL);
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 1u);
  // Alt goes up with nothing held: the pick ends.
  HoldKeys({});
  ctrl->OnKeyUpHook(VK_MENU);
  // The releases of Ctrl and Alt together added one report to the one from Shift.
  EXPECT_EQ(host->CursorTimes().size(), 2u);
  EXPECT_EQ(telmira->GetCursorMode(&mode), S_OK);
  EXPECT_EQ(mode, 2u);
  // Other keys going up do nothing.
  ctrl->OnKeyUpHook(VK_RIGHT);
  EXPECT_EQ(host->CursorTimes().size(), 2u);

  EXPECT_EQ(host->CallCount("IHostSink14::OnEscapeKey"), 0u);
  // Escape goes to the host as a call of its own and neither moves a cursor nor reports a time.
  ctrl->OnKeyDownHook(VK_ESCAPE);
  EXPECT_EQ(host->CallCount("IHostSink14::OnEscapeKey"), 1u);
  EXPECT_EQ(host->CursorTimes().size(), 2u);
}

TEST_F(CursorTest, MasterChangeAndListRefreshReachTheMapWindow) {
  Connect();
  VGPSObject* first = AddMaster();
  VGPSObject* second = AddObject({"DisplayName=Bus", "GPS_x=Lon2", "GPS_y=Lat2"});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Set only now, after both objects were added, so the record starts empty and holds just the
  // calls of the master change.
  CursorsTestAccess::SetMapWindow(ctrl, &map);
  second->SetLongitude(8000000);
  second->SetLatitude(50000000);
  second->SetShown(true);

  ctrl->SetMasterObject(second);
  EXPECT_EQ(ctrl->GetMasterObject(), second);
  EXPECT_TRUE(second->IsMaster());
  EXPECT_FALSE(first->IsMaster());
  // The order counts: the map gets the list before it moves to the new master's position, and the
  // positions are updated last.
  EXPECT_EQ(map.calls, (std::vector<std::string>{"SetObjectList", "MoveMap 8000000 50000000",
                                                  "UpdateObjectPositions"}));
  // Compares addresses: the map works on the control's own list, not on a copy.
  EXPECT_EQ(map.GetObjectList(), &ctrl->GetGpsObjects());
  map.calls.clear();
  ctrl->SetMasterObject(second);
  EXPECT_TRUE(map.calls.empty()) << "the master again changes nothing";

  // {configuration applied, second host} -> zoom and centre handed over.
  struct Case {
    // An applied configuration hands over zoom and centre, the second flag only the centre. With
    // neither, the map keeps its view and just gets the list, the positions and a full redraw.
    bool applied, brisen;
    std::vector<std::string> expected;
  } cases[] = {
      {false, false, {"SetObjectList", "UpdateObjectPositions", "DrawObjects all"}},
      {true, false,
       {"SetObjectList", "SetZoomLevel", "SetCenter 7000000 49000000", "UpdateObjectPositions",
        "DrawObjects all"}},
      {false, true,
       {"SetObjectList", "SetCenter 7000000 49000000", "UpdateObjectPositions", "DrawObjects all"}},
  };
  // A centre unlike any object's position, so the SetCenter text can only come from the stored
  // values.
  CursorsTestAccess::SetStoredCenter(ctrl, 7000000, 49000000);
  for (const Case& c : cases) {
    CursorsTestAccess::SetConfigurationApplied(ctrl, c.applied);
    CursorsTestAccess::SetBrisen(ctrl, c.brisen);
    map.calls.clear();
    CursorsTestAccess::RefreshGpsObjects(ctrl);
    EXPECT_EQ(map.calls, c.expected) << "applied " << c.applied << ", brisen " << c.brisen;
  }
  // The last case leaves the flag on, and it is cleared so that the teardown runs with the usual
  // state.
  CursorsTestAccess::SetBrisen(ctrl, false);
}

}  // namespace
