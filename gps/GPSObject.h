// VGPSObject: one object shown on the map: its attribute map (key -> text),
// the host-signal binding of each attribute key (host id and binding type),
// the decoded position, course, speed, altitude and flags, the measurement
// time, the screen position, its image strip and its track. Also the
// decoding of host values into those fields and BuildQualifiedName.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "gps/GPSTrack.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"

// The values that host signals feed, decoded.
struct VGPSObjectValues {
  int32_t longitude = 0;  // micro-degrees; kNoPosition when unknown
  int32_t latitude = 0;
  double altitude = 0.0;
  double course = 0.0;  // degrees
  double speed = 0.0;
  bool visible = true;
  int32_t imageIndex = 0;
  bool trackVisible = false;
};

class VGPSObject {
 public:
  // A coordinate that holds no known position (0x80000000).
  static constexpr int32_t kNoPosition = INT32_MIN;

  using SignalMap = CMap<CString, const char*, uint32_t, uint32_t>;

  VGPSObject(int32_t longitude, int32_t latitude, bool shown);
  // No copies: a copy would lack its own track. Assign merges instead.
  VGPSObject(const VGPSObject&) = delete;
  VGPSObject& operator=(const VGPSObject& other) { return Assign(other); }
  virtual ~VGPSObject();

  // Merges other's signal handles, signal ids and attributes into this
  // object (entries only this object has stay) and copies time, display
  // name, altitude, course, image file, count and index, position, screen
  // position, speed, shown, visible, track visible and IsBrisen. Never copies
  // master, marker, image, showing name, value texts, info block, screen
  // change flag or track. Nothing when other is this object.
  virtual VGPSObject& Assign(const VGPSObject& other);

  // --- Attributes (keys are case-sensitive) ---
  void SetAttribute(const char* key, const char* text) { m_attributes.SetAt(key, text); }
  // True and the text when the key is set; text untouched otherwise.
  bool LookupAttribute(const char* key, CString& text) const;
  // The text, empty when the key is not set.
  CString GetAttribute(const char* key) const;
  bool HasAttribute(const char* key) const;
  void RemoveAttribute(const char* key) { m_attributes.RemoveKey(key); }
  const CMapStringToString& GetAttributes() const noexcept { return m_attributes; }

  // --- Signal bindings per attribute key ---
  void SetSignalHandle(const char* key, uint32_t handle) { m_signalHandles.SetAt(key, handle); }
  void SetSignalId(const char* key, uint32_t id) { m_signalIds.SetAt(key, id); }
  // True and the value when the key is bound; out value untouched otherwise.
  bool LookupSignalHandle(const char* key, uint32_t& handle) const;
  bool LookupSignalId(const char* key, uint32_t& id) const;
  // An attribute is bound exactly when the handle map has its key.
  bool IsSignalBound(const char* key) const;
  void RemoveSignal(const char* key);
  void RemoveAllSignals();
  // Iterates the handle map in key order.
  POSITION GetFirstSignalPosition() const noexcept { return m_signalHandles.GetStartPosition(); }
  void GetNextSignal(POSITION& position, CString& key, uint32_t& handle) const;
  INT_PTR GetSignalCount() const noexcept { return m_signalHandles.GetCount(); }
  // The keys of the signal handles, for loops that bind and so change the tables.
  void GetSignalKeys(CStringArray& keys) const;

