// Drawing of the bitmap objects: loading their picture, the frame sizes per
// drawing context, the kind's Draw, the world-size bitmap renderer, the
// legend symbol and the bitmap preview (which the park control's legend
// uses as well).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <vector>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/ViewPixels.h"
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
  // Dropped first, so that this object does not hold the old and the new picture at once. The
  // frame cache is part of the same record and goes with it.
  m_image.reset();
  m_image = LoadObjectImage(GetBitmapFile().GetText(), m_imageFolder);
}

// May return a picture although IsImageLoaded is false: that is the substitute for a file that
// could not be loaded. Null means there is nothing to draw at all.
Gdiplus::Bitmap* VFigraObjectBitmap::GetImage() const {
  return m_image ? m_image->bitmap.get() : nullptr;
}

bool VFigraObjectBitmap::IsImageLoaded() const { return m_image && m_image->loaded; }

// Points into the picture's record, so it must not be kept across a LoadImage.
VBitmapFrameCache* VFigraObjectBitmap::GetFrameCache() const {
  return m_image ? &m_image->frames : nullptr;
}

int32_t VFigraObjectBitmap::GetBitmapIndex() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapIndex));
}

int32_t VFigraObjectBitmap::GetBitmapCount() const {
  // Can be zero or negative, as it comes straight from the object's value; code that divides by it
  // has to guard against that.
  return Base::TruncToInt32(GetOwnValue(kBitmapCount));
}

