// VOptionOnlineOsmPropPage: data exchange, control states, the folder
// choice made relative to the host's directory, the anchor layout and Apply.
#include "maps/online/OptionOnlineOsmPropPage.h"

#include <shlwapi.h>

#include <new>

#include "maps/online/MapWndOnline.h"
#include "util/FolderPicker.h"
#include "util/PathUtil.h"

// Lets the user switch the street map between online tiles and a local tile folder. The
// constructor copies the map window's options, data exchange moves the mode and folder text
// between members and controls, and OnApply puts the members into the copy and hands it to the
// window if that still exists. Button clicks arrive in OnCommand, which refreshes the control
// states or starts the folder choice. Relative folders are resolved against the kind 0 host
// directory, so SetHostDirectories has to come before any comparison or browsing that depends on
// it.
const CLSID VOptionOnlineOsmPropPage::kClsid = {
    0xE47EBBEE, 0x3F52, 0x4B96, {0x94, 0xDE, 0x10, 0x7E, 0x28, 0x6B, 0x00, 0x6B}};

namespace {

// One store for the whole process, handed out by GetPlacementStore, so its values outlive a single
// page object.
int32_t s_placement[4] = {0, 0, 0, 0};

// The group stretches both ways, the folder field with the width, the
// browse button stays at the right edge.
const VAnchorRow kAnchors[] = {
    {VOptionOnlineOsmPropPage::kIdcGroup, -1, -1, -1, -1, 0},
    {VOptionOnlineOsmPropPage::kIdcTilesPath, -1, -1, -1, -2, 0},
    {VOptionOnlineOsmPropPage::kIdcBrowse, -2, -1, -1, -2, 0},
};

BOOL ShowFolderPicker(HWND owner, CString& folder, const char* title) {
  return BrowseForFolder(owner, folder, title) ? TRUE : FALSE;
}

// A folder in one form for comparing: backslashes, relative paths against
// the base, canonical, no trailing backslash.
CString NormalFolder(const CString& folder, const CString& base) {
  // With the base C:\Host, the folder maps/Tiles/ ends as C:\Host\maps\Tiles.
  CString path = folder;
  path.Replace('/', '\\');
  CString b = base;
  b.Replace('/', '\\');
  char result[MAX_PATH] = {};
  // The shell functions below write into a buffer of MAX_PATH characters, so longer input goes
  // back with only its slashes turned.
  if (path.GetLength() >= MAX_PATH || b.GetLength() >= MAX_PATH) return path;
  const BOOL made = PathIsRelativeA(path) && !b.IsEmpty() ? PathCombineA(result, b, path) != nullptr
                                                          : PathCanonicalizeA(result, path);
  if (made) path = result;
  while (path.GetLength() > 3 && path[path.GetLength() - 1] == '\\') path = path.Left(path.GetLength() - 1);
  return path;
}

}  // namespace

VOptionOnlineOsmPropPage::VOptionOnlineOsmPropPage(VMapWndOnline* owner, bool readOnly)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_owner(owner), m_bReadOnly(readOnly),
      m_folderChooser(&ShowFolderPicker) {
  if (owner != nullptr) {
    m_options = owner->GetOnlineOptions();
  }
  m_nModeChoice = m_options.IsOffline ? 1 : 0;
  // The field shows the default folder when none was chosen; OnApply turns that text back into an
  // empty TilesPath.
  m_strTilesPath = m_options.TilesPath.IsEmpty() ? m_options.DefaultTilesPath : m_options.TilesPath;
}

VOptionOnlineOsmPropPage::~VOptionOnlineOsmPropPage() {
  // Done here because messages sent during the destruction can still reach this class's overrides;
  // in the base destructor they no longer could.
  if (m_hWnd != nullptr) DestroyWindow();
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VOptionOnlineOsmPropPage::CreateObject() {
  return new (std::nothrow) VOptionOnlineOsmPropPage(nullptr, false);
}

// The order is 1, 3, 0, and all three have the same type, so swapped arguments would still
// compile.
void VOptionOnlineOsmPropPage::SetHostDirectories(const CString& kind1, const CString& kind3,
                                                  const CString& kind0) {
  m_strHostDirectory1 = kind1;
  m_strHostDirectory3 = kind3;
  m_strHostDirectory0 = kind0;
}

HRESULT VOptionOnlineOsmPropPage::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}

