// Base::ComPtr<T>: an owning COM interface pointer. Its address-of releases
// the old pointer first, so it can be handed straight to an out-parameter.
#pragma once

#include <unknwn.h>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Base {

template <class T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}  // NOLINT
  // Takes a new reference to p.
  explicit ComPtr(T* p) noexcept : m_ptr(p) {
    if (m_ptr) m_ptr->AddRef();
  }
  ComPtr(const ComPtr& other) noexcept : ComPtr(other.m_ptr) {}
  ComPtr(ComPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
  // From a pointer to a derived interface.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  ComPtr(const ComPtr<U>& other) noexcept : ComPtr(static_cast<T*>(other.Get())) {}  // NOLINT
  ~ComPtr() { Reset(); }

  ComPtr& operator=(const ComPtr& other) noexcept {
    ComPtr(other).Swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }

  T* Get() const noexcept { return m_ptr; }
  T* operator->() const noexcept { return m_ptr; }
  explicit operator bool() const noexcept { return m_ptr != nullptr; }

  // Releases the current pointer and returns the slot for an out-parameter.
  T** operator&() noexcept {
    Reset();
    return &m_ptr;
  }
  T** ReleaseAndGetAddressOf() noexcept { return operator&(); }
  T* const* GetAddressOf() const noexcept { return &m_ptr; }

  // Releases the pointer; returns what Release returned (0 when it was the last one).
  ULONG Reset() noexcept {
    ULONG count = 0;
    if (T* p = std::exchange(m_ptr, nullptr)) count = p->Release();
    return count;
  }
  // Takes ownership of p without AddRef.
  void Attach(T* p) noexcept {
    Reset();
    m_ptr = p;
  }
  // Gives up ownership without Release.
  T* Detach() noexcept { return std::exchange(m_ptr, nullptr); }
  void Swap(ComPtr& other) noexcept { std::swap(m_ptr, other.m_ptr); }

  template <class U>
  HRESULT As(ComPtr<U>& out) const noexcept {
    if (!m_ptr) {
      out.Reset();
      return E_POINTER;
    }
    U* p = nullptr;
    const HRESULT hr = m_ptr->QueryInterface(__uuidof(U), reinterpret_cast<void**>(&p));
    out.Attach(SUCCEEDED(hr) ? p : nullptr);
    return hr;
  }
  HRESULT AsIID(REFIID iid, void** out) const noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_ptr) return E_POINTER;
    return m_ptr->QueryInterface(iid, out);
  }
  // Hands out a new reference.
  HRESULT CopyTo(T** out) const noexcept {
    if (!out) return E_POINTER;
    *out = m_ptr;
    if (m_ptr) m_ptr->AddRef();
    return S_OK;
  }
  HRESULT CopyTo(REFIID iid, void** out) const noexcept { return AsIID(iid, out); }

  friend bool operator==(const ComPtr& a, const ComPtr& b) noexcept { return a.m_ptr == b.m_ptr; }
  friend bool operator!=(const ComPtr& a, const ComPtr& b) noexcept { return a.m_ptr != b.m_ptr; }
  friend bool operator==(const ComPtr& a, std::nullptr_t) noexcept { return a.m_ptr == nullptr; }
  friend bool operator!=(const ComPtr& a, std::nullptr_t) noexcept { return a.m_ptr != nullptr; }

 private:
  T* m_ptr = nullptr;
};

}  // namespace Base
