// A MappleX control for tests, on the generic fake outside control: it
// answers exactly the dispatch ids the back-end uses, checks the argument
// types of each call and logs it ("0x0A(175)"), computes its view from its
// centre, level, percent and window size (units per pixel =
// base[level] * 100 / percent with base {2000, 400, 80}), keeps symbols and
// styles, and fires its view event (11) after every change of the view.
// Knobs make single calls fail, freeze the view, report odd levels, or
// answer "taken" for every symbol id.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "maps/MapWnd.h"
#include "support/FakeActiveX.h"

namespace MappleXTesting {

// {7E3A51C2-1B4D-4F60-9A2E-5C7B8D9E0F11} and neighbours: the fake's own interfaces.
inline constexpr IID kDispatchIid = {0x7e3a51c2, 0x1b4d, 0x4f60, {0x9a, 0x2e, 0x5c, 0x7b, 0x8d, 0x9e, 0x0f, 0x11}};
// Differs from kDispatchIid in its last byte only; the base class takes it as the interface of the
// events.
inline constexpr IID kEventsIid = {0x7e3a51c2, 0x1b4d, 0x4f60, {0x9a, 0x2e, 0x5c, 0x7b, 0x8d, 0x9e, 0x0f, 0x12}};

// OnInvoke carries the behaviour: it changes the model fields, and View derives the visible area
// from them at each request. A test may also write the fields directly, but that fires no event,
// unlike the same change made by a dispatch call.
class FakeMappleX : public Fake::FakeActiveX {
 public:
  FakeMappleX() : FakeActiveX(Maps::CLSID_MappleXControl, kDispatchIid, kEventsIid) {
    // 32 x 32 pixels at one bit each take 1024 / 8 = 128 bytes. An AND mask of zeros with an XOR
    // mask of ones gives a solid white icon.
    const BYTE andMask[128] = {};
    BYTE xorMask[128];
    for (BYTE& b : xorMask) b = 0xFF;
    icon = ::CreateIcon(nullptr, 32, 32, 1, 1, andMask, xorMask);
  }

  // --- Model ---
  int32_t cx = 503100000;
  // With 3600000 units to a degree the starting centre is 503100000 / 3600000 = 139.75 east and
  // 128448000 / 3600000 = 35.68 north.
  int32_t cy = 128448000;
  int16_t level = 0;
  // With level 0 this gives 2000 * 100 / 200 = 1000 units per pixel, so a 400 x 300 window shows
  // 400000 x 300000 units.
  int16_t percent = 200;
  // "Road" and "road" differ in letter case only and count as two styles, because 0x5A compares
  // names exactly.
  std::vector<std::wstring> styles{L"Std", L"Road", L"road"};
  std::wstring currentStyle = L"Std";
  int32_t iconCount = 5;
  HICON icon = nullptr;
  std::wstring folder;
  std::map<int32_t, std::wstring> symbols;
  // Ids that 0x1C reports as taken although symbols has no entry for them; 0x1D cannot free them.
  std::set<int32_t> preTaken;

  // --- Knobs ---
  std::set<DISPID> failing;
  bool alwaysTaken = false;
  bool frozenView = false;  // 0x13 always reports the first view it gave
  int16_t reportedLevel = -1;  // >= 0: what 0x11 answers whatever the level

  // --- Records ---
  std::vector<std::string> log;
  int viewEvents = 0;

