// VTrmObjectHolder and the host-signal binding services: binding by name and
// by id, release, item info, descriptor splitting, colour values at a time
// and the display-text shortener.
#include "framework/TrmObjectHolder.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/VOleControl.h"
#include "platform/OleTypes.h"

namespace {

// Text codes of IHostSink::GetSignalText.
constexpr LONG kDisplayTextCode = 1;
constexpr LONG kItemTextCode = 16;
// Kind of IHostSink8::GetSignalName.
constexpr LONG kSignalNameKind = 1;
// Search modes of IHostSink12::GetValueAt: the next sample, then the nearest.
constexpr LONG kModeNext = 2;
constexpr LONG kModeNearest = 6;
// GetShortName copies at most this many bytes of the display text.
constexpr int kShortNameBuffer = 2048;

// A text of the signal through IHostSink::GetSignalText; false when the host
// fails, and then its outputs are neither read nor freed.
bool SignalText(IHostSink* sink, uint32_t id, LONG code, CString* text) {
  BSTR raw = nullptr;
  LONG number = 1;
  if (FAILED(sink->GetSignalText(id, code, &raw, &number))) return false;
  Base::Bstr owned;
  owned.Attach(raw);
  *text = owned.ToMb(CP_THREAD_ACP);
  return true;
}

// The host's item text (code 16); empty for id 0 or when the host fails.
CString ItemText(IHostSink* sink, uint32_t id) {
  CString text;
  if (id != 0) SignalText(sink, id, kItemTextCode, &text);
  return text;
}

// Releases a binding that the host made but that no record will hold.
void DropHostBinding(IHostSink12* sink12, uint32_t id, uint32_t type) {
  sink12->ReleaseSignal(id, type);
}

// The binding name of the holder; a binding the host made already is handed
// back when building the name throws.
CString BindingNameOf(const VTrmObjectHolder& holder, const CString& hostText, IHostSink12* sink12,
                      uint32_t id, uint32_t type) {
  try {
    return holder.GetBindingName(hostText);
  } catch (...) {
    DropHostBinding(sink12, id, type);
    throw;
  }
}

// Attaches a new record, or hands the binding back when that cannot be had.
void AttachRecord(VTrmObjectHolder& holder, IHostSink12* sink12, const CString& displayName,
                  const CString& name, const CString& bindingName, uint32_t id, uint32_t type) {
  try {
    auto* record = new VHostSignalRecord(displayName, name, bindingName, id, type);
    record->SetBindingHost(sink12);
    holder.SetRecord(record);
  } catch (...) {
    DropHostBinding(sink12, id, type);
    throw;
  }
}

int TextWidth(HDC dc, const char* text, int length) {
  SIZE size = {};
  if (!GetTextExtentPoint32A(dc, text, length, &size)) return -1;
  return size.cx;
}

}  // namespace

VHostBindingSinks HostBindingSinksOf(const VOleControl& control) {
  VHostBindingSinks sinks;
  sinks.sink = control.GetSink();
  sinks.sink8 = control.GetSink8();
  sinks.sink12 = control.GetSink12();
  return sinks;
}

// ---------------------------------------------------------------------------
// VTrmObjectHolder

VTrmObjectHolder::~VTrmObjectHolder() {
  VHostSignalRecord* record = m_pRecord;
  if (!record) return;
  m_pRecord = nullptr;
  if (record->GetId() != 0) {
    if (IHostSink12* host = record->GetBindingHost()) host->ReleaseSignal(record->GetId(), record->GetType());
  }
  delete record;
}

bool VTrmObjectHolder::IsValid() const { return m_pRecord && m_pRecord->GetId() != 0; }

bool VTrmObjectHolder::HasId(uint32_t id) const { return m_pRecord && m_pRecord->GetId() == id; }

bool VTrmObjectHolder::HasId(uint32_t id, uint32_t type) const {
  return m_pRecord && m_pRecord->Matches(id, type);
}

CString VTrmObjectHolder::GetName() const {
  return m_pRecord ? m_pRecord->GetDisplayName() : CString();
}

