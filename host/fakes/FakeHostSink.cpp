// FakeHost's IHostSink: sources, signal names and texts, current values,
// values and sample search in the recording, cursor and state notices, and
// the history readers.
#include <algorithm>

#include "host/fakes/FakeHostParts.h"
#include "platform/NumericCast.h"

namespace Host {
namespace {

using Samples = std::vector<FakeSample>;

// The sample for a time: mode 2 the first at or after it, 4 the last at or
// before it, 6 the nearest (the earlier of two equally near).
bool SampleFor(const Samples& samples, ULONGLONG time, LONG mode, size_t* index) {
  // The samples must be in ascending time order for the binary search below. With samples at 10,
  // 20 and 30 and time 25, mode 2 gives index 2, mode 4 index 1, and mode 6 index 1 because both
  // neighbours are 5 away. When the result is false, *index is left alone.
  if (samples.empty()) return false;
  auto after = std::lower_bound(samples.begin(), samples.end(), time,
                                [](const FakeSample& s, ULONGLONG t) { return s.time < t; });
  // i is the number of samples before the time, so it can equal samples.size() and has to be
  // compared with the size before it serves as an index.
  const size_t i = static_cast<size_t>(after - samples.begin());
  switch (mode) {
    case 2:
      if (i == samples.size()) return false;
      *index = i;
      return true;
    case 4:
      // The exact match has to be tested first: for time 10 in 10, 20, 30, i is 0, and the i == 0
      // test below would otherwise refuse it.
      if (i < samples.size() && samples[i].time == time) {
        *index = i;
        return true;
      }
      // With i at 0 and no exact match, the time lies before the whole recording. For time 35 in
      // 10, 20, 30, i is 3 and the answer is index 2.
      if (i == 0) return false;
      *index = i - 1;
      return true;
    case 6: {
      // Past the end only the last sample can be nearest; i - 1 is valid because an empty
      // recording was refused above.
      if (i == samples.size()) {
        *index = i - 1;
      } else if (i == 0 || samples[i].time == time) {
        *index = i;
      } else {
        // Here the time lies strictly between samples i - 1 and i, so neither unsigned subtraction
        // can wrap around. The strict comparison below gives a tie to the earlier sample.
        const ULONGLONG later = samples[i].time - time;
        const ULONGLONG earlier = time - samples[i - 1].time;
        *index = later < earlier ? i : i - 1;
      }
      return true;
    }
    // An unknown mode looks to the caller just like a time without a sample. A method that wants
    // to tell the two apart must check the mode itself, as GetSignalValueAt does.
    default:
      return false;
  }
}

}  // namespace

using XSink = FakeHost::Parts::XSink;

// Code 16 yields the size of m_sources; another code still succeeds, with a count of 0.
STDMETHODIMP XSink::GetSourceCount(LONG code, LONG* count) {
  return owner->Run(
      "IHostSink::GetSourceCount", Fmt("code=%ld", static_cast<long>(code)), 0,
      [&]() -> HRESULT {
        if (!count) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        *count = code == 16 ? static_cast<LONG>(owner->m_sources.size()) : 0;
        return S_OK;
      },
      [&] {
        // The last lambda given to Run holds the poison for the outputs. It tests the pointers
        // again because it does not depend on the body having accepted them.
        if (count) *count = 0x0BADF00D;
      });
}

STDMETHODIMP XSink::FindSource(BSTR name, LONG code, BSTR* foundName, ULONG* sourceId) {
  // Converted before Run because both the argument text and the body need it.
  const std::string wanted = TextOf(name);
  return owner->Run(
      "IHostSink::FindSource", Fmt("name=\"%s\" code=%ld", wanted.c_str(), static_cast<long>(code)),
      0,
      [&]() -> HRESULT {
        // Both outputs are cleared before the search, so the not-found path leaves a null name and
        // id 0.
        if (!foundName || !sourceId) return E_POINTER;
        *foundName = nullptr;
        *sourceId = 0;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // An empty name or one of these two codes asks for the fake's own source, whatever name
        // was passed along with the code. That source still has to be listed in m_sources to be
        // found.
        const bool own = wanted.empty() || code == -1234 || code == -1235;
        const std::string key = own ? owner->m_ownSource : wanted;
        for (const FakeSource& s : owner->m_sources) {
          if (s.name != key) continue;
          *foundName = AllocText(s.name);
          // The id is written only after the name was allocated, so running out of memory leaves
          // the id at 0.
          if (!*foundName) return E_OUTOFMEMORY;
          *sourceId = s.id;
          return S_OK;
        }
        // An unknown source is not an error code: S_FALSE passes SUCCEEDED, so a caller has to
        // compare with S_OK or look at the name.
        return S_FALSE;
      },
      [&] {
        // The poison name is a real BSTR, so a caller that frees the output with SysFreeString
        // does not break on it.
        if (foundName) *foundName = SysAllocString(FakeHost::kPoisonText);
        if (sourceId) *sourceId = FakeHost::kPoisonId;
      });
}

STDMETHODIMP XSink::GetSignalName(ULONG id, BSTR* name) {
  return owner->Run(
      "IHostSink::GetSignalName", Fmt("id=%lu", static_cast<unsigned long>(id)), id,
      [&]() -> HRESULT {
        if (!name) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // SignalLocked is called with m_mutex held, and s is used only while the lock lasts, since
        // it points at the owner's data.
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        *name = AllocText(s->fullName);
        return *name ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (name) *name = SysAllocString(FakeHost::kPoisonText);
      });
}

// The code picks which stored text is returned. number is read for the argument text, so it must
// point to an initialized value or be null, which is shown as -1; the body does not write to it.
STDMETHODIMP XSink::GetSignalText(ULONG id, LONG code, BSTR* text, LONG* number) {
  return owner->Run(
      "IHostSink::GetSignalText",
      Fmt("id=%lu code=%ld number=%ld", static_cast<unsigned long>(id), static_cast<long>(code),
          number ? static_cast<long>(*number) : -1L),
      id,
      [&]() -> HRESULT {
        if (!text) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        const std::string* chosen = code == 1    ? &s->displayText
                                    : code == 16 ? &s->itemText
                                    : code == 31 ? &s->shortName
                                                 : nullptr;
        // An unsupported code and an unknown id give the same result, E_INVALIDARG.
        if (!chosen) return E_INVALIDARG;
        *text = AllocText(*chosen);
        return *text ? S_OK : E_OUTOFMEMORY;
      },
      [&] {
        if (text) *text = SysAllocString(FakeHost::kPoisonText);
        if (number) *number = 0x0BADF00D;
      });
}

STDMETHODIMP XSink::GetItemInfo(ULONG id, HostItemInfo* info) {
  return owner->Run(
      "IHostSink::GetItemInfo",
      Fmt("id=%lu cb=%lu", static_cast<unsigned long>(id),
          info ? static_cast<unsigned long>(info->cbSize) : 0UL),
      id,
      [&]() -> HRESULT {
        if (!info) return E_POINTER;
        // The size must match exactly; a caller has to set cbSize before the call, and a larger
        // structure is refused as well as a smaller one.
        if (info->cbSize != sizeof(HostItemInfo)) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        // The two host areas are zeroed so that the caller does not read its own old bytes there
        // as an answer. cbSize stays as the caller set it.
        std::fill(std::begin(info->hostData), std::end(info->hostData), BYTE{0});
        std::fill(std::begin(info->hostTail), std::end(info->hostTail), BYTE{0});
        info->elementCount = s->elementCount;
        info->itemKind = s->itemKind;
        return S_OK;
      },
      [&] {
        if (info) {
          info->elementCount = FakeHost::kPoisonId;
          info->itemKind = FakeHost::kPoisonId;
        }
      });
}

// Plays the signal selection without a dialog: the prepared pick goes to the caller, then the
// hook, if one is set, runs and decides the result. The mode affects only the argument text.
STDMETHODIMP XSink::SelectSignal(HWND parent, BSTR objectName, ULONG* value, LONG mode) {
  const std::string object = TextOf(objectName);
  return owner->Run(
      "IHostSink::SelectSignal",
      Fmt("object=%s mode=%ld", objectName ? ("\"" + object + "\"").c_str() : "null",
          static_cast<long>(mode)),
      0,
      [&]() -> HRESULT {
        std::function<HRESULT(HWND, const std::string&)> hook;
        ULONG pick = 0;
        {
          // The hook and the pick are copied inside this block so that the lock is gone before the
          // hook runs. std::mutex is not recursive, so a nested call on the same thread could not
          // take it again.
          std::lock_guard<std::mutex> lock(owner->m_mutex);
          hook = owner->m_selectSignalHook;
          pick = owner->m_selectSignalPick;
        }
        // The pick is stored before the hook runs, and a null value pointer is accepted, unlike in
        // most other methods here.
        if (value) *value = pick;
        // The hook may call back into the control, which may call us again.
        return hook ? hook(parent, object) : S_OK;
      },
      [&] {
        if (value) *value = FakeHost::kPoisonId;
      });
}

// A signal with elements is read by xIndex, one without them gives its single value whatever the
// indexes are. yIndex appears only in the argument text.
STDMETHODIMP XSink::GetSignalValue(ULONG id, double* value, LONG yIndex, LONG xIndex) {
  return owner->Run(
      "IHostSink::GetSignalValue",
      Fmt("id=%lu y=%ld x=%ld", static_cast<unsigned long>(id), static_cast<long>(yIndex),
          static_cast<long>(xIndex)),
      id,
      [&]() -> HRESULT {
        if (!value) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        if (!s->elements.empty()) {
          // With three elements, xIndex 0 to 2 is accepted, while -1 and 3 give E_INVALIDARG.
          if (xIndex < 0 || static_cast<size_t>(xIndex) >= s->elements.size()) return E_INVALIDARG;
          *value = s->elements[static_cast<size_t>(xIndex)];
          return S_OK;
        }
        *value = s->value;
        return S_OK;
      },
      [&] {
        if (value) *value = FakeHost::kPoisonValue;
      });
}

// Works from the signal's single value; both indexes go only into the argument text.
STDMETHODIMP XSink::GetSignalInteger(ULONG id, LONGLONG* value, LONG yIndex, LONG xIndex) {
  return owner->Run(
      "IHostSink::GetSignalInteger",
      Fmt("id=%lu y=%ld x=%ld", static_cast<unsigned long>(id), static_cast<long>(yIndex),
          static_cast<long>(xIndex)),
      id,
      [&]() -> HRESULT {
        if (!value) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        const FakeSignal* s = owner->SignalLocked(id);
        if (!s) return E_INVALIDARG;
        *value = Base::TruncToInt64(s->value);
        return S_OK;
      },
      [&] {
        if (value) *value = static_cast<LONGLONG>(FakeHost::kPoisonId);
      });
}

STDMETHODIMP XSink::GetSignalValueAt(ULONG id, ULONGLONG time, LONG mode, double* value) {
  return owner->Run(
      "IHostSink::GetSignalValueAt",
      Fmt("id=%lu time=%llu mode=%ld", static_cast<unsigned long>(id),
          static_cast<unsigned long long>(time), static_cast<long>(mode)),
      id,
      [&]() -> HRESULT {
        if (!value) return E_POINTER;
        // Checked here because SampleFor answers a bad mode with false, which would come out below
        // as E_FAIL instead of E_INVALIDARG.
        if (mode != 2 && mode != 4 && mode != 6) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        if (!owner->SignalLocked(id)) return E_INVALIDARG;
        auto it = owner->m_recordings.find(id);
        size_t index = 0;
        // A known signal without a recording and a time without a matching sample both end in
        // E_FAIL; E_INVALIDARG is kept for a bad id or mode.
        if (it == owner->m_recordings.end() || !SampleFor(it->second, time, mode, &index)) {
          return E_FAIL;
        }
        *value = it->second[index].value;
        return S_OK;
      },
      [&] {
        if (value) *value = FakeHost::kPoisonValue;
      });
}

STDMETHODIMP XSink::FindSample(ULONG id, ULONGLONG time, LONG count, LONG mode,
                               ULONGLONG* foundTime) {
  // Looks up a sample by its distance in samples from a time. Mode 6 moves by the signed count
  // from the nearest sample, whereas modes 2 and 4 fix the direction themselves and use only the
  // size of the count.
  return owner->Run(
      "IHostSink::FindSample",
      Fmt("id=%lu time=%llu count=%ld mode=%ld", static_cast<unsigned long>(id),
          static_cast<unsigned long long>(time), static_cast<long>(count), static_cast<long>(mode)),
      id,
      [&]() -> HRESULT {
        if (!foundTime) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        if (!owner->SignalLocked(id)) return E_INVALIDARG;
        auto it = owner->m_recordings.find(id);
        // This comes before the mode is looked at, so a signal without samples gives E_FAIL even
        // for an unknown mode. It also guarantees that the mode 6 search below finds a sample.
        if (it == owner->m_recordings.end() || it->second.empty()) return E_FAIL;
        const Samples& samples = it->second;
        // Widened before the sign is changed, because the lowest LONG has no positive counterpart
        // in 32 bits.
        const LONGLONG n = count < 0 ? -static_cast<LONGLONG>(count) : count;
        const LONGLONG size = static_cast<LONGLONG>(samples.size());
        LONGLONG index = 0;
        if (mode == 6) {
          size_t nearest = 0;
          // The result needs no check: mode 6 succeeds on a recording with samples. In 10, 20, 30,
          // 40 with time 26 the nearest is index 2, so count -1 leads to index 1, time 20.
          SampleFor(samples, time, 6, &nearest);
          index = static_cast<LONGLONG>(nearest) + count;
        } else if (mode == 2) {
          // Step n (n >= 1) is the n-th sample after the time; step 0 the
          // first at or after it.
          auto first = n == 0 ? std::lower_bound(samples.begin(), samples.end(), time,
                                                 [](const FakeSample& s, ULONGLONG t) {
                                                   return s.time < t;
                                                 })
                              : std::upper_bound(samples.begin(), samples.end(), time,
                                                 [](ULONGLONG t, const FakeSample& s) {
                                                   return t < s.time;
                                                 });
          // In 10, 20, 30, 40 with time 20, step 0 gives index 1 (time 20), step 1 index 2 (time
          // 30) and step 2 index 3. Step 3 gives index 4, which the range check refuses.
          index = static_cast<LONGLONG>(first - samples.begin()) + (n == 0 ? 0 : n - 1);
        } else if (mode == 4) {
          // Step n (n >= 1) is the n-th sample before the time (at or before
          // it when the current sample counts); step 0 the last at or before it.
          const bool inclusive = n == 0 || owner->m_backwardIncludesCurrent;
          // end is one past the last sample that counts. upper_bound keeps a sample at exactly the
          // given time in the range, lower_bound leaves it out.
          auto end = inclusive ? std::upper_bound(samples.begin(), samples.end(), time,
                                                  [](ULONGLONG t, const FakeSample& s) {
                                                    return t < s.time;
                                                  })
                               : std::lower_bound(samples.begin(), samples.end(), time,
                                                  [](const FakeSample& s, ULONGLONG t) {
                                                    return s.time < t;
                                                  });
          // In 10, 20, 30, 40 with time 30, step 1 gives 3 - 1 = index 2 (time 30) when the
          // current sample counts, and 2 - 1 = index 1 (time 20) when it does not.
          index = static_cast<LONGLONG>(end - samples.begin()) - (n == 0 ? 1 : n);
        } else {
          return E_INVALIDARG;
        }
        // One check covers the three modes. The index is signed so that a step before the first
        // sample shows up as negative instead of as a huge size_t.
        if (index < 0 || index >= size) return E_FAIL;
        *foundTime = samples[static_cast<size_t>(index)].time;
        return S_OK;
      },
      [&] {
        if (foundTime) *foundTime = FakeHost::kPoisonTime;
      });
}

STDMETHODIMP XSink::SetCursorTime(ULONGLONG time) {
  return owner->Run(
      "IHostSink::SetCursorTime", Fmt("time=%llu", static_cast<unsigned long long>(time)), 0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // The times are appended in call order, repeats included, and are not compared with a
        // recording.
        owner->m_cursorTimes.push_back(time);
        return S_OK;
      },
      [] {});
}

