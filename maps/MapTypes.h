// Maps::Map, the kind of map back-end, with the numbering the saved
// configuration uses for it ("Map=%d").
#pragma once

#include <cstdint>

namespace Maps {

// Map back-end kind, held by the control and handed to the map-window factory.
enum Map : int32_t {
  None = 0,  // no kind chosen yet: the user is asked with the map chooser
  MapPoint = 1,
  MappleX = 2,
  MappleG = 3,
  Bitmap = 4,        // calibrated bitmap map
  OnlineGoogle = 5,  // online map, Google page
  OnlineOsm = 6,     // online map, OpenStreetMap page
};

// The lowest and highest kind that names a back-end.
constexpr int32_t kFirstBackEnd = MapPoint;
constexpr int32_t kLastBackEnd = OnlineOsm;

// True for the six kinds that name a back-end (1 to 6).
constexpr bool IsBackEnd(int32_t value) noexcept {
  return value >= kFirstBackEnd && value <= kLastBackEnd;
}

// The number a kind is saved as: MapPoint 0, MappleX 1, bitmap 2, Google 3,
// MappleG 4, OpenStreetMap 5; any other value (None among them) gives 2.
constexpr int32_t ToSavedNumber(Map type) noexcept {
  switch (type) {
    case MapPoint: return 0;
    case MappleX: return 1;
    case Bitmap: return 2;
    case OnlineGoogle: return 3;
    case MappleG: return 4;
    case OnlineOsm: return 5;
    default: return 2;
  }
}

// The kind a saved number stands for; false, *type untouched, for numbers
// outside 0 to 5 (the stored kind is then left as it is).
constexpr bool FromSavedNumber(int32_t number, Map* type) noexcept {
  constexpr Map kBySavedNumber[] = {MapPoint, MappleX, Bitmap, OnlineGoogle, MappleG, OnlineOsm};
  if (type == nullptr || number < 0 || number > 5) return false;
  *type = kBySavedNumber[number];
  return true;
}

}  // namespace Maps
