// Parameter records: copies without binding, loading from a template
// section, reads of the bound signal and descriptions.
#include "figra/Parameter.h"

#include <algorithm>
#include <cstdio>

#include "figra/FigraText.h"
#include "figra/IniFile.h"
#include "figra/Source.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "util/NumberText.h"
#include "util/TextUtil.h"

namespace Figra {

namespace {

const char* const kMarkers[] = {"DEVICE:", "FILE:", "VIRTUAL:", "FIGRA_SOURCE:", "NODELAYER:", "VFILE:"};

}  // namespace

// The search is not anchored, so a reference behind element settings, such as "$x=2$DEVICE:...",
// still counts. Find gives 0 for a marker at the very start, hence the test for >= 0.
bool IsSignalReference(const CString& config) {
  for (const char* marker : kMarkers) {
    if (config.Find(marker) >= 0) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// VParameter

VParameter::VParameter(IniKeyKind kind, const CString& iniKey, const CString& objectKey)
    : m_keyKind(kind), m_iniKey(iniKey), m_objectKey(objectKey) {}

// The copy shares the link record with the original, so when the source clears that record both
// lose their source together.
VParameter::VParameter(const VParameter& other)
    : VTrmObjectHolder(other),
      m_keyKind(other.m_keyKind),
      m_iniKey(other.m_iniKey),
      m_objectKey(other.m_objectKey),
      m_sourceLink(other.m_sourceLink),
      m_config(other.m_config),
      m_yIndex(other.m_yIndex),
      m_xIndex(other.m_xIndex) {}

VParameter& VParameter::operator=(const VParameter& other) {
  if (this == &other) return *this;
  VTrmObjectHolder::operator=(other);  // keeps this parameter's own binding
  // m_keyKind is left out: the target keeps the kind its constructor gave it, while the remaining
  // fields of this class are taken over.
  m_iniKey = other.m_iniKey;
  m_objectKey = other.m_objectKey;
  m_sourceLink = other.m_sourceLink;
  m_config = other.m_config;
  m_yIndex = other.m_yIndex;
  m_xIndex = other.m_xIndex;
  return *this;
}

VParameter::~VParameter() = default;

CString VParameter::GetBindingName(const CString&) const { return m_objectKey + "/" + m_iniKey; }

// The parameter shares the link record and does not own the source. Passing null gives up only
// this parameter's share, and other holders of the same record keep theirs.
void VParameter::SetSource(VSource* source) {
  if (source) {
    m_sourceLink = source->GetLink();
  } else {
    m_sourceLink.reset();
  }
}

// GetSource is asked anew on each call, so these getters fall back to false or 0 as soon as the
// link is cleared, without a call to SetSource.
bool VParameter::GetSourceSwapX1Y1() const { return GetSource() && GetSource()->GetSwapX1Y1(); }
bool VParameter::GetSourceSwapX2Y2() const { return GetSource() && GetSource()->GetSwapX2Y2(); }
int32_t VParameter::GetSourceXYZ1Interpretation() const {
  return GetSource() ? GetSource()->GetXYZ1Interpretation() : 0;
}
int32_t VParameter::GetSourceXYZ2Interpretation() const {
  return GetSource() ? GetSource()->GetXYZ2Interpretation() : 0;
}
// The position comes from the source's own values. This parameter's indices, and the factor and
// offset of a numeric kind, take no part in it.
double VParameter::GetSourceX1() const { return GetSource() ? GetSource()->GetX1().GetPhysValue() : 0.0; }
double VParameter::GetSourceY1() const { return GetSource() ? GetSource()->GetY1().GetPhysValue() : 0.0; }
double VParameter::GetSourceZ1() const { return GetSource() ? GetSource()->GetZ1().GetPhysValue() : 0.0; }
double VParameter::GetSourceX2() const { return GetSource() ? GetSource()->GetX2().GetPhysValue() : 0.0; }
double VParameter::GetSourceY2() const { return GetSource() ? GetSource()->GetY2().GetPhysValue() : 0.0; }
double VParameter::GetSourceZ2() const { return GetSource() ? GetSource()->GetZ2().GetPhysValue() : 0.0; }

// The old binding is released before the new one is tried and is not restored if that fails. False
// therefore means either that oldId did not match and nothing changed, or that the new binding
// failed. The config string and indices are not touched here.
bool VParameter::ReconnectSignal(const VHostBindingSinks& sinks, uint32_t oldId, uint32_t newId) {
  if (!HasId(oldId)) return false;
  ReleaseHostSignal(sinks, this);
  return ResolveHostSignalById(sinks, this, newId, 3, 100);
}

void VParameter::LoadConfig(VIniFile& ini, const CString& section, const char* defaultConfig) {
  const CString text = ini.GetString(section, m_iniKey, defaultConfig);
  if (text.Find('$') < 0) {
    // Without "$" there are no element settings: the text is the config.
    m_config = text;
    // A record can be loaded more than once, so indices from an earlier text must not survive a
    // text that has none.
    m_yIndex = 0;
    m_xIndex = 0;
    return;
  }
  CString name;
  bool flag = true;
  int y = -1;
  int x = -1;
  ParseHostSignalName(text, &name, &flag, &y, &x);
  m_config = name;
  // An index still at -1 after parsing counts as element 0. Without the clamp the cast to unsigned
  // would turn -1 into 4294967295.
  m_yIndex = static_cast<uint32_t>(std::max(y, 0));
  m_xIndex = static_cast<uint32_t>(std::max(x, 0));
}

void VParameter::LoadRules(VIniFile& ini, const CString& section, const char* defaultRules,
                           double& factor, double& offset) const {
  char key[256];
  // For the INI key "Width" this looks up "Width_ConversionRules". The suffix takes 16 characters,
  // so keys of up to 239 characters fit whole; snprintf cuts longer ones at the end of the buffer.
  std::snprintf(key, sizeof key, "%s_ConversionRules", m_iniKey.GetString());
  const CString rules = ini.GetString(section, key, defaultRules);
  // Both are cleared first, so nothing from an earlier load or the constructor's 1 and 0 remains
  // when the text does not parse. Rules of "0.5;10" turn a raw 4 into 4 * 0.5 + 10 = 12, while 0
  // and 0 turn every finite raw value into 0.
  factor = 0.0;
  offset = 0.0;
  ParseDoublePair(rules, factor, offset);
}

// ---------------------------------------------------------------------------
// VParameterDouble

VParameterDouble::VParameterDouble(const CString& iniKey, const CString& objectKey)
    : VParameter(kKeyNumeric, iniKey, objectKey) {}

// Lets a derived class keep the numeric behaviour under another key kind, as
// VCustomParameterDouble does with kKeyCustom.
VParameterDouble::VParameterDouble(IniKeyKind kind, const CString& iniKey, const CString& objectKey)
    : VParameter(kind, iniKey, objectKey) {}

VParameterDouble::~VParameterDouble() = default;

// Loads config string, indices and rules but leaves m_raw alone: a constant config string has no
// effect on GetValue until SetRawValue is called.
void VParameterDouble::LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig,
                                   const char* defaultRules) {
  LoadConfig(ini, section, defaultConfig);
  LoadRules(ini, section, defaultRules, m_factor, m_offset);
}

// Shows the raw value, not the scaled one. %g keeps six significant digits, so 1234567 appears as
// 1.23457e+06 and the text cannot restore the exact numbers.
void VParameterDouble::GetDescription(CString& text) const {
  text = FormatNumber("Factor=%g", m_factor) + FormatNumber(";Offset=%g", m_offset) +
         FormatNumber(";RawValue=%g", m_raw) + ";ConfigString=" + GetConfigString();
}

bool VParameterDouble::ReadSignalValue(IHostSink* sink) {
  // True here only means that no host call failed; m_raw keeps its previous value, so the result
  // does not tell whether a value was read.
  if (!sink || !IsValid()) return true;
  // The host writes into a local, so a failed call leaves the last good raw value in place.
  double value = 0.0;
  if (FAILED(sink->GetSignalValue(GetRecord()->GetId(), &value, static_cast<LONG>(GetYIndex()),
                                  static_cast<LONG>(GetXIndex())))) {
    return false;
  }
  m_raw = value;
  return true;
}

bool VParameterDouble::ReadSignalInteger(IHostSink* sink) {
  if (!sink || !IsValid()) return true;
  LONGLONG value = 0;
  if (FAILED(sink->GetSignalInteger(GetRecord()->GetId(), &value, static_cast<LONG>(GetYIndex()),
                                    static_cast<LONG>(GetXIndex())))) {
    return false;
  }
  // A double holds integers exactly up to 2^53 (9007199254740992); larger magnitudes may be
  // rounded.
  m_raw = static_cast<double>(value);
  return true;
}

// ---------------------------------------------------------------------------
// VCustomParameterDouble

VCustomParameterDouble::VCustomParameterDouble(int number, const CString& objectKey)
    : VParameterDouble(kKeyCustom, MakeValueKey(number), objectKey), m_number(number) {}

VCustomParameterDouble::~VCustomParameterDouble() = default;

// Static because the constructor needs the key for its base class, before this object's members
// exist. Number 3 gives "CustomProp3_Value", and its rules are then read from
// "CustomProp3_Value_ConversionRules".
CString VCustomParameterDouble::MakeValueKey(int number) {
  CString key;
  key.Format("CustomProp%d_Value", number);
  return key;
}

CString VCustomParameterDouble::GetKeyPrefix(int number) {
  CString key;
  key.Format("CustomProp%d_", number);
  return key;
}

void VCustomParameterDouble::LoadFromIni(VIniFile& ini, const CString& section,
                                         const char* defaultConfig, const char* defaultRules) {
  VParameterDouble::LoadFromIni(ini, section, defaultConfig, defaultRules);
  m_displayName = ini.GetString(section, GetKeyPrefix(m_number) + "Name", "Property");
}

void VCustomParameterDouble::GetDescription(CString& text) const {
  // The base version assigns the text rather than appending to it, so it has to run before the
  // name is added.
  VParameterDouble::GetDescription(text);
  text += ";Name=" + m_displayName;
}

// ---------------------------------------------------------------------------
// VParameterPenStyle

VParameterPenStyle::VParameterPenStyle(const CString& iniKey, const CString& objectKey)
    : VParameterDouble(iniKey, objectKey) {}

VParameterPenStyle::~VParameterPenStyle() = default;

// Compares the scaled value, not the raw one. With the default map a value of 2.9 becomes 2 and
// selects style 2; if two styles share a value, the lower index wins. A result of 0 can be a real
// match or the fallback.
int VParameterPenStyle::GetStyleIndex() const {
  const int32_t value = Base::TruncToInt32(GetValue());
  for (int style = 0; style < 5; ++style) {
    if (m_styles[style] == value) return style;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// VParameterDoubles

VParameterDoubles::VParameterDoubles(const CString& iniKey, const CString& objectKey)
    : VParameter(kKeyArray, iniKey, objectKey) {}

VParameterDoubles::~VParameterDoubles() = default;

void VParameterDoubles::SetCount(int n) {
  // Cleared separately so that n <= 0 leaves an empty array. A positive n is capped before
  // allocation: 250000 gives 100000 elements.
  m_values.clear();
  if (n > 0) m_values.assign(static_cast<size_t>(std::min(n, kMaxArrayElements)), 0.0);
}

// Keeps the count and zeroes the elements, unlike SetCount(0), which removes them.
void VParameterDoubles::ClearValues() { std::fill(m_values.begin(), m_values.end(), 0.0); }

double VParameterDoubles::GetRawValueAt(int i) const {
  return i >= 0 && i < GetCount() ? m_values[static_cast<size_t>(i)] : 0.0;
}

void VParameterDoubles::SetRawValueAt(int i, double value) {
  if (i >= 0 && i < GetCount()) m_values[static_cast<size_t>(i)] = value;
}

// "1;2.5;4" gives three raw elements 1, 2.5 and 4; factor and offset apply later, in GetValueAt.
// Tokens beyond the limit are dropped, and since the count cannot exceed the number of tokens, the
// loop's index stays valid for both lists.
void VParameterDoubles::SetFromConstant(const CString& text) {
  const std::vector<CString> tokens = SplitTokens(text, ';');
  SetCount(static_cast<int>(std::min<size_t>(tokens.size(), kMaxArrayElements)));
  for (int i = 0; i < GetCount(); ++i) {
    m_values[static_cast<size_t>(i)] = Base::TextToDouble(tokens[static_cast<size_t>(i)]);
  }
}

void VParameterDoubles::LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig,
                                    const char* defaultRules) {
  LoadConfig(ini, section, defaultConfig);
  LoadRules(ini, section, defaultRules, m_factor, m_offset);
}

void VParameterDoubles::GetDescription(CString& text) const {
  text = FormatNumber("Factor=%g", m_factor) + FormatNumber(";Offset=%g", m_offset) +
         ";ConfigString=" + GetConfigString();
}

// The stored x index is not used, as i takes its place. SetCount must have made room first: a
// value read for an i outside the array is dropped by SetRawValueAt, and the result is still true.
bool VParameterDoubles::ReadSignalValueAt(IHostSink* sink, int i) {
  if (!sink || !IsValid()) return true;
  double value = 0.0;
  if (FAILED(sink->GetSignalValue(GetRecord()->GetId(), &value, static_cast<LONG>(GetYIndex()),
                                  static_cast<LONG>(i)))) {
    return false;
  }
  SetRawValueAt(i, value);
  return true;
}

// ---------------------------------------------------------------------------
// VParameterString

VParameterString::VParameterString(const CString& iniKey, const CString& objectKey)
    : VParameter(kKeyTextParameter, iniKey, objectKey) {}

VParameterString::~VParameterString() = default;

void VParameterString::LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig) {
  LoadConfig(ini, section, defaultConfig);
}

void VParameterString::GetDescription(CString& text) const {
  text = "RawValue=" + m_text + ";ConfigString=" + GetConfigString();
}

bool VParameterString::ReadSignalText(IHostSink2* sink2) {
  if (!sink2 || !IsValid()) return true;
  BSTR raw = nullptr;
  const HRESULT hr = sink2->GetSignalTextValue(GetRecord()->GetId(), &raw,
                                               static_cast<LONG>(GetYIndex()),
                                               static_cast<LONG>(GetXIndex()), 0, -2);
  if (FAILED(hr)) return false;
  Base::Bstr text;
  // Attach hands the returned BSTR to the wrapper, which then frees it when the function ends. The
  // text is converted to the ANSI code page, so characters outside that page do not survive.
  text.Attach(raw);
  m_text = text.ToMb(CP_ACP);
  return true;
}

// ---------------------------------------------------------------------------

void AppendParameterSource(CStringArray& list, const VParameter& parameter) {
  // The choice rests on the name being empty. Nothing is filtered, so each call adds exactly one
  // entry, even a duplicate or an empty one.
  const CString name = parameter.GetName();
  list.Add(name.IsEmpty() ? parameter.GetConfigString() : name);
}

}  // namespace Figra
