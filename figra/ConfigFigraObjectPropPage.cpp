// VConfigFigraObjectPropPage: loading the template, the source list, the
// buttons and their states, assigning host sources, the group selection,
// the external editor, Apply and the anchor layout.
#include "figra/ConfigFigraObjectPropPage.h"

#include <commdlg.h>

#include <new>
#include <string>

#include "figra/ExternEditor.h"
#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "figra/GroupSelectionDialog.h"
#include "figra/Source.h"
#include "platform/OleTypes.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"
#include "util/OpenFileDialog.h"

const char* const VConfigFigraObjectPropPage::kEditorMissingText = "Could not find the FGR Editor";

const CLSID VConfigFigraObjectPropPage::kClsid = {
    0x0A814218, 0x7C21, 0x4D71, {0x88, 0xDB, 0x29, 0x23, 0x2F, 0x55, 0x9D, 0xA4}};

namespace {

// One store for all instances of the page, handed out by GetPlacementStore.
int32_t s_placement[4] = {0, 0, 0, 0};

const VAnchorRow kAnchors[] = {
    {IDC_FIGRA_TEMPLATE_LABEL, -1, -1, -1, -2, 0},
    {IDC_FIGRA_TEMPLATE_PATH, -1, -1, -1, -2, 0},
    {IDC_FIGRA_BROWSE, -2, -1, -1, -2, 0},
    {IDC_FIGRA_CLEAR_TEMPLATE, -2, -1, -1, -2, 0},
    {IDC_FIGRA_EDIT_TEMPLATE, -2, -1, -1, -2, 0},
    {IDC_FIGRA_ASSIGN_SOURCE, -2, -1, -1, -2, 0},
    {IDC_FIGRA_SOURCE_LIST, -1, -1, -1, -2, 0},
    {IDC_FIGRA_SELECTION_GROUP, -1, -1, -1, -1, 0},
    {IDC_FIGRA_SELECTION, -1, -1, -1, -2, 0},
    {IDC_FIGRA_GROUP_SELECTION, -2, -1, -1, -2, 0},
    {IDC_FIGRA_SELECTION_LABEL, -1, -1, -1, -2, 0},
};

// Host source codes: the source the host names itself.
constexpr LONG kHostNamedSource = -1235;
constexpr ULONG kPropertySourcePath = 0x30018;
constexpr ULONG kPropertyName = 0x21;
// Width and height of one image in the strip that SetUpSourceList cuts up.
constexpr int kSourceImageSize = 20;

// The path goes in as the dialog's starting value and comes back as the choice. FALSE means that
// nothing was chosen.
BOOL ShowTemplateDialog(HWND owner, CString& path) {
  CString bars = CString(MAKEINTRESOURCEA(IDS_FIGRA_TEMPLATE_FILTER));
  if (bars.IsEmpty()) bars = "*.fgr|*.fgr||";
  // Must outlive the call to ChooseFileToOpen, because the options hold only a pointer to its
  // characters.
  const std::string filter = FileDialogFilter(bars);
  VOpenFileOptions<char> options;
  options.filter = filter.c_str();
  options.initialFolder = ".\\";
  options.defaultExtension = "fgr";
  // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory, on which relative
  // paths depend.
  options.flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
  return ChooseFileToOpen(owner, path, options) ? TRUE : FALSE;
}

// Without TPM_RETURNCMD the chosen item reaches the owner as a WM_COMMAND, so the page handles it
// in OnCommand.
void TrackMenu(HMENU menu, POINT screen, HWND owner) {
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr);
}

// Image of a source in the list: 1 a device, 2 a file, 0 anything else.
int SourceImage(const Figra::VSource& source) {
  // The marker may stand anywhere in the text, and the search is case-sensitive. A source with
  // both markers counts as a device.
  if (source.GetSource().Find("DEVICE:") >= 0) return 1;
  if (source.GetSource().Find("FILE:") >= 0) return 2;
  return 0;
}

}  // namespace

// The control may be null, as it is for a page made by CreateObject. The dialog and the menu are
// called through members, so they can be replaced.
VConfigFigraObjectPropPage::VConfigFigraObjectPropPage(Figra::IFigraControl* control)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_pControl(control),
      m_fileChooser(&ShowTemplateDialog), m_menuTracker(&TrackMenu) {}

