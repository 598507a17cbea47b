// VOptionDlgTeleAtlas: data exchange, the file and colour choices, the
// read-only picture mode, the anchor layout and Apply.
#include "maps/bitmap/OptionDlgTeleAtlas.h"

#include <commdlg.h>

#include <new>

#include "maps/bitmap/MapWndTeleAtlas.h"
#include "platform/ole/Module.h"
#include "ui/ColourDialog.h"

// Edits a private copy of the map's picture path and background colour. The constructor fills the
// copy from the map, the browse and colour handlers change it through chooser callbacks, and
// OnApply hands it back if LiveMap still yields a map. The brush follows the colour in the copy,
// so the page can show a choice before the map has received it.
const CLSID VOptionDlgTeleAtlas::kClsid = {
    0xF603F38E, 0xE5CC, 0x41B9, {0xAE, 0xD3, 0x49, 0x7C, 0x59, 0x67, 0x61, 0xE7}};

namespace {

// One array for the whole process: each page instance gets the same store from GetPlacementStore,
// so its contents outlive a single page.
int32_t s_placement[4] = {0, 0, 0, 0};

// Every control keeps its distance to the top; the fields stretch with the
// width, the browse button stays at the right edge, the colour group
// stretches both ways.
const VAnchorRow kAnchors[] = {
    {VOptionDlgTeleAtlas::kIdcGroupPicture, -1, -1, -1, -2, 0},
    {VOptionDlgTeleAtlas::kIdcPath, -1, -1, -1, -2, 0},
    {VOptionDlgTeleAtlas::kIdcBrowse, -2, -1, -1, -2, 0},
    {VOptionDlgTeleAtlas::kIdcGroupColour, -1, -1, -1, -1, 0},
    {VOptionDlgTeleAtlas::kIdcColour, -1, -1, -1, -2, 0},
};

// OFN_NOCHANGEDIR keeps browsing from changing the process's current directory, on which relative
// paths depend.
BOOL ShowFileDialog(HWND owner, CString& path) {
  return Maps::ChoosePictureFile(owner, path, nullptr, OFN_EXPLORER | OFN_NOCHANGEDIR) ? TRUE
                                                                                       : FALSE;
}

}  // namespace

// The unnamed flag is ignored. With a null map, as CreateObject passes, m_options keeps its
// defaults; the brush is made last so that it takes the copied colour.
VOptionDlgTeleAtlas::VOptionDlgTeleAtlas(VMapWndTeleAtlas* map, bool, bool readOnlyFile)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_bReadOnlyFile(readOnlyFile),
      m_mapRef(map), m_fileChooser(&ShowFileDialog), m_colourChooser(&Ui::ChooseColourDialog) {
  if (map != nullptr) {
    m_options.strDataFile = map->m_strDataFile;
    m_options.crBackground = map->m_crBackground;
  }
  ReplaceBrush();
}

// The window goes first, because messages sent during its destruction can still reach OnCtlColor,
// which hands out m_pBrush.
VOptionDlgTeleAtlas::~VOptionDlgTeleAtlas() {
  if (m_hWnd != nullptr) DestroyWindow();
  if (m_pBrush != nullptr) ::DeleteObject(m_pBrush);
  m_pBrush = nullptr;
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VOptionDlgTeleAtlas::CreateObject() {
  return new (std::nothrow) VOptionDlgTeleAtlas(nullptr, false, false);
}

// The page owns the brush. m_pBrush must be null or a live brush on entry, since the previous one
// is deleted here.
void VOptionDlgTeleAtlas::ReplaceBrush() {
  HBRUSH brush = ::CreateSolidBrush(m_options.crBackground);
  if (m_pBrush != nullptr) ::DeleteObject(m_pBrush);
  m_pBrush = brush;
}

void VOptionDlgTeleAtlas::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kIdcPath, m_options.strDataFile);
}

BOOL VOptionDlgTeleAtlas::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  StartLayout();
  UpdateReadOnly();
  return TRUE;
}

BOOL VOptionDlgTeleAtlas::OnHelp() {
  VMapWndTeleAtlas* map = LiveMap();
  if (map == nullptr) return FALSE;
  map->ShowHelp(kIddPage);
  return TRUE;
}

int VOptionDlgTeleAtlas::OnApply() {
  // Without a live map the choices go nowhere, yet the page still returns 1.
  if (VMapWndTeleAtlas* map = LiveMap()) map->ApplyOptions(m_options);
  return 1;
}

int32_t* VOptionDlgTeleAtlas::GetPlacementStore() { return s_placement; }

void VOptionDlgTeleAtlas::DoLayout(bool record) {
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}

HRESULT VOptionDlgTeleAtlas::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}

void VOptionDlgTeleAtlas::UpdateReadOnly() {
  // Controls exist only once the window does, hence the call from OnInitDialog.
  if (!m_bReadOnlyFile || m_hWnd == nullptr) return;
  for (int id : {kIdcPath, kIdcBrowse}) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, FALSE);
  }
}

void VOptionDlgTeleAtlas::OnBrowse() {
  // A fixed picture stays fixed, also for a click that did not come from
  // the (disabled) button.
  if (m_bReadOnlyFile || !m_fileChooser) return;
  // The chooser works on a copy, so cancelling leaves m_options untouched.
  CString path = m_options.strDataFile;
  if (!m_fileChooser(m_hWnd, path)) return;
  m_options.strDataFile = path;
  UpdateReadOnly();
  // FALSE moves m_options into the controls; TRUE would overwrite the chosen path with the field's
  // old text.
  UpdateData(FALSE);
}

void VOptionDlgTeleAtlas::OnChooseColour() {
  if (!m_colourChooser) return;
  COLORREF colour = m_options.crBackground;
  if (!m_colourChooser(m_hWnd, colour)) return;
  m_options.crBackground = colour;
  // Must precede Invalidate, so that the repaint picks up the new brush.
  ReplaceBrush();
  // The colour field is a static, which the change tracking does not see.
  m_bDirty = TRUE;
  SetControlStatus(kIdcColour, TRUE);
  if (m_pPageSite != nullptr) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

BOOL VOptionDlgTeleAtlas::OnCommand(WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == kIdcBrowse) {
      OnBrowse();
      handled = TRUE;
    } else if (LOWORD(wParam) == kIdcColour) {
      OnChooseColour();
      handled = TRUE;
    }
  }
  // The base class sees the command even when a click was handled above.
  const BOOL base = VOlePropertyPage::OnCommand(wParam, lParam);
  return handled || base;
}

HBRUSH VOptionDlgTeleAtlas::OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) {
  // The base runs first, so whatever it sets on the DC also applies to the colour field.
  HBRUSH brush = VOlePropertyPage::OnCtlColor(hDC, hWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_STATIC && hWnd != nullptr && ::GetDlgCtrlID(hWnd) == kIdcColour)
    return m_pBrush;
  return brush;
}

int VOptionDlgTeleAtlas::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const int result = VOlePropertyPage::OnCreate(lpCreateStruct);
  // A result of -1 means creation failed, leaving no window to raise.
  if (result != -1) ::BringWindowToTop(m_hWnd);
  return result;
}

void VOptionDlgTeleAtlas::OnSize(UINT nType, int cx, int cy) {
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

BOOL VOptionDlgTeleAtlas::OnHelpInfo(HELPINFO*) {
  // The result is dropped: the help request counts as handled even without a map.
  OnHelp();
  return TRUE;
}
