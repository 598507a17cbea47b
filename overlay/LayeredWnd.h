// VLayeredWnd: the transparent per-pixel-alpha popup window that lies over
// the visible part of the map. It shows what the painter draws and turns
// mouse actions into cursor shapes, mark drags along a track, cursor moves,
// tooltips, hover highlighting and pointer events for the host.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "overlay/LayeredWndPainter.h"
#include "platform/Collections.h"
#include "platform/Handles.h"
#include "platform/ole/Wnd.h"
#include "ui/CustomMFCToolTipCtrl.h"

class CNavrelCtrl;
class VGPSObject;
class VLayeredWndHolder;
class VLayeredWndCustomMFCToolTipCtrl;
namespace Figra {
class VFigraObject;
}

// Hit region of one image mark (overlay client coordinates).
struct VLayerObjectMarker {
  Base::UniqueRegion region;
  VGPSObject* object = nullptr;
};

// Hit rectangle of one track mark (overlay client coordinates).
struct VLayerObjectTrackPoint {
  RECT rect{0, 0, 0, 0};
  VGPSObject* object = nullptr;
  int64_t time = 0;  // ns
};

class VLayeredWnd : public CWnd, public Ui::Controls::ICustomMFCToolTipTextProvider {
 public:
  VLayeredWnd(VLayeredWndHolder* holder, CNavrelCtrl* control);
  ~VLayeredWnd() override;

  // The popup (WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW,
  // WS_POPUP | WS_VISIBLE | WS_DISABLED, "GpsLayeredWnd") at rect, owned by
  // owner; null when it cannot be made.
  HWND Create(CWnd* owner, const RECT& rect);

  // The window paint over screenRect (the holder's rectangle).
  void Paint(const RECT& screenRect);
  // The same picture into a foreign device context, scaled; the hit lists
  // keep describing the window's picture.
  void PaintTo(HDC dc, const RECT& rect, double scaleX, double scaleY);

  void SetObjectList(CList<VGPSObject*, VGPSObject*>* objects) { m_pObjects = objects; }
  bool HasObjectList() const { return m_pObjects != nullptr; }
  CList<VGPSObject*, VGPSObject*>* GetObjectList() const { return m_pObjects; }
  // Copies region into the excluded region (null: an empty region).
  void SetRegion(HRGN region);
  HRGN GetExcludedRegion() const { return m_excludedRegion.Get(); }
  // Excluded region := rect, then the window is made fully transparent.
  void HideOverlay(const RECT& rect);

  void ClearHitLists();
  // The painter's records; the lists take ownership (of region as well).
  void AddMarker(HRGN region, VGPSObject* object);
  void AddTrackPoint(const RECT& rect, VGPSObject* object, int64_t time);
  // The painter has the last paint's track-point records ready but has not
  // added them: the first look at the list asks it to (a paint while
  // measuring then costs nothing for records nobody asks for).
  void SetTrackPointsPending() { m_trackPointsPending = true; }
  int HitTestMarker(POINT point) const;
  int HitTestTrackPoint(POINT point) const;
  Figra::VFigraObject* HitTestFigraObject(POINT point) const;
  const VLayerObjectTrackPoint* FindDragTarget(POINT point) const;
  void UpdateHover(POINT point, bool forceLeave, UINT keyFlags);
  // Kinds: 0 pointer moved, 1 left down, 2 left up, 3 right down, 4 right up.
  void SendFigraEvent(int kind, UINT keyFlags, POINT point);
  virtual void RelayEvent(UINT message, WPARAM wParam, LPARAM lParam);
  // The control forgets a graphic object: no hover of it stays behind.
  void ForgetFigraObject(Figra::VFigraObject* object);

