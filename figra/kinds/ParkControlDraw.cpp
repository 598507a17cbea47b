// Drawing of the park control: its car picture, the renderer of one car
// state, the history trail with its timing and colours, the kind's Draw and
// its legend symbol with the preview it draws.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/PixelClip.h"
#include "figra/kinds/ObjectImage.h"
#include "figra/kinds/ParkControl.h"
#include "framework/VOleControl.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// Each sample costs ten transformations and six lines per paint; more are
// never kept, whatever HISTORY_COUNT asks.
constexpr double kMaxTrailSamples = 1000.0;

}  // namespace

uint32_t BlendColors(uint32_t colorA, uint32_t colorB, int32_t percent) {
  if (percent >= 100) return colorA & 0x00FFFFFFu;
  if (percent < 1) return colorB & 0x00FFFFFFu;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double a = (colorA >> shift) & 0xFF;
    const double b = (colorB >> shift) & 0xFF;
    const uint32_t c = static_cast<uint32_t>(Base::TruncToInt32((a - b) * percent / 100.0 + b));
    result |= (c & 0xFFu) << shift;
  }
  return result;
}

// ---------------------------------------------------------------------------
// The picture

void VFigraObject3DParkControl::LoadImage() {
  m_image.reset();
  m_image = LoadObjectImage(GetBitmapFile().GetText(), m_imageFolder);
}

Gdiplus::Bitmap* VFigraObject3DParkControl::GetImage() const {
  return m_image ? m_image->bitmap.get() : nullptr;
}

bool VFigraObject3DParkControl::IsImageLoaded() const { return m_image && m_image->loaded; }

VBitmapFrameCache* VFigraObject3DParkControl::GetFrameCache() const {
  return m_image ? &m_image->frames : nullptr;
}

int32_t VFigraObject3DParkControl::GetBitmapIndex() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapIndex));
}

int32_t VFigraObject3DParkControl::GetBitmapCount() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapCount));
}

// ---------------------------------------------------------------------------
// Trail timing

bool VFigraObject3DParkControl::UpdateHistoryTimer(int64_t timeNs, bool live) {
  IHostSink* sink = GetHostControl() ? GetHostControl()->GetSink() : nullptr;
  bool ok = true;
  for (const int which : {kHistoryUpdate, kHistoryCount, kHistoryColor, kHistoryVisible}) {
    if (!static_cast<VParameterDouble&>(GetOwn(which)).ReadSignalValue(sink)) ok = false;
  }
  m_sampleDue = false;
  const double interval = GetOwnValue(kHistoryUpdate);
  if (live) {
    // The 64-bit tick: the 32-bit one wraps after 49.7 days and would
    // freeze the trail for as long again.
    const uint64_t tick = m_tickSource ? m_tickSource() : GetTickCount64();
    const int64_t t = static_cast<int64_t>(std::min<uint64_t>(tick, INT64_MAX));
    if (ok && static_cast<double>(t) - static_cast<double>(m_lastSampleTime) > interval) {
      m_lastSampleTime = t;
      m_sampleDue = true;
    }
  } else {
    const int64_t t = timeNs / 1000000;
    if (t > m_lastSampleTime) {
      if (static_cast<double>(t - m_lastSampleTime) > interval) {
        m_lastSampleTime = t;
        m_sampleDue = true;
      }
    } else {
      m_lastSampleTime = t;
      m_trail.clear();
    }
  }
  return !ok;
}

// ---------------------------------------------------------------------------
// Renderer of one car state