// Nothing but the call itself goes through Run; the body touches no owner state and so takes no
// lock.
STDMETHODIMP XSink::NotifyStateChanged() {
  return owner->Run(
      "IHostSink::NotifyStateChanged", {}, 0, [] { return S_OK; }, [] {});
}

// A reader is an entry in m_readers with a signal id and a position, starting at sample 0.
// SeekHistory and StepHistory move that position, GetHistoryValue reads from it and CloseHistory
// removes the entry.
STDMETHODIMP XSink::OpenHistory(ULONG id, HostHistoryReader* reader) {
  return owner->Run(
      "IHostSink::OpenHistory", Fmt("id=%lu", static_cast<unsigned long>(id)), id,
      [&]() -> HRESULT {
        if (!reader) return E_POINTER;
        *reader = 0;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        if (!owner->SignalLocked(id)) return E_INVALIDARG;
        auto it = owner->m_recordings.find(id);
        // A signal without samples gets no reader, and *reader stays 0 from the line above the
        // lock.
        if (it == owner->m_recordings.end() || it->second.empty()) return E_FAIL;
        const HostHistoryReader handle = owner->m_nextReader;
        // The counter moves on with each successful open, so two readers on the same signal have
        // different handles and keep separate positions.
        owner->m_nextReader += 4;
        owner->m_readers[handle] = FakeHost::Reader{id, 0};
        *reader = handle;
        return S_OK;
      },
      [&] {
        if (reader) *reader = FakeHost::kPoisonReader;
      });
}

