// Tests of VOleControl: connection points and their getters, the host
// notifications and texts, help routing, the command target, the language
// switch and the focus rule. The host is a recording fake; help and the
// message box go to the test control's seams.
#include <windows.h>
#include <docobj.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/VOleControl.h"
#include "framework/VOleControlModule.h"
#include "platform/OleTypes.h"

namespace {

// The order is part of the test: the enumeration test compares the last 17 connection points with
// this table index by index. Adding or moving an entry means changing the literal 17 there too.
// AnySink also uses the table to decide which interface ids it answers.
const IID* const kHostIids[] = {
    &IID_IHostSink,   &IID_IHostSink2,  &IID_IHostSink3,    &IID_IHostSink4,     &IID_IHostSink5,
    &IID_IHostSink6,  &IID_IHostSink7,  &IID_IHostSink8,    &IID_IHostSink9,     &IID_IHostSink10,
    &IID_IHostSink11, &IID_IHostSink12, &IID_IHostSink13,   &IID_IHostSink14,    &IID_IHostDiagSink,
    &IID_IHostTraceSink, &IID_IHostFigraSink};

// A sink that answers every host interface with its own IUnknown: enough to
// connect it anywhere and compare what a getter returns (never called).
class AnySink : public IUnknown {
 public:
  // Clears the result before checking the id, so a refused interface leaves null behind. Every
  // accepted id gets the same pointer. Because IUnknown is the single base, that pointer equals
  // the object's own address, and a test can compare a getter's result with &first directly.
  STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
    *ppv = nullptr;
    bool known = IsEqualIID(iid, IID_IUnknown);
    for (const IID* host : kHostIids) known = known || IsEqualIID(iid, *host);
    if (!known) return E_NOINTERFACE;
    *ppv = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  // The count is only bookkeeping: Release at zero deletes nothing, since the tests create the
  // sinks on the stack. The count starts at 1 for the test itself, so a sink with one connection
  // shows 2 and a fully disconnected one shows 1 again.
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  ULONG m_refs = 1;
};

// Defines an override for a slot without parameters that records "unexpected <name>" and returns
// E_NOTIMPL. Tests compare m_calls with an exact list, so a stray call shows up there by name. The
// struct that uses the macro must have an m_owner member; slots with parameters go through
// Unexpected() instead.
#define UNEXPECTED_SLOT(name)                             \
  HRESULT STDMETHODCALLTYPE name() override {             \
    m_owner->m_calls.push_back("unexpected " #name);      \
    return E_NOTIMPL;                                     \
  }

// The host: IHostSink and IHostSink5, recording each call.
class FakeHost {
 public:
  // Each interface has its own nested struct because both declare slots of the same name, such as
  // Reserved3. One class deriving from both would have a single override for the pair and could
  // not tell which was called. Identity and reference count are forwarded to the owner, so the two
  // structs act as one COM object.
  struct Sink : IHostSink {
    explicit Sink(FakeHost* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
      return m_owner->QueryInterface(iid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_owner->m_refs; }
    // Reaching zero frees nothing; the host is a member of the fixture and lives as long as it
    // does.
    STDMETHODIMP_(ULONG) Release() override { return --m_owner->m_refs; }
    UNEXPECTED_SLOT(Reserved3)
    UNEXPECTED_SLOT(Reserved4)
    HRESULT STDMETHODCALLTYPE GetSourceCount(LONG, LONG*) override { return Unexpected("GetSourceCount"); }
    HRESULT STDMETHODCALLTYPE FindSource(BSTR, LONG, BSTR*, ULONG*) override { return Unexpected("FindSource"); }
    UNEXPECTED_SLOT(Reserved7)
    UNEXPECTED_SLOT(Reserved8)
    HRESULT STDMETHODCALLTYPE GetSignalName(ULONG, BSTR*) override { return Unexpected("GetSignalName"); }
    // Records the incoming *number and whether *text is null before writing anything, so the log
    // shows what the control passed in. An entry "GetSignalText 7 16 1 null" means id 7, code 16,
    // number preset to 1 and an empty text pointer. Both pointers are read unchecked and must be
    // valid.
    HRESULT STDMETHODCALLTYPE GetSignalText(ULONG id, LONG code, BSTR* text, LONG* number) override {
      m_owner->m_calls.push_back("GetSignalText " + std::to_string(id) + " " + std::to_string(code) +
                                 " " + std::to_string(*number) + (*text ? " text" : " null"));
      // The text is handed out whatever result is configured, which lets a test pair a text with a
      // failure code. The string is a fresh BSTR that the caller has to free.
      if (m_owner->m_signalText) *text = SysAllocString(m_owner->m_signalText);
      return m_owner->m_signalTextResult;
    }
    HRESULT STDMETHODCALLTYPE GetItemInfo(ULONG, HostItemInfo*) override { return Unexpected("GetItemInfo"); }
    UNEXPECTED_SLOT(Reserved12)
    UNEXPECTED_SLOT(Reserved13)
    HRESULT STDMETHODCALLTYPE SelectSignal(HWND, BSTR, ULONG*, LONG) override { return Unexpected("SelectSignal"); }
    UNEXPECTED_SLOT(Reserved15)
    UNEXPECTED_SLOT(Reserved16)
    UNEXPECTED_SLOT(Reserved17)
    HRESULT STDMETHODCALLTYPE GetSignalValue(ULONG, double*, LONG, LONG) override { return Unexpected("GetSignalValue"); }
    UNEXPECTED_SLOT(Reserved19)
    HRESULT STDMETHODCALLTYPE GetSignalInteger(ULONG, LONGLONG*, LONG, LONG) override { return Unexpected("GetSignalInteger"); }
    UNEXPECTED_SLOT(Reserved21)
    HRESULT STDMETHODCALLTYPE GetSignalValueAt(ULONG, ULONGLONG, LONG, double*) override { return Unexpected("GetSignalValueAt"); }
    UNEXPECTED_SLOT(Reserved23)
    UNEXPECTED_SLOT(Reserved24)
    HRESULT STDMETHODCALLTYPE FindSample(ULONG, ULONGLONG, LONG, LONG, ULONGLONG*) override { return Unexpected("FindSample"); }
    HRESULT STDMETHODCALLTYPE SetCursorTime(ULONGLONG) override { return Unexpected("SetCursorTime"); }
    UNEXPECTED_SLOT(Reserved27)
    UNEXPECTED_SLOT(Reserved28)
    UNEXPECTED_SLOT(Reserved29)
    UNEXPECTED_SLOT(Reserved30)
    UNEXPECTED_SLOT(Reserved31)
    UNEXPECTED_SLOT(Reserved32)
    UNEXPECTED_SLOT(Reserved33)
    UNEXPECTED_SLOT(Reserved34)
    UNEXPECTED_SLOT(Reserved35)
    UNEXPECTED_SLOT(Reserved36)
    UNEXPECTED_SLOT(Reserved37)
    UNEXPECTED_SLOT(Reserved38)
    HRESULT STDMETHODCALLTYPE NotifyStateChanged() override {
      m_owner->m_calls.push_back("NotifyStateChanged");
      return E_FAIL;  // the result is ignored
    }
    HRESULT STDMETHODCALLTYPE OpenHistory(ULONG, HostHistoryReader*) override { return Unexpected("OpenHistory"); }
    HRESULT STDMETHODCALLTYPE SeekHistory(HostHistoryReader, ULONGLONG, LONG, ULONGLONG*) override { return Unexpected("SeekHistory"); }
    HRESULT STDMETHODCALLTYPE StepHistory(HostHistoryReader, LONG, ULONGLONG*) override { return Unexpected("StepHistory"); }
    HRESULT STDMETHODCALLTYPE GetHistoryValue(HostHistoryReader, LONG, double*) override { return Unexpected("GetHistoryValue"); }
    HRESULT STDMETHODCALLTYPE CloseHistory(HostHistoryReader) override { return Unexpected("CloseHistory"); }

    // Counterpart of UNEXPECTED_SLOT for methods with parameters, which the macro's empty
    // parameter list cannot declare. It leaves the same kind of entry in the log.
    HRESULT Unexpected(const char* name) {
      m_owner->m_calls.push_back(std::string("unexpected ") + name);
      return E_NOTIMPL;
    }
    FakeHost* m_owner;
  };

  // Shares the owner's count and QueryInterface with Sink, so a reference taken through either
  // interface shows in the same m_refs.
  struct Sink5 : IHostSink5 {
    explicit Sink5(FakeHost* owner) : m_owner(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override {
      return m_owner->QueryInterface(iid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_owner->m_refs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_owner->m_refs; }
    UNEXPECTED_SLOT(Reserved3)
    UNEXPECTED_SLOT(Reserved4)
    UNEXPECTED_SLOT(Reserved5)
    UNEXPECTED_SLOT(Reserved6)
    UNEXPECTED_SLOT(Reserved7)
    HRESULT STDMETHODCALLTYPE ShowHelp(ULONG data, ULONG command) override {
      // Logs the command as the host receives it, before any mapping for HTML help. The result is
      // set by the test, since it decides whether the control goes on to its own help call.
      m_owner->m_calls.push_back("ShowHelp " + std::to_string(data) + " " + std::to_string(command));
      return m_owner->m_showHelpResult;
    }
    FakeHost* m_owner;
  };

  // Shared by both nested sinks. IUnknown resolves to m_sink no matter which interface is asked,
  // which keeps the COM identity rule that one object has one IUnknown pointer. The two interfaces
  // live in different members, so a caller has to use the pointer returned here and cannot cast
  // from one to the other.
  HRESULT QueryInterface(REFIID iid, void** ppv) {
    *ppv = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHostSink)) {
      *ppv = static_cast<IHostSink*>(&m_sink);
    } else if (IsEqualIID(iid, IID_IHostSink5)) {
      *ppv = static_cast<IHostSink5*>(&m_sink5);
    } else {
      return E_NOINTERFACE;
    }
    ++m_refs;
    return S_OK;
  }
  // Returns the pointer without adding a reference; a connection point that keeps it has to take
  // its own.
  IUnknown* Unknown() { return &m_sink; }

  std::vector<std::string> m_calls;
  ULONG m_refs = 1;
  // Null means the host supplies no text and leaves the caller's *text as it was.
  const wchar_t* m_signalText = nullptr;
  HRESULT m_signalTextResult = S_OK;
  HRESULT m_showHelpResult = S_OK;
  // Both sinks hold a pointer back to this object. A copied FakeHost would have sinks that still
  // log to the original, so it has to stay where it was constructed.
  Sink m_sink{this};
  Sink5 m_sink5{this};
};

// One recorded CallHtmlHelp. The file name is copied into a string, so the record does not depend
// on the caller's buffer after the call returns.
struct HelpCall {
  HWND owner;
  std::string file;
  UINT command;
  DWORD_PTR data;
};

struct MessageCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// These values also appear as literals in expectations, for example "ShowHelp 40003 1", so
// changing one means changing those too. The ids 40010 and 40099 used further down have no entry
// in the command map.
constexpr UINT kCmdEnabledChecked = 40003;
constexpr UINT kCmdDisabled = 40004;
constexpr UINT kCmdWithoutUpdate = 40005;

// The control under test with its outward calls replaced: help requests and message boxes are
// recorded instead of shown, and command handlers only note that they ran. The update handlers
// give one command enabled and checked and another disabled and unchecked, so the QueryStatus
// tests can see both outcomes.
class TestControl : public VOleControl {
 public:
  HRESULT GetClassID(LPCLSID pClsid) override {
    *pClsid = CLSID_NULL;
    return S_OK;
  }
  UINT GetUserTypeNameID() override { return 8001; }
  DWORD GetMiscStatus() override { return 0; }

  // Returns m_helpWindow, null by default, which sends ShowHelp on to its warning box. A test sets
  // a window handle there to simulate help that opened. A null file is stored as "(null)" because
  // std::string cannot be built from a null pointer.
  HWND CallHtmlHelp(HWND owner, const char* file, UINT command, DWORD_PTR data) override {
    m_help.push_back({owner, file ? file : "(null)", command, data});
    return m_helpWindow;
  }
  // Answers at once with IDOK, so no test waits for a user. Text and caption must not be null, as
  // both are copied into strings.
  int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
    m_messages.push_back({owner, text, caption, type});
    return IDOK;
  }

  // The handlers append their command id to m_runs, which shows both which commands ran and in
  // what order.
  void OnEnabledChecked() { m_runs.push_back(kCmdEnabledChecked); }
  void OnDisabled() { m_runs.push_back(kCmdDisabled); }
  void OnUpdateEnabledChecked(CCmdUI* ui) {
    ui->Enable(TRUE);
    ui->SetCheck(1);
  }
  void OnUpdateDisabled(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(0);
  }

  using VOleControl::OnSetFocus;

  std::vector<HelpCall> m_help;
  std::vector<MessageCall> m_messages;
  std::vector<UINT> m_runs;
  HWND m_helpWindow = nullptr;

  DECLARE_COMMAND_MAP()
};

// kCmdWithoutUpdate shares OnDisabled with kCmdDisabled, so running it would record kCmdDisabled
// in m_runs. It has no update entry on purpose of the QueryStatus cases, which need a command that
// is mapped but cannot report its state.
BEGIN_COMMAND_MAP(TestControl, VOleControl)
  ON_COMMAND(kCmdEnabledChecked, &TestControl::OnEnabledChecked)
  ON_UPDATE_COMMAND_UI(kCmdEnabledChecked, &TestControl::OnUpdateEnabledChecked)
  ON_COMMAND(kCmdDisabled, &TestControl::OnDisabled)
  ON_UPDATE_COMMAND_UI(kCmdDisabled, &TestControl::OnUpdateDisabled)
  ON_COMMAND(kCmdWithoutUpdate, &TestControl::OnDisabled)
END_COMMAND_MAP()

class VOleControlTest : public testing::Test {
 protected:
  // Checks first that m_app is the current application object, because the control's help path and
  // language switch work through it. After this the test holds two references to the control: the
  // one from new and the one behind m_container.
  void SetUp() override {
    ASSERT_EQ(AfxGetApp(), &m_app);
    m_control = new TestControl;
    ASSERT_EQ(m_control->ExternalQueryInterface(&IID_IConnectionPointContainer,
                                                reinterpret_cast<void**>(&m_container)),
              S_OK);
  }
  // The order matters: connections are closed while the control still exists, then the container
  // reference goes, and the reference from new goes last. The expected 0 proves that neither the
  // test nor the control left a reference behind. Resetting the resource handle keeps one test's
  // setting from reaching the next.
  void TearDown() override {
    for (auto& [point, cookie] : m_advised) {
      point->Unadvise(cookie);
      point->Release();
    }
    m_container->Release();
    EXPECT_EQ(m_control->ExternalRelease(), 0u);
    AfxSetResourceHandle(nullptr);
  }

  // The caller owns the returned reference. Advise passes it on to m_advised; any other user has
  // to release it.
  IConnectionPoint* Point(REFIID iid) {
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(m_container->FindConnectionPoint(iid, &point), S_OK);
    return point;
  }
  // Connects sink to the point of iid; the fixture disconnects it at the end.
  DWORD Advise(REFIID iid, IUnknown* sink) {
    IConnectionPoint* point = Point(iid);
    DWORD cookie = 0;
    EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    // Keeps the point's reference together with the cookie until Unadvise or TearDown gives both
    // back.
    m_advised.push_back({point, cookie});
    return cookie;
  }
  // Ends one connection before the end of the test. The search goes by cookie alone, so
  // connections open at the same time need different cookies. The entry is erased so that TearDown
  // does not disconnect it and release the point a second time; the return follows at once because
  // erase invalidates the iterator.
  void Unadvise(DWORD cookie) {
    for (auto it = m_advised.begin(); it != m_advised.end(); ++it) {
      if (it->second != cookie) continue;
      EXPECT_EQ(it->first->Unadvise(cookie), S_OK);
      it->first->Release();
      m_advised.erase(it);
      return;
    }
    ADD_FAILURE() << "no such cookie";
  }
  // Connects the same host object to two points. It also makes m_advised non-empty, which the help
  // test uses as its sign that the host is connected.
  void ConnectHost() {
    Advise(IID_IHostSink, m_host.Unknown());
    Advise(IID_IHostSink5, m_host.Unknown());
  }

  // Declared first, so it is constructed before the other members and destroyed after them. The
  // control is created in SetUp and released in TearDown, both within this object's lifetime.
  VOleControlModule m_app;
  FakeHost m_host;
  TestControl* m_control = nullptr;
  IConnectionPointContainer* m_container = nullptr;
  std::vector<std::pair<IConnectionPoint*, DWORD>> m_advised;
};

// ---------------------------------------------------------------------------
TEST_F(VOleControlTest, OffersTheHostPointsInTableOrderAfterTheFrameworkOnes) {
  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(m_container->EnumConnectionPoints(&points), S_OK);
  std::vector<IID> iids;
  IConnectionPoint* point = nullptr;
  // Asking for one item at a time allows the fetched-count argument to be null. Each point arrives
  // with a reference, released at the end of the pass.
  while (points->Next(1, &point, nullptr) == S_OK) {
    IID iid{};
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    iids.push_back(iid);
    point->Release();
  }
  points->Release();
  ASSERT_GE(iids.size(), 17u);
  // Counts back from the end, because the number of framework points is not fixed here. With 18
  // points in total, first is 1 and indexes 1 to 17 are compared with table entries 0 to 16.
  const size_t first = iids.size() - 17;
  EXPECT_GE(first, 1u) << "the framework's own points come first";
  for (size_t i = 0; i < 17; ++i) EXPECT_TRUE(IsEqualIID(iids[first + i], *kHostIids[i])) << i;
  // The framework's property-notification point is found through the chain.
  IConnectionPoint* notify = nullptr;
  EXPECT_EQ(m_container->FindConnectionPoint(IID_IPropertyNotifySink, &notify), S_OK);
  if (notify) notify->Release();
}

// Runs the same sequence on each getter: null without a connection, the older of two connections,
// the remaining one once the older is gone, then null again. The lambdas capture nothing, so they
// convert to plain function pointers, and returning void* lets getters of different interface
// types share one table.
TEST_F(VOleControlTest, GettersReturnTheFirstConnectionWithoutAReference) {
  struct Getter {
    const IID* iid;
    void* (*get)(const VOleControl&);
  };
  const Getter getters[] = {
      {&IID_IHostSink, [](const VOleControl& c) -> void* { return c.GetSink(); }},
      {&IID_IHostSink2, [](const VOleControl& c) -> void* { return c.GetSink2(); }},
      {&IID_IHostSink3, [](const VOleControl& c) -> void* { return c.GetSink3(); }},
      {&IID_IHostSink4, [](const VOleControl& c) -> void* { return c.GetSink4(); }},
      {&IID_IHostSink5, [](const VOleControl& c) -> void* { return c.GetSink5(); }},
      {&IID_IHostSink6, [](const VOleControl& c) -> void* { return c.GetSink6(); }},
      {&IID_IHostSink7, [](const VOleControl& c) -> void* { return c.GetSink7(); }},
      {&IID_IHostSink8, [](const VOleControl& c) -> void* { return c.GetSink8(); }},
      {&IID_IHostSink9, [](const VOleControl& c) -> void* { return c.GetSink9(); }},
      {&IID_IHostSink10, [](const VOleControl& c) -> void* { return c.GetSink10(); }},
      {&IID_IHostSink11, [](const VOleControl& c) -> void* { return c.GetSink11(); }},
      {&IID_IHostSink12, [](const VOleControl& c) -> void* { return c.GetSink12(); }},
      {&IID_IHostSink13, [](const VOleControl& c) -> void* { return c.GetSink13(); }},
      {&IID_IHostSink14, [](const VOleControl& c) -> void* { return c.GetSink14(); }},
      {&IID_IHostTraceSink, [](const VOleControl& c) -> void* { return c.GetTraceSink(); }},
      {&IID_IHostFigraSink, [](const VOleControl& c) -> void* { return c.GetFigraSink(); }},
  };
  AnySink first, second;
  for (size_t i = 0; i < std::size(getters); ++i) {
    SCOPED_TRACE(i);
    const Getter& g = getters[i];
    EXPECT_EQ(g.get(*m_control), nullptr);
    const DWORD a = Advise(*g.iid, &first);
    const DWORD b = Advise(*g.iid, &second);
    EXPECT_EQ(g.get(*m_control), static_cast<void*>(&first));
    // The point holds one reference per connection; the getter adds none.
    EXPECT_EQ(first.m_refs, 2u);
    // Removing the older connection has to move the second one up; a getter that remembered its
    // first answer would fail here.
    Unadvise(a);
    EXPECT_EQ(g.get(*m_control), static_cast<void*>(&second));
    Unadvise(b);
    EXPECT_EQ(g.get(*m_control), nullptr);
    // Both counts are back at 1, so the point dropped its references and no getter call left one
    // over. The next pass relies on this, since it reuses the same two sinks.
    EXPECT_EQ(first.m_refs, 1u);
    EXPECT_EQ(second.m_refs, 1u);
  }
  // The diagnostics point takes connections though nothing reads them.
  Unadvise(Advise(IID_IHostDiagSink, &first));
}

TEST_F(VOleControlTest, AcquireSinkAddsAReference) {
  EXPECT_FALSE(m_control->AcquireSink());
  ConnectHost();
  // Taken after connecting, because the connections themselves hold references; only the change
  // from here on is checked.
  const ULONG before = m_host.m_refs;
  {
    // The inner scope ends the smart pointer's life before the last check, which then sees the
    // reference given back.
    Base::ComPtr<IHostSink> sink = m_control->AcquireSink();
    EXPECT_EQ(sink.Get(), &m_host.m_sink);
    EXPECT_EQ(m_host.m_refs, before + 1);
  }
  EXPECT_EQ(m_host.m_refs, before);
}

// The first call has no connection and must do nothing. The second reaches the host, whose E_FAIL
// must not disturb the control.
TEST_F(VOleControlTest, NotifyHostStateChangedOnlyWithTheMainSink) {
  m_control->NotifyHostStateChanged();
  EXPECT_TRUE(m_host.m_calls.empty());
  ConnectHost();
  m_control->NotifyHostStateChanged();
  EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"NotifyStateChanged"});
}

