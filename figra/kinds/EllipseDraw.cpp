// Drawing of the ellipses and their legend symbol, with the drawing
// context's world-size ellipse.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/CentredShape.h"
#include "figra/kinds/EllipsePolygon.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// Draws ellipses of a fixed pixel size or of a world size, and their legend symbol. The shared
// centred-shape templates choose the contexts, read the size and place the labels; they call back
// here for the figure alone. They read width, height and fill by the shared entry numbers, so this
// kind's own enum must agree with them. DrawEllipse3D turns a world ellipse into view pixels, then
// either lets GDI+ draw it, reusing a kept picture where it can, or builds a polygon when it
// reaches beyond the guard square.
static_assert(int{VFigraObjectEllipse::kDimWidth} == kCentredWidth &&
              int{VFigraObjectEllipse::kDimHeight} == kCentredHeight &&
              int{VFigraObjectEllipse::kFillColor} == kCentredFill);

// No turn of the contexts: RotationAngle turns only the world-size ellipse,
// about its own view centre.
constexpr VCentredShapeKind kEllipse = {33, {34, 35}, false};

// Serves both as the screen-size callback and as the legend figure, so the two look alike for the
// same size.
void DrawScreenEllipse(VFigraDC& dc, int x, int y, double width, double height,
                       VDCBaseDrawData& data) {
  dc.DrawEllipse(x, y, width, height, data);
}

}  // namespace

void VFigraObjectEllipse::Draw(const VDrawContext& context) {
  DrawCentredShape(*this, context, kEllipse, DrawScreenEllipse,
                   [this](VFigraDC& dc, const VPoint3D& position, double width, double height,
                          VDrawFrame& frame) {
                     // Clipping is switched off here because DrawCentredShape has already skipped
                     // the contexts in which the position is hidden.
                     dc.DrawEllipse3D(position, width, height, frame.GetRotationAngle(),
                                      frame.GetBaseData(), IsGPS(), false, 0.0);
                   });
}

void VFigraObjectEllipse::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  DrawCentredShapeLegend(*this, dc, rect, kEllipse, DrawScreenEllipse);
}

// ---------------------------------------------------------------------------
// World primitive

