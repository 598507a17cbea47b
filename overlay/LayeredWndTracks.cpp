// VLayeredWndPainter's tracks pass: each track's line and marks, thinned
// before GDI+ sees them (TrackLine, TrackWalk), the mark symbols drawn once
// and then copied (MarkSprites), the tracks of the last window paint kept so
// that only what changed is drawn again (TrackLayer), and the hit records of
// the track points. The painter is made and destroyed here too, and frees its
// picture here, as that forgets the kept tracks.
#include "overlay/LayeredWndPainter.h"

#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "control/NavrelCtrl.h"
#include "figra/FigraDC.h"
#include "geometry/SegmentClip.h"
#include "framework/TrmObjectHolder.h"
#include "gps/GPSObject.h"
#include "overlay/LayeredWnd.h"
#include "overlay/LayeredWndHolder.h"
#include "overlay/LayeredWndPainterDetail.h"
#include "platform/NumericCast.h"
#include "ui/DrawingFunctions.h"

namespace {

using PainterDetail::OpaqueColor;

// Lines are cut to the picture grown by this much (plus the pen width), so
// that no GDI+ call sees coordinates far outside it: some renderers stall on
// lines tens of thousands of pixels long.
constexpr double kLineMargin = 64.0;
// Marks further outside the picture than this are not drawn (their hit
// rectangles are still recorded).
constexpr int64_t kMarkMargin = 1024;

// The colour of a bound colour signal at a time; 0 when the lookup fails.
COLORREF SignalColour(IHostSink12* sink12, const VHostSignalRecord* record, int64_t time) {
  uint32_t value = 0;
  QuerySignalValue(sink12, record->GetId(), record->GetType(), static_cast<uint64_t>(time), &value);
  return static_cast<COLORREF>(value & 0x00FFFFFF);
}

// A record that names a host binding, or null.
const VHostSignalRecord* BoundRecord(const VHostSignalRecord* record) {
  return record && record->GetId() != 0 ? record : nullptr;
}

// A colour signal (line, marks or fill) is bound: the tracks' colours may
// then change at any time.
bool AnyColourSignalBound(const CNavrelCtrl& control) {
  for (uint32_t kind = 0; kind < 3; ++kind)
    if (BoundRecord(control.GetColorSignalRecord(kind))) return true;
  return false;
}

// (bx, by) lies exactly on the segment from (ax, ay) to (cx, cy), strictly
// between its ends; the three points are pairwise different.
bool LiesBetween(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
  // Differences of shifted 32-bit pixels need 34 bits; their products 68.
  const __int128 dx = cx - ax, dy = cy - ay;
  const __int128 ex = bx - ax, ey = by - ay;
  if (ex * dy - ey * dx != 0) return false;
  const __int128 dot = ex * dx + ey * dy;
  return dot > 0 && dot < dx * dx + dy * dy;
}

// One track-mark symbol drawn once (same shape, size, pen and colours as on
// the picture) and then copied to every point: the same pixels as drawing
// it at each point, as the symbols sit on whole pixels, at a fraction of the
// cost of one GDI+ call per mark.
class MarkSprite {
 public:
  // The sprite's reach about the mark's centre must stay small; larger
  // marks are drawn one by one.
  static constexpr int kMaxSide = 256;

  bool Build(Gdiplus::Graphics& like, Gdiplus::Pen& pen, int32_t markWidth, int32_t sizeClass,
             COLORREF fill, int32_t shape) {
    RECT r{};
    GetMarkerSymbolRect(r, 0, 0, markWidth, sizeClass, shape);
    const int64_t margin = 4 + static_cast<int64_t>(std::ceil(pen.GetWidth()));
    const int64_t left = static_cast<int64_t>(r.left) - margin;
    const int64_t top = static_cast<int64_t>(r.top) - margin;
    const int64_t width = static_cast<int64_t>(r.right) + margin - left;
    const int64_t height = static_cast<int64_t>(r.bottom) + margin - top;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    m_originX = static_cast<int>(-left);
    m_originY = static_cast<int>(-top);
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_pixels.assign(static_cast<size_t>(m_width) * m_height, 0u);
    Gdiplus::Bitmap sprite(m_width, m_height, m_width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(m_pixels.data()));
    if (sprite.GetLastStatus() != Gdiplus::Ok) return false;
    {
      Gdiplus::Graphics graphics(&sprite);
      if (graphics.GetLastStatus() != Gdiplus::Ok) return false;
      graphics.SetSmoothingMode(like.GetSmoothingMode());
      graphics.SetPixelOffsetMode(like.GetPixelOffsetMode());
      graphics.SetPageUnit(like.GetPageUnit());
      const Ui::Drawing::VGdiplusDrawPair draw{&graphics, &pen};
      DrawMarkerSymbol(draw, m_originX, m_originY, markWidth, sizeClass, fill, shape);
      graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    // Only the covered pixels are copied later.
    m_opaque = true;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if (const uint32_t alpha = m_pixels[static_cast<size_t>(y) * m_width + x] >> 24) {
          m_covered.push_back(static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x));
          if (alpha != 255) m_opaque = false;
        }
    return true;
  }

  // Every covered pixel is opaque: stamping twice at one place changes
  // nothing.
  bool IsOpaque() const { return m_opaque; }

  // Copies the symbol centred on (x, y) into the bottom-up picture; the
  // picture counts as opaque, as it does for drawing through a DC.
  void Stamp(uint32_t* bits, uint32_t pictureWidth, uint32_t pictureHeight, int64_t x,
             int64_t y) const {
    const int64_t left = x - m_originX;
    const int64_t top = y - m_originY;
    if (left >= pictureWidth || top >= pictureHeight || left + m_width <= 0 || top + m_height <= 0)
      return;
    for (const uint32_t at : m_covered) {
      const int64_t px = left + (at & 0xFFFF);
      const int64_t py = top + (at >> 16);
      if (px < 0 || py < 0 || px >= pictureWidth || py >= pictureHeight) continue;
      const uint32_t source = m_pixels[static_cast<size_t>(at >> 16) * m_width + (at & 0xFFFF)];
      uint32_t& target = bits[static_cast<size_t>(pictureHeight - 1 - py) * pictureWidth + px];
      const uint32_t a = source >> 24;
      if (a == 255) {
        target = source;
        continue;
      }
      uint32_t blended = 0xFF000000;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (source >> shift) & 0xFF;
        const uint32_t d = (target >> shift) & 0xFF;
        blended |= ((s * a + d * (255 - a) + 127) / 255) << shift;
      }
      target = blended;
    }
  }

 private:
  int m_originX = 0;
  int m_originY = 0;
  int m_width = 0;
  int m_height = 0;
  std::vector<uint32_t> m_pixels;   // ARGB, rows top-down
  std::vector<uint32_t> m_covered;  // y << 16 | x of every pixel with alpha
  bool m_opaque = false;
};

}  // namespace

// Sprites per (mark colour, fill colour) for one shape, size and pen, kept
// from paint to paint: colour-bound marks come in few colours; past the
// limit they are drawn one by one, and the next paint starts afresh.
class VLayeredWndPainter::MarkSprites {
 public:
  static constexpr size_t kMaxSprites = 64;

  void BeginPaint() {
    if (m_entries.size() >= kMaxSprites) m_entries.clear();
  }
  const MarkSprite* Get(Gdiplus::Graphics& like, Gdiplus::Pen& pen, int32_t markWidth,
                        int32_t sizeClass, COLORREF mark, COLORREF fill, int32_t shape) {
    const Gdiplus::REAL penWidth = pen.GetWidth();
    if (markWidth != m_markWidth || sizeClass != m_sizeClass || shape != m_shape ||
        penWidth != m_penWidth) {
      m_entries.clear();
      m_failed = false;
      m_markWidth = markWidth;
      m_sizeClass = sizeClass;
      m_shape = shape;
      m_penWidth = penWidth;
    }
    const uint64_t key = static_cast<uint64_t>(mark & 0xFFFFFF) << 24 | (fill & 0xFFFFFF);
    for (auto& entry : m_entries)
      if (entry.first == key) return entry.second.get();
    if (m_entries.size() >= kMaxSprites || m_failed) return nullptr;
    auto sprite = std::make_unique<MarkSprite>();
    pen.SetColor(OpaqueColor(mark));
    if (!sprite->Build(like, pen, markWidth, sizeClass, fill, shape)) {
      m_failed = true;
      return nullptr;
    }
    m_entries.emplace_back(key, std::move(sprite));
    return m_entries.back().second.get();
  }

 private:
  std::vector<std::pair<uint64_t, std::unique_ptr<MarkSprite>>> m_entries;
  bool m_failed = false;
  int32_t m_markWidth = -1, m_sizeClass = -1, m_shape = -1;
  Gdiplus::REAL m_penWidth = -1.0f;
};

// What the tracks pass drew on the last window paint (tracks and their
// marks over the background), with the track points it drew. When the next
// paint finds every track as it was but for new points at the head and
// points gone from the tail, only the cells of the picture around those
// points are drawn again, and their cost follows the change, not the length
// of the tracks. Each object's line is drawn apart, into a line picture of
// the background value, and what it covers is kept by cells. A dirty cell
// gets, in list order, every object's kept line (drawn again only where the
// object itself changed) and every mark that reaches it, so it gets the
// pixels that drawing the whole picture gives; long tracks crossing changed
// places cost a copy, not the GDI+ calls of their segments.
class VLayeredWndPainter::TrackLayer {
 public:
  static constexpr int kCell = 8;
  // Cells per side of a block, by which a large box is first tested.
  static constexpr int kBlock = 8;

