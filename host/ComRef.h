// ComRef: the host's owning COM interface pointer. The host library stands on
// its own (it must embed any control, not only ours), so it keeps this small
// holder instead of reaching into the module's platform layer.
#pragma once

#include <windows.h>
#include <unknwn.h>

#include <utility>

namespace Host {

template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(std::nullptr_t) {}
  // Takes a new reference on p.
  explicit ComRef(T* p) : m_p(p) {
    if (m_p) m_p->AddRef();
  }
  ComRef(const ComRef& other) : ComRef(other.m_p) {}
  ComRef(ComRef&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ComRef& operator=(const ComRef& other) {
    ComRef(other).Swap(*this);
    return *this;
  }
  ComRef& operator=(ComRef&& other) noexcept {
    ComRef(std::move(other)).Swap(*this);
    return *this;
  }
  ~ComRef() { Reset(); }

  // Adopts p without adding a reference.
  static ComRef Attach(T* p) {
    ComRef r;
    r.m_p = p;
    return r;
  }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(m_p, nullptr); }
  // Releases and returns what the final Release answered (0 when empty).
  ULONG Reset() {
    T* p = std::exchange(m_p, nullptr);
    return p ? p->Release() : 0;
  }
  // The address for an out parameter: releases what was held first.
  T** Put() {
    Reset();
    return &m_p;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  void Swap(ComRef& other) noexcept { std::swap(m_p, other.m_p); }

  // QueryInterface into another holder; the HRESULT of the call.
  template <class U>
  HRESULT As(REFIID iid, ComRef<U>& out) const {
    if (!m_p) return E_POINTER;
    return m_p->QueryInterface(iid, out.PutVoid());
  }

 private:
  T* m_p = nullptr;
};

}  // namespace Host