  // --- Decoding of host values ---
  // trunc(degrees x 1 000 000); kNoPosition for NaN, infinities and values
  // outside the 32-bit range.
  // Inline: the track roads convert every recorded sample.
  static int32_t MicroDegreesFromDegrees(double degrees) noexcept {
    // TruncToInt32 gives INT32_MIN, the no-position value, for NaN and overflow.
    return Base::TruncToInt32(degrees * 1000000.0);
  }
  // trunc(value); INT32_MIN (an index no frame has) for NaN and out of range.
  static int32_t ImageIndexFromValue(double value) noexcept;
  // value > 0.0; false for NaN.
  static bool FlagFromValue(double value) noexcept { return value > 0.0; }
  // Stores the decoded host value of a bound key into values: "GPS_x",
  // "GPS_y" micro-degrees, "GPS_z", "GPS_course", "GPS_speed" as they are,
  // "Visible", "TrackVisible" flags, "Image_Index" an index. False, values
  // unchanged, for any other key.
  static bool DecodeSignalValue(const char* key, double value, VGPSObjectValues& values);
  // The display depends on position, course (a course that is not a number
  // counts as changed), visibility, image index and track visibility; speed
  // and altitude do not count.
  static bool DisplayValuesDiffer(const VGPSObjectValues& before, const VGPSObjectValues& after);
  VGPSObjectValues GetValues() const;
  void SetValues(const VGPSObjectValues& values);

  // --- Fields ---
  // The host's handle of the object: nonzero and unique among the control's
  // live objects once the control lists it; 0 before.
  uint32_t GetHandle() const noexcept { return m_handle; }
  void SetHandle(uint32_t handle) noexcept { m_handle = handle; }
  int64_t GetTime() const noexcept { return m_time; }
  void SetTime(int64_t time) noexcept { m_time = time; }
  bool IsMaster() const noexcept { return m_master; }
  // Also sets the attribute "Master" to "1" or "0".
  void SetMaster(bool master);
  bool IsSecondCursorMarker() const noexcept { return m_secondCursorMarker; }
  void SetSecondCursorMarker(bool marker) noexcept { m_secondCursorMarker = marker; }
  bool IsShown() const noexcept { return m_shown; }
  void SetShown(bool shown) noexcept { m_shown = shown; }
  bool IsShowingName() const noexcept { return m_showingName; }
  void SetShowingName(bool showing) noexcept { m_showingName = showing; }
  bool IsInfoViewBlockMinimized() const noexcept { return m_infoBlockMinimized; }
  void SetInfoViewBlockMinimized(bool minimized) noexcept { m_infoBlockMinimized = minimized; }
  bool IsBrisen() const noexcept { return m_isBrisen; }
  void SetIsBrisen(bool isBrisen) noexcept { m_isBrisen = isBrisen; }

  int32_t GetScreenX() const noexcept { return m_screenX; }
  int32_t GetScreenY() const noexcept { return m_screenY; }
  // Store a coordinate and set the screen-position-changed flag.
  void SetScreenX(int32_t x) noexcept;
  void SetScreenY(int32_t y) noexcept;
  bool IsScreenPositionChanged() const noexcept { return m_screenPositionChanged; }
  void SetScreenPositionChanged(bool changed) noexcept { m_screenPositionChanged = changed; }

  const CString& GetDisplayName() const noexcept { return m_displayName; }
  void SetDisplayName(const CString& name) { m_displayName = name; }

  int32_t GetLongitude() const noexcept { return m_longitude; }
  void SetLongitude(int32_t longitude) noexcept { m_longitude = longitude; }
  int32_t GetLatitude() const noexcept { return m_latitude; }
  void SetLatitude(int32_t latitude) noexcept { m_latitude = latitude; }
  // Both coordinates are known.
  bool HasPosition() const noexcept { return m_longitude != kNoPosition && m_latitude != kNoPosition; }
  double GetCourse() const noexcept { return m_course; }
  void SetCourse(double course) noexcept { m_course = course; }
  double GetSpeed() const noexcept { return m_speed; }
  void SetSpeed(double speed) noexcept { m_speed = speed; }
  double GetAltitude() const noexcept { return m_altitude; }
  void SetAltitude(double altitude) noexcept { m_altitude = altitude; }
  bool IsVisible() const noexcept { return m_visible; }
  void SetVisible(bool visible) noexcept { m_visible = visible; }
  bool IsTrackVisible() const noexcept { return m_trackVisible; }
  void SetTrackVisible(bool visible) noexcept { m_trackVisible = visible; }

