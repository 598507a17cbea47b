// FakeHost: the object, its identity and interface table, the call log,
// failure injection, the data model and the ledgers.
#include "host/fakes/FakeHost.h"

#include <algorithm>
#include <cstdio>

#include "host/Connections.h"
#include "host/HostContainer.h"
#include "host/fakes/FakeHostParts.h"

namespace Host {

// Texts are cut at 511 characters plus the terminator, because vsnprintf never writes past the
// buffer. A very long signal name therefore shortens a log or problem line instead of overrunning
// the stack.
std::string Fmt(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// SysAllocString copies up to the first null character, so text after an embedded null is lost.
// The receiver owns the BSTR and frees it with SysFreeString.
BSTR AllocText(const std::string& text) { return SysAllocString(Widen(text).c_str()); }

// Only reads the BSTR; ownership stays with the caller.
std::string TextOf(BSTR text) { return text ? Narrow(text) : std::string(); }

// %g keeps six significant digits and drops trailing zeros: 0.5 gives "0.5", but 1234567.0 gives
// "1.23457e+06". Expected texts in tests must allow for that rounding.
std::string FormatValue(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Every part needs its owner before the first call, since its IUnknown methods go through that
// pointer without a null check. The pointers are not counted: a counted one would keep the host's
// own count above zero for good.
FakeHost::Parts::Parts(FakeHost* host) {
  sink.owner = sink2.owner = sink3.owner = sink4.owner = sink5.owner = host;
  sink6.owner = sink7.owner = sink8.owner = sink9.owner = sink10.owner = host;
  sink11.owner = sink12.owner = sink13.owner = sink14.owner = host;
  diag.owner = trace.owner = figra.owner = host;
}

// Returns the part without adding a reference; QueryInterface does that. IID_IUnknown is
// deliberately absent, because QueryInterface answers it with the host itself.
IUnknown* FakeHost::Parts::Find(REFIID riid) {
  if (riid == IID_IHostSink) return &sink;
  if (riid == IID_IHostSink2) return &sink2;
  if (riid == IID_IHostSink3) return &sink3;
  if (riid == IID_IHostSink4) return &sink4;
  if (riid == IID_IHostSink5) return &sink5;
  if (riid == IID_IHostSink6) return &sink6;
  if (riid == IID_IHostSink7) return &sink7;
  if (riid == IID_IHostSink8) return &sink8;
  if (riid == IID_IHostSink9) return &sink9;
  if (riid == IID_IHostSink10) return &sink10;
  if (riid == IID_IHostSink11) return &sink11;
  if (riid == IID_IHostSink12) return &sink12;
  if (riid == IID_IHostSink13) return &sink13;
  if (riid == IID_IHostSink14) return &sink14;
  if (riid == IID_IHostDiagSink) return &diag;
  if (riid == IID_IHostTraceSink) return &trace;
  if (riid == IID_IHostFigraSink) return &figra;
  return nullptr;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. An interface listed here also needs a branch in Parts::Find, or QueryInterface answers
// E_NOINTERFACE for it.
const std::vector<std::pair<const IID*, const char*>>& FakeHost::Interfaces() {
  static const std::vector<std::pair<const IID*, const char*>> list = {
      {&IID_IHostSink, "IHostSink"},         {&IID_IHostSink2, "IHostSink2"},
      {&IID_IHostSink3, "IHostSink3"},       {&IID_IHostSink4, "IHostSink4"},
      {&IID_IHostSink5, "IHostSink5"},       {&IID_IHostSink6, "IHostSink6"},
      {&IID_IHostSink7, "IHostSink7"},       {&IID_IHostSink8, "IHostSink8"},
      {&IID_IHostSink9, "IHostSink9"},       {&IID_IHostSink10, "IHostSink10"},
      {&IID_IHostSink11, "IHostSink11"},     {&IID_IHostSink12, "IHostSink12"},
      {&IID_IHostSink13, "IHostSink13"},     {&IID_IHostSink14, "IHostSink14"},
      {&IID_IHostDiagSink, "IHostDiagSink"}, {&IID_IHostTraceSink, "IHostTraceSink"},
      {&IID_IHostFigraSink, "IHostFigraSink"},
  };
  return list;
}

// The count starts at 1 in m_refs, so the caller must not AddRef for its own first reference. The
// destructor is private, which leaves Release as the way to destroy the object.
FakeHost* FakeHost::Create() { return new FakeHost(); }

FakeHost::FakeHost() : m_parts(new Parts(this)) {}

// The parts die with the host, so an interface pointer is valid only while someone holds a
// reference on the host.
FakeHost::~FakeHost() { delete m_parts; }

STDMETHODIMP FakeHost::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // Parts forward here too, so asking any of them for IID_IUnknown yields this same address. COM
  // compares objects by that pointer, so answering with a part would break identity.
  IUnknown* part = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : m_parts->Find(riid);
  if (!part) return E_NOINTERFACE;
  // The reference is counted on the host whichever part is handed out, as the parts have no counts
  // of their own.
  AddRef();
  *ppv = part;
  return S_OK;
}

STDMETHODIMP_(ULONG) FakeHost::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

STDMETHODIMP_(ULONG) FakeHost::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  // InterlockedDecrement gives each thread its own result, so exactly one sees 0 and deletes. The
  // count is returned from the local copy because m_refs no longer exists after the delete.
  if (refs == 0) delete this;
  return static_cast<ULONG>(refs);
}

// --- call log and failure injection -----------------------------------------

size_t FakeHost::Begin(const char* name, std::string args, ULONG id, Injection* injection) {
  // Looking up the failure and appending the entry happen under one lock, so concurrent calls
  // cannot both use up the last count of a rule. The lock is released on return, before Run starts
  // the body.
  std::lock_guard<std::mutex> lock(m_mutex);
  FakeHostCall call;
  call.name = name;
  call.args = std::move(args);
  call.id = id;
  call.threadId = GetCurrentThreadId();
  for (Failure& f : m_failures) {
    // A rule with times 0 is used up and skipped, though it stays in the list. A rule id of 0
    // matches any call, otherwise the ids must be equal.
    if (f.times == 0 || f.method != name || (f.id != 0 && f.id != id)) continue;
    // Negative counts are left alone and so never run out. With times 2 the count goes 2, 1, 0,
    // and the third matching call falls through to a later rule or to the real body.
    if (f.times > 0) --f.times;
    injection->fail = true;
    injection->hr = f.hr;
    injection->writeOutputs = f.mode == FailMode::WriteOutputs;
    call.injected = true;
    // The first match wins, so a call uses up at most one rule.
    break;
  }
  m_calls.push_back(std::move(call));
  // An index is returned rather than a pointer, because later calls can make the vector
  // reallocate. Until End runs, the entry shows the default result S_OK.
  return m_calls.size() - 1;
}

HRESULT FakeHost::End(size_t entry, HRESULT hr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Run starts with an entry of size_t(-1) and still calls End if Begin throws; the range check
  // turns that into a no-op. It also covers a log emptied by ClearCalls while a call was running.
  if (entry < m_calls.size()) m_calls[entry].result = hr;
  return hr;
}

HRESULT FakeHost::Unexpected(const char* interfaceName, int slot) {
  try {
    const std::string name = std::string(interfaceName) + "::Reserved" + std::to_string(slot);
    // An injected failure for this name is counted and marked in the log, but the slot still
    // returns E_NOTIMPL.
    Injection ignored;
    const size_t entry = Begin(name.c_str(), {}, 0, &ignored);
    {
      // The lock covers only this block because Begin and End take the same non-recursive mutex
      // themselves; holding it across either would deadlock.
      std::lock_guard<std::mutex> lock(m_mutex);
      AddProblemLocked("call of padding slot " + std::to_string(slot) + " of " + interfaceName);
    }
    return End(entry, E_NOTIMPL);
  } catch (...) {
    // Building the strings can throw, and no exception may cross a COM method.
    return E_NOTIMPL;
  }
}

std::vector<FakeHostCall> FakeHost::Calls() const {
  // The log is copied under the lock, so a test can walk the result while other threads keep
  // logging.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls;
}

std::vector<std::string> FakeHost::CallNames() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> names;
  for (const FakeHostCall& c : m_calls) names.push_back(c.name);
  return names;
}

size_t FakeHost::CallCount(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return static_cast<size_t>(std::count_if(m_calls.begin(), m_calls.end(),
                                           [&](const FakeHostCall& c) { return c.name == name; }));
}

std::string FakeHost::LastCallName() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_calls.empty() ? std::string() : m_calls.back().name;
}

