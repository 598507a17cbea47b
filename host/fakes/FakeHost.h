// FakeHost: one COM object that plays the measurement host behind the
// control's seventeen connection points. It answers QueryInterface for all
// seventeen callback interfaces (one nested part per interface, so a call can
// be told apart by interface even where two interfaces share a method name),
// records every call in order (interface, method, arguments, result, thread),
// can be told to fail any call, keeps a signal catalogue with current values
// and recordings, answers the history readers, and keeps ledgers of bindings,
// readers and signal-mapping brackets that a test checks at its end.
//
// Methods may be called from any thread (the control's analysis thread reads
// history); the object guards its state with one lock, which it never holds
// while a test hook runs.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "framework/HostInterfaces.h"

namespace Host {

class SinkConnections;

// The name by which the log knows a method: "IHostSink::GetSignalValue".
struct FakeHostCall {
  std::string name;
  std::string args;
  ULONG id = 0;  // the signal or binding id the call named, 0 when none
  HRESULT result = S_OK;
  DWORD threadId = 0;
  bool injected = false;  // the result came from FailCall
};

struct FakeSignal {
  FakeSignal() = default;
  FakeSignal(std::string signalName) : name(std::move(signalName)) {}

  std::string name;  // catalogue key, also the name BindSignal accepts
  ULONG id = 0;      // 0: AddSignal assigns one
  double value = 0.0;          // current value (IHostSink::GetSignalValue)
  // Values of an array signal by x index (IHostSink::GetSignalValue); an
  // index outside fails. Empty: every index reads value.
  std::vector<double> elements;
  std::string fullName;        // IHostSink::GetSignalName, IHostSink8::GetSignalName; default name
  std::string displayText;     // GetSignalText code 1; default "display:" + name
  std::string itemText;        // code 16; default "item:" + name
  std::string shortName;       // code 31; default "short:" + name
  std::string textValue;       // IHostSink2::GetSignalTextValue; default "%g" of value
  std::string valueText;       // IHostSink12::GetValueText; default "%g" of value
  bool hasColor = false;       // IHostSink12::GetValue answers color, else the value truncated
  ULONG color = 0;
  std::map<ULONG, std::string> properties;  // IHostSink8::GetSignalProperty by code
  ULONG elementCount = 1;      // IHostSink::GetItemInfo
  ULONG itemKind = 0;
};

struct FakeSample {
  ULONGLONG time;  // ns
  double value;
};

struct FakeSource {
  std::string name;
  ULONG id = 0;
  bool device = true;  // a measuring device, else a file
};

struct FakeBinding {
  ULONG id = 0;
  ULONG type = 0;
  std::string signalName;
  std::string bindingName;
  bool live = true;
  bool ex = false;  // made by BindSignalEx
  LONG exA = 0;
  LONG exB = 0;
};

enum class FailMode {
  Plain,         // return the failure, touch no output
  WriteOutputs,  // return the failure but write the poison outputs below
};

class FakeHost : public IUnknown {
 public:
  // Outputs that a failing call writes in FailMode::WriteOutputs; a control
  // that shows or stores one of these used the output of a failed call.
  static constexpr double kPoisonValue = -98765.4321;
  static constexpr ULONG kPoisonId = 0x0BADF00Du;
  static constexpr ULONGLONG kPoisonTime = 0x0BADF00D0BADF00Dull;
  static constexpr ULONG_PTR kPoisonReader = 0x0BADF00Du;
  static constexpr const wchar_t* kPoisonText = L"<output of a failed call>";

  // A new object with one reference, the caller's.
  static FakeHost* Create();

  // IUnknown of the object (the host's identity).
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // The seventeen interfaces, in the order of the control's connection points.
  static const std::vector<std::pair<const IID*, const char*>>& Interfaces();

  // --- call log ----------------------------------------------------------
  std::vector<FakeHostCall> Calls() const;
  std::vector<std::string> CallNames() const;
  size_t CallCount(const std::string& name) const;
  // The last call's name, empty when none.
  std::string LastCallName() const;
  void ClearCalls();

  // --- failure injection -------------------------------------------------
  // Makes method (a log name such as "IHostSink::GetSignalValue") return hr:
  // for every id (id 0) or only for calls that name id; times < 0 means
  // every call, otherwise that many calls.
  void FailCall(const std::string& method, HRESULT hr, FailMode mode = FailMode::Plain,
                ULONG id = 0, int times = -1);
  void ClearFailures();

  // --- signal catalogue, values, recordings, sources -----------------------
  // Adds or replaces a signal by name; returns its id.
  ULONG AddSignal(FakeSignal signal);
  ULONG SignalId(const std::string& name) const;  // 0 when unknown
  // Another name by which the catalogue finds signal id (a host that also
  // names its signals by device, "DEVICE:<device>:<signal>"); false when no
  // signal has that id.
  bool AddSignalAlias(const std::string& alias, ULONG id);
  bool GetSignal(ULONG id, FakeSignal* out) const;
  void SetValue(ULONG id, double value);
  void SetValueText(ULONG id, const std::string& text);
  // Inserts a sample in time order (an equal time replaces the sample).
  void AddSample(ULONG id, ULONGLONG time, double value);
  // count samples from start, step ns apart, with the given values.
  void AddSamples(ULONG id, ULONGLONG start, ULONGLONG step, const std::vector<double>& values);
  void ClearRecording(ULONG id);
  std::vector<FakeSample> Recording(ULONG id) const;
  void AddSource(const FakeSource& source);
  // The source FindSource answers for an empty name or code -1234/-1235.
  void SetOwnSource(const std::string& name);

