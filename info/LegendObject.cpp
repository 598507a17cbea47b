// VBaseLegendObject: the button state machine, the off-screen frame of every
// row, the header background and the header buttons; VFigraLegendObject and
// VFigraInfoObject: the legend symbol cell and the graphic-object row.
#include "info/LegendObject.h"

#include <gdiplus.h>

#include <algorithm>

#include "figra/FigraDC.h"
#include "figra/FigraObject.h"
#include "framework/ResStringCache.h"
#include "gps/GpsCoordTransformation.h"
#include "maps/MapWnd.h"
#include "platform/Handles.h"
#include "res/NavrelResource.h"
#include "ui/UXTheme.h"

namespace {

// The colour that counts as see-through in the button strip. MakeButtonMask builds the mask from
// it and DrawButtonFrom hands it to TransparentBlt, so both ways of drawing a button have to use
// the same value.
constexpr COLORREF kStripKey = RGB(255, 0, 255);
// The text whose height is a line's height.
constexpr char kMeasureText[] = "DummyText";

// Gives 0 when the DC or the font is missing or the measurement fails; callers then lay out a line
// without height. The scope puts the DC's former font back.
int32_t TextHeight(HDC dc, HFONT font) {
  if (!dc || !font) return 0;
  Base::SelectObjectScope select(dc, font);
  SIZE size = {0, 0};
  if (!GetTextExtentPoint32A(dc, kMeasureText, sizeof(kMeasureText) - 1, &size)) return 0;
  return size.cy;
}

}  // namespace

// The two BITMAP descriptions are read once here and stay as they are: DrawButtonFrom takes the
// cell size from m_stripInfo, DrawBackground the source size from m_headerInfo.
VBaseLegendObject::VBaseLegendObject(HWND ownerWindow, const VInfoRowResources& resources)
    : m_resources(resources), m_ownerWindow(ownerWindow) {
  if (m_resources.buttonStrip) GetObjectA(m_resources.buttonStrip, sizeof(m_stripInfo), &m_stripInfo);
  if (m_resources.headerBitmap)
    GetObjectA(m_resources.headerBitmap, sizeof(m_headerInfo), &m_headerInfo);
}

VBaseLegendObject::~VBaseLegendObject() = default;

int32_t VBaseLegendObject::GetHeight(HDC) { return 0; }

namespace {

// Measures again only when the font handle or the vertical resolution differs from the last call.
// The normal and the bold font each bring a cache of their own; with a shared one, a row that uses
// both would measure on every switch.
int32_t MeasuredHeight(HDC dc, HFONT font, int& dpiCache, HFONT& fontCache, int32_t& height) {
  if (!dc || !font) return 0;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (font != fontCache || dpi != dpiCache) {
    height = TextHeight(dc, font);
    fontCache = font;
    dpiCache = dpi;
  }
  return height;
}

}  // namespace

int32_t VBaseLegendObject::NormalLineHeight(HDC dc) const {
  return MeasuredHeight(dc, m_resources.normalFont, m_normalHeight.dpi, m_normalHeight.font,
                        m_normalHeight.height);
}

int32_t VBaseLegendObject::BoldLineHeight(HDC dc) const {
  return MeasuredHeight(dc, m_resources.boldFont, m_boldHeight.dpi, m_boldHeight.font,
                        m_boldHeight.height);
}

