// Drawing of the park control: its car picture, the renderer of one car
// state, the history trail with its timing and colours, the kind's Draw and
// its legend symbol with the preview it draws.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "figra/DrawFrame.h"
#include "figra/FigraDC.h"
#include "figra/FigraKinds.h"
#include "figra/kinds/ViewPixels.h"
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
  // Zero and negative percentages end here too, so the loop runs with 1 to 99 and each mixed byte
  // lies between the two input bytes.
  if (percent < 1) return colorB & 0x00FFFFFFu;
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const double a = (colorA >> shift) & 0xFF;
    const double b = (colorB >> shift) & 0xFF;
    // The difference is taken in double because it may be negative. Mixing 0x0000FF and 0x00FF00
    // at 50 gives 127.5 in the low byte and 255 - 127.5 = 127.5 in the middle one. Both are cut to
    // 127, so the result is 0x007F7F.
    const uint32_t c = static_cast<uint32_t>(Base::TruncToInt32((a - b) * percent / 100.0 + b));
    result |= (c & 0xFFu) << shift;
  }
  return result;
}

// ---------------------------------------------------------------------------
// The picture

void VFigraObject3DParkControl::LoadImage() {
  // This object's hold on the old picture ends before the new one is read. With an empty folder
  // m_image stays null, and the getters below then answer null or false.
  m_image.reset();
  m_image = LoadObjectImage(GetBitmapFile().GetText(), m_imageFolder);
}

// The pointer is borrowed from m_image and must not be kept across LoadImage. It may be the
// substitute picture, so Draw and DrawLegendSymbol ask IsImageLoaded before they use it.
Gdiplus::Bitmap* VFigraObject3DParkControl::GetImage() const {
  return m_image ? m_image->bitmap.get() : nullptr;
}

bool VFigraObject3DParkControl::IsImageLoaded() const { return m_image && m_image->loaded; }

// The cache lives inside the loaded image, so a reload starts with a fresh one and no frame of the
// old strip can be reused.
VBitmapFrameCache* VFigraObject3DParkControl::GetFrameCache() const {
  return m_image ? &m_image->frames : nullptr;
}

// The fraction is dropped, so 2.9 selects index 2. The value is not held to the picture count
// here.
int32_t VFigraObject3DParkControl::GetBitmapIndex() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapIndex));
}

int32_t VFigraObject3DParkControl::GetBitmapCount() const {
  return Base::TruncToInt32(GetOwnValue(kBitmapCount));
}

// ---------------------------------------------------------------------------
// Trail timing

