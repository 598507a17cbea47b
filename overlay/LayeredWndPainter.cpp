// VLayeredWndPainter: the painter's pictures and drawing context, the passes
// that draw image marks, labels and graphic objects (mark images and labels
// drawn once and then copied), the alpha pass and the hand-over to the
// layered window. The tracks pass is in LayeredWndTracks.cpp.
#include "overlay/LayeredWndPainter.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/NavrelCtrl.h"
#include "figra/FigraDC.h"
#include "figra/FigraObject.h"
#include "gps/GPSObject.h"
#include "gps/GpsCoordTransformation.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndPainterDetail.h"
#include "platform/NumericCast.h"

namespace {

using PainterDetail::CopiedSprite;
using PainterDetail::DrawMarkImage;
using PainterDetail::OpaqueColor;

// Image marks and labels are drawn while their object lies this close to
// the picture.
constexpr int64_t kReach = 20;
// The largest picture the painter allocates (bytes): beyond it the pixel
// count no longer fits the bitmap header, and such a picture could not be
// had anyway.
constexpr uint64_t kMaxPictureBytes = 0x7FFFFFFFull;
// Mark images larger than this on a side are not drawn (a mark image is a
// small strip of frames; this bounds the copy made on every paint).
constexpr LONG kMaxImageSide = 4096;

// The 32-bit pixels of a bitmap, rows top to bottom; empty when they cannot
// be read. Whatever depth the bitmap has, GDI converts it.
std::vector<uint32_t> ReadBitmapPixels(HBITMAP bitmap, int& width, int& height) {
  std::vector<uint32_t> pixels;
  BITMAP info{};
  // GetObjectA returns the number of bytes it stored, so anything but the full structure size
  // means there is no usable bitmap behind the handle. Up to and including the next test the
  // function returns without touching width and height.
  if (!bitmap || GetObjectA(bitmap, sizeof(info), &info) != sizeof(info)) return pixels;
  if (info.bmWidth <= 0 || info.bmHeight <= 0 || info.bmWidth > kMaxImageSide ||
      info.bmHeight > kMaxImageSide)
    return pixels;
  width = info.bmWidth;
  height = info.bmHeight;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
  bmi.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for rows from top to bottom, so the last row of the result is
  // the bottom line of the image. FindMarkImage takes its key colour from that row.
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  HDC screen = GetDC(nullptr);
  const int rows = screen ? GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                      &bmi, DIB_RGB_COLORS)
                          : 0;
  if (screen) ReleaseDC(nullptr, screen);
  // GetDIBits returns the number of rows it copied. A partial read counts as a failure, and the
  // empty vector is the only sign of failure the caller gets.
  if (rows != height) pixels.clear();
  return pixels;
}

// Room around a label's layout rectangle for the frame and overhanging
// glyphs; a label that reaches the edge of it is drawn directly instead.
constexpr int kLabelMargin = 8;

// An object's label as the painter draws it, the object at the origin.
void DrawLabel(Gdiplus::Graphics& graphics, const std::wstring& name, Gdiplus::Font& font,
               float labelX, Gdiplus::Brush& box, Gdiplus::Pen& frame, Gdiplus::Brush& text,
               const Gdiplus::StringFormat& format) {
  // Each glyph pixel is either set or left alone, with no smoothed edge that mixes in what lies
  // beneath. This lets a label drawn once into a sprite match one drawn in place.
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
  const Gdiplus::RectF layout(labelX, 0.0f, 200.0f, 50.0f);
  Gdiplus::RectF measured;
  // The text wraps inside the 200 by 50 layout, but the box and frame follow the measured size, so
  // a short name gets a small box. The same font, layout and format must go to MeasureString and
  // DrawString, or the text would no longer fit its box.
  graphics.MeasureString(name.c_str(), static_cast<INT>(name.size()), &font, layout, &format,
                         &measured);
  graphics.FillRectangle(&box, measured);
  graphics.DrawRectangle(&frame, measured);
  graphics.DrawString(name.c_str(), static_cast<INT>(name.size()), &font, layout, &format, &text);
}

}  // namespace

size_t VLayeredWndPainter::CopiedImageCount() const {
  return static_cast<size_t>(std::count_if(m_images.begin(), m_images.end(),
                                           [](const auto& mark) { return mark->copy != nullptr; }));
}

CNavrelCtrl* VLayeredWndPainter::Control() const {
  return m_pOwner ? m_pOwner->GetControl() : nullptr;
}

VLayeredWndHolder* VLayeredWndPainter::Holder() const {
  return m_pOwner ? m_pOwner->GetHolder() : nullptr;
}

CList<VGPSObject*, VGPSObject*>* VLayeredWndPainter::Objects() const {
  if (m_pOwner && m_pOwner->GetObjectList()) return m_pOwner->GetObjectList();
  CNavrelCtrl* control = Control();
  return control ? &control->GetGpsObjects() : nullptr;
}

