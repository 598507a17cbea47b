// Figra::VFigraObject: the abstract graphic object. It holds what every kind
// shares (identity, flags, priority, font settings, the nineteen standard
// parameters, VALUE_FORMAT and the custom parameters) and the kind's own
// parameters, described by the kind's table (figra/FigraKinds.h). The
// virtual operations are declared in their slot order.
//
// Property numbers: 0 to 10 the plain settings (PRIORITY, IsGPS, NAME,
// FontFamily, FontSize, the four font flags, FontCharSet, IsMarked), 11 to
// 29 the standard parameters in table order, 30 VALUE_FORMAT, 31 to 30 + C
// the C custom parameters, then the kind's own entries from B = 31 + C on.
//
// Objects live on the host's GUI thread and take no lock of their own.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "figra/FigraTypes.h"
#include "figra/Parameter.h"
#include "framework/TrmObjectHolder.h"
#include "geometry/Point3D.h"
#include "platform/WinTypes.h"

namespace Figra {

// The label font of an object.
struct VFontSettings {
  CString family;
  double size = 0.0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  BYTE charSet = 0;
};

// One own entry of a kind: its INI key, its nature (kKeyNumeric,
// kKeyTextParameter or kKeyArray) and its default config string.
struct VKindEntry {
  const char* iniKey;
  IniKeyKind kind;
  const char* defaultConfig;
  // Read by the value update (the park control's history parameters are
  // read by its history timer instead).
  bool readOnUpdate = true;
};

// One pair of the display list: the shown name and the own entry.
struct VKindDisplay {
  const char* name;
  int entry;
};

// What a kind adds to the base: its own entries in property-number order,
// the order in which it loads them (null: entry order), its display list.
struct VKindTable {
  const VKindEntry* entries = nullptr;
  int entryCount = 0;
  const int* loadOrder = nullptr;
  const VKindDisplay* display = nullptr;
  int displayCount = 0;
};

class VFigraObject {
 public:
  // The standard parameters in table order (property number 11 + value).
  enum StandardParameter {
    kX1, kY1, kZ1, kX1Offset, kY1Offset, kZ1Offset, kXYZ1Interpretation, kTransparency,
    kColor, kColorFlag, kPenWidth, kPenStyle, kValue, kValueTransparent, kValueTextAlignment,
    kVisible, kRotationAngle, kTextColor, kTextBackgroundColor, kStandardCount
  };
  // Property numbers of the plain settings and of the common part.
  enum Property {
    kPropPriority, kPropIsGps, kPropName, kPropFontFamily, kPropFontSize, kPropFontIsBold,
    kPropFontIsItalic, kPropFontIsUnderline, kPropFontIsStrikeOut, kPropFontCharSet,
    kPropIsMarked, kPropFirstStandard, kPropValueFormat = kPropFirstStandard + kStandardCount,
    kPropFirstCustom
  };
  // The property number of a standard parameter.
  static constexpr int PropertyOf(StandardParameter which) {
    return static_cast<int>(kPropFirstStandard) + static_cast<int>(which);
  }

  VFigraObject(const VFigraObject&) = delete;
  VFigraObject& operator=(const VFigraObject&) = delete;

