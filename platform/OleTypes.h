// Owners of the OLE automation types: Base::Bstr (BSTR), Base::Variant
// (VARIANT) and Base::SafeArray (SAFEARRAY), plus the conversions between
// them and 8-bit text, each with an explicit code page. The checked readers
// of host values are in platform/VariantReader.h (included here).
#pragma once

#include "platform/Collections.h"
#include "platform/CString.h"
#include "platform/VariantReader.h"

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Base {

// A null BSTR reads as empty text.
CString BstrToMb(BSTR s, UINT codePage);

class Bstr {
 public:
  Bstr() noexcept = default;
  explicit Bstr(const wchar_t* s) : m_bstr(s ? SysAllocString(s) : nullptr) {}
  Bstr(const Bstr& other) : m_bstr(other.m_bstr ? SysAllocStringLen(other.m_bstr, other.Length()) : nullptr) {}
  Bstr(Bstr&& other) noexcept : m_bstr(std::exchange(other.m_bstr, nullptr)) {}
  ~Bstr() { Reset(); }
  Bstr& operator=(Bstr other) noexcept {
    std::swap(m_bstr, other.m_bstr);
    return *this;
  }

  // A new BSTR of s (s bytes up to its end) in the given code page; a null s is empty.
  static Bstr FromMb(const char* s, UINT codePage);
  static Bstr FromMb(const CString& s, UINT codePage);

  BSTR Get() const noexcept { return m_bstr; }
  operator BSTR() const noexcept { return m_bstr; }
  UINT Length() const noexcept { return SysStringLen(m_bstr); }
  bool IsNull() const noexcept { return m_bstr == nullptr; }
  CString ToMb(UINT codePage) const { return BstrToMb(m_bstr, codePage); }

  // Frees the current string and returns the slot for an out-parameter.
  BSTR* operator&() noexcept {
    Reset();
    return &m_bstr;
  }
  void Reset() noexcept {
    if (m_bstr) SysFreeString(std::exchange(m_bstr, nullptr));
  }
  void Attach(BSTR s) noexcept {
    Reset();
    m_bstr = s;
  }
  // Hands the string to the caller, who frees it.
  BSTR Detach() noexcept { return std::exchange(m_bstr, nullptr); }

 private:
  BSTR m_bstr = nullptr;
};

class Variant {
 public:
  Variant() noexcept { VariantInit(&m_var); }
  Variant(const Variant& other) : Variant() { VariantCopy(&m_var, const_cast<VARIANT*>(&other.m_var)); }
  Variant(Variant&& other) noexcept : m_var(other.m_var) { VariantInit(&other.m_var); }
  explicit Variant(int32_t value) noexcept : Variant() {
    m_var.vt = VT_I4;
    m_var.lVal = value;
  }
  explicit Variant(double value) noexcept : Variant() {
    m_var.vt = VT_R8;
    m_var.dblVal = value;
  }
  explicit Variant(bool value) noexcept : Variant() {
    m_var.vt = VT_BOOL;
    m_var.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  }
  // Takes ownership of the BSTR.
  explicit Variant(Bstr&& value) noexcept : Variant() {
    m_var.vt = VT_BSTR;
    m_var.bstrVal = value.Detach();
  }
  ~Variant() { VariantClear(&m_var); }
  Variant& operator=(Variant other) noexcept {
    std::swap(m_var, other.m_var);
    return *this;
  }

  VARIANT* Get() noexcept { return &m_var; }
  const VARIANT* Get() const noexcept { return &m_var; }
  VARTYPE Type() const noexcept { return m_var.vt; }
  VARIANT* operator->() noexcept { return &m_var; }
  const VARIANT* operator->() const noexcept { return &m_var; }
  // Clears the current value and returns the slot for an out-parameter.
  VARIANT* operator&() noexcept {
    Clear();
    return &m_var;
  }
  void Clear() noexcept { VariantClear(&m_var); }
  // Moves the value out to a caller-owned VARIANT (which must be empty).
  void Detach(VARIANT* out) noexcept {
    if (!out) return;
    *out = m_var;
    VariantInit(&m_var);
  }
  // Converts a copy to vt; the original stays as it was.
  HRESULT ChangeType(VARTYPE vt, Variant& out) const noexcept {
    return VariantChangeType(&out, const_cast<VARIANT*>(&m_var), 0, vt);
  }

 private:
  VARIANT m_var;
};

class SafeArray {
 public:
  SafeArray() noexcept = default;
  explicit SafeArray(SAFEARRAY* p) noexcept : m_array(p) {}
  SafeArray(const SafeArray&) = delete;
  SafeArray& operator=(const SafeArray&) = delete;
  SafeArray(SafeArray&& other) noexcept : m_array(std::exchange(other.m_array, nullptr)) {}
  SafeArray& operator=(SafeArray&& other) noexcept {
    if (this != std::addressof(other)) Attach(other.Detach());
    return *this;
  }
  ~SafeArray() { Reset(); }

  SAFEARRAY* Get() const noexcept { return m_array; }
  SAFEARRAY** operator&() noexcept {
    Reset();
    return &m_array;
  }
  void Reset() noexcept {
    if (m_array) SafeArrayDestroy(std::exchange(m_array, nullptr));
  }
  void Attach(SAFEARRAY* p) noexcept {
    Reset();
    m_array = p;
  }
  SAFEARRAY* Detach() noexcept { return std::exchange(m_array, nullptr); }

 private:
  SAFEARRAY* m_array = nullptr;
};

// One-dimensional arrays with lower bound 0, owned by the caller; null when out of memory.
SAFEARRAY* MakeBstrArray(const CStringArray& items, UINT codePage);
SAFEARRAY* MakeInt32Array(const std::vector<int32_t>& items);
SAFEARRAY* MakeInt32Array(const CDWordArray& items);

}  // namespace Base
