// Automation calls by dispatch id: arguments, results and the driver.
#include "platform/ole/Dispatch.h"

#include <new>
#include <vector>

namespace Base {

namespace {

// Turns typed C++ arguments into VARIANTs, sends them through IDispatch::Invoke and turns the
// answer back into C++ values. CDispatchDriver::Invoke is the centre: property puts end in it,
// while PutPropertyByName first gets an id from GetIdOfName, which remembers ids for the attached
// object. A failed call comes back as a DispResult with its hr, and an exception arises only when
// Check or a typed accessor reads that result. The accessors go through Converted, except that
// Dispatch answers an empty or null value by itself.
std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

// The longest head is 46 characters (a dispid such as -2147483648 takes 11, the HRESULT 8), so it
// fits the 96 bytes. The description has no known length and is therefore appended to the
// std::string instead.
std::string ErrorText(HRESULT hr, DISPID dispid, const std::wstring& description) {
  char head[96];
  wsprintfA(head, "automation call %ld failed: 0x%08lX", static_cast<long>(dispid),
            static_cast<unsigned long>(hr));
  std::string text = head;
  if (!description.empty()) text += ": " + Narrow(description);
  return text;
}

// Takes ownership: the BSTR is freed and the caller's pointer set to null, so a second call gives
// empty text instead of a double free. SysStringLen keeps embedded null characters.
std::wstring TakeBstr(BSTR& s) {
  std::wstring text = s ? std::wstring(s, SysStringLen(s)) : std::wstring();
  if (s) SysFreeString(s);
  s = nullptr;
  return text;
}

BSTR AllocOrThrow(const wchar_t* text, UINT length) {
  BSTR s = SysAllocStringLen(text, length);
  if (!s) throw std::bad_alloc();
  return s;
}

}  // namespace

// The base class is built first, so ErrorText reads descriptionIn before the last initializer
// moves it away.
AutomationError::AutomationError(HRESULT hrIn, DISPID dispidIn, std::wstring descriptionIn)
    : std::runtime_error(ErrorText(hrIn, dispidIn, descriptionIn)),
      hr(hrIn),
      dispid(dispidIn),
      description(std::move(descriptionIn)) {}

// ---------------------------------------------------------------------------
DispArg::DispArg() noexcept { VariantInit(&m_var); }

DispArg::DispArg(int16_t value) noexcept : DispArg() {
  m_var.vt = VT_I2;
  m_var.iVal = value;
}
DispArg::DispArg(int32_t value) noexcept : DispArg() {
  m_var.vt = VT_I4;
  m_var.lVal = value;
}
DispArg::DispArg(long value) noexcept : DispArg() {
  m_var.vt = VT_I4;
  m_var.lVal = value;
}
DispArg::DispArg(float value) noexcept : DispArg() {
  m_var.vt = VT_R4;
  m_var.fltVal = value;
}
DispArg::DispArg(double value) noexcept : DispArg() {
  m_var.vt = VT_R8;
  m_var.dblVal = value;
}
// VARIANT_TRUE is -1, not 1, so the C++ bool cannot simply be assigned.
DispArg::DispArg(bool value) noexcept : DispArg() {
  m_var.vt = VT_BOOL;
  m_var.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}
// vt is set only after the allocation succeeded. If AllocOrThrow throws, the delegated constructor
// has already finished, so the destructor runs and must find VT_EMPTY.
DispArg::DispArg(const wchar_t* text) : DispArg() {
  m_var.bstrVal = AllocOrThrow(text ? text : L"", text ? static_cast<UINT>(wcslen(text)) : 0);
  m_var.vt = VT_BSTR;
}
DispArg::DispArg(const char* text) : DispArg() {
  m_var.bstrVal = Bstr::FromMb(text, CP_ACP).Detach();
  if (!m_var.bstrVal) m_var.bstrVal = AllocOrThrow(L"", 0);
  m_var.vt = VT_BSTR;
}
DispArg::DispArg(const CString& text) : DispArg(static_cast<const char*>(text)) {}
// The reference added here is given back by VariantClear in the destructor. A null object stays a
// valid VT_DISPATCH argument.
DispArg::DispArg(IDispatch* object) noexcept : DispArg() {
  m_var.vt = VT_DISPATCH;
  m_var.pdispVal = object;
  if (object) object->AddRef();
}
DispArg::DispArg(const ComPtr<IDispatch>& object) noexcept : DispArg(object.Get()) {}
DispArg::DispArg(IUnknown* object) noexcept : DispArg() {
  m_var.vt = VT_UNKNOWN;
  m_var.punkVal = object;
  if (object) object->AddRef();
}
DispArg::DispArg(const Variant& value) : DispArg() {
  const HRESULT hr = VariantCopy(&m_var, const_cast<VARIANT*>(value.Get()));
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  if (FAILED(hr)) throw AutomationError(hr, DISPID_UNKNOWN, L"");
}
// The source is reset to VT_EMPTY, so only the new object frees the string or releases the
// interface. The borrowed flag moves along, or the destructor would destroy the caller's array.
DispArg::DispArg(DispArg&& other) noexcept
    : m_var(other.m_var), m_borrowed(std::exchange(other.m_borrowed, false)) {
  VariantInit(&other.m_var);
}

DispArg::~DispArg() {
  // A borrowed array is the caller's; everything else was copied or referenced here.
  if (!m_borrowed) VariantClear(&m_var);
}

// The type combines the array flag with the element type: an array of doubles gives VT_ARRAY |
// VT_R8. A null array, or one whose type cannot be read, is passed as an array of VARIANT.
DispArg DispArg::Array(SAFEARRAY* array) noexcept {
  DispArg arg;
  VARTYPE element = VT_VARIANT;
  if (array && FAILED(SafeArrayGetVartype(array, &element))) element = VT_VARIANT;
  arg.m_var.vt = static_cast<VARTYPE>(VT_ARRAY | element);
  arg.m_var.parray = array;
  arg.m_borrowed = true;
  return arg;
}
// Needs no borrowed flag: VariantClear leaves the storage behind a VT_BYREF pointer alone. The
// pointer must stay valid until the call has returned.
DispArg DispArg::ByRef(VARTYPE vt, void* p) noexcept {
  DispArg arg;
  arg.m_var.vt = static_cast<VARTYPE>(VT_BYREF | vt);
  arg.m_var.byref = p;
  return arg;
}
DispArg DispArg::Ref(int16_t* p) noexcept { return ByRef(VT_I2, p); }
DispArg DispArg::Ref(int32_t* p) noexcept { return ByRef(VT_I4, p); }
DispArg DispArg::Ref(long* p) noexcept { return ByRef(VT_I4, p); }
DispArg DispArg::Ref(double* p) noexcept { return ByRef(VT_R8, p); }
DispArg DispArg::Ref(BSTR* p) noexcept { return ByRef(VT_BSTR, p); }
DispArg DispArg::Ref(VARIANT* p) noexcept { return ByRef(VT_VARIANT, p); }
DispArg DispArg::BoolRef(VARIANT_BOOL* p) noexcept { return ByRef(VT_BOOL, p); }

// ---------------------------------------------------------------------------
const DispResult& DispResult::Check() const {
  if (FAILED(hr)) throw AutomationError(hr, dispid, description);
  return *this;
}

// Converts into a fresh Variant, so value stays unchanged and can be read again as another type. A
// result of 40000 read by Int16 throws with DISP_E_OVERFLOW, while Int32 still gives 40000.
Variant DispResult::Converted(VARTYPE vt) const {
  Check();
  // A result by reference through a null pointer (also behind a VARIANT
  // reference) would be read at address 0 by the conversion.
  for (const VARIANT* v = value.Get(); v && (v->vt & VT_BYREF);
       v = v->vt == (VT_BYREF | VT_VARIANT) ? v->pvarVal : nullptr) {
    if (!v->byref) throw AutomationError(E_INVALIDARG, dispid, L"");
  }
  Variant out;
  // Invariant: numbers written as text by the object do not depend on our locale.
  const HRESULT converted =
      VariantChangeTypeEx(out.Get(), const_cast<VARIANT*>(value.Get()), LOCALE_INVARIANT, 0, vt);
  if (FAILED(converted)) throw AutomationError(converted, dispid, L"");
  return out;
}

int16_t DispResult::Int16() const { return Converted(VT_I2)->iVal; }
int32_t DispResult::Int32() const { return Converted(VT_I4)->lVal; }
double DispResult::Double() const { return Converted(VT_R8)->dblVal; }
bool DispResult::Bool() const { return Converted(VT_BOOL)->boolVal != VARIANT_FALSE; }

std::wstring DispResult::WideString() const {
  const Variant text = Converted(VT_BSTR);
  BSTR s = text->bstrVal;
  return s ? std::wstring(s, SysStringLen(s)) : std::wstring();
}

CString DispResult::String(UINT codePage) const { return BstrToMb(Converted(VT_BSTR)->bstrVal, codePage); }

ComPtr<IDispatch> DispResult::Dispatch() const {
  Check();
  const VARIANT* v = value.Get();
  // The empty kinds are sorted out before the conversion, which would reject them as a type
  // mismatch instead of giving a null object.
  const VARTYPE type = static_cast<VARTYPE>(v->vt & ~VT_BYREF);
  if (type == VT_EMPTY || type == VT_NULL) return {};
  const Variant object = Converted(VT_DISPATCH);
  return ComPtr<IDispatch>(object->pdispVal);
}

}  // namespace Base

