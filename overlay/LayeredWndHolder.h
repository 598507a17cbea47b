// VLayeredWndHolder: what the control owns per map window to reach its
// transparent overlay: the overlay window object, the geographic
// transformation of the graphic objects, the overlay's screen rectangle, the
// host's clip rectangle and the hidden state.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Collections.h"

class CNavrelCtrl;
class VGPSObject;
class VGpsCoordTransformation;
class VLayeredWnd;
class VMapWnd;

class VLayeredWndHolder {
 public:
  // Makes the window object (no window yet) and a transformation over the
  // map window; rectangles empty, offsets 0, not hidden.
  VLayeredWndHolder(VMapWnd* mapWindow, CNavrelCtrl* control);
  VLayeredWndHolder(const VLayeredWndHolder&) = delete;
  VLayeredWndHolder& operator=(const VLayeredWndHolder&) = delete;
  // Destroys the overlay window, deletes the window object and the
  // transformation.
  ~VLayeredWndHolder();

  // False without a map window (the caller then deletes the holder); else
  // the overlay window is created over rect, owned by the map window.
  bool CreateOverlay(const RECT& rect);
  void SetObjectList(CList<VGPSObject*, VGPSObject*>* objects);
  // Stores the host's visible rectangle and clears the hidden state.
  void SetClipRect(const RECT& clipRect);
  // Places the overlay: the map's screen rectangle cut to the clip rectangle.
  void SetBounds(const RECT& mapScreenRect);
  // Copies region into the overlay's excluded region; clears hidden.
  void SetRegion(HRGN region);
  void Hide();
  void Redraw();
  // The overlay's content into a foreign device context (capture, print).
  void RedrawScaled(HDC dc, const RECT& rect);
  void Recreate();
  void DestroyOverlay();

  VGpsCoordTransformation* GetTransformation() const { return m_pTransformation; }
  VLayeredWnd* GetOverlay() const { return m_pOverlay; }
  VMapWnd* GetMapWindow() const { return m_pMapWindow; }
  CNavrelCtrl* GetControl() const { return m_pControl; }
  const RECT& GetRect() const { return m_rect; }
  const RECT& GetLastPaintedRect() const { return m_lastPaintedRect; }
  const RECT& GetClipRect() const { return m_clipRect; }
  int32_t GetOffsetX() const { return m_offsetX; }
  int32_t GetOffsetY() const { return m_offsetY; }
  bool IsHidden() const { return m_hidden; }

 private:
  VLayeredWnd* m_pOverlay = nullptr;
  VMapWnd* m_pMapWindow = nullptr;
  CNavrelCtrl* m_pControl = nullptr;
  VGpsCoordTransformation* m_pTransformation = nullptr;
  RECT m_rect{0, 0, 0, 0};
  RECT m_lastPaintedRect{0, 0, 0, 0};
  RECT m_clipRect{0, 0, 0, 0};
  int32_t m_offsetX = 0;
  int32_t m_offsetY = 0;
  bool m_hidden = false;
};