void VFigraDC::DrawEllipse3D(VPoint3D centre, double width, double height, double rotation,
                             VDCBaseDrawData& data, bool isGps, bool clipBelow, double clipLimit) {
  if (!m_graphics) return;
  // The centre alone decides: the ellipse is dropped whole or drawn whole, never cut at the limit.
  if (clipBelow && clipLimit > centre.GetY()) return;
  const double scale = isGps ? GetLongitudeScale(centre.GetY()) : 1.0;
  const double halfHeight = height * 0.5 * scale;
  const double halfWidth = width * 0.5;
  // The world coordinates are copied before Transform overwrites centre in place; from then on
  // centre holds view pixels. p1 and p2 are opposite corners and give the size, while p3 and p4
  // serve only the visibility test.
  const double x = centre.GetX(), y = centre.GetY();
  VPoint3D p1(x - halfWidth, y - halfHeight, 0.0), p2(x + halfWidth, y + halfHeight, 0.0);
  VPoint3D p3(x + halfWidth, y - halfHeight, 0.0), p4(x - halfWidth, y + halfHeight, 0.0);
  Transform(centre, 1);
  Transform(p1, 1);
  Transform(p2, 1);
  Transform(p3, 1);
  Transform(p4, 1);
  if (m_visibilityCheck) {
    const auto pixel = [](const VPoint3D& p) { return POINT{p.GetXInt(), p.GetYInt()}; };
    if (!IsVisible(pixel(p1), pixel(p2), pixel(p3), pixel(p4))) return;
  }
  const int32_t w = Base::TruncToInt32(std::abs(p1.GetX() - p2.GetX()));
  const int32_t h = Base::TruncToInt32(std::abs(p1.GetY() - p2.GetY()));
  const double cx = centre.GetX(), cy = centre.GetY();
  // Not a number, or beyond 32 bits of pixels: no ellipse to show.
  if (w == INT32_MIN || h == INT32_MIN || !std::isfinite(cx) || !std::isfinite(cy)) return;
  // The marked ellipse's frame is its own box scaled, without the minimum
  // margin of the other selection frames.
  const int32_t fw = Base::TruncToInt32(w * m_selectionFrameFactor);
  // The frame is scaled about the same centre: with a factor of 1.5, a width of 100 becomes 150
  // and the frame runs from -75 to 75.
  const int32_t fh = Base::TruncToInt32(h * m_selectionFrameFactor);
  const bool framed = data.IsSelected() && m_selectionPen && fw != INT32_MIN && fh != INT32_MIN;
  // Both boxes are relative to the view centre and not yet turned. Halving is done in whole
  // pixels, so a width of 101 starts at -50 and its true middle lies at 0.5.
  const Gdiplus::RectF ellipse = DCDetail::Box(-(w / 2), -(h / 2), w, h);
  const Gdiplus::RectF frame = DCDetail::Box(-(fw / 2), -(fh / 2), fw, fh);
  // A huge turn is taken modulo a full turn before it becomes single
  // precision.
  const double degrees = std::isfinite(rotation) ? std::fmod(rotation, 360.0) : 0.0;
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians), s = std::sin(radians);
  // Turns a local point first and then moves it to the centre, the same order that the translate
  // and rotate calls in place produce, so these corners match what GDI+ draws.
  const auto toView = [&](double lx, double ly) {
    return DCDetail::P(cx + lx * c - ly * s, cy + lx * s + ly * c);
  };
  const auto corners = [&](const Gdiplus::RectF& r, Gdiplus::PointF (&out)[4]) {
    const double right = static_cast<double>(r.X) + r.Width;
    const double bottom = static_cast<double>(r.Y) + r.Height;
    out[0] = toView(r.X, r.Y);
    out[1] = toView(right, r.Y);
    out[2] = toView(right, bottom);
    out[3] = toView(r.X, bottom);
  };
  Gdiplus::PointF outline[4], frameCorners[4];
  corners(ellipse, outline);
  corners(frame, frameCorners);
  // The turned box encloses the ellipse, so four corners within the guard square mean that the
  // whole outline is within it. The selection frame counts only when it will be drawn.
  bool inside = true;
  for (int i = 0; i < 4; ++i) {
    inside = inside && IsInsideGuard(outline[i].X, outline[i].Y) &&
             (!framed || IsInsideGuard(frameCorners[i].X, frameCorners[i].Y));
  }
  const bool filled = data.HasFill();
  const Gdiplus::REAL penWidth = data.GetPen().GetWidth();

  if (inside) {
    // GDI+'s own ellipse in a frame turned about the view centre.
    const auto place = [&](Gdiplus::Graphics& graphics) {
      graphics.TranslateTransform(DCDetail::R(cx), DCDetail::R(cy));
      graphics.RotateTransform(DCDetail::R(degrees));
    };
    // Save and Restore keep the turned frame from leaking into later shapes. The pick graphics
    // needs the same placement, because PickEllipse is given the local box.
    const auto draw = [&] {
      const Gdiplus::GraphicsState state = m_graphics->Save();
      place(*m_graphics);
      if (filled) m_graphics->FillEllipse(&data.GetFillBrush(), ellipse);
      m_graphics->DrawEllipse(&data.GetPen(), ellipse);
      if (framed) m_graphics->DrawRectangle(m_selectionPen.get(), frame);
      if (m_pickGraphics) {
        const Gdiplus::GraphicsState pickState = m_pickGraphics->Save();
        place(*m_pickGraphics);
        PickEllipse(ellipse, filled, penWidth);
        m_pickGraphics->Restore(pickState);
      }
      m_graphics->Restore(state);
    };
    // A framed ellipse is drawn directly: the key below holds neither the frame nor its pen, so a
    // kept picture could not tell marked from unmarked.
    if (framed) {
      draw();
      return;
    }
    // Four GDI+ figures an ellipse, the same pixels on every paint while
    // place, size, turn and look stay: kept.
    std::string& key = m_stampKey;
    // Whatever changes the pixels has to enter this key, or an outdated picture would match.
    // Anything new that draw comes to depend on must be appended too.
    key.assign("ellipse");
    const Gdiplus::REAL placed[7] = {DCDetail::R(cx),   DCDetail::R(cy),     DCDetail::R(degrees),
                                     ellipse.X,         ellipse.Y,           ellipse.Width,
                                     ellipse.Height};
    DCDetail::AppendKey(key, placed);
    Gdiplus::Color fill;
    data.GetFillBrush().GetColor(&fill);
    // The colour counts only when filled, so unfilled ellipses share a key whatever their brush
    // holds. The leading flag keeps a fill of colour value 0 apart from no fill.
    const uint32_t fillKey[2] = {filled ? 1u : 0u, filled ? fill.GetValue() : 0u};
    DCDetail::AppendKey(key, fillKey);
    AppendPenKey(key, data.GetPen());
    // The area is the upright rectangle around the turned corners, which is at least as large as
    // the ellipse's own extent.
    double left = outline[0].X, right = left, top = outline[0].Y, bottom = top;
    for (const Gdiplus::PointF& p : outline) {
      left = std::min<double>(left, p.X);
      right = std::max<double>(right, p.X);
      top = std::min<double>(top, p.Y);
      bottom = std::max<double>(bottom, p.Y);
    }
    const RECT area = DCDetail::StampArea(left, top, right, bottom, penWidth);
    // Both lambdas refer to locals of this call, so they must not be used after it returns.
    DrawKept(key, [&area](std::vector<RECT>& areas) { areas.push_back(area); }, draw);
    return;
  }

  // Reaching far beyond the guard square: the outline as a polygon in view
  // pixels, cut to the square like every other shape.
  const double a = w / 2.0, b = h / 2.0;
  // The half-pixel shift of odd sizes is carried over and turned with the rest: w = 101 gives -50
  // + 50.5 = 0.5, w = 100 gives 0. Without it the polygon would sit beside the place where GDI+
  // draws the same ellipse.
  const double localX = -(w / 2) + a, localY = -(h / 2) + b;
  const VPixelBox guard{-kGuardLimit, -kGuardLimit, kGuardLimit, kGuardLimit};
  const std::vector<Gdiplus::PointF> points =
      EllipsePoints(cx + localX * c - localY * s, cy + localX * s + localY * c, a, b, radians, guard);
  const int count = static_cast<int>(points.size());
  // The fill goes first so that the outline stays on top. The frame's corners are already turned
  // view points, so it is stroked as a polygon without any transform.
  if (filled) FillPolygon(*m_graphics, data.GetFillBrush(), points.data(), count);
  StrokePolygon(*m_graphics, data.GetPen(), points.data(), count);
  if (framed) StrokePolygon(*m_graphics, *m_selectionPen, frameCorners, 4);
  PickPolygon(points.data(), count, filled, penWidth);
}

}  // namespace Figra
