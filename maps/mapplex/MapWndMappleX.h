// VMapWndMappleX: the MappleX map back-end. It hosts the MappleX control as
// its only child window and drives it by dispatch id: positions in units of
// 1/3 600 000 degree, the zoom as a map level (0..2) with a percent
// (50..1000) inside it, a scale bar after every view change, the user's
// locations as the control's symbols, edge scrolling, the context menu and
// the placing of locations from the control's mouse events, and the view
// report to the control. Without the control it shows its placeholder and
// every map operation does nothing. MakeMappleXMapWnd is its factory maker.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "maps/MapWnd.h"
#include "maps/MappleUnits.h"
#include "maps/mapplex/GPSLocationMappleX.h"
#include "maps/mapplex/MappleXCtrl.h"
#include "maps/mapplex/MappleXLocationSite.h"

inline int32_t MicroDegreesToMappleXUnits(double microDegrees) noexcept {
  return Maps::Mapple::MicroDegreesToUnits(microDegrees);
}
inline int32_t MappleXUnitsToMicroDegrees(double units) noexcept {
  return Maps::Mapple::UnitsToMicroDegrees(units);
}

// The style name and the location labels' settings that the option page edits.
struct VMappleXOptions {
  // The control's map style; empty keeps the control's own.
  CString MapStyle;
  COLORREF ColFont = RGB(0, 0, 0);
  COLORREF ColFontBG = RGB(0xC0, 0xC0, 0xC0);
  // Codes the control gives meaning to.
  int32_t FontSize = 1;
  int32_t TextStyle = 0;
};

// The 8-bit form of a name the control gives (Shift-JIS, or the thread's
// code page for a name without a Shift-JIS form), and back: Japanese style
// names then survive the configuration's text exchange in a process of any
// code page.
CString MappleXTextFromWide(const std::wstring& text);
std::wstring MappleXTextToWide(const CString& text);

class VMapWndMappleX : public VMapWnd, public IMappleXLocationSite {
 public:
  // Map commands of this back-end.
  static constexpr UINT kCmdShowLocations = 40005;
  static constexpr UINT kCmdLocationList = 40018;
  static constexpr UINT kCmdAddLocation = 40019;
  // Clicks and the pointer this close to an edge scroll the map.
  static constexpr int kEdgeZone = 20;
  // The text beside the empty-map symbol (language library).
  static constexpr UINT kIdsEmptyMap = 8167;
  // The zoom: levels 0 (widest) to 2, percent 50 to 1000 inside a level.
  static constexpr int16_t kMaxLevel = 2;
  static constexpr int16_t kMinPercent = 50;
  static constexpr int16_t kMaxPercent = 1000;
  // Room around a fitted track, in units (1/360 degree).
  static constexpr int32_t kFitMargin = 10000;
  // A fit takes at most this many zoom steps, whatever the control does.
  static constexpr int kMaxFitSteps = 100;
  // A search for a free symbol id asks at most this often per location.
  static constexpr int kMaxSymbolIdProbes = 65536;

  VMapWndMappleX(IMapWndOwner* owner, const CString& moduleDirectory);
  VMapWndMappleX();
  ~VMapWndMappleX() override;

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

  // --- IMappleXLocationSite (MoveMap above) ---
  using VMapWnd::ShowHelp;
  void ShowHelp(UINT helpId) override;
  bool HasMapControl() const override { return m_pMapX != nullptr; }
  int32_t GetIconCount() override;
  HICON GetIconHandle(int32_t icon) override;
  bool GetCenterUnits(int32_t* x, int32_t* y) override;

  // New options from the page: the labels are shown again with them.
  void ApplyOptions(const VMappleXOptions& options);
  // Removes the locations' symbols and, while locations are displayed, adds
  // them again.
  void ShowLocationSymbols();
  void LoadLocations();
  // False when the file could not be written (the user has been told).
  bool SaveLocations();
  // Asks for a new location at a position in units; ends the placement mode.
  void AddLocationAt(int32_t x, int32_t y);
  // The list dialog; OK replaces the locations.
  void EditLocationList();

  // --- The control's events ---
  void OnMapKeyPress(int16_t key);
  void OnMapKeyDown(int16_t key, int16_t shift);
  void OnMapMouseDown(int16_t button, int16_t shift, int32_t x, int32_t y);
  void OnMapMouseMove(int16_t button, int16_t shift, int32_t x, int32_t y);
  void OnMapClick(int16_t button, int32_t x, int32_t y);
  void OnMapButtonReleased(int16_t button, int32_t x, int32_t y);
  void OnViewChanged();

  // The control; null while it does not exist.
  VMappleXCtrl* GetMapControl() const noexcept { return m_pMapX.get(); }

  VMappleXOptions m_options;
  int16_t m_nMapLevel = 0;
  int16_t m_nZoomPercent = 200;
  bool m_bDisplayLocations = false;
  bool m_bAddLocation = false;
  VGPSLocationMappleXArray m_arrLocations;

 protected:
  void OnDraw(HDC hDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;

 private:
  // Ctrl held (the control's own key state is not reported with every event).
  static bool ControlKeyHeld();
  void CreateMapControl();
  void DrawScaleBar();
  bool PublishViewBounds();
  // The control window's client rectangle; empty without the control.
  RECT MapClientRect() const;
  // Sets (level, percent) on the control and stores them.
  void ApplyZoom(int16_t level, int16_t percent);

  std::unique_ptr<VMappleXCtrl> m_pMapX;
  VGPSPosition m_ptCenterUnits{0.0, 0.0};
  VGPSPosition m_ptCornerUnits{0.0, 0.0};
};

namespace Maps {
// The factory's maker for Maps::MappleX (the factory has checked that the
// control can be created).
VMapWnd* MakeMappleXMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
}  // namespace Maps
