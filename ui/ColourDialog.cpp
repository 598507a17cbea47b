// The full colour dialog of the option pages.
#include "ui/ColourDialog.h"

#include <commdlg.h>

namespace Ui::Controls {

BOOL ChooseFullColour(HWND owner, COLORREF& colour) {
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = owner;
  cc.rgbResult = colour;
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  if (!::ChooseColorA(&cc)) return FALSE;
  colour = cc.rgbResult;
  return TRUE;
}

}  // namespace Ui::Controls
