// Base::VAdapterLibrary: the loader of the bridge's adapter libraries. An
// adapter is a DLL beside the module that stands in for an outside
// component the module reaches through the bridge (the managed forms, a
// viewer). Between the module and an adapter only plain data and pure
// interfaces with C-compatible vtables cross: the adapter exports two C
// entry points, one that makes an object of a named type at an interface
// version and one that gives it back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace Base {

// The entry points of an adapter library (extern "C", exported by name).
// Create writes the new object to *object and answers S_OK, or a failure
// (E_NOINTERFACE for a type or version it does not make) with *object null.
// Neither ever throws.
using BridgeCreateFn = HRESULT(__stdcall*)(const char* typeName, uint32_t version, void** object);
using BridgeDestroyFn = void(__stdcall*)(const char* typeName, void* object);
inline constexpr const char kBridgeCreateEntry[] = "NavrelBridgeCreate";
inline constexpr const char kBridgeDestroyEntry[] = "NavrelBridgeDestroy";

// One loaded adapter library. Thread: any, one object per user.
class VAdapterLibrary {
 public:
  VAdapterLibrary() noexcept = default;
  ~VAdapterLibrary();
  VAdapterLibrary(const VAdapterLibrary&) = delete;
  VAdapterLibrary& operator=(const VAdapterLibrary&) = delete;

  // Loads "<directory><name>.dll" by its full path only (never through the
  // search path, so no other folder can plant a library of that name);
  // directory null or empty: the folder of the module that holds this code.
  // An adapter registered in process under name is used instead. S_OK;
  // the loader's error (HRESULT_FROM_WIN32) when the file does not load;
  // E_NOINTERFACE when it lacks the entry points. A second Load is refused
  // (E_UNEXPECTED).
  HRESULT Load(const char* name, const char* directory = nullptr);
  bool IsLoaded() const noexcept { return m_create != nullptr; }

  // A new object of typeName at version, to be given back with Destroy;
  // null when nothing is loaded or the adapter makes none (result, when not
  // null, receives why).
  void* Create(const char* typeName, uint32_t version, HRESULT* result = nullptr) const;
  void Destroy(const char* typeName, void* object) const;

  // Tests serve an adapter from the process itself: Load(name) then uses
  // these entries and loads no file. A null create removes the entry.
  static void RegisterInProcess(const char* name, BridgeCreateFn create, BridgeDestroyFn destroy);

  // The folder (with its trailing separator) of the module holding this
  // code; empty when it cannot be found.
  static std::string GetOwnFolder();

 private:
  HMODULE m_module = nullptr;
  BridgeCreateFn m_create = nullptr;
  BridgeDestroyFn m_destroy = nullptr;
};

}  // namespace Base
