// Figra::VFigraObject: reading the current host values and the values that
// drawing derives from them (position, colours, transparency, pen, value
// text).
#include <cmath>

#include "figra/FigraObject.h"
#include "figra/FigraText.h"
#include "framework/VOleControl.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

constexpr double kPi = 3.141592653589793;

}  // namespace

// True means that at least one read failed, the reverse of the property getters. A failure does
// not stop the pass; the other parameters are still read. With both sinks null nothing is read and
// the result is false.
bool VFigraObject::UpdateCommonValues(IHostSink* sink, IHostSink2* sink2) {
  if (!sink && !sink2) return false;
  bool failed = false;
  for (VParameterDouble* parameter : m_table) {
    // The colour is left out of this loop because the way to read it depends on the colour flag,
    // which has its new value only once the loop is done.
    if (parameter != &m_color && !parameter->ReadSignalValue(sink)) failed = true;
  }
  // COLOR_FLAG (just read) says how the host gives the colour.
  const bool asNumber = m_color.IsValid() && m_colorFlag.GetValue() == 0.0;
  // A valid colour with flag 0 is read as a plain value. Any other flag, or a colour that is not
  // valid, takes the integer route.
  if (!(asNumber ? m_color.ReadSignalValue(sink) : m_color.ReadSignalInteger(sink))) failed = true;
  if (!m_valueFormat.ReadSignalText(sink2)) failed = true;
  for (const auto& parameter : m_custom) {
    if (!parameter->ReadSignalValue(sink)) failed = true;
  }
  return failed;
}

// Returns true on failure, like UpdateCommonValues, whose result it carries on.
bool VFigraObject::UpdateValues() {
  if (!m_pHostControl) return false;
  IHostSink* sink = m_pHostControl->GetSink();
  IHostSink2* sink2 = m_pHostControl->GetSink2();
  bool failed = UpdateCommonValues(sink, sink2);
  if (!m_pKind || (!sink && !sink2)) return failed;
  bool fileChanged = false;
  for (int i = 0; i < m_pKind->entryCount; ++i) {
    const VKindEntry& entry = m_pKind->entries[i];
    VParameter& parameter = *m_own[static_cast<size_t>(i)];
    if (entry.kind == kKeyNumeric) {
      // Numeric entries without readOnUpdate keep their value and do not count as failures. Kinds
      // other than numeric and text, such as arrays, are passed over in this loop.
      if (entry.readOnUpdate && !static_cast<VParameterDouble&>(parameter).ReadSignalValue(sink)) {
        failed = true;
      }
    } else if (entry.kind == kKeyTextParameter) {
      // A file name: a bound one that changed (not only in letter case)
      // means a new picture.
      auto& text = static_cast<VParameterString&>(parameter);
      // This has to be a copy: the read below can replace the text, and the comparison needs the
      // old one.
      const CString before = text.GetText();
      if (!text.ReadSignalText(sink2)) failed = true;
      if (text.IsValid() && text.GetText().CompareNoCase(before) != 0) fileChanged = true;
    }
  }
  // Done once after the loop, so several changed names cost one reload and the other entries
  // already have their new values.
  if (fileChanged) ReloadImage();
  return failed;
}

// ---------------------------------------------------------------------------
// Position

VPoint3D ComputePoint(const VParameterDouble& x, const VParameterDouble& y, const VParameterDouble& z,
                      const VParameterDouble& ox, const VParameterDouble& oy,
                      const VParameterDouble& oz, const VParameterDouble& interpretation,
                      bool second) {
  // Bit 1 means polar coordinates, bits 2, 4 and 8 negate x, y and z. The object's bits are
  // combined with those of the source behind each axis, so either side can switch an effect on but
  // not off.
  const int32_t f = Base::TruncToInt32(interpretation.GetValue());
  const int32_t sx = second ? x.GetSourceXYZ2Interpretation() : x.GetSourceXYZ1Interpretation();
  const int32_t sy = second ? y.GetSourceXYZ2Interpretation() : y.GetSourceXYZ1Interpretation();
  const int32_t sz = second ? z.GetSourceXYZ2Interpretation() : z.GetSourceXYZ1Interpretation();
  const bool swap = second ? (x.GetSourceSwapX2Y2() || y.GetSourceSwapX2Y2())
                           : (x.GetSourceSwapX1Y1() || y.GetSourceSwapX1Y1());
  const double sourceX = second ? x.GetSourceX2() : x.GetSourceX1();
  const double sourceY = second ? y.GetSourceY2() : y.GetSourceY1();
  const double sourceZ = second ? z.GetSourceZ2() : z.GetSourceZ1();

  double px = x.GetValue();
  double py = y.GetValue();
  double pz = z.GetValue();
  // The signs change before the polar step, so negating x turns the angle the other way and
  // negating y reverses the radius.
  if ((f | sx) & 2) px = -px;
  if ((f | sy) & 4) py = -py;
  if ((f | sz) & 8) pz = -pz;
  // In polar form x is an angle in degrees and y the radius, with 0 degrees along the y axis: 90
  // and 10 give (10, 0). When swap is set, sine and cosine trade places here, so that the exchange
  // at the end leaves the direction unchanged.
  if ((f | sx | sy) & 1) {
    const double a = px / 180.0 * kPi;
    const double r = py;
    if (swap) {
      px = std::cos(a) * r;
      py = std::sin(a) * r;
    } else {
      px = std::sin(a) * r;
      py = std::cos(a) * r;
    }
  }
  // Offsets and source origin are added after the sign and polar steps and are not affected by
  // them. The final swap does exchange them: angle 90, radius 10 and offsets 1 and 2 give (11, 2)
  // without swap and (12, 1) with it.
  px = (ox.GetValue() + sourceX) + px;
  py = (oy.GetValue() + sourceY) + py;
  pz = (oz.GetValue() + sourceZ) + pz;
  if (swap) std::swap(px, py);
  return VPoint3D(px, py, pz);
}

