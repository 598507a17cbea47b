// Finding a line of text in a captured picture: the text is drawn here with
// the same font, and its ink must show at the expected place (within a few
// pixels) against whatever background lies there, with no other ink in its
// box. Also the geometry of the info window's rows, for where their texts lie.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Handles.h"

namespace e2e {

// The info window's fonts for the languages other than Japanese.
inline HFONT InfoFont(bool bold) {
  return CreateFontA(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                     "MS Shell Dlg");
}

// The height of "DummyText" in a font: a line of the info rows.
inline int InfoLineHeight(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, "DummyText", 9, &size);
  SelectObject(dc, old);
  DeleteDC(dc);
  return size.cy;
}

// Heights of a GPS row with its five value lines.
inline int InfoGpsRowHeight() {
  HFONT normal = InfoFont(false);
  const int height = 22 + 5 * InfoLineHeight(normal);
  DeleteObject(normal);
  return height;
}

// Picture: width, height and At(x, y) giving 0x00RRGGBB.
template <class Picture>
bool ShowsText(const Picture& picture, POINT origin, const std::string& text, HFONT font, int slack,
               std::string* why) {
  // The text as ink on white.
  HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ oldFont = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  void* bits = nullptr;
  HBITMAP bitmap = Base::MakeDibSection32(size.cx, size.cy, false, &bits);
  const HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT box = {0, 0, size.cx, size.cy};
  FillRect(dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_NOPREFIX);
  GdiFlush();
  // Dark pixels are the text's ink, white ones its background; the smoothed
  // edges between them count as neither.
  enum Kind : char { kBackground, kInk, kEdge };
  std::vector<Kind> ink(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
  size_t inkCount = 0;
  for (size_t i = 0; i < ink.size(); ++i) {
    const uint32_t p = static_cast<const uint32_t*>(bits)[i];
    const int darkest = std::min({static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>((p >> 16) & 0xFF)});
    ink[i] = darkest < 100 ? kInk : darkest > 230 ? kBackground : kEdge;
    inkCount += ink[i] == kInk ? 1 : 0;
  }
  SelectObject(dc, oldBitmap);
  SelectObject(dc, oldFont);
  DeleteObject(bitmap);
  DeleteDC(dc);
  if (inkCount == 0) {
    if (why) *why = "the text has no ink";
    return false;
  }

  auto differs = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 48)
        return true;
    return false;
  };
  // Another text (a digit more or less) leaves a dozen pixels or more
  // unmatched; the text itself none, or a few where glyphs touch a border.
  const size_t allowed = std::max<size_t>(2, inkCount / 50);
  double best = -1e9;
  size_t bestMisses = inkCount, bestExtras = 0;
  std::string bestWhy;
  for (int dy = -slack; dy <= slack; ++dy) {
    for (int dx = -slack; dx <= slack; ++dx) {
      const int left = origin.x + dx, top = origin.y + dy;
      if (left < 0 || top < 0 || left + size.cx > picture.width || top + size.cy > picture.height)
        continue;
      size_t hits = 0, extras = 0;
      for (int y = 0; y < size.cy; ++y) {
        // The line's background: its most common colour off the text.
        std::map<uint32_t, int> counts;
        for (int x = 0; x < size.cx; ++x)
          if (ink[static_cast<size_t>(y) * size.cx + x] == kBackground)
            ++counts[picture.At(left + x, top + y)];
        uint32_t modal = 0;
        int most = -1;
        for (const auto& [colour, n] : counts)
          if (n > most) most = n, modal = colour;
        for (int x = 0; x < size.cx; ++x) {
          const bool isInk = differs(picture.At(left + x, top + y), modal);
          const Kind kind = ink[static_cast<size_t>(y) * size.cx + x];
          if (kind == kInk) {
            hits += isInk ? 1 : 0;
          } else if (kind == kBackground) {
            extras += isInk ? 1 : 0;
          }
        }
      }
      const double score = static_cast<double>(hits) - static_cast<double>(extras);
      if (score > best) {
        bestMisses = inkCount - hits;
        bestExtras = extras;
        best = score;
        std::ostringstream o;
        o << "\"" << text << "\" at (" << left << ", " << top << "): " << hits << " of " << inkCount
          << " ink pixels, " << extras << " stray";
        bestWhy = o.str();
      }
    }
  }
  if (why) *why = bestWhy;
  return bestMisses <= allowed && bestExtras <= allowed;
}

}  // namespace e2e