// Without a control the answer is true. Prepare uses it to make or drop the pick bitmap and
// DrawFigraObjects to decide whether to set pick indices, so both have to follow the same rule.
bool VLayeredWndPainter::IsPickPictureUsed() const {
  CNavrelCtrl* control = Control();
  return !control || !control->IsMeasurementRunning() || control->IsBrisenHost();
}

// Both edges are inclusive: in a picture 800 pixels wide, x may run from -20 to 820. The sums are
// made in 64 bits so that positions far outside the picture compare correctly.
bool VLayeredWndPainter::IsWithinReach(int64_t x, int64_t y) const {
  return x >= -kReach && x <= static_cast<int64_t>(m_width) + kReach && y >= -kReach &&
         y <= static_cast<int64_t>(m_height) + kReach;
}

void VLayeredWndPainter::ShiftedPosition(const VGPSObject* object, int64_t& x, int64_t& y) const {
  VLayeredWndHolder* holder = Holder();
  // The coordinate is widened before the offset is taken off, so a position near the 32-bit limit
  // does not wrap round into view. Without a holder the offset is zero.
  x = static_cast<int64_t>(object->GetScreenX()) - (holder ? holder->GetOffsetX() : 0);
  y = static_cast<int64_t>(object->GetScreenY()) - (holder ? holder->GetOffsetY() : 0);
}

bool VLayeredWndPainter::Prepare(HDC dc, const RECT& rect, bool printing, double scaleX,
                                 double scaleY) {
  // Set first: Release must know where the device context came from even
  // when nothing is drawn.
  m_printing = printing;
  // An inverted rectangle gives a negative difference, which becomes 0 and so counts as empty
  // below. The subtraction is done in 64 bits because right minus left can exceed a LONG.
  const int64_t width = std::max<int64_t>(0, static_cast<int64_t>(rect.right) - rect.left);
  const int64_t height = std::max<int64_t>(0, static_cast<int64_t>(rect.bottom) - rect.top);
  // At four bytes a pixel, 800 by 600 needs 1,920,000 bytes and passes, while 30000 by 20000 needs
  // 2,400,000,000 and is refused. The old picture is freed as well, so that later passes find no
  // context and do not draw into a picture of the wrong size.
  if (width == 0 || height == 0 ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u > kMaxPictureBytes) {
    FreePicture();
    return false;
  }
  VLayeredWndHolder* holder = Holder();
  VGpsCoordTransformation* transformation = holder ? holder->GetTransformation() : nullptr;
  CNavrelCtrl* control = Control();
  const int language = control ? control->GetLanguageCode() : 0;
  // NaN, infinity, zero and negative scales fall back to 1. The scales are multiplied into the
  // mark cell sizes, where such values would give no usable size.
  m_scaleX = std::isfinite(scaleX) && scaleX > 0.0 ? scaleX : 1.0;
  m_scaleY = std::isfinite(scaleY) && scaleY > 0.0 ? scaleY : 1.0;
  // The window's pictures, drawing context and fonts stay while the size
  // and the language do; a foreign device context gets its own.
  const bool keep = m_pDC && !printing && !m_dcForPrinting && m_width == width &&
                    m_height == height && m_dcLanguage == language &&
                    m_pDC->GetTransformation() == transformation;
  if (!keep && !MakePicture(dc, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                            printing, transformation, language))
    return false;
  if (keep) ResetDrawingState();
  if (transformation) {
    // This is done on every paint, also with a kept context, because the holder's offsets can
    // change while the size stays the same. A transformation is only found through a holder, so
    // holder is not null here.
    transformation->SetViewRect(m_clientRect);
    transformation->SetPixelOrigin(holder->GetOffsetX(), holder->GetOffsetY());
  }
  if (IsPickPictureUsed()) {
    // The pick bitmap is made on first need and then stays with the kept context. It uses the same
    // bitmap header as the main picture, which is why ClearBackground can use one pixel count for
    // both.
    if (!m_pickBitmap) {
      m_pickBitmap = CreateDIBSection(m_pDC->GetPickHdc(), &m_bitmapInfo, DIB_RGB_COLORS,
                                      &m_pPickBits, nullptr, 0);
      if (!m_pickBitmap) m_pPickBits = nullptr;
      // Without a pick picture the objects are still drawn, only not found.
      m_pDC->SelectPickBitmap(m_pickBitmap);
      m_pickGraphics = m_pDC->GetPickGraphics().get();
      if (m_pickGraphics) m_pickState = m_pickGraphics->Save();
    }
  } else {
    // Graphic objects cannot be hit while a measurement runs.
    m_pDC->SelectPickBitmap(nullptr);
    m_pickGraphics = nullptr;
    if (m_pickBitmap) {
      // GDI does not delete a bitmap that is still selected into a device context, so the context
      // gets its own first bitmap back before DeleteObject.
      SelectObject(m_pDC->GetPickHdc(), m_pickDefaultBitmap);
      DeleteObject(m_pickBitmap);
      m_pickBitmap = nullptr;
      m_pPickBits = nullptr;
    }
  }
  return true;
}

