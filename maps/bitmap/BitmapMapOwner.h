// IBitmapMapOwner: what the calibrated bitmap reads of the bitmap-map
// back-end that owns it (colours, locations, module directory, window) and
// the two tooltip operations it calls while drawing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "maps/locations/GPSLocation.h"
#include "platform/CString.h"

class IBitmapMapOwner {
 public:
  virtual COLORREF GetBackgroundColor() const = 0;
  // The location display switch.
  virtual bool IsDisplayingLocations() const = 0;
  // The locations in list order.
  virtual const VGPSLocationArray& GetLocations() const = 0;
  // The module directory with a trailing backslash.
  virtual CString GetModuleDirectory() const = 0;
  // The map window (its client rectangle is the view).
  virtual HWND GetMapHwnd() const = 0;
  virtual void DestroyToolTip() = 0;
  // One location drawn at position (micro-degrees) with icon (borrowed for
  // the call; the caller frees it afterwards).
  virtual void AddLocationToolTip(int32_t longitude, int32_t latitude, const char* text,
                                  HBITMAP icon) = 0;

 protected:
  ~IBitmapMapOwner() = default;
};
