// VMapWndOnline: the browser view and the page it opens, the map operations
// as page script calls, the page's view events, fitting, pixel tracks,
// printing and the placeholder.
#include "maps/online/MapWndOnline.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gps/GeoFunctions.h"
#include "maps/online/HtmlView.h"
#include "maps/online/OptionOnlineOsmPropPage.h"
#include "maps/online/PageAddress.h"
#include "platform/ComPtr.h"
#include "platform/NumericCast.h"
#include "util/PathUtil.h"

namespace {

// Shows a map as a web page in a browser child view and drives it by calling the page's script
// functions. LoadPage picks the address; once the document is complete, the stored centre and zoom
// are sent to it. View changes come back as navigations: OnPageEvent posts a message, and
// OnViewChanged reads the page's bounds and gives them to the owner, whose geometry GeoToClient
// and the drawing methods need. Positions are whole millionths of a degree here, but degrees in
// script calls. Without a browser view, script calls answer false and a placeholder is drawn.
constexpr const char* kOnlinePage = "OSM.html";
constexpr const char* kOfflinePage = "OSM_Offline.html";
constexpr const char* kNoConnectionPage = "NoInternet.html";

// "%d" of a settings value.
int32_t SettingInt(const CString& value) {
  // Text that does not start with a number gives 0.
  return static_cast<int32_t>(std::strtol(value, nullptr, 10));
}

CString IntText(int32_t value) {
  // The longest value, -2147483648, takes 11 characters and the final null.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return CString(text);
}

// The query that keeps the browser from serving a cached page.
CString TickQuery() {
  char text[32];
  std::snprintf(text, sizeof text, "?t={%lu}", static_cast<unsigned long>(::GetTickCount()));
  return CString(text);
}

}  // namespace

VMapWnd* Maps::MakeOnlineGoogleMapWnd(IMapWndOwner* owner, const CString& moduleDirectory) {
  return new VMapWndOnline(owner, moduleDirectory, VMapWndOnline::kModeGoogle);
}

VMapWnd* Maps::MakeOnlineOsmMapWnd(IMapWndOwner* owner, const CString& moduleDirectory) {
  return new VMapWndOnline(owner, moduleDirectory, VMapWndOnline::kModeOsm);
}

VMapWndOnline::VMapWndOnline(IMapWndOwner* owner, const CString& moduleDirectory, int32_t mode)
    : VMapWnd(owner, moduleDirectory), m_nMode(mode) {
  // The parts are simply joined, so moduleDirectory has to end with a separator; LoadPage relies
  // on the same for the page files.
  m_options.DefaultTilesPath = moduleDirectory + "maps/Tiles";
}

VMapWndOnline::VMapWndOnline() = default;

VMapWndOnline::~VMapWndOnline() = default;

const VWebPage* VMapWndOnline::Page() const {
  // Null before CreateHtmlView has succeeded and again after OnDestroy, so callers use it to ask
  // whether there is a page to talk to.
  return m_pBrowserView != nullptr ? &m_pBrowserView->GetPage() : nullptr;
}

Base::Variant VMapWndOnline::Script(const char* name, std::initializer_list<double> args) const {
  const VWebPage* page = Page();
  // A missing page and an unusable script result both give a Boolean false. Callers that need a
  // number turn it down through ScriptNumber or ScriptMicroDegrees, so they need no error path of
  // their own.
  if (page == nullptr) return Base::Variant(false);
  CArray<double, double> arguments;
  for (double a : args) arguments.Add(a);
  try {
    return page->CallJScript(name, arguments);
  } catch (const VScriptResultError&) {
    return Base::Variant(false);
  }
}

CString VMapWndOnline::ScriptTextOf(const char* name) const {
  CString text;
  // The temporary Variant lives to the end of this statement; the reference into it must not be
  // kept any longer.
  Maps::ScriptText(*Script(name).Get(), &text);
  return text;
}

void VMapWndOnline::ClientSize(int* width, int* height) const {
  // Stays at zero without a window, so callers that divide by the size must guard against it.
  RECT client{0, 0, 0, 0};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &client);
  *width = client.right - client.left;
  *height = client.bottom - client.top;
}

// ---------------------------------------------------------------------------
// Commands and settings

bool VMapWndOnline::OnUpdateMapCommand(CCmdUI* pCmdUI) {
  return pCmdUI != nullptr && pCmdUI->m_nID == kCmdReloadMap;
}

