// Figra::VFigraObject: the flat property index (key list, count, typed
// getters and setters) and the display list. The kinds' own entries come
// from their tables, so one set of index rules serves every kind.
#include "figra/FigraObject.h"
#include "figra/FigraText.h"
#include "util/NumberText.h"
#include "util/TextUtil.h"

namespace Figra {

namespace {

// The position in this array is the property index: GetIniKeyList pairs entry i here with entry i
// of kPlainKinds, so both arrays must keep the same order as the kProp constants in the switches
// below. An entry left out would still compile and put a null key at the end.
constexpr const char* kPlainKeys[VFigraObject::kPropFirstStandard] = {
    "PRIORITY", "IsGPS", "NAME", "FontFamily", "FontSize", "FontIsBold", "FontIsItalic",
    "FontIsUnderline", "FontIsStrikeOut", "FontCharSet", "IsMarked"};
// FontSize is the one double among the plain properties, which is why GetPropertyInt refuses it
// and GetPropertyDouble handles it apart from the parameters.
constexpr IniKeyKind kPlainKinds[VFigraObject::kPropFirstStandard] = {
    kKeyInteger, kKeyInteger, kKeyText, kKeyText, kKeyDouble, kKeyInteger,
    kKeyInteger, kKeyInteger, kKeyInteger, kKeyInteger, kKeyInteger};

CString Decimal(long value) {
  CString text;
  text.Format("%ld", value);
  return text;
}

// The key kind picks the class to cast to. The default branch takes each remaining kind for a
// VParameterDouble, so a new kind with another class needs its own case here, and likewise in
// SetPropertyFromText and SetPropertyConfig, or the static_cast is wrong.
CString ParameterText(const VParameter& parameter) {
  CString text;
  switch (parameter.GetKeyKind()) {
    case kKeyCustom:
      static_cast<const VCustomParameterDouble&>(parameter).GetDescription(text);
      break;
    case kKeyTextParameter:
      static_cast<const VParameterString&>(parameter).GetDescription(text);
      break;
    case kKeyArray:
      static_cast<const VParameterDoubles&>(parameter).GetDescription(text);
      break;
    default:
      static_cast<const VParameterDouble&>(parameter).GetDescription(text);
      break;
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Index rules

int VFigraObject::OwnAt(int index) const {
  // Own entries form the last block of the index. With a first own index of 60 and three entries,
  // 61 gives position 1, while 59 and 63 give -1.
  const int own = index - GetFirstOwnIndex();
  return own >= 0 && own < GetOwnCount() ? own : -1;
}

// The index runs through consecutive blocks: plain properties, standard parameters, the value
// format, custom parameters, own entries. Plain properties are ordinary members with no parameter
// behind them, so they end in nullptr like an index out of range, and callers have to deal with
// them first. The pointer stays owned by this object.
VParameter* VFigraObject::ParameterAt(int index) {
  if (index >= kPropFirstStandard && index < kPropValueFormat) {
    return m_table[static_cast<size_t>(index - kPropFirstStandard)];
  }
  // The value format is a text parameter, so it cannot sit in m_table, which holds
  // VParameterDouble pointers, and gets an index of its own.
  if (index == kPropValueFormat) return &m_valueFormat;
  if (index >= kPropFirstCustom && index < GetFirstOwnIndex()) {
    // There is no check against the size of m_custom: the access relies on GetFirstOwnIndex moving
    // up by one for each custom parameter.
    return m_custom[static_cast<size_t>(index - kPropFirstCustom)].get();
  }
  const int own = OwnAt(index);
  return own >= 0 ? m_own[static_cast<size_t>(own)].get() : nullptr;
}

// Gives nullptr for text and array parameters as well as for unknown indexes, so callers can use
// raw value, factor and offset after a single null check.
VParameterDouble* VFigraObject::NumericAt(int index) {
  VParameter* parameter = ParameterAt(index);
  if (!parameter) return nullptr;
  const IniKeyKind kind = parameter->GetKeyKind();
  return kind == kKeyNumeric || kind == kKeyCustom ? static_cast<VParameterDouble*>(parameter)
                                                   : nullptr;
}

// The own entries come last, so the end of their block is the total, and valid indexes run from 0
// to one less than this.
int VFigraObject::GetPropertyCount() { return GetFirstOwnIndex() + GetOwnCount(); }

void VFigraObject::GetIniKeyList(VIniKeyList& keys) {
  // Keys are appended, so the list has to come in empty if a key's position is to equal its
  // property index. For the parameters this also needs ForEachParameter to visit them in the order
  // of the blocks in ParameterAt.
  for (int i = 0; i < kPropFirstStandard; ++i) keys.emplace_back(kPlainKinds[i], kPlainKeys[i]);
  ForEachParameter([&keys](VParameter& parameter) {
    keys.emplace_back(parameter.GetKeyKind(), parameter.GetIniKey());
  });
}

// ---------------------------------------------------------------------------
// Getters

CString VFigraObject::GetPropertyText(int index) {
  // Plain properties are answered from the members and the rest through the parameter's
  // description. An unknown index gives an empty string, which looks the same as an empty name.
  switch (index) {
    case kPropPriority: return Decimal(m_priority);
    case kPropIsGps: return Decimal(m_isGps ? 1 : 0);
    case kPropName: return m_name;
    case kPropFontFamily: return m_font.family;
    case kPropFontSize: return FormatNumber("%g", m_font.size);
    case kPropFontIsBold: return Decimal(m_font.bold ? 1 : 0);
    case kPropFontIsItalic: return Decimal(m_font.italic ? 1 : 0);
    case kPropFontIsUnderline: return Decimal(m_font.underline ? 1 : 0);
    case kPropFontIsStrikeOut: return Decimal(m_font.strikeOut ? 1 : 0);
    case kPropFontCharSet: return Decimal(m_font.charSet);
    // Asks IsMarked rather than m_marked, so this can read 0 even after SetPropertyFromText has
    // stored a 1.
    case kPropIsMarked: return Decimal(IsMarked() ? 1 : 0);
    default: break;
  }
  const VParameter* parameter = ParameterAt(index);
  return parameter ? ParameterText(*parameter) : CString();
}

// Serves the plain integer properties only. Parameters are refused even if they hold whole
// numbers, such as a pen style; those go through GetPropertyDouble. On false, value is left as it
// was.
bool VFigraObject::GetPropertyInt(int index, LONG& value) {
  switch (index) {
    case kPropPriority: value = m_priority; return true;
    case kPropIsGps: value = m_isGps ? 1 : 0; return true;
    case kPropFontIsBold: value = m_font.bold ? 1 : 0; return true;
    case kPropFontIsItalic: value = m_font.italic ? 1 : 0; return true;
    case kPropFontIsUnderline: value = m_font.underline ? 1 : 0; return true;
    case kPropFontIsStrikeOut: value = m_font.strikeOut ? 1 : 0; return true;
    case kPropFontCharSet: value = m_font.charSet; return true;
    case kPropIsMarked: value = IsMarked() ? 1 : 0; return true;
    default: return false;
  }
}

bool VFigraObject::GetPropertyDouble(int index, double& value, double& factor, double& offset) {
  if (index == kPropFontSize) {
    // The font size has no scaling of its own, so it reports the neutral factor 1 and offset 0.
    value = m_font.size;
    factor = 1.0;
    offset = 0.0;
    return true;
  }
  const VParameterDouble* parameter = NumericAt(index);
  if (!parameter) return false;
  // Raw value, factor and offset are handed out separately, in the form SetPropertyDouble takes
  // them back. All three outputs stay untouched when the index is not numeric.
  value = parameter->GetRawValue();
  factor = parameter->GetFactor();
  offset = parameter->GetOffset();
  return true;
}

bool VFigraObject::GetCustomProperty(int index, double& value, double& factor, double& offset,
                                     CString& displayName) {
  // The same limits as the custom block in ParameterAt, checked before m_custom is indexed.
  // GetPropertyDouble accepts these indexes too, but without the display name.
  if (index < kPropFirstCustom || index >= GetFirstOwnIndex()) return false;
  const VCustomParameterDouble& parameter = *m_custom[static_cast<size_t>(index - kPropFirstCustom)];
  value = parameter.GetRawValue();
  factor = parameter.GetFactor();
  offset = parameter.GetOffset();
  displayName = parameter.GetDisplayName();
  return true;
}

bool VFigraObject::GetPropertyString(int index, CString& text) {
  if (index == kPropName) {
    text = m_name;
    return true;
  }
  if (index == kPropFontFamily) {
    text = m_font.family;
    return true;
  }
  // Below kPropValueFormat there are only plain properties and numeric parameters, so the lookup
  // is skipped there. Unlike GetPropertyText, this returns the text itself instead of a
  // description, and refuses parameters that are not text.
  const VParameter* parameter = index >= kPropValueFormat ? ParameterAt(index) : nullptr;
  if (!parameter || parameter->GetKeyKind() != kKeyTextParameter) return false;
  text = static_cast<const VParameterString&>(*parameter).GetText();
  return true;
}

bool VFigraObject::GetPropertyArray(int index, CString& text, double& factor, double& offset) {
  const int own = OwnAt(index);
  // Arrays occur only among the own entries, so the position from OwnAt is enough and ParameterAt
  // is not needed.
  if (own < 0 || m_own[static_cast<size_t>(own)]->GetKeyKind() != kKeyArray) return false;
  const auto& array = static_cast<const VParameterDoubles&>(*m_own[static_cast<size_t>(own)]);
  CString elements;
  // Each element is followed by a semicolon, the last one too: 1 and 2.5 become "1;2.5;". An array
  // without elements gives an empty text and still returns true. The values are raw; factor and
  // offset go out beside them.
  for (int i = 0; i < array.GetCount(); ++i) elements += FormatNumber("%g;", array.GetRawValueAt(i));
  text = elements;
  factor = array.GetFactor();
  offset = array.GetOffset();
  return true;
}

bool VFigraObject::GetPropertyConfigString(int index, CString& config) {
  const VParameter* parameter = ParameterAt(index);
  // Plain properties have no configuration string, so they return false just like an unknown
  // index.
  if (!parameter) return false;
  config = parameter->GetConfigString();
  return true;
}

// ---------------------------------------------------------------------------
// Setters

void VFigraObject::SetPropertyFromText(int index, const CString& text) {
  // There is no result: an index that fits nothing is dropped silently. For the flags just the
  // number 1 means on, so "2" switches a flag off.
  switch (index) {
    case kPropPriority: m_priority = ScanInt32(text); return;
    case kPropIsGps: m_isGps = ScanInt32(text) == 1; return;
    case kPropName: m_name = text; return;
    case kPropFontFamily: m_font.family = text; return;
    case kPropFontSize: m_font.size = Base::TextToDouble(text); return;
    case kPropFontIsBold: m_font.bold = ScanInt32(text) == 1; return;
    case kPropFontIsItalic: m_font.italic = ScanInt32(text) == 1; return;
    case kPropFontIsUnderline: m_font.underline = ScanInt32(text) == 1; return;
    case kPropFontIsStrikeOut: m_font.strikeOut = ScanInt32(text) == 1; return;
    // Keeps the low byte, the range of the member: 300 is stored as 44.
    case kPropFontCharSet: m_font.charSet = static_cast<BYTE>(ScanInt32(text) & 0xFF); return;
    // Stored even where the kind cannot be marked; IsMarked still says no.
    case kPropIsMarked: m_marked = ScanInt32(text) == 1; return;
    default: break;
  }
  VParameter* parameter = ParameterAt(index);
  if (!parameter) return;
  switch (parameter->GetKeyKind()) {
    case kKeyTextParameter:
      static_cast<VParameterString&>(*parameter).SetText(text);
      break;
    case kKeyArray: {
      // "<value>;<element>": the element is set when it exists.
      const std::vector<CString> tokens = SplitTokens(text, ';');
      const double value = tokens.empty() ? 0.0 : Base::TextToDouble(tokens[0]);
      // "7.5;2" puts 7.5 into element 2; a bare "7.5" goes to element 0.
      const int element = tokens.size() < 2 ? 0 : ScanInt32(tokens[1]);
      static_cast<VParameterDoubles&>(*parameter).SetRawValueAt(element, value);
      break;
    }
    default:
      // Numeric and custom parameters both land here. Just the raw value is passed on; setting
      // factor and offset as well takes SetPropertyDouble.
      static_cast<VParameterDouble&>(*parameter).SetRawValue(Base::TextToDouble(text));
      break;
  }
}

bool VFigraObject::SetPropertyInt(int index, LONG value) {
  switch (index) {
    case kPropPriority: m_priority = value; return true;
    case kPropIsGps: m_isGps = value == 1; return true;
    case kPropFontIsBold: m_font.bold = value == 1; return true;
    case kPropFontIsItalic: m_font.italic = value == 1; return true;
    case kPropFontIsUnderline: m_font.underline = value == 1; return true;
    case kPropFontIsStrikeOut: m_font.strikeOut = value == 1; return true;
    case kPropFontCharSet: m_font.charSet = static_cast<BYTE>(value & 0xFF); return true;
    case kPropIsMarked:
      // Stricter than the text setter: a kind that cannot be marked is refused whatever the value,
      // even 0, and m_marked stays as it was.
      if (!CanBeMarked()) return false;
      m_marked = value == 1;
      return true;
    default: return false;
  }
}

bool VFigraObject::SetPropertyDouble(int index, double value, double factor, double offset) {
  if (index == kPropFontSize) {
    // Factor and offset are ignored for the font size, matching the fixed 1 and 0 that
    // GetPropertyDouble reports, and the call still succeeds.
    m_font.size = value;
    return true;
  }
  VParameterDouble* parameter = NumericAt(index);
  if (!parameter) return false;
  parameter->SetRawValue(value);
  parameter->SetFactor(factor);
  parameter->SetOffset(offset);
  return true;
}

bool VFigraObject::SetCustomProperty(int index, double value, double factor, double offset,
                                     const CString& displayName) {
  if (index < kPropFirstCustom || index >= GetFirstOwnIndex()) return false;
  VCustomParameterDouble& parameter = *m_custom[static_cast<size_t>(index - kPropFirstCustom)];
  // Value, factor, offset and display name are replaced together, so a caller changing one of them
  // has to pass back the others from GetCustomProperty.
  parameter.SetRawValue(value);
  parameter.SetFactor(factor);
  parameter.SetOffset(offset);
  parameter.SetDisplayName(displayName);
  return true;
}

bool VFigraObject::SetPropertyText(int index, const CString& text) {
  if (index == kPropName) {
    m_name = text;
    return true;
  }
  if (index == kPropFontFamily) {
    m_font.family = text;
    return true;
  }
  // The counterpart of GetPropertyString, with the same guard. It changes the text and leaves the
  // configuration to SetPropertyConfig.
  VParameter* parameter = index >= kPropValueFormat ? ParameterAt(index) : nullptr;
  if (!parameter || parameter->GetKeyKind() != kKeyTextParameter) return false;
  static_cast<VParameterString&>(*parameter).SetText(text);
  return true;
}

bool VFigraObject::SetPropertyArray(int index, const CString& text) {
  const int own = OwnAt(index);
  if (own < 0 || m_own[static_cast<size_t>(own)]->GetKeyKind() != kKeyArray) return false;
  // Hands over the whole text, where SetPropertyFromText sets a single element. True means that
  // the index names an array; it says nothing about how the text was understood.
  static_cast<VParameterDoubles&>(*m_own[static_cast<size_t>(own)]).SetFromConstant(text);
  return true;
}

bool VFigraObject::SetPropertyConfig(int index, const CString& config, bool deferBinding,
                                     CString& errorText) {
  VParameter* parameter = ParameterAt(index);
  if (!parameter) return false;
  // The kind chooses the matching rebind function, and its result is returned as it is. False can
  // therefore also mean that the index has no parameter, in which case errorText has not been
  // touched.
  switch (parameter->GetKeyKind()) {
    case kKeyTextParameter:
      return RebindTextParameter(static_cast<VParameterString&>(*parameter), config, deferBinding,
                                 errorText);
    case kKeyArray:
      return RebindArrayParameter(static_cast<VParameterDoubles&>(*parameter), config, deferBinding,
                                  errorText);
    default:
      return RebindParameter(static_cast<VParameterDouble&>(*parameter), config, deferBinding,
                             errorText);
  }
}

// ---------------------------------------------------------------------------
// Display list

void VFigraObject::GetProperties(CStringArray& names, CStringArray& values) {
  // Names and values are parallel arrays, so each row must add exactly one string to both.
  // addParameter depends on AppendParameterSource keeping to that.
  const auto add = [&names, &values](const char* name, const CString& value) {
    names.Add(name);
    values.Add(value);
  };
  const auto addParameter = [&names, &values](const char* name, const VParameter& parameter) {
    names.Add(name);
    AppendParameterSource(values, parameter);
  };
  add("Name", m_name);
  add("Index", Decimal(m_index));
  CString typeName;
  const int typeId = GetTypeNameStringId(m_type);
  // A type without a name string, or one whose string cannot be loaded, is shown by its number.
  if (typeId == 0 || !typeName.LoadString(static_cast<UINT>(typeId))) typeName = Decimal(m_type);
  add("Type", typeName);
  add("Priority", Decimal(m_priority));
  add("IsGPS", Decimal(m_isGps ? 1 : 0));
  add("FontFamily", m_font.family);
  add("FontSize", FormatNumber("%g", m_font.size));
  add("IsTextBold", Decimal(m_font.bold ? 1 : 0));
  add("IsTextItalic", Decimal(m_font.italic ? 1 : 0));
  add("IsTextUnderline", Decimal(m_font.underline ? 1 : 0));
  add("IsTextStrikeout", Decimal(m_font.strikeOut ? 1 : 0));
  add("FontCharSet", Decimal(m_font.charSet));
  addParameter("X1", m_point.x);
  addParameter("Y1", m_point.y);
  addParameter("Z1", m_point.z);
  addParameter("X1_Offset", m_offset.x);
  addParameter("Y1_Offset", m_offset.y);
  addParameter("Z1_Offset", m_offset.z);
  addParameter("XYZ1_Interpretation", m_xyz1Interpretation);
  // This row exists only for GPS objects and moves the rows after it by one, so a row should be
  // found by its name and not by its position.
  if (m_isGps) addParameter("RotationAngle", m_rotationAngle);
  addParameter("Transparency", m_transparency);
  addParameter("Color", m_color);
  addParameter("Color_Flag", m_colorFlag);
  addParameter("Pen_Width", m_penWidth);
  addParameter("Pen_Style", m_penStyle);
  addParameter("Value", m_value);
  addParameter("Value_Format", m_valueFormat);
  addParameter("Value_Transparent", m_valueTransparent);
  addParameter("Value_TextAlignment", m_valueTextAlignment);
  addParameter("Visible", m_visible);
  // Without a kind there is no display table, and the list ends with Visible.
  if (!m_pKind) return;
  for (int i = 0; i < m_pKind->displayCount; ++i) {
    const VKindDisplay& display = m_pKind->display[i];
    // The table names each row and points to its entry in m_own, so display order and names are
    // free of the index order. The entry number is used unchecked and must lie within m_own.
    addParameter(display.name, *m_own[static_cast<size_t>(display.entry)]);
  }
}

}  // namespace Figra
