// VOnlineMapOptions: whether the street map runs from a local tile folder,
// and which folder. Held by the online map window, edited on its option page.
#pragma once

#include "platform/CString.h"

struct VOnlineMapOptions {
  bool IsOffline = false;
  // The folder the user chose; empty means the default.
  CString TilesPath;
  // The module directory followed by "maps/Tiles".
  CString DefaultTilesPath;

  // The default folder is not compared.
  bool operator==(const VOnlineMapOptions& other) const {
    return IsOffline == other.IsOffline && TilesPath == other.TilesPath;
  }
  bool operator!=(const VOnlineMapOptions& other) const { return !(*this == other); }
};
