// Drawing of the flat objects (symbols, guide lines and texts) and their legend symbol.
#include <algorithm>
#include <cmath>

#include "figra/DrawFrame.h"
#include "figra/FigraKinds.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

bool IsPixelMark(VFigraType type) { return type == 1 || type == 3 || type == 5; }

bool IsWorldMark(VFigraType type) {
  return type == 2 || type == 4 || type == 6 || (type >= 20 && type <= 22);
}

// The guide lines' lengths in pixels and whether they run as one sloped
// line (bit 0 of the interpretation) or as two separate ones. A length that
// is not a finite number draws no line: truncated it would reach to the
// picture's edge.
struct GuideLines {
  explicit GuideLines(const VFigraObjectFlat& object)
      : verticalFactor(object.GetOwnValue(VFigraObjectFlat::kVerticalLine)),
        horizontalFactor(object.GetOwnValue(VFigraObjectFlat::kHorizontalLine)),
        vertical(verticalFactor * object.GetOwnValue(VFigraObjectFlat::kVerticalLineCalculation)),
        horizontal(horizontalFactor *
                   object.GetOwnValue(VFigraObjectFlat::kHorizontalLineCalculation)),
        sloped((Base::TruncToInt32(object.GetOwnValue(
                    VFigraObjectFlat::kHorizontalVerticalLineInterpretation)) &
                1) != 0) {}

  bool DrawsVertical() const { return !sloped && verticalFactor != 0.0 && std::isfinite(vertical); }
  bool DrawsHorizontal() const {
    return !sloped && horizontalFactor != 0.0 && std::isfinite(horizontal);
  }
  bool DrawsSloped() const { return sloped && std::isfinite(vertical) && std::isfinite(horizontal); }

  // From a pixel point.
  void Draw(VFigraDC& dc, int x, int y, VDCBaseDrawData& data) const {
    if (DrawsVertical()) dc.DrawVerticalLine(x, y, vertical, data);
    if (DrawsHorizontal()) dc.DrawHorizontalLine(x, y, horizontal, data);
    if (DrawsSloped()) dc.DrawSlopedLine(x, y, horizontal, vertical, data);
  }
  // From a world point; the sloped line only where shown.
  void Draw(VFigraDC& dc, const VPoint3D& start, VDCBaseDrawData& data, bool slopedShown) const {
    if (DrawsVertical()) dc.DrawVerticalLine3D(start, vertical, data);
    if (DrawsHorizontal()) dc.DrawHorizontalLine3D(start, horizontal, data);
    if (DrawsSloped() && slopedShown) dc.DrawSlopedLine3D(start, horizontal, vertical, data);
  }

  double verticalFactor;
  double horizontalFactor;
  double vertical;
  double horizontal;
  bool sloped;
};

}  // namespace

