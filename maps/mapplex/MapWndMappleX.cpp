// VMapWndMappleX: the control and its events, settings, commands, zoom and
// fitting, the view report and the scale bar, the location symbols and the
// control file's version.
#include "maps/mapplex/MapWndMappleX.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "maps/mapplex/LocationDlgMappleX.h"
#include "maps/mapplex/LocationFileMappleX.h"
#include "maps/mapplex/LocationListMappleX.h"
#include "maps/mapplex/OptionDlgMappleX.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"
#include "res/NavrelResource.h"
#include "util/LocaleText.h"
#include "util/TextUtil.h"

namespace {

// The stored style name: at most 255 characters.
constexpr size_t kStyleBytes = 255;

// A setting read the way "%d" reads it: leading blanks, a sign, digits;
// values beyond 32 bits are held at the bounds. False for no number.
bool ReadInt(const CString& text, int32_t& value) {
  // Text after the digits is ignored: "42abc" gives 42. "abc" leaves end at start and returns
  // false with value untouched, and "99999999999" is held at 2147483647.
  const char* start = text;
  char* end = nullptr;
  errno = 0;
  const long long number = std::strtoll(start, &end, 10);
  if (end == start) return false;
  value = Base::ClampToInt32(number);
  return true;
}

CString IntText(int32_t value) {
  CString text;
  text.Format("%d", static_cast<int>(value));
  return text;
}

}  // namespace

CString MappleXTextFromWide(const std::wstring& text) {
  std::string bytes;
  // Japanese text is tried first, so the stored bytes do not depend on the thread's code page.
  // Only a name that does not convert within 255 bytes takes the fallback below.
  if (Base::WideToJapanese(text, bytes, kStyleBytes)) {
    return CString(bytes.c_str(), static_cast<int>(bytes.size()));
  }
  CString thread(text.c_str());
  if (!text.empty()) {
    // Room for two bytes per wide character and the terminator. If this conversion fails too, the
    // text that CString made from the wide string stands.
    std::vector<char> buffer(text.size() * 2 + 1);
    if (WideToMb(buffer.data(), text.c_str(), static_cast<int>(buffer.size()), CP_THREAD_ACP))
      thread = buffer.data();
  }
  return thread.Left(static_cast<int>(kStyleBytes));
}

std::wstring MappleXTextToWide(const CString& text) {
  std::wstring wide;
  // The mirror of MappleXTextFromWide, with the same order of attempts, Japanese first and the
  // thread's code page second; change both together or stored style names no longer come back the
  // same.
  if (Base::JapaneseToWide(text.Str(), wide, kStyleBytes)) return wide;
  if (text.IsEmpty()) return std::wstring();
  std::vector<wchar_t> buffer(static_cast<size_t>(text.GetLength()) + 1);
  if (MbToWide(buffer.data(), text, static_cast<int>(buffer.size()), CP_THREAD_ACP) == nullptr)
    return std::wstring();
  return buffer.data();
}

VMapWnd* Maps::MakeMappleXMapWnd(IMapWndOwner* owner, const CString& moduleDirectory) {
  // The window is handed over as a raw pointer; the caller owns it.
  return new VMapWndMappleX(owner, moduleDirectory);
}

VMapWndMappleX::VMapWndMappleX(IMapWndOwner* owner, const CString& moduleDirectory)
    : VMapWnd(owner, moduleDirectory) {}

VMapWndMappleX::VMapWndMappleX() = default;

VMapWndMappleX::~VMapWndMappleX() = default;

// GetKeyState sets the high bit of its SHORT for a key that is down, which makes the value
// negative. It tells the state as of the message being handled, not of this instant.
bool VMapWndMappleX::ControlKeyHeld() { return ::GetKeyState(VK_CONTROL) < 0; }

// Without a control the result is an empty rectangle at 0, 0, so callers get a width and height of
// zero.
RECT VMapWndMappleX::MapClientRect() const {
  RECT rect{0, 0, 0, 0};
  if (m_pMapX != nullptr) ::GetClientRect(m_pMapX->GetMapWindow(), &rect);
  return rect;
}

// ---------------------------------------------------------------------------
// Creation