  // Value texts shown for attributes that no host signal feeds.
  const CString& GetLongitudeText() const noexcept { return m_longitudeText; }
  void SetLongitudeText(const CString& text) { m_longitudeText = text; }
  const CString& GetLatitudeText() const noexcept { return m_latitudeText; }
  void SetLatitudeText(const CString& text) { m_latitudeText = text; }
  const CString& GetCourseText() const noexcept { return m_courseText; }
  void SetCourseText(const CString& text) { m_courseText = text; }
  const CString& GetSpeedText() const noexcept { return m_speedText; }
  void SetSpeedText(const CString& text) { m_speedText = text; }
  const CString& GetAltitudeText() const noexcept { return m_altitudeText; }
  void SetAltitudeText(const CString& text) { m_altitudeText = text; }
  // "%f" of micro-degrees / 1 000 000.
  static CString FormatDegrees(int32_t microDegrees);

  // --- Image ---
  const CString& GetImageFile() const noexcept { return m_imageFile; }
  void SetImageFile(const CString& file) { m_imageFile = file; }
  int32_t GetImageCount() const noexcept { return m_imageCount; }
  void SetImageCount(int32_t count) noexcept { m_imageCount = count; }
  int32_t GetImageIndex() const noexcept { return m_imageIndex; }
  void SetImageIndex(int32_t index) noexcept { m_imageIndex = index; }
  // The loaded bitmap (owned by the object), or null.
  HBITMAP GetImage() const noexcept { return m_image.Get(); }
  // The source rectangle of the frame to draw: frame image index of a strip
  // of image count frames of equal width. False, nothing written, without a
  // bitmap, with a count below 1, an index outside 0 .. count - 1 or frames
  // narrower than a pixel.
  bool GetImageFrame(RECT* frame) const;
  // Loads the image from the file "Image_File" names, falling back to
  // directory + "bmp\000.bmp" ("bmp\d000.bmp" for the second-cursor marker);
  // directory ends with a backslash. Nothing for an empty directory.
  void LoadObjectImage(const char* directory);

  // The user-interface name of an attribute key from the language
  // resources; "???" for any other key (case-sensitive).
  static CString GetAttributeDisplayName(const char* key);

  // The object's track; never null.
  VGPSTrack* GetTrack() const noexcept { return m_track.get(); }

 private:
  // Loads a bitmap file into m_image; false when it does not load.
  bool LoadBitmapFile(const char* path);

  SignalMap m_signalHandles{10};
  SignalMap m_signalIds{10};
  CMapStringToString m_attributes{10};
  int64_t m_time = 0;
  bool m_master = false;
  bool m_secondCursorMarker = false;
  Base::UniqueBitmap m_image;
  int32_t m_screenX = 0;
  int32_t m_screenY = 0;
  bool m_shown;
  bool m_showingName = false;
  CString m_displayName;
  int32_t m_longitude;
  CString m_longitudeText;
  int32_t m_latitude;
  CString m_latitudeText;
  double m_course = 0.0;
  CString m_courseText;
  double m_speed = 0.0;
  CString m_speedText;
  double m_altitude = 0.0;
  CString m_altitudeText;
  bool m_visible = true;
  bool m_trackVisible = false;
  CString m_imageFile;
  int32_t m_imageCount = 1;
  int32_t m_imageIndex = 0;
  std::unique_ptr<VGPSTrack> m_track;
  bool m_infoBlockMinimized = false;
  bool m_screenPositionChanged = false;
  bool m_isBrisen = false;
  uint32_t m_handle = 0;
};

// The display name ("DisplayName" attribute, else the display name field),
// "/" and the key: the qualified name of a binding. Empty without an object.
CString BuildQualifiedName(const VGPSObject* object, const char* key);
