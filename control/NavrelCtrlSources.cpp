// CNavrelCtrl: whole sets of bindings. The host's signal source texts, the
// comma-separated object rows of the signal-mapping dialog, retargeting a
// row to the host's current GPS source, binding every object to that source
// when the host initialises the control, and the colour signals of the track
// options.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/NavrelCtrl.h"
#include "framework/ResStringCache.h"
#include "info/InfoWnd.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "util/NumberText.h"

namespace {

// A quoted field longer than this reads as empty.
constexpr size_t kMaxFieldLength = 65535;

// Multi-byte text is copied in pairs, so the second byte of a character is not compared with a
// quote or separator.
bool IsLeadByte(char ch) { return IsDBCSLeadByteEx(CP_THREAD_ACP, static_cast<BYTE>(ch)) != 0; }

// One field that may be quoted, from text[pos]; pos moves past it, past the
// blanks after it and past one ",". False for a quote that never closes.
bool ReadQuotedField(const std::string& text, size_t& pos, std::string& field) {
  field.clear();
  const size_t n = text.size();
  size_t i = pos;
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  // An unquoted field has nothing to close, so only the quoted branch can make the result false.
  // For "a""b",c with its quotes the field becomes a"b and pos ends on the c.
  bool closed = true;
  if (i < n && text[i] == '"') {
    closed = false;
    ++i;
    while (i < n) {
      if (text[i] == '"') {
        if (i + 1 < n && text[i + 1] == '"') {  // a doubled quote stands for one
          field += '"';
          i += 2;
          continue;
        }
        ++i;
        closed = true;
        break;
      }
      // The check on i + 1 keeps a lone lead byte at the end of the text from reading past it;
      // that byte is then copied alone by the next line.
      if (IsLeadByte(text[i]) && i + 1 < n) field += text[i++];
      field += text[i++];
    }
  } else if (i < n && text[i] != ',') {
    // A semicolon or line break also ends the field but is not consumed: pos stays on it. Blanks
    // before the comma belong to an unquoted field.
    while (i < n && text[i] != ',' && text[i] != ';' && text[i] != '\n') {
      if (IsLeadByte(text[i]) && i + 1 < n) field += text[i++];
      field += text[i++];
    }
  }
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < n && text[i] == ',') ++i;
  // Only the text is dropped, quoted or not: pos still moves past the field and the result is the
  // same as for a shorter one.
  if (field.size() > kMaxFieldLength) field.clear();
  pos = i;
  return closed;
}

// The next ":"-delimited token (multi-byte characters stay whole); pos moves
// past the ":". A token that begins with a quote is one quoted field.
std::string ReadSourceToken(const std::string& text, size_t& pos) {
  std::string token;
  const size_t n = text.size();
  // Reading past the end gives an empty token, so fields missing from a short source text come out
  // empty instead of failing.
  if (pos >= n) return token;
  if (text[pos] == '"') {
    // The closing quote leaves pos on the ":", which the next step passes. A quote that never
    // closes takes the rest of the text as the token.
    ReadQuotedField(text, pos, token);
    if (pos < n) ++pos;  // the separator after the field
    return token;
  }
  // The first ":" ends an unquoted token, so a path with a drive letter has to be quoted to stay
  // in one piece, as SourceText does.
  while (pos < n && text[pos] != ':') {
    if (IsLeadByte(text[pos]) && pos + 1 < n) token += text[pos++];
    token += text[pos++];
  }
  if (pos < n) ++pos;
  return token;
}

bool StartsWithNoCase(const CString& text, const char* prefix) {
  const int length = static_cast<int>(std::strlen(prefix));
  return text.GetLength() >= length && text.Left(length).CompareNoCase(prefix) == 0;
}