  // Releases the host binding of every parameter (through the host control
  // when it can still be told) and frees them.
  virtual ~VFigraObject();
  // Whether the kind shows the marked state; false in the base.
  virtual bool CanBeMarked() const;
  // Reads every setting, config string and conversion rule from the
  // template section, and makes the custom parameters anew. Binds nothing.
  virtual void LoadFromIni(VIniFile& ini, const CString& section);
  // Sets the key and hands it to every parameter (their binding names).
  virtual void SetKey(const CString& key);
  // Binds every parameter; each refused reference appends itself (as handed
  // to the host) and "\r\n". The text is not cleared.
  virtual void ConnectSignals(CString& errorText);
  // Releases every binding; the object can be connected again.
  virtual void DisconnectSignals();
  // Releases the parameters bound to that host signal.
  virtual void DisconnectSignal(ULONG hostId);
  // Binds the parameters bound to oldHostId again by id to newHostId; a
  // parameter whose new binding fails stays unbound.
  virtual void ReconnectSignal(ULONG oldHostId, ULONG newHostId);
  // Reads the current host value of every bound parameter; true when a read
  // failed (that parameter keeps its value).
  virtual bool UpdateValues();
  // Appends (display name, text) pairs to the two lists.
  virtual void GetProperties(CStringArray& names, CStringArray& values);
  // Appends (display name, "%g" value) of every custom parameter.
  virtual void GetCustomParameterValues(VStringPairList& values);
  // Lets the sources of the object's "FIGRA_SOURCE:" bindings take the
  // device or file the host reports for them.
  virtual void UpdateSourceDefinitions(VSourceArray* sources);
  // Draws the legend symbol into rect of the context's main picture; the
  // base draws nothing.
  virtual void DrawLegendSymbol(VFigraDC* dc, const CRect& rect);
  virtual int GetPropertyCount();
  virtual void SetPropertyFromText(int index, const CString& text);
  virtual bool SetPropertyInt(int index, LONG value);
  virtual bool SetPropertyDouble(int index, double value, double factor, double offset);
  virtual bool SetCustomProperty(int index, double value, double factor, double offset,
                                 const CString& displayName);
  virtual bool SetPropertyText(int index, const CString& text);
  virtual bool SetPropertyArray(int index, const CString& text);
  // Rebinds the parameter from the new config string (or leaves it unbound
  // until the next ConnectSignals when deferBinding); true for every
  // parameter entry, refused references go to errorText.
  virtual bool SetPropertyConfig(int index, const CString& config, bool deferBinding,
                                 CString& errorText);
  virtual CString GetPropertyText(int index);
  virtual bool GetPropertyInt(int index, LONG& value);
  virtual bool GetPropertyDouble(int index, double& value, double& factor, double& offset);
  virtual bool GetCustomProperty(int index, double& value, double& factor, double& offset,
                                 CString& displayName);
  virtual bool GetPropertyString(int index, CString& text);
  virtual bool GetPropertyArray(int index, CString& text, double& factor, double& offset);
  virtual bool GetPropertyConfigString(int index, CString& config);
  // Appends (kind, INI key) of every property; the position is its number.
  virtual void GetIniKeyList(VIniKeyList& keys);
  // Draws into every drawing context whose view mask meets VISIBLE.
  virtual void Draw(const VDrawContext& context) = 0;
  // A new object of the same kind with all values of this one (unbound);
  // owned by the caller, null when it cannot be made.
  virtual VFigraObject* Clone() = 0;

  // --- identity and plain settings ---
  const CString& GetKey() const { return m_key; }
  int GetIndex() const { return m_index; }
  const CString& GetName() const { return m_name; }
  VFigraType GetType() const { return m_type; }
  int GetPriority() const { return m_priority; }
  bool IsGPS() const { return m_isGps; }
  bool IsSelected() const { return m_selected; }
  void SetSelected(bool selected) { m_selected = selected; }
  // The kind can be marked and the IsMarked setting is on.
  bool IsMarked() const { return m_marked && CanBeMarked(); }
  // Marked only where the kind can be marked.
  void SetMarked(bool marked) { m_marked = marked && CanBeMarked(); }
  const VFontSettings& GetFontSettings() const { return m_font; }
  VOleControl* GetHostControl() const { return m_pHostControl; }
  IObjectsController* GetObjectsController() const { return m_pController; }

