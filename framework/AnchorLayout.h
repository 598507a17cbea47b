// Anchor layout of resizable pages and dialogs: VLayoutRectMap (per-control
// rectangles by id) and VAnchorLayout, the six layout operations that a page
// or dialog class adds to itself together with its own anchor table. The
// margins are measured once on the designed layout (record pass) and applied
// on every resize (apply pass).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Four values per control, stored in the order left, top, bottom, right.
struct VLayoutRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  int32_t right = 0;
};

// Ordered map from a control id to an owned record.
class VLayoutRectMap {
 public:
  VLayoutRectMap() = default;
  VLayoutRectMap(const VLayoutRectMap&) = delete;
  VLayoutRectMap& operator=(const VLayoutRectMap&) = delete;

  // The record of id; a zeroed one is inserted when id is missing.
  VLayoutRect* GetAt(int32_t id);
  // All ids in ascending order.
  std::vector<int32_t> GetKeys() const;
  bool Contains(int32_t id) const { return m_map.count(id) != 0; }
  size_t GetCount() const { return m_map.size(); }
  // Deletes every record; the map stays usable.
  void RemoveAll() { m_map.clear(); }

 private:
  std::map<int32_t, std::unique_ptr<VLayoutRect>> m_map;
};

// Anchor values: the window's edge, keep the size, or else a control id.
constexpr int32_t kAnchorWindowEdge = -1;
constexpr int32_t kAnchorKeepSize = -2;
// Flags: centre between the references, keeping the size.
constexpr uint32_t kAnchorCentreHorizontally = 1;
constexpr uint32_t kAnchorCentreVertically = 2;

// One row of an anchor table. A left/top anchor that is a control id refers
// to that control's right/bottom edge, a right/bottom one to its left/top.
struct VAnchorRow {
  int32_t id;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  uint32_t flags;
};

class VAnchorLayout {
 public:
  VAnchorLayout() = default;
  VAnchorLayout(const VAnchorLayout&) = delete;
  VAnchorLayout& operator=(const VAnchorLayout&) = delete;
  virtual ~VAnchorLayout();

  // The class's placement record (four values, the first two a screen
  // position); shared by all objects of the class.
  virtual int32_t* GetPlacementStore() = 0;
  // Stores a position an eighth into the parent's client area while the
  // record still holds zeros.
  virtual void InitPlacement();
  // Records (true) or applies (false) the class's anchor table, then moves
  // every control of m_mapRects in one batch and repaints the window.
  virtual void DoLayout(bool record) = 0;
  // One edge from its anchor: the window's far edge less the margin, the near
  // edge plus the margin (keep size), or the reference's near edge less it.
  virtual void ResolveAnchorEdge(bool vertical, int32_t* edge, int32_t nearEdge, int32_t anchor,
                                 int32_t margin, int32_t farEdge);
  // Measures one row's margins on the current (designed) layout.
  virtual void RecordAnchors(const VAnchorRow& row, VLayoutRect* margins, const RECT& client);
  // Places one row's control in m_mapRects from its margins.
  virtual void ApplyAnchors(const VAnchorRow& row, const VLayoutRect& margins, const RECT& client);

  int32_t m_nInitialWidth = 0;
  int32_t m_nInitialHeight = 0;
  VLayoutRectMap m_mapMargins;
  VLayoutRectMap m_mapRects;

 protected:
  // The window whose dialog items are laid out (null before it exists).
  virtual HWND GetLayoutWindow() const = 0;

  // DoLayout's body for a table.
  void RunLayout(bool record, const VAnchorRow* rows, size_t count);
  // For the dialog initialisation: the window size becomes the initial
  // size, the rectangles are re-read, then record and apply.
  void StartLayout();
  // For WM_SIZE after default processing: apply when a child exists.
  void LayoutAfterSize();

  // The rectangle of a control or reference id: the stored one, else the
  // dialog item's rectangle in client coordinates (then stored), else zero.
  RECT GetControlRect(int32_t id);
  bool HasItem(int32_t id) const;
};