TEST_F(VOleControlTest, HostItemText) {
  // The host hands out wide strings, while the control's result is compared as a narrow one, so
  // the cases below also cover the conversion.
  EXPECT_STREQ(m_control->GetHostItemText(7), "") << "no sink";
  ConnectHost();
  struct Case {
    uint32_t id;
    const wchar_t* text;
    HRESULT result;
    const char* expected;
    bool called;
  };
  // Id 0 is answered with an empty text without asking the host; L"never" would show up if it were
  // asked. S_FALSE counts as success and its text is used, while a success with no text gives an
  // empty string.
  const Case cases[] = {
      {0, L"never", S_OK, "", false},
      {7, L"Speed GPS1", S_OK, "Speed GPS1", true},
      {8, L"Other", S_FALSE, "Other", true},
      {9, nullptr, S_OK, "", true},
      // A failed call's text is not used.
      {10, L"Stale", E_FAIL, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    m_host.m_calls.clear();
    m_host.m_signalText = c.text;
    m_host.m_signalTextResult = c.result;
    EXPECT_STREQ(m_control->GetHostItemText(c.id), c.expected);
    // The expected entry ends in "null" for each id that reaches the host: the control has to pass
    // an empty text pointer each time, even right after a call that returned a text.
    const std::vector<std::string> expected =
        c.called ? std::vector<std::string>{"GetSignalText " + std::to_string(c.id) + " 16 1 null"}
                 : std::vector<std::string>{};
    EXPECT_EQ(m_host.m_calls, expected);
  }
}

TEST_F(VOleControlTest, HostDataAndLanguageStartValues) {
  EXPECT_EQ(m_control->GetHostData(), 0u);
  EXPECT_EQ(m_control->GetLanguage(), 1u);
  // The value needs all 64 bits; cut to 32 it would read back as 0x76543210 and fail.
  m_control->SetHostData(0xFEDCBA9876543210ull);
  EXPECT_EQ(m_control->GetHostData(), 0xFEDCBA9876543210ull);
}

// ---------------------------------------------------------------------------
TEST_F(VOleControlTest, ShowHelpAsksTheHostFirstThenHtmlHelp) {
  // A path assumed not to exist, so every request that gets past the host ends in the "file not
  // found" box.
  const CString missing = "C:\\nowhere\\Navrel_Missing49.chm";
  m_app.SetHelpFilePath(missing);
  struct Case {
    bool host;
    HRESULT hostResult;
    uint32_t command;
    bool htmlHelp;
    UINT mapped;
  };
  // Only S_OK from the host ends the request; S_FALSE, E_FAIL and the other success code 2 all
  // fall through to HTML help. There command 1 becomes 15, 3 becomes 1, 11 becomes 0, and 2 stays
  // 2. The 0 in the row without HTML help is not checked.
  const Case cases[] = {
      // Without IHostSink5 first, then with it (connected once, kept).
      {false, S_OK, 1, true, 15},  {false, S_OK, 3, true, 1},    {false, S_OK, 11, true, 0},
      {false, S_OK, 2, true, 2},   {true, S_OK, 1, false, 0},    {true, S_FALSE, 1, true, 15},
      {true, E_FAIL, 3, true, 1},  {true, S_FALSE, 11, true, 0}, {true, 2, 2, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "host " << c.host << " result " << c.hostResult
                                    << " command " << c.command);
    // Connects at the first row that wants a host and stays connected, so the rows without a host
    // have to come first in the table.
    if (c.host && m_advised.empty()) ConnectHost();
    m_host.m_calls.clear();
    m_host.m_showHelpResult = c.hostResult;
    m_control->m_help.clear();
    m_control->m_messages.clear();

    m_control->ShowHelp(4711, c.command);

    // The host sees the original command, while the help call below gets the mapped one: command 3
    // reaches the host as 3 and HTML help as 1.
    const std::vector<std::string> hostCalls =
        c.host ? std::vector<std::string>{"ShowHelp 4711 " + std::to_string(c.command)}
               : std::vector<std::string>{};
    EXPECT_EQ(m_host.m_calls, hostCalls);
    // An assertion rather than an expectation, because the checks below index the first element.
    ASSERT_EQ(m_control->m_help.size(), c.htmlHelp ? 1u : 0u);
    if (!c.htmlHelp) {
      EXPECT_TRUE(m_control->m_messages.empty());
      continue;
    }
    EXPECT_EQ(m_control->m_help[0].owner, nullptr);
    EXPECT_EQ(m_control->m_help[0].file, missing.Str());
    EXPECT_EQ(m_control->m_help[0].command, c.mapped);
    EXPECT_EQ(m_control->m_help[0].data, 4711u);
    // No help window came back and the file is missing.
    ASSERT_EQ(m_control->m_messages.size(), 1u);
    EXPECT_EQ(m_control->m_messages[0].text,
              "Required help file not found.\n\r( C:\\nowhere\\Navrel_Missing49.chm )");
  }
}

TEST_F(VOleControlTest, ShowHelpWarnsOfAMissingTopicWithTheMappedCommand) {
  // The test executable stands in for a help file that exists.
  const CString existing = AfxGetModulePath(nullptr);
  m_app.SetHelpFilePath(existing);
  // Command 3 is mapped to 1 before the call, and the box text quotes the mapped value: "Command:
  // 1 Data: 8123".
  m_control->ShowHelp(8123, 3);
  ASSERT_EQ(m_control->m_messages.size(), 1u);
  const MessageCall& box = m_control->m_messages[0];
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(box.caption, "Help file warning");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONEXCLAMATION | MB_OK));
  EXPECT_EQ(box.text, "Required topic not found in help file.\n\r( " + existing.Str() +
                          " Command: 1 Data: 8123)");

  // A help window that opens ends the request.
  m_control->m_messages.clear();
  // Any valid window handle will do; only its being non-null tells the control that help opened.
  m_control->m_helpWindow = GetDesktopWindow();
  m_control->ShowHelp(8123, 1);
  EXPECT_TRUE(m_control->m_messages.empty());
  // m_help was not cleared between the two requests, so the count covers both and shows that the
  // second one did reach the help call.
  EXPECT_EQ(m_control->m_help.size(), 2u);
}

