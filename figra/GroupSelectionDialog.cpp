// Figra::VGroupSelectionDialog: the tree of sources, objects and selections,
// the property list of the chosen item, and the chosen selection on OK.
#include "figra/GroupSelectionDialog.h"

#include "figra/FigraObject.h"
#include "figra/FigraTemplate.h"
#include "figra/Source.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "res/NavrelResource.h"

namespace Figra {

namespace {

// Shows template items in a tree and the chosen item's properties in a list. OnInitDialog fills
// the tree once, storing each item's own pointer as tree data; a change of selection reaches
// OnTreeSelChanged through OnNotify, which tells the pointer's type from the root above it. The
// dialog copies no items, so the caller's arrays and their items must outlive it. In selection
// mode the sources and objects roots stay null, and OnOK passes the chosen pointer out.
constexpr int kImageWidth = 20;
constexpr int kImageGrowth = 13;
// Images of the roots and leaves; an object's is its TYPE + 4.
constexpr int kImageObjectsRoot = 0;
constexpr int kImageSelectionsRoot = 1;
constexpr int kImageSelection = 2;
constexpr int kImageSourcesRoot = 3;
constexpr int kImageSource = 4;

// A null array counts as empty; the loops that fill the tree rely on this and do not test the
// array themselves.
template <class Array>
INT_PTR SizeOf(const Array* items) {
  return items ? items->GetSize() : 0;
}

}  // namespace

// One child per item of the array under parent: its NAME, the image, the
// item as data.
template <class Array>
void VGroupSelectionDialog::InsertNamedChildren(HTREEITEM parent, Array* items, int image) {
  for (INT_PTR i = 0; i < SizeOf(items); ++i) {
    // Null entries are skipped, since an item needs both a name to show and a non-zero pointer as
    // data.
    if (auto* item = (*items)[i])
      InsertTreeItem(parent, TVI_LAST, image, item->GetName(), reinterpret_cast<LPARAM>(item));
  }
}

VGroupSelectionDialog::VGroupSelectionDialog(CWnd* parent, VSourceArray* sources,
                                             VFigraObjectArray* objects,
                                             VObjectSelectionArray* selections,
                                             bool selectionMode, VObjectSelection** result)
    : CDialog(kTemplateId, parent), m_pSources(sources), m_pObjects(objects),
      m_pSelections(selections), m_pResult(result), m_selectionMode(selectionMode) {}

void VGroupSelectionDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kTreeId, m_tree);
  DDX_Control(pDX, kPropertiesId, m_properties);
}

HTREEITEM VGroupSelectionDialog::InsertTreeItem(HTREEITEM parent, HTREEITEM after, int image,
                                                const char* text, LPARAM data) {
  // One index serves as normal and as selected image, so choosing an item does not change its
  // picture.
  return m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM,
                           text, image, image, INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK, data,
                           parent, after);
}

