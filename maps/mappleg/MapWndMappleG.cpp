// VMapWndMappleG: viewer creation and style selection, settings, the map
// operations through the viewer, fitting, the view-change report and the
// scale bar.
#include "maps/mappleg/MapWndMappleG.h"

#include <algorithm>
#include <new>

#include "maps/mappleg/OptionDlgMappleG.h"
#include "platform/ComBoundary.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"
#include "util/LocaleText.h"

namespace {

// Limits of the stored style name: bytes of its multibyte form, characters
// of its wide form.
constexpr size_t kStyleBytes = 510;
// At two bytes a character, as in Shift-JIS, 255 characters make 510 bytes, so both limits
// describe the same longest name.
constexpr size_t kStyleChars = 255;

// The stored 8-bit form of a style name: Shift-JIS, or the current locale's
// code for a name that has no Shift-JIS form.
CString StoredStyleText(const std::wstring& name) {
  std::string bytes;
  // The stored text carries no mark of the encoding used. StyleFromStoredText therefore has to try
  // the encodings in this same order, and SelectStoredStyle corrects a wrong reading later.
  if (!Base::WideToJapanese(name, bytes, kStyleBytes))
    Base::WideToCurrentLocale(name, bytes, kStyleBytes);
  return CString(bytes.c_str(), static_cast<int>(bytes.size()));
}

std::wstring StyleFromStoredText(const CString& text) {
  std::wstring name;
  // Bytes written in another locale's code can also be valid Shift-JIS. They are then accepted
  // here with the wrong characters, the case SelectStoredStyle handles once it knows the viewer's
  // own names.
  if (!Base::JapaneseToWide(text.Str(), name, kStyleChars))
    Base::CurrentLocaleToWide(text.Str(), name, kStyleChars);
  return name;
}

}  // namespace

VMapWnd* Maps::MakeMappleGMapWnd(IMapWndOwner* owner, const CString& moduleDirectory) {
  return new VMapWndMappleG(owner, moduleDirectory);
}

// The factory is only stored here. It runs in OnCreate, so settings loaded before the window
// exists are in place when the style is selected.
VMapWndMappleG::VMapWndMappleG(IMapWndOwner* owner, const CString& moduleDirectory,
                               MappleGViewerFactory factory)
    : VMapWnd(owner, moduleDirectory), m_factory(std::move(factory)) {}

VMapWndMappleG::VMapWndMappleG() = default;

// OnDestroy has normally ended the viewer already, and a second call finds both members null. This
// one covers an object whose window never received OnDestroy.
VMapWndMappleG::~VMapWndMappleG() { DestroyViewer(); }

void VMapWndMappleG::DestroyViewer() {
  // The window handle is cleared before the viewer ends. A view change reported during the
  // teardown then finds no viewer window, so it draws no scale bar and publishes nothing.
  m_hViewerWnd = nullptr;
  m_pViewer.reset();
}

HWND VMapWndMappleG::ViewerWindow() const {
  // The handle alone is not enough: the child window can be gone while m_hViewerWnd still holds
  // its value, so IsWindow is asked each time.
  return (m_pViewer != nullptr && m_hViewerWnd != nullptr && ::IsWindow(m_hViewerWnd))
             ? m_hViewerWnd
             : nullptr;
}

// ---------------------------------------------------------------------------
// Creation and style

int VMapWndMappleG::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (VMapWnd::OnCreate(lpCreateStruct) == -1) return -1;
  try {
    if (m_factory) m_pViewer = m_factory(m_moduleDirectory);
    // No viewer is not a creation error. Returning 0 keeps the window alive, and OnDraw shows the
    // placeholder in it.
    if (m_pViewer == nullptr) return 0;
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    // The viewer may report a view change already here; until its window is
    // known that report publishes nothing.
    const HWND viewerWnd = m_pViewer->Create(kViewerStyle, client, m_hWnd, this);
    if (viewerWnd == nullptr) {
      DestroyViewer();
      return 0;
    }
    // The handle is stored before the style is selected, so a view change that the selection
    // causes can already be published.
    m_hViewerWnd = viewerWnd;
    SelectStoredStyle();
  } catch (...) {
    // Without its viewer the window is an empty map; creation still succeeds.
    DestroyViewer();
  }
  return 0;
}

