// The external template editor: the launcher with its command line, its
// start and its watcher thread, and the invisible dialog that waits for it.
#include "figra/ExternEditor.h"

#include <vector>

#include "platform/ComBoundary.h"
#include "platform/ModulePath.h"
#include "platform/ole/Module.h"
#include "util/PathUtil.h"

namespace {

constexpr char kEditorBelowFolder[] = "FGR Editor\\FGR Editor.EXE";
constexpr DWORD kPollMs = 1000;
constexpr SIZE_T kWatcherStack = 4096;

}  // namespace

// ---------------------------------------------------------------------------
// VExternEditorProcess

VExternEditorProcess::VExternEditorProcess(uint32_t languageCode, const CString& editorFolder)
    : m_languageCode(languageCode) {
  CString folder = AsDirectory(editorFolder);
  if (folder.IsEmpty()) folder = Base::GetModuleFolder(AfxGetInstanceHandle()).c_str();
  const CString candidate = folder + kEditorBelowFolder;
  if (!folder.IsEmpty() && FileExists(candidate)) m_editorProgram = candidate;
}

VExternEditorProcess::~VExternEditorProcess() {
  if (m_thread) {
    m_stop = true;
    // The watcher may be sending its report to this thread right now: sent
    // messages are taken while waiting, so neither waits for the other.
    for (;;) {
      const DWORD woken = ::MsgWaitForMultipleObjects(1, &m_thread, FALSE, INFINITE, QS_SENDMESSAGE);
      if (woken != WAIT_OBJECT_0 + 1) break;
      MSG msg;
      ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    ::CloseHandle(m_thread);
  }
  if (m_process.hProcess) ::CloseHandle(m_process.hProcess);
}

const char* VExternEditorProcess::LanguageTag(uint32_t languageCode) {
  switch (languageCode) {
    case 49: return "de-DE";
    case 81: return "ja-JP";
    default: return "en-US";
  }
}

CString VExternEditorProcess::BuildCommandLine(const CString& program, uint32_t languageCode,
                                               const CString& file) {
  return "\"" + program + "\" \"/l" + LanguageTag(languageCode) + "\" \"" + file + "\"";
}

int32_t VExternEditorProcess::Start() {
  if (m_watching) return kAlreadyRunning;
  if (m_editorProgram.IsEmpty()) return kNoEditor;
  // The file comes from the configuration: a quote in it would end its
  // argument and hand the editor arguments of the configuration's choosing.
  // No Windows file name holds one.
  if (m_fileArgument.Find('"') >= 0) return kStartFailed;
  m_startWriteTime = GetFileWriteTime(m_watchedFile);
  m_startup = STARTUPINFOA{};
  m_startup.cb = sizeof m_startup;
  m_startup.dwFlags = STARTF_USESHOWWINDOW;
  m_startup.wShowWindow = SW_SHOW;
  if (m_process.hProcess) ::CloseHandle(m_process.hProcess);
  m_process = PROCESS_INFORMATION{};
  const CString commandLine = BuildCommandLine(m_editorProgram, m_languageCode, m_fileArgument);
  std::vector<char> buffer(commandLine.GetString(), commandLine.GetString() + commandLine.GetLength() + 1);
  if (!::CreateProcessA(m_editorProgram.GetString(), buffer.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, nullptr, &m_startup, &m_process)) {
    m_process = PROCESS_INFORMATION{};
    return kStartFailed;
  }
  // Only the process is waited for.
  ::CloseHandle(m_process.hThread);
  m_process.hThread = nullptr;
  m_targetWindow = m_pTarget ? m_pTarget->GetSafeHwnd() : nullptr;
  m_stop = false;
  m_watching = true;
  m_thread = ::CreateThread(nullptr, kWatcherStack, &VExternEditorProcess::WatchThread, this, 0, nullptr);
  if (!m_thread) {
    m_watching = false;
    return kStartFailed;
  }
  return kStarted;
}

DWORD WINAPI VExternEditorProcess::WatchThread(void* launcher) {
  auto* self = static_cast<VExternEditorProcess*>(launcher);
  // Until the process ends or the wait fails, looking at the stop flag
  // after every wait.
  while (!self->m_stop && ::WaitForSingleObject(self->m_process.hProcess, kPollMs) == WAIT_TIMEOUT) {
  }
  if (!self->m_stop && self->m_targetWindow) {
    const bool changed = GetFileWriteTime(self->m_watchedFile) > self->m_startWriteTime;
    ::SendMessageA(self->m_targetWindow, WM_FIGRA_EDITOR_FINISHED, 1, changed ? 1 : 0);
  }
  self->m_watching = false;
  return 1;
}

// ---------------------------------------------------------------------------
// Figra::VExternEditorDialog

namespace Figra {

VExternEditorDialog::VExternEditorDialog(CWnd* parent, const CString& templatePath,
                                         uint32_t languageCode, const CString& editorFolder)
    : CDialog(kTemplateId, parent), m_templatePath(templatePath), m_languageCode(languageCode),
      m_editorFolder(editorFolder) {}

VExternEditorDialog::~VExternEditorDialog() = default;

BOOL VExternEditorDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // Never seen: the editor is the window the user works in.
  ::MoveWindow(m_hWnd, -1000, -1000, 0, 0, FALSE);
  if (!m_pLauncher) m_pLauncher = std::make_unique<VExternEditorProcess>(m_languageCode, m_editorFolder);
  m_pLauncher->SetFileArgument(m_templatePath);
  m_pLauncher->SetWatchedFile(m_templatePath);
  m_pLauncher->SetNotificationTarget(this);
  if (m_pLauncher->Start() != VExternEditorProcess::kStarted) EndDialog(kStartFailed);
  return TRUE;
}

BOOL VExternEditorDialog::PreTranslateMessage(MSG* pMsg) {
  // Not from the keyboard, Alt+F4 included.
  if (pMsg && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) return TRUE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL VExternEditorDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_FIGRA_EDITOR_FINISHED) {
    const LRESULT result = OnEditorFinished(wParam, lParam);
    if (pResult) *pResult = result;
    return TRUE;
  }
  if (message == WM_GETMINMAXINFO) {
    const LRESULT result = Default();
    OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
    if (pResult) *pResult = result;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}

LRESULT VExternEditorDialog::OnEditorFinished(WPARAM, LPARAM lParam) {
  // Ends through the usual OK or Cancel handling, outside the watcher's
  // synchronous call.
  PostMessage(WM_COMMAND, MAKEWPARAM(lParam == 1 ? IDOK : IDCANCEL, BN_CLICKED), 0);
  return 0;
}

void VExternEditorDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info) info->ptMinTrackSize.x = 0;
}

}  // namespace Figra
