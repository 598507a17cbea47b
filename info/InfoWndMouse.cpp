// VInfoWnd: the mouse. Hovering highlights a row's object in the overlay
// and shows the tooltip of its button; clicks and double clicks switch the
// header buttons and the object's flags; a double click elsewhere opens the
// signal assignment.
#include <windows.h>

#include "control/HostText.h"
#include "framework/ResStringCache.h"
#include "gps/GPSObject.h"
#include "info/InfoWnd.h"
#include "info/InfoWndOwner.h"
#include "res/NavrelResource.h"

// Mouse messages bring client points, while the rows keep their rectangles in scrolled
// coordinates, so the handlers convert before any hit test. With the list scrolled down by 100,
// the client point (10, 20) becomes (10, 120).
POINT VInfoWnd::ToLogical(POINT point) const {
  const CPoint scroll = GetScrollPosition();
  return POINT{point.x + scroll.x, point.y + scroll.y};
}

void VInfoWnd::RelayEvent(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_toolTip && m_toolTip->IsWindow()) m_toolTip->RelayEvent(m_hWnd, message, wParam, lParam);
}

void VInfoWnd::OnMouseMove(UINT nFlags, POINT point) {
  CScrollView::OnMouseMove(nFlags, point);
  // A TrackMouseEvent request ends with the one WM_MOUSELEAVE it delivers, so OnMouseLeave clears
  // the flag and the next move asks again. A failed request is repeated on the next move.
  if (!m_trackingMouse) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, m_hWnd, 0};
    if (TrackMouseEvent(&track)) m_trackingMouse = true;
  }
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  RelayEvent(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
  if (!m_pOwner) return;

  const POINT p = ToLogical(point);
  // Read before SetHoverButton overwrites it; the comparison at the end decides whether a repaint
  // is needed.
  const int32_t previousButton = m_hoveredButton;
  VGpsInfoObject* gpsRow = HitTestGpsRow(p);
  // A GPS row takes precedence, so at most one of the two rows is set from here on.
  VFigraInfoObject* figraRow = gpsRow ? nullptr : HitTestFigraRow(p);
  if (!gpsRow && !figraRow) {
    // The highlight is read before it is cleared, because the control is repainted below just when
    // there was one to remove.
    const bool wasHighlighted =
        m_pOwner->GetHighlightedGpsObject() || m_pOwner->GetHighlightedFigraObject();
    m_pOwner->SetHighlightedGpsObject(nullptr);
    m_pOwner->SetHighlightedFigraObject(nullptr);
    for (VBaseLegendObject* row : {static_cast<VBaseLegendObject*>(m_pHoveredGpsRow),
                                   static_cast<VBaseLegendObject*>(m_pHoveredFigraRow)}) {
      if (!row) continue;
      row->ClearHotStates();
      Invalidate(TRUE);
    }
    m_pHoveredGpsRow = nullptr;
    m_pHoveredFigraRow = nullptr;
    // Forgotten first: the tooltip describes no row that was left.
    SetHoverButton(0);
    // The overlay draws the object without its highlight again.
    if (wasHighlighted) m_pOwner->InvalidateControl(true);
    return;
  }

  bool changed = false;
  VBaseLegendObject* row = nullptr;
  if (gpsRow) {
    if (m_pHoveredFigraRow) m_pHoveredFigraRow->ClearHotStates();
    if (m_pHoveredGpsRow && m_pHoveredGpsRow != gpsRow) m_pHoveredGpsRow->ClearHotStates();
    m_pHoveredFigraRow = nullptr;
    m_pHoveredGpsRow = gpsRow;
    // The comparison must come before the setters below, which would make old and new equal.
    // Setting one kind of highlight clears the other, so the overlay has at most one highlighted
    // object.
    changed = m_pOwner->GetHighlightedGpsObject() != gpsRow->GetObject() ||
              m_pOwner->GetHighlightedFigraObject() != nullptr;
    m_pOwner->SetHighlightedFigraObject(nullptr);
    m_pOwner->SetHighlightedGpsObject(gpsRow->GetObject());
    row = gpsRow;
  } else {
    if (m_pHoveredGpsRow) m_pHoveredGpsRow->ClearHotStates();
    if (m_pHoveredFigraRow && m_pHoveredFigraRow != figraRow) m_pHoveredFigraRow->ClearHotStates();
    m_pHoveredGpsRow = nullptr;
    m_pHoveredFigraRow = figraRow;
    changed = m_pOwner->GetHighlightedFigraObject() != figraRow->GetFigraObject() ||
              m_pOwner->GetHighlightedGpsObject() != nullptr;
    m_pOwner->SetHighlightedGpsObject(nullptr);
    m_pOwner->SetHighlightedFigraObject(figraRow->GetFigraObject());
    row = figraRow;
  }
  const int32_t button = row->HoverButton(p);
  // Off the buttons no button keeps the hover look.
  if (button == 0) row->ClearHotStates();
  SetHoverButton(button);
  // A new highlight needs the control's repaint. If just the button under the mouse changed,
  // repainting this window is enough, and a move within the same button of the same row repaints
  // nothing.
  if (changed) m_pOwner->InvalidateControl(true);
  else if (m_hoveredButton != previousButton) Invalidate(TRUE);
}

