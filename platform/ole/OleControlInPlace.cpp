// COleControl's in-place side: the activation state machine (in-place and UI
// activation and their reversal), IOleInPlaceObject, IOleInPlaceActiveObject,
// and the focus and mouse-activation handlers that lead to UI activation.
#include "platform/ole/OleControl.h"

#include "platform/FlagScope.h"

namespace {

// IOleControlSite::TranslateAccelerator's modifier bits (KEYMODIFIERS), which
// the MinGW headers do not define.
constexpr DWORD kKeyModShift = 1;
constexpr DWORD kKeyModControl = 2;
constexpr DWORD kKeyModAlt = 4;

bool IsWithin(HWND root, HWND wnd) {
  return root && wnd && (wnd == root || ::IsChild(root, wnd));
}


}  // namespace

// In-place activation asks the site, in this order: CanInPlaceActivate,
// OnInPlaceActivate, GetWindow, GetWindowContext; then the window is created
// as a child of the site's window, placed, clipped and shown, and the client
// site's ShowObject is called. UI activation then calls OnUIActivate, the
// frame's and the document's SetActiveObject and SetBorderSpace(null), and
// takes the focus. A failure after OnInPlaceActivate is undone with
// OnInPlaceDeactivate, so the site sees balanced calls.
HRESULT COleControl::OnActivateInPlace(BOOL bUIActivate, LPMSG) {
  // Focus messages raised by our own SetFocus come back here.
  if (m_bActivating) return S_OK;
  if (!m_pClientSite) return E_UNEXPECTED;
  Base::FlagScope<BOOL> activating(m_bActivating);

  if (!m_bInPlaceActive) {
    IOleInPlaceSite* site = nullptr;
    HRESULT hr = m_pClientSite->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&site));
    if (FAILED(hr) || !site) return E_NOINTERFACE;
    hr = site->CanInPlaceActivate();
    if (hr != S_OK) {
      site->Release();
      return FAILED(hr) ? hr : E_FAIL;
    }
    hr = site->OnInPlaceActivate();
    if (FAILED(hr)) {
      site->Release();
      return hr;
    }
    auto fail = [site](HRESULT result, IOleInPlaceFrame* frame, IOleInPlaceUIWindow* doc) {
      if (doc) doc->Release();
      if (frame) frame->Release();
      site->OnInPlaceDeactivate();
      site->Release();
      return FAILED(result) ? result : E_FAIL;
    };
    HWND parent = nullptr;
    hr = site->GetWindow(&parent);
    if (FAILED(hr) || !parent) return fail(hr, nullptr, nullptr);

    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* doc = nullptr;
    RECT rcPos = {0, 0, 0, 0};
    RECT rcClip = {0, 0, 0, 0};
    OLEINPLACEFRAMEINFO frameInfo = {};
    frameInfo.cb = sizeof(frameInfo);
    hr = site->GetWindowContext(&frame, &doc, &rcPos, &rcClip, &frameInfo);
    if (FAILED(hr)) return fail(hr, frame, doc);

    if (!m_hWnd || !::IsWindow(m_hWnd)) {
      if (!CreateControlWindow(parent, rcPos) || !m_hWnd) return fail(E_FAIL, frame, doc);
    } else if (::GetParent(m_hWnd) != parent) {
      ::SetParent(m_hWnd, parent);
    }

    m_pInPlaceSite = site;
    m_pInPlaceFrame = frame;
    m_pInPlaceDoc = doc;
    m_bInPlaceActive = TRUE;
    ApplyObjectRects(rcPos, &rcClip);
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    m_pClientSite->ShowObject();
  } else if (m_hWnd && !(::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE)) {
    // Shown again after OLEIVERB_HIDE.
    ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  }

  if (bUIActivate && !m_bUIActive) {
    const HRESULT hr = m_pInPlaceSite->OnUIActivate();
    if (FAILED(hr)) return hr;
    m_bUIActive = TRUE;
    if (m_pInPlaceFrame) m_pInPlaceFrame->SetActiveObject(&m_xOleInPlaceActiveObject, nullptr);
    if (m_pInPlaceDoc) m_pInPlaceDoc->SetActiveObject(&m_xOleInPlaceActiveObject, nullptr);
    // The control has no tools: it asks for no border space.
    if (m_pInPlaceFrame) m_pInPlaceFrame->SetBorderSpace(nullptr);
    if (m_pInPlaceDoc) m_pInPlaceDoc->SetBorderSpace(nullptr);
    if (!IsWithin(m_hWnd, ::GetFocus())) ::SetFocus(m_hWnd);
  }
  return S_OK;
}

HRESULT COleControl::UIDeactivateControl() {
  if (!m_bUIActive) return S_OK;
  m_bUIActive = FALSE;
  if (m_pInPlaceDoc) m_pInPlaceDoc->SetActiveObject(nullptr, nullptr);
  if (m_pInPlaceFrame) m_pInPlaceFrame->SetActiveObject(nullptr, nullptr);
  if (m_pInPlaceSite) m_pInPlaceSite->OnUIDeactivate(FALSE);
  return S_OK;
}

HRESULT COleControl::InPlaceDeactivateControl() {
  if (!m_bInPlaceActive) return S_OK;
  // The site may drop its last reference to us in OnInPlaceDeactivate.
  ExternalAddRef();
  UIDeactivateControl();
  m_bInPlaceActive = FALSE;
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
  IOleInPlaceSite* site = m_pInPlaceSite;
  m_pInPlaceSite = nullptr;
  ReleaseInPlaceSite();
  if (site) {
    site->OnInPlaceDeactivate();
    site->Release();
  }
  ExternalRelease();
  return S_OK;
}

