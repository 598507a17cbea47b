// CNavrelCtrl: the signal assignment (command 40027). The signal-mapping
// form edits the GPS objects' rows; the rows it answers replace the objects:
// new objects for rows without a handle, objects without a row go, every
// kept object is bound to the host again and takes its constants.
#include <memory>
#include <set>

#include "control/HostText.h"
#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "control/SignalMappingDlg.h"
#include "info/InfoWnd.h"
#include "framework/ResStringCache.h"
#include "maps/MapWnd.h"
#include "platform/ComPtr.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "util/NumberText.h"

namespace {

// The line of the error box for a row the control could not read.
CString BadRowLine(const CString& row) {
  CString line;
  line.Format(LoadResString(IDS_SIGNAL_MAPPING_BAD_ROW), row.GetString());
  return line + "\n";
}

// The handle a row names in its first field ("%u"); 0 when none reads.
uint32_t RowHandle(const CString& row) {
  int start = 0;
  const CString first = row.Tokenize(",", start);
  if (start < 0) return 0;
  int32_t value = 0;
  return ScanConfigInteger(first, value) ? static_cast<uint32_t>(value) : 0;
}

}  // namespace

void CNavrelCtrl::AssignSignals() {
  IHostSink* sink = GetSink();
  IHostSink2* sink2 = GetSink2();
  IHostSink12* sink12 = GetSink12();
  if (m_isBrisen || m_measurementRunning || !sink || !sink12) return;
  if (sink2 && sink2->IsConfigurationAllowed() == 0) return;
  // One form at a time: the host may send the command again from inside
  // the form's modal loop.
  if (m_pSignalMappingDlg) return;

  // The host may disconnect while the form is shown; the bracket's partner
  // and the form's host stay alive until the end.
  const Base::ComPtr<IHostSink12> mapping(sink12);
  const Base::ComPtr<IHostSink> host(sink);
  mapping->EnterSignalMapping(0);
  BothLocks locks(*this);
  // Declared after the locks, so it runs before they are left: the open
  // form is forgotten and the host's bracket closed on every way out.
  struct Closing {
    CNavrelCtrl& ctrl;
    IHostSink12* mapping;
    std::unique_ptr<VSignalMappingDlg> dialog;
    ~Closing() {
      dialog.reset();
      ctrl.m_pSignalMappingDlg = nullptr;
      mapping->LeaveSignalMapping(0);
    }
  } closing{*this, mapping.Get(), nullptr};

  CString rows;
  CStringArray handedOut;
  for (POSITION pos = m_gpsObjects.FindIndex(1); pos;) {
    const CString row = ExportGpsObjectRow(m_gpsObjects.GetNext(pos));
    handedOut.Add(row);
    if (!rows.IsEmpty()) rows += ";";
    rows += row;
  }

  closing.dialog = std::make_unique<VSignalMappingDlg>(this, host.Get(), &rows, m_moduleDirectory);
  m_pSignalMappingDlg = closing.dialog.get();
  if (!closing.dialog->Show()) return;

  ReleaseObjectBindings(false);
  CString errors = LoadResString(IDS_GPS_CONFIG_ERRORS);
  const bool invalid = rows.CompareNoCase("nothing") == 0 ? (RemoveAllGpsObjects(), false)
                                                          : ApplySignalRows(rows, handedOut, errors);
  FinishSignalAssignment();
  // Only now, with the info pane and the overlay looking at live objects,
  // may a message loop run.
  if (invalid) {
    const CWinApp* app = AfxGetApp();
    AfxShowMessageBox(m_hWnd, errors, app ? app->m_pszAppName : nullptr, MB_OK | MB_ICONEXCLAMATION);
  }
}

void CNavrelCtrl::RemoveAllGpsObjects() {
  m_pMasterObject = nullptr;
  m_pHighlightedGpsObject = nullptr;
  while (m_gpsObjects.GetCount() > 1) delete m_gpsObjects.RemoveTail();
  SetMasterObject(nullptr);
}

