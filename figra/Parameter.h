// The parameters of graphic objects: a setting named by its INI key and
// configured by a config string that is a constant or a host-signal
// reference, with conversion rules (factor and offset) for the numeric
// kinds. The owning object binds them (figra/FigraObject.h); here are the
// records, their loading from a template section, the reads of a bound
// signal's current value and their descriptive texts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "figra/FigraTypes.h"
#include "framework/TrmObjectHolder.h"

namespace Figra {

// Kind codes of the key list (numeric 4, custom 5, text 6, array 7).
constexpr IniKeyKind kKeyText = 0;
constexpr IniKeyKind kKeyInteger = 1;
constexpr IniKeyKind kKeyDouble = 2;
constexpr IniKeyKind kKeyNumeric = 4;
constexpr IniKeyKind kKeyCustom = 5;
constexpr IniKeyKind kKeyTextParameter = 6;
constexpr IniKeyKind kKeyArray = 7;

// The most elements an array parameter holds, whatever a constant or the
// host's element count says (each bound element costs a host call per
// paint).
constexpr int kMaxArrayElements = 100000;

// True when the config string contains one of the markers "DEVICE:",
// "FILE:", "VIRTUAL:", "FIGRA_SOURCE:", "NODELAYER:" or "VFILE:" (anywhere,
// in exactly this case).
bool IsSignalReference(const CString& config);

// The link of a parameter to the signal source it was expanded through. The
// source clears it when it is destroyed, so a parameter that outlives its
// source's list reads no freed memory: it behaves as not bound through a
// source.
struct VSourceLink {
  VSource* source = nullptr;
};

class VParameter : public VTrmObjectHolder {
 public:
  // A copy takes every field but the binding: it starts unbound.
  VParameter(const VParameter& other);
  VParameter& operator=(const VParameter& other);
  ~VParameter() override;

  // The object key, "/" and the INI key; the host text is not used.
  CString GetBindingName(const CString& hostText) const override;

  IniKeyKind GetKeyKind() const { return m_keyKind; }
  const CString& GetIniKey() const { return m_iniKey; }
  const CString& GetConfigString() const { return m_config; }
  void SetConfigString(const CString& config) { m_config = config; }
  const CString& GetObjectKey() const { return m_objectKey; }
  void SetObjectKey(const CString& key) { m_objectKey = key; }
  uint32_t GetXIndex() const { return m_xIndex; }
  void SetXIndex(uint32_t index) { m_xIndex = index; }
  uint32_t GetYIndex() const { return m_yIndex; }
  void SetYIndex(uint32_t index) { m_yIndex = index; }
  // The source this parameter's reference was expanded through, or null
  // (also once that source is gone).
  VSource* GetSource() const { return m_sourceLink ? m_sourceLink->source : nullptr; }
  void SetSource(VSource* source);

  // The source's settings for the position (all 0 without a source).
  bool GetSourceSwapX1Y1() const;
  bool GetSourceSwapX2Y2() const;
  int32_t GetSourceXYZ1Interpretation() const;
  int32_t GetSourceXYZ2Interpretation() const;
  double GetSourceX1() const;
  double GetSourceY1() const;
  double GetSourceZ1() const;
  double GetSourceX2() const;
  double GetSourceY2() const;
  double GetSourceZ2() const;

  // When bound to oldId: released and bound again by host id (3, 100) to
  // newId; the result of that binding. False otherwise.
  bool ReconnectSignal(const VHostBindingSinks& sinks, uint32_t oldId, uint32_t newId);

 protected:
  VParameter(IniKeyKind kind, const CString& iniKey, const CString& objectKey);
  // The value text of the file for the INI key (or the default), split into
  // config string and element indices ("$x=2$$y=1$DEVICE:..." stores
  // "DEVICE:..." with x 2 and y 1).
  void LoadConfig(VIniFile& ini, const CString& section, const char* defaultConfig);
  // Factor and offset from the key's conversion rules ("1;0" by default; a
  // text without ";" gives 0 and 0).
  void LoadRules(VIniFile& ini, const CString& section, const char* defaultRules, double& factor,
                 double& offset) const;

 private:
  IniKeyKind m_keyKind;
  CString m_iniKey;
  CString m_objectKey;
  std::shared_ptr<VSourceLink> m_sourceLink;
  CString m_config;
  uint32_t m_yIndex = 0;
  uint32_t m_xIndex = 0;
};

// A numeric parameter: raw value times factor plus offset.
class VParameterDouble : public VParameter {
 public:
  VParameterDouble(const CString& iniKey, const CString& objectKey);
  ~VParameterDouble() override;

  double GetRawValue() const { return m_raw; }
  void SetRawValue(double value) { m_raw = value; }
  double GetFactor() const { return m_factor; }
  void SetFactor(double factor) { m_factor = factor; }
  double GetOffset() const { return m_offset; }
  void SetOffset(double offset) { m_offset = offset; }
  double GetValue() const { return m_raw * m_factor + m_offset; }