VMapWndOnline* VOptionOnlineOsmPropPage::LiveOwner() const {
  return m_owner.Get();
}

void VOptionOnlineOsmPropPage::DoDataExchange(CDataExchange* pDX) {
  // DDX_Radio stores the position of the checked button within the group that starts at
  // kIdcOnline, hence 0 for online and 1 for offline.
  DDX_Radio(pDX, kIdcOnline, m_nModeChoice);
  DDX_Text(pDX, kIdcTilesPath, m_strTilesPath);
}

BOOL VOptionOnlineOsmPropPage::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  StartLayout();
  UpdateControlStates();
  return TRUE;
}

void VOptionOnlineOsmPropPage::UpdateControlStates() {
  if (m_hWnd == nullptr) return;
  // The mode must be read from the buttons first, since the folder controls are enabled only for
  // offline.
  UpdateData(TRUE);
  const BOOL modes = m_bReadOnly ? FALSE : TRUE;
  const BOOL folder = (!m_bReadOnly && m_nModeChoice == 1) ? TRUE : FALSE;
  for (int id : {kIdcOnline, kIdcOffline}) ::EnableWindow(::GetDlgItem(m_hWnd, id), modes);
  for (int id : {kIdcTilesPath, kIdcBrowse}) ::EnableWindow(::GetDlgItem(m_hWnd, id), folder);
}

bool VOptionOnlineOsmPropPage::IsDefaultFolder(const CString& text) const {
  // Without a known default only an empty text counts as the default folder.
  if (m_options.DefaultTilesPath.IsEmpty()) return text.IsEmpty();
  return NormalFolder(text, m_strHostDirectory0).CompareNoCase(
             NormalFolder(m_options.DefaultTilesPath, m_strHostDirectory0)) == 0;
}

int VOptionOnlineOsmPropPage::OnApply() {
  m_options.IsOffline = m_nModeChoice == 1;
  // The default folder is stored as "none chosen", also when the user comes
  // back to it from a folder of his own.
  m_options.TilesPath = IsDefaultFolder(m_strTilesPath) ? CString() : m_strTilesPath;
  if (VMapWndOnline* owner = LiveOwner()) owner->SetOnlineOptions(m_options);
  return 1;
}

BOOL VOptionOnlineOsmPropPage::OnHelp() {
  VMapWndOnline* owner = LiveOwner();
  if (owner == nullptr) return FALSE;
  owner->ShowHelp(kIddPage, 1);
  return TRUE;
}

BOOL VOptionOnlineOsmPropPage::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

void VOptionOnlineOsmPropPage::OnBrowse() {
  if (m_bReadOnly || !m_folderChooser || m_hWnd == nullptr) return;
  // Picks up a mode or folder text changed since the last exchange.
  UpdateData(TRUE);
  if (m_nModeChoice != 1) return;
  CString folder = m_strTilesPath;
  if (!m_strHostDirectory0.IsEmpty() && !folder.IsEmpty() && PathIsRelativeA(folder))
    folder = NormalFolder(folder, m_strHostDirectory0);
  CString title;
  title.LoadString(kIdsFolderTitle);
  if (!m_folderChooser(m_hWnd, folder, title)) return;
  MakePathRelative(folder, m_strHostDirectory0, m_strHostDirectory3);
  m_strTilesPath = folder;
  // Must come before UpdateControlStates, which reads the controls back and would otherwise
  // replace the chosen folder with the old field text.
  UpdateData(FALSE);
  UpdateControlStates();
  // Text put into the field by the page itself is a change too.
  m_bDirty = TRUE;
  SetControlStatus(kIdcTilesPath, TRUE);
  if (m_pPageSite != nullptr) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

BOOL VOptionOnlineOsmPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kIdcOnline:
      case kIdcOffline:
        UpdateControlStates();
        break;
      case kIdcBrowse:
        OnBrowse();
        handled = TRUE;
        break;
      default: break;
    }
  }
  // The base sees each command, also one handled above, and either result marks it as handled.
  const BOOL base = VOlePropertyPage::OnCommand(wParam, lParam);
  return handled || base;
}

void VOptionOnlineOsmPropPage::OnSize(UINT nType, int cx, int cy) {
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

int32_t* VOptionOnlineOsmPropPage::GetPlacementStore() { return s_placement; }

void VOptionOnlineOsmPropPage::DoLayout(bool record) {
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}
