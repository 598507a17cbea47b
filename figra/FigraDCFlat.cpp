// Figra::VFigraDC: the world renderers of the flat kind: the cross, square,
// triangle and pentagon marks at a world position (in world or fixed pixel
// sizes), the guide lines that start at a world point and run by pixel
// lengths, and the text turned about a world point.
#include <cmath>
#include <memory>
#include <string>

#include "figra/FigraDC.h"
#include "figra/FigraDCInternal.h"
#include "geometry/CoordTransformation.h"

namespace Figra {

namespace {

using DCDetail::P;
using DCDetail::R;
using DCDetail::T;
using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

// Half extents of a mark in y and z: in the x-y plane y is scaled by the
// length of a degree of longitude there, in the x-z plane z carries it.
struct PlaneExtent {
  double dy;
  double dz;
};

PlaneExtent PlaneOf(const VPoint3D& position, double h, bool gpsPlane) {
  if (gpsPlane) return {GetLongitudeScale(position.GetY()) * h, 0.0};
  return {0.0, h};
}

}  // namespace

// The corners of a mark: world corners transformed one by one, or pixel
// corners around the position transformed once (fixed). Both truncated.
class VFigraDC::MarkCorners {
 public:
  MarkCorners(VFigraDC& dc, const VPoint3D& position, bool fixed) : m_dc(dc), m_fixed(fixed) {
    if (fixed) {
      VPoint3D pixel = position;
      dc.Transform(pixel, 1);
      m_px = pixel.GetX();
      m_py = pixel.GetY();
    }
    m_position = position;
  }
  // A world corner at the offset from the position (not fixed).
  void AddWorld(double dx, double dy, double dz) {
    VPoint3D corner(m_position.GetX() + dx, m_position.GetY() + dy, m_position.GetZ() + dz);
    m_dc.Transform(corner, 1);
    m_points[m_count++] = P(T(corner.GetX()), T(corner.GetY()));
  }
  // A pixel corner at the offset from the transformed position (fixed).
  void AddPixel(double dx, double dy) { m_points[m_count++] = P(T(m_px + dx), T(m_py + dy)); }
  bool IsFixed() const { return m_fixed; }
  double PixelX() const { return m_px; }
  double PixelY() const { return m_py; }
  const PointF* Points() const { return m_points; }
  int Count() const { return m_count; }
  const PointF& operator[](int i) const { return m_points[i]; }

 private:
  VFigraDC& m_dc;
  bool m_fixed;
  VPoint3D m_position;
  double m_px = 0.0;
  double m_py = 0.0;
  PointF m_points[5];
  int m_count = 0;
};

void VFigraDC::FillAndOutline(const PointF* points, int count, VDCBaseDrawData& data) {
  if (data.HasFill()) FillPolygon(*m_graphics, data.GetFillBrush(), points, count);
  StrokePolygon(*m_graphics, data.GetPen(), points, count);
}

void VFigraDC::OutlineSquareFrame(double cx, double cy, double side) {
  if (!m_graphics || !m_selectionPen) return;
  const double h = side / 2.0;
  const PointF frame[4] = {P(T(cx - h), T(cy + h)), P(T(cx + h), T(cy + h)),
                           P(T(cx + h), T(cy - h)), P(T(cx - h), T(cy - h))};
  StrokePolygon(*m_graphics, *m_selectionPen, frame, 4);
}

void VFigraDC::DrawCross3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed,
                           bool gpsPlane) {
  if (!m_graphics) return;
  const double h = size / 2.0;
  const PlaneExtent e = PlaneOf(position, h, gpsPlane);
  MarkCorners ends(*this, position, fixed);
  if (fixed) {
    ends.AddPixel(-h, h);
    ends.AddPixel(h, -h);
    ends.AddPixel(-h, -h);
    ends.AddPixel(h, h);
  } else {
    ends.AddWorld(-h, e.dy, e.dz);
    ends.AddWorld(h, -e.dy, -e.dz);
    ends.AddWorld(-h, -e.dy, -e.dz);
    ends.AddWorld(h, e.dy, e.dz);
  }
  StrokeLine(*m_graphics, data.GetPen(), ends[0], ends[1]);
  StrokeLine(*m_graphics, data.GetPen(), ends[2], ends[3]);
  if (data.IsSelected()) {
    DrawSquare3D(position, size * m_selectionFrameFactor, data, fixed, gpsPlane, true);
  }
  const REAL width = data.GetPen().GetWidth();
  PickLine(ends[0].X, ends[0].Y, ends[1].X, ends[1].Y, width);
  PickLine(ends[2].X, ends[2].Y, ends[3].X, ends[3].Y, width);
}

