// What the overlay painter's two source files (LayeredWndPainter.cpp and
// LayeredWndTracks.cpp) share: the opaque GDI+ colour of a COLORREF, and the
// painter's kept mark images and labels with the copied sprite they are
// drawn from, complete here because the painter, made and destroyed in the
// tracks file, owns them. Only for those two files.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "overlay/LayeredWndPainter.h"
#include "platform/Handles.h"

namespace PainterDetail {

// Mark images that reach further than this from their centre are always
// drawn through GDI+ (their copy would cost more than it saves).
constexpr int64_t kMaxCopiedImageReach = 256;

inline Gdiplus::Color OpaqueColor(COLORREF colour) {
  return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// Something the painter draws through GDI+ at whole-pixel places without
// antialiasing (a label, a mark image), drawn once and then copied to its
// place on every paint: the copy has the pixels that drawing it there gives,
// at the cost of a copy instead of GDI+ calls.
class CopiedSprite {
 public:
  // draw(graphics) draws it about the origin, which lies at (-left, -top)
  // of a picture of width x height. It is drawn on two backgrounds: what is
  // the same on both was drawn, what shows both backgrounds was not; any
  // other pixel was blended, and such a thing is not copied (false), nor is
  // one that reaches the picture's edge.
  template <typename Draw>
  bool Build(Gdiplus::Graphics& like, int left, int top, int width, int height, Draw draw) {
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_drawn.clear();
    std::vector<uint32_t> first, second;
    if (!Render(like, draw, 0x00000000u, first) || !Render(like, draw, 0xFFFFFFFFu, second))
      return false;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x) {
        const size_t at = static_cast<size_t>(y) * m_width + x;
        if (first[at] != second[at]) {
          if (first[at] != 0x00000000u || second[at] != 0xFFFFFFFFu) return false;
          continue;
        }
        if (x == 0 || y == 0 || x == m_width - 1 || y == m_height - 1) return false;
        m_drawn.push_back(Pixel{static_cast<uint16_t>(x), static_cast<uint16_t>(y), first[at]});
      }
    return true;
  }

  // Copies it, its origin at (x, y), into the bottom-up picture.
  void Stamp(uint32_t* bits, uint32_t pictureWidth, uint32_t pictureHeight, int64_t x,
             int64_t y) const {
    const int64_t left = x + m_left, top = y + m_top;
    if (left >= pictureWidth || top >= pictureHeight || left + m_width <= 0 || top + m_height <= 0)
      return;
    for (const Pixel& p : m_drawn) {
      const int64_t px = left + p.x, py = top + p.y;
      if (px < 0 || py < 0 || px >= pictureWidth || py >= pictureHeight) continue;
      bits[static_cast<size_t>(pictureHeight - 1 - py) * pictureWidth + px] = p.value;
    }
  }

 private:
  struct Pixel {
    uint16_t x, y;
    uint32_t value;
  };

  // Drawn as the painter draws it (a graphics on a device context, in the
  // painter's modes) on a picture of the background value.
  template <typename Draw>
  bool Render(Gdiplus::Graphics& like, Draw& draw, uint32_t background,
              std::vector<uint32_t>& pixels) const {
    Base::MemoryDC dc(nullptr);
    void* bits = nullptr;
    Base::UniqueBitmap bitmap(Base::MakeDibSection32(m_width, m_height, false, &bits));
    if (!dc.Get() || !bitmap.Get() || !bits) return false;
    Base::SelectObjectScope select(dc.Get(), bitmap.Get());
    uint32_t* values = static_cast<uint32_t*>(bits);
    std::fill_n(values, static_cast<size_t>(m_width) * m_height, background);
    {
      Gdiplus::Graphics graphics(dc.Get());
      if (graphics.GetLastStatus() != Gdiplus::Ok) return false;
      graphics.SetPageUnit(like.GetPageUnit());
      graphics.SetSmoothingMode(like.GetSmoothingMode());
      graphics.SetPixelOffsetMode(like.GetPixelOffsetMode());
      graphics.SetCompositingMode(like.GetCompositingMode());
      graphics.SetCompositingQuality(like.GetCompositingQuality());
      graphics.SetTextContrast(like.GetTextContrast());
      graphics.TranslateTransform(static_cast<Gdiplus::REAL>(-m_left),
                                  static_cast<Gdiplus::REAL>(-m_top));
      draw(graphics);
      graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
    pixels.assign(values, values + static_cast<size_t>(m_width) * m_height);
    return true;
  }

  int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  std::vector<Pixel> m_drawn;
};

// A mark image (frame index of count) as the painter draws it, centred on
// the origin in a cell of the size.
inline void DrawMarkImage(Gdiplus::Graphics& graphics, Gdiplus::Bitmap* image, int bitmapWidth,
                          int bitmapHeight, int32_t count, int32_t index, int32_t cellWidth,
                          int32_t cellHeight) {
  const Gdiplus::Rect destination(-(cellWidth / 2), -(cellHeight / 2), cellWidth, cellHeight);
  if (count == 1) {
    graphics.DrawImage(image, destination, 0, 0, bitmapWidth - 1, bitmapHeight - 1,
                       Gdiplus::UnitPixel);
    return;
  }
  const Gdiplus::Point corners[3] = {Gdiplus::Point(destination.X, destination.Y),
                                     Gdiplus::Point(destination.X + cellWidth, destination.Y),
                                     Gdiplus::Point(destination.X, destination.Y + cellHeight)};
  const int sourceWidth = bitmapWidth / count;
  graphics.DrawImage(image, corners, 3, sourceWidth * index, 0, sourceWidth, bitmapHeight,
                     Gdiplus::UnitPixel);
}

}  // namespace PainterDetail

// An object's mark image made ready for GDI+ (key colour transparent),
// kept while the object shows the same bitmap.
struct VLayeredWndPainter::MarkImage {
  // How a frame of the image is drawn: which frame, in what cell, turned
  // by what angle (none when the course is unknown).
  struct Look {
    int32_t count = 0, index = 0, cellWidth = 0, cellHeight = 0;
    bool turned = false;
    Gdiplus::REAL angle = 0.0f;
    bool operator==(const Look&) const = default;
  };
  HBITMAP source = nullptr;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // what the GDI+ bitmap draws from
  std::unique_ptr<Gdiplus::Bitmap> bitmap;
  bool used = false;
  // The look of the last paints and its copy (null: drawn directly). A
  // look is copied once it is seen twice in a row: a course that changes
  // on every sample would otherwise cost a copy on every paint.
  Look look;
  bool looked = false;
  bool uncopyable = false;  // tried for this look
  std::unique_ptr<PainterDetail::CopiedSprite> copy;

