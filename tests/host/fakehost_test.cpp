// FakeHost: identity and interfaces, the slot layout seen through raw
// vtables, call recording, failure injection, the data model with its
// sample search and history readers, and the ledgers.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "host/fakes/FakeHost.h"

namespace HostTest {
namespace {

using Host::FailMode;
using Host::FakeHost;

// Exercises FakeHost through the COM interfaces a control would use, then reads the outcome from
// its recording methods. Each test gets a fresh fake with one reference, sets up signals, values
// or samples, calls through a sink pointer and compares calls, problems and ledgers. Two derived
// fixtures prepare bindings and a recording. Times are counted in nanoseconds, so this factor
// makes 500 * kMs half a second.
constexpr ULONGLONG kMs = 1000000;

// A FakeHost released at the end; the final Release must answer 0.
class FakeHostTest : public testing::Test {
 protected:
  // Runs after each test of the derived fixtures too, so a reference that a test takes and forgets
  // fails here.
  void TearDown() override { EXPECT_EQ(0u, fake->Release()); }

  // Returns a borrowed pointer: it stays valid until TearDown and must not be released by the
  // caller. On failure it is null, since p is set before the query.
  template <class T>
  T* Get(REFIID iid) {
    T* p = nullptr;
    EXPECT_EQ(S_OK, fake->QueryInterface(iid, reinterpret_cast<void**>(&p)));
    if (p) p->Release();  // the test's reference keeps the object alive
    return p;
  }
  // The caller owns the string and has to free it with SysFreeString.
  static BSTR Text(const wchar_t* s) { return SysAllocString(s); }