VConfigFigraObjectPropPage::~VConfigFigraObjectPropPage() {
  // The window goes first, while this class's overrides still exist to answer its messages and the
  // sources they read are still there.
  if (m_hWnd != nullptr) DestroyWindow();
  DeleteContent();
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VConfigFigraObjectPropPage::CreateObject() {
  // Gives null instead of throwing when memory runs out.
  return new (std::nothrow) VConfigFigraObjectPropPage(nullptr);
}

HRESULT VConfigFigraObjectPropPage::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}

void VConfigFigraObjectPropPage::DetachOwner() {
  // The pointer is cleared first, so nothing that follows can reach the departing control. The
  // list is refilled after the delete, so that its rows do not outlast their sources.
  m_pControl = nullptr;
  DeleteContent();
  if (m_hWnd != nullptr) FillSourceList();
}

void VConfigFigraObjectPropPage::DeleteContent() {
  Figra::DeleteAll(m_sources);
  Figra::DeleteAll(m_objects);
  Figra::DeleteAll(m_selections);
}

void VConfigFigraObjectPropPage::DoDataExchange(CDataExchange* pDX) {
  // The first exchange attaches the controls to these members. Until then they have no window,
  // which is why FillSourceList and UpdateControls test GetSafeHwnd.
  DDX_Control(pDX, IDC_FIGRA_BROWSE, m_buttonBrowse);
  DDX_Control(pDX, IDC_FIGRA_EDIT_TEMPLATE, m_buttonEditor);
  DDX_Control(pDX, IDC_FIGRA_CLEAR_TEMPLATE, m_buttonClear);
  DDX_Control(pDX, IDC_FIGRA_ASSIGN_SOURCE, m_buttonAssignSource);
  DDX_Control(pDX, IDC_FIGRA_GROUP_SELECTION, m_buttonGroupSelection);
  DDX_Control(pDX, IDC_FIGRA_SOURCE_LIST, m_listSources);
  // The path first: a change of the selection's edit reads both back.
  DDX_Text(pDX, IDC_FIGRA_TEMPLATE_PATH, m_strTemplatePath);
  DDX_Text(pDX, IDC_FIGRA_SELECTION, m_strObjectSelection);
}

BOOL VConfigFigraObjectPropPage::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  StartLayout();
  if (m_pControl) {
    // Sets only the members; the UpdateData(FALSE) in LoadTemplate carries them into the edits.
    const Figra::VMappingRecord record = m_pControl->GetMappingRecord();
    m_strTemplatePath = record.fileName;
    m_strObjectSelection = record.selection;
  }
  // The list's columns first: loading the template fills the list.
  SetUpSourceList();
  LoadTemplate();
  // Needed although FillSourceList updates the controls too: with no sources that method returns
  // before doing so.
  UpdateControls();
  return TRUE;
}

void VConfigFigraObjectPropPage::SetUpSourceList() {
  m_listSources.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const LPCSTR name = MAKEINTRESOURCEA(IDB_FIGRA_SOURCES);
  if (const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP)) {
    if (HBITMAP strip = ::LoadBitmapA(module, name)) {
      // The three images are those SourceImage numbers 0 to 2, so a new kind of source needs a
      // wider strip and a higher count here.
      if (m_sourceImages.Create(kSourceImageSize, kSourceImageSize, ILC_COLOR32 | ILC_MASK, 3, 1)) {
        // White pixels become the transparent part. The image list copies the pixels, so the strip
        // can be deleted afterwards.
        m_sourceImages.Add(strip, RGB(255, 255, 255));
        m_sourceImages.SetBkColor(CLR_NONE);
      }
      ::DeleteObject(strip);
    }
  }
  m_listSources.SetImageList(&m_sourceImages, LVSIL_NORMAL);
  m_listSources.SetImageList(&m_sourceImages, LVSIL_SMALL);
  RECT client{};
  m_listSources.GetClientRect(&client);
  // Rounds down, so the three columns never exceed the client width: 400 gives 133 each, with one
  // pixel left over.
  const int third = (client.right - client.left) / 3;
  m_listSources.InsertColumn(0, CString(MAKEINTRESOURCEA(IDS_FIGRA_SOURCE_COLUMN)), LVCFMT_LEFT, third);
  m_listSources.InsertColumn(1, CString(MAKEINTRESOURCEA(IDS_ATTR_DISPLAY_NAME)), LVCFMT_LEFT, third);
  m_listSources.InsertColumn(2, CString(MAKEINTRESOURCEA(IDS_FIGRA_COMMENT_COLUMN)), LVCFMT_LEFT, third);
}

