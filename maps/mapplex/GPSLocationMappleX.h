// VGPSLocationMappleX: one named location of the MappleX map (the control's
// symbol icon number, a label, the position in MappleX units and the id of
// the symbol that shows it), and the array the back-end keeps them in.
#pragma once

#include <cstdint>

#include "platform/Collections.h"
#include "platform/CString.h"

class VGPSLocationMappleX {
 public:
  VGPSLocationMappleX() = default;
  VGPSLocationMappleX(int32_t x, int32_t y, const char* bitmap, const char* text)
      : m_strBitmap(bitmap), m_strText(text), m_nX(x), m_nY(y) {}
  VGPSLocationMappleX(const VGPSLocationMappleX&) = default;
  VGPSLocationMappleX& operator=(const VGPSLocationMappleX&) = default;
  VGPSLocationMappleX(VGPSLocationMappleX&&) noexcept = default;
  VGPSLocationMappleX& operator=(VGPSLocationMappleX&&) noexcept = default;

  // The control's icon number as decimal text; "" (or no number) is icon 0.
  CString m_strBitmap;
  // May hold several lines separated by CR LF.
  CString m_strText;
  int32_t m_nX = 0;  // longitude, 1/3 600 000 degree
  int32_t m_nY = 0;  // latitude, 1/3 600 000 degree
  // The control's symbol that shows the location; -1 for none.
  int32_t m_nSymbolId = -1;
};

using VGPSLocationMappleXArray = CArray<VGPSLocationMappleX>;
