// VOleControlModule: the base of the control module's application object. It
// switches the user-interface language at run time: the language's resource
// library beside the module becomes the module's resource handle and its
// HTML Help file the application's help file.
#pragma once

#include <windows.h>

#include <cstdint>

#include "framework/LanguageCode.h"
#include "framework/LanguageFiles.h"
#include "framework/ResStringCache.h"
#include "platform/CString.h"
#include "platform/ole/Module.h"

class VOleControlModule : public COleControlModule {
 public:
  VOleControlModule();
  ~VOleControlModule() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Finds the language's help file and resource library beside the module:
  // the help file becomes the application's HTML Help file whether or not it
  // exists; the library, when it loads, becomes the resource handle. Earlier
  // libraries stay loaded. phResource (may be null) receives the library,
  // null when it did not load.
  virtual void LoadLanguage(uint32_t code, HMODULE* phResource);
  // The framework's help call with a resource help id (less 0x20000).
  virtual void ShowResourceHelp(uint32_t helpId, uint32_t command);

  // LoadLanguage for a module at modulePath (its long form is asked of the
  // system; a path that does not exist keeps the executable name).
  void LoadLanguageAt(const char* modulePath, uint32_t code, HMODULE* phResource);

  // The application's help file path; replaces the old heap copy.
  void SetHelpFilePath(const char* path);

  // The run-time class name, also for tests of the application object.
  static constexpr const char* kClassName = "VOleControlModule";

  DECLARE_COMMAND_MAP()
};
