// CNavrelCtrl: creating and replacing the map window, switching the map
// back-end, the info-pane splitter and the size handler that lays the
// windows out; the splitter's pane and splitter classes.
#include "control/NavrelCtrlLayout.h"

#include <algorithm>
#include <memory>

#include "control/NavrelCtrl.h"
#include "control/NavrelCtrlConfig.h"
#include "info/InfoWnd.h"
#include "maps/MapDlg.h"
#include "maps/MapWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "platform/OleTypes.h"
#include "platform/ole/FrameWnd.h"
#include "ui/DrawingFunctions.h"

namespace {

// The room the splitter takes between and around its two columns.
constexpr int kSplitterRoom = 11;
// Text of the MappleX fallback message (string 8167).
constexpr UINT kMappleXFallbackText = 8167;

void AddStyle(CWnd* wnd, DWORD style) {
  const HWND hWnd = wnd->GetSafeHwnd();
  ::SetWindowLongPtrA(hWnd, GWL_STYLE, ::GetWindowLongPtrA(hWnd, GWL_STYLE) | style);
}

void AddExStyle(CWnd* wnd, DWORD style) {
  const HWND hWnd = wnd->GetSafeHwnd();
  ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, ::GetWindowLongPtrA(hWnd, GWL_EXSTYLE) | style);
}

bool HasWindow(const CWnd* wnd) { return wnd != nullptr && ::IsWindow(wnd->GetSafeHwnd()); }

}  // namespace

// ---------------------------------------------------------------------------
void VWndPlaceholder::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (HasWindow(m_pChildWnd))
    m_pChildWnd->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void VAxSplitterWnd::StopTracking(BOOL bAccept) {
  // Only the end of a real drag moved the border.
  const bool tracking = IsTracking() != FALSE;
  CSplitterWnd::StopTracking(bAccept);
  if (tracking && bAccept && m_pControl != nullptr) m_pControl->NotifyHostStateChanged();
}

