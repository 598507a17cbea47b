// VMappleXCtrl: creation and the typed calls by dispatch id.
#include "maps/mapplex/MappleXCtrl.h"

#include "maps/MapWnd.h"

namespace {

using Base::DispArg;
using Base::DispResult;

// The typed value of a result, or the fallback for a failed call or a value
// that does not convert.
int16_t AsInt16(const DispResult& r, int16_t fallback = 0) {
  // The callers in this file keep the default fallback, so a 0 from them can be the control's real
  // answer or a failed call.
  if (!r) return fallback;
  try {
    return r.Int16();
  } catch (...) {
    return fallback;
  }
}

int32_t AsInt32(const DispResult& r, int32_t fallback = 0) {
  if (!r) return fallback;
  try {
    return r.Int32();
  } catch (...) {
    return fallback;
  }
}

// Three cases end as false here: the call failed, the value does not convert, or the control
// answered false. A caller that must tell them apart has to look at the DispResult itself, as
// IsSymbolIdFree does.
bool AsBool(const DispResult& r) {
  if (!r) return false;
  try {
    return r.Bool();
  } catch (...) {
    return false;
  }
}

double AsDouble(const DispResult& r) {
  if (!r) return 0.0;
  try {
    return r.Double();
  } catch (...) {
    return 0.0;
  }
}

// A null string becomes an empty one before its pointer is used, and the explicit length keeps
// characters after an embedded null.
std::wstring Text(const Base::Bstr& text) {
  return text.IsNull() ? std::wstring() : std::wstring(text.Get(), text.Length());
}

}  // namespace

BOOL VMappleXCtrl::Create(CWnd* parent, const RECT& rect) {
  return CreateControl(Maps::CLSID_MappleXControl, nullptr, WS_CHILD | WS_VISIBLE, rect, parent,
                       kControlId);
}

HWND VMappleXCtrl::GetMapWindow() const {
  // The window is looked up on every call, so the result can change from the host window to the
  // control's own.
  const HWND control = GetControlWindow();
  return control != nullptr ? control : m_hWnd;
}

// The result of the put is dropped, so a failure goes unnoticed here and in SetCenterY. CenterOn
// sends both coordinates in one call and reports the answer.
void VMappleXCtrl::SetCenterX(int32_t x) { GetDispatchDriver().PutProperty(kCenterX, DispArg(x)); }

void VMappleXCtrl::SetCenterY(int32_t y) { GetDispatchDriver().PutProperty(kCenterY, DispArg(y)); }

int16_t VMappleXCtrl::SetZoomPercent(int16_t percent) {
  return AsInt16(GetDispatchDriver().Call(kSetZoomPercent, percent));
}

// A 0 lies outside the map window's range of 50 to 1000 percent, so it can only be taken as no
// usable answer.
int16_t VMappleXCtrl::GetZoomPercent() { return AsInt16(GetDispatchDriver().Call(kGetZoomPercent)); }

int32_t VMappleXCtrl::GetCenterY() { return AsInt32(GetDispatchDriver().Call(kGetCenterY)); }

int32_t VMappleXCtrl::GetCenterX() { return AsInt32(GetDispatchDriver().Call(kGetCenterX)); }

// Level 0 is also the widest valid level, so this result alone does not show whether the call
// failed.
int16_t VMappleXCtrl::GetMapLevel() { return AsInt16(GetDispatchDriver().Call(kGetMapLevel)); }

bool VMappleXCtrl::GetViewRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  // The control writes into these locals, so the caller's variables are set only once the outcome
  // is known.
  int32_t l = 0, t = 0, r = 0, b = 0;
  const bool ok = GetDispatchDriver()
                      .Call(kGetViewRect, DispArg::Ref(&l), DispArg::Ref(&t), DispArg::Ref(&r),
                            DispArg::Ref(&b))
                      .Succeeded();
  // A failed call may have written some outputs: none of them counts.
  left = ok ? l : 0;
  top = ok ? t : 0;
  right = ok ? r : 0;
  bottom = ok ? b : 0;
  return ok;
}

bool VMappleXCtrl::Scroll(int16_t direction) {
  return AsBool(GetDispatchDriver().Call(kScroll, direction));
}