bool VLayeredWndPainter::MakePicture(HDC dc, uint32_t width, uint32_t height, bool printing,
                                     VGpsCoordTransformation* transformation, int language) {
  // The new context is allocated before the old picture is freed, so an exception from the
  // allocation leaves the old picture in place.
  auto* figraDC = new Figra::VFigraDC(transformation, language);
  FreePicture();
  m_pDC = figraDC;
  m_dcForPrinting = printing;
  m_dcLanguage = language;
  m_width = width;
  m_height = height;
  m_clientRect = RECT{0, 0, static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
  // From here on each failure goes through FreePicture, so the painter holds either a complete
  // main picture or none. The other methods rely on this when they test only m_pDC or m_pBits.
  if (!m_pDC->CreateCompatible(dc)) {
    FreePicture();
    return false;
  }
  m_bitmapInfo = BITMAPINFO{};
  BITMAPINFOHEADER& header = m_bitmapInfo.bmiHeader;
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = static_cast<LONG>(m_width);
  // A positive height makes the rows bottom-up: the first row in memory is the lowest line on
  // screen. Code that turns a client y into a row has to count from m_height - 1 downwards.
  header.biHeight = static_cast<LONG>(m_height);
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  // This product is made in 32 bits and cannot wrap, because Prepare has already refused pictures
  // of more than 0x7FFFFFFF bytes.
  header.biSizeImage = m_width * m_height * 4u;
  m_bitmap = CreateDIBSection(m_pDC->GetHdc(), &m_bitmapInfo, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
  if (!m_bitmap || !m_pBits) {
    FreePicture();
    return false;
  }
  m_pDC->SelectBitmap(m_bitmap);
  // The pick context's own bitmap, to hand back when the pick picture goes.
  m_pickDefaultBitmap = GetCurrentObject(m_pDC->GetPickHdc(), OBJ_BITMAP);
  m_defaultFont = m_pDC->GetLogFont();
  m_mainGraphics = m_pDC->GetGraphics().get();
  // This saved state is the clean one that ResetDrawingState goes back to at the start of each
  // later paint with the same context.
  if (m_mainGraphics) m_mainState = m_mainGraphics->Save();
  return true;
}

void VLayeredWndPainter::ResetDrawingState() {
  // What a fresh context starts with: the passes and the graphic objects
  // may leave transforms, clips, modes or a font behind.
  if (std::memcmp(&m_pDC->GetLogFont(), &m_defaultFont, sizeof m_defaultFont) != 0)
    m_pDC->SetFont(m_defaultFont);
  m_pDC->EnableVisibilityCheck(false);
  m_pDC->SetPickIndex(-1);
  // A saved state is valid only for the Graphics object that made it, so nothing is restored if
  // the context now has another one. Restore uses the saved state up, so a new one is saved at
  // once for the next paint.
  if (m_mainGraphics && m_pDC->GetGraphics().get() == m_mainGraphics) {
    m_mainGraphics->Restore(m_mainState);
    m_mainState = m_mainGraphics->Save();
  }
  if (m_pickGraphics && m_pDC->GetPickGraphics().get() == m_pickGraphics) {
    m_pickGraphics->Restore(m_pickState);
    m_pickState = m_pickGraphics->Save();
  }
}

void VLayeredWndPainter::ClearBackground() {
  if (!m_pDC) return;
  if (!m_pBits) {
    m_pDC->FillSolidRect(&m_clientRect, m_backgroundColor);
    m_pDC->ClearPickArea(&m_clientRect);
    return;
  }
  // GDI may still hold drawing calls in its batch. They have to finish before the pixels are
  // written directly, or they would land on top of the fill.
  GdiFlush();
  const size_t count = static_cast<size_t>(m_width) * m_height;
  if (m_pPickBits) std::fill_n(static_cast<uint32_t*>(m_pPickBits), count, 0u);
  // The main picture is filled when it is first drawn into: a tracks pass
  // that draws only what changed replaces it whole.
  m_backgroundDue = true;
}

void VLayeredWndPainter::FillDueBackground() {
  // Every drawing pass asks for the background first, but only the first one after ClearBackground
  // fills it. Clearing the flag keeps later passes of the same paint from wiping out what earlier
  // ones drew.
  if (!m_backgroundDue || !m_pBits) return;
  m_backgroundDue = false;
  // Straight into the pixels: the same as a fill through the DC, at a
  // fraction of the cost for a whole picture.
  GdiFlush();
  // The top byte is left at 0 and the value is exactly the one ApplyAlpha looks for when it turns
  // background into transparency. A COLORREF has red in its low byte and a DIB pixel has blue
  // there; with the default 0x010101 all three channels are equal, so the order makes no
  // difference.
  std::fill_n(static_cast<uint32_t*>(m_pBits), static_cast<size_t>(m_width) * m_height,
              m_backgroundColor & 0x00FFFFFF);
}

void VLayeredWndPainter::DrawImageMarks() {
  FillDueBackground();
  CNavrelCtrl* control = Control();
  CList<VGPSObject*, VGPSObject*>* objects = Objects();
  if (!m_pDC || !objects) return;
  std::shared_ptr<Gdiplus::Graphics> graphics = m_pDC->GetGraphics();
  if (!graphics) return;
  VGPSObject* highlighted = control ? control->GetHighlightedGpsObject() : nullptr;
  // Each image found during the loop sets its flag again, and whatever is still unset at the end
  // is removed.
  for (const auto& mark : m_images) mark->used = false;
  // With copying switched off, or without pixels to write to, bits is null and each mark is drawn
  // through GDI+.
  uint32_t* bits = m_copiedSprites ? static_cast<uint32_t*>(m_pBits) : nullptr;
  // True while GDI+ has drawn nothing since the last flush. Runs of stamped marks then need just
  // one flush, and each mark or frame drawn through GDI+ resets it, so that the next stamp does
  // not overtake pending drawing.
  bool flushed = false;

  for (POSITION pos = objects->GetHeadPosition(); pos;) {
    VGPSObject* object = objects->GetNext(pos);
    if (!object || !object->HasPosition() || !object->IsVisible() || !object->GetImage() ||
        !object->IsScreenPositionChanged())
      continue;
    const int32_t count = object->GetImageCount();
    const int32_t index = object->GetImageIndex();
    // This test also guarantees that count is at least 1, which the division for the cell width
    // below depends on.
    if (index < 0 || index >= count) continue;
    int64_t x = 0, y = 0;
    ShiftedPosition(object, x, y);
    if (!IsWithinReach(x, y)) continue;

    MarkImage* mark = FindMarkImage(object->GetImage());
    if (!mark) continue;
    const double course = object->GetCourse();
    MarkImage::Look look;
    look.count = count;
    look.index = index;
    // The image is a strip of count frames side by side. A strip 96 pixels wide with 4 frames at
    // scale 1.5 gives a cell of 36 pixels.
    look.cellWidth = Base::TruncToInt32(mark->width * m_scaleX / count);
    look.cellHeight = Base::TruncToInt32(mark->height * m_scaleY);
    look.turned = std::isfinite(course);
    // The angle is reduced before it is narrowed to float, so a large course keeps its precision:
    // 450 becomes 90. A course that is not finite leaves the mark unturned.
    look.angle = look.turned ? static_cast<Gdiplus::REAL>(std::fmod(course, 360.0)) : 0.0f;
    const CopiedSprite* copy = bits ? mark->CopyOf(*graphics, look) : nullptr;
    if (copy) {
      if (!flushed) {
        // What GDI+ drew so far must be in the pixels first.
        graphics->Flush(Gdiplus::FlushIntentionSync);
        GdiFlush();
        flushed = true;
      }
      copy->Stamp(bits, m_width, m_height, x, y);
    }

    // The transform is set up even when the mark was stamped from a copy, because the highlight
    // frame and the hit polygon below are worked out in the mark's own turned coordinates.
    const Gdiplus::GraphicsState state = graphics->Save();
    graphics->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    graphics->TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
    if (look.turned) graphics->RotateTransform(look.angle);
    const int32_t cellWidth = look.cellWidth, cellHeight = look.cellHeight;
    // The cell is centred on the object's position, which the transform has moved to the origin. A
    // 36 by 24 cell starts at (-18, -12).
    const Gdiplus::Rect destination(-(cellWidth / 2), -(cellHeight / 2), cellWidth, cellHeight);
    if (!copy) {
      DrawMarkImage(*graphics, mark->bitmap.get(), mark->width, mark->height, count, index,
                    cellWidth, cellHeight);
      flushed = false;
    }
    if (object == highlighted) {
      Gdiplus::Pen frame(Gdiplus::Color(0xFFFF0000), 2.0f);
      graphics->DrawRectangle(&frame, destination);
      flushed = false;
    }
    // The hit area is the cell widened by 3 pixels on each side and then moved and turned with the
    // mark. A 36 by 24 cell gives corners from (-21, -15) to (21, 15) before the transform. The
    // region is not deleted here but goes to the owner together with its object.
    if (!m_printing && m_pOwner) {
      Gdiplus::Matrix world;
      graphics->GetTransform(&world);
      Gdiplus::Point hit[4] = {
          Gdiplus::Point(destination.X - 3, destination.Y - 3),
          Gdiplus::Point(destination.X + cellWidth + 3, destination.Y - 3),
          Gdiplus::Point(destination.X + cellWidth + 3, destination.Y + cellHeight + 3),
          Gdiplus::Point(destination.X - 3, destination.Y + cellHeight + 3)};
      world.TransformPoints(hit, 4);
      POINT polygon[4];
      for (int i = 0; i < 4; ++i) polygon[i] = POINT{hit[i].X, hit[i].Y};
      if (HRGN region = CreatePolygonRgn(polygon, 4, ALTERNATE)) m_pOwner->AddMarker(region, object);
    }
    graphics->Restore(state);
  }
  // Images no object showed this time go: their bitmaps may be gone.
  m_images.erase(std::remove_if(m_images.begin(), m_images.end(),
                                [](const std::unique_ptr<MarkImage>& mark) { return !mark->used; }),
                 m_images.end());
}

VLayeredWndPainter::MarkImage* VLayeredWndPainter::FindMarkImage(HBITMAP source) {
  BITMAP info{};
  if (!source || GetObjectA(source, sizeof(info), &info) != sizeof(info)) return nullptr;
  for (const auto& mark : m_images) {
    // GDI can give the handle value of a deleted bitmap to a new one, so the size has to match as
    // well. An entry without a converted bitmap is one that failed earlier; it returns null
    // without another attempt.
    if (mark->source == source && mark->width == info.bmWidth && mark->height == info.bmHeight) {
      mark->used = true;
      return mark->bitmap ? mark.get() : nullptr;
    }
  }
  auto mark = std::make_unique<MarkImage>();
  mark->source = source;
  mark->used = true;
  mark->pixels = ReadBitmapPixels(source, mark->width, mark->height);
  if (!mark->pixels.empty()) {
    // The key colour is the first pixel of the last row; it becomes fully
    // transparent, everything else opaque.
    const uint32_t key =
        mark->pixels[static_cast<size_t>(mark->height - 1) * mark->width] & 0x00FFFFFF;
    for (uint32_t& pixel : mark->pixels) {
      // The top byte is masked off on both sides because a bitmap without alpha has nothing
      // meaningful there. With key 0x00FF00FF a pixel of that colour becomes 0, while 0x00102030
      // becomes 0xFF102030.
      const uint32_t rgb = pixel & 0x00FFFFFF;
      pixel = rgb == key ? 0 : (rgb | 0xFF000000);
    }
    // GdiplusBase's operator new reports failure with null.
    mark->bitmap.reset(new Gdiplus::Bitmap(mark->width, mark->height, mark->width * 4,
                                           PixelFormat32bppARGB,
                                           reinterpret_cast<BYTE*>(mark->pixels.data())));
    if (mark->bitmap && mark->bitmap->GetLastStatus() != Gdiplus::Ok) mark->bitmap.reset();
  }
  // Also a bitmap that cannot be read is remembered, and skipped.
  mark->width = info.bmWidth;
  // The size comes from the bitmap's own header because a failed read may not have set it. Without
  // it the search above would not match the failed entry, and each paint would read the bitmap and
  // add an entry again.
  mark->height = info.bmHeight;
  MarkImage* found = mark->bitmap ? mark.get() : nullptr;
  // The GDI+ bitmap works directly on the pixels vector, which must therefore outlive it and must
  // not be resized. Moving the unique_ptr leaves the MarkImage where it is, so found stays valid
  // too.
  m_images.push_back(std::move(mark));
  return found;
}

void VLayeredWndPainter::DrawLabels() {
  FillDueBackground();
  CNavrelCtrl* control = Control();
  CList<VGPSObject*, VGPSObject*>* objects = Objects();
  if (!m_pDC || !control || !objects) return;
  std::shared_ptr<Gdiplus::Graphics> graphics = m_pDC->GetGraphics();
  if (!graphics) return;

  const COLORREF textColour = control->GetTrackOptions().ColTrack;
  const COLORREF boxColour = control->GetPreviewBackgroundColor();
  const Gdiplus::Color text = OpaqueColor(textColour);
  Gdiplus::SolidBrush textBrush(text);
  Gdiplus::SolidBrush boxBrush(OpaqueColor(boxColour));
  Gdiplus::Pen boxPen(text, 1.0f);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  for (const auto& label : m_labels) label->used = false;
  uint32_t* bits = m_copiedSprites ? static_cast<uint32_t*>(m_pBits) : nullptr;
  bool flushed = false;

  for (POSITION pos = objects->GetHeadPosition(); pos;) {
    VGPSObject* object = objects->GetNext(pos);
    if (!object || !object->HasPosition() || !object->IsVisible() || !object->IsShowingName() ||
        !object->IsScreenPositionChanged())
      continue;
    int64_t x = 0, y = 0;
    ShiftedPosition(object, x, y);
    if (!IsWithinReach(x, y)) continue;
    // The font is made when the first label needs it. FindLabel does not compare fonts, so a
    // change of language has to empty the kept labels, or old ones would go on showing the
    // previous font.
    if (!m_labelFont || m_labelFontLanguage != control->GetLanguageCode()) {
      m_labels.clear();
      m_labelFont = MakeLabelFont();
      m_labelFontLanguage = control->GetLanguageCode();
      if (!m_labelFont) return;
    }
    Gdiplus::Font* font = m_labelFont.get();

    float labelX = 0.0f;
    const int32_t count = object->GetImageCount();
    // The label starts half a frame to the right of the object's position, in whole pixels: a
    // strip of 96 pixels with 4 frames gives 12. An object without images has its label at 0.
    if (count != 0) {
      BITMAP info{};
      if (object->GetImage() && GetObjectA(object->GetImage(), sizeof(info), &info) == sizeof(info))
        labelX = static_cast<float>(info.bmWidth / count / 2);
    }
    const std::wstring name = Base::MbToWide(object->GetDisplayName().GetString(),
                                             object->GetDisplayName().GetLength(), CP_ACP);
    if (bits) {
      const Label* label = FindLabel(*graphics, name, labelX, textColour, boxColour, textBrush,
                                     boxBrush, boxPen, format);
      // A label without a sprite is one that could not be copied; it falls through to the direct
      // drawing below. After a stamp the loop continues with flushed still set, so the next label
      // needs no new flush.
      if (label && label->sprite) {
        if (!flushed) {
          // What GDI+ drew so far must be in the pixels first.
          graphics->Flush(Gdiplus::FlushIntentionSync);
          GdiFlush();
          flushed = true;
        }
        label->sprite->Stamp(bits, m_width, m_height, x, y);
        continue;
      }
    }

    const Gdiplus::GraphicsState state = graphics->Save();
    graphics->TranslateTransform(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y));
    DrawLabel(*graphics, name, *font, labelX, boxBrush, boxPen, textBrush, format);
    graphics->Restore(state);
    flushed = false;
  }
  // Labels no object showed this time go.
  m_labels.erase(std::remove_if(m_labels.begin(), m_labels.end(),
                                [](const std::unique_ptr<Label>& label) { return !label->used; }),
                 m_labels.end());
}

const VLayeredWndPainter::Label* VLayeredWndPainter::FindLabel(
    Gdiplus::Graphics& like, const std::wstring& name, float labelX, COLORREF text,
    COLORREF box, Gdiplus::Brush& textBrush, Gdiplus::Brush& boxBrush, Gdiplus::Pen& boxPen,
    const Gdiplus::StringFormat& format) {
  for (const auto& label : m_labels) {
    // These four values are everything the label's look depends on apart from the font, for which
    // DrawLabels empties the list. Any new input to DrawLabel has to be compared here too, or an
    // outdated sprite would be stamped.
    if (label->name == name && label->labelX == labelX && label->text == text &&
        label->box == box) {
      label->used = true;
      return label.get();
    }
  }
  auto label = std::make_unique<Label>();
  label->name = name;
  label->labelX = labelX;
  label->text = text;
  label->box = box;
  label->used = true;
  label->sprite = std::make_unique<CopiedSprite>();
  Gdiplus::Font& font = *m_labelFont;
  // The sprite covers the layout rectangle plus the margin on each side. For labelX 12 it starts
  // at (4, -8) and measures 216 by 66, so it reaches from 4 to 220 across.
  const int left = static_cast<int>(labelX) - kLabelMargin;
  if (!label->sprite->Build(like, left, -kLabelMargin, 200 + 2 * kLabelMargin, 50 + 2 * kLabelMargin,
                            [&](Gdiplus::Graphics& graphics) {
                              DrawLabel(graphics, name, font, labelX, boxBrush, boxPen, textBrush,
                                        format);
                            }))
    label->sprite.reset();
  // The entry is kept even when its sprite could not be built, so that the attempt is not repeated
  // for each paint while the label is shown.
  m_labels.push_back(std::move(label));
  return m_labels.back().get();
}

std::unique_ptr<Gdiplus::Font> VLayeredWndPainter::MakeLabelFont() const {
  CNavrelCtrl* control = Control();
  const bool japanese = control && control->GetLanguageCode() == 81;
  const wchar_t* family = japanese ? L"MS PGothic" : L"MS Shell Dlg";
  auto font = std::make_unique<Gdiplus::Font>(family, 10.0f, Gdiplus::FontStyleRegular,
                                              Gdiplus::UnitPoint);
  if (font->GetLastStatus() == Gdiplus::Ok) return font;
  // "MS Shell Dlg" is a GDI alias that GDI+ may not know as a family: let
  // GDI map the face name.
  if (m_pDC && m_pDC->GetHdc()) {
    HDC dc = m_pDC->GetHdc();
    LOGFONTA logFont{};
    // A negative height asks GDI for the character height rather than the cell height. Ten points
    // at 96 dots per inch give -13.
    logFont.lfHeight = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(logFont.lfFaceName, japanese ? "MS PGothic" : "MS Shell Dlg", LF_FACESIZE);
    font = std::make_unique<Gdiplus::Font>(dc, &logFont);
    if (font->GetLastStatus() == Gdiplus::Ok) return font;
  }
  font = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), 10.0f,
                                         Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  if (font->GetLastStatus() == Gdiplus::Ok) return font;
  // With no font at all DrawLabels gives up and the picture simply has no labels.
  return nullptr;
}

