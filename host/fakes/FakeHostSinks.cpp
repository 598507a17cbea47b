// FakeHost's IHostSink2, IHostSink5, IHostSink8, IHostSink11, IHostSink12
// (the binding ledger), IHostSink14 and IHostFigraSink.
#include <algorithm>

#include "host/fakes/FakeHostParts.h"
#include "platform/NumericCast.h"

namespace Host {

// --- IHostSink2 ---------------------------------------------------------------

STDMETHODIMP FakeHost::Parts::XSink2::GetSignalTextValue(ULONG id, BSTR* text, LONG yIndex,
                                                         LONG xIndex, INT_PTR zero,
                                                         INT_PTR minusTwo) {
  // Prefers the signal's prepared textValue and formats the number when that is empty. The indexes
  // and the last two arguments are put into the argument text but not checked.
  return owner->Run(
      "IHostSink2::GetSignalTextValue",
      Fmt("id=%lu y=%ld x=%ld %lld %lld", static_cast<unsigned long>(id), static_cast<long>(yIndex),
          static_cast<long>(xIndex), static_cast<long long>(zero),
          static_cast<long long>(minusTwo)),
      id,
      [&]() -> HRESULT {
        if (!text) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // An unknown id is refused before the text is chosen; *text is written only when the
        // signal exists.
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        *text = AllocText(s->textValue.empty() ? FormatValue(s->value) : s->textValue);
        return *text ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (text) *text = SysAllocString(FakeHost::kPoisonText);
      });
}

STDMETHODIMP_(LONG) FakeHost::Parts::XSink2::IsConfigurationAllowed() {
  // The method returns a plain LONG, not an HRESULT, so the body passes the answer out through
  // this variable. It stays 0 if the body does not run.
  LONG allowed = 0;
  owner->Run(
      "IHostSink2::IsConfigurationAllowed", {}, 0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        allowed = owner->m_configurationAllowed;
        return S_OK;
      },
      [] {});
  return allowed;
}

// --- IHostSink5 ---------------------------------------------------------------

STDMETHODIMP FakeHost::Parts::XSink5::ShowHelp(ULONG helpData, ULONG helpCommand) {
  // The request is stored before the prepared result is returned, so it is on record even when
  // that result is a failure.
  return owner->Run(
      "IHostSink5::ShowHelp",
      Fmt("data=%lu command=%lu", static_cast<unsigned long>(helpData),
          static_cast<unsigned long>(helpCommand)),
      0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        owner->m_helpRequests.push_back(HelpRequest{helpData, helpCommand});
        return owner->m_showHelpResult;
      },
      [] {});
}

// --- IHostSink8 ---------------------------------------------------------------

STDMETHODIMP FakeHost::Parts::XSink8::NotifyCursorModeChanged() {
  // Run receives the method name and an empty argument text; the body changes no state and needs
  // no lock.
  return owner->Run(
      "IHostSink8::NotifyCursorModeChanged", {}, 0, [] { return S_OK; }, [] {});
}

// Returns the full name whatever the kind is; the kind shows up only in the argument text.
STDMETHODIMP FakeHost::Parts::XSink8::GetSignalName(ULONG id, LONG kind, BSTR* name) {
  return owner->Run(
      "IHostSink8::GetSignalName",
      Fmt("id=%lu kind=%ld", static_cast<unsigned long>(id), static_cast<long>(kind)), id,
      [&]() -> HRESULT {
        if (!name) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        *name = AllocText(s->fullName);
        return *name ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (name) *name = SysAllocString(FakeHost::kPoisonText);
      });
}

