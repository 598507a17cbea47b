// VMapWnd: shared fields and message handling of the map windows, the
// back-end makers behind the factory, and TrackListAt.
#include "maps/MapWnd.h"
#include "maps/MapPlaceholder.h"

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "framework/VOlePropertyPage.h"
#include "platform/ComPtr.h"
#include "platform/NumericCast.h"
#include "platform/ResourceHandle.h"
#include "res/NavrelResource.h"

// {A2E2CF80-61A6-11D3-AAE2-00A0C9B465C8}
const CLSID Maps::CLSID_MappleXControl = {
    0xA2E2CF80, 0x61A6, 0x11D3, {0xAA, 0xE2, 0x00, 0xA0, 0xC9, 0xB4, 0x65, 0xC8}};

namespace {

// One maker per back-end kind, index = kind. Set at module start (or by a
// test) and read by the factory; atomic so a reader never sees a torn value.
std::atomic<Maps::MapWndMaker> g_makers[Maps::kLastBackEnd + 1];

// The factory only makes MappleX windows when the control itself can be
// created in process; the test instance goes at once.
HRESULT ProbeMappleX() {
  // Creates a throwaway instance limited to in-process servers and handlers. The smart pointer
  // releases it on return, so only the result code leaves the function.
  Base::ComPtr<IUnknown> instance;
  HRESULT hr = CoCreateInstance(Maps::CLSID_MappleXControl, nullptr,
                                CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                                reinterpret_cast<void**>(&instance));
  // A success code with a null pointer counts as failure, so the caller can rely on the code
  // alone.
  if (SUCCEEDED(hr) && instance.Get() == nullptr) hr = E_NOINTERFACE;
  return hr;
}

}  // namespace

// Swaps the slot in one atomic step, so the returned maker is exactly the one replaced. The range
// check comes first because the kind is used directly as array index.
Maps::MapWndMaker Maps::SetMapWndMaker(Map type, MapWndMaker maker) {
  if (!IsBackEnd(type)) return nullptr;
  return g_makers[type].exchange(maker);
}

Maps::MapWndMaker Maps::GetMapWndMaker(Map type) {
  if (!IsBackEnd(type)) return nullptr;
  return g_makers[type].load();
}

// Walks the list to reach the index, so the cost grows with it. The result points into the list
// itself and is good only while that element stays there.
const VGPSPosition* TrackListAt(const CList<VGPSPosition>& positions, INT_PTR index) {
  if (index < 0 || index >= positions.GetCount()) return nullptr;
  const POSITION pos = positions.FindIndex(index);
  return pos != nullptr ? &positions.GetAt(pos) : nullptr;
}

bool TrackBoxWithMargins(const CList<VGPSPosition>* positions, VGeoBox* box) {
  if (positions == nullptr || box == nullptr || positions->GetCount() == 0) return false;
  // Starts inside out, so the first position sets all four sides, whatever its sign.
  VGeoBox b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  POSITION pos = positions->GetHeadPosition();
  while (pos != nullptr) {
    const VGPSPosition& p = positions->GetNext(pos);
    const int64_t x = Base::TruncToInt32(p.GetX());
    const int64_t y = Base::TruncToInt32(p.GetY());
    b.minX = std::min(b.minX, x);
    b.maxX = std::max(b.maxX, x);
    b.minY = std::min(b.minY, y);
    b.maxY = std::max(b.maxY, y);
  }
  // The order matters: the far sides are computed from minimums already moved. With x from 0 to
  // 100, minX becomes -10 and maxX grows by 110 / 10 to 111. A single position has no extent and
  // gets no margin. The 64-bit fields keep the differences from overflowing.
  b.minX -= (b.maxX - b.minX) / 10;
  b.minY -= (b.maxY - b.minY) / 10;
  b.maxX += (b.maxX - b.minX) / 10;
  b.maxY += (b.maxY - b.minY) / 10;
  *box = b;
  return true;
}

// ---------------------------------------------------------------------------
VMapWnd::VMapWnd(IMapWndOwner* owner, const CString& moduleDirectory)
    : m_pOwner(owner),
      m_moduleDirectory(moduleDirectory),
      m_center(kDefaultCenterLongitude, kDefaultCenterLatitude) {}

