// VOleControl::ShowHelp: the host's help first, then the language's HTML
// Help file through the system's HTML Help library (found at run time), and
// a warning when neither shows the topic.
#include "framework/VOleControl.h"

#include <io.h>

#include "framework/LanguageFiles.h"
#include "platform/ole/Module.h"

namespace {

using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// The HTML Help control's registered server, as a full path; empty when the
// registration is missing or not a plain path.
CString RegisteredHtmlHelpPath() {
  char value[MAX_PATH + 1] = {};
  DWORD size = sizeof(value) - 1;
  DWORD type = 0;
  const LSTATUS status = RegGetValueA(
      HKEY_CLASSES_ROOT, "CLSID\\{ADB880A6-D8FF-11CF-9377-00AA003B7A11}\\InprocServer32", nullptr,
      RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, &type, value, &size);
  if (status != ERROR_SUCCESS) return CString();
  CString path = value;
  // Only an absolute path: a bare name would be searched for along the
  // search path, beside the host's executable first.
  if (path.Find('\\') < 0) return CString();
  return path;
}

HtmlHelpFunction LoadHtmlHelp() {
  static const HtmlHelpFunction function = []() -> HtmlHelpFunction {
    HMODULE library = nullptr;
    const CString registered = RegisteredHtmlHelpPath();
    if (!registered.IsEmpty()) library = LoadLibraryKeepFpu(registered, 0);
    if (!library) {
      char system[MAX_PATH] = {};
      const UINT length = GetSystemDirectoryA(system, MAX_PATH);
      if (length > 0 && length < MAX_PATH) {
        library = LoadLibraryKeepFpu(CString(system) + "\\hhctrl.ocx", 0);
      }
    }
    if (!library) return nullptr;
    return reinterpret_cast<HtmlHelpFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, "HtmlHelpA")));
  }();
  return function;
}

// WinHelp's numbering to HTML Help's.
UINT ToHtmlHelpCommand(uint32_t command) {
  switch (command) {
    case 1:  // HELP_CONTEXT
      return 15;  // HH_HELP_CONTEXT
    case 3:  // HELP_CONTENTS
      return 1;  // HH_DISPLAY_TOC
    case 11:  // HELP_FINDER
      return 0;  // HH_DISPLAY_TOPIC
    default:
      return command;
  }
}

}  // namespace

HWND VOleControl::CallHtmlHelp(HWND hwndCaller, const char* file, UINT command, DWORD_PTR data) {
  const HtmlHelpFunction htmlHelp = LoadHtmlHelp();
  return htmlHelp ? htmlHelp(hwndCaller, file, command, data) : nullptr;
}

int VOleControl::ShowMessageBox(HWND hwndOwner, const char* text, const char* caption,
                                UINT type) {
  return ::MessageBoxA(hwndOwner, text, caption, type);
}

void VOleControl::ShowHelp(uint32_t data, uint32_t command) {
  if (IHostSink5* host = GetSink5()) {
    if (host->ShowHelp(data, command) == S_OK) return;
  }
  const UINT mapped = ToHtmlHelpCommand(command);
  const CWinApp* app = AfxGetApp();
  const CString helpFile = app && app->m_pszHelpFilePath ? app->m_pszHelpFilePath : "";
  if (CallHtmlHelp(nullptr, helpFile, mapped, data)) return;

  CString text;
  if (_access(helpFile, 0) != -1) {
    text.Format("Required topic not found in help file.\n\r( %s Command: %u Data: %u)",
                helpFile.GetString(), mapped, data);
  } else {
    text.Format("Required help file not found.\n\r( %s )", helpFile.GetString());
  }
  ShowMessageBox(nullptr, text, "Help file warning", MB_ICONEXCLAMATION | MB_OK);
}
