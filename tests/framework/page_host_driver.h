// Runs an option page in the module's page host as a user would: the test's
// edit on the shown page, then a click on one of the frame's buttons.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/PropertyPageWrapper.h"
#include "maps/locations/DialogDriver.h"
#include "res/ids/commands.h"

namespace PageTesting {

// A pick in a combo box of a page, as the user makes it: the selection and
// its notification.
inline void PickListItem(HWND page, int id, int index) {
  HWND list = ::GetDlgItem(page, id);
  ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  ::SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// page goes to the frame, which deletes it. edit gets the page's window;
// button is VPropertyPageWrapper::kIdcApply (apply and close) or kIdcCancel.
// DoModal's answer; *finished: the edit and the click both ran.
inline INT_PTR RunInPageHost(VOlePropertyPage* page, const std::function<void(HWND)>& edit, int button,
                             bool* finished) {
  TestSupport::DialogDriver driver({[&](HWND frame) {
    edit(::FindWindowExA(frame, nullptr, "#32770", nullptr));
    TestSupport::DialogDriver::Click(frame, button);
  }});
  VPropertyPageWrapper host(nullptr, page, IDS_MAP_OPTIONS_TITLE, 1);
  const INT_PTR result = host.DoModal();
  if (finished != nullptr) *finished = driver.Finished();
  return result;
}

}  // namespace PageTesting
