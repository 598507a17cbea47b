// CNavrelCtrl: the GPS-object configuration ("GPSObj_<n>=<key>=<value>"
// lines, the master object's bare position-signal names and the colour
// signal lines): its writer, its two-pass reader, the line parser and the
// master attributes of older configurations.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "util/NumberText.h"
#include "util/PathUtil.h"

namespace {

constexpr double kMicroDegreesPerDegree = 1000000.0;

const char* const kPositionKeys[] = {"GPS_x", "GPS_y", "GPS_z", "GPS_course", "GPS_speed"};
// Keys written as constants when no signal feeds them, in writing order.
const char* const kConstantKeys[] = {"DisplayName", "GPS_x",       "GPS_y",       "GPS_z",
                                     "GPS_course",  "GPS_speed",   "Master",      "Visible",
                                     "Image_File",  "Image_Count", "Image_Index", "TrackVisible"};
// The colour-signal line markers by kind: 0 track, 1 mark, 2 mark fill.
const char* const kColorMarkers[] = {"TrackOptions_TrackColor=", "TrackOptions_MarkColor=",
                                     "TrackOptions_MarkFillColor="};
// Lines written per object when the host cannot name signals.
constexpr int kLinesPerObject = 14;

using NavrelHost::HostSignalName;
using NavrelHost::HostSignalText;
using NavrelHost::KeyIs;

CString Degrees(double degrees) {
  const std::string text = Base::FormatFixed(degrees, 6);
  return CString(text.c_str(), static_cast<int>(text.size()));
}

// A finite real at the start of text, in any locale.
bool ScanReal(const char* text, double& value) {
  double read = 0.0;
  if (!Base::ScanDouble(text, read) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

CString ObjectLine(int n, const char* key, const CString& value) {
  CString line;
  line.Format("GPSObj_%d=%s=", n, key);
  return line + value;
}

CString ObjectLine(int n, const char* key, int32_t value) {
  CString line;
  line.Format("GPSObj_%d=%s=%d", n, key, value);
  return line;
}

}  // namespace

HRESULT ParseGpsObjectEntry(const char* line, CString& value, CString& key, int32_t& number) {
  if (!line || !std::strchr(line, '=') || !std::strstr(line, "GPSObj_")) return S_FALSE;
  const char* p = line;
  const auto skipSeparators = [&p] {
    while (*p == '=') ++p;
  };
  const auto token = [&p] {
    const char* start = p;
    while (*p && *p != '=') ++p;
    return CString(start, static_cast<int>(p - start));
  };
  skipSeparators();
  const CString first = token();
  number = 0;
  const int underscore = first.Find('_');
  int32_t read = 0;
  if (underscore >= 0 && ScanConfigInteger(first.Mid(underscore + 1), read)) number = read;
  skipSeparators();
  key = token();
  skipSeparators();
  // The rest of the line, "=" included: display names and paths may hold one.
  value = CString(p);
  return key.IsEmpty() ? E_FAIL : S_OK;
}

// ---------------------------------------------------------------------------
// Writing

void CNavrelCtrl::BuildGpsObjectConfigurationLines(CStringArray& lines) {
  lines.RemoveAll();
  IHostSink* sink = GetSink();
  int colorCount = 0;
  for (const VHostSignalRecord* record : m_pColorSignals) colorCount += record ? 1 : 0;
  if (!sink) {
    const INT_PTR objects = m_gpsObjects.GetCount() > 0 ? m_gpsObjects.GetCount() - 1 : 0;
    for (INT_PTR i = 0; i < objects * kLinesPerObject + 5 + colorCount; ++i) lines.Add(CString());
    return;
  }

  int n = 0;
  POSITION pos = m_gpsObjects.GetHeadPosition();
  if (pos) m_gpsObjects.GetNext(pos);  // entry 0, the second-cursor marker, is never written
  while (pos) {
    const VGPSObject* object = m_gpsObjects.GetNext(pos);
    ++n;
    if (object == m_pMasterObject) {
      for (const char* key : kPositionKeys) {
        uint32_t hostId = 0;
        CString name;
        if (object->LookupSignalHandle(key, hostId)) HostSignalName(sink, hostId, name);
        lines.Add(name);
      }
    }
    for (POSITION sig = object->GetFirstSignalPosition(); sig;) {
      CString key;
      uint32_t hostId = 0;
      object->GetNextSignal(sig, key, hostId);
      // Without the host's name the attribute's own text keeps the line readable.
      CString name = object->GetAttribute(key);
      HostSignalName(sink, hostId, name);
      lines.Add(ObjectLine(n, key, name));
    }
    for (const char* key : kConstantKeys) {
      if (object->IsSignalBound(key)) continue;
      if (std::strcmp(key, "DisplayName") == 0) {
        lines.Add(ObjectLine(n, key, object->GetDisplayName()));
      } else if (std::strcmp(key, "Master") == 0) {
        lines.Add(ObjectLine(n, key, object->IsMaster() ? 1 : 0));
      } else if (std::strcmp(key, "Visible") == 0) {
        lines.Add(ObjectLine(n, key, object->IsVisible() ? 1 : 0));
      } else if (std::strcmp(key, "TrackVisible") == 0) {
        lines.Add(ObjectLine(n, key, object->IsTrackVisible() ? 1 : 0));
      } else if (std::strcmp(key, "Image_File") == 0) {
        CString file = object->GetImageFile();
        MakePathRelative(file, m_hostDirectory0, m_hostDirectory3);
        lines.Add(ObjectLine(n, key, file));
      } else if (std::strcmp(key, "Image_Count") == 0) {
        lines.Add(ObjectLine(n, key, object->GetImageCount()));
      } else if (std::strcmp(key, "Image_Index") == 0) {
        lines.Add(ObjectLine(n, key, object->GetImageIndex()));
      } else {
        lines.Add(ObjectLine(n, key, object->GetAttribute(key)));
      }
    }
    lines.Add(ObjectLine(n, "InfoViewBlockMinimized", object->IsInfoViewBlockMinimized() ? 1 : 0));
    lines.Add(ObjectLine(n, "IsShowingName", object->IsShowingName() ? 1 : 0));
  }
  for (uint32_t kind = 0; kind < 3; ++kind) {
    const VHostSignalRecord* record = m_pColorSignals[kind];
    if (!record) continue;
    CString name = record->GetName();
    HostSignalName(sink, record->GetId(), name);
    lines.Add(CString(kColorMarkers[kind]) + name);
  }
}

// ---------------------------------------------------------------------------
// Reading

void CNavrelCtrl::ApplyMasterAttribute(const char* key, const char* text) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  VGPSObject* master = m_pMasterObject;
  if (!master || !sink || !sink12 || !key) return;
  const CString value = text ? text : "";
  // No signal was named for the key (the master's line was empty): the
  // attribute keeps what the object lines gave it.
  if (value.IsEmpty()) return;
  // A binding the key already had would be lost to the host otherwise.
  uint32_t oldId = 0, oldType = 0;
  if (master->LookupSignalHandle(key, oldId)) {
    master->LookupSignalId(key, oldType);
    if (oldId != 0) sink12->ReleaseSignal(oldId, oldType);
    master->RemoveSignal(key);
  }
  ULONG hostId = 0, type = 0;
  if (SUCCEEDED(sink12->BindSignal(Base::Bstr::FromMb(value, CP_THREAD_ACP),
                                   Base::Bstr::FromMb(BuildQualifiedName(master, key), CP_THREAD_ACP),
                                   &hostId, &type, 0))) {
    master->SetSignalHandle(key, hostId);
    master->SetSignalId(key, type);
    CString name;
    if (HostSignalText(sink, hostId, 31, name)) master->SetAttribute(key, name);
    return;
  }
  master->SetAttribute(key, value);
  const CString name(key);
  int32_t number = 0;
  double real = 0.0;
  // A text without a number leaves the value as it was.
  if (KeyIs(name, "GPS_x") || KeyIs(name, "GPS_y")) {
    if (!ScanConfigInteger(value, number)) return;
    const CString degrees = Degrees(number / kMicroDegreesPerDegree);
    master->SetAttribute(key, degrees);
    if (KeyIs(name, "GPS_x")) {
      master->SetLongitude(number);
      master->SetLongitudeText(degrees);
    } else {
      master->SetLatitude(number);
      master->SetLatitudeText(degrees);
    }
  } else if (KeyIs(name, "GPS_z")) {
    if (ScanReal(value, real)) master->SetAltitude(real);
  } else if (KeyIs(name, "GPS_course")) {
    if (ScanReal(value, real)) master->SetCourse(real);
  } else if (KeyIs(name, "GPS_speed")) {
    if (ScanReal(value, real)) master->SetSpeed(real);
  }
}

void CNavrelCtrl::ApplyGpsObjectConfiguration(bool colorsOnly) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  if (!sink || !sink12) return;
  BothLocks locks(*this);
  if (!colorsOnly) ReleaseObjectBindings(false);
  if (!m_hasGpsObjectConfiguration) return;
  // A copy: a message box below runs a modal loop in which the host may
  // give a new configuration.
  CStringArray lines;
  lines.Copy(m_gpsObjectConfiguration);