void VLayeredWndPainter::DrawFigraObjects() {
  FillDueBackground();
  CNavrelCtrl* control = Control();
  if (!m_pDC || !control) return;
  // The check is not switched off at the end of this pass; ResetDrawingState does that when the
  // context is used for the next paint.
  m_pDC->EnableVisibilityCheck(true);
  Figra::VDrawContext context;
  // Each of these lists gets exactly one entry, all for the one drawing context of this picture.
  context.dcs.push_back(m_pDC);
  context.viewMasks.push_back(65535);
  context.fixedSizes.push_back(true);
  context.clipFlags.push_back(false);
  context.clipLimits.push_back(0.0);
  context.selectedObject = control->GetHighlightedFigraObject();
  context.baseDirectory = control->GetHostDirectory();
  const VGPSObject* master = control->GetMasterObject();
  context.time = master ? master->GetTime() : 0;
  context.live = control->IsMeasurementRunning();
  context.valuesUpdated = false;

  const bool pickable = IsPickPictureUsed();
  const bool inversion = control->IsFigraInversionEnabled();
  Figra::VFigraObject* hovered = m_pOwner ? m_pOwner->GetHovered() : nullptr;
  m_pDC->SetPickIndex(-1);
  const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& list = control->GetDisplayList();
  // Last to first: the first element lies on top and wins the pick picture.
  for (INT_PTR i = list.GetSize() - 1; i >= 0; --i) {
    Figra::VFigraObject* object = list[i];
    if (!object) continue;
    context.invertColours = false;
    if (pickable) {
      // The pick index is the object's position in the display list, and null entries still count,
      // so an index can be used to look the object up in that list. The -1 before and after the
      // loop keeps other drawing from being taken for the last object.
      m_pDC->SetPickIndex(static_cast<int>(i));
      context.invertColours = inversion && object == hovered;
    }
    object->Draw(context);
  }
  m_pDC->SetPickIndex(-1);
}

