// CNavrelCtrl::XTelmiraActiveX5 and WM_PRINTCLIENT: the host prints the
// control into a device context of its own; the control's client area is
// scaled into the host's rectangle and the map window draws its picture
// with the overlay over it.
#include <windows.h>

#include "control/NavrelCtrl.h"
#include "info/InfoWnd.h"
#include "maps/MapWnd.h"
#include "platform/ComBoundary.h"
#include "platform/ole/Module.h"
#include "ui/ViewportScaling.h"

namespace {

// What WM_PRINT asks of the window: frame, client area and background, owned
// windows; the children draw through the control itself.
constexpr LPARAM kPrintFlags = PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_OWNED;

}  // namespace

// target is in the logical units of hdc. E_POINTER without either,
// E_INVALIDARG for an empty target or a handle that is no device context,
// E_FAIL while the control has no window; S_OK once printed.
STDMETHODIMP CNavrelCtrl::XTelmiraActiveX5::PrintToDC(HDC hdc, RECT* target) {
  TELMIRA_PART_PROLOGUE(TelmiraActiveX5)
  if (!hdc || !target) return E_POINTER;
  if (target->right <= target->left || target->bottom <= target->top) return E_INVALIDARG;
  const DWORD type = ::GetObjectType(hdc);
  if (type != OBJ_DC && type != OBJ_MEMDC && type != OBJ_ENHMETADC && type != OBJ_METADC)
    return E_INVALIDARG;
  if (!pThis->m_hWnd) return E_FAIL;
  return Base::ComBoundary([&]() -> HRESULT {
    RECT client{0, 0, 0, 0};
    ::GetClientRect(pThis->m_hWnd, &client);
    Ui::Drawing::VViewportScaling scaling(hdc, MM_ISOTROPIC, *target, client, false);
    pThis->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(hdc), kPrintFlags);
    return S_OK;
  });
}

void CNavrelCtrl::OnPrintClient(HDC hdc, LPARAM flags) {
  if (!hdc) return;
  if (m_displayInfo && m_pInfoWnd && m_pInfoWnd->IsWindow())
    m_pInfoWnd->SendMessage(WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags);
  if (!m_pMapWnd || !m_pMapWnd->IsWindow()) return;
  RECT map{0, 0, 0, 0};
  ::GetClientRect(m_pMapWnd->m_hWnd, &map);
  const LONG width = map.right, height = map.bottom;
  ::MapWindowPoints(m_pMapWnd->m_hWnd, m_hWnd, reinterpret_cast<POINT*>(&map), 2);
  // The map draws at its own client origin; the context is the caller's
  // again afterwards, for the children a WM_PRINT may still print.
  const int saved = ::SaveDC(hdc);
  ::OffsetWindowOrgEx(hdc, -map.left, -map.top, nullptr);
  const RECT picture{0, 0, width, height};
  m_pMapWnd->DrawMapImage(hdc, &picture);
  if (saved != 0) ::RestoreDC(hdc, saved);
}

BOOL CNavrelCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_PRINTCLIENT) {
    OnPrintClient(reinterpret_cast<HDC>(wParam), lParam);
    *pResult = 0;
    return TRUE;
  }
  return VOleControl::OnWndMsg(message, wParam, lParam, pResult);
}
