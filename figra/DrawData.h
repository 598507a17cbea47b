// The draw-data records that one Draw or legend symbol builds on the stack
// and hands to the drawing context: pen and fill (VDCBaseDrawData), text
// settings (VDCTextDrawData) and a bitmap with its key colour and frames
// (VDCBitmapDrawData). GDI+ must be started while a record exists (every
// Figra::VFigraDC keeps it started).
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>

namespace Figra {

class VBitmapFrameCache;

// Alpha byte of a transparency percentage (clamped to 0..100): 0 gives 255,
// 50 gives 127, 100 gives 0.
BYTE TransparencyToAlpha(int percent);
// A COLORREF (red in the low byte) as GDI+ ARGB with the given alpha.
Gdiplus::Color MakeGdiplusColor(COLORREF colour, BYTE alpha);
// A colour given as a double: truncated and read as a COLORREF, except that
// 1.0 stands for black.
COLORREF ColourFromDouble(double colour);

class VDCDrawData {
 public:
  VDCDrawData(bool selected, int transparency);
  virtual ~VDCDrawData();

  void SetSelected(bool selected) { m_selected = selected; }
  bool IsSelected() const { return m_selected; }
  BYTE GetAlpha() const { return m_alpha; }

 private:
  bool m_selected;
  BYTE m_alpha;
};

// Lines and areas.
class VDCBaseDrawData : public VDCDrawData {
 public:
  // Pen width below 1 draws 1; dash style 1 Dash, 2 Dot, 3 DashDot,
  // 4 DashDotDot, else solid. Fill colour -1.0: no fill.
  VDCBaseDrawData(bool selected, int transparency, COLORREF penColour, int penWidth,
                  int dashStyle, double fillColour);

  Gdiplus::Pen& GetPen() { return m_pen; }
  const Gdiplus::Pen& GetPen() const { return m_pen; }
  Gdiplus::SolidBrush& GetFillBrush() { return m_fillBrush; }
  bool HasFill() const { return m_hasFill; }

  // A copy of the pen: width minimumWidth when that exceeds the pen's,
  // otherwise the pen's width plus extraWidth.
  std::unique_ptr<Gdiplus::Pen> ClonePen(int minimumWidth, int extraWidth) const;
  // A copy of the pen in colour (1 stands for black) with the record's alpha.
  std::unique_ptr<Gdiplus::Pen> ClonePenWithColor(uint32_t colour) const;

 private:
  Gdiplus::Pen m_pen;
  Gdiplus::SolidBrush m_fillBrush;
  bool m_hasFill;
};

// Texts. Alignment flags: 2 and 4 together centre horizontally, 2 alone
// ends the text at the point, otherwise it starts there; 8 and 16 together
// centre vertically, 8 alone puts the text above the point, otherwise below.
class VDCTextDrawData : public VDCDrawData {
 public:
  enum : uint32_t {
    kEndAtPoint = 2,
    kStartAtPoint = 4,
    kAbovePoint = 8,
    kBelowPoint = 16,
  };

  // Background mode 2 (OPAQUE) fills the text's box with the background.
  VDCTextDrawData(bool selected, int transparency, uint32_t alignment, int backgroundMode,
                  COLORREF textColour, COLORREF backgroundColour);

  uint32_t GetAlignment() const { return m_alignment; }
  bool IsOpaque() const { return m_opaque; }
  bool IsCentredVertically() const;
  bool IsAbove() const;
  Gdiplus::SolidBrush& GetTextBrush() { return m_textBrush; }
  Gdiplus::SolidBrush& GetBackgroundBrush() { return m_backgroundBrush; }
  const Gdiplus::StringFormat& GetStringFormat() const { return m_format; }

 private:
  uint32_t m_alignment;
  bool m_opaque;
  Gdiplus::SolidBrush m_textBrush;
  Gdiplus::SolidBrush m_backgroundBrush;
  Gdiplus::StringFormat m_format;
};

// Bitmaps: frames side by side, each bitmap width / frame count wide.
class VDCBitmapDrawData : public VDCDrawData {
 public:
  // The bitmap is borrowed and may be null; a frame count below 1 is 1.
  VDCBitmapDrawData(bool selected, int transparency, Gdiplus::Bitmap* bitmap,
                    uint32_t transparentColour, int frameIndex, int frameCount);

  // Read as 0xRRGGBB by DrawBitmapPoints.
  uint32_t GetTransparentColour() const { return m_transparentColour; }
  Gdiplus::Bitmap* GetBitmap() const { return m_bitmap; }
  int GetFrameIndex() const { return m_frameIndex; }
  int GetFrameCount() const { return m_frameCount; }
  // Where the drawing keeps the converted frame and mask of the bitmap
  // between paints (borrowed, may be null: then each drawing converts anew).
  void SetFrameCache(VBitmapFrameCache* cache) { m_frameCache = cache; }
  VBitmapFrameCache* GetFrameCache() const { return m_frameCache; }

 private:
  uint32_t m_transparentColour;
  Gdiplus::Bitmap* m_bitmap;  // borrowed
  VBitmapFrameCache* m_frameCache = nullptr;  // borrowed
  int m_frameIndex;
  int m_frameCount;
};

}  // namespace Figra
