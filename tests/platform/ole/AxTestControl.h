// The outside control of the container-site and dispatch tests: the generic
// fake with a few members that show argument order, property puts,
// by-reference outputs and exceptions.
#pragma once

#include <windows.h>

#include <string>

#include "support/FakeActiveX.h"

namespace AxTest {

// {5C1B7A1E-3D0F-4C2B-9E1A-6F0D2B8C4A10} and neighbours.
inline constexpr CLSID kClsid = {0x5c1b7a1e, 0x3d0f, 0x4c2b, {0x9e, 0x1a, 0x6f, 0x0d, 0x2b, 0x8c, 0x4a, 0x10}};
inline constexpr IID kDispatchIid = {0x5c1b7a1e, 0x3d0f, 0x4c2b, {0x9e, 0x1a, 0x6f, 0x0d, 0x2b, 0x8c, 0x4a, 0x11}};
inline constexpr IID kEventsIid = {0x5c1b7a1e, 0x3d0f, 0x4c2b, {0x9e, 0x1a, 0x6f, 0x0d, 0x2b, 0x8c, 0x4a, 0x12}};
// axhost_test.cpp repeats this text as a narrow literal for creation by ProgID, so the two have to
// change together.
inline constexpr wchar_t kProgId[] = L"Navrel.AxHostTestControl.1";

// A member takes part in two places, the names table in the constructor and the switch in
// OnInvoke; a new one needs both to be found by name and answered.
enum Member : DISPID {
  kCombine = 1,  // method: its arguments in received order as text, "l1|d2.5|bx|t1"
  kZoom = 2,     // property: get and put (the put must name DISPID_PROPERTYPUT)
  kFail = 3,     // method: raises an exception (record filled late)
  kBounds = 4,   // method (I4* left, I4* top, I4* right, I4* bottom): 10, 40, 30, 20
  kFolder = 5,   // method (BSTR* folder): "C:\Maps\"
  kEcho = 6,     // method: gives its first argument back
};

class Control : public Fake::FakeActiveX {
 public:
  Control() : FakeActiveX(kClsid, kDispatchIid, kEventsIid) {
    names = {{L"Combine", kCombine}, {L"Zoom", kZoom}, {L"Fail", kFail},
             {L"Bounds", kBounds},   {L"Folder", kFolder}, {L"Echo", kEcho}};
  }
  // Holds the last value put through kZoom, which the next get returns.
  long zoom = 100;

 protected:
  // Called by whoever receives the exception record, since kFail leaves only this function's
  // address in it. The two strings then belong to that receiver. It is static because the record
  // takes a plain function pointer.
  static HRESULT STDMETHODCALLTYPE FillFailure(EXCEPINFO* info) {
    info->bstrSource = SysAllocString(L"FakeMap");
    info->bstrDescription = SysAllocString(L"No map is open");
    info->scode = E_INVALIDARG;
    return S_OK;
  }

  // The leading letter records the argument's type beside its value, so a 16-bit 5 ("s5") and a
  // 32-bit 5 ("l5") stay distinguishable. A null BSTR reads as empty text.
  static std::wstring Describe(const VARIANT& v) {
    wchar_t text[64];
    switch (v.vt) {
      case VT_I2: return L"s" + std::to_wstring(v.iVal);
      case VT_I4: return L"l" + std::to_wstring(v.lVal);
      case VT_R4: swprintf(text, 64, L"f%g", v.fltVal); return text;
      case VT_R8: swprintf(text, 64, L"d%g", v.dblVal); return text;
      case VT_BSTR: return L"b" + std::wstring(v.bstrVal ? v.bstrVal : L"");
      case VT_BOOL: return v.boolVal ? L"t1" : L"t0";
      case VT_DISPATCH: return L"o";
      // Types not listed show their number: a by-reference I4 is 0x4003, so it gives "?16387".
      default: return L"?" + std::to_wstring(v.vt);
    }
  }

  HRESULT OnInvoke(DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                   UINT* argErr) override {
    // Named arguments are left out of the count; a property put carries one argument that is
    // named, so this is 0 for it.
    const UINT count = params->cArgs - params->cNamedArgs;
    switch (dispid) {
      case kCombine: {
        std::wstring text;
        // ArgAt counts from the first argument of the call, while rgvarg stores the last one
        // first.
        for (UINT i = 0; i < count; ++i) text += (i ? L"|" : L"") + Describe(*Fake::ArgAt(params, i));
        if (result) *result = Fake::Str(text.c_str());
        return S_OK;
      }
      case kZoom:
        // The flag is tested as a bit, so a call that combines method and property get is answered
        // as a get.
        if (flags & DISPATCH_PROPERTYGET) {
          if (result) *result = Fake::I4(zoom);
          return S_OK;
        }
        if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params->cArgs != 1) {
          return DISP_E_PARAMNOTOPTIONAL;
        }
        // The value is not converted: anything but VT_I4 is refused before zoom changes. The sole
        // argument sits at index 0, which is what argErr reports.
        if (params->rgvarg[0].vt != VT_I4) {
          if (argErr) *argErr = 0;
          return DISP_E_TYPEMISMATCH;
        }
        zoom = params->rgvarg[0].lVal;
        return S_OK;
      case kFail:
        // A caller may pass no record; the result is an exception either way.
        if (info) {
          *info = {};
          info->pfnDeferredFillIn = &FillFailure;
        }
        return DISP_E_EXCEPTION;
      case kBounds: {
        const long values[] = {10, 40, 30, 20};
        if (count != 4) return DISP_E_BADPARAMCOUNT;
        // All four types are checked before the first write, so a refused call leaves the caller's
        // variables as they were.
        for (UINT i = 0; i < 4; ++i) {
          if (Fake::ArgAt(params, i)->vt != (VT_BYREF | VT_I4)) {
            // argErr is an index into the reversed rgvarg: with four arguments, the first one (i =
            // 0) is reported as 3.
            if (argErr) *argErr = params->cArgs - 1 - i;
            return DISP_E_TYPEMISMATCH;
          }
        }
        for (UINT i = 0; i < 4; ++i) *Fake::ArgAt(params, i)->plVal = values[i];
        return S_OK;
      }
      case kFolder: {
        VARIANT* out = Fake::ArgAt(params, 0);
        if (!out || out->vt != (VT_BYREF | VT_BSTR)) return DISP_E_TYPEMISMATCH;
        // The callee replaces a by-reference string, so the old one is freed first or it would
        // leak. The new one belongs to the caller.
        SysFreeString(*out->pbstrVal);
        *out->pbstrVal = SysAllocString(L"C:\\Maps\\");
        return S_OK;
      }
      case kEcho:
        // VariantCopy clears the destination before writing, so result must already be an
        // initialised VARIANT. Strings are duplicated and objects gain a reference, leaving the
        // caller to clear its own value.
        if (result && count > 0) return VariantCopy(result, Fake::ArgAt(params, 0));
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }
};

}  // namespace AxTest