  // --- derived values (of the last value update) ---
  // The first point after offsets, source offsets, interpretation flags and
  // swaps (degrees on the map).
  VPoint3D GetPosition() const;
  // COLOR as a COLORREF (truncated toward zero).
  int64_t GetColor() const;
  // TextColor, or GetValueTextColor while it is -1.
  int64_t GetTextColor() const;
  // TextBackgroundColor, or COLOR while it is -1.
  int64_t GetTextBackgroundColor() const;
  // COLOR when VALUE_TRANSPARENT > 0, else black.
  int64_t GetValueTextColor() const;
  // Transparency held to 0 .. 100.
  double GetTransparency() const;
  // 1 (transparent) when VALUE_TRANSPARENT > 0, else 2 (opaque).
  int GetBackgroundMode() const;
  int32_t GetValueAlignment() const;
  int32_t GetVisibleMask() const;
  // The pen style index 0 .. 4 through Pen_Style's map.
  int GetPenStyle() const;
  int32_t GetPenWidth() const;
  // VALUE through VALUE_FORMAT when that is an acceptable format, else
  // "%.1f"; empty without format and without a VALUE config string.
  CString GetValueText() const;
  // Each colour byte b becomes 255 - b, the high byte 0.
  static void InvertColor(COLORREF& colour);
  static void InvertColorValue(double& colour);

  // --- parameters ---
  VParameterDouble& GetStandardParameter(StandardParameter which) { return *m_table[which]; }
  const VParameterDouble& GetStandardParameter(StandardParameter which) const {
    return *m_table[which];
  }
  VParameterString& GetValueFormat() { return m_valueFormat; }
  int GetCustomParameterCount() const { return static_cast<int>(m_custom.size()); }
  // Moves on whenever any object's list of custom parameters is made anew
  // (read from a template, copied, deleted): what is measured from those
  // lists, such as the height of an info row, stays valid until it moves.
  static uint64_t GetCustomListGeneration();
  VCustomParameterDouble& GetCustomParameter(int i) { return *m_custom[static_cast<size_t>(i)]; }
  // The kind's own parameters in property-number order.
  int GetOwnCount() const { return static_cast<int>(m_own.size()); }
  VParameter& GetOwn(int i) { return *m_own[static_cast<size_t>(i)]; }
  const VParameter& GetOwn(int i) const { return *m_own[static_cast<size_t>(i)]; }
  // The value of a numeric own entry (0 for another nature).
  double GetOwnValue(int i) const;
  // The first own property number (31 + the custom count).
  int GetFirstOwnIndex() const { return kPropFirstCustom + GetCustomParameterCount(); }

  // --- binding of one parameter (constants are converted, references
  // expanded through the objects controller and bound by name) ---
  bool BindParameter(VParameterDouble& parameter, CString& errorText);
  bool BindArrayParameter(VParameterDoubles& parameter, CString& errorText);
  bool BindTextParameter(VParameterString& parameter, CString& errorText);
  bool RebindParameter(VParameterDouble& parameter, const CString& config, bool deferBinding,
                       CString& errorText);
  bool RebindArrayParameter(VParameterDoubles& parameter, const CString& config, bool deferBinding,
                            CString& errorText);
  bool RebindTextParameter(VParameterString& parameter, const CString& config, bool deferBinding,
                           CString& errorText);

  // Builds the label font from the font settings (2 points larger when
  // highlighted) and sets it on the drawing context; nothing without one.
  void SelectFont(VFigraDC* dc, bool highlighted);
  // The LOGFONT SelectFont sets, for a context of that vertical resolution.
  LOGFONTA BuildLogFont(int pixelsPerInch, bool highlighted) const;
  // Releases and deletes the custom parameters.
  void DeleteCustomParameters();
  // Reads Pen_Style_Map ("0;1;2;3;4" by default) into Pen_Style's style
  // values; a text without ";" changes nothing.
  void LoadPenStyleMap(VIniFile& ini, const CString& section);

 protected:
  // The five construction values, and the kind's table of own entries.
  VFigraObject(VOleControl* hostControl, IObjectsController* controller, VFigraType type, int index,
               const CString& key, const VKindTable* kind = nullptr);

  // Copies every value of other (of the same kind) into this object; the
  // bindings stay as they are. Kinds add their own fields.
  virtual void Assign(const VFigraObject& other);
  // The bitmap and park control load their picture again; nothing here.
  virtual void ReloadImage() {}