void VConfigFigraObjectPropPage::LoadTemplate() {
  // The members win over the edits here: path text typed but not yet read back is replaced.
  if (m_hWnd != nullptr) UpdateData(FALSE);
  // The arrays own their objects, so the old ones are deleted before the load fills the arrays
  // again.
  DeleteContent();
  FILETIME discarded{};
  // Without a control the template is still loaded, with null host interfaces and an empty host
  // directory.
  Figra::LoadFigraTemplate(m_pControl ? m_pControl->GetFigraHostControl() : nullptr,
                           m_pControl ? m_pControl->GetFigraObjectsController() : nullptr,
                           m_pControl ? m_pControl->GetHostDirectory() : CString(), m_strTemplatePath,
                           1, discarded, m_sources, m_objects, m_selections, false);
  if (m_hWnd != nullptr) FillSourceList();
}

void VConfigFigraObjectPropPage::FillSourceList() {
  if (!m_listSources.GetSafeHwnd()) return;
  // Removes the selection along with the rows, so a caller that needs the selected rows must
  // finish with them first.
  m_listSources.DeleteAllItems();
  if (m_sources.IsEmpty()) {
    m_listSources.EnableWindow(FALSE);
    return;
  }
  m_listSources.EnableWindow(TRUE);
  for (INT_PTR i = 0; i < m_sources.GetSize(); ++i) {
    const Figra::VSource* source = m_sources[i];
    if (!source) continue;
    const int row = m_listSources.InsertItem(static_cast<int>(i), source->GetBarePath(), SourceImage(*source));
    if (row < 0) continue;
    m_listSources.SetItemText(row, 1, source->GetName());
    m_listSources.SetItemText(row, 2, source->GetComment());
    // Row and array index can differ, because null entries are skipped: with sources A, null, B,
    // the row of B is 1 but its index is 2. OnAssignSource finds the source through this stored
    // index.
    m_listSources.SetItemData(row, static_cast<DWORD_PTR>(i));
  }
  // The refilled list has no selection, so this turns the assign button off.
  UpdateControls();
}

void VConfigFigraObjectPropPage::UpdateControls() {
  if (m_hWnd == nullptr) return;
  const auto enable = [](CWnd& control, bool on) {
    if (control.GetSafeHwnd()) control.EnableWindow(on ? TRUE : FALSE);
  };
  // While the page is being measured its controls must not start anything. Outside measuring, the
  // list's state is left to FillSourceList.
  if (IsMeasuring()) {
    for (CWnd* control : {&m_buttonAssignSource, &m_buttonEditor, &m_buttonBrowse, &m_buttonClear,
                          static_cast<CWnd*>(&m_listSources)})
      enable(*control, false);
    return;
  }
  enable(m_buttonAssignSource, m_listSources.GetSafeHwnd() && m_listSources.GetSelectedCount() > 0);
  enable(m_buttonEditor, true);
  enable(m_buttonBrowse, true);
  enable(m_buttonClear, !m_strTemplatePath.IsEmpty());
}

void VConfigFigraObjectPropPage::OnBrowse() {
  if (!IsMeasuring() && m_fileChooser) {
    // The dialog works on a copy, so cancelling leaves the page's path and loaded template as they
    // were.
    CString path = m_strTemplatePath;
    if (m_fileChooser(m_hWnd, path)) {
      m_strTemplatePath = path;
      LoadTemplate();
    }
  }
  UpdateControls();
}

