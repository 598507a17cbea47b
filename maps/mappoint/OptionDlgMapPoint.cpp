// VOptionDlgMapPoint: data exchange, the file choice, the fixed-file modes,
// the anchor layout and Apply.
#include "maps/mappoint/OptionDlgMapPoint.h"

#include <commdlg.h>

#include <new>

#include "util/OpenFileDialog.h"

// Lets the user edit a copy of the map's settings on a property page and hands the copy to the map
// window on Apply. The copy is taken in the constructor; OnInitDialog spreads it over the exchange
// members, and UpdateData moves those to and from the controls. OnApply gathers the members back
// into the copy, so nothing reaches the map before that. The owner may be null or already gone, so
// OnApply and OnHelp ask LiveOwner first.
const CLSID VOptionDlgMapPoint::kClsid = {
    0x137EE468, 0x07D3, 0x488A, {0x88, 0x58, 0x33, 0x9B, 0xF0, 0x4F, 0xFE, 0x16}};

namespace {

// One store for the whole process, shared by the page objects through GetPlacementStore.
int32_t s_placement[4] = {0, 0, 0, 0};

const VAnchorRow kAnchors[] = {
    {VOptionDlgMapPoint::kIdcFileGroup, -1, -1, -1, -2, 0},
    {VOptionDlgMapPoint::kIdcFile, -1, -1, -1, -2, 0},
    {VOptionDlgMapPoint::kIdcBrowse, -2, -1, -1, -2, 0},
    {VOptionDlgMapPoint::kIdcUnitsGroup, -1, -1, -2, -2, 0},
    {VOptionDlgMapPoint::kIdcToolbarGroup, -1, -1, -1, -2, 0},
    {VOptionDlgMapPoint::kIdcUnitsFirst, -1, -1, -2, -2, 0},
    {VOptionDlgMapPoint::kIdcUnitsSecond, -1, -1, -2, -2, 0},
};

BOOL ShowFileDialog(HWND owner, CString& path) {
  VOpenFileOptions<char> options;
  // Text and pattern alternate, divided by nulls; the written null at the end and the literal's
  // own one make the double null that ends the list.
  options.filter = "Map Templates (*.ptt)\0*.ptt\0MapPoint Maps (*.ptm)\0*.ptm\0";
  options.defaultExtension = "ptt";
  options.flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;
  return ChooseFileToOpen(owner, path, options) ? TRUE : FALSE;
}

}  // namespace

VOptionDlgMapPoint::VOptionDlgMapPoint(VMapWndMapPoint* owner, bool readOnly, bool secondHost)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_owner(owner), m_bReadOnly(readOnly),
      m_bSecondHost(secondHost), m_fileChooser(&ShowFileDialog) {
  if (owner != nullptr) {
    m_settings = owner->GetSettings();
  }
}

VOptionDlgMapPoint::~VOptionDlgMapPoint() {
  // The window goes while this object is still whole, so that messages sent during its destruction
  // meet this class's overrides.
  if (m_hWnd != nullptr) DestroyWindow();
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VOptionDlgMapPoint::CreateObject() {
  return new (std::nothrow) VOptionDlgMapPoint(nullptr, false, false);
}

VMapWndMapPoint* VOptionDlgMapPoint::LiveOwner() const {
  return m_owner.Get();
}

HRESULT VOptionDlgMapPoint::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}

void VOptionDlgMapPoint::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kIdcFile, m_strFileName);
  DDX_Radio(pDX, kIdcUnitsFirst, m_nUnits);
  for (int i = 0; i < 4; ++i) DDX_Check(pDX, kIdcToolbars[i], m_nToolbar[i]);
}

BOOL VOptionDlgMapPoint::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  StartLayout();
  m_strFileName = m_settings.MapFileName;
  // The radio index runs opposite to the setting: Units 0 selects the second button (index 1),
  // other values the first (index 0). OnApply turns it back.
  m_nUnits = m_settings.Units == 0 ? 1 : 0;
  for (int i = 0; i < 4; ++i) m_nToolbar[i] = m_settings.ToolbarVisible[i] ? 1 : 0;
  UpdateFileControls();
  UpdateData(FALSE);
  return TRUE;
}

void VOptionDlgMapPoint::UpdateFileControls() {
  if (m_hWnd == nullptr) return;
  const BOOL enable = !m_bSecondHost && !m_bReadOnly;
  for (int id : {kIdcFile, kIdcBrowse}) {
    if (HWND item = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(item, enable);
  }
}

int VOptionDlgMapPoint::OnApply() {
  // Takes the members, not the controls, so UpdateData(TRUE) must have run for late edits to
  // count.
  m_settings.MapFileName = m_strFileName;
  m_settings.Units = m_nUnits == 0 ? 1 : 0;
  for (int i = 0; i < 4; ++i) m_settings.ToolbarVisible[i] = m_nToolbar[i] != 0;
  if (VMapWndMapPoint* owner = LiveOwner()) owner->ApplySettings(m_settings);
  return 1;
}

BOOL VOptionDlgMapPoint::OnHelp() {
  VMapWndMapPoint* owner = LiveOwner();
  // A page of the class factory has nobody to ask for help.
  if (owner == nullptr) return FALSE;
  owner->ShowHelp(kIddPage, 1);
  return TRUE;
}

BOOL VOptionDlgMapPoint::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

void VOptionDlgMapPoint::OnBrowse() {
  // A fixed file stays fixed, also for a click that did not come from the
  // (disabled) button.
  if (m_bSecondHost || m_bReadOnly || !m_fileChooser) return;
  // Edits that are still only in the controls are fetched first; the UpdateData(FALSE) below
  // writes the members over the controls and would undo them.
  UpdateData(TRUE);
  CString path = m_strFileName;
  if (!m_fileChooser(m_hWnd, path)) return;
  m_strFileName = path;
  UpdateData(FALSE);
}

BOOL VOptionDlgMapPoint::OnCommand(WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdcBrowse) {
    OnBrowse();
    handled = TRUE;
  }
  // The base class sees the command even when Browse was handled.
  const BOOL base = VOlePropertyPage::OnCommand(wParam, lParam);
  return handled || base;
}

int VOptionDlgMapPoint::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const int result = VOlePropertyPage::OnCreate(lpCreateStruct);
  if (result != -1) ::BringWindowToTop(m_hWnd);
  return result == -1 ? -1 : 0;
}

void VOptionDlgMapPoint::OnSize(UINT nType, int cx, int cy) {
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

int32_t* VOptionDlgMapPoint::GetPlacementStore() { return s_placement; }

void VOptionDlgMapPoint::DoLayout(bool record) {
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}