void VInfoWnd::OnMouseLeave() {
  // Cleared first, and also without an owner, so that the next move into the window asks for the
  // leave message again.
  m_trackingMouse = false;
  if (m_pOwner) {
    if (m_pOwner->GetHighlightedGpsObject()) {
      m_pOwner->SetHighlightedGpsObject(nullptr);
      m_pOwner->InvalidateControl(true);
    }
    if (m_pOwner->GetHighlightedFigraObject()) {
      m_pOwner->SetHighlightedFigraObject(nullptr);
      m_pOwner->InvalidateControl(true);
    }
  }
  if (m_pHoveredGpsRow) m_pHoveredGpsRow->ClearHotStates();
  if (m_pHoveredFigraRow) m_pHoveredFigraRow->ClearHotStates();
  m_pHoveredGpsRow = nullptr;
  m_pHoveredFigraRow = nullptr;
  Invalidate(TRUE);
}

// The point is logical. True means that a button was hit, even if nothing changed through it, and
// this keeps a double click on a button from opening the signal assignment.
bool VInfoWnd::ClickAt(POINT point) {
  VGpsInfoObject* row = HitTestGpsRow(point);
  if (!row) return false;
  VGPSObject* object = row->GetObject();
  int32_t button = row->HitTestButton(point);
  if (button == 0) return false;
  // The master's own master button stays as it is.
  if (!(button == kButtonMaster && object && m_pOwner && object == m_pOwner->GetMasterObject())) {
    button = row->ClickButton(point);
    if (button == 0) return false;
  }
  // The action may rebuild the rows: the row is not touched after this.
  OnRowButton(button, row->GetButtonState(button), object);
  return true;
}

void VInfoWnd::OnLButtonDown(UINT nFlags, POINT point) {
  CScrollView::OnLButtonDown(nFlags, point);
  const POINT p = ToLogical(point);
  // A click outside the GPS rows, graphic rows included, hands the keyboard focus to the control.
  // A click within a GPS row goes to its buttons and leaves the focus alone here.
  if (!HitTestGpsRow(p)) {
    if (m_pOwner && m_pOwner->GetControlWindow()) ::SetFocus(m_pOwner->GetControlWindow());
    return;
  }
  ClickAt(p);
}

void VInfoWnd::OnLButtonDblClk(UINT nFlags, POINT point) {
  CScrollView::OnLButtonDblClk(nFlags, point);
  // The window class has CS_DBLCLKS, so the second of two quick clicks arrives here and not as
  // another button-down. Passing it to ClickAt lets two quick clicks on a button switch it twice.
  if (!ClickAt(ToLogical(point)) && m_pOwner) m_pOwner->AssignSignals();
}