  // The test framework builds a new fixture for each test, so no signals, calls or problems carry
  // over from one test to the next.
  FakeHost* fake = FakeHost::Create();
};

// Checks the COM identity rule: asking any interface for IUnknown must give the same pointer,
// while the interfaces themselves must all have different addresses.
TEST_F(FakeHostTest, AnswersAllSeventeenInterfacesWithOneIdentity) {
  ASSERT_EQ(17u, FakeHost::Interfaces().size());
  IUnknown* identity = nullptr;
  ASSERT_EQ(S_OK, fake->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
  std::vector<IUnknown*> parts;
  for (const auto& [iid, name] : FakeHost::Interfaces()) {
    SCOPED_TRACE(name);
    IUnknown* part = nullptr;
    ASSERT_EQ(S_OK, fake->QueryInterface(*iid, reinterpret_cast<void**>(&part)));
    ASSERT_NE(nullptr, part);
    IUnknown* back = nullptr;
    ASSERT_EQ(S_OK, part->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back)));
    EXPECT_EQ(identity, back);
    back->Release();
    // Two equal pointers would mean that two interfaces share one vtable, and then slot numbers
    // could not be told apart by interface.
    EXPECT_EQ(parts.end(), std::find(parts.begin(), parts.end(), part));
    parts.push_back(part);
  }
  for (IUnknown* p : parts) p->Release();
  identity->Release();
  // Starts as a non-null dummy to prove that a refused query clears the output.
  void* none = reinterpret_cast<void*>(1);
  EXPECT_EQ(E_NOINTERFACE, fake->QueryInterface(IID_IDispatch, &none));
  EXPECT_EQ(nullptr, none);
  // Answering 2 means that just the test's own reference was left before this call, so the queries
  // in the loop were balanced.
  EXPECT_EQ(2u, fake->AddRef());
  EXPECT_EQ(1u, fake->Release());
}

// Each slot, called through the raw vtable with zero arguments, reaches the
// method of that number: the declarations and the fake agree with the
// host's layout, padding included.
TEST_F(FakeHostTest, SlotsReachTheNamedMethods) {
  // The slot is the zero-based index in the vtable. The three methods of IUnknown take 0 to 2, so
  // the first method of an interface's own is 3.
  struct Case {
    const IID* iid;
    int slot;
    const char* name;
  };
  const Case cases[] = {
      {&IID_IHostSink, 3, "IHostSink::Reserved3"},
      {&IID_IHostSink, 5, "IHostSink::GetSourceCount"},
      {&IID_IHostSink, 6, "IHostSink::FindSource"},
      {&IID_IHostSink, 7, "IHostSink::Reserved7"},
      {&IID_IHostSink, 9, "IHostSink::GetSignalName"},
      {&IID_IHostSink, 10, "IHostSink::GetSignalText"},
      {&IID_IHostSink, 11, "IHostSink::GetItemInfo"},
      {&IID_IHostSink, 14, "IHostSink::SelectSignal"},
      {&IID_IHostSink, 18, "IHostSink::GetSignalValue"},
      {&IID_IHostSink, 20, "IHostSink::GetSignalInteger"},
      {&IID_IHostSink, 22, "IHostSink::GetSignalValueAt"},
      {&IID_IHostSink, 25, "IHostSink::FindSample"},
      {&IID_IHostSink, 26, "IHostSink::SetCursorTime"},
      {&IID_IHostSink, 38, "IHostSink::Reserved38"},
      {&IID_IHostSink, 39, "IHostSink::NotifyStateChanged"},
      {&IID_IHostSink, 40, "IHostSink::OpenHistory"},
      {&IID_IHostSink, 41, "IHostSink::SeekHistory"},
      {&IID_IHostSink, 42, "IHostSink::StepHistory"},
      {&IID_IHostSink, 43, "IHostSink::GetHistoryValue"},
      {&IID_IHostSink, 44, "IHostSink::CloseHistory"},
      {&IID_IHostSink2, 14, "IHostSink2::GetSignalTextValue"},
      {&IID_IHostSink2, 18, "IHostSink2::Reserved18"},
      {&IID_IHostSink2, 19, "IHostSink2::IsConfigurationAllowed"},
      {&IID_IHostSink5, 7, "IHostSink5::Reserved7"},
      {&IID_IHostSink5, 8, "IHostSink5::ShowHelp"},
      {&IID_IHostSink8, 3, "IHostSink8::NotifyCursorModeChanged"},
      {&IID_IHostSink8, 4, "IHostSink8::GetSignalName"},
      {&IID_IHostSink8, 5, "IHostSink8::Reserved5"},
      {&IID_IHostSink8, 6, "IHostSink8::GetSignalProperty"},
      {&IID_IHostSink11, 3, "IHostSink11::ShowMessage"},
      {&IID_IHostSink12, 3, "IHostSink12::Reserved3"},
      {&IID_IHostSink12, 4, "IHostSink12::BindSignalEx"},
      {&IID_IHostSink12, 5, "IHostSink12::BindSignal"},
      {&IID_IHostSink12, 6, "IHostSink12::ReleaseSignal"},
      {&IID_IHostSink12, 7, "IHostSink12::RenameBinding"},
      {&IID_IHostSink12, 9, "IHostSink12::GetValueText"},
      {&IID_IHostSink12, 10, "IHostSink12::GetValueTextAt"},
      {&IID_IHostSink12, 14, "IHostSink12::GetValue"},
      {&IID_IHostSink12, 15, "IHostSink12::GetValueAt"},
      {&IID_IHostSink12, 16, "IHostSink12::OpenSignalDialog"},
      {&IID_IHostSink12, 17, "IHostSink12::EnterSignalMapping"},
      {&IID_IHostSink12, 18, "IHostSink12::LeaveSignalMapping"},
      {&IID_IHostSink14, 3, "IHostSink14::Reserved3"},
      {&IID_IHostSink14, 4, "IHostSink14::OnEscapeKey"},
      {&IID_IHostFigraSink, 3, "IHostFigraSink::OnViewScaleChanged"},
      {&IID_IHostFigraSink, 4, "IHostFigraSink::OnPointerMoved"},
      {&IID_IHostFigraSink, 5, "IHostFigraSink::OnLeftButtonDown"},
      {&IID_IHostFigraSink, 6, "IHostFigraSink::OnLeftButtonUp"},
      {&IID_IHostFigraSink, 7, "IHostFigraSink::OnRightButtonDown"},
      {&IID_IHostFigraSink, 8, "IHostFigraSink::OnRightButtonUp"},
  };
  // Every argument pointer-sized and 0: null out pointers, which each method
  // must survive (it logs first, then answers E_POINTER or fails cleanly).
  using Slot = HRESULT(STDMETHODCALLTYPE*)(void*, INT_PTR, INT_PTR, INT_PTR, INT_PTR, INT_PTR,
                                           INT_PTR, INT_PTR);
  size_t padding = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void* itf = nullptr;
    ASSERT_EQ(S_OK, fake->QueryInterface(*c.iid, &itf));
    // A COM interface pointer points to an object whose first field is the address of the method
    // table, so one more dereference yields the table.
    void** vtable = *static_cast<void***>(itf);
    const size_t before = fake->Calls().size();
    // The object goes in explicitly as the first argument, as a C caller would pass it. Arguments
    // beyond what a method declares do no harm where the caller cleans up the stack, as in the x64
    // calling convention.
    reinterpret_cast<Slot>(vtable[c.slot])(itf, 0, 0, 0, 0, 0, 0, 0);
    // One call must leave exactly one record, so a method that reaches another through its public
    // entry point would be noticed.
    EXPECT_EQ(before + 1, fake->Calls().size());
    EXPECT_EQ(c.name, fake->LastCallName());
    static_cast<IUnknown*>(itf)->Release();
    // Counts the padding rows from the table itself, eight at present, so adding a row needs no
    // second change below.
    if (std::string(c.name).find("::Reserved") != std::string::npos) ++padding;
  }
  // Padding slots are faults of the caller and show up as problems (beside
  // those of closing reader 0 and leaving a mapping never entered).
  const std::vector<std::string> problems = fake->Problems();
  const size_t paddingProblems = static_cast<size_t>(
      std::count_if(problems.begin(), problems.end(), [](const std::string& p) {
        // Searching backwards from position 0 can match only at the start, which makes this a test
        // for the prefix.
        return p.rfind("call of padding slot ", 0) == 0;
      }));
  EXPECT_EQ(padding, paddingProblems);
  ASSERT_FALSE(problems.empty());
  // Problems are kept in the order of the calls, and the first row of the table is a padding slot.
  EXPECT_EQ("call of padding slot 3 of IHostSink", problems.front());
}