STDMETHODIMP XSink::SeekHistory(HostHistoryReader reader, ULONGLONG time, LONG mode,
                                ULONGLONG* foundTime) {
  return owner->Run(
      "IHostSink::SeekHistory",
      Fmt("reader=0x%llx time=%llu mode=%ld", static_cast<unsigned long long>(reader),
          static_cast<unsigned long long>(time), static_cast<long>(mode)),
      0,
      [&]() -> HRESULT {
        if (!foundTime) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        auto r = owner->m_readers.find(reader);
        // Using a reader that is not open is a mistake of the control under test, so it is noted
        // as a problem besides failing the call.
        if (r == owner->m_readers.end()) {
          owner->AddProblemLocked(Fmt("SeekHistory on a reader that is not open: 0x%llx",
                                      static_cast<unsigned long long>(reader)));
          return E_INVALIDARG;
        }
        // The reader stores the id, not the samples, so the recording is looked up afresh here. If
        // there is none, operator[] makes an empty one and the search below fails.
        const Samples& samples = owner->m_recordings[r->second.id];
        size_t index = 0;
        // A failed search returns before the position is changed, so the reader stays where it
        // was. An unknown mode also ends here, as E_FAIL.
        if (!SampleFor(samples, time, mode, &index)) return E_FAIL;
        r->second.position = index;
        *foundTime = samples[index].time;
        return S_OK;
      },
      [&] {
        if (foundTime) *foundTime = FakeHost::kPoisonTime;
      });
}

