// Figra::VFigureStamps: keeping and setting the pixels of opaque figures.
#include "figra/FigureStamp.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Figra {

namespace {

// The areas are taken in tiles of this side: a long thin figure (a
// polyline across the view) is read only where it runs.
constexpr int kTile = 16;
// No stamp for figures over more than this many pixels of a picture.
constexpr size_t kMaxAreaPixels = size_t{4} << 20;
// Kept at most: beyond, the stamps not used for a while go.
constexpr size_t kMaxEntries = 4096;
constexpr size_t kMaxKeptValues = size_t{16} << 20;
// The keys of long polylines are large, and one that changes on every
// paint leaves one behind each time.
constexpr size_t kMaxKeyBytes = size_t{32} << 20;

// One row's part of the tiles read.
struct Span {
  int y;
  int x;
  int count;
};

void Copy(const VDibPixels& pixels, const std::vector<Span>& spans, std::vector<uint32_t>& out) {
  out.clear();
  for (const Span& s : spans) {
    const uint32_t* row = pixels.Row(s.y) + s.x;
    out.insert(out.end(), row, row + s.count);
  }
}

void Write(const VDibPixels& pixels, const std::vector<Span>& spans,
           const std::vector<uint32_t>& values, bool complement) {
  size_t k = 0;
  for (const Span& s : spans) {
    uint32_t* row = pixels.Row(s.y) + s.x;
    if (complement) {
      for (int i = 0; i < s.count; ++i) row[i] = ~values[k + i];
    } else {
      std::memcpy(row, values.data() + k, sizeof(uint32_t) * static_cast<size_t>(s.count));
    }
    k += static_cast<size_t>(s.count);
  }
}

}  // namespace

bool VFigureStamps::PixelsOf(HDC dc, VDibPixels& pixels) {
  if (!dc) return false;
  // The probe of GetDibPixels once for each picture until the stamps are
  // cleared (their owner clears them when a bitmap is selected).
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  for (const auto& [knownDc, knownBitmap, view] : m_pictures) {
    if (knownDc == dc && knownBitmap == bitmap) {
      pixels = view;
      return true;
    }
  }
  if (!GetDibPixels(dc, pixels)) return false;
  if (m_pictures.size() >= 4) m_pictures.erase(m_pictures.begin());
  m_pictures.emplace_back(dc, bitmap, pixels);
  return true;
}

bool GetDibPixels(HDC dc, VDibPixels& pixels) {
  if (!dc) return false;
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  DIBSECTION dib{};
  if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib) return false;
  if (!dib.dsBm.bmBits || dib.dsBm.bmBitsPixel != 32 || dib.dsBm.bmWidth <= 0 ||
      dib.dsBm.bmHeight <= 0 || dib.dsBm.bmWidthBytes != dib.dsBm.bmWidth * 4) {
    return false;
  }
  pixels.width = dib.dsBm.bmWidth;
  pixels.height = dib.dsBm.bmHeight;
  auto* bits = static_cast<uint32_t*>(dib.dsBm.bmBits);
  uint32_t* last = bits + static_cast<ptrdiff_t>(pixels.width) * (pixels.height - 1);
  // The section's header reads the same for top-down and bottom-up
  // pictures: the first pixel is set and looked for in memory.
  bool topDown = true;
  if (last != bits) {
    GdiFlush();
    const uint32_t first = *bits, end = *last;
    const COLORREF colour = GetPixel(dc, 0, 0);
    SetPixelV(dc, 0, 0, (colour ^ 0x00FFFFFF) & 0x00FFFFFF);
    GdiFlush();
    topDown = *bits != first;
    const bool bottomUp = *last != end;
    *bits = first;
    *last = end;
    // Neither or both changed (a clip or a mapping kept the probe off the
    // corner): the rows' direction is not known.
    if (topDown == bottomUp) return false;
  }
  if (topDown) {
    pixels.bits = bits;
    pixels.stride = pixels.width;
  } else {
    pixels.bits = last;
    pixels.stride = -static_cast<ptrdiff_t>(pixels.width);
  }
  return true;
}

void VFigureStamps::Clear() {
  m_pictures.clear();
  m_entries.clear();
  m_keptPixels = 0;
  m_keyBytes = 0;
}

bool VFigureStamps::IsFull() const {
  return m_entries.size() >= kMaxEntries || m_keptPixels >= kMaxKeptValues ||
         m_keyBytes >= kMaxKeyBytes;
}

void VFigureStamps::Trim() {
  if (!IsFull()) return;
  // The stamps of figures no longer drawn go first, then all.
  std::erase_if(m_entries, [this](const auto& item) {
    const bool old = item.second.lastUse + kMaxEntries / 4 < m_uses;
    if (old) {
      m_keptPixels -= item.second.values.size();
      m_keyBytes -= item.first.size();
    }
    return old;
  });
  if (IsFull()) Clear();
}

void VFigureStamps::Draw(const Pictures& pictures, const std::string& key, const Areas& areas,
                         const std::function<void()>& draw, const std::function<void()>& flush) {
  ++m_uses;
  auto found = m_entries.find(key);
  if (found == m_entries.end()) {
    // Most figures that change at all change on every paint: only a figure
    // met again is kept.
    Trim();
    m_entries[key].lastUse = m_uses;
    m_keyBytes += key.size();
    draw();
    m_lastOutcome = Outcome::kDrawn;
    return;
  }
  Entry& entry = found->second;
  entry.lastUse = m_uses;
  switch (entry.state) {
    case Entry::State::kSeen: {
      if (Capture(pictures, areas, draw, flush, entry)) {
        entry.state = Entry::State::kKept;
        m_keptPixels += entry.values.size();
        m_lastOutcome = Outcome::kKept;
      } else {
        // What a capture read before it refused is not kept, nor counted.
        entry.runs = {};
        entry.values = {};
        entry.state = Entry::State::kRefused;
        m_lastOutcome = Outcome::kRefused;
      }
      return;
    }
    case Entry::State::kKept: {
      VDibPixels main;
      if (PixelsOf(pictures.main, main) && main.width == entry.width &&
          main.height == entry.height) {
        flush();
        Set(pictures, main, entry);
        m_lastOutcome = Outcome::kSet;
        return;
      }
      m_keptPixels -= entry.values.size();
      m_keyBytes -= key.size();
      m_entries.erase(found);
      draw();
      m_lastOutcome = Outcome::kDrawn;
      return;
    }
    case Entry::State::kRefused:
      draw();
      m_lastOutcome = Outcome::kRefused;
      return;
  }
}