// The owner stays null here, which is one reason the methods below test it before use.
VMapWnd::VMapWnd() : m_center(0.0, 0.0) {}

VMapWnd::~VMapWnd() = default;

// Decides in a fixed order: unknown kind, failed control probe, no maker installed, then the maker
// itself. The first obstacle sets the reason. For MappleX a failed probe is therefore reported
// even when no maker is installed either.
VMapWnd* VMapWnd::CreateMapWnd(IMapWndOwner* owner, const CString& moduleDirectory,
                               Maps::Map type, HRESULT* reason) {
  HRESULT hr = S_OK;
  VMapWnd* result = nullptr;
  const Maps::MapWndMaker maker = Maps::GetMapWndMaker(type);
  if (!Maps::IsBackEnd(type)) {
    hr = E_INVALIDARG;
  } else if (type == Maps::MappleX && FAILED(hr = ProbeMappleX())) {
    // hr tells why the MappleX control is not there.
  } else if (maker == nullptr) {
    hr = E_NOTIMPL;
  } else {
    try {
      result = maker(owner, moduleDirectory);
      hr = result != nullptr ? S_OK : E_FAIL;
    } catch (...) {
      // Anything thrown, not just a failed allocation, ends up as E_OUTOFMEMORY, so no exception
      // leaves the factory.
      result = nullptr;
      hr = E_OUTOFMEMORY;
    }
  }
  if (reason != nullptr) *reason = hr;
  return result;
}

const char* VMapWnd::RegisterWindowClass() { return AfxRegisterWndClass(CS_DBLCLKS); }

BOOL VMapWnd::CreateMapWindow(CWnd* parent, const RECT& rect) {
  const char* className = RegisterWindowClass();
  if (className == nullptr || className[0] == '\0') return FALSE;
  return Create(className, kWindowName, kWindowStyle, rect, parent, kControlId);
}

void VMapWnd::ShowHelp(uint32_t data, uint32_t command) {
  if (m_pOwner != nullptr) m_pOwner->ShowHelp(data, command);
}

// The owner's answer, whether the point was stored already, is dropped; true here only means that
// a centre was handed over.
bool VMapWnd::PublishViewCenter() {
  if (m_pOwner == nullptr) return false;
  int32_t longitude = 0;
  int32_t latitude = 0;
  if (!GetCenter(&longitude, &latitude)) return false;
  m_pOwner->SetMapCenterPoint(longitude, latitude);
  return true;
}

// Pixel positions and tracks are recomputed before the repaint is requested, so that the repaint
// finds coordinates of the new view.
void VMapWnd::RefreshAfterViewChange() {
  UpdateObjectPositions();
  DrawObjects(nullptr);
  if (m_pOwner != nullptr) m_pOwner->InvalidateControl(true);
}

void VMapWnd::StoreObjectPositions() {
  if (m_pObjectList == nullptr) return;
  try {
    POSITION pos = m_pObjectList->GetHeadPosition();
    while (pos != nullptr) {
      VGPSObject* object = m_pObjectList->GetNext(pos);
      if (object == nullptr || !object->HasPosition() || !object->IsVisible()) continue;
      // Reset for each object: GeoToClient may leave its outputs untouched, and the object then
      // gets (0, 0), not the previous object's pixels.
      int32_t x = 0;
      int32_t y = 0;
      GeoToClient(object->GetLongitude(), object->GetLatitude(), &x, &y);
      object->SetScreenX(x);
      object->SetScreenY(y);
    }
  } catch (...) {
    // A failed pass leaves the remaining objects where they were.
  }
}