// direction is a signed number of samples, not just a sign: from position 5, -2 leads to position
// 3.
STDMETHODIMP XSink::StepHistory(HostHistoryReader reader, LONG direction, ULONGLONG* time) {
  return owner->Run(
      "IHostSink::StepHistory",
      Fmt("reader=0x%llx direction=%ld", static_cast<unsigned long long>(reader),
          static_cast<long>(direction)),
      0,
      [&]() -> HRESULT {
        if (!time) return E_POINTER;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        auto r = owner->m_readers.find(reader);
        if (r == owner->m_readers.end()) {
          owner->AddProblemLocked(Fmt("StepHistory on a reader that is not open: 0x%llx",
                                      static_cast<unsigned long long>(reader)));
          return E_INVALIDARG;
        }
        if (direction == 0) return E_INVALIDARG;
        const Samples& samples = owner->m_recordings[r->second.id];
        // Computed in signed 64 bits so that a step back past the first sample becomes negative
        // and is caught by the range check.
        const LONGLONG next = static_cast<LONGLONG>(r->second.position) + direction;
        if (next < 0 || next >= static_cast<LONGLONG>(samples.size())) return E_FAIL;
        // Reached only for a valid target, so a step off either end leaves the position unchanged.
        r->second.position = static_cast<size_t>(next);
        *time = samples[r->second.position].time;
        return S_OK;
      },
      [&] {
        if (time) *time = FakeHost::kPoisonTime;
      });
}