// Follows three calls through the recorder: one that succeeds, one that fails and one from another
// thread.
TEST_F(FakeHostTest, RecordsCallsWithArgumentsResultAndThread) {
  const ULONG id = fake->AddSignal({"Car/GPS_x"});
  fake->SetValue(id, 7.25);
  auto* sink = Get<IHostSink>(IID_IHostSink);
  double value = 0;
  EXPECT_EQ(S_OK, sink->GetSignalValue(id, &value, 0, 0));
  EXPECT_EQ(7.25, value);
  // The fake knows just one signal, so an id 100 higher is unknown. The failed call is recorded as
  // well.
  EXPECT_EQ(E_INVALIDARG, sink->GetSignalValue(id + 100, &value, 0, 0));
  std::thread other([sink] { sink->NotifyStateChanged(); });
  // The join makes sure the third call is recorded before the list is copied.
  other.join();

  const std::vector<Host::FakeHostCall> calls = fake->Calls();
  // Setting up the signal and its value leaves no record; the list holds calls made through the
  // interfaces.
  ASSERT_EQ(3u, calls.size());
  EXPECT_EQ("IHostSink::GetSignalValue", calls[0].name);
  EXPECT_EQ("id=" + std::to_string(id) + " y=0 x=0", calls[0].args);
  EXPECT_EQ(id, calls[0].id);
  EXPECT_EQ(S_OK, calls[0].result);
  EXPECT_EQ(GetCurrentThreadId(), calls[0].threadId);
  EXPECT_EQ(E_INVALIDARG, calls[1].result);
  EXPECT_NE(GetCurrentThreadId(), calls[2].threadId);
  EXPECT_EQ(1u, fake->CallCount("IHostSink::NotifyStateChanged"));

  // Texts: one per code, distinct, and the caller owns them.
  struct Text {
    LONG code;
    const wchar_t* expected;
  };
  // The code selects which text of the same signal is wanted; the prefixes make a mix-up of codes
  // visible.
  for (const Text& t : {Text{1, L"display:Car/GPS_x"}, Text{16, L"item:Car/GPS_x"},
                        Text{31, L"short:Car/GPS_x"}}) {
    BSTR text = nullptr;
    LONG number = 1;
    EXPECT_EQ(S_OK, sink->GetSignalText(id, t.code, &text, &number));
    EXPECT_STREQ(t.expected, text);
    SysFreeString(text);
  }
  // Code 2 is refused. The dummy pointer is neither read nor freed by the test, and the null
  // number pointer shows that this output may be omitted.
  BSTR text = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(E_INVALIDARG, sink->GetSignalText(id, 2, &text, nullptr));
}