// Null means the whole list: the method calls itself once per non-null entry, so the recursion is
// one level deep. A failure in one object's track is caught in that inner call and the loop goes
// on with the next object.
void VMapWnd::RebuildPixelTracks(VGPSObject* object) {
  if (object == nullptr) {
    if (m_pObjectList == nullptr) return;
    POSITION pos = m_pObjectList->GetHeadPosition();
    if (pos != nullptr) m_pObjectList->GetNext(pos);  // the second cursor's marker
    while (pos != nullptr) {
      VGPSObject* next = m_pObjectList->GetNext(pos);
      if (next != nullptr) RebuildPixelTracks(next);
    }
    return;
  }
  VGPSTrack* track = object->GetTrack();
  if (track == nullptr || !object->IsTrackVisible()) return;
  try {
    // Cleared before the history is counted, so an empty history also leaves an empty pixel track.
    track->RemoveAllTrackPoints();
    INT_PTR n = track->GetPositionCount();
    if (n <= 0) return;
    // With a maximum of 100 and 250 recorded positions, only the newest 100 are converted while
    // measuring; otherwise all 250 are. A negative maximum counts as 0.
    if (m_pOwner != nullptr && m_pOwner->IsMeasurementRunning())
      n = std::min<INT_PTR>(n, std::max(0, m_maxTrackPoints));
    // Positions and times are parallel lists walked backwards in step from their newest ends. The
    // loop stops when either runs out, so a position is never paired with a missing time.
    POSITION pos = track->GetPositions().GetTailPosition();
    POSITION timePos = track->GetTimes().GetTailPosition();
    for (INT_PTR i = 0; i < n && pos != nullptr && timePos != nullptr; ++i) {
      const VGPSPosition& p = track->GetPositions().GetPrev(pos);
      const int64_t time = track->GetTimes().GetPrev(timePos);
      int32_t x = 0;
      int32_t y = 0;
      GeoToClient(Base::TruncToInt32(p.GetX()), Base::TruncToInt32(p.GetY()), &x, &y);
      track->AppendTrackPoint(x, y, time, false);
    }
  } catch (...) {
    // The pixel track stays partial until the next pass.
  }
}

// Without an owner the language code is 0, which selects the non-Japanese font.
void VMapWnd::DrawPlaceholder(HDC hdc, const RECT& client, const char* text) {
  Maps::DrawPlaceholder(hdc, client, text, m_pOwner != nullptr ? m_pOwner->GetLanguageCode() : 0);
}

// Adds a single point without touching the rest of the pixel track, so it fits only while the view
// is unchanged; after a view change RebuildPixelTracks is needed.
void VMapWnd::PushTrackPosition(int32_t longitude, int32_t latitude, int64_t time, VGPSTrack* track) {
  if (track == nullptr) return;
  try {
    int32_t x = 0;
    int32_t y = 0;
    GeoToClient(longitude, latitude, &x, &y);
    track->PushTrackPoint(x, y, time, m_maxTrackPoints);
  } catch (...) {
    // The point is lost; the track stays as it was.
  }
}

HCURSOR VMapWnd::LoadModuleCursor(UINT id, LPCSTR fallback) {
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(id), RT_GROUP_CURSOR);
  HCURSOR cursor = module != nullptr ? ::LoadCursorA(module, MAKEINTRESOURCEA(id)) : nullptr;
  // The fallback is looked up with a null module, so it has to be one of the system's predefined
  // cursor ids.
  return cursor != nullptr ? cursor : ::LoadCursorA(nullptr, fallback);
}

VOlePropertyPage* VMapWnd::CreateOptionPage(bool) { return nullptr; }

// Builds a real page just to see whether there is one, and deletes it at once because
// CreateOptionPage hands over ownership.
bool VMapWnd::HasOptionPage(bool measurementRunning) {
  VOlePropertyPage* page = CreateOptionPage(measurementRunning);
  const bool has = page != nullptr;
  delete page;
  return has;
}

// Only remembers the request; moving the view is left to the overriding back-end.
void VMapWnd::SetZoomLevel(int32_t level, bool useLevel) {
  m_lastZoomLevel = level;
  m_lastUseLevel = useLevel;
}

void VMapWnd::SetObjectList(VGPSObjectList* objects) { m_pObjectList = objects; }

void VMapWnd::OnDraw(HDC) {}

int VMapWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Windows abandons the creation of the window when this message returns -1.
  return CView::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

BOOL VMapWnd::OnEraseBkgnd(HDC) { return TRUE; }

void VMapWnd::OnSize(UINT nType, int cx, int cy) { CView::OnSize(nType, cx, cy); }
