// IMapWndOwner: what a map window and the map chooser see of the control that
// owns them. The control implements it; tests implement it with a recorder.
// All calls are made on the GUI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "gps/GPSPosition.h"
#include "platform/CString.h"

class IMapWndOwner {
 public:
  // The control's window: parent of the map window and of the map chooser;
  // null while the control has no window.
  virtual HWND GetControlWindow() const = 0;

  // --- View reports, in the order a back-end makes them after a view change ---
  // The visible area: west longitude, north latitude (first corner), east
  // longitude, south latitude (second corner), micro-degrees.
  virtual void SetMapCorners(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) = 0;
  // The visible centre, micro-degrees; true when that point was stored already.
  virtual bool SetMapCenterPoint(int32_t lon, int32_t lat) = 0;
  // Repaints the control (and so the overlay and the info window).
  virtual void InvalidateControl(bool erase) = 0;

  // --- The view as reported, for back-ends that convert through it ---
  // True once centre and both corners are known (none exactly (0, 0)).
  virtual bool HasMapGeometry() const = 0;
  virtual const VGPSPosition& GetMapCenterPoint() const = 0;
  virtual const VGPSPosition& GetMapFirstCorner() const = 0;
  virtual const VGPSPosition& GetMapSecondCorner() const = 0;

  // --- State of the control ---
  virtual bool IsTrackDisplayed() const = 0;
  virtual bool IsMeasurementRunning() const = 0;
  virtual bool IsBrisenHost() const = 0;
  // Telephone country code of the user-interface language (1, 49, 81).
  virtual int32_t GetLanguageCode() const = 0;
  // Host directories of kind 0, 1 and 3, each ending in a separator or empty.
  virtual const CString& GetHostDirectory() const = 0;
  virtual const CString& GetHostDirectory1() const = 0;
  virtual const CString& GetHostDirectory3() const = 0;
  // path made absolute against baseDirectory; empty for an empty path.
  virtual CString ResolveRelativePath(const CString& path, const CString& baseDirectory) const = 0;

  // --- Overlay ---
  // Places the overlay over a screen rectangle; resetRegion gives it an empty region.
  virtual void SetOverlayRect(const RECT* screenRect, bool resetRegion) = 0;
  // Paints the overlay's content into hdc within rect (printing, captures);
  // keepPositions false recomputes pixel positions and tracks first.
  virtual void RefreshObjectsOnMap(HDC hdc, const RECT* rect, bool keepPositions) = 0;

  // A help request: help data (context id) and help command, as the control's
  // own help road takes them.
  virtual void ShowHelp(uint32_t data, uint32_t command) = 0;

 protected:
  // Not deleted through this interface: the control owns itself.
  ~IMapWndOwner() = default;
};
