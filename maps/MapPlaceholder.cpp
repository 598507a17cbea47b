// Maps::DrawPlaceholder: the empty-map symbol from the resources and its text.
#include "maps/MapPlaceholder.h"

#include "platform/Handles.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"

void Maps::DrawPlaceholder(HDC hdc, const RECT& client, const char* text, int32_t languageCode) {
  ::FillRect(hdc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  int textLeft = client.left + 10;
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(IDB_EMPTY_MAP), RT_BITMAP);
  Base::GdiObject<HBITMAP> symbol(
      module != nullptr ? ::LoadBitmapA(module, MAKEINTRESOURCEA(IDB_EMPTY_MAP)) : nullptr);
  if (symbol) {
    BITMAP info{};
    ::GetObjectA(symbol.Get(), sizeof info, &info);
    HDC memory = ::CreateCompatibleDC(hdc);
    if (memory != nullptr) {
      HGDIOBJ old = ::SelectObject(memory, symbol.Get());
      ::BitBlt(hdc, client.left + 10, client.top + 10, info.bmWidth, info.bmHeight, memory, 0, 0,
               SRCCOPY);
      ::SelectObject(memory, old);
      ::DeleteDC(memory);
    }
    textLeft += info.bmWidth + 5;
  }
  const bool japanese = languageCode == 81;
  Base::GdiObject<HFONT> font(::CreateFontA(japanese ? 12 : -11, 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                                            FALSE, japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET,
                                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                            DEFAULT_PITCH, japanese ? "MS PGothic" : "MS Shell Dlg"));
  // Stays null when the font could not be made; the text then uses whatever font hdc already
  // holds, and nothing is restored.
  HGDIOBJ oldFont = font ? ::SelectObject(hdc, font.Get()) : nullptr;
  RECT textRect{textLeft, client.top + 10, client.right, client.bottom};
  ::DrawTextA(hdc, text != nullptr ? text : "", -1, &textRect, DT_END_ELLIPSIS);
  if (oldFont != nullptr) ::SelectObject(hdc, oldFont);
}
