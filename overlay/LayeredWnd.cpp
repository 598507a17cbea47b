// VLayeredWnd: creation, hit lists and hit tests, the mouse handling (cursor
// shapes, clicks on track marks, mark drags, hover and pointer events), the
// tooltip and its texts. The painting is in LayeredWndPaint.cpp.
#include "overlay/LayeredWnd.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "control/NavrelCtrl.h"
#include "figra/FigraDC.h"
#include "figra/FigraObject.h"
#include "framework/HostInterfaces.h"
#include "framework/ResStringCache.h"
#include "gps/GPSObject.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndToolTip.h"
#include "platform/FlagScope.h"
#include "platform/ole/View.h"
#include "res/NavrelResource.h"

namespace {

// Runs the see-through overlay window above the map: it finds what lies under a point and turns
// mouse messages into cursor shapes, drags, host events and tooltips. A paint rebuilds the hit
// lists through AddMarker and AddTrackPoint, and the hit tests answer with indices into them, so a
// record must not be kept across a repaint. Objects remembered from a paint may have been deleted
// since and are checked against the live lists before use. Hovering and dragging both rely on the
// mouse capture, and losing it resets both.
constexpr DWORD kOverlayExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;
// A disabled window gets no ordinary mouse messages, but Windows still sends it WM_SETCURSOR with
// the mouse message inside, which HandleCursorMessage works from. Once SetCapture was called,
// mouse moves and buttons arrive in their own handlers.
constexpr DWORD kOverlayStyle = WS_POPUP | WS_VISIBLE | WS_DISABLED;
constexpr const char* kOverlayName = "GpsLayeredWnd";

// Tooltip timing.
constexpr int kAutoPopMs = 10176;
constexpr int kInitialMs = 500;
constexpr int kReshowMs = 100;
// Setting a maximum width is what makes a Windows tooltip honour line breaks; the large value
// keeps it from wrapping elsewhere.
constexpr int kMaxTipWidth = 32767;

// Attribute lines of an image mark's tooltip, in this order.
constexpr const char* kTooltipKeys[] = {"GPS_y", "GPS_x", "GPS_speed", "GPS_course", "GPS_z"};


// Cursors loaded without a module are shared system cursors and must not be destroyed.
void SetSystemCursor(const char* id) { ::SetCursor(::LoadCursorA(nullptr, id)); }

}  // namespace

VLayeredWnd::VLayeredWnd(VLayeredWndHolder* holder, CNavrelCtrl* control)
    : m_pHolder(holder), m_pControl(control) {
  m_excludedRegion.Reset(::CreateRectRgn(0, 0, 0, 0));
  // The pattern is zero in colour and alpha, which in a 32-bit layered picture means fully
  // transparent.
  static const BYTE kZeroPixels[8 * 8 * 4] = {};
  m_clearBitmap.Reset(::CreateBitmap(8, 8, 1, 32, kZeroPixels));
  if (m_clearBitmap) m_clearBrush.Reset(::CreatePatternBrush(m_clearBitmap.Get()));
  // Decided once, at construction; the tooltip's window follows in OnCreate. The pointer stays
  // null when tooltips are off, so each use has to test it.
  if (m_pControl && m_pControl->IsMapTooltipEnabled())
    m_pToolTip = new VLayeredWndCustomMFCToolTipCtrl(this);
}

VLayeredWnd::~VLayeredWnd() {
  // The window goes first, while this object is whole; the tooltip window,
  // owned by it, goes with it.
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  delete m_pToolTip;
  m_pToolTip = nullptr;
  ClearHitLists();
}

HWND VLayeredWnd::Create(CWnd* owner, const RECT& rect) {
  // A new window shows nothing yet, whatever its handle.
  m_painter.ForgetShownPicture();
  const char* className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr, nullptr);
  if (!className || !className[0]) return nullptr;
  // WM_CREATE is sent from inside this call, so OnCreate has already set up the tooltip when it
  // returns.
  if (!CreateEx(kOverlayExStyle, className, kOverlayName, kOverlayStyle, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, owner ? owner->m_hWnd : nullptr,
                nullptr)) {
    return nullptr;
  }
  return m_hWnd;
}