// Run this once, after all drawing and before rectangles are cut out. With the default background,
// 0x00010101 becomes 0, 0x00FF0000 becomes 0xFFFF0000, and a pixel that already has a non-zero top
// byte stays. A second run would turn the zeros made by the first into opaque black.
void VLayeredWndPainter::ApplyAlpha() {
  FillDueBackground();
  if (!m_pBits) return;
  GdiFlush();
  uint32_t* pixel = static_cast<uint32_t*>(m_pBits);
  uint32_t* const end = pixel + static_cast<size_t>(m_width) * m_height;
  const uint32_t transparent = m_backgroundColor & 0x00FFFFFF;
  for (; pixel != end; ++pixel) {
    const uint32_t value = *pixel;
    if (value == transparent)
      *pixel = 0;
    else if ((value & 0xFF000000) == 0)
      *pixel = value | 0xFF000000;
  }
}

void VLayeredWndPainter::ClearPictureRect(const RECT& rect) {
  if (!m_pBits) return;
  RECT r{};
  if (!IntersectRect(&r, &rect, &m_clientRect)) return;
  GdiFlush();
  uint32_t* bits = static_cast<uint32_t*>(m_pBits);
  // Rows are bottom-up.
  for (LONG y = r.top; y < r.bottom; ++y) {
    // In a picture 600 rows high, client row 0 is row 599 in memory. The intersection above keeps
    // the row and both column limits inside the picture, and the right edge is exclusive.
    uint32_t* row = bits + static_cast<size_t>(m_height - 1 - y) * m_width;
    std::fill(row + r.left, row + r.right, 0u);
  }
}

