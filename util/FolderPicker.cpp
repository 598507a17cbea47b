// Folder picker (system folder dialog, or the older folder browser).
#include "util/FolderPicker.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "util/TextUtil.h"

namespace {

// Asks the user for a folder and hands it back as an ANSI path. BrowseForFolder works out a
// starting folder and tries the system's file dialog first; only a failure code from that attempt
// leads to the older browser, which is steered by BrowseFolderCallback. Both ways end in
// ToAnsiExact, and the caller's path is written only after that conversion has given a non-empty
// result.
constexpr int kBrowseEditId = 14148;
constexpr UINT kOldBrowserFlags = 0x174;  // status text, edit box, validate, new style, hint
constexpr FILEOPENDIALOGOPTIONS kPickFolderOptions = FOS_PICKFOLDERS | FOS_NOCHANGEDIR;

std::wstring ToWide(const char* text, UINT codePage) {
  if (!text) return std::wstring();
  // This first call only measures; the length -1 makes the count include the terminating null.
  const int size = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<size_t>(size));
  if (!MbToWide(buffer.data(), text, size, codePage)) return std::wstring();
  return std::wstring(buffer.data());
}

// The wide path in the thread's ANSI code page; empty when a character of it
// has no form there (it would name another folder).
CString ToAnsiExact(const wchar_t* wide) {
  if (!wide) return CString();
  const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return CString();
  std::vector<char> buffer(static_cast<size_t>(size));
  if (!WideToMb(buffer.data(), wide, size, CP_THREAD_ACP)) return CString();
  // Converting back and comparing catches characters that were replaced by a default or a similar
  // one, which the conversion itself need not report as an error.
  if (ToWide(buffer.data(), CP_THREAD_ACP) != wide) return CString();
  return CString(buffer.data());
}

using CreateItemFunction = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, REFIID, void**);

// Looked up at run time so that the program still loads where shell32 lacks the function. A
// library loaded here is never freed, which keeps the returned pointer valid.
CreateItemFunction LookUpCreateItem() {
  HMODULE shell = GetModuleHandleA("shell32");
  if (!shell) shell = LoadLibraryA("shell32");
  if (!shell) return nullptr;
  return reinterpret_cast<CreateItemFunction>(
      reinterpret_cast<void*>(GetProcAddress(shell, "SHCreateItemFromParsingName")));
}

// Owns one COM reference: calls fill p through its address, and each return path then releases it.
template <typename T>
struct ComRelease {
  T* p = nullptr;
  ComRelease() = default;
  ComRelease(const ComRelease&) = delete;
  ComRelease& operator=(const ComRelease&) = delete;
  ~ComRelease() {
    if (p) p->Release();
  }
};

// The system folder dialog: S_OK with path set, S_FALSE when the user
// cancelled, a failure when the dialog is not available.
HRESULT PickWithFileDialog(HWND owner, CString& path, const char* title, const CString& initial) {
  ComRelease<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_ALL, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(&dialog.p));
  // A failure code returned here sends BrowseForFolder on to the older browser; the later exits
  // return S_FALSE or S_OK, which do not.
  if (FAILED(hr) || !dialog.p) return FAILED(hr) ? hr : E_FAIL;
  if (title) {
    const std::wstring wideTitle = ToWide(title, CP_THREAD_ACP);
    dialog.p->SetTitle(wideTitle.c_str());
  }
  if (!initial.IsEmpty()) {
    const std::wstring wideFolder = ToWide(initial, CP_THREAD_ACP);
    ComRelease<IShellItem> folder;
    // The starting folder is optional: when no shell item can be made for it, the dialog opens
    // wherever it would by itself.
    if (SUCCEEDED(CreateShellItemFromPath(wideFolder.c_str(), nullptr, IID_IShellItem,
                                          reinterpret_cast<void**>(&folder.p))) &&
        folder.p) {
      dialog.p->SetFolder(folder.p);
    }
  }
  dialog.p->SetOptions(kPickFolderOptions);
  // Errors from Show count as a cancel too, so the user is not faced with a second dialog after
  // the first.
  if (dialog.p->Show(owner) != S_OK) return S_FALSE;
  ComRelease<IShellItem> result;
  if (FAILED(dialog.p->GetResult(&result.p)) || !result.p) return S_FALSE;
  const CString picked = GetShellItemPath(result.p);
  if (picked.IsEmpty()) return S_FALSE;
  path = picked;
  return S_OK;
}