// The keys of an object row in order, and whether a host id follows the text.
struct RowKey {
  const char* key;
  bool hasId;
};
// This order is the row format itself: ExportGpsObjectRow writes by this table and
// ImportGpsObjectRow reads by it, so a change here changes both and needs a new kRowFieldCount.
constexpr RowKey kRowKeys[] = {
    {"DisplayName", false}, {"GPS_x", true},       {"GPS_y", true},       {"GPS_z", true},
    {"GPS_course", true},   {"GPS_speed", true},   {"Image_File", false}, {"Image_Count", true},
    {"Image_Index", true},  {"Visible", true},     {"Master", false},     {"TrackVisible", true},
};
// 1 handle + 12 texts + 9 ids = 22.
constexpr int kRowFieldCount = 22;

// A property text of a host signal or source; empty when the host has none.
CString ReadProperty(IHostSink8* sink8, uint32_t id, ULONG code) {
  Base::Bstr text;
  if (!sink8 || FAILED(sink8->GetSignalProperty(id, code, &text))) return CString();
  return text.ToMb(CP_THREAD_ACP);
}

// The source text of a signal in the current source: a device or a file.
CString SourceText(bool device, const CString& deviceName, const CString& fileName,
                   const CString& signal) {
  // The file form reads back through ParseSignalSource: FILE:"C:\a.dat":GPS_x::0 gives the type
  // FILE, then C:\a.dat, GPS_x, an empty third field and 0.
  CString text;
  if (device)
    text.Format("DEVICE:%s:%s", deviceName.GetString(), signal.GetString());
  else
    text.Format("FILE:\"%s\":%s::0", fileName.GetString(), signal.GetString());
  return text;
}

// Indexed by the colour kind, 0 to 2; SelectColorObjectSignal appends the host's item text to form
// the binding name.
const char* const kColorBindingPrefixes[3] = {"TrackColor/", "MarkColor/", "MarkFillColor/"};

}  // namespace

// Splits a source text at its colons into a type and up to four fields, which are emptied first,
// so a null source gives empty results. The type is compared whole and without regard to case, and
// it decides which output each token goes to. For DEVICE, FILE and the script types field1 is the
// token after the type and field2 the one after that.
void ParseSignalSource(const char* source, CString& type, CString& field1, CString& field2,
                       CString& field3, CString& field4, bool& flag) {
  type.Empty();
  field1.Empty();
  field2.Empty();
  field3.Empty();
  field4.Empty();
  flag = false;
  if (!source) return;
  const std::string text(source);
  size_t pos = 0;
  const CString kind = ReadSourceToken(text, pos).c_str();
  type = kind;
  auto next = [&]() { return CString(ReadSourceToken(text, pos).c_str()); };
  if (kind.CompareNoCase("DEVICE") == 0) {
    field1 = next();
    field2 = next();
    // The flag looks at the first character after the second field: DEVICE:Dev1:GPS_x:P sets it,
    // DEVICE:Dev1:GPS_x does not.
    flag = pos < text.size() && text[pos] == 'P';
  } else if (kind.CompareNoCase("FILE") == 0) {
    field1 = next();
    field2 = next();
    field3 = next();
    field4 = next();
  } else if (kind.CompareNoCase("SCRIPT") == 0 || kind.CompareNoCase("DOTNETSCRIPT") == 0) {
    field1 = next();
    field2 = next();
    field3 = next();
  } else if (kind.CompareNoCase("CONSTANT") == 0) {
    // The order is turned round here: the first token after the type goes to field2, the second to
    // field1.
    field2 = next();
    field1 = next();
  } else {
    // An unknown type keeps just one token, in field2, where the other types have the signal.
    field2 = next();
  }
}

// ---------------------------------------------------------------------------
// Object rows