CString VTrmObjectHolder::GetShortName(const VShortNameOptions* options, HDC dc, int width) const {
  if (!m_pRecord) return CString();
  const CString& text = m_pRecord->GetDisplayName();
  if (!options) return text;
  char buffer[kShortNameBuffer];
  // Keep at most 2047 bytes, cut on a character boundary.
  const int length = text.GetLength();
  int keep = 0;
  while (keep < length) {
    const int next = keep + Base::Mb::CharLength(text.GetString(), length, keep, CP_ACP);
    if (next > kShortNameBuffer - 1) break;
    keep = next;
  }
  std::memcpy(buffer, text.GetString(), static_cast<size_t>(keep));
  buffer[keep] = '\0';
  bool shortened = false;
  BuildShortenedObjectName(options, buffer, kShortNameBuffer, dc, width, &shortened);
  return CString(buffer);
}

// ---------------------------------------------------------------------------
// Shortening

void BuildShortenedObjectName(const VShortNameOptions* options, char* buffer, int bufferSize,
                              HDC dc, int width, bool* shortened) {
  if (shortened) *shortened = false;
  if (!options || !buffer || bufferSize < 1 || !dc) return;
  const int length = static_cast<int>(strnlen(buffer, static_cast<size_t>(bufferSize - 1)));
  buffer[length] = '\0';
  if (length == 0) return;
  const int full = TextWidth(dc, buffer, length);
  // A text that cannot be measured is left as it is.
  if (full < 0 || full <= width) return;

  const std::string text(buffer, static_cast<size_t>(length));
  const std::string ellipsis = options->ellipsis ? options->ellipsis : "";
  // Byte offsets of the character starts, with the end as the last entry.
  std::vector<int> starts;
  for (int i = 0; i < length; i += Base::Mb::CharLength(buffer, length, i, CP_ACP)) starts.push_back(i);
  const int count = static_cast<int>(starts.size());
  starts.push_back(length);

  // The text keeping k characters.
  auto candidate = [&](int k) {
    if (options->keepEnd) return ellipsis + text.substr(static_cast<size_t>(starts[count - k]));
    return text.substr(0, static_cast<size_t>(starts[k])) + ellipsis;
  };
  auto fits = [&](int k) {
    const std::string c = candidate(k);
    if (static_cast<int>(c.size()) > bufferSize - 1) return false;
    const int w = TextWidth(dc, c.c_str(), static_cast<int>(c.size()));
    return w >= 0 && w <= width;
  };
  // The kept width grows with k: the largest k that fits, by halving.
  int lo = 0;
  int hi = count - 1;
  int best = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  std::string result = best >= 0 ? candidate(best) : ellipsis;
  if (static_cast<int>(result.size()) > bufferSize - 1) result.resize(static_cast<size_t>(bufferSize - 1));
  std::memcpy(buffer, result.data(), result.size());
  buffer[result.size()] = '\0';
  if (shortened) *shortened = true;
}

// ---------------------------------------------------------------------------
// Binding services

bool ResolveHostSignal(const VHostBindingSinks& sinks, VTrmObjectHolder* holder, const char* name,
                       uint32_t unused1, uint32_t unused2) {
  (void)unused1;
  (void)unused2;
  if (!name || !*name || !holder || !sinks.sink || !sinks.sink12) return false;
  // Binding over a record would lose the old binding for good.
  if (holder->GetRecord()) ReleaseHostSignal(sinks, holder);

  const CString signalName(name);
  const Base::Bstr wideName = Base::Bstr::FromMb(signalName, CP_THREAD_ACP);
  ULONG id = 0;
  ULONG type = 0;
  if (FAILED(sinks.sink12->BindSignal(wideName, wideName, &id, &type, 0))) return false;

  const CString hostText = ItemText(sinks.sink, id);
  const CString bindingName = BindingNameOf(*holder, hostText, sinks.sink12, id, type);

  const Base::Bstr wideBinding = Base::Bstr::FromMb(bindingName, CP_THREAD_ACP);
  ULONG newType = 0;
  if (SUCCEEDED(sinks.sink12->RenameBinding(type, wideBinding, &newType)) && newType != 0) {
    type = newType;
  }

  CString displayName;
  if (!SignalText(sinks.sink, id, kDisplayTextCode, &displayName)) {
    DropHostBinding(sinks.sink12, id, type);
    return false;
  }
  AttachRecord(*holder, sinks.sink12, displayName, signalName, bindingName, id, type);
  return true;
}

