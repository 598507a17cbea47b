// Free functions on integer micro-degree points and rectangles (Windows POINT
// and RECT layouts, x longitude before y latitude): metric offsets, bearings,
// angle normalisation, bounding and containment, and the linear mapping of a
// point into a window rectangle that the map back-ends use.
//
// Integer arithmetic is done in 64 bits, so no input overflows. Differences
// that go on into doubles are exact; rectangle and point results that do not
// fit in 32 bits saturate at INT32_MIN / INT32_MAX. For every input whose
// 32-bit computation does not overflow the results are those of plain 32-bit
// arithmetic.
#pragma once

#include "gps/GPSPosition.h"

#include <windows.h>

#include <cstdint>
#include <span>

// Maps the point (x, y) into rect linearly: the centre (centerX, centerY)
// lands on (hw, hh) and the edge (edgeX, edgeY) on (2 hw, 2 hh), where hw and
// hh are half the rectangle's width and height, counted from its origin. Writes
// nothing when either out pointer is missing. An axis whose range is collapsed
// (edge equal to centre after truncation) puts every point on that axis's
// centre pixel; results beyond 32 bits saturate.
void MapGeoRangeToRect(double centerX, double centerY, double edgeX, double edgeY,
                       const RECT& rect, int32_t x, int32_t y, int32_t* outX,
                       int32_t* outY);

// As VGPSPosition::MetricDelta from a to b; a's latitude scales the east offset.
VMetricDelta GeoMetricDelta(const POINT& a, const POINT& b);
double GeoMetricDistance(const POINT& a, const POINT& b);
// GeoMetricDistance truncated toward zero.
int32_t GeoMetricDistanceInt(const POINT& a, const POINT& b);
// Compass bearing in degrees from a to b: 0 north, 90 east.
double GeoBearing(const POINT& a, const POINT& b);
double BearingFromDelta(double north, double east);

// Brings an angle into 0..360, 360 itself kept. Infinity gives NaN; NaN stays.
double NormalizeAngle360(double angle);

// Resets rect and widens it to hold every point; an empty array leaves the
// reset state.
void GeoBoundingRect(std::span<const POINT> points, RECT& rect);
// The same over the first count points; a count beyond the array is cut to it.
void GeoBoundingRect(std::span<const POINT> points, uint32_t count, RECT& rect);
// left = top = 2147483647, right = bottom = -2147483647.
void ResetGeoBoundingRect(RECT& rect);

void SetGeoPointHigh(POINT& point);
void SetGeoPointLow(POINT& point);
void GeoPointMaxWith(POINT& point, const POINT& other);
void GeoPointMinWith(POINT& point, const POINT& other);

// (x - dx, y - dy, x + dx, y + dy).
RECT GeoRectAroundPoint(const POINT& point, int32_t d);
RECT GeoRectAroundPoint(const POINT& point, int32_t dx, int32_t dy);
// Top is the northern edge: (x - dx, y + dy, x + dx, y - dy).
RECT GeoRectAroundPointNorthUp(const POINT& point, int32_t dx, int32_t dy);

// Bounds included; top is the smaller y.
bool PtInGeoRect(const RECT& rect, const POINT& point);
// Bounds included; top is the larger y.
bool PtInGeoRectNorthUp(const RECT& rect, const POINT& point);

// Keeps percent of the width and height about the centre.
RECT DeflateGeoRectPercent(const RECT& rect, int32_t percent);
// Splits across the longer side (height on a tie); the halves overlap by a
// twentieth of that side.
void SplitGeoRect(const RECT& rect, RECT& first, RECT& second);

// The element at index, or a zero point when the index is beyond the array.
POINT GeoPointAt(std::span<const POINT> points, uint32_t index);
uint32_t GeoPointCount(std::span<const POINT> points);