void VLayeredWnd::SetRegion(HRGN region) {
  if (!m_excludedRegion) m_excludedRegion.Reset(::CreateRectRgn(0, 0, 0, 0));
  if (!m_excludedRegion) return;
  // The region is copied, so the caller keeps its own. A null region or a failed copy leaves an
  // empty one, which excludes nothing.
  if (!region || ::CombineRgn(m_excludedRegion.Get(), region, nullptr, RGN_COPY) == ERROR)
    ::SetRectRgn(m_excludedRegion.Get(), 0, 0, 0, 0);
}

void VLayeredWnd::HideOverlay(const RECT& rect) {
  if (!m_excludedRegion) m_excludedRegion.Reset(::CreateRectRgn(0, 0, 0, 0));
  if (m_excludedRegion)
    ::SetRectRgn(m_excludedRegion.Get(), rect.left, rect.top, rect.right, rect.bottom);
  if (!m_hWnd) return;
  // The next picture goes to the window whole.
  m_painter.ForgetShownPicture();
  // The constant alpha of 0 makes the whole window transparent while it stays a visible window to
  // the system.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 0, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(m_hWnd, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA);
}

// ---------------------------------------------------------------------------
// Hit lists and hit tests

void VLayeredWnd::ClearHitLists() {
  // The list owns its markers, so they are deleted one by one; the track records belong to the
  // store and only their pointers are dropped.
  for (POSITION pos = m_markers.GetHeadPosition(); pos;) delete m_markers.GetNext(pos);
  m_markers.RemoveAll();
  m_trackPoints.RemoveAll();
  m_trackPointIndex.clear();
  m_trackPointRects.clear();
  m_trackPointStore.clear();
  // Otherwise the next hit test would bring back records of the paint just discarded.
  m_trackPointsPending = false;
}

void VLayeredWnd::AddMarker(HRGN region, VGPSObject* object) {
  // Takes ownership before the allocation, so the region is freed even if that throws.
  Base::UniqueRegion owned(region);
  auto* marker = new VLayerObjectMarker;
  marker->region = std::move(owned);
  marker->object = object;
  m_markers.AddTail(marker);
}

void VLayeredWnd::AddTrackPoint(const RECT& rect, VGPSObject* object, int64_t time) {
  // The records live in the store (a paint makes one per track mark, so
  // they are not allocated one by one); the list and its two side tables
  // stay the same length, also when memory runs out half-way.
  m_trackPointStore.push_back(VLayerObjectTrackPoint{rect, object, time});
  // The index and the list keep this address, so the store must be a container that does not move
  // its elements as it grows.
  VLayerObjectTrackPoint* record = &m_trackPointStore.back();
  try {
    m_trackPointIndex.push_back(record);
    m_trackPointRects.push_back(rect);
    m_trackPoints.AddTail(record);
  } catch (...) {
    // AddTail comes last, so the list still has the old length. With 5 records before and a
    // failure at the second table, the index shrinks from 6 back to 5 and the rectangles stay at
    // 5.
    m_trackPointIndex.resize(static_cast<size_t>(m_trackPoints.GetCount()));
    m_trackPointRects.resize(static_cast<size_t>(m_trackPoints.GetCount()));
    m_trackPointStore.pop_back();
    throw;
  }
}

VLayerObjectMarker* VLayeredWnd::MarkerAt(int32_t index) const {
  // The -1 of a missed hit test gives null, so callers can pass an index on without testing it.
  if (index < 0 || index >= m_markers.GetCount()) return nullptr;
  POSITION pos = m_markers.FindIndex(index);
  return pos ? m_markers.GetAt(pos) : nullptr;
}

