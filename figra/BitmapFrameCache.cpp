// Figra::VBitmapFrameCache: converting one frame of a strip (and its pick
// mask) only when what it depends on changed.
#include "figra/BitmapFrameCache.h"

#include <cstddef>
#include <utility>

namespace Figra {

namespace {

// Keeps the 24 colour bits of an ARGB pixel. Convert uses it to compare colours without their
// alpha and, as an XOR operand, to invert them.
constexpr uint32_t kColourBits = 0x00FFFFFFu;

// A COLORREF (red low) as opaque ARGB (red in the third byte).
uint32_t OpaqueArgb(COLORREF colour) {
  // Pure red, 0x000000FF as a COLORREF, becomes 0xFFFF0000.
  return 0xFF000000u | (uint32_t{GetRValue(colour)} << 16) | (uint32_t{GetGValue(colour)} << 8) |
         GetBValue(colour);
}

}  // namespace

VBitmapFrameCache::VBitmapFrameCache() = default;
VBitmapFrameCache::~VBitmapFrameCache() = default;

void VBitmapFrameCache::Clear() {
  // Pointers and DIB handles returned earlier must not be used after this. The conversion counter
  // keeps its value.
  m_frame = Entry();
  m_mask = Entry();
}

Gdiplus::Bitmap* VBitmapFrameCache::GetFrame(Gdiplus::Bitmap& source, int index, int count,
                                             uint32_t key, BYTE alpha, bool invert) {
  // Packs both settings into one comparable value that Convert takes apart again: alpha 128 with
  // inversion gives 0x80000001.
  const uint32_t variant = (uint32_t{alpha} << 24) | (invert ? 1u : 0u);
  return Convert(m_frame, source, index, count, key, variant, false);
}

Gdiplus::Bitmap* VBitmapFrameCache::GetMask(Gdiplus::Bitmap& source, int index, int count,
                                            uint32_t key, COLORREF pickColour) {
  // For a mask the variant is the finished pixel value, which Convert writes as it is.
  return Convert(m_mask, source, index, count, key, OpaqueArgb(pickColour), true);
}

HBITMAP VBitmapFrameCache::GetFrameDib(Gdiplus::Bitmap& source, int index, int count,
                                       uint32_t key, BYTE alpha, bool invert) {
  // GetFrame has to run before DibOf looks at the entry, because a new conversion drops the DIB
  // made from the previous one.
  return DibOf(m_frame, GetFrame(source, index, count, key, alpha, invert));
}

HBITMAP VBitmapFrameCache::GetMaskDib(Gdiplus::Bitmap& source, int index, int count, uint32_t key,
                                      COLORREF pickColour) {
  return DibOf(m_mask, GetMask(source, index, count, key, pickColour));
}

HBITMAP VBitmapFrameCache::DibOf(Entry& entry, Gdiplus::Bitmap* converted) {
  if (!converted) return nullptr;
  // A DIB still present belongs to the current bitmap, since Convert resets the two together.
  if (entry.dib) return entry.dib.Get();
  const INT w = static_cast<INT>(converted->GetWidth());
  const INT h = static_cast<INT>(converted->GetHeight());
  void* bits = nullptr;
  // A local owner holds the section until it is filled, so a failed lock leaves entry.dib empty
  // and the next call tries again.
  Base::UniqueBitmap dib(Base::MakeDibSection32(w, h, false, &bits));
  if (!dib || !bits) return nullptr;
  const Gdiplus::Rect all(0, 0, w, h);
  Gdiplus::BitmapData in{};
  if (converted->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &in) !=
      Gdiplus::Ok) {
    return nullptr;
  }
  for (INT row = 0; row < h; ++row) {
    const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(in.Scan0) +
                                                        static_cast<ptrdiff_t>(row) * in.Stride);
    auto* dst = static_cast<uint32_t*>(bits) + static_cast<ptrdiff_t>(row) * w;
    for (INT col = 0; col < w; ++col) {
      const uint32_t p = src[col];
      const uint32_t a = p >> 24;
      // Premultiplies with rounding: colour 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      // Alpha 255 keeps the colour and alpha 0 gives 0.
      const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
      dst[col] = (a << 24) | (scale((p >> 16) & 0xFF) << 16) | (scale((p >> 8) & 0xFF) << 8) |
                 scale(p & 0xFF);
    }
  }
  converted->UnlockBits(&in);
  entry.dib = std::move(dib);
  return entry.dib.Get();
}

