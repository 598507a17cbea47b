// VCalibratedBitmap: the picture of the bitmap map, tied to geographic
// coordinates by two calibration points kept in "<picture>.mcal" (section
// "CALIBRATION"). Converts micro-degrees to view pixels and back, keeps the
// zoom factor and scroll offset, and draws the picture with the icons of
// the owner's locations.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>

#include "maps/bitmap/BitmapMapOwner.h"
#include "platform/ComPtr.h"
#include "platform/CString.h"
#include "platform/Handles.h"

class VCalibratedBitmap {
 public:
  // Loads the picture (the path made absolute against the current
  // directory), reads the calibration file and the default icon.
  VCalibratedBitmap(IBitmapMapOwner* pOwner, const char* picturePath);
  ~VCalibratedBitmap();
  VCalibratedBitmap(const VCalibratedBitmap&) = delete;
  VCalibratedBitmap& operator=(const VCalibratedBitmap&) = delete;

  // Decodes a picture file: PNG (the last three characters, any case)
  // through GDI+, anything else through OleLoadPicture. The handle stays
  // owned by this object; null when the file does not decode.
  HBITMAP LoadPicture(const char* path);
  // True when the path goes to the GDI+ decoder.
  static bool IsPngPath(const char* path);

  POINT LatLonToPixel(POINT position) const;
  POINT PixelToLatLon(POINT pixel) const;
  // Stores point 1 or 2 (view pixel, degrees) and rewrites the calibration
  // file. False when the file could not be written; the user has then been
  // told and the point holds in memory. Other point numbers change nothing.
  bool SetCalibrationPoint(int n, POINT pixel, double latitude, double longitude);
  void UpdateDestRect();
  void Draw(HDC hDC, const RECT& rect);
  void DrawLocationIcon(HDC hDC, POINT position, HBITMAP icon);
  void OnSize();
  void CenterOn(POINT position);
  void ScrollToCenter(int x, int y);
  void ZoomIn();
  void ZoomOut();
  void FitToWindow();
  // left/right longitudes, top/bottom latitudes in micro-degrees.
  void ZoomToGeoRect(const RECT& rect);

  // "<picture path>.mcal".
  CString GetCalibrationFile() const;
  bool HasPicture() const { return m_pPicture != nullptr; }
  HBITMAP GetPicture() const { return m_pPicture; }
  HBITMAP GetDefaultIcon() const { return m_pDefaultIcon.Get(); }
  // Picture size in pixels; 0 x 0 without a picture.
  SIZE GetPictureSize() const;

  // Zoom bounds kept wherever the factor is set from outside data.
  static constexpr double kMinZoom = 0.1;
  static constexpr double kMaxZoom = 100.0;

  int32_t m_nViewWidth = 0;
  int32_t m_nViewHeight = 0;
  Base::UniqueBitmap m_pDefaultIcon;
  IBitmapMapOwner* m_pOwner = nullptr;
  CString m_strPicturePath;
  // Access to the decoder's handle (m_pOlePicture's or m_image); not owned.
  HBITMAP m_pPicture = nullptr;
  Base::ComPtr<IPicture> m_pOlePicture;
  // The GDI+-decoded PNG as a bitmap of its own.
  Base::UniqueBitmap m_image;
  RECT m_rcDest{0, 0, 0, 0};
  int32_t m_nOffsetX = 0;
  int32_t m_nOffsetY = 0;
  double m_dZoom = 1.0;
  int32_t m_nX1 = 1;
  int32_t m_nY1 = 1;
  int32_t m_nX2 = 1;
  int32_t m_nY2 = 1;
  double m_dLat1 = 1.0;
  double m_dLat2 = 1.0;
  double m_dLon1 = 1.0;
  double m_dLon2 = 1.0;

 private:
  void ReadCalibration();
  // Pixels per degree on both axes; false when either would divide by zero
  // (equal reference points on an axis).
  bool Scales(double& sx, double& sy) const;
  // A factor that is not finite or not positive becomes the minimum.
  static double ClampZoom(double zoom);

  // The calibration file existed but could not be read: writing all keys
  // would replace its stored points with defaults, so only the changed
  // point's keys are written.
  bool m_bCalibrationUnreadable = false;
};
