// The module's resource chain state.
#include "platform/ResourceHandle.h"

#include <atomic>

namespace {

std::atomic<HINSTANCE> g_resourceHandle{nullptr};

HINSTANCE ModuleOfThisCode() {
  HMODULE module = nullptr;
  // The address of a function of ours names the module we are linked into.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(&ModuleOfThisCode), &module)) {
    return GetModuleHandleA(nullptr);
  }
  return module;
}

// Strings live in blocks of 16 (RT_STRING, name id / 16 + 1); an id is present
// when its block exists and its entry is nonempty.
bool HasString(HINSTANCE module, UINT id) {
  if (!module) return false;
  HRSRC block = FindResourceA(module, MAKEINTRESOURCEA((id >> 4) + 1), MAKEINTRESOURCEA(6));
  if (!block) return false;
  HGLOBAL loaded = LoadResource(module, block);
  if (!loaded) return false;
  const WORD* p = static_cast<const WORD*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, block) / sizeof(WORD);
  if (!p) return false;
  DWORD at = 0;
  for (UINT i = 0; i < (id & 15); ++i) {
    if (at >= size) return false;
    at += 1u + p[at];
  }
  return at < size && p[at] != 0;
}

}  // namespace

HINSTANCE AfxGetInstanceHandle() {
  static const HINSTANCE instance = ModuleOfThisCode();
  return instance;
}

HINSTANCE AfxGetResourceHandle() {
  HINSTANCE h = g_resourceHandle.load();
  return h ? h : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE resource) { g_resourceHandle.store(resource); }

HINSTANCE AfxFindResourceHandle(LPCSTR name, LPCSTR type) {
  const HINSTANCE resource = AfxGetResourceHandle();
  if (resource && FindResourceA(resource, name, type)) return resource;
  const HINSTANCE instance = AfxGetInstanceHandle();
  if (instance != resource && instance && FindResourceA(instance, name, type)) return instance;
  return nullptr;
}

HINSTANCE AfxFindStringResourceHandle(UINT id) {
  const HINSTANCE resource = AfxGetResourceHandle();
  if (HasString(resource, id)) return resource;
  const HINSTANCE instance = AfxGetInstanceHandle();
  if (instance != resource && HasString(instance, id)) return instance;
  return nullptr;
}
