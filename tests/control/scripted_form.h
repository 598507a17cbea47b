// A scripted signal-mapping form for the tests: served by the bridge as the
// forms assembly's adapter from inside the test process. It records what the
// control sends it (UTF-16 texts as 8-bit in the ANSI code page) and runs a
// script of the test in place of its modal loop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "control/SignalMappingDlg.h"
#include "platform/bridge/AdapterLibrary.h"
#include "platform/bridge/Peltrix.h"

namespace FormTesting {

struct Received {
  uint32_t id;
  std::string text;
  uint32_t size;
};

class ScriptedForm : public NPeltrix::IStandardWrapperForm {
 public:
  void STDMETHODCALLTYPE SetListener(NPeltrix::IDotNetListener* l) override { listener = l; }
  void STDMETHODCALLTYPE SendData(uint32_t id, const void* data, uint32_t size) override {
    std::string text;
    if (id == SignalMapping::kRows || id == SignalMapping::kModuleDirectory) {
      const std::wstring wide(static_cast<const wchar_t*>(data), size / sizeof(wchar_t));
      const int n = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
      text.resize(static_cast<size_t>(n > 0 ? n : 0));
      if (n > 0)
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                              nullptr, nullptr);
    } else {
      text.assign(static_cast<const char*>(data), size);
    }
    received.push_back({id, text, size});
  }
  int32_t STDMETHODCALLTYPE ShowModal(HWND ownerWindow) override {
    owner = ownerWindow;
    ++shown;
    return script ? script(*this) : 1;
  }
  void STDMETHODCALLTYPE SetLanguage(uint32_t code) override { language = code; }

  // A message of the form to the control, UTF-16 with its true size.
  int32_t Send(uint32_t id, const std::wstring& text) {
    return listener->OnMessage(id, text.c_str(), static_cast<uint32_t>(text.size() * sizeof(wchar_t)));
  }
  // Message 49 with the rows (8-bit test text, widened) and the result 1.
  int32_t Answer(const std::string& rows) {
    Send(SignalMapping::kResultRows, std::wstring(rows.begin(), rows.end()));
    return 1;
  }
  std::vector<uint32_t> ReceivedIds() const {
    std::vector<uint32_t> ids;
    for (const Received& r : received) ids.push_back(r.id);
    return ids;
  }
  std::string TextOf(uint32_t id) const {
    for (const Received& r : received)
      if (r.id == id) return r.text;
    return "<not received>";
  }

  std::function<int32_t(ScriptedForm&)> script;
  NPeltrix::IDotNetListener* listener = nullptr;
  std::vector<Received> received;
  HWND owner = reinterpret_cast<HWND>(-1);
  uint32_t language = 0;
  int shown = 0;
};

// Serves the forms assembly from the test while it lives. Each form it
// makes is `form`, reset; refuse makes the adapter answer no form.
class ScriptedAdapter {
 public:
  ScriptedAdapter() {
    s_current = this;
    Base::VAdapterLibrary::RegisterInProcess(SignalMapping::kAssemblyName, &Create, &Destroy);
  }
  ~ScriptedAdapter() {
    Base::VAdapterLibrary::RegisterInProcess(SignalMapping::kAssemblyName, nullptr, nullptr);
    s_current = nullptr;
  }
  ScriptedAdapter(const ScriptedAdapter&) = delete;
  ScriptedAdapter& operator=(const ScriptedAdapter&) = delete;

  ScriptedForm form;
  bool refuse = false;
  int created = 0;
  int destroyed = 0;
  std::string typeAsked;

 private:
  static HRESULT __stdcall Create(const char* typeName, uint32_t version, void** object) {
    ScriptedAdapter* self = s_current;
    *object = nullptr;
    self->typeAsked = typeName;
    if (self->refuse || version != NPeltrix::kFormInterfaceVersion) return E_NOINTERFACE;
    ++self->created;
    self->form.received.clear();
    self->form.listener = nullptr;
    *object = static_cast<NPeltrix::IStandardWrapperForm*>(&self->form);
    return S_OK;
  }
  static void __stdcall Destroy(const char*, void* object) {
    if (object == static_cast<NPeltrix::IStandardWrapperForm*>(&s_current->form)) ++s_current->destroyed;
  }
  static inline ScriptedAdapter* s_current = nullptr;
};

}  // namespace FormTesting