// Hands out a DC with a 32-bit bitmap of the wanted size. While size and resolution stay the same,
// the DC and its pixels are kept and made becomes false; otherwise the content is new and must be
// drawn completely. Null means that nothing could be made; made is then true, so no caller takes
// old pixels for valid ones.
HDC VBaseLegendObject::Picture::Prepare(HDC target, int width, int height, bool* made) {
  const int dpiX = GetDeviceCaps(target, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(target, LOGPIXELSY);
  if (made) *made = true;
  if (m_dc && width == m_width && height == m_height && dpiX == m_dpiX && dpiY == m_dpiY) {
    if (made) *made = false;
    // What the last paint left in the DC does not carry over.
    SetTextColor(m_dc, RGB(0, 0, 0));
    SetBkColor(m_dc, RGB(255, 255, 255));
    SetBkMode(m_dc, TRANSPARENT);
    return m_dc;
  }
  Release();
  m_dc = CreateCompatibleDC(target);
  m_bitmap = Base::MakeDibSection32(width, height);
  // If one of the two could not be made, the other is given back as well, so m_dc is set only
  // together with a usable bitmap.
  if (!m_dc || !m_bitmap) {
    Release();
    return nullptr;
  }
  // The DC's first bitmap is remembered, because Release must select it again before m_bitmap can
  // be deleted.
  m_previous = SelectObject(m_dc, m_bitmap);
  m_width = width;
  m_height = height;
  m_dpiX = dpiX;
  m_dpiY = dpiY;
  SetBkMode(m_dc, TRANSPARENT);
  return m_dc;
}

// The order matters: a bitmap cannot be deleted while a DC has it selected, so it is taken out
// first. Each handle is tested on its own, since Prepare also calls this after a partial failure.
void VBaseLegendObject::Picture::Release() {
  if (m_dc && m_previous) SelectObject(m_dc, m_previous);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_dc) DeleteDC(m_dc);
  m_dc = nullptr;
  m_bitmap = nullptr;
  m_previous = nullptr;
  m_width = m_height = m_dpiX = m_dpiY = 0;
}

// Splits the strip into two bitmaps that together replace a transparent copy. Under the key colour
// the mask is white and the image black, so AND then OR leaves the target pixel as it was;
// elsewhere the mask is black and the image holds the strip's colour c, so target AND 0 OR c gives
// c. On success the caller owns both bitmaps; on failure the outputs are not written.
bool VBaseLegendObject::MakeButtonMask(HBITMAP strip, HBITMAP* mask, HBITMAP* image) {
  BITMAP info = {};
  if (!strip || !mask || !image || !GetObjectA(strip, sizeof(info), &info)) return false;
  const int width = info.bmWidth;
  const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  Base::WindowDC screen(nullptr);
  Base::MemoryDC stripDC(screen), monoDC(screen), maskDC(screen), imageDC(screen);
  Base::UniqueBitmap mono(CreateBitmap(width, height, 1, 1, nullptr));
  Base::UniqueBitmap madeMask(Base::MakeDibSection32(width, height));
  Base::UniqueBitmap madeImage(Base::MakeDibSection32(width, height));
  if (!stripDC || !monoDC || !maskDC || !imageDC || !mono || !madeMask || !madeImage) return false;
  {
    // These selections end with the block, before the bitmaps are handed out: a bitmap still
    // selected in one DC cannot be selected into another.
    Base::SelectObjectScope selectStrip(stripDC, strip);
    Base::SelectObjectScope selectMono(monoDC, mono);
    Base::SelectObjectScope selectMask(maskDC, madeMask);
    Base::SelectObjectScope selectImage(imageDC, madeImage);
    // Colour to monochrome: the background colour becomes white.
    SetBkColor(stripDC, kStripKey);
    BitBlt(monoDC, 0, 0, width, height, stripDC, 0, 0, SRCCOPY);
    // Monochrome to colour: white bits take the background colour, black
    // bits the text colour. The mask stays in colour, so that every paint
    // copies colour to colour.
    SetBkColor(maskDC, RGB(255, 255, 255));
    SetTextColor(maskDC, RGB(0, 0, 0));
    BitBlt(maskDC, 0, 0, width, height, monoDC, 0, 0, SRCCOPY);
    // The image: the strip, black where the mask is white.
    BitBlt(imageDC, 0, 0, width, height, stripDC, 0, 0, SRCCOPY);
    // The raster operation "target AND NOT source", for which Windows has no named constant. White
    // in the mask turns the image black, black leaves it alone.
    constexpr DWORD kDestAndNotSource = 0x00220326;
    BitBlt(imageDC, 0, 0, width, height, maskDC, 0, 0, kDestAndNotSource);
  }
  *mask = madeMask.Release();
  *image = madeImage.Release();
  return true;
}

// rect is a copy because DrawTextA takes a rectangle it may change. DT_NOPREFIX keeps an ampersand
// in a name from becoming an underline.
void VBaseLegendObject::DrawLine(HDC dc, const CString& text, RECT rect) {
  DrawTextA(dc, text.GetString(), text.GetLength(), &rect,
            DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);
}

