// Tests of the host-signal holder and its binding services against a small
// recording host (IHostSink, IHostSink8, IHostSink12 in one object), plus the
// descriptor split, colour values at a time and the name shortener.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/TrmObjectHolder.h"

namespace {

// With length -1 the count includes the terminator, so the string is made one shorter: "Speed"
// gives n = 6 and five characters. The second call puts its terminator where the string already
// keeps its own. A null BSTR becomes a visible marker in the log.
std::string Narrow(BSTR s) {
  if (!s) return "<null>";
  const int n = WideCharToMultiByte(CP_ACP, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_ACP, 0, s, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// The reverse of Narrow, with the same count that includes the terminator. The result is a new
// BSTR that its receiver has to free.
BSTR NewBstr(const char* s) {
  const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, s, -1, wide.data(), n);
  return SysAllocString(wide.c_str());
}

// Written into out texts of failing calls: not a BSTR, so reading or freeing
// it shows up as garbage in a record or as a crash.
BSTR GarbageText() { return const_cast<BSTR>(L"GARBAGE"); }

// A host that records every call and answers from a script. Failing calls
// still write their outputs, which the code under test must not use.
class RecordingHost : public IHostSink, public IHostSink8, public IHostSink12 {
 public:
  // Script.
  HRESULT bindHr = S_OK;
  // The bind by name answers 7 and 3, the bind by id 42 and 5, so a record shows which call its id
  // and type came from.
  ULONG bindId = 7;
  ULONG bindType = 3;
  HRESULT renameHr = S_OK;
  // Zero means the rename brings no new type, and the one from the bind stays.
  ULONG renameType = 0;
  std::map<LONG, HRESULT> textHr;  // by code; S_OK when missing
  HRESULT nameHr = S_OK;
  HRESULT bindExHr = S_OK;
  ULONG bindExId = 42;
  ULONG bindExType = 5;
  HRESULT itemInfoHr = S_OK;
  std::map<LONG, HRESULT> valueAtHr;  // by mode; E_FAIL when missing
  // GetValueAt adds the mode to this, so the value read back tells which mode answered.
  ULONG valueAt = 0xABCDEF;

  // Record.
  std::vector<std::string> calls;
  ULONG cbSizeSeen = 0;
  // The reference count at the moment ReleaseSignal arrives; it shows whether the record still
  // held the host then.
  ULONG refsAtRelease = 0;

  ULONG refs() const { return m_refs; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each of the three interfaces brings its own IUnknown base, so the cast has to name the right
    // one. IUnknown itself goes through IHostSink every time, which keeps the object's identity
    // the same for each caller.
    if (iid == IID_IUnknown || iid == __uuidof(IHostSink)) {
      *out = static_cast<IHostSink*>(this);
    } else if (iid == __uuidof(IHostSink8)) {
      *out = static_cast<IHostSink8*>(this);
    } else if (iid == __uuidof(IHostSink12)) {
      *out = static_cast<IHostSink12*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  // Does not delete at zero, since the tests hold the host as a local or a fixture member. The
  // count starts at 1 for that owner, so 1 again means every borrowed reference came back.
  ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }

// A call that lands in a reserved slot is logged and refused, so it shows up in the comparison of
// the call lists.
#define RESERVED_SLOT(n)                                  \
  HRESULT STDMETHODCALLTYPE Reserved##n() override {      \
    calls.push_back("Reserved" #n);                       \
    return E_NOTIMPL;                                     \
  }
  RESERVED_SLOT(3) RESERVED_SLOT(4) RESERVED_SLOT(5) RESERVED_SLOT(7) RESERVED_SLOT(8)
  RESERVED_SLOT(11) RESERVED_SLOT(12) RESERVED_SLOT(13) RESERVED_SLOT(15) RESERVED_SLOT(16)
  RESERVED_SLOT(17) RESERVED_SLOT(19) RESERVED_SLOT(21) RESERVED_SLOT(23) RESERVED_SLOT(24)
  RESERVED_SLOT(27) RESERVED_SLOT(28) RESERVED_SLOT(29) RESERVED_SLOT(30) RESERVED_SLOT(31)
  RESERVED_SLOT(32) RESERVED_SLOT(33) RESERVED_SLOT(34) RESERVED_SLOT(35) RESERVED_SLOT(36)
  RESERVED_SLOT(37) RESERVED_SLOT(38)
#undef RESERVED_SLOT

  // IHostSink
  HRESULT STDMETHODCALLTYPE GetSourceCount(LONG, LONG*) override { return Unexpected("GetSourceCount"); }
  HRESULT STDMETHODCALLTYPE FindSource(BSTR, LONG, BSTR*, ULONG*) override { return Unexpected("FindSource"); }
  HRESULT STDMETHODCALLTYPE GetSignalName(ULONG, BSTR*) override { return Unexpected("IHostSink::GetSignalName"); }
  // Code 1 gives "display:" and any other code "item:", followed by the id, so a text found in a
  // record reveals which request produced it.
  HRESULT STDMETHODCALLTYPE GetSignalText(ULONG id, LONG code, BSTR* text, LONG* number) override {
    calls.push_back("GetSignalText(" + std::to_string(id) + "," + std::to_string(code) + ")");
    const auto it = textHr.find(code);
    const HRESULT hr = it == textHr.end() ? S_OK : it->second;
    *number = 99;
    if (FAILED(hr)) {
      *text = GarbageText();
      return hr;
    }
    const std::string value = (code == 1 ? "display:" : "item:") + std::to_string(id);
    *text = NewBstr(value.c_str());
    return hr;
  }
  // Fills the structure whatever it is going to answer, so a caller that ignores the result is
  // caught using the values.
  HRESULT STDMETHODCALLTYPE GetItemInfo(ULONG id, HostItemInfo* info) override {
    calls.push_back("GetItemInfo(" + std::to_string(id) + ")");
    cbSizeSeen = info->cbSize;
    info->elementCount = 0x11111111;
    info->itemKind = 0x22222222;
    std::memset(info->hostData, 0x33, sizeof info->hostData);
    return itemInfoHr;
  }
  HRESULT STDMETHODCALLTYPE SelectSignal(HWND, BSTR, ULONG*, LONG) override { return Unexpected("SelectSignal"); }
  HRESULT STDMETHODCALLTYPE GetSignalValue(ULONG, double*, LONG, LONG) override { return Unexpected("GetSignalValue"); }
  HRESULT STDMETHODCALLTYPE GetSignalInteger(ULONG, LONGLONG*, LONG, LONG) override { return Unexpected("GetSignalInteger"); }
  HRESULT STDMETHODCALLTYPE GetSignalValueAt(ULONG, ULONGLONG, LONG, double*) override { return Unexpected("GetSignalValueAt"); }
  HRESULT STDMETHODCALLTYPE FindSample(ULONG, ULONGLONG, LONG, LONG, ULONGLONG*) override { return Unexpected("FindSample"); }
  HRESULT STDMETHODCALLTYPE SetCursorTime(ULONGLONG) override { return Unexpected("SetCursorTime"); }
  HRESULT STDMETHODCALLTYPE NotifyStateChanged() override { return Unexpected("NotifyStateChanged"); }
  HRESULT STDMETHODCALLTYPE OpenHistory(ULONG, HostHistoryReader*) override { return Unexpected("OpenHistory"); }
  HRESULT STDMETHODCALLTYPE SeekHistory(HostHistoryReader, ULONGLONG, LONG, ULONGLONG*) override { return Unexpected("SeekHistory"); }
  HRESULT STDMETHODCALLTYPE StepHistory(HostHistoryReader, LONG, ULONGLONG*) override { return Unexpected("StepHistory"); }
  HRESULT STDMETHODCALLTYPE GetHistoryValue(HostHistoryReader, LONG, double*) override { return Unexpected("GetHistoryValue"); }
  HRESULT STDMETHODCALLTYPE CloseHistory(HostHistoryReader) override { return Unexpected("CloseHistory"); }

  // IHostSink8
  HRESULT STDMETHODCALLTYPE NotifyCursorModeChanged() override { return Unexpected("NotifyCursorModeChanged"); }
  // This overload with a kind is the one expected in a bind by id. The two-argument one of
  // IHostSink logs itself as unexpected.
  HRESULT STDMETHODCALLTYPE GetSignalName(ULONG id, LONG kind, BSTR* name) override {
    calls.push_back("GetSignalName(" + std::to_string(id) + "," + std::to_string(kind) + ")");
    if (FAILED(nameHr)) {
      *name = GarbageText();
      return nameHr;
    }
    *name = NewBstr(("sig" + std::to_string(id)).c_str());
    return nameHr;
  }
  HRESULT STDMETHODCALLTYPE GetSignalProperty(ULONG, ULONG, BSTR*) override { return Unexpected("GetSignalProperty"); }

  // IHostSink12
  HRESULT STDMETHODCALLTYPE BindSignalEx(BSTR name, BSTR bindingName, LONG a, LONG b, ULONG* id,
                                         ULONG* type, INT_PTR zero) override {
    // The log line carries each input, the trailing zero included, so the tests can compare the
    // whole call as one string. Id and type are written even when the answer is a failure.
    calls.push_back("BindSignalEx(" + Narrow(name) + "," + Narrow(bindingName) + "," + std::to_string(a) +
                    "," + std::to_string(b) + "," + std::to_string(zero) + ")");
    *id = bindExId;
    *type = bindExType;
    return bindExHr;
  }
  HRESULT STDMETHODCALLTYPE BindSignal(BSTR name, BSTR bindingName, ULONG* id, ULONG* type,
                                       INT_PTR flag) override {
    calls.push_back("BindSignal(" + Narrow(name) + "," + Narrow(bindingName) + "," + std::to_string(flag) + ")");
    // The caller must clear both outputs before the call.
    EXPECT_EQ(0u, *id);
    EXPECT_EQ(0u, *type);
    *id = bindId;
    *type = bindType;
    return bindHr;
  }
  HRESULT STDMETHODCALLTYPE ReleaseSignal(ULONG id, ULONG type) override {
    calls.push_back("ReleaseSignal(" + std::to_string(id) + "," + std::to_string(type) + ")");
    // Taken during the call, because afterwards the record is freed and its reference is gone.
    refsAtRelease = m_refs;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE RenameBinding(ULONG type, BSTR bindingName, ULONG* newType) override {
    calls.push_back("RenameBinding(" + std::to_string(type) + "," + Narrow(bindingName) + ")");
    EXPECT_EQ(0u, *newType);
    *newType = renameType;
    return renameHr;
  }
  HRESULT STDMETHODCALLTYPE GetValueText(ULONG, ULONG, BSTR*, INT_PTR, INT_PTR, INT_PTR) override { return Unexpected("GetValueText"); }
  HRESULT STDMETHODCALLTYPE GetValueTextAt(ULONG, ULONG, ULONGLONG, LONG, BSTR*) override { return Unexpected("GetValueTextAt"); }
  HRESULT STDMETHODCALLTYPE GetValue(ULONG, ULONG, ULONG*, INT_PTR, INT_PTR) override { return Unexpected("GetValue"); }
  HRESULT STDMETHODCALLTYPE GetValueAt(ULONG id, ULONG type, ULONGLONG time, LONG mode, ULONG* value,
                                       INT_PTR, INT_PTR) override {
    calls.push_back("GetValueAt(" + std::to_string(id) + "," + std::to_string(type) + "," +
                    std::to_string(time) + "," + std::to_string(mode) + ")");
    const auto it = valueAtHr.find(mode);
    // A mode the script does not list fails, and the value is then 0xDEAD, which must not reach
    // the caller.
    const HRESULT hr = it == valueAtHr.end() ? E_FAIL : it->second;
    *value = FAILED(hr) ? 0xDEAD : valueAt + static_cast<ULONG>(mode);
    return hr;
  }
  HRESULT STDMETHODCALLTYPE OpenSignalDialog(HWND, ULONG, ULONG) override { return Unexpected("OpenSignalDialog"); }
  HRESULT STDMETHODCALLTYPE EnterSignalMapping(INT_PTR) override { return Unexpected("EnterSignalMapping"); }
  HRESULT STDMETHODCALLTYPE LeaveSignalMapping(INT_PTR) override { return Unexpected("LeaveSignalMapping"); }

  // Plain pointers without AddRef: the host has to outlive the returned set. Tests blank single
  // members to play a host that lacks an interface.
  VHostBindingSinks All() {
    return VHostBindingSinks{static_cast<IHostSink*>(this), static_cast<IHostSink8*>(this),
                             static_cast<IHostSink12*>(this)};
  }

 private:
  // Leaves a line in the log that no expected list contains, so a stray call fails the exact
  // comparisons.
  HRESULT Unexpected(const char* name) {
    calls.push_back(std::string("unexpected ") + name);
    return E_NOTIMPL;
  }

  ULONG m_refs = 1;
};

// Answers a fixed binding name and keeps the text it was asked with. The start value "<not asked>"
// tells a holder that was never asked from one asked with an empty text.
class TestHolder : public VTrmObjectHolder {
 public:
  CString GetBindingName(const CString& hostText) const override {
    lastHostText = hostText.GetString();
    return CString("Obj/Key");
  }
  mutable std::string lastHostText = "<not asked>";
};

using Calls = std::vector<std::string>;

class HostSignalBindingTest : public testing::Test {
 protected:
  // A holder bound by name to (7, 3), the log emptied.
  void BindByName() {
    // A failing ASSERT leaves only this helper; the calling test runs on and then fails at its own
    // checks.
    ASSERT_TRUE(ResolveHostSignal(host.All(), &holder, "Speed", 3, 100));
    host.calls.clear();
  }

  // Declared before the holder, so it is destroyed after it: a holder that is still bound calls
  // its host from the destructor.
  RecordingHost host;
  TestHolder holder;
};

TEST_F(HostSignalBindingTest, BindByNameAsksTheHostInOrderAndFillsTheRecord) {
  EXPECT_TRUE(ResolveHostSignal(host.All(), &holder, "Speed", 3, 100));
  // The signal is first bound under its own name. Text 16 then feeds GetBindingName, whose answer
  // goes to the host with the type just received, and the display text comes last.
  EXPECT_EQ((Calls{"BindSignal(Speed,Speed,0)", "GetSignalText(7,16)", "RenameBinding(3,Obj/Key)",
                   "GetSignalText(7,1)"}),
            host.calls);
  EXPECT_EQ("item:7", holder.lastHostText);
  const VHostSignalRecord* record = holder.GetRecord();
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("display:7", record->GetDisplayName());
  EXPECT_STREQ("Speed", record->GetName());
  EXPECT_STREQ("Obj/Key", record->GetBindingName());
  EXPECT_EQ(7u, record->GetId());
  EXPECT_EQ(3u, record->GetType());
  EXPECT_TRUE(holder.IsValid());
  EXPECT_TRUE(holder.HasId(7));
  EXPECT_TRUE(holder.HasId(7, 3));
  EXPECT_FALSE(holder.HasId(7, 4));
  EXPECT_FALSE(holder.HasId(8));
  EXPECT_STREQ("display:7", holder.GetName());
  ReleaseHostSignal(host.All(), &holder);
}

// The type in the record is the one ReleaseSignal gets later, so a wrong choice here would hand
// back a binding under a type the host did not give it.
TEST_F(HostSignalBindingTest, RenameAnswerReplacesTheTypeOnlyWhenNonzeroAndSuccessful) {
  struct Case {
    HRESULT hr;
    ULONG newType;
    ULONG expected;
  } cases[] = {{S_OK, 0, 3}, {S_OK, 9, 9}, {S_FALSE, 9, 9}, {E_FAIL, 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hr " << std::hex << c.hr << " new type " << c.newType);
    RecordingHost h;
    TestHolder th;
    h.renameHr = c.hr;
    h.renameType = c.newType;
    ASSERT_TRUE(ResolveHostSignal(h.All(), &th, "Speed"));
    EXPECT_EQ(c.expected, th.GetRecord()->GetType());
    ReleaseHostSignal(h.All(), &th);
    EXPECT_EQ("ReleaseSignal(7," + std::to_string(c.expected) + ")", h.calls.back());
  }
}

TEST_F(HostSignalBindingTest, BindByNameRefusesBadArgumentsWithoutCallingTheHost) {
  RecordingHost& h = host;
  struct Case {
    const char* what;
    const char* name;
    bool withHolder;
    VHostBindingSinks sinks;
  } cases[] = {
      {"empty name", "", true, h.All()},
      {"null name", nullptr, true, h.All()},
      {"null holder", "Speed", false, h.All()},
      {"no IHostSink", "Speed", true, {nullptr, h.All().sink8, h.All().sink12}},
      {"no IHostSink12", "Speed", true, {h.All().sink, h.All().sink8, nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(ResolveHostSignal(c.sinks, c.withHolder ? &holder : nullptr, c.name));
    EXPECT_EQ(nullptr, holder.GetRecord());
  }
  // Checked once after the loop: the cases share one host, so a call made by any of them would
  // show here.
  EXPECT_EQ(Calls{}, host.calls);
}

TEST_F(HostSignalBindingTest, FailedBindLeavesNoRecordAndIgnoresTheWrittenOutputs) {
  // The host still writes id 7 and type 3, so a record built from the outputs alone would look
  // valid.
  host.bindHr = E_FAIL;
  EXPECT_FALSE(ResolveHostSignal(host.All(), &holder, "Speed"));
  // Nothing was bound, so nothing is released or asked.
  EXPECT_EQ(Calls{"BindSignal(Speed,Speed,0)"}, host.calls);
  EXPECT_EQ(nullptr, holder.GetRecord());
}

TEST_F(HostSignalBindingTest, DisplayTextFailureAfterBindHandsTheBindingBack) {
  // The display text is the last step, when the host already holds the binding, so a failure there
  // has to undo it. Type 9 from the rename shows that the release uses the current type and not
  // the first one.
  host.textHr[1] = E_FAIL;
  host.renameType = 9;
  EXPECT_FALSE(ResolveHostSignal(host.All(), &holder, "Speed"));
  EXPECT_EQ((Calls{"BindSignal(Speed,Speed,0)", "GetSignalText(7,16)", "RenameBinding(3,Obj/Key)",
                   "GetSignalText(7,1)", "ReleaseSignal(7,9)"}),
            host.calls);
  EXPECT_EQ(nullptr, holder.GetRecord());
}

TEST_F(HostSignalBindingTest, FailedItemTextGivesAnEmptyHostText) {
  // Unlike text 1, this text is optional: GetBindingName is still asked, with an empty string, and
  // the bind goes on.
  host.textHr[16] = E_FAIL;
  EXPECT_TRUE(ResolveHostSignal(host.All(), &holder, "Speed"));
  EXPECT_EQ("", holder.lastHostText);
  ReleaseHostSignal(host.All(), &holder);
}

TEST_F(HostSignalBindingTest, BindByIdTakesTheIdAndTypeOfTheBindCall) {
  // Id 12 serves only to look up the name and texts. The record takes 42 and 5 from BindSignalEx,
  // and those are what must be released. The arguments 3 and 100 reach that call, while the bind
  // by name shows them in none of its calls.
  EXPECT_TRUE(ResolveHostSignalById(host.All(), &holder, 12, 3, 100));
  EXPECT_EQ((Calls{"GetSignalName(12,1)", "GetSignalText(12,1)", "GetSignalText(12,16)",
                   "BindSignalEx(sig12,Obj/Key,3,100,0)"}),
            host.calls);
  EXPECT_EQ("item:12", holder.lastHostText);
  const VHostSignalRecord* record = holder.GetRecord();
  ASSERT_NE(nullptr, record);
  EXPECT_STREQ("display:12", record->GetDisplayName());
  EXPECT_STREQ("sig12", record->GetName());
  EXPECT_STREQ("Obj/Key", record->GetBindingName());
  EXPECT_EQ(42u, record->GetId());
  EXPECT_EQ(5u, record->GetType());
  ReleaseHostSignal(host.All(), &holder);
  EXPECT_EQ("ReleaseSignal(42,5)", host.calls.back());
}

// Binding is the last step on this path, so each failure simply ends the list of calls and no
// ReleaseSignal follows.
TEST_F(HostSignalBindingTest, BindByIdFailuresLeaveTheHolderUnbound) {
  struct Case {
    const char* what;
    uint32_t id;
    bool noSink8;
    HRESULT nameHr;
    HRESULT textHr;
    HRESULT bindExHr;
    Calls expected;
  } cases[] = {
      {"id 0", 0, false, S_OK, S_OK, S_OK, {}},
      {"no IHostSink8", 12, true, S_OK, S_OK, S_OK, {}},
      {"name fails", 12, false, E_FAIL, S_OK, S_OK, {"GetSignalName(12,1)"}},
      {"text fails", 12, false, S_OK, E_FAIL, S_OK, {"GetSignalName(12,1)", "GetSignalText(12,1)"}},
      {"bind fails", 12, false, S_OK, S_OK, E_FAIL,
       {"GetSignalName(12,1)", "GetSignalText(12,1)", "GetSignalText(12,16)",
        "BindSignalEx(sig12,Obj/Key,3,100,0)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingHost h;
    TestHolder th;
    h.nameHr = c.nameHr;
    // Only the display text is made to fail; text 16 has no entry and keeps answering S_OK.
    h.textHr[1] = c.textHr;
    h.bindExHr = c.bindExHr;
    VHostBindingSinks sinks = h.All();
    if (c.noSink8) sinks.sink8 = nullptr;
    EXPECT_FALSE(ResolveHostSignalById(sinks, &th, c.id, 3, 100));
    EXPECT_EQ(c.expected, h.calls);
    EXPECT_EQ(nullptr, th.GetRecord());
  }
}

// Covers three ways a binding could be handed back twice or not at all: the first release, a
// repeated one, and the reference the record holds on the host.
TEST_F(HostSignalBindingTest, ReleaseTellsTheHostExactlyOnce) {
  BindByName();
  ReleaseHostSignal(host.All(), &holder);
  EXPECT_EQ(Calls{"ReleaseSignal(7,3)"}, host.calls);
  EXPECT_EQ(nullptr, holder.GetRecord());
  EXPECT_FALSE(holder.IsValid());
  EXPECT_STREQ("", holder.GetName());
  // A second release and the destructor find nothing left.
  ReleaseHostSignal(host.All(), &holder);
  EXPECT_EQ(Calls{"ReleaseSignal(7,3)"}, host.calls);
  // The freed record gave back its reference to the host.
  EXPECT_EQ(1u, host.refs());
}

TEST_F(HostSignalBindingTest, ReleaseWithoutTheBindingConnectionKeepsTheRecordAndCallsNobody) {
  BindByName();
  {
    TestHolder bound;
    ASSERT_TRUE(ResolveHostSignal(host.All(), &bound, "Other"));
    host.calls.clear();
    // IHostSink12 carries ReleaseSignal, so without it the host cannot be told. The record stays,
    // yet the destructor, which otherwise releases a bound holder, makes no call after this.
    ReleaseHostSignal(VHostBindingSinks{host.All().sink, host.All().sink8, nullptr}, &bound);
    EXPECT_TRUE(bound.IsValid());
  }
  // Nobody to tell: not now, and not when the holder goes either.
  EXPECT_EQ(Calls{}, host.calls);
  // Without record and without IHostSink12 nothing happens.
  TestHolder unbound;
  ReleaseHostSignal(VHostBindingSinks{}, &unbound);
  ReleaseHostSignal(host.All(), nullptr);
  EXPECT_EQ(Calls{}, host.calls);
  // The fixture's holder was bound before the block and is untouched by it, so it is still
  // released in the normal way.
  ReleaseHostSignal(host.All(), &holder);
}

TEST_F(HostSignalBindingTest, RecordWithIdZeroIsFreedWithoutAHostCall) {
  // The bind succeeds with id 0: a record exists, but the holder does not count as valid.
  host.bindId = 0;
  ASSERT_TRUE(ResolveHostSignal(host.All(), &holder, "Speed"));
  EXPECT_FALSE(holder.IsValid());
  host.calls.clear();
  // With no id to hand back, no connection is needed: the record goes even with an empty set of
  // sinks. A record with a real id is kept in that situation.
  ReleaseHostSignal(VHostBindingSinks{}, &holder);
  EXPECT_EQ(nullptr, holder.GetRecord());
  EXPECT_EQ(Calls{}, host.calls);
}

TEST_F(HostSignalBindingTest, DestroyingABoundHolderReleasesThroughTheHostBeforeFreeingTheRecord) {
  {
    TestHolder forgotten;
    ASSERT_TRUE(ResolveHostSignal(host.All(), &forgotten, "Speed"));
    host.calls.clear();
    // One reference is the host's own start value and the other belongs to the record.
    EXPECT_EQ(2u, host.refs());  // the record's reference
  }
  EXPECT_EQ(Calls{"ReleaseSignal(7,3)"}, host.calls);
  // The record still held its host while the host was told, then was freed.
  EXPECT_EQ(2u, host.refsAtRelease);
  EXPECT_EQ(1u, host.refs());
}

TEST_F(HostSignalBindingTest, RebindingReleasesTheOldBindingFirst) {
  BindByName();
  host.bindId = 8;
  host.bindType = 4;
  EXPECT_TRUE(ResolveHostSignal(host.All(), &holder, "Other"));
  // Stops the test before the two indexed reads below if the log is too short.
  ASSERT_GE(host.calls.size(), 2u);
  // The old pair goes back before the new bind, while the holder still knows it; after the bind
  // its record holds 8 and 4.
  EXPECT_EQ("ReleaseSignal(7,3)", host.calls[0]);
  EXPECT_EQ("BindSignal(Other,Other,0)", host.calls[1]);
  EXPECT_TRUE(holder.HasId(8, 4));
  ReleaseHostSignal(host.All(), &holder);
  EXPECT_EQ(1u, host.refs());
}

// If a copy took over the record, each destructor would release (7,3) again. Copy construction and
// assignment both leave the new holder empty.
TEST_F(HostSignalBindingTest, CopiesStartUnboundSoABindingIsReleasedOnce) {
  BindByName();
  {
    TestHolder copy(holder);
    EXPECT_EQ(nullptr, copy.GetRecord());
    TestHolder assigned;
    assigned = holder;
    EXPECT_EQ(nullptr, assigned.GetRecord());
  }
  // Stands after the block so that the destructors of both copies have already run.
  EXPECT_EQ(Calls{}, host.calls);
  EXPECT_TRUE(holder.HasId(7, 3));
  ReleaseHostSignal(host.All(), &holder);
  EXPECT_EQ(Calls{"ReleaseSignal(7,3)"}, host.calls);
}

TEST_F(HostSignalBindingTest, ItemInfoReadsTheTwoFieldsOnlyOnSOk) {
  BindByName();
  uint32_t first = 1;
  uint32_t second = 2;
  QueryHostItemInfo(host.All(), &holder, &first, &second);
  EXPECT_EQ(Calls{"GetItemInfo(7)"}, host.calls);
  // The caller must set the structure's size before the call; the host reads it there.
  EXPECT_EQ(64u, host.cbSizeSeen);
  // The outputs come in the reverse of their order in memory: first gets itemKind, second gets
  // elementCount, which lies before it.
  EXPECT_EQ(0x22222222u, first);   // bytes 52-55
  EXPECT_EQ(0x11111111u, second);  // bytes 48-51

  // S_FALSE is a success code, but only S_OK counts here. The host fills the fields in both cases,
  // so the unchanged 1 and 2 prove they were not copied.
  for (const HRESULT hr : {S_FALSE, E_FAIL}) {
    host.itemInfoHr = hr;
    first = 1;
    second = 2;
    QueryHostItemInfo(host.All(), &holder, &first, &second);
    EXPECT_EQ(1u, first);
    EXPECT_EQ(2u, second);
  }
  host.calls.clear();
  // An unbound holder, a null output and a missing IHostSink each end the query before the host is
  // called.
  TestHolder unbound;
  QueryHostItemInfo(host.All(), &unbound, &first, &second);
  QueryHostItemInfo(host.All(), &holder, nullptr, &second);
  QueryHostItemInfo(VHostBindingSinks{nullptr, nullptr, host.All().sink12}, &holder, &first, &second);
  EXPECT_EQ(Calls{}, host.calls);
  ReleaseHostSignal(host.All(), &holder);
}

TEST(ParseHostSignalName, SplitsSettingsBeforeTheFirstColon) {
  // In "$x=2$y=5$RAW$DEVICE:EngineSpeed" the pieces closed by a further $ ahead of the first colon
  // are settings: x is 2, y is 5, RAW clears the flag, and DEVICE:EngineSpeed remains. In
  // "$x=12:Speed" nothing closes the piece, so it is the name without its leading $. A $ after the
  // colon belongs to the name.
  struct Case {
    const char* descriptor;
    const char* name;
    bool flag;
    int y;
    int x;
  } cases[] = {
      {"$x=2$y=5$RAW$DEVICE:EngineSpeed", "DEVICE:EngineSpeed", false, 5, 2},
      {"EngineSpeed", "EngineSpeed", true, -1, -1},
      {"$x=12:Speed", "x=12:Speed", true, -1, -1},
      {"$y=7$FILE:a$b", "FILE:a$b", true, 7, -1},
      {"DEVICE:a$x=3$b", "DEVICE:a$x=3$b", true, -1, -1},
      {"$RAW$DEVICE:Speed", "DEVICE:Speed", false, -1, -1},
      {"", "", true, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    // Preset so that the row with an empty descriptor shows the name being overwritten and not
    // just left alone.
    CString name("preset");
    // Starts as the opposite of the expected value, so the check passes only if the parser writes
    // the flag in both directions.
    bool flag = !c.flag;
    // Both numbers start at -1, which is also what the table expects when a descriptor has no such
    // setting.
    int y = -1;
    int x = -1;
    ParseHostSignalName(c.descriptor, &name, &flag, &y, &x);
    EXPECT_STREQ(c.name, name);
    EXPECT_EQ(c.flag, flag);
    EXPECT_EQ(c.y, y);
    EXPECT_EQ(c.x, x);
  }
  // Null outputs are skipped.
  ParseHostSignalName("$x=2$y=5$RAW$DEVICE:EngineSpeed", nullptr, nullptr, nullptr, nullptr);
}

TEST(QuerySignalValue, TriesModeTwoThenSixThenGivesZero) {
  {
    RecordingHost host;
    // Mode 2 answers at once, so mode 6 is not tried; the result is 0xABCDEF + 2 = 0xABCDF1.
    host.valueAtHr[2] = S_OK;
    uint32_t value = 1;
    QuerySignalValue(host.All().sink12, 7, 3, 5000, &value);
    EXPECT_EQ(Calls{"GetValueAt(7,3,5000,2)"}, host.calls);
    EXPECT_EQ(0xABCDEFu + 2, value);
  }
  {
    RecordingHost host;
    // Only mode 6 is scripted, so the request in mode 2 fails first and its 0xDEAD must be
    // dropped.
    host.valueAtHr[6] = S_OK;
    uint32_t value = 1;
    QuerySignalValue(host.All().sink12, 7, 3, 5000, &value);
    EXPECT_EQ((Calls{"GetValueAt(7,3,5000,2)", "GetValueAt(7,3,5000,6)"}), host.calls);
    EXPECT_EQ(0xABCDEFu + 6, value);
  }
  {
    // Nothing is scripted, so both modes fail. The result is a plain zero and not what the host
    // wrote.
    RecordingHost host;
    uint32_t value = 1;
    QuerySignalValue(host.All().sink12, 7, 3, 5000, &value);
    EXPECT_EQ(2u, host.calls.size());
    EXPECT_EQ(0u, value);
  }
  {
    RecordingHost host;
    host.valueAtHr[2] = S_OK;
    uint32_t value = 1;
    // A zero type, a zero id or a null sink ends the call early and leaves the value at 1, whereas
    // two failed reads set it to zero.
    QuerySignalValue(host.All().sink12, 7, 0, 5000, &value);
    QuerySignalValue(host.All().sink12, 0, 3, 5000, &value);
    QuerySignalValue(nullptr, 7, 3, 5000, &value);
    QuerySignalValue(host.All().sink12, 7, 3, 5000, nullptr);
    EXPECT_EQ(Calls{}, host.calls);
    EXPECT_EQ(1u, value);
  }
}

// A memory DC with the system font: text widths without a screen.
class ShortNameTest : public testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(nullptr, dc);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
  }
  void TearDown() override { DeleteDC(dc); }
  // Measures with the same DC and font the shortener gets, so the tests derive their limits from
  // the font instead of fixed pixel numbers.
  int Width(const std::string& s) const {
    SIZE size = {};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    return size.cx;
  }
  HDC dc = nullptr;
};

TEST_F(ShortNameTest, HolderShortensItsDisplayTextToTheWidth) {
  RecordingHost host;
  TestHolder holder;
  VShortNameOptions options;
  EXPECT_STREQ("", holder.GetShortName(&options, dc, 1000));
  ASSERT_TRUE(ResolveHostSignal(host.All(), &holder, "Speed"));
  const std::string full = "display:7";
  // Without options the text is returned whole, even at a width of 1.
  EXPECT_STREQ(full.c_str(), holder.GetShortName(nullptr, dc, 1));
  // A text exactly as wide as the limit still fits and stays uncut.
  EXPECT_STREQ(full.c_str(), holder.GetShortName(&options, dc, Width(full)));
  // The limit is the width of the expected result itself, so five letters and the ellipsis just
  // fit and one more letter would not.
  const int width = Width("displ...");
  const CString shortText = holder.GetShortName(&options, dc, width);
  EXPECT_STREQ("displ...", shortText);
  EXPECT_LE(Width(shortText.GetString()), width);
  ReleaseHostSignal(host.All(), &holder);
}

TEST_F(ShortNameTest, ShortenerKeepsTheEndOnRequestAndStaysInsideTheBuffer) {
  VShortNameOptions keepEnd;
  keepEnd.keepEnd = true;
  char buffer[32] = "DEVICE:EngineSpeed";
  bool shortened = false;
  // The buffer is shortened in place, and its size is passed so the result can be bounded. With
  // keepEnd the ellipsis goes in front and the last letters stay.
  BuildShortenedObjectName(&keepEnd, buffer, sizeof buffer, dc, Width("...eSpeed"), &shortened);
  EXPECT_STREQ("...eSpeed", buffer);
  EXPECT_TRUE(shortened);

  // Too narrow even for the ellipsis.
  char tiny[8] = "abcdef";
  VShortNameOptions options;
  // The ellipsis is the shortest result: at width 0 it is written although it is wider than
  // allowed.
  BuildShortenedObjectName(&options, tiny, sizeof tiny, dc, 0, &shortened);
  EXPECT_STREQ("...", tiny);

  // The ellipsis never pushes the result past the buffer.
  char full[5] = "abcd";
  BuildShortenedObjectName(&options, full, sizeof full, dc, Width("abc"), &shortened);
  EXPECT_LE(std::strlen(full), 4u);
  EXPECT_LE(Width(full), Width("abc"));
}

TEST_F(ShortNameTest, LongDisplayTextIsCutAt2047Characters) {
  TestHolder holder;
  // A local record with id 0: the holder only borrows it, and there is no binding to hand back.
  VHostSignalRecord record(CString(std::string(3000, 'W').c_str()), "n", "b", 0, 0);
  holder.SetRecord(&record);
  VShortNameOptions options;
  // The width sets no limit here, so the cut from 3000 characters comes from the length alone.
  const CString shortText = holder.GetShortName(&options, dc, INT_MAX);
  EXPECT_EQ(2047, shortText.GetLength());
  // The record is declared after the holder and so is destroyed before it. Without this line the
  // holder's destructor would still point at it.
  holder.SetRecord(nullptr);
}

}  // namespace
