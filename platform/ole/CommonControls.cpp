// CImageList, CListCtrl and CTreeCtrl on the common controls' messages.
#include "platform/ole/CommonControls.h"

#include <vector>

namespace {

// Texts of items are read into a buffer this large at most.
constexpr int kMaxItemText = 4096;

}  // namespace

// ---------------------------------------------------------------------------
// CImageList

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  // The old list goes first, so calling Create again does not leak it. Its handle is then invalid
  // for any control still using it, and if creation fails the object is left empty.
  DeleteImageList();
  m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
  return m_hImageList != nullptr;
}

int CImageList::Add(HBITMAP bitmap, COLORREF mask) {
  if (!m_hImageList || !bitmap) return -1;
  // Pixels of the mask colour become transparent. The images are copied, so the bitmap still
  // belongs to the caller. The result is the index of the first new image, or -1 on failure.
  return ImageList_AddMasked(m_hImageList, bitmap, mask);
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  ImageList_Destroy(m_hImageList);
  // Clearing the handle makes a second call return FALSE instead of destroying the list twice.
  m_hImageList = nullptr;
  return TRUE;
}

// ---------------------------------------------------------------------------
// CListCtrl

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  // A zero mask in wParam means that all extended styles are replaced, not just the ones given. To
  // add one, combine it with the result of GetExtendedStyle first. The previous styles are
  // returned.
  return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
}

DWORD CListCtrl::GetExtendedStyle() const {
  return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
}

void CListCtrl::SetImageList(CImageList* list, int type) {
  // A null list takes the current images away from the control. The type selects which of the
  // control's lists is set, such as LVSIL_SMALL or LVSIL_NORMAL.
  SendMessage(LVM_SETIMAGELIST, static_cast<WPARAM>(type),
              reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width) {
  LVCOLUMNA col{};
  col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
  col.fmt = format;
  col.cx = width;
  col.pszText = const_cast<char*>(heading ? heading : "");
  // Ties the column to the subitem of the same number, so the text set with SetItemText(item, 2,
  // ...) appears in the column inserted as 2.
  col.iSubItem = column;
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                                      reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int item, const char* text, int image) {
  LVITEMA entry{};
  entry.mask = LVIF_TEXT | LVIF_IMAGE;
  entry.iItem = item;
  entry.pszText = const_cast<char*>(text ? text : "");
  entry.iImage = image;
  // The control may place the item elsewhere than asked, for instance when it sorts, so later
  // calls must use the returned index. It is -1 on failure.
  return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&entry)));
}

BOOL CListCtrl::SetItemText(int item, int subItem, const char* text) {
  LVITEMA entry{};
  // This message takes the item from wParam and needs no mask; subitem 0 is the item's own label.
  entry.iSubItem = subItem;
  entry.pszText = const_cast<char*>(text ? text : "");
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(item),
                                       reinterpret_cast<LPARAM>(&entry)));
}

CString CListCtrl::GetItemText(int item, int subItem) const {
  // The zeroed buffer gives an empty string when the message fails. Longer texts are cut to 4095
  // characters, as the limit includes the terminator.
  std::vector<char> buffer(kMaxItemText, '\0');
  LVITEMA entry{};
  entry.iSubItem = subItem;
  entry.pszText = buffer.data();
  entry.cchTextMax = kMaxItemText;
  SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&entry));
  return CString(buffer.data());
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMA entry{};
  entry.mask = LVIF_PARAM;
  entry.iItem = item;
  entry.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&entry)));
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMA entry{};
  entry.mask = LVIF_PARAM;
  entry.iItem = item;
  // A failed read gives 0, which a caller can't tell from an item whose stored value is 0.
  if (!SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) return 0;
  return static_cast<DWORD_PTR>(entry.lParam);
}

int CListCtrl::GetItemImage(int item) const {
  LVITEMA entry{};
  entry.mask = LVIF_IMAGE;
  entry.iItem = item;
  if (!SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) return -1;
  return entry.iImage;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMA entry{};
  // Only bits set in the mask change. With state LVIS_SELECTED and mask LVIS_SELECTED |
  // LVIS_FOCUSED, the item is selected and loses the focus mark. An item of -1 applies the change
  // to all items.
  entry.state = state;
  entry.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                                       reinterpret_cast<LPARAM>(&entry)));
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
  return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

BOOL CListCtrl::DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }

int CListCtrl::GetNextItem(int item, int flags) const {
  // The search begins after the given item, so -1 starts at the top and a result of -1 ends it. To
  // visit the selection, pass LVNI_SELECTED and feed each result back in. Only the low 16 bits of
  // flags are sent.
  return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(item), MAKELPARAM(flags, 0)));
}

UINT CListCtrl::GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }

int CListCtrl::GetColumnWidth(int column) const {
  return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
}

// ---------------------------------------------------------------------------
// CTreeCtrl

void CTreeCtrl::SetImageList(CImageList* list, int type) {
  // The tree uses the list without taking ownership, so the image list must outlive its use here.
  SendMessage(TVM_SETIMAGELIST, static_cast<WPARAM>(type),
              reinterpret_cast<LPARAM>(list ? list->GetSafeHandle() : nullptr));
}

HTREEITEM CTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage,
                                UINT state, UINT stateMask, LPARAM data, HTREEITEM parent,
                                HTREEITEM after) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  // The mask decides which of the values below count: without TVIF_PARAM, for example, data is
  // ignored. The parent and the position always apply, and a null parent inserts at the top level.
  insert.item.mask = mask;
  insert.item.pszText = const_cast<char*>(text ? text : "");
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage;
  insert.item.state = state;
  insert.item.stateMask = stateMask;
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) {
  // The code is one of the TVE_ actions, so this call also collapses or toggles. TVE_COLLAPSE with
  // TVE_COLLAPSERESET removes the children as well.
  return static_cast<BOOL>(SendMessage(TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}

BOOL CTreeCtrl::SelectItem(HTREEITEM item) {
  // A null item clears the selection. The parent window gets the selection notifications before
  // this returns, and its handler can refuse the change.
  return static_cast<BOOL>(SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CARET, 0));
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  // Null for a top-level item, which ends a climb towards the root.
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  // Gives the first child only; the others follow through GetNextSiblingItem until it returns
  // null.
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
}

HTREEITEM CTreeCtrl::GetRootItem() const {
  // This is the first top-level item; a tree with several is walked from here through
  // GetNextSiblingItem.
  return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM item) const {
  TVITEMA entry{};
  entry.mask = TVIF_PARAM | TVIF_HANDLE;
  entry.hItem = item;
  // The null test comes first, so no message is sent without an item. As in the list, 0 may mean
  // failure or a stored 0.
  if (!item || !SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) return 0;
  return static_cast<DWORD_PTR>(entry.lParam);
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  std::vector<char> buffer(kMaxItemText, '\0');
  TVITEMA entry{};
  entry.mask = TVIF_TEXT | TVIF_HANDLE;
  entry.hItem = item;
  entry.pszText = buffer.data();
  entry.cchTextMax = kMaxItemText;
  if (!item || !SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) return CString();
  return CString(buffer.data());
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  TVITEMA entry{};
  entry.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
  entry.hItem = item;
  // On failure both output values keep what the caller had in them, so the result must be checked
  // before they are used.
  if (!item || !SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&entry))) return FALSE;
  image = entry.iImage;
  selectedImage = entry.iSelectedImage;
  return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const {
  // The bits come back unshifted: with TVIS_STATEIMAGEMASK, a result of 0x2000 means state image
  // 2, found by shifting right by 12.
  return static_cast<UINT>(SendMessage(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
}
