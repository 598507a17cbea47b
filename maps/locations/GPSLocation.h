// VGPSLocation: one named location of the bitmap map (icon file, text,
// position in micro-degrees), and the array the back-end keeps them in.
#pragma once

#include <cstdint>

#include "platform/Collections.h"
#include "platform/CString.h"

class VGPSLocation {
 public:
  VGPSLocation() = default;
  VGPSLocation(const char* bitmap, const char* text, int32_t x, int32_t y)
      : m_strBitmap(bitmap), m_strText(text), m_nX(x), m_nY(y) {}
  VGPSLocation(const CString& bitmap, const CString& text, int32_t x, int32_t y)
      : m_strBitmap(bitmap), m_strText(text), m_nX(x), m_nY(y) {}
  VGPSLocation(const VGPSLocation&) = default;
  VGPSLocation& operator=(const VGPSLocation&) = default;
  VGPSLocation(VGPSLocation&&) noexcept = default;
  VGPSLocation& operator=(VGPSLocation&&) noexcept = default;

  CString GetText() const { return m_strText; }
  CString GetBitmap() const { return m_strBitmap; }

  // File name of a Windows bitmap in "bmp\" of the module directory; empty
  // (or a file that does not load) means the default icon.
  CString m_strBitmap;
  // May hold several lines separated by CR LF.
  CString m_strText;
  int32_t m_nX = 0;  // longitude, micro-degrees
  int32_t m_nY = 0;  // latitude, micro-degrees
};

using VGPSLocationArray = CArray<VGPSLocation>;
