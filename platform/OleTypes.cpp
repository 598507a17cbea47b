// Conversions between BSTR, SAFEARRAY and 8-bit text.
#include "platform/OleTypes.h"

#include <cstring>

namespace Base {

CString BstrToMb(BSTR s, UINT codePage) {
  if (!s) return CString();
  // The length comes from SysStringLen, so a null character inside the text does not cut it short.
  return WideToMb(s, static_cast<int>(SysStringLen(s)), codePage);
}

namespace {

Bstr MakeBstr(const char* s, int len, UINT codePage) {
  const std::wstring w = MbToWide(s, len, codePage);
  Bstr out;
  // Empty text gives a non-null BSTR of length 0; null means that the allocation failed, which
  // MakeBstrArray tests for.
  out.Attach(SysAllocStringLen(w.data(), static_cast<UINT>(w.size())));
  return out;
}

// Keeps the array's data locked for the scope.
class DataAccess {
 public:
  explicit DataAccess(SAFEARRAY* array) : m_array(array) { m_hr = SafeArrayAccessData(array, &m_data); }
  DataAccess(const DataAccess&) = delete;
  DataAccess& operator=(const DataAccess&) = delete;
  ~DataAccess() {
    // Only a successful access took a lock, so only then is there one to give back.
    if (SUCCEEDED(m_hr)) SafeArrayUnaccessData(m_array);
  }
  HRESULT Result() const { return m_hr; }
  void* Data() const { return m_data; }

 private:
  SAFEARRAY* m_array;
  void* m_data = nullptr;
  HRESULT m_hr;
};

SAFEARRAY* MakeVector(VARTYPE vt, size_t count) {
  // A larger count would not fit the LONG index that MakeBstrArray passes, nor, above 32 bits, the
  // ULONG bound.
  if (count > 0x7FFFFFFF) return nullptr;
  SAFEARRAYBOUND bound{static_cast<ULONG>(count), 0};
  return SafeArrayCreate(vt, 1, &bound);
}

template <class Source>
SAFEARRAY* MakeInt32Vector(const Source& items, size_t count) {
  SafeArray array(MakeVector(VT_I4, count));
  if (!array.Get()) return nullptr;
  {
    // The inner block ends the access before Detach, so the caller gets an unlocked array;
    // SafeArrayDestroy refuses a locked one.
    DataAccess access(array.Get());
    if (FAILED(access.Result())) return nullptr;
    LONG* out = static_cast<LONG*>(access.Data());
    // DWORD items keep their bits: 0xFFFFFFFF is stored as -1.
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<LONG>(items[static_cast<INT_PTR>(i)]);
  }
  return array.Detach();
}

}  // namespace

Bstr Bstr::FromMb(const char* s, UINT codePage) {
  return MakeBstr(s, s ? static_cast<int>(std::strlen(s)) : 0, codePage);
}

Bstr Bstr::FromMb(const CString& s, UINT codePage) { return MakeBstr(s.GetString(), s.GetLength(), codePage); }

SAFEARRAY* MakeBstrArray(const CStringArray& items, UINT codePage) {
  const size_t count = static_cast<size_t>(items.GetSize());
  // The elements start as null, so on an early return the owner destroys the array and frees just
  // the strings already put in.
  SafeArray array(MakeVector(VT_BSTR, count));
  if (!array.Get()) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    Bstr item = Bstr::FromMb(items[static_cast<INT_PTR>(i)], codePage);
    if (item.IsNull()) return nullptr;
    LONG index = static_cast<LONG>(i);
    // SafeArrayPutElement copies the string.
    if (FAILED(SafeArrayPutElement(array.Get(), &index, item.Get()))) return nullptr;
  }
  return array.Detach();
}

SAFEARRAY* MakeInt32Array(const std::vector<int32_t>& items) {
  return MakeInt32Vector(items, items.size());
}

SAFEARRAY* MakeInt32Array(const CDWordArray& items) {
  return MakeInt32Vector(items, static_cast<size_t>(items.GetSize()));
}

}  // namespace Base
