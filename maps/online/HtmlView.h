// VHtmlView: the online map's browser view. It cancels the page's event
// navigations and hands them to its map window, hands every loaded document
// to its VWebPage, and keeps the browser's own context menu away.
#pragma once

#include <windows.h>

#include "maps/online/WebPage.h"
#include "platform/ole/HtmlView.h"

class VMapWndOnline;

class VHtmlView : public CHtmlView {
 public:
  // The word that marks a navigation as an event of the page.
  static constexpr const char* kEventMarker = "NavrelOnlineEventHandler";

  explicit VHtmlView(VMapWndOnline* owner) noexcept;
  ~VHtmlView() override;

  VWebPage& GetPage() noexcept { return m_page; }
  const VWebPage& GetPage() const noexcept { return m_page; }
  // The map window lets go of its view before it goes itself, so that late
  // browser events reach no half-destroyed window.
  void SetOwner(VMapWndOnline* owner) noexcept { m_pOwner = owner; }
  VMapWndOnline* GetOwner() const noexcept { return m_pOwner; }

  void OnBeforeNavigate2(const char* url, DWORD flags, const char* targetFrame,
                         CByteArray& postData, const char* headers, BOOL* cancel) override;
  void OnDocumentComplete(const char* url) override;
  // The control's own context menu opens instead (the map window sees the
  // right click); the browser shows none.
  HRESULT OnShowContextMenu(DWORD menuId, POINT screenPoint) override;

 private:
  VMapWndOnline* m_pOwner;
  VWebPage m_page;
};
