// VCalibratedBitmap: picture decoding, the two-point calibration with its
// file, the view arithmetic (zoom, offsets, destination rectangle) and
// drawing of the picture and the location icons.
#include "maps/bitmap/CalibratedBitmap.h"

#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "platform/NumericCast.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "ui/DrawingFunctions.h"
#include "res/NavrelResource.h"
#include "util/PathUtil.h"
#include "util/ProfileReader.h"
#include "util/ProfileUtil.h"

namespace {

// Ties a decoded map picture to geographic coordinates through two calibration points and draws it
// in a view. Two conversions, one the inverse of the other, rest on the pixels-per-degree factors
// from Scales and on m_rcDest, the rectangle the zoomed picture fills in the view. Zooming,
// scrolling and centring change the zoom factor or the offsets, and UpdateDestRect turns these
// into m_rcDest, so it has to run before the next conversion. Draw and OnSize do that themselves;
// after the other changes it is up to the caller. Positions travel as POINT with longitude in x
// and latitude in y, in micro-degrees.
const char kSection[] = "CALIBRATION";

// Micro-degrees of a stored coordinate; out-of-range values become INT_MIN.
int MicroDegrees(double degrees) { return Base::TruncToInt32(degrees * 1000000.0); }

// a + b kept inside the 32-bit range.
int32_t AddClamped(int32_t a, int64_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// Asks for the needed size first, which counts the terminating null, then fetches the path. For
// "map.bmp" in C:\maps the first call gives 16 and the second 15, the length without the null. A
// second result of 16 or more would mean the path grew in between; the buffer is then emptied and
// the path comes back as it was given.
CString AbsolutePath(const char* path) {
  const DWORD needed = ::GetFullPathNameA(path, 0, nullptr, nullptr);
  if (needed == 0) return CString(path);
  CString full;
  const DWORD got = ::GetFullPathNameA(path, needed, full.GetBuffer(static_cast<int>(needed)),
                                       nullptr);
  full.ReleaseBuffer(got > 0 && got < needed ? static_cast<int>(got) : 0);
  return full.IsEmpty() ? CString(path) : full;
}

}  // namespace

// Loads picture, calibration and icon, but leaves the view size and m_rcDest at zero. Pixel
// conversions make sense after OnSize or Draw has supplied a view.
VCalibratedBitmap::VCalibratedBitmap(IBitmapMapOwner* pOwner, const char* picturePath)
    : m_pOwner(pOwner), m_strPicturePath(picturePath != nullptr ? picturePath : "") {
  if (!m_strPicturePath.IsEmpty()) m_pPicture = LoadPicture(AbsolutePath(m_strPicturePath));
  ReadCalibration();
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_LOCATION_DEFAULT), RT_BITMAP);
  if (module != nullptr) {
    m_pDefaultIcon.Reset(::LoadBitmapA(module, MAKEINTRESOURCEA(IDB_LOCATION_DEFAULT)));
  }
}

// The members release the decoded picture, the OLE picture and the icon;
// m_pPicture only pointed into one of them.
VCalibratedBitmap::~VCalibratedBitmap() = default;

bool VCalibratedBitmap::IsPngPath(const char* path) {
  const size_t length = path != nullptr ? std::strlen(path) : 0;
  return length >= 3 && _stricmp(path + length - 3, "png") == 0;
}