bool ResolveHostSignalById(const VHostBindingSinks& sinks, VTrmObjectHolder* holder, uint32_t id,
                           uint32_t a, uint32_t b) {
  if (id == 0 || !holder || !sinks.sink || !sinks.sink8 || !sinks.sink12) return false;
  if (holder->GetRecord()) ReleaseHostSignal(sinks, holder);

  BSTR rawName = nullptr;
  if (FAILED(sinks.sink8->GetSignalName(id, kSignalNameKind, &rawName))) return false;
  Base::Bstr ownedName;
  ownedName.Attach(rawName);
  const CString signalName = ownedName.ToMb(CP_THREAD_ACP);

  CString displayName;
  if (!SignalText(sinks.sink, id, kDisplayTextCode, &displayName)) return false;

  const CString hostText = ItemText(sinks.sink, id);
  const CString bindingName = holder->GetBindingName(hostText);

  const Base::Bstr wideName = Base::Bstr::FromMb(signalName, CP_THREAD_ACP);
  const Base::Bstr wideBinding = Base::Bstr::FromMb(bindingName, CP_THREAD_ACP);
  ULONG boundId = 0;
  ULONG type = 0;
  if (FAILED(sinks.sink12->BindSignalEx(wideName, wideBinding, static_cast<LONG>(a),
                                        static_cast<LONG>(b), &boundId, &type, 0))) {
    return false;
  }
  AttachRecord(*holder, sinks.sink12, displayName, signalName, bindingName, boundId, type);
  return true;
}

void ReleaseHostSignal(const VHostBindingSinks& sinks, VTrmObjectHolder* holder) {
  if (!holder) return;
  VHostSignalRecord* record = holder->GetRecord();
  if (holder->IsValid()) {
    if (!sinks.sink12) {
      // Nobody to tell: the record stays, and its old host is not called
      // later either.
      record->SetBindingHost(nullptr);
      return;
    }
    sinks.sink12->ReleaseSignal(record->GetId(), record->GetType());
  }
  holder->SetRecord(nullptr);
  delete record;
}

void QueryHostItemInfo(const VHostBindingSinks& sinks, const VTrmObjectHolder* holder,
                       uint32_t* first, uint32_t* second) {
  if (!sinks.sink || !first || !second || !holder || !holder->GetRecord()) return;
  HostItemInfo info = {};
  info.cbSize = sizeof(HostItemInfo);
  if (sinks.sink->GetItemInfo(holder->GetRecord()->GetId(), &info) != S_OK) return;
  *first = info.itemKind;
  *second = info.elementCount;
}

// ---------------------------------------------------------------------------
// Descriptors and values

void ParseHostSignalName(const char* descriptor, CString* name, bool* flag, int* y, int* x) {
  const CString text(descriptor ? descriptor : "");
  const int colon = text.Find(':');
  // Settings are read only before the first colon.
  const CString head = colon >= 0 ? text.Left(colon) : CString();
  const int lastDollar = head.ReverseFind('$');
  if (name) *name = lastDollar >= 0 ? text.Mid(lastDollar + 1) : text;

  auto setting = [&head](const char* key, int* out) {
    if (!out) return;
    const int at = head.Find(key);
    if (at < 0) return;
    const int valueStart = at + static_cast<int>(std::strlen(key));
    const int end = head.Find('$', valueStart);
    if (end < 0) return;
    *out = std::atoi(head.Mid(valueStart, end - valueStart).GetString());
  };
  setting("$x=", x);
  setting("$y=", y);
  if (flag) *flag = head.Find("RAW$") < 0;
}

void QuerySignalValue(IHostSink12* sink12, uint32_t id, uint32_t type, uint64_t time,
                      uint32_t* value) {
  if (!sink12 || !value || id == 0 || type == 0) return;
  for (const LONG mode : {kModeNext, kModeNearest}) {
    ULONG answer = 0;
    if (SUCCEEDED(sink12->GetValueAt(id, type, time, mode, &answer, 0, 0))) {
      *value = answer;
      return;
    }
  }
  *value = 0;
}
