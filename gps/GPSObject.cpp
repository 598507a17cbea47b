// VGPSObject: construction defaults, the merge of Assign, signal bindings,
// decoding of host values, the image and the attribute display names.
#include "gps/GPSObject.h"

#include <cstring>

#include "framework/ResStringCache.h"
#include "platform/NumericCast.h"
#include "util/NumberText.h"
#include "util/PathUtil.h"

namespace {

// Keeps an object's state as numeric fields and as attribute texts under string keys, and its host
// signals in two maps, handles and ids, that share those keys. Host values pass through a
// VGPSObjectValues snapshot: GetValues fills it, DecodeSignalValue changes one member by key,
// DisplayValuesDiffer compares two snapshots and SetValues writes one back to the fields.
// LoadObjectImage chooses the bitmap and settles the image count and index, from which
// GetImageFrame then cuts the current frame.
struct AttributeName {
  const char* key;
  UINT stringId;
};

// Attribute keys and the string resources that name them for the user.
constexpr AttributeName kAttributeNames[] = {
    {"DisplayName", 8137},  {"GPS_x", 8056},        {"GPS_y", 8059},
    {"GPS_z", 8132},        {"GPS_course", 8131},   {"GPS_speed", 8130},
    {"Master", 8037},       {"Visible", 8189},      {"Image_File", 8203},
    {"Image_Count", 8204},  {"Image_Index", 8205},  {"TrackVisible", 8247},
    {"InfoViewBlockMinimized", 8038},               {"IsShowingName", 8245},
};

constexpr double kMicroDegreesPerDegree = 1000000.0;

// Case-sensitive exact match; strcmp needs both pointers non-null, so callers test the key first.
bool KeyIs(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

}  // namespace

VGPSObject::VGPSObject(int32_t longitude, int32_t latitude, bool shown)
    : m_shown(shown),
      m_displayName("GPS Object"),
      m_longitude(longitude),
      m_longitudeText(FormatDegrees(longitude)),
      m_latitude(latitude),
      m_latitudeText(FormatDegrees(latitude)),
      m_courseText("0.0"),
      m_speedText("0"),
      m_altitudeText("0"),
      m_track(std::make_unique<VGPSTrack>()) {
  // Keys without a default here, such as "Master", are missing from the map until something sets
  // them, so HasAttribute returns false for them.
  m_attributes.SetAt("DisplayName", m_displayName);
  m_attributes.SetAt("GPS_x", m_longitudeText);
  m_attributes.SetAt("GPS_y", m_latitudeText);
  m_attributes.SetAt("GPS_z", "0");
  m_attributes.SetAt("GPS_course", "0");
  m_attributes.SetAt("GPS_speed", "0");
  m_attributes.SetAt("Visible", "1");
  m_attributes.SetAt("Image_File", "");
  m_attributes.SetAt("Image_Count", "1");
  m_attributes.SetAt("Image_Index", "0");
  m_attributes.SetAt("TrackVisible", "0");
}

VGPSObject::~VGPSObject() {
  m_signalHandles.RemoveAll();
  m_signalIds.RemoveAll();
  m_attributes.RemoveAll();
}

// Merges rather than replaces the maps: entries of the other object overwrite equal keys, while
// keys found only in this object stay. The bitmap in m_image is not copied, so a copied file name
// takes effect with the next LoadObjectImage.
VGPSObject& VGPSObject::Assign(const VGPSObject& other) {
  // Without this exit the loops below would write to the same maps they are walking.
  if (&other == this) return *this;
  for (const auto& [key, handle] : other.m_signalHandles) m_signalHandles.SetAt(key, handle);
  for (const auto& [key, id] : other.m_signalIds) m_signalIds.SetAt(key, id);
  for (const auto& [key, text] : other.m_attributes) m_attributes.SetAt(key, text);
  m_time = other.m_time;
  m_displayName = other.m_displayName;
  m_altitude = other.m_altitude;
  m_course = other.m_course;
  m_imageFile = other.m_imageFile;
  m_imageCount = other.m_imageCount;
  m_imageIndex = other.m_imageIndex;
  m_latitude = other.m_latitude;
  m_longitude = other.m_longitude;
  m_screenX = other.m_screenX;
  m_screenY = other.m_screenY;
  m_speed = other.m_speed;
  m_shown = other.m_shown;
  m_visible = other.m_visible;
  m_trackVisible = other.m_trackVisible;
  m_isBrisen = other.m_isBrisen;
  return *this;
}

// ---------------------------------------------------------------------------
// Attributes and bindings

bool VGPSObject::LookupAttribute(const char* key, CString& text) const {
  return m_attributes.Lookup(key, text) != FALSE;
}

// A missing key and a stored empty text give the same empty result; HasAttribute tells them apart.
CString VGPSObject::GetAttribute(const char* key) const {
  CString text;
  m_attributes.Lookup(key, text);
  return text;
}

bool VGPSObject::HasAttribute(const char* key) const {
  CString ignored;
  return m_attributes.Lookup(key, ignored) != FALSE;
}

bool VGPSObject::LookupSignalHandle(const char* key, uint32_t& handle) const {
  return m_signalHandles.Lookup(key, handle) != FALSE;
}

bool VGPSObject::LookupSignalId(const char* key, uint32_t& id) const {
  return m_signalIds.Lookup(key, id) != FALSE;
}

// The handle map alone decides; a key that has just an id does not count as bound.
bool VGPSObject::IsSignalBound(const char* key) const {
  uint32_t ignored = 0;
  return m_signalHandles.Lookup(key, ignored) != FALSE;
}

// The key leaves both maps together, otherwise LookupSignalId would still find an id for a signal
// that IsSignalBound reports as unbound.
void VGPSObject::RemoveSignal(const char* key) {
  m_signalHandles.RemoveKey(key);
  m_signalIds.RemoveKey(key);
}

void VGPSObject::RemoveAllSignals() {
  m_signalHandles.RemoveAll();
  m_signalIds.RemoveAll();
}

// Walks the handle map only. The position moves on to the following entry and becomes null after
// the last one, which ends the loop in GetSignalKeys.
void VGPSObject::GetNextSignal(POSITION& position, CString& key, uint32_t& handle) const {
  m_signalHandles.GetNextAssoc(position, key, handle);
}

// ---------------------------------------------------------------------------
// Decoding

int32_t VGPSObject::ImageIndexFromValue(double value) noexcept { return Base::TruncToInt32(value); }

// Writes only the member that belongs to the key, so values of several signals can be gathered in
// one snapshot. A null or unlisted key, for example "DisplayName", returns false and leaves the
// snapshot untouched.
bool VGPSObject::DecodeSignalValue(const char* key, double value, VGPSObjectValues& values) {
  if (!key) return false;
  if (KeyIs(key, "GPS_x")) {
    values.longitude = MicroDegreesFromDegrees(value);
  } else if (KeyIs(key, "GPS_y")) {
    values.latitude = MicroDegreesFromDegrees(value);
  } else if (KeyIs(key, "GPS_z")) {
    values.altitude = value;
  } else if (KeyIs(key, "GPS_course")) {
    values.course = value;
  } else if (KeyIs(key, "GPS_speed")) {
    values.speed = value;
  } else if (KeyIs(key, "Visible")) {
    values.visible = FlagFromValue(value);
  } else if (KeyIs(key, "TrackVisible")) {
    values.trackVisible = FlagFromValue(value);
  } else if (KeyIs(key, "Image_Index")) {
    values.imageIndex = ImageIndexFromValue(value);
  } else {
    return false;
  }
  return true;
}

// Altitude and speed are left out: a snapshot that differs from the other in these alone counts as
// equal.
bool VGPSObject::DisplayValuesDiffer(const VGPSObjectValues& before, const VGPSObjectValues& after) {
  // != is true when either course is NaN.
  return before.longitude != after.longitude || before.latitude != after.latitude ||
         before.course != after.course || before.visible != after.visible ||
         before.imageIndex != after.imageIndex || before.trackVisible != after.trackVisible;
}

VGPSObjectValues VGPSObject::GetValues() const {
  VGPSObjectValues values;
  values.longitude = m_longitude;
  values.latitude = m_latitude;
  values.altitude = m_altitude;
  values.course = m_course;
  values.speed = m_speed;
  values.visible = m_visible;
  values.imageIndex = m_imageIndex;
  values.trackVisible = m_trackVisible;
  return values;
}

// Changes only the fields; the texts in m_attributes stay as they were.
void VGPSObject::SetValues(const VGPSObjectValues& values) {
  m_longitude = values.longitude;
  m_latitude = values.latitude;
  m_altitude = values.altitude;
  m_course = values.course;
  m_speed = values.speed;
  m_visible = values.visible;
  m_imageIndex = values.imageIndex;
  m_trackVisible = values.trackVisible;
}

// Six decimals show every single micro-degree: 12345678 becomes "12.345678".
CString VGPSObject::FormatDegrees(int32_t microDegrees) {
  CString text;
  // "%f" in the C locale: position texts never follow the process locale.
  text = Base::FormatFixed(static_cast<double>(microDegrees) / kMicroDegreesPerDegree, 6).c_str();
  return text;
}

// ---------------------------------------------------------------------------
// Fields

void VGPSObject::SetMaster(bool master) {
  m_master = master;
  // Written along with the field so that GetAttribute("Master") agrees with it; the first call
  // also creates the entry.
  m_attributes.SetAt("Master", master ? "1" : "0");
}

void VGPSObject::SetScreenX(int32_t x) noexcept {
  m_screenX = x;
  m_screenPositionChanged = true;
}

void VGPSObject::SetScreenY(int32_t y) noexcept {
  m_screenY = y;
  m_screenPositionChanged = true;
}

// ---------------------------------------------------------------------------
// Image

bool VGPSObject::GetImageFrame(RECT* frame) const {
  // The count test also protects the division below from zero, and the index must lie in 0 to
  // count - 1.
  if (!frame || !m_image || m_imageCount < 1 || m_imageIndex < 0 || m_imageIndex >= m_imageCount) {
    return false;
  }
  BITMAP info = {};
  if (GetObjectA(m_image.Get(), sizeof info, &info) == 0) return false;
  // Frames stand side by side in one bitmap. A width of 100 with 3 frames gives 33 each, so index
  // 2 covers 66 to 99 and the last pixel column is unused.
  const LONG frameWidth = info.bmWidth / m_imageCount;
  // More frames than pixel columns would round the width down to zero.
  if (frameWidth < 1) return false;
  frame->left = frameWidth * m_imageIndex;
  frame->top = 0;
  frame->right = frame->left + frameWidth;
  frame->bottom = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  return true;
}

bool VGPSObject::LoadBitmapFile(const char* path) {
  // LoadImageA returns null on failure, which leaves m_image empty and makes the result false.
  m_image.Reset(static_cast<HBITMAP>(
      LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)));
  return static_cast<bool>(m_image);
}