// Appends one width and one height for each context, in the order of the contexts. Draw uses the
// context's index to read them, so both vectors must come in empty.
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
  // At least one frame, which keeps the division below from dividing by zero. A strip 100 pixels
  // wide with 3 frames gives frames of 33 pixels; the odd pixel is left over.
  const uint32_t count = static_cast<uint32_t>(std::max(GetBitmapCount(), 1));
  const uint32_t frameWidth = image->GetWidth() / count;
  const uint32_t frameHeight = image->GetHeight();
  const auto natural = [&] {
    widths.insert(widths.end(), n, FrameExtent(frameWidth));
    heights.insert(heights.end(), n, FrameExtent(frameHeight));
  };
  double w = GetOwnValue(kDimWidth);
  double h = GetOwnValue(kDimHeight);
  // With neither extent wanted, world-size types too are drawn at the picture's own pixel size.
  if (w <= 0.0 && h <= 0.0) return natural();
  // One wanted extent: the other keeps the picture's proportions (none for
  // a frame without pixels).
  if (w <= 0.0) {
    // A frame of 32 by 16 pixels with a wanted height of 8 gets the width 32 / 16 * 8 = 16.
    w = frameHeight ? static_cast<double>(frameWidth) / frameHeight * h : 0.0;
  } else if (h <= 0.0) {
    h = frameWidth ? static_cast<double>(frameHeight) / frameWidth * w : 0.0;
  }
  // Outside the world-size types 10 and 24 the wanted extents are already pixels and hold for
  // every context alike.
  if (type != 10 && type != 24) {
    widths.insert(widths.end(), n, FrameExtent(w));
    heights.insert(heights.end(), n, FrameExtent(h));
    return;
  }
  const VPoint3D position = GetPosition();
  const double k = GetLongitudeScale(position.GetY());
  const double hh = h * 0.5, hw = w * 0.5;
  // With IsGPS the height runs along y, scaled by k; otherwise it runs along z. A height of 4 with
  // k = 0.5 gives dy = 1 and dz = 0, a span of 2 in y.
  const double dy = IsGPS() ? hh * k : 0.0;
  const double dz = IsGPS() ? 0.0 : hh;
  for (size_t i = 0; i < n; ++i) {
    // A context with mask 1 shows the frame at its own pixel size. Contexts beyond the end of the
    // masks are measured like those with another mask.
    if (i < masks.size() && masks[i] == 1) {
      widths.push_back(FrameExtent(frameWidth));
      heights.push_back(FrameExtent(frameHeight));
      continue;
    }
    // Two opposite corners of the frame in world coordinates; their distance in x and in y after
    // the transformation is the size in pixels.
    VPoint3D p1(position.GetX() - hw, position.GetY() - dy, position.GetZ() - dz);
    VPoint3D p2(position.GetX() + hw, position.GetY() + dy, position.GetZ() + dz);
    if (VFigraDC* dc = context.dcs[i]) {
      dc->Transform(p1, 1);
      dc->Transform(p2, 1);
    }
    // The absolute value is needed because the transformation may swap the order of the corners.
    // Each extent is capped by itself: 3000 by 500 pixels gives 1024 by 500.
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
  // The centre is cut to whole pixels before the corners are laid around it.
  const double cx = Base::TruncToInt32(centre.GetX());
  const double cy = Base::TruncToInt32(centre.GetY());
  const double a = m_pTransformation ? m_pTransformation->GetRotation() * std::numbers::pi / 180.0
                                     : 0.0;
  // Integer halves: a width of 33 gives 16, so the left and right corners lie 32 pixels apart.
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
      // The differences are formed in 64 bits, as corners near the ends of the 32-bit range would
      // overflow a plain subtraction.
      DrawSelectionFrame(ul.GetXInt(), ul.GetYInt(),
                         Base::ClampToInt32(int64_t{lr.GetXInt()} - ul.GetXInt()),
                         Base::ClampToInt32(int64_t{lr.GetYInt()} - ul.GetYInt()));
    }
    return;
  }
  // Turned about the view centre as the transformation turns world points.
  const double c = std::cos(a), s = std::sin(a);
  // Takes an offset from the centre. As y grows downwards, a positive angle turns clockwise on the
  // screen: (10, 0) at 90 degrees ends up 10 pixels below the centre.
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
  // The scaled size is truncated and then halved as an integer: a width of 33 with a factor of 1.2
  // gives 39 and so 19 to each side.
  const double fw = Base::TruncToInt32(width * m_selectionFrameFactor) / 2;
  const double fh = Base::TruncToInt32(height * m_selectionFrameFactor) / 2;
  // Listed around the frame, not in the order of DrawBitmapPoints, so that the outline does not
  // cross itself.
  const VPoint3D frame[4] = {turn(-fw, -fh), turn(-fw, fh), turn(fw, fh), turn(fw, -fh)};
  Gdiplus::PointF outline[4];
  for (int i = 0; i < 4; ++i) {
    outline[i] = Gdiplus::PointF(static_cast<Gdiplus::REAL>(frame[i].GetX()),
                                 static_cast<Gdiplus::REAL>(frame[i].GetY()));
  }
  StrokePolygon(*m_graphics, *m_selectionPen, outline, 4);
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
  // Divides the width below, so it must not be zero; DrawLegendSymbol falls back to one frame when
  // its index does not fit the count.
  const int n = data.GetFrameCount();
  const int frameWidth = width / n;
  // More frames than pixels: no frame to show.
  if (frameWidth <= 0 || height <= 0) return;
  if (w >= frameWidth && h >= height) {
    HBITMAP converted = nullptr;
    // GetHBITMAP makes a new GDI bitmap that the caller has to delete, hence the owner below.
    if (bitmap->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &converted) != Gdiplus::Ok || !converted) {
      return;
    }
    Base::UniqueBitmap strip(converted);
    // The middle of the cell, rounded up for odd sizes. A strip of 120 pixels with 3 frames has
    // frames of 40, so with cx = 50 the sprite starts at 50 - 120 / 6 = 30.
    const int cx = w / 2 + w % 2;
    const int cy = h / 2 + h % 2;
    // The sprite is drawn with GDI on the device context itself, so what GDI+ still has pending
    // must go out first to keep the drawing order.
    FlushMain();
    ::DrawTransparentSprite(m_mainDC, strip.Get(), static_cast<int16_t>(cx - width / (2 * n)),
                            static_cast<int16_t>(cy - height / 2), data.GetTransparentColour(),
                            frameWidth, height, data.GetFrameIndex(), n);
    return;
  }
  // Squeezed into the cell, without keeping the frame's proportions.
  const int dw = std::min(w, frameWidth);
  const int dh = std::min(h, height);
  // Centres the side that is smaller than the cell. A frame of 40 by 30 in a cell of 20 by 50 is
  // drawn 20 by 30, at ox = 0 and oy = 10.
  const int ox = dw < w ? (w - dw) / 2 : 0;
  const int oy = dh < h ? (h - dh) / 2 : 0;
  DrawBitmapPoints(VPoint3D(ox, oy, 0), VPoint3D(ox + dw, oy, 0), VPoint3D(ox, oy + dh, 0),
                   VPoint3D(ox + dw, oy + dh, 0), data, false);
}

// ---------------------------------------------------------------------------
// The kind

