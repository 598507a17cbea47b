// CNavrelCtrl: GPS objects from host signals. Adding objects that the host
// describes, binding their attributes, reading their values now and at a
// cursor's time, their value texts and descriptions, removing objects, the
// master object and the host's signal pick; SafeFormat and LimitStringLength.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "control/SignalMappingDlg.h"
#include "info/InfoWnd.h"
#include "maps/MapWnd.h"
#include "figra/FigraObject.h"
#include "framework/ResStringCache.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "util/NumberText.h"
#include "util/PathUtil.h"

namespace {

// A host text that the control owns once the call returned.
CString TakeHostText(HRESULT hr, Base::Bstr& text) {
  return SUCCEEDED(hr) ? text.ToMb(CP_THREAD_ACP) : CString();
}


CString FormatValue(double value) {
  char buffer[512];
  SafeFormat(buffer, sizeof buffer, "%g", value);
  return CString(buffer);
}

// Bound with a host id the values can be read by; 0 marks an entry that a
// row named but no host binding stands behind.
bool BoundHostId(const VGPSObject* object, const char* key, uint32_t& hostId) {
  return object->LookupSignalHandle(key, hostId) && hostId != 0;
}

}  // namespace

// Formats into a fixed buffer and returns the number of characters really stored, not the length
// the full text would have had. With size 8 and a 12-character result the buffer holds 7
// characters plus the terminator, and 7 comes back. A null format or a formatting error leaves an
// empty text and returns 0; a null buffer or size 0 touches nothing.
int SafeFormat(char* buffer, size_t size, const char* format, ...) {
  if (!buffer || size < 1) return 0;
  if (!format) {
    buffer[0] = '\0';
    return 0;
  }
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  buffer[size - 1] = '\0';
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<size_t>(n) >= size ? static_cast<int>(size - 1) : n;
}

void LimitStringLength(CString& text) {
  constexpr int kMaxLength = 1024;
  if (text.GetLength() > kMaxLength) text = text.Left(kMaxLength);
}

// ---------------------------------------------------------------------------
// The list and its handles

uint32_t CNavrelCtrl::NextGpsObjectHandle() {
  // A counter, stepping over 0 and over handles still in use after a wrap.
  for (;;) {
    // Handle 0 stands for "no object": AddGpsObject returns it on failure and FindGpsObject
    // refuses it, so the counter must not hand it out.
    if (++m_lastGpsObjectHandle == 0) continue;
    if (!FindGpsObject(m_lastGpsObjectHandle)) return m_lastGpsObjectHandle;
  }
}

// Returns the list position rather than the object, so that RemoveGpsObject can unlink the entry
// without a second search. The marker is passed over, so its handle is not found here and it
// cannot be removed by handle.
POSITION CNavrelCtrl::FindGpsObject(uint32_t handle) {
  if (handle == 0) return nullptr;
  POSITION pos = m_gpsObjects.GetHeadPosition();
  if (pos) m_gpsObjects.GetNext(pos);  // entry 0 is the second-cursor marker
  while (pos) {
    // GetNext moves pos on to the following entry, so the position of the entry under test has to
    // be saved first.
    const POSITION at = pos;
    if (m_gpsObjects.GetNext(pos)->GetHandle() == handle) return at;
  }
  return nullptr;
}

// The list owns the object from here on; RemoveGpsObject deletes it. A nonzero handle that no
// listed object uses is kept, while 0 or a duplicate is replaced by a fresh one. The check must
// come before AddTail, or the object would find itself.
void CNavrelCtrl::AppendGpsObject(VGPSObject* object) {
  if (!object) return;
  if (object->GetHandle() == 0 || FindGpsObject(object->GetHandle()))
    object->SetHandle(NextGpsObjectHandle());
  m_gpsObjects.AddTail(object);
}

void CNavrelCtrl::InvalidateControl() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Adding, binding and removing