void VFigraDC::DrawSquare3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed,
                            bool gpsPlane, bool frameOnly) {
  if (!m_graphics) return;
  const double h = size / 2.0;
  const PlaneExtent e = PlaneOf(position, h, gpsPlane);
  MarkCorners corners(*this, position, fixed);
  if (fixed) {
    corners.AddPixel(-h, h);
    corners.AddPixel(h, h);
    corners.AddPixel(h, -h);
    corners.AddPixel(-h, -h);
  } else {
    corners.AddWorld(-h, -e.dy, -e.dz);
    corners.AddWorld(h, -e.dy, -e.dz);
    corners.AddWorld(h, e.dy, e.dz);
    corners.AddWorld(-h, e.dy, e.dz);
  }
  if (frameOnly) {
    if (m_selectionPen) StrokePolygon(*m_graphics, *m_selectionPen, corners.Points(), 4);
    return;
  }
  FillAndOutline(corners.Points(), 4, data);
  if (data.IsSelected()) {
    DrawSquare3D(position, size * m_selectionFrameFactor, data, fixed, gpsPlane, true);
  }
  PickPolygon(corners.Points(), 4, data.HasFill(), data.GetPen().GetWidth());
}

void VFigraDC::DrawTriangle3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed,
                              bool gpsPlane) {
  if (!m_graphics) return;
  const double h = size / 2.0;
  const PlaneExtent e = PlaneOf(position, h, gpsPlane);
  MarkCorners corners(*this, position, fixed);
  if (fixed) {
    corners.AddPixel(-h, h);
    corners.AddPixel(h, h);
    corners.AddPixel(0.0, -h);
  } else {
    corners.AddWorld(-h, -e.dy, -e.dz);
    corners.AddWorld(h, -e.dy, -e.dz);
    corners.AddWorld(0.0, e.dy, e.dz);
  }
  FillAndOutline(corners.Points(), 3, data);
  if (data.IsSelected()) {
    DrawSquare3D(position, size * m_selectionFrameFactor, data, fixed, gpsPlane, true);
  }
  PickPolygon(corners.Points(), 3, data.HasFill(), data.GetPen().GetWidth());
}

void VFigraDC::DrawPentagon3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed) {
  if (!m_graphics) return;
  const double h = size / 2.0;
  const double t = size / 3.0;
  const double s = GetLongitudeScale(position.GetY());
  MarkCorners corners(*this, position, fixed);
  if (fixed) {
    corners.AddPixel(-h, h);
    corners.AddPixel(-h, h + t);
    corners.AddPixel(h, h + t);
    corners.AddPixel(h, h);
    corners.AddPixel(0.0, -h);
  } else {
    corners.AddWorld(-h, -s * h, 0.0);
    corners.AddWorld(-h, -s * (h + t), 0.0);
    corners.AddWorld(h, -s * (h + t), 0.0);
    corners.AddWorld(h, -s * h, 0.0);
    corners.AddWorld(0.0, s * h, 0.0);
  }
  FillAndOutline(corners.Points(), 5, data);
  if (data.IsSelected()) {
    // Centred on the pentagon's middle, half the strip below the position.
    const double side = (size + t) * m_selectionFrameFactor;
    if (fixed) {
      OutlineSquareFrame(corners.PixelX(), corners.PixelY() + t / 2.0, side);
    } else {
      const VPoint3D middle(position.GetX(), position.GetY() - s * t / 2.0, position.GetZ());
      DrawSquare3D(middle, side, data, false, true, true);
    }
  }
  PickPolygon(corners.Points(), 5, data.HasFill(), data.GetPen().GetWidth());
}

// ---------------------------------------------------------------------------
// Guide lines

bool VFigraDC::GuideLineStart(VPoint3D& start, double& px, double& py) {
  if (!m_graphics) return false;
  Transform(start, 1);
  px = T(start.GetX());
  py = T(start.GetY());
  return true;
}

