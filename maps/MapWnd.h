// VMapWnd: the abstract map window that every map back-end implements, with
// its shared fields, the window it makes inside the control, and the factory
// that makes the back-end of a map type. TrackListAt walks track lists.
#pragma once

#include <windows.h>

#include <cstdint>

#include "gps/GPSObject.h"
#include "gps/GPSPosition.h"
#include "gps/GPSTrack.h"
#include "maps/MapTypes.h"
#include "maps/MapWndOwner.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/ole/CmdTarget.h"
#include "platform/ole/View.h"

class VOlePropertyPage;
class VMapWnd;

// The control's list of GPS objects; entry 0 is the second cursor's marker.
using VGPSObjectList = CList<VGPSObject*, VGPSObject*>;

// The element at index of a list of track positions, or null outside the list.
const VGPSPosition* TrackListAt(const CList<VGPSPosition>& positions, INT_PTR index);

// A box of micro-degrees, longitude x, latitude y.
struct VGeoBox {
  int64_t minX = 0;
  int64_t minY = 0;
  int64_t maxX = 0;
  int64_t maxY = 0;
};
// The box a fit to a track shows: the positions' bounding box (each
// coordinate truncated) with a tenth more on each side, integer division
// toward zero, the far side a tenth of the already widened extent. False
// for a null or empty list.
bool TrackBoxWithMargins(const CList<VGPSPosition>* positions, VGeoBox* box);

namespace Maps {
// Makes a back-end object (no window yet) for an owner and the module
// directory; null when it cannot. May throw std::bad_alloc.
using MapWndMaker = VMapWnd* (*)(IMapWndOwner* owner, const CString& moduleDirectory);

// Installs the maker of a back-end kind (1 to 6) and returns the one it
// replaces; null removes it. Other kinds are refused (null back, nothing
// stored). The module installs its back-ends once at start; tests put test
// back-ends in and restore the previous maker afterwards.
MapWndMaker SetMapWndMaker(Map type, MapWndMaker maker);
MapWndMaker GetMapWndMaker(Map type);

// The class of the MappleX control that type 2 needs.
extern const CLSID CLSID_MappleXControl;
}  // namespace Maps

// Ownership: made by the factory, owned by its creator until its window
// exists; from then on it deletes itself when its window is destroyed.
// Borrows the owner, the object list and the option maps handed to it.
// Thread: the GUI thread only.
class VMapWnd : public CView {
 public:
  // Name, style and control id of the map window inside the control.
  static constexpr const char* kWindowName = "MapWnd";
  static constexpr DWORD kWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  static constexpr UINT kControlId = 1002;
  // Bound of pixel tracks until the control sets its track size.
  static constexpr int32_t kDefaultMaxTrackPoints = 100;
  // Centre until SetCenter stores another: Greenwich, micro-degrees.
  static constexpr double kDefaultCenterLongitude = 0.0;
  static constexpr double kDefaultCenterLatitude = 51477800.0;

  VMapWnd(IMapWndOwner* owner, const CString& moduleDirectory);
  // For creation by class name only: no owner, no directory, centre (0, 0).
  VMapWnd();
  ~VMapWnd() override;

  // The factory: a new back-end of the kind (not yet a window), or null:
  // for kind 0 and unknown kinds, for a kind whose back-end is not part of
  // this build, for kind 2 when the MappleX control cannot be created in
  // process, and when the back-end could not be made. reason (may be null)
  // receives S_OK, E_INVALIDARG (no such kind), E_NOTIMPL (no back-end),
  // the failure of the MappleX probe, E_FAIL (the back-end refused) or
  // E_OUTOFMEMORY (making it threw).
  static VMapWnd* CreateMapWnd(IMapWndOwner* owner, const CString& moduleDirectory,
                               Maps::Map type, HRESULT* reason = nullptr);

  // The map window's class: CS_DBLCLKS (the bitmap map edits on double
  // clicks), no cursor, brush or icon.
  static const char* RegisterWindowClass();
  // Creates the window as child kControlId of parent with kWindowStyle and
  // the name "MapWnd". FALSE when it could not; the object then still
  // belongs to the caller.
  BOOL CreateMapWindow(CWnd* parent, const RECT& rect);

  // The module directory with its trailing separator.
  CString GetModuleDirectory() const { return m_moduleDirectory; }
  IMapWndOwner* GetOwner() const noexcept { return m_pOwner; }
  // Forwards a help request to the owner; nothing without one.
  void ShowHelp(uint32_t data, uint32_t command);

  int32_t GetMaxTrackPoints() const noexcept { return m_maxTrackPoints; }
  void SetMaxTrackPoints(int32_t maximum) noexcept { m_maxTrackPoints = maximum; }
  VGPSObjectList* GetObjectList() const noexcept { return m_pObjectList; }
  const VGPSPosition& GetStoredCenter() const noexcept { return m_center; }
  int32_t GetLastZoomLevel() const noexcept { return m_lastZoomLevel; }
  bool GetLastUseLevel() const noexcept { return m_lastUseLevel; }
  const RECT& GetMapClientRect() const noexcept { return m_mapClientRect; }

