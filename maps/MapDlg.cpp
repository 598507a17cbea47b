// VMapDlg: the map chooser's list with its picture strip, preselection,
// result and help.
#include "maps/MapDlg.h"

#include "platform/CString.h"
#include "platform/Handles.h"
#include "platform/ResourceHandle.h"

namespace {
// Help command of a context help request.
constexpr uint32_t kHelpContext = 1;
}  // namespace

// The rows are in list order, and the second value is the picture's index in the strip. Two kinds
// share picture 3, so indices 0 to 4 serve six rows.
const VMapDlg::Entry VMapDlg::kEntries[VMapDlg::kEntryCount] = {
    {IDS_MAP_KIND_MAPPOINT, 0, Maps::MapPoint},
    {IDS_MAP_KIND_MAPPLEX, 3, Maps::MappleX},
    {IDS_MAP_KIND_MAPPLEG, 3, Maps::MappleG},
    {IDS_MAP_KIND_GOOGLE, 2, Maps::OnlineGoogle},
    {IDS_MAP_KIND_OSM, 4, Maps::OnlineOsm},
    {IDS_MAP_KIND_BITMAP, 1, Maps::Bitmap},
};

VMapDlg::VMapDlg(IMapWndOwner* owner, Maps::Map* mapType)
    : CDialog(kTemplateId), m_pOwner(owner), m_pMapType(mapType) {}

// The control only borrows the image list, so the dialog destroys it.
VMapDlg::~VMapDlg() {
  if (m_imageList != nullptr) ImageList_Destroy(m_imageList);
}

INT_PTR VMapDlg::DoModal() {
  // The extended combo box class must be registered before the template is instantiated, or the
  // dialog's window cannot be created.
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_USEREX_CLASSES};
  InitCommonControlsEx(&controls);
  const HWND parent = m_pOwner != nullptr ? m_pOwner->GetControlWindow() : nullptr;
  m_pParentWnd = parent != nullptr ? CWnd::FromHandle(parent) : nullptr;
  return CDialog::DoModal();
}

Maps::Map VMapDlg::GetEntryType(int entry) const {
  if (entry < 0 || entry >= m_entryTypes.GetSize()) return Maps::None;
  return static_cast<Maps::Map>(m_entryTypes[entry]);
}

void VMapDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kComboId, m_comboBox);
}

BOOL VMapDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_comboBox; the steps below send messages to
  // it and must come after.
  CDialog::OnInitDialog();
  CreateImageList();
  FillEntries();

  // The position is looked up among the entries that went in, not in kEntries. With all six
  // inserted, OnlineOsm selects 4; a kind not found leaves kDefaultEntry.
  int selection = kDefaultEntry;
  const int32_t current = m_pMapType != nullptr ? *m_pMapType : Maps::None;
  for (int i = 0; i < m_entryTypes.GetSize(); ++i) {
    if (m_entryTypes[i] == current) {
      selection = i;
      break;
    }
  }
  m_comboBox.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(selection));
  UpdateData(FALSE);
  return TRUE;
}

// On false the control gets no new list; OnInitDialog ignores the result, so the entries then
// appear without pictures.
bool VMapDlg::CreateImageList() {
  const LPCSTR name = MAKEINTRESOURCEA(kImageStripId);
  const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
  if (module == nullptr) return false;
  Base::UniqueBitmap strip(LoadBitmapA(module, name));
  if (!strip) return false;
  // ILC_MASK makes room for the mask that ImageList_AddMasked derives from the colour. That call
  // copies the strip, so the bitmap may be freed on return.
  const HIMAGELIST list = ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 1, 1);
  if (list == nullptr) return false;
  // White is the transparent colour of the strip.
  if (ImageList_AddMasked(list, strip.Get(), RGB(255, 255, 255)) < 0) {
    ImageList_Destroy(list);
    return false;
  }
  ImageList_SetBkColor(list, CLR_NONE);
  // The old list goes only once its replacement is complete, so a failure above keeps it.
  if (m_imageList != nullptr) ImageList_Destroy(m_imageList);
  m_imageList = list;
  m_comboBox.SendMessage(CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imageList));
  return true;
}

void VMapDlg::FillEntries() {
  m_comboBox.SendMessage(CB_RESETCONTENT);
  m_entryTypes.RemoveAll();
  for (const Entry& entry : kEntries) {
    CString text;
    text.LoadString(entry.textId);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = -1;  // append
    // The cast only satisfies the non-const field: an insert reads the text, which lives until the
    // end of this pass.
    item.pszText = const_cast<char*>(static_cast<const char*>(text));
    item.iImage = entry.image;
    item.iSelectedImage = entry.image;
    // The recorded kind follows the entry only when the entry went in, so
    // entry indices and kinds stay in step.
    if (m_comboBox.SendMessage(CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) >= 0) {
      m_entryTypes.Add(entry.type);
    }
  }
}

void VMapDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Without a selection this is CB_ERR (-1): the caller's map type stays unchanged, yet the dialog
  // still closes with IDOK.
  const LRESULT selection = m_comboBox.SendMessage(CB_GETCURSEL);
  if (m_pMapType != nullptr && selection >= 0 && selection < m_entryTypes.GetSize()) {
    *m_pMapType = static_cast<Maps::Map>(m_entryTypes[static_cast<INT_PTR>(selection)]);
  }
  EndDialog(IDOK);
}

BOOL VMapDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Only a click on the help button is taken here; the base class routes everything else,
  // including the OK button that leads to OnOK.
  if (LOWORD(wParam) == IDHELP && HIWORD(wParam) == BN_CLICKED) {
    ShowDialogHelp();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL VMapDlg::OnHelpInfo(HELPINFO*) {
  ShowDialogHelp();
  return TRUE;
}

void VMapDlg::ShowDialogHelp() {
  if (m_pOwner != nullptr) m_pOwner->ShowHelp(kTemplateId, kHelpContext);
}
