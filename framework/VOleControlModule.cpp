// VOleControlModule: the language switch of the application object.
#include "framework/VOleControlModule.h"

// Switches the language of a running application. LoadLanguage turns the module handle into a
// path, and LoadLanguageAt derives the language's file names from that path, sets the help file
// first and the resource handle second. The start and exit overrides go straight to the framework.
BEGIN_COMMAND_MAP(VOleControlModule, COleControlModule)
  ON_COMMAND(ID_HELP, &CWinApp::OnHelp)
END_COMMAND_MAP()

VOleControlModule::VOleControlModule() = default;

VOleControlModule::~VOleControlModule() = default;

BOOL VOleControlModule::InitInstance() { return COleControlModule::InitInstance(); }

int VOleControlModule::ExitInstance() { return COleControlModule::ExitInstance(); }

void VOleControlModule::LoadLanguage(uint32_t code, HMODULE* phResource) {
  const HINSTANCE instance = m_hInstance ? m_hInstance : AfxGetInstanceHandle();
  LoadLanguageAt(AfxGetModulePath(instance), code, phResource);
}

void VOleControlModule::LoadLanguageAt(const char* modulePath, uint32_t code,
                                       HMODULE* phResource) {
  const CString longPath = Base::GetLongPath(modulePath);
  const Base::VLanguageFiles files =
      Base::ComposeLanguageFiles(modulePath, longPath, m_pszExeName, code);

  SetHelpMode(afxHTMLHelp);
  SetHelpFilePath(files.helpFile);

  const HMODULE library = LoadLibraryKeepFpu(files.resourceLibrary, 0);
  // A failed load leaves the previous resource handle in use, although the help path has already
  // moved to the new language.
  if (library) AfxSetResourceHandle(library);
  if (phResource) *phResource = library;
}

void VOleControlModule::SetHelpFilePath(const char* path) {
  CWinApp::ReplaceString(m_pszHelpFilePath, path);
}

void VOleControlModule::ShowResourceHelp(uint32_t helpId, uint32_t command) {
  // Id 0x20064, for example, becomes help context 0x64.
  WinHelp(helpId - 0x20000u, command);
}