// ---------------------------------------------------------------------------
TEST(VOleCmdUI, SetsAndClearsTheEntryBits) {
  struct Case {
    void (*apply)(VOleCmdUI&);
    DWORD before;
    DWORD after;
  };
  // The bits are 1 for supported, 2 for enabled and 4 for latched. Enable(FALSE) on 7 clears 2 and
  // leaves 5; SetCheck(0) on 7 clears 4 and leaves 3. SetRadio takes any nonzero value as on, as 5
  // shows, whereas SetCheck latches for 1 but not for 2.
  const Case cases[] = {
      {[](VOleCmdUI& ui) { ui.Enable(TRUE); }, OLECMDF_SUPPORTED, 3},
      {[](VOleCmdUI& ui) { ui.Enable(FALSE); }, 7, 5},
      {[](VOleCmdUI& ui) { ui.Enable(2); }, 7, 5},  // only 1 enables
      {[](VOleCmdUI& ui) { ui.SetCheck(1); }, 1, 5},
      {[](VOleCmdUI& ui) { ui.SetCheck(0); }, 7, 3},
      {[](VOleCmdUI& ui) { ui.SetCheck(2); }, 7, 3},  // indeterminate is not latched
      {[](VOleCmdUI& ui) { ui.SetRadio(5); }, 1, 5},
      {[](VOleCmdUI& ui) { ui.SetRadio(FALSE); }, 7, 3},
      {[](VOleCmdUI& ui) { ui.SetText("ignored"); }, 7, 7},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    OLECMD cmd = {40010, cases[i].before};
    VOleCmdUI ui(&cmd);
    EXPECT_EQ(ui.m_nID, 40010u);
    EXPECT_EQ(ui.m_pOther, nullptr);
    cases[i].apply(ui);
    EXPECT_EQ(cmd.cmdf, cases[i].after);
  }
  // Without an entry to write to, the calls must simply return; getting past them is the whole
  // check.
  VOleCmdUI none(nullptr);
  none.Enable(TRUE);
  none.SetCheck(1);
  none.SetRadio(TRUE);
}

