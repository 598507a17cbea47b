// Signal sources of a template file: a named device or measurement file
// through which parameters refer to host signals ("FIGRA_SOURCE:" name ":"
// signal), with the offsets, swaps and interpretation flags that objects
// bound through it apply to their points; and the expansion of such
// references into the host's own form.
#pragma once

#include <cstdint>
#include <memory>

#include "figra/FigraTypes.h"
#include "figra/Parameter.h"

namespace Figra {

// One number with its conversion rules.
class VSignalValue {
 public:
  double GetValue() const { return m_value; }
  double GetFactor() const { return m_factor; }
  double GetOffset() const { return m_offset; }
  void SetValue(double value) { m_value = value; }
  void SetFactor(double factor) { m_factor = factor; }
  void SetOffset(double offset) { m_offset = offset; }
  double GetPhysValue() const { return m_value * m_factor + m_offset; }

 private:
  double m_value = 0.0;
  double m_factor = 1.0;
  double m_offset = 0.0;
};

class VSource {
 public:
  // File paths of the source are kept relative to the base directory.
  explicit VSource(const CString& baseDirectory);
  VSource(const VSource&) = delete;
  VSource& operator=(const VSource&) = delete;
  // Parameters still linked to the source see it as gone.
  virtual ~VSource();

  // NAME, COMMENT, SOURCE, the swaps, interpretations and the six offsets
  // with their rules.
  virtual void Load(VIniFile& ini, const CString& section);
  // Writes NAME, COMMENT and SOURCE only; the section's other keys stay.
  virtual void Save(VIniFile& ini, const CString& section) const;
  // ("Name", "Comment", "Source") and the three texts, appended.
  virtual void GetProperties(CStringArray& keys, CStringArray& values) const;

  const CString& GetName() const { return m_name; }
  const CString& GetComment() const { return m_comment; }
  // "DEVICE:" and a device, or "FILE:" and a quoted path.
  const CString& GetSource() const { return m_source; }
  // The device name or file path without prefix and quotes.
  const CString& GetBarePath() const { return m_barePath; }
  const CString& GetBaseDirectory() const { return m_baseDirectory; }
  void SetName(const CString& name) { m_name = name; }
  void SetComment(const CString& comment) { m_comment = comment; }
  // The path made relative to the base directory becomes the bare path; the
  // source text "DEVICE:" + it, or "FILE:" + it in double quotes.
  void SetSourcePath(const CString& path, bool device);
  void ParseSource(const CString& text);

  bool GetSwapX1Y1() const { return m_swapX1Y1; }
  bool GetSwapX2Y2() const { return m_swapX2Y2; }
  int32_t GetXYZ1Interpretation() const { return m_interpretation1; }
  int32_t GetXYZ2Interpretation() const { return m_interpretation2; }
  const VSignalValue& GetX1() const { return m_x1; }
  const VSignalValue& GetY1() const { return m_y1; }
  const VSignalValue& GetZ1() const { return m_z1; }
  const VSignalValue& GetX2() const { return m_x2; }
  const VSignalValue& GetY2() const { return m_y2; }
  const VSignalValue& GetZ2() const { return m_z2; }

  // The link that parameters expanded through this source keep.
  const std::shared_ptr<VSourceLink>& GetLink() const { return m_link; }

 private:
  CString m_baseDirectory;
  CString m_name;
  CString m_comment;
  CString m_source;
  bool m_swapX1Y1 = false;
  bool m_swapX2Y2 = false;
  int32_t m_interpretation1 = 0;
  int32_t m_interpretation2 = 0;
  VSignalValue m_x1, m_y1, m_z1, m_x2, m_y2, m_z2;
  CString m_barePath;
  std::shared_ptr<VSourceLink> m_link;
};

// The value of key (default number) with the rules of key + "_ConversionRules"
// (default rules text): a rules text without ";" gives factor 0 and offset
// 0. Nothing without a section, a key or a target.
void ReadConversionRules(VIniFile* ini, const char* section, const char* key, VSignalValue* target,
                         double defaultValue, const char* defaultRules);

// The parameter's config string with a "FIGRA_SOURCE:" reference expanded
// through the first source of that name (without regard to case) into the
// host's form ("DEVICE:Dev1:$Lat$Msg", a "FILE:" text and ":Speed:G:2");
// the parameter then keeps the source. Other texts come back unchanged, a
// reference without ":" or to no source left-trimmed.
CString ResolveSourceReference(const VSourceArray* sources, VParameter* parameter);

// A property text of a host signal or source (IHostSink8; codes 0x30018,
// 0x30021, 0x21) in the ANSI code page; false, text untouched, when the host
// has none or there is no sink.
bool ReadSignalProperty(IHostSink8* sink8, ULONG id, ULONG code, CString& text);

// For a bound parameter with a "FIGRA_SOURCE:" reference: the first source
// of its name for which the host gives the signal's device or file
// (IHostSink8 property 0x30018; a device when 0x30021 equals it) takes that
// path.
void UpdateSourceFromBinding(const VSourceArray* sources, const VParameter& parameter,
                             IHostSink8* sink8);

}  // namespace Figra
