// VHtmlView: event navigations, completed documents, the context menu.
#include "maps/online/HtmlView.h"

#include <cstring>

#include "maps/online/MapWndOnline.h"
#include "platform/ComPtr.h"

// Sorts the browser's navigations into page events, which are cancelled and go to the map window,
// and real ones, which the base class handles.
VHtmlView::VHtmlView(VMapWndOnline* owner) noexcept : m_pOwner(owner) {}

VHtmlView::~VHtmlView() = default;

void VHtmlView::OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                                  CByteArray& postData, const char* headers, BOOL* cancel) {
  if (url != nullptr && std::strstr(url, kEventMarker) != nullptr) {
    if (cancel != nullptr) *cancel = TRUE;
    if (m_pOwner != nullptr) m_pOwner->OnPageEvent(url);
    return;
  }
  CHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}

void VHtmlView::OnDocumentComplete(const char* url) {
  Base::ComPtr<IDispatch> document;
  // Attach takes over the reference that GetHtmlDocument returns, without adding one.
  document.Attach(GetHtmlDocument());
  m_page.SetDocument(document.Get());
  document.Reset();
  // The page needs its document first, because the owner answers with script calls through it.
  if (m_pOwner != nullptr) m_pOwner->OnDocumentComplete();
  CHtmlView::OnDocumentComplete(url);
}

HRESULT VHtmlView::OnShowContextMenu(DWORD, POINT) { return S_OK; }