using Base::DispArg;
using Base::DispResult;

// ---------------------------------------------------------------------------
CDispatchDriver CDispatchDriver::FromUnknown(IUnknown* object) {
  CDispatchDriver driver;
  if (object) {
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
      // QueryInterface has already added the reference, so Attach takes it over without another
      // AddRef.
      driver.m_dispatch.Attach(dispatch);
    }
  }
  return driver;
}

void CDispatchDriver::AttachDispatch(IDispatch* dispatch) noexcept {
  m_dispatch = Base::ComPtr<IDispatch>(dispatch);
  // Dispatch ids belong to one object; ids kept from the previous one could name other members
  // here.
  m_names.clear();
}

void CDispatchDriver::ReleaseDispatch() noexcept {
  m_dispatch = nullptr;
  m_names.clear();
}

DispResult CDispatchDriver::Failed(HRESULT hr) {
  DispResult result;
  result.hr = hr;
  return result;
}

DispResult CDispatchDriver::Invoke(DISPID dispid, WORD flags, const DispArg* args,
                                   size_t count) const noexcept {
  DispResult result;
  result.dispid = dispid;
  if (!m_dispatch) {
    result.hr = E_POINTER;
    return result;
  }
  try {
    // Automation wants the last argument first. The copies are shallow: the
    // DispArgs keep owning what they hold.
    std::vector<VARIANT> reversed(count);
    // With three arguments, args[0] goes to reversed[2] and args[2] to reversed[0].
    for (size_t i = 0; i < count; ++i) reversed[count - 1 - i] = args[i].Get();
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {reversed.data(), nullptr, static_cast<UINT>(count), 0};
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // Named arguments come first in the array. After the reversal the last argument, the new
    // value, is at index 0, so an indexed put is given as index, then value.
    if (put) {
      params.rgdispidNamedArgs = &named;
      params.cNamedArgs = 1;
    }
    // Zeroed so that strings the object does not fill in are null, which TakeBstr accepts.
    EXCEPINFO info = {};
    // The start value is larger than any count, so an object that names no argument leaves
    // result.argError at -1.
    UINT argError = static_cast<UINT>(-1);
    // A put has no result; some objects refuse a result slot with it.
    result.hr = m_dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                   put ? nullptr : &result.value, &info, &argError);
    if (result.hr == DISP_E_EXCEPTION) {
      // The object may delay building its texts until asked, so this must run before the fields
      // are read.
      if (info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
      result.scode = info.scode;
      result.code = info.wCode;
    }
    // Some objects fill the record on other failures too: free it always.
    result.source = Base::TakeBstr(info.bstrSource);
    result.description = Base::TakeBstr(info.bstrDescription);
    Base::TakeBstr(info.bstrHelpFile);
    if ((result.hr == DISP_E_TYPEMISMATCH || result.hr == DISP_E_PARAMNOTFOUND) &&
        argError < count) {
      // Turns the reversed index back into call order: with three arguments, index 0 from the
      // object is argument 2.
      result.argError = static_cast<int>(count - 1 - argError);
    }
    // Drops whatever a failing object left in the result slot, so a failed call has VT_EMPTY as
    // its value.
    if (FAILED(result.hr)) result.value.Clear();
  } catch (const std::bad_alloc&) {
    result.hr = E_OUTOFMEMORY;
    result.value.Clear();
  }
  return result;
}