// Sends three entries in one call and expects just the first to be filled in. The other two start
// with distinct marks, 0x10 and 0x20, and have to come back unchanged. The first one's 0x80 must
// be gone, leaving 1 + 2 + 4 = 7.
TEST_F(VOleControlTest, QueryStatusAnswersTheFirstEntryOnly) {
  IOleCommandTarget* target = nullptr;
  ASSERT_EQ(m_control->ExternalQueryInterface(&IID_IOleCommandTarget,
                                              reinterpret_cast<void**>(&target)),
            S_OK);
  OLECMD cmds[3] = {{kCmdEnabledChecked, 0x80}, {kCmdDisabled, 0x10}, {kCmdWithoutUpdate, 0x20}};
  EXPECT_EQ(target->QueryStatus(nullptr, 3, cmds, nullptr), S_OK);
  EXPECT_EQ(cmds[0].cmdf, static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_ENABLED | OLECMDF_LATCHED));
  EXPECT_EQ(cmds[1].cmdf, 0x10u);
  EXPECT_EQ(cmds[2].cmdf, 0x20u);

  struct Case {
    UINT id;
    DWORD after;
  };
  // Without an update handler a command stays merely supported.
  const Case cases[] = {{kCmdDisabled, OLECMDF_SUPPORTED}, {kCmdWithoutUpdate, OLECMDF_SUPPORTED},
                        {40099, OLECMDF_SUPPORTED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // 0xF6 has the enabled and latched bits set and the supported bit clear. A result of exactly 1
    // therefore shows that the old flags are replaced, not added to. This holds even for 40099,
    // which the map does not contain.
    OLECMD cmd = {c.id, 0xF6};
    EXPECT_EQ(target->QueryStatus(nullptr, 1, &cmd, nullptr), S_OK);
    EXPECT_EQ(cmd.cmdf, c.after);
  }

  // With a count of 0 the entry must not be touched, although the pointer is valid; the next call
  // covers the reverse, a count of 1 with no array. Both still answer S_OK.
  OLECMD untouched = {kCmdEnabledChecked, 0x40};
  EXPECT_EQ(target->QueryStatus(nullptr, 0, &untouched, nullptr), S_OK);
  EXPECT_EQ(untouched.cmdf, 0x40u);
  EXPECT_EQ(target->QueryStatus(nullptr, 1, nullptr, nullptr), S_OK);
  // Asking for a command's state must not run its handler.
  EXPECT_TRUE(m_control->m_runs.empty());
  target->Release();
}