  void LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig,
                   const char* defaultRules);
  // "Factor=%g;Offset=%g;RawValue=%g;ConfigString=%s".
  void GetDescription(CString& text) const;

  // The current value of the bound signal (IHostSink slot 18, or slot 20 as
  // an integer). False only when the host answers with a failure; nothing is
  // read without a sink or while unbound.
  bool ReadSignalValue(IHostSink* sink);
  bool ReadSignalInteger(IHostSink* sink);

 protected:
  VParameterDouble(IniKeyKind kind, const CString& iniKey, const CString& objectKey);

 private:
  double m_raw = 0.0;
  double m_factor = 1.0;
  double m_offset = 0.0;
};

// A custom parameter of a template, numbered from 0: the keys
// "CustomProp%d_Value", its rules and "CustomProp%d_Name".
class VCustomParameterDouble : public VParameterDouble {
 public:
  VCustomParameterDouble(int number, const CString& objectKey);
  ~VCustomParameterDouble() override;

  static CString MakeValueKey(int number);
  static CString GetKeyPrefix(int number);

  int GetNumber() const { return m_number; }
  const CString& GetDisplayName() const { return m_displayName; }
  void SetDisplayName(const CString& name) { m_displayName = name; }

  // Loads value and rules, then the display name (default "Property").
  void LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig,
                   const char* defaultRules);
  // The numeric description, ";Name=" and the display name.
  void GetDescription(CString& text) const;

 private:
  CString m_displayName;
  int m_number;
};

// A numeric parameter that selects one of five pen styles through its map.
class VParameterPenStyle : public VParameterDouble {
 public:
  VParameterPenStyle(const CString& iniKey, const CString& objectKey);
  ~VParameterPenStyle() override;

  // The first style 0 to 4 whose style value equals the value truncated
  // toward zero; 0 when none does.
  int GetStyleIndex() const;
  int GetStyleValue(int style) const { return style >= 0 && style < 5 ? m_styles[style] : 0; }
  void SetStyleValue(int style, int value) {
    if (style >= 0 && style < 5) m_styles[style] = value;
  }

 private:
  int m_styles[5] = {0, 1, 2, 3, 4};
};

// An array parameter: element i is values[i] times factor plus offset.
class VParameterDoubles : public VParameter {
 public:
  VParameterDoubles(const CString& iniKey, const CString& objectKey);
  ~VParameterDoubles() override;

  int GetCount() const { return static_cast<int>(m_values.size()); }
  // Drops the values and makes n zeroed ones (none for n <= 0; at most
  // kMaxArrayElements).
  void SetCount(int n);
  void ClearValues();
  // 0 outside 0 .. count - 1.
  double GetRawValueAt(int i) const;
  void SetRawValueAt(int i, double value);
  // Scaled; 0 outside 0 .. count - 1.
  double GetValueAt(int i) const {
    return i >= 0 && i < GetCount() ? GetRawValueAt(i) * m_factor + m_offset : 0.0;
  }
  double GetFactor() const { return m_factor; }
  void SetFactor(double factor) { m_factor = factor; }
  double GetOffset() const { return m_offset; }
  void SetOffset(double offset) { m_offset = offset; }
  // The elements of a constant config string (";"-separated numbers).
  void SetFromConstant(const CString& text);

  void LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig,
                   const char* defaultRules);
  // "Factor=%g;Offset=%g;ConfigString=%s".
  void GetDescription(CString& text) const;
  // Element i of the bound signal (the y index and i as x index).
  bool ReadSignalValueAt(IHostSink* sink, int i);

 private:
  std::vector<double> m_values;
  double m_factor = 1.0;
  double m_offset = 0.0;
};

// A text parameter.
class VParameterString : public VParameter {
 public:
  VParameterString(const CString& iniKey, const CString& objectKey);
  ~VParameterString() override;

  const CString& GetText() const { return m_text; }
  void SetText(const CString& text) { m_text = text; }

  void LoadFromIni(VIniFile& ini, const CString& section, const char* defaultConfig);
  // "RawValue=%s;ConfigString=%s".
  void GetDescription(CString& text) const;
  // The current text of the bound signal (IHostSink2 slot 14).
  bool ReadSignalText(IHostSink2* sink2);

 private:
  CString m_text;
};

// Three numeric parameters x, y, z of one point.
struct VParameterXYZ {
  VParameterXYZ(const char* xKey, const char* yKey, const char* zKey, const CString& objectKey)
      : x(xKey, objectKey), y(yKey, objectKey), z(zKey, objectKey) {}
  VParameterDouble x;
  VParameterDouble y;
  VParameterDouble z;
};

// The bound signal's display text, or the config string while unbound,
// appended to the list.
void AppendParameterSource(CStringArray& list, const VParameter& parameter);

}  // namespace Figra