uint32_t CNavrelCtrl::AddGpsObject(const VARIANT& attributes) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  if (!sink || !sink12) return 0;
  // Only a list of texts is read; anything else makes no object.
  CStringArray elements;
  // Compared with S_OK rather than tested with SUCCEEDED, so other success codes such as S_FALSE
  // also end here without an object.
  if (Base::ReadVariantLines(&attributes, CP_THREAD_ACP, elements) != S_OK) return 0;

  BothLocks locks(*this);
  // The unique_ptr holds the object until AppendGpsObject takes it over. It is not in the list
  // while its attributes are read, which also keeps it out of the search for taken names below.
  auto owned = std::make_unique<VGPSObject>(m_centerLongitude, m_centerLatitude,
                                            m_isBrisen || m_cursorMode != 0);
  VGPSObject* object = owned.get();
  object->SetIsBrisen(m_isBrisen);

  for (INT_PTR i = 0; i < elements.GetSize(); ++i) {
    const CString& element = elements[i];
    if (element.Find('=') < 0) continue;
    int start = 0;
    // The first "="-delimited token is the key, the next the value.
    const CString key = element.Tokenize("=", start);
    // Tokenize skips leading delimiters, so "=5" would yield the key "5"; the test of the first
    // character rejects such an element.
    if (key.IsEmpty() || element[0] == '=') continue;
    // "Visible=" gives an empty value, and "Name=a=b" gives "a", since the value ends at the next
    // "=".
    const CString value = start >= 0 ? element.Tokenize("=", start) : CString();

    const CString qualified = BuildQualifiedName(object, key);
    ULONG hostId = 0, type = 0;
    // Whether a value is a signal or a constant is not marked in the text: the host is asked to
    // bind it, and a value it refuses is treated as a constant below.
    const HRESULT bound = sink12->BindSignal(Base::Bstr::FromMb(value, CP_THREAD_ACP),
                                             Base::Bstr::FromMb(qualified, CP_THREAD_ACP),
                                             &hostId, &type, 0);
    if (SUCCEEDED(bound)) {
      object->SetSignalHandle(key, hostId);
      object->SetSignalId(key, type);
      CString name;
      if (NavrelHost::HostSignalText(sink, hostId, 31, name)) object->SetAttribute(key, name);
      // After a successful bind the binding is renamed to the qualified name, which may yield a
      // new type id. The id from BindSignal stays in place when the call fails or reports 0.
      ULONG newType = 0;
      if (SUCCEEDED(sink12->RenameBinding(type, Base::Bstr::FromMb(qualified, CP_THREAD_ACP),
                                          &newType)) &&
          newType != 0)
        object->SetSignalId(key, newType);
      continue;
    }

    // A constant.
    CString text = value;
    if (key == "DisplayName") {
      // Unique among the listed objects: Car, Car1, Car2, ... The names are
      // gathered once, so many objects of one name cost one pass each.
      std::unordered_set<std::string> taken;
      POSITION pos = m_gpsObjects.GetHeadPosition();
      if (pos) m_gpsObjects.GetNext(pos);
      while (pos) taken.insert(m_gpsObjects.GetNext(pos)->GetDisplayName().GetString());
      // The number is appended to the original value, not to the last attempt, so with Car and
      // Car1 taken the next try is Car2, not Car12. The set is finite, so a free name is reached.
      for (int counter = 1; taken.count(text.GetString()) != 0; ++counter)
        text.Format("%s%d", value.GetString(), counter);
    }
    object->SetAttribute(key, text);
    int32_t integer = 0;
    // Text that does not scan as an integer counts as 0, so a flag such as Visible then becomes
    // false.
    if (!ScanConfigInteger(text, integer)) integer = 0;
    // Numbers from the host's texts never follow the process locale.
    const float number = ScanConfigFloat(text);

    // For longitude and latitude the degree text made from the integer replaces the raw text
    // stored just above; the other keys keep the host's wording.
    if (NavrelHost::KeyIs(key, "GPS_x")) {
      object->SetLongitude(integer);
      const CString degrees = VGPSObject::FormatDegrees(integer);
      object->SetAttribute(key, degrees);
      object->SetLongitudeText(degrees);
    } else if (NavrelHost::KeyIs(key, "GPS_y")) {
      object->SetLatitude(integer);
      const CString degrees = VGPSObject::FormatDegrees(integer);
      object->SetAttribute(key, degrees);
      object->SetLatitudeText(degrees);
    } else if (NavrelHost::KeyIs(key, "GPS_z")) {
      object->SetAltitude(number);
      object->SetAltitudeText(text);
    } else if (NavrelHost::KeyIs(key, "GPS_course")) {
      object->SetCourse(number);
      object->SetCourseText(text);
    } else if (NavrelHost::KeyIs(key, "GPS_speed")) {
      object->SetSpeed(number);
      object->SetSpeedText(text);
    } else if (NavrelHost::KeyIs(key, "Master")) {
      // Sets the object's own flag and nothing more. The switch of m_pMasterObject waits until the
      // object is in the list, because SetMasterObject passes that list to the map and info
      // windows.
      object->SetMaster(integer != 0);
    } else if (NavrelHost::KeyIs(key, "Visible")) {
      object->SetVisible(integer != 0);
    } else if (NavrelHost::KeyIs(key, "TrackVisible")) {
      object->SetTrackVisible(integer != 0);
    } else if (NavrelHost::KeyIs(key, "InfoViewBlockMinimized")) {
      object->SetInfoViewBlockMinimized(integer != 0);
    } else if (NavrelHost::KeyIs(key, "IsShowingName")) {
      object->SetShowingName(integer != 0);
    } else if (NavrelHost::KeyIs(key, "DisplayName")) {
      object->SetDisplayName(text);
    } else if (NavrelHost::KeyIs(key, "Image_File")) {
      object->SetImageFile(text);
    } else if (NavrelHost::KeyIs(key, "Image_Count")) {
      object->SetImageCount(integer);
    } else if (NavrelHost::KeyIs(key, "Image_Index")) {
      object->SetImageIndex(integer);
    }
  }

  object->LoadObjectImage(m_moduleDirectory);
  AppendGpsObject(owned.release());
  // Passing the object's own time leaves that time unchanged. Constants set above survive, because
  // reading starts from the present values and overwrites just what a bound signal delivers.
  ReadObjectValues(object, object->GetTime());
  if (object->IsMaster()) {
    // Making it the master rebuilds the info window's GPS rows.
    SetMasterObject(object);
    if (m_isBrisen) m_xTelmiraActiveX.SetCursorMode(1);
  } else if (m_pInfoWnd) {
    m_pInfoWnd->RebuildGpsRows(&m_gpsObjects, m_pMasterObject);
  }
  InvalidateControl();
  return object->GetHandle();
}