  // --- The operations every back-end implements, in slot order ---
  // Update-UI of a map command; true when handled (the back-end may set the
  // check mark). False for null.
  virtual bool OnUpdateMapCommand(CCmdUI* pCmdUI) = 0;
  // Runs a map command; true when handled.
  virtual bool OnMapCommand(UINT commandId) = 0;
  // Writes the back-end's own settings into the control's option map. Null: nothing.
  virtual void SaveSettings(CMapStringToString* options) = 0;
  // Reads the keys the back-end knows; others stay, missing keys keep the
  // defaults. Once, before the window exists. Null: nothing.
  virtual void LoadSettings(CMapStringToString* options) = 0;
  // A new option page owned by the caller, or null (the base has none);
  // measurementRunning shows the values read-only.
  virtual VOlePropertyPage* CreateOptionPage(bool measurementRunning);
  // Whether CreateOptionPage would give a page now, for the menus' update
  // rule. The base makes one and deletes it; back-ends that know answer
  // without making one.
  virtual bool HasOptionPage(bool measurementRunning);
  // Vendor or product, and version, of the map component; empty when unknown.
  virtual CString GetVendor() = 0;
  virtual CString GetVersion() = 0;
  // One step: 0 north, 1 east, 2 south, 3 west; other values do nothing.
  virtual void MapScroll(int direction) = 0;
  virtual void ZoomIn() = 0;
  virtual void ZoomOut() = 0;
  // The back-end's own scale; -1 without a map.
  virtual int32_t GetZoomLevel() = 0;
  // Level -1 is the widest view; useLevel false applies the back-end's
  // default. Back-ends call this base version, which stores both arguments.
  virtual void SetZoomLevel(int32_t level, bool useLevel) = 0;
  // Micro-degrees to client pixels; outputs untouched when not possible yet.
  virtual void GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) = 0;
  virtual void SetCenter(int32_t longitude, int32_t latitude) = 0;
  // The visible map area in screen coordinates.
  virtual void GetMapScreenRect(RECT* rect) = 0;
  // Centres on the position when it lies outside the view; true when moved.
  virtual bool MoveMap(int32_t longitude, int32_t latitude) = 0;
  // False, outputs untouched, when the centre is not known.
  virtual bool GetCenter(int32_t* longitude, int32_t* latitude) = 0;
  // Borrows the control's object list (stored here only).
  virtual void SetObjectList(VGPSObjectList* objects);
  // Pixel positions of every visible object with a known position.
  virtual void UpdateObjectPositions() = 0;
  // Fits the view to the positions; an empty list (or null) does nothing.
  virtual void ZoomToTrack(const CList<VGPSPosition>* positions) = 0;
  // One new track position to a pixel point of the track; null track: nothing.
  virtual void DrawPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track) = 0;
  // Rebuilds the pixel track of object, or of every object from the second
  // list entry on for null.
  virtual void DrawObjects(VGPSObject* object) = 0;
  // The map picture stretched into rect with the overlay over it (printing).
  virtual void DrawMapImage(HDC hdc, const RECT* rect) = 0;

 protected:
  // The base draws nothing; back-ends draw their placeholder here.
  void OnDraw(HDC hDC) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  // No erasing: the map covers the whole window.
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnSize(UINT nType, int cx, int cy) override;

  // Steps of the report after a view change, shared by the back-ends. The
  // back-end first publishes its corners (IMapWndOwner::SetMapCorners), then:
  // GetCenter handed to the owner; false without owner or centre.
  bool PublishViewCenter();
  // UpdateObjectPositions, DrawObjects for all, and the control repainted
  // with erasing; the repaint needs an owner.
  void RefreshAfterViewChange();

  // For every visible object of the list with a known position: its pixel
  // position through GeoToClient (outputs start at 0).
  void StoreObjectPositions();
  // The pixel track of object (null: of every object from the second list
  // entry on) rebuilt from its position history through GeoToClient, newest
  // first as PushTrackPoint extends it; while a measurement runs at most the
  // maximum of track points. Nothing for hidden tracks; the caller checks
  // that tracks are displayed.
  void RebuildPixelTracks(VGPSObject* object);
  // One new position through GeoToClient to the head of the pixel track,
  // bounded by the maximum of track points; a null track does nothing.
  void PushTrackPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track);

  // The picture of a map that is not there: white, the empty-map symbol at
  // (10, 10) and the text beside it, in the language's dialog font.
  void DrawPlaceholder(HDC hdc, const RECT& client, const char* text);
  // The module's cursor, or a system one when the module has none.
  static HCURSOR LoadModuleCursor(UINT id, LPCSTR fallback);

  void SetStoredCenter(const VGPSPosition& center) noexcept { m_center = center; }
  void SetMapClientRect(const RECT& rect) noexcept { m_mapClientRect = rect; }

  IMapWndOwner* m_pOwner = nullptr;
  CString m_moduleDirectory;
  VGPSObjectList* m_pObjectList = nullptr;
  int32_t m_lastZoomLevel = 0;
  bool m_lastUseLevel = false;
  VGPSPosition m_center;
  int32_t m_maxTrackPoints = kDefaultMaxTrackPoints;
  RECT m_mapClientRect{0, 0, 0, 0};
};

// A map window as a page or dialog that may outlive it keeps it: the map
// window deletes itself with its window (a map switch, the control's end),
// so each use asks whether that window is still this object's.
template <class TMapWnd>
class VMapWndRef {
 public:
  explicit VMapWndRef(TMapWnd* map = nullptr) noexcept
      : m_pMap(map), m_hWnd(map != nullptr ? map->GetSafeHwnd() : nullptr) {}
  // The map window while it lives; null for none or one that is gone. One
  // without a window yet (made but not created) counts as alive.
  TMapWnd* Get() const {
    if (m_pMap == nullptr) return nullptr;
    if (m_hWnd != nullptr &&
        (!::IsWindow(m_hWnd) || CWnd::FromHandlePermanent(m_hWnd) != static_cast<CWnd*>(m_pMap)))
      return nullptr;
    return m_pMap;
  }

 private:
  TMapWnd* m_pMap;
  HWND m_hWnd;
};