void VGPSObject::LoadObjectImage(const char* directory) {
  // Returns before the reset, so a call without a directory keeps the current bitmap.
  if (!directory || !*directory) return;
  m_image.Reset();
  if (!m_imageFile.IsEmpty() && m_imageCount != 0) {
    if (CheckFileExists(m_imageFile)) {
      LoadBitmapFile(m_imageFile);
    } else {
      // Zero marks the object's own file as not found and sends control into the fallback block
      // below.
      m_imageCount = 0;
    }
  }
  if (m_imageFile.IsEmpty() || m_imageCount == 0) {
    // The fallback is a single picture, so count 1 and index 0 make GetImageFrame return the whole
    // bitmap.
    m_imageCount = 1;
    m_imageIndex = 0;
    // The directory must end with a separator, since "bmp\" is appended directly: "data\" gives
    // "data\bmp\000.bmp".
    const CString fallback =
        CString(directory) + "bmp\\" + (m_secondCursorMarker ? "d000.bmp" : "000.bmp");
    if (CheckFileExists(fallback)) {
      LoadBitmapFile(fallback);
    } else {
      m_imageCount = 0;
    }
  }
  // Reached with zero only when the fallback is missing too. After a successful fallback the file
  // name stays, so the next call tries the object's own file first again.
  if (m_imageCount == 0) m_imageFile = "";
}

// Copies the keys out, dropping earlier content of the array, so a caller can remove signals while
// going through the copy.
void VGPSObject::GetSignalKeys(CStringArray& keys) const {
  keys.RemoveAll();
  for (POSITION pos = GetFirstSignalPosition(); pos;) {
    CString key;
    uint32_t handle = 0;
    GetNextSignal(pos, key, handle);
    keys.Add(key);
  }
}

// ---------------------------------------------------------------------------
// Names

CString VGPSObject::GetAttributeDisplayName(const char* key) {
  if (key) {
    for (const AttributeName& entry : kAttributeNames) {
      if (KeyIs(key, entry.key)) return LoadResString(entry.stringId);
    }
  }
  return CString("???");
}

// The "DisplayName" attribute takes precedence over the field. With the name "Truck" and the key
// "GPS_x" the result is "Truck/GPS_x"; a null key leaves "Truck/", and a null object gives an
// empty string.
CString BuildQualifiedName(const VGPSObject* object, const char* key) {
  if (!object) return CString();
  CString name;
  if (!object->LookupAttribute("DisplayName", name)) name = object->GetDisplayName();
  return name + "/" + (key ? key : "");
}