// Binds one attribute of an existing object; a null source is sent to the host as an empty text.
// If the host refuses, the handle, id and attribute text stay as they were. Unlike AddGpsObject,
// it does not rename the binding afterwards.
bool CNavrelCtrl::BindAttributeToSignal(VGPSObject* object, const char* source, const char* key,
                                        bool checkOnly) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  if (!object || !sink || !sink12 || !key || !*key) return false;
  CString qualified = BuildQualifiedName(object, key);
  if (checkOnly) qualified += "CheckOnly";
  ULONG hostId = 0, type = 0;
  if (FAILED(sink12->BindSignal(Base::Bstr::FromMb(source ? source : "", CP_THREAD_ACP),
                                Base::Bstr::FromMb(qualified, CP_THREAD_ACP), &hostId, &type, 0)))
    return false;
  object->SetSignalHandle(key, hostId);
  object->SetSignalId(key, type);
  CString name;
  if (NavrelHost::HostSignalText(sink, hostId, 31, name)) object->SetAttribute(key, name);
  return true;
}

// Unlinks and deletes the object with this handle, after giving its signals back to the host. An
// unknown handle, 0 or a missing sink changes nothing. Outside the second host, removing the
// master passes the role on through SetMasterObject.
void CNavrelCtrl::RemoveGpsObject(uint32_t handle) {
  IHostSink12* sink12 = GetSink12();
  if (!sink12 || handle == 0) return;
  BothLocks locks(*this);
  const POSITION pos = FindGpsObject(handle);
  if (!pos) return;
  VGPSObject* object = m_gpsObjects.GetAt(pos);
  const bool wasMaster = object == m_pMasterObject;
  // The signals are released before RemoveAllSignals, which drops the handles and ids that
  // ReleaseSignal needs. GetNextSignal advances sig itself, hence the empty loop step.
  for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
    CString key;
    uint32_t hostId = 0, type = 0;
    object->GetNextSignal(sig, key, hostId);
    object->LookupSignalId(key, type);
    if (hostId != 0) sink12->ReleaseSignal(hostId, type);
  }
  object->RemoveAllSignals();
  m_gpsObjects.RemoveAt(pos);
  // Pointers to the object kept elsewhere in the control must be cleared along with its deletion;
  // wasMaster was worked out earlier so the deleted pointer need not be compared.
  if (m_pHighlightedGpsObject == object) m_pHighlightedGpsObject = nullptr;
  delete object;
  // A new master rebuilds the info window's GPS rows itself.
  const bool newMaster = wasMaster && !m_isBrisen;
  if (wasMaster) {
    m_pMasterObject = nullptr;
    // The second host keeps no master; the map window, once there is one,
    // gets the list anew.
    if (newMaster) SetMasterObject(nullptr);
  }
  if (m_pInfoWnd && !newMaster) m_pInfoWnd->RebuildGpsRows(&m_gpsObjects, m_pMasterObject);
  InvalidateControl();
}

