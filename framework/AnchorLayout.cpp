// Anchor layout: the rectangle map, the record and apply passes and the
// deferred move of all laid-out controls.
#include "framework/AnchorLayout.h"

namespace {

// Any value other than the two constants counts as a control id, zero and other negative numbers
// included.
bool IsControlAnchor(int32_t anchor) {
  return anchor != kAnchorWindowEdge && anchor != kAnchorKeepSize;
}

RECT ToRect(const VLayoutRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

VLayoutRect* VLayoutRectMap::GetAt(int32_t id) {
  // A new key starts with a null pointer, which the next line fills. The record lives on the heap,
  // so a pointer handed out stays valid through later insertions, until RemoveAll.
  std::unique_ptr<VLayoutRect>& slot = m_map[id];
  if (!slot) slot = std::make_unique<VLayoutRect>();
  return slot.get();
}

std::vector<int32_t> VLayoutRectMap::GetKeys() const {
  std::vector<int32_t> keys;
  keys.reserve(m_map.size());
  for (const auto& entry : m_map) keys.push_back(entry.first);
  return keys;
}

// ---------------------------------------------------------------------------
VAnchorLayout::~VAnchorLayout() {
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

void VAnchorLayout::InitPlacement() {
  HWND window = GetLayoutWindow();
  HWND parent = window != nullptr ? ::GetParent(window) : nullptr;
  int32_t* store = GetPlacementStore();
  if (parent == nullptr || store == nullptr) return;
  // A single value other than zero marks the record as in use and keeps it from being overwritten.
  if (store[0] != 0 || store[1] != 0 || store[2] != 0 || store[3] != 0) return;
  RECT rc{};
  ::GetClientRect(parent, &rc);
  ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&rc), 2);
  // The client area is in screen coordinates by now: one of 800 by 600 at (100, 50) gives (200,
  // 125). The last two values stay zero.
  store[0] = rc.left + (rc.right - rc.left) / 8;
  store[1] = rc.top + (rc.bottom - rc.top) / 8;
}

bool VAnchorLayout::HasItem(int32_t id) const {
  HWND window = GetLayoutWindow();
  return window != nullptr && ::GetDlgItem(window, id) != nullptr;
}

RECT VAnchorLayout::GetControlRect(int32_t id) {
  // The stored rectangle wins over the window's real one. During the apply pass a row therefore
  // sees the new place of a control laid out by an earlier row, although no window has moved yet;
  // a reference has to stand before the rows that depend on it.
  if (m_mapRects.Contains(id)) return ToRect(*m_mapRects.GetAt(id));
  HWND window = GetLayoutWindow();
  HWND item = window != nullptr ? ::GetDlgItem(window, id) : nullptr;
  // Nothing is stored for a missing item, so a later call looks for it again.
  if (item == nullptr) return RECT{0, 0, 0, 0};
  RECT rc{};
  ::GetWindowRect(item, &rc);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rc), 2);
  VLayoutRect* stored = m_mapRects.GetAt(id);
  stored->left = rc.left;
  stored->top = rc.top;
  stored->right = rc.right;
  stored->bottom = rc.bottom;
  return rc;
}

void VAnchorLayout::ResolveAnchorEdge(bool vertical, int32_t* edge, int32_t nearEdge,
                                      int32_t anchor, int32_t margin, int32_t farEdge) {
  // For kAnchorKeepSize the margin is the control's width or height, and nearEdge must already be
  // final. With a far edge of 400, a window-edge margin of 10 gives 390.
  if (edge == nullptr) return;
  if (anchor == kAnchorWindowEdge) {
    *edge = farEdge - margin;
  } else if (anchor == kAnchorKeepSize) {
    *edge = nearEdge + margin;
  } else {
    const RECT q = GetControlRect(anchor);
    *edge = (vertical ? q.top : q.left) - margin;
  }
}

