// VMapWndMapPoint: the map back-end over the hosted MapPoint control. It
// opens a MapPoint map or template in the control, drives it by dispatch id,
// follows its view changes (posted to itself as 0x500), zooms by the map's
// altitude, draws thinned pixel tracks, prints through the map picture the
// control copies to the clipboard, and shows a placeholder when the control
// cannot be created. MakeMapPointMapWnd is its factory maker.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "maps/MapWnd.h"
#include "maps/mappoint/MappointCtrl.h"
#include "platform/CString.h"

// The back-end's settings; also what its option page edits.
struct VMapPointSettings {
  int32_t Units = -1;
  double Altitude = 0.0;
  bool ToolbarVisible[4] = {false, false, false, true};
  int32_t PaneState = 3;
  CString MapFileName;
};

namespace MapPoint {
// The centre of a view from distances only (all in the map's units): D the
// distance from pole to pole, toNorth the centre's distance to the north
// pole, toEquatorMeridian its distance to the point on the prime meridian at
// its own latitude (asked with the latitude computed first), toWest its
// distance to (0, -90). Degrees; the longitude is 0 at the poles.
double LatitudeFromDistances(double D, double toNorth);
double LongitudeFromDistances(double D, double latitude, double toMeridianPoint, double toWest);

// Copies the key toPath under root from fromPath (every subkey, value, type
// and data, of any size) when toPath does not exist and fromPath does. A
// copy that fails half-way is removed again. True when toPath exists
// afterwards.
bool CopySettingsKey(HKEY root, const char* fromPath, const char* toPath);

// The first "*.ptt", else "*.ptm", in the "Samples\" folder beside the
// control's server file (root\CLSID\{class}\InprocServer32, else
// InprocHandler32, default value). False when the registry or the folder
// gives none.
bool FindSampleMap(HKEY classesRoot, CString& file);
}  // namespace MapPoint

class VMapWndMapPoint : public VMapWnd {
 public:
  // Posted to itself when the control reports a view change.
  static constexpr UINT kViewChangedMessage = WM_USER + 0x100;
  // Language strings: the placeholder's text and the heading of a map that
  // does not open.
  static constexpr UINT kIdsMissing = 8148;
  static constexpr UINT kIdsOpenFailed = 8149;
  // MapPoint's own user settings: the version the control reads, made from
  // the newer one when only that exists.
  static constexpr const char* kSettingsKey = "Software\\Microsoft\\MapPoint\\16.0";
  static constexpr const char* kNewerSettingsKey = "Software\\Microsoft\\MapPoint\\17.0";

  VMapWndMapPoint(IMapWndOwner* owner, const CString& moduleDirectory);
  ~VMapWndMapPoint() override;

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

  // --- Further operations ---
  // Opens the settings' map file (a sample map when it names none); false
  // when no map is open afterwards.
  bool OpenMap();
  // The option page's record: the map is reopened when its file changed
  // (ignoring case); a failed reopen keeps the previous record.
  void ApplySettings(const VMapPointSettings& settings);
  void CopyRegistrySettings();
  // The control's child window titled "Map Control" (depth first); null.
  HWND FindMapControlWindow() const;
  bool PublishViewBounds();
  bool PublishViewCenter();
  void OnViewChanged();

  const VMapPointSettings& GetSettings() const noexcept { return m_settings; }
  double GetAppliedAltitude() const noexcept { return m_appliedAltitude; }
  CMappointCtrl* GetControl() const noexcept { return m_pControl.get(); }
  bool IsMapOpen() const noexcept { return m_mapOpen; }
  const RECT& GetViewMarginRect() const noexcept { return m_viewMargin; }

 protected:
  void OnDraw(HDC hDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  // The control's window exists (it may still have no map).
  bool HasControlWindow() const;
  // The active map, or an empty one without control or map; throws on an
  // automation error.
  VMapPointMap ActiveMap() const;
  // A view change of ours on the active map, keeping its saved flag; an
  // automation error ends it.
  void ChangeView(const std::function<void(const VMapPointMap&)>& change);
  void OnMouseDown(CAxEventArgs& args);
  void ApplyToolbars() const;
  bool IsInsideView(double longitude, double latitude) const;
  void DrawObjectTrack(VGPSObject* object, const VMapPointMap& map);
  // Pixel of a micro-degree position through a location at altitude 100;
  // false when the map cannot say.
  bool PixelOf(const VMapPointMap& map, int32_t longitude, int32_t latitude, int32_t* x,
               int32_t* y) const;

  VMapPointSettings m_settings;
  double m_appliedAltitude = 0.0;
  std::unique_ptr<CMappointCtrl> m_pControl;
  RECT m_viewMargin{0, 0, 0, 0};
  bool m_mapOpen = false;
  bool m_firstViewReport = true;
};

namespace Maps {
// The factory's maker for Maps::MapPoint.
VMapWnd* MakeMapPointMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
}  // namespace Maps
