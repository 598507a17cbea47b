// Dialog templates as byte blocks (both the classic and the extended form):
// reading and replacing their font, measuring their size in pixels, and the
// system's property-sheet font that option pages take over.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

struct VDialogTemplateFont {
  bool present = false;  // the template names a font (DS_SETFONT)
  std::wstring face;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charset = DEFAULT_CHARSET;
};

struct VDialogTemplateInfo {
  bool extended = false;
  DWORD style = 0;
  short cx = 0;  // dialog units
  short cy = 0;
  VDialogTemplateFont font;
  size_t fontOffset = 0;   // where the font fields start (or would start)
  size_t itemsOffset = 0;  // first item, DWORD-aligned
};

// Parses the header of a template; false when the block is malformed.
bool ParseDialogTemplate(const void* data, size_t size, VDialogTemplateInfo* info);

// Whether a page template takes the property-sheet font: always when it
// names no font; on a double-byte system also for the faces "MS Shell Dlg",
// "MS Sans Serif" and "Helv" (exact case).
bool NeedsPropertySheetFont(const VDialogTemplateFont& font, bool dbcsSystem);

// A copy of the template with the given font (DS_SETFONT set); empty when
// the template does not parse.
std::vector<BYTE> ReplaceDialogTemplateFont(const void* data, size_t size, const wchar_t* face,
                                            WORD pointSize);

// The template's size in pixels, from its font's dialog base units (the
// system font's when it names none); {0, 0} when it does not parse.
SIZE DialogTemplateSizeInPixels(const void* data, size_t size);

// Face and point size of the system's property-sheet font; false when it
// cannot be had.
bool GetPropertySheetFont(std::wstring* face, WORD* pointSize);