  // What one object's line covers: per cell that it reaches, a bit per
  // pixel (row by row), cells in ascending order; and the value its pixels
  // take (a line of one colour without antialiasing).
  struct Coverage {
    std::vector<std::pair<uint32_t, uint64_t>> cells;
    uint32_t value = 0;
    bool uniform = true;
  };
  struct Box {
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    void Add(int64_t x, int64_t y) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    void Add(const VTrackPoint& p) { Add(p.x, p.y); }
    bool Empty() const { return left > right; }
  };
  // Cells c0..c1 of rows r0..r1.
  struct CellRange {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  };
  // An object as the last pass drew it.
  struct Mirror {
    VGPSObject* object = nullptr;
    bool visible = false;
    std::deque<VTrackPoint> points;  // newest first, as drawn
    size_t added = 0, dropped = 0;   // found by the plan
    // The track's change counts when it was drawn.
    uint64_t stamp = 0, pushedAt = 0, droppedAt = 0;
    Coverage coverage;
    std::vector<uint32_t> ownCells;  // the cells its own change made dirty (by the plan)
    std::vector<CellRange> ownRanges;  // the same, as the ranges they were marked in
  };

  // Everything the tracks pass draws from besides the track points.
  struct Key {
    uint32_t width = 0, height = 0;
    int64_t offsetX = 0, offsetY = 0;
    int32_t trackStyle = 0, markType = 0, markWidth = 0, markSize = 0;
    int8_t trackWidth = 0;
    COLORREF track = 0, mark = 0, fill = 0;
    bool thin = true;
    bool operator==(const Key&) const = default;
  };

  void Forget() {
    m_valid = false;
    m_mirrors.clear();
    m_dirtyCount = 0;
    m_passCoverage.clear();
    m_reached.clear();
    m_reachedFlag.clear();
    m_selected = nullptr;
    m_own.clear();
  }

  // Whether this paint can draw only around what changed (the dirty cells
  // are then marked); extent is how far a point's line and mark reach.
  bool Plan(const Key& key, CList<VGPSObject*, VGPSObject*>& objects, int64_t extent) {
    if (!m_valid || !(key == m_key)) return false;
    size_t index = 0;
    for (POSITION pos = objects.GetHeadPosition(); pos;) {
      VGPSObject* object = objects.GetNext(pos);
      if (!object) continue;
      if (index >= m_mirrors.size() || m_mirrors[index].object != object ||
          m_mirrors[index].visible != Drawn(object))
        return false;
      ++index;
    }
    if (index != m_mirrors.size()) return false;
    std::fill(m_dirty.begin(), m_dirty.end(), uint8_t{0});
    std::fill(m_blocks.begin(), m_blocks.end(), uint8_t{0});
    m_dirtyCount = 0;
    for (Mirror& mirror : m_mirrors) {
      if (!mirror.visible) continue;
      if (!Compare(mirror, *mirror.object->GetTrack(), extent)) return false;
    }
    // Past this, the whole picture costs less.
    return m_dirtyCount * 5 <= m_dirty.size() * 2;
  }

  // After a whole tracks pass: what it drew, from these points.
  void SaveAll(const uint32_t* bits, const Key& key, CList<VGPSObject*, VGPSObject*>& objects) {
    const size_t count = static_cast<size_t>(key.width) * key.height;
    try {
      m_pixels.assign(bits, bits + count);
      m_mirrors.clear();
      for (POSITION pos = objects.GetHeadPosition(); pos;) {
        VGPSObject* object = objects.GetNext(pos);
        if (!object) continue;
        Mirror mirror;
        mirror.object = object;
        mirror.visible = Drawn(object);
        if (mirror.visible) {
          const VGPSTrack& track = *object->GetTrack();
          const CList<VTrackPoint>& points = track.GetTrackPoints();
          for (POSITION p = points.GetHeadPosition(); p;) mirror.points.push_back(points.GetNext(p));
          mirror.stamp = track.GetTrackPointsStamp();
          mirror.pushedAt = track.GetPushedTrackPoints();
          mirror.droppedAt = track.GetDroppedTrackPoints();
          for (auto& [owner, coverage] : m_passCoverage)
            if (owner == object) mirror.coverage = std::move(coverage);
        }
        m_mirrors.push_back(std::move(mirror));
      }
    } catch (...) {
      Forget();
      return;
    }
    m_passCoverage.clear();
    m_selected = nullptr;
    m_own.clear();
    m_key = key;
    m_cols = (static_cast<int>(key.width) + kCell - 1) / kCell;
    m_rows = (static_cast<int>(key.height) + kCell - 1) / kCell;
    m_dirty.assign(static_cast<size_t>(m_cols) * m_rows, 0);
    m_blockCols = (m_cols + kBlock - 1) / kBlock;
    m_blocks.assign(static_cast<size_t>(m_blockCols) * ((m_rows + kBlock - 1) / kBlock), 0);
    m_dirtyCount = 0;
    m_valid = true;
  }