STDMETHODIMP FakeHost::Parts::XSink8::GetSignalProperty(ULONG id, ULONG propertyCode, BSTR* text) {
  return owner->Run(
      "IHostSink8::GetSignalProperty",
      Fmt("id=%lu code=0x%lx", static_cast<unsigned long>(id),
          static_cast<unsigned long>(propertyCode)),
      id,
      [&]() -> HRESULT {
        if (!text) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        auto p = s->properties.find(propertyCode);
        // The two failures differ on purpose in their codes: E_INVALIDARG for an unknown signal,
        // E_FAIL for a known signal without this property.
        if (p == s->properties.end()) return E_FAIL;
        *text = AllocText(p->second);
        return *text ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (text) *text = SysAllocString(FakeHost::kPoisonText);
      });
}

// --- IHostSink11 --------------------------------------------------------------

STDMETHODIMP FakeHost::Parts::XSink11::ShowMessage(LONG kind, INT_PTR zero, BSTR text) {
  // Converted once, for the argument text and for the stored message.
  const std::string message = TextOf(text);
  return owner->Run(
      "IHostSink11::ShowMessage",
      Fmt("kind=%ld %lld \"%s\"", static_cast<long>(kind), static_cast<long long>(zero),
          message.c_str()),
      0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // Only the text is kept in m_messages; kind and zero can be seen in the argument text
        // alone.
        owner->m_messages.push_back(message);
        return S_OK;
      },
      [] {});
}

// --- IHostSink12: bindings ------------------------------------------------------

HRESULT FakeHost::Parts::XSink12::Bind(const char* method, BSTR name, BSTR bindingName, bool ex,
                                       LONG a, LONG b, ULONG* id, ULONG* type, INT_PTR last) {
  // Common path of BindSignal and BindSignalEx. It adds one record to m_bindings and hands out the
  // signal's id with a fresh type number. That pair is what the later value calls and
  // ReleaseSignal have to present.
  const std::string signal = TextOf(name);
  const std::string binding = TextOf(bindingName);
  // Used only to label the call for Run. The id given to the caller is looked up again in the
  // body, under the lock.
  const ULONG knownId = owner->SignalId(signal);
  std::string args = Fmt("name=\"%s\" binding=\"%s\"", signal.c_str(), binding.c_str());
  // Only the extended form shows a and b; the plain form passes zeros, which would look like real
  // arguments here.
  if (ex) args += Fmt(" a=%ld b=%ld", static_cast<long>(a), static_cast<long>(b));
  args += Fmt(" last=%lld", static_cast<long long>(last));
  return owner->Run(
      method, std::move(args), knownId,
      [&]() -> HRESULT {
        // Both outputs are checked before anything is stored, so a refused call leaves no binding
        // that the caller could not release.
        if (!id || !type) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        auto known = owner->m_signalIds.find(signal);
        // An unknown signal name is refused before a type number is taken.
        if (known == owner->m_signalIds.end()) return E_INVALIDARG;
        FakeBinding record;
        record.id = known->second;
        // Two bindings of the same signal share the id but differ in type, for example (5, 100)
        // and (5, 101), so they can be released one by one.
        record.type = owner->m_nextType++;
        record.signalName = signal;
        record.bindingName = binding;
        record.ex = ex;
        record.exA = a;
        record.exB = b;
        // The record stays in the list after its release, only marked as not live, which lets
        // ReleaseSignal tell a second release from an unknown binding.
        owner->m_bindings.push_back(record);
        *id = record.id;
        *type = record.type;
        return S_OK;
      },
      [&] {
        if (id) *id = FakeHost::kPoisonId;
        if (type) *type = FakeHost::kPoisonId;
      });
}

STDMETHODIMP FakeHost::Parts::XSink12::BindSignalEx(BSTR name, BSTR bindingName, LONG a, LONG b,
                                                    ULONG* id, ULONG* type, INT_PTR zero) {
  // true marks the extended form, so a and b are shown in the argument text and kept in the
  // record.
  return Bind("IHostSink12::BindSignalEx", name, bindingName, true, a, b, id, type, zero);
}

