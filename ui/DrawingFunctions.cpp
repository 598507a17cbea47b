// The GDI+ marker symbols and their rectangles, the dash-style mapping, the
// transparent blit through monochrome masks and the window-ancestry test.
#include "ui/DrawingFunctions.h"

#include "platform/Handles.h"
#include "platform/NumericCast.h"
#include "platform/WinTypes.h"
#include "ui/MarkerExtent.h"

namespace Ui::Drawing {

namespace {

// Symbol figures are computed in 64 bits and held at the 32-bit range when
// they reach GDI+, so that no size can overflow.
INT I32(int64_t v) { return static_cast<INT>(Base::SaturateLong(v)); }

Gdiplus::Point P(int64_t x, int64_t y) { return Gdiplus::Point(I32(x), I32(y)); }

// COLORREF keeps red in its low byte while GDI+ keeps blue there, so the channels are passed one
// by one: 0x000000FF becomes opaque red.
Gdiplus::Color OpaqueColor(COLORREF c) {
  return Gdiplus::Color(0xFF, GetRValue(c), GetGValue(c), GetBValue(c));
}

// Each call is a stroke of its own, so neighbouring segments meet with line caps and not with the
// pen's line join.
void DrawSegment(Gdiplus::Graphics& g, Gdiplus::Pen& pen, int64_t x1, int64_t y1, int64_t x2,
                 int64_t y2) {
  g.DrawLine(&pen, I32(x1), I32(y1), I32(x2), I32(y2));
}

// False when the symbol reaches too far out, or when nothing of it can show
// within the visible clip bounds (which also keeps far-off track points cheap).
bool ShouldDraw(Gdiplus::Graphics& g, Gdiplus::Pen& pen, const Detail::Extent& e) {
  if (Detail::ReachesTooFar(e)) return false;
  Gdiplus::RectF clip;
  // When the clip bounds cannot be read, drawing too much is preferred to losing a symbol.
  if (g.GetVisibleClipBounds(&clip) != Gdiplus::Ok) return true;
  const double w = pen.GetWidth();
  // The test w == w is false for NaN, which then counts as width 0. A pen of width 3 gives a
  // margin of 5 around the extent, so that a thick outline still shows when its centre line lies
  // just outside the clip.
  const double margin = (w == w && w > 0 ? w : 0.0) + 2.0;
  return Detail::Meets(e, margin, clip.X, clip.Y, static_cast<double>(clip.X) + clip.Width,
                       static_cast<double>(clip.Y) + clip.Height);
}

}  // namespace

// Multiplying before dividing keeps the half steps: width 2 with size 3 gives 9 / 2 = 4, and width
// 5 with size 3 gives 15 / 2 = 7. Negative widths take the default factor 4. The largest product
// is about 2^33, well within 64 bits.
int64_t GetMarkerSymbolUnit(int32_t lineWidth, int32_t size) {
  const int64_t s = size;
  switch (lineWidth) {
    case 0:
    case 1:
      return s;
    case 2:
      return 3 * s / 2;
    case 3:
    case 4:
      return 2 * s;
    case 5:
    case 6:
      return 5 * s / 2;
    case 7:
    case 8:
      return 3 * s;
    default:
      return 4 * s;
  }
}

// Works out the unit u, drops symbols that cannot show, then builds the figure from multiples of u
// around the centre. Filled shapes are filled before they are outlined, since the fill would
// otherwise cover the inner half of the pen stroke.
void DrawMarkerSymbol(const VGdiplusDrawPair& draw, int32_t x, int32_t y, int32_t lineWidth,
                      int32_t size, COLORREF fillColor, int32_t shape) {
  if (!draw.pGraphics || !draw.pPen) return;
  Gdiplus::Graphics& g = *draw.pGraphics;
  Gdiplus::Pen& pen = *draw.pPen;
  const int64_t u = GetMarkerSymbolUnit(lineWidth, size);
  const int64_t cx = x;
  const int64_t cy = y;
  if (shape < 1 || shape > 14) return;
  if (!ShouldDraw(g, pen, Detail::MarkerExtent(cx, cy, u, shape))) return;
  Gdiplus::SolidBrush brush(OpaqueColor(fillColor));

  switch (shape) {
    case 1:
      // Line width 1 gets sharp corners, every other width rounded ones. DrawPolygon closes the
      // figure itself, so four points are enough here.
      if (lineWidth == 1) {
        const Gdiplus::Point square[] = {P(cx - u, cy + u), P(cx + u, cy + u), P(cx + u, cy - u),
                                         P(cx - u, cy - u)};
        g.FillPolygon(&brush, square, 4, Gdiplus::FillModeAlternate);
        g.DrawPolygon(&pen, square, 4);
      } else {
        // c is the side of the box around each corner arc, 65 percent of the symbol's width: u =
        // 10 gives c = 13 and a corner radius of 6.5.
        const int64_t c = Base::TruncToInt64(0.65 * static_cast<double>(2 * u));
        Gdiplus::GraphicsPath path;
        // The arcs run clockwise from the top right corner, and GDI+ joins each one to the next
        // with a straight line. The last line follows the top edge back to where the first arc
        // began, because the figure is not closed explicitly.
        path.AddArc(I32(cx + u - c), I32(cy - u), I32(c), I32(c), 270.0f, 90.0f);
        path.AddArc(I32(cx + u - c), I32(cy + u - c), I32(c), I32(c), 0.0f, 90.0f);
        path.AddArc(I32(cx - u), I32(cy + u - c), I32(c), I32(c), 90.0f, 90.0f);
        path.AddArc(I32(cx - u), I32(cy - u), I32(c), I32(c), 180.0f, 90.0f);
        path.AddLine(I32(cx - u + c), I32(cy - u), I32(cx + u - c / 2), I32(cy - u));
        g.FillPath(&brush, &path);
        g.DrawPath(&pen, &path);
      }
      break;
    case 2:
      DrawSegment(g, pen, cx - 2 * u, cy + 2 * u, cx + 2 * u, cy + 2 * u);
      DrawSegment(g, pen, cx + 2 * u, cy + 2 * u, cx + 2 * u, cy - 2 * u);
      DrawSegment(g, pen, cx + 2 * u, cy - 2 * u, cx - 2 * u, cy - 2 * u);
      DrawSegment(g, pen, cx - 2 * u, cy - 2 * u, cx - 2 * u, cy + 2 * u);
      break;
    case 3: {
      // DrawLines does not close a figure, so the first corner is repeated as the fifth point.
      const Gdiplus::Point square[] = {P(cx - 2 * u, cy + 2 * u), P(cx + 2 * u, cy + 2 * u),
                                       P(cx + 2 * u, cy - 2 * u), P(cx - 2 * u, cy - 2 * u),
                                       P(cx - 2 * u, cy + 2 * u)};
      g.FillPolygon(&brush, square, 5, Gdiplus::FillModeAlternate);
      g.DrawLines(&pen, square, 5);
      break;
    }
    case 4:
    case 5:
      // GDI+ takes the box as corner plus size, hence 6 * u; the GDI Ellipse in
      // VGdiPainter::DrawMarker takes the far corner instead.
      if (shape == 5) g.FillEllipse(&brush, I32(cx - 3 * u), I32(cy - 3 * u), I32(6 * u), I32(6 * u));
      g.DrawEllipse(&pen, I32(cx - 3 * u), I32(cy - 3 * u), I32(6 * u), I32(6 * u));
      break;
    case 6:
    case 7:
    case 8:
    case 9: {
      // Up (6, 7) or down (8, 9): the base lies u beyond the centre, the tip 2u.
      const int64_t dir = shape <= 7 ? 1 : -1;
      // With u = 4 about (0, 0), shape 6 has its base from (-12, 4) to (12, 4) and its tip at (0,
      // -8); shape 8 mirrors this vertically.
      const Gdiplus::Point triangle[] = {P(cx - 3 * u, cy + dir * u), P(cx + 3 * u, cy + dir * u),
                                         P(cx, cy - dir * 2 * u), P(cx - 3 * u, cy + dir * u)};
      if (shape == 7 || shape == 9) g.FillPolygon(&brush, triangle, 4, Gdiplus::FillModeAlternate);
      g.DrawLines(&pen, triangle, 4);
      break;
    }
    case 10:
      DrawSegment(g, pen, cx - 2 * u, cy, cx + 2 * u, cy);
      DrawSegment(g, pen, cx, cy - 2 * u, cx, cy + 2 * u);
      break;
    case 11:
    case 12:
      DrawSegment(g, pen, cx - 3 * u, cy + 3 * u, cx + 3 * u, cy - 3 * u);
      DrawSegment(g, pen, cx + 3 * u, cy + 3 * u, cx - 3 * u, cy - 3 * u);
      if (shape == 12) {
        DrawSegment(g, pen, cx - 3 * u, cy, cx + 3 * u, cy);
        DrawSegment(g, pen, cx, cy - 3 * u, cx, cy + 3 * u);
      }
      break;
    case 13:
      DrawSegment(g, pen, cx, cy - 2 * u, cx, cy + 2 * u);
      break;
    case 14:
      DrawSegment(g, pen, cx - 2 * u, cy, cx + 2 * u, cy);
      break;
    default:
      break;
  }
}

void DrawMarkerSymbol(const VGdiplusDrawPair& draw, int32_t x, int32_t y, int32_t lineWidth,
                      int32_t size, COLORREF fillColor, bool hidden) {
  // The int32_t argument selects the shape overload; a bool here would call this function again
  // without end.
  if (!hidden) DrawMarkerSymbol(draw, x, y, lineWidth, size, fillColor, int32_t{1});
}

// The multiples of u must stay in step with the figures in both DrawMarkerSymbol and
// VGdiPainter::DrawMarker. The pen width is not included.
void GetMarkerSymbolRect(RECT& rect, int32_t x, int32_t y, int32_t lineWidth, int32_t size,
                         int32_t shape) {
  const int64_t u = GetMarkerSymbolUnit(lineWidth, size);
  const int64_t cx = x;
  const int64_t cy = y;
  int64_t l, t, r, b;
  switch (shape) {
    case 0:
      l = cx, t = cy, r = cx + 1, b = cy + 1;
      break;
    case 2:
    case 3:
    case 10:
    case 13:
    case 14:
      l = cx - 2 * u, t = cy - 2 * u, r = cx + 2 * u, b = cy + 2 * u;
      break;
    case 4:
    case 5:
    case 11:
    case 12:
      l = cx - 3 * u, t = cy - 3 * u, r = cx + 3 * u, b = cy + 3 * u;
      break;
    case 6:
    case 7:
      // The tip reaches 2u up and the base only u down: u = 4 at (100, 100) gives left 88, top 92,
      // right 112, bottom 104.
      l = cx - 3 * u, t = cy - 2 * u, r = cx + 3 * u, b = cy + u;
      break;
    case 8:
    case 9:
      l = cx - 3 * u, t = cy - u, r = cx + 3 * u, b = cy + 2 * u;
      break;
    default:  // 1 and every other value
      if (lineWidth == 1) {
        l = cx - 1, t = cy - 1, r = cx + 1, b = cy + 1;
      } else {
        l = cx - u, t = cy - u, r = cx + u, b = cy + u;
      }
      break;
  }
  // The sums were made in 64 bits and are held in range only here: shape 2 with u = 5 at x =
  // 2147483647 gives left 2147483637 and right 2147483647.
  rect.left = Base::SaturateLong(l);
  rect.top = Base::SaturateLong(t);
  rect.right = Base::SaturateLong(r);
  rect.bottom = Base::SaturateLong(b);
}

Gdiplus::DashStyle DashStyleFromPenStyle(int32_t lineStyle) {
  switch (lineStyle) {
    case 2:
      return Gdiplus::DashStyleDash;
    case 3:
      return Gdiplus::DashStyleDot;
    case 4:
      return Gdiplus::DashStyleDashDot;
    case 5:
      return Gdiplus::DashStyleDashDotDot;
    default:
      return Gdiplus::DashStyleSolid;
  }
}

// Splits the picture with two masks: the target loses the pixels the bitmap will cover, the bitmap
// loses its transparent ones, and OR joins the rest. The work is done off screen, and every
// resource is checked before the target is touched.
void DrawTransparentBitmap(HDC hdc, HBITMAP bitmap, int16_t x, int16_t y, COLORREF transparentColor) {
  if (!hdc || !bitmap) return;
  BITMAP info{};
  if (GetObjectA(bitmap, sizeof(info), &info) != sizeof(info)) return;

  // Declared so that the selections are undone before the bitmaps are
  // deleted, and those before the DCs.
  Base::MemoryDC bitmapDC(hdc);
  Base::MemoryDC backDC(hdc);    // inverse mask
  Base::MemoryDC objectDC(hdc);  // mask
  Base::MemoryDC workDC(hdc);
  Base::MemoryDC saveDC(hdc);
  if (!bitmapDC || !backDC || !objectDC || !workDC || !saveDC) return;

  Base::SelectObjectScope bitmapSel(bitmapDC, bitmap);
  if (!bitmapSel.Selected()) return;  // selected elsewhere, or not a bitmap
  POINT size{info.bmWidth, info.bmHeight};
  DPtoLP(bitmapDC, &size, 1);
  const int w = size.x;
  const int h = size.y;

  Base::UniqueBitmap back(CreateBitmap(w, h, 1, 1, nullptr));
  Base::UniqueBitmap object(CreateBitmap(w, h, 1, 1, nullptr));
  // Made from hdc, since a new memory DC holds a monochrome bitmap and would yield monochrome
  // copies.
  Base::UniqueBitmap work(CreateCompatibleBitmap(hdc, w, h));
  Base::UniqueBitmap save(CreateCompatibleBitmap(hdc, w, h));
  if (!back || !object || !work || !save) return;

  Base::SelectObjectScope backSel(backDC, back);
  Base::SelectObjectScope objectSel(objectDC, object);
  Base::SelectObjectScope workSel(workDC, work);
  Base::SelectObjectScope saveSel(saveDC, save);
  if (!backSel.Selected() || !objectSel.Selected() || !workSel.Selected() || !saveSel.Selected()) return;

  SetMapMode(bitmapDC, GetMapMode(hdc));

  // The masking below overwrites the caller's pixels in place, so they are saved first.
  BitBlt(saveDC, 0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);

  // Pixels of the background colour become white in the mask, all others black.
  const COLORREF oldBack = SetBkColor(bitmapDC, transparentColor);
  // A blit from colour to monochrome compares each pixel with the background colour of the source
  // DC, which is why the colour is set on bitmapDC.
  BitBlt(objectDC, 0, 0, w, h, bitmapDC, 0, 0, SRCCOPY);
  // Must be undone before bitmapDC becomes a target: a monochrome source is expanded with the
  // target's background colour for its white bits, and only white leaves the kept pixels unchanged
  // in the AND.
  SetBkColor(bitmapDC, oldBack);

  BitBlt(backDC, 0, 0, w, h, objectDC, 0, 0, NOTSRCCOPY);

  // For a target pixel T and a bitmap pixel S: where S is transparent, T AND white stays T, S AND
  // black is 0, and the OR gives T. Elsewhere T AND black is 0, S AND white stays S, and the OR
  // gives S.
  BitBlt(workDC, 0, 0, w, h, hdc, x, y, SRCCOPY);
  BitBlt(workDC, 0, 0, w, h, objectDC, 0, 0, SRCAND);
  BitBlt(bitmapDC, 0, 0, w, h, backDC, 0, 0, SRCAND);
  BitBlt(workDC, 0, 0, w, h, bitmapDC, 0, 0, SRCPAINT);
  // The target changes in this single blit, so no half-masked state appears on screen.
  BitBlt(hdc, x, y, w, h, workDC, 0, 0, SRCCOPY);

  // The caller's bitmap gets its own pixels back.
  BitBlt(bitmapDC, 0, 0, w, h, saveDC, 0, 0, SRCCOPY);
}

bool IsDescendantWindow(HWND window, HWND candidate) {
  if (!window || !candidate) return false;
  // IsChild is false for a window and itself, so equality is tested separately.
  return window == candidate || IsChild(window, candidate) != FALSE;
}

}  // namespace Ui::Drawing