CString CNavrelCtrl::ExportGpsObjectRow(const VGPSObject* object) {
  if (!object) return CString();
  IHostSink* sink = GetSink();
  CString row;
  // The handle leads the row so that ApplySignalRows can match an edited row to its object again.
  row.Format("%u", object->GetHandle());
  for (const RowKey& entry : kRowKeys) {
    uint32_t hostId = 0;
    const bool bound = object->LookupSignalHandle(entry.key, hostId) && hostId != 0;
    CString text = object->GetAttribute(entry.key);
    if (bound && sink) {
      Base::Bstr name;
      // For a bound key the host's current signal name replaces the stored text; if the host gives
      // none, the stored text stays.
      if (SUCCEEDED(sink->GetSignalName(hostId, &name))) text = name.ToMb(CP_THREAD_ACP);
    }
    // Commas separate fields and semicolons separate rows, so neither may occur in a text. "Car,
    // red" is written as "Car red".
    text.Remove(',');
    text.Remove(';');
    // Tokenize skips empty fields, so an empty text would leave the row one field short and the
    // import would refuse it.
    if (text.IsEmpty()) text = "0";
    row += ",";
    row += text;
    // An id of 0 marks the text before it as unbound: a constant 8.5 is written as ",8.5,0".
    if (entry.hasId) row.AppendFormat(",%u", bound ? hostId : 0u);
  }
  return row;
}

