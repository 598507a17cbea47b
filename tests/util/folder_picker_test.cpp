// Tests of the folder picker's parts that need no user: the older browser's
// callback against a fake dialog window, the start folder and the shell-item
// helpers. The modal dialogs themselves are not shown.
#include "util/FolderPicker.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "TempFolder.h"

namespace {

// Paths from the selection requests, in order of arrival. They sit outside the fixture because the
// window procedure gets no pointer to it; SetUp clears them for each test.
std::vector<std::string> g_selections;

// With wParam TRUE the message carries a path string, with FALSE an item list, so only the first
// form may be read as text. The string is copied because the pointer belongs to the sender.
// Everything else, the window title included, goes to the default handling.
LRESULT CALLBACK FakeBrowseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == BFFM_SETSELECTIONA && wParam == TRUE) {
    g_selections.push_back(reinterpret_cast<const char*>(lParam));
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

std::string WindowText(HWND window) {
  char text[MAX_PATH] = {};
  GetWindowTextA(window, text, MAX_PATH);
  return text;
}

// Shell functions and TempFolder differ in whether a folder ends in a backslash, so both sides of
// a comparison pass through here.
std::string WithoutTrailingSeparator(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// A stand-in for the folder browser's dialog: a window that records
// selection requests, with a child of id 14148 of the given class.
class FakeBrowseDialog : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_folder.ok());
    CoInitialize(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FakeBrowseProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NavrelFakeBrowseDialog";
    // The class stays registered after the first test of the process. Later registrations fail,
    // which does no harm: CreateWindowA finds the class already there.
    RegisterClassA(&wc);
    m_dialog = CreateWindowA("NavrelFakeBrowseDialog", "initial", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                             nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(m_dialog, nullptr);
    g_selections.clear();
  }
  void TearDown() override {
    // Destroying the dialog also destroys any child a test left behind.
    if (m_dialog) DestroyWindow(m_dialog);
    CoUninitialize();
  }
  // For a child window the menu parameter carries the control id. The starting text "unchanged"
  // shows whether the callback wrote to the control.
  HWND AddChild(const char* className) {
    return CreateWindowA(className, "unchanged", WS_CHILD, 0, 0, 50, 20, m_dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(14148)),
                         GetModuleHandleA(nullptr), nullptr);
  }

  TempFolder m_folder;
  HWND m_dialog = nullptr;
};

TEST_F(FakeBrowseDialog, InitializedSetsTitleAndSelection) {
  VBrowseFolderData data;
  data.initialFolder = "C:\\start";
  data.title = "Pick a folder";
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(&data)), 0);
  EXPECT_EQ(WindowText(m_dialog), "Pick a folder");
  ASSERT_EQ(g_selections.size(), 1u);
  EXPECT_EQ(g_selections[0], "C:\\start");

  // Data with neither title nor folder must leave the earlier title alone and send no second
  // selection request; a null data pointer, tried last, must be tolerated as well.
  VBrowseFolderData empty;
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  EXPECT_EQ(WindowText(m_dialog), "Pick a folder");
  EXPECT_EQ(g_selections.size(), 1u);
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_INITIALIZED, 0, 0), 0);
}

// For this message the third argument is the item list of the folder just selected, and the
// fourth, the caller's data, is null here. The same list is sent with an edit box, with a button
// under the same id, and with no child.
TEST_F(FakeBrowseDialog, SelectionChangeFillsOnlyAnEditBox) {
  PIDLIST_ABSOLUTE list = ILCreateFromPathA(m_folder.path().c_str());
  ASSERT_NE(list, nullptr);
  HWND edit = AddChild("Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), 0), 0);
  EXPECT_EQ(lstrcmpiA(WithoutTrailingSeparator(WindowText(edit)).c_str(),
                      WithoutTrailingSeparator(m_folder.path()).c_str()),
            0)
      << WindowText(edit);
  // Removed before the button is made, so that the id belongs to one child at a time.
  DestroyWindow(edit);

  HWND button = AddChild("Button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), 0), 0);
  EXPECT_EQ(WindowText(button), "unchanged");
  DestroyWindow(button);
  // No edit box at all: nothing to do, no failure.
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list), 0), 0);
  CoTaskMemFree(list);
}

