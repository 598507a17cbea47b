// Figra::VBitmapFrameCache: one frame of a bitmap strip converted for
// drawing (key colour made transparent, colours inverted on request, the
// record's alpha) and its pick mask (the pick colour wherever the frame is
// not the key colour). A bitmap object keeps one with its picture, so a
// paint converts a frame only when the frame, the key, the alpha, the
// inversion or the pick colour changed, and never the whole strip.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <memory>

#include "platform/Handles.h"

namespace Figra {

class VBitmapFrameCache {
 public:
  // The largest frame (in pixels) that is converted; a larger one is not drawn.
  static constexpr int64_t kMaxFramePixels = 4096 * 4096;

  VBitmapFrameCache();
  ~VBitmapFrameCache();
  VBitmapFrameCache(const VBitmapFrameCache&) = delete;
  VBitmapFrameCache& operator=(const VBitmapFrameCache&) = delete;

  // The frame of source at index of count frames side by side (count 1: the
  // whole bitmap, whatever the index), as 32-bit ARGB: pixels whose colour
  // (0xRRGGBB, alpha ignored) equals key are fully transparent, the others
  // have alpha and, with invert, the complement of their colour. Null when
  // the frame is empty, lies outside the bitmap, is too large or cannot be
  // read. The result stays valid until the next call or the cache's end.
  Gdiplus::Bitmap* GetFrame(Gdiplus::Bitmap& source, int index, int count, uint32_t key,
                            BYTE alpha, bool invert);
  // The pick mask of the same frame: pickColour (a COLORREF, opaque) where
  // the frame is not the key colour, transparent black elsewhere.
  Gdiplus::Bitmap* GetMask(Gdiplus::Bitmap& source, int index, int count, uint32_t key,
                           COLORREF pickColour);
  // The same pixels as a top-down 32-bit DIB section with premultiplied
  // alpha, for GDI's AlphaBlend (exact where every alpha is 0 or 255: a 1:1
  // copy); null when the frame is not there. Owned by the cache, made once
  // per converted frame.
  HBITMAP GetFrameDib(Gdiplus::Bitmap& source, int index, int count, uint32_t key, BYTE alpha,
                      bool invert);
  HBITMAP GetMaskDib(Gdiplus::Bitmap& source, int index, int count, uint32_t key,
                     COLORREF pickColour);
  // Releases the converted frame and mask.
  void Clear();
  // How many frames and masks were converted (for tests of the caching).
  int GetConversionCount() const { return m_conversions; }

 private:
  struct Key {
    const Gdiplus::Bitmap* source = nullptr;
    int left = 0, width = 0, height = 0;
    uint32_t keyColour = 0;
    uint32_t variant = 0;  // alpha and inversion, or the pick colour
    bool operator==(const Key&) const = default;
  };
  struct Entry {
    Key key;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    Base::UniqueBitmap dib;  // made from bitmap on request
  };
  static HBITMAP DibOf(Entry& entry, Gdiplus::Bitmap* converted);
  Gdiplus::Bitmap* Convert(Entry& entry, Gdiplus::Bitmap& source, int index, int count,
                           uint32_t key, uint32_t variant, bool mask);

  Entry m_frame;
  Entry m_mask;
  int m_conversions = 0;
};

}  // namespace Figra