// Makes object the master, or chooses one when it is null: the first entry after the marker, or a
// new object at the map centre if the list holds none. Removing the sole object outside the second
// host therefore leaves a fresh one in its place. Naming the present master again returns early,
// with no rebuild or scrolling.
void CNavrelCtrl::SetMasterObject(VGPSObject* object) {
  if (object) {
    if (object == m_pMasterObject) return;
    if (m_pMasterObject) m_pMasterObject->SetMaster(false);
    m_pMasterObject = object;
  } else {
    POSITION pos = m_gpsObjects.GetHeadPosition();
    if (pos) m_gpsObjects.GetNext(pos);
    if (pos) {
      m_pMasterObject = m_gpsObjects.GetAt(pos);
    } else {
      auto* created = new VGPSObject(Base::TruncToInt32(m_mapCenterPoint.GetX()),
                                     Base::TruncToInt32(m_mapCenterPoint.GetY()), m_cursorMode != 0);
      // Appending comes first, so the new object has its handle and its place in the list before
      // the windows receive that list below.
      AppendGpsObject(created);
      m_pMasterObject = created;
      created->LoadObjectImage(m_moduleDirectory);
    }
  }
  // Each branch above has set m_pMasterObject, so it is not null here.
  m_pMasterObject->SetMaster(true);
  if (m_pMapWnd) m_pMapWnd->SetObjectList(&m_gpsObjects);
  if (m_pInfoWnd) m_pInfoWnd->RebuildGpsRows(&m_gpsObjects, m_pMasterObject);
  AutoScrollToObject(1);
  if (!m_measurementRunning && m_pMapWnd) m_pMapWnd->UpdateObjectPositions();
  InvalidateControl(true);
}

void CNavrelCtrl::UpdateScreenPositions() {
  // Screen positions come from the map window.
  if (m_pMapWnd) m_pMapWnd->UpdateObjectPositions();
}

// An open mapping dialog takes the pick first; otherwise the signal's name goes to the pending
// colour kind. handled is set to 1 when the pick was used and is left untouched otherwise, so the
// caller must initialise it.
void CNavrelCtrl::OnSignalSelected(uint32_t hostId, uint32_t, ULONG* handled) {
  if (m_pSignalMappingDlg) {
    m_pSignalMappingDlg->SignalPicked(hostId);
    if (handled) *handled = 1;
    return;
  }
  IHostSink* sink = GetSink();
  if (!sink) return;
  Base::Bstr name;
  if (FAILED(sink->GetSignalName(hostId, &name))) return;
  const CString signal = name.ToMb(CP_THREAD_ACP);
  if (SUCCEEDED(SelectColorObjectSignal(m_pendingColorKind, signal, false)) && handled)
    *handled = 1;
}