DispResult CDispatchDriver::PutProperty(DISPID dispid, DispArg value) const noexcept {
  return Invoke(dispid, DISPATCH_PROPERTYPUT, &value, 1);
}

DispResult CDispatchDriver::PutPropertyRef(DISPID dispid, DispArg value) const noexcept {
  return Invoke(dispid, DISPATCH_PROPERTYPUTREF, &value, 1);
}

// The output is set to DISPID_UNKNOWN before anything can fail, and the object writes to a local
// id, so a failed lookup never leaves a stray value. Failures are not remembered: the next call
// asks the object again.
HRESULT CDispatchDriver::GetIdOfName(const wchar_t* name, DISPID* dispid) const {
  if (!dispid) return E_POINTER;
  *dispid = DISPID_UNKNOWN;
  if (!m_dispatch || !name) return E_POINTER;
  const auto known = m_names.find(name);
  if (known != m_names.end()) {
    *dispid = known->second;
    return S_OK;
  }
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = m_dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // The map copies the name, so the caller's buffer may go away. Two spellings that differ in case
  // get separate entries, even if the object gives both the same id.
  m_names.emplace(name, id);
  *dispid = id;
  return S_OK;
}

// The value must be moved on, since DispArg cannot be copied. When the lookup fails, no put is
// made and the result keeps DISPID_UNKNOWN.
DispResult CDispatchDriver::PutPropertyByName(const wchar_t* name, DispArg value) const {
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = GetIdOfName(name, &id);
  if (FAILED(hr)) return Failed(hr);
  return PutProperty(id, std::move(value));
}
