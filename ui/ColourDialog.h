// The system's colour dialog as the option pages show it: fully opened,
// starting with the current colour.
#pragma once

#include <windows.h>

namespace Ui {

// TRUE when the user confirmed a colour, which is then in colour; FALSE
// (colour unchanged) when cancelled.
BOOL ChooseColourDialog(HWND owner, COLORREF& colour);

}  // namespace Ui
