// What the resource tests of the language libraries share: the libraries, a
// fixture that loads one per test, and the checks of a dialog's controls, a
// picture's size and a text in it.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace ResTest {

inline const char* const kLanguageLibraries[] = {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"};

// The test's name for a library: "Navrel01" for "Navrel01.dll".
inline std::string LibraryTestName(const testing::TestParamInfo<const char*>& p) {
  const std::string name(p.param);
  return name.substr(0, name.find('.'));
}

// A test per language library, with the library loaded; the common
// controls of the given classes are registered first, for its dialogs.
class LanguageResources : public testing::TestWithParam<const char*> {
 protected:
  explicit LanguageResources(DWORD controlClasses) : m_controlClasses(controlClasses) {}

  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof init, m_controlClasses};
    InitCommonControlsEx(&init);
    module = LoadLibraryA(GetParam());
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }

  // Every id is a control of the dialog made from the library's template
  // (a page is a child: parent is its parent).
  void ExpectControls(HWND parent, UINT dialog, std::initializer_list<int> ids) const {
    HWND wnd = CreateDialogParamA(module, MAKEINTRESOURCEA(dialog), parent, QuietDialog, 0);
    ASSERT_NE(wnd, nullptr) << "dialog " << dialog;
    for (int id : ids) EXPECT_NE(GetDlgItem(wnd, id), nullptr) << "dialog " << dialog << " control " << id;
    DestroyWindow(wnd);
  }
  // The picture loads with that size.
  void ExpectPicture(UINT id, LONG width, LONG height) const {
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    ASSERT_NE(bitmap, nullptr) << id;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, width) << id;
    EXPECT_EQ(info.bmHeight, height) << id;
    DeleteObject(bitmap);
  }
  // The text loads, not empty.
  void ExpectText(UINT id) const {
    const wchar_t* text = nullptr;
    EXPECT_GT(LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0), 0) << GetParam() << " " << id;
  }
  // A parent for pages, destroyed with the object.
  struct PageParent {
    HWND wnd = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    PageParent() = default;
    PageParent(const PageParent&) = delete;
    PageParent& operator=(const PageParent&) = delete;
    ~PageParent() { DestroyWindow(wnd); }
  };

  HMODULE module = nullptr;

 private:
  static INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

  DWORD m_controlClasses;
};

}  // namespace ResTest