int VMapWndMappleX::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (VMapWnd::OnCreate(lpCreateStruct) == -1) return -1;
  try {
    // Locations are loaded before the control is made, because CreateMapControl ends by showing
    // their symbols.
    LoadLocations();
    CreateMapControl();
    // The percent comes with the control's stored zoom (SetZoomLevel).
    if (m_pMapX != nullptr) m_pMapX->SetMapLevel(m_nMapLevel);
  } catch (...) {
    // Without the control the window is an empty map; creation still succeeds.
    m_pMapX.reset();
  }
  return 0;
}

void VMapWndMappleX::CreateMapControl() {
  if (m_pMapX != nullptr) return;
  m_pMapX = std::make_unique<VMappleXCtrl>();
  using E = VMappleXCtrl::Event;
  // The handlers are set before Create, so events raised during creation already arrive. They
  // capture this, so the control object must not outlive the window object. The argument indexes
  // follow the order of each event's parameters.
  m_pMapX->SetEventHandler(E::kEventKeyPress,
                           [this](CAxEventArgs& e) { OnMapKeyPress(e.Int16(0)); });
  m_pMapX->SetEventHandler(E::kEventKeyDown,
                           [this](CAxEventArgs& e) { OnMapKeyDown(e.Int16(0), e.Int16(1)); });
  m_pMapX->SetEventHandler(E::kEventMouseDown, [this](CAxEventArgs& e) {
    OnMapMouseDown(e.Int16(0), e.Int16(1), e.Int32(2), e.Int32(3));
  });
  m_pMapX->SetEventHandler(E::kEventMouseMove, [this](CAxEventArgs& e) {
    OnMapMouseMove(e.Int16(0), e.Int16(1), e.Int32(2), e.Int32(3));
  });
  m_pMapX->SetEventHandler(E::kEventClick, [this](CAxEventArgs& e) {
    OnMapClick(e.Int16(0), e.Int32(1), e.Int32(2));
  });
  m_pMapX->SetEventHandler(E::kEventButtonReleased, [this](CAxEventArgs& e) {
    OnMapButtonReleased(e.Int16(0), e.Int32(1), e.Int32(2));
  });
  m_pMapX->SetEventHandler(E::kEventViewChanged, [this](CAxEventArgs&) { OnViewChanged(); });
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  if (!m_pMapX->Create(this, client)) {
    // A control that cannot be created is dropped, not kept: a null m_pMapX is what the other
    // methods test, and what makes OnDraw show the placeholder.
    m_pMapX.reset();
    return;
  }
  m_pMapX->SetOption(201, 1);
  if (!m_options.MapStyle.IsEmpty()) m_pMapX->SelectStyle(MappleXTextToWide(m_options.MapStyle));
  ShowLocationSymbols();
}

void VMapWndMappleX::OnDestroy() {
  // The control goes before its window does.
  if (m_pMapX != nullptr) m_pMapX->DestroyControl();
  VMapWnd::OnDestroy();
}

// Claims the background as erased, so Windows does not clear the area before the control or the
// placeholder paints over it, which would flicker.
BOOL VMapWndMappleX::OnEraseBkgnd(HDC) { return TRUE; }