// ---------------------------------------------------------------------------
bool CNavrelCtrl::CreateMapWindow() {
  // Without its own window the control has nowhere to put a map (and no
  // parent for the chooser).
  if (!m_hWnd) return false;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  BothLocks locks(*this);
  if (m_pSecondCursorObject) m_pSecondCursorObject->SetIsBrisen(m_isBrisen);

  if (m_pMapWnd) {
    if (m_displayInfo) {
      // The caller builds the pane again around the new map window.
      DismantleSplitter();
      m_displayInfo = true;
    }
    // The overlay lies over the old map window and goes before it.
    DestroyOverlayHolder();
    VMapWnd* old = m_pMapWnd;
    m_pMapWnd = nullptr;
    // The view deletes itself with its window.
    if (HasWindow(old)) old->DestroyWindow();
    else delete old;
  }

  if (m_mapType == Maps::None) {
    Maps::Map chosen = Maps::None;
    VMapDlg chooser(this, &chosen);
    if (chooser.DoModal() == IDOK) m_mapType = chosen;
  }
  if (m_mapType != Maps::None)
    m_pMapWnd = VMapWnd::CreateMapWnd(this, m_moduleDirectory, m_mapType);
  if (!m_pMapWnd && m_mapType == Maps::MappleX) {
    // The MappleX control is not installed: the MappleG map stands in.
    m_mapType = Maps::MappleG;
    m_pMapWnd = VMapWnd::CreateMapWnd(this, m_moduleDirectory, Maps::MappleG);
    m_zoomLevelSet = false;
    if (IHostSink11* sink11 = GetSink11()) {
      CString text;
      if (!text.LoadString(kMappleXFallbackText))
        text = "The MappleX map control is not available on this computer.";
      Base::Bstr message = Base::Bstr::FromMb(text, CP_THREAD_ACP);
      sink11->ShowMessage(2, 0, message.Get());
    }
  }
  if (!m_pMapWnd) return false;

  if (!m_configurationLoaded && (m_mapType == Maps::MappleX || m_mapType == Maps::MappleG)) {
    m_centerLongitude = kMappleDefaultCenterLongitude;
    m_centerLatitude = kMappleDefaultCenterLatitude;
  }
  m_pMapWnd->LoadSettings(&m_mapOptions);
  m_pMapWnd->SetMaxTrackPoints(m_trackOptions.TrackSize);
  m_pMapWnd->SetObjectList(&m_gpsObjects);
  if (!m_pMapWnd->CreateMapWindow(this, client)) {
    // Without its window the object is still ours; no map window results.
    delete m_pMapWnd;
    m_pMapWnd = nullptr;
    return false;
  }
  if (!m_pInfoWnd) {
    auto info = std::make_unique<VInfoWnd>(this);
    // Without the info window the map still works; the pane cannot be shown.
    if (info->CreateInfoWindow(this, client)) {
      // The window owns the view from now on.
      m_pInfoWnd = info.release();
      m_pInfoWnd->SetMode(static_cast<int32_t>(m_cursorMode));
      m_pInfoWnd->SetScrollSizes(MM_TEXT, SIZE{client.right - client.left, client.bottom - client.top});
      m_pInfoWnd->RebuildGpsRows(&m_gpsObjects, m_pMasterObject);
      m_pInfoWnd->RebuildFigraRows(m_displayList);
    }
  }

  RECT mapRect{0, 0, 0, 0};
  m_pMapWnd->GetMapScreenRect(&mapRect);
  DestroyOverlayHolder();
  // Without an overlay the map still works; it only shows no objects.
  auto holder = std::make_unique<VLayeredWndHolder>(m_pMapWnd, this);
  if (holder->CreateOverlay(mapRect)) {
    holder->SetObjectList(&m_gpsObjects);
    holder->SetClipRect(m_visibleRect);
    holder->SetBounds(mapRect);
    m_pOverlayHolder = holder.release();
  }

  m_pMapWnd->SetCenter(m_centerLongitude, m_centerLatitude);
  ApplyZoomLevel();
  AutoScrollToObject(1);
  // The new map window needs the tracks' pixel points even when the
  // recording is unchanged.
  if (RebuildTracks()) RedrawTracks(nullptr);

  RECT window{0, 0, 0, 0};
  ::GetWindowRect(m_hWnd, &window);
  SendMessage(WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(window.right - window.left, window.bottom - window.top));
  return true;
}

void CNavrelCtrl::SetMapType(Maps::Map type) {
  int32_t longitude = 0, latitude = 0;
  if (m_pMapWnd && !m_pMapWnd->GetCenter(&longitude, &latitude)) {
    if (m_pMasterObject) {
      longitude = m_pMasterObject->GetLongitude();
      latitude = m_pMasterObject->GetLatitude();
    } else {
      longitude = m_centerLongitude;
      latitude = m_centerLatitude;
    }
  }
  const bool rebuild = m_displayInfo;
  if (rebuild) DismantleSplitter();

  m_mapType = type;
  m_configurationLoaded = false;
  m_gpsConfigurationApplied = false;
  m_mapOptions.RemoveAll();
  m_zoomLevelSet = false;
  UpdateZoomLevel();

  CreateMapWindow();
  if (rebuild) BuildSplitter();
  // Whatever covered the old map says nothing about the new one.
  ClearOverlayRegion();
  if (m_pMapWnd) m_pMapWnd->SetCenter(longitude, latitude);
}

CWnd* CNavrelCtrl::GetInfoWindow() const { return m_pInfoWnd; }

void CNavrelCtrl::ApplyZoomLevel() {
  if (m_pMapWnd) m_pMapWnd->SetZoomLevel(m_zoomLevel, m_zoomLevelSet);
}

// ---------------------------------------------------------------------------
// The info pane

