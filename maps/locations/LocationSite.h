// ILocationMapSite: what the location dialogs need of the map window they
// belong to (help, moving the map, the module directory). The bitmap-map
// back-end implements it; tests use a recording fake.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/CString.h"

class ILocationMapSite {
 public:
  // Help for a dialog, by its template id.
  virtual void ShowHelp(UINT helpId) = 0;
  // Brings the position (micro-degrees) into view; true when the map moved.
  virtual bool MoveMap(int32_t longitude, int32_t latitude) = 0;
  // The control module's directory with a trailing backslash.
  virtual CString GetModuleDirectory() const = 0;

 protected:
  ~ILocationMapSite() = default;
};
