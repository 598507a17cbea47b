// CNavrelCtrl's graphic objects: the small list and position helpers its
// object, file and host-interface sources share.
#pragma once

#include <cstdint>

#include "figra/FigraObject.h"
#include "gps/GPSObject.h"
#include "platform/NumericCast.h"

namespace FigraLists {

// Where object stands in objects; -1 when it is not there (or null).
inline INT_PTR IndexOf(const Figra::VFigraObjectArray& objects, const void* object) {
  if (!object) return -1;
  for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
    if (objects[i] == object) return i;
  }
  return -1;
}

using Figra::DeleteAll;

// The template whose INDEX is index; null when none has it.
inline Figra::VFigraObject* FindTemplate(const Figra::VFigraObjectArray& templates, int32_t index) {
  for (Figra::VFigraObject* candidate : templates) {
    if (candidate && candidate->GetIndex() == index) return candidate;
  }
  return nullptr;
}

// A position in degrees as the map's micro-degrees. A value that is no
// number, or lies beyond the int range, truncates to the no-position value:
// false then, there is nowhere to move to.
inline bool ToMicroDegrees(double longitude, double latitude, int32_t& x, int32_t& y) {
  x = Base::TruncToInt32(longitude * 1000000.0);
  y = Base::TruncToInt32(latitude * 1000000.0);
  return x != VGPSObject::kNoPosition && y != VGPSObject::kNoPosition;
}

}  // namespace FigraLists
