// Drawing of the bitmap objects: loading their picture, the frame sizes per
// drawing context, the kind's Draw, the world-size bitmap renderer, the
// legend symbol and the bitmap preview (which the park control's legend
// uses as well).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/PixelClip.h"
#include "figra/kinds/ObjectImage.h"
#include "geometry/CoordTransformation.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// A world-size frame is never larger than this on the screen.
constexpr int32_t kMaxWorldFramePixels = 1024;

// A frame extent of the truncation rule that is never negative: what is
// not a number, or lies outside the 32-bit range, draws nothing.
int32_t FrameExtent(double value) { return std::max<int32_t>(Base::TruncToInt32(value), 0); }

}  // namespace

// ---------------------------------------------------------------------------
// The picture

void VFigraObjectBitmap::LoadImage() {
  m_image.reset();
  m_image = LoadObjectImage(GetBitmapFile().GetText(), m_imageFolder);
}

Gdiplus::Bitmap* VFigraObjectBitmap::GetImage() const {
  return m_image ? m_image->bitmap.get() : nullptr;
}

bool VFigraObjectBitmap::IsImageLoaded() const { return m_image && m_image->loaded; }

VBitmapFrameCache* VFigraObjectBitmap::GetFrameCache() const {
  return m_image ? &m_image->frames : nullptr;
}

int32_t VFigraObjectBitmap::GetBitmapIndex() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapIndex));
}

int32_t VFigraObjectBitmap::GetBitmapCount() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapCount));
}

void VFigraObjectBitmap::LayoutFrames(VFigraType type, const VDrawContext& context,
                                      const std::vector<LONG>& masks, std::vector<int32_t>& widths,
                                      std::vector<int32_t>& heights) {
  const size_t n = context.dcs.size();
  Gdiplus::Bitmap* image = GetImage();
  if (!image) {
    widths.insert(widths.end(), n, 0);
    heights.insert(heights.end(), n, 0);
    return;
  }
  const uint32_t count = static_cast<uint32_t>(std::max(GetBitmapCount(), 1));
  const uint32_t frameWidth = image->GetWidth() / count;
  const uint32_t frameHeight = image->GetHeight();
  const auto natural = [&] {
    widths.insert(widths.end(), n, FrameExtent(frameWidth));
    heights.insert(heights.end(), n, FrameExtent(frameHeight));
  };
  double w = GetOwnValue(kDimWidth);
  double h = GetOwnValue(kDimHeight);
  if (w <= 0.0 && h <= 0.0) return natural();
  // One wanted extent: the other keeps the picture's proportions (none for
  // a frame without pixels).
  if (w <= 0.0) {
    w = frameHeight ? static_cast<double>(frameWidth) / frameHeight * h : 0.0;
  } else if (h <= 0.0) {
    h = frameWidth ? static_cast<double>(frameHeight) / frameWidth * w : 0.0;
  }
  if (type != 10 && type != 24) {
    widths.insert(widths.end(), n, FrameExtent(w));
    heights.insert(heights.end(), n, FrameExtent(h));
    return;
  }
  const VPoint3D position = GetPosition();
  const double k = GetLongitudeScale(position.GetY());
  const double hh = h * 0.5, hw = w * 0.5;
  const double dy = IsGPS() ? hh * k : 0.0;
  const double dz = IsGPS() ? 0.0 : hh;
  for (size_t i = 0; i < n; ++i) {
    if (i < masks.size() && masks[i] == 1) {
      widths.push_back(FrameExtent(frameWidth));
      heights.push_back(FrameExtent(frameHeight));
      continue;
    }
    VPoint3D p1(position.GetX() - hw, position.GetY() - dy, position.GetZ() - dz);
    VPoint3D p2(position.GetX() + hw, position.GetY() + dy, position.GetZ() + dz);
    if (VFigraDC* dc = context.dcs[i]) {
      dc->Transform(p1, 1);
      dc->Transform(p2, 1);
    }
    widths.push_back(std::min(FrameExtent(std::fabs(p1.GetX() - p2.GetX())), kMaxWorldFramePixels));
    heights.push_back(std::min(FrameExtent(std::fabs(p1.GetY() - p2.GetY())), kMaxWorldFramePixels));
  }
}

// ---------------------------------------------------------------------------
// World renderer