  // ICustomMFCToolTipTextProvider
  void GetToolTipText(CString& label, CString& description) override;
  // The tooltip texts for an overlay client point (GetToolTipText asks with
  // the cursor's position).
  void GetToolTipTextAt(POINT point, CString& label, CString& description);
  // The cursor handler for the mouse message that caused WM_SETCURSOR, with
  // the pointer at point (overlay client coordinates); always TRUE.
  BOOL HandleCursorMessage(UINT message, POINT point);
  // The cursor position less the window rectangle's top-left corner.
  POINT GetClientCursorPoint() const;
  VLayeredWndCustomMFCToolTipCtrl* GetToolTip() const { return m_pToolTip; }

  VLayeredWndHolder* GetHolder() const { return m_pHolder; }
  CNavrelCtrl* GetControl() const { return m_pControl; }
  VLayeredWndPainter& GetPainter() { return m_painter; }
  Figra::VFigraObject* GetHovered() const { return m_pHovered; }
  bool IsDragging() const { return m_dragging; }
  // Pattern brush of the all-zero bitmap: clears pixels to transparent.
  HBRUSH GetClearBrush() const { return m_clearBrush.Get(); }
  const CList<VLayerObjectMarker*, VLayerObjectMarker*>& GetMarkers() const { return m_markers; }
  const CList<VLayerObjectTrackPoint*, VLayerObjectTrackPoint*>& GetTrackPoints() const {
    ProvideTrackPoints();
    return m_trackPoints;
  }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  BOOL OnSetCursor(HWND hWnd, UINT nHitTest, UINT message) override;
  // WM_CAPTURECHANGED (no typed handler in CWnd).
  void OnCaptureChanged();
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnLButtonUp(UINT nFlags, POINT point) override;
  void OnRButtonDown(UINT nFlags, POINT point) override;
  void OnRButtonUp(UINT nFlags, POINT point) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  friend class LayeredWndTestAccess;
  // The marker at index, or null.
  VLayerObjectMarker* MarkerAt(int32_t index) const;
  VLayerObjectTrackPoint* TrackPointAt(int32_t index) const;
  // The pending track-point records added by the painter.
  void ProvideTrackPoints() const;
  bool IsSecondCursorMarker(const VGPSObject* object) const;
  // Whether object is still in the GPS object list the overlay paints: the
  // hit lists keep the pointers until the next paint, and the control may
  // delete objects in between.
  bool IsLiveObject(const VGPSObject* object) const;
  // Whether object is still in the control's display list.
  bool IsLiveFigraObject(const Figra::VFigraObject* object) const;
  // TTM_POP on the tooltip when it has a window.
  void PopToolTip();
  // The window paint over the holder's rectangle.
  void PaintOverHolderRect();
  // Releases the mouse capture when this window holds it.
  void ReleaseOwnCapture();

  VLayeredWndHolder* m_pHolder = nullptr;
  CNavrelCtrl* m_pControl = nullptr;
  CList<VGPSObject*, VGPSObject*>* m_pObjects = nullptr;
  bool m_dragging = false;
  int32_t m_dragIndex = -1;
  CList<VLayerObjectMarker*, VLayerObjectMarker*> m_markers{10};
  CList<VLayerObjectTrackPoint*, VLayerObjectTrackPoint*> m_trackPoints{10};
  // What m_trackPoints points to (a deque keeps its elements in place).
  std::deque<VLayerObjectTrackPoint> m_trackPointStore;
  mutable bool m_trackPointsPending = false;
  // The same records in list order, and their rectangles side by side: the
  // mouse handlers hit-test every move against up to some 10^5 track marks.
  std::vector<VLayerObjectTrackPoint*> m_trackPointIndex;
  std::vector<RECT> m_trackPointRects;
  bool m_inSetCursor = false;
  Figra::VFigraObject* m_pHovered = nullptr;
  VLayeredWndCustomMFCToolTipCtrl* m_pToolTip = nullptr;
  VLayeredWndPainter m_painter{this};
  bool m_sendingEvent = false;
  Base::UniqueRegion m_excludedRegion;
  Base::UniqueBitmap m_clearBitmap;
  Base::UniqueBrush m_clearBrush;
};