// The execution option picks the path: SHOWHELP turns the command id into help data with command 1
// and runs no handler, while the other two options run the handler and leave the host alone.
// kCmdDisabled runs as well, so Exec does not consult the update handler first.
TEST_F(VOleControlTest, ExecShowsHelpOrRunsTheCommand) {
  ConnectHost();
  IOleCommandTarget* target = nullptr;
  ASSERT_EQ(m_control->ExternalQueryInterface(&IID_IOleCommandTarget,
                                              reinterpret_cast<void**>(&target)),
            S_OK);
  EXPECT_EQ(target->Exec(nullptr, kCmdEnabledChecked, OLECMDEXECOPT_SHOWHELP, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(m_host.m_calls, std::vector<std::string>{"ShowHelp 40003 1"});
  EXPECT_TRUE(m_control->m_runs.empty());

  m_host.m_calls.clear();
  EXPECT_EQ(target->Exec(nullptr, kCmdEnabledChecked, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(target->Exec(nullptr, kCmdDisabled, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(m_control->m_runs, (std::vector<UINT>{kCmdEnabledChecked, kCmdDisabled}));
  EXPECT_TRUE(m_host.m_calls.empty());
  target->Release();
}

// ---------------------------------------------------------------------------
TEST_F(VOleControlTest, SetLanguageStoresTheCodeWithoutALibrary) {
  const HINSTANCE before = AfxGetResourceHandle();
  // A non-null start value that is never used as a module; it makes visible that SetLanguage
  // writes null when it loads no library.
  HMODULE library = reinterpret_cast<HMODULE>(0x1234);
  m_control->SetLanguage(77, &library);
  EXPECT_EQ(m_control->GetLanguage(), 77u);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), before);
  const CString help = m_app.m_pszHelpFilePath;
  // The language code becomes part of the help file name. Right(13) leaves off the first two
  // letters of the 15-character name, so the comparison covers "amework77.chm" and ignores the
  // directory.
  EXPECT_EQ(help.Right(13), CString("framework77.chm").Right(13));
  // The output pointer is optional; the code is stored without it too.
  m_control->SetLanguage(81, nullptr);
  EXPECT_EQ(m_control->GetLanguage(), 81u);
}

// Uses TEST without the fixture, whose m_app would be a VOleControlModule. With a plain CWinApp as
// the application object, SetLanguage still stores the code and clears the library pointer but
// leaves the help path unset.
TEST(VOleControlLanguage, WithoutAModuleObjectOnlyTheCodeChanges) {
  CWinApp plain;
  ASSERT_EQ(AfxGetApp(), &plain);
  TestControl* control = new TestControl;
  HMODULE library = reinterpret_cast<HMODULE>(0x1234);
  control->SetLanguage(49, &library);
  EXPECT_EQ(control->GetLanguage(), 49u);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(plain.m_pszHelpFilePath, nullptr);
  // Nothing else took a reference, so this gives up the only one.
  EXPECT_EQ(control->ExternalRelease(), 0u);
}

// ---------------------------------------------------------------------------
TEST_F(VOleControlTest, FocusStaysInsideTheControl) {
  // Builds a parent that holds the control and, next to it, an edit field; a second edit field
  // sits inside the control. That gives one focus target inside and one outside.
  HWND parent = CreateWindowExA(0, "STATIC", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  ASSERT_TRUE(m_control->CreateEx(0, nullptr, "control", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                  parent, nullptr));
  HWND inner = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                               m_control->m_hWnd, nullptr, nullptr, nullptr);
  HWND outside = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 150, 0, 50, 20, parent,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(outside, nullptr);
  SetForegroundWindow(parent);

  ::SetFocus(inner);
  // Confirms the starting point, so that a focus change refused by the system is reported here and
  // not as a fault of the control.
  ASSERT_EQ(::GetFocus(), inner);
  // The message is sent by hand, and its wParam names the outside field while the real focus is
  // inside. The second half swaps the two. The expected results follow the real focus both times,
  // not the window named in the message.
  m_control->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(outside), 0);
  EXPECT_EQ(::GetFocus(), inner) << "a child of the control keeps the focus";

  ::SetFocus(outside);
  ASSERT_EQ(::GetFocus(), outside);
  m_control->SendMessage(WM_SETFOCUS, reinterpret_cast<WPARAM>(inner), 0);
  EXPECT_EQ(::GetFocus(), m_control->m_hWnd) << "focus outside comes back to the control";

  // The control's window goes before its parent, and both go before TearDown releases the control
  // object.
  m_control->DestroyWindow();
  DestroyWindow(parent);
}

}  // namespace