STDMETHODIMP FakeHost::Parts::XSink12::BindSignal(BSTR name, BSTR bindingName, ULONG* id,
                                                  ULONG* type, INT_PTR flag) {
  // The plain form has no a and b; the zeros only fill the record, whose ex flag stays false.
  return Bind("IHostSink12::BindSignal", name, bindingName, false, 0, 0, id, type, flag);
}

STDMETHODIMP FakeHost::Parts::XSink12::ReleaseSignal(ULONG id, ULONG type) {
  return owner->Run(
      "IHostSink12::ReleaseSignal",
      Fmt("id=%lu type=%lu", static_cast<unsigned long>(id), static_cast<unsigned long>(type)), id,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        bool releasedBefore = false;
        // The whole list is searched for the pair. A record that was already released does not end
        // the search, as a live one with the same pair may follow.
        for (FakeBinding& b : owner->m_bindings) {
          if (b.id != id || b.type != type) continue;
          if (b.live) {
            // Only the mark changes. After (5, 100) is released once, a second release finds the
            // record not live, sets releasedBefore and ends in the problem below.
            b.live = false;
            return S_OK;
          }
          releasedBefore = true;
        }
        // Both messages take the same two numbers, id and type, so one argument list fits
        // whichever format is chosen.
        owner->AddProblemLocked(Fmt(releasedBefore ? "binding released twice: id=%lu type=%lu"
                                                   : "release of an unknown binding: id=%lu type=%lu",
                                    static_cast<unsigned long>(id),
                                    static_cast<unsigned long>(type)));
        return E_INVALIDARG;
      },
      [] {});
}

// Finds the binding by its type alone, as no id is passed. Depending on m_renameGivesNewType the
// binding keeps its type or gets a new one.
STDMETHODIMP FakeHost::Parts::XSink12::RenameBinding(ULONG type, BSTR bindingName, ULONG* newType) {
  const std::string binding = TextOf(bindingName);
  return owner->Run(
      "IHostSink12::RenameBinding",
      Fmt("type=%lu binding=\"%s\"", static_cast<unsigned long>(type), binding.c_str()), 0,
      [&]() -> HRESULT {
        if (!newType) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // From the newest: a binding is renamed right after it was made.
        for (auto it = owner->m_bindings.rbegin(); it != owner->m_bindings.rend(); ++it) {
          FakeBinding& b = *it;
          if (!b.live || b.type != type) continue;
          b.bindingName = binding;
          *newType = 0;
          // A newType of 0 tells the caller that the old type still holds. Otherwise the record
          // itself changes: once type 100 has become 101, a release with 100 no longer matches it
          // and is reported as unknown.
          if (owner->m_renameGivesNewType) {
            b.type = owner->m_nextType++;
            *newType = b.type;
          }
          return S_OK;
        }
        // Released bindings are skipped in the search, so renaming one of them is reported here
        // too.
        owner->AddProblemLocked(
            Fmt("rename of a binding that is not live: type=%lu", static_cast<unsigned long>(type)));
        return E_INVALIDARG;
      },
      [&] {
        if (newType) *newType = FakeHost::kPoisonId;
      });
}

namespace {

// The recorded value for a time (modes as IHostSink::GetSignalValueAt).
bool RecordedValue(const std::vector<FakeSample>& samples, ULONGLONG time, LONG mode,
                   double* value) {
  // Like the search in FakeHostSink.cpp, this needs samples in ascending time order. It also keeps
  // i - 1 valid below when the time is past the end.
  if (samples.empty()) return false;
  auto after = std::lower_bound(samples.begin(), samples.end(), time,
                                [](const FakeSample& s, ULONGLONG t) { return s.time < t; });
  const size_t i = static_cast<size_t>(after - samples.begin());
  if (mode == 2) {
    // Mode 2 wants a sample at or after the time, and there is none when the search ran to the
    // end.
    if (i == samples.size()) return false;
    *value = samples[i].value;
    return true;
  }
  if (mode == 6) {
    // k starts at the first sample at or after the time and moves back by one when the earlier
    // sample is at least as near. In 10, 20, 30 with time 25 both are 5 away, so k goes from 2 to
    // 1, time 20.
    size_t k = i;
    if (i == samples.size()) {
      k = i - 1;
    } else if (i > 0 && samples[i].time != time && time - samples[i - 1].time <= samples[i].time - time) {
      k = i - 1;
    }
    *value = samples[k].value;
    return true;
  }
  return false;
}

}  // namespace

