// CNavrelCtrl: the graphic objects' files. The template file read at
// initialisation, the mapping file read, connected and reloaded when its
// name or write time changes, its selection applied, and the watch that
// reloads it when it changes on disk while it is shown.
#include <windows.h>

#include <memory>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "control/NavrelCtrlFigraLists.h"
#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "figra/IniFile.h"
#include "figra/Source.h"
#include "platform/FlagScope.h"
#include "res/NavrelResource.h"
#include "util/FileWatch.h"
#include "util/PathUtil.h"

namespace {

// A load that starts further loads (the file kept changing while its error
// dialog was open) runs at most this many of them; the watch reports again.
constexpr int kMaxFollowUpLoads = 3;

// The write time of a file that opens for reading.
bool ReadWriteTime(const CString& path, FILETIME& time) {
  VIniFile probe;
  return probe.GetFileWriteTime(path, time);
}

}  // namespace

void CNavrelCtrl::ReloadFigraTemplates() {
  if (!FileExists(m_defaultTemplatePath)) return;
  BothLocks locks(*this);
  // Instances are copies: they keep their values, and their links into the
  // old sources are cleared with those.
  for (Figra::VFigraObject* object : m_templates) {
    if (object) object->DisconnectSignals();
  }
  FigraLists::DeleteAll(m_templateSources);
  FigraLists::DeleteAll(m_templates);
  Figra::VObjectSelectionArray selections;
  Figra::LoadFigraTemplate(this, this, m_moduleDirectory + "FigraTemplates/", m_defaultTemplatePath,
                           0, m_templateFileTime, m_templateSources, m_templates, selections, true);
  // The template file's selections are not used.
  FigraLists::DeleteAll(selections);
}

void CNavrelCtrl::InitializeFigraObjects() {
  {
    BothLocks locks(*this);
    Base::FlagScope<bool> loading(m_loadingMappingFile);
    if (!m_mappingFile.IsEmpty()) {
      // A second initialisation reads the file anew instead of adding its
      // objects once more.
      DeleteMappingFileContent();
      ReadMappingFile(0);
    }
    ClearFigraDisplay();
    ApplyFigraSelection(m_objectSelection);
    InvalidateControl(true);
  }
  RunPendingMappingLoads();
}

void CNavrelCtrl::ReadMappingFile(int fileNumber) {
  // What the watch compares with: the file as it was when reading began.
  const VFileWatch::Signature read = VFileWatch::Read(m_mappingFile);
  Figra::LoadFigraTemplate(this, this, m_hostDirectory0, m_mappingFile, fileNumber,
                           m_mappingFileTime, m_mappingSources, m_mappingObjects,
                           m_objectSelections, true);
  CString report;
  for (Figra::VFigraObject* object : m_mappingObjects) {
    if (!object) continue;
    CString refused;
    object->ConnectSignals(refused);
    if (refused.IsEmpty()) continue;
    CString text;
    AfxFormatString2(text, IDS_FIGRA_BINDING_ERRORS, object->GetName(), refused);
    if (text.IsEmpty()) text = object->GetName() + ":\r\n" + refused;
    report += text;
  }
  WatchMappingFile(read);
  if (!report.IsEmpty()) {
    Figra::VErrorMessageDialog dialog(m_hWnd, report);
    dialog.DoModal();
  }
}

void CNavrelCtrl::LoadFigraObjectSelection(const Figra::VMappingRecord& request) {
  if (m_loadingMappingFile) {
    // Asked for from inside a load's error dialog: after that load.
    m_pendingMappingRequest = request;
    return;
  }
  {
    BothLocks locks(*this);
    Base::FlagScope<bool> loading(m_loadingMappingFile);
    const CString fileName = MakeAbsolutePath(request.fileName, AsDirectory(m_hostDirectory0));
    const bool otherFile = fileName != m_mappingFile;
    FILETIME written{};
    const bool readable = ReadWriteTime(fileName, written);
    // Another file that cannot be read (missing, or held open) would take
    // every object away: the graphic objects stay as they are.
    if (!otherFile || fileName.IsEmpty() || readable) {
      if (otherFile || (readable && ::CompareFileTime(&written, &m_mappingFileTime) != 0)) {
        DeleteMappingFileContent();
        m_mappingFile = fileName;
        if (m_mappingFile.IsEmpty()) StopWatchingMappingFile();
        else ReadMappingFile(1);
      }
      m_objectSelection = request.selection;
      ClearFigraDisplay();
      ApplyFigraSelection(m_objectSelection);
      NotifyHostStateChanged();
    }
  }
  RunPendingMappingLoads();
}

void CNavrelCtrl::RunPendingMappingLoads() {
  for (int round = 0; round < kMaxFollowUpLoads; ++round) {
    if (m_pendingMappingRequest) {
      const Figra::VMappingRecord next = *m_pendingMappingRequest;
      m_pendingMappingRequest.reset();
      m_mappingFileChangePending = false;
      LoadFigraObjectSelection(next);
    } else if (m_mappingFileChangePending) {
      m_mappingFileChangePending = false;
      OnMappingFileChanged();
    } else {
      break;
    }
  }
}

void CNavrelCtrl::WatchMappingFile(const VFileWatch::Signature& read) {
  if (m_mappingFile.IsEmpty()) {
    StopWatchingMappingFile();
    return;
  }
  // A running watch of the file has seen every change since.
  if (m_pMappingFileWatch && m_pMappingFileWatch->IsWatching() &&
      m_pMappingFileWatch->GetPath() == m_mappingFile)
    return;
  if (!m_pMappingFileWatch) m_pMappingFileWatch = std::make_unique<VFileWatch>();
  // Without a watch the file is still reloaded on request.
  m_pMappingFileWatch->Start(m_mappingFile, [this] { OnMappingFileChanged(); }, &read);
}

void CNavrelCtrl::StopWatchingMappingFile() {
  if (m_pMappingFileWatch) m_pMappingFileWatch->Stop();
}

void CNavrelCtrl::OnMappingFileChanged() {
  if (m_loadingMappingFile) {
    m_mappingFileChangePending = true;
    return;
  }
  if (m_mappingFile.IsEmpty()) return;
  // A file that is gone, or held so that it cannot be read, keeps its
  // objects on the map until it can be read again.
  FILETIME written{};
  if (!ReadWriteTime(m_mappingFile, written)) return;
  if (::CompareFileTime(&written, &m_mappingFileTime) == 0) return;
  LoadFigraObjectSelection(GetMappingRecord());
}