void VConfigFigraObjectPropPage::OnClearTemplate() {
  m_strTemplatePath.Empty();
  // Writes the selection back as well. Nothing typed there is lost, because OnCommand reads that
  // edit at each change.
  UpdateData(FALSE);
  UpdateControls();
}

void VConfigFigraObjectPropPage::OnAssignSource() {
  IHostSink* sink = m_pControl ? m_pControl->GetHostSink() : nullptr;
  IHostSink8* sink8 = m_pControl ? m_pControl->GetHostSink8() : nullptr;
  // Both interfaces are needed: one finds the source, the other reads its properties.
  if (!sink || !sink8) return;
  Base::Bstr found;
  ULONG id = 0;
  const HRESULT status = sink->FindSource(nullptr, kHostNamedSource, &found, &id);
  // Only S_OK counts; any other success code is treated like a failure and gives an empty name.
  const CString name = status == S_OK ? found.ToMb(CP_ACP) : CString();
  if (name.IsEmpty()) {
    UpdateControls();
    return;
  }
  CString path, sourceName;
  Figra::ReadSignalProperty(sink8, id, kPropertySourcePath, path);
  Figra::ReadSignalProperty(sink8, id, kPropertyName, sourceName);
  // A device is a source whose path is its own name.
  const bool device = path.CompareNoCase(sourceName) == 0;
  // Starts before the first row with -1 and continues after the row just handled, so each selected
  // row is visited once.
  for (int row = m_listSources.GetNextItem(-1, LVNI_SELECTED); row >= 0;
       row = m_listSources.GetNextItem(row, LVNI_SELECTED)) {
    const DWORD_PTR index = m_listSources.GetItemData(row);
    // Guards against an index outside the array and against a null entry.
    if (index < static_cast<DWORD_PTR>(m_sources.GetSize()) && m_sources[static_cast<INT_PTR>(index)])
      m_sources[static_cast<INT_PTR>(index)]->SetSourcePath(name, device);
  }
  // Shows the new paths. It has to follow the loop, because the refill clears the selection the
  // loop walks through.
  FillSourceList();
  // Makes StoreValues write the sources to the template; until then the change exists only in
  // memory.
  m_sourcesModified = true;
  UpdateControls();
}

LRESULT VConfigFigraObjectPropPage::OnSourceListRightClick(const NMHDR*) {
  if (m_listSources.GetItemCount() == 0) return 0;
  const LPCSTR name = MAKEINTRESOURCEA(IDR_FIGRA_SOURCE_MENU);
  const HINSTANCE module = AfxFindResourceHandle(name, RT_MENU);
  HMENU menu = module ? ::LoadMenuA(module, name) : nullptr;
  if (!menu) return 0;
  // The popup belongs to the loaded menu, so destroying that menu after tracking frees both.
  if (HMENU popup = ::GetSubMenu(menu, 0)) {
    if (m_listSources.GetSelectedCount() == 0)
      ::EnableMenuItem(popup, IDM_FIGRA_REMOVE_SOURCE, MF_BYCOMMAND | MF_GRAYED);
    const DWORD position = ::GetMessagePos();
    // The casts through short keep the sign on monitors left of or above the primary one: a low
    // word of 0xFFF6 means -10, not 65526.
    const POINT screen{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
    if (m_menuTracker) m_menuTracker(popup, screen, m_hWnd);
  }
  ::DestroyMenu(menu);
  return 0;
}

void VConfigFigraObjectPropPage::OnSourceItemChanged() { UpdateControls(); }

void VConfigFigraObjectPropPage::OnGroupSelection() {
  Figra::VObjectSelection* chosen = nullptr;
  Figra::VGroupSelectionDialog dialog(this, &m_sources, &m_objects, &m_selections, true, &chosen);
  // Keeps only the selection's text and not the pointer, since the next LoadTemplate deletes the
  // objects in m_selections.
  if (dialog.DoModal() == IDOK && chosen) m_strObjectSelection = chosen->GetSelection();
  UpdateData(FALSE);
}

void VConfigFigraObjectPropPage::OnEditTemplate() {
  // The button is off while measuring; a click that comes anyway changes nothing.
  if (IsMeasuring()) return;
  // Without a control the editor gets language code 1.
  Figra::VExternEditorDialog dialog(this, m_strTemplatePath,
                                    m_pControl ? static_cast<uint32_t>(m_pControl->GetLanguageCode()) : 1,
                                    m_editorFolder);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) {
    // The edit may have changed sources, objects and selections, so all of them are read again
    // from the file.
    LoadTemplate();
  } else if (result == Figra::VExternEditorDialog::kStartFailed) {
    AfxShowMessageBox(m_hWnd, kEditorMissingText, nullptr, MB_ICONERROR);
  }
  UpdateControls();
}