// Covers how an injected failure treats the output, which ids it hits, how often it strikes and
// what a text output holds.
TEST_F(FakeHostTest, FailureInjection) {
  const ULONG a = fake->AddSignal({"A"});
  const ULONG b = fake->AddSignal({"B"});
  fake->SetValue(a, 1.0);
  fake->SetValue(b, 2.0);
  auto* sink = Get<IHostSink>(IID_IHostSink);
  constexpr double kMarker = 555.0;
  // Each read starts from the marker, so the returned number tells whether the method wrote its
  // output: 555 means untouched, anything else was written.
  auto read = [&](ULONG id, HRESULT* hr) {
    double v = kMarker;
    *hr = sink->GetSignalValue(id, &v, 0, 0);
    return v;
  };
  HRESULT hr = S_OK;

  // Plain: the failure, and no output touched.
  fake->FailCall("IHostSink::GetSignalValue", E_FAIL);
  EXPECT_EQ(kMarker, read(a, &hr));
  EXPECT_EQ(E_FAIL, hr);
  // The flag separates a failure the test ordered from one the fake found itself.
  EXPECT_TRUE(fake->Calls().back().injected);
  fake->ClearFailures();
  EXPECT_EQ(1.0, read(a, &hr));
  EXPECT_EQ(S_OK, hr);

  // Write outputs: the failure, with the poison value written.
  fake->FailCall("IHostSink::GetSignalValue", E_UNEXPECTED, FailMode::WriteOutputs);
  // Models a callee that fails but has written its output anyway; a caller that ignores the result
  // would carry on with this value.
  EXPECT_EQ(FakeHost::kPoisonValue, read(a, &hr));
  EXPECT_EQ(E_UNEXPECTED, hr);
  fake->ClearFailures();

  // For one id only, and only twice.
  fake->FailCall("IHostSink::GetSignalValue", E_ACCESSDENIED, FailMode::Plain, b, 2);
  // A read of the other signal succeeds and does not use up one of the two failures, as the reads
  // of b show.
  EXPECT_EQ(1.0, read(a, &hr));
  EXPECT_EQ(S_OK, hr);
  EXPECT_EQ(kMarker, read(b, &hr));
  EXPECT_EQ(E_ACCESSDENIED, hr);
  read(b, &hr);
  EXPECT_EQ(E_ACCESSDENIED, hr);
  // The third read of b succeeds without ClearFailures, because the limit of two is spent.
  EXPECT_EQ(2.0, read(b, &hr));
  EXPECT_EQ(S_OK, hr);

  // A text output in write-outputs mode is a real BSTR the caller may free.
  fake->FailCall("IHostSink::GetSignalName", E_FAIL, FailMode::WriteOutputs);
  BSTR name = nullptr;
  EXPECT_EQ(E_FAIL, sink->GetSignalName(a, &name));
  EXPECT_STREQ(FakeHost::kPoisonText, name);
  // Ownership passes to the caller even though the call failed.
  SysFreeString(name);
}

// Prepares two signals and the sink that binds them, for tests of the ledger that pairs each
// binding with its release.
class BindingLedgerTest : public FakeHostTest {
 protected:
  void SetUp() override {
    fake->AddSignal({"Car/GPS_x"});
    fake->AddSignal({"Car/GPS_y"});
    sink = Get<IHostSink12>(IID_IHostSink12);
  }
  // Binds under the fixed binding name GPS_x, whatever the signal. Both strings are freed as soon
  // as the call returns, so the ledger cannot rely on the caller's memory. On failure the outputs
  // are left as they were.
  HRESULT Bind(const wchar_t* name, ULONG* id, ULONG* type) {
    BSTR n = Text(name);
    BSTR binding = Text(L"GPS_x");
    const HRESULT hr = sink->BindSignal(n, binding, id, type, 0);
    SysFreeString(n);
    SysFreeString(binding);
    return hr;
  }
  IHostSink12* sink = nullptr;
};