// ---------------------------------------------------------------------------
// Reading values

bool CNavrelCtrl::ReadObjectValues(VGPSObject* object, int64_t time) {
  // Reads the signals' current values; time is merely stamped on the object and does not select
  // what is read. The result tells whether the display has to follow.
  IHostSink* sink = GetSink();
  if (!sink || !object) return false;
  // Two copies are needed: before stays fixed for the comparison, while values collects the
  // decoded signals. An attribute with no signal keeps its old value.
  const VGPSObjectValues before = object->GetValues();
  VGPSObjectValues values = before;
  for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
    CString key;
    uint32_t hostId = 0;
    object->GetNextSignal(sig, key, hostId);
    if (hostId == 0) continue;
    double value = 0.0;
    // The output of a failed call is never used: the value stays.
    if (SUCCEEDED(sink->GetSignalValue(hostId, &value, 0, 0)))
      VGPSObject::DecodeSignalValue(key, value, values);
  }
  bool changed = VGPSObject::DisplayValuesDiffer(before, values);
  // With entries in m_displayList the result is true even when the object's own values are equal.
  if (!changed && !m_displayList.IsEmpty()) changed = true;
  object->SetValues(values);
  object->SetTime(time);
  return changed;
}

// Tries the host's two timed reads, mode 2 and then mode 6, and stops at the first success. The
// last resort is the current value, so true does not prove that the value belongs to time. On
// failure *value is left alone.
bool CNavrelCtrl::ReadSignalValueAt(uint32_t hostId, int64_t time, double* value) {
  IHostSink* sink = GetSink();
  if (!sink || !value) return false;
  const auto t = static_cast<ULONGLONG>(time);
  double read = 0.0;
  if (SUCCEEDED(sink->GetSignalValueAt(hostId, t, 2, &read)) ||
      SUCCEEDED(sink->GetSignalValueAt(hostId, t, 6, &read)) ||
      SUCCEEDED(sink->GetSignalValue(hostId, &read, 0, 0))) {
    *value = read;
    return true;
  }
  return false;
}

// The result has the opposite sense to ReadSignalValueAt: true means at least one bound signal
// could not be read. False also comes back without a sink or object, when nothing was read.
bool CNavrelCtrl::ReadObjectValuesAt(int64_t time, VGPSObject* object) {
  if (!GetSink() || !object) return false;
  VGPSObjectValues values = object->GetValues();
  const VGPSObject* bindings = object;
  if (object == m_pSecondCursorObject && m_pMasterObject) {
    // The marker shows the master's signals at the second cursor's time.
    values.longitude = m_pMasterObject->GetLongitude();
    values.latitude = m_pMasterObject->GetLatitude();
    values.altitude = m_pMasterObject->GetAltitude();
    values.speed = m_pMasterObject->GetSpeed();
    values.course = m_pMasterObject->GetCourse();
    bindings = m_pMasterObject;
  }
  bool failed = false;
  for (POSITION sig = bindings->GetFirstSignalPosition(); sig;) {
    CString key;
    uint32_t hostId = 0;
    bindings->GetNextSignal(sig, key, hostId);
    if (hostId == 0) continue;
    double value = 0.0;
    if (ReadSignalValueAt(hostId, time, &value))
      VGPSObject::DecodeSignalValue(key, value, values);
    else
      failed = true;
  }
  // Stored even after a failure: the signals that could be read are updated, the others keep their
  // starting values.
  object->SetValues(values);
  object->SetTime(time);
  return failed;
}

// ---------------------------------------------------------------------------
// Texts