bool VFigraObject3DParkControl::UpdateHistoryTimer(int64_t timeNs, bool live) {
  // Returns true when reading failed, not when it succeeded. All four parameters are read even
  // after one fails, so the later ones are still brought up to date.
  IHostSink* sink = GetHostControl() ? GetHostControl()->GetSink() : nullptr;
  bool ok = true;
  for (const int which : {kHistoryUpdate, kHistoryCount, kHistoryColor, kHistoryVisible}) {
    if (!static_cast<VParameterDouble&>(GetOwn(which)).ReadSignalValue(sink)) ok = false;
  }
  // A sample still due from an earlier call is forgotten here, so m_sampleDue speaks for the
  // latest value update alone.
  m_sampleDue = false;
  // The interval is compared with milliseconds in both branches: live time is the system tick,
  // recorded time is nanoseconds divided by 1000000.
  const double interval = GetOwnValue(kHistoryUpdate);
  if (live) {
    // The 64-bit tick: the 32-bit one wraps after 49.7 days and would
    // freeze the trail for as long again.
    const uint64_t tick = m_tickSource ? m_tickSource() : GetTickCount64();
    const int64_t t = static_cast<int64_t>(std::min<uint64_t>(tick, INT64_MAX));
    // The comparison is strict: with an interval of 500 and the last sample at 1000, a tick of
    // 1500 is too early and 1501 is taken. A failed read leaves m_lastSampleTime alone, so the
    // sample can come due at the next successful update.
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
      // Recorded time has stood still or gone back, so the kept samples no longer lead up to the
      // present one. The trail restarts from t: going from 5000 back to 3000 with an interval of
      // 500, the next sample is due after 3500.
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
  // Turns a point of the car's own axes counterclockwise by the angle and moves it to the
  // position. At 90 degrees the local point (1, 0) lands at (px, py + 1). Z is the same for the
  // whole car.
  const auto world = [&](double lx, double ly) {
    return VPoint3D(px + lx * c - ly * s, py + lx * s + ly * c, pz);
  };
  const double w = sizeX, l = sizeY;
  // The offset shifts the car along its length relative to its position, but counts as 0 unless
  // both sizes are positive.
  const double e = sizeX > 0.0 && sizeY > 0.0 ? carOffsetY : 0.0;
  // With width 2, length 4 and offset 1, the corners before turning are A (-1, -1), B (1, -1), D
  // (1, 3) and C (-1, 3). The order A, B, D, C runs round the outline.
  const VPoint3D A = world(-w / 2, -e), B = world(w / 2, -e);
  const VPoint3D D = world(w / 2, l - e), C = world(-w / 2, l - e);
  const auto below = [&](const VPoint3D& p) { return clip && p.GetY() < clipLimit; };

  // Transform changes its argument, so it gets copies: the clip tests below still need the world
  // coordinates.
  VPoint3D vA = A, vB = B, vD = D, vC = C;
  Transform(vA, 1);
  Transform(vB, 1);
  Transform(vD, 1);
  Transform(vC, 1);
  // A picture replaces the whole line drawing. This branch returns before the outline and the
  // sensor mark, so parts and the sensor values have no effect in it.
  if (bitmapData) {
    const auto pointOf = [](const VPoint3D& p) { return POINT{p.GetXInt(), p.GetYInt()}; };
    if (m_visibilityCheck && !IsVisible(pointOf(vA), pointOf(vB), pointOf(vD), pointOf(vC))) return;
    if (below(A) || below(D) || below(C)) return;
    // Front left corner to the picture's upper left: the car's front is up.
    DrawBitmapPoints(vC, vD, vA, vB, *bitmapData, invert);
    return;
  }

  // The two cross lines lie one offset inside the rear and front edges. In the example above E-F
  // is at y = 0, one above the rear edge at -1, and G-H at y = 2, one below the front edge at 3.
  const VPoint3D E = world(-w / 2, 0), F = world(w / 2, 0);
  const VPoint3D G = world(w / 2, l - 2 * e), H = world(-w / 2, l - 2 * e);
  // The distance is measured along the car's own x axis from the sensor, so the measured point
  // turns with the car.
  const VPoint3D T = world(sensorOffsetX + sensorDistance, sensorOffsetY);
  // Nothing is cut at the limit: one point below it leaves out the whole car. The measured point
  // counts here even when its mark is not asked for.
  for (const VPoint3D* p : {&A, &B, &D, &C, &E, &F, &G, &H, &T}) {
    if (below(*p)) return;
  }
  const VViewPixel pa = TruncatedPixel(vA), pb = TruncatedPixel(vB);
  const VViewPixel pd = TruncatedPixel(vD), pc = TruncatedPixel(vC);
  const VViewPixel pe = ToViewPixel(*this, E), pf = ToViewPixel(*this, F);
  const VViewPixel pg = ToViewPixel(*this, G), ph = ToViewPixel(*this, H);
  const VViewPixel pt = ToViewPixel(*this, T);
  // Bit 1 of parts asks for the outline with its cross lines, bit 2 for the sensor mark. The two
  // are independent, so a trail can show either alone.
  if (parts & 1u) {
    VDCLineBatch batch(*this);
    const VViewPixel lines[6][2] = {{pa, pb}, {pb, pd}, {pd, pc}, {pc, pa}, {pe, pf}, {pg, ph}};
    Gdiplus::Pen& pen = data.GetPen();
    for (const auto& line : lines) {
      DrawViewLineMainOnly(*this, pen, line[0], line[1]);
    }
    for (const auto& line : lines) {
      PickViewLine(*this, pen.GetWidth(), line[0], line[1]);
    }
  }
  if (parts & 2u) {
    // The mark has no pick echo: the car is picked by its outline.
    if (const std::unique_ptr<Gdiplus::Pen> mark = data.ClonePenWithColor(sensorColor)) {
      // The rectangle is centred on the measured pixel: for (50, 40) it runs from (49, 39) to (51,
      // 41). If the pen could not be cloned, the mark is left out.
      StrokeRectangle(*m_graphics, *mark,
                      Gdiplus::RectF(static_cast<Gdiplus::REAL>(pt.x - 1),
                                     static_cast<Gdiplus::REAL>(pt.y - 1), 2.0f, 2.0f));
    }
  }
}

// ---------------------------------------------------------------------------
// Preview

void VFigraDC::DrawParkControlPreview(RECT* rect, VDCBaseDrawData& data,
                                      VDCBitmapDrawData* bitmapData) {
  if (!m_graphics || !rect) return;
  if (bitmapData) return DrawBitmapPreview(rect, *bitmapData);
  // Just the size of rect is used, and the symbol is laid out from the origin. A cell of 60 by 60
  // gives a = b = 40, a box from (12, 12) to (52, 52) and q = 10, which puts the cross lines at y
  // = 22 and y = 42.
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

void VFigraObject3DParkControl::Draw(const VDrawContext& context) {
  // One null context stops the whole paint before the folder, the timer or the trail is touched.
  for (const VFigraDC* dc : context.dcs) {
    if (!dc) return;
  }
  // The first folder that is not empty stays. Draw does not load the picture itself; it just
  // leaves the folder for LoadImage.
  if (m_imageFolder.IsEmpty()) m_imageFolder = context.baseDirectory;
  VDrawFrame frame(*this, context);
  if (!frame.IsReady()) return;
  if (frame.HasUpdatedValues()) UpdateHistoryTimer(context.time, context.live);
  // Live ticks and recorded times are different clocks, so a last sample time of one means nothing
  // to the other. This must follow UpdateHistoryTimer: a sample found due by comparing the two
  // clocks is dropped here again.
  if (context.live != m_rememberedLive) {
    m_rememberedLive = context.live;
    m_lastSampleTime = 0;
    m_sampleDue = false;
    m_trail.clear();
  }

  // One snapshot serves both the car drawn now and the sample added below, so the trail repeats
  // exactly what was shown.
  const VHistoryData now{frame.GetPosition(),
                         GetOwnValue(kCarOffsetY),
                         GetOwnValue(kSizeX),
                         GetOwnValue(kSizeY),
                         GetOwnValue(kSensorOffsetX),
                         GetOwnValue(kSensorOffsetY),
                         GetOwnValue(kSensorDistance),
                         GetOwnValue(kAngle)};
  const double sensorRange = GetOwnValue(kSensorMaxDistance);
  // Both ends are excluded: a distance of 0 or of exactly the maximum gets no mark.
  const auto inRange = [&](double distance) { return 0.0 < distance && distance < sensorRange; };
  const uint32_t sensorColour = static_cast<uint32_t>(Base::TruncToInt64(GetOwnValue(kSensorColor)));
  const uint32_t liveParts = inRange(now.sensorDistance) ? 3u : 1u;
  if (GetType() != 16 && GetType() != 29) return;

  std::optional<VDCBitmapDrawData> picture;
  // With the substitute picture the car is drawn as an outline instead.
  if (IsImageLoaded()) {
    picture.emplace(false, 0, GetImage(), static_cast<uint32_t>(GetColor()), GetBitmapIndex(),
                    GetBitmapCount());
    picture->SetFrameCache(GetFrameCache());
  }
  // The value is used as the parts bits of DrawParkControl: 1 for outlines, 2 for sensor marks, 3
  // for both. Zero or less hides the trail, but samples are still collected and appear once it is
  // shown again.
  const int32_t trailParts = Base::TruncToInt32(GetOwnValue(kHistoryVisible));
  const double historyCount = GetOwnValue(kHistoryCount);
  // How many samples are kept: a negative count keeps none; more than the
  // cap, or a count that is not a number, keeps the cap.
  const double keep = historyCount < 0.0         ? 0.0
                      : std::isnan(historyCount) ? kMaxTrailSamples
                                                 : std::min(historyCount, kMaxTrailSamples);
  // How many the colours spread over (a negative count as 0).
  const size_t spread = static_cast<size_t>(std::max(Base::TruncToInt32(historyCount), 0));
  const uint32_t historyColour = static_cast<uint32_t>(Base::TruncToInt64(GetOwnValue(kHistoryColor)));
  const bool invert = context.invertColours;

  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    const bool clip = frame.GetClipFlag(i);
    const double clipLimit = frame.GetClipLimit(i);
    if (trailParts > 0 && !m_trail.empty()) {
      // Each sample moves on by the whole number 100 / n. Three samples get 33, 66 and 99 percent
      // of the object's colour, the rest coming from the history colour. If the count was lowered
      // to 2 while four samples are still held, they get 50, 100, 150 and 200, and BlendColors
      // treats the last three as the full colour.
      const size_t n = std::min(spread, m_trail.size());
      // Oldest first, so newer samples lie over older ones and the present car, drawn after the
      // loop, over them all.
      for (size_t j = 0; j < m_trail.size(); ++j) {
        const VHistoryData& sample = m_trail[j];
        uint32_t parts = static_cast<uint32_t>(trailParts);
        // An old sample is judged by the present maximum distance, so changing that parameter also
        // changes the marks of the trail.
        if (!inRange(sample.sensorDistance)) parts &= ~2u;
        // Without a count to spread over (lowered below 1) all in the oldest colour.
        const int32_t percent = n > 0 ? static_cast<int32_t>((100 / n) * (j + 1)) : 0;
        VDCBaseDrawData data(false, frame.GetTransparency(),
                             BlendColors(frame.GetColour(), historyColour, percent),
                             frame.GetPenWidth(), frame.GetPenStyle(), -1.0);
        dc.DrawParkControl(sample.position, sample.carOffsetY, sample.sizeX, sample.sizeY, data,
                           sample.sensorOffsetX, sample.sensorOffsetY, sample.sensorDistance,
                           sensorColour, parts, sample.angle, nullptr, invert, clip, clipLimit);
      }
    }
    dc.DrawParkControl(now.position, now.carOffsetY, now.sizeX, now.sizeY, frame.GetBaseData(),
                       now.sensorOffsetX, now.sensorOffsetY, now.sensorDistance, sensorColour,
                       liveParts, now.angle, picture ? &*picture : nullptr, invert, clip, clipLimit);
    // The gate leaves out the label only, never the car.
    if (!frame.IsHidden(i, now.position.GetY())) frame.DrawWorldLabel(i);
    if (m_sampleDue) {
      // Added after the car is drawn, so this context does not also draw the new sample under it.
      m_trail.push_back(now);
      // The oldest samples go first, several at once if the count was lowered. A count of 2.5
      // keeps two: with three held, 3 - 2 = 1 is removed. A count of 0 empties the trail again
      // straight away.
      const size_t excess = m_trail.size() > keep ? m_trail.size() - static_cast<size_t>(keep) : 0;
      m_trail.erase(m_trail.begin(), m_trail.begin() + static_cast<ptrdiff_t>(excess));
      // Taken: the other contexts of this paint (the pick picture, say) and
      // the draws until the next value update show the same state, which
      // would fill the trail with copies of it.
      m_sampleDue = false;
    }
  }
}

void VFigraObject3DParkControl::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrameOptions options;
  options.penWidth = 1;
  VLegendFrame legend(*this, *dc, rect, options);
  if (GetType() != 16 && GetType() != 29) return;
  // No frame cache is set here, so the legend leaves the frame cached for the drawing alone.
  std::optional<VDCBitmapDrawData> picture;
  if (IsImageLoaded()) {
    picture.emplace(false, legend.GetTransparency(), GetImage(), legend.GetColour(),
                    GetBitmapIndex(), GetBitmapCount());
  }
  RECT cell = {0, 0, legend.GetWidth(), legend.GetHeight()};
  dc->DrawParkControlPreview(&cell, legend.GetLineData(), picture ? &*picture : nullptr);
  // The text comes after the symbol so that it lies on top of it.
  legend.DrawText(legend.GetCentreX(), legend.GetCentreY());
}

}  // namespace Figra