void VAnchorLayout::RecordAnchors(const VAnchorRow& row, VLayoutRect* margins,
                                  const RECT& client) {
  if (margins == nullptr || !HasItem(row.id)) return;
  const bool centreH = (row.flags & kAnchorCentreHorizontally) != 0;
  const bool centreV = (row.flags & kAnchorCentreVertically) != 0;
  // Rows that cannot be laid out keep zero margins.
  if (row.left == row.right && row.left != kAnchorWindowEdge) return;
  if (row.top == row.bottom && row.top != kAnchorWindowEdge) return;
  // Centring needs a reference on both sides to find the middle, and kAnchorKeepSize names none.
  if (centreH && (row.left == kAnchorKeepSize || row.right == kAnchorKeepSize)) return;
  if (centreV && (row.top == kAnchorKeepSize || row.bottom == kAnchorKeepSize)) return;

  const RECT r = GetControlRect(row.id);
  const int32_t w = r.right - r.left;
  const int32_t h = r.bottom - r.top;
  auto ref = [&](int32_t anchor) { return GetControlRect(anchor); };

  // What a margin means depends on the row: a distance to the window's edge, a gap to another
  // control, the full size for kAnchorKeepSize, or half the size when centred. ApplyAnchors must
  // branch on the same flags and anchors to read it back correctly.
  if (centreH) margins->left = w / 2;
  else if (row.left == kAnchorWindowEdge) margins->left = r.left;
  else if (row.left == kAnchorKeepSize) margins->left = w;
  else margins->left = r.left - ref(row.left).right;

  if (centreV) margins->top = h / 2;
  else if (row.top == kAnchorWindowEdge) margins->top = r.top;
  else if (row.top == kAnchorKeepSize) margins->top = h;
  else margins->top = r.top - ref(row.top).bottom;

  // When centred, the right margin holds the full width, so an odd width survives the halving on
  // the left: 75 is kept as 37 and 75.
  if (centreH) margins->right = w;
  else if (row.right == kAnchorWindowEdge) margins->right = client.right - r.right;
  else if (row.right == kAnchorKeepSize) margins->right = w;
  else margins->right = ref(row.right).left - r.right;

  if (centreV) margins->bottom = h;
  else if (row.bottom == kAnchorWindowEdge) margins->bottom = client.bottom - r.bottom;
  else if (row.bottom == kAnchorKeepSize) margins->bottom = h;
  else margins->bottom = ref(row.bottom).top - r.bottom;
}

void VAnchorLayout::ApplyAnchors(const VAnchorRow& row, const VLayoutRect& m,
                                 const RECT& client) {
  if (!HasItem(row.id)) return;
  RECT n{0, 0, 0, 0};
  int32_t edge = 0;

  if ((row.flags & kAnchorCentreHorizontally) != 0) {
    const int32_t a = IsControlAnchor(row.left) ? GetControlRect(row.left).right : client.left;
    const int32_t b = IsControlAnchor(row.right) ? GetControlRect(row.right).left : client.right;
    // Between 0 and 400, a control 75 wide has margins 37 and 75: left is 200 - 37 = 163 and right
    // 163 + 75 = 238.
    n.left = a + (b - a) / 2 - m.left;
    n.right = n.left + m.right;
  } else if (row.left == kAnchorWindowEdge) {
    n.left = m.left;
    ResolveAnchorEdge(false, &edge, n.left, row.right, m.right, client.right);
    n.right = edge;
  } else if (row.left == kAnchorKeepSize) {
    // The right edge comes first here because the left one is derived from it. With a client width
    // of 400, a right margin of 10 and a width of 75, right is 390 and left 315.
    ResolveAnchorEdge(false, &edge, n.left, row.right, m.right, client.right);
    n.right = edge;
    n.left = n.right - m.left;
  } else {
    n.left = GetControlRect(row.left).right + m.left;
    ResolveAnchorEdge(false, &edge, n.left, row.right, m.right, client.right);
    n.right = edge;
  }

  if ((row.flags & kAnchorCentreVertically) != 0) {
    const int32_t a = IsControlAnchor(row.top) ? GetControlRect(row.top).bottom : client.top;
    const int32_t b = IsControlAnchor(row.bottom) ? GetControlRect(row.bottom).top : client.bottom;
    n.top = a + (b - a) / 2 - m.top;
    n.bottom = n.top + m.bottom;
  } else if (row.top == kAnchorWindowEdge) {
    n.top = m.top;
    ResolveAnchorEdge(true, &edge, n.top, row.bottom, m.bottom, client.bottom);
    n.bottom = edge;
  } else if (row.top == kAnchorKeepSize) {
    ResolveAnchorEdge(true, &edge, n.top, row.bottom, m.bottom, client.bottom);
    n.bottom = edge;
    n.top = n.bottom - m.top;
  } else {
    n.top = GetControlRect(row.top).bottom + m.top;
    ResolveAnchorEdge(true, &edge, n.top, row.bottom, m.bottom, client.bottom);
    n.bottom = edge;
  }

  // Only the map changes here; RunLayout moves the windows once all rows are done, and later rows
  // read this rectangle as their reference.
  VLayoutRect* stored = m_mapRects.GetAt(row.id);
  stored->left = n.left;
  stored->top = n.top;
  stored->right = n.right;
  stored->bottom = n.bottom;
}