void VFigraObjectFlat::Draw(const VDrawContext& context) {
  const VFigraType type = GetType();
  VDrawFrameOptions options;
  options.fillColour = GetOwnValue(kFillColor);
  // The text turns itself; an angle of 0 would turn nothing anyway.
  options.rotate = type != 23;
  VDrawFrame frame(*this, context, options);
  if (!frame.IsReady()) return;

  const VPoint3D& position = frame.GetPosition();
  const int px = frame.GetPixelX();
  const int py = frame.GetPixelY();
  const double pixelSize = GetOwnValue(kSize);
  const double worldSize = IsSizeFixed() ? GetOwnValue(kSizeFixed) : pixelSize;
  VDCBaseDrawData& line = frame.GetBaseData();
  VDCTextDrawData& text = frame.GetTextData();
  // A mark of a size that is not a finite number is not drawn (truncated it
  // would cover the picture); its guide lines and label still are.
  const bool pixelMark = std::isfinite(pixelSize);
  const bool worldMark = std::isfinite(worldSize);

  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    const bool fixed = frame.IsFixedSize(i) && IsSizeFixed();
    switch (type) {
      case 1: if (pixelMark) dc.DrawCross(px, py, pixelSize, line); break;
      case 3: if (pixelMark) dc.DrawSquare(px, py, pixelSize, line, false); break;
      case 5: if (pixelMark) dc.DrawTriangle(px, py, pixelSize, line); break;
      case 2:
      case 20:
        if (worldMark && !frame.IsHidden(i, position.GetY())) {
          dc.DrawCross3D(position, worldSize, line, fixed, IsGPS());
        }
        break;
      case 4:
      case 21:
        if (worldMark && !frame.IsHidden(i, position.GetY())) {
          dc.DrawSquare3D(position, worldSize, line, fixed, IsGPS(), false);
        }
        break;
      case 6:
      case 22:
        if (worldMark && !frame.IsHidden(i, position.GetY())) {
          dc.DrawTriangle3D(position, worldSize, line, fixed, IsGPS());
        }
        break;
      case 3840:
        if (worldMark && !frame.IsHidden(i, position.GetY())) {
          dc.DrawPentagon3D(position, worldSize, line, fixed);
        }
        break;
      case 23:
        text.SetSelected(IsMarked());
        if (frame.GetRotationAngle() == 0.0) {
          dc.DrawTextBox3D(position, frame.GetText(), text, nullptr, 0, 0);
        } else {
          dc.DrawRotatedText3D(position, frame.GetRotationAngle(), frame.GetText(), text);
        }
        break;
      default: break;
    }
  }

  // Guide lines never carry the selection frame; the guide-line TYPEs show
  // it around their text box instead.
  line.SetSelected(false);
  if (type == 7 || type == 8) text.SetSelected(IsMarked());
  const GuideLines guides(*this);
  for (int i = 0; i < frame.GetCount(); ++i) {
    if (!frame.IsDrawnInto(i)) continue;
    VFigraDC& dc = frame.GetDC(i);
    if (IsPixelMark(type)) {
      guides.Draw(dc, px, py, line);
      frame.DrawPixelLabel(i);
    } else if (IsWorldMark(type)) {
      if (frame.IsHidden(i, position.GetY())) continue;
      guides.Draw(dc, position, line, true);
      frame.DrawWorldLabel(i);
    } else if (type == 7) {
      guides.Draw(dc, px, py, line);
      dc.DrawTextBox(px, py, frame.GetText(), text, nullptr);
    } else if (type == 8) {
      guides.Draw(dc, position, line,
                  !guides.DrawsSloped() || !frame.IsHidden(i, position.GetY()));
      dc.DrawTextBox3D(position, frame.GetText(), text, nullptr, 0, 0);
    }
  }
}

void VFigraObjectFlat::DrawLegendSymbol(VFigraDC* dc, const CRect& rect) {
  if (!dc) return;
  VLegendFrameOptions options;
  options.fillColour = GetOwnValue(kFillColor);
  VLegendFrame legend(*this, *dc, rect, options);
  const VFigraType type = GetType();
  if (!((type >= 1 && type <= 8) || (type >= 20 && type <= 23))) return;

  const int cx = legend.GetCentreX();
  const int cy = legend.GetCentreY();
  const double s = 0.75 * std::min(legend.GetWidth(), legend.GetHeight());
  VDCBaseDrawData& line = legend.GetLineData();
  switch (type) {
    case 1: case 2: case 20: dc->DrawCross(cx, cy, s, line); break;
    case 3: case 4: case 21: dc->DrawSquare(cx, cy, s, line); break;
    case 5: case 6: case 22: dc->DrawTriangle(cx, cy, s, line); break;
    default: break;
  }
  GuideLines(*this).Draw(*dc, cx, cy, line);
  if (type == 7 || type == 8 || type == 23) {
    // The text is what these TYPEs show: drawn even when empty.
    dc->DrawTextBox(cx, cy, legend.GetText(), legend.GetTextData(), nullptr);
  } else {
    legend.DrawText(cx, cy);
  }
}

}  // namespace Figra