// A nonzero answer to a failed validation keeps the browser open, while zero would let it close.
// Both the ANSI and the wide message must give 1, and an unknown message 0.
TEST_F(FakeBrowseDialog, ValidateFailedKeepsTheDialogOpen) {
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_VALIDATEFAILEDA, 0, 0), 1);
  EXPECT_EQ(BrowseFolderCallback(m_dialog, BFFM_VALIDATEFAILEDW, 0, 0), 1);
  EXPECT_EQ(BrowseFolderCallback(m_dialog, WM_USER + 77, 0, 0), 0);
}

// An existing file gives its folder and an existing folder gives itself. For "sub\none.txt", where
// neither part exists, the last name is still cut off and "sub" is returned.
TEST_F(FakeBrowseDialog, InitialFolder) {
  ASSERT_TRUE(m_folder.Write("f.txt", "x"));
  const std::string folder = WithoutTrailingSeparator(m_folder.path());
  EXPECT_EQ(GetBrowseInitialFolder(m_folder.File("f.txt").c_str()), folder.c_str());
  EXPECT_EQ(GetBrowseInitialFolder(folder.c_str()), folder.c_str());
  EXPECT_EQ(GetBrowseInitialFolder(m_folder.File("sub\\none.txt").c_str()),
            m_folder.File("sub").c_str());
}

TEST_F(FakeBrowseDialog, ShellItems) {
  void* item = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateShellItemFromPath(L"C:\\", nullptr, IID_IShellItem, nullptr), E_POINTER);

  const std::string folder = WithoutTrailingSeparator(m_folder.path());
  std::wstring wide(folder.begin(), folder.end());  // the temporary path is plain ASCII here
  ASSERT_EQ(CreateShellItemFromPath(wide.c_str(), nullptr, IID_IShellItem, &item), S_OK);
  ASSERT_NE(item, nullptr);
  auto* shellItem = static_cast<IShellItem*>(item);
  EXPECT_EQ(lstrcmpiA(GetShellItemPath(shellItem), folder.c_str()), 0)
      << GetShellItemPath(shellItem).GetString();
  // The test owns the reference that the creation handed out.
  shellItem->Release();
  EXPECT_EQ(GetShellItemPath(nullptr), "");
}

// A shell item that only names its path.
class FakeShellItem : public IShellItem {
 public:
  // Keeps the pointer without copying, so the text must outlive the item. A failing answer makes
  // GetDisplayName return it with a null name.
  explicit FakeShellItem(const wchar_t* path, HRESULT answer = S_OK) : m_path(path), m_answer(answer) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The items live on the test's stack, so the counts are constants and Release deletes nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetParent(IShellItem**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDisplayName(SIGDN kind, LPWSTR* name) override {
    m_kind = kind;
    *name = nullptr;
    if (FAILED(m_answer)) return m_answer;
    // The caller frees the name with CoTaskMemFree, hence the matching allocator. The size
    // includes the terminator: the 13 characters of "C:\maps\tiles" take (13 + 1) * 2 = 28 bytes.
    const size_t bytes = (wcslen(m_path) + 1) * sizeof(wchar_t);
    *name = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    memcpy(*name, m_path, bytes);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAttributes(SFGAOF, SFGAOF*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Compare(IShellItem*, SICHINTF, int*) override { return E_NOTIMPL; }

  // Starts as another kind than the one expected, so the check of it proves that a file system
  // path was asked for.
  SIGDN m_kind = SIGDN_NORMALDISPLAY;

 private:
  const wchar_t* m_path;
  HRESULT m_answer;
};

TEST(GetShellItemPath, ConvertsOnlyExactly) {
  FakeShellItem plain(L"C:\\maps\\tiles");
  EXPECT_EQ(GetShellItemPath(&plain), "C:\\maps\\tiles");
  EXPECT_EQ(static_cast<unsigned>(plain.m_kind), 0x80058000u);  // SIGDN_FILESYSPATH

  FakeShellItem failing(L"C:\\x", E_FAIL);
  EXPECT_EQ(GetShellItemPath(&failing), "");

  const wchar_t kanji[] = L"C:\\\x65E5";
  BOOL lossy = FALSE;
  char probe[16];
  // Asks whether the thread's code page has to substitute the character. On one that holds it,
  // such as 932, the conversion is exact and the refusal can't be shown.
  WideCharToMultiByte(CP_THREAD_ACP, 0, kanji, -1, probe, sizeof probe, nullptr, &lossy);
  if (!lossy) GTEST_SKIP() << "the thread's code page holds the character";
  // A "?" in place of the character would name another folder.
  FakeShellItem outside(kanji);
  EXPECT_EQ(GetShellItemPath(&outside), "");
}

}  // namespace
