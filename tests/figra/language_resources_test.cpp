// What the graphic objects load from each language library: the error-list
// dialog with its text control, the error message with its one argument and
// the display names of the object kinds.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "res/NavrelResource.h"

namespace {

std::wstring LoadRaw(HMODULE module, UINT id) {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(module, id, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

TEST(FigraLanguageResources, EveryLibraryHasTheDialogTheMessageAndTheKindNames) {
  for (const char* file : {"Navrel01.dll", "Navrel49.dll", "Navrel81.dll"}) {
    SCOPED_TRACE(file);
    HMODULE module = LoadLibraryExA(file, nullptr, 0);
    ASSERT_NE(module, nullptr);
    HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_FIGRA_ERROR_MESSAGE), nullptr,
                                     [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(GetDlgItem(dialog, IDC_FIGRA_ERROR_TEXT), nullptr);
    EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr);
    DestroyWindow(dialog);
    const std::wstring message = LoadRaw(module, IDS_FIGRA_UNKNOWN_TYPES);
    EXPECT_NE(message.find(L"%1"), std::wstring::npos);
    EXPECT_EQ(message.find(L"%2"), std::wstring::npos);
    for (UINT id = IDS_FIGRA_TYPE_NAME_FIRST; id <= IDS_FIGRA_TYPE_NAME_LAST; ++id) {
      EXPECT_FALSE(LoadRaw(module, id).empty()) << id;
    }
    EXPECT_FALSE(LoadRaw(module, IDS_FIGRA_TYPE_NAME_4096).empty());
    FreeLibrary(module);
  }
}

}  // namespace