// A binding is identified by id and type together: binding the same signal twice gives the same id
// but two types, and each pair needs its own release.
TEST_F(BindingLedgerTest, BalancedWhenEveryBindingIsReleasedOnce) {
  ULONG id1 = 0, type1 = 0, id2 = 0, type2 = 0;
  ASSERT_EQ(S_OK, Bind(L"Car/GPS_x", &id1, &type1));
  ASSERT_EQ(S_OK, Bind(L"Car/GPS_x", &id2, &type2));
  EXPECT_EQ(fake->SignalId("Car/GPS_x"), id1);
  EXPECT_EQ(id1, id2);
  EXPECT_NE(type1, type2);  // each binding has its own type
  EXPECT_EQ(2u, fake->LiveBindingCount());
  EXPECT_EQ(S_OK, sink->ReleaseSignal(id1, type1));
  EXPECT_EQ(S_OK, sink->ReleaseSignal(id2, type2));
  EXPECT_TRUE(fake->ExpectBalanced().empty());
}

// Provokes the three faults of the ledger in turn: a second release, a release of something never
// bound, and a binding left open.
TEST_F(BindingLedgerTest, ReportsLeakDoubleAndUnknownRelease) {
  ULONG idx = 0, typex = 0, idy = 0, typey = 0;
  ASSERT_EQ(S_OK, Bind(L"Car/GPS_x", &idx, &typex));
  ASSERT_EQ(S_OK, Bind(L"Car/GPS_y", &idy, &typey));
  EXPECT_EQ(S_OK, sink->ReleaseSignal(idx, typex));
  // The ledger remembers released pairs, which lets it tell a double release from an unknown one
  // in its messages.
  EXPECT_EQ(E_INVALIDARG, sink->ReleaseSignal(idx, typex));
  EXPECT_EQ(E_INVALIDARG, sink->ReleaseSignal(4711, 1));

  const std::vector<std::string> problems = fake->ExpectBalanced();
  // Faults come first, in the order they happened; bindings still open are added at the end, when
  // the balance is asked for.
  ASSERT_EQ(3u, problems.size()) << testing::PrintToString(problems);
  EXPECT_EQ("binding released twice: id=" + std::to_string(idx) + " type=" + std::to_string(typex),
            problems[0]);
  EXPECT_EQ("release of an unknown binding: id=4711 type=1", problems[1]);
  EXPECT_NE(std::string::npos, problems[2].find("binding not released"));
  EXPECT_NE(std::string::npos, problems[2].find("Car/GPS_y"));
  // A leak a test expects is not reported.
  EXPECT_EQ(2u, fake->ExpectBalanced({"Car/GPS_y"}).size());
}