BOOL VGroupSelectionDialog::OnInitDialog() {
  // The base call comes first because it runs DoDataExchange, which attaches m_tree and
  // m_properties to their controls.
  CDialog::OnInitDialog();
  const LPCSTR name = MAKEINTRESOURCEA(IDB_FIGRA_TREE);
  // If the bitmap is not found or does not load, the image list stays empty and the tree is still
  // built.
  if (const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP)) {
    if (HBITMAP strip = ::LoadBitmapA(module, name)) {
      BITMAP info{};
      ::GetObjectA(strip, sizeof info, &info);
      // The strip holds its pictures side by side, 20 pixels each, so a width of 260 makes room
      // for 13. White becomes transparent, and Add copies the pixels, which is why the strip can
      // be deleted right after.
      if (m_images.Create(kImageWidth, info.bmHeight, ILC_COLOR32 | ILC_MASK,
                          info.bmWidth / kImageWidth, kImageGrowth))
        m_images.Add(strip, RGB(255, 255, 255));
      ::DeleteObject(strip);
    }
  }
  // The tree control does not own this list, so m_images has to live as long as the tree shows it.
  m_tree.SetImageList(&m_images, TVSIL_NORMAL);

  if (!m_selectionMode) {
    m_sourcesRoot = InsertTreeItem(TVI_ROOT, TVI_LAST, kImageSourcesRoot,
                                   CString(MAKEINTRESOURCEA(IDS_FIGRA_TREE_SOURCES)), 0);
    InsertNamedChildren(m_sourcesRoot, m_pSources, kImageSource);
    m_objectsRoot = InsertTreeItem(TVI_ROOT, TVI_LAST, kImageObjectsRoot,
                                   CString(MAKEINTRESOURCEA(IDS_FIGRA_TREE_OBJECTS)), 0);
    for (INT_PTR i = 0; i < SizeOf(m_pObjects); ++i) {
      VFigraObject* object = (*m_pObjects)[i];
      if (!object) continue;
      CString text;
      // The number is the array position counted from 1, so a null object leaves a gap: with a
      // null at index 1 the labels run [1], [3].
      text.Format("[%d] %s", static_cast<int>(i + 1), object->GetName().GetString());
      // TYPEs beyond the pictures show none.
      const int64_t image = static_cast<int64_t>(object->GetType()) + 4;
      // A TYPE of 3 gives image 7. The sum is made in 64 bits so that a 32-bit TYPE near its limit
      // cannot wrap into the valid range.
      InsertTreeItem(m_objectsRoot, TVI_LAST, image >= 0 && image < 0x10000 ? static_cast<int>(image) : -1,
                     text, reinterpret_cast<LPARAM>(object));
    }
  }
  m_selectionsRoot = InsertTreeItem(TVI_ROOT, TVI_LAST, kImageSelectionsRoot,
                                    CString(MAKEINTRESOURCEA(IDS_FIGRA_TREE_SELECTIONS)), 0);
  InsertNamedChildren(m_selectionsRoot, m_pSelections, kImageSelection);
  // Expanding needs existing children, so it follows their insertion.
  if (m_selectionMode) m_tree.Expand(m_selectionsRoot, TVE_EXPAND);

  RECT client{};
  m_properties.GetClientRect(&client);
  // A client width of 300 gives columns of 100 and 200; the division leaves at most two pixels
  // over.
  const int third = (client.right - client.left) / 3;
  m_properties.InsertColumn(0, CString(MAKEINTRESOURCEA(IDS_FIGRA_PROPERTY_KEY)), LVCFMT_LEFT, third);
  m_properties.InsertColumn(1, CString(MAKEINTRESOURCEA(IDS_FIGRA_PROPERTY_VALUE)), LVCFMT_LEFT, 2 * third);
  m_properties.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  return TRUE;
}

LRESULT VGroupSelectionDialog::OnTreeSelChanged() {
  // Cleared before the early returns, so choosing a root or nothing leaves no properties of the
  // previous item behind.
  m_properties.DeleteAllItems();
  const HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return 0;
  const HTREEITEM parent = m_tree.GetParentItem(item);
  const DWORD_PTR data = m_tree.GetItemData(item);
  CStringArray keys, values;
  if (!parent || !data) return 0;  // a root lists nothing
  // The data is a bare pointer and the parent root is the only sign of its type. Each cast must
  // match what OnInitDialog stored under that root.
  if (!m_selectionMode && parent == m_sourcesRoot) {
    reinterpret_cast<VSource*>(data)->GetProperties(keys, values);
  } else if (!m_selectionMode && parent == m_objectsRoot) {
    reinterpret_cast<VFigraObject*>(data)->GetProperties(keys, values);
  } else if (parent == m_selectionsRoot) {
    reinterpret_cast<VObjectSelection*>(data)->GetProperties(keys, values);
  }
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    const int row = m_properties.InsertItem(static_cast<int>(i), keys[i], -1);
    if (row < 0) continue;
    // A key without a matching value keeps an empty second column. The row returned by InsertItem
    // is used, as it is the one the list really assigned.
    if (i < values.GetSize()) m_properties.SetItemText(row, 1, values[i]);
    m_properties.SetItemData(row, static_cast<DWORD_PTR>(i));
  }
  return 0;
}

void VGroupSelectionDialog::OnOK() {
  // The result is stored before the base class closes the dialog, while the tree can still be
  // asked.
  if (m_selectionMode && m_pResult) {
    const HTREEITEM item = m_tree.GetSelectedItem();
    // Only the selections carry data in selection mode; a root carries none.
    *m_pResult = item ? reinterpret_cast<VObjectSelection*>(m_tree.GetItemData(item)) : nullptr;
  }
  CDialog::OnOK();
}

BOOL VGroupSelectionDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDHELP && HIWORD(wParam) == BN_CLICKED) {
    OnHelp();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL VGroupSelectionDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Both the ANSI and the Unicode code are accepted, since which one arrives depends on the format
  // the control and its parent agreed on.
  if (header && header->idFrom == static_cast<UINT_PTR>(kTreeId) &&
      (header->code == TVN_SELCHANGEDA || header->code == TVN_SELCHANGEDW)) {
    const LRESULT result = OnTreeSelChanged();
    if (pResult) *pResult = result;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL VGroupSelectionDialog::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

void VGroupSelectionDialog::OnHelp() {
  // The application routes the request to the help file.
  if (CWinApp* app = AfxGetApp()) app->WinHelp(kHelpId, HELP_CONTEXT);
}

}  // namespace Figra
