// VGdiPainter, a small GDI painter (pens, 3-D frames and edges, rectangle
// fills, a clip rectangle and a GDI form of the marker symbols), with the
// free helpers CreateStyledPen, InflateRectBy, UpdateCachedBrush,
// EnableDlgItem and ShowDlgItem. Rectangles given to the painter include
// their right and bottom edges.
#pragma once

#include <windows.h>

#include <cstdint>

namespace Ui::Drawing {

class VGdiPainter {
 public:
  // Borrows the DC for the painter's lifetime; remembers its pen and font and
  // sets its text alignment to TA_BOTTOM.
  explicit VGdiPainter(HDC hdc);
  VGdiPainter(const VGdiPainter&) = delete;
  VGdiPainter& operator=(const VGdiPainter&) = delete;
  // Puts the remembered pen and font back and deletes the painter's pen.
  ~VGdiPainter();

  // A 1-pixel pen of a GDI style (PS_SOLID, PS_DASH, ...); also the text
  // colour. When the pen can be made it is selected, the background mode
  // becomes transparent and the colour is remembered.
  void SelectPen(COLORREF color, int32_t penStyle);
  // A pen of the track line style (2 dash, 3 dot, 4 dash-dot, 5
  // dash-dot-dot, else solid) and width, made as CreateStyledPen makes it;
  // also the text colour.
  void SelectStyledPen(COLORREF color, int32_t width, int32_t lineStyle);
  // Opaque background of backColor; the text colour becomes the painter's colour.
  void SetTextColors(COLORREF textColor, COLORREF backColor);

  void DrawRectOutline(const RECT& rect);
  // Fill mode 2: one line per row with the current pen, within the DC's clip
  // box; otherwise a brush of the painter's colour.
  void FillRect(const RECT& rect);
  // A one-pixel frame `distance` pixels outside the rectangle, sunken when
  // `sunken` is 0 or less, then a black outline one pixel further out. The
  // pen ends black.
  void DrawFrame3D(const RECT& rect, int32_t sunken, int32_t distance);
  // Edges on the rectangle, raised when `raised` is 0 or less; with
  // `doubled` a second line one pixel inside. The painter's colour is
  // selected again afterwards.
  void DrawEdge3D(const RECT& rect, int32_t raised, bool doubled);
  // Clips to the rectangle (logical units, edges included).
  void SetClipRect(const RECT& rect);

  // The GDI form of DrawMarkerSymbol: the same unit and figures for shapes 2
  // to 14, outlines with the current pen, fills with a temporary brush;
  // shape 0 sets the centre pixel, shape 1 and other values draw a square
  // (line width 1) or a rounded square of half side u. The current position
  // ends at the centre.
  void DrawMarker(int32_t x, int32_t y, int32_t lineWidth, int32_t size, COLORREF fillColor,
                  int32_t shape);
  // The same rectangles as GetMarkerSymbolRect.
  void GetMarkerRect(RECT& rect, int32_t x, int32_t y, int32_t lineWidth, int32_t size,
                     int32_t shape) const;

  // 1 (brush fills) at construction; 2 fills rectangles line by line.
  void SetFillMode(int32_t mode) { m_nFillMode = mode; }
  int32_t GetFillMode() const { return m_nFillMode; }
  COLORREF GetColor() const { return m_crColor; }
  HDC GetSafeHdc() const { return m_hDC; }

 private:
  void ReplacePen(HPEN pen, COLORREF color);

  HDC m_hDC;                  // borrowed
  COLORREF m_crColor = 0;     // colour of the pen last selected
  HPEN m_hPen = nullptr;      // owned; selected into the DC
  int32_t m_nFillMode = 1;
  HGDIOBJ m_hOldPen;
  HGDIOBJ m_hOldFont;
};

// The pen SelectStyledPen makes, for the caller to own: dashed styles wider
// than one pixel as geometric pens with bevel joins.
HPEN CreateStyledPen(COLORREF color, int32_t width, int32_t lineStyle);

// left - n, top - n, right + n + 1, bottom + n + 1 (held at the 32-bit range).
void InflateRectBy(RECT& out, const RECT& rect, int32_t n);

// Keeps *brush when it exists, has `color` and force is false; otherwise
// replaces it with a new solid brush of that colour. The colour is stored.
void UpdateCachedBrush(HBRUSH& brush, COLORREF& brushColor, COLORREF color, bool force);

// Enable or disable, show or hide, a dialog item when the window and the item exist.
void EnableDlgItem(HWND window, int id, bool enable);
void ShowDlgItem(HWND window, int id, bool show);

}  // namespace Ui::Drawing

using Ui::Drawing::CreateStyledPen;
using Ui::Drawing::EnableDlgItem;
using Ui::Drawing::InflateRectBy;
using Ui::Drawing::ShowDlgItem;
using Ui::Drawing::UpdateCachedBrush;
