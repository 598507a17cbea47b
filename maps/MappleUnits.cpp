// Unit conversions, pixel mapping and the scale bar of the Mapple back-ends.
#include "maps/MappleUnits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gps/GeoFunctions.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"

namespace Maps::Mapple {
namespace {

// Caps large values at the int32 maximum before truncating. A NaN fails the comparison and goes on
// to TruncToInt32.
int32_t SaturateToInt32(double value) noexcept {
  constexpr double kMax = static_cast<double>(std::numeric_limits<int32_t>::max());
  if (value >= kMax) return std::numeric_limits<int32_t>::max();
  return Base::TruncToInt32(value);
}

// A row applies when the view is strictly wider than its limit in metres. The rows must stay
// sorted from largest to smallest, since the first match wins.
struct ScaleRow {
  double above;
  int32_t k;
  const char* label;
};

// k is 300 in the fifth row: the bar is labelled "300m", not 200.
constexpr ScaleRow kScaleRows[] = {
    {20000.0, 5000, "5km"}, {8000.0, 2000, "2km"}, {5000.0, 1000, "1km"},
    {2000.0, 500, "500m"},  {1000.0, 300, "300m"}, {500.0, 100, "100m"},
    {100.0, 50, "50m"},
};

}  // namespace

int32_t MicroDegreesToUnits(double microDegrees) noexcept {
  return SaturateToInt32(microDegrees / kMicroDegreesPerDegree * kUnitsPerDegree);
}

int32_t UnitsToMicroDegrees(double units) noexcept {
  return SaturateToInt32(units / kUnitsPerDegree * kMicroDegreesPerDegree);
}

bool UnitsToClient(const VGPSPosition& center, const VGPSPosition& corner, const RECT& rect,
                   int32_t x, int32_t y, int32_t* outX, int32_t* outY) noexcept {
  if (outX == nullptr || outY == nullptr) return false;
  // Compared after truncation to whole units: if centre and corner coincide on either axis, there
  // is no extent to scale by, and the outputs stay untouched.
  if (Base::TruncToInt32(corner.GetX()) == Base::TruncToInt32(center.GetX()) ||
      Base::TruncToInt32(corner.GetY()) == Base::TruncToInt32(center.GetY()))
    return false;
  MapGeoRangeToRect(center.GetX(), center.GetY(), corner.GetX(), corner.GetY(), rect, x, y, outX,
                    outY);
  return true;
}

// Picks a round distance for a view that is metres wide and width pixels across, then scales it to
// pixels. For 400 pixels and 6000 m the 1km row matches, and 400 * 1000 / 6000 gives a bar of 66
// pixels.
bool ComputeScaleBar(int32_t width, double metres, ScaleBar* bar) noexcept {
  if (bar == nullptr || !std::isfinite(metres) || !(metres > 0.0)) return false;
  // Used when no row matches, that is for views of 100 m or less.
  int32_t k = 10;
  const char* label = "10m";
  for (const ScaleRow& row : kScaleRows) {
    if (metres > row.above) {
      k = row.k;
      label = row.label;
      break;
    }
  }
  const int32_t w = std::max(width, 0);
  const double length = static_cast<double>(static_cast<int64_t>(w) * k) / metres;
  // Keeps the bar within the view: at 5 m the 10 m bar would need twice the width and is cut to
  // it.
  bar->length = length >= w ? w : Base::TruncToInt32(length);
  bar->label = label;
  return true;
}

void DrawScaleBar(HDC hdc, int32_t height, const ScaleBar& bar) {
  if (hdc == nullptr) return;
  // Three pixels up leaves room for the 5-pixel pen above the bottom edge.
  const int y = height - 3;
  {
    Base::UniquePen black(::CreatePen(PS_SOLID, 5, RGB(0, 0, 0)));
    Base::SelectObjectScope select(hdc, black.Get());
    ::MoveToEx(hdc, 0, y, nullptr);
    ::LineTo(hdc, bar.length, y);
  }
  {
    // The thinner white line over the right half leaves a black rim, giving a bar half black and
    // half white.
    Base::UniquePen white(::CreatePen(PS_SOLID, 3, RGB(255, 255, 255)));
    // Declared after the pen, so it is destroyed first and the selection ends before the pen does.
    Base::SelectObjectScope select(hdc, white.Get());
    ::MoveToEx(hdc, bar.length / 2 + 1, y, nullptr);
    ::LineTo(hdc, bar.length, y);
  }
  Base::UniqueFont font(::CreateFontA(-12, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0,
                                      "MS Shell Dlg"));
  Base::SelectObjectScope select(hdc, font.Get());
  // The label sits just above the left end of the bar.
  RECT labelRect{2, height - 19, 50, height};
  ::DrawTextA(hdc, bar.label, -1, &labelRect, DT_END_ELLIPSIS);
}

}  // namespace Maps::Mapple