bool PickWithOldBrowser(HWND owner, CString& path, const char* title, const CString& initial) {
  // Lives on this stack frame, which is enough because SHBrowseForFolderA returns only after the
  // dialog has closed.
  VBrowseFolderData data;
  data.initialFolder = initial.IsEmpty() ? nullptr : initial.GetString();
  data.title = title;
  char displayName[MAX_PATH] = {};
  BROWSEINFOA info = {};
  info.hwndOwner = owner;
  info.pidlRoot = nullptr;
  info.pszDisplayName = displayName;
  info.lpszTitle = nullptr;
  info.ulFlags = kOldBrowserFlags;
  info.lpfn = BrowseFolderCallback;
  info.lParam = reinterpret_cast<LPARAM>(&data);
  PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
  if (!list) return false;
  wchar_t chosen[MAX_PATH] = {};
  const bool ok = SHGetPathFromIDListW(list, chosen) != FALSE;
  // The caller owns the item list, so it is freed before the result of the path lookup is tested.
  CoTaskMemFree(list);
  if (!ok) return false;
  const CString picked = ToAnsiExact(chosen);
  if (picked.IsEmpty()) return false;
  path = picked;
  return true;
}

}  // namespace

CString GetBrowseInitialFolder(const char* path) {
  char full[MAX_PATH + 1] = {};
  if (!_fullpath(full, path ? path : "", MAX_PATH)) return CString();
  const DWORD attributes = GetFileAttributesA(full);
  // A path that does not exist is treated like a file: for a missing C:\data\new the result is
  // C:\data. Only this one component is removed, and the remaining folder is not checked.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    PathRemoveFileSpecA(full);
  }
  return CString(full);
}

bool BrowseForFolder(HWND owner, CString& path, const char* title) {
  try {
    const CString initial = GetBrowseInitialFolder(path);
    const HRESULT hr = PickWithFileDialog(owner, path, title, initial);
    // S_FALSE is a success code, so a cancel ends here with false instead of opening the older
    // browser.
    if (SUCCEEDED(hr)) return hr == S_OK;
    return PickWithOldBrowser(owner, path, title, initial);
  } catch (...) {
    // Exceptions, such as a failed allocation in the conversions, become a plain false.
    return false;
  }
}

int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM parameter, LPARAM data) {
  const auto* browse = reinterpret_cast<const VBrowseFolderData*>(data);
  switch (message) {
    case BFFM_INITIALIZED:
      if (browse && browse->title) SetWindowTextA(window, browse->title);
      if (browse && browse->initialFolder) {
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE,
                     reinterpret_cast<LPARAM>(browse->initialFolder));
      }
      break;
    case BFFM_SELCHANGED: {
      char selected[MAX_PATH] = {};
      // Without an item, or when the item has no file-system path, the text stays empty and the
      // edit box is cleared.
      if (parameter) {
        SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(parameter), selected);
      }
      HWND edit = GetDlgItem(window, kBrowseEditId);
      char className[16] = {};
      // The control belongs to the system's dialog, so its class is checked before its text is
      // overwritten.
      if (edit && GetClassNameA(edit, className, sizeof className) > 0 &&
          lstrcmpiA(className, "Edit") == 0) {
        SetWindowTextA(edit, selected);
      }
      break;
    }
    case BFFM_VALIDATEFAILEDA:
    case BFFM_VALIDATEFAILEDW:
      return 1;
    default:
      break;
  }
  return 0;
}

HRESULT CreateShellItemFromPath(const wchar_t* path, IBindCtx* bindContext, REFIID iid,
                                void** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  // The lookup runs on the first call only, and a null result is kept as well, so later calls do
  // not search again.
  static const CreateItemFunction create = LookUpCreateItem();
  if (!create) return E_NOTIMPL;
  return create(path, bindContext, iid, item);
}

CString GetShellItemPath(IShellItem* item) {
  if (!item) return CString();
  PWSTR wide = nullptr;
  // Items that are not part of the file system, such as virtual folders, fail here.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &wide)) || !wide) return CString();
  const CString result = ToAnsiExact(wide);
  // GetDisplayName allocates the text for the caller to free; result already holds its own
  // converted text.
  CoTaskMemFree(wide);
  return result;
}
