// The checked readers of host VARIANTs and SAFEARRAYs.
#include "platform/VariantReader.h"

#include "platform/OleTypes.h"

#include <utility>

namespace Base {
namespace {

ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_I4: return sizeof(LONG);
    default: return 0;
  }
}

// A one-dimensional array of element type vt, locked for the scope. Valid()
// only when every field a read relies on was checked: a descriptor made by a
// host need not come from SafeArrayCreate.
class CheckedVector {
 public:
  CheckedVector(SAFEARRAY* array, VARTYPE vt) {
    if (!array || array->cDims != 1 || array->cbElements != ElementSize(vt)) return;
    VARTYPE actual = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &actual)) || actual != vt) return;
    const ULONG count = array->rgsabound[0].cElements;
    if (count > 0 && !array->pvData) return;
    if (FAILED(SafeArrayLock(array))) return;
    m_array = array;
    m_count = count;
  }
  CheckedVector(const CheckedVector&) = delete;
  CheckedVector& operator=(const CheckedVector&) = delete;
  ~CheckedVector() {
    if (m_array) SafeArrayUnlock(m_array);
  }

  bool Valid() const { return m_array != nullptr; }
  ULONG Count() const { return m_count; }
  template <class T>
  const T* Data() const {
    return static_cast<const T*>(m_array->pvData);
  }

 private:
  SAFEARRAY* m_array = nullptr;
  ULONG m_count = 0;
};

// The value behind one VT_BYREF | VT_VARIANT; null for a null pointer or a
// second level of it.
const VARIANT* Target(const VARIANT* value) {
  if (!value || value->vt != (VT_BYREF | VT_VARIANT)) return value;
  const VARIANT* target = value->pvarVal;
  return target && target->vt != (VT_BYREF | VT_VARIANT) ? target : nullptr;
}

bool HoldsNothing(const VARIANT& value) { return value.vt == VT_EMPTY || value.vt == VT_NULL; }

// The array of a VARIANT of type VT_ARRAY | elementType, by value or by
// reference; null for any other type or a null pointer.
SAFEARRAY* ArrayOf(const VARIANT& value, VARTYPE elementType) {
  if ((value.vt & ~VT_BYREF) != (VT_ARRAY | elementType)) return nullptr;
  if (!(value.vt & VT_BYREF)) return value.parray;
  return value.pparray ? *value.pparray : nullptr;
}

// The text of a BSTR VARIANT (by value or by reference); false when it is
// none.
bool TextOf(const VARIANT& value, UINT codePage, CString& text) {
  if (value.vt == VT_BSTR) {
    text = BstrToMb(value.bstrVal, codePage);
    return true;
  }
  if (value.vt == (VT_BYREF | VT_BSTR) && value.pbstrVal) {
    text = BstrToMb(*value.pbstrVal, codePage);
    return true;
  }
  return false;
}

bool Int32Of(const VARIANT& value, int32_t& number) {
  if (value.vt == VT_I4) {
    number = static_cast<int32_t>(value.lVal);
    return true;
  }
  if (value.vt == (VT_BYREF | VT_I4) && value.plVal) {
    number = static_cast<int32_t>(*value.plVal);
    return true;
  }
  return false;
}

// The lines of a checked BSTR or VARIANT vector; false when it fails a check.
bool ReadLines(SAFEARRAY* array, VARTYPE vt, UINT codePage, CStringArray& lines) {
  const CheckedVector vector(array, vt);
  if (!vector.Valid()) return false;
  for (ULONG i = 0; i < vector.Count(); ++i) {
    if (vt == VT_BSTR) {
      lines.Add(BstrToMb(vector.Data<BSTR>()[i], codePage));
      continue;
    }
    CString text;
    if (TextOf(vector.Data<VARIANT>()[i], codePage, text)) lines.Add(text);
  }
  return true;
}

bool ReadInt32s(SAFEARRAY* array, VARTYPE vt, std::vector<int32_t>& values) {
  const CheckedVector vector(array, vt);
  if (!vector.Valid()) return false;
  values.reserve(vector.Count());
  for (ULONG i = 0; i < vector.Count(); ++i) {
    if (vt == VT_I4) {
      values.push_back(static_cast<int32_t>(vector.Data<LONG>()[i]));
      continue;
    }
    int32_t number = 0;
    if (!Int32Of(vector.Data<VARIANT>()[i], number)) return false;
    values.push_back(number);
  }
  return true;
}

// A list VARIANT: the array of elementType or of VARIANTs, directly or by
// reference, read by readArray into a new list that replaces out.
template <class List, class ReadArray>
HRESULT ReadList(const VARIANT* value, VARTYPE elementType, List& out, ReadArray readArray) {
  const VARIANT* target = Target(value);
  if (!target) return E_INVALIDARG;
  if (HoldsNothing(*target)) {
    out = List();
    return S_FALSE;
  }
  for (VARTYPE vt : {elementType, VARTYPE{VT_VARIANT}}) {
    SAFEARRAY* array = ArrayOf(*target, vt);
    if (!array) continue;
    List read;
    if (!readArray(array, vt, read)) return E_INVALIDARG;
    out = std::move(read);
    return S_OK;
  }
  return E_INVALIDARG;
}

}  // namespace

HRESULT ReadVariantLines(const VARIANT* value, UINT codePage, CStringArray& lines) {
  return ReadList(value, VT_BSTR, lines, [codePage](SAFEARRAY* array, VARTYPE vt, CStringArray& read) {
    return ReadLines(array, vt, codePage, read);
  });
}

HRESULT ReadVariantInt32List(const VARIANT* value, std::vector<int32_t>& values) {
  return ReadList(value, VT_I4, values, ReadInt32s);
}

HRESULT ReadVariantText(const VARIANT* value, UINT codePage, CString& text) {
  const VARIANT* target = Target(value);
  if (!target) return E_INVALIDARG;
  if (HoldsNothing(*target)) {
    text.Empty();
    return S_FALSE;
  }
  return TextOf(*target, codePage, text) ? S_OK : E_INVALIDARG;
}

HRESULT ReadBstrArray(SAFEARRAY* array, UINT codePage, CStringArray& out) {
  if (!array) return E_POINTER;
  CStringArray read;
  if (!ReadLines(array, VT_BSTR, codePage, read)) return E_INVALIDARG;
  out.Copy(read);
  return S_OK;
}

HRESULT ReadInt32Array(SAFEARRAY* array, std::vector<int32_t>& out) {
  if (!array) return E_POINTER;
  std::vector<int32_t> read;
  if (!ReadInt32s(array, VT_I4, read)) return E_INVALIDARG;
  out.swap(read);
  return S_OK;
}

HRESULT ReadInt32Array(SAFEARRAY* array, CDWordArray& out) {
  std::vector<int32_t> read;
  const HRESULT hr = ReadInt32Array(array, read);
  if (FAILED(hr)) return hr;
  CDWordArray result;
  for (int32_t v : read) result.Add(static_cast<DWORD>(v));
  out.Copy(result);
  return S_OK;
}

}  // namespace Base