// Reads ahead without moving the reader, so a second call returns the same values. The value array
// needs room for count entries.
STDMETHODIMP XSink::GetHistoryValue(HostHistoryReader reader, LONG count, double* value) {
  return owner->Run(
      "IHostSink::GetHistoryValue",
      Fmt("reader=0x%llx count=%ld", static_cast<unsigned long long>(reader),
          static_cast<long>(count)),
      0,
      [&]() -> HRESULT {
        if (!value) return E_POINTER;
        if (count < 1) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        auto r = owner->m_readers.find(reader);
        if (r == owner->m_readers.end()) {
          owner->AddProblemLocked(Fmt("GetHistoryValue on a reader that is not open: 0x%llx",
                                      static_cast<unsigned long long>(reader)));
          return E_INVALIDARG;
        }
        const Samples& samples = owner->m_recordings[r->second.id];
        // count values from the reader's position, as far as the recording goes.
        for (LONG i = 0; i < count; ++i) {
          const size_t at = r->second.position + static_cast<size_t>(i);
          // From position 3 of 5 samples with count 4, two values are written and the third pass
          // returns S_FALSE. E_FAIL means that not even the first value was there.
          if (at >= samples.size()) return i == 0 ? E_FAIL : S_FALSE;
          value[i] = samples[at].value;
        }
        return S_OK;
      },
      [&] {
        if (value) *value = FakeHost::kPoisonValue;
      });
}

STDMETHODIMP XSink::CloseHistory(HostHistoryReader reader) {
  return owner->Run(
      "IHostSink::CloseHistory", Fmt("reader=0x%llx", static_cast<unsigned long long>(reader)), 0,
      [&]() -> HRESULT {
        std::lock_guard<std::mutex> lock(owner->m_mutex);
        // erase returns the number of entries removed, so closing the same reader twice is
        // reported the second time.
        if (owner->m_readers.erase(reader) == 0) {
          owner->AddProblemLocked(Fmt("CloseHistory of a reader that is not open: 0x%llx",
                                      static_cast<unsigned long long>(reader)));
          return E_INVALIDARG;
        }
        return S_OK;
      },
      [] {});
}

}  // namespace Host