void VBaseLegendObject::TransparentStretch(HDC dc, const RECT& target, HDC source,
                                           const RECT& from, COLORREF key) {
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  const int fromWidth = from.right - from.left;
  const int fromHeight = from.bottom - from.top;
  if (width <= 0 || height <= 0 || fromWidth <= 0 || fromHeight <= 0) return;
  // At equal size no pixel is scaled, so the intermediate picture is not needed.
  if (width == fromWidth && height == fromHeight) {
    TransparentBlt(dc, target.left, target.top, width, height, source, from.left, from.top,
                   width, height, key);
    return;
  }
  // Scaled first with whole pixels, so that no pixel mixes the key colour
  // with its neighbours (which a scaling TransparentBlt may do).
  Base::MemoryDC scaled(dc);
  // Made to match dc, not the new memory DC: that one still holds its monochrome start bitmap, and
  // a bitmap compatible with it would lose the colours.
  Base::UniqueBitmap picture(CreateCompatibleBitmap(dc, width, height));
  if (!scaled || !picture) return;
  Base::SelectObjectScope select(scaled, picture);
  // COLORONCOLOR drops or repeats whole pixels instead of averaging them, so key pixels keep
  // exactly the key colour.
  SetStretchBltMode(scaled, COLORONCOLOR);
  StretchBlt(scaled, 0, 0, width, height, source, from.left, from.top, fromWidth, fromHeight,
             SRCCOPY);
  TransparentBlt(dc, target.left, target.top, width, height, scaled, 0, 0, width, height, key);
}

// A row that does not describe its look is drawn anew at each paint, as Draw can't tell whether
// its kept picture still holds.
bool VBaseLegendObject::DescribeLook(std::string&, size_t&) { return false; }

void VBaseLegendObject::DrawMoving(HDC, const RECT&) {}

