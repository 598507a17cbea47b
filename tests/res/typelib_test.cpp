// The type library: the compiled .tlb and the copy embedded as resource
// TYPELIB 1 (this test executable links the module's resource object) give
// the same library, version, locale, coclass and interfaces.
#include <windows.h>
#include <oleauto.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// Loads a type library through OLE Automation and compares what its ITypeLib and ITypeInfo objects
// report with fixed expected values. The fixture opens the library once per test from the source
// its bool parameter picks, so each check runs on both copies. The tests walk from library
// attributes to the coclass and on to the interfaces it implements. What a test takes from lib_ it
// must give back before TearDown, which demands a final count of zero.
const wchar_t kLibId[] = L"{192E4E7F-0A21-4127-AED3-AB7D17D55A05}";
const wchar_t kClsid[] = L"{B06297C9-307D-4358-93BA-B6081E6ABF9D}";
const wchar_t kDispatchIid[] = L"{BE198FFB-1A40-4B9E-B3DF-A222D1AB1A1D}";
// Differs from the dispatch IID in the first group alone, ending in C where that one ends in B.
const wchar_t kEventsIid[] = L"{BE198FFC-1A40-4B9E-B3DF-A222D1AB1A1D}";

// Uses EXPECT because ASSERT returns without a value and would not compile in a function that
// returns a GUID.
GUID Guid(const wchar_t* text) {
  GUID g{};
  EXPECT_EQ(CLSIDFromString(text, &g), S_OK);
  return g;
}

// Keeps the trailing separator, so a file name can be appended directly: C:\t\a.exe gives C:\t\.
std::wstring ExeDirectory() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path);
  return p.substr(0, p.find_last_of(L"\\/") + 1);
}

std::wstring ExePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

// A null BSTR stands for an empty string, so a missing text compares as empty. The three strings
// belong to the caller of GetDocumentation and are freed here, after copying.
std::wstring Doc(ITypeLib* lib, int index, std::wstring* helpFile = nullptr) {
  BSTR name = nullptr, doc = nullptr, file = nullptr;
  EXPECT_EQ(lib->GetDocumentation(index, &name, &doc, nullptr, &file), S_OK);
  std::wstring result = doc ? doc : L"";
  if (helpFile) *helpFile = file ? file : L"";
  SysFreeString(name);
  SysFreeString(doc);
  SysFreeString(file);
  return result;
}

// TearDown runs even when SetUp fails, hence its null check on lib_. The library has to go before
// CoUninitialize.
class TypeLibTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr) >= 0, true);
    // true: the embedded resource (the module path, resource 1); false: the file.
    const std::wstring path = GetParam() ? ExePath() : ExeDirectory() + L"Navrel.tlb";
    // REGKIND_NONE loads without registering, so the test leaves the registry alone.
    ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &lib_), S_OK);
  }
  void TearDown() override {
    if (lib_) {
      EXPECT_EQ(lib_->Release(), 0u);
    }
    CoUninitialize();
  }
  ITypeLib* lib_ = nullptr;
};

TEST_P(TypeLibTest, LibraryAttributes) {
  TLIBATTR* attr = nullptr;
  ASSERT_EQ(lib_->GetLibAttr(&attr), S_OK);
  EXPECT_TRUE(IsEqualGUID(attr->guid, Guid(kLibId)));
  EXPECT_EQ(attr->wMajorVerNum, 11);
  EXPECT_EQ(attr->wMinorVerNum, 0);
  EXPECT_EQ(attr->lcid, 0x409u);
  EXPECT_EQ(attr->syskind, SYS_WIN64);
  lib_->ReleaseTLibAttr(attr);

  std::wstring helpFile;
  // Index -1 asks for the documentation of the library itself and not of one of its types.
  EXPECT_EQ(Doc(lib_, -1, &helpFile), L"Navrel ActiveX Control module");
  EXPECT_NE(helpFile.find(L"Navrel.hlp"), std::wstring::npos) << std::string(helpFile.begin(), helpFile.end());
  // Three types: the coclass and the two interfaces it lists.
  EXPECT_EQ(lib_->GetTypeInfoCount(), 3u);
}

TEST_P(TypeLibTest, CoclassHasDefaultInterfaceAndSource) {
  ITypeInfo* info = nullptr;
  ASSERT_EQ(lib_->GetTypeInfoOfGuid(Guid(kClsid), &info), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_COCLASS);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCONTROL);
  ASSERT_EQ(attr->cImplTypes, 2);

  bool sawDefault = false, sawSource = false;
  for (UINT i = 0; i < attr->cImplTypes; ++i) {
    INT flags = 0;
    ASSERT_EQ(info->GetImplTypeFlags(i, &flags), S_OK);
    HREFTYPE ref = 0;
    ASSERT_EQ(info->GetRefTypeOfImplType(i, &ref), S_OK);
    ITypeInfo* impl = nullptr;
    ASSERT_EQ(info->GetRefTypeInfo(ref, &impl), S_OK);
    TYPEATTR* implAttr = nullptr;
    ASSERT_EQ(impl->GetTypeAttr(&implAttr), S_OK);
    EXPECT_EQ(implAttr->typekind, TKIND_DISPATCH);
    // Both entries carry the default flag, as a coclass may have one default incoming interface
    // and one default source. The source flag alone tells them apart, so their order doesn't
    // matter here.
    EXPECT_TRUE(flags & IMPLTYPEFLAG_FDEFAULT);
    BSTR doc = nullptr;
    ASSERT_EQ(impl->GetDocumentation(MEMBERID_NIL, nullptr, &doc, nullptr, nullptr), S_OK);
    const std::wstring helpString = doc ? doc : L"";
    SysFreeString(doc);
    if (flags & IMPLTYPEFLAG_FSOURCE) {
      sawSource = true;
      EXPECT_EQ(helpString, L"Event interface for Navrel Control");
      EXPECT_TRUE(IsEqualGUID(implAttr->guid, Guid(kEventsIid)));
      EXPECT_FALSE(implAttr->wTypeFlags & TYPEFLAG_FHIDDEN);
    } else {
      sawDefault = true;
      EXPECT_EQ(helpString, L"Dispatch interface for Navrel Control");
      EXPECT_TRUE(IsEqualGUID(implAttr->guid, Guid(kDispatchIid)));
      EXPECT_TRUE(implAttr->wTypeFlags & TYPEFLAG_FHIDDEN);
    }
    // Neither interface carries methods of its own.
    EXPECT_EQ(implAttr->cFuncs, 0);
    EXPECT_EQ(implAttr->cVars, 0);
    impl->ReleaseTypeAttr(implAttr);
    impl->Release();
  }
  EXPECT_TRUE(sawDefault);
  EXPECT_TRUE(sawSource);
  info->ReleaseTypeAttr(attr);
  info->Release();

  // Doc goes by index, so the coclass is first traced back to its position in the library.
  UINT index = 0;
  ITypeInfo* byIndex = nullptr;
  ASSERT_EQ(lib_->GetTypeInfoOfGuid(Guid(kClsid), &byIndex), S_OK);
  ASSERT_EQ(byIndex->GetContainingTypeLib(nullptr, &index), S_OK);
  EXPECT_EQ(Doc(lib_, static_cast<int>(index)), L"Navrel Control");
  byIndex->Release();
}

INSTANTIATE_TEST_SUITE_P(FileAndResource, TypeLibTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                           return p.param ? "EmbeddedResource" : "TlbFile";
                         });

}  // namespace