  // Before an incremental pass: the kept picture, the dirty cells cleared.
  void Restore(uint32_t* bits, uint32_t background) const {
    std::copy(m_pixels.begin(), m_pixels.end(), bits);
    ForEachDirtyRun([&](LONG left, LONG top, LONG right, LONG bottom) {
      for (LONG y = top; y < bottom; ++y) {
        uint32_t* row = bits + static_cast<size_t>(m_key.height - 1 - y) * m_key.width;
        std::fill(row + left, row + right, background);
      }
    });
  }
  // After an incremental pass: the kept pixels back outside the dirty cells.
  // Only marks reaching past the dirty cells draw there (the lines are laid
  // into the dirty cells alone): the cells they reach are noted.
  void RestoreClean(uint32_t* bits) {
    for (const uint32_t cell : m_reached) {
      m_reachedFlag[cell] = 0;
      if (m_dirty[cell]) continue;
      const LONG left = static_cast<LONG>(cell % static_cast<uint32_t>(m_cols)) * kCell;
      const LONG top = static_cast<LONG>(cell / static_cast<uint32_t>(m_cols)) * kCell;
      CopyRect(m_pixels.data(), bits, left, top,
               static_cast<LONG>(std::min<int64_t>(left + kCell, m_key.width)),
               static_cast<LONG>(std::min<int64_t>(top + kCell, m_key.height)));
    }
    m_reached.clear();
  }
  // A mark drawn in an incremental pass reaches the box (picture pixels,
  // inclusive).
  void Reached(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!CellsOf(left, top, right, bottom, c0, r0, c1, r1)) return;
    if (m_reachedFlag.size() != m_dirty.size()) m_reachedFlag.assign(m_dirty.size(), 0);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const uint32_t cell = static_cast<uint32_t>(r) * static_cast<uint32_t>(m_cols) + static_cast<uint32_t>(c);
        if (m_reachedFlag[cell]) continue;
        m_reachedFlag[cell] = 1;
        m_reached.push_back(cell);
      }
  }
  // After an incremental pass: the dirty cells taken over, the points too.
  void SaveDirty(const uint32_t* bits) {
    ForEachDirtyRun([&](LONG left, LONG top, LONG right, LONG bottom) {
      CopyRect(bits, m_pixels.data(), left, top, right, bottom);
    });
    for (Mirror& mirror : m_mirrors) {
      if (!mirror.visible) continue;
      for (size_t i = 0; i < mirror.dropped; ++i) mirror.points.pop_back();
      // The new points, oldest of them first, go in front.
      const CList<VTrackPoint>& points = mirror.object->GetTrack()->GetTrackPoints();
      std::vector<VTrackPoint> fresh;
      POSITION pos = points.GetHeadPosition();
      for (size_t i = 0; i < mirror.added && pos; ++i) fresh.push_back(points.GetNext(pos));
      for (size_t i = fresh.size(); i-- > 0;) mirror.points.push_front(fresh[i]);
      mirror.added = mirror.dropped = 0;
      mirror.pushedAt = mirror.object->GetTrack()->GetPushedTrackPoints();
      mirror.droppedAt = mirror.object->GetTrack()->GetDroppedTrackPoints();
    }
  }

  // Any dirty cell meets the box (picture pixels, right and bottom
  // inclusive).
  bool Touches(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (m_dirtyCount == 0 || !CellsOf(left, top, right, bottom, c0, r0, c1, r1)) return false;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (m_dirty[static_cast<size_t>(r) * m_cols + c]) return true;
    return false;
  }
  bool HasDirty() const { return m_dirtyCount != 0; }
  // Whether the box may meet a dirty cell: tested by blocks of cells, so
  // that a large box costs few tests (true may still meet none).
  bool MayTouch(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (m_dirtyCount == 0 || !CellsOf(left, top, right, bottom, c0, r0, c1, r1)) return false;
    for (int r = r0 / kBlock; r <= r1 / kBlock; ++r)
      for (int c = c0 / kBlock; c <= c1 / kBlock; ++c)
        if (m_blocks[static_cast<size_t>(r) * m_blockCols + c]) return true;
    return false;
  }
  // The dirty cells as rectangles, runs of cells along each row of cells.
  template <typename F>
  void ForEachDirtyRun(F f) const {
    if (m_dirtyCount == 0) return;
    for (int r = 0; r < m_rows; ++r)
      for (int c = 0; c < m_cols;) {
        if (!m_dirty[static_cast<size_t>(r) * m_cols + c]) {
          ++c;
          continue;
        }
        const int first = c;
        while (c < m_cols && m_dirty[static_cast<size_t>(r) * m_cols + c]) ++c;
        f(static_cast<LONG>(first * kCell), static_cast<LONG>(r * kCell),
          static_cast<LONG>(std::min<int64_t>(static_cast<int64_t>(c) * kCell, m_key.width)),
          static_cast<LONG>(std::min<int64_t>(static_cast<int64_t>(r + 1) * kCell, m_key.height)));
      }
  }

  // The picture the lines are drawn into one object at a time (rows
  // bottom-up like the main picture), cleared to background, with a GDI+
  // graphics in the modes of like; null when it cannot be had.
  Gdiplus::Graphics* LineGraphics(Gdiplus::Graphics& like, uint32_t width, uint32_t height,
                                  uint32_t background) {
    if (!m_line || m_line->width != width || m_line->height != height) {
      m_line.reset();
      auto line = std::make_unique<LinePicture>();
      if (!line->Make(width, height)) return nullptr;
      m_line = std::move(line);
      m_line->background = ~background;  // differs from the value below
    }
    if (m_line->background != background) {
      std::fill_n(m_line->bits, static_cast<size_t>(width) * height, background);
      m_line->background = background;
    }
    Gdiplus::Graphics& graphics = *m_line->graphics;
    graphics.SetPageUnit(like.GetPageUnit());
    graphics.SetSmoothingMode(like.GetSmoothingMode());
    graphics.SetPixelOffsetMode(like.GetPixelOffsetMode());
    graphics.SetCompositingMode(like.GetCompositingMode());
    graphics.SetCompositingQuality(like.GetCompositingQuality());
    return &graphics;
  }

  // The mirror of the object as this paint's plan found it; null if none.
  Mirror* MirrorOf(const VGPSObject* object) {
    for (Mirror& mirror : m_mirrors)
      if (mirror.object == object) return &mirror;
    return nullptr;
  }
  static bool Changed(const Mirror& mirror) { return mirror.added != 0 || mirror.dropped != 0; }

  // While an object's changed line is drawn again: its own dirty cells are
  // what TouchesOwn answers for, and what TakeChangedLine takes anew.
  void SelectOwn(Mirror& mirror) {
    std::sort(mirror.ownCells.begin(), mirror.ownCells.end());
    mirror.ownCells.erase(std::unique(mirror.ownCells.begin(), mirror.ownCells.end()),
                          mirror.ownCells.end());
    if (m_own.size() != m_dirty.size()) m_own.assign(m_dirty.size(), 0);
    for (const uint32_t cell : mirror.ownCells) m_own[cell] = 1;
    m_selected = &mirror;
  }
  // The selected object's own cells are no longer the ones answered for.
  void Unselect() {
    if (m_selected)
      for (const uint32_t cell : m_selected->ownCells) m_own[cell] = 0;
    m_selected = nullptr;
  }
  // Whether the box meets the selected object's own cells: those are the
  // ranges they were marked in, so a box of any size costs a few tests.
  bool TouchesOwn(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!m_selected || !CellsOf(left, top, right, bottom, c0, r0, c1, r1)) return false;
    for (const CellRange& range : m_selected->ownRanges)
      if (c0 <= range.c1 && range.c0 <= c1 && r0 <= range.r1 && range.r0 <= r1) return true;
    return false;
  }

  // After a whole tracks pass drew an object's line into the line picture
  // within box (picture pixels, inclusive): its pixels go into the main
  // picture, what it covers is kept for the object, and the line picture is
  // cleared again.
  void TakeWholeLine(const VGPSObject* object, const Box& box, uint32_t* bits, uint32_t width,
                     uint32_t height) {
    if (!m_line || box.Empty() || m_line->width != width || m_line->height != height) return;
    GdiFlush();
    Coverage coverage;
    bool first = true;
    const int cols = (static_cast<int>(width) + kCell - 1) / kCell;
    const int64_t left = std::max<int64_t>(box.left, 0), top = std::max<int64_t>(box.top, 0);
    const int64_t right = std::min<int64_t>(box.right, width - 1);
    const int64_t bottom = std::min<int64_t>(box.bottom, height - 1);
    for (int64_t r = top / kCell; right >= left && r <= bottom / kCell; ++r)
      for (int64_t c = left / kCell; c <= right / kCell; ++c) {
        const uint32_t cell = static_cast<uint32_t>(r * cols + c);
        if (const uint64_t mask = ReadCell(cell, coverage, first, bits))
          coverage.cells.emplace_back(cell, mask);
      }
    ClearLine(box);
    m_passCoverage.emplace_back(object, std::move(coverage));
  }
  // After an incremental pass drew a changed object's segments near its
  // own dirty cells (the boxes of its calls): its coverage there is taken
  // anew, the rest kept.
  void TakeChangedLine(Mirror& mirror, const std::vector<Box>& calls) {
    if (!m_line) {
      Unselect();
      return;
    }
    GdiFlush();
    Coverage fresh;
    bool first = true;
    for (const uint32_t cell : mirror.ownCells) {
      const uint64_t mask = ReadCell(cell, fresh, first);
      if (mask) fresh.cells.emplace_back(cell, mask);
    }
    std::vector<std::pair<uint32_t, uint64_t>> merged;
    merged.reserve(mirror.coverage.cells.size() + fresh.cells.size());
    auto next = fresh.cells.begin();
    for (const auto& entry : mirror.coverage.cells) {
      while (next != fresh.cells.end() && next->first < entry.first) merged.push_back(*next++);
      if (!m_own[entry.first]) merged.push_back(entry);
    }
    merged.insert(merged.end(), next, fresh.cells.end());
    mirror.coverage.cells = std::move(merged);
    if (!fresh.cells.empty() && (!fresh.uniform || fresh.value != mirror.coverage.value))
      mirror.coverage.uniform = false;
    Unselect();
    for (const Box& box : calls) ClearLine(box);
  }
  // Lays an object's kept line into the dirty cells of the main picture;
  // false when the line's pixels are not of one value (the cells then need
  // drawing anew).
  bool LayLine(const Mirror& mirror, uint32_t* bits) const {
    if (!mirror.coverage.uniform) return false;
    const uint32_t value = mirror.coverage.value;
    for (const auto& [cell, mask] : mirror.coverage.cells) {
      if (!m_dirty[cell]) continue;
      const int64_t x0 = static_cast<int64_t>(cell % static_cast<uint32_t>(m_cols)) * kCell;
      const int64_t y0 = static_cast<int64_t>(cell / static_cast<uint32_t>(m_cols)) * kCell;
      for (int bit = 0; bit < kCell * kCell; ++bit) {
        if (!(mask >> bit & 1u)) continue;
        const int64_t x = x0 + bit % kCell, y = y0 + bit / kCell;
        bits[static_cast<size_t>(m_key.height - 1 - y) * m_key.width + x] = value;
      }
    }
    return true;
  }
  bool AllLinesUniform() const {
    for (const Mirror& mirror : m_mirrors)
      if (!mirror.coverage.uniform) return false;
    return true;
  }

 private:

  static bool Drawn(const VGPSObject* object) {
    return object->IsTrackVisible() && object->GetTrack() &&
           object->GetTrack()->GetTrackPointCount() > 0;
  }
  // The track is the mirrored one with new points at the head and points
  // gone from the tail (its change counts tell how many); the cells around
  // both are marked dirty.
  bool Compare(Mirror& mirror, const VGPSTrack& track, int64_t extent) {
    constexpr uint64_t kMaxAdded = 4096;
    if (track.GetTrackPointsStamp() != mirror.stamp) return false;
    const uint64_t added = track.GetPushedTrackPoints() - mirror.pushedAt;
    const uint64_t dropped = track.GetDroppedTrackPoints() - mirror.droppedAt;
    // Points pushed and dropped again since, or too many new ones: anew.
    if (added > kMaxAdded || dropped > mirror.points.size()) return false;
    const size_t kept = mirror.points.size() - static_cast<size_t>(dropped);
    if (kept == 0 || kept + added != static_cast<uint64_t>(track.GetTrackPointCount())) return false;
    mirror.added = static_cast<size_t>(added);
    mirror.dropped = static_cast<size_t>(dropped);
    mirror.ownCells.clear();
    mirror.ownRanges.clear();
    // The new points with the old head, the gone ones with the new tail.
    if (added > 0) {
      Box box;
      const CList<VTrackPoint>& points = track.GetTrackPoints();
      POSITION p = points.GetHeadPosition();
      for (size_t i = 0; i <= mirror.added && p; ++i) box.Add(points.GetNext(p));
      MarkDirty(box, extent, mirror);
    }
    if (dropped > 0) {
      Box box;
      for (size_t i = kept - 1; i < mirror.points.size(); ++i) box.Add(mirror.points[i]);
      MarkDirty(box, extent, mirror);
    }
    return true;
  }

  void MarkDirty(const Box& box, int64_t extent, Mirror& mirror) {
    // Map client pixels to picture pixels.
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!CellsOf(box.left - m_key.offsetX - extent, box.top - m_key.offsetY - extent,
                 box.right - m_key.offsetX + extent, box.bottom - m_key.offsetY + extent, c0, r0,
                 c1, r1))
      return;
    mirror.ownRanges.push_back(CellRange{c0, r0, c1, r1});
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) {
        const uint32_t index = static_cast<uint32_t>(r) * static_cast<uint32_t>(m_cols) + static_cast<uint32_t>(c);
        uint8_t& cell = m_dirty[index];
        if (!cell) ++m_dirtyCount;
        cell = 1;
        m_blocks[static_cast<size_t>(r / kBlock) * m_blockCols + c / kBlock] = 1;
        mirror.ownCells.push_back(index);
      }
  }

  // Copies a rectangle of one bottom-up picture of the kept size into another.
  void CopyRect(const uint32_t* from, uint32_t* to, LONG left, LONG top, LONG right,
                LONG bottom) const {
    for (LONG y = top; y < bottom; ++y) {
      const size_t row = static_cast<size_t>(m_key.height - 1 - y) * m_key.width;
      std::copy(from + row + left, from + row + right, to + row + left);
    }
  }
  // The cells a box of picture pixels (right and bottom inclusive) meets;
  // false when it lies outside the picture.
  bool CellsOf(int64_t left, int64_t top, int64_t right, int64_t bottom, int& c0, int& r0,
               int& c1, int& r1) const {
    if (right < 0 || bottom < 0 || left >= m_key.width || top >= m_key.height) return false;
    c0 = static_cast<int>(std::max<int64_t>(left, 0) / kCell);
    c1 = static_cast<int>(std::min<int64_t>(right, m_key.width - 1) / kCell);
    r0 = static_cast<int>(std::max<int64_t>(top, 0) / kCell);
    r1 = static_cast<int>(std::min<int64_t>(bottom, m_key.height - 1) / kCell);
    return true;
  }
  // The line picture: pixels of its own (rows bottom-up, as the main
  // picture) with a GDI+ graphics that draws straight into them; a call
  // costs a fraction of one through a device context here, with the same
  // pixels. Members go in reverse: graphics, bitmap, pixels.
  struct LinePicture {
    uint32_t width = 0, height = 0;
    uint32_t background = 0;
    std::vector<uint32_t> pixels;
    uint32_t* bits = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> image;
    std::unique_ptr<Gdiplus::Graphics> graphics;
    bool Make(uint32_t w, uint32_t h) {
      try {
        pixels.assign(static_cast<size_t>(w) * h, 0);
      } catch (const std::bad_alloc&) {
        return false;
      }
      // GdiplusBase's operator new reports failure with null. The bitmap
      // starts at the top row and steps back through the rows.
      image.reset(new Gdiplus::Bitmap(static_cast<INT>(w), static_cast<INT>(h),
                                      -static_cast<INT>(w) * 4, PixelFormat32bppARGB,
                                      reinterpret_cast<BYTE*>(pixels.data() + static_cast<size_t>(h - 1) * w)));
      if (!image || image->GetLastStatus() != Gdiplus::Ok) return false;
      graphics.reset(new Gdiplus::Graphics(image.get()));
      if (!graphics || graphics->GetLastStatus() != Gdiplus::Ok) return false;
      width = w;
      height = h;
      bits = pixels.data();
      return true;
    }
  };

  // The line picture's cell: a bit for every pixel that is not background,
  // its value noted in coverage (first: none noted yet); into bits too when
  // given.
  uint64_t ReadCell(uint32_t cell, Coverage& coverage, bool& first, uint32_t* bits = nullptr) const {
    const uint32_t width = m_line->width, height = m_line->height;
    const int cols = (static_cast<int>(width) + kCell - 1) / kCell;
    const int64_t r = cell / static_cast<uint32_t>(cols), c = cell % static_cast<uint32_t>(cols);
    const int64_t yEnd = std::min<int64_t>((r + 1) * kCell, height);
    const int64_t xEnd = std::min<int64_t>((c + 1) * kCell, width);
    const uint32_t* line = m_line->bits;
    uint64_t mask = 0;
    for (int64_t y = r * kCell; y < yEnd; ++y) {
      const size_t row = static_cast<size_t>(height - 1 - y) * width;
      for (int64_t x = c * kCell; x < xEnd; ++x) {
        const uint32_t value = line[row + x];
        if (value == m_line->background) continue;
        mask |= uint64_t{1} << ((y - r * kCell) * kCell + (x - c * kCell));
        if (first) {
          coverage.value = value;
          first = false;
        } else if (value != coverage.value) {
          coverage.uniform = false;
        }
        if (bits) bits[row + x] = value;
      }
    }
    return mask;
  }
  // The line picture back to background within box (inclusive).
  void ClearLine(const Box& box) {
    const int64_t left = std::max<int64_t>(box.left, 0), top = std::max<int64_t>(box.top, 0);
    const int64_t right = std::min<int64_t>(box.right, m_line->width - 1);
    const int64_t bottom = std::min<int64_t>(box.bottom, m_line->height - 1);
    if (left > right) return;
    for (int64_t y = top; y <= bottom; ++y) {
      uint32_t* row = m_line->bits + static_cast<size_t>(m_line->height - 1 - y) * m_line->width;
      std::fill(row + left, row + right + 1, m_line->background);
    }
  }

  bool m_valid = false;
  Key m_key;
  std::unique_ptr<LinePicture> m_line;
  std::vector<uint8_t> m_own;  // the selected object's own dirty cells
  Mirror* m_selected = nullptr;
  std::vector<uint32_t> m_reached;  // cells marks of this pass reached
  std::vector<uint8_t> m_reachedFlag;
  // The lines a whole pass took, per object, until SaveAll keeps them.
  std::vector<std::pair<const VGPSObject*, Coverage>> m_passCoverage;
  std::vector<uint32_t> m_pixels;  // rows bottom-up, as the picture
  std::vector<Mirror> m_mirrors;   // per object in list order
  std::vector<uint8_t> m_dirty;
  std::vector<uint8_t> m_blocks;  // blocks of cells with a dirty cell
  int m_cols = 0, m_rows = 0, m_blockCols = 0;
  size_t m_dirtyCount = 0;
};