// Appends the eight raw bytes of the number. The width is the same for all values, so 1 followed
// by 23 can't look like 12 followed by 3.
void VBaseLegendObject::AppendLook(std::string& look, int64_t value) {
  look.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The length goes first, so that "ab" then "c" gives other bytes than "a" then "bc".
void VBaseLegendObject::AppendLook(std::string& look, const CString& text) {
  AppendLook(look, static_cast<int64_t>(text.GetLength()));
  look.append(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Chooses the cheapest of three ways: copy the finished picture when the look is unchanged, draw
// the moving part over the kept still part when only that changed, or draw everything. All drawing
// goes to memory and reaches dc in one copy, which avoids flicker.
void VBaseLegendObject::Draw(const RECT& rect, HDC dc, bool focused) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  SetRect(rect);
  if (!dc || width <= 0 || height <= 0) return;
  bool made = true;
  const HDC memory = m_picture.Prepare(dc, width, height, &made);
  if (!memory) return;
  // Relative to the off-screen picture, whose origin is the row's corner, while rect is in the
  // coordinates of dc. DrawContent gets both.
  const RECT header = {1, 1, width - 1, height};
  // Most paints show most rows as they were: those copy their kept picture.
  // What every row's picture depends on comes first, then the row's own.
  std::string look;
  // Whatever influences the picture must be part of the look, or an outdated picture is shown. The
  // position counts because DrawContent receives rect, and the theme pointer because
  // DrawBackground chooses its branch by it.
  for (const int64_t v :
       {static_cast<int64_t>(rect.left), static_cast<int64_t>(rect.top), static_cast<int64_t>(width),
        static_cast<int64_t>(height), static_cast<int64_t>(focused),
        static_cast<int64_t>(reinterpret_cast<intptr_t>(Ui::Theme::VUXTheme::GetUXThemePtr()))})
    AppendLook(look, v);
  for (const int32_t id : m_buttonOrder) AppendLook(look, GetButtonState(id));
  size_t still = 0;
  // DescribeLook appends the row's own values and sets still to the length of the leading part
  // that the still picture depends on.
  const bool known = HasSubject() && DescribeLook(look, still);
  if (known && !made && look == m_drawnLook) {
    BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
    return;
  }
  // Forgotten before the picture is touched: if drawing ends early, no old look may vouch for
  // half-changed pixels.
  m_drawnLook.clear();
  // With a look of 120 bytes and still at 100, the last 20 describe the moving part. When still
  // equals the whole length nothing moves, and no second picture is made.
  const bool moving = known && still < look.size();
  bool stillMade = true;
  const HDC stillPicture = moving ? m_still.Prepare(dc, width, height, &stillMade) : nullptr;
  if (stillPicture && !stillMade && look.compare(0, still, m_stillLook) == 0) {
    // Only the moving part changed: over the kept still part.
    BitBlt(memory, 0, 0, width, height, stillPicture, 0, 0, SRCCOPY);
  } else {
    // The kept still part becomes valid again only once the new one has been copied below.
    m_stillLook.clear();
    {
      // The DC's own brush: no brush is made per paint.
      const HGDIOBJ previous = SelectObject(memory, GetStockObject(DC_BRUSH));
      SetDCBrushColor(memory, m_resources.background);
      PatBlt(memory, 0, 0, width, height, PATCOPY);
      SelectObject(memory, previous);
    }
    if (!HasSubject()) return;
    DrawBackground(header, memory, focused);
    DrawContent(memory, header, rect);
    // Saved before DrawMoving runs; otherwise the old moving part would shine through at the next
    // paint.
    if (stillPicture) {
      BitBlt(stillPicture, 0, 0, width, height, memory, 0, 0, SRCCOPY);
      m_stillLook.assign(look, 0, still);
    }
  }
  if (moving) DrawMoving(memory, header);
  BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
  // Without a description m_drawnLook stays empty and the next paint draws the row again.
  if (known) m_drawnLook = std::move(look);
}

// Id 0 is refused because HitTestButton, ClickButton and HoverButton return it for "no button". An
// id already present keeps its first entry, so the map and the order list hold the same ids.
bool VBaseLegendObject::AddButton(int32_t id, const CString& tooltip) {
  if (id == 0 || m_buttons.count(id) != 0) return false;
  Button button;
  button.tooltip = tooltip;
  m_buttons.emplace(id, button);
  m_buttonOrder.push_back(id);
  return true;
}

int32_t VBaseLegendObject::ButtonIdAt(int i) const {
  return i >= 0 && i < GetButtonCount() ? m_buttonOrder[static_cast<size_t>(i)] : 0;
}

// An unknown id reads as off, not as an error.
int32_t VBaseLegendObject::GetButtonState(int32_t id) const {
  const auto it = m_buttons.find(id);
  return it == m_buttons.end() ? kStateOff : it->second.state;
}

void VBaseLegendObject::SetButtonState(int32_t id, int32_t state) {
  const auto it = m_buttons.find(id);
  if (it != m_buttons.end()) it->second.state = state;
}

void VBaseLegendObject::SetButtonRect(int32_t id, const RECT& rect) {
  const auto it = m_buttons.find(id);
  if (it != m_buttons.end()) it->second.rect = rect;
}

bool VBaseLegendObject::IsButtonChecked(int32_t id) const {
  const int32_t state = GetButtonState(id);
  return state == kStateOn || state == kStateOnHot;
}

bool VBaseLegendObject::IsButtonDisabled(int32_t id) const {
  const auto it = m_buttons.find(id);
  return it != m_buttons.end() && it->second.state == kStateDisabled;
}

// The point must be in the coordinates given to SetButtonRect. PtInRect leaves out the right and
// bottom edges: a button from 10 to 26 is hit at 10 to 25, so neighbours sharing an edge don't
// compete.
int32_t VBaseLegendObject::HitTestButton(POINT point) const {
  for (const auto& [id, button] : m_buttons)
    if (PtInRect(&button.rect, point)) return id;
  return 0;
}

// Only a button that is off and hot is turned on; any other enabled state becomes off and hot, so
// HoverButton has to come before the click. The id of a disabled button is returned too, with its
// state unchanged, so the caller must test for that.
int32_t VBaseLegendObject::ClickButton(POINT point) {
  const int32_t id = HitTestButton(point);
  if (id == 0) return 0;
  Button& button = m_buttons[id];
  if (button.state != kStateDisabled) button.state = button.state == kStateOffHot ? kStateOnHot : kStateOffHot;
  return id;
}

// Bit 0 of a state marks it as hot. The state constants must keep to this: each hot state is its
// plain state with bit 0 set, and the disabled state has that bit clear. When no button is hit,
// the marks stay until ClearHotStates removes them.
int32_t VBaseLegendObject::HoverButton(POINT point) {
  const int32_t id = HitTestButton(point);
  if (id == 0) return 0;
  for (auto& [other, button] : m_buttons) {
    if (other == id) {
      if (button.state != kStateDisabled) button.state |= 1;
    } else {
      button.state &= ~1;
    }
  }
  return id;
}

void VBaseLegendObject::ClearHotStates() {
  for (auto& entry : m_buttons) entry.second.state &= ~1;
}

// With a theme the painter draws the header and shows the focus; without one the header bitmap is
// stretched over it and given an etched edge. With neither, the plain background filled in by Draw
// remains.
void VBaseLegendObject::DrawBackground(const RECT& rect, HDC dc, bool focused) {
  if (Ui::Theme::VUXTheme::GetUXThemePtr()) {
    VThemedItemPainter painter(m_ownerWindow, dc, 1, false);
    painter.DrawItemBackground(true, false, false, rect,
                               focused ? VThemedItemPainter::kFocused : 0u);
    return;
  }
  if (!m_resources.headerBitmap) return;
  Base::MemoryDC source(dc);
  if (!source) return;
  Base::SelectObjectScope select(source, m_resources.headerBitmap);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0,
             m_headerInfo.bmWidth, m_headerInfo.bmHeight, SRCCOPY);
  RECT edge = rect;
  ::DrawEdge(dc, &edge, EDGE_ETCHED, BF_RECT);
}

// Gives the cell's index in the strip, or -1 for an unknown id or state. The row is id - 1, so the
// button ids must run from 1 in the table's order: id 4 (track), off and hot, gives kCells[3][2],
// cell 18.
int VBaseLegendObject::ButtonCell(int32_t id, int32_t state) {
  // Columns: disabled, off, off and hot, on (also on and hot).
  static constexpr int kCells[5][4] = {
      {11, 8, 9, 10},   // master
      {7, 4, 5, 6},     // visible
      {15, 12, 13, 14}, // name label
      {19, 16, 17, 18}, // track
      {2, 2, 2, 0},     // minimize
  };
  if (id < kButtonMaster || id > kButtonMinimize) return -1;
  int column = 0;
  switch (state) {
    case kStateDisabled: column = 0; break;
    case kStateOff: column = 1; break;
    case kStateOffHot: column = 2; break;
    case kStateOn:
    case kStateOnHot: column = 3; break;
    default: return -1;
  }
  return kCells[id - 1][column];
}

void VBaseLegendObject::DrawButton(const RECT& rect, HDC dc, int32_t id) {
  if (!m_resources.buttonStrip || !dc) return;
  Base::MemoryDC source(dc);
  if (source) DrawButtonFrom(rect, dc, id, source);
}

// Takes the memory DC from the caller, so a row with several buttons can use one DC for them all.
// The frame is drawn first and the image over it.
void VBaseLegendObject::DrawButtonFrom(const RECT& rect, HDC dc, int32_t id, HDC source) {
  if (!m_resources.buttonStrip || !dc || !source) return;
  const int32_t state = GetButtonState(id);
  UINT frame = 0;
  if (state == kStateDisabled) frame = DFCS_INACTIVE;
  else if (state == kStateOffHot) frame = DFCS_BUTTONPUSH;
  else if (state == kStateOnHot) frame = DFCS_HOT | DFCS_PUSHED;
  // Plain off and plain on get no frame; there the image alone shows the state.
  if (state == kStateDisabled || state == kStateOffHot || state == kStateOnHot) {
    RECT frameRect = rect;
    DrawFrameControl(dc, &frameRect, DFC_BUTTON, frame);
  }
  const int cell = ButtonCell(id, state);
  // Cells are squares as high as the strip. At a height of 16, cell 10 begins at x = 160 and needs
  // a strip at least 176 wide.
  const int side = m_stripInfo.bmHeight < 0 ? -m_stripInfo.bmHeight : m_stripInfo.bmHeight;
  // A strip too short for the cell draws no image.
  if (cell < 0 || side <= 0 || static_cast<int64_t>(cell + 1) * side > m_stripInfo.bmWidth) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // Plain copies can't scale, so this way is open only when the target is exactly one cell in
  // size. Mask and image must have the strip's layout, as the same cell offset is used.
  if (m_resources.buttonMask && m_resources.buttonImage && width == side && height == side) {
    // Two plain copies instead of a transparent one: the mask keeps what
    // lies under the key colour, the image adds the rest.
    {
      Base::SelectObjectScope select(source, m_resources.buttonMask);
      // The AND must come before the OR: the other way round, the black parts of the mask would
      // wipe out the image just drawn.
      BitBlt(dc, rect.left, rect.top, side, side, source, cell * side, 0, SRCAND);
    }
    Base::SelectObjectScope select(source, m_resources.buttonImage);
    BitBlt(dc, rect.left, rect.top, side, side, source, cell * side, 0, SRCPAINT);
    return;
  }
  // Reached when the mask or the image is missing or the button has another size than the cell;
  // TransparentBlt scales as needed.
  Base::SelectObjectScope select(source, m_resources.buttonStrip);
  TransparentBlt(dc, rect.left, rect.top, width, height, source, cell * side, 0, side, side,
                 kStripKey);
}

// ---------------------------------------------------------------------------
VFigraLegendObject::VFigraLegendObject(HWND ownerWindow, const VInfoRowResources& resources,
                                       Figra::VFigraObject* figraObject)
    : VBaseLegendObject(ownerWindow, resources), m_pFigraObject(figraObject) {}

VFigraLegendObject::~VFigraLegendObject() = default;

// Follows m_pFigraObject without a test, as do the three methods below. GetHeight and
// DrawLegendSymbolCell test the pointer before they call.
void VFigraLegendObject::DrawSymbol(Figra::VFigraDC* dc, const CRect& rect) {
  m_pFigraObject->DrawLegendSymbol(dc, rect);
}

void VFigraLegendObject::GetParameterValues(Figra::VStringPairList& values) {
  m_pFigraObject->GetCustomParameterValues(values);
}

CString VFigraLegendObject::GetObjectName() const { return m_pFigraObject->GetName(); }

int VFigraLegendObject::GetObjectNumber() const { return m_pFigraObject->GetIndex(); }

// A fixed part of 37 pixels plus one normal line per custom value: 3 values at a line height of 13
// give 37 + 39 = 76. Only the number of values is cached, so asking for the height does not
// collect them each time; a change in their number must advance the custom list generation to be
// noticed.
int32_t VFigraLegendObject::GetHeight(HDC dc) {
  if (!m_pFigraObject) return 0;
  const uint64_t generation = Figra::VFigraObject::GetCustomListGeneration();
  if (!m_valueCountKnown || generation != m_valueCountGeneration) {
    Figra::VStringPairList values;
    GetParameterValues(values);
    m_valueCount = static_cast<int32_t>(std::min<size_t>(values.size(), INT32_MAX));
    m_valueCountGeneration = generation;
    m_valueCountKnown = true;
  }
  if (m_valueCount == 0 || !m_resources.normalFont) return 37;
  return 37 + m_valueCount * NormalLineHeight(dc);
}

// Draws the symbol off-screen and copies it one pixel inside the cell: a cell of 30 by 30 gets a
// picture of 28 by 28.
void VFigraLegendObject::DrawLegendSymbolCell(const RECT& rect, HDC dc, bool fill,
                                              COLORREF colour) {
  if (!dc || !m_pFigraObject) return;
  // The whole cell turns black, and the later copy covers all but its outermost pixels, which
  // remain as a frame.
  if (fill) FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const CRect inner(0, 0, rect.right - rect.left - 2, rect.bottom - rect.top - 2);
  if (inner.Width() <= 0 || inner.Height() <= 0) return;
  // Made before the context, so that it is deleted after the context has
  // let go of it.
  Base::UniqueBitmap picture(CreateCompatibleBitmap(dc, inner.Width(), inner.Height()));
  if (!picture) return;
  Figra::VFigraDC figraDC(GetTransformation(), m_resources.languageCode);
  if (!figraDC.CreateCompatible(dc)) return;
  const HGDIOBJ previous = figraDC.SelectBitmap(picture);
  if (fill) {
    if (std::shared_ptr<Gdiplus::Graphics> graphics = figraDC.GetGraphics()) {
      // The channels are passed one by one because a COLORREF keeps red in its lowest byte,
      // whereas a GDI+ colour value keeps blue there.
      Gdiplus::SolidBrush brush(
          Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour)));
      graphics->FillRectangle(&brush, 0, 0, inner.Width(), inner.Height());
    }
  } else {
    figraDC.BitBlt(0, 0, inner.Width(), inner.Height(), dc, rect.left, rect.top, SRCCOPY);
  }
  DrawSymbol(&figraDC, inner);
  figraDC.BlitTo(dc, rect.left + 1, rect.top + 1, inner.Width(), inner.Height(), SRCCOPY);
  // The context gets its former bitmap back, so that picture is no longer selected when it is
  // deleted.
  if (previous) figraDC.SelectBitmap(static_cast<HBITMAP>(previous));
}

