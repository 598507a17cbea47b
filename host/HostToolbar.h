// HostToolbar: the toolbar a measurement host builds from the control's
// command table. The control names the toolbar's commands (0 a separator)
// and the table gives each its name and picture index in the control's
// toolbar bitmap; a click goes to the control as the command, and the
// buttons take their enabled and checked states from the control's update
// rules (IOleCommandTarget::QueryStatus).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

namespace Host {

struct ToolbarButton {
  UINT id = 0;                 // 0: a separator
  std::string name;            // the command's symbolic name from the table
  int image = -1;              // index in the toolbar bitmap; -1 for none
  bool enabled = false;
  bool checked = false;
};

// The toolbar's buttons from the control: its toolbar list and its command
// table, and the bitmap id of the pictures. The failure of the first call
// that failed; buttons stay empty then.
HRESULT ReadToolbarButtons(IUnknown* control, std::vector<ToolbarButton>* buttons, UINT* bitmapId);

class HostToolbar {
 public:
  HostToolbar() = default;
  ~HostToolbar();
  HostToolbar(const HostToolbar&) = delete;
  HostToolbar& operator=(const HostToolbar&) = delete;

  // A toolbar window across the top of parent with the buttons; the
  // pictures come from bitmapId of pictures (a language library of the
  // control), the buttons show their names when it has none.
  HRESULT Create(HWND parent, const std::vector<ToolbarButton>& buttons, HMODULE pictures,
                 UINT bitmapId);
  HWND Window() const { return m_hwnd; }
  int Height() const;
  const std::vector<ToolbarButton>& Buttons() const { return m_buttons; }
  // Asks the control for the state of every button and shows it.
  void UpdateStates(IUnknown* control);
  // What a click on the button does: the toolbar tells its parent. False for
  // a button that is missing or disabled.
  bool Press(UINT id);
  bool HasPictures() const { return m_images != nullptr; }

 private:
  HWND m_hwnd = nullptr;
  HIMAGELIST m_images = nullptr;
  std::vector<ToolbarButton> m_buttons;
};

}  // namespace Host