bool VFigureStamps::Capture(const Pictures& pictures, const Areas& areas,
                            const std::function<void()>& draw,
                            const std::function<void()>& flush, Entry& entry) {
  VDibPixels pixels[2];
  int count = 0;
  if (!PixelsOf(pictures.main, pixels[0])) {
    draw();
    return false;
  }
  count = 1;
  if (pictures.pick) {
    if (!PixelsOf(pictures.pick, pixels[1]) || pixels[1].width != pixels[0].width ||
        pixels[1].height != pixels[0].height) {
      draw();
      return false;
    }
    count = 2;
  }
  const int width = pixels[0].width, height = pixels[0].height;
  const int tilesX = (width + kTile - 1) / kTile, tilesY = (height + kTile - 1) / kTile;
  std::vector<uint8_t> marked(static_cast<size_t>(tilesX) * static_cast<size_t>(tilesY), 0);
  std::vector<RECT> rectangles;
  areas(rectangles);
  for (const RECT& area : rectangles) {
    const LONG left = std::max<LONG>(area.left, 0), top = std::max<LONG>(area.top, 0);
    const LONG right = std::min<LONG>(area.right, width), bottom = std::min<LONG>(area.bottom, height);
    if (left >= right || top >= bottom) continue;
    for (LONG ty = top / kTile; ty <= (bottom - 1) / kTile; ++ty) {
      std::fill_n(marked.begin() + ty * tilesX + left / kTile, (right - 1) / kTile - left / kTile + 1,
                  uint8_t{1});
    }
  }
  const auto isMarked = [&](int x, int y) {
    return marked[static_cast<size_t>(y / kTile) * tilesX + x / kTile] != 0;
  };
  std::vector<Span> spans;
  size_t total = 0;
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX;) {
      if (!marked[static_cast<size_t>(ty) * tilesX + tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < tilesX && marked[static_cast<size_t>(ty) * tilesX + end]) ++end;
      const int x = tx * kTile, n = std::min(width, end * kTile) - x;
      for (int y = ty * kTile; y < std::min(height, (ty + 1) * kTile); ++y) {
        spans.push_back({y, x, n});
        total += static_cast<size_t>(n);
      }
      tx = end;
    }
  }
  if (total == 0 || total > kMaxAreaPixels) {
    draw();
    return false;
  }

  // Drawn over the picture as it is (the paint's own drawing, which stays),
  // then over its complement.
  std::vector<uint32_t> below[2], first[2], second[2];
  flush();
  for (int p = 0; p < count; ++p) Copy(pixels[p], spans, below[p]);
  draw();
  flush();
  for (int p = 0; p < count; ++p) {
    Copy(pixels[p], spans, first[p]);
    Write(pixels[p], spans, below[p], true);
  }
  draw();
  flush();
  for (int p = 0; p < count; ++p) {
    Copy(pixels[p], spans, second[p]);
    Write(pixels[p], spans, first[p], false);
  }

  entry.runs.clear();
  entry.values.clear();
  entry.width = width;
  entry.height = height;
  for (int p = 0; p < count; ++p) {
    size_t k = 0;
    for (const Span& s : spans) {
      Run run{static_cast<uint8_t>(p), s.y, 0, 0, 0};
      for (int i = 0; i < s.count; ++i, ++k) {
        const uint32_t under = below[p][k], a = first[p][k], b = second[p][k];
        const bool set = !(a == under && b == ~under);
        if (set) {
          // Blended with what lies below.
          if (a != b) return false;
          // Set at the rim of what was read: the figure may reach beyond.
          const int x = s.x + i;
          for (const auto& [nx, ny] : {std::pair{x - 1, s.y}, std::pair{x + 1, s.y},
                                       std::pair{x, s.y - 1}, std::pair{x, s.y + 1}}) {
            if (nx >= 0 && ny >= 0 && nx < width && ny < height && !isMarked(nx, ny)) return false;
          }
          if (run.count == 0) {
            run.x = x;
            run.offset = entry.values.size();
          }
          ++run.count;
          entry.values.push_back(a);
        }
        if ((!set || i + 1 == s.count) && run.count > 0) {
          entry.runs.push_back(run);
          run.count = 0;
        }
      }
    }
  }
  // Nothing set where it was to be drawn: it lies elsewhere.
  return !entry.values.empty();
}

void VFigureStamps::Set(const Pictures& pictures, const VDibPixels& main, const Entry& entry) {
  VDibPixels pixels[2] = {main, {}};
  const bool have[2] = {true, pictures.pick && PixelsOf(pictures.pick, pixels[1])};
  for (const Run& run : entry.runs) {
    if (!have[run.picture]) continue;
    const VDibPixels& p = pixels[run.picture];
    if (run.y >= p.height || run.x + run.count > p.width) continue;
    std::memcpy(p.Row(run.y) + run.x, entry.values.data() + run.offset,
                sizeof(uint32_t) * static_cast<size_t>(run.count));
  }
}

}  // namespace Figra