bool CNavrelCtrl::ImportGpsObjectRow(VGPSObject* object, const char* row) {
  if (!object || !row) return false;
  const CString text(row);
  CStringArray fields;
  // Tokenize sets start to -1 on the call after the last token, and that empty result is not
  // added.
  for (int start = 0; start >= 0;) {
    const CString field = text.Tokenize(",", start);
    if (start >= 0) fields.Add(field);
  }
  // The count is checked before anything is written, so a refused row leaves the object unchanged.
  // The values themselves are not checked: true means only that the number of fields was right.
  if (fields.GetSize() != kRowFieldCount) return false;
  object->SetAttribute("DisplayName", fields[1]);
  // Field 0 is the handle; it is not written to the object, so callers do the matching.
  INT_PTR at = 1;
  for (const RowKey& entry : kRowKeys) {
    object->SetAttribute(entry.key, fields[at++]);
    if (entry.hasId) {
      // Decimal, "0x" hexadecimal or octal with a leading 0.
      const unsigned long id = std::strtoul(fields[at++], nullptr, 0);
      object->SetSignalHandle(entry.key, static_cast<uint32_t>(id));
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// The current GPS source

HRESULT CNavrelCtrl::FindCurrentGpsSource(CString& name, uint32_t& id) {
  IHostSink* sink = GetSink();
  if (!sink) return E_FAIL;
  LONG count = 0;
  // The answer of this first search is not used. Whether there is a source is decided by the
  // second search below.
  if (SUCCEEDED(sink->GetSourceCount(16, &count)) && count == 0) {
    Base::Bstr found;
    ULONG foundId = 0;
    sink->FindSource(Base::Bstr::FromMb("GPS", CP_THREAD_ACP), 16, &found, &foundId);
  }
  Base::Bstr found;
  ULONG foundId = 0;
  const HRESULT hr = sink->FindSource(Base::Bstr::FromMb("", CP_THREAD_ACP), -1234, &found, &foundId);
  // S_FALSE means that the host has no current source. The two outputs are written only together
  // with S_OK, so callers must compare with S_OK and not use SUCCEEDED.
  if (hr != S_OK) return FAILED(hr) ? hr : S_FALSE;
  if (foundId == 0) return S_FALSE;
  name = found.ToMb(CP_THREAD_ACP);
  id = foundId;
  return S_OK;
}

bool CNavrelCtrl::ReadSourceKind(uint32_t sourceId, CString& property30018, CString& property21) {
  IHostSink8* sink8 = GetSink8();
  // The source counts as a device when both property texts are equal, ignoring case. Two empty
  // texts are equal too, so the callers make sure of IHostSink8 before they ask.
  property30018 = ReadProperty(sink8, sourceId, 0x30018);
  property21 = ReadProperty(sink8, sourceId, 0x21);
  return property30018.CompareNoCase(property21) == 0;
}

bool CNavrelCtrl::RestoreGpsObjects(CString& row, CString& errors) {
  IHostSink* sink = GetSink();
  IHostSink2* sink2 = GetSink2();
  IHostSink12* sink12 = GetSink12();
  if (m_measurementRunning || row.IsEmpty() || !sink || !sink2 || !GetSink8() || !sink12)
    return false;
  if (sink2->IsConfigurationAllowed() == 0) return false;

  CString sourceName;
  uint32_t sourceId = 0;
  if (FindCurrentGpsSource(sourceName, sourceId) != S_OK) return true;  // nothing to retarget
  CString fileName, secondProperty;
  const bool device = ReadSourceKind(sourceId, fileName, secondProperty);

  // The heading is set even if every key is found, so the result, not an empty text, tells whether
  // something failed.
  errors = LoadResString(8032);
  auto object = std::make_unique<VGPSObject>(Base::TruncToInt32(m_mapCenterPoint.GetX()),
                                             Base::TruncToInt32(m_mapCenterPoint.GetY()),
                                             m_cursorMode != 0);
  ImportGpsObjectRow(object.get(), row);

  bool allFound = true;
  // The keys first: binding writes the object's tables while they are walked.
  CStringArray keys;
  object->GetSignalKeys(keys);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const CString& key = keys[i];
    uint32_t hostId = 0;
    object->LookupSignalHandle(key, hostId);
    CString type, reference, signal, third, fourth;
    bool flag = false;
    if (hostId == 0) {
      // A key without a host id holds either a constant, which stays as it is, or a source text to
      // take apart.
      const CString text = object->GetAttribute(key);
      double number = 0.0;
      if (text.IsEmpty() || Base::ScanDouble(text, number)) continue;  // a constant
      ParseSignalSource(text, type, reference, signal, third, fourth, flag);
    } else {
      Base::Bstr name;
      if (FAILED(sink->GetSignalName(hostId, &name))) continue;
      ParseSignalSource(name.ToMb(CP_THREAD_ACP), type, reference, signal, third, fourth, flag);
      Base::Bstr display;
      LONG number = 1;
      if (FAILED(sink->GetSignalText(hostId, 1, &display, &number))) continue;
      // The host's text for the signal replaces the name parsed from the source; type and
      // reference still come from the parsed name.
      signal = display.ToMb(CP_THREAD_ACP);
    }
    // Scripts, constants and devices whose name begins with "Environment" do not depend on the GPS
    // source and keep their binding.
    const bool retarget = StartsWithNoCase(type, "FILE") ||
                          (StartsWithNoCase(type, "DEVICE") && !StartsWithNoCase(reference, "Environment"));
    if (!retarget) continue;
    const CString text = SourceText(device, sourceName, fileName, signal);
    if (BindAttributeToSignal(object.get(), text, key, true)) {
      uint32_t newId = 0, newType = 0;
      object->LookupSignalHandle(key, newId);
      object->LookupSignalId(key, newType);
      // The object is temporary and goes when the method returns, so its binding is given back at
      // once. The row keeps the id that was found.
      sink12->ReleaseSignal(newId, newType);
    } else {
      allFound = false;
      errors += key + ": " + signal + "\n";
    }
  }
  // The row is rewritten even when some keys failed; these are listed in errors.
  row = ExportGpsObjectRow(object.get());
  return allFound;
}

void CNavrelCtrl::RememberMasterSourceFile() {
  IHostSink8* sink8 = GetSink8();
  if (!sink8) return;
  uint32_t hostId = 0;
  {
    // The lock covers only the look at the master object; the host is asked after it is left.
    LockScope lock(m_objectsLock);
    const bool bound = m_pMasterObject && m_pMasterObject->LookupSignalHandle("GPS_x", hostId) &&
                       hostId != 0;
    if (!bound) return;
  }
  const CString file = ReadProperty(sink8, hostId, 0x30018);
  const CString other = ReadProperty(sink8, hostId, 0x30021);
  // If the host answers neither property, both texts are empty and equal, and the remembered file
  // name is kept.
  if (file.CompareNoCase(other) != 0) m_sourceFileName = file;
}

bool CNavrelCtrl::InitializeGpsObjects() {
  if (!GetSink() || !GetSink8() || !GetSink12()) return false;

  // Entry 0 is the second-cursor marker, so a count of 1 still means that there is no GPS object.
  if (!m_isBrisen && m_gpsObjects.GetCount() <= 1) {
    BothLocks locks(*this);
    auto* object = new VGPSObject(Base::TruncToInt32(m_mapCenterPoint.GetX()),
                                  Base::TruncToInt32(m_mapCenterPoint.GetY()), m_cursorMode != 0);
    AppendGpsObject(object);
    object->SetMaster(true);
    m_pMasterObject = object;
    object->SetTrackVisible(true);
    // ExportGpsObjectRow reads the attribute text, not the flag, so both are set.
    object->SetAttribute("TrackVisible", "1");
  }
  RememberMasterSourceFile();

  CString sourceName;
  uint32_t sourceId = 0;
  // Having no source is not a failure: the objects are shown with what they have.
  if (FindCurrentGpsSource(sourceName, sourceId) != S_OK) {
    BothLocks locks(*this);
    RefreshGpsObjects();
    return true;
  }

  ReleaseObjectBindings(false);
  CString fileName, secondProperty;
  const bool device = ReadSourceKind(sourceId, fileName, secondProperty);
  if (device) {
    m_sourceDeviceName = sourceName;
  } else {
    m_sourceSecondProperty = secondProperty;
    m_sourceFileName = fileName;
  }

  bool lastLatitudeBound = true;
  {
    BothLocks locks(*this);
    // The keys serve as signal names as well: each is looked up in the source under its own name.
    static const char* const kKeys[] = {"GPS_x", "GPS_y", "GPS_z", "GPS_course", "GPS_speed"};
    POSITION pos = m_gpsObjects.GetHeadPosition();
    if (pos) m_gpsObjects.GetNext(pos);
    while (pos) {
      VGPSObject* object = m_gpsObjects.GetNext(pos);
      for (const char* key : kKeys) {
        const bool bound = BindAttributeToSignal(
            object, SourceText(device, m_sourceDeviceName, m_sourceFileName, key), key, false);
        // Each object overwrites the result, so the last one in the list decides whether the
        // assignment form opens.
        if (std::strcmp(key, "GPS_y") == 0) lastLatitudeBound = bound;
      }
    }
  }
  // Called between the two locked blocks because it takes both locks itself and runs a modal form.
  // The form may replace the objects, so the loop below starts again from the head of the list.
  if (!lastLatitudeBound) AssignSignals();

  {
    BothLocks locks(*this);
    POSITION pos = m_gpsObjects.GetHeadPosition();
    if (pos) m_gpsObjects.GetNext(pos);
    while (pos) {
      VGPSObject* object = m_gpsObjects.GetNext(pos);
      ReadObjectValues(object, object->GetTime());
    }
    // Bringing the master into view and rebuilding the tracks need the map
    // window; RefreshGpsObjects hands the list to whatever windows exist.
    RefreshGpsObjects();
  }
  if (m_hWnd) ::UpdateWindow(m_hWnd);
  return true;
}

void CNavrelCtrl::RefreshGpsObjects() {
  // Unlike the loops above, this one includes entry 0, the marker.
  for (POSITION pos = m_gpsObjects.GetHeadPosition(); pos;)
    m_gpsObjects.GetNext(pos)->LoadObjectImage(m_moduleDirectory);
  if (m_pMapWnd) m_pMapWnd->SetObjectList(&m_gpsObjects);
  if (m_pInfoWnd) m_pInfoWnd->RebuildGpsRows(&m_gpsObjects, m_pMasterObject);
  if (m_pOverlayHolder) m_pOverlayHolder->SetObjectList(&m_gpsObjects);
  if (m_gpsConfigurationApplied) ApplyZoomLevel();
  if (m_pMapWnd) {
    if (m_gpsConfigurationApplied || m_isBrisen)
      m_pMapWnd->SetCenter(m_centerLongitude, m_centerLatitude);
    m_pMapWnd->UpdateObjectPositions();
    m_pMapWnd->DrawObjects(nullptr);
  }
  InvalidateControl(true);
}

// ---------------------------------------------------------------------------
// Colour signals

HRESULT CNavrelCtrl::SelectColorObjectSignal(uint32_t kind, const char* name, bool flag) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  // The check of kind also guards the index into the prefix table below.
  if (!sink || !sink12 || !name || !*name || kind >= 3) return E_FAIL;
  ULONG hostId = 0, type = 0;
  // The binding starts under a provisional name, because the final one contains the text of a host
  // id that is known only once the signal is bound.
  const HRESULT bound = sink12->BindSignal(Base::Bstr::FromMb(name, CP_THREAD_ACP),
                                           Base::Bstr::FromMb("TrackOptions_ObjectColor", CP_THREAD_ACP),
                                           &hostId, &type, flag ? 1 : 0);
  if (FAILED(bound)) return bound;

  const CString bindingName = CString(kColorBindingPrefixes[kind]) + GetHostItemText(hostId);
  ULONG newType = 0;
  // If the renaming fails or gives 0, the type from the first call stays in use for the later
  // release.
  if (SUCCEEDED(sink12->RenameBinding(type, Base::Bstr::FromMb(bindingName, CP_THREAD_ACP),
                                      &newType)) &&
      newType != 0)
    type = newType;
  Base::Bstr hostText;
  LONG number = 1;
  const HRESULT texted = sink->GetSignalText(hostId, 16, &hostText, &number);
  if (texted != S_OK) {
    // Without the text no record can hold the binding: give it back rather
    // than leave it with the host, and keep the colour signal there was.
    sink12->ReleaseSignal(hostId, type);
    // A success code other than S_OK is turned into E_FAIL, so that the caller does not take the
    // abandoned binding for a standing one.
    return FAILED(texted) ? texted : E_FAIL;
  }
  // The new binding stands: only now does the previous one of the kind go.
  ReleaseColorSignal(kind);
  SetColorSignalRecord(kind, new VHostSignalRecord(hostText.ToMb(CP_THREAD_ACP), name, bindingName,
                                                   hostId, type));
  return bound;
}

VHostSignalRecord* CNavrelCtrl::RebindColorSignal(VHostSignalRecord* record, uint32_t hostId) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  // The caller must go on with the returned pointer: after a successful rebind the record passed
  // in has been deleted. On failure the same record comes back, and once past this check it no
  // longer holds a binding.
  if (!sink || !sink12 || !record) return record;
  if (record->GetId() != 0) sink12->ReleaseSignal(record->GetId(), record->GetType());
  // Released: the record must never release the same binding again.
  record->SetId(0);
  record->SetBindingHost(nullptr);

  Base::Bstr name;
  if (sink->GetSignalName(hostId, &name) != S_OK) return record;
  const CString signal = name.ToMb(CP_THREAD_ACP);
  ULONG newId = 0, newType = 0;
  if (FAILED(sink12->BindSignal(Base::Bstr::FromMb(signal, CP_THREAD_ACP),
                                Base::Bstr::FromMb(record->GetBindingName(), CP_THREAD_ACP), &newId,
                                &newType, 0)))
    return record;
  Base::Bstr display;
  LONG number = 1;
  // A missing text does not undo the binding here, unlike in SelectColorObjectSignal; the record
  // just gets an empty one.
  const CString text =
      SUCCEEDED(sink->GetSignalText(newId, 16, &display, &number)) ? display.ToMb(CP_THREAD_ACP) : CString();
  auto* rebound = new VHostSignalRecord(text, signal, record->GetBindingName(), newId, newType);
  // A record held in one of the three slots is deleted by the replacement, any other one after the
  // loop, so it is deleted exactly once.
  for (uint32_t kind = 0; kind < 3; ++kind) {
    if (m_pColorSignals[kind] == record) {
      SetColorSignalRecord(kind, rebound);  // deletes the old record
      return rebound;
    }
  }
  delete record;
  return rebound;
}
