// VOptionDlgMappleG: the style list, picking, Apply, Cancel and the layout.
#include "maps/mappleg/OptionDlgMappleG.h"

#include <commctrl.h>

#include <new>

#include "util/LocaleText.h"

const CLSID VOptionDlgMappleG::kClsid = {
    0xC7B1A655, 0xE07E, 0x473C, {0xBE, 0x11, 0x61, 0x28, 0xF1, 0xE7, 0x7F, 0x72}};

namespace {

// One store for the whole process: GetPlacementStore hands the same four numbers to each page, so
// what is written there outlasts a single page.
int32_t s_placement[4] = {0, 0, 0, 0};

// The frame stretches both ways, the list with the width; both keep their
// distance to the top.
const VAnchorRow kAnchors[] = {
    {VOptionDlgMappleG::kIdcFrame, -1, -1, -1, -1, 0},
    {VOptionDlgMappleG::kIdcStyles, -1, -1, -1, -2, 0},
};

}  // namespace

VOptionDlgMappleG::VOptionDlgMappleG(VMapWndMappleG* map)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_mapRef(map) {
  // The ComboBoxEx32 class must be registered before the page's window is created, or the
  // template's style list could not be made.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&init);
  if (map != nullptr) {
    m_strStyleStart = map->m_strStyle;
    // The names are read once, here; the list and its item data later refer to this array, so it
    // must not change while the page is open. The returned name is the one OnInitDialog
    // preselects.
    m_strStyle = map->GetStyles(m_arrStyles);
    m_strStyleRestore = m_strStyleStart.empty() ? map->GetCurrentStyle() : m_strStyleStart;
  }
}

VOptionDlgMappleG::~VOptionDlgMappleG() {
  if (m_hWnd != nullptr) DestroyWindow();
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VOptionDlgMappleG::CreateObject() {
  return new (std::nothrow) VOptionDlgMappleG(nullptr);
}

BOOL VOptionDlgMappleG::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  // The layout starts before the test for a map, so a page without one still resizes properly.
  StartLayout();
  if (LiveMap() == nullptr) return TRUE;
  HWND list = GetDlgItemHwnd(kIdcStyles);
  ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
  // Stays 0 when no name matches, which selects the first style. The comparison ignores case, and
  // with names equal but for case the last one wins, since the loop does not stop at a match.
  int selection = 0;
  for (size_t i = 0; i < m_arrStyles.size(); ++i) {
    // Wide items: the names show right whatever the process's code page.
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    // An index of -1 makes ComboBoxEx append at the end, which keeps the viewer's order.
    item.iItem = -1;
    item.pszText = const_cast<wchar_t*>(m_arrStyles[i].c_str());
    item.lParam = static_cast<LPARAM>(i);
    ::SendMessageW(list, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    if (Base::WideEqualNoCase(m_arrStyles[i], m_strStyle)) selection = static_cast<int>(i);
  }
  ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  return TRUE;
}

void VOptionDlgMappleG::OnStyleChanged() {
  VMapWndMappleG* map = LiveMap();
  if (map == nullptr || m_hWnd == nullptr) return;
  HWND list = GetDlgItemHwnd(kIdcStyles);
  const LRESULT selection = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (selection == CB_ERR) return;
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_LPARAM;
  item.iItem = selection;
  if (!::SendMessageW(list, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return;
  // The style is found through the item data, not the list position, and the index is checked
  // against the array before use.
  if (item.lParam < 0 || static_cast<size_t>(item.lParam) >= m_arrStyles.size()) return;
  const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  m_strStyle = m_arrStyles[static_cast<size_t>(item.lParam)];
  // Only the viewer changes here. The map's stored m_strStyle waits for OnApply, which is what
  // lets OnCancel go back.
  map->ApplyStyle(m_strStyle);
  ::SetCursor(previous);
}

// The pick is already on the viewer through OnStyleChanged, so Apply just stores it and repaints.
// A page whose map is gone still reports success.
int VOptionDlgMappleG::OnApply() {
  if (VMapWndMappleG* map = LiveMap()) {
    map->m_strStyle = m_strStyle;
    if (map->IsWindow()) map->Invalidate(TRUE);
  }
  return 1;
}

void VOptionDlgMappleG::OnCancel() {
  VMapWndMappleG* map = LiveMap();
  if (map == nullptr) return;
  // Two values go back, and they may differ: if nothing was stored and the viewer showed "A", the
  // stored style becomes empty again while the viewer is set to "A".
  map->m_strStyle = m_strStyleStart;
  map->ApplyStyle(m_strStyleRestore);
  if (map->IsWindow()) map->Invalidate(TRUE);
}

BOOL VOptionDlgMappleG::OnHelp() {
  VMapWndMappleG* map = LiveMap();
  if (map == nullptr) return FALSE;
  map->ShowHelp(kIddPage, HELP_CONTEXT);
  return TRUE;
}

int32_t* VOptionDlgMappleG::GetPlacementStore() { return s_placement; }

void VOptionDlgMappleG::DoLayout(bool record) {
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}

HRESULT VOptionDlgMappleG::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}

BOOL VOptionDlgMappleG::OnCommand(WPARAM wParam, LPARAM lParam) {
  const BOOL handled = VOlePropertyPage::OnCommand(wParam, lParam);
  // The base class sees the message first; a new selection is then reported as handled whatever
  // the base answered.
  if (LOWORD(wParam) == kIdcStyles && HIWORD(wParam) == CBN_SELCHANGE) {
    OnStyleChanged();
    return TRUE;
  }
  return handled;
}

void VOptionDlgMappleG::OnSize(UINT nType, int cx, int cy) {
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

BOOL VOptionDlgMappleG::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
