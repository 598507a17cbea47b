// HostToolbar: reading the control's toolbar and command table, the toolbar
// window with the control's pictures, button states and clicks.
#include "host/HostToolbar.h"

#include <commctrl.h>
#include <docobj.h>

#include <cstdlib>
#include <map>

#include "control/HostControlInterfaces.h"
#include "host/ComRef.h"
#include "host/HostContainer.h"

namespace Host {
namespace {

// Columns of the command table's text form.
constexpr LONG kColumnId = 0;
constexpr LONG kColumnName = 1;
constexpr LONG kColumnImage = 2;
// This value in the image column means no picture. ReadToolbarButtons turns it into -1, which is
// what Create tests for.
constexpr int kNoImage = 65535;
constexpr int kPictureWidth = 16;
constexpr int kPictureHeight = 15;

// A cell that can't be read gives an empty string, which strtoul and atoi in the caller turn into
// 0.
std::string Cell(SAFEARRAY* table, LONG column, LONG row) {
  LONG at[2] = {column, row};
  BSTR text = nullptr;
  if (FAILED(SafeArrayGetElement(table, at, &text))) return {};
  std::string out = Narrow(text);
  // SafeArrayGetElement hands out a copy of a BSTR element that the caller owns, so it is freed
  // once Narrow has read it.
  SysFreeString(text);
  return out;
}

}  // namespace

// Joins two answers of the control: the toolbar list gives the order and the separators, the
// command table gives names and pictures. The result grows in a local vector and is moved out
// last, so a failure after the clear leaves the list empty and *bitmapId untouched.
HRESULT ReadToolbarButtons(IUnknown* control, std::vector<ToolbarButton>* buttons, UINT* bitmapId) {
  if (!control || !buttons || !bitmapId) return E_POINTER;
  buttons->clear();
  ComRef<ITelmiraActiveX> telmira;
  ComRef<ITelmiraActiveX3> telmira3;
  HRESULT hr = control->QueryInterface(IID_ITelmiraActiveX, telmira.PutVoid());
  if (SUCCEEDED(hr)) hr = control->QueryInterface(IID_ITelmiraActiveX3, telmira3.PutVoid());
  if (FAILED(hr)) return hr;

  VARIANT ids;
  VariantInit(&ids);
  // Only a fallback: the bitmap id from the command table wins unless it is 0.
  ULONG toolbarBitmap = 0;
  hr = telmira->GetToolbarCommands(&ids, &toolbarBitmap);
  if (FAILED(hr)) return hr;
  VARIANT table;
  VariantInit(&table);
  ULONG tableBitmap = 0;
  hr = telmira3->GetCommandTable(&table, &tableBitmap);
  // The types are checked before any element is read, because SafeArrayGetElement writes the
  // array's own element type into the buffer it gets: a LONG for the ids, a BSTR for the cells.
  if (SUCCEEDED(hr) && (ids.vt != (VT_ARRAY | VT_I4) || table.vt != (VT_ARRAY | VT_BSTR) ||
                        SafeArrayGetDim(table.parray) != 2))
    hr = E_UNEXPECTED;
  std::vector<ToolbarButton> read;
  if (SUCCEEDED(hr)) {
    // Name and picture of each command in the table.
    std::map<UINT, ToolbarButton> byId;
    // Holds the highest row index, not a count, hence the <= below. It stays -1 when the bound
    // can't be read, and the loop then doesn't run.
    LONG rows = -1;
    SafeArrayGetUBound(table.parray, 2, &rows);
    for (LONG row = 0; row <= rows; ++row) {
      ToolbarButton b;
      b.id = static_cast<UINT>(std::strtoul(Cell(table.parray, kColumnId, row).c_str(), nullptr, 10));
      b.name = Cell(table.parray, kColumnName, row);
      const int image = std::atoi(Cell(table.parray, kColumnImage, row).c_str());
      b.image = image == kNoImage ? -1 : image;
      // When the table lists an id twice, the later row wins.
      byId[b.id] = b;
    }
    LONG low = 0, high = -1;
    SafeArrayGetLBound(ids.parray, 1, &low);
    SafeArrayGetUBound(ids.parray, 1, &high);
    for (LONG i = low; i <= high; ++i) {
      LONG id = 0;
      SafeArrayGetElement(ids.parray, &i, &id);
      ToolbarButton b;
      b.id = static_cast<UINT>(id);
      // Id 0 is not looked up, so a separator keeps the defaults: no name and image -1. A command
      // 1234 without a table row gets the name "1234" and no picture.
      if (id != 0) {
        const auto it = byId.find(b.id);
        if (it != byId.end()) b = it->second;
        else b.name = std::to_string(id);  // a command the table does not list
      }
      read.push_back(b);
    }
  }
  // Both outcomes of GetCommandTable pass here, so the arrays are freed either way. Clearing a
  // VARIANT that is still empty does nothing.
  VariantClear(&ids);
  VariantClear(&table);
  if (FAILED(hr)) return hr;
  *buttons = std::move(read);
  *bitmapId = tableBitmap != 0 ? tableBitmap : toolbarBitmap;
  return S_OK;
}

HostToolbar::~HostToolbar() {
  // A parent destroys its child windows with itself, so the toolbar may be gone already. The image
  // list goes after the window, which doesn't own it but draws from it.
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  if (m_images) ImageList_Destroy(m_images);
}

HRESULT HostToolbar::Create(HWND parent, const std::vector<ToolbarButton>& buttons, HMODULE pictures,
                            UINT bitmapId) {
  // A second call keeps the existing toolbar and ignores its arguments.
  if (m_hwnd) return S_OK;
  INITCOMMONCONTROLSEX init{sizeof init, ICC_BAR_CLASSES};
  InitCommonControlsEx(&init);
  HWND hwnd = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr,
                              WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_TOOLTIPS |
                                  CCS_TOP,
                              0, 0, 0, 0, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!hwnd) return HRESULT_FROM_WIN32(GetLastError());
  // A toolbar made with CreateWindowEx must learn the size of TBBUTTON before buttons are added.
  SendMessageA(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Names beside the pictures only for buttons without one; the others
  // show their names as tooltips.
  SendMessageA(hwnd, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  // Without a module m_images stays null and every button shows its text. With one, the strip is
  // cut every 16 pixels: a strip 64 wide gives the indexes 0 to 3.
  if (pictures) {
    // The strip's button-face grey shows as the button's own face.
    m_images = ImageList_LoadImageA(pictures, MAKEINTRESOURCEA(bitmapId), kPictureWidth, 4,
                                    RGB(192, 192, 192), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    if (m_images) SendMessageA(hwnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
  }
  SendMessageA(hwnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(kPictureWidth, kPictureHeight));
  std::vector<TBBUTTON> items;
  std::vector<std::string> texts;
  // The items hold pointers into these strings. Without the reserve a growing vector would move
  // the strings, and short texts stored inside them would leave iString dangling before
  // TB_ADDBUTTONSA.
  texts.reserve(buttons.size());
  for (const ToolbarButton& b : buttons) {
    TBBUTTON item{};
    if (b.id == 0) {
      item.fsStyle = BTNS_SEP;
    } else {
      item.idCommand = static_cast<int>(b.id);
      item.iBitmap = m_images && b.image >= 0 ? b.image : I_IMAGENONE;
      // Buttons start disabled and unchecked; UpdateStates enables those the control reports as
      // enabled.
      item.fsState = 0;
      item.fsStyle = BTNS_BUTTON | (m_images && b.image >= 0 ? 0 : BTNS_SHOWTEXT);
      texts.push_back(b.name);
      item.iString = reinterpret_cast<INT_PTR>(texts.back().c_str());
    }
    items.push_back(item);
  }
  if (!items.empty() &&
      !SendMessageA(hwnd, TB_ADDBUTTONSA, items.size(), reinterpret_cast<LPARAM>(items.data()))) {
    DestroyWindow(hwnd);
    return E_FAIL;
  }
  SendMessageA(hwnd, TB_AUTOSIZE, 0, 0);
  // Set only after the buttons were added, so Height, UpdateStates and Press treat a failed
  // creation as no toolbar.
  m_hwnd = hwnd;
  m_buttons = buttons;
  return S_OK;
}

int HostToolbar::Height() const {
  if (!m_hwnd) return 0;
  RECT rc{};
  GetWindowRect(m_hwnd, &rc);
  return rc.bottom - rc.top;
}

void HostToolbar::UpdateStates(IUnknown* control) {
  if (!m_hwnd || !control) return;
  ComRef<IOleCommandTarget> target;
  if (FAILED(control->QueryInterface(IID_IOleCommandTarget, target.PutVoid()))) return;
  for (ToolbarButton& b : m_buttons) {
    if (b.id == 0) continue;
    OLECMD cmd{b.id, 0};
    // A command whose query fails is shown disabled and unchecked. The result is also kept in
    // m_buttons, where Press looks it up.
    if (FAILED(target->QueryStatus(nullptr, 1, &cmd, nullptr))) cmd.cmdf = 0;
    b.enabled = (cmd.cmdf & OLECMDF_ENABLED) != 0;
    b.checked = (cmd.cmdf & OLECMDF_LATCHED) != 0;
    SendMessageA(m_hwnd, TB_ENABLEBUTTON, b.id, MAKELPARAM(b.enabled ? TRUE : FALSE, 0));
    SendMessageA(m_hwnd, TB_CHECKBUTTON, b.id, MAKELPARAM(b.checked ? TRUE : FALSE, 0));
  }
}

// Judges by the state stored at the last UpdateStates and doesn't ask the control again.
bool HostToolbar::Press(UINT id) {
  if (!m_hwnd || id == 0) return false;
  for (const ToolbarButton& b : m_buttons) {
    if (b.id != id) continue;
    if (!b.enabled) return false;
    // Sent, not posted, so the parent has handled the command when Press returns. The id is in the
    // low word and the toolbar's handle in lParam.
    SendMessageA(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(m_hwnd));
    return true;
  }
  return false;
}

}  // namespace Host