STDMETHODIMP FakeHost::Parts::XSink12::GetValueText(ULONG id, ULONG type, BSTR* text, INT_PTR zero1,
                                                    INT_PTR zero2, INT_PTR zero3) {
  // Gives the current text for a live binding: the signal's valueText, or the formatted number
  // when that is empty. This is a different field from the textValue that IHostSink2 returns.
  return owner->Run(
      "IHostSink12::GetValueText",
      Fmt("id=%lu type=%lu %lld %lld %lld", static_cast<unsigned long>(id),
          static_cast<unsigned long>(type), static_cast<long long>(zero1),
          static_cast<long long>(zero2), static_cast<long long>(zero3)),
      id,
      [&]() -> HRESULT {
        if (!text) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // The pair must belong to a live binding, so a control that reads after its release, or
        // with the type from before a rename, gets an error and a noted problem.
        if (!owner->BindingLiveLocked(id, type)) {
          owner->AddProblemLocked(Fmt("GetValueText on a binding that is not live: id=%lu type=%lu",
                                      static_cast<unsigned long>(id),
                                      static_cast<unsigned long>(type)));
          return E_INVALIDARG;
        }
        const FakeSignal* s = owner->SignalLocked(id);
        // Tested separately from the binding, because s is dereferenced in the next step.
        if (!s) return E_INVALIDARG;
        *text = AllocText(s->valueText.empty() ? FormatValue(s->value) : s->valueText);
        return *text ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (text) *text = SysAllocString(FakeHost::kPoisonText);
      });
}

STDMETHODIMP FakeHost::Parts::XSink12::GetValueTextAt(ULONG id, ULONG type, ULONGLONG time,
                                                      LONG mode, BSTR* text) {
  // Builds the text from the recorded number. The signal's prepared valueText plays no part here,
  // since it belongs to the current value.
  return owner->Run(
      "IHostSink12::GetValueTextAt",
      Fmt("id=%lu type=%lu time=%llu mode=%ld", static_cast<unsigned long>(id),
          static_cast<unsigned long>(type), static_cast<unsigned long long>(time),
          static_cast<long>(mode)),
      id,
      [&]() -> HRESULT {
        if (!text) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // The binding is checked before the recording, so a stale pair is noted as a problem even
        // when the signal has no samples.
        if (!owner->BindingLiveLocked(id, type)) {
          owner->AddProblemLocked(
              Fmt("GetValueTextAt on a binding that is not live: id=%lu type=%lu",
                  static_cast<unsigned long>(id), static_cast<unsigned long>(type)));
          return E_INVALIDARG;
        }
        double value = 0;
        auto it = owner->m_recordings.find(id);
        // A missing recording and a lookup without result both give E_FAIL, and *text is not
        // touched.
        if (it == owner->m_recordings.end() || !RecordedValue(it->second, time, mode, &value)) {
          return E_FAIL;
        }
        *text = AllocText(FormatValue(value));
        return *text ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (text) *text = SysAllocString(FakeHost::kPoisonText);
      });
}