void CNavrelCtrl::BuildSplitter() {
  if (!HasWindow(m_pMapWnd) || !HasWindow(m_pInfoWnd) || !m_hWnd) return;
  if (m_pSplitterFrame || m_pSplitter || m_pMapPaneHolder || m_pInfoPaneHolder) return;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  const char* className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  if (!className || !className[0]) return;

  auto* frame = new CFrameWnd;
  const RECT frameRect{0, 0, 1, 1};
  if (!frame->Create(className, "", WS_CHILD, frameRect, this)) {
    // A failed frame is still ours.
    delete frame;
    return;
  }
  m_pSplitterFrame = frame;
  AddExStyle(frame, WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE);

  auto* splitter = new VAxSplitterWnd(this);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A configured width below 0 is no column at all.
  if (m_displayInfoWidth < 0) m_displayInfoWidth = 0;
  const int left = m_displayInfoWidth;
  const int right = width - m_displayInfoWidth - kSplitterRoom;
  bool built = splitter->CreateStatic(frame, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST);
  if (built) {
    AddExStyle(splitter, WS_EX_CONTROLPARENT);
    built = splitter->CreateView<VWndPlaceholder>(0, 0, SIZE{left, height}) &&
            splitter->CreateView<VWndPlaceholder>(0, 1, SIZE{right, height});
  }
  if (!built) {
    // Nothing half-built stays behind, so the next call tries again.
    for (int col = 0; col < 2; ++col) delete splitter->GetPane(0, col);
    delete splitter;
    frame->DestroyWindow();
    m_pSplitterFrame = nullptr;
    return;
  }
  m_pSplitter = splitter;
  auto* infoPane = static_cast<VWndPlaceholder*>(splitter->GetPane(0, 0));
  auto* mapPane = static_cast<VWndPlaceholder*>(splitter->GetPane(0, 1));
  m_pInfoPaneHolder = infoPane;
  m_pMapPaneHolder = mapPane;
  AddStyle(infoPane, VMapWnd::kWindowStyle);
  AddStyle(mapPane, VMapWnd::kWindowStyle);
  splitter->SetColumnInfo(0, left, 0);
  splitter->SetColumnInfo(1, right < 1 ? 0 : right, 0);
  splitter->RecalcLayout();

  infoPane->SetChildWnd(m_pInfoWnd);
  mapPane->SetChildWnd(m_pMapWnd);
  ::SetParent(m_pInfoWnd->GetSafeHwnd(), infoPane->GetSafeHwnd());
  ::SetParent(m_pMapWnd->GetSafeHwnd(), mapPane->GetSafeHwnd());

  m_pInfoWnd->ShowWindow(SW_SHOW);
  frame->ShowWindow(SW_SHOW);
  splitter->ShowWindow(SW_SHOW);
  m_displayInfo = true;
  m_pInfoWnd->SetAnalysisSuspended(false);

  RECT window{0, 0, 0, 0};
  ::GetWindowRect(m_hWnd, &window);
  SendMessage(WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(window.right - window.left, window.bottom - window.top));
}

void CNavrelCtrl::DismantleSplitter() {
  if (!m_pMapWnd || !m_pInfoWnd || !m_pSplitterFrame || !m_pSplitter || !m_pMapPaneHolder ||
      !m_pInfoPaneHolder)
    return;
  // The analysis thread ends even while this thread holds the second lock.
  m_pInfoWnd->SetAnalysisSuspended(true);
  auto* splitter = static_cast<VAxSplitterWnd*>(m_pSplitter);
  int current = -1, minimum = 0;
  splitter->GetColumnInfo(0, current, minimum);
  // -1: never laid out; the width stays as it was.
  if (current >= 0) m_displayInfoWidth = current;

  static_cast<VWndPlaceholder*>(m_pInfoPaneHolder)->SetChildWnd(nullptr);
  static_cast<VWndPlaceholder*>(m_pMapPaneHolder)->SetChildWnd(nullptr);
  if (HasWindow(m_pInfoWnd)) ::SetParent(m_pInfoWnd->GetSafeHwnd(), m_hWnd);
  if (HasWindow(m_pMapWnd)) ::SetParent(m_pMapWnd->GetSafeHwnd(), m_hWnd);

  if (HasWindow(m_pInfoWnd)) m_pInfoWnd->ShowWindow(SW_HIDE);
  m_pSplitterFrame->ShowWindow(SW_HIDE);
  m_pSplitter->ShowWindow(SW_HIDE);

  delete m_pInfoPaneHolder;
  delete m_pMapPaneHolder;
  delete m_pSplitter;
  // The frame deletes itself with its window.
  m_pSplitterFrame->DestroyWindow();
  m_pInfoPaneHolder = m_pMapPaneHolder = m_pSplitter = m_pSplitterFrame = nullptr;
  m_displayInfo = false;

  if (m_hWnd) {
    RECT window{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &window);
    SendMessage(WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(window.right - window.left, window.bottom - window.top));
  }
}

