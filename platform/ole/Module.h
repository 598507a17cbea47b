// Module state: the application object (CWinApp, COleControlModule), the
// scope that switches to the module's state, the module start and end that
// DllMain calls, and AfxMessageBox with a seam so that tests never wait for
// a person. The resource chain itself is in platform/ResourceHandle.h.
#pragma once

#include <windows.h>

#include "platform/ResourceHandle.h"
#include "platform/ole/CmdTarget.h"

// The framework's help command.
#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

enum AFX_HELP_TYPE { afxWinHelp = 0, afxHTMLHelp = 1 };

// The application object of the module; one per module, built statically.
// Its text fields are heap strings (_strdup); a subclass that replaces one
// frees the old text with free.
class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(const char* lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitInstance();
  virtual int ExitInstance();

  void SetHelpMode(AFX_HELP_TYPE eHelpType) { m_eHelpType = eHelpType; }
  AFX_HELP_TYPE GetHelpMode() const { return m_eHelpType; }
  // Shows help from m_pszHelpFilePath: WinHelp or HTML Help by the help mode
  // (HTML Help is loaded at run time; a missing one shows nothing).
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  virtual void WinHelpInternal(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  // The ID_HELP command: the help file's contents.
  virtual void OnHelp();

  // Replaces a heap string field with a copy of text (null clears it).
  static void ReplaceString(const char*& field, const char* text);

  HINSTANCE m_hInstance = nullptr;
  const char* m_pszAppName = nullptr;
  const char* m_pszExeName = nullptr;       // module file name without extension
  const char* m_pszHelpFilePath = nullptr;  // module path with ".hlp" by default
  AFX_HELP_TYPE m_eHelpType = afxWinHelp;

  DECLARE_COMMAND_MAP()
};

class COleControlModule : public CWinApp {
 public:
  explicit COleControlModule(const char* lpszAppName = nullptr) : CWinApp(lpszAppName) {}
  BOOL InitInstance() override;
  int ExitInstance() override;
};

// The module's application object, or null before it is built.
CWinApp* AfxGetApp();

// The state a module's code runs in. With one module per binary it holds the
// application object; the switch points stay visible all the same.
struct AFX_MODULE_STATE {
  CWinApp* m_pCurrentWinApp = nullptr;
};

AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state the calling code runs in now (the static state outside any scope).
AFX_MODULE_STATE* AfxGetModuleState();

// Switches to a module state for the life of the scope.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) noexcept;
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _afxManageState(p)

// Module start and end, called by the module's DllMain (loader lock held: no
// loading, no waiting, no windows). Start stores the instance and the
// module's names in the application object and runs InitInstance; end runs
// ExitInstance. FALSE when InitInstance refused.
BOOL AfxModuleInit(HINSTANCE hInstance);
void AfxModuleTerm();

// A message box owned by the active window, caption the application name.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// A message box over owner, through the same seam as AfxMessageBox.
int AfxShowMessageBox(HWND owner, const char* lpszText, const char* lpszCaption, UINT nType);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = -1);

// Replaces the message box behind AfxMessageBox (tests record instead of
// showing). Null restores MessageBoxA. Returns the previous one.
typedef int (*AFX_MESSAGEBOX_PROC)(HWND hWndOwner, const char* lpszText, const char* lpszCaption,
                                   UINT nType);
AFX_MESSAGEBOX_PROC AfxSetMessageBoxProc(AFX_MESSAGEBOX_PROC pfn);

// The full path of a module without the 260-character limit; empty on failure.
CString AfxGetModulePath(HINSTANCE hInstance);
