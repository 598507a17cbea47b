// Base::VAdapterLibrary: loading an adapter by full path, its two entry
// points, and the in-process adapters of the tests.
#include "platform/bridge/AdapterLibrary.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/ModulePath.h"

namespace Base {

namespace {

// Finds the create and destroy entries of an adapter, first in a process-wide registry and then in
// a DLL on disk, and forwards object requests to them. Load has to succeed before Create yields
// anything; until then Create reports E_UNEXPECTED and Destroy does nothing. Both sources fill the
// same two function pointers, and the DLL case also keeps a module handle for the destructor. One
// lock guards the registry; it is released before a library is loaded.
struct InProcessAdapter {
  BridgeCreateFn create;
  BridgeDestroyFn destroy;
};

// Names compare without regard to case, as file names do.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return _stricmp(a.c_str(), b.c_str()) < 0;
  }
};

// A function-local static is built on first use, so registration also works during the start-up of
// other static objects.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}
// Callers hold RegistryLock() for as long as they use the map or an iterator into it.
std::map<std::string, InProcessAdapter, NoCaseLess>& Registry() {
  static std::map<std::string, InProcessAdapter, NoCaseLess> adapters;
  return adapters;
}

}  // namespace

VAdapterLibrary::~VAdapterLibrary() {
  // Objects made by the library must be given back before this, since their code lives in it.
  // In-process adapters leave m_module null.
  if (m_module != nullptr) ::FreeLibrary(m_module);
}

std::string VAdapterLibrary::GetOwnFolder() {
  HMODULE self = nullptr;
  // Looks the module up by an address inside it, and leaves its reference count alone, so no
  // FreeLibrary is owed.
  if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&VAdapterLibrary::GetOwnFolder), &self))
    return std::string();
  return GetModuleFolder(self);
}

HRESULT VAdapterLibrary::Load(const char* name, const char* directory) {
  if (IsLoaded()) return E_UNEXPECTED;
  if (name == nullptr || *name == '\0') return E_INVALIDARG;
  {
    std::lock_guard<std::mutex> guard(RegistryLock());
    const auto found = Registry().find(name);
    if (found != Registry().end()) {
      m_create = found->second.create;
      m_destroy = found->second.destroy;
      return S_OK;
    }
  }
  std::string path = directory != nullptr && *directory != '\0' ? std::string(directory) : GetOwnFolder();
  if (path.empty()) return E_FAIL;
  if (path.back() != '\\' && path.back() != '/') path += '\\';
  path += name;
  path += ".dll";
  // The full path, and its own folder for the libraries it needs in turn.
  HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    const DWORD error = ::GetLastError();
    return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
  }
  const auto create = reinterpret_cast<BridgeCreateFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, kBridgeCreateEntry)));
  const auto destroy = reinterpret_cast<BridgeDestroyFn>(
      reinterpret_cast<void*>(::GetProcAddress(module, kBridgeDestroyEntry)));
  // The members are set only once both entries are found, so after a failed Load the object still
  // counts as unloaded and may try again.
  if (create == nullptr || destroy == nullptr) {
    ::FreeLibrary(module);
    return E_NOINTERFACE;
  }
  m_module = module;
  m_create = create;
  m_destroy = destroy;
  return S_OK;
}

void* VAdapterLibrary::Create(const char* typeName, uint32_t version, HRESULT* result) const {
  HRESULT hr = E_UNEXPECTED;
  void* object = nullptr;
  if (m_create != nullptr) {
    hr = typeName != nullptr ? m_create(typeName, version, &object) : E_INVALIDARG;
    if (FAILED(hr)) object = nullptr;
    else if (object == nullptr) hr = E_NOINTERFACE;
  }
  if (result != nullptr) *result = hr;
  return object;
}

void VAdapterLibrary::Destroy(const char* typeName, void* object) const {
  if (m_destroy != nullptr && object != nullptr) m_destroy(typeName, object);
}

void VAdapterLibrary::RegisterInProcess(const char* name, BridgeCreateFn create,
                                        BridgeDestroyFn destroy) {
  if (name == nullptr) return;
  std::lock_guard<std::mutex> guard(RegistryLock());
  if (create == nullptr)
    Registry().erase(name);
  else
    Registry()[name] = InProcessAdapter{create, destroy};
}

}  // namespace Base
