// The external template editor: VExternEditorProcess starts the editor
// program "FGR Editor\FGR Editor.EXE" beside the module with the language and
// the file on its command line and watches its process on a thread of its
// own; Figra::VExternEditorDialog is the invisible modal dialog that waits
// for it and ends with whether the file was changed.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/CString.h"
#include "platform/ole/Dialog.h"

namespace Figra {
class VExternEditorDialog;
}

// Sent by the watcher to the dialog when the editor has ended: wParam 1,
// lParam 1 when the watched file is newer (whole seconds) than at the start.
constexpr UINT WM_FIGRA_EDITOR_FINISHED = WM_USER + 0x302;

class VExternEditorProcess {
 public:
  // Results of Start.
  static constexpr int32_t kStarted = 0;
  static constexpr int32_t kAlreadyRunning = -3035;
  static constexpr int32_t kNoEditor = 5;
  static constexpr int32_t kStartFailed = -3034;

  // The editor is looked for in editorFolder, or beside this module when
  // that is empty ("FGR Editor\FGR Editor.EXE" below the folder).
  explicit VExternEditorProcess(uint32_t languageCode, const CString& editorFolder = CString());
  // Stops a running watcher and waits for it (about a second at most); the
  // editor itself keeps running.
  ~VExternEditorProcess();
  VExternEditorProcess(const VExternEditorProcess&) = delete;
  VExternEditorProcess& operator=(const VExternEditorProcess&) = delete;

  void SetWatchedFile(const CString& path) { m_watchedFile = path; }
  void SetFileArgument(const CString& path) { m_fileArgument = path; }
  void SetNotificationTarget(Figra::VExternEditorDialog* target) { m_pTarget = target; }

  // Starts the editor and the watcher: kStarted, kAlreadyRunning while a
  // watcher runs, kNoEditor without an editor program, kStartFailed when
  // the process or the thread could not be made or the file argument holds
  // a quote.
  int32_t Start();
  // The watcher: polls the editor's process every 1000 ms until it ends (or
  // the wait fails) or a stop is asked for; then, unless stopped, tells the
  // target synchronously. Returns 1.
  static DWORD WINAPI WatchThread(void* launcher);

  // The editor program found at construction, empty when there was none.
  const CString& GetEditorProgram() const { return m_editorProgram; }
  bool IsWatching() const { return m_watching; }
  // "de-DE" for 49, "ja-JP" for 81, "en-US" for every other code.
  static const char* LanguageTag(uint32_t languageCode);
  // The three arguments, each in double quotes, one blank apart.
  static CString BuildCommandLine(const CString& program, uint32_t languageCode,
                                  const CString& file);

 private:
  CString m_watchedFile;
  uint32_t m_languageCode;
  CString m_editorProgram;
  CString m_fileArgument;
  Figra::VExternEditorDialog* m_pTarget = nullptr;
  // The target's window, taken on the GUI thread at the start: the watcher
  // never reads the dialog object.
  HWND m_targetWindow = nullptr;
  // The watcher's thread, owned by the launcher; watching is cleared by the
  // watcher when it ends.
  HANDLE m_thread = nullptr;
  std::atomic<bool> m_watching{false};
  std::atomic<bool> m_stop{false};
  uint32_t m_startWriteTime = 0;
  STARTUPINFOA m_startup{};
  PROCESS_INFORMATION m_process{};
};

namespace Figra {

// The invisible modal dialog (template 11 of the language resources) that
// waits for the editor: IDOK when the editor ended and the file was changed,
// IDCANCEL when it ended without a change (or the dialog was told to close),
// 7 when the editor could not be started. Keys do not close it.
class VExternEditorDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 11;
  static constexpr int kStartFailed = 7;

  VExternEditorDialog(CWnd* parent, const CString& templatePath, uint32_t languageCode,
                      const CString& editorFolder = CString());
  ~VExternEditorDialog() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT OnEditorFinished(WPARAM wParam, LPARAM lParam);
  void OnGetMinMaxInfo(MINMAXINFO* info);

 private:
  std::unique_ptr<VExternEditorProcess> m_pLauncher;
  CString m_templatePath;
  uint32_t m_languageCode;
  CString m_editorFolder;
};

}  // namespace Figra