// Needs a viewer, which OnCreate has ensured. It runs once the style names can be asked for, and
// it changes m_strStyle only to repair its encoding.
void VMapWndMappleG::SelectStoredStyle() {
  std::vector<std::wstring> names;
  const std::wstring fallback = m_pViewer->GetStyles(names);
  // With no list to compare against, the viewer's one further name is used and the stored style is
  // left as it is.
  if (names.empty()) {
    m_pViewer->SetMapStyle(fallback);
    return;
  }
  std::string japanese;
  // The first name serves as the sample: if it has no Shift-JIS form, StoredStyleText would have
  // saved such a name in the locale's code.
  if (!Base::WideToJapanese(names[0], japanese, kStyleBytes) && !m_strStyle.empty()) {
    // The viewer's names are not Japanese, so the stored name was read as
    // Japanese by mistake: its bytes, read in the current locale, give it back.
    std::string bytes;
    std::wstring name;
    // Both conversions must succeed before m_strStyle is replaced. A stored name that has no
    // Shift-JIS form was not misread as Japanese; it fails the first conversion and stays.
    if (Base::WideToJapanese(m_strStyle, bytes, kStyleBytes) &&
        Base::CurrentLocaleToWide(bytes, name, kStyleChars))
      m_strStyle = name;
  }
  // m_strStyle stays empty here, so SaveSettings later asks the viewer for the style in use.
  if (m_strStyle.empty()) {
    m_pViewer->SetMapStyle(names[0]);
    return;
  }
  const bool known = std::any_of(names.begin(), names.end(), [this](const std::wstring& name) {
    return Base::WideEqualNoCase(name, m_strStyle);
  });
  // An unknown name stays stored; the viewer shows its first style meanwhile.
  m_pViewer->SetMapStyle(known ? m_strStyle : names[0]);
}

std::wstring VMapWndMappleG::GetStyles(std::vector<std::wstring>& names) {
  if (m_pViewer == nullptr) return std::wstring();
  return m_pViewer->GetStyles(names);
}

std::wstring VMapWndMappleG::GetCurrentStyle() {
  return m_pViewer != nullptr ? m_pViewer->GetCurrentStyle() : std::wstring();
}

void VMapWndMappleG::ApplyStyle(const std::wstring& name) {
  if (m_pViewer != nullptr && !name.empty()) m_pViewer->SetMapStyle(name);
}

void VMapWndMappleG::OnDestroy() {
  // The viewer's window dies with this one; the viewer must not call back
  // into a window that is going.
  DestroyViewer();
  VMapWnd::OnDestroy();
}

// Returning TRUE tells Windows that the background is done. The viewer's window or the placeholder
// covers the area, and erasing first would only flicker.
BOOL VMapWndMappleG::OnEraseBkgnd(HDC) { return TRUE; }

void VMapWndMappleG::OnSize(UINT nType, int cx, int cy) {
  VMapWnd::OnSize(nType, cx, cy);
  // The viewer fills the whole client area. Size messages that arrive before the viewer's window
  // is known, or without a viewer, stop here.
  if (const HWND viewer = ViewerWindow()) {
    RECT client{0, 0, 0, 0};
    GetClientRect(&client);
    ::MoveWindow(viewer, client.left, client.top, client.right - client.left,
                 client.bottom - client.top, TRUE);
    ::RedrawWindow(viewer, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
}

void VMapWndMappleG::OnDraw(HDC hDC) {
  // Only a window without a live viewer window paints itself; otherwise the child window shows the
  // map.
  if (ViewerWindow() != nullptr) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  CString text;
  if (!text.LoadString(kIdsEmptyMap) || text.IsEmpty()) text = "The MappleG map viewer is not available.";
  DrawPlaceholder(hDC, client, text);
}

// ---------------------------------------------------------------------------
// Commands and settings

bool VMapWndMappleG::OnUpdateMapCommand(CCmdUI*) { return false; }

bool VMapWndMappleG::OnMapCommand(UINT) { return false; }

void VMapWndMappleG::SaveSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  // An empty style is filled from the viewer and kept, so later saves write the same name even
  // after the viewer has ended. With neither, an empty text is stored.
  if (m_strStyle.empty() && m_pViewer != nullptr) m_strStyle = m_pViewer->GetCurrentStyle();
  options->SetAt(kStyleKey, StoredStyleText(m_strStyle));
}

void VMapWndMappleG::LoadSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  CString text;
  // A missing key leaves m_strStyle as it was. The viewer is not touched, so a style loaded after
  // the window was created does not show until it is applied.
  if (options->Lookup(kStyleKey, text)) m_strStyle = StyleFromStoredText(text);
}

