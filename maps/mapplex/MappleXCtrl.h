// VMappleXCtrl: the MappleX control hosted in its own child window (id 1004)
// with one typed call per dispatch id the back-end uses, and the ids of the
// control's events. Every call is made with the argument types the control
// declares (I2, I4, by-reference outputs) and never throws: a failed call
// gives its neutral result (0, false, empty) and outputs stay at the values
// they were set to before the call.
#pragma once

#include <windows.h>
#include <olectl.h>

#include <cstdint>
#include <string>

#include "platform/CString.h"
#include "platform/ole/AxHost.h"

class VMappleXCtrl : public CAxHost {
 public:
  // The map window's child id of the control.
  static constexpr UINT kControlId = 1004;

  // Dispatch ids of the control's operations.
  enum Id : DISPID {
    kCenterX = 0x02,            // property put I4
    kCenterY = 0x03,            // property put I4
    kSetZoomPercent = 0x0A,     // (I2) -> I2
    kGetZoomPercent = 0x0B,     // () -> I2
    kGetCenterY = 0x0F,         // () -> I4
    kGetCenterX = 0x10,         // () -> I4
    kGetMapLevel = 0x11,        // () -> I2
    kGetViewRect = 0x13,        // (I4*, I4*, I4*, I4*)
    kScroll = 0x14,             // (I2) -> BOOL
    kGetIconHandle = 0x16,      // (I4) -> I4
    kGetIconCount = 0x17,       // () -> I4
    kSelectIcon = 0x18,         // (I4) -> I4
    kAddSymbol = 0x1A,          // (I4, I4, I4, BSTR) -> BOOL
    kIsSymbolIdFree = 0x1C,     // (I4) -> BOOL
    kRemoveSymbol = 0x1D,       // (I4) -> BOOL
    kSetLabelFontSize = 0x2B,   // (I2) -> I2
    kSetLabelTextStyle = 0x2C,  // (I2) -> I2
    kCenterOn = 0x36,           // (I4, I4) -> BOOL
    kSetMapLevel = 0x38,        // (I2) -> I2
    kGetFolder = 0x3E,          // (BSTR*)
    kGetDistance = 0x3F,        // (I4, I4, I4, I4) -> R8
    kSetOption = 0x40,          // (I4, I4) -> I4
    kSetSymbolAttribute = 0x53, // (I4, I4, I4) -> I4
    kGetCurrentStyle = 0x54,    // (BSTR*, BSTR*) -> BOOL
    kGetStyleCount = 0x58,      // () -> I2
    kGetStyleName = 0x59,       // (I2, BSTR*) -> BOOL
    kSelectStyle = 0x5A,        // (BSTR) -> BOOL
  };

  // Dispatch ids of the events the back-end handles.
  enum Event : DISPID {
    kEventKeyPress = DISPID_KEYPRESS,    // (I2* key)
    kEventKeyDown = DISPID_KEYDOWN,      // (I2* key, I2 shift)
    kEventMouseDown = DISPID_MOUSEDOWN,  // (I2 button, I2 shift, I4 x, I4 y) pixels
    kEventMouseMove = DISPID_MOUSEMOVE,  // (I2 button, I2 shift, I4 x, I4 y)
    kEventClick = 2,                     // (I2 button, I4 x, I4 y) units
    kEventButtonReleased = 4,            // (I2 button, I4 x, I4 y)
    kEventViewChanged = 11,              // ()
  };

  // Label attributes of 0x53.
  static constexpr int32_t kAttributeTextColour = 21;
  static constexpr int32_t kAttributeBackColour = 2;

  // Creates the control (the class of Maps::CLSID_MappleXControl) as visible
  // child kControlId of parent over rect. FALSE when it cannot be created.
  BOOL Create(CWnd* parent, const RECT& rect);

  // The control's own window, or the host window while it has none.
  HWND GetMapWindow() const;

  void SetCenterX(int32_t x);
  void SetCenterY(int32_t y);
  int16_t SetZoomPercent(int16_t percent);
  int16_t GetZoomPercent();
  int32_t GetCenterY();
  int32_t GetCenterX();
  int16_t GetMapLevel();
  // Outputs 0 when the call fails; false then.
  bool GetViewRect(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
  bool Scroll(int16_t direction);
  // The handle arrives as a 32-bit value and is sign-extended to 64 bits.
  HICON GetIconHandle(int32_t icon);
  int32_t GetIconCount();
  int32_t SelectIcon(int32_t icon);
  bool AddSymbol(int32_t id, int32_t x, int32_t y, const CString& text);
  // The answer in *isFree; false (and *isFree false) when the call failed,
  // which is not the same as "taken".
  bool IsSymbolIdFree(int32_t id, bool* isFree);
  bool RemoveSymbol(int32_t id);
  int16_t SetLabelFontSize(int16_t size);
  int16_t SetLabelTextStyle(int16_t style);
  bool CenterOn(int32_t x, int32_t y);
  int16_t SetMapLevel(int16_t level);
  // The folder of the control's files as the control gives it; "" on failure.
  CString GetFolder();
  double GetDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int32_t SetOption(int32_t option, int32_t value);
  int32_t SetSymbolAttribute(int32_t id, int32_t attribute, int32_t value);
  // The style in use (the second output); false when the call failed or
  // answered false.
  bool GetCurrentStyle(std::wstring& style);
  int16_t GetStyleCount();
  bool GetStyleName(int16_t index, std::wstring& name);
  bool SelectStyle(const std::wstring& name);
};