void VAnchorLayout::RunLayout(bool record, const VAnchorRow* rows, size_t count) {
  HWND window = GetLayoutWindow();
  if (window == nullptr) return;
  RECT client{};
  ::GetClientRect(window, &client);
  for (size_t i = 0; i < count; ++i) {
    // Margins are keyed by id, so two rows for the same control share one record.
    VLayoutRect* margins = m_mapMargins.GetAt(rows[i].id);
    if (record) RecordAnchors(rows[i], margins, client);
    else ApplyAnchors(rows[i], *margins, client);
  }

  // The map also holds controls that were only read as references; without a row of their own they
  // are sent to the rectangle stored when they were first read.
  const std::vector<int32_t> ids = m_mapRects.GetKeys();
  HDWP batch = ::BeginDeferWindowPos(static_cast<int>(ids.size()));
  if (batch != nullptr) {
    for (int32_t id : ids) {
      HWND item = ::GetDlgItem(window, id);
      // A control that no longer exists is passed over, but its stored rectangle stays in the map.
      if (item == nullptr) continue;
      const VLayoutRect* r = m_mapRects.GetAt(id);
      HDWP next = ::DeferWindowPos(batch, item, nullptr, r->left, r->top, r->right - r->left,
                                   r->bottom - r->top, SWP_NOZORDER | SWP_NOOWNERZORDER);
      // A failed step has freed the batch; nothing more can be deferred.
      if (next == nullptr) {
        batch = nullptr;
        break;
      }
      // DeferWindowPos may return a different handle, so each step has to go on with the latest
      // one.
      batch = next;
    }
    if (batch != nullptr) ::EndDeferWindowPos(batch);
  }
  ::InvalidateRect(window, nullptr, TRUE);
}

void VAnchorLayout::StartLayout() {
  HWND window = GetLayoutWindow();
  if (window == nullptr) return;
  RECT rc{};
  ::GetWindowRect(window, &rc);
  m_nInitialWidth = rc.right - rc.left;
  m_nInitialHeight = rc.bottom - rc.top;
  // Without this, GetControlRect would answer from rectangles of an earlier layout and the margins
  // would be measured on those. The record pass must also come before the apply pass, which reads
  // its margins.
  m_mapRects.RemoveAll();
  DoLayout(true);
  DoLayout(false);
}

void VAnchorLayout::LayoutAfterSize() {
  HWND window = GetLayoutWindow();
  // Only the apply pass runs, so the margins stay those measured by StartLayout and rounding does
  // not add up over many resizes.
  if (window != nullptr && ::GetWindow(window, GW_CHILD) != nullptr) DoLayout(false);
}