// Returns the signal's colour if it has one, otherwise its number as an integer.
STDMETHODIMP FakeHost::Parts::XSink12::GetValue(ULONG id, ULONG type, ULONG* value, INT_PTR zero1,
                                                INT_PTR zero2) {
  return owner->Run(
      "IHostSink12::GetValue",
      Fmt("id=%lu type=%lu %lld %lld", static_cast<unsigned long>(id),
          static_cast<unsigned long>(type), static_cast<long long>(zero1),
          static_cast<long long>(zero2)),
      id,
      [&]() -> HRESULT {
        if (!value) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // A null output returns earlier, so it gives E_POINTER without noting a problem, even for
        // a stale pair.
        if (!owner->BindingLiveLocked(id, type)) {
          owner->AddProblemLocked(Fmt("GetValue on a binding that is not live: id=%lu type=%lu",
                                      static_cast<unsigned long>(id),
                                      static_cast<unsigned long>(type)));
          return E_INVALIDARG;
        }
        // The number goes through a signed 64-bit integer before it becomes a ULONG, because
        // converting a negative double straight to an unsigned type is undefined. A value of -1.0
        // thus arrives as 0xFFFFFFFF.
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        *value = s->hasColor ? s->color : static_cast<ULONG>(Base::TruncToInt64(s->value));
        return S_OK;
      },
      [&] {
        if (value) *value = FakeHost::kPoisonId;
      });
}

// Works from the recorded number only; the signal's colour is not consulted, unlike in GetValue.
STDMETHODIMP FakeHost::Parts::XSink12::GetValueAt(ULONG id, ULONG type, ULONGLONG time, LONG mode,
                                                  ULONG* value, INT_PTR zero1, INT_PTR zero2) {
  return owner->Run(
      "IHostSink12::GetValueAt",
      Fmt("id=%lu type=%lu time=%llu mode=%ld %lld %lld", static_cast<unsigned long>(id),
          static_cast<unsigned long>(type), static_cast<unsigned long long>(time),
          static_cast<long>(mode), static_cast<long long>(zero1), static_cast<long long>(zero2)),
      id,
      [&]() -> HRESULT {
        if (!value) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        if (!owner->BindingLiveLocked(id, type)) {
          owner->AddProblemLocked(Fmt("GetValueAt on a binding that is not live: id=%lu type=%lu",
                                      static_cast<unsigned long>(id),
                                      static_cast<unsigned long>(type)));
          return E_INVALIDARG;
        }
        // Filled by RecordedValue only when it succeeds, so *value is written only from a real
        // sample.
        double recorded = 0;
        auto it = owner->m_recordings.find(id);
        if (it == owner->m_recordings.end() || !RecordedValue(it->second, time, mode, &recorded)) {
          return E_FAIL;
        }
        *value = static_cast<ULONG>(Base::TruncToInt64(recorded));
        return S_OK;
      },
      [&] {
        if (value) *value = FakeHost::kPoisonId;
      });
}

// Opens no window: the unnamed HWND is not used, and the prepared result is returned. The id and
// type are shown in the argument text but not checked against the bindings.
STDMETHODIMP FakeHost::Parts::XSink12::OpenSignalDialog(HWND, ULONG id, ULONG type) {
  return owner->Run(
      "IHostSink12::OpenSignalDialog",
      Fmt("id=%lu type=%lu", static_cast<unsigned long>(id), static_cast<unsigned long>(type)), id,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        return owner->m_openSignalDialogResult;
      },
      [] {});
}

// Enter and leave are counted, not switched, so they may be nested: after two enters it takes two
// leaves to bring m_mappingDepth back to 0.
STDMETHODIMP FakeHost::Parts::XSink12::EnterSignalMapping(INT_PTR zero) {
  return owner->Run(
      "IHostSink12::EnterSignalMapping", Fmt("%lld", static_cast<long long>(zero)), 0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        ++owner->m_mappingDepth;
        return S_OK;
      },
      [] {});
}

