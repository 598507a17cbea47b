// The free drawing functions shared by the overlay painter, the track-options
// preview and the location icons: the GDI+ marker symbols of track points and
// their rectangles for hit testing, the track line style as a GDI+ dash style,
// a transparent bitmap blit and a window-ancestry test.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>

namespace Ui::Drawing {

// A GDI+ graphics object and the pen that draws every outline and line of a
// symbol (colour and width chosen by the caller); both borrowed.
struct VGdiplusDrawPair {
  Gdiplus::Graphics* pGraphics = nullptr;
  Gdiplus::Pen* pPen = nullptr;
};

// The symbol unit u: the size times a factor that the line width selects
// (1 for widths 0 and 1, 3/2 for 2, 2 for 3 and 4, 5/2 for 5 and 6, 3 for 7
// and 8, 4 otherwise), products first, the division truncating toward zero.
// 64-bit, so that no size overflows.
int64_t GetMarkerSymbolUnit(int32_t lineWidth, int32_t size);

// Draws marker symbol `shape` (0 to 14; 0 and other values draw nothing)
// centred on (x, y), filled opaquely with fillColor (0x00BBGGRR) where the
// shape is a filled one. Nothing is drawn without a graphics object or a pen.
// A failed GDI+ call leaves its status in the graphics object and the
// remaining strokes are still made. Coordinates beyond the 32-bit range are
// held at its ends.
void DrawMarkerSymbol(const VGdiplusDrawPair& draw, int32_t x, int32_t y, int32_t lineWidth,
                      int32_t size, COLORREF fillColor, int32_t shape);
// The variant with a flag in place of the shape: shape 1 when the flag is
// false, nothing when it is true.
void DrawMarkerSymbol(const VGdiplusDrawPair& draw, int32_t x, int32_t y, int32_t lineWidth,
                      int32_t size, COLORREF fillColor, bool hidden);

// The rectangle that marker symbol `shape` covers, right and bottom being the
// far edges. Shape 1 (and every value beyond 14) with line width 1 reports
// the 2 x 2 pixels about the centre, whatever its size.
void GetMarkerSymbolRect(RECT& rect, int32_t x, int32_t y, int32_t lineWidth, int32_t size,
                         int32_t shape);

// The track line style (2 dash, 3 dot, 4 dash-dot, 5 dash-dot-dot) as a GDI+
// dash style; every other value is solid.
Gdiplus::DashStyle DashStyleFromPenStyle(int32_t lineStyle);

// Draws the bitmap with its top-left corner at (x, y) of hdc, leaving the
// pixels of transparentColor unpainted (monochrome masks). The bitmap must not
// be selected into another DC. When a bitmap or DC cannot be made, the target
// stays unchanged.
void DrawTransparentBitmap(HDC hdc, HBITMAP bitmap, int16_t x, int16_t y, COLORREF transparentColor);

// True when candidate is window itself or one of its child windows at any
// depth; false when either is null.
bool IsDescendantWindow(HWND window, HWND candidate);

}  // namespace Ui::Drawing

using Ui::Drawing::DashStyleFromPenStyle;
using Ui::Drawing::DrawMarkerSymbol;
using Ui::Drawing::DrawTransparentBitmap;
using Ui::Drawing::GetMarkerSymbolRect;
using Ui::Drawing::IsDescendantWindow;