// What the walk over an object's track gave (its line's steps, its marks),
// kept while the track and everything the walk reads stay. It is kept in
// pieces of consecutive points, each with the state the walk was in before
// it: when points come at the head and go at the tail, only the pieces
// there are walked again, up to the first piece that the walk enters in the
// state it entered it before. So a new sample costs a piece, not the track.
class VLayeredWndPainter::TrackWalk {
 public:
  static constexpr int64_t kPiece = 128;
  // Marks per box by which a piece's marks are passed by.
  static constexpr size_t kMarkRun = 16;
  // Everything the walk reads besides the points.
  struct Inputs {
    uint64_t stamp = 0;
    int64_t offsetX = 0, offsetY = 0;
    COLORREF track = 0, mark = 0, fill = 0;
    bool thin = true, withLine = false, mergeCollinear = false;
    bool operator==(const Inputs&) const = default;
  };
  // What one walk reads: its inputs, the colour signals and who answers
  // them.
  struct Context {
    Inputs inputs;
    const VTrackOptions* options = nullptr;
    IHostSink12* sink = nullptr;
    const VHostSignalRecord* lineSignal = nullptr;
    const VHostSignalRecord* markSignal = nullptr;
    const VHostSignalRecord* fillSignal = nullptr;
  };
  // The walk between two points. Line: the last point drawn to (a) and the
  // point after it (b) that waits to be drawn to; it goes when the next
  // point lies on the line beyond it. Marks: the last point's pixel and
  // colours, and the run of points on one pixel. Fields that are not in
  // use are 0, so that equal walks have equal states.
  struct State {
    bool haveA = false, haveB = false;
    int64_t ax = 0, ay = 0, bx = 0, by = 0;
    COLORREF colourB = 0;
    bool haveMark = false;
    int64_t markX = 0, markY = 0;
    COLORREF markColour = 0, fillColour = 0;
    bool runHasSecond = false;
    int64_t runTime = 0;
    bool operator==(const State&) const = default;
  };
  struct Piece {
    int64_t id = 0;  // the sequence numbers of its points, divided by kPiece
    State start;
    std::vector<LineStep> line;
    std::vector<MarkEntry> marks;
    TrackLayer::Box lineBox, markBox;  // its steps' end points; its marks
    std::vector<TrackLayer::Box> markRuns;  // the marks by kMarkRun
  };

  const Inputs& GetInputs() const { return m_inputs; }
  bool IsKept() const { return m_kept; }
  const std::deque<Piece>& Pieces() const { return m_pieces; }
  // The steps that end the line after the last piece.
  const std::vector<LineStep>& Ending() const { return m_ending; }

