// The draw-data records: transparency to alpha, the colour rules and the
// pens, brushes and string format that the records build.
#include "figra/DrawData.h"

#include "platform/NumericCast.h"

namespace Figra {

namespace {

// Turns plain attributes (a transparency percentage, COLORREF or double colours, style and
// alignment codes) into GDI+ pens, brushes and a string format. VDCDrawData settles the alpha
// first, because the derived records colour their pen and brushes with it during their own
// construction. Colours held as numbers pass through ColourFromDouble before MakeGdiplusColor. The
// clone methods alter copies, so a record shared by several drawing contexts keeps its pen
// unchanged.
Gdiplus::DashStyle DashStyleOf(int style) {
  switch (style) {
    case 1: return Gdiplus::DashStyleDash;
    case 2: return Gdiplus::DashStyleDot;
    case 3: return Gdiplus::DashStyleDashDot;
    case 4: return Gdiplus::DashStyleDashDotDot;
    default: return Gdiplus::DashStyleSolid;
  }
}

// The combined case has to come first: flags 6 would otherwise match the end test and give Far.
// With neither bit set the result is Near, as for kStartAtPoint alone.
Gdiplus::StringAlignment HorizontalAlignmentOf(uint32_t flags) {
  const bool end = (flags & VDCTextDrawData::kEndAtPoint) != 0;
  const bool start = (flags & VDCTextDrawData::kStartAtPoint) != 0;
  if (end && start) return Gdiplus::StringAlignmentCenter;
  if (end) return Gdiplus::StringAlignmentFar;
  return Gdiplus::StringAlignmentNear;
}

}  // namespace

BYTE TransparencyToAlpha(int percent) {
  // The clamp keeps the result within a byte. Without it, 110 would give -25, which the cast wraps
  // to 231, nearly opaque. In range the product is truncated: 30 gives 178.5 and so 178.
  const int t = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
  return static_cast<BYTE>(Base::TruncToInt32((100 - t) / 100.0 * 255.0));
}

Gdiplus::Color MakeGdiplusColor(COLORREF colour, BYTE alpha) {
  return Gdiplus::Color(alpha, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF ColourFromDouble(double colour) {
  if (colour == 1.0) return RGB(0, 0, 0);
  // Only the low 32 bits carry the colour; NaN gives 0 (black) this way.
  return static_cast<COLORREF>(static_cast<uint64_t>(Base::TruncToInt64(colour)) & 0xFFFFFFFFu);
}

VDCDrawData::VDCDrawData(bool selected, int transparency)
    : m_selected(selected), m_alpha(TransparencyToAlpha(transparency)) {}

VDCDrawData::~VDCDrawData() = default;

// For a fill of -1.0 the brush is still built, from 0xFFFFFFFF and therefore white; only HasFill
// tells that it is not meant to be used.
VDCBaseDrawData::VDCBaseDrawData(bool selected, int transparency, COLORREF penColour,
                                 int penWidth, int dashStyle, double fillColour)
    : VDCDrawData(selected, transparency),
      m_pen(MakeGdiplusColor(penColour, GetAlpha()),
            static_cast<Gdiplus::REAL>(penWidth < 1 ? 1 : penWidth)),
      m_fillBrush(MakeGdiplusColor(ColourFromDouble(fillColour), GetAlpha())),
      m_hasFill(fillColour != -1.0) {
  m_pen.SetDashStyle(DashStyleOf(dashStyle));
  m_pen.SetLineJoin(Gdiplus::LineJoinRound);
}

// The minimum replaces the extra width and is not added to it: a pen of 3 with minimum 6 and extra
// 2 becomes 6, with minimum 0 it becomes 5. A failed clone comes back as null.
std::unique_ptr<Gdiplus::Pen> VDCBaseDrawData::ClonePen(int minimumWidth, int extraWidth) const {
  std::unique_ptr<Gdiplus::Pen> copy(m_pen.Clone());
  if (!copy) return copy;
  const double width = m_pen.GetWidth();
  if (minimumWidth > width) {
    copy->SetWidth(static_cast<Gdiplus::REAL>(minimumWidth));
  } else if (extraWidth != 0) {
    copy->SetWidth(static_cast<Gdiplus::REAL>(width + extraWidth));
  }
  return copy;
}

std::unique_ptr<Gdiplus::Pen> VDCBaseDrawData::ClonePenWithColor(uint32_t colour) const {
  std::unique_ptr<Gdiplus::Pen> copy(m_pen.Clone());
  // A double holds each uint32_t exactly, so the detour through ColourFromDouble changes only the
  // value 1, which becomes black.
  if (copy) copy->SetColor(MakeGdiplusColor(ColourFromDouble(colour), GetAlpha()));
  return copy;
}

VDCTextDrawData::VDCTextDrawData(bool selected, int transparency, uint32_t alignment,
                                 int backgroundMode, COLORREF textColour,
                                 COLORREF backgroundColour)
    : VDCDrawData(selected, transparency),
      m_alignment(alignment),
      m_opaque(backgroundMode == OPAQUE),
      m_textBrush(MakeGdiplusColor(textColour, GetAlpha())),
      m_backgroundBrush(MakeGdiplusColor(backgroundColour, GetAlpha())) {
  // Only the horizontal part goes into the format; the vertical flags stay in m_alignment for
  // IsCentredVertically and IsAbove.
  m_format.SetAlignment(HorizontalAlignmentOf(alignment));
}

bool VDCTextDrawData::IsCentredVertically() const {
  return (m_alignment & kAbovePoint) && (m_alignment & kBelowPoint);
}

bool VDCTextDrawData::IsAbove() const {
  return (m_alignment & kAbovePoint) && !(m_alignment & kBelowPoint);
}

VDCBitmapDrawData::VDCBitmapDrawData(bool selected, int transparency, Gdiplus::Bitmap* bitmap,
                                     uint32_t transparentColour, int frameIndex, int frameCount)
    : VDCDrawData(selected, transparency),
      m_transparentColour(transparentColour),
      m_bitmap(bitmap),
      m_frameIndex(frameIndex),
      m_frameCount(frameCount < 1 ? 1 : frameCount) {}

}  // namespace Figra