STDMETHODIMP FakeHost::Parts::XSink12::LeaveSignalMapping(INT_PTR zero) {
  return owner->Run(
      "IHostSink12::LeaveSignalMapping", Fmt("%lld", static_cast<long long>(zero)), 0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // A leave without an enter is noted and refused before the decrement, so the depth does
        // not drop below 0 and later pairs still balance.
        if (owner->m_mappingDepth == 0) {
          owner->AddProblemLocked("LeaveSignalMapping without EnterSignalMapping");
          return E_UNEXPECTED;
        }
        --owner->m_mappingDepth;
        return S_OK;
      },
      [] {});
}

// --- IHostSink14 --------------------------------------------------------------

STDMETHODIMP FakeHost::Parts::XSink14::OnEscapeKey() {
  // Serves only to pass the key notice through Run; the body has nothing to store.
  return owner->Run(
      "IHostSink14::OnEscapeKey", {}, 0, [] { return S_OK; }, [] {});
}

// --- IHostFigraSink -----------------------------------------------------------

STDMETHODIMP FakeHost::Parts::XFigraSink::OnViewScaleChanged(double degreesPerPixel,
                                                             double metresPerPixel,
                                                             LONGLONG diagonalPixels) {
  // The argument text rounds the scales to six significant digits through %g. The exact numbers
  // are kept in m_viewScales, which is the place to compare from.
  return owner->Run(
      "IHostFigraSink::OnViewScaleChanged",
      Fmt("deg/px=%g m/px=%g diagonal=%lld", degreesPerPixel, metresPerPixel,
          static_cast<long long>(diagonalPixels)),
      0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // Appended in call order, so repeated notices with the same scale stay visible as separate
        // entries.
        owner->m_viewScales.push_back(ViewScale{degreesPerPixel, metresPerPixel, diagonalPixels});
        return S_OK;
      },
      [] {});
}

HRESULT FakeHost::Parts::XFigraSink::Pointer(const char* name, FigraObjectHandle object,
                                             ULONG keyFlags, LONG x, LONG y) {
  // Shared by the five pointer notices below, which differ only in the name they pass. That name
  // is what tells them apart, since the arguments have the same form. The object handle is shown
  // as a number and not looked up.
  return owner->Run(
      name,
      Fmt("object=0x%llx keys=0x%lx x=%ld y=%ld", static_cast<unsigned long long>(object),
          static_cast<unsigned long>(keyFlags), static_cast<long>(x), static_cast<long>(y)),
      0, [] { return S_OK; }, [] {});
}

STDMETHODIMP FakeHost::Parts::XFigraSink::OnPointerMoved(FigraObjectHandle object, ULONG keyFlags,
                                                         LONG x, LONG y) {
  // The name passed to Pointer is spelled out by hand in each of these methods, so a new notice
  // needs its own matching text.
  return Pointer("IHostFigraSink::OnPointerMoved", object, keyFlags, x, y);
}

STDMETHODIMP FakeHost::Parts::XFigraSink::OnLeftButtonDown(FigraObjectHandle object,
                                                           ULONG keyFlags, LONG x, LONG y) {
  return Pointer("IHostFigraSink::OnLeftButtonDown", object, keyFlags, x, y);
}

STDMETHODIMP FakeHost::Parts::XFigraSink::OnLeftButtonUp(FigraObjectHandle object, ULONG keyFlags,
                                                         LONG x, LONG y) {
  return Pointer("IHostFigraSink::OnLeftButtonUp", object, keyFlags, x, y);
}

STDMETHODIMP FakeHost::Parts::XFigraSink::OnRightButtonDown(FigraObjectHandle object,
                                                            ULONG keyFlags, LONG x, LONG y) {
  return Pointer("IHostFigraSink::OnRightButtonDown", object, keyFlags, x, y);
}

STDMETHODIMP FakeHost::Parts::XFigraSink::OnRightButtonUp(FigraObjectHandle object,
                                                          ULONG keyFlags, LONG x, LONG y) {
  return Pointer("IHostFigraSink::OnRightButtonUp", object, keyFlags, x, y);
}

}  // namespace Host