TEST_F(BindingLedgerTest, UnknownNamesRenamesAndDeadBindings) {
  // Both start at 77 so that a failed bind that writes its outputs is noticed.
  ULONG id = 77, type = 77;
  EXPECT_EQ(E_INVALIDARG, Bind(L"Car/Nothing", &id, &type));
  EXPECT_EQ(77u, id);  // untouched on failure
  EXPECT_EQ(0u, fake->LiveBindingCount());

  ASSERT_EQ(S_OK, Bind(L"Car/GPS_x", &id, &type));
  BSTR newName = Text(L"Truck/GPS_x");
  // Starts at 99 so that the 0 checked below must have been written by the call.
  ULONG newType = 99;
  EXPECT_EQ(S_OK, sink->RenameBinding(type, newName, &newType));
  EXPECT_EQ(0u, newType);  // 0 keeps the type
  // From here on a rename issues a new type, so the caller has to carry on with that one; with the
  // answer 0 it keeps using the old.
  fake->SetRenameGivesNewType(true);
  EXPECT_EQ(S_OK, sink->RenameBinding(type, newName, &newType));
  EXPECT_NE(0u, newType);
  EXPECT_NE(type, newType);
  SysFreeString(newName);
  // Read after newName was freed, so the name must have been copied. The signal's id stays the
  // same through both renames.
  EXPECT_EQ("Truck/GPS_x", fake->Bindings().front().bindingName);

  // The old type is dead now: using or releasing it is a fault.
  BSTR text = nullptr;
  EXPECT_EQ(E_INVALIDARG, sink->GetValueText(id, type, &text, 0, 0, 0));
  EXPECT_EQ(nullptr, text);
  EXPECT_EQ(S_OK, sink->GetValueText(id, newType, &text, 0, 0, 0));
  // No value was ever set for this signal, and it reads as 0.
  EXPECT_STREQ(L"0", text);
  SysFreeString(text);
  EXPECT_EQ(S_OK, sink->ReleaseSignal(id, newType));
  // The single entry is the use of the dead type. The failed bind at the start is not held against
  // the caller, and the renamed binding was released properly.
  EXPECT_EQ(1u, fake->ExpectBalanced().size());

  // Signal-mapping brackets must balance too.
  EXPECT_EQ(S_OK, sink->EnterSignalMapping(0));
  EXPECT_EQ(1, fake->SignalMappingDepth());
  // The earlier fault plus the bracket that is still open.
  EXPECT_EQ(2u, fake->ExpectBalanced().size());
  EXPECT_EQ(S_OK, sink->LeaveSignalMapping(0));
  EXPECT_EQ(E_UNEXPECTED, sink->LeaveSignalMapping(0));
  // The open bracket disappeared once it was closed, as it was a matter of balance. What remains
  // are the two lasting faults: the dead type and the surplus leave.
  EXPECT_EQ(2u, fake->Problems().size());
}

// Provides a signal with four samples half a second apart, with values from 10 to 13, so that a
// value tells which sample was hit.
class RecordingTest : public FakeHostTest {
 protected:
  void SetUp() override {
    id = fake->AddSignal({"Car/GPS_x"});
    fake->AddSamples(id, 0, 500 * kMs, {10.0, 11.0, 12.0, 13.0});  // 0, 0.5, 1.0, 1.5 s
    sink = Get<IHostSink>(IID_IHostSink);
  }
  ULONG id = 0;
  IHostSink* sink = nullptr;
};

// Checks the search by time, count and mode. Mode 2 looks forward, 4 backward and 6 for the
// nearest; the count then says how many samples to move on.
TEST_F(RecordingTest, FindSampleAndValueAt) {
  struct Case {
    ULONGLONG time;
    LONG count;
    LONG mode;
    bool includesCurrent;
    HRESULT hr;
    ULONGLONG found;
  };
  // No sample lies at 42, so finding it afterwards proves that a failed search left the output
  // alone.
  constexpr ULONGLONG kNone = 42;
  // For the nearest search, 760 ms is 240 from the sample at 1000 and 260 from the one at 500, so
  // it starts at 1000. A count of 1 leads to 1500, and a count of 2 runs past the end and fails
  // instead of stopping at the last sample.
  const Case cases[] = {
      {500 * kMs, 1, 2, false, S_OK, 1000 * kMs},   // forward from a sample: the next one
      {600 * kMs, 1, 2, false, S_OK, 1000 * kMs},   // between samples: the first after
      {500 * kMs, 0, 2, false, S_OK, 500 * kMs},    // count 0: at or after
      {500 * kMs, 2, 2, false, S_OK, 1500 * kMs},
      {1500 * kMs, 1, 2, false, E_FAIL, kNone},     // nothing after the last
      {500 * kMs, -1, 4, false, S_OK, 0},           // backward from a sample: the one before
      {600 * kMs, -1, 4, false, S_OK, 500 * kMs},
      {500 * kMs, -1, 4, true, S_OK, 500 * kMs},    // the variant that lands on the sample
      {0, -1, 4, false, E_FAIL, kNone},             // nothing before the first
      {740 * kMs, 0, 6, false, S_OK, 500 * kMs},    // nearest
      {750 * kMs, 0, 6, false, S_OK, 500 * kMs},    // a tie goes to the earlier
      {760 * kMs, 0, 6, false, S_OK, 1000 * kMs},
      {760 * kMs, 1, 6, false, S_OK, 1500 * kMs},   // nearest, then count on
      {760 * kMs, 2, 6, false, E_FAIL, kNone},
      {500 * kMs, 1, 3, false, E_INVALIDARG, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.time << " count=" << c.count << " mode=" << c.mode
                                    << " current=" << c.includesCurrent);
    // Set in each round because all rows share one fake and the switch would otherwise stay on
    // after the row that needs it.
    fake->SetBackwardSearchIncludesCurrent(c.includesCurrent);
    ULONGLONG found = kNone;
    EXPECT_EQ(c.hr, sink->FindSample(id, c.time, c.count, c.mode, &found));
    EXPECT_EQ(c.found, found);
  }

  double value = 0;
  // Mode 2 takes the first sample after 600 ms, the one at 1000 with value 12. Mode 6 below takes
  // the closer one at 500 with value 11.
  EXPECT_EQ(S_OK, sink->GetSignalValueAt(id, 600 * kMs, 2, &value));
  EXPECT_EQ(12.0, value);
  EXPECT_EQ(S_OK, sink->GetSignalValueAt(id, 600 * kMs, 6, &value));
  EXPECT_EQ(11.0, value);
  value = -1;
  EXPECT_EQ(E_FAIL, sink->GetSignalValueAt(id, 2000 * kMs, 2, &value));
  EXPECT_EQ(-1.0, value);
  const ULONG empty = fake->AddSignal({"Car/Empty"});
  // A signal without samples fails in the nearest mode too, since there is nothing to be near to.
  EXPECT_EQ(E_FAIL, sink->GetSignalValueAt(empty, 0, 6, &value));
}

