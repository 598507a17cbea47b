// The folder picker: the system's folder dialog where it exists, else the
// older folder browser with its callback; and the shell-item helpers it uses.
// Texts cross to wide strings in the thread's ANSI code page.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include "platform/CString.h"

// What BrowseFolderCallback receives as its data: both texts optional.
struct VBrowseFolderData {
  const char* initialFolder = nullptr;
  const char* title = nullptr;
};

// Lets the user pick a folder, starting at the path (or its parent when the
// path is no directory). True with path set to the folder picked; false,
// with path unchanged, on cancel, on any failure and for a folder whose name
// the ANSI code page cannot hold.
bool BrowseForFolder(HWND owner, CString& path, const char* title);

// The folder the picker starts at: the path made absolute, its last
// component removed when that is not a directory. Empty when the path has no
// absolute form.
CString GetBrowseInitialFolder(const char* path);

// Callback of the older folder browser (data: a VBrowseFolderData). On
// BFFM_INITIALIZED sets the title and selects the initial folder; on
// BFFM_SELCHANGED writes the selected path into the dialog's edit box
// (control 14148 of class "Edit"); answers 1 for BFFM_VALIDATEFAILED (both
// forms) so the dialog stays open, else 0.
int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM parameter, LPARAM data);

// SHCreateItemFromParsingName, looked up in shell32 once: E_NOTIMPL when the
// system has none, E_POINTER for a null out argument (*item is null on failure).
HRESULT CreateShellItemFromPath(const wchar_t* path, IBindCtx* bindContext, REFIID iid,
                                void** item);

// The item's file-system path in the thread's ANSI code page; empty when
// there is no item, it has no such path, or the path does not survive the
// conversion unchanged.
CString GetShellItemPath(IShellItem* item);