HICON VMappleXCtrl::GetIconHandle(int32_t icon) {
  const int32_t handle = AsInt32(GetDispatchDriver().Call(kGetIconHandle, icon));
  // Going through the signed LONG_PTR repeats the top bit: 0xFFFF0123 arrives as -65245 and
  // becomes 0xFFFFFFFFFFFF0123 in a 64-bit process. A failed call gives 0 and so a null handle.
  return reinterpret_cast<HICON>(static_cast<LONG_PTR>(handle));
}

int32_t VMappleXCtrl::GetIconCount() { return AsInt32(GetDispatchDriver().Call(kGetIconCount)); }

int32_t VMappleXCtrl::SelectIcon(int32_t icon) {
  return AsInt32(GetDispatchDriver().Call(kSelectIcon, icon));
}

bool VMappleXCtrl::AddSymbol(int32_t id, int32_t x, int32_t y, const CString& text) {
  return AsBool(GetDispatchDriver().Call(kAddSymbol, id, x, y, text));
}

bool VMappleXCtrl::IsSymbolIdFree(int32_t id, bool* isFree) {
  // AsBool would turn a failed call into "taken", and a search for a free id would then go on
  // probing a control that does not answer.
  const DispResult r = GetDispatchDriver().Call(kIsSymbolIdFree, id);
  bool value = false;
  bool ok = r.Succeeded();
  if (ok) {
    try {
      value = r.Bool();
    } catch (...) {
      // An answer that does not convert counts as a failed call, not as a taken id.
      ok = false;
    }
  }
  if (isFree != nullptr) *isFree = ok && value;
  return ok;
}

bool VMappleXCtrl::RemoveSymbol(int32_t id) {
  return AsBool(GetDispatchDriver().Call(kRemoveSymbol, id));
}

int16_t VMappleXCtrl::SetLabelFontSize(int16_t size) {
  return AsInt16(GetDispatchDriver().Call(kSetLabelFontSize, size));
}

int16_t VMappleXCtrl::SetLabelTextStyle(int16_t style) {
  return AsInt16(GetDispatchDriver().Call(kSetLabelTextStyle, style));
}

bool VMappleXCtrl::CenterOn(int32_t x, int32_t y) {
  return AsBool(GetDispatchDriver().Call(kCenterOn, x, y));
}

int16_t VMappleXCtrl::SetMapLevel(int16_t level) {
  return AsInt16(GetDispatchDriver().Call(kSetMapLevel, level));
}

CString VMappleXCtrl::GetFolder() {
  Base::Bstr folder;
  if (!GetDispatchDriver().Call(kGetFolder, DispArg::Ref(&folder))) return CString();
  // Characters that the ANSI code page cannot express are lost here, while style names leave this
  // class as wide strings.
  return folder.ToMb(CP_ACP);
}

double VMappleXCtrl::GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // A distance of 0 can also mean a failed call, so check it before dividing by it.
  return AsDouble(GetDispatchDriver().Call(kGetDistance, x1, y1, x2, y2));
}

int32_t VMappleXCtrl::SetOption(int32_t option, int32_t value) {
  return AsInt32(GetDispatchDriver().Call(kSetOption, option, value));
}

int32_t VMappleXCtrl::SetSymbolAttribute(int32_t id, int32_t attribute, int32_t value) {
  return AsInt32(GetDispatchDriver().Call(kSetSymbolAttribute, id, attribute, value));
}

bool VMappleXCtrl::GetCurrentStyle(std::wstring& style) {
  Base::Bstr first;
  Base::Bstr second;
  const DispResult r =
      GetDispatchDriver().Call(kGetCurrentStyle, DispArg::Ref(&first), DispArg::Ref(&second));
  // Both a failed call and a false answer leave the caller's style as it was.
  if (!AsBool(r)) return false;
  style = Text(second);
  return true;
}

int16_t VMappleXCtrl::GetStyleCount() { return AsInt16(GetDispatchDriver().Call(kGetStyleCount)); }

bool VMappleXCtrl::GetStyleName(int16_t index, std::wstring& name) {
  Base::Bstr text;
  if (!GetDispatchDriver().Call(kGetStyleName, index, DispArg::Ref(&text))) return false;
  // A null string from a successful call gives an empty name and still returns true.
  name = Text(text);
  return true;
}

bool VMappleXCtrl::SelectStyle(const std::wstring& name) {
  return AsBool(GetDispatchDriver().Call(kSelectStyle, name.c_str()));
}