  // Brings the walk to the track's points: walked again where they changed
  // if it was kept with these inputs and may be kept, else whole. keep: no
  // colour signal gives another answer later, so this walk and the next
  // may build on each other.
  void Update(const Context& context, const VGPSTrack& track, bool keep) {
    const CList<VTrackPoint>& points = track.GetTrackPoints();
    const size_t count = static_cast<size_t>(points.GetCount());
    const uint64_t pushed = track.GetPushedTrackPoints(), dropped = track.GetDroppedTrackPoints();
    if (keep && m_kept && context.inputs == m_inputs) {
      const uint64_t added = pushed - m_pushed, gone = dropped - m_dropped;
      // Some point of the last walk is left, and the counts tell the change.
      if (gone < m_count && m_count - gone + added == count) {
        Advance(context, points, static_cast<int64_t>(added), static_cast<int64_t>(gone));
        Took(context, count, pushed, dropped, keep);
        return;
      }
    }
    m_pieces.clear();
    // Any numbering does; counted down from the head, kept positive.
    m_headSeq = static_cast<int64_t>(count) + kPiece;
    m_tailSeq = m_headSeq - static_cast<int64_t>(count) + 1;
    State state;
    WalkFromHead(context, points, state, nullptr);
    m_end = state;
    End(context);
    Took(context, count, pushed, dropped, keep);
  }

  bool used = false;

 private:
  void Took(const Context& context, size_t count, uint64_t pushed, uint64_t dropped, bool keep) {
    m_inputs = context.inputs;
    m_count = count;
    m_pushed = pushed;
    m_dropped = dropped;
    m_kept = keep;
  }

  // added points came at the head, gone ones went from the tail.
  void Advance(const Context& context, const CList<VTrackPoint>& points, int64_t added,
               int64_t gone) {
    const int64_t oldHead = m_headSeq;
    m_headSeq += added;
    m_tailSeq += gone;
    while (!m_pieces.empty() && m_pieces.back().id < m_tailSeq / kPiece) m_pieces.pop_back();
    bool tailDue = gone > 0;
    if (added > 0) {
      State state;
      std::deque<Piece> fresh;
      if (!WalkFromHead(context, points, state, &fresh, oldHead)) {
        // Walked to the tail: nothing of the last walk is left.
        m_pieces.clear();
        m_end = state;
        End(context);
        tailDue = false;
      }
      while (!fresh.empty()) {
        m_pieces.push_front(std::move(fresh.back()));
        fresh.pop_back();
      }
    }
    if (tailDue && !m_pieces.empty()) {
      // The last piece lost points: walked again from its start.
      Piece& last = m_pieces.back();
      const int64_t n = std::min(last.id * kPiece + kPiece - 1, m_headSeq) - m_tailSeq + 1;
      POSITION pos = points.GetTailPosition();
      for (int64_t i = 1; i < n && pos; ++i) points.GetPrev(pos);
      State state = last.start;
      last.line.clear();
      last.marks.clear();
      last.markRuns.clear();
      last.lineBox = last.markBox = TrackLayer::Box{};
      for (int64_t i = 0; i < n && pos; ++i) Step(context, state, points.GetNext(pos), last);
      m_end = state;
      End(context);
    }
  }

  // Walks from the head into new pieces: into the kept ones (newest
  // first) when fresh is null, else into fresh, stopping where a kept
  // piece whose points all have numbers up to oldHead is entered in the
  // state it was entered before (true; the kept pieces before it are gone).
  bool WalkFromHead(const Context& context, const CList<VTrackPoint>& points, State& state,
                    std::deque<Piece>* fresh, int64_t oldHead = 0) {
    std::deque<Piece>& into = fresh ? *fresh : m_pieces;
    int64_t seq = m_headSeq;
    for (POSITION pos = points.GetHeadPosition(); pos;) {
      const int64_t id = seq / kPiece;
      if (fresh && id * kPiece + kPiece - 1 <= oldHead) {
        while (!m_pieces.empty() && m_pieces.front().id > id) m_pieces.pop_front();
        if (!m_pieces.empty() && m_pieces.front().id == id && m_pieces.front().start == state)
          return true;
      }
      Piece& piece = into.emplace_back();
      piece.id = id;
      piece.start = state;
      for (; pos && seq / kPiece == id; --seq) Step(context, state, points.GetNext(pos), piece);
    }
    return false;
  }

  // The steps that end the line, from the state after the last point.
  void End(const Context& context) {
    m_ending.clear();
    if (!context.inputs.withLine) return;
    State state = m_end;
    TrackLayer::Box box;
    EndRun(state, m_ending, box);
  }

  static void Segment(std::vector<LineStep>& steps, TrackLayer::Box& box, int64_t fromX,
                      int64_t fromY, int64_t toX, int64_t toY, COLORREF colour) {
    steps.push_back(LineStep{fromX, fromY, toX, toY, colour, false});
    box.Add(fromX, fromY);
    box.Add(toX, toY);
  }
  static void EndRun(State& state, std::vector<LineStep>& steps, TrackLayer::Box& box) {
    if (state.haveB) Segment(steps, box, state.ax, state.ay, state.bx, state.by, state.colourB);
    state.haveA = state.haveB = false;
    state.ax = state.ay = state.bx = state.by = 0;
    state.colourB = 0;
    steps.push_back(LineStep{0, 0, 0, 0, 0, true});
  }

  // One point into the piece.
  static void Step(const Context& context, State& state, const VTrackPoint& point, Piece& piece) {
    const Inputs& in = context.inputs;
    const VTrackOptions& options = *context.options;
    const int64_t x = point.x - in.offsetX;
    const int64_t y = point.y - in.offsetY;
    const COLORREF markColour = context.markSignal
                                    ? SignalColour(context.sink, context.markSignal, point.time)
                                    : options.MarkColor;
    const COLORREF fillColour = context.fillSignal
                                    ? SignalColour(context.sink, context.fillSignal, point.time)
                                    : options.MarkFillColor;
    // Marks: of a run of points on one pixel only the first, and the first
    // with another time, can ever be found by a hit test or a drag; a mark
    // in the same colours on the same pixel again is only counted (in the
    // piece's entry before; a piece starts with an entry of its own).
    const bool samePixel = in.thin && state.haveMark && state.markX == x && state.markY == y;
    bool hit = !samePixel;
    if (hit) {
      state.runTime = point.time;
      state.runHasSecond = false;
    } else if (!state.runHasSecond && point.time != state.runTime) {
      hit = state.runHasSecond = true;
    }
    const bool sameMark =
        samePixel && state.markColour == markColour && state.fillColour == fillColour;
    if (sameMark && !hit && !piece.marks.empty()) {
      ++piece.marks.back().repeats;
    } else {
      piece.marks.push_back(MarkEntry{x, y, point.time, markColour, fillColour, 0, sameMark, hit});
      piece.markBox.Add(x, y);
      if (piece.marks.size() % kMarkRun == 1) piece.markRuns.emplace_back();
      piece.markRuns.back().Add(x, y);
    }
    state.haveMark = true;
    state.markX = x;
    state.markY = y;
    state.markColour = markColour;
    state.fillColour = fillColour;

    if (!in.withLine) return;
    if (!state.haveA || point.newSegment) {
      EndRun(state, piece.line, piece.lineBox);
      state.haveA = true;
      state.ax = x;
      state.ay = y;
      return;
    }
    // The same pixel again: a segment of no length, whatever its colour.
    if (in.thin && (state.haveB ? x == state.bx && y == state.by : x == state.ax && y == state.ay))
      return;
    // Each segment takes the colour signal's value at its end point.
    const COLORREF colour = context.lineSignal
                                ? SignalColour(context.sink, context.lineSignal, point.time)
                                : options.ColTrack;
    if (!in.thin) {
      Segment(piece.line, piece.lineBox, state.ax, state.ay, x, y, colour);
      state.ax = x;
      state.ay = y;
      return;
    }
    if (state.haveB) {
      if (in.mergeCollinear && LiesBetween(state.ax, state.ay, state.bx, state.by, x, y)) {
        state.bx = x;
        state.by = y;
        return;
      }
      Segment(piece.line, piece.lineBox, state.ax, state.ay, state.bx, state.by, state.colourB);
      state.ax = state.bx;
      state.ay = state.by;
    }
    state.haveB = true;
    state.bx = x;
    state.by = y;
    state.colourB = colour;
  }

  Inputs m_inputs;
  bool m_kept = false;
  size_t m_count = 0;
  uint64_t m_pushed = 0, m_dropped = 0;
  // The sequence numbers of the newest and the oldest point: one more for
  // every point pushed at the head.
  int64_t m_headSeq = 0, m_tailSeq = 0;
  std::deque<Piece> m_pieces;  // newest first
  State m_end;                 // after the oldest point
  std::vector<LineStep> m_ending;
};

VLayeredWndPainter::VLayeredWndPainter(VLayeredWnd* owner)
    : m_pOwner(owner),
      m_sprites(std::make_unique<MarkSprites>()),
      m_trackLayer(std::make_unique<TrackLayer>()) {}

VLayeredWndPainter::~VLayeredWndPainter() { FreePicture(); }

