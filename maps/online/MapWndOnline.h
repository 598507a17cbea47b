// VMapWndOnline: the online map back-end. A map page in the browser view
// (the street map online or from a local tile folder, the Google page, or
// the no-connection page), driven only through the page's script
// functions; the page's view events become view reports to the control.
// MakeOnlineGoogleMapWnd and MakeOnlineOsmMapWnd are its factory makers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>

#include "maps/MapWnd.h"
#include "maps/online/OnlineMapOptions.h"
#include "platform/CString.h"
#include "platform/OleTypes.h"

class VHtmlView;
class VWebPage;

class VMapWndOnline : public VMapWnd {
 public:
  enum Mode : int32_t { kModeGoogle = 0, kModeOsm = 1 };

  // The view change the page's event posts to the map window.
  static constexpr UINT kViewChangedMessage = WM_USER + 0x100;
  static constexpr UINT kCmdReloadMap = 40037;
  // The page's event word that asks for a view report.
  static constexpr const char* kViewEvent = "InvalidateMarkerAndTrack";
  // The map area is the browser's client area less these (the page's view).
  static constexpr int kRightMargin = 15;
  static constexpr int kBottomMargin = 1;
  static constexpr UINT kBrowserViewId = 1;
  // The text beside the placeholder picture.
  static constexpr const char* kPlaceholderText = "Could not create HTML view!";
  // The Google page's address.
  static constexpr const char* kGooglePageAddress = "https://maps.google.com/";

  VMapWndOnline(IMapWndOwner* owner, const CString& moduleDirectory, int32_t mode);
  VMapWndOnline();
  ~VMapWndOnline() override;

  // --- VMapWnd ---
  bool OnUpdateMapCommand(CCmdUI* pCmdUI) override;
  bool OnMapCommand(UINT commandId) override;
  void SaveSettings(CMapStringToString* options) override;
  void LoadSettings(CMapStringToString* options) override;
  VOlePropertyPage* CreateOptionPage(bool measurementRunning) override;
  bool HasOptionPage(bool measurementRunning) override;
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

  // Chooses the page for the mode, the options and the connection, and opens it.
  void LoadPage();
  // A cancelled event navigation of the page (called by the browser view).
  void OnPageEvent(const char* url);
  // A page has loaded: size, centre and zoom again, and the Google map type.
  void OnDocumentComplete();
  const VOnlineMapOptions& GetOnlineOptions() const noexcept { return m_options; }
  // Takes the options and reloads the page when the offline flag or the
  // tile folder changed.
  void SetOnlineOptions(const VOnlineMapOptions& options);

  int32_t GetMode() const noexcept { return m_nMode; }
  int32_t GetGoogleMapTypeId() const noexcept { return m_nGoogleMapTypeId; }
  VHtmlView* GetBrowserView() const noexcept { return m_pBrowserView; }
  // The page the last LoadPage opened (empty for the blank page).
  const CString& GetPageAddress() const noexcept { return m_pageAddress; }

 protected:
  void OnDraw(HDC hDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;
  int OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  // The browser view over the client area, the user agent, silence, the page.
  int CreateHtmlView();
  LRESULT OnViewChanged();
  bool PublishViewBounds();
  // The page's script, or null without a browser view.
  const VWebPage* Page() const;
  // Calls the page's function with the numbers; the failure answer (VT_BOOL
  // false) without a browser view and when the answer cannot be copied.
  Base::Variant Script(const char* name, std::initializer_list<double> args = {}) const;
  // The page function's answer as text; empty when it gives none.
  CString ScriptTextOf(const char* name) const;
  void Navigate(const CString& address);
  // The tile folder to open: the chosen or the default one, made absolute
  // against the host's directory.
  CString TilesFolder() const;
  void ClientSize(int* width, int* height) const;

  VHtmlView* m_pBrowserView = nullptr;
  VOnlineMapOptions m_options;
  int32_t m_nMode = kModeOsm;
  int32_t m_nGoogleMapTypeId = 1;
  CString m_pageAddress;
};

namespace Maps {
// The factory's makers for Maps::OnlineGoogle and Maps::OnlineOsm.
VMapWnd* MakeOnlineGoogleMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
VMapWnd* MakeOnlineOsmMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
}  // namespace Maps
