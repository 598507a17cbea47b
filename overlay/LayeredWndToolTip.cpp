// VLayeredWndCustomMFCToolTipCtrl: the overlay's tooltip painting.
#include "overlay/LayeredWndToolTip.h"

void VLayeredWndCustomMFCToolTipCtrl::OnPaint() {
  // The overlay's texts may change under a tip that stays up (a hover that
  // ends, a mark that moves): the whole tip is repainted, then the standard
  // painting runs.
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  VCustomMFCToolTipCtrl::OnPaint();
}