VOlePropertyPage* VMapWndMappleG::CreateOptionPage(bool) {
  // Returns null when memory runs out, instead of throwing.
  return new (std::nothrow) VOptionDlgMappleG(this);
}

CString VMapWndMappleG::GetVendor() {
  return m_pViewer != nullptr ? m_pViewer->GetVendor() : CString();
}

CString VMapWndMappleG::GetVersion() {
  return m_pViewer != nullptr ? m_pViewer->GetVersion() : CString();
}

// ---------------------------------------------------------------------------
// View

void VMapWndMappleG::MapScroll(int direction) {
  if (m_pViewer != nullptr) m_pViewer->MapScroll(direction);
}

void VMapWndMappleG::ZoomIn() {
  if (m_pViewer != nullptr) m_pViewer->ZoomIn();
}

void VMapWndMappleG::ZoomOut() {
  if (m_pViewer != nullptr) m_pViewer->ZoomOut();
}

int32_t VMapWndMappleG::GetZoomLevel() {
  // Without a viewer the level is -1, which SetZoomLevel accepts and turns into the widest zoom.
  return m_pViewer != nullptr ? m_pViewer->GetZoomLevel() : -1;
}

void VMapWndMappleG::SetZoomLevel(int32_t level, bool useLevel) {
  // The base receives the level as given, before any clamping and even without a viewer.
  VMapWnd::SetZoomLevel(level, useLevel);
  if (m_pViewer == nullptr) return;
  if (!useLevel) {
    m_pViewer->SetZoomLevel(kDefaultZoom);
    return;
  }
  const int32_t z = level == -1 ? kWidestZoom : level;
  // Keeps the level within the viewer's range: 500 becomes 1000, 7 000 000 becomes 5 000 000, and
  // -1 has already become 5 000 000.
  m_pViewer->SetZoomLevel(std::clamp(z, kNearestZoom, kWidestZoom));
}