void VLayeredWndPainter::FreePicture() {
  // The drawing context goes first: it still has the bitmaps selected.
  delete m_pDC;
  m_pDC = nullptr;
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_pickBitmap) DeleteObject(m_pickBitmap);
  m_bitmap = nullptr;
  m_pickBitmap = nullptr;
  m_pBits = nullptr;
  m_pPickBits = nullptr;
  m_width = 0;
  m_height = 0;
  m_clientRect = RECT{0, 0, 0, 0};
  m_mainGraphics = m_pickGraphics = nullptr;
  if (m_trackLayer) m_trackLayer->Forget();
}

void VLayeredWndPainter::DrawTracks() {
  CNavrelCtrl* control = Control();
  CList<VGPSObject*, VGPSObject*>* objects = Objects();
  m_incremental = false;
  m_deferredHits.clear();
  m_deferHits = false;
  if (!m_pDC || !control || !objects || !control->IsTrackDisplayed() || !control->GetSink12()) {
    FillDueBackground();
    m_trackLayer->Forget();
    m_walks.clear();
    m_marksObject = nullptr;
    m_marksWalk = nullptr;
    return;
  }
  std::shared_ptr<Gdiplus::Graphics> graphics = m_pDC->GetGraphics();
  m_sprites->BeginPaint();
  // The records of the window's paint wait until they are asked for, when
  // every walk is kept (no colour signal gives another answer later).
  m_deferHits = !m_printing && m_pOwner && !AnyColourSignalBound(*control);
  m_hitMarkWidth = control->GetTrackOptions().MarkWidth;
  m_hitMarkSize = control->GetTrackOptions().MarkSizeFactor;
  m_hitMarkType = control->GetTrackOptions().MarkType;
  // The kept tracks serve the window's pictures; colour signals may give
  // every point another colour at any time.
  TrackLayer::Key key;
  const bool keepable = m_pBits && graphics && !m_printing && m_scaleX == 1.0 && m_scaleY == 1.0 &&
                        !AnyColourSignalBound(*control);
  if (keepable) {
    const VTrackOptions& options = control->GetTrackOptions();
    VLayeredWndHolder* holder = Holder();
    key.width = m_width;
    key.height = m_height;
    key.offsetX = holder ? holder->GetOffsetX() : 0;
    key.offsetY = holder ? holder->GetOffsetY() : 0;
    key.trackStyle = options.TrackStyle;
    key.trackWidth = options.TrackWidth;
    key.track = options.ColTrack;
    key.markType = options.MarkType;
    key.markWidth = options.MarkWidth;
    key.markSize = options.MarkSizeFactor;
    key.mark = options.MarkColor;
    key.fill = options.MarkFillColor;
    key.thin = m_thinTracks;
    m_trackReach = TrackReach(options);
    m_incremental = m_keepTracks && m_trackLayer->Plan(key, *objects, m_trackReach);
  } else {
    m_trackLayer->Forget();
  }
  m_layeredLines = keepable && m_keepTracks;
  m_layerBroken = false;

  if (m_incremental) {
    GdiFlush();
    m_trackLayer->Restore(static_cast<uint32_t*>(m_pBits), m_backgroundColor & 0x00FFFFFF);
    m_backgroundDue = false;
  } else {
    FillDueBackground();
  }
  for (auto& entry : m_walks) entry.second->used = false;
  for (POSITION pos = objects->GetHeadPosition(); pos;) {
    VGPSObject* object = objects->GetNext(pos);
    if (!object) continue;
    DrawTrackLine(object);
    DrawTrackMarks(object);
  }
  // The walks of objects no longer drawn go.
  m_walks.erase(std::remove_if(m_walks.begin(), m_walks.end(),
                               [](const auto& entry) { return !entry.second->used; }),
                m_walks.end());
  // No walk waits for its marks past the pass.
  m_marksObject = nullptr;
  m_marksWalk = nullptr;
  m_layeredLines = false;
  if (!keepable) return;
  graphics->Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  if (m_layerBroken && m_incremental) {
    // A kept line could not be laid: the tracks are drawn whole.
    m_trackLayer->Forget();
    m_incremental = false;
    if (m_pOwner) m_pOwner->ClearHitLists();
    ClearBackground();
    DrawTracks();
    return;
  }
  if (m_incremental) {
    // What marks reaching past the dirty cells drew there goes: there the
    // kept pixels hold.
    m_trackLayer->RestoreClean(static_cast<uint32_t*>(m_pBits));
    m_trackLayer->SaveDirty(static_cast<const uint32_t*>(m_pBits));
  } else if (!m_layerBroken) {
    m_trackLayer->SaveAll(static_cast<const uint32_t*>(m_pBits), key, *objects);
    if (!m_trackLayer->AllLinesUniform()) m_trackLayer->Forget();
  } else {
    m_trackLayer->Forget();
  }
  m_incremental = false;
}

int64_t VLayeredWndPainter::TrackReach(const VTrackOptions& options) const {
  // A round-capped line reaches half its width past a point, a mark its
  // symbol's box and its pen; a few pixels more allow for the rounding of
  // both.
  const int64_t line = static_cast<int64_t>(std::max<int>(0, options.TrackWidth)) / 2 + 3;
  RECT r{};
  GetMarkerSymbolRect(r, 0, 0, options.MarkWidth, options.MarkSizeFactor, options.MarkType);
  const int64_t symbol = std::max({std::abs(static_cast<int64_t>(r.left)), std::abs(static_cast<int64_t>(r.right)),
                                   std::abs(static_cast<int64_t>(r.top)), std::abs(static_cast<int64_t>(r.bottom))});
  const int64_t mark = symbol + std::max<int64_t>(0, options.MarkWidth) + 5;
  return std::max(line, mark);
}

// The line of one track handed to GDI+: solid runs of one colour as
// polylines, everything else segment by segment, all cut to the picture.
class VLayeredWndPainter::TrackLine {
 public:
  // With a layer, only segments that reach the own dirty cells of its
  // selected object are drawn.
  TrackLine(Gdiplus::Graphics& graphics, const VTrackOptions& options, bool colourBound,
            double scale, uint32_t width, uint32_t height, const TrackLayer* layer)
      : m_graphics(graphics),
        m_layer(layer),
        m_width(std::max(0.0, static_cast<double>(options.TrackWidth) * scale)),
        m_reach(static_cast<int64_t>(m_width / 2.0) + 3),
        m_pen(OpaqueColor(colourBound ? 0 : options.ColTrack), static_cast<Gdiplus::REAL>(m_width)),
        m_colourBound(colourBound) {
    const Gdiplus::DashStyle dash = DashStyleFromPenStyle(options.TrackStyle);
    m_pen.SetDashStyle(dash);
    m_pen.SetStartCap(Gdiplus::LineCapRound);
    m_pen.SetEndCap(Gdiplus::LineCapRound);
    m_pen.SetDashCap(Gdiplus::DashCapRound);
    // Runs of one colour and a solid line are drawn as one polyline with
    // round joins, which looks the same as round-capped single lines and is
    // much cheaper; dashes restart on every segment, so they stay single
    // lines.
    m_joinRuns = !colourBound && dash == Gdiplus::DashStyleSolid;
    if (m_joinRuns) m_pen.SetLineJoin(Gdiplus::LineJoinRound);
    const double margin = kLineMargin + m_width;
    m_minX = m_minY = -margin;
    m_maxX = width + margin;
    m_maxY = height + margin;
  }
  TrackLine(const TrackLine&) = delete;
  TrackLine& operator=(const TrackLine&) = delete;
  ~TrackLine() { Finish(); }

  // Drawn as polylines: solid and of one colour.
  bool JoinsRuns() const { return m_joinRuns; }
  // The picture pixels (inclusive) that what was drawn can reach; with a
  // layer also call by call.
  const TrackLayer::Box& Drawn() const { return m_drawn; }
  const std::vector<TrackLayer::Box>& DrawnByCall() const { return m_calls; }

  // Whether any segment with end points in the box may be drawn.
  bool Needs(const TrackLayer::Box& ends) const {
    if (!m_layer) return true;
    if (ends.Empty()) return false;
    return m_layer->TouchesOwn(ends.left - m_reach, ends.top - m_reach, ends.right + m_reach,
                               ends.bottom + m_reach);
  }
  // One segment; colour is its end point's (used when the colour is bound).
  void Segment(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY, COLORREF colour) {
    if (m_layer) {
      const int64_t left = std::min(fromX, toX) - m_reach, top = std::min(fromY, toY) - m_reach;
      const int64_t right = std::max(fromX, toX) + m_reach, bottom = std::max(fromY, toY) + m_reach;
      if (!m_layer->TouchesOwn(left, top, right, bottom)) {
        // Not needed; but a polyline call costs as much as many vertices,
        // so a short stretch between needed segments is drawn with them
        // (the line picture is read only in the own dirty cells).
        if (m_joinRuns && !m_run.empty() && m_bridge.size() < kBridge) {
          m_bridge.push_back(Span{fromX, fromY, toX, toY});
        } else {
          EndRun();
        }
        return;
      }
      for (const Span& span : m_bridge) Draw(span.fromX, span.fromY, span.toX, span.toY, colour);
      m_bridge.clear();
    }
    Draw(fromX, fromY, toX, toY, colour);
  }
  // The drawn line starts anew.
  void EndRun() {
    m_bridge.clear();
    if (m_layer && m_run.size() >= 2) {
      Group(std::move(m_run), m_runBox);
    } else {
      if (m_run.size() >= 2) m_graphics.DrawLines(&m_pen, m_run.data(), static_cast<INT>(m_run.size()));
      if (!m_runBox.Empty()) m_calls.push_back(m_runBox);
    }
    m_run.clear();
    m_runBox = TrackLayer::Box{};
  }
  // Everything is drawn.
  void Finish() {
    EndRun();
    while (!m_groups.empty()) DrawGroup();
  }

