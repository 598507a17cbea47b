// The seam the control grants the cursor tests: its map window, the list
// refresh and the flags that decide what the refresh hands on.
#pragma once

#include "control/NavrelCtrl.h"

class CursorsTestAccess {
 public:
  static void SetMapWindow(CNavrelCtrl* ctrl, VMapWnd* wnd) { ctrl->m_pMapWnd = wnd; }
  static void RefreshGpsObjects(CNavrelCtrl* ctrl) { ctrl->RefreshGpsObjects(); }
  static void SetConfigurationApplied(CNavrelCtrl* ctrl, bool on) {
    ctrl->m_gpsConfigurationApplied = on;
  }
  static void SetBrisen(CNavrelCtrl* ctrl, bool on) { ctrl->m_isBrisen = on; }
  static void SetStoredCenter(CNavrelCtrl* ctrl, int32_t lon, int32_t lat) {
    ctrl->m_centerLongitude = lon;
    ctrl->m_centerLatitude = lat;
  }
};
