// VMapWndMappleG: the MappleG map back-end (and the stand-in when the
// MappleX control is missing). It hosts the MappleG viewer as its only child
// window, converts between micro-degrees and the viewer's units, selects the
// viewer's map style by its stored name, draws a scale bar after every view
// change and reports each view change to the control. Without the viewer
// (no adapter library, or the viewer fails) it shows its placeholder and
// every map operation does nothing. MakeMappleGMapWnd is its factory maker.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maps/MapWnd.h"
#include "maps/MappleUnits.h"
#include "maps/mappleg/MappleGViewer.h"

inline int32_t MicroDegreesToMappleGUnits(double microDegrees) noexcept {
  return Maps::Mapple::MicroDegreesToUnits(microDegrees);
}
inline int32_t MappleGUnitsToMicroDegrees(double units) noexcept {
  return Maps::Mapple::UnitsToMicroDegrees(units);
}

class VMapWndMappleG : public VMapWnd, public INavrelCallback {
 public:
  // The setting key of the style name.
  static constexpr const char* kStyleKey = "MappleGStyle";
  // The text beside the empty-map symbol (language library).
  static constexpr UINT kIdsEmptyMap = 8196;
  // The viewer's zoom range and the level for "no level given".
  static constexpr int32_t kNearestZoom = 1000;
  static constexpr int32_t kWidestZoom = 5000000;
  static constexpr int32_t kDefaultZoom = 100000;
  // Room around a fitted track, in units (1/360 degree).
  static constexpr int32_t kFitMargin = 10000;
  // A fit takes at most this many zoom steps, whatever the viewer does.
  static constexpr int kMaxFitSteps = 100;
  // The viewer's window style.
  static constexpr DWORD kViewerStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

  // factory makes the viewer when the window is created (the adapter
  // library's loader unless a test gives another).
  VMapWndMappleG(IMapWndOwner* owner, const CString& moduleDirectory,
                 MappleGViewerFactory factory = &LoadMappleGViewer);
  VMapWndMappleG();
  ~VMapWndMappleG() override;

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

  // --- INavrelCallback: the viewer's view changed. 1 without a control to
  // report to, else 0. ---
  int32_t __stdcall OnViewChanged() override;

  // The viewer's style names into names and its further name as result;
  // without the viewer "" and names untouched.
  std::wstring GetStyles(std::vector<std::wstring>& names);
  // The style in use on the viewer; "" without it.
  std::wstring GetCurrentStyle();
  // Selects a style on the viewer; an empty name or no viewer: nothing.
  // m_strStyle is not changed.
  void ApplyStyle(const std::wstring& name);

  bool HasViewer() const noexcept { return m_pViewer != nullptr; }
  HWND GetViewerWindow() const noexcept { return m_hViewerWnd; }

  // The stored style name (key "MappleGStyle"); the option page sets it.
  std::wstring m_strStyle;

 protected:
  void OnDraw(HDC hDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;

 private:
  // The viewer's window while it still exists.
  HWND ViewerWindow() const;
  void SelectStoredStyle();
  void DrawScaleBar();
  bool PublishViewBounds();
  // The view's width and height in units (64 bits: no overflow).
  void ReadViewSize(int64_t& width, int64_t& height);
  // Ends the viewer; its window goes with it.
  void DestroyViewer();

  MappleGViewerFactory m_factory;
  std::unique_ptr<VMappleGViewer> m_pViewer;
  HWND m_hViewerWnd = nullptr;
  VGPSPosition m_ptCenterUnits{0.0, 0.0};
  VGPSPosition m_ptCornerUnits{0.0, 0.0};
};

namespace Maps {
// The factory's maker for Maps::MappleG.
VMapWnd* MakeMappleGMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
}  // namespace Maps