 private:
  static constexpr size_t kBridge = 12;
  // Runs drawn near each other go to GDI+ as one path of several figures:
  // a call costs about as much as this many pixels of the box it spans.
  // The pixels are those of drawing them one by one, as the line is of one
  // colour without antialiasing.
  static constexpr int64_t kCallArea = 64 * 64;
  static constexpr size_t kOpenGroups = 8;
  struct Span {
    int64_t fromX, fromY, toX, toY;
  };
  struct RunGroup {
    std::vector<std::vector<Gdiplus::PointF>> runs;
    TrackLayer::Box box;
  };

  static int64_t Area(const TrackLayer::Box& box) {
    return box.Empty() ? 0 : (box.right - box.left + 1) * (box.bottom - box.top + 1);
  }
  // A finished run joins the first open group it lies close to, else opens
  // one; with too many open, the oldest is drawn.
  void Group(std::vector<Gdiplus::PointF>&& run, const TrackLayer::Box& box) {
    for (RunGroup& group : m_groups) {
      TrackLayer::Box joined = group.box;
      joined.Add(box.left, box.top);
      joined.Add(box.right, box.bottom);
      if (Area(joined) <= Area(group.box) + Area(box) + kCallArea) {
        group.runs.push_back(std::move(run));
        group.box = joined;
        return;
      }
    }
    if (m_groups.size() >= kOpenGroups) DrawGroup();
    m_groups.push_back(RunGroup{{}, box});
    m_groups.back().runs.push_back(std::move(run));
  }
  void DrawGroup() {
    RunGroup& group = m_groups.front();
    if (group.runs.size() == 1) {
      m_graphics.DrawLines(&m_pen, group.runs[0].data(), static_cast<INT>(group.runs[0].size()));
    } else {
      Gdiplus::GraphicsPath path;
      for (const auto& run : group.runs) {
        path.StartFigure();
        path.AddLines(run.data(), static_cast<INT>(run.size()));
      }
      m_graphics.DrawPath(&m_pen, &path);
    }
    m_calls.push_back(group.box);
    m_groups.erase(m_groups.begin());
  }

  void Draw(int64_t fromX, int64_t fromY, int64_t toX, int64_t toY, COLORREF colour) {
    double x0 = static_cast<double>(fromX), y0 = static_cast<double>(fromY);
    double x1 = static_cast<double>(toX), y1 = static_cast<double>(toY);
    if (!Figra::ClipSegment(x0, y0, x1, y1, m_minX, m_minY, m_maxX, m_maxY)) {
      EndRun();
      return;
    }
    if (m_colourBound) m_pen.SetColor(OpaqueColor(colour));
    const int64_t left = static_cast<int64_t>(std::floor(std::min(x0, x1))) - m_reach;
    const int64_t top = static_cast<int64_t>(std::floor(std::min(y0, y1))) - m_reach;
    const int64_t right = static_cast<int64_t>(std::ceil(std::max(x0, x1))) + m_reach;
    const int64_t bottom = static_cast<int64_t>(std::ceil(std::max(y0, y1))) + m_reach;
    m_drawn.Add(left, top);
    m_drawn.Add(right, bottom);
    const Gdiplus::PointF from(static_cast<Gdiplus::REAL>(x0), static_cast<Gdiplus::REAL>(y0));
    const Gdiplus::PointF to(static_cast<Gdiplus::REAL>(x1), static_cast<Gdiplus::REAL>(y1));
    if (!m_joinRuns) {
      m_graphics.DrawLine(&m_pen, from, to);
      if (m_layer) m_calls.push_back(TrackLayer::Box{left, top, right, bottom});
      return;
    }
    if (m_run.empty() || !m_run.back().Equals(from)) {
      EndRun();
      m_run.push_back(from);
    }
    if (m_layer) {
      m_runBox.Add(left, top);
      m_runBox.Add(right, bottom);
    }
    // A polyline never repeats a vertex: a segment of no length has no
    // direction, and GDI+ leaves gaps in the joins around it.
    if (!m_run.back().Equals(to)) m_run.push_back(to);
    if (static_cast<double>(toX) != x1 || static_cast<double>(toY) != y1) EndRun();  // cut at its end
  }

  Gdiplus::Graphics& m_graphics;
  const TrackLayer* m_layer;
  TrackLayer::Box m_drawn;
  TrackLayer::Box m_runBox;
  std::vector<TrackLayer::Box> m_calls;
  double m_width;
  // How far a segment's pixels reach past its ends (half the pen, rounding).
  int64_t m_reach;
  Gdiplus::Pen m_pen;
  bool m_colourBound;
  bool m_joinRuns = true;
  double m_minX = 0.0, m_minY = 0.0, m_maxX = 0.0, m_maxY = 0.0;
  std::vector<Gdiplus::PointF> m_run;
  std::vector<Span> m_bridge;  // segments not needed since the last needed one
  std::vector<RunGroup> m_groups;  // with a layer: runs not drawn yet
};

VLayeredWndPainter::TrackWalk& VLayeredWndPainter::WalkTrack(VGPSObject* object,
                                                              const TrackLine* line) {
  CNavrelCtrl* control = Control();
  VLayeredWndHolder* holder = Holder();
  const VTrackOptions& options = control->GetTrackOptions();
  TrackWalk::Context context;
  context.options = &options;
  context.sink = control->GetSink12();
  context.lineSignal = line ? BoundRecord(control->GetColorSignalRecord(0)) : nullptr;
  context.markSignal = BoundRecord(control->GetColorSignalRecord(1));
  context.fillSignal = BoundRecord(control->GetColorSignalRecord(2));
  // A point exactly on the segment between its neighbours adds nothing to
  // a polyline. The line is drawn without antialiasing, so a point off that
  // segment by any fraction of a pixel may move whole pixels: it stays. Nor
  // are single segments joined: dashes restart on each, and two round-capped
  // segments cover other pixels than the one they lie on.
  const VGPSTrack& track = *object->GetTrack();
  context.inputs = TrackWalk::Inputs{track.GetTrackPointsStamp(),
                                     holder ? holder->GetOffsetX() : 0,
                                     holder ? holder->GetOffsetY() : 0,
                                     options.ColTrack,
                                     options.MarkColor,
                                     options.MarkFillColor,
                                     m_thinTracks,
                                     line != nullptr,
                                     m_thinTracks && line && line->JoinsRuns()};

  auto found = std::find_if(m_walks.begin(), m_walks.end(),
                            [&](const auto& entry) { return entry.first == object; });
  if (found == m_walks.end()) {
    m_walks.emplace_back(object, std::make_unique<TrackWalk>());
    found = m_walks.end() - 1;
  }
  TrackWalk& walk = *found->second;
  walk.used = true;
  // Colour signals may answer otherwise at any time: walks are neither
  // kept nor taken up again while one is bound.
  const bool keep = !AnyColourSignalBound(*control);
  // A walk for the marks alone is served by one that also drew the line.
  if (!line && keep && walk.IsKept() && walk.GetInputs().withLine) {
    context.inputs.withLine = true;
    context.inputs.mergeCollinear = walk.GetInputs().mergeCollinear;
  }
  walk.Update(context, track, keep);
  m_marksObject = object;
  m_marksWalk = &walk;
  return walk;
}

void VLayeredWndPainter::DrawWalkedLine(const TrackWalk& walk, TrackLine& line) {
  auto draw = [&](const std::vector<LineStep>& steps) {
    for (const LineStep& step : steps) {
      if (step.endRun)
        line.EndRun();
      else
        line.Segment(step.fromX, step.fromY, step.toX, step.toY, step.colour);
    }
  };
  for (const TrackWalk::Piece& piece : walk.Pieces()) {
    // None of its segments would be drawn: the run ends as it would.
    if (!line.Needs(piece.lineBox)) {
      line.EndRun();
      continue;
    }
    draw(piece.line);
  }
  draw(walk.Ending());
}

void VLayeredWndPainter::DrawTrackLine(VGPSObject* object) {
  CNavrelCtrl* control = Control();
  m_marksObject = nullptr;
  if (!m_pDC || !control || !object) return;
  const VGPSTrack* track = object->GetTrack();
  const VTrackOptions& options = control->GetTrackOptions();
  if (!control->GetSink12() || !track || !object->IsTrackVisible() ||
      track->GetTrackPointCount() == 0 || options.TrackStyle < 1)
    return;
  std::shared_ptr<Gdiplus::Graphics> graphics = m_pDC->GetGraphics();
  if (!graphics) return;
  if (m_layeredLines && DrawLayeredLine(object, *graphics)) return;
  TrackLine line(*graphics, options, BoundRecord(control->GetColorSignalRecord(0)) != nullptr,
                 std::max(m_scaleX, m_scaleY), m_width, m_height,
                 nullptr);
  // One walk over the points serves the line and, after it, the marks.
  DrawWalkedLine(WalkTrack(object, &line), line);
}