  // Selects log entries by their beginning, in call order: "0x0A(" finds the calls of 0x0A,
  // "0x02=" the property puts of 0x02.
  std::vector<std::string> Calls(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& entry : log)
      if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    return out;
  }
  int ClientW() const { return Client().right; }
  int ClientH() const { return Client().bottom; }
  // A higher percent shows a smaller area: level 1 at 50 percent gives 400 * 100 / 50 = 800 units,
  // at 200 percent 200. A level outside 0 to 2 uses the nearest base; percent is the divisor and
  // must not be 0.
  double UnitsPerPixel() const {
    static const double kBase[] = {2000.0, 400.0, 80.0};
    return kBase[level < 0 ? 0 : level > 2 ? 2 : level] * 100.0 / percent;
  }
  // Latitude grows upwards, so t is greater than b. From the starting values at 400 x 300 pixels:
  // l 502900000, r 503300000, t 128598000, b 128298000.
  void View(int32_t& l, int32_t& t, int32_t& r, int32_t& b) const {
    const double u = UnitsPerPixel();
    l = static_cast<int32_t>(cx - ClientW() * u / 2);
    r = static_cast<int32_t>(cx + ClientW() * u / 2);
    t = static_cast<int32_t>(cy + ClientH() * u / 2);
    b = static_cast<int32_t>(cy - ClientH() * u / 2);
  }
  int64_t ViewWidth() const {
    int32_t l, t, r, b;
    View(l, t, r, b);
    // Widened before the subtraction, because the distance between two 32-bit edges may not fit in
    // 32 bits.
    return static_cast<int64_t>(r) - l;
  }
  int64_t ViewHeight() const {
    int32_t l, t, r, b;
    View(l, t, r, b);
    return static_cast<int64_t>(t) - b;
  }

 protected:
  // Protected, so code outside the class cannot delete the fake directly. The icon belongs to the
  // fake, and handles given out by 0x16 end with it.
  ~FakeMappleX() override { ::DestroyIcon(icon); }