// ---------------------------------------------------------------------------
VFigraInfoObject::VFigraInfoObject(HWND ownerWindow, VMapWnd* mapWindow,
                                   const VInfoRowResources& resources,
                                   Figra::VFigraObject* figraObject)
    : VFigraLegendObject(ownerWindow, resources, figraObject),
      m_transformation(std::make_unique<VGpsCoordTransformation>(mapWindow)) {}

VFigraInfoObject::~VFigraInfoObject() = default;

// The row keeps ownership; the pointer is valid as long as the row lives.
Figra::VCoordTransformation* VFigraInfoObject::GetTransformation() {
  return m_transformation.get();
}

// Draws the symbol at the left and, to its right, the name, the number and the custom values. A
// line is drawn only if it ends above the header's bottom.
void VFigraInfoObject::DrawContent(HDC dc, const RECT& h, const RECT&) {
  const RECT cell = {h.left + 3, h.top + 3, h.left + 33, h.top + 33};
  // With fill false the colour is not used.
  DrawLegendSymbolCell(cell, dc, false, 0xdddddd);

  int32_t top = h.top + 3;
  if (m_resources.boldFont) {
    const int32_t cyBold = BoldLineHeight(dc);
    const int32_t bottom = h.top + 4 + cyBold;
    if (bottom < h.bottom) {
      Base::SelectObjectScope select(dc, m_resources.boldFont);
      DrawLine(dc, GetObjectName(), RECT{h.left + 39, bottom - cyBold, h.right - 3, bottom});
    }
    // The number starts below the name, even if the name did not fit. With h.top at 1 and a bold
    // height of 13, the name takes 5 to 18 and the number begins at 18.
    top = std::max(bottom, top);
  }
  if (!m_resources.normalFont) return;
  const int32_t cy = NormalLineHeight(dc);
  Base::SelectObjectScope select(dc, m_resources.normalFont);
  if (top + cy >= h.bottom) return;
  CString number;
  // The texts go in as character pointers, because "%s" expects those and not CString objects.
  number.Format("%s%s %d", LoadResString(IDS_INFO_NUMBER).GetString(),
                LoadResString(IDS_INFO_SEPARATOR).GetString(), GetObjectNumber());
  DrawLine(dc, number, RECT{h.left + 36, top, h.right - 3, top + cy});
  Figra::VStringPairList values;
  GetParameterValues(values);
  for (const auto& [name, value] : values) {
    // Matches GetHeight: two values at a line height of 13 make a row of 63. With the number at 18
    // to 31, they take 31 to 44 and 44 to 57, and both end above 63.
    top += cy;
    if (top + cy >= h.bottom) break;
    DrawLine(dc, name + ": " + value, RECT{h.left + 36, top, h.right - 3, top + cy});
  }
}
