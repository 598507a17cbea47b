// IMappleXLocationSite: what the MappleX location dialogs need of their map
// window: help, moving the map, and the control's symbol icons and centre.
// VMapWndMappleX implements it; tests use a recording fake.
#pragma once

#include <windows.h>

#include <cstdint>

class IMappleXLocationSite {
 public:
  // Help for a dialog, by its template id.
  virtual void ShowHelp(UINT helpId) = 0;
  // Centres the map on the position (micro-degrees) when it lies outside
  // the view; true when the map moved.
  virtual bool MoveMap(int32_t longitude, int32_t latitude) = 0;
  // Whether the MappleX control exists (without it nothing can be added).
  virtual bool HasMapControl() const = 0;
  // The number of the control's symbol icons; 0 without the control.
  virtual int32_t GetIconCount() = 0;
  // The control's picture of an icon number (the control's to keep); null
  // without one.
  virtual HICON GetIconHandle(int32_t icon) = 0;
  // The map's centre in MappleX units; false without the control.
  virtual bool GetCenterUnits(int32_t* x, int32_t* y) = 0;

 protected:
  ~IMappleXLocationSite() = default;
};