void VFigraDC::DrawParkControl(VPoint3D position, double carOffsetY, double sizeX, double sizeY,
                               VDCBaseDrawData& data, double sensorOffsetX, double sensorOffsetY,
                               double sensorDistance, uint32_t sensorColor, uint32_t parts,
                               double angle, VDCBitmapDrawData* bitmapData, bool invert, bool clip,
                               double clipLimit) {
  if (!m_graphics) return;
  const double a = angle * std::numbers::pi / 180.0;
  const double c = std::cos(a), s = std::sin(a);
  const double px = position.GetX(), py = position.GetY(), pz = position.GetZ();
  const auto world = [&](double lx, double ly) {
    return VPoint3D(px + lx * c - ly * s, py + lx * s + ly * c, pz);
  };
  const double w = sizeX, l = sizeY;
  const double e = sizeX > 0.0 && sizeY > 0.0 ? carOffsetY : 0.0;
  const VPoint3D A = world(-w / 2, -e), B = world(w / 2, -e);
  const VPoint3D D = world(w / 2, l - e), C = world(-w / 2, l - e);
  const auto below = [&](const VPoint3D& p) { return clip && p.GetY() < clipLimit; };

  VPoint3D vA = A, vB = B, vD = D, vC = C;
  Transform(vA, 1);
  Transform(vB, 1);
  Transform(vD, 1);
  Transform(vC, 1);
  if (bitmapData) {
    const auto pointOf = [](const VPoint3D& p) { return POINT{p.GetXInt(), p.GetYInt()}; };
    if (m_visibilityCheck && !IsVisible(pointOf(vA), pointOf(vB), pointOf(vD), pointOf(vC))) return;
    if (below(A) || below(D) || below(C)) return;
    // Front left corner to the picture's upper left: the car's front is up.
    DrawBitmapPoints(vC, vD, vA, vB, *bitmapData, invert);
    return;
  }

  const VPoint3D E = world(-w / 2, 0), F = world(w / 2, 0);
  const VPoint3D G = world(w / 2, l - 2 * e), H = world(-w / 2, l - 2 * e);
  const VPoint3D T = world(sensorOffsetX + sensorDistance, sensorOffsetY);
  for (const VPoint3D* p : {&A, &B, &D, &C, &E, &F, &G, &H, &T}) {
    if (below(*p)) return;
  }
  const auto pixel = [](const VPoint3D& p) {
    return VPixelPoint{static_cast<double>(p.GetXInt()), static_cast<double>(p.GetYInt())};
  };
  const VPixelPoint pa = pixel(vA), pb = pixel(vB), pd = pixel(vD), pc = pixel(vC);
  const VPixelPoint pe = TransformToPixel(*this, E), pf = TransformToPixel(*this, F);
  const VPixelPoint pg = TransformToPixel(*this, G), ph = TransformToPixel(*this, H);
  const VPixelPoint pt = TransformToPixel(*this, T);
  if (parts & 1u) {
    const VPixelPoint lines[6][2] = {{pa, pb}, {pb, pd}, {pd, pc}, {pc, pa}, {pe, pf}, {pg, ph}};
    Gdiplus::Pen& pen = data.GetPen();
    for (const auto& line : lines) {
      DrawPixelLineMainOnly(*this, pen, line[0].x, line[0].y, line[1].x, line[1].y);
    }
    for (const auto& line : lines) {
      PickPixelLine(*this, pen.GetWidth(), line[0].x, line[0].y, line[1].x, line[1].y);
    }
  }
  if ((parts & 2u) && IsSafePixel(pt.x, pt.y)) {
    // The mark has no pick echo: the car is picked by its outline.
    const std::unique_ptr<Gdiplus::Pen> mark = data.ClonePenWithColor(sensorColor);
    if (mark) {
      m_graphics->DrawRectangle(mark.get(), static_cast<Gdiplus::REAL>(pt.x - 1),
                                static_cast<Gdiplus::REAL>(pt.y - 1), 2.0f, 2.0f);
    }
  }
}

// ---------------------------------------------------------------------------
// Preview

void VFigraDC::DrawParkControlPreview(RECT* rect, VDCBaseDrawData& data,
                                      VDCBitmapDrawData* bitmapData) {
  if (!m_graphics || !rect) return;
  if (bitmapData) return DrawBitmapPreview(rect, *bitmapData);
  const int w = rect->right - rect->left;
  const int h = rect->bottom - rect->top;
  const int a = (2 * w) / 3, b = (2 * h) / 3;
  const int x0 = a / 3 - 1, y0 = b / 3 - 1;
  const int x1 = x0 + a, y1 = y0 + b;
  const int q = (h / 2 + h % 2) / 3;
  const Gdiplus::Point outline[5] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
  Gdiplus::Pen& pen = data.GetPen();
  m_graphics->DrawLines(&pen, outline, 5);
  m_graphics->DrawLine(&pen, x0, y0 + q, x1, y0 + q);
  m_graphics->DrawLine(&pen, x0, y1 - q, x1, y1 - q);
}

// ---------------------------------------------------------------------------
// The kind

// TODO(#14): the drawing frame and this kind's step; nothing is drawn yet.
void VFigraObject3DParkControl::Draw(const VDrawContext&) {}

// TODO(#14): this kind's legend symbol.
void VFigraObject3DParkControl::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
