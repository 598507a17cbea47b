// The entry points of the forms adapter library: the bridge asks it for a
// form by type name and gives the form back when it is done with it.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "control/forms/SignalMappingForm.h"
#include "platform/bridge/AdapterLibrary.h"

namespace {
HINSTANCE g_module = nullptr;
}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = instance;
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

__declspec(dllexport) HRESULT __stdcall NavrelBridgeCreate(const char* typeName, uint32_t version,
                                                           void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (typeName == nullptr || std::strcmp(typeName, NavrelForms::kSignalMappingFormType) != 0 ||
      version != NPeltrix::kFormInterfaceVersion)
    return E_NOINTERFACE;
  auto* form = new (std::nothrow) NavrelForms::VSignalMappingForm(g_module);
  if (form == nullptr) return E_OUTOFMEMORY;
  *object = static_cast<NPeltrix::IStandardWrapperForm*>(form);
  return S_OK;
}

__declspec(dllexport) void __stdcall NavrelBridgeDestroy(const char* typeName, void* object) {
  if (object == nullptr || typeName == nullptr ||
      std::strcmp(typeName, NavrelForms::kSignalMappingFormType) != 0)
    return;
  delete static_cast<NavrelForms::VSignalMappingForm*>(
      static_cast<NPeltrix::IStandardWrapperForm*>(object));
}

}  // extern "C"