void VFigraObjectBitmap::Draw(const VDrawContext& context) {
  // One missing context stops the drawing for all of them, since the code below uses the contexts
  // without further tests.
  for (const VFigraDC* dc : context.dcs) {
    if (!dc) return;
  }
  // Before the value update, which may load the picture again.
  if (m_imageFolder.IsEmpty()) m_imageFolder = context.baseDirectory;
  // Turned only after the world frame sizes are measured (below).
  VDrawFrameOptions options;
  options.rotate = false;
  options.invertWhenHighlighted = true;
  VDrawFrame frame(*this, context, options);
  if (!frame.IsReady()) return;
  const bool highlight = frame.IsHighlighted();

  CString text = frame.GetText();
  // Colour, index, count and picture are read only now, because building the frame updates the
  // values they come from.
  uint32_t key = static_cast<uint32_t>(GetColor());
  int32_t index = GetBitmapIndex();
  int32_t count = GetBitmapCount();
  std::optional<VDCTextDrawData> fileLabel;
  if (!IsImageLoaded()) {
    // No picture from the file: its name in black on an opaque box, and the
    // substitute picture (if any) whole.
    text = GetBitmapFile().GetText();
    key = 0xFFFFFF;
    COLORREF textColour = RGB(0, 0, 0);
    // This text colour is made here and not taken from the frame, so it has to be inverted here as
    // well.
    if (highlight) InvertColor(textColour);
    fileLabel.emplace(false, frame.GetTransparency(), 6, OPAQUE, textColour,
                      frame.GetTextBackgroundColour());
    index = 0;
    count = 1;
  }
  // Refers to one of two objects that both live until the end of Draw, so the drawing calls need
  // not know which label is in use.
  VDCTextDrawData& textData = fileLabel ? *fileLabel : frame.GetTextData();
  VDCBitmapDrawData bitmapData(frame.IsMarked(), frame.GetTransparency(), GetImage(), key, index,
                               count);
  bitmapData.SetFrameCache(GetFrameCache());
  // An index outside the strip drops only the picture; the label is still drawn. With 4 frames the
  // indices 0 to 3 show one, and with a count of zero none does.
  const bool frameShown = 0 <= index && index < count;

  std::vector<int32_t> widths, heights;
  LayoutFrames(GetType(), context, context.viewMasks, widths, heights);
  const VPoint3D& position = frame.GetPosition();
  // Must follow LayoutFrames, which measures between two opposite corners: for a square turned by
  // 45 degrees these can lie straight above each other and give the width 0.
  VDCRotationGuard rotation(position, frame.GetRotationAngle(), context.dcs);

  // Type 9 sits at the frame's pixel position and is not tested with IsHidden; the world-size
  // types below are placed by their world position and are left out where it is hidden.
  if (GetType() == 9) {
    for (int i = 0; i < frame.GetCount(); ++i) {
      if (!frame.IsDrawnInto(i)) continue;
      VFigraDC& dc = frame.GetDC(i);
      const size_t k = static_cast<size_t>(i);
      if (frameShown) {
        dc.DrawBitmap(frame.GetPixelX(), frame.GetPixelY(), bitmapData, widths[k], heights[k],
                      highlight);
      }
      // Drawn after the picture, so that the label lies on top of it.
      if (!text.IsEmpty()) dc.DrawTextBox(frame.GetPixelX(), frame.GetPixelY(), text, textData, nullptr);
    }
  } else if (GetType() == 10 || GetType() == 24) {
    for (int i = 0; i < frame.GetCount(); ++i) {
      if (!frame.IsDrawnInto(i) || frame.IsHidden(i, position.GetY())) continue;
      VFigraDC& dc = frame.GetDC(i);
      const size_t k = static_cast<size_t>(i);
      if (frameShown) dc.DrawBitmap3D(position, bitmapData, widths[k], heights[k], highlight);
      if (!text.IsEmpty()) dc.DrawTextBox3D(position, text, textData, nullptr, 0, 0);
    }
  }
}

void VFigraObjectBitmap::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrame legend(*this, *dc, rect);
  if (GetType() != 9 && GetType() != 10 && GetType() != 24) return;
  uint32_t key = legend.GetColour();
  int32_t index = GetBitmapIndex();
  int32_t count = GetBitmapCount();
  CString text = legend.GetText();
  if (!IsImageLoaded()) {
    text.Format("%s", GetBitmapFile().GetText().GetString());
    key = 0xFFFFFF;
    index = 0;
    count = 1;
  } else if (index < 0 || index >= count) {
    // A frame outside the strip: the whole strip as one frame.
    index = 0;
    count = 1;
  }
  // Not through the picture's frame cache: the legend would take turns
  // with the map over it and have the frame converted on every paint.
  VDCBitmapDrawData bitmapData(false, legend.GetTransparency(), GetImage(), key, index, count);
  RECT cell = {0, 0, legend.GetWidth(), legend.GetHeight()};
  dc->DrawBitmapPreview(&cell, bitmapData);
  // The object's own text decides whether there is a label; a file name put in above is shown only
  // when that text is not empty.
  if (!legend.GetText().IsEmpty()) {
    dc->DrawTextBox(legend.GetCentreX(), legend.GetCentreY(), text, legend.GetTextData(), nullptr);
  }
}

}  // namespace Figra
