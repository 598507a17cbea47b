// VGdiPainter and the small GDI helpers beside it.
#include "ui/GdiPainter.h"

#include "platform/Handles.h"
#include "platform/WinTypes.h"
#include "ui/DrawingFunctions.h"
#include "ui/MarkerExtent.h"

#include <algorithm>
#include <utility>

namespace Ui::Drawing {

namespace {

// Draws lines, frames, fills and markers on a device context that the caller owns. The constructor
// remembers the DC's pen and font; SelectPen and SelectStyledPen then put in pens that the painter
// owns, and the drawing methods use whichever pen is selected. m_crColor follows the latest pen or
// text colour and supplies the solid brush in FillRect. The destructor puts the remembered objects
// back before deleting the last pen. Marker geometry is computed in 64 bits and narrowed only when
// it reaches GDI. The functions after the class methods work without a painter.
int I32(int64_t v) { return static_cast<int>(Base::SaturateLong(v)); }

POINT Pt(int64_t x, int64_t y) { return POINT{I32(x), I32(y)}; }

// LineTo leaves out the end pixel and moves the current position there, so a following LineTo
// continues the figure without a gap.
void Line(HDC dc, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  MoveToEx(dc, I32(x1), I32(y1), nullptr);
  LineTo(dc, I32(x2), I32(y2));
}

// Uses the same line style numbers as DashStyleFromPenStyle, so that GDI and GDI+ output match;
// change both together.
int GdiPenStyle(int32_t lineStyle) {
  switch (lineStyle) {
    case 2:
      return PS_DASH;
    case 3:
      return PS_DOT;
    case 4:
      return PS_DASHDOT;
    case 5:
      return PS_DASHDOTDOT;
    default:
      return PS_SOLID;
  }
}

// Width of the DC's current pen in logical units; 1 when it cannot be read.
double CurrentPenWidth(HDC dc) {
  const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
  // Wide dashed pens from CreateStyledPen are extended pens, which GetObjectA describes with
  // EXTLOGPEN and not LOGPEN.
  if (GetObjectType(pen) == OBJ_EXTPEN) {
    EXTLOGPEN ext{};
    // An extended pen's record varies in length with its style entries, so any non-zero count is
    // accepted; a LOGPEN has one fixed size.
    if (GetObjectA(pen, sizeof(ext), &ext) > 0) return static_cast<double>(ext.elpWidth);
  } else {
    LOGPEN lp{};
    if (GetObjectA(pen, sizeof(lp), &lp) == sizeof(lp)) return static_cast<double>(lp.lopnWidth.x);
  }
  return 1.0;
}

}  // namespace

// With a null hdc nothing is remembered and the drawing methods return at once.
VGdiPainter::VGdiPainter(HDC hdc)
    : m_hDC(hdc),
      m_hOldPen(hdc ? GetCurrentObject(hdc, OBJ_PEN) : nullptr),
      m_hOldFont(hdc ? GetCurrentObject(hdc, OBJ_FONT) : nullptr) {
  if (m_hDC) SetTextAlign(m_hDC, TA_BOTTOM);
}

// Order matters: a pen still selected into a DC cannot be deleted, so the old pen goes back first.
VGdiPainter::~VGdiPainter() {
  if (m_hDC) {
    if (m_hOldPen) SelectObject(m_hDC, m_hOldPen);
    if (m_hOldFont) SelectObject(m_hDC, m_hOldFont);
  }
  if (m_hPen) DeleteObject(m_hPen);
}

// Takes ownership of pen, which must not be null. The new pen is selected before the previous one
// is deleted, because GDI does not delete a pen that is in use.
void VGdiPainter::ReplacePen(HPEN pen, COLORREF color) {
  SelectObject(m_hDC, pen);
  m_crColor = color;
  if (m_hPen) DeleteObject(m_hPen);
  m_hPen = pen;
}

// The text colour changes even when no pen can be made; in that case the previous pen and
// m_crColor stay. Transparent background mode keeps the gaps of dashed lines and the area behind
// text unpainted.
void VGdiPainter::SelectPen(COLORREF color, int32_t penStyle) {
  if (!m_hDC) return;
  HPEN pen = CreatePen(penStyle, 1, color);
  SetTextColor(m_hDC, color);
  if (!pen) return;
  SetBkMode(m_hDC, TRANSPARENT);
  ReplacePen(pen, color);
}

// Unlike SelectPen, this leaves the background mode as it is.
void VGdiPainter::SelectStyledPen(COLORREF color, int32_t width, int32_t lineStyle) {
  if (!m_hDC) return;
  HPEN pen = CreateStyledPen(color, width, lineStyle);
  SetTextColor(m_hDC, color);
  if (pen) ReplacePen(pen, color);
}

// Later brush fills take textColor too, through m_crColor, while the selected pen stays. The
// opaque mode lasts until the next successful SelectPen.
void VGdiPainter::SetTextColors(COLORREF textColor, COLORREF backColor) {
  if (!m_hDC) return;
  SetBkMode(m_hDC, OPAQUE);
  SetBkColor(m_hDC, backColor);
  SetTextColor(m_hDC, textColor);
  m_crColor = textColor;
}

// The path ends where it began, so each corner pixel is drawn although LineTo omits its end point.
// The right and bottom edges belong to the outline: {0, 0, 4, 3} spans 5 by 4 pixels with a pen 1
// wide.
void VGdiPainter::DrawRectOutline(const RECT& rect) {
  if (!m_hDC) return;
  MoveToEx(m_hDC, rect.left, rect.bottom, nullptr);
  LineTo(m_hDC, rect.right, rect.bottom);
  LineTo(m_hDC, rect.right, rect.top);
  LineTo(m_hDC, rect.left, rect.top);
  LineTo(m_hDC, rect.left, rect.bottom);
}

void VGdiPainter::FillRect(const RECT& rect) {
  if (!m_hDC) return;
  if (m_nFillMode == 2) {
    // Rows outside the clip box would draw nothing: skip them, so that a
    // huge rectangle costs no more than the visible part.
    RECT clip{};
    if (GetClipBox(m_hDC, &clip) == ERROR) return;
    const LONG first = std::max(rect.top, clip.top);
    // The clip box excludes its bottom row while rect includes its own: rows 0 to 1000000 under a
    // clip of 0 to 600 shrink to 0 to 599.
    const LONG last = std::min(rect.bottom, static_cast<LONG>(clip.bottom - 1));
    for (int64_t row = first; row <= last; ++row) Line(m_hDC, rect.left, row, rect.right, row);
    return;
  }
  Base::UniqueBrush brush(CreateSolidBrush(m_crColor));
  if (!brush) return;
  // The system FillRect leaves out the right and bottom edges, so both move out by one: {0, 0, 4,
  // 3} becomes {0, 0, 5, 4} and covers the same pixels as DrawRectOutline.
  const RECT area{rect.left, rect.top, Base::AddLong(rect.right, 1), Base::AddLong(rect.bottom, 1)};
  ::FillRect(m_hDC, &area, brush);
}

// Draws a two-coloured frame at the given distance around rect, then a black outline one unit
// further out. For {10, 10, 20, 20} and distance 2 the frame is {8, 8, 22, 22} and the outline {7,
// 7, 23, 23}. Zero or a negative value of sunken gives the sunken look, with shadow at the top
// left. Black remains the current colour afterwards.
void VGdiPainter::DrawFrame3D(const RECT& rect, int32_t sunken, int32_t distance) {
  if (!m_hDC) return;
  RECT frame;
  InflateRectBy(frame, rect, distance);
  // InflateRectBy takes the far edges one further; the frame includes them.
  frame.right = Base::SubLong(frame.right, 1);
  frame.bottom = Base::SubLong(frame.bottom, 1);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const bool isSunken = sunken <= 0;
  SelectPen(isSunken ? shadow : highlight, PS_SOLID);
  MoveToEx(m_hDC, frame.left, frame.bottom, nullptr);
  LineTo(m_hDC, frame.left, frame.top);
  LineTo(m_hDC, frame.right, frame.top);
  // Changing the pen does not move the current position, so the second half goes on from the top
  // right corner.
  SelectPen(isSunken ? highlight : shadow, PS_SOLID);
  LineTo(m_hDC, frame.right, frame.bottom);
  LineTo(m_hDC, frame.left, frame.bottom);

  SelectPen(RGB(0, 0, 0), PS_SOLID);
  const RECT outline{Base::SubLong(frame.left, 1), Base::SubLong(frame.top, 1),
                     Base::AddLong(frame.right, 1), Base::AddLong(frame.bottom, 1)};
  DrawRectOutline(outline);
}

void VGdiPainter::DrawEdge3D(const RECT& rect, int32_t raised, bool doubled) {
  if (!m_hDC) return;
  // SelectPen overwrites m_crColor, so the colour is kept here for the last line. Only the colour
  // returns, as a solid pen of width 1.
  const COLORREF previous = m_crColor;
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  const COLORREF white = RGB(255, 255, 255);
  const bool isRaised = raised <= 0;
  const COLORREF topLeft = isRaised ? white : shadow;
  const COLORREF bottomRight = isRaised ? shadow : white;
  RECT r = rect;
  for (int pass = 0; pass < (doubled ? 2 : 1); ++pass) {
    SelectPen(topLeft, PS_SOLID);
    MoveToEx(m_hDC, r.left, r.bottom, nullptr);
    LineTo(m_hDC, r.left, r.top);
    LineTo(m_hDC, r.right, r.top);
    SelectPen(bottomRight, PS_SOLID);
    LineTo(m_hDC, r.right, r.bottom);
    LineTo(m_hDC, r.left, r.bottom);
    // The second pass lies one unit inside the first: {0, 0, 10, 10} is followed by {1, 1, 9, 9}.
    r = RECT{Base::AddLong(r.left, 1), Base::AddLong(r.top, 1), Base::SubLong(r.right, 1),
             Base::SubLong(r.bottom, 1)};
  }
  SelectPen(previous, PS_SOLID);
}

void VGdiPainter::SetClipRect(const RECT& rect) {
  if (!m_hDC) return;
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  // Clip regions are measured in device units, whatever mapping mode the DC uses. CreateRectRgn
  // excludes its far edges, so one is added after the conversion, in pixels.
  LPtoDP(m_hDC, corners, 2);
  Base::UniqueRegion region(CreateRectRgn(corners[0].x, corners[0].y, Base::AddLong(corners[1].x, 1),
                                          Base::AddLong(corners[1].y, 1)));
  if (region) SelectClipRgn(m_hDC, region);  // the DC keeps a copy
}

// Outlines use the pen already selected. Whether the marker is drawn or skipped, the current
// position ends at (x, y), so that a track line can go on from there with LineTo.
void VGdiPainter::DrawMarker(int32_t x, int32_t y, int32_t lineWidth, int32_t size, COLORREF fillColor,
                             int32_t shape) {
  if (!m_hDC) return;
  const HDC dc = m_hDC;
  const int64_t u = GetMarkerSymbolUnit(lineWidth, size);
  const int64_t cx = x;
  const int64_t cy = y;
  if (shape != 0) {
    // Skip what reaches too far or cannot show within the clip box.
    const Detail::Extent e = Detail::MarkerExtent(cx, cy, u, shape >= 1 && shape <= 14 ? shape : 1);
    RECT clip{};
    const bool hasClip = GetClipBox(dc, &clip) != ERROR;
    // Clip box and extent are both in logical units. If the clip box cannot be read, only the
    // reach test can skip the marker.
    if (Detail::ReachesTooFar(e) ||
        (hasClip && !Detail::Meets(e, CurrentPenWidth(dc) + 2.0, clip.left, clip.top, clip.right, clip.bottom))) {
      MoveToEx(dc, x, y, nullptr);
      return;
    }
  }
  Base::UniqueBrush fill(CreateSolidBrush(fillColor));
  // Filled figures use the temporary brush, outlines no brush at all.
  const bool filled = shape == 1 || shape == 3 || shape == 5 || shape == 7 || shape == 9 ||
                      shape < 0 || shape > 14;
  // Declared after fill so that it is destroyed first and the brush is out of the DC before it is
  // deleted.
  Base::SelectObjectScope brushSel(dc, filled ? static_cast<HGDIOBJ>(fill.Get()) : GetStockObject(NULL_BRUSH));
  const int oldFillMode = SetPolyFillMode(dc, ALTERNATE);

  switch (shape) {
    case 0:
      SetPixel(dc, x, y, fillColor);
      break;
    case 2:
      // Line ends at the lower right corner and the three LineTo calls carry on from there, back
      // to the start.
      Line(dc, cx - 2 * u, cy + 2 * u, cx + 2 * u, cy + 2 * u);
      LineTo(dc, I32(cx + 2 * u), I32(cy - 2 * u));
      LineTo(dc, I32(cx - 2 * u), I32(cy - 2 * u));
      LineTo(dc, I32(cx - 2 * u), I32(cy + 2 * u));
      break;
    case 3: {
      const POINT square[] = {Pt(cx - 2 * u, cy + 2 * u), Pt(cx + 2 * u, cy + 2 * u),
                              Pt(cx + 2 * u, cy - 2 * u), Pt(cx - 2 * u, cy - 2 * u),
                              Pt(cx - 2 * u, cy + 2 * u)};
      Polygon(dc, square, 5);
      break;
    }
    case 4:
    case 5:
      Ellipse(dc, I32(cx - 3 * u), I32(cy - 3 * u), I32(cx + 3 * u), I32(cy + 3 * u));
      break;
    case 6:
    case 7:
    case 8:
    case 9: {
      const int64_t dir = shape <= 7 ? 1 : -1;
      // For shape 8 and u = 2 about (0, 0) the base runs from (-6, -2) to (6, -2) and the tip is
      // at (0, 4). Polyline neither fills nor closes, so the first point is repeated at the end.
      const POINT triangle[] = {Pt(cx - 3 * u, cy + dir * u), Pt(cx + 3 * u, cy + dir * u),
                                Pt(cx, cy - dir * 2 * u), Pt(cx - 3 * u, cy + dir * u)};
      if (shape == 7 || shape == 9) {
        Polygon(dc, triangle, 4);
      } else {
        Polyline(dc, triangle, 4);
      }
      break;
    }
    case 10:
      Line(dc, cx - 2 * u, cy, cx + 2 * u, cy);
      Line(dc, cx, cy - 2 * u, cx, cy + 2 * u);
      break;
    case 11:
    case 12:
      Line(dc, cx - 3 * u, cy + 3 * u, cx + 3 * u, cy - 3 * u);
      Line(dc, cx + 3 * u, cy + 3 * u, cx - 3 * u, cy - 3 * u);
      if (shape == 12) {
        Line(dc, cx - 3 * u, cy, cx + 3 * u, cy);
        Line(dc, cx, cy - 3 * u, cx, cy + 3 * u);
      }
      break;
    case 13:
      Line(dc, cx, cy - 2 * u, cx, cy + 2 * u);
      break;
    case 14:
      Line(dc, cx - 2 * u, cy, cx + 2 * u, cy);
      break;
    default:  // 1 and every other value
      if (lineWidth == 1) {
        Rectangle(dc, I32(cx - u), I32(cy - u), I32(cx + u), I32(cy + u));
      } else {
        // The last two arguments are the width and height of the corner ellipse, so the corner
        // radius is u / 2.
        RoundRect(dc, I32(cx - u), I32(cy - u), I32(cx + u), I32(cy + u), I32(u), I32(u));
      }
      break;
  }
  SetPolyFillMode(dc, oldFillMode);
  MoveToEx(dc, x, y, nullptr);
}

void VGdiPainter::GetMarkerRect(RECT& rect, int32_t x, int32_t y, int32_t lineWidth, int32_t size,
                                int32_t shape) const {
  GetMarkerSymbolRect(rect, x, y, lineWidth, size, shape);
}

HPEN CreateStyledPen(COLORREF color, int32_t width, int32_t lineStyle) {
  const int style = GdiPenStyle(lineStyle);
  // CreatePen draws dashed styles only at width 1 and turns wider ones solid, so width 3 with
  // style 2 needs a geometric pen. The caller owns the result, which is null on failure.
  if (style != PS_SOLID && width > 1) {
    const LOGBRUSH brush{BS_SOLID, color, 0};
    return ExtCreatePen(PS_GEOMETRIC | style | PS_JOIN_BEVEL, static_cast<DWORD>(width), &brush, 0,
                        nullptr);
  }
  return CreatePen(style, width, color);
}

// The far edges get one extra unit, so that an inclusive rect becomes an exclusive one: {10, 10,
// 20, 20} with n = 2 gives {8, 8, 23, 23}. Each field depends only on its own counterpart, so out
// may be the same object as rect.
void InflateRectBy(RECT& out, const RECT& rect, int32_t n) {
  out.left = Base::SaturateLong(int64_t{rect.left} - n);
  out.top = Base::SaturateLong(int64_t{rect.top} - n);
  out.right = Base::SaturateLong(int64_t{rect.right} + n + 1);
  out.bottom = Base::SaturateLong(int64_t{rect.bottom} + n + 1);
}

// Owns the handle in brush: the old brush is deleted here and must not be selected into a DC at
// that time. If creation fails, brush is null and the next call tries again, even for the same
// colour.
void UpdateCachedBrush(HBRUSH& brush, COLORREF& brushColor, COLORREF color, bool force) {
  if (brush && brushColor == color && !force) return;
  if (brush) DeleteObject(std::exchange(brush, nullptr));
  brush = CreateSolidBrush(color);
  brushColor = color;
}

void EnableDlgItem(HWND window, int id, bool enable) {
  if (!window) return;
  // An id without a control in this window is ignored, so callers need not check which controls a
  // dialog has.
  if (HWND item = GetDlgItem(window, id)) EnableWindow(item, enable ? TRUE : FALSE);
}

void ShowDlgItem(HWND window, int id, bool show) {
  if (!window) return;
  if (HWND item = GetDlgItem(window, id)) ShowWindow(item, show ? SW_SHOW : SW_HIDE);
}

}  // namespace Ui::Drawing
