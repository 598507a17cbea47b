// VMapWndTeleAtlas: the bitmap map back-end. One picture file tied to
// geographic coordinates by a two-point calibration, with the user's named
// locations as icons, zoom in tenths, scrolling by clicks near the edges,
// calibration and placement modes. MakeTeleAtlasMapWnd is its factory maker.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "maps/MapWnd.h"
#include "maps/bitmap/BitmapMapOwner.h"
#include "maps/bitmap/CalibratedBitmap.h"
#include "maps/locations/GPSLocation.h"
#include "maps/locations/LocationSite.h"
#include "platform/CString.h"
#include "platform/Sync.h"

// What the option page hands over.
struct VTeleAtlasOptions {
  CString strDataFile;
  COLORREF crBackground = RGB(255, 255, 191);
};

class VMapWndTeleAtlas : public VMapWnd, public IBitmapMapOwner, public ILocationMapSite {
 public:
  // Map commands of this back-end.
  static constexpr UINT kCmdShowLocations = 40005;
  static constexpr UINT kCmdCalibrate = 40017;
  static constexpr UINT kCmdLocationList = 40018;
  static constexpr UINT kCmdAddLocation = 40019;
  // Clicks this close to an edge scroll the map.
  static constexpr int kEdgeZone = 20;
  // Language strings: the missing-picture question (%s the path) and the
  // text beside the empty-map symbol.
  static constexpr UINT kIdsPictureMissing = 8036;
  static constexpr UINT kIdsEmptyMap = 8046;

  VMapWndTeleAtlas(IMapWndOwner* owner, const CString& moduleDirectory);
  VMapWndTeleAtlas();
  ~VMapWndTeleAtlas() override;

  // --- VMapWnd ---
  bool OnUpdateMapCommand(CCmdUI* pCmdUI) override;
  bool OnMapCommand(UINT commandId) override;
  void SaveSettings(CMapStringToString* options) override;
  void LoadSettings(CMapStringToString* options) override;
  VOlePropertyPage* CreateOptionPage(bool measurementRunning) override;
  // Always: the page does not depend on the state.
  bool HasOptionPage(bool) override { return true; }
  CString GetVendor() override;
  CString GetVersion() override;
  void MapScroll(int direction) override;
  void ZoomIn() override;
  void ZoomOut() override;
  int32_t GetZoomLevel() override;
  void SetZoomLevel(int32_t level, bool useLevel) override;
  void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) override;
  void SetCenter(int32_t longitude, int32_t latitude) override;
  void GetMapScreenRect(RECT* rect) override;
  bool MoveMap(int32_t longitude, int32_t latitude) override;
  bool GetCenter(int32_t* longitude, int32_t* latitude) override;
  void UpdateObjectPositions() override;
  void ZoomToTrack(const CList<VGPSPosition>* positions) override;
  void DrawPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track) override;
  void DrawObjects(VGPSObject* object) override;
  void DrawMapImage(HDC hdc, const RECT* rect) override;
  void RelayToolTipEvent(UINT message, WPARAM wParam, LPARAM lParam);

  // --- IBitmapMapOwner ---
  COLORREF GetBackgroundColor() const override { return m_crBackground; }
  bool IsDisplayingLocations() const override { return m_bDisplayLocations; }
  const VGPSLocationArray& GetLocations() const override { return m_arrLocations; }
  CString GetModuleDirectory() const override { return m_moduleDirectory; }
  HWND GetMapHwnd() const override { return GetSafeHwnd(); }
  void DestroyToolTip() override;
  void AddLocationToolTip(int32_t longitude, int32_t latitude, const char* text,
                          HBITMAP icon) override;

  // --- ILocationMapSite (MoveMap above) ---
  using VMapWnd::ShowHelp;
  void ShowHelp(UINT helpId) override;

  // Client pixel to micro-degrees; {0, 0} without a picture.
  POINT ClientToGeo(POINT pixel) const;
  // Loads m_strDataFile (asking for another file while it does not open);
  // false when there is no picture file.
  bool LoadMapPicture();
  void LoadLocations();
  void SaveLocations();
  void StartCalibration();
  void EndModes();
  void ApplyOptions(const VTeleAtlasOptions& options);
  // True when path holds one of the picture extensions after its first character.
  static bool HasPictureExtension(const char* path);

  VCalibratedBitmap* GetBitmap() const { return m_pBitmap.get(); }

  CString m_strDataFile;
  COLORREF m_crBackground = RGB(255, 255, 191);
  int32_t m_nCalibrationStep = 0;
  bool m_bAddLocation = false;
  bool m_bDisplayLocations = true;
  VGPSLocationArray m_arrLocations;
  std::unique_ptr<VCalibratedBitmap> m_pBitmap;
  double m_dScaleFactor = 1.0;
  bool m_bDoubleBuffer = true;
  HCURSOR m_hSavedCursor = nullptr;
  HBITMAP m_pBackBuffer = nullptr;
  HGDIOBJ m_pOldBitmap = nullptr;
  HBITMAP m_hDibSection = nullptr;
  HGDIOBJ m_hOldObject = nullptr;
  HWND m_pToolTip = nullptr;
  bool m_bViewChanged = false;
  bool m_bPrinting = false;

  // Shared by every bitmap-map window of the process; re-entrant.
  static CCriticalSection s_lock;

 protected:
  void OnDraw(HDC hDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnLButtonUp(UINT nFlags, POINT point) override;
  void OnLButtonDblClk(UINT nFlags, POINT point) override;
  void OnRButtonUp(UINT nFlags, POINT point) override;

 private:
  bool EnsurePictureFile();
  void OnPaintMap(HDC hdc, const RECT* rect);
  HDC BeginPaintBuffer(HDC target, const RECT& rect, bool doubleBuffer);
  void EndPaintBuffer(HDC target, const RECT& rect, HDC memory);
  void DrawEmptyMap(HDC hdc, const RECT& client);
  void AddLocationAt(POINT point);
  // The view changed: flag it and repaint the whole window with erasing.
  void Repaint();
  // Back to the standard cursor, with the focus, after a mode ended.
  void ResetCursor();
  bool InEdgeZone(POINT point) const;
};

namespace Maps {
// The factory's maker for Maps::Bitmap.
VMapWnd* MakeTeleAtlasMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
// The open dialog for a map picture (PNG, BMP, JPEG, GIF), starting from
// path; flags are added to OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
// OFN_FILEMUSTEXIST. The chosen file goes into path; false when cancelled.
bool ChoosePictureFile(HWND owner, CString& path, const char* defaultExtension, DWORD flags);
}  // namespace Maps