void FakeHost::ClearCalls() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.clear();
}

void FakeHost::FailCall(const std::string& method, HRESULT hr, FailMode mode, ULONG id, int times) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Rules are kept in the order added and Begin scans from the front. An older rule for the same
  // method therefore hides a newer one until its count is used up.
  m_failures.push_back(Failure{method, hr, mode, id, times});
}

void FakeHost::ClearFailures() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_failures.clear();
}

// --- data model ---------------------------------------------------------------

ULONG FakeHost::AddSignal(FakeSignal signal) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto known = m_signalIds.find(signal.name);
  // Id 0 reuses the id already held by that name, so replacing a signal keeps its bindings and
  // recording attached. A new name takes the next free number, beginning at 1001.
  if (signal.id == 0) signal.id = known != m_signalIds.end() ? known->second : m_nextSignalId++;
  // A known name given a different id moves to it, and the old entry goes. If "speed" is 1001 and
  // is added again with id 2000, signal 1001 is erased and the name leads to 2000.
  if (known != m_signalIds.end() && known->second != signal.id) m_signals.erase(known->second);
  if (signal.fullName.empty()) signal.fullName = signal.name;
  if (signal.displayText.empty()) signal.displayText = "display:" + signal.name;
  if (signal.itemText.empty()) signal.itemText = "item:" + signal.name;
  if (signal.shortName.empty()) signal.shortName = "short:" + signal.name;
  // The id is copied before signal is moved into the map.
  const ULONG id = signal.id;
  // Keeps automatic ids above explicit ones: after an explicit 2000 the next automatic id is 2001.
  if (id >= m_nextSignalId) m_nextSignalId = id + 1;
  m_signalIds[signal.name] = id;
  m_signals[id] = std::move(signal);
  return id;
}