// Walks a reader from the middle to both ends. A step past an end fails without moving the reader
// or writing the time.
TEST_F(RecordingTest, HistoryReadersStepAndFailAtTheEnds) {
  HostHistoryReader reader = 0;
  ASSERT_EQ(S_OK, sink->OpenHistory(id, &reader));
  ASSERT_NE(0u, reader);
  EXPECT_EQ(1u, fake->OpenReaderCount());
  ULONGLONG t = 0;
  // 700 ms lies 200 from the sample at 500 and 300 from the one at 1000, so the reader starts at
  // 500.
  EXPECT_EQ(S_OK, sink->SeekHistory(reader, 700 * kMs, 6, &t));
  EXPECT_EQ(500 * kMs, t);
  EXPECT_EQ(S_OK, sink->StepHistory(reader, +1, &t));
  EXPECT_EQ(1000 * kMs, t);
  EXPECT_EQ(S_OK, sink->StepHistory(reader, +1, &t));
  EXPECT_EQ(1500 * kMs, t);
  t = 42;
  EXPECT_EQ(E_FAIL, sink->StepHistory(reader, +1, &t));
  EXPECT_EQ(42u, t);
  double value = 0;
  // The failed step left the reader on the last sample, so its value can still be read.
  EXPECT_EQ(S_OK, sink->GetHistoryValue(reader, 1, &value));
  EXPECT_EQ(13.0, value);
  // Three steps back lead from 1500 over 1000 and 500 to 0, and the next one has to fail.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(S_OK, sink->StepHistory(reader, -1, &t));
  EXPECT_EQ(0u, t);
  EXPECT_EQ(E_FAIL, sink->StepHistory(reader, -1, &t));

  // A reader left open is reported; closing it twice is a fault.
  EXPECT_EQ(1u, fake->ExpectBalanced().size());
  EXPECT_EQ(S_OK, sink->CloseHistory(reader));
  EXPECT_TRUE(fake->ExpectBalanced().empty());
  EXPECT_EQ(E_INVALIDARG, sink->CloseHistory(reader));
  EXPECT_EQ(E_INVALIDARG, sink->StepHistory(reader, +1, &t));
  // Closing again and stepping with the closed reader count as one fault each; running into an end
  // of the recording is normal and is not listed.
  EXPECT_EQ(2u, fake->Problems().size());

  // No recording, no reader.
  const ULONG empty = fake->AddSignal({"Car/Empty"});
  reader = 5;
  EXPECT_EQ(E_FAIL, sink->OpenHistory(empty, &reader));
  // A failed open does write its output: the 5 from before becomes 0, the value that means no
  // reader.
  EXPECT_EQ(0u, reader);
}