// ---------------------------------------------------------------------------
void CNavrelCtrl::OnSize(UINT nType, int cx, int cy) {
  VOleControl::OnSize(nType, cx, cy);
  if (!HasWindow(m_pMapWnd)) return;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  RECT mapClient{0, 0, 0, 0};
  ::GetClientRect(m_pMapWnd->GetSafeHwnd(), &mapClient);
  const bool mapWasEmpty = mapClient.right - mapClient.left == 0;

  // DisplayInfo may be set (by a configuration) before the pane exists; the
  // map then fills the control as without it.
  if (!m_displayInfo || !m_pSplitterFrame || !m_pSplitter) {
    m_pMapWnd->SetWindowPos(nullptr, 0, 0, cx, cy, flags);
    if (HasWindow(m_pInfoWnd)) m_pInfoWnd->SetWindowPos(nullptr, 0, 0, 0, 0, flags);
  } else {
    auto* splitter = static_cast<VAxSplitterWnd*>(m_pSplitter);
    int w0 = -1, w1 = -1, minimum = 0;
    splitter->GetColumnInfo(0, w0, minimum);
    splitter->GetColumnInfo(1, w1, minimum);
    RECT splitterRect{0, 0, 0, 0};
    splitter->GetWindowRect(&splitterRect);
    // Collapsed to nothing: remember the info column for the next size.
    if (cx == 0 && cy == 0 && w0 >= 0) m_displayInfoWidth = w0;
    m_pSplitterFrame->SetWindowPos(nullptr, 0, 0, cx, cy, flags);
    splitter->SetWindowPos(nullptr, 0, 0, cx, cy, flags);
    if (w0 < 0 || w1 < 0) return;
    if (splitterRect.right - splitterRect.left == 0) w0 = m_displayInfoWidth;
    const int mapWidth = cx - w0 - kSplitterRoom;
    splitter->SetColumnInfo(0, w0, 0);
    splitter->SetColumnInfo(1, mapWidth < 1 ? 0 : mapWidth, 0);
    splitter->RecalcLayout();
    // A control too small for the columns gives empty windows, not negative sizes.
    const int paneHeight = cy - 3 < 0 ? 0 : cy - 3;
    m_pMapWnd->SetWindowPos(nullptr, 0, 0, mapWidth < 0 ? 0 : mapWidth, paneHeight, flags);
    // A column wider than the control shows the info window only as wide as
    // the control leaves it.
    const int infoWidth = std::max(0, std::min(w0, cx - kSplitterRoom));
    if (HasWindow(m_pInfoWnd))
      m_pInfoWnd->SetWindowPos(nullptr, 0, 0, infoWidth, paneHeight, flags);
  }

  if (!m_pOverlayHolder) return;
  // While the focus is elsewhere, a size that matches the reported visible
  // part (16 pixels lower) hides the overlay until the next report.
  const bool focusOutside = !IsDescendantWindow(m_hWnd, ::GetFocus());
  if (focusOutside && cx == m_visibleRect.right - m_visibleRect.left &&
      cy == m_visibleRect.bottom - m_visibleRect.top - 16) {
    m_pOverlayHolder->Hide();
  } else if (mapWasEmpty) {
    // A map that had no size had no cut-outs that still apply.
    ClearOverlayRegion();
  }
  if (m_isBrisen) {
    if (cy > 0) ClearOverlayRegion();
    else m_pOverlayHolder->Hide();
  }
}