// Releases both earlier pictures before decoding, even when the new path then fails, so a handle
// from a previous call is dead afterwards. Whoever calls this again must replace m_pPicture with
// the result, as the constructor does.
HBITMAP VCalibratedBitmap::LoadPicture(const char* path) {
  m_pOlePicture.Reset();
  m_image.Reset();
  if (path == nullptr || *path == '\0') return nullptr;

  if (IsPngPath(path)) {
    Base::GdiplusSession gdiplus;
    if (!gdiplus.Ok()) return nullptr;
    const std::wstring widePath = Base::MbToWide(path, static_cast<int>(std::strlen(path)), CP_ACP);
    HBITMAP handle = nullptr;
    {
      // GDI+ objects must be gone before GDI+ shuts down, so this scope ends the image while the
      // session still exists. The HBITMAP taken from it is a plain GDI object and outlives both.
      Gdiplus::Bitmap image(widePath.c_str());
      if (image.GetLastStatus() != Gdiplus::Ok) return nullptr;
      // Transparent parts of the PNG are blended onto opaque white, as the resulting bitmap is
      // later copied without regard to alpha.
      if (image.GetHBITMAP(Gdiplus::Color(255, 255, 255, 255), &handle) != Gdiplus::Ok) {
        return nullptr;
      }
    }
    m_image.Reset(handle);
    return m_image.Get();
  }

  Base::UniqueHandle file(::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return nullptr;
  LARGE_INTEGER size{};
  // A picture beyond 1 GiB is no map picture; OleLoadPicture takes a 32-bit size.
  if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > (1LL << 30)) {
    return nullptr;
  }
  const DWORD bytes = static_cast<DWORD>(size.QuadPart);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (memory == nullptr) return nullptr;
  bool read = false;
  if (void* data = ::GlobalLock(memory)) {
    DWORD got = 0;
    // A short read counts as a failure: the rest of the block would be zeros and the decoder would
    // see a truncated picture.
    read = ::ReadFile(file.Get(), data, bytes, &got, nullptr) && got == bytes;
    ::GlobalUnlock(memory);
  }
  HBITMAP handle = nullptr;
  if (read) {
    Base::ComPtr<IStream> stream;
    // FALSE leaves the memory block with this function. The stream is released at the end of its
    // scope, before GlobalFree below.
    if (SUCCEEDED(::CreateStreamOnHGlobal(memory, FALSE, &stream))) {
      Base::ComPtr<IPicture> picture;
      if (SUCCEEDED(::OleLoadPicture(stream.Get(), static_cast<LONG>(bytes), FALSE, IID_IPicture,
                                     reinterpret_cast<void**>(&picture)))) {
        SHORT type = PICTYPE_NONE;
        OLE_HANDLE oleHandle = 0;
        if (SUCCEEDED(picture->get_Type(&type)) && type == PICTYPE_BITMAP &&
            SUCCEEDED(picture->get_Handle(&oleHandle)) && oleHandle != 0) {
          handle = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(oleHandle));
          // The handle belongs to the IPicture object, so the object is kept as long as the handle
          // is in use. Other picture types, such as metafiles, are refused because drawing selects
          // the handle as a bitmap.
          m_pOlePicture = std::move(picture);
        }
      }
    }
  }
  ::GlobalFree(memory);
  return handle;
}

CString VCalibratedBitmap::GetCalibrationFile() const { return m_strPicturePath + ".mcal"; }