bool VLayeredWndPainter::DrawLayeredLine(VGPSObject* object, Gdiplus::Graphics& main) {
  const VTrackOptions& options = Control()->GetTrackOptions();
  TrackLayer& layer = *m_trackLayer;
  uint32_t* bits = static_cast<uint32_t*>(m_pBits);
  TrackLayer::Mirror* mirror = m_incremental ? layer.MirrorOf(object) : nullptr;
  if (m_incremental && !mirror) {
    m_layerBroken = true;
    return true;
  }
  // What GDI+ drew into the picture so far must be in its pixels first.
  main.Flush(Gdiplus::FlushIntentionSync);
  GdiFlush();
  if (!mirror || TrackLayer::Changed(*mirror)) {
    // A value the line's pixels never take: the complement of its colour.
    const uint32_t background = ~static_cast<uint32_t>(options.ColTrack) & 0x00FFFFFF;
    Gdiplus::Graphics* lines = layer.LineGraphics(main, m_width, m_height, background);
    if (!lines) {
      m_layerBroken = true;
      return m_incremental;  // a whole pass draws it directly
    }
    if (mirror) layer.SelectOwn(*mirror);
    TrackLine line(*lines, options, false, std::max(m_scaleX, m_scaleY), m_width, m_height,
                   mirror ? &layer : nullptr);
    // One walk over the points serves the line and, after it, the marks.
    DrawWalkedLine(WalkTrack(object, &line), line);
    line.Finish();
    lines->Flush(Gdiplus::FlushIntentionSync);
    if (!mirror) {
      layer.TakeWholeLine(object, line.Drawn(), bits, m_width, m_height);
      return true;
    }
    layer.TakeChangedLine(*mirror, line.DrawnByCall());
  }
  if (!layer.LayLine(*mirror, bits)) m_layerBroken = true;
  return true;
}

void VLayeredWndPainter::DrawTrackMarks(VGPSObject* object) {
  CNavrelCtrl* control = Control();
  if (!m_pDC || !control || !object) return;
  IHostSink12* sink12 = control->GetSink12();
  const VGPSTrack* track = object->GetTrack();
  if (!sink12 || !track || !object->IsTrackVisible() || track->GetTrackPointCount() == 0) {
    m_marksObject = nullptr;
    return;
  }
  std::shared_ptr<Gdiplus::Graphics> graphics = m_pDC->GetGraphics();
  if (!graphics) return;
  // The walk of the line just drawn, else one of its own.
  const TrackWalk& walk = m_marksObject == object ? *m_marksWalk : WalkTrack(object, nullptr);
  m_marksObject = nullptr;
  m_marksWalk = nullptr;

  const VTrackOptions& options = control->GetTrackOptions();
  const double scale = std::max(m_scaleX, m_scaleY);
  const int32_t sizeClass = Base::TruncToInt32(static_cast<double>(options.MarkSizeFactor) * scale);
  Gdiplus::Pen pen(OpaqueColor(options.MarkColor),
                   static_cast<Gdiplus::REAL>(std::max(0.0, options.MarkWidth * scale)));
  const Ui::Drawing::VGdiplusDrawPair draw{graphics.get(), &pen};
  const bool shaped = options.MarkType >= 1 && options.MarkType <= 14;

  MarkSprites& sprites = *m_sprites;
  bool linesFlushed = false;
  uint32_t* bits = static_cast<uint32_t*>(m_pBits);
  // Drawing only the kept tracks' dirty cells: marks that reach none are
  // there already.
  const TrackLayer* layer = m_incremental ? m_trackLayer.get() : nullptr;
  const int64_t reach = layer ? m_trackReach : 0;
  // Pieces and runs of marks that reach no dirty cell are passed by,
  // unless their hit records are added now.
  const bool passable = layer && (m_deferHits || !m_pOwner);
  auto reaches = [&](const TrackLayer::Box& box) {
    return layer->MayTouch(box.left - reach, box.top - reach, box.right + reach, box.bottom + reach);
  };
  auto drawMark = [&](const MarkEntry& mark) {
    const POINT shifted{Base::ClampToInt32(mark.x), Base::ClampToInt32(mark.y)};
    const bool nearPicture = mark.x >= -kMarkMargin && mark.x <= m_width + kMarkMargin &&
                             mark.y >= -kMarkMargin && mark.y <= m_height + kMarkMargin;
    const bool wanted =
        !layer || layer->Touches(mark.x - reach, mark.y - reach, mark.x + reach, mark.y + reach);
    if (nearPicture && shaped && wanted) {
      if (layer) m_trackLayer->Reached(mark.x - reach, mark.y - reach, mark.x + reach, mark.y + reach);
      const MarkSprite* sprite =
          bits ? sprites.Get(*graphics, pen, options.MarkWidth, sizeClass, mark.markColour,
                             mark.fillColour, options.MarkType)
               : nullptr;
      if (sprite) {
        // An opaque mark stamped again on itself changes nothing; one with
        // translucent pixels is stamped once for every point.
        const uint32_t stamps = sprite->IsOpaque() ? (mark.sameAsPrevious ? 0u : 1u) : 1u + mark.repeats;
        if (stamps > 0 && !linesFlushed) {
          // The line lies under the marks: it must be in the pixels first.
          graphics->Flush(Gdiplus::FlushIntentionSync);
          GdiFlush();
          linesFlushed = true;
        }
        for (uint32_t i = 0; i < stamps; ++i) sprite->Stamp(bits, m_width, m_height, mark.x, mark.y);
      } else if (!mark.sameAsPrevious) {
        // Drawn without antialiasing in opaque colours: once is as often.
        pen.SetColor(OpaqueColor(mark.markColour));
        DrawMarkerSymbol(draw, shifted.x, shifted.y, options.MarkWidth, sizeClass, mark.fillColour,
                         options.MarkType);
      }
    }
    if (mark.hit && !m_deferHits) AddTrackPointHit(object, shifted, mark.time);
  };
  for (const TrackWalk::Piece& piece : walk.Pieces()) {
    if (!passable) {
      for (const MarkEntry& mark : piece.marks) drawMark(mark);
      continue;
    }
    if (!layer->HasDirty()) break;
    if (!reaches(piece.markBox)) continue;
    for (size_t run = 0; run < piece.markRuns.size(); ++run) {
      const TrackLayer::Box& box = piece.markRuns[run];
      if (!reaches(box) ||
          !layer->Touches(box.left - reach, box.top - reach, box.right + reach, box.bottom + reach))
        continue;
      const size_t end = std::min(piece.marks.size(), (run + 1) * TrackWalk::kMarkRun);
      for (size_t i = run * TrackWalk::kMarkRun; i < end; ++i) drawMark(piece.marks[i]);
    }
  }
  if (m_deferHits) {
    m_deferredHits.push_back(object);
    m_pOwner->SetTrackPointsPending();
  }
}

void VLayeredWndPainter::AddDeferredTrackPointHits() {
  std::vector<VGPSObject*> objects;
  objects.swap(m_deferredHits);
  for (VGPSObject* object : objects) {
    const auto walk = std::find_if(m_walks.begin(), m_walks.end(),
                                   [&](const auto& entry) { return entry.first == object; });
    if (walk == m_walks.end()) continue;
    for (const TrackWalk::Piece& piece : walk->second->Pieces())
      for (const MarkEntry& mark : piece.marks)
        if (mark.hit)
          AddTrackPointHit(object, POINT{Base::ClampToInt32(mark.x), Base::ClampToInt32(mark.y)},
                           mark.time);
  }
}

void VLayeredWndPainter::AddTrackPointHit(VGPSObject* object, POINT point, int64_t time) {
  CNavrelCtrl* control = Control();
  // The hit lists describe the window's picture only.
  if (m_printing || !m_pOwner || !control) return;
  // The options the marks were drawn with.
  RECT r{};
  GetMarkerSymbolRect(r, point.x, point.y, m_hitMarkWidth, m_hitMarkSize, m_hitMarkType);
  r.left = Base::ClampToInt32(static_cast<int64_t>(r.left) - 3);
  r.top = Base::ClampToInt32(static_cast<int64_t>(r.top) - 3);
  r.right = Base::ClampToInt32(static_cast<int64_t>(r.right) + 3);
  r.bottom = Base::ClampToInt32(static_cast<int64_t>(r.bottom) + 3);
  if (static_cast<int64_t>(r.right) - r.left < 10) {
    r.left = std::min<LONG>(r.left, Base::ClampToInt32(static_cast<int64_t>(point.x) - 5));
    r.right = std::max<LONG>(r.right, Base::ClampToInt32(static_cast<int64_t>(point.x) + 5));
  }
  if (static_cast<int64_t>(r.bottom) - r.top < 10) {
    r.top = std::min<LONG>(r.top, Base::ClampToInt32(static_cast<int64_t>(point.y) - 5));
    r.bottom = std::max<LONG>(r.bottom, Base::ClampToInt32(static_cast<int64_t>(point.y) + 5));
  }
  m_pOwner->AddTrackPoint(r, object, time);
}
