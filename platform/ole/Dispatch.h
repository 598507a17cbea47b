// Automation calls into an outside object by dispatch id: CDispatchDriver
// (property get and put, method calls, name lookup), DispArg (one typed
// argument, by value or by reference), DispResult (the outcome, with the
// object's exception record) and Base::AutomationError (what the typed
// accessors of a failed result throw).
//
// Errors: CDispatchDriver never throws; every call gives a DispResult whose
// hr says how it went. The typed accessors (Int32(), Double(), ...) and
// Check() throw Base::AutomationError when the call failed or the value does
// not convert, so a sequence of calls can be written straight and guarded
// once. Whoever uses them catches AutomationError in the operation that made
// the calls (it never crosses a COM method or window procedure: those end in
// Base::ComBoundary / the window procedure's own catch anyway).
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/CString.h"
#include "platform/ComPtr.h"
#include "platform/OleTypes.h"

namespace Base {

// A failed automation call or a result of the wrong kind.
class AutomationError : public std::runtime_error {
 public:
  AutomationError(HRESULT hr, DISPID dispid, std::wstring description);
  // The call's HRESULT (DISP_E_EXCEPTION when the object raised an exception,
  // DISP_E_TYPEMISMATCH when the result did not convert).
  HRESULT hr;
  DISPID dispid;
  // The object's own text, when it gave one.
  std::wstring description;
};

// One argument. By-value strings are copied into a BSTR that the argument
// owns; objects and arrays are borrowed (the caller keeps them alive for the
// call). By-reference arguments point at the caller's storage, which the
// callee may change; for an out string pass &bstr of a Base::Bstr, which
// then owns what the callee stored. There is deliberately no constructor from a plain pointer to a
// number: say Ref(...) or BoolRef(...).
class DispArg {
 public:
  DispArg(int16_t value) noexcept;  // NOLINT: VT_I2
  DispArg(int32_t value) noexcept;  // NOLINT: VT_I4
  DispArg(long value) noexcept;     // NOLINT: VT_I4 (LONG is 32 bits here)
  DispArg(float value) noexcept;    // NOLINT: VT_R4
  DispArg(double value) noexcept;   // NOLINT: VT_R8
  DispArg(bool value) noexcept;     // NOLINT: VT_BOOL
  DispArg(const wchar_t* text);     // NOLINT: VT_BSTR; null is an empty string
  // 8-bit text in the ANSI code page.
  DispArg(const char* text);     // NOLINT: VT_BSTR
  DispArg(const CString& text);  // NOLINT: VT_BSTR
  DispArg(IDispatch* object) noexcept;  // NOLINT: VT_DISPATCH, borrowed
  DispArg(const ComPtr<IDispatch>& object) noexcept;  // NOLINT
  DispArg(IUnknown* object) noexcept;  // NOLINT: VT_UNKNOWN, borrowed
  // A copy of any VARIANT.
  DispArg(const Variant& value);  // NOLINT
  DispArg(DispArg&& other) noexcept;
  DispArg(const DispArg&) = delete;
  DispArg& operator=(const DispArg&) = delete;
  DispArg& operator=(DispArg&&) = delete;
  ~DispArg();

  // A SAFEARRAY by value (VT_ARRAY with the array's element type), borrowed.
  static DispArg Array(SAFEARRAY* array) noexcept;
  // By reference: VT_BYREF with VT_I2, VT_I4, VT_R8, VT_BSTR, VT_VARIANT.
  static DispArg Ref(int16_t* p) noexcept;
  static DispArg Ref(int32_t* p) noexcept;
  static DispArg Ref(long* p) noexcept;
  static DispArg Ref(double* p) noexcept;
  // Pass &bstr of a Base::Bstr (its address-of frees the old text): what the
  // callee stores there is then the Bstr's. Likewise &variant of a Variant.
  static DispArg Ref(BSTR* p) noexcept;
  static DispArg Ref(VARIANT* p) noexcept;
  // VT_BYREF|VT_BOOL (VARIANT_BOOL is a short, so it needs its own name).
  static DispArg BoolRef(VARIANT_BOOL* p) noexcept;

  const VARIANT& Get() const noexcept { return m_var; }

 private:
  DispArg() noexcept;
  static DispArg ByRef(VARTYPE vt, void* p) noexcept;
  VARIANT m_var;
  // The array of Array(): not ours to destroy.
  bool m_borrowed = false;
};

// The outcome of one call.
class DispResult {
 public:
  // S_OK when it went through; otherwise what Invoke returned (or what kept
  // the call from being made: E_POINTER without an object, E_OUTOFMEMORY).
  HRESULT hr = E_FAIL;
  DISPID dispid = DISPID_UNKNOWN;
  // The result (VT_EMPTY when the member gives none or the call failed).
  Variant value;
  // With DISP_E_EXCEPTION: the object's exception record, deferred fill-in done.
  SCODE scode = S_OK;
  WORD code = 0;
  std::wstring source;
  std::wstring description;
  // With DISP_E_TYPEMISMATCH or DISP_E_PARAMNOTFOUND: the argument the object
  // named, counted in call order from 0; -1 when it named none.
  int argError = -1;

