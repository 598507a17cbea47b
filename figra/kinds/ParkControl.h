// What the park control's trail shares with its tests: the colour mixing of
// the trail samples.
#pragma once

#include <cstdint>

namespace Figra {

// colorA at percent 100 and above, colorB below 1, else each of the three
// low bytes trunc((a - b) * percent / 100 + b); the top byte is always 0.
uint32_t BlendColors(uint32_t colorA, uint32_t colorB, int32_t percent);

}  // namespace Figra
