// Loading the bridge's adapter libraries: by full path from the module's
// folder, refusing libraries without the entry points, types and versions
// the adapter does not make, and adapters served from inside the process.
#include <gtest/gtest.h>

#include "platform/bridge/AdapterLibrary.h"
#include "platform/bridge/Peltrix.h"

namespace {

using Base::VAdapterLibrary;

TEST(AdapterLibrary, LoadsOnlyAdaptersWithBothEntryPoints) {
  VAdapterLibrary missing;
  EXPECT_EQ(missing.Load("No.Such.Adapter"), HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND));
  EXPECT_FALSE(missing.IsLoaded());
  HRESULT why = S_OK;
  EXPECT_EQ(missing.Create("Any", 1, &why), nullptr);
  EXPECT_EQ(why, E_UNEXPECTED);

  // A language library lies beside the tests but is no adapter.
  VAdapterLibrary language;
  EXPECT_EQ(language.Load("Navrel01"), E_NOINTERFACE);
  EXPECT_FALSE(language.IsLoaded());

  VAdapterLibrary forms;
  ASSERT_EQ(forms.Load("Halvor.NavrelForms"), S_OK);
  EXPECT_EQ(forms.Load("Halvor.NavrelForms"), E_UNEXPECTED) << "one library per loader";
  EXPECT_EQ(forms.Create("NavrelForms.NoSuchForm", NPeltrix::kFormInterfaceVersion, &why), nullptr);
  EXPECT_EQ(why, E_NOINTERFACE);
  EXPECT_EQ(forms.Create("NavrelForms.SignalMappingDlg", NPeltrix::kFormInterfaceVersion + 1, &why), nullptr);
  EXPECT_EQ(why, E_NOINTERFACE) << "another interface version is refused";
  void* form = forms.Create("NavrelForms.SignalMappingDlg", NPeltrix::kFormInterfaceVersion, &why);
  EXPECT_NE(form, nullptr);
  EXPECT_EQ(why, S_OK);
  forms.Destroy("NavrelForms.SignalMappingDlg", form);
}

TEST(AdapterLibrary, NeverSearchesBeyondTheFolderItIsGiven) {
  char system[MAX_PATH] = {};
  ASSERT_GT(::GetSystemDirectoryA(system, MAX_PATH), 0u);
  // The forms adapter is in the test folder, not in the system folder.
  VAdapterLibrary elsewhere;
  EXPECT_TRUE(FAILED(elsewhere.Load("Halvor.NavrelForms", system)));
}

int g_made = 0;
int g_given = 0;
HRESULT __stdcall MakeThing(const char*, uint32_t version, void** object) {
  *object = version == 3 ? &g_made : nullptr;
  if (*object) ++g_made;
  return *object ? S_OK : E_NOINTERFACE;
}
void __stdcall GiveThing(const char*, void*) { ++g_given; }

TEST(AdapterLibrary, AnInProcessAdapterStandsInForItsLibraryUntilRemoved) {
  VAdapterLibrary::RegisterInProcess("Test.Adapter", &MakeThing, &GiveThing);
  {
    VAdapterLibrary served;
    ASSERT_EQ(served.Load("test.adapter"), S_OK) << "names compare as file names do";
    void* thing = served.Create("Thing", 3);
    EXPECT_EQ(thing, &g_made);
    served.Destroy("Thing", thing);
    EXPECT_EQ(g_given, 1);
    // A wrapper nobody made through the assembly is not given back.
    NPeltrix::VAssembly assembly("Test.Adapter");
    EXPECT_EQ(assembly.GetLoadResult(), S_OK);
    assembly.DeleteFormWrapper(reinterpret_cast<NPeltrix::IStandardWrapperForm*>(&g_given));
    EXPECT_EQ(g_given, 1);
  }
  VAdapterLibrary::RegisterInProcess("Test.Adapter", nullptr, nullptr);
  VAdapterLibrary gone;
  EXPECT_TRUE(FAILED(gone.Load("Test.Adapter")));
}

}  // namespace
