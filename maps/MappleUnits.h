// What the MappleX and MappleG back-ends share: positions in units of
// 1/3 600 000 degree and their conversion from and to micro-degrees, the
// pixel mapping through a cached view, and the scale bar both draw over
// their map after every view change.
#pragma once

#include <windows.h>

#include <cstdint>

#include "gps/GPSPosition.h"

namespace Maps::Mapple {

constexpr double kUnitsPerDegree = 3600000.0;
constexpr double kMicroDegreesPerDegree = 1000000.0;

// trunc(u / 1 000 000.0 * 3 600 000.0), division first. Positions beyond
// about +-596.5 degrees do not fit 32 bits: they saturate at the 32-bit
// bounds (as does NaN, to the lower one) instead of wrapping.
int32_t MicroDegreesToUnits(double microDegrees) noexcept;
// trunc(n / 3 600 000.0 * 1 000 000.0); every 32-bit input fits.
int32_t UnitsToMicroDegrees(double units) noexcept;

// A point in units to client pixels through the view of the last view change
// (its centre and its {right, bottom} corner, both in units) in rect. False,
// outputs untouched, when that view is collapsed on an axis (no view change
// seen yet, or a control that reported an empty area): there is nothing to
// map through.
bool UnitsToClient(const VGPSPosition& center, const VGPSPosition& corner, const RECT& rect,
                   int32_t x, int32_t y, int32_t* outX, int32_t* outY) noexcept;

// The bar of the scale: its length in pixels and its label.
struct ScaleBar {
  int32_t length = 0;
  const char* label = "";
};

// The bar for a view width pixels wide whose bottom edge is metres long: the
// first row of d > 20000 "5km", > 8000 "2km", > 5000 "1km", > 2000 "500m",
// > 1000 "300m", > 500 "100m", > 100 "50m", else "10m", with the length
// trunc(width * k / d) held within 0 .. width. False when metres is not a
// finite positive distance (a failed distance call, a collapsed view): no
// bar can be drawn then.
bool ComputeScaleBar(int32_t width, double metres, ScaleBar* bar) noexcept;

// Draws the bar at the bottom left of a height pixels high area: a black
// line 5 pixels wide from x 0 to the length at y height - 3, its right half
// white inside 3 pixels wide, and the label in bold into {2, height - 19,
// 50, height}. The DC's text colour and background mode stay as they are.
void DrawScaleBar(HDC hdc, int32_t height, const ScaleBar& bar);

}  // namespace Maps::Mapple