void VMapWndMappleG::GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) {
  // On this return *x and *y stay untouched, so the caller must not rely on them unless it set
  // them beforehand.
  if (m_pViewer == nullptr || m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  int32_t ux = MicroDegreesToMappleGUnits(longitude);
  int32_t uy = MicroDegreesToMappleGUnits(latitude);
  // The position must be in the viewer's own coordinate system before it is set against the centre
  // and corner, which come straight from the viewer. Those two and the client rectangle are stored
  // values, so the result is right only for the view they were read from.
  m_pViewer->ConvertCoordToMappleG(ux, uy);
  Maps::Mapple::UnitsToClient(m_ptCenterUnits, m_ptCornerUnits, m_mapClientRect, ux, uy, x, y);
}

void VMapWndMappleG::SetCenter(int32_t longitude, int32_t latitude) {
  if (m_pViewer == nullptr) return;
  // One micro-degree is 3.6 units, so 180 degrees make 648 000 000 units and still fit in 32 bits.
  m_pViewer->SetCenter(MicroDegreesToMappleGUnits(longitude), MicroDegreesToMappleGUnits(latitude));
}

void VMapWndMappleG::GetMapScreenRect(RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{0, 0, 0, 0};
  // Without a viewer window this window's own client area is used. With no window at all the
  // rectangle stays zero.
  const HWND source = ViewerWindow() != nullptr ? ViewerWindow() : m_hWnd;
  if (source == nullptr) return;
  ::GetClientRect(source, rect);
  ::MapWindowPoints(source, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

bool VMapWndMappleG::MoveMap(int32_t longitude, int32_t latitude) {
  if (m_pViewer == nullptr) return false;
  // The result is the viewer's own answer, true when it moved. False therefore means either that
  // the position was already in view or that there is no viewer.
  return m_pViewer->MoveMap(MicroDegreesToMappleGUnits(longitude),
                            MicroDegreesToMappleGUnits(latitude));
}

bool VMapWndMappleG::GetCenter(int32_t* longitude, int32_t* latitude) {
  if (m_pViewer == nullptr || longitude == nullptr || latitude == nullptr) return false;
  int32_t x = 0;
  int32_t y = 0;
  m_pViewer->GetCenter(x, y);
  *longitude = MappleGUnitsToMicroDegrees(x);
  *latitude = MappleGUnitsToMicroDegrees(y);
  // Reading the centre also stores it in the viewer's units, where GeoToClient takes it from.
  // Keeping the raw values avoids the rounding of a trip through micro-degrees.
  m_ptCenterUnits = VGPSPosition(x, y);
  return true;
}

void VMapWndMappleG::UpdateObjectPositions() {
  if (m_pViewer == nullptr || m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  StoreObjectPositions();
}

void VMapWndMappleG::ReadViewSize(int64_t& width, int64_t& height) {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  m_pViewer->GetRectLatLon(left, top, right, bottom);
  width = static_cast<int64_t>(right) - left;
  // Latitude grows to the north, so the height is top minus bottom, while the width is right minus
  // left. The caller must have checked m_pViewer.
  height = static_cast<int64_t>(top) - bottom;
}

// Finds the track's bounding box, centres the view on it and then zooms step by step, reading the
// view size again after each step. A null or empty list leaves the view alone.
void VMapWndMappleG::ZoomToTrack(const CList<VGPSPosition>* positions) {
  if (m_pViewer == nullptr || positions == nullptr || positions->GetCount() == 0) return;
  // The limits start reversed, so the first position sets all four.
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  POSITION pos = positions->GetHeadPosition();
  while (pos != nullptr) {
    const VGPSPosition& p = positions->GetNext(pos);
    const int32_t x = MicroDegreesToMappleGUnits(Base::TruncToInt32(p.GetX()));
    const int32_t y = MicroDegreesToMappleGUnits(Base::TruncToInt32(p.GetY()));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // The corners are converted before the size and centre are worked out, because the view they are
  // compared with is in the viewer's coordinate system.
  m_pViewer->ConvertCoordToMappleG(minX, minY);
  m_pViewer->ConvertCoordToMappleG(maxX, maxY);
  // The margin counts for both sides together, 5000 units each. It also gives a track with a
  // single position a size: the box is 0 wide, so needWidth is 10 000.
  const int64_t needWidth = static_cast<int64_t>(maxX) - minX + kFitMargin;
  const int64_t needHeight = static_cast<int64_t>(maxY) - minY + kFitMargin;
  m_pViewer->SetCenter(static_cast<int32_t>((static_cast<int64_t>(maxX) + minX) / 2),
                       static_cast<int32_t>((static_cast<int64_t>(minY) + maxY) / 2));
  int64_t w = 0, h = 0;
  ReadViewSize(w, h);
  // Each step must change the zoom or the view; a viewer that does neither,
  // or never reaches its limit, ends the fit after kMaxFitSteps.
  const auto step = [&](bool in) {
    // Step updates w and h through its capture, and the loop conditions below depend on that.
    // Comparing the size as well as the level accepts a viewer that changes only one of them.
    const int32_t before = m_pViewer->GetZoomLevel();
    const int64_t beforeW = w, beforeH = h;
    if (in) m_pViewer->ZoomIn();
    else m_pViewer->ZoomOut();
    ReadViewSize(w, h);
    return m_pViewer->GetZoomLevel() != before || w != beforeW || h != beforeH;
  };
  // Suppose 30 000 by 20 000 is needed, the view is 80 000 by 60 000 and each step halves it. It
  // goes to 40 000 by 30 000, then to 20 000 by 15 000, which ends the loop, and the step back
  // restores 40 000 by 30 000.
  if (w >= needWidth && h >= needHeight) {
    bool zoomed = false;
    for (int i = 0; i < kMaxFitSteps && w > needWidth && h > needHeight; ++i) {
      const bool moved = step(true);
      zoomed = zoomed || moved;
      if (!moved || m_pViewer->GetZoomLevel() <= kNearestZoom) break;
    }
    // The last step in may have cut the track: one step back shows it whole.
    if (zoomed && (w < needWidth || h < needHeight)) step(false);
  } else {
    // Zooming out stops at the first view that holds the track in both directions, so no
    // correcting step is needed. At the widest zoom it ends even if the track does not fit.
    for (int i = 0; i < kMaxFitSteps && (w < needWidth || h < needHeight); ++i) {
      if (!step(false) || m_pViewer->GetZoomLevel() >= kWidestZoom) break;
    }
  }
}

void VMapWndMappleG::DrawPosition(int32_t longitude, int32_t latitude, int64_t time,
                                  VGPSTrack* track) {
  if (m_pViewer == nullptr || m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  PushTrackPosition(longitude, latitude, time, track);
}

void VMapWndMappleG::DrawObjects(VGPSObject* object) {
  // Besides the viewer and the map geometry this needs an object list and an owner that currently
  // shows tracks; otherwise the pixel tracks stay as they are.
  if (m_pViewer == nullptr || m_pObjectList == nullptr || m_pOwner == nullptr ||
      !m_pOwner->HasMapGeometry() || !m_pOwner->IsTrackDisplayed())
    return;
  RebuildPixelTracks(object);
}

void VMapWndMappleG::DrawMapImage(HDC, const RECT*) {}

// ---------------------------------------------------------------------------
// View changes

int32_t VMapWndMappleG::OnViewChanged() {
  // Called from the viewer's code: nothing may unwind into it.
  return Base::NoThrowBoundary<int32_t>(0, [this]() -> int32_t {
    // The scale bar needs only the viewer, so it is drawn even without an owner. Bounds and centre
    // are both published before the refresh, so that positions are worked out from the new view
    // and not from a mix of old and new.
    DrawScaleBar();
    if (m_pOwner == nullptr) return 1;
    if (!PublishViewBounds()) return 0;
    if (!PublishViewCenter()) return 0;
    RefreshAfterViewChange();
    return 0;
  });
}

bool VMapWndMappleG::PublishViewBounds() {
  const HWND viewer = ViewerWindow();
  if (viewer == nullptr || m_pOwner == nullptr) return false;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(viewer, &client);
  // The client rectangle and the corner below belong together: GeoToClient uses both, so they are
  // taken from the same view.
  SetMapClientRect(client);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  m_pViewer->GetRectLatLon(left, top, right, bottom);
  m_pOwner->SetMapCorners(MappleGUnitsToMicroDegrees(left), MappleGUnitsToMicroDegrees(top),
                          MappleGUnitsToMicroDegrees(right), MappleGUnitsToMicroDegrees(bottom));
  // The owner gets micro-degrees, but the lower right corner is kept in the viewer's units for
  // GeoToClient, which sets it against the centre.
  m_ptCornerUnits = VGPSPosition(right, bottom);
  return true;
}

void VMapWndMappleG::DrawScaleBar() {
  const HWND viewer = ViewerWindow();
  if (viewer == nullptr) return;
  RECT client{0, 0, 0, 0};
  ::GetClientRect(viewer, &client);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  m_pViewer->GetRectLatLon(left, top, right, bottom);
  // Measured along the bottom edge, since the metres in a degree of longitude change with
  // latitude. A window 800 pixels wide that spans 4000 metres has 5 metres to the pixel.
  const double metres = m_pViewer->GetDistance(left, bottom, right, bottom);
  Maps::Mapple::ScaleBar bar;
  if (!Maps::Mapple::ComputeScaleBar(client.right - client.left, metres, &bar)) return;
  // The bar is painted straight onto the viewer's window, over the map, so it has to be painted
  // again after each view change.
  Base::WindowDC dc(viewer);
  Maps::Mapple::DrawScaleBar(dc, client.bottom - client.top, bar);
}
