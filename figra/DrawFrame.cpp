// Figra::VDrawFrame and Figra::VLegendFrame: the steps that every kind's
// Draw and legend symbol share.
#include "figra/DrawFrame.h"

#include <cmath>

#include "figra/ObjectsController.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

// The low 32 bits of a colour value, as a COLORREF.
COLORREF AsColour(int64_t value) { return static_cast<COLORREF>(static_cast<uint64_t>(value)); }

}  // namespace

// Takes a snapshot of the object's values, then builds the records from it. Object and context are
// held by reference and must outlive the frame. After an early return the optional records stay
// empty, so GetBaseData and GetTextData may be called only when IsReady is true.
VDrawFrame::VDrawFrame(VFigraObject& object, const VDrawContext& context,
                       const VDrawFrameOptions& options)
    : m_object(object), m_context(context) {
  // The whole list is checked before anything changes, so a null further down cannot leave earlier
  // contexts with a new font selected.
  for (VFigraDC* dc : context.dcs) {
    if (!dc) return;
  }
  m_ready = true;

  // Has to precede the reads below, which take the label text and attributes from the object. A
  // context that reports its values as updated skips the repeated read.
  if (!context.valuesUpdated) {
    object.UpdateValues();
    m_updated = true;
  }

  m_selectedObject = context.selectedObject == &object;
  m_highlighted = context.invertColours || m_selectedObject;
  for (VFigraDC* dc : context.dcs) object.SelectFont(dc, m_highlighted);

  m_text = object.GetValueText();

  m_backgroundMode = object.GetBackgroundMode();
  m_alignment = static_cast<uint32_t>(object.GetValueAlignment());
  // The sum is formed in 64 bits because a pen width near the int32_t maximum would overflow when
  // 2 is added; the clamp then holds it at the maximum. A selected object with width 3 gets 5.
  m_penWidth = Base::ClampToInt32(int64_t{object.GetPenWidth()} + (m_selectedObject ? 2 : 0));
  m_penStyle = object.GetPenStyle();
  m_transparency = Base::TruncToInt32(object.GetTransparency());
  m_colour = AsColour(object.GetColor());
  m_textColour = AsColour(object.GetTextColor());
  m_textBackgroundColour = AsColour(object.GetTextBackgroundColor());
  m_position = object.GetPosition();
  m_visibleMask = object.GetVisibleMask();
  m_fillColour = options.fillColour;

  // By default a selected object is highlighted but keeps its colours; only the context's flag
  // inverts them.
  m_inverted = options.invertWhenHighlighted ? m_highlighted : context.invertColours;
  if (m_inverted) {
    VFigraObject::InvertColor(m_colour);
    VFigraObject::InvertColor(m_textColour);
    VFigraObject::InvertColor(m_textBackgroundColour);
    // A negative fill keeps meaning no fill.
    if (m_fillColour >= 0.0) VFigraObject::InvertColorValue(m_fillColour);
  }

  m_marked = object.IsMarked();
  // The records copy what they are given, so they are built only after the inversion. A pen width
  // below 1 stays as it is in m_penWidth, while the record's pen gets 1.
  m_base.emplace(m_marked, m_transparency, m_colour, m_penWidth, m_penStyle, m_fillColour);
  m_textData.emplace(false, m_transparency, m_alignment, m_backgroundMode, m_textColour,
                     m_textBackgroundColour);

  // An angle that is not a number turns nothing: the object is drawn as if
  // unturned rather than vanishing into coordinates that are not numbers.
  const double angle = object.GetStandardParameter(VFigraObject::kRotationAngle).GetValue();
  m_rotationAngle = std::isfinite(angle) ? angle : 0.0;
  // The guard is created even for angle 0, since its end is what resets the contexts.
  m_rotation.emplace(m_position, options.rotate ? m_rotationAngle : 0.0, context.dcs);
}

// m_rotation is the last member and so is destroyed first, while the rest of the frame still
// exists. In a frame that was not ready it is empty and nothing is reset.
VDrawFrame::~VDrawFrame() = default;

