// Figra::VFigureStamps: the pixels that opaque figures set in the pictures
// of a drawing context, kept from paint to paint while everything that
// decides them stays the same, and set again directly in the pictures'
// memory instead of being drawn anew.
//
// A figure is kept only when what it sets does not depend on what lies
// below: it is drawn twice when it is kept, over the picture as it is and
// over the picture's complement, and only pixels that either kept their
// background both times or got the same value both times make the stamp.
// Anything blended (transparency, smoothing, text) is refused and drawn as
// usual from then on.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Figra {

// The 32-bit pixels of the DIB section selected into a DC.
struct VDibPixels {
  uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t stride = 0;  // in pixels, from one picture row to the next below
  uint32_t* Row(int y) const { return bits + stride * y; }
};

// False when the DC's bitmap is not a 32-bit DIB section. The section's
// header does not tell which way its rows run: one pixel is set through
// the DC, looked for in memory and put back.
bool GetDibPixels(HDC dc, VDibPixels& pixels);

class VFigureStamps {
 public:
  // The pictures a figure draws into: the main and, when there is one, the
  // pick picture (null DCs are left out).
  struct Pictures {
    HDC main = nullptr;
    HDC pick = nullptr;
  };

  // Draws a figure through the stamps. key holds everything that decides
  // its pixels; areas() gives rectangles (picture pixels) that cover every
  // pixel it can set, with room to spare. The first time a key is met the
  // figure is simply drawn; the second time it is drawn and kept; from then
  // on its stamp is set. flush() makes what was drawn so far reach the
  // pictures' memory; it is called before the pictures are read or written.
  using Areas = std::function<void(std::vector<RECT>& areas)>;
  void Draw(const Pictures& pictures, const std::string& key, const Areas& areas,
            const std::function<void()>& draw, const std::function<void()>& flush);
  // Forgets every stamp, and how the pictures' rows run: to be called when
  // another bitmap is selected into a picture's DC.
  void Clear();

  // For tests: how the last Draw went.
  enum class Outcome { kDrawn, kKept, kRefused, kSet };
  Outcome GetLastOutcome() const { return m_lastOutcome; }
  // What the keys and the kept pixels take.
  size_t GetHeldBytes() const { return m_keyBytes + m_keptPixels * sizeof(uint32_t); }

 private:
  // One row's run of set pixels, in one picture.
  struct Run {
    uint8_t picture;  // 0 main, 1 pick
    int y;
    int x;
    int count;
    size_t offset;  // into values
  };
  struct Entry {
    enum class State { kSeen, kKept, kRefused } state = State::kSeen;
    std::vector<Run> runs;
    std::vector<uint32_t> values;
    uint64_t lastUse = 0;
    int width = 0, height = 0;  // of the pictures it was kept in
  };
  bool Capture(const Pictures& pictures, const Areas& areas,
               const std::function<void()>& draw, const std::function<void()>& flush,
               Entry& entry);
  // The entry's pixels into the pictures; main is the main picture's.
  void Set(const Pictures& pictures, const VDibPixels& main, const Entry& entry);
  bool PixelsOf(HDC dc, VDibPixels& pixels);
  bool IsFull() const;
  void Trim();

  std::unordered_map<std::string, Entry> m_entries;
  std::vector<std::tuple<HDC, HGDIOBJ, VDibPixels>> m_pictures;
  size_t m_keptPixels = 0;
  size_t m_keyBytes = 0;
  uint64_t m_uses = 0;
  Outcome m_lastOutcome = Outcome::kDrawn;
};

}  // namespace Figra