  // Each call is logged first, then checked against failing, then against its argument types, and
  // only then carried out. A refused or unknown call therefore still appears in the log.
  HRESULT OnInvoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                   UINT* argErr) override {
    // Positional arguments only. The value of a property put is a named argument, so it does not
    // count here.
    const UINT count = params->cArgs - params->cNamedArgs;
    std::string entry = Hex(id);
    if ((flags & DISPATCH_PROPERTYPUT) != 0 && params->cArgs > 0) {
      entry += "=" + Describe(params->rgvarg[0]);
    } else {
      entry += "(";
      for (UINT i = 0; i < count; ++i) entry += (i ? "," : "") + Describe(*Fake::ArgAt(params, i));
      entry += ")";
    }
    log.push_back(entry);
    if (failing.count(id) != 0) return DISP_E_EXCEPTION;
    const auto arg = [&](UINT i) { return Fake::ArgAt(params, i); };
    // The types the control declares; anything else is refused.
    const auto expect = [&](std::initializer_list<VARTYPE> types) {
      if (count != types.size()) return false;
      UINT i = 0;
      for (VARTYPE vt : types) {
        if (arg(i)->vt != vt) {
          if (argErr != nullptr) *argErr = count - 1 - i;
          return false;
        }
        ++i;
      }
      return true;
    };
    // Takes over the variant: it moves to the caller's result, or is cleared when the caller wants
    // none.
    const auto set = [&](VARIANT v) {
      if (result != nullptr) *result = v;
      else VariantClear(&v);
    };
    switch (id) {
      // These two ids work as property puts only, and each moves one coordinate and fires its own
      // event. Moving both this way gives two events, against one from 0x36.
      case 0x02:
      case 0x03:
        if ((flags & DISPATCH_PROPERTYPUT) == 0 || params->cNamedArgs != 1 ||
            params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || params->rgvarg[0].vt != VT_I4)
          return DISP_E_TYPEMISMATCH;
        (id == 0x02 ? cx : cy) = params->rgvarg[0].lVal;
        return ViewChanged();
      case 0x0A:
        if (!expect({VT_I2})) return DISP_E_TYPEMISMATCH;
        percent = arg(0)->iVal;
        set(Fake::I2(percent));
        return ViewChanged();
      case 0x0B: set(Fake::I2(percent)); return S_OK;
      // The order is the reverse of the puts: 0x0F reads cy and 0x10 reads cx, while 0x02 writes
      // cx and 0x03 writes cy.
      case 0x0F: set(Fake::I4(cy)); return S_OK;
      case 0x10: set(Fake::I4(cx)); return S_OK;
      case 0x11: set(Fake::I2(reportedLevel >= 0 ? reportedLevel : level)); return S_OK;
      case 0x13: {
        if (!expect({VT_I4 | VT_BYREF, VT_I4 | VT_BYREF, VT_I4 | VT_BYREF, VT_I4 | VT_BYREF}))
          return DISP_E_TYPEMISMATCH;
        int32_t l, t, r, b;
        View(l, t, r, b);
        // The first request with the knob on fixes the rectangle. The model keeps moving and
        // events still fire, but later requests get the old edges.
        if (frozenView) {
          if (!frozen) {
            frozenRect = RECT{l, t, r, b};
            frozen = true;
          }
          l = frozenRect.left;
          t = frozenRect.top;
          r = frozenRect.right;
          b = frozenRect.bottom;
        }
        *arg(0)->plVal = l;
        *arg(1)->plVal = t;
        *arg(2)->plVal = r;
        *arg(3)->plVal = b;
        return S_OK;
      }
      case 0x14: {
        if (!expect({VT_I2})) return DISP_E_TYPEMISMATCH;
        // One step is a quarter of the view: 100000 units sideways and 75000 up or down when
        // 400000 x 300000 are shown. Another direction than 0 to 3 answers false and fires no
        // event.
        const int32_t qx = static_cast<int32_t>(ViewWidth() / 4);
        const int32_t qy = static_cast<int32_t>(ViewHeight() / 4);
        switch (arg(0)->iVal) {
          case 0: cy += qy; break;
          case 1: cy -= qy; break;
          case 2: cx -= qx; break;
          case 3: cx += qx; break;
          default: set(Fake::Bool(false)); return S_OK;
        }
        set(Fake::Bool(true));
        return ViewChanged();
      }
      case 0x16:
        // The same icon answers every id. The cast to 32 bits keeps the handle usable, since
        // Windows handles have only 32 significant bits in a 64-bit process too.
        if (!expect({VT_I4})) return DISP_E_TYPEMISMATCH;
        set(Fake::I4(static_cast<long>(reinterpret_cast<LONG_PTR>(icon))));
        return S_OK;
      case 0x17: set(Fake::I4(iconCount)); return S_OK;
      case 0x18:
        if (!expect({VT_I4})) return DISP_E_TYPEMISMATCH;
        set(Fake::I4(0));
        return S_OK;
      case 0x1A:
        if (!expect({VT_I4, VT_I4, VT_I4, VT_BSTR})) return DISP_E_TYPEMISMATCH;
        // An id already present gets the new name without an error, and a null string is kept as
        // an empty one. The second and third arguments appear only in the log.
        symbols[arg(0)->lVal] = arg(3)->bstrVal != nullptr ? arg(3)->bstrVal : L"";
        set(Fake::Bool(true));
        return S_OK;
      case 0x1C: {
        if (!expect({VT_I4})) return DISP_E_TYPEMISMATCH;
        // True means that the id is free: not added through 0x1A, not in preTaken, and alwaysTaken
        // off.
        const int32_t symbol = arg(0)->lVal;
        set(Fake::Bool(!alwaysTaken && symbols.count(symbol) == 0 && preTaken.count(symbol) == 0));
        return S_OK;
      }
      case 0x1D:
        if (!expect({VT_I4})) return DISP_E_TYPEMISMATCH;
        set(Fake::Bool(symbols.erase(arg(0)->lVal) != 0));
        return S_OK;
      case 0x2B:
      case 0x2C:
        if (!expect({VT_I2})) return DISP_E_TYPEMISMATCH;
        set(Fake::I2(arg(0)->iVal));
        return S_OK;
      case 0x36:
        if (!expect({VT_I4, VT_I4})) return DISP_E_TYPEMISMATCH;
        // Both coordinates change before the single event, so no half-moved view is reported.
        cx = arg(0)->lVal;
        cy = arg(1)->lVal;
        set(Fake::Bool(true));
        return ViewChanged();
      case 0x38:
        if (!expect({VT_I2})) return DISP_E_TYPEMISMATCH;
        level = arg(0)->iVal;
        set(Fake::I2(level));
        return ViewChanged();
      case 0x3E:
        // The caller's string is freed before its pointer is replaced, and the caller then owns
        // the new one; a null string is fine, as SysFreeString ignores it.
        if (!expect({VT_BSTR | VT_BYREF})) return DISP_E_TYPEMISMATCH;
        ::SysFreeString(*arg(0)->pbstrVal);
        *arg(0)->pbstrVal = ::SysAllocString(folder.c_str());
        return S_OK;
      case 0x3F:
        // Only the first and third arguments count, so the distance is purely east to west: 400000
        // units give 400000 * 0.0309 = 12360.
        if (!expect({VT_I4, VT_I4, VT_I4, VT_I4})) return DISP_E_TYPEMISMATCH;
        // About 31 metres per 1000 units along a parallel near 35 degrees.
        set(Fake::R8(std::abs(static_cast<double>(arg(2)->lVal) - arg(0)->lVal) * 0.0309));
        return S_OK;
      case 0x40:
        if (!expect({VT_I4, VT_I4})) return DISP_E_TYPEMISMATCH;
        set(Fake::I4(0));
        return S_OK;
      case 0x53:
        if (!expect({VT_I4, VT_I4, VT_I4})) return DISP_E_TYPEMISMATCH;
        set(Fake::I4(0));
        return S_OK;
      case 0x54:
        // Only the second string is filled in; the first stays as the caller passed it.
        if (!expect({VT_BSTR | VT_BYREF, VT_BSTR | VT_BYREF})) return DISP_E_TYPEMISMATCH;
        ::SysFreeString(*arg(1)->pbstrVal);
        *arg(1)->pbstrVal = ::SysAllocString(currentStyle.c_str());
        set(Fake::Bool(true));
        return S_OK;
      case 0x58: set(Fake::I2(static_cast<short>(styles.size()))); return S_OK;
      case 0x59: {
        if (!expect({VT_I2, VT_BSTR | VT_BYREF})) return DISP_E_TYPEMISMATCH;
        const int16_t index = arg(0)->iVal;
        // An index outside the list is no failed call: it gives an empty name, the answer false
        // and S_OK.
        const bool known = index >= 0 && static_cast<size_t>(index) < styles.size();
        ::SysFreeString(*arg(1)->pbstrVal);
        *arg(1)->pbstrVal = ::SysAllocString(known ? styles[static_cast<size_t>(index)].c_str() : L"");
        set(Fake::Bool(known));
        return S_OK;
      }
      case 0x5A: {
        if (!expect({VT_BSTR})) return DISP_E_TYPEMISMATCH;
        const std::wstring name = arg(0)->bstrVal != nullptr ? arg(0)->bstrVal : L"";
        bool known = false;
        // An unknown name, even one that differs only in letter case, answers false and leaves the
        // current style. No view event follows either way.
        for (const std::wstring& style : styles) known = known || style == name;
        if (known) currentStyle = name;
        set(Fake::Bool(known));
        return S_OK;
      }
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  static std::string Hex(DISPID id) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(id));
    return text;
  }
  static std::string Describe(const VARIANT& v) {
    switch (v.vt) {
      case VT_I2: return std::to_string(v.iVal);
      case VT_I4: return std::to_string(v.lVal);
      case VT_BSTR: {
        // The conversion may use all but the last byte, which stays 0 and ends the text.
        char text[256] = {};
        if (v.bstrVal != nullptr)
          ::WideCharToMultiByte(CP_UTF8, 0, v.bstrVal, -1, text, sizeof text - 1, nullptr, nullptr);
        return std::string("\"") + text + "\"";
      }
      // Arguments by reference are logged by kind, not value, so a view request always reads
      // "0x13(&i4,&i4,&i4,&i4)".
      case VT_I4 | VT_BYREF: return "&i4";
      case VT_BSTR | VT_BYREF: return "&bstr";
      default: return "vt" + std::to_string(v.vt);
    }
  }
  RECT Client() const {
    // Stands in until the control has a window, so the view can be computed before that.
    RECT rc{0, 0, 400, 300};
    if (window != nullptr) ::GetClientRect(window, &rc);
    return rc;
  }
  // Called last, after the model and the result are set, so a listener that asks for the view from
  // the event reads the new one.
  HRESULT ViewChanged() {
    ++viewEvents;
    Fire(11);
    return S_OK;
  }

  bool frozen = false;
  RECT frozenRect{};
};

}  // namespace MappleXTesting