  // Object n is list entry n; a missing one is appended (one per line, so
  // a large number never makes more than one object). The entries are
  // indexed once: walking the list for every line would cost lines times
  // objects.
  std::vector<VGPSObject*> entries;
  const auto indexEntries = [this, &entries] {
    entries.clear();
    for (POSITION pos = m_gpsObjects.GetHeadPosition(); pos;) entries.push_back(m_gpsObjects.GetNext(pos));
  };
  indexEntries();
  const auto objectAt = [this, &entries](int32_t n) {
    if (static_cast<size_t>(n) < entries.size()) return entries[static_cast<size_t>(n)];
    auto* object = new VGPSObject(m_centerLongitude, m_centerLatitude, m_cursorMode != 0);
    object->SetTrackVisible(true);
    object->SetAttribute("TrackVisible", "1");
    AppendGpsObject(object);
    entries.push_back(object);
    return object;
  };
  // The message box runs a modal loop in which the host may change the
  // list: the index is taken again after it.
  const auto reportEmptyKey = [&indexEntries] {
    AfxMessageBox(8032, MB_OK | MB_ICONEXCLAMATION);
    indexEntries();
  };

  if (!colorsOnly) {
    for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
      CString value, key;
      int32_t n = 0;
      const HRESULT parsed = ParseGpsObjectEntry(lines[i], value, key, n);
      if (parsed == E_FAIL) {
        reportEmptyKey();
        break;
      }
      // Entry 0 is the second-cursor marker, which no line may address.
      if (parsed != S_OK || n < 1) continue;
      VGPSObject* object = objectAt(n);
      if (KeyIs(key, "DisplayName")) {
        object->SetDisplayName(value);
        object->SetAttribute("DisplayName", value);
      }
    }
  }

  CString masterTexts[5];
  INT_PTR legacyCounter = 0;
  bool masterMade = false;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    const CString& line = lines[i];
    CString value, key;
    int32_t n = 0;
    const HRESULT parsed = ParseGpsObjectEntry(line, value, key, n);
    if (parsed == E_FAIL) {
      reportEmptyKey();
      return;
    }
    m_gpsConfigurationApplied = true;
    if (parsed != S_OK || colorsOnly) {
      for (uint32_t kind = 0; kind < 3; ++kind) {
        const int at = line.Find(kColorMarkers[kind]);
        if (at < 0) continue;
        const CString name = line.Mid(at + static_cast<int>(std::strlen(kColorMarkers[kind])));
        SelectColorObjectSignal(kind, name, false);
        break;
      }
      if (colorsOnly) continue;
      if (m_legacyObjectList.GetSize() > 4 && legacyCounter < m_legacyObjectList.GetSize()) {
        const CString& named = m_legacyObjectList[legacyCounter++];
        for (int k = 0; k < 5; ++k) {
          if (named == kPositionKeys[k]) masterTexts[k] = line;
        }
      } else {
        for (int k = 0; k < 5; ++k) {
          if (line.Find(kPositionKeys[k]) >= 0) {
            masterTexts[k] = line;
            break;
          }
        }
      }
      continue;
    }
    if (n < 1) continue;

    VGPSObject* object = objectAt(n);
    // A second line for the same key replaces the binding; the first goes back.
    uint32_t oldId = 0, oldType = 0;
    if (object->LookupSignalHandle(key, oldId)) {
      object->LookupSignalId(key, oldType);
      if (oldId != 0) sink12->ReleaseSignal(oldId, oldType);
      object->RemoveSignal(key);
    }
    ULONG hostId = 0, type = 0;
    // An empty value names no signal: no host call for it.
    if (!value.IsEmpty() &&
        SUCCEEDED(sink12->BindSignal(Base::Bstr::FromMb(value, CP_THREAD_ACP),
                                     Base::Bstr::FromMb(BuildQualifiedName(object, key), CP_THREAD_ACP),
                                     &hostId, &type, 0))) {
      object->SetSignalHandle(key, hostId);
      object->SetSignalId(key, type);
      CString name;
      if (HostSignalText(sink, hostId, 31, name)) object->SetAttribute(key, name);
      continue;
    }

    // A constant.
    object->SetAttribute(key, value);
    int32_t number = 0;
    ScanConfigInteger(value, number);
    double real = 0.0;
    const bool isReal = ScanReal(value, real);
    if (KeyIs(key, "GPS_x") || KeyIs(key, "GPS_y")) {
      // A value without a number leaves the position where it was.
      if (!isReal) continue;
      double degrees = real;
      int32_t microDegrees = 0;
      if (real >= -180.0 && real <= 180.0) {
        microDegrees = Base::TruncToInt32(real * kMicroDegreesPerDegree);
      } else {
        // Outside the degree range the value counts as micro-degrees.
        microDegrees = Base::TruncToInt32(real);
        degrees = microDegrees / kMicroDegreesPerDegree;
      }
      const CString text = Degrees(degrees);
      if (KeyIs(key, "GPS_x")) {
        object->SetLongitude(microDegrees);
        object->SetLongitudeText(text);
      } else {
        object->SetLatitude(microDegrees);
        object->SetLatitudeText(text);
      }
    } else if (KeyIs(key, "GPS_z")) {
      if (isReal) object->SetAltitude(real);
      object->SetAltitudeText(value);
    } else if (KeyIs(key, "GPS_course")) {
      if (isReal) object->SetCourse(real);
      object->SetCourseText(value);
    } else if (KeyIs(key, "GPS_speed")) {
      if (isReal) object->SetSpeed(real);
      object->SetSpeedText(value);
    } else if (KeyIs(key, "Master")) {
      if (number != 0) {
        SetMasterObject(object);
        masterMade = true;
      } else {
        object->SetMaster(false);
        if (m_pMasterObject == object) m_pMasterObject = nullptr;
      }
    } else if (KeyIs(key, "Visible")) {
      object->SetVisible(number != 0);
    } else if (KeyIs(key, "TrackVisible")) {
      object->SetTrackVisible(number != 0);
    } else if (KeyIs(key, "InfoViewBlockMinimized")) {
      object->SetInfoViewBlockMinimized(number != 0);
    } else if (KeyIs(key, "IsShowingName")) {
      object->SetShowingName(number != 0);
    } else if (KeyIs(key, "DisplayName")) {
      object->SetDisplayName(value);
    } else if (KeyIs(key, "Image_File")) {
      // Written relative to the host's directory: loaded from there.
      CString base = m_hostDirectory0;
      if (!base.IsEmpty() && base[base.GetLength() - 1] != '\\' && base[base.GetLength() - 1] != '/')
        base += "\\";
      object->SetImageFile(base.IsEmpty() || value.IsEmpty() ? value : MakeAbsolutePath(value, base));
    } else if (KeyIs(key, "Image_Count")) {
      object->SetImageCount(number);
    } else if (KeyIs(key, "Image_Index")) {
      object->SetImageIndex(number);
    }
  }

  if (!lines.IsEmpty() && !colorsOnly) {
    if (m_gpsObjects.GetCount() <= 1) objectAt(1);
    if (!masterMade) {
      VGPSObject* first = objectAt(1);
      SetMasterObject(first);
      first->SetTrackVisible(true);
      first->SetAttribute("TrackVisible", "1");
      for (int k = 0; k < 5; ++k) ApplyMasterAttribute(kPositionKeys[k], masterTexts[k]);
    }
  }
  RefreshGpsObjects();
}
