// The frame that every kind's Draw and DrawLegendSymbol share.
//
// Figra::VDrawFrame runs the common steps of one Draw in their order when it
// is constructed: the check for a null drawing context, the value update,
// the fonts, the label text, the derived values with inversion and marking,
// the two draw-data records and the rotation about the position. The kind
// then walks the drawing contexts (IsDrawnInto, IsHidden, the records, the
// label) and the frame's end resets the rotation of every context. A kind's
// Draw reads:
//
//   VDrawFrame frame(*this, context, options);
//   if (!frame.IsReady()) return;
//   for (int i = 0; i < frame.GetCount(); ++i) {
//     if (!frame.IsDrawnInto(i)) continue;
//     ... frame.GetDC(i).DrawXxx(..., frame.GetBaseData());
//     frame.DrawWorldLabel(i);  // or DrawPixelLabel for a pixel TYPE
//   }
//
// Figra::VLegendFrame does the same for one legend cell: the font, the line
// and text records and the cell's centre.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "figra/DrawData.h"
#include "figra/FigraDC.h"
#include "figra/FigraObject.h"
#include "platform/WinTypes.h"

namespace Figra {

// Where a kind departs from the shared frame.
struct VDrawFrameOptions {
  // The kind's own fill colour (FillColor of the flat, ellipse and rectangle
  // kinds); -1 means no fill.
  double fillColour = -1.0;
  // Turn the contexts about the position by RotationAngle. Off for kinds
  // that turn by themselves (the ellipse, the flat text with an angle); the
  // reset at the end runs either way.
  bool rotate = true;
  // Complement the colours whenever the object is highlighted (the bitmap
  // kind), not only when the context asks for it.
  bool invertWhenHighlighted = false;
};

class VDrawFrame {
 public:
  VDrawFrame(VFigraObject& object, const VDrawContext& context,
             const VDrawFrameOptions& options = VDrawFrameOptions());
  VDrawFrame(const VDrawFrame&) = delete;
  VDrawFrame& operator=(const VDrawFrame&) = delete;
  // Resets origin and angle of every context (when the frame was ready).
  ~VDrawFrame();

  // False when a drawing context of the list is null: then nothing was done
  // (not even the value update) and nothing is to be drawn.
  bool IsReady() const { return m_ready; }
  // The values were read from the host by this frame.
  bool HasUpdatedValues() const { return m_updated; }

  // The drawing contexts and what the draw context says of each.
  int GetCount() const;
  VFigraDC& GetDC(int i) const;
  // The view mask of context i meets the object's VISIBLE bits (their AND
  // is positive as a signed 32-bit number).
  bool IsDrawnInto(int i) const;
  LONG GetViewMask(int i) const;
  bool IsFixedSize(int i) const;
  bool GetClipFlag(int i) const;
  double GetClipLimit(int i) const;
  // The objects controller leaves the guarded drawing out in context i at
  // that world y (asked anew on every call; false without a controller).
  bool IsHidden(int i, double worldY) const;

  const VDrawContext& GetContext() const { return m_context; }
  VFigraObject& GetObject() const { return m_object; }

  // The value text; the label exists when it is not empty.
  const CString& GetText() const { return m_text; }
  bool HasLabel() const { return !m_text.IsEmpty(); }
  // Point 1 (world units), and as a pixel position (truncated).
  const VPoint3D& GetPosition() const { return m_position; }
  int GetPixelX() const;
  int GetPixelY() const;
  // Invert flag of the context or the selected object: larger font.
  bool IsHighlighted() const { return m_highlighted; }
  // The object is the context's selected object: pen 2 wider.
  bool IsSelectedObject() const { return m_selectedObject; }
  bool IsInverted() const { return m_inverted; }
  bool IsMarked() const { return m_marked; }
  double GetRotationAngle() const { return m_rotationAngle; }
  int32_t GetVisibleMask() const { return m_visibleMask; }

  // The derived values of this Draw (colours after inversion).
  int GetTransparency() const { return m_transparency; }
  COLORREF GetColour() const { return m_colour; }
  COLORREF GetTextColour() const { return m_textColour; }
  COLORREF GetTextBackgroundColour() const { return m_textBackgroundColour; }
  int GetPenWidth() const { return m_penWidth; }
  int GetPenStyle() const { return m_penStyle; }
  uint32_t GetAlignment() const { return m_alignment; }
  int GetBackgroundMode() const { return m_backgroundMode; }
  double GetFillColour() const { return m_fillColour; }

  // The records shared by all contexts: the line record is selected when
  // the object is marked, the text record starts unselected.
  VDCBaseDrawData& GetBaseData() { return *m_base; }
  VDCTextDrawData& GetTextData() { return *m_textData; }

  // The label in context i when it exists: at the pixel position, or at the
  // world position through the context's transformation; the context's font.
  void DrawPixelLabel(int i);
  void DrawWorldLabel(int i);

 private:
  VFigraObject& m_object;
  const VDrawContext& m_context;
  bool m_ready = false;
  bool m_updated = false;
  CString m_text;
  VPoint3D m_position;
  bool m_highlighted = false;
  bool m_selectedObject = false;
  bool m_inverted = false;
  bool m_marked = false;
  double m_rotationAngle = 0.0;
  int32_t m_visibleMask = 0;
  int m_transparency = 0;
  COLORREF m_colour = 0;
  COLORREF m_textColour = 0;
  COLORREF m_textBackgroundColour = 0;
  int m_penWidth = 1;
  int m_penStyle = 0;
  uint32_t m_alignment = 0;
  int m_backgroundMode = OPAQUE;
  double m_fillColour = -1.0;
  std::optional<VDCBaseDrawData> m_base;
  std::optional<VDCTextDrawData> m_textData;
  std::optional<VDCRotationGuard> m_rotation;
};

// Where a kind's legend symbol departs from the shared steps.
struct VLegendFrameOptions {
  // FillColor of the flat, ellipse and rectangle kinds; -1 no fill.
  double fillColour = -1.0;
  // The park control draws its outline 1 wide; 0 takes PEN_WIDTH.
  int penWidth = 0;
};

class VLegendFrame {
 public:
  // Selects the object's font (not highlighted) on dc and builds the line
  // and text records from the object's current values.
  VLegendFrame(VFigraObject& object, VFigraDC& dc, const CRect& rect,
               const VLegendFrameOptions& options = VLegendFrameOptions());
  VLegendFrame(const VLegendFrame&) = delete;
  VLegendFrame& operator=(const VLegendFrame&) = delete;

  VFigraDC& GetDC() const { return m_dc; }
  // The cell's size; positions are pixels from (0, 0).
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // w / 2 + w mod 2 and h / 2 + h mod 2 (the larger half of an odd size).
  int GetCentreX() const { return m_width / 2 + m_width % 2; }
  int GetCentreY() const { return m_height / 2 + m_height % 2; }

  const CString& GetText() const { return m_text; }
  int GetTransparency() const { return m_transparency; }
  COLORREF GetColour() const { return m_colour; }
  VDCBaseDrawData& GetLineData() { return *m_line; }
  VDCTextDrawData& GetTextData() { return *m_textData; }
  // The value text at (x, y) in the context's font when it is not empty.
  void DrawText(int x, int y);

 private:
  VFigraDC& m_dc;
  int m_width = 0;
  int m_height = 0;
  CString m_text;
  int m_transparency = 0;
  COLORREF m_colour = 0;
  std::optional<VDCBaseDrawData> m_line;
  std::optional<VDCTextDrawData> m_textData;
};

}  // namespace Figra