bool FakeHost::AddSignalAlias(const std::string& alias, ULONG id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_signals.find(id) == m_signals.end()) return false;
  // Aliases share the map with real names, so SignalId resolves both alike, and an alias equal to
  // an existing name redirects that name.
  m_signalIds[alias] = id;
  return true;
}

ULONG FakeHost::SignalId(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_signalIds.find(name);
  return it == m_signalIds.end() ? 0 : it->second;
}

// The caller must hold m_mutex, and keep holding it while it uses the pointer, which leads into
// m_signals.
const FakeSignal* FakeHost::SignalLocked(ULONG id) const {
  auto it = m_signals.find(id);
  return it == m_signals.end() ? nullptr : &it->second;
}

bool FakeHost::GetSignal(ULONG id, FakeSignal* out) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const FakeSignal* s = SignalLocked(id);
  if (!s) return false;
  // A null out makes this a plain test of whether the id exists.
  if (out) *out = *s;
  return true;
}

void FakeHost::SetValue(ULONG id, double value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_signals.find(id);
  // An unknown id is ignored without a recorded problem. Only the scalar value changes; elements
  // and the text overrides keep what they had.
  if (it != m_signals.end()) it->second.value = value;
}

void FakeHost::SetValueText(ULONG id, const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_signals.find(id);
  if (it != m_signals.end()) it->second.valueText = text;
}

void FakeHost::AddSample(ULONG id, ULONGLONG time, double value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Creates an empty recording on first use, even for an id that is not in the catalogue.
  std::vector<FakeSample>& samples = m_recordings[id];
  // The binary search needs samples sorted by time, which inserting at this position preserves.
  // With times 10, 20, 30, a sample at 25 goes before 30, and one at 20 overwrites the existing
  // value.
  auto at = std::lower_bound(samples.begin(), samples.end(), time,
                             [](const FakeSample& s, ULONGLONG t) { return s.time < t; });
  if (at != samples.end() && at->time == time) {
    at->value = value;
  } else {
    samples.insert(at, FakeSample{time, value});
  }
}

void FakeHost::AddSamples(ULONG id, ULONGLONG start, ULONGLONG step,
                          const std::vector<double>& values) {
  // Start 100 and step 10 with three values gives times 100, 110 and 120. With step 0 all values
  // land on one time and the last one remains. The lock is taken per sample, so another thread can
  // see a partly filled recording.
  for (size_t i = 0; i < values.size(); ++i) AddSample(id, start + step * i, values[i]);
}

void FakeHost::ClearRecording(ULONG id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_recordings.erase(id);
}

std::vector<FakeSample> FakeHost::Recording(ULONG id) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_recordings.find(id);
  return it == m_recordings.end() ? std::vector<FakeSample>() : it->second;
}

void FakeHost::AddSource(const FakeSource& source) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sources.push_back(source);
}

void FakeHost::SetOwnSource(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ownSource = name;
}