void VFigraDC::DrawGuideLine(const VDCBaseDrawData& data, double x1, double y1, double x2,
                             double y2, double frameLeft, double frameTop, double frameWidth,
                             double frameHeight) {
  // A copy at least 2 wide, so that a guide line stands out from a 1-pixel
  // mark; the record's pen is left as it is.
  const std::unique_ptr<Gdiplus::Pen> pen = data.ClonePen(2, 1);
  if (!pen) return;
  StrokeLine(*m_graphics, *pen, P(x1, y1), P(x2, y2));
  if (data.IsSelected()) {
    DrawSelectionFrame(Base::TruncToInt32(frameLeft), Base::TruncToInt32(frameTop),
                       Base::TruncToInt32(frameWidth), Base::TruncToInt32(frameHeight));
  }
  PickLine(R(x1), R(y1), R(x2), R(y2), pen->GetWidth());
}

void VFigraDC::DrawVerticalLine3D(VPoint3D start, double length, VDCBaseDrawData& data) {
  double px = 0, py = 0;
  if (!GuideLineStart(start, px, py)) return;
  const double top = T(py - length);
  DrawGuideLine(data, px, py, px, py - T(length), px, top, 0.0, py - top);
}

void VFigraDC::DrawHorizontalLine3D(VPoint3D start, double length, VDCBaseDrawData& data) {
  double px = 0, py = 0;
  if (!GuideLineStart(start, px, py)) return;
  DrawGuideLine(data, px, py, px + T(length), py, px, py, T(px + length) - px, 0.0);
}

void VFigraDC::DrawSlopedLine3D(VPoint3D start, double dx, double dy, VDCBaseDrawData& data) {
  double px = 0, py = 0;
  if (!GuideLineStart(start, px, py)) return;
  // The ends come from the point before truncation.
  const double x2 = T(start.GetX() + dx);
  const double y2 = T(start.GetY() - dy);
  DrawGuideLine(data, px, py, x2, y2, px, y2, x2 - px, py - y2);
}

// ---------------------------------------------------------------------------
// Rotated text

void VFigraDC::DrawRotatedText3D(VPoint3D anchor, double degrees, CString text,
                                 VDCTextDrawData& data) {
  if (!m_graphics || !m_font) return;
  Transform(anchor, 1);
  const double vx = anchor.GetX(), vy = anchor.GetY();
  // Not a number, infinite or far off: never on screen.
  if (!IsInsideGuard(vx, vy) || !std::isfinite(degrees)) return;

  const Gdiplus::GraphicsState state = m_graphics->Save();
  // Prepended: the text is turned about the anchor, clockwise on the screen.
  m_graphics->TranslateTransform(R(vx), R(vy));
  m_graphics->RotateTransform(R(std::fmod(degrees, 360.0)));
  if (!data.IsOpaque()) {
    m_graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixel);
  }
  const std::wstring wide = Base::MbToWide(text.GetString(), text.GetLength(), CP_THREAD_ACP);
  REAL shift = 0;
  const RectF box = MeasureTextBox(*m_graphics, wide, *m_font, data, PointF(0, 0), shift);
  if (data.IsOpaque()) m_graphics->FillRectangle(&data.GetBackgroundBrush(), box);
  m_graphics->DrawString(wide.c_str(), static_cast<INT>(wide.size()), m_font.get(),
                         RectF(0, -shift, 0, 0), &data.GetStringFormat(), &data.GetTextBrush());
  if (data.IsSelected()) DrawSelectionFrame(box);

  if (m_pickGraphics) {
    const Gdiplus::GraphicsState pickState = m_pickGraphics->Save();
    m_pickGraphics->TranslateTransform(R(vx), R(vy));
    m_pickGraphics->RotateTransform(R(std::fmod(degrees, 360.0)));
    if (m_pickPen && m_pickBrush) {
      m_pickGraphics->FillRectangle(m_pickBrush.get(), box);
      m_pickPen->SetWidth(1.0f);
      m_pickGraphics->DrawRectangle(m_pickPen.get(), box);
    }
    m_pickGraphics->Restore(pickState);
  }
  m_graphics->Restore(state);
}

}  // namespace Figra