void VLayeredWndPainter::UpdateWindow(POINT screenPoint) {
  HWND window = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  if (!window || !m_pDC || !m_pDC->GetHdc() || !m_pBits) return;
  GdiFlush();
  POINT source{0, 0};
  SIZE size{static_cast<LONG>(m_width), static_cast<LONG>(m_height)};
  // AC_SRC_ALPHA expects colours already multiplied by their alpha. Cleared pixels, being 0
  // throughout, and fully opaque ones both meet that as they are.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // The window keeps what it was given last: when it stays in place, only
  // the part of the picture that changed is handed over (the platform's
  // cost follows that part), and nothing when nothing changed.
  const size_t count = static_cast<size_t>(m_width) * m_height;
  RECT placed{};
  // The recorded values say where the picture was last put, and GetWindowRect confirms that
  // nothing has moved or sized the window since. The size of m_shown also fails the test when the
  // copy was dropped, so the picture then goes whole.
  const bool inPlace = window == m_shownWindow && m_shownWidth == m_width &&
                       m_shownHeight == m_height && m_shown.size() == count &&
                       screenPoint.x == m_shownAt.x && screenPoint.y == m_shownAt.y &&
                       ::GetWindowRect(window, &placed) && placed.left == screenPoint.x &&
                       placed.top == screenPoint.y && placed.right - placed.left == size.cx &&
                       placed.bottom - placed.top == size.cy;
  RECT dirty{0, 0, size.cx, size.cy};
  if (inPlace) {
    if (!TakeChanges(dirty)) return;
  } else {
    try {
      m_shown.assign(static_cast<const uint32_t*>(m_pBits), static_cast<const uint32_t*>(m_pBits) + count);
    } catch (...) {
      m_shown.clear();  // no copy: every picture goes whole
    }
  }
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof(info);
  info.pptDst = &screenPoint;
  info.psize = &size;
  info.hdcSrc = m_pDC->GetHdc();
  info.pptSrc = &source;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  // A null rectangle tells the system that the whole picture is new.
  info.prcDirty = inPlace ? &dirty : nullptr;
  // By now m_shown already holds the new picture. If the hand-over fails, the window still shows
  // something else, so the copy is dropped and the next picture goes whole instead of being
  // compared with it.
  if (!::UpdateLayeredWindowIndirect(window, &info)) {
    ForgetShownPicture();
    return;
  }
  m_shownWindow = window;
  m_shownAt = screenPoint;
  m_shownWidth = m_width;
  m_shownHeight = m_height;
}