// Zero for a frame that is not ready, so a loop over the contexts does not run at all.
int VDrawFrame::GetCount() const { return m_ready ? static_cast<int>(m_context.dcs.size()) : 0; }

// Unlike the getters below, this one does not check its index: i must lie in 0..GetCount() - 1 of
// a ready frame.
VFigraDC& VDrawFrame::GetDC(int i) const { return *m_context.dcs[static_cast<size_t>(i)]; }

// The mask list may be shorter than the list of contexts. A missing entry counts as 0, which makes
// IsDrawnInto false.
LONG VDrawFrame::GetViewMask(int i) const {
  const auto& masks = m_context.viewMasks;
  return i >= 0 && static_cast<size_t>(i) < masks.size() ? masks[static_cast<size_t>(i)] : 0;
}

bool VDrawFrame::IsDrawnInto(int i) const {
  // Masks 6 and 3 share bit 2 and draw. If both have the top bit set, the AND is negative and
  // nothing is drawn, even when lower bits match too.
  return (static_cast<int32_t>(GetViewMask(i)) & m_visibleMask) > 0;
}

bool VDrawFrame::IsFixedSize(int i) const {
  const auto& flags = m_context.fixedSizes;
  return i >= 0 && static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
}

bool VDrawFrame::GetClipFlag(int i) const {
  const auto& flags = m_context.clipFlags;
  return i >= 0 && static_cast<size_t>(i) < flags.size() && flags[static_cast<size_t>(i)];
}

double VDrawFrame::GetClipLimit(int i) const {
  const auto& limits = m_context.clipLimits;
  return i >= 0 && static_cast<size_t>(i) < limits.size() ? limits[static_cast<size_t>(i)] : 0.0;
}

bool VDrawFrame::IsHidden(int i, double worldY) const {
  IObjectsController* controller = m_object.GetObjectsController();
  return controller && controller->IsTextHidden(GetViewMask(i), worldY);
}

// Truncation goes towards zero, so 3.7 gives 3 and -3.7 gives -3.
int VDrawFrame::GetPixelX() const { return Base::TruncToInt32(m_position.GetX()); }
int VDrawFrame::GetPixelY() const { return Base::TruncToInt32(m_position.GetY()); }

void VDrawFrame::DrawPixelLabel(int i) {
  if (!HasLabel()) return;
  GetDC(i).DrawTextBox(GetPixelX(), GetPixelY(), m_text, *m_textData, nullptr);
}

void VDrawFrame::DrawWorldLabel(int i) {
  if (!HasLabel()) return;
  GetDC(i).DrawTextBox3D(m_position, m_text, *m_textData, nullptr, 0, 0);
}

// ---------------------------------------------------------------------------
// Legend cells

VLegendFrame::VLegendFrame(VFigraObject& object, VFigraDC& dc, const CRect& rect,
                           const VLegendFrameOptions& options)
    : m_dc(dc), m_width(rect.Width()), m_height(rect.Height()) {
  // Unlike VDrawFrame, a legend cell neither updates the values nor inverts colours nor widens the
  // pen for a selected object; it shows what the object holds at the moment.
  object.SelectFont(&dc, false);
  m_transparency = Base::TruncToInt32(object.GetTransparency());
  m_colour = AsColour(object.GetColor());
  const int penWidth = options.penWidth != 0 ? options.penWidth : object.GetPenWidth();
  const uint32_t alignment = static_cast<uint32_t>(object.GetValueAlignment());
  m_text = object.GetValueText();
  m_line.emplace(false, m_transparency, m_colour, penWidth, object.GetPenStyle(),
                 options.fillColour);
  m_textData.emplace(false, m_transparency, alignment, object.GetBackgroundMode(),
                     AsColour(object.GetTextColor()), AsColour(object.GetTextBackgroundColor()));
}

void VLegendFrame::DrawText(int x, int y) {
  if (m_text.IsEmpty()) return;
  m_dc.DrawTextBox(x, y, m_text, *m_textData, nullptr);
}

}  // namespace Figra
