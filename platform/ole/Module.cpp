// Module state, the application object, module start and end, and
// AfxMessageBox.
#include "platform/ole/Module.h"

#include <htmlhelp.h>

#include <cstdlib>
#include <cstring>

#include "platform/ModulePath.h"

namespace {

// Keeps the module's one application object and the state through which code finds it. The first
// CWinApp built registers itself here and in the static state; AfxModuleInit then fills in its
// instance, names and help path before running InitInstance, and AfxModuleTerm runs ExitInstance.
// AfxGetApp goes through the calling thread's current state, which AFX_MAINTAIN_STATE2 switches
// for a scope, whereas module start and end use g_pApp directly. These variables need no run-time
// initialization, so an application object built statically in another source file can register at
// any point.
CWinApp* g_pApp = nullptr;
AFX_MODULE_STATE g_staticState;
// Per thread, so a scope on one thread does not change the state another thread sees; null stands
// for the static state.
thread_local AFX_MODULE_STATE* t_currentState = nullptr;
AFX_MESSAGEBOX_PROC g_pfnMessageBox = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
BEGIN_COMMAND_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_COMMAND_MAP()

CWinApp::CWinApp(const char* lpszAppName) {
  ReplaceString(m_pszAppName, lpszAppName);
  // The first application object of the module is the module's.
  if (g_pApp == nullptr) {
    g_pApp = this;
    g_staticState.m_pCurrentWinApp = this;
  }
}

CWinApp::~CWinApp() {
  // A second application object never registered, so its end must leave the registered one in
  // place.
  if (g_pApp == this) {
    g_pApp = nullptr;
    g_staticState.m_pCurrentWinApp = nullptr;
  }
  ReplaceString(m_pszAppName, nullptr);
  ReplaceString(m_pszExeName, nullptr);
  ReplaceString(m_pszHelpFilePath, nullptr);
}

void CWinApp::ReplaceString(const char*& field, const char* text) {
  // The copy is made before the old text is freed, so text may point into the field being
  // replaced. If the copy fails, the field becomes null.
  char* copy = text != nullptr ? _strdup(text) : nullptr;
  free(const_cast<char*>(field));
  field = copy;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return 0; }

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) { WinHelpInternal(dwData, nCmd); }

void CWinApp::WinHelpInternal(DWORD_PTR dwData, UINT nCmd) {
  if (m_pszHelpFilePath == nullptr) return;
  HWND owner = ::GetActiveWindow();
  if (m_eHelpType == afxHTMLHelp) {
    UINT command = nCmd;
    // The two help systems number their commands differently, so these are translated:
    // HELP_CONTEXT is 1, which HTML Help would read as HH_DISPLAY_TOC. Other commands pass through
    // unchanged.
    if (nCmd == HELP_CONTEXT) command = HH_HELP_CONTEXT;
    else if (nCmd == HELP_CONTENTS) command = HH_DISPLAY_TOC;
    else if (nCmd == HELP_FINDER) command = HH_DISPLAY_TOPIC;
    typedef HWND(WINAPI * HtmlHelpProc)(HWND, LPCSTR, UINT, DWORD_PTR);
    HMODULE hh = ::LoadLibraryA("hhctrl.ocx");
    if (hh == nullptr) return;
    auto proc = reinterpret_cast<HtmlHelpProc>(
        reinterpret_cast<void*>(::GetProcAddress(hh, "HtmlHelpA")));
    if (proc != nullptr) proc(owner, m_pszHelpFilePath, command, dwData);
    return;
  }
  ::WinHelpA(owner, m_pszHelpFilePath, nCmd, dwData);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_CONTENTS); }

BOOL COleControlModule::InitInstance() { return CWinApp::InitInstance(); }

int COleControlModule::ExitInstance() { return CWinApp::ExitInstance(); }

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

// ---------------------------------------------------------------------------
AFX_MODULE_STATE* AfxGetStaticModuleState() { return &g_staticState; }

AFX_MODULE_STATE* AfxGetModuleState() {
  return t_currentState != nullptr ? t_currentState : &g_staticState;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* pNewState) noexcept
    : m_pPrevState(t_currentState) {
  t_currentState = pNewState;
}

// Restores what was current at construction, so nested scopes must end in reverse order, as local
// variables do.
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() { t_currentState = m_pPrevState; }

// ---------------------------------------------------------------------------
CString AfxGetModulePath(HINSTANCE hInstance) {
  return CString(Base::GetModuleFilePath(hInstance).c_str());
}

BOOL AfxModuleInit(HINSTANCE hInstance) {
  CWinApp* app = g_pApp;
  if (app == nullptr) return TRUE;
  app->m_hInstance = hInstance;
  const CString path = AfxGetModulePath(hInstance);
  if (!path.IsEmpty()) {
    // For "C:\Bin\Nav.ocx" slash is 6, the title becomes "Nav" and the help path "C:\Bin\Nav.hlp".
    // Without a backslash, ReverseFind gives -1 and Mid(0) takes the whole path.
    const int slash = path.ReverseFind('\\');
    CString title = path.Mid(slash + 1);
    const int dot = title.ReverseFind('.');
    if (dot > 0) title = title.Left(dot);
    // Fields that already have text are kept, so a name given to the constructor wins over the
    // file name.
    if (app->m_pszExeName == nullptr) CWinApp::ReplaceString(app->m_pszExeName, title);
    if (app->m_pszAppName == nullptr) CWinApp::ReplaceString(app->m_pszAppName, title);
    if (app->m_pszHelpFilePath == nullptr) {
      CString help = path;
      const int pathDot = help.ReverseFind('.');
      // A dot at or before the last backslash belongs to a folder name and must not be cut at.
      if (pathDot > slash) help = help.Left(pathDot);
      help += ".hlp";
      CWinApp::ReplaceString(app->m_pszHelpFilePath, help);
    }
  }
  // An exception must not leave through DllMain; it counts as a refused start.
  try {
    return app->InitInstance();
  } catch (...) {
    return FALSE;
  }
}

void AfxModuleTerm() {
  if (CWinApp* app = g_pApp) {
    try {
      app->ExitInstance();
    } catch (...) {
    }
  }
}

// ---------------------------------------------------------------------------
AFX_MESSAGEBOX_PROC AfxSetMessageBoxProc(AFX_MESSAGEBOX_PROC pfn) {
  AFX_MESSAGEBOX_PROC previous = g_pfnMessageBox;
  g_pfnMessageBox = pfn;
  return previous;
}

int AfxMessageBox(const char* lpszText, UINT nType, UINT) {
  const CWinApp* app = AfxGetApp();
  const char* caption = app != nullptr ? app->m_pszAppName : nullptr;
  return AfxShowMessageBox(::GetActiveWindow(), lpszText, caption, nType);
}

int AfxShowMessageBox(HWND owner, const char* lpszText, const char* lpszCaption, UINT nType) {
  // Both AfxMessageBox forms end here, so one replacement catches them all.
  if (g_pfnMessageBox != nullptr) return g_pfnMessageBox(owner, lpszText, lpszCaption, nType);
  return ::MessageBoxA(owner, lpszText, lpszCaption, nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp);
}