  bool Succeeded() const noexcept { return SUCCEEDED(hr); }
  explicit operator bool() const noexcept { return Succeeded(); }

  // Throws AutomationError when the call failed; else returns itself.
  const DispResult& Check() const;
  // The value converted (locale-independent, by-reference values read
  // through); throw AutomationError when the call failed or the value does
  // not convert (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
  int16_t Int16() const;
  int32_t Int32() const;
  double Double() const;
  bool Bool() const;
  // Text in the code page (ANSI by default).
  CString String(UINT codePage = CP_ACP) const;
  std::wstring WideString() const;
  // An object result; null for VT_EMPTY/VT_NULL/a null VT_DISPATCH.
  ComPtr<IDispatch> Dispatch() const;

 private:
  Variant Converted(VARTYPE vt) const;
};

}  // namespace Base

// An IDispatch and the calls on it. Copying shares the
// object. Calls run on the thread the object lives on (the caller's
// apartment); the driver itself holds no lock.
class CDispatchDriver {
 public:
  CDispatchDriver() noexcept = default;
  // Takes a new reference.
  explicit CDispatchDriver(IDispatch* dispatch) noexcept : m_dispatch(dispatch) {}
  explicit CDispatchDriver(Base::ComPtr<IDispatch> dispatch) noexcept : m_dispatch(std::move(dispatch)) {}
  // The object's IDispatch by QueryInterface; empty when it has none.
  static CDispatchDriver FromUnknown(IUnknown* object);

  IDispatch* GetDispatch() const noexcept { return m_dispatch.Get(); }
  explicit operator bool() const noexcept { return m_dispatch != nullptr; }
  // Takes a new reference to dispatch (null empties the driver).
  void AttachDispatch(IDispatch* dispatch) noexcept;
  void ReleaseDispatch() noexcept;

  // The general call: args in call order (the driver reverses them into
  // DISPPARAMS); a property put names its value DISPID_PROPERTYPUT.
  Base::DispResult Invoke(DISPID dispid, WORD flags, const Base::DispArg* args,
                          size_t count) const noexcept;
  Base::DispResult Invoke(DISPID dispid, WORD flags,
                          std::initializer_list<Base::DispArg> args) const noexcept {
    return Invoke(dispid, flags, args.begin(), args.size());
  }

  // A method: Call(0x36, x, y); by-reference outs as DispArg::Ref(&left).
  // Building a string argument may throw std::bad_alloc.
  template <class... A>
  Base::DispResult Call(DISPID dispid, A&&... args) const {
    return Invoke(dispid, DISPATCH_METHOD, {Base::DispArg(std::forward<A>(args))...});
  }
  // A property get; arguments only for indexed properties.
  template <class... A>
  Base::DispResult GetProperty(DISPID dispid, A&&... index) const {
    return Invoke(dispid, DISPATCH_PROPERTYGET, {Base::DispArg(std::forward<A>(index))...});
  }
  // A property put (PutPropertyRef: by reference, for objects).
  Base::DispResult PutProperty(DISPID dispid, Base::DispArg value) const noexcept;
  Base::DispResult PutPropertyRef(DISPID dispid, Base::DispArg value) const noexcept;

  // The id of a member name: GetIDsOfNames with IID_NULL and
  // LOCALE_SYSTEM_DEFAULT. *dispid is DISPID_UNKNOWN on failure
  // (DISP_E_UNKNOWNNAME for a name the object lacks, E_POINTER without object).
  // Found names are kept, so asking again costs nothing.
  HRESULT GetIdOfName(const wchar_t* name, DISPID* dispid) const;
  // A method or property get by name; a failed lookup is the result's hr.
  template <class... A>
  Base::DispResult CallByName(const wchar_t* name, A&&... args) const {
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = GetIdOfName(name, &id);
    if (FAILED(hr)) return Failed(hr);
    return Call(id, std::forward<A>(args)...);
  }
  template <class... A>
  Base::DispResult GetPropertyByName(const wchar_t* name, A&&... index) const {
    DISPID id = DISPID_UNKNOWN;
    const HRESULT hr = GetIdOfName(name, &id);
    if (FAILED(hr)) return Failed(hr);
    return GetProperty(id, std::forward<A>(index)...);
  }
  Base::DispResult PutPropertyByName(const wchar_t* name, Base::DispArg value) const;

 private:
  static Base::DispResult Failed(HRESULT hr);
  Base::ComPtr<IDispatch> m_dispatch;
  // Names found so far (as given; the object decides about case).
  mutable std::map<std::wstring, DISPID> m_names;
};