CString CNavrelCtrl::GetAttributeValueText(const VGPSObject* object, const char* key,
                                           std::optional<int64_t> time) {
  // Looks for the best text in steps: the host's formatted text, then its number through
  // FormatValue, then the text stored in the object. The host is asked only if both the handle and
  // the type id are nonzero.
  if (!object || !key) return CString();
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  uint32_t hostId = 0, type = 0;
  if (sink && sink12 && BoundHostId(object, key, hostId) && object->LookupSignalId(key, type) &&
      type != 0) {
    Base::Bstr text;
    if (!time) {
      HRESULT hr = sink12->GetValueText(hostId, type, &text, 0, 0, 0);
      if (SUCCEEDED(hr)) return TakeHostText(hr, text);
      double value = 0.0;
      if (SUCCEEDED(sink->GetSignalValue(hostId, &value, 0, 0))) return FormatValue(value);
    } else {
      const auto t = static_cast<ULONGLONG>(*time);
      HRESULT hr = sink12->GetValueTextAt(hostId, type, t, 2, &text);
      if (SUCCEEDED(hr)) return TakeHostText(hr, text);
      hr = sink12->GetValueTextAt(hostId, type, t, 6, &text);
      if (SUCCEEDED(hr)) return TakeHostText(hr, text);
      double value = 0.0;
      // Unlike ReadSignalValueAt, this path does not ask for the current value; if the timed
      // number fails too, the stored texts below answer.
      if (SUCCEEDED(sink->GetSignalValueAt(hostId, t, 2, &value))) return FormatValue(value);
    }
  }
  // Reached for unbound keys and after failed host calls. These five keys have a stored text;
  // another key gives an empty one.
  if (std::strcmp(key, "GPS_x") == 0) return object->GetLongitudeText();
  if (std::strcmp(key, "GPS_y") == 0) return object->GetLatitudeText();
  if (std::strcmp(key, "GPS_z") == 0) return object->GetAltitudeText();
  if (std::strcmp(key, "GPS_course") == 0) return object->GetCourseText();
  if (std::strcmp(key, "GPS_speed") == 0) return object->GetSpeedText();
  return CString();
}

// Builds one line for each key, in the order of the table. The second-cursor marker has no
// description, whether recognised by pointer or by its own flag.
CString CNavrelCtrl::DescribeGpsObject(const VGPSObject* object) {
  if (!object || object == m_pSecondCursorObject || object->IsSecondCursorMarker())
    return CString();
  static const char* const kKeys[] = {"DisplayName", "GPS_y",       "GPS_x",       "GPS_speed",
                                      "GPS_course",  "GPS_z",       "Image_File",  "Image_Count",
                                      "Image_Index", "Visible",     "TrackVisible"};
  IHostSink* sink = GetSink();
  CString description;
  for (const char* key : kKeys) {
    CString value = object->GetAttribute(key);
    uint32_t hostId = 0;
    // The name and image file are shown from the attribute text even when bound; for the other
    // keys a bound signal's host text is asked for.
    const bool nameOnly = std::strcmp(key, "DisplayName") == 0 || std::strcmp(key, "Image_File") == 0;
    if (!nameOnly && sink && BoundHostId(object, key, hostId))
      NavrelHost::HostSignalText(sink, hostId, 31, value);
    if (std::strcmp(key, "Image_File") == 0)
      MakePathRelative(value, m_hostDirectory0, m_hostDirectory3);
    // Commas and semicolons are dropped from the value, so "a,b;c" reads "abc". The empty test
    // follows, so a value made of these alone also shows as 0.
    value.Remove(',');
    value.Remove(';');
    if (value.IsEmpty()) value = "0";
    description += VGPSObject::GetAttributeDisplayName(key);
    description += LoadResString(8246);
    description += " ";
    description += value;
    description += "\n";
  }
  // The limit applies to the whole description, so an overlong one loses its last lines, not part
  // of each value.
  LimitStringLength(description);
  return description;
}

CString CNavrelCtrl::DescribeFigraObject(Figra::VFigraObject* object) {
  if (!object) return CString();
  CStringArray names, values;
  object->GetProperties(names, values);
  CString description;
  // The shorter of the two lists sets the count, so a name without a value, or the reverse, is
  // left out instead of being read past the end.
  const INT_PTR count = names.GetSize() < values.GetSize() ? names.GetSize() : values.GetSize();
  for (INT_PTR i = 0; i < count; ++i) {
    description += names[i];
    description += ": ";
    description += values[i];
    description += "\n";
  }
  // Removes the last line break together with other trailing white space, so an empty last value
  // leaves "Name:" at the end.
  description.TrimRight();
  return description;
}
