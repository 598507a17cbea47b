// The system's colour dialog in its full form, as the option pages open it
// for their colour fields.
#pragma once

#include <windows.h>

namespace Ui::Controls {

// Shows the dialog owned by owner, starting from colour; TRUE with the
// user's choice in colour, FALSE (colour unchanged) when cancelled.
BOOL ChooseFullColour(HWND owner, COLORREF& colour);

}  // namespace Ui::Controls