  // --- behaviour switches -------------------------------------------------
  // IHostSink::FindSample backwards (mode 4): whether the sample at the given
  // time counts as the first step back (so a step of -1 from a sample time
  // lands on that same sample). Off by default.
  void SetBackwardSearchIncludesCurrent(bool on);
  void SetConfigurationAllowed(LONG allowed);  // IHostSink2 slot 19; default 1
  void SetShowHelpResult(HRESULT hr);          // IHostSink5::ShowHelp; default S_OK
  // IHostSink12::RenameBinding gives a fresh type (true) or 0, "keep" (default).
  void SetRenameGivesNewType(bool on);
  void SetOpenSignalDialogResult(HRESULT hr);  // default S_OK
  // Runs inside IHostSink::SelectSignal (without the object's lock), for a
  // host that calls back into the control before it returns. Its result is
  // the call's; without a hook the call answers the picked id below.
  void SetSelectSignalHook(std::function<HRESULT(HWND parent, const std::string& objectName)> hook);
  void SetSelectSignalPick(ULONG id);

  // --- what the control told the host -------------------------------------
  std::vector<ULONGLONG> CursorTimes() const;        // IHostSink::SetCursorTime
  std::vector<std::string> Messages() const;         // IHostSink11::ShowMessage texts
  struct HelpRequest { ULONG data; ULONG command; };
  std::vector<HelpRequest> HelpRequests() const;     // IHostSink5::ShowHelp
  struct ViewScale { double degreesPerPixel; double metresPerPixel; LONGLONG diagonal; };
  std::vector<ViewScale> ViewScales() const;         // IHostFigraSink::OnViewScaleChanged

  // --- ledgers ---------------------------------------------------------------
  std::vector<FakeBinding> Bindings() const;
  size_t LiveBindingCount() const;
  size_t OpenReaderCount() const;
  int SignalMappingDepth() const;
  // Calls of padding slots and faults seen so far (double or unknown
  // releases, use of dead bindings, unknown readers, unbalanced brackets).
  std::vector<std::string> Problems() const;
  // Problems() plus every binding still live (except those whose signal name
  // is in allowedLeaks), every reader still open and an open mapping bracket.
  // Empty when the control cleaned up after itself.
  std::vector<std::string> ExpectBalanced(const std::vector<std::string>& allowedLeaks = {}) const;

  // --- used by the interface parts -------------------------------------------
  struct Injection {
    bool fail = false;
    bool writeOutputs = false;
    HRESULT hr = S_OK;
  };
  // Logs a call and says whether it is to fail; End stores its result.
  size_t Begin(const char* name, std::string args, ULONG id, Injection* injection);
  HRESULT End(size_t entry, HRESULT hr);
  // Runs a method: logs it, fails it when told (writing poison outputs in
  // FailMode::WriteOutputs), otherwise runs body. No exception leaves.
  template <class Body, class Poison>
  HRESULT Run(const char* name, std::string args, ULONG id, Body body, Poison poison);
  // A padding slot: logged, recorded as a problem, E_NOTIMPL.
  HRESULT Unexpected(const char* interfaceName, int slot);
  // The nested interface parts (FakeHostParts.h, internal to the library).
  struct Parts;

 private:
  FakeHost();
  virtual ~FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  struct Reader {
    ULONG id;
    size_t position;
  };
  struct Failure {
    std::string method;
    HRESULT hr;
    FailMode mode;
    ULONG id;
    int times;
  };

  const FakeSignal* SignalLocked(ULONG id) const;
  void AddProblemLocked(std::string text);
  bool BindingLiveLocked(ULONG id, ULONG type) const;

  LONG m_refs = 1;
  mutable std::mutex m_mutex;
  std::vector<FakeHostCall> m_calls;
  std::vector<Failure> m_failures;
  std::vector<std::string> m_problems;

  std::map<ULONG, FakeSignal> m_signals;
  std::map<std::string, ULONG> m_signalIds;
  std::map<ULONG, std::vector<FakeSample>> m_recordings;
  std::vector<FakeSource> m_sources;
  std::string m_ownSource;
  ULONG m_nextSignalId = 1001;

  std::vector<FakeBinding> m_bindings;
  ULONG m_nextType = 0x100;
  std::map<ULONG_PTR, Reader> m_readers;
  ULONG_PTR m_nextReader = 0x5000;
  int m_mappingDepth = 0;

  bool m_backwardIncludesCurrent = false;
  LONG m_configurationAllowed = 1;
  HRESULT m_showHelpResult = S_OK;
  bool m_renameGivesNewType = false;
  HRESULT m_openSignalDialogResult = S_OK;
  std::function<HRESULT(HWND, const std::string&)> m_selectSignalHook;
  ULONG m_selectSignalPick = 0;

  std::vector<ULONGLONG> m_cursorTimes;
  std::vector<std::string> m_messages;
  std::vector<HelpRequest> m_helpRequests;
  std::vector<ViewScale> m_viewScales;

  Parts* m_parts;
};

template <class Body, class Poison>
HRESULT FakeHost::Run(const char* name, std::string args, ULONG id, Body body, Poison poison) {
  size_t entry = static_cast<size_t>(-1);
  try {
    Injection injection;
    entry = Begin(name, std::move(args), id, &injection);
    if (injection.fail) {
      if (injection.writeOutputs) poison();
      return End(entry, injection.hr);
    }
    return End(entry, body());
  } catch (const std::bad_alloc&) {
    return End(entry, E_OUTOFMEMORY);
  } catch (...) {
    return End(entry, E_UNEXPECTED);
  }
}

// Connects fake to every one of the control's seventeen points. Returns the
// number connected; names of the interfaces that failed go to failures.
int AdviseFakeHostOnAll(IUnknown* control, FakeHost* fake, SinkConnections& connections,
                        std::vector<std::string>* failures = nullptr);

// "%g" of a double, as the fake's default texts use.
std::string FormatValue(double value);

}  // namespace Host