bool VMapWndOnline::OnMapCommand(UINT commandId) {
  if (commandId != kCmdReloadMap) return false;
  LoadPage();
  return true;
}

void VMapWndOnline::SaveSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  options->SetAt("IsOffline", m_options.IsOffline ? "1" : "0");
  // The default folder is stored as an empty text, which LoadSettings skips. The default thus
  // follows the module directory instead of being pinned to the one in use when the settings were
  // saved.
  options->SetAt("TilesPath",
                 m_options.TilesPath != m_options.DefaultTilesPath ? m_options.TilesPath : CString());
  if (m_nMode != kModeGoogle) return;
  // Without a page the loaded type is written back unchanged.
  int32_t typeId = m_nGoogleMapTypeId;
  if (Page() != nullptr) {
    // A whole number in the 32-bit range is the page's map type; any other
    // answer (the failure answer among them) gives the first type.
    double number = 0.0;
    // An answer of 3 is kept as 3; 3.5 truncates to 3, differs from the answer and so gives type
    // 1. INT32_MIN is turned down as well.
    const bool whole = Maps::ScriptNumber(*Script("GetMapTypeId").Get(), &number) &&
                       number == static_cast<double>(Base::TruncToInt32(number)) &&
                       number != static_cast<double>(INT32_MIN);
    typeId = whole ? Base::TruncToInt32(number) : 1;
  }
  options->SetAt("GMapTypeId", IntText(typeId));
}

void VMapWndOnline::LoadSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  CString value;
  // A missing key leaves the current value alone. Only the members change here: LoadPage reads the
  // offline options and OnDocumentComplete the map type, so a page already shown does not follow
  // by itself.
  if (options->Lookup("IsOffline", value)) m_options.IsOffline = SettingInt(value) == 1;
  if (options->Lookup("TilesPath", value) && !value.IsEmpty()) m_options.TilesPath = value;
  if (m_nMode == kModeGoogle && options->Lookup("GMapTypeId", value))
    m_nGoogleMapTypeId = SettingInt(value);
}

bool VMapWndOnline::HasOptionPage(bool) {
  // The street map's page, which the second host application does not show.
  return m_nMode == kModeOsm && (m_pOwner == nullptr || !m_pOwner->IsBrisenHost());
}

VOlePropertyPage* VMapWndOnline::CreateOptionPage(bool measurementRunning) {
  // Null means either that this map has no option page or that memory ran out.
  if (!HasOptionPage(measurementRunning)) return nullptr;
  auto* page = new (std::nothrow) VOptionOnlineOsmPropPage(this, measurementRunning);
  if (page != nullptr && m_pOwner != nullptr)
    page->SetHostDirectories(m_pOwner->GetHostDirectory1(), m_pOwner->GetHostDirectory3(),
                             m_pOwner->GetHostDirectory());
  return page;
}

CString VMapWndOnline::GetVendor() { return ScriptTextOf("GetVendor"); }

CString VMapWndOnline::GetVersion() { return ScriptTextOf("GetVersion"); }

// ---------------------------------------------------------------------------
// The view

void VMapWndOnline::MapScroll(int direction) {
  if (Page() == nullptr) return;
  int w = 0;
  int h = 0;
  ClientSize(&w, &h);
  int dx = 0;
  int dy = 0;
  // Moves by half the window. With a client area of 800 by 600, direction 0 calls Pan(0, -300) and
  // direction 1 Pan(400, 0); an unknown direction pans by nothing.
  switch (direction) {
    case 0: dy = -(h / 2); break;
    case 1: dx = w / 2; break;
    case 2: dy = h / 2; break;
    case 3: dx = -(w / 2); break;
    default: break;
  }
  Script("Pan", {static_cast<double>(dx), static_cast<double>(dy)});
}

void VMapWndOnline::ZoomIn() { Script("ZoomIn"); }

void VMapWndOnline::ZoomOut() { Script("ZoomOut"); }

int32_t VMapWndOnline::GetZoomLevel() {
  // Any number the page answers; no page, the failure answer (a Boolean),
  // texts and NaN give -1.
  double level = 0.0;
  if (!Maps::ScriptNumber(*Script("GetZoomLevel").Get(), &level)) return -1;
  const int32_t result = Base::TruncToInt32(level);
  // Lower numbers are raised to the "unknown" value: -5.7 truncates to -5 and is returned as -1.
  return result < -1 ? -1 : result;
}