bool VLayeredWndPainter::TakeChanges(RECT& dirty) {
  const uint32_t* bits = static_cast<const uint32_t*>(m_pBits);
  // The box starts inside out, so the first changed row sets all four sides. If no row differs,
  // right stays at -1, which is the sign that nothing changed.
  LONG left = static_cast<LONG>(m_width), right = -1, top = static_cast<LONG>(m_height), bottom = -1;
  for (uint32_t row = 0; row < m_height; ++row) {
    const uint32_t* now = bits + static_cast<size_t>(row) * m_width;
    uint32_t* shown = m_shown.data() + static_cast<size_t>(row) * m_width;
    if (std::memcmp(now, shown, m_width * sizeof(uint32_t)) == 0) continue;
    // The comparison above found a difference in this row, so both scans stop at a differing pixel
    // without a limit of their own. If pixels 10 and 500 are the outermost that differ, everything
    // from 10 to 500 is copied.
    uint32_t first = 0, last = m_width - 1;
    while (now[first] == shown[first]) ++first;
    while (now[last] == shown[last]) --last;
    std::copy(now + first, now + last + 1, shown + first);
    // Rows are bottom-up.
    const LONG y = static_cast<LONG>(m_height - 1 - row);
    left = std::min<LONG>(left, static_cast<LONG>(first));
    right = std::max<LONG>(right, static_cast<LONG>(last));
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  if (right < 0) return false;
  // The limits found are inclusive while a RECT excludes its right and bottom edge. A single
  // changed pixel at (10, 20) gives {10, 20, 11, 21}.
  dirty = RECT{left, top, right + 1, bottom + 1};
  return true;
}

void VLayeredWndPainter::ForgetShownPicture() {
  // A null window is enough to make the next hand-over a whole one, so the recorded place and size
  // can stay as they are.
  m_shownWindow = nullptr;
  m_shown.clear();
}

void VLayeredWndPainter::UpdateLayered(POINT screenPoint) {
  FillDueBackground();
  if (!m_pDC || !m_pBits) return;
  VLayeredWndHolder* holder = Holder();
  HRGN region = m_pOwner ? m_pOwner->GetExcludedRegion() : nullptr;
  // Called without a buffer, GetRegionData returns the number of bytes needed. No region, or a
  // result too small for the header, means there is nothing to cut out and the picture goes as it
  // is.
  const DWORD bytes = region ? GetRegionData(region, 0, nullptr) : 0;
  if (bytes < sizeof(RGNDATAHEADER)) {
    UpdateWindow(screenPoint);
    return;
  }
  std::vector<uint8_t> buffer(bytes);
  RGNDATA* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (GetRegionData(region, bytes, data) == 0) {
    UpdateWindow(screenPoint);
    return;
  }
  const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
  // The count is also limited by what the buffer can hold: 80 bytes less the 32-byte header leave
  // room for 3 rectangles of 16 bytes.
  const DWORD count = std::min<DWORD>(data->rdh.nCount,
                                      (bytes - sizeof(RGNDATAHEADER)) / sizeof(RECT));
  const RECT holderRect = holder ? holder->GetRect() : RECT{0, 0, 0, 0};
  // If one rectangle covers the holder completely, the overlay is hidden and nothing is handed
  // over. A cover made up of several rectangles is not caught here; its parts are cut out one by
  // one below.
  for (DWORD i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    if (holder && r.left <= holderRect.left && r.top <= holderRect.top &&
        r.right >= holderRect.right && r.bottom >= holderRect.bottom) {
      holder->Hide();
      return;
    }
  }
  HWND window = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  if (count > 0 && window && holder) {
    RECT current{};
    if (GetWindowRect(window, &current) && !EqualRect(&current, &holderRect))
      UpdateWindow(screenPoint);  // moves and sizes the window first
  }
  // The state is read once, after the test above. The loop uses it only when there is at least one
  // rectangle, and then clears the whole picture a single time.
  const bool hidden = holder && holder->IsHidden();
  for (DWORD i = 0; i < count; ++i) {
    if (hidden) {
      // A hidden overlay shows nothing at all.
      ClearPictureRect(m_clientRect);
      break;
    }
    RECT client = rects[i];
    // The region is in screen coordinates and the picture starts at screenPoint, so with
    // screenPoint.x at 100 a left edge of 110 becomes column 10.
    OffsetRect(&client, -screenPoint.x, -screenPoint.y);
    ClearPictureRect(client);
  }
  UpdateWindow(screenPoint);
}

void VLayeredWndPainter::Release(HDC dc) {
  HWND window = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
  // m_printing comes from the last Prepare, so this has to follow the Prepare call that was given
  // the same dc. A printing context belongs to the caller and is left alone.
  if (dc && !m_printing && window) ::ReleaseDC(window, dc);
}
