// The picture a map window shows while it has no map: a white area, the
// empty-map symbol at (10, 10) and a text beside it, in the dialog font of
// the control's language.
#pragma once

#include <windows.h>

#include <cstdint>

namespace Maps {

// Draws into hdc over client; languageCode 81 takes the Japanese font.
void DrawPlaceholder(HDC hdc, const RECT& client, const char* text, int32_t languageCode);

}  // namespace Maps