bool CNavrelCtrl::ApplySignalRows(const CString& rows, const CStringArray& handedOut,
                                  CString& errors) {
  IHostSink* sink = GetSink();
  IHostSink12* sink12 = GetSink12();
  bool invalid = false;

  // a. Each row to its object; rows without a handle make new objects.
  std::set<uint32_t> wanted;
  for (int start = 0; start >= 0;) {
    const CString row = rows.Tokenize(";", start);
    if (start < 0) break;
    const uint32_t handle = RowHandle(row);
    if (handle == 0) {
      auto object = std::make_unique<VGPSObject>(Base::TruncToInt32(m_mapCenterPoint.GetX()),
                                                 Base::TruncToInt32(m_mapCenterPoint.GetY()),
                                                 m_cursorMode != 0);
      if (!ImportGpsObjectRow(object.get(), row)) {
        // A row the control cannot read makes no object.
        invalid = true;
        errors += BadRowLine(row);
        continue;
      }
      VGPSObject* created = object.release();
      AppendGpsObject(created);
      wanted.insert(created->GetHandle());
      continue;
    }
    wanted.insert(handle);
    for (POSITION pos = m_gpsObjects.FindIndex(1); pos;) {
      VGPSObject* object = m_gpsObjects.GetNext(pos);
      if (object->GetHandle() != handle || ImportGpsObjectRow(object, row)) continue;
      // An unreadable row keeps the object as the form was given it.
      invalid = true;
      errors += BadRowLine(row);
      for (INT_PTR i = 0; i < handedOut.GetSize(); ++i)
        if (RowHandle(handedOut[i]) == handle) ImportGpsObjectRow(object, handedOut[i]);
    }
  }

  // c. Objects without a row go; the others are bound again and take their constants.
  bool masterGone = false;
  for (POSITION pos = m_gpsObjects.FindIndex(1); pos;) {
    const POSITION at = pos;
    VGPSObject* object = m_gpsObjects.GetNext(pos);
    if (wanted.count(object->GetHandle()) == 0) {
      m_gpsObjects.RemoveAt(at);
      if (object == m_pHighlightedGpsObject) m_pHighlightedGpsObject = nullptr;
      if (object->IsMaster() || object == m_pMasterObject) {
        m_pMasterObject = nullptr;
        masterGone = true;
      }
      delete object;
      continue;
    }

    CStringArray keys;
    object->GetSignalKeys(keys);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      const CString& key = keys[i];
      uint32_t hostId = 0;
      object->LookupSignalHandle(key, hostId);
      CString source;
      if (hostId == 0)
        source = object->GetAttribute(key);
      else
        NavrelHost::HostSignalName(sink, hostId, source);
      ULONG newId = 0, newType = 0;
      if (SUCCEEDED(sink12->BindSignal(Base::Bstr::FromMb(source, CP_THREAD_ACP),
                                       Base::Bstr::FromMb(BuildQualifiedName(object, key), CP_THREAD_ACP),
                                       &newId, &newType, 0))) {
        object->SetSignalHandle(key, newId);
        object->SetSignalId(key, newType);
      } else {
        // No binding stands behind the id any more: the text is a constant.
        object->SetSignalHandle(key, 0);
        object->SetSignalId(key, 0);
      }
    }

    CStringArray attributes;
    for (POSITION a = object->GetAttributes().GetStartPosition(); a;) {
      CString key, text;
      object->GetAttributes().GetNextAssoc(a, key, text);
      attributes.Add(key);
    }
    bool reloadImage = false;
    for (INT_PTR i = 0; i < attributes.GetSize(); ++i) {
      const CString& key = attributes[i];
      uint32_t hostId = 0;
      if (object->LookupSignalHandle(key, hostId) && hostId != 0) continue;
      const CString text = object->GetAttribute(key);
      int32_t integer = 0;
      if (!ScanConfigInteger(text, integer)) integer = 0;
      double number = 0.0;
      const bool isNumber = Base::ScanDouble(text, number);
      if (NavrelHost::KeyIs(key, "GPS_x") || NavrelHost::KeyIs(key, "GPS_y")) {
        const bool longitude = NavrelHost::KeyIs(key, "GPS_x");
        CString shown = text;
        int32_t microDegrees = 0;
        if (!isNumber) {
          invalid = true;
          errors += key + ": " + text + "\n";
          shown = "0";
          object->SetAttribute(key, shown);
        } else {
          microDegrees = VGPSObject::MicroDegreesFromDegrees(number);
        }
        if (longitude) {
          object->SetLongitude(microDegrees);
          object->SetLongitudeText(shown);
        } else {
          object->SetLatitude(microDegrees);
          object->SetLatitudeText(shown);
        }
      } else if (NavrelHost::KeyIs(key, "GPS_z")) {
        object->SetAltitude(ScanConfigFloat(text));
        object->SetAltitudeText(text);
      } else if (NavrelHost::KeyIs(key, "GPS_course")) {
        object->SetCourse(ScanConfigFloat(text));
        object->SetCourseText(text);
      } else if (NavrelHost::KeyIs(key, "GPS_speed")) {
        object->SetSpeed(ScanConfigFloat(text));
        object->SetSpeedText(text);
      } else if (NavrelHost::KeyIs(key, "Visible")) {
        object->SetVisible(integer != 0);
      } else if (NavrelHost::KeyIs(key, "TrackVisible")) {
        object->SetTrackVisible(integer != 0);
      } else if (NavrelHost::KeyIs(key, "DisplayName")) {
        object->SetDisplayName(text);
      } else if (NavrelHost::KeyIs(key, "Image_File")) {
        if (text.CompareNoCase(object->GetImageFile()) != 0) {
          object->SetImageFile(text);
          reloadImage = true;
        }
      } else if (NavrelHost::KeyIs(key, "Image_Count")) {
        object->SetImageCount(integer);
      } else if (NavrelHost::KeyIs(key, "Image_Index")) {
        object->SetImageIndex(integer);
      } else if (NavrelHost::KeyIs(key, "Master")) {
        object->SetMaster(integer != 0);
        if (integer != 0) {
          SetMasterObject(object);
          masterGone = false;
        }
      }
    }
    if (reloadImage) object->LoadObjectImage(m_moduleDirectory);
  }
  if (masterGone) SetMasterObject(nullptr);
  return invalid;
}

void CNavrelCtrl::FinishSignalAssignment() {
  RebuildTracks();
  if (m_pMasterObject) ReadObjectValuesAt(m_pMasterObject->GetTime(), m_pMasterObject);
  if (m_cursorMode == 2 && m_pSecondCursorObject)
    ReadObjectValuesAt(m_pSecondCursorObject->GetTime(), m_pSecondCursorObject);
  if (m_pMapWnd) {
    m_pMapWnd->UpdateObjectPositions();
    m_pMapWnd->DrawObjects(nullptr);
  }
  AutoScrollToObject(1);
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::SetFocus(m_hWnd);
  }
  if (m_pInfoWnd) m_pInfoWnd->RebuildGpsRows(&m_gpsObjects, m_pMasterObject);
  NotifyHostStateChanged();
}