void VMapWndMappleX::OnSize(UINT nType, int cx, int cy) {
  VMapWnd::OnSize(nType, cx, cy);
  if (m_pMapX != nullptr && m_pMapX->IsWindow())
    m_pMapX->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void VMapWndMappleX::OnDraw(HDC hDC) {
  // With a control there is nothing to paint here, since it draws its own window.
  if (m_pMapX != nullptr) return;
  RECT client{0, 0, 0, 0};
  GetClientRect(&client);
  CString text;
  if (!text.LoadString(kIdsEmptyMap) || text.IsEmpty())
    text = "The MappleX map control is not available on this computer.";
  DrawPlaceholder(hDC, client, text);
}

// ---------------------------------------------------------------------------
// Commands and settings

bool VMapWndMappleX::OnUpdateMapCommand(CCmdUI* pCmdUI) {
  if (pCmdUI == nullptr) return false;
  switch (pCmdUI->m_nID) {
    case kCmdShowLocations:
      pCmdUI->SetCheck(m_bDisplayLocations ? 1 : 0);
      return true;
    case kCmdLocationList:
    case kCmdAddLocation:
      return true;
    default:
      return false;
  }
}

bool VMapWndMappleX::OnMapCommand(UINT commandId) {
  switch (commandId) {
    case kCmdShowLocations:
      m_bDisplayLocations = !m_bDisplayLocations;
      // Works for both directions: ShowLocationSymbols first removes the symbols that are there
      // and adds new ones only while the flag is set.
      ShowLocationSymbols();
      return true;
    case kCmdLocationList:
      EditLocationList();
      if (IsWindow()) SetFocus();
      return true;
    case kCmdAddLocation:
      // A toggle, so choosing the command again leaves the mode. It also ends with Escape or once
      // AddLocationAt has run.
      m_bAddLocation = !m_bAddLocation;
      ::SetCursor(m_bAddLocation ? LoadModuleCursor(IDCUR_CROSSHAIR, IDC_CROSS)
                                 : ::LoadCursor(nullptr, IDC_ARROW));
      return true;
    default:
      return false;
  }
}

// The key names are the stored format and differ from the members: "MapType" holds the map level,
// "ZoomLevel" the percent and "DisplayBitmap" whether locations show. LoadSettings must read the
// same keys.
void VMapWndMappleX::SaveSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  options->SetAt("MapStyle", m_options.MapStyle.Left(static_cast<int>(kStyleBytes)));
  options->SetAt("MapType", IntText(m_nMapLevel));
  options->SetAt("ZoomLevel", IntText(m_nZoomPercent));
  options->SetAt("ColFont", IntText(static_cast<int32_t>(m_options.ColFont)));
  options->SetAt("ColFontBG", IntText(static_cast<int32_t>(m_options.ColFontBG)));
  options->SetAt("FontSize", IntText(m_options.FontSize));
  options->SetAt("TextStyle", IntText(m_options.TextStyle));
  options->SetAt("DisplayBitmap", m_bDisplayLocations ? "1" : "0");
}

void VMapWndMappleX::LoadSettings(CMapStringToString* options) {
  if (options == nullptr) return;
  CString text;
  int32_t value = 0;
  // False for a missing key or one without a number, so the member concerned keeps its present
  // value. Text and value are reused from key to key and are meaningful only right after a true
  // result.
  const auto read = [&](const char* key) {
    return options->Lookup(key, text) != FALSE && ReadInt(text, value);
  };
  if (options->Lookup("MapStyle", text)) m_options.MapStyle = text.Left(static_cast<int>(kStyleBytes));
  // Read into 32 bits, kept in 16, as stored.
  if (read("MapType")) m_nMapLevel = static_cast<int16_t>(value);
  if (read("ZoomLevel")) m_nZoomPercent = static_cast<int16_t>(value);
  // Saved as a signed number; the cast gives back the same 32 bits.
  if (read("ColFont")) m_options.ColFont = static_cast<COLORREF>(value);
  if (read("ColFontBG")) m_options.ColFontBG = static_cast<COLORREF>(value);
  if (read("FontSize")) m_options.FontSize = value;
  if (read("TextStyle")) m_options.TextStyle = value;
  if (read("DisplayBitmap")) m_bDisplayLocations = value != 0;
}

VOlePropertyPage* VMapWndMappleX::CreateOptionPage(bool) {
  // Null when memory runs out, so the caller must test the result.
  return new (std::nothrow) VOptionDlgMappleX(this);
}

CString VMapWndMappleX::GetVendor() { return CString("Shobunsha MappleX"); }

CString VMapWndMappleX::GetVersion() {
  if (m_pMapX == nullptr) return CString();
  const CString folder = m_pMapX->GetFolder();
  // No folder: a bare file name would be looked up along the search path.
  if (folder.IsEmpty()) return CString();
  const CString path = folder + "MappleX.ocx";
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return CString();
  std::vector<BYTE> data(size);
  if (!::GetFileVersionInfoA(path, 0, size, data.data())) return CString();
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  // The root block "\\" is the fixed version record. VerQueryValue returns a pointer into data, so
  // data must stay alive until the text is formatted.
  if (!::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&info), &length) ||
      info == nullptr || length < sizeof(VS_FIXEDFILEINFO))
    return CString();
  CString text;
  text.Format("Version: %u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
              HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return text;
}

// ---------------------------------------------------------------------------
// View

