// CNavrelCtrl: what the host reports of the control's place on the screen
// (the visible part, the windows that lie over it) and how the overlay is
// clipped and cut to it; the overlay holder's end.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "control/NavrelCtrl.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"

namespace {

// A z-order holds far fewer windows; the bound only keeps the walk finite
// should the order change under it.
constexpr int kMaxWalkedWindows = 65536;

void AddRect(HRGN region, const RECT& rect) {
  Base::UniqueRegion part(::CreateRectRgnIndirect(&rect));
  if (part) ::CombineRgn(region, region, part, RGN_OR);
}

}  // namespace

void CNavrelCtrl::DestroyOverlayHolder() {
  VLayeredWndHolder* holder = m_pOverlayHolder;
  if (!holder) return;
  m_pOverlayHolder = nullptr;
  holder->DestroyOverlay();
  delete holder;
}

void CNavrelCtrl::ClearOverlayRegion() {
  if (!m_pOverlayHolder) return;
  Base::UniqueRegion empty(::CreateRectRgn(0, 0, 0, 0));
  m_pOverlayHolder->SetRegion(empty);
}

void CNavrelCtrl::SetVisibleRect(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  m_visibleRect = RECT{x, y, Base::ClampToInt32(static_cast<int64_t>(x) + cx),
                       Base::ClampToInt32(static_cast<int64_t>(y) + cy)};
  if (!m_pOverlayHolder || !m_pMapWnd) return;
  m_pOverlayHolder->SetClipRect(m_visibleRect);
  FitOverlayToMap();
  InvalidateControl(true);
}

void CNavrelCtrl::SetOverlappingWindows(HWND first, uint32_t count) {
  if (!m_pOverlayHolder || !m_pMapWnd) return;
  // A new overlay window lies above the windows the host just placed.
  if (count != 0) m_pOverlayHolder->Recreate();

  // What the windows above the current one cover, in screen coordinates.
  Base::UniqueRegion covered(::CreateRectRgn(0, 0, 0, 0));
  const HWND overlay =
      m_pOverlayHolder->GetOverlay() ? m_pOverlayHolder->GetOverlay()->GetSafeHwnd() : nullptr;
  int walked = 0;
  for (HWND window = first; window && walked < kMaxWalkedWindows;
       window = ::GetWindow(window, GW_HWNDNEXT), ++walked) {
    // The overlay is the control's own picture: where it lies it covers
    // nothing, or it would cut itself away.
    if (overlay && window == overlay) continue;
    const bool own = m_hWnd && (window == m_hWnd || ::IsChild(window, m_hWnd));
    const bool visible = ::IsWindowVisible(window) != FALSE;
    if (own && !visible) {
      // The control is not on the screen: nothing to show, nothing to place.
      m_pOverlayHolder->Hide();
      return;
    }
    if (own) {
      RECT client{0, 0, 0, 0};
      ::GetClientRect(window, &client);
      if (client.right - client.left == 0 && client.bottom - client.top == 0) {
        m_pOverlayHolder->Hide();
      } else {
        ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // The part of the control that the windows above it cover stays
        // transparent.
        Base::UniqueRegion cut(::CreateRectRgnIndirect(&client));
        if (cut) {
          ::CombineRgn(cut, cut, covered, RGN_AND);
          m_pOverlayHolder->SetRegion(cut);
        }
      }
    }
    if (visible) {
      RECT bounds{0, 0, 0, 0};
      if (::GetWindowRect(window, &bounds)) AddRect(covered, bounds);
    }
  }

  FitOverlayToMap();
  InvalidateControl(true);
}

void CNavrelCtrl::OnMoving(UINT fwSide, LPRECT pRect) {
  VOleControl::OnMoving(fwSide, pRect);
  if (!m_pMapWnd || !m_pOverlayHolder) return;
  FitOverlayToMap();
  InvalidateControl(true);
}

void CNavrelCtrl::FitOverlayToMap() {
  RECT mapRect{0, 0, 0, 0};
  m_pMapWnd->GetMapScreenRect(&mapRect);
  m_pOverlayHolder->SetBounds(mapRect);
}