// --- switches -----------------------------------------------------------------

void FakeHost::SetBackwardSearchIncludesCurrent(bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_backwardIncludesCurrent = on;
}

void FakeHost::SetConfigurationAllowed(LONG allowed) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_configurationAllowed = allowed;
}

void FakeHost::SetShowHelpResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_showHelpResult = hr;
}

void FakeHost::SetRenameGivesNewType(bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_renameGivesNewType = on;
}

void FakeHost::SetOpenSignalDialogResult(HRESULT hr) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_openSignalDialogResult = hr;
}

void FakeHost::SetSelectSignalHook(std::function<HRESULT(HWND, const std::string&)> hook) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // An empty function removes the hook again.
  m_selectSignalHook = std::move(hook);
}

void FakeHost::SetSelectSignalPick(ULONG id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_selectSignalPick = id;
}

// --- records ------------------------------------------------------------------

std::vector<ULONGLONG> FakeHost::CursorTimes() const {
  // These records are separate from the call log; ClearCalls does not empty them.
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_cursorTimes;
}

std::vector<std::string> FakeHost::Messages() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_messages;
}

std::vector<FakeHost::HelpRequest> FakeHost::HelpRequests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_helpRequests;
}

std::vector<FakeHost::ViewScale> FakeHost::ViewScales() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_viewScales;
}

// --- ledgers ------------------------------------------------------------------

void FakeHost::AddProblemLocked(std::string text) { m_problems.push_back(std::move(text)); }

// Caller holds m_mutex. Both numbers must match, so a live binding of the same signal under
// another type does not count.
bool FakeHost::BindingLiveLocked(ULONG id, ULONG type) const {
  return std::any_of(m_bindings.begin(), m_bindings.end(), [&](const FakeBinding& b) {
    return b.live && b.id == id && b.type == type;
  });
}

std::vector<FakeBinding> FakeHost::Bindings() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bindings;
}

size_t FakeHost::LiveBindingCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The list can also hold bindings that are no longer live, so its size would be too high.
  return static_cast<size_t>(std::count_if(m_bindings.begin(), m_bindings.end(),
                                           [](const FakeBinding& b) { return b.live; }));
}

size_t FakeHost::OpenReaderCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_readers.size();
}

int FakeHost::SignalMappingDepth() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_mappingDepth;
}

std::vector<std::string> FakeHost::Problems() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_problems;
}

std::vector<std::string> FakeHost::ExpectBalanced(const std::vector<std::string>& allowedLeaks) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Works on a copy, so the findings below are not added to the ledger and repeated calls do not
  // pile them up.
  std::vector<std::string> problems = m_problems;
  for (const FakeBinding& b : m_bindings) {
    if (!b.live) continue;
    // Leaks are excused by signal name, whatever the binding name or type. Problems already
    // recorded are reported regardless.
    if (std::find(allowedLeaks.begin(), allowedLeaks.end(), b.signalName) != allowedLeaks.end()) {
      continue;
    }
    problems.push_back(Fmt("binding not released: id=%lu type=%lu signal=\"%s\" binding=\"%s\"",
                           static_cast<unsigned long>(b.id), static_cast<unsigned long>(b.type),
                           b.signalName.c_str(), b.bindingName.c_str()));
  }
  for (const auto& [handle, reader] : m_readers) {
    problems.push_back(Fmt("history reader not closed: reader=0x%llx id=%lu",
                           static_cast<unsigned long long>(handle),
                           static_cast<unsigned long>(reader.id)));
  }
  // Tests for any non-zero depth, so a negative one is reported as well.
  if (m_mappingDepth != 0) {
    problems.push_back(Fmt("signal mapping bracket open: depth %d", m_mappingDepth));
  }
  return problems;
}

// --- connections --------------------------------------------------------------

int AdviseFakeHostOnAll(IUnknown* control, FakeHost* fake, SinkConnections& connections,
                        std::vector<std::string>* failures) {
  int connected = 0;
  for (const auto& [iid, name] : FakeHost::Interfaces()) {
    // A refused point does not stop the loop, so one run lists every interface that failed. With
    // failures null, only a count below the size of the list shows it.
    const HRESULT hr = connections.Advise(control, *iid, fake);
    if (SUCCEEDED(hr)) {
      ++connected;
    } else if (failures) {
      failures->push_back(std::string(name) + ": " + FormatHresult(hr));
    }
  }
  return connected;
}

}  // namespace Host