void VMapWndMappleX::MapScroll(int direction) {
  if (m_pMapX == nullptr) return;
  // The control counts up, down, left, right.
  static const int16_t kDirections[] = {0, 3, 1, 2};
  if (direction < 0 || direction > 3) return;
  m_pMapX->Scroll(kDirections[direction]);
}

// Callers must have checked m_pMapX. The members are set together with the control so that
// SaveSettings stores what is shown.
void VMapWndMappleX::ApplyZoom(int16_t level, int16_t percent) {
  m_nMapLevel = level;
  m_nZoomPercent = percent;
  m_pMapX->SetMapLevel(level);
  m_pMapX->SetZoomPercent(percent);
}

// Each step adds 25 percent. On reaching kMaxPercent the next level begins at kMinPercent; on the
// last level the percent stays at kMaxPercent.
void VMapWndMappleX::ZoomIn() {
  if (m_pMapX == nullptr) return;
  int16_t level = std::clamp<int16_t>(m_pMapX->GetMapLevel(), 0, kMaxLevel);
  int32_t percent = m_pMapX->GetZoomPercent() + 25;
  if (percent >= kMaxPercent) {
    if (level < kMaxLevel) {
      ++level;
      percent = kMinPercent;
    } else {
      percent = kMaxPercent;
    }
  }
  ApplyZoom(level, static_cast<int16_t>(percent));
}

void VMapWndMappleX::ZoomOut() {
  if (m_pMapX == nullptr) return;
  int16_t level = std::clamp<int16_t>(m_pMapX->GetMapLevel(), 0, kMaxLevel);
  int32_t percent = m_pMapX->GetZoomPercent() - 25;
  // Steps of 25 down: 100 goes to 75, and 75 would go to 50, which is below 51, so the level drops
  // by one and starts at kMaxPercent. On level 0 the percent stops at kMinPercent.
  if (percent < 51) {
    if (level > 0) {
      --level;
      percent = kMaxPercent;
    } else {
      percent = kMinPercent;
    }
  }
  ApplyZoom(level, static_cast<int16_t>(percent));
}

int32_t VMapWndMappleX::GetZoomLevel() {
  if (m_pMapX == nullptr) return -1;
  // Besides returning the percent this refreshes m_nMapLevel, which SetZoomLevel uses later; the
  // value handed back therefore belongs to the level remembered here.
  m_nMapLevel = m_pMapX->GetMapLevel();
  m_nZoomPercent = m_pMapX->GetZoomPercent();
  return m_nZoomPercent;
}

// Without useLevel the view gets the fixed start of level 0 at 175 percent. A level of -1, which
// GetZoomLevel returns when there is no control, selects level 0 at kMinPercent, the outermost
// setting.
void VMapWndMappleX::SetZoomLevel(int32_t level, bool useLevel) {
  VMapWnd::SetZoomLevel(level, useLevel);
  if (m_pMapX == nullptr) return;
  if (!useLevel) {
    ApplyZoom(0, 175);
  } else if (level == -1) {
    ApplyZoom(0, kMinPercent);
  } else {
    // The stored level, not the control's: the percent is all a level says.
    ApplyZoom(m_nMapLevel, static_cast<int16_t>(std::clamp<int32_t>(level, kMinPercent, kMaxPercent)));
  }
}