void COleControl::ApplyObjectRects(const RECT& rcPos, const RECT* prcClip) {
  m_rcPos = rcPos;
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  const int cx = rcPos.right - rcPos.left;
  const int cy = rcPos.bottom - rcPos.top;
  ::SetWindowPos(m_hWnd, nullptr, rcPos.left, rcPos.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
  if (!prcClip) {
    ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    return;
  }
  RECT visible;
  if (!::IntersectRect(&visible, &rcPos, prcClip)) ::SetRectEmpty(&visible);
  if (::EqualRect(&visible, &rcPos)) {
    ::SetWindowRgn(m_hWnd, nullptr, TRUE);
    return;
  }
  // The region is in window coordinates; the window then owns it.
  HRGN rgn = ::CreateRectRgn(visible.left - rcPos.left, visible.top - rcPos.top,
                             visible.right - rcPos.left, visible.bottom - rcPos.top);
  if (rgn && !::SetWindowRgn(m_hWnd, rgn, TRUE)) ::DeleteObject(rgn);
}

// --- IOleInPlaceObject ---
STDMETHODIMP COleControl::XOleInPlaceObject::GetWindow(HWND* phwnd) {
  OLECONTROL_PROLOGUE(OleInPlaceObject)
  if (!phwnd) return E_POINTER;
  *phwnd = pThis->m_hWnd;
  return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::XOleInPlaceObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP COleControl::XOleInPlaceObject::InPlaceDeactivate() {
  OLECONTROL_PROLOGUE(OleInPlaceObject)
  try {
    return pThis->InPlaceDeactivateControl();
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleInPlaceObject::UIDeactivate() {
  OLECONTROL_PROLOGUE(OleInPlaceObject)
  try {
    return pThis->UIDeactivateControl();
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleInPlaceObject::SetObjectRects(LPCRECT lprcPosRect,
                                                            LPCRECT lprcClipRect) {
  OLECONTROL_PROLOGUE(OleInPlaceObject)
  if (!lprcPosRect) return E_INVALIDARG;
  try {
    pThis->ApplyObjectRects(*lprcPosRect, lprcClipRect);
    return S_OK;
  } catch (...) {
    return E_FAIL;
  }
}

STDMETHODIMP COleControl::XOleInPlaceObject::ReactivateAndUndo() { return INPLACE_E_NOTUNDOABLE; }

// --- IOleInPlaceActiveObject ---
STDMETHODIMP COleControl::XOleInPlaceActiveObject::GetWindow(HWND* phwnd) {
  OLECONTROL_PROLOGUE(OleInPlaceActiveObject)
  if (!phwnd) return E_POINTER;
  *phwnd = pThis->m_hWnd;
  return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::XOleInPlaceActiveObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// S_OK when the key was used: first by PreTranslateMessage of the windows
// from the message's window (the focus window, for keys) up to the control,
// then by the container through IOleControlSite::TranslateAccelerator.
STDMETHODIMP COleControl::XOleInPlaceActiveObject::TranslateAccelerator(LPMSG lpmsg) {
  OLECONTROL_PROLOGUE(OleInPlaceActiveObject)
  if (!lpmsg) return E_INVALIDARG;
  try {
    if (IsWithin(pThis->m_hWnd, lpmsg->hwnd) && CWnd::WalkPreTranslateTree(pThis->m_hWnd, lpmsg)) {
      return S_OK;
    }
    if (pThis->m_pControlSite && lpmsg->message >= WM_KEYFIRST && lpmsg->message <= WM_KEYLAST) {
      DWORD modifiers = 0;
      if (::GetKeyState(VK_SHIFT) < 0) modifiers |= kKeyModShift;
      if (::GetKeyState(VK_CONTROL) < 0) modifiers |= kKeyModControl;
      if (::GetKeyState(VK_MENU) < 0) modifiers |= kKeyModAlt;
      if (pThis->m_pControlSite->TranslateAccelerator(lpmsg, modifiers) == S_OK) return S_OK;
    }
    return S_FALSE;
  } catch (...) {
    return E_FAIL;
  }
}

// The control puts no menus or tools into the container's windows, so these
// have nothing to add or remove.
STDMETHODIMP COleControl::XOleInPlaceActiveObject::OnFrameWindowActivate(BOOL) { return S_OK; }

STDMETHODIMP COleControl::XOleInPlaceActiveObject::OnDocWindowActivate(BOOL) { return S_OK; }

STDMETHODIMP COleControl::XOleInPlaceActiveObject::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
  return S_OK;
}

STDMETHODIMP COleControl::XOleInPlaceActiveObject::EnableModeless(BOOL) { return S_OK; }

// --- Window handlers ---
void COleControl::OnSetFocus(HWND hWndOld) {
  CWnd::OnSetFocus(hWndOld);
  if (m_bInPlaceActive && !m_bUIActive) OnActivateInPlace(TRUE, nullptr);
  // Focus coming back from one of our own children is not news to the site.
  if (m_pControlSite && !IsWithin(m_hWnd, hWndOld)) m_pControlSite->OnFocus(TRUE);
}

void COleControl::OnKillFocus(HWND hWndNew) {
  CWnd::OnKillFocus(hWndNew);
  if (m_pControlSite && !IsWithin(m_hWnd, hWndNew)) m_pControlSite->OnFocus(FALSE);
}

int COleControl::OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) {
  const int result = CWnd::OnMouseActivate(hWndTopLevel, nHitTest, message);
  if (m_bInPlaceActive && !m_bUIActive) OnActivateInPlace(TRUE, nullptr);
  return result;
}
