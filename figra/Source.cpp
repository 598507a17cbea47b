// Signal sources: loading, saving and source texts; the expansion of
// "FIGRA_SOURCE:" references and the update of sources from the host's
// bindings.
#include "figra/Source.h"

#include "figra/IniFile.h"
#include "platform/NumericCast.h"
#include "platform/OleTypes.h"
#include "util/PathUtil.h"
#include "util/TextUtil.h"

namespace Figra {

namespace {

// Lets a parameter name a signal through a source, so that its device or file is looked up at
// expansion instead of standing in the parameter. A source holds its prefixed text and the bare
// path taken from it, and ParseSource and SetSourcePath change both together.
// ResolveSourceReference splits a reference, finds the source by name and joins its text with the
// signal part reordered for it. UpdateSourceFromBinding goes the other way: what the host reports
// for a bound parameter rewrites the source, and later expansions use the new path.
constexpr const char* kSourceMarker = "FIGRA_SOURCE:";
// Must equal the length of kSourceMarker, as SplitReference cuts that many characters off the
// front.
constexpr int kSourceMarkerLength = 13;
// IHostSink8 property codes: the signal's device or file, and its device.
constexpr ULONG kPropertySourcePath = 0x30018;
constexpr ULONG kPropertyDevice = 0x30021;

// The reference without leading blanks and prefix, split at its first ":"
// into source name and signal part; false without a ":".
bool SplitReference(const CString& config, CString& trimmed, CString& name, CString& signal) {
  // Set before the test for a ":", because ResolveSourceReference returns it even when the split
  // fails. "FIGRA_SOURCE:Gps:Speed:G:2" gives the name "Gps" and the signal "Speed:G:2"; later
  // colons stay in the signal.
  trimmed = config;
  trimmed.TrimLeft();
  const CString rest = trimmed.Mid(kSourceMarkerLength);
  const int colon = rest.Find(':');
  if (colon < 0) return false;
  name = rest.Left(colon);
  signal = rest.Mid(colon + 1);
  return true;
}

}  // namespace

bool ReadSignalProperty(IHostSink8* sink8, ULONG id, ULONG code, CString& text) {
  if (!sink8) return false;
  BSTR raw = nullptr;
  if (FAILED(sink8->GetSignalProperty(id, code, &raw))) return false;
  // The string returned by the host belongs to the caller; the owner takes it over so that it is
  // released on return.
  Base::Bstr owned;
  owned.Attach(raw);
  text = owned.ToMb(CP_ACP);
  return true;
}

VSource::VSource(const CString& baseDirectory)
    : m_baseDirectory(baseDirectory), m_link(std::make_shared<VSourceLink>()) {
  m_link->source = this;
}

// The link is shared and can outlive the source, so it is cleared here; otherwise its holders
// would keep a dangling pointer.
VSource::~VSource() { m_link->source = nullptr; }

void VSource::Load(VIniFile& ini, const CString& section) {
  m_name = ini.GetString(section, "NAME", "");
  m_comment = ini.GetString(section, "COMMENT", "");
  ParseSource(ini.GetString(section, "SOURCE", ""));
  m_swapX1Y1 = ini.GetDouble(section, "SwapX1Y1", 0.0) != 0.0;
  m_swapX2Y2 = ini.GetDouble(section, "SwapX2Y2", 0.0) != 0.0;
  m_interpretation1 = Base::TruncToInt32(ini.GetDouble(section, "XYZ1_Interpretation", 0.0));
  m_interpretation2 = Base::TruncToInt32(ini.GetDouble(section, "XYZ2_Interpretation", 0.0));
  const struct {
    const char* key;
    VSignalValue* value;
  } offsets[] = {{"X1_Offset", &m_x1}, {"Y1_Offset", &m_y1}, {"Z1_Offset", &m_z1},
                 {"X2_Offset", &m_x2}, {"Y2_Offset", &m_y2}, {"Z2_Offset", &m_z2}};
  // The default rules "1;0" mean factor 1 and offset 0, with which GetPhysValue returns the value
  // unchanged.
  for (const auto& offset : offsets) ReadConversionRules(&ini, section, offset.key, offset.value, 0.0, "1;0");
}

void VSource::Save(VIniFile& ini, const CString& section) const {
  ini.SetString(section, "NAME", m_name);
  ini.SetString(section, "COMMENT", m_comment);
  // The bare path is not written, since Load derives it again from this text.
  ini.SetString(section, "SOURCE", m_source);
}

void VSource::GetProperties(CStringArray& keys, CStringArray& values) const {
  keys.Add("Name");
  keys.Add("Comment");
  keys.Add("Source");
  values.Add(m_name);
  values.Add(m_comment);
  values.Add(m_source);
}

// Takes off the prefix first, then the quotes: FILE:"data\run.dat" gives data\run.dat. Without a
// closing quote everything after the opening one is kept, and a text without prefix or quotes is
// itself the bare path.
void VSource::ParseSource(const CString& text) {
  m_source = text;
  m_barePath = text;
  if (text.Find("DEVICE:") >= 0) {
    m_barePath = text.Mid(7);
  } else if (text.Find("FILE:") >= 0) {
    m_barePath = text.Mid(5);
  }
  const int quote = m_barePath.Find('"');
  if (quote >= 0) {
    m_barePath = m_barePath.Mid(quote + 1);
    const int closing = m_barePath.Find('"');
    if (closing >= 0) m_barePath = m_barePath.Left(closing);
  }
}

void VSource::SetSourcePath(const CString& path, bool device) {
  CString relative = path;
  MakeRelativePath(relative, m_baseDirectory, false);
  m_barePath = relative;
  m_source = device ? "DEVICE:" + relative : "FILE:\"" + relative + "\"";
}

void ReadConversionRules(VIniFile* ini, const char* section, const char* key, VSignalValue* target,
                         double defaultValue, const char* defaultRules) {
  if (!ini || !section || !key || !target) return;
  target->SetValue(ini->GetDouble(section, key, defaultValue));
  const CString rules = ini->GetString(section, CString(key) + "_ConversionRules", defaultRules);
  // Both start at zero so that rules that cannot be read leave defined numbers. The value itself
  // is stored raw: 3 with factor 2 and offset 1 stays 3, and only GetPhysValue gives 7.
  double factor = 0.0;
  double offset = 0.0;
  ParseDoublePair(rules, factor, offset);
  target->SetFactor(factor);
  target->SetOffset(offset);
}

CString ResolveSourceReference(const VSourceArray* sources, VParameter* parameter) {
  if (!parameter) return CString();
  const CString& config = parameter->GetConfigString();
  if (config.Find(kSourceMarker) < 0) return config;
  CString trimmed, name, signal;
  if (!SplitReference(config, trimmed, name, signal)) return trimmed;
  VSource* source = nullptr;
  for (INT_PTR i = 0; sources && i < sources->GetSize() && !source; ++i) {
    VSource* candidate = sources->GetAt(i);
    if (candidate && candidate->GetName().CompareNoCase(name) == 0) source = candidate;
  }
  if (!source) return trimmed;

  const CString& text = source->GetSource();
  if (text.Find("FILE:") >= 0) {
    const int first = signal.Find('$');
    const int second = first >= 0 ? signal.Find('$', first + 1) : -1;
    // For a file the part between the "$" signs moves behind the name that follows them, ahead of
    // any further fields: "$Lat$Msg:G:2" becomes "Msg:Lat:G:2".
    if (second >= 0) {
      const CString inner = signal.Mid(first + 1, second - first - 1);
      CString after = signal.Mid(second + 1);
      CString tail;
      const int colon = after.Find(':');
      if (colon >= 0) {
        tail = after.Mid(colon);
        after = after.Left(colon);
      }
      signal = after + ":" + inner + tail;
    }
  } else if (text.Find("DEVICE:") >= 0) {
    const int colon = signal.Find(':');
    // The reverse order for a device: "Msg:Lat" becomes "$Lat$Msg". A signal that already has a
    // "$" is left as it is.
    if (signal.Find('$') < 0 && colon >= 0) signal = "$" + signal.Mid(colon + 1) + "$" + signal.Left(colon);
  }
  // Reached only when the expansion succeeds; the earlier returns leave the parameter's source as
  // it was.
  parameter->SetSource(source);
  return text + ":" + signal;
}

void UpdateSourceFromBinding(const VSourceArray* sources, const VParameter& parameter,
                             IHostSink8* sink8) {
  if (!sources || !sink8 || !parameter.IsValid()) return;
  const CString& config = parameter.GetConfigString();
  if (config.Find(kSourceMarker) < 0) return;
  CString trimmed, name, signal;
  if (!SplitReference(config, trimmed, name, signal)) return;
  const ULONG id = parameter.GetRecord()->GetId();
  for (INT_PTR i = 0; i < sources->GetSize(); ++i) {
    VSource* source = sources->GetAt(i);
    if (!source || source->GetName().CompareNoCase(name) != 0) continue;
    CString path;
    if (!ReadSignalProperty(sink8, id, kPropertySourcePath, path)) continue;
    CString device;
    // Without a device text the comparison below fails for any path that is not empty, and the
    // source becomes a file.
    if (!ReadSignalProperty(sink8, id, kPropertyDevice, device)) device.Empty();
    source->SetSourcePath(path, device.CompareNoCase(path) == 0);
    return;
  }
}

}  // namespace Figra