Gdiplus::Bitmap* VBitmapFrameCache::Convert(Entry& entry, Gdiplus::Bitmap& source, int index,
                                            int count, uint32_t key, uint32_t variant, bool mask) {
  const int64_t width = source.GetWidth();
  const int64_t height = source.GetHeight();
  if (width <= 0 || height <= 0) return nullptr;
  int64_t left = 0;
  int64_t frameWidth = width;
  if (count > 1) {
    // The division drops a remainder: a strip 100 wide with 3 frames has frames of 33, the last
    // starts at 66, and column 99 belongs to none.
    frameWidth = width / count;
    left = int64_t{index} * frameWidth;
  }
  // More frames than pixels, or a frame beside the strip: nothing to show.
  if (frameWidth <= 0 || left < 0 || left + frameWidth > width) return nullptr;
  if (frameWidth * height > kMaxFramePixels) return nullptr;

  // The source is compared by address, not by content, so a picture changed in place needs Clear
  // before the next call.
  const Key wanted{&source, static_cast<int>(left), static_cast<int>(frameWidth),
                   static_cast<int>(height), key & kColourBits, variant};
  if (entry.bitmap && entry.key == wanted) return entry.bitmap.get();
  // The old result goes before the new one is tried. After a failure the entry holds no bitmap, so
  // its old key cannot match.
  entry.bitmap.reset();
  entry.dib.Reset();

  const INT w = wanted.width;
  const INT h = wanted.height;
  std::unique_ptr<Gdiplus::Bitmap> out(new Gdiplus::Bitmap(w, h, PixelFormat32bppARGB));
  if (!out || out->GetLastStatus() != Gdiplus::Ok) return nullptr;
  const Gdiplus::Rect from(wanted.left, 0, w, h);
  const Gdiplus::Rect to(0, 0, w, h);
  Gdiplus::BitmapData in{}, result{};
  // Locks just the frame's rectangle, and GDI+ delivers it as 32-bit ARGB whatever the strip's own
  // format.
  if (source.LockBits(&from, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &in) != Gdiplus::Ok) {
    return nullptr;
  }
  if (out->LockBits(&to, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &result) !=
      Gdiplus::Ok) {
    // Without this the source would stay locked and later locks on it would fail.
    source.UnlockBits(&in);
    return nullptr;
  }
  const uint32_t keyColour = wanted.keyColour;
  const bool invert = (variant & 1u) != 0;
  const uint32_t alpha = variant & 0xFF000000u;
  for (INT row = 0; row < h; ++row) {
    const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(in.Scan0) +
                                                        static_cast<ptrdiff_t>(row) * in.Stride);
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(result.Scan0) +
                                            static_cast<ptrdiff_t>(row) * result.Stride);
    for (INT col = 0; col < w; ++col) {
      // The key is compared with the original colour, before any inversion.
      const uint32_t c = src[col] & kColourBits;
      if (c == keyColour) {
        dst[col] = 0;
      } else if (mask) {
        dst[col] = variant;
      } else {
        // With alpha 0x80 and inversion, 0x102030 becomes 0x80EFDFCF.
        dst[col] = (invert ? (c ^ kColourBits) : c) | alpha;
      }
    }
  }
  out->UnlockBits(&result);
  source.UnlockBits(&in);
  ++m_conversions;
  // Key and bitmap are stored together only after a complete conversion, so a matching key stands
  // for finished pixels.
  entry.key = wanted;
  entry.bitmap = std::move(out);
  return entry.bitmap.get();
}

}  // namespace Figra
