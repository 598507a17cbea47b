// NPeltrix: the part of the bridge library that shows the module's forms.
// A form lives in an adapter library named after its assembly; the module
// talks with it in numbered messages: the form wrapper takes the module's
// messages and shows the form modally, the listener takes the form's. Both
// are pure interfaces with C-compatible vtables and plain arguments, so an
// adapter built by another compiler fits; nothing throws across them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/bridge/AdapterLibrary.h"

namespace NPeltrix {

// Version of the two interfaces below, asked of the adapter with the type.
constexpr uint32_t kFormInterfaceVersion = 1;

// The module's side of a form's conversation. The form calls it
// synchronously, on the thread that shows it, only during ShowModal.
class IDotNetListener {
 public:
  // A message of the form: its id, its data and the data's size in bytes
  // (no terminating zero counted). The answer is the form's to use.
  virtual int32_t STDMETHODCALLTYPE OnMessage(uint32_t id, const wchar_t* data, uint32_t size) = 0;
  // Reserved: answers 0.
  virtual int32_t STDMETHODCALLTYPE OnNotify(uint32_t id, intptr_t value) = 0;

 protected:
  ~IDotNetListener() = default;
};

// A form as the adapter wraps it. Made and given back through VAssembly.
class IStandardWrapperForm {
 public:
  // The form sends its messages to listener (borrowed; null: to nobody).
  virtual void STDMETHODCALLTYPE SetListener(IDotNetListener* listener) = 0;
  // A message of the module: id, data, size in bytes without a terminating
  // zero. The form copies what it keeps.
  virtual void STDMETHODCALLTYPE SendData(uint32_t id, const void* data, uint32_t size) = 0;
  // Shows the form modally over owner (may be null); 1 means the user
  // confirmed.
  virtual int32_t STDMETHODCALLTYPE ShowModal(HWND owner) = 0;
  // The language of the form's texts as the module's language code (1, 49,
  // 81); before ShowModal. A form without that language shows English.
  virtual void STDMETHODCALLTYPE SetLanguage(uint32_t languageCode) = 0;

 protected:
  ~IStandardWrapperForm() = default;
};

// The use of one assembly: its adapter library stays loaded while the
// object lives. Thread: the GUI thread.
class VAssembly {
 public:
  // Loads the adapter "<assembly name>.dll" (see Base::VAdapterLibrary).
  explicit VAssembly(const char* assemblyName, const char* directory = nullptr);
  // Gives back the wrappers still out, then ends the use.
  ~VAssembly();
  VAssembly(const VAssembly&) = delete;
  VAssembly& operator=(const VAssembly&) = delete;

  // S_OK when the adapter loaded, else why not.
  HRESULT GetLoadResult() const noexcept { return m_loadResult; }
  // A wrapper of the form type, or null (no adapter, no such type).
  IStandardWrapperForm* GetFormWrapper(const char* typeName);
  // Gives a wrapper of this assembly back; others are ignored.
  void DeleteFormWrapper(IStandardWrapperForm* wrapper);

 private:
  Base::VAdapterLibrary m_library;
  HRESULT m_loadResult;
  std::vector<std::pair<IStandardWrapperForm*, std::string>> m_wrappers;
};

}  // namespace NPeltrix