  // The copy of a look, made when the look repeats; null while it is
  // drawn directly.
  const PainterDetail::CopiedSprite* CopyOf(Gdiplus::Graphics& like, const Look& wanted) {
    if (!looked || !(look == wanted)) {
      look = wanted;
      looked = true;
      uncopyable = false;
      copy.reset();
      return nullptr;
    }
    if (copy || uncopyable) return copy.get();
    uncopyable = true;
    // Seen twice in a row now: copied from here on, when it can be.
    const int64_t reach = static_cast<int64_t>(std::ceil(
                              std::hypot(static_cast<double>(look.cellWidth),
                                         static_cast<double>(look.cellHeight)) / 2.0)) + 4;
    if (look.cellWidth <= 0 || look.cellHeight <= 0 || reach > PainterDetail::kMaxCopiedImageReach)
      return nullptr;
    auto made = std::make_unique<PainterDetail::CopiedSprite>();
    const int side = static_cast<int>(2 * reach + 1);
    if (!made->Build(like, static_cast<int>(-reach), static_cast<int>(-reach), side, side,
                     [&](Gdiplus::Graphics& graphics) {
                       graphics.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
                       if (look.turned) graphics.RotateTransform(look.angle);
                       PainterDetail::DrawMarkImage(graphics, bitmap.get(), width, height,
                                                    look.count, look.index, look.cellWidth,
                                                    look.cellHeight);
                     }))
      return nullptr;
    copy = std::move(made);
    uncopyable = false;
    return copy.get();
  }
};

// A label as it was last drawn, kept while an object shows it.
struct VLayeredWndPainter::Label {
  std::wstring name;
  COLORREF text = 0, box = 0;
  float labelX = 0.0f;
  std::unique_ptr<PainterDetail::CopiedSprite> sprite;  // null: drawn directly
  bool used = false;
};