void VLayeredWnd::ProvideTrackPoints() const {
  if (!m_trackPointsPending) return;
  // Cleared before the records are added, so that a hit test reached from there does not start the
  // work again.
  m_trackPointsPending = false;
  // The records are the last paint's; adding them changes no picture.
  const_cast<VLayeredWnd*>(this)->m_painter.AddDeferredTrackPointHits();
}

VLayerObjectTrackPoint* VLayeredWnd::TrackPointAt(int32_t index) const {
  ProvideTrackPoints();
  if (index < 0 || static_cast<size_t>(index) >= m_trackPointIndex.size()) return nullptr;
  return m_trackPointIndex[static_cast<size_t>(index)];
}

int VLayeredWnd::HitTestMarker(POINT point) const {
  int index = 0;
  for (POSITION pos = m_markers.GetHeadPosition(); pos; ++index) {
    const VLayerObjectMarker* marker = m_markers.GetNext(pos);
    // The first hit in list order wins, so where markers overlap the one added earlier is found.
    if (marker && marker->region && ::PtInRegion(marker->region.Get(), point.x, point.y))
      return index;
  }
  return -1;
}

int VLayeredWnd::HitTestTrackPoint(POINT point) const {
  ProvideTrackPoints();
  // Scans the plain array of rectangles; position i there is the index TrackPointAt expects.
  const RECT* rects = m_trackPointRects.data();
  const size_t count = m_trackPointRects.size();
  for (size_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    // As PtInRect: right and bottom edges lie outside.
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

Figra::VFigraObject* VLayeredWnd::HitTestFigraObject(POINT point) const {
  const Figra::VFigraDC* dc = m_painter.GetFigraDC();
  if (!dc || !m_pControl) return nullptr;
  const int index = dc->GetObjectIndexAt(point);
  const auto& objects = m_pControl->GetDisplayList();
  // The index stems from the painter's drawing, while the display list belongs to the control and
  // may have become shorter since.
  if (index < 0 || index >= objects.GetSize()) return nullptr;
  return objects.GetAt(index);
}

bool VLayeredWnd::IsSecondCursorMarker(const VGPSObject* object) const {
  if (!object) return false;
  // Either the object's own flag or being the control's second cursor object is enough.
  if (object->IsSecondCursorMarker()) return true;
  return m_pControl && object == m_pControl->GetSecondCursorObject();
}

bool VLayeredWnd::IsLiveObject(const VGPSObject* object) const {
  if (!object) return false;
  // The window's own list takes precedence over the control's. The pointer asked about is only
  // compared, not followed, so it may belong to a deleted object.
  const CList<VGPSObject*, VGPSObject*>* objects =
      m_pObjects ? m_pObjects : (m_pControl ? &m_pControl->GetGpsObjects() : nullptr);
  if (!objects) return false;
  for (POSITION pos = objects->GetHeadPosition(); pos;) {
    if (objects->GetNext(pos) == object) return true;
  }
  return false;
}

bool VLayeredWnd::IsLiveFigraObject(const Figra::VFigraObject* object) const {
  if (!object || !m_pControl) return false;
  const auto& objects = m_pControl->GetDisplayList();
  for (INT_PTR i = 0; i < objects.GetSize(); ++i) {
    if (objects.GetAt(i) == object) return true;
  }
  return false;
}

const VLayerObjectTrackPoint* VLayeredWnd::FindDragTarget(POINT point) const {
  ProvideTrackPoints();
  // The search has two passes: first a mark directly under the point, then the one whose centre is
  // nearest. The result points into the hit lists and is valid until the next repaint.
  const VLayerObjectMarker* marker = MarkerAt(m_dragIndex);
  if (!marker || !IsLiveObject(marker->object)) return nullptr;
  const VGPSObject* dragged = marker->object;
  // The second-cursor mark moves along the master's track. The live masters
  // are looked up once: a record's object is compared by address only, as
  // it may have been deleted since the paint.
  std::vector<const VGPSObject*> masters;
  if (IsSecondCursorMarker(dragged)) {
    const CList<VGPSObject*, VGPSObject*>* objects =
        m_pObjects ? m_pObjects : (m_pControl ? &m_pControl->GetGpsObjects() : nullptr);
    for (POSITION pos = objects ? objects->GetHeadPosition() : nullptr; pos;) {
      const VGPSObject* object = objects->GetNext(pos);
      if (object && object->IsMaster()) masters.push_back(object);
    }
  }
  const auto eligible = [&](const VLayerObjectTrackPoint* record) {
    if (!record || !record->object) return false;
    // An ordinary marker moves along its own track only, as masters stays empty for it.
    if (record->object == dragged) return true;
    return std::find(masters.begin(), masters.end(), record->object) != masters.end();
  };

  for (POSITION pos = m_trackPoints.GetHeadPosition(); pos;) {
    const VLayerObjectTrackPoint* record = m_trackPoints.GetNext(pos);
    // A mark at the object's present time is skipped, so that an overlapping neighbour under the
    // same point can take over.
    if (eligible(record) && ::PtInRect(&record->rect, point) &&
        record->time != dragged->GetTime()) {
      return record;
    }
  }

  RECT client = {0, 0, 0, 0};
  if (m_hWnd) {
    ::GetClientRect(m_hWnd, &client);
  } else if (m_pHolder) {
    const RECT& rect = m_pHolder->GetRect();
    client = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
  }
  // Limits the search to the longer side of the window: in one of 800 by 600, a mark 800 or more
  // pixels away is not taken.
  double best = std::max(client.right - client.left, client.bottom - client.top);
  const VLayerObjectTrackPoint* found = nullptr;
  // Here the mark at the present time may win as well; OnMouseMove compares the times and then
  // changes nothing.
  for (POSITION pos = m_trackPoints.GetHeadPosition(); pos;) {
    const VLayerObjectTrackPoint* record = m_trackPoints.GetNext(pos);
    if (!eligible(record)) continue;
    // Adding in 64 bits keeps the sum of two large coordinates from overflowing.
    const int64_t centreX = (static_cast<int64_t>(record->rect.left) + record->rect.right) / 2;
    const int64_t centreY = (static_cast<int64_t>(record->rect.top) + record->rect.bottom) / 2;
    const double distance = std::hypot(static_cast<double>(point.x - centreX),
                                       static_cast<double>(point.y - centreY));
    // With equal distances the earlier record stays.
    if (distance < best) {
      best = distance;
      found = record;
    }
  }
  return found;
}

// ---------------------------------------------------------------------------
// Hover, pointer events, tooltip

void VLayeredWnd::ForgetFigraObject(Figra::VFigraObject* object) {
  // Compares the address only, so it may be called for an object that is already gone.
  if (!object || object != m_pHovered) return;
  m_pHovered = nullptr;
  PopToolTip();
  // A running drag needs the capture itself and keeps it.
  if (!m_dragging) ReleaseOwnCapture();
}

void VLayeredWnd::PopToolTip() {
  if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->Pop();
}

void VLayeredWnd::PaintOverHolderRect() {
  if (m_pHolder) Paint(m_pHolder->GetRect());
}

void VLayeredWnd::ReleaseOwnCapture() {
  // Leaves a capture held by another window alone. Releasing sends WM_CAPTURECHANGED at once, so
  // OnCaptureChanged runs before this returns.
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void VLayeredWnd::UpdateHover(POINT point, bool forceLeave, UINT keyFlags) {
  if (!m_pControl) return;
  // Hovering rests during a measurement, except when IsBrisenHost holds.
  if (m_pControl->IsMeasurementRunning() && !m_pControl->IsBrisenHost()) return;
  // The host's handler may change the display list, so the object is looked up only after the
  // event.
  SendFigraEvent(0, keyFlags, point);
  Figra::VFigraObject* object = HitTestFigraObject(point);
  if (object && object != m_pHovered) {
    // While a host event is being delivered, the hovered object is not replaced by another.
    if (!m_sendingEvent) {
      const bool hadHovered = m_pHovered != nullptr;
      m_pHovered = object;
      PopToolTip();
      // Taken only on the step from nothing to an object; the capture brings moves outside the
      // window, by which leaving is noticed. From one object to the next it is simply kept.
      if (!hadHovered && !m_dragging && m_hWnd) ::SetCapture(m_hWnd);
      PaintOverHolderRect();
      return;
    }
    if (!(m_pHovered && forceLeave)) {
      PaintOverHolderRect();
      return;
    }
  } else if (!(m_pHovered && (!object || forceLeave))) {
    // Nothing was hovered and nothing is found, or the pointer is still on the same object and no
    // leave is forced.
    return;
  }
  // Ends the hover: the pointer is cleared before the capture goes, because releasing it calls
  // back into this class.
  m_pHovered = nullptr;
  PopToolTip();
  if (!m_dragging) ReleaseOwnCapture();
  PaintOverHolderRect();
}

void VLayeredWnd::SendFigraEvent(int kind, UINT keyFlags, POINT point) {
  IHostFigraSink* sink = m_pControl ? m_pControl->GetFigraSink() : nullptr;
  if (!sink) return;
  Figra::VFigraObject* object = HitTestFigraObject(point);
  // No event goes out for a point without an object.
  if (!object) return;
  const FigraObjectHandle handle = reinterpret_cast<FigraObjectHandle>(object);
  // Set for the length of the callback, so that an UpdateHover called from within it can tell.
  Base::FlagScope<bool> sending(m_sendingEvent);
  switch (kind) {
    case 0: sink->OnPointerMoved(handle, keyFlags, point.x, point.y); break;
    case 1: sink->OnLeftButtonDown(handle, keyFlags, point.x, point.y); break;
    case 2: sink->OnLeftButtonUp(handle, keyFlags, point.x, point.y); break;
    case 3: sink->OnRightButtonDown(handle, keyFlags, point.x, point.y); break;
    case 4: sink->OnRightButtonUp(handle, keyFlags, point.x, point.y); break;
    default: break;
  }
}

void VLayeredWnd::RelayEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->RelayEvent(m_hWnd, message, wParam, lParam);
}

POINT VLayeredWnd::GetClientCursorPoint() const {
  POINT point = {0, 0};
  ::GetCursorPos(&point);
  RECT window = {0, 0, 0, 0};
  if (m_hWnd) ::GetWindowRect(m_hWnd, &window);
  // Subtracting the window's corner gives client coordinates because this popup has neither border
  // nor caption.
  return POINT{point.x - window.left, point.y - window.top};
}

void VLayeredWnd::GetToolTipText(CString& label, CString& description) {
  GetToolTipTextAt(GetClientCursorPoint(), label, description);
}

void VLayeredWnd::GetToolTipTextAt(POINT point, CString& label, CString& description) {
  label.Empty();
  description.Empty();
  // A hovered object that left the display list is forgotten, not used.
  if (m_pHovered && !IsLiveFigraObject(m_pHovered)) ForgetFigraObject(m_pHovered);
  if (m_pHovered) {
    label = m_pHovered->GetName();
    Figra::VStringPairList values;
    m_pHovered->GetCustomParameterValues(values);
    for (const auto& [name, value] : values) {
      description += name;
      description += ": ";
      description += value;
      description += "\n";
    }
    // Drops the line break after the last value.
    description.TrimRight();
    return;
  }

  const int marker = HitTestMarker(point);
  // Markers take precedence over track marks, here as in HandleCursorMessage.
  const int trackPoint = marker < 0 ? HitTestTrackPoint(point) : -1;
  const VLayerObjectTrackPoint* record = TrackPointAt(trackPoint);
  if (record && IsLiveObject(record->object)) {
    label = "Track of ";
    label += record->object->GetDisplayName();
    // Whole microseconds.
    description.Format("Time: %g", static_cast<double>(record->time / 1000));
    return;
  }
  const VLayerObjectMarker* mark = MarkerAt(marker);
  if (!mark || !IsLiveObject(mark->object)) {
    // Nothing usable lies under the point, so a tooltip still showing is taken away and both texts
    // stay empty.
    PopToolTip();
    return;
  }

  const VGPSObject* object = mark->object;
  // Read before object may be switched to the master below, so the values are those at the
  // marker's time.
  int64_t time = object->GetTime();
  if (IsSecondCursorMarker(object)) {
    label = LoadResString(m_pControl && m_pControl->IsBrisenHost() ? IDS_SECOND_CURSOR_LABEL_BRISEN
                                                                   : IDS_SECOND_CURSOR_LABEL);
    // The marker shows the master's values at the second cursor's time.
    object = m_pControl ? m_pControl->GetMasterObject() : nullptr;
  } else {
    label = object->GetDisplayName();
  }
  // Without a master the second cursor's tooltip has its label but no values.
  if (!object || !m_pControl) return;
  for (size_t i = 0; i < std::size(kTooltipKeys); ++i) {
    if (i > 0) description += "\n";
    description += VGPSObject::GetAttributeDisplayName(kTooltipKeys[i]);
    description += ": ";
    description += m_pControl->GetAttributeValueText(object, kTooltipKeys[i], time);
  }
}

// ---------------------------------------------------------------------------
// Messages

int VLayeredWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  if (!m_pToolTip) return 0;
  if (!m_pToolTip->Create(this, TTS_ALWAYSTIP)) {
    // The overlay goes on without tooltips.
    delete m_pToolTip;
    m_pToolTip = nullptr;
    return 0;
  }
  // Windows shows no tooltip for an empty text, so the tool is given a dot.
  m_pToolTip->AddTool(this, ".");
  m_pToolTip->SetDelayTime(TTDT_AUTOPOP, kAutoPopMs);
  m_pToolTip->SetDelayTime(TTDT_INITIAL, kInitialMs);
  m_pToolTip->SetDelayTime(TTDT_RESHOW, kReshowMs);
  m_pToolTip->Activate(TRUE);
  m_pToolTip->SetMaxTipWidth(kMaxTipWidth);
  return 0;
}

BOOL VLayeredWnd::OnSetCursor(HWND, UINT, UINT message) {
  // The handler answers TRUE in each case, which keeps default handling from setting another
  // cursor.
  return HandleCursorMessage(message, GetClientCursorPoint());
}

BOOL VLayeredWnd::HandleCursorMessage(UINT message, POINT point) {
  // Moving the cursor or calling the host can lead back here; the nested call does nothing.
  if (m_inSetCursor) return TRUE;
  Base::FlagScope<bool> busy(m_inSetCursor);
  if (!m_pControl) return TRUE;
  const bool measuring = m_pControl->IsMeasurementRunning();
  const int marker = HitTestMarker(point);
  const int trackPoint = marker < 0 ? HitTestTrackPoint(point) : -1;

  if (message == WM_MOUSEMOVE) {
    if (marker >= 0 && !measuring) {
      SetSystemCursor(IDC_HAND);
      // The marker covers whatever lies below it, so a hover in progress is ended by force.
      UpdateHover(point, true, 0);
    } else if (!m_dragging) {
      if (trackPoint >= 0 && !measuring) {
        SetSystemCursor(IDC_CROSS);
      } else {
        SetSystemCursor(IDC_ARROW);
        UpdateHover(point, false, 0);
      }
    }
  } else if (message == WM_LBUTTONDOWN && !measuring) {
    if (marker >= 0) {
      // No movement threshold: every later mouse move is a drag step.
      if (m_hWnd) ::SetCapture(m_hWnd);
      // An index is kept because a repaint replaces the marker records; this relies on markers
      // being added in the same order each time. Both fields are set after SetCapture, since a
      // WM_CAPTURECHANGED coming from that call would reset them.
      m_dragIndex = marker;
      m_dragging = true;
    } else if (m_pControl->GetSink()) {
      if (const VLayerObjectTrackPoint* record = TrackPointAt(trackPoint)) {
        // Copied first: moving the cursor repaints, which rebuilds the lists.
        const int64_t time = record->time;
        m_pControl->SetCursorTime(1, time, false);
        // Asked for again, as the call before may have changed the control's sink.
        if (IHostSink* sink = m_pControl->GetSink())
          sink->SetCursorTime(static_cast<ULONGLONG>(time));
      }
    }
  }
  return TRUE;
}

void VLayeredWnd::OnCaptureChanged() {
  // Serves both the window's own release and a capture taken away by another window, so a drag
  // cannot outlive it.
  if (m_dragging) {
    m_dragIndex = -1;
    m_dragging = false;
  }
  m_pHovered = nullptr;
  PopToolTip();
  if (m_pControl) m_pControl->InvalidateControl(true);
}

void VLayeredWnd::OnMouseMove(UINT nFlags, POINT point) {
  RelayEvent(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
  if (!m_pControl) return;
  if (m_dragging) {
    // A drag and a hover do not go together; the hover is ended, the capture stays.
    if (m_pHovered) UpdateHover(point, true, nFlags);
    const VLayerObjectMarker* marker = MarkerAt(m_dragIndex);
    if (m_pControl->GetSink() && marker && IsLiveObject(marker->object)) {
      const VLayerObjectTrackPoint* target = FindDragTarget(point);
      // No mark in reach: the object keeps its place and the drag goes on with the next move.
      if (!target) return;
      // Copied first: moving the cursor repaints, which rebuilds the lists.
      const int64_t time = target->time;
      // The object's pointer is taken now because the marker record may be replaced by the
      // repaint.
      VGPSObject* dragged = marker->object;
      if (time != dragged->GetTime()) {
        // The second cursor's marker moves cursor 2, any other marker cursor 1, but the host is
        // told the new time either way.
        if (IsSecondCursorMarker(dragged)) {
          if (m_pControl->GetSecondCursorObject()) m_pControl->SetCursorTime(2, time, false);
        } else if (m_pControl->GetMasterObject()) {
          m_pControl->SetCursorTime(1, time, false);
        }
        if (IHostSink* sink = m_pControl->GetSink())
          sink->SetCursorTime(static_cast<ULONGLONG>(time));
      }
      return;
    }
    // Reached when the host's sink is gone, or the marker or its object no longer exists: the drag
    // is given up.
    m_dragIndex = -1;
    m_dragging = false;
    ReleaseOwnCapture();
    m_pControl->InvalidateControl(true);
    return;
  }
  // With no object under the point, the leave is forced.
  UpdateHover(point, HitTestFigraObject(point) == nullptr, nFlags);
  m_dragIndex = -1;
}

void VLayeredWnd::OnLButtonDown(UINT nFlags, POINT point) { SendFigraEvent(1, nFlags, point); }

void VLayeredWnd::OnLButtonUp(UINT nFlags, POINT point) {
  SendFigraEvent(2, nFlags, point);
  if (m_dragging) {
    // The drag state is cleared first, so OnCaptureChanged, called by the release, no longer finds
    // a drag.
    m_dragIndex = -1;
    m_dragging = false;
    ReleaseOwnCapture();
    SetSystemCursor(IDC_ARROW);
  }
}

void VLayeredWnd::OnRButtonDown(UINT nFlags, POINT point) { SendFigraEvent(3, nFlags, point); }

void VLayeredWnd::OnRButtonUp(UINT nFlags, POINT point) { SendFigraEvent(4, nFlags, point); }

BOOL VLayeredWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      *pResult = 0;
      return TRUE;
    case WM_MOUSELEAVE:
      *pResult = Default();
      return TRUE;
    default:
      return CWnd::OnWndMsg(message, wParam, lParam, pResult);
  }
}
