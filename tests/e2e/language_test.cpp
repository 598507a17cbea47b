// The host switches the control's language: the language library beside the
// module becomes the resource source of the whole module (the stock page's
// caption shows it), an unknown code keeps the last library.
#include <gtest/gtest.h>

#include <ocidl.h>

#include <string>

#include "control/HostControlInterfaces.h"
#include "e2e/module_fixture.h"

namespace {

const CLSID kNavrelCtrl = {0xB06297C9, 0x307D, 0x4358, {0x93, 0xBA, 0xB6, 0x08, 0x1E, 0x6A, 0xBF, 0x9D}};
const CLSID kStockPage = {0x55D52039, 0x327A, 0x11D6, {0x9B, 0x4B, 0x00, 0x50, 0xDA, 0x68, 0xB4, 0x77}};

// The caption of the stock page as the module answers it now.
std::wstring StockPageTitle() {
  IPropertyPage* page = nullptr;
  if (FAILED(CoCreateInstance(kStockPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                              reinterpret_cast<void**>(&page))))
    return L"<no page>";
  PROPPAGEINFO info{};
  info.cb = sizeof info;
  std::wstring title = L"<no info>";
  if (SUCCEEDED(page->GetPageInfo(&info)) && info.pszTitle) {
    title = info.pszTitle;
    CoTaskMemFree(info.pszTitle);
  }
  page->Release();
  return title;
}

// String 8007 of a language library as it reaches the module: the module
// keeps texts in the process's ANSI code page.
std::wstring ExpectedCaption(const char* library) {
  HMODULE lib = LoadLibraryExA((e2e::ModulePath().substr(0, e2e::ModulePath().rfind('\\') + 1) + library).c_str(),
                               nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!lib) return L"<no library>";
  wchar_t wide[256] = {};
  LoadStringW(lib, 8007, wide, 256);
  FreeLibrary(lib);
  char narrow[512] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
  wchar_t back[256] = {};
  MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, 256);
  return back;
}

TEST(LanguageSwitch, CodesOneFortyNineEightyOneAndAnUnknownCode) {
  ITelmiraActiveX* ctrl = nullptr;
  ASSERT_EQ(CoCreateInstance(kNavrelCtrl, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITelmiraActiveX),
                             reinterpret_cast<void**>(&ctrl)),
            S_OK);
  struct Case {
    ULONG code;
    bool loads;
    const char* library;  // whose caption the page shows afterwards
  };
  const Case cases[] = {
      {1, true, "Navrel01.dll"},
      {49, true, "Navrel49.dll"},
      {81, true, "Navrel81.dll"},
      {7, false, "Navrel81.dll"},  // no Navrel07.dll: the last library stays
      {1, true, "Navrel01.dll"},   // switching back finds the loaded library
  };
  for (const Case& c : cases) {
    HMODULE lib = reinterpret_cast<HMODULE>(1);
    EXPECT_EQ(ctrl->SetLanguage(c.code, &lib), S_OK) << c.code;
    EXPECT_EQ(lib != nullptr, c.loads) << c.code;
    EXPECT_EQ(StockPageTitle(), ExpectedCaption(c.library)) << c.code;
    BSTR title = nullptr;
    EXPECT_EQ(ctrl->GetTitle(&title), S_OK);
    EXPECT_STREQ(title, L"GPS");
    SysFreeString(title);
  }
  EXPECT_EQ(ctrl->SetLanguage(49, nullptr), S_OK) << "the out handle is optional";
  EXPECT_EQ(ctrl->GetTitle(nullptr), E_POINTER);
  EXPECT_EQ(ctrl->Release(), 0u);
}

TEST(LanguageSwitch, JapaneseTextsArriveWholeInAJapaneseProcess) {
  if (GetACP() != 932) GTEST_SKIP() << "runs in the Japanese process (code page 932)";
  ITelmiraActiveX* ctrl = nullptr;
  ASSERT_EQ(CoCreateInstance(kNavrelCtrl, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITelmiraActiveX),
                             reinterpret_cast<void**>(&ctrl)),
            S_OK);
  EXPECT_EQ(ctrl->SetLanguage(81, nullptr), S_OK);
  EXPECT_EQ(StockPageTitle(), L"全般");
  EXPECT_EQ(ctrl->SetLanguage(1, nullptr), S_OK);
  EXPECT_EQ(StockPageTitle(), L"General");
  EXPECT_EQ(ctrl->Release(), 0u);
}

}  // namespace
