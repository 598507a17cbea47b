// Registration of the built module through regsvr32, as an installer does it.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>
#include <ocidl.h>

#include "e2e/module_fixture.h"

namespace {

// Runs regsvr32 on the built module and compares the registry afterwards with fixed expectations.
// The helpers read single values and load the type library, so the tests check both the raw keys
// and whether COM can use them. The tests share the machine's registration: the unregister test
// takes it away and has to put it back, while the page test creates its objects from the
// registration it finds.
const char kCtrlKey[] = "CLSID\\{B06297C9-307D-4358-93BA-B6081E6ABF9D}";
const char* const kPageKeys[] = {
    "CLSID\\{55D52039-327A-11D6-9B4B-0050DA68B477}", "CLSID\\{0A814218-7C21-4D71-88DB-29232F559DA4}",
    "CLSID\\{E47EBBEE-3F52-4B96-94DE-107E286B006B}", "CLSID\\{B02A15F6-5265-4C0F-A881-DEB657FA747C}",
    "CLSID\\{137EE468-07D3-488A-8858-339BF04FFE16}", "CLSID\\{3CEA42DE-08C3-4503-A6D7-A3220886C9C6}",
    "CLSID\\{F603F38E-E5CC-41B9-AED3-497C596761E7}", "CLSID\\{C7B1A655-E07E-473C-BE11-6128F1E77F72}",
};
const GUID kTypeLib = {0x192E4E7F, 0x0A21, 0x4127, {0xAE, 0xD3, 0xAB, 0x7D, 0x17, 0xD5, 0x5A, 0x05}};

// A failed read comes back as the text <missing>, so a comparison prints it as an ordinary
// mismatch instead of needing its own check.
std::string Value(const std::string& key, const char* name = nullptr) {
  std::string v;
  return e2e::ReadClassesRootValue(key, name, &v) ? v : std::string("<missing>");
}

// Loads version 11.0 through the registry, so a key whose library file cannot be loaded counts as
// not registered. The loaded library is a reference of ours and has to be released.
bool TypeLibRegistered() {
  ITypeLib* lib = nullptr;
  if (FAILED(LoadRegTypeLib(kTypeLib, 11, 0, 0x409, &lib))) return false;
  lib->Release();
  return true;
}

TEST(Registration, RegisterWritesTheControlPagesAndTypeLibrary) {
  ASSERT_EQ(e2e::RunRegsvr32(false), 0);
  const std::string ctrl = kCtrlKey;
  EXPECT_EQ(Value(ctrl), "Halvor Navrel Control 11.0");
  EXPECT_STRCASEEQ(Value(ctrl + "\\InprocServer32").c_str(), e2e::ModulePath().c_str());
  EXPECT_EQ(Value(ctrl + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(Value(ctrl + "\\ProgID"), "NAVREL.NavrelCtrl.110");
  EXPECT_EQ(Value(ctrl + "\\MiscStatus\\1"), "131473");
  EXPECT_EQ(Value(ctrl + "\\TypeLib"), "{192E4E7F-0A21-4127-AED3-AB7D17D55A05}");
  EXPECT_EQ(Value(ctrl + "\\Version"), "11.0");
  EXPECT_TRUE(e2e::ClassesRootKeyExists(ctrl + "\\Control"));
  EXPECT_EQ(Value(ctrl + "\\ToolboxBitmap32"), e2e::ModulePath() + ", 8002");
  EXPECT_EQ(Value("NAVREL.NavrelCtrl.110\\CLSID"), "{B06297C9-307D-4358-93BA-B6081E6ABF9D}");
  EXPECT_EQ(Value(kPageKeys[0]), "Navrel Property Page 11.0");
  // The pages are reachable by CLSID only: each needs a server entry, and a ProgID on one is an
  // error.
  for (const char* page : kPageKeys) {
    EXPECT_TRUE(e2e::ClassesRootKeyExists(std::string(page) + "\\InprocServer32")) << page;
    EXPECT_FALSE(e2e::ClassesRootKeyExists(std::string(page) + "\\ProgID")) << page;
  }
  EXPECT_TRUE(TypeLibRegistered());

  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(L"NAVREL.NavrelCtrl.110", &clsid), S_OK);
}

TEST(Registration, UnregisterRemovesEverythingAndRegisterRestoresIt) {
  ASSERT_EQ(e2e::RunRegsvr32(false), 0);
  // Registering first gives this step something to remove; otherwise the absence checks below
  // would also pass where nothing was ever registered.
  ASSERT_EQ(e2e::RunRegsvr32(true), 0);
  EXPECT_FALSE(e2e::ClassesRootKeyExists(kCtrlKey));
  EXPECT_FALSE(e2e::ClassesRootKeyExists("NAVREL.NavrelCtrl.110"));
  for (const char* page : kPageKeys) EXPECT_FALSE(e2e::ClassesRootKeyExists(page)) << page;
  EXPECT_FALSE(TypeLibRegistered());
  // Later tests embed the control by ProgID.
  ASSERT_EQ(e2e::RunRegsvr32(false), 0);
  EXPECT_TRUE(e2e::ClassesRootKeyExists(kCtrlKey));
}

}  // namespace

namespace {

// The track-options and graphic-object pages' classes make pages (inert:
// they have no control).
TEST(Registration, PageClassesMakeTheirPagesWithoutAControl) {
  const CLSID trackOptionsPage = {0xB02A15F6, 0x5265, 0x4C0F, {0xA8, 0x81, 0xDE, 0xB6, 0x57, 0xFA, 0x74, 0x7C}};
  IPropertyPage* made = nullptr;
  ASSERT_EQ(CoCreateInstance(trackOptionsPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                             reinterpret_cast<void**>(&made)),
            S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Apply(), S_OK) << "a page without a control applies nothing, and says so calmly";
  // A count of zero shows that the test held the last reference and Apply kept none.
  EXPECT_EQ(made->Release(), 0u);

  // The graphic objects' page, likewise without a control.
  const CLSID figraPage = {0x0A814218, 0x7C21, 0x4D71, {0x88, 0xDB, 0x29, 0x23, 0x2F, 0x55, 0x9D, 0xA4}};
  // Cleared so that the null check below cannot pass on the released first page.
  made = nullptr;
  ASSERT_EQ(CoCreateInstance(figraPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                             reinterpret_cast<void**>(&made)),
            S_OK);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Apply(), S_OK);
  EXPECT_EQ(made->Release(), 0u);
}

}  // namespace