void VInfoWnd::OnRowButton(int32_t buttonId, int32_t newState, VGPSObject* object) {
  if (newState == kStateDisabled || !object || !m_pOwner) return;
  // Just after a click the mouse is still over the button, so the switched states are the hot
  // ones. Any other state ends the call without a change or repaint.
  const bool on = newState == kStateOnHot;
  const bool off = newState == kStateOffHot;
  if (!on && !off) return;
  // Each call must stand before the setter it belongs to, because its argument compares the
  // object's old flag with the new one.
  auto notifyIf = [this](bool changes) {
    if (changes) m_pOwner->NotifyHostStateChanged();
  };
  switch (buttonId) {
    case kButtonMaster:
      // The master is changed by switching another object on; switching off selects nobody and has
      // no effect here.
      if (on && object != m_pOwner->GetMasterObject()) {
        m_pOwner->SetMasterObject(object);
        m_pOwner->NotifyHostStateChanged();
      }
      break;
    case kButtonVisible:
      notifyIf(object->IsVisible() != on);
      object->SetVisible(on);
      // The attribute is written along with the flag so that both hold the same value; the track
      // case does likewise.
      object->SetAttribute("Visible", on ? "1" : "0");
      if (on) m_pOwner->RefreshObjectsOnMap(nullptr, nullptr, false);
      break;
    case kButtonNameLabel:
      notifyIf(object->IsShowingName() != on);
      object->SetShowingName(on);
      break;
    case kButtonTrack:
      notifyIf(object->IsTrackVisible() != on);
      object->SetTrackVisible(on);
      object->SetAttribute("TrackVisible", on ? "1" : "0");
      if (on) m_pOwner->RedrawTracks(object);
      break;
    case kButtonMinimize:
      notifyIf(object->IsInfoViewBlockMinimized() != on);
      object->SetInfoViewBlockMinimized(on);
      // The row's height changed with it.
      UpdateScrollSizes();
      break;
    default: return;
  }
  // RDW_UPDATENOW paints this window before the call returns, so the button's new look does not
  // wait for the control's repaint.
  if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  m_pOwner->InvalidateControl(true);
}

void VInfoWnd::SetHoverButton(int32_t buttonId) {
  // Stored even without a tooltip, since OnMouseMove compares it to decide on repainting.
  m_hoveredButton = buttonId;
  if (!m_toolTip) return;
  CString text;
  const VGpsInfoObject* row = m_pHoveredGpsRow;
  switch (buttonId) {
    case 0:
      // The text comes from the hovered row pointers, so callers set or clear these first. With
      // neither set, the text stays empty and the tip is switched off.
      if (row && m_pOwner) text = m_pOwner->DescribeGpsObject(row->GetObject());
      else if (m_pHoveredFigraRow && m_pOwner)
        text = m_pOwner->DescribeFigraObject(m_pHoveredFigraRow->GetFigraObject());
      break;
    case kButtonMaster: text = LoadResString(IDS_INFO_TIP_MASTER); break;
    case kButtonVisible:
      text = LoadResString(IDS_INFO_TIP_VISIBLE);
      if (row && row->IsButtonDisabled(kButtonVisible)) text += LoadResString(IDS_INFO_TIP_BOUND);
      break;
    case kButtonNameLabel: text = LoadResString(IDS_INFO_TIP_NAME); break;
    case kButtonTrack:
      text = LoadResString(IDS_INFO_TIP_TRACK);
      if (row && row->IsButtonDisabled(kButtonTrack)) {
        // A disabled track button can have two causes. If the control shows no tracks, that one is
        // named, even when the flag is bound as well.
        const bool tracksShown = m_pOwner && m_pOwner->IsTrackDisplayed();
        text += LoadResString(tracksShown ? IDS_INFO_TIP_TRACK_BOUND : IDS_INFO_TIP_TRACKS_OFF);
      }
      break;
    case kButtonMinimize: text = LoadResString(IDS_INFO_TIP_MINIMIZE); break;
    default: break;
  }
  SetToolTipText(text);
}

void VInfoWnd::SetToolTipText(const CString& newText) {
  CString text = newText;
  LimitStringLength(text);
  if (m_toolTip && m_toolTip->IsWindow()) {
    // An empty text deactivates the tip, but just once: if the last text was empty too, nothing is
    // sent.
    if (text.IsEmpty()) {
      if (!m_toolTipText.IsEmpty()) {
        m_toolTip->UpdateTipText("", this, kToolId);
        m_toolTip->Activate(FALSE);
      }
    } else if (text.CompareNoCase(m_toolTipText) != 0) {
      // Reached when the text differs from the last one, ignoring case. Without that test each
      // mouse move over the same row would set the tip again.
      m_toolTip->UpdateTipText(text, this, kToolId);
      m_toolTip->Activate(TRUE);
    }
  }
  // The shortened text is kept, since the next call compares against its own shortened text. It is
  // stored even when there is no tooltip window.
  m_toolTipText = text;
}
