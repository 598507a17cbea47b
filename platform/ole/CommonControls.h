// CImageList, CListCtrl and CTreeCtrl: owners and thin wrappers of the
// common controls the graphic objects' page and dialogs use, with only the
// members those use. A control object is bound to a dialog's control with
// DDX_Control; texts are 8-bit in the ANSI code page.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "platform/CString.h"
#include "platform/ole/Wnd.h"

// Owns an image list (destroyed with the object).
class CImageList {
 public:
  CImageList() = default;
  ~CImageList() { DeleteImageList(); }
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Adds the bitmap's cells (cx wide), mask colour transparent; the index of
  // the first, -1 on failure.
  int Add(HBITMAP bitmap, COLORREF mask);
  COLORREF SetBkColor(COLORREF colour) { return ImageList_SetBkColor(m_hImageList, colour); }
  int GetImageCount() const { return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0; }
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  HIMAGELIST m_hImageList = nullptr;
};

class CListCtrl : public CWnd {
 public:
  DWORD SetExtendedStyle(DWORD style);
  DWORD GetExtendedStyle() const;
  void SetImageList(CImageList* list, int type);
  int InsertColumn(int column, const char* heading, int format, int width);
  int InsertItem(int item, const char* text, int image);
  BOOL SetItemText(int item, int subItem, const char* text);
  CString GetItemText(int item, int subItem) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  int GetItemImage(int item) const;
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  int GetItemCount() const;
  BOOL DeleteAllItems();
  // The next item after item (-1: from the start) with the LVNI_ flags, -1 when none.
  int GetNextItem(int item, int flags) const;
  UINT GetSelectedCount() const;
  int GetColumnWidth(int column) const;
};

class CTreeCtrl : public CWnd {
 public:
  void SetImageList(CImageList* list, int type);
  HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                       UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after);
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetRootItem() const;
  DWORD_PTR GetItemData(HTREEITEM item) const;
  CString GetItemText(HTREEITEM item) const;
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  UINT GetItemState(HTREEITEM item, UINT mask) const;
};