// Goes through the smaller sinks, whose calls mostly leave a record on the fake that a test can
// read back later.
TEST_F(FakeHostTest, OtherSinksRecordWhatTheControlTold) {
  auto* sink2 = Get<IHostSink2>(IID_IHostSink2);
  // The method returns the permission itself as a number, so 1 means allowed here and is not a
  // status code.
  EXPECT_EQ(1, sink2->IsConfigurationAllowed());
  fake->SetConfigurationAllowed(0);
  EXPECT_EQ(0, sink2->IsConfigurationAllowed());

  auto* sink5 = Get<IHostSink5>(IID_IHostSink5);
  EXPECT_EQ(S_OK, sink5->ShowHelp(40003, 1));
  fake->SetShowHelpResult(S_FALSE);
  EXPECT_EQ(S_FALSE, sink5->ShowHelp(8141, 1));
  // The second request was answered with S_FALSE but is recorded all the same.
  ASSERT_EQ(2u, fake->HelpRequests().size());
  EXPECT_EQ(40003u, fake->HelpRequests()[0].data);
  EXPECT_EQ(1u, fake->HelpRequests()[0].command);

  Host::FakeSignal signal{"DEVICE:GPS:Longitude"};
  // Properties are looked up by number. The one set here is found, while the absent 0x21 fails
  // below and leaves the text null.
  signal.properties[0x30018] = "GPS device";
  const ULONG id = fake->AddSignal(signal);
  auto* sink8 = Get<IHostSink8>(IID_IHostSink8);
  BSTR text = nullptr;
  EXPECT_EQ(S_OK, sink8->GetSignalProperty(id, 0x30018, &text));
  EXPECT_STREQ(L"GPS device", text);
  SysFreeString(text);
  text = nullptr;
  EXPECT_EQ(E_FAIL, sink8->GetSignalProperty(id, 0x21, &text));
  EXPECT_EQ(nullptr, text);

  auto* sink11 = Get<IHostSink11>(IID_IHostSink11);
  BSTR message = SysAllocString(L"map type changed");
  EXPECT_EQ(S_OK, sink11->ShowMessage(2, 0, message));
  // Freed before the list is read, so the fake must have kept a copy of the message.
  SysFreeString(message);
  EXPECT_EQ(std::vector<std::string>{"map type changed"}, fake->Messages());

  auto* sink = Get<IHostSink>(IID_IHostSink);
  EXPECT_EQ(S_OK, sink->SetCursorTime(1500 * kMs));
  EXPECT_EQ(std::vector<ULONGLONG>{1500 * kMs}, fake->CursorTimes());

  // A host that calls back into the control during SelectSignal.
  bool called = false;
  // The hook captures locals of this test by reference, so it may run only while the test body is
  // active, as it does in SelectSignal below.
  fake->SetSelectSignalHook([&](HWND, const std::string& object) {
    called = object == "Car";
    // The fake must not hold its lock here: a nested call goes through.
    sink->NotifyStateChanged();
    return S_OK;
  });
  BSTR object = SysAllocString(L"Car");
  ULONG picked = 0;
  // Returning at all is part of the check: if the fake held a non-recursive lock during the hook,
  // the nested call would hang.
  EXPECT_EQ(S_OK, sink->SelectSignal(nullptr, object, &picked, 2));
  SysFreeString(object);
  EXPECT_TRUE(called);

  auto* figra = Get<IHostFigraSink>(IID_IHostFigraSink);
  EXPECT_EQ(S_OK, figra->OnViewScaleChanged(1e-5, 1.1, 500));
  ASSERT_EQ(1u, fake->ViewScales().size());
  EXPECT_EQ(500, fake->ViewScales()[0].diagonal);
  // Refusals such as the missing property and the S_FALSE from help are answers of the host and
  // not faults of the caller, so none may be listed.
  EXPECT_TRUE(fake->Problems().empty());
}

}  // namespace
}  // namespace HostTest