  // The common part of the value update through the host's data
  // connections (either may be null); true when a read failed.
  bool UpdateCommonValues(IHostSink* sink, IHostSink2* sink2);
  // The host connections for binding, empty without a host control.
  VHostBindingSinks Sinks() const;
  // Calls fn for every parameter in binding order: the standard table,
  // VALUE_FORMAT, the custom parameters, the own entries.
  template <class Fn>
  void ForEachParameter(Fn fn);

  // The own entry at a property number, or -1.
  int OwnAt(int index) const;
  // The parameter at a property number (11 and above), or null.
  VParameter* ParameterAt(int index);
  // Numeric (also custom and own numeric) parameter at a property number, or null.
  VParameterDouble* NumericAt(int index);

  // A clone of the kind: constructed with this object's construction values,
  // then assigned.
  template <class Kind>
  VFigraObject* CloneAs() const;

 private:
  void BindByNature(VParameter& parameter, CString& errorText);
  // Releases a valid binding, takes the config string and binds unless
  // deferred.
  template <class Parameter>
  bool Rebind(Parameter& parameter, const CString& config, bool deferBinding, CString& errorText,
              bool (VFigraObject::*bind)(Parameter&, CString&));
  CString ExpandReference(VParameter& parameter);

  VOleControl* m_pHostControl = nullptr;       // borrowed
  IObjectsController* m_pController = nullptr;  // borrowed
  std::array<VParameterDouble*, kStandardCount> m_table{};
  std::vector<std::unique_ptr<VCustomParameterDouble>> m_custom;
  VFigraType m_type = 0;
  int m_index = 0;
  CString m_key;
  bool m_isGps = false;
  bool m_selected = true;
  bool m_marked = false;
  int m_priority = 1;
  CString m_name;
  VParameterDouble m_transparency;
  VParameterDouble m_color;
  VParameterDouble m_penWidth;
  VParameterPenStyle m_penStyle;
  VParameterDouble m_valueTextAlignment;
  VParameterDouble m_visible;
  VParameterDouble m_xyz1Interpretation;
  VParameterDouble m_colorFlag;
  VParameterXYZ m_point;
  VParameterXYZ m_offset;
  VParameterDouble m_value;
  VParameterString m_valueFormat;
  VParameterDouble m_valueTransparent;
  VParameterDouble m_rotationAngle;
  VFontSettings m_font;
  VParameterDouble m_textColor;
  VParameterDouble m_textBackgroundColor;
  const VKindTable* m_pKind = nullptr;
  std::vector<std::unique_ptr<VParameter>> m_own;
};

// A point from its coordinate, offset and interpretation parameters: each
// coordinate negated by the interpretation bits 2, 4, 8 (the object's OR
// its source's), bit 1 polar (x an angle in degrees from the y axis, y the
// radius), the offsets and the sources' offsets added, x and y exchanged
// when a source swaps them. second takes the sources' point-2 settings.
VPoint3D ComputePoint(const VParameterDouble& x, const VParameterDouble& y, const VParameterDouble& z,
                      const VParameterDouble& ox, const VParameterDouble& oy,
                      const VParameterDouble& oz, const VParameterDouble& interpretation,
                      bool second);

template <class Fn>
void VFigraObject::ForEachParameter(Fn fn) {
  for (VParameterDouble* parameter : m_table) fn(static_cast<VParameter&>(*parameter));
  fn(static_cast<VParameter&>(m_valueFormat));
  for (const auto& parameter : m_custom) fn(static_cast<VParameter&>(*parameter));
  for (const auto& parameter : m_own) fn(*parameter);
}

template <class Kind>
VFigraObject* VFigraObject::CloneAs() const {
  try {
    auto clone = std::make_unique<Kind>(m_pHostControl, m_pController, m_type, m_index, m_key);
    static_cast<VFigraObject&>(*clone).Assign(*this);
    return clone.release();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace Figra