void VMapWndOnline::SetZoomLevel(int32_t level, bool useLevel) {
  // The base class gets the level even when there is no page to take it; OnDocumentComplete sends
  // the last level to a newly loaded page.
  VMapWnd::SetZoomLevel(level, useLevel);
  Script("SetZoomLevel", {static_cast<double>(level), useLevel ? 1.0 : 0.0});
}

void VMapWndOnline::GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) {
  // Without geometry x and y are left untouched, so the caller must not count on them being set.
  if (m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  const VGPSPosition& centre = m_pOwner->GetMapCenterPoint();
  const VGPSPosition& corner = m_pOwner->GetMapSecondCorner();
  MapGeoRangeToRect(centre.GetX(), centre.GetY(), corner.GetX(), corner.GetY(), m_mapClientRect,
                    longitude, latitude, x, y);
}

void VMapWndOnline::SetCenter(int32_t longitude, int32_t latitude) {
  // Stored first and regardless of the page, so that OnDocumentComplete can set the centre once a
  // page has loaded. The script takes degrees, longitude first: 8681500 becomes 8.6815.
  SetStoredCenter(VGPSPosition(longitude, latitude));
  Script("SetCenter", {longitude / 1000000.0, latitude / 1000000.0});
}

void VMapWndOnline::GetMapScreenRect(RECT* rect) {
  if (rect == nullptr) return;
  HWND window = m_pBrowserView != nullptr ? m_pBrowserView->GetSafeHwnd() : m_hWnd;
  RECT client{0, 0, 0, 0};
  if (window != nullptr) ::GetClientRect(window, &client);
  // The margins are taken off in client coordinates, as PublishViewBounds does, so that both
  // describe the same map area.
  client.right -= kRightMargin;
  client.bottom -= kBottomMargin;
  // A RECT is passed as two points, so both corners are moved to screen coordinates.
  if (window != nullptr) ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  *rect = client;
}

bool VMapWndOnline::MoveMap(int32_t longitude, int32_t latitude) {
  if (Page() == nullptr) return false;
  // A bound the page does not answer with a number counts as 0: the map is
  // then centred, which is safe whatever the page shows.
  auto bound = [this](const char* name) {
    double value = 0.0;
    return Maps::ScriptNumber(*Script(name).Get(), &value) ? value : 0.0;
  };
  const double left = bound("GetLeftBound");
  const double top = bound("GetTopBound");
  const double right = bound("GetRightBound");
  const double bottom = bound("GetBottomBound");
  const double lon = longitude / 1000000.0;
  const double lat = latitude / 1000000.0;
  // The edges count as inside. With bounds 8 to 9 and 49 to 50, the point 8500000, 49500000
  // becomes 8.5, 49.5 and the map stays where it is.
  const bool inside = left <= lon && lon <= right && bottom <= lat && lat <= top;
  if (left != 0.0 && top != 0.0 && right != 0.0 && bottom != 0.0 && inside) return false;
  // Goes straight to the page; unlike SetCenter, this leaves the stored centre as it was. The true
  // result tells the caller that the page was asked to move.
  Script("SetCenter", {lon, lat});
  return true;
}

bool VMapWndOnline::GetCenter(int32_t* longitude, int32_t* latitude) {
  if (Page() == nullptr || m_pObjectList == nullptr || longitude == nullptr || latitude == nullptr)
    return false;
  // Both answers are collected in locals, so a failed second one does not leave the caller with
  // half a centre.
  double lon = 0.0;
  double lat = 0.0;
  // A centre the page does not answer with numbers is not known: a made-up
  // one would put every mark at a wrong place.
  if (!Maps::ScriptMicroDegrees(*Script("GetCenterLng").Get(), &lon) ||
      !Maps::ScriptMicroDegrees(*Script("GetCenterLat").Get(), &lat))
    return false;
  *longitude = Base::TruncToInt32(lon);
  *latitude = Base::TruncToInt32(lat);
  return true;
}

void VMapWndOnline::UpdateObjectPositions() {
  if (m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  StoreObjectPositions();
}

void VMapWndOnline::ZoomToTrack(const CList<VGPSPosition>* positions) {
  VGeoBox box;
  // An empty or unusable track gives no box, and the view then stays as it is.
  if (Page() == nullptr || !TrackBoxWithMargins(positions, &box)) return;
  int64_t minX = box.minX, minY = box.minY, maxX = box.maxX, maxY = box.maxY;
  // Only the street map's box is shaped here, and only for a window wider than high; otherwise the
  // track's box goes to the page as it is.
  if (m_nMode == kModeOsm) {
    int cw = 0;
    int ch = 0;
    ClientSize(&cw, &ch);
    // At least 1, because the size is zero without a window and the ratios below divide by it.
    const double w = std::max(1.0, static_cast<double>(cw));
    const double h = std::max(1.0, static_cast<double>(ch));
    const double dx = static_cast<double>(maxX - minX);
    const double dy = static_cast<double>(maxY - minY);
    // The box takes the window's shape about its middle, but never shrinks
    // below the track: a narrower box would cut the track off.
    if (w > h) {
      if (dx > dy) {
        // For a window of 800 by 400 and a box 100000 wide and 20000 high, the extent is 50000. A
        // box 30000 by 20000 would give only 15000, so its own height of 20000 is kept.
        const double extent = std::max(dy, dx * (h / w));
        // Moves the lower edge so that the middle stays: with extent 50000 and dy 20000, minY
        // drops by 15000. The next line builds on this new minY, so the order matters: maxY ends
        // 15000 above its old place.
        minY = Base::TruncToInt64(static_cast<double>(minY) - extent / 2.0 + dy / 2.0);
        maxY = Base::TruncToInt64(static_cast<double>(minY) + extent);
      } else {
        // The same for a box at least as high as wide: at 800 by 400, a box 10000 wide and 30000
        // high gets an extent of 60000, which moves minX by -25000 and maxX by +25000.
        const double extent = std::max(dx, dy * (w / h));
        minX = Base::TruncToInt64(static_cast<double>(minX) - extent / 2.0 + dx / 2.0);
        maxX = Base::TruncToInt64(static_cast<double>(minX) + extent);
      }
    }
  }
  // The order is top, left, bottom, right, in degrees.
  Script("FitTrack", {static_cast<double>(maxY) / 1e6, static_cast<double>(minX) / 1e6,
                      static_cast<double>(minY) / 1e6, static_cast<double>(maxX) / 1e6});
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

void VMapWndOnline::DrawPosition(int32_t longitude, int32_t latitude, int64_t time,
                                 VGPSTrack* track) {
  if (track == nullptr || m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  PushTrackPosition(longitude, latitude, time, track);
}

void VMapWndOnline::DrawObjects(VGPSObject* object) {
  if (m_pOwner == nullptr || m_pObjectList == nullptr || !m_pOwner->HasMapGeometry() ||
      !m_pOwner->IsTrackDisplayed())
    return;
  RebuildPixelTracks(object);
}

void VMapWndOnline::DrawMapImage(HDC hdc, const RECT* rect) {
  if (hdc == nullptr || rect == nullptr || m_pBrowserView == nullptr) return;
  Base::ComPtr<IViewObject2> view;
  // The browser draws itself through this interface; without it nothing is drawn. The smart
  // pointer releases it on each return below.
  if (FAILED(m_pBrowserView->QueryBrowser(IID_IViewObject2, reinterpret_cast<void**>(&view))) ||
      view == nullptr)
    return;
  // The picture has the target's size but starts at 0, 0: a target from 100, 50 to 900, 650 gives
  // an 800 by 600 picture, copied to 100, 50 at the end without scaling.
  const int width = rect->right - rect->left;
  const int height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0) return;
  HDC memory = ::CreateCompatibleDC(hdc);
  if (memory == nullptr) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture = ::CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture == nullptr) {
    ::DeleteDC(memory);
    return;
  }
  // The old bitmap is kept because it must be selected back before the picture can be deleted.
  HGDIOBJ old = ::SelectObject(memory, picture);
  const RECT area{0, 0, width, height};
  ::FillRect(memory, &area, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  const RECTL bounds{0, 0, width, height};
  // The result is not checked: if the browser draws nothing, the white fill above remains under
  // the overlay.
  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, memory, &bounds, nullptr, nullptr, 0);
  // The overlay goes into the picture where the picture is: at its origin.
  if (m_pOwner != nullptr) m_pOwner->RefreshObjectsOnMap(memory, &area, false);
  ::StretchBlt(hdc, rect->left, rect->top, width, height, memory, 0, 0, width, height, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteObject(picture);
  ::DeleteDC(memory);
}

// ---------------------------------------------------------------------------
// The page

CString VMapWndOnline::TilesFolder() const {
  CString folder = m_options.TilesPath.IsEmpty() ? m_options.DefaultTilesPath : m_options.TilesPath;
  if (m_pOwner != nullptr) {
    // When the owner cannot resolve the folder, the unresolved path is used.
    const CString resolved = m_pOwner->ResolveRelativePath(folder, m_pOwner->GetHostDirectory());
    if (!resolved.IsEmpty()) folder = resolved;
  }
  return folder;
}

void VMapWndOnline::Navigate(const CString& address) {
  // The address is remembered even when there is no view to show it.
  m_pageAddress = address;
  if (m_pBrowserView != nullptr) m_pBrowserView->Navigate(address);
}

void VMapWndOnline::LoadPage() {
  const CString noConnection = Maps::FileAddress(m_moduleDirectory + kNoConnectionPage);
  if (m_nMode == kModeOsm) {
    // Only online maps need a default route; the offline branch never asks for one, so it works
    // without a network. A missing page file gives an empty address in either branch.
    if (!m_options.IsOffline) {
      if (!Maps::HasDefaultRoute()) {
        Navigate(noConnection);
        return;
      }
      const CString file = m_moduleDirectory + kOnlinePage;
      Navigate(FileExists(file) ? Maps::FileAddress(file) + TickQuery() : CString());
      return;
    }
    const CString file = m_moduleDirectory + kOfflinePage;
    // The tick query has to come before the tiles query, since it brings the question mark that
    // opens the query part.
    Navigate(FileExists(file)
                 ? Maps::FileAddress(file) + TickQuery() + Maps::OfflineTilesQuery(TilesFolder())
                 : CString());
    return;
  }
  if (m_nMode == kModeGoogle && Maps::HasDefaultRoute()) {
    Navigate(kGooglePageAddress);
    return;
  }
  Navigate(noConnection);
}

void VMapWndOnline::OnPageEvent(const char* url) {
  // The event arrives inside the browser's navigation callback. Posting lets that callback return
  // before OnViewChanged calls scripts in the same page.
  if (url != nullptr && std::strstr(url, kViewEvent) != nullptr && m_hWnd != nullptr)
    PostMessage(kViewChangedMessage, 0, 0);
}

void VMapWndOnline::OnDocumentComplete() {
  if (m_hWnd != nullptr) {
    RECT outer{0, 0, 0, 0};
    ::GetWindowRect(m_hWnd, &outer);
    const int width = outer.right - outer.left + 1;
    const int height = outer.bottom - outer.top + 1;
    // Sent, not posted: OnSize has fitted the view and called Resize in the new page before the
    // centre and zoom are set below.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
  }
  // A freshly loaded page knows nothing of the earlier view, so centre, zoom and, in Google mode,
  // the map type are sent again after each load.
  const VGPSPosition& centre = GetStoredCenter();
  SetCenter(Base::TruncToInt32(centre.GetX()), Base::TruncToInt32(centre.GetY()));
  SetZoomLevel(GetLastZoomLevel(), GetLastUseLevel());
  if (m_nMode == kModeGoogle) Script("SetMapTypeId", {static_cast<double>(m_nGoogleMapTypeId)});
}

void VMapWndOnline::SetOnlineOptions(const VOnlineMapOptions& options) {
  // Equal options do not reload the page. Otherwise the whole set is replaced, DefaultTilesPath
  // included, so the caller has to pass that filled in; TilesFolder and SaveSettings depend on it.
  if (options == m_options) return;
  m_options = options;
  LoadPage();
}

bool VMapWndOnline::PublishViewBounds() {
  if (m_pBrowserView == nullptr) return false;
  double bounds[4] = {0.0, 0.0, 0.0, 0.0};
  const char* names[4] = {"GetLeftBound", "GetTopBound", "GetRightBound", "GetBottomBound"};
  bool numbers = true;
  // Stops at the first answer that is not a number; the corners are published together or not at
  // all.
  for (int i = 0; i < 4 && numbers; ++i)
    numbers = Maps::ScriptMicroDegrees(*Script(names[i]).Get(), &bounds[i]);
  // Corners made up from answers that are no numbers would misplace every
  // mark: such a report is left out.
  const bool published = numbers && m_pOwner != nullptr;
  if (published)
    m_pOwner->SetMapCorners(Base::TruncToInt32(bounds[0]), Base::TruncToInt32(bounds[1]),
                            Base::TruncToInt32(bounds[2]), Base::TruncToInt32(bounds[3]));
  // The client rectangle is updated even when the corners were not published, since it depends on
  // the window and not on the page's answers.
  RECT client{0, 0, 0, 0};
  if (m_pBrowserView->GetSafeHwnd() != nullptr) ::GetClientRect(m_pBrowserView->GetSafeHwnd(), &client);
  client.right -= kRightMargin;
  client.bottom -= kBottomMargin;
  SetMapClientRect(client);
  return published;
}

LRESULT VMapWndOnline::OnViewChanged() {
  if (m_pOwner == nullptr) return 1;
  // The centre is published only after the bounds, and the refresh runs only when both succeeded,
  // so marks are not redrawn against half-updated geometry.
  if (PublishViewBounds() && PublishViewCenter()) RefreshAfterViewChange();
  return 1;
}

// ---------------------------------------------------------------------------
// Window

int VMapWndOnline::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (VMapWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // CreateHtmlView returns 0 on its failure paths too, so a missing browser does not stop the
  // window from being created.
  return CreateHtmlView();
}

int VMapWndOnline::CreateHtmlView() {
  const char* className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW);
  RECT client{0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  auto* view = new (std::nothrow) VHtmlView(this);
  if (view == nullptr) return 0;
  if (className == nullptr || className[0] == '\0' ||
      !view->Create(className, "HtmlView", WS_CHILD, client, this, kBrowserViewId)) {
    // No browser: the placeholder is drawn instead.
    delete view;
    return 0;
  }
  // Set only once the view's window exists, because other methods take a non-null pointer as a
  // working view, and before LoadPage, whose Navigate needs it. WS_EX_CONTROLPARENT lets the Tab
  // key reach controls inside the view.
  m_pBrowserView = view;
  ::SetWindowLongPtrA(view->GetSafeHwnd(), GWL_EXSTYLE,
                      ::GetWindowLongPtrA(view->GetSafeHwnd(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  view->ShowWindow(SW_SHOW);
  // Both settings come before the first navigation, so that they already hold for it; silent mode
  // keeps the browser's own dialogs away.
  Maps::ApplyUserAgent();
  view->SetSilent(TRUE);
  LoadPage();
  return 0;
}

void VMapWndOnline::OnDestroy() {
  // The view goes with the window tree after this; what the browser still
  // reports on its way out must not reach this window any more.
  if (m_pBrowserView != nullptr) m_pBrowserView->SetOwner(nullptr);
  // From here on Page() is null, so script calls made during the rest of the teardown answer
  // false.
  m_pBrowserView = nullptr;
  VMapWnd::OnDestroy();
}

// Reports the background as done: the view covers the window or OnDraw paints the placeholder, and
// erasing in between would flicker.
BOOL VMapWndOnline::OnEraseBkgnd(HDC) { return TRUE; }

void VMapWndOnline::OnSize(UINT nType, int cx, int cy) {
  VMapWnd::OnSize(nType, cx, cy);
  // Sizes can arrive before the view exists and after it has gone.
  if (m_pBrowserView == nullptr || m_pBrowserView->GetSafeHwnd() == nullptr) return;
  m_pBrowserView->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
  // The page is told a smaller size than the view has: 800 by 600 gives Resize(760, 570).
  Script("Resize", {static_cast<double>(cx - 40), static_cast<double>(cy - 30)});
}

int VMapWndOnline::OnMouseActivate(HWND hWndTopLevel, UINT nHitTest, UINT message) {
  // A right click in the browser child does not reach this window as a button message, but its
  // activation does. WM_CONTEXTMENU takes screen coordinates, which is what GetCursorPos gives,
  // and VHtmlView keeps the browser's own menu closed.
  if (message == WM_RBUTTONDOWN) {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    PostMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(cursor.x, cursor.y));
  }
  return VMapWnd::OnMouseActivate(hWndTopLevel, nHitTest, message);
}

BOOL VMapWndOnline::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The other end of OnPageEvent's posted message; it is answered here and not passed to the base
  // class.
  if (message == kViewChangedMessage) {
    *pResult = OnViewChanged();
    return TRUE;
  }
  return VMapWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void VMapWndOnline::OnDraw(HDC hDC) {
  // With a view the browser paints the area itself; the placeholder is only for a window whose
  // view could not be created.
  if (m_pBrowserView != nullptr || hDC == nullptr) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  DrawPlaceholder(hDC, client, kPlaceholderText);
}