VPoint3D VFigraObject::GetPosition() const {
  return ComputePoint(m_point.x, m_point.y, m_point.z, m_offset.x, m_offset.y, m_offset.z,
                      m_xyz1Interpretation, false);
}

// ---------------------------------------------------------------------------
// Colours, transparency, pen and flags

int64_t VFigraObject::GetColor() const { return Base::TruncToInt64(m_color.GetValue()); }

// Without a background the text takes the object's colour; on an opaque one it is black.
int64_t VFigraObject::GetValueTextColor() const {
  return m_valueTransparent.GetValue() > 0.0 ? GetColor() : 0;
}

int64_t VFigraObject::GetTextColor() const {
  // Exactly -1 means that no text colour is set. Together with the background getter this gives
  // black text on the object's colour in opaque mode.
  const double t = m_textColor.GetValue();
  return t == -1.0 ? GetValueTextColor() : Base::TruncToInt64(t);
}

int64_t VFigraObject::GetTextBackgroundColor() const {
  const double b = m_textBackgroundColor.GetValue();
  return b == -1.0 ? GetColor() : Base::TruncToInt64(b);
}

double VFigraObject::GetTransparency() const {
  const double t = m_transparency.GetValue();
  if (!(t >= 0.0)) return 0.0;  // NaN too
  return t > 100.0 ? 100.0 : t;
}

int VFigraObject::GetBackgroundMode() const {
  return m_valueTransparent.GetValue() > 0.0 ? TRANSPARENT : OPAQUE;
}

int32_t VFigraObject::GetValueAlignment() const {
  return Base::TruncToInt32(m_valueTextAlignment.GetValue());
}

int32_t VFigraObject::GetVisibleMask() const { return Base::TruncToInt32(m_visible.GetValue()); }

int VFigraObject::GetPenStyle() const {
  const int style = m_penStyle.GetStyleIndex();
  // A style index above 4 falls back to 0; lower ones pass unchanged.
  return style > 4 ? 0 : style;
}

int32_t VFigraObject::GetPenWidth() const { return Base::TruncToInt32(m_penWidth.GetValue()); }

// The mask keeps the top byte of the COLORREF zero: 0x00FF0000 becomes 0x0000FFFF, and inverting
// again brings the first colour back.
void VFigraObject::InvertColor(COLORREF& colour) { colour = (~colour) & 0x00FFFFFFu; }

void VFigraObject::InvertColorValue(double& colour) {
  // Any fraction is cut off before the bits are flipped. A value of -1 has all bits set and
  // becomes 0, so it no longer reads as "not set" afterwards.
  const uint64_t value = static_cast<uint64_t>(Base::TruncToInt64(colour));
  colour = static_cast<double>((~value) & 0x00FFFFFFu);
}

CString VFigraObject::GetValueText() const {
  const CString& format = m_valueFormat.GetText();
  if (!format.IsEmpty()) return ApplyValueFormat(format, m_value.GetValue());
  // With neither a format nor a configured value there is nothing to show, and the text stays
  // empty instead of reading "0.0". A configured value without a format gets one decimal.
  if (m_value.GetConfigString().IsEmpty()) return CString();
  return ApplyValueFormat("%.1f", m_value.GetValue());
}

}  // namespace Figra