void VFigraDC::DrawBitmap3D(VPoint3D centre, VDCBitmapDrawData& data, int width, int height,
                            bool highlight) {
  if (!m_graphics || !data.GetBitmap()) return;
  Transform(centre, 1);
  const double cx = Base::TruncToInt32(centre.GetX());
  const double cy = Base::TruncToInt32(centre.GetY());
  const double a = m_pTransformation ? m_pTransformation->GetRotation() * std::numbers::pi / 180.0
                                     : 0.0;
  const double hw = width / 2, hh = height / 2;
  VPoint3D ul(cx - hw, cy - hh, 0), ur(cx + hw, cy - hh, 0);
  VPoint3D ll(cx - hw, cy + hh, 0), lr(cx + hw, cy + hh, 0);
  const auto pointOf = [](const VPoint3D& p) { return POINT{p.GetXInt(), p.GetYInt()}; };
  if (a == 0.0) {
    if (m_visibilityCheck &&
        !IsVisible(pointOf(ul), pointOf(ur), pointOf(lr), pointOf(ll))) {
      return;
    }
    DrawBitmapPoints(ul, ur, ll, lr, data, highlight);
    if (data.IsSelected()) {
      DrawSelectionFrame(ul.GetXInt(), ul.GetYInt(),
                         Base::ClampToInt32(int64_t{lr.GetXInt()} - ul.GetXInt()),
                         Base::ClampToInt32(int64_t{lr.GetYInt()} - ul.GetYInt()));
    }
    return;
  }
  // Turned about the view centre as the transformation turns world points.
  const double c = std::cos(a), s = std::sin(a);
  const auto turn = [&](double dx, double dy) {
    return VPoint3D(cx + dx * c - dy * s, cy + dx * s + dy * c, 0);
  };
  ul = turn(-hw, -hh);
  ur = turn(hw, -hh);
  ll = turn(-hw, hh);
  lr = turn(hw, hh);
  if (m_visibilityCheck && !IsVisible(pointOf(ul), pointOf(ur), pointOf(lr), pointOf(ll))) return;
  DrawBitmapPoints(ul, ur, ll, lr, data, highlight);
  if (!data.IsSelected() || !m_selectionPen) return;
  const double fw = Base::TruncToInt32(width * m_selectionFrameFactor) / 2;
  const double fh = Base::TruncToInt32(height * m_selectionFrameFactor) / 2;
  const VPoint3D frame[4] = {turn(-fw, -fh), turn(-fw, fh), turn(fw, fh), turn(fw, -fh)};
  Gdiplus::PointF outline[4];
  for (int i = 0; i < 4; ++i) {
    outline[i] = Gdiplus::PointF(static_cast<Gdiplus::REAL>(frame[i].GetX()),
                                 static_cast<Gdiplus::REAL>(frame[i].GetY()));
  }
  m_graphics->DrawPolygon(m_selectionPen.get(), outline, 4);
}

// ---------------------------------------------------------------------------
// Preview

void VFigraDC::DrawBitmapPreview(RECT* rect, VDCBitmapDrawData& data) {
  Gdiplus::Bitmap* bitmap = data.GetBitmap();
  if (!m_graphics || !rect || !bitmap) return;
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  const int width = static_cast<int>(bitmap->GetWidth());
  const int height = static_cast<int>(bitmap->GetHeight());
  const int n = data.GetFrameCount();
  const int frameWidth = width / n;
  // More frames than pixels: no frame to show.
  if (frameWidth <= 0 || height <= 0) return;
  if (w >= frameWidth && h >= height) {
    HBITMAP converted = nullptr;
    if (bitmap->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &converted) != Gdiplus::Ok || !converted) {
      return;
    }
    Base::UniqueBitmap strip(converted);
    const int cx = w / 2 + w % 2;
    const int cy = h / 2 + h % 2;
    FlushMain();
    ::DrawTransparentSprite(m_mainDC, strip.Get(), static_cast<int16_t>(cx - width / (2 * n)),
                            static_cast<int16_t>(cy - height / 2), data.GetTransparentColour(),
                            frameWidth, height, data.GetFrameIndex(), n);
    return;
  }
  // Squeezed into the cell, without keeping the frame's proportions.
  const int dw = std::min(w, frameWidth);
  const int dh = std::min(h, height);
  const int ox = dw < w ? (w - dw) / 2 : 0;
  const int oy = dh < h ? (h - dh) / 2 : 0;
  DrawBitmapPoints(VPoint3D(ox, oy, 0), VPoint3D(ox + dw, oy, 0), VPoint3D(ox, oy + dh, 0),
                   VPoint3D(ox + dw, oy + dh, 0), data, false);
}

// ---------------------------------------------------------------------------
// The kind

// TODO(#14): the drawing frame and this kind's step; nothing is drawn yet.
void VFigraObjectBitmap::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObjectBitmap::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
