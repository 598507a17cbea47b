// NPeltrix::VAssembly: the form wrappers of one adapter library.
#include "platform/bridge/Peltrix.h"

#include <string>

namespace NPeltrix {

// Hands out the form wrappers of one adapter library and keeps each with its type name, because
// giving a wrapper back needs both. The library is loaded in the constructor, whose m_loadResult
// depends on m_library being declared, and so built, before it. The destructor returns the
// wrappers still out while the library member is alive.
VAssembly::VAssembly(const char* assemblyName, const char* directory)
    : m_loadResult(m_library.Load(assemblyName, directory)) {}

VAssembly::~VAssembly() {
  while (!m_wrappers.empty()) DeleteFormWrapper(m_wrappers.back().first);
}

IStandardWrapperForm* VAssembly::GetFormWrapper(const char* typeName) {
  if (FAILED(m_loadResult) || typeName == nullptr) return nullptr;
  // Room first, so that a made wrapper is never lost.
  m_wrappers.reserve(m_wrappers.size() + 1);
  auto* wrapper =
      static_cast<IStandardWrapperForm*>(m_library.Create(typeName, kFormInterfaceVersion));
  if (wrapper != nullptr) m_wrappers.emplace_back(wrapper, typeName);
  return wrapper;
}

void VAssembly::DeleteFormWrapper(IStandardWrapperForm* wrapper) {
  for (auto it = m_wrappers.begin(); it != m_wrappers.end(); ++it) {
    if (it->first != wrapper) continue;
    // The name is moved out first, since erase destroys the entry and Destroy still needs it.
    const std::string typeName = std::move(it->second);
    m_wrappers.erase(it);
    m_library.Destroy(typeName.c_str(), wrapper);
    return;
  }
}

}  // namespace NPeltrix
