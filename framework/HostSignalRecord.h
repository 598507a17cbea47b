// VHostSignalRecord: the control's record of one binding of a host signal
// (display text, requested name, binding name, host id, binding type), and
// the host that made the binding.
#pragma once

#include <cstdint>

#include "framework/HostInterfaces.h"
#include "platform/CString.h"
#include "platform/ComPtr.h"

class VHostSignalRecord {
 public:
  VHostSignalRecord() = default;
  VHostSignalRecord(const CString& displayName, const CString& name, const CString& bindingName,
                    uint32_t id, uint32_t type)
      : m_displayName(displayName), m_name(name), m_bindingName(bindingName), m_id(id), m_type(type) {}

  // The host's display text (code 1) as it was when the binding was made.
  const CString& GetDisplayName() const noexcept { return m_displayName; }
  // The signal name under which the binding was requested.
  const CString& GetName() const noexcept { return m_name; }
  // The name under which the host knows the binding.
  const CString& GetBindingName() const noexcept { return m_bindingName; }
  // The host id for value and text reads; 0 means not bound.
  uint32_t GetId() const noexcept { return m_id; }
  // The binding type for renaming and releasing.
  uint32_t GetType() const noexcept { return m_type; }

  bool Matches(uint32_t id, uint32_t type) const noexcept { return m_id == id && m_type == type; }
  void SetId(uint32_t id) noexcept { m_id = id; }
  void SetType(uint32_t type) noexcept { m_type = type; }

  // The host connection that made the binding (a reference of the record's
  // own), or null. A holder destroyed while still bound releases its binding
  // through it; clearing it means nobody is to be told any more.
  IHostSink12* GetBindingHost() const noexcept { return m_bindingHost.Get(); }
  void SetBindingHost(IHostSink12* host) noexcept { m_bindingHost = Base::ComPtr<IHostSink12>(host); }

 private:
  CString m_displayName;
  CString m_name;
  CString m_bindingName;
  uint32_t m_id = 0;
  uint32_t m_type = 0;
  Base::ComPtr<IHostSink12> m_bindingHost;
};