void VConfigFigraObjectPropPage::StoreValues() {
  // Runs before the control is given the path, so that a load from that file finds the assigned
  // sources in it.
  if (m_sourcesModified) {
    // The page's objects are never bound, so they change no source; the
    // write time is the control's to follow, not the page's.
    FILETIME written{};
    Figra::SaveFigraSources(m_objects, m_sources, m_strTemplatePath, written);
  }
  if (m_pControl)
    m_pControl->LoadFigraObjectSelection(Figra::VMappingRecord{m_strTemplatePath, m_strObjectSelection});
}

int VConfigFigraObjectPropPage::OnApply() {
  StoreValues();
  // StoreValues reports no result, so Apply answers 1 in every case.
  return 1;
}

BOOL VConfigFigraObjectPropPage::OnHelp() {
  // A page of the class factory has nobody to ask for help.
  if (!m_pControl) return FALSE;
  m_pControl->ShowHelp(kIddPage, 1);
  return TRUE;
}

BOOL VConfigFigraObjectPropPage::OnHelpInfo(HELPINFO*) {
  // The result is ignored: the help key counts as handled even when no control is there to show
  // help.
  OnHelp();
  return TRUE;
}

BOOL VConfigFigraObjectPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  BOOL handled = TRUE;
  if (code == BN_CLICKED && id == IDC_FIGRA_BROWSE) {
    OnBrowse();
  } else if (code == BN_CLICKED && id == IDC_FIGRA_EDIT_TEMPLATE) {
    OnEditTemplate();
  } else if (code == BN_CLICKED && id == IDC_FIGRA_CLEAR_TEMPLATE) {
    OnClearTemplate();
  } else if (code == BN_CLICKED && id == IDC_FIGRA_GROUP_SELECTION) {
    OnGroupSelection();
  } else if ((code == BN_CLICKED && id == IDC_FIGRA_ASSIGN_SOURCE) ||
             (lParam == 0 && id == IDM_FIGRA_ASSIGN_SOURCE)) {
    // Reached from the button and from the context menu. A menu command has no control window,
    // hence the test for a zero lParam.
    OnAssignSource();
  } else if (code == EN_CHANGE && id == IDC_FIGRA_SELECTION) {
    // Reads the edits at each keystroke, so a later UpdateData(FALSE) does not put an old
    // selection over the typed one.
    UpdateData(TRUE);
  } else {
    handled = FALSE;
  }
  // The base class sees every command, including those handled above, and its answer can only add
  // to the result.
  const BOOL base = VOlePropertyPage::OnCommand(wParam, lParam);
  return handled || base;
}

BOOL VConfigFigraObjectPropPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(IDC_FIGRA_SOURCE_LIST)) {
    if (header->code == NM_RCLICK) {
      const LRESULT result = OnSourceListRightClick(header);
      if (pResult) *pResult = result;
      return TRUE;
    }
    // Also arrives while FillSourceList inserts rows. UpdateControls derives everything from the
    // current state, so running it repeatedly does no harm.
    if (header->code == LVN_ITEMCHANGED) {
      OnSourceItemChanged();
      if (pResult) *pResult = 0;
      return TRUE;
    }
  }
  return VOlePropertyPage::OnNotify(wParam, lParam, pResult);
}

void VConfigFigraObjectPropPage::OnSize(UINT nType, int cx, int cy) {
  // The base handles the new size before the controls are laid out for it.
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

int32_t* VConfigFigraObjectPropPage::GetPlacementStore() { return s_placement; }

void VConfigFigraObjectPropPage::DoLayout(bool record) {
  // The count comes from the table itself, so a row can be added to kAnchors without a change
  // here.
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}