void VCalibratedBitmap::ReadCalibration() {
  const CString file = GetCalibrationFile();
  // One read of the file for all eight keys.
  const VProfileReader calibration(file);
  const DWORD attributes = ::GetFileAttributesA(AbsolutePath(file));
  // A missing file is not unreadable: the flag then stays false and the first calibration click
  // writes both points.
  m_bCalibrationUnreadable = attributes != INVALID_FILE_ATTRIBUTES &&
                             (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                             !calibration.IsLoaded();
  m_nX1 = calibration.ReadInt(kSection, "X1", m_nX1);
  m_nY1 = calibration.ReadInt(kSection, "Y1", m_nY1);
  // Coordinates are stored as whole micro-degrees, so 47123456 in the file becomes 47.123456
  // degrees. Without stored values both points coincide, and Scales then reports that there is no
  // mapping.
  m_dLat1 = calibration.ReadInt(kSection, "Latitude1", Base::TruncToInt32(m_dLat1)) / 1000000.0;
  m_dLon1 = calibration.ReadInt(kSection, "Longitude1", Base::TruncToInt32(m_dLon1)) / 1000000.0;
  m_nX2 = calibration.ReadInt(kSection, "X2", m_nX2);
  m_nY2 = calibration.ReadInt(kSection, "Y2", m_nY2);
  m_dLat2 = calibration.ReadInt(kSection, "Latitude2", Base::TruncToInt32(m_dLat2)) / 1000000.0;
  m_dLon2 = calibration.ReadInt(kSection, "Longitude2", Base::TruncToInt32(m_dLon2)) / 1000000.0;
}

// Example: X1 = 100 at 10 degrees and X2 = 300 at 11 degrees give sx = 200 pixels per degree. With
// north at the top sy is negative, because latitude grows upwards while y grows downwards. The
// outputs count just when the result is true.
bool VCalibratedBitmap::Scales(double& sx, double& sy) const {
  // Equal degrees divide by zero here; equal pixels would divide by zero
  // in the inverse. Either leaves the calibration without a mapping.
  if (m_dLat2 == m_dLat1 || m_dLon2 == m_dLon1 || m_nX2 == m_nX1 || m_nY2 == m_nY1) return false;
  sx = static_cast<double>(m_nX2 - m_nX1) / (m_dLon2 - m_dLon1);
  sy = static_cast<double>(m_nY2 - m_nY1) / (m_dLat2 - m_dLat1);
  return std::isfinite(sx) && std::isfinite(sy) && sx != 0.0 && sy != 0.0;
}

POINT VCalibratedBitmap::LatLonToPixel(POINT position) const {
  double sx = 0.0, sy = 0.0;
  if (!Scales(sx, sy)) return POINT{0, 0};
  // The first bracket is the picture x of longitude 0, extrapolated from point 2. With X2 = 300 at
  // 11 degrees and sx = 200 it is -1900, and longitude 10.5 adds 2100, giving picture x 200. Zoom
  // and the left edge of m_rcDest then turn that into a view pixel.
  const double x = ((m_nX2 - m_dLon2 * sx) + (position.x / 1000000.0) * sx) * m_dZoom +
                   m_rcDest.left;
  const double y = ((m_nY2 - m_dLat2 * sy) + (position.y / 1000000.0) * sy) * m_dZoom +
                   m_rcDest.top;
  return POINT{Base::TruncToInt32(x), Base::TruncToInt32(y)};
}

// Undoes LatLonToPixel step by step: edge, zoom, origin, scale. Without a mapping it gives {0, 0},
// the value CenterOn ignores, so a centre read from an uncalibrated picture can be passed back
// without moving the view.
POINT VCalibratedBitmap::PixelToLatLon(POINT pixel) const {
  double sx = 0.0, sy = 0.0;
  if (!Scales(sx, sy)) return POINT{0, 0};
  const int64_t dx = static_cast<int64_t>(pixel.x) - m_rcDest.left;
  const int64_t dy = static_cast<int64_t>(pixel.y) - m_rcDest.top;
  const double lon = ((dx / m_dZoom) - (m_nX2 - m_dLon2 * sx)) / sx * 1000000.0;
  const double lat = ((dy / m_dZoom) - (m_nY2 - m_dLat2 * sy)) / sy * 1000000.0;
  return POINT{Base::TruncToInt32(lon), Base::TruncToInt32(lat)};
}

bool VCalibratedBitmap::SetCalibrationPoint(int n, POINT pixel, double latitude,
                                            double longitude) {
  if (n != 1 && n != 2) return true;
  // Points are kept in pixels of the unzoomed picture, so they hold for any later zoom or scroll.
  // With the left edge at 100 and zoom 2, a click at x = 300 is stored as 100. m_rcDest must match
  // the view the user clicked in.
  const int x = Base::TruncToInt32((static_cast<int64_t>(pixel.x) - m_rcDest.left) / m_dZoom);
  const int y = Base::TruncToInt32((static_cast<int64_t>(pixel.y) - m_rcDest.top) / m_dZoom);
  if (n == 1) {
    m_nX1 = x;
    m_nY1 = y;
    m_dLat1 = latitude;
    m_dLon1 = longitude;
  } else {
    m_nX2 = x;
    m_nY2 = y;
    m_dLat2 = latitude;
    m_dLon2 = longitude;
  }

  const CString file = GetCalibrationFile();
  bool written = true;
  auto writePoint = [&](const char* suffix, int px, int py, double lat, double lon) {
    const CString s(suffix);
    // The && chain stops at the first failed write, so one failure skips the remaining keys and
    // leads to one message.
    written = written && IniWriteInt(file, kSection, "X" + s, px) &&
              IniWriteInt(file, kSection, "Y" + s, py) &&
              IniWriteInt(file, kSection, "Latitude" + s, MicroDegrees(lat)) &&
              IniWriteInt(file, kSection, "Longitude" + s, MicroDegrees(lon));
  };
  if (!m_bCalibrationUnreadable || n == 1) writePoint("1", m_nX1, m_nY1, m_dLat1, m_dLon1);
  if (!m_bCalibrationUnreadable || n == 2) writePoint("2", m_nX2, m_nY2, m_dLat2, m_dLon2);
  if (!written) {
    CString text;
    if (!text.LoadString(IDS_CALIBRATION_NOT_SAVED)) {
      text = "The calibration could not be saved to \"%1\".";
    }
    text.Replace("%1", AbsolutePath(file));
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  return written;
}

SIZE VCalibratedBitmap::GetPictureSize() const {
  BITMAP info{};
  if (m_pPicture == nullptr || ::GetObjectA(m_pPicture, sizeof info, &info) == 0) {
    return SIZE{0, 0};
  }
  return SIZE{info.bmWidth, std::abs(info.bmHeight)};
}

// Centres the zoomed picture in the view and then shifts it by the offsets, which count view
// pixels. A view 800 wide, a picture 1000 wide, zoom 0.5 and offset 20 give left = 400 - 250 + 20
// = 170 and right = 670. Because the offset is not rescaled, a zoom change alone keeps the middle
// of the picture where it is in the view.
void VCalibratedBitmap::UpdateDestRect() {
  const SIZE size = GetPictureSize();
  const double w = size.cx * m_dZoom;
  const double h = size.cy * m_dZoom;
  m_rcDest.left = Base::TruncToInt32((m_nViewWidth / 2) - w * 0.5 + m_nOffsetX);
  m_rcDest.top = Base::TruncToInt32((m_nViewHeight / 2) - h * 0.5 + m_nOffsetY);
  m_rcDest.right = Base::TruncToInt32(m_rcDest.left + w);
  m_rcDest.bottom = Base::TruncToInt32(m_rcDest.top + h);
}

// Takes the view size from rect but draws from 0,0, so the caller supplies a DC whose origin is
// the top left of the area. Without a picture the view size is still updated and the icons are
// still handled.
void VCalibratedBitmap::Draw(HDC hDC, const RECT& rect) {
  m_nViewWidth = rect.right - rect.left;
  m_nViewHeight = rect.bottom - rect.top;
  if (m_pPicture != nullptr && m_pOwner != nullptr) {
    const RECT fill{0, 0, m_nViewWidth, m_nViewHeight};
    Base::UniqueBrush brush(::CreateSolidBrush(m_pOwner->GetBackgroundColor()));
    ::FillRect(hDC, &fill, brush);
    UpdateDestRect();
    const SIZE size = GetPictureSize();
    Base::MemoryDC memory(hDC);
    Base::SelectObjectScope select(memory, m_pPicture);
    const int oldMode = ::SetStretchBltMode(hDC, COLORONCOLOR);
    ::StretchBlt(hDC, m_rcDest.left, m_rcDest.top, m_rcDest.right - m_rcDest.left,
                 m_rcDest.bottom - m_rcDest.top, memory, 0, 0, size.cx, size.cy, SRCCOPY);
    if (oldMode != 0) ::SetStretchBltMode(hDC, oldMode);
  }
  if (m_pOwner == nullptr) return;
  // The tooltips describe icon positions of the previous drawing, so they go before the display
  // switch is tested. Switching the locations off thus removes them too.
  m_pOwner->DestroyToolTip();
  if (!m_pOwner->IsDisplayingLocations()) return;
  const CString iconFolder = m_pOwner->GetModuleDirectory() + "bmp\\";
  const VGPSLocationArray& locations = m_pOwner->GetLocations();
  for (INT_PTR i = 0; i < locations.GetSize(); ++i) {
    const VGPSLocation& location = locations[i];
    Base::UniqueBitmap icon;
    if (!location.m_strBitmap.IsEmpty()) {
      icon.Reset(static_cast<HBITMAP>(::LoadImageA(nullptr, iconFolder + location.m_strBitmap,
                                                   IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE)));
    }
    const POINT position{location.m_nX, location.m_nY};
    DrawLocationIcon(hDC, position, icon.Get());
    // Must follow the layout update above, since the owner places the tooltip through
    // LatLonToPixel. The icon is freed at the end of each pass, after this call.
    m_pOwner->AddLocationToolTip(location.m_nX, location.m_nY, location.m_strText,
                                 icon ? icon.Get() : m_pDefaultIcon.Get());
  }
}

void VCalibratedBitmap::DrawLocationIcon(HDC hDC, POINT position, HBITMAP icon) {
  HBITMAP bitmap = icon != nullptr ? icon : m_pDefaultIcon.Get();
  BITMAP info{};
  if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0) return;
  const int w = info.bmWidth;
  const int h = std::abs(info.bmHeight);
  const POINT p = LatLonToPixel(position);
  // The centre of the icon lies on the position: a 16 pixel wide icon at x = 100 starts at 92.
  // White pixels of the icon are left transparent.
  const int64_t left = static_cast<int64_t>(p.x) - w / 2;
  const int64_t top = static_cast<int64_t>(p.y) - h / 2;
  // The blit takes 16-bit coordinates; an icon beyond them lies far outside
  // any view and must not wrap into it.
  if (left < INT16_MIN || left > INT16_MAX || top < INT16_MIN || top > INT16_MAX) return;
  Ui::Drawing::DrawTransparentBitmap(hDC, bitmap, static_cast<int16_t>(left),
                                     static_cast<int16_t>(top), RGB(255, 255, 255));
}

void VCalibratedBitmap::OnSize() {
  RECT client{0, 0, 0, 0};
  if (m_pOwner != nullptr && m_pOwner->GetMapHwnd() != nullptr) {
    ::GetClientRect(m_pOwner->GetMapHwnd(), &client);
  }
  m_nViewWidth = client.right - client.left;
  m_nViewHeight = client.bottom - client.top;
  UpdateDestRect();
}

// Moves the offsets by the distance from the position's current pixel to the view centre: in a
// view 800 wide, a pixel at 500 changes the x offset by -100. The pixel comes from m_rcDest, so a
// second call without UpdateDestRect in between would apply the same shift again.
void VCalibratedBitmap::CenterOn(POINT position) {
  if (position.x == 0 && position.y == 0) return;
  const POINT p = LatLonToPixel(position);
  m_nOffsetX = AddClamped(m_nOffsetX, static_cast<int64_t>(m_nViewWidth / 2) - p.x);
  m_nOffsetY = AddClamped(m_nOffsetY, static_cast<int64_t>(m_nViewHeight / 2) - p.y);
}

void VCalibratedBitmap::ScrollToCenter(int x, int y) {
  m_nOffsetX = AddClamped(m_nOffsetX, static_cast<int64_t>(m_nViewWidth / 2) - x);
  m_nOffsetY = AddClamped(m_nOffsetY, static_cast<int64_t>(m_nViewHeight / 2) - y);
}

// Replaces NaN, infinities, zero and negative factors by 0.1. Small positive factors pass
// unchanged; callers that need both bounds clamp the result as well.
double VCalibratedBitmap::ClampZoom(double zoom) {
  return (std::isfinite(zoom) && zoom > 0.0) ? zoom : kMinZoom;
}

void VCalibratedBitmap::ZoomIn() { m_dZoom += 0.1; }

void VCalibratedBitmap::ZoomOut() {
  m_dZoom -= 0.1;
  // 0.1 - 0.1 may land a hair above zero; the floor is 0.1 all the same.
  if (m_dZoom <= 1e-9) m_dZoom = kMinZoom;
}

// Enlarges nothing: a picture that fits is shown at 1.0. A 2000 x 1000 picture in an 800 x 600
// view gets min(0.4, 0.6) = 0.4. The caller has to run UpdateDestRect afterwards.
void VCalibratedBitmap::FitToWindow() {
  m_nOffsetX = 0;
  m_nOffsetY = 0;
  m_dZoom = 1.0;
  const SIZE size = GetPictureSize();
  if (size.cx > m_nViewWidth || size.cy > m_nViewHeight) {
    m_dZoom = ClampZoom(std::min(static_cast<double>(m_nViewWidth) / size.cx,
                                 static_cast<double>(m_nViewHeight) / size.cy));
  }
}

void VCalibratedBitmap::ZoomToGeoRect(const RECT& rect) {
  const POINT p1 = LatLonToPixel(POINT{rect.left, rect.top});
  const POINT p2 = LatLonToPixel(POINT{rect.right, rect.bottom});
  const int64_t spanX = std::abs(static_cast<int64_t>(p2.x) - p1.x);
  const int64_t spanY = std::abs(static_cast<int64_t>(p2.y) - p1.y);
  // A direction without a span gives no factor; the other one decides, and
  // with neither the zoom stays and the view is only centred.
  double factor = 0.0;
  if (spanX > 0 && spanY > 0) {
    // The smaller ratio keeps both directions visible. Spans of 400 x 200 pixels in an 800 x 600
    // view give 2 and 3, so a zoom of 1.5 becomes 3.
    factor = std::min(m_nViewWidth / static_cast<double>(spanX),
                      m_nViewHeight / static_cast<double>(spanY));
  } else if (spanX > 0) {
    factor = m_nViewWidth / static_cast<double>(spanX);
  } else if (spanY > 0) {
    factor = m_nViewHeight / static_cast<double>(spanY);
  }
  if (factor != 0.0) {
    m_dZoom = std::clamp(ClampZoom(m_dZoom * factor), kMinZoom, kMaxZoom);
  }
  // CenterOn measures the position in m_rcDest, so the rectangle must already reflect the new
  // zoom. The centring changes the offsets once more, which leaves another UpdateDestRect to the
  // caller.
  UpdateDestRect();
  const int32_t centerX = static_cast<int32_t>(
      static_cast<uint32_t>(rect.left) + static_cast<uint32_t>(rect.right)) / 2;
  const int32_t centerY = static_cast<int32_t>(
      static_cast<uint32_t>(rect.top) + static_cast<uint32_t>(rect.bottom)) / 2;
  CenterOn(POINT{centerX, centerY});
}
