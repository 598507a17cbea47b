// HostFrame: the container's IOleInPlaceFrame (and IOleInPlaceUIWindow). It
// has no menus, tool space or status bar; it keeps the control's active
// object for the message loop's key routing.
#include "host/HostContainer.h"

namespace Host {

// Answers the control's frame calls, most with a fixed result, and hands the active object from
// SetActiveObject to the container. The IOle methods first write their name to the container's
// call log, while QueryInterface, AddRef and Release leave no entry. The back pointer to the
// container is not counted; once Detach clears it, logging stops and GetWindow and SetActiveObject
// answer E_UNEXPECTED.
HostFrame::HostFrame(HostContainer* owner) : m_owner(owner) {}

// The catch keeps a failed allocation in the log from throwing through a COM method into the
// control.
void HostFrame::Log(const char* name, std::string args) {
  if (!m_owner) return;
  try {
    m_owner->m_log.Add(name, std::move(args));
  } catch (...) {
  }
}

STDMETHODIMP HostFrame::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  // The four interfaces form one inheritance chain, so a single pointer serves each of these ids.
  if (riid == IID_IUnknown || riid == IID_IOleWindow || riid == IID_IOleInPlaceUIWindow ||
      riid == IID_IOleInPlaceFrame) {
    *ppv = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) HostFrame::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&m_refs));
}

STDMETHODIMP_(ULONG) HostFrame::Release() {
  const LONG refs = InterlockedDecrement(&m_refs);
  if (refs == 0) delete this;
  // Returns the local count, because m_refs no longer exists once the object has deleted itself.
  return static_cast<ULONG>(refs);
}

STDMETHODIMP HostFrame::GetWindow(HWND* phwnd) {
  Log("IOleInPlaceFrame::GetWindow");
  if (!phwnd) return E_POINTER;
  *phwnd = m_owner ? m_owner->m_hwnd : nullptr;
  // The handle is also null while the container has not created its window yet.
  return *phwnd ? S_OK : E_UNEXPECTED;
}

STDMETHODIMP HostFrame::ContextSensitiveHelp(BOOL) {
  Log("IOleInPlaceFrame::ContextSensitiveHelp");
  return E_NOTIMPL;
}

STDMETHODIMP HostFrame::GetBorder(LPRECT lprectBorder) {
  Log("IOleInPlaceFrame::GetBorder");
  if (!lprectBorder) return E_POINTER;
  SetRectEmpty(lprectBorder);
  return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP HostFrame::RequestBorderSpace(LPCBORDERWIDTHS) {
  Log("IOleInPlaceFrame::RequestBorderSpace");
  return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP HostFrame::SetBorderSpace(LPCBORDERWIDTHS widths) {
  Log("IOleInPlaceFrame::SetBorderSpace", widths ? "widths" : "null");
  // Null means "no tool space needed", which a frame without tools grants.
  return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
}

STDMETHODIMP HostFrame::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) {
  Log("IOleInPlaceFrame::SetActiveObject", active ? "object" : "null");
  if (!m_owner) return E_UNEXPECTED;
  m_owner->FrameSetActiveObject(active);
  return S_OK;
}

STDMETHODIMP HostFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) {
  Log("IOleInPlaceFrame::InsertMenus");
  if (widths) {
    // Zero widths tell the control that the container put no menu groups of its own into the
    // shared menu.
    for (LONG& w : widths->width) w = 0;
  }
  return S_OK;
}

STDMETHODIMP HostFrame::SetMenu(HMENU, HOLEMENU, HWND) {
  Log("IOleInPlaceFrame::SetMenu");
  return S_OK;
}

STDMETHODIMP HostFrame::RemoveMenus(HMENU) {
  Log("IOleInPlaceFrame::RemoveMenus");
  return S_OK;
}

STDMETHODIMP HostFrame::SetStatusText(LPCOLESTR text) {
  Log("IOleInPlaceFrame::SetStatusText", Narrow(text));
  return S_OK;
}

STDMETHODIMP HostFrame::EnableModeless(BOOL enable) {
  Log("IOleInPlaceFrame::EnableModeless", enable ? "TRUE" : "FALSE");
  return S_OK;
}

STDMETHODIMP HostFrame::TranslateAccelerator(LPMSG, WORD) {
  Log("IOleInPlaceFrame::TranslateAccelerator");
  // S_FALSE tells the control that the frame did not use the key.
  return S_FALSE;
}

}  // namespace Host
