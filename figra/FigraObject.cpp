// Figra::VFigraObject: construction and destruction, loading the settings,
// the key, binding and releasing the parameters, copying, the label font
// and the custom-parameter values.
#include "figra/FigraObject.h"

#include <algorithm>
#include <atomic>

#include "figra/FigraDC.h"
#include "figra/FigraText.h"
#include "figra/IniFile.h"
#include "figra/ObjectsController.h"
#include "figra/Source.h"
#include "framework/VOleControl.h"
#include "platform/NumericCast.h"
#include "util/NumberText.h"
#include "util/TextUtil.h"

namespace Figra {

namespace {

// The most custom parameters an object makes, whatever its
// NumberOfCustomProperties says.
constexpr int kMaxCustomParameters = 1000;

// Default config strings of the standard parameters in table order.
constexpr const char* kStandardDefaults[VFigraObject::kStandardCount] = {
    "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "", "0", "6", "3", "0", "-1", "-1"};
// Handed as the default rules to numeric and array parameters, standard, custom or own; text
// parameters are loaded without rules.
constexpr const char* kDefaultRules = "1;0";

// Only the number 1 switches a flag on. A missing key gives the default 0, so it reads as false,
// and so does any other number such as 2 or -1.
bool FlagOf(VIniFile& ini, const CString& section, const char* key) {
  return ini.GetInt(section, key, 0) == 1;
}

// One count for all objects: a row measuring an object need not read the
// object to know that its list is still the one it measured.
std::atomic<uint64_t> g_customListGeneration{0};

// Relaxed order is enough because readers only compare the count for a change; it publishes no
// list contents to another thread.
void CustomListChanged() { g_customListGeneration.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

// A caller keeps this count beside its measurement and measures again once the two differ. A
// change in any other object also moves it, so a difference does not prove that the caller's own
// object changed.
uint64_t VFigraObject::GetCustomListGeneration() {
  return g_customListGeneration.load(std::memory_order_relaxed);
}

// Only builds the parameters with their INI keys and the object key. Settings come from
// LoadFromIni or Assign, and host bindings from ConnectSignals or one of the bind methods.
VFigraObject::VFigraObject(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                           int index, const CString& key, const VKindTable* kind)
    : m_pHostControl(hostControl),
      m_pController(controller),
      m_type(type),
      m_index(index),
      m_key(key),
      m_transparency("Transparency", key),
      m_color("COLOR", key),
      m_penWidth("PEN_WIDTH", key),
      m_penStyle("Pen_Style", key),
      m_valueTextAlignment("VALUE_TEXTALIGNMENT", key),
      m_visible("VISIBLE", key),
      m_xyz1Interpretation("XYZ1_INTERPRETATION", key),
      m_colorFlag("COLOR_FLAG", key),
      m_point("X1", "Y1", "Z1", key),
      m_offset("X1_OFFSET", "Y1_OFFSET", "Z1_OFFSET", key),
      m_value("VALUE", key),
      m_valueFormat("VALUE_FORMAT", key),
      m_valueTransparent("VALUE_TRANSPARENT", key),
      m_rotationAngle("RotationAngle", key),
      m_textColor("TextColor", key),
      m_textBackgroundColor("TextBackgroundColor", key),
      m_pKind(kind) {
  // The order must match StandardParameter and kStandardDefaults, since one index is used for all
  // three: index 10 is kPenWidth, &m_penWidth and the default "1". A parameter moved here alone
  // would be loaded with another one's default and answer to another one's property number.
  m_table = {&m_point.x, &m_point.y, &m_point.z, &m_offset.x, &m_offset.y, &m_offset.z,
             &m_xyz1Interpretation, &m_transparency, &m_color, &m_colorFlag, &m_penWidth,
             &m_penStyle, &m_value, &m_valueTransparent, &m_valueTextAlignment, &m_visible,
             &m_rotationAngle, &m_textColor, &m_textBackgroundColor};
  if (!kind) return;
  m_own.reserve(static_cast<size_t>(kind->entryCount));
  for (int i = 0; i < kind->entryCount; ++i) {
    const VKindEntry& entry = kind->entries[i];
    // The class made here must fit entry.kind, because LoadFromIni casts m_own[i] by the kind of
    // entries[i] without a check. m_own therefore also has to keep the order of the kind's
    // entries.
    switch (entry.kind) {
      case kKeyTextParameter:
        m_own.push_back(std::make_unique<VParameterString>(entry.iniKey, key));
        break;
      case kKeyArray:
        m_own.push_back(std::make_unique<VParameterDoubles>(entry.iniKey, key));
        break;
      default:
        m_own.push_back(std::make_unique<VParameterDouble>(entry.iniKey, key));
        break;
    }
  }
}

// The bindings are released in the body because the members, and with them the parameters whose
// addresses are passed on, are destroyed only after it ends.
VFigraObject::~VFigraObject() {
  const VHostBindingSinks sinks = Sinks();
  ForEachParameter([&sinks](VParameter& parameter) { ReleaseHostSignal(sinks, &parameter); });
}

bool VFigraObject::CanBeMarked() const { return false; }

// The sinks are asked from the host control on each call and not stored. Callers that walk over
// many parameters fetch them once and reuse them for the whole walk.
VHostBindingSinks VFigraObject::Sinks() const {
  return m_pHostControl ? HostBindingSinksOf(*m_pHostControl) : VHostBindingSinks{};
}

double VFigraObject::GetOwnValue(int i) const {
  // The range is tested before the element is touched, and the nature before the cast below, which
  // is valid only for a numeric entry. A bad index and an entry of another nature both give 0.0.
  if (i < 0 || i >= GetOwnCount() || m_own[static_cast<size_t>(i)]->GetKeyKind() != kKeyNumeric) {
    return 0.0;
  }
  return static_cast<const VParameterDouble&>(*m_own[static_cast<size_t>(i)]).GetValue();
}

// ---------------------------------------------------------------------------
// Loading

void VFigraObject::LoadFromIni(VIniFile& ini, const CString& section) {
  // The language decides the default font family and the default character set together: "MS
  // PGothic" with 128, otherwise "MS Shell Dlg" with 1. Values present in the section win over
  // both.
  const bool japanese = m_pHostControl && m_pHostControl->GetLanguage() == 81;
  m_priority = ini.GetInt(section, "PRIORITY", 1);
  m_isGps = FlagOf(ini, section, "IsGPS");
  m_name = ini.GetString(section, "NAME", "");
  m_font.family = ini.GetString(section, "FontFamily", japanese ? "MS PGothic" : "MS Shell Dlg");
  m_font.size = ini.GetDouble(section, "FontSize", 8.0);
  m_font.bold = FlagOf(ini, section, "FontIsBold");
  m_font.italic = FlagOf(ini, section, "FontIsItalic");
  m_font.underline = FlagOf(ini, section, "FontIsUnderline");
  m_font.strikeOut = FlagOf(ini, section, "FontIsStrikeOut");
  // The mask keeps the low byte, so 384 becomes 128 and -1 becomes 255.
  m_font.charSet = static_cast<BYTE>(ini.GetInt(section, "FontCharSet", japanese ? 128 : 1) & 0xFF);
  m_marked = FlagOf(ini, section, "IsMarked");

  // The table is read in pieces because Pen_Style_Map and VALUE_FORMAT are not entries of it and
  // are read in between: indices 0 to 11 here, kValue (12) by itself, then 13 to 18.
  for (int i = 0; i <= kPenStyle; ++i) {
    m_table[static_cast<size_t>(i)]->LoadFromIni(ini, section, kStandardDefaults[i], kDefaultRules);
  }
  LoadPenStyleMap(ini, section);
  m_value.LoadFromIni(ini, section, kStandardDefaults[kValue], kDefaultRules);
  m_valueFormat.LoadFromIni(ini, section, "");
  for (int i = kValueTransparent; i < kStandardCount; ++i) {
    m_table[static_cast<size_t>(i)]->LoadFromIni(ini, section, kStandardDefaults[i], kDefaultRules);
  }

  // Only the upper end is limited: 5000 becomes 1000, while a negative number stays as it is and
  // simply makes no parameters, as the loop does not run.
  const int count = std::min(ini.GetInt(section, "NumberOfCustomProperties", 0), kMaxCustomParameters);
  // Empties the list first, so that loading again replaces the custom parameters instead of adding
  // to them.
  DeleteCustomParameters();
  for (int i = 0; i < count; ++i) {
    auto parameter = std::make_unique<VCustomParameterDouble>(i, m_key);
    parameter->LoadFromIni(ini, section, "0", kDefaultRules);
    m_custom.push_back(std::move(parameter));
  }
  // DeleteCustomParameters has already moved the count, but for the empty list. This second step
  // marks the filled one.
  CustomListChanged();

  if (!m_pKind) return;
  for (int n = 0; n < m_pKind->entryCount; ++n) {
    // loadOrder changes only the sequence, not the place: with an order of 2, 0, 1 the entry 2 is
    // read first and still lands in m_own[2]. The order needs entryCount elements and must name
    // each entry once, or an entry would be left without its settings.
    const int i = m_pKind->loadOrder ? m_pKind->loadOrder[n] : n;
    const VKindEntry& entry = m_pKind->entries[i];
    VParameter& parameter = *m_own[static_cast<size_t>(i)];
    switch (entry.kind) {
      case kKeyTextParameter:
        static_cast<VParameterString&>(parameter).LoadFromIni(ini, section, entry.defaultConfig);
        break;
      case kKeyArray:
        static_cast<VParameterDoubles&>(parameter).LoadFromIni(ini, section, entry.defaultConfig,
                                                               kDefaultRules);
        break;
      default:
        static_cast<VParameterDouble&>(parameter).LoadFromIni(ini, section, entry.defaultConfig,
                                                              kDefaultRules);
        break;
    }
  }
}

void VFigraObject::LoadPenStyleMap(VIniFile& ini, const CString& section) {
  const CString text = ini.GetString(section, m_penStyle.GetIniKey() + "_Map", "0;1;2;3;4");
  if (text.Find(';') < 0) return;
  const std::vector<CString> tokens = SplitTokens(text, ';');
  // The token's position is the style index, and tokens after the fifth are ignored. A shorter map
  // changes only what it names: "2;0" sets style 0 to 2 and style 1 to 0 and leaves 2 to 4 as they
  // were.
  for (size_t n = 0; n < tokens.size() && n < 5; ++n) {
    m_penStyle.SetStyleValue(static_cast<int>(n), ScanInt32(tokens[n]));
  }
}

void VFigraObject::DeleteCustomParameters() {
  const VHostBindingSinks sinks = Sinks();
  // The release needs the live parameter, so it has to come before clear() frees it.
  for (const auto& parameter : m_custom) ReleaseHostSignal(sinks, parameter.get());
  m_custom.clear();
  CustomListChanged();
}

// ---------------------------------------------------------------------------
// Key and bindings

void VFigraObject::SetKey(const CString& key) {
  // Kept in the object as well, because LoadFromIni gives m_key to the custom parameters it makes
  // later.
  m_key = key;
  ForEachParameter([&key](VParameter& parameter) { parameter.SetObjectKey(key); });
}

// With a controller the reference is expanded knowing both the parameter and this object; without
// one the free function gets the parameter alone. The result is what the bind methods hand to the
// host and, if it is refused, what they write to the error text.
CString VFigraObject::ExpandReference(VParameter& parameter) {
  if (m_pController) return m_pController->ResolveSourceReference(&parameter, this);
  return ResolveSourceReference(nullptr, &parameter);
}

// Returns true for a refused reference too, so a caller learns of a refusal only from errorText
// having grown. A constant never reaches the host: its text is converted and stored as the raw
// value.
bool VFigraObject::BindParameter(VParameterDouble& parameter, CString& errorText) {
  if (!IsSignalReference(parameter.GetConfigString())) {
    parameter.SetRawValue(Base::TextToDouble(parameter.GetConfigString()));
    return true;
  }
  const CString text = ExpandReference(parameter);
  if (!ResolveHostSignal(Sinks(), &parameter, text)) errorText += text + "\r\n";
  return true;
}

bool VFigraObject::BindArrayParameter(VParameterDoubles& parameter, CString& errorText) {
  if (!IsSignalReference(parameter.GetConfigString())) {
    parameter.SetFromConstant(parameter.GetConfigString());
    return true;
  }
  const CString text = ExpandReference(parameter);
  const VHostBindingSinks sinks = Sinks();
  if (!ResolveHostSignal(sinks, &parameter, text)) {
    errorText += text + "\r\n";
    return true;
  }
  // Both start at 0, so the array gets no elements if the query fills in nothing. The limit is
  // applied while the count is still unsigned; a huge count thus becomes kMaxArrayElements and
  // cannot turn negative in the conversion to int.
  uint32_t first = 0;
  uint32_t count = 0;
  QueryHostItemInfo(sinks, &parameter, &first, &count);
  parameter.SetCount(static_cast<int>(std::min<uint32_t>(count, kMaxArrayElements)));
  return true;
}

bool VFigraObject::BindTextParameter(VParameterString& parameter, CString& errorText) {
  if (!IsSignalReference(parameter.GetConfigString())) {
    parameter.SetText(parameter.GetConfigString());
    return true;
  }
  const CString text = ExpandReference(parameter);
  if (!ResolveHostSignal(Sinks(), &parameter, text)) errorText += text + "\r\n";
  return true;
}

// The nature picks the cast, so it must agree with the real class. Everything that is neither text
// nor array, including the standard and custom parameters, has to be a VParameterDouble.
void VFigraObject::BindByNature(VParameter& parameter, CString& errorText) {
  switch (parameter.GetKeyKind()) {
    case kKeyTextParameter:
      BindTextParameter(static_cast<VParameterString&>(parameter), errorText);
      break;
    case kKeyArray:
      BindArrayParameter(static_cast<VParameterDoubles&>(parameter), errorText);
      break;
    default:
      BindParameter(static_cast<VParameterDouble&>(parameter), errorText);
      break;
  }
}

template <class Parameter>
bool VFigraObject::Rebind(Parameter& parameter, const CString& config, bool deferBinding,
                          CString& errorText, bool (VFigraObject::*bind)(Parameter&, CString&)) {
  // The old binding goes first, while the parameter still holds the config string it was made
  // from. The new string must be set before bind runs, since bind reads it back from the parameter
  // to tell a constant from a reference.
  if (parameter.IsValid()) ReleaseHostSignal(Sinks(), &parameter);
  parameter.SetConfigString(config);
  if (!deferBinding) (this->*bind)(parameter, errorText);
  return true;
}

bool VFigraObject::RebindParameter(VParameterDouble& parameter, const CString& config,
                                   bool deferBinding, CString& errorText) {
  return Rebind(parameter, config, deferBinding, errorText, &VFigraObject::BindParameter);
}

bool VFigraObject::RebindArrayParameter(VParameterDoubles& parameter, const CString& config,
                                        bool deferBinding, CString& errorText) {
  return Rebind(parameter, config, deferBinding, errorText, &VFigraObject::BindArrayParameter);
}

bool VFigraObject::RebindTextParameter(VParameterString& parameter, const CString& config,
                                       bool deferBinding, CString& errorText) {
  return Rebind(parameter, config, deferBinding, errorText, &VFigraObject::BindTextParameter);
}

// A refusal does not stop the walk: two refused references A and B leave "A\r\nB\r\n" added to the
// text, and the remaining parameters are still bound. Constants take their values in this same
// pass.
void VFigraObject::ConnectSignals(CString& errorText) {
  ForEachParameter([this, &errorText](VParameter& parameter) { BindByNature(parameter, errorText); });
}

void VFigraObject::DisconnectSignals() {
  const VHostBindingSinks sinks = Sinks();
  ForEachParameter([&sinks](VParameter& parameter) { ReleaseHostSignal(sinks, &parameter); });
}

void VFigraObject::DisconnectSignal(ULONG hostId) {
  const VHostBindingSinks sinks = Sinks();
  ForEachParameter([&sinks, hostId](VParameter& parameter) {
    // HasId is asked only of parameters that have a record. The walk goes on after a match,
    // because several parameters may be bound to the same host signal.
    if (parameter.GetRecord() && parameter.HasId(hostId)) ReleaseHostSignal(sinks, &parameter);
  });
}

void VFigraObject::ReconnectSignal(ULONG oldHostId, ULONG newHostId) {
  const VHostBindingSinks sinks = Sinks();
  ForEachParameter([&sinks, oldHostId, newHostId](VParameter& parameter) {
    // No id is compared here; both ids are passed on, and picking out the bindings to oldHostId is
    // left to the parameter.
    if (parameter.GetRecord()) parameter.ReconnectSignal(sinks, oldHostId, newHostId);
  });
}

void VFigraObject::UpdateSourceDefinitions(VSourceArray* sources) {
  IHostSink8* sink8 = m_pHostControl ? m_pHostControl->GetSink8() : nullptr;
  // Without a host control there is no sink either, and the sources then keep their definitions
  // unchanged.
  if (!sources || !sink8) return;
  ForEachParameter([sources, sink8](VParameter& parameter) {
    UpdateSourceFromBinding(sources, parameter, sink8);
  });
}

// ---------------------------------------------------------------------------
// Copies

void VFigraObject::Assign(const VFigraObject& other) {
  // Needed for more than speed: on self-assignment DeleteCustomParameters would empty the very
  // list that is copied afterwards.
  if (this == &other) return;
  // The host control, the controller, the kind table and m_table are left out on purpose of
  // ownership: m_table points at this object's own members, and copied pointers would lead into
  // the other object.
  m_type = other.m_type;
  m_index = other.m_index;
  m_key = other.m_key;
  m_isGps = other.m_isGps;
  m_selected = other.m_selected;
  m_marked = other.m_marked;
  m_priority = other.m_priority;
  m_name = other.m_name;
  m_font = other.m_font;
  m_transparency = other.m_transparency;
  m_color = other.m_color;
  m_penWidth = other.m_penWidth;
  m_penStyle = other.m_penStyle;
  m_valueTextAlignment = other.m_valueTextAlignment;
  m_visible = other.m_visible;
  m_xyz1Interpretation = other.m_xyz1Interpretation;
  m_colorFlag = other.m_colorFlag;
  m_point.x = other.m_point.x;
  m_point.y = other.m_point.y;
  m_point.z = other.m_point.z;
  m_offset.x = other.m_offset.x;
  m_offset.y = other.m_offset.y;
  m_offset.z = other.m_offset.z;
  m_value = other.m_value;
  m_valueFormat = other.m_valueFormat;
  m_valueTransparent = other.m_valueTransparent;
  m_rotationAngle = other.m_rotationAngle;
  m_textColor = other.m_textColor;
  m_textBackgroundColor = other.m_textBackgroundColor;

  DeleteCustomParameters();
  for (const auto& parameter : other.m_custom) {
    m_custom.push_back(std::make_unique<VCustomParameterDouble>(*parameter));
  }
  CustomListChanged();

  // Own entries are paired by position. With 3 here and 5 in the other object only the first 3 are
  // copied, and a pair of different natures is skipped, as the casts below need the same class on
  // both sides.
  const size_t own = std::min(m_own.size(), other.m_own.size());
  for (size_t i = 0; i < own; ++i) {
    VParameter& target = *m_own[i];
    const VParameter& source = *other.m_own[i];
    if (target.GetKeyKind() != source.GetKeyKind()) continue;
    switch (target.GetKeyKind()) {
      case kKeyTextParameter:
        static_cast<VParameterString&>(target) = static_cast<const VParameterString&>(source);
        break;
      case kKeyArray: {
        // The configuration only: the elements come from the copy's own
        // binding. The element indices belong to the configuration.
        auto& to = static_cast<VParameterDoubles&>(target);
        const auto& from = static_cast<const VParameterDoubles&>(source);
        to.SetConfigString(from.GetConfigString());
        to.SetFactor(from.GetFactor());
        to.SetOffset(from.GetOffset());
        to.SetXIndex(from.GetXIndex());
        to.SetYIndex(from.GetYIndex());
        break;
      }
      default:
        static_cast<VParameterDouble&>(target) = static_cast<const VParameterDouble&>(source);
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// Font and custom values

LOGFONTA VFigraObject::BuildLogFont(int pixelsPerInch, bool highlighted) const {
  LOGFONTA font{};
  // One byte less than the array holds, so that the last byte stays the terminating null set by
  // the zero initialisation.
  CopyTextBounded(font.lfFaceName, m_font.family, LF_FACESIZE - 1);
  // The fraction is dropped, so 8.75 points count as 8. The sum is held in 64 bits so that adding
  // 2 to the largest 32-bit size cannot overflow; it is clamped before MulDiv.
  int64_t size = Base::TruncToInt32(m_font.size);
  if (highlighted) size += 2;
  // A negative height asks GDI for the character height rather than the cell height. At 96 pixels
  // per inch 8 points give 8 * 96 / 72 = 10.67, which MulDiv rounds to 11, so the height is -11;
  // highlighted, 10 points give -13.
  font.lfHeight = -::MulDiv(Base::ClampToInt32(size), pixelsPerInch, 72);
  font.lfWeight = m_font.bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = m_font.italic ? 1 : 0;
  font.lfUnderline = m_font.underline ? 1 : 0;
  font.lfStrikeOut = m_font.strikeOut ? 1 : 0;
  font.lfCharSet = m_font.charSet;
  font.lfQuality = NONANTIALIASED_QUALITY;
  return font;
}

void VFigraObject::SelectFont(VFigraDC* dc, bool highlighted) {
  if (!dc) return;
  const HDC hdc = dc->GetHdc();
  // The vertical resolution is the one that matters, as it scales the font height. Without a
  // device context 96 stands in, so the font is still set.
  const int dpi = hdc ? ::GetDeviceCaps(hdc, LOGPIXELSY) : 96;
  dc->SetFont(BuildLogFont(dpi, highlighted));
}

void VFigraObject::GetCustomParameterValues(VStringPairList& values) {
  for (const auto& parameter : m_custom) {
    // By the C format rules "%g" keeps six significant digits, so 1234567 is shown as 1.23457e+06.
    // The pairs are added behind whatever the list already holds.
    values.emplace_back(parameter->GetDisplayName(), FormatNumber("%g", parameter->GetValue()));
  }
}

void VFigraObject::DrawLegendSymbol(VFigraDC*, const CRect&) {}

}  // namespace Figra