void VMapWndMappleX::GeoToClient(int32_t longitude, int32_t latitude, int32_t* x, int32_t* y) {
  // On this return *x and *y are not written, so callers must not rely on them before the owner
  // has map geometry.
  if (m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  // Uses the centre and corner remembered by GetCenter and PublishViewBounds, not the control
  // itself; the result is as current as those two values.
  Maps::Mapple::UnitsToClient(m_ptCenterUnits, m_ptCornerUnits, m_mapClientRect,
                              MicroDegreesToMappleXUnits(longitude),
                              MicroDegreesToMappleXUnits(latitude), x, y);
}

void VMapWndMappleX::SetCenter(int32_t longitude, int32_t latitude) {
  if (m_pMapX == nullptr) return;
  m_pMapX->SetCenterX(MicroDegreesToMappleXUnits(longitude));
  m_pMapX->SetCenterY(MicroDegreesToMappleXUnits(latitude));
}

void VMapWndMappleX::GetMapScreenRect(RECT* rect) {
  if (rect == nullptr) return;
  *rect = RECT{0, 0, 0, 0};
  // Without a control the window's own client area stands in, so a placeholder map still has a
  // screen rectangle.
  const HWND source = m_pMapX != nullptr ? m_pMapX->GetMapWindow() : m_hWnd;
  if (source == nullptr) return;
  ::GetClientRect(source, rect);
  ::MapWindowPoints(source, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

bool VMapWndMappleX::MoveMap(int32_t longitude, int32_t latitude) {
  if (m_pMapX == nullptr) return false;
  const int32_t x = MicroDegreesToMappleXUnits(longitude);
  const int32_t y = MicroDegreesToMappleXUnits(latitude);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Without the view there is no telling whether the position is in it.
  if (!m_pMapX->GetViewRect(left, top, right, bottom)) return false;
  // Latitude grows upwards, so top is the larger value. A position in the view, its edges
  // included, does not move the map, and false then means that no move was needed.
  if (x >= left && x <= right && y >= bottom && y <= top) return false;
  m_pMapX->CenterOn(x, y);
  return true;
}

bool VMapWndMappleX::GetCenter(int32_t* longitude, int32_t* latitude) {
  if (m_pMapX == nullptr || longitude == nullptr || latitude == nullptr) return false;
  const int32_t x = m_pMapX->GetCenterX();
  const int32_t y = m_pMapX->GetCenterY();
  *longitude = MappleXUnitsToMicroDegrees(x);
  *latitude = MappleXUnitsToMicroDegrees(y);
  // Kept in the control's units for GeoToClient, so this getter also changes state.
  m_ptCenterUnits = VGPSPosition(x, y);
  return true;
}

void VMapWndMappleX::UpdateObjectPositions() {
  if (m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  StoreObjectPositions();
}

void VMapWndMappleX::ZoomToTrack(const CList<VGPSPosition>* positions) {
  if (m_pMapX == nullptr || positions == nullptr || positions->GetCount() == 0) return;
  // The first position replaces all four start values; the test above for an empty list makes sure
  // there is one.
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  POSITION pos = positions->GetHeadPosition();
  while (pos != nullptr) {
    const VGPSPosition& p = positions->GetNext(pos);
    const int32_t x = MicroDegreesToMappleXUnits(Base::TruncToInt32(p.GetX()));
    const int32_t y = MicroDegreesToMappleXUnits(Base::TruncToInt32(p.GetY()));
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Computed in 64 bits, as the difference of two 32-bit values may not fit in 32. The margin
  // keeps the track off the edges, and gives a single position, whose extent is 0, a size to fit.
  const int64_t needWidth = static_cast<int64_t>(maxX) - minX + kFitMargin;
  const int64_t needHeight = static_cast<int64_t>(maxY) - minY + kFitMargin;
  // A level the control reports outside 0..2 is taken as the nearest one:
  // the steps below only know these.
  int16_t level = std::clamp<int16_t>(m_pMapX->GetMapLevel(), 0, kMaxLevel);
  int32_t percent = std::clamp<int32_t>(m_pMapX->GetZoomPercent(), kMinPercent, kMaxPercent);
  // The centre is set before the view is measured, so the zoom steps widen or narrow the view
  // around the middle of the track.
  m_pMapX->SetCenterX(static_cast<int32_t>((static_cast<int64_t>(maxX) + minX) / 2));
  m_pMapX->SetCenterY(static_cast<int32_t>((static_cast<int64_t>(maxY) + minY) / 2));
  int64_t w = 0, h = 0;
  const auto readView = [&] {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    m_pMapX->GetViewRect(left, top, right, bottom);
    w = static_cast<int64_t>(right) - left;
    h = static_cast<int64_t>(top) - bottom;
  };
  readView();
  // Each loop ends at its outermost setting or after kMaxFitSteps steps,
  // whatever the control reports for its view.
  if (w < needWidth || h < needHeight) {
    for (int i = 0; i < kMaxFitSteps && (w < needWidth || h < needHeight); ++i) {
      if (level == 0 && percent == kMinPercent) break;
      // Steps of 50: from 175 come 125 and 75; the next would be 25, below 51, so the level drops
      // and starts at kMaxPercent.
      percent -= 50;
      if (percent < 51) {
        if (level > 0) {
          --level;
          percent = kMaxPercent;
          m_pMapX->SetMapLevel(level);
        } else {
          percent = kMinPercent;
        }
      }
      m_pMapX->SetZoomPercent(static_cast<int16_t>(percent));
      readView();
    }
    // Zooming out stops at the first view wide and high enough, so the zooming in below must not
    // follow it.
    return;
  }
  int16_t previousLevel = level;
  int32_t previousPercent = percent;
  bool zoomed = false;
  // Zooms in only while both width and height have room to spare; the narrower side decides when
  // to stop.
  for (int i = 0; i < kMaxFitSteps && w > needWidth && h > needHeight; ++i) {
    if (level == kMaxLevel && percent == kMaxPercent) break;
    previousLevel = level;
    previousPercent = percent;
    // From 925 comes 975; the next would be 1025, over 999, so the level rises and starts at
    // kMinPercent.
    percent += 50;
    if (percent > 999) {
      if (level < kMaxLevel) {
        ++level;
        percent = kMinPercent;
        m_pMapX->SetMapLevel(level);
      } else {
        percent = kMaxPercent;
      }
    }
    m_pMapX->SetZoomPercent(static_cast<int16_t>(percent));
    readView();
    zoomed = true;
  }
  // The last step in may have cut the track: one step back shows it whole.
  if (zoomed && (w < needWidth || h < needHeight)) {
    // The level is sent only if the last step changed it; the percent has changed in either case
    // and must go back.
    if (previousLevel != level) m_pMapX->SetMapLevel(previousLevel);
    m_pMapX->SetZoomPercent(static_cast<int16_t>(previousPercent));
  }
}

void VMapWndMappleX::DrawPosition(int32_t longitude, int32_t latitude, int64_t time,
                                  VGPSTrack* track) {
  if (m_pOwner == nullptr || !m_pOwner->HasMapGeometry()) return;
  PushTrackPosition(longitude, latitude, time, track);
}

void VMapWndMappleX::DrawObjects(VGPSObject* object) {
  // Pixel tracks need the view's geometry, an object list and a displayed track; without one of
  // these nothing is rebuilt.
  if (m_pObjectList == nullptr || m_pOwner == nullptr || !m_pOwner->HasMapGeometry() ||
      !m_pOwner->IsTrackDisplayed())
    return;
  RebuildPixelTracks(object);
}

void VMapWndMappleX::DrawMapImage(HDC, const RECT*) {}

// ---------------------------------------------------------------------------
// View changes

void VMapWndMappleX::OnViewChanged() {
  // The scale bar needs only the control, so it is drawn even without an owner. The rest runs in
  // order, bounds, centre, refresh, and stops at the first part that fails, so nothing is
  // refreshed from a half-published view.
  DrawScaleBar();
  if (m_pOwner == nullptr) return;
  if (!PublishViewBounds()) return;
  if (!PublishViewCenter()) return;
  RefreshAfterViewChange();
}

bool VMapWndMappleX::PublishViewBounds() {
  if (m_pMapX == nullptr || m_pOwner == nullptr) return false;
  SetMapClientRect(MapClientRect());
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // A view the control could not give is not published as a zero area.
  if (!m_pMapX->GetViewRect(left, top, right, bottom)) return false;
  m_pOwner->SetMapCorners(MappleXUnitsToMicroDegrees(left), MappleXUnitsToMicroDegrees(top),
                          MappleXUnitsToMicroDegrees(right), MappleXUnitsToMicroDegrees(bottom));
  // The lower right corner is kept in the control's units, to go with m_ptCenterUnits in
  // GeoToClient; the owner gets the same corner in micro-degrees.
  m_ptCornerUnits = VGPSPosition(right, bottom);
  return true;
}

void VMapWndMappleX::DrawScaleBar() {
  if (m_pMapX == nullptr) return;
  const RECT client = MapClientRect();
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  if (!m_pMapX->GetViewRect(left, top, right, bottom)) return;
  // Measured along the bottom edge of the view, because the length of a degree of longitude
  // changes with latitude. A client width of 800 pixels over 4000 metres means 5 metres per pixel.
  const double metres = m_pMapX->GetDistance(left, bottom, right, bottom);
  Maps::Mapple::ScaleBar bar;
  if (!Maps::Mapple::ComputeScaleBar(client.right - client.left, metres, &bar)) return;
  Base::WindowDC dc(m_pMapX->GetMapWindow());
  Maps::Mapple::DrawScaleBar(dc, client.bottom - client.top, bar);
}

// ---------------------------------------------------------------------------
// Mouse and keys

void VMapWndMappleX::OnMapMouseDown(int16_t button, int16_t, int32_t x, int32_t y) {
  if (button == 1) {
    // With Ctrl held or in add mode the press belongs to placing a location, which OnMapClick
    // does, so the map must not scroll under it.
    if (m_pMapX == nullptr || ControlKeyHeld() || m_bAddLocation) return;
    const RECT r = MapClientRect();
    // The order of the tests settles the corners: at the lower right the map scrolls right, not
    // down. OnMapMouseMove tests in the same order so that the cursor shows the direction the
    // press will take.
    if (r.right - x < kEdgeZone) MapScroll(1);
    else if (r.bottom - y < kEdgeZone) MapScroll(2);
    else if (x - r.left < kEdgeZone) MapScroll(3);
    else if (y - r.top < kEdgeZone) MapScroll(0);
  } else if (button == 2) {
    // The context menu is the control's parents' to show.
    POINT point{x, y};
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
    ClientToScreen(&point);
    SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(point.x, point.y));
  }
}

void VMapWndMappleX::OnMapMouseMove(int16_t, int16_t, int32_t x, int32_t y) {
  if (m_pMapX == nullptr) {
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  if (ControlKeyHeld() || m_bAddLocation) {
    ::SetCursor(LoadModuleCursor(IDCUR_CROSSHAIR, IDC_CROSS));
    return;
  }
  RECT r{0, 0, 0, 0};
  GetClientRect(&r);
  if (r.right - x < kEdgeZone) ::SetCursor(LoadModuleCursor(IDCUR_ARROW_RIGHT, IDC_ARROW));
  else if (r.bottom - y < kEdgeZone) ::SetCursor(LoadModuleCursor(IDCUR_ARROW_DOWN, IDC_ARROW));
  else if (x - r.left < kEdgeZone) ::SetCursor(LoadModuleCursor(IDCUR_ARROW_LEFT, IDC_ARROW));
  else if (y - r.top < kEdgeZone) ::SetCursor(LoadModuleCursor(IDCUR_ARROW_UP, IDC_ARROW));
}

void VMapWndMappleX::OnMapClick(int16_t, int32_t x, int32_t y) {
  if (ControlKeyHeld() || m_bAddLocation) AddLocationAt(x, y);
}

void VMapWndMappleX::OnMapButtonReleased(int16_t, int32_t, int32_t) {
  if (m_pMapX != nullptr) ::ReleaseCapture();
}

void VMapWndMappleX::OnMapKeyPress(int16_t key) {
  if (key == VK_ESCAPE) m_bAddLocation = false;
}

void VMapWndMappleX::OnMapKeyDown(int16_t key, int16_t) {
  if (key == VK_ESCAPE) m_bAddLocation = false;
}

// ---------------------------------------------------------------------------
// Locations

void VMapWndMappleX::ShowHelp(UINT helpId) { VMapWnd::ShowHelp(helpId, HELP_CONTEXT); }

int32_t VMapWndMappleX::GetIconCount() {
  return m_pMapX != nullptr ? m_pMapX->GetIconCount() : 0;
}

HICON VMapWndMappleX::GetIconHandle(int32_t icon) {
  return m_pMapX != nullptr ? m_pMapX->GetIconHandle(icon) : nullptr;
}

// Gives the raw units the location list works in and, unlike GetCenter, leaves m_ptCenterUnits
// alone.
bool VMapWndMappleX::GetCenterUnits(int32_t* x, int32_t* y) {
  if (m_pMapX == nullptr || x == nullptr || y == nullptr) return false;
  *x = m_pMapX->GetCenterX();
  *y = m_pMapX->GetCenterY();
  return true;
}

void VMapWndMappleX::ApplyOptions(const VMappleXOptions& options) {
  // Taken over first, because ShowLocationSymbols reads the fonts and colours from m_options. The
  // map style is stored but not selected on the control here.
  m_options = options;
  ShowLocationSymbols();
  if (m_pMapX != nullptr) ::SendMessageA(m_pMapX->GetMapWindow(), WM_LBUTTONUP, 0, 0);
  if (IsWindow()) Invalidate(TRUE);
}

void VMapWndMappleX::ShowLocationSymbols() {
  if (m_pMapX == nullptr) return;
  m_pMapX->SetLabelFontSize(static_cast<int16_t>(m_options.FontSize));
  m_pMapX->SetLabelTextStyle(static_cast<int16_t>(m_options.TextStyle));
  // All old symbols go before new ones are added, and each id is reset to -1, so calling this
  // again neither doubles symbols nor removes one twice.
  for (VGPSLocationMappleX& location : m_arrLocations) {
    if (location.m_nSymbolId == -1) continue;
    m_pMapX->RemoveSymbol(location.m_nSymbolId);
    location.m_nSymbolId = -1;
  }
  if (!m_bDisplayLocations || m_arrLocations.IsEmpty()) return;
  int32_t id = 1;
  for (VGPSLocationMappleX& location : m_arrLocations) {
    // The id is not advanced after a symbol: the control tells that it is
    // taken now. A control that never finds one free, or whose answer
    // fails, ends the pass: the remaining locations stay without symbols.
    bool isFree = false;
    // Example: with id 1 free, the first location takes 1. For the second the control reports 1 as
    // taken, the probe moves to 2 and finds it free. The number of probes is limited for each
    // location.
    for (int probe = 0; probe < kMaxSymbolIdProbes; ++probe) {
      if (!m_pMapX->IsSymbolIdFree(id, &isFree) || isFree || id == INT32_MAX) break;
      ++id;
    }
    if (!isFree) return;
    location.m_nSymbolId = id;
    // Selected just before AddSymbol, which is passed no icon of its own.
    m_pMapX->SelectIcon(std::atoi(location.m_strBitmap));
    m_pMapX->AddSymbol(id, location.m_nX, location.m_nY, location.m_strText);
    m_pMapX->SetSymbolAttribute(id, VMappleXCtrl::kAttributeTextColour,
                                static_cast<int32_t>(m_options.ColFont));
    m_pMapX->SetSymbolAttribute(id, VMappleXCtrl::kAttributeBackColour,
                                static_cast<int32_t>(m_options.ColFontBG));
  }
}

void VMapWndMappleX::LoadLocations() { Maps::MappleXLocations::Load(m_moduleDirectory, m_arrLocations); }

bool VMapWndMappleX::SaveLocations() {
  return Maps::MappleXLocations::Save(m_moduleDirectory, m_arrLocations);
}

void VMapWndMappleX::AddLocationAt(int32_t x, int32_t y) {
  // The point is stored without conversion, so x and y must already be in MappleX units.
  VGPSLocationMappleX location(x, y, "", "");
  LocationDlgMappleX dialog(this, this, &location);
  if (dialog.DoModal() == IDOK) {
    m_arrLocations.Add(location);
    ShowLocationSymbols();
    SaveLocations();
  }
  // Add mode lasts for one location, whether the dialog ended with OK or Cancel.
  m_bAddLocation = false;
}

void VMapWndMappleX::EditLocationList() {
  VGPSLocationMappleXArray copy;
  // The dialog edits this copy in place, so Cancel has nothing to undo.
  copy.Copy(m_arrLocations);
  VLocationListMappleX dialog(this, this, &copy);
  if (dialog.DoModal() != IDOK) return;
  if (m_pMapX != nullptr) {
    // The symbols must be removed through the old array: its ids are lost once the copy replaces
    // it, and the symbols of deleted rows would stay on the map.
    for (const VGPSLocationMappleX& location : m_arrLocations) m_pMapX->RemoveSymbol(location.m_nSymbolId);
  }
  // The copied rows still carry ids of symbols just removed; at -1 ShowLocationSymbols does not
  // try to remove them again.
  for (VGPSLocationMappleX& location : copy) location.m_nSymbolId = -1;
  m_arrLocations.Copy(copy);
  ShowLocationSymbols();
  SaveLocations();
}
