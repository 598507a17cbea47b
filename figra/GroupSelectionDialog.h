// Figra::VGroupSelectionDialog: the content of a template file as a tree
// (its signal sources, its graphic objects and its named object selections,
// each under a root) with the properties of the chosen item beside it. In
// selection mode only the selections are shown and OK hands the chosen one
// back. It borrows the caller's arrays and never changes them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "figra/FigraTypes.h"
#include "platform/ole/CommonControls.h"
#include "platform/ole/Dialog.h"

namespace Figra {

class VGroupSelectionDialog : public CDialog {
 public:
  static constexpr UINT kTemplateId = 12;
  static constexpr int kTreeId = 2001;
  static constexpr int kPropertiesId = 2002;
  static constexpr UINT kHelpId = 12;

  // result receives the chosen selection on OK in selection mode (null for
  // a root or nothing chosen); Cancel leaves it alone. Any array may be null.
  VGroupSelectionDialog(CWnd* parent, VSourceArray* sources, VFigraObjectArray* objects,
                        VObjectSelectionArray* selections, bool selectionMode,
                        VObjectSelection** result);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  // Lists the properties of the item chosen in the tree; 0.
  LRESULT OnTreeSelChanged();
  void OnHelp();
  // Appends an item with its text, image (also when selected), state image
  // 1 and data under parent.
  HTREEITEM InsertTreeItem(HTREEITEM parent, HTREEITEM after, int image, const char* text,
                           LPARAM data);

  CTreeCtrl& GetTree() { return m_tree; }
  CListCtrl& GetPropertyList() { return m_properties; }
  HTREEITEM GetSourcesRoot() const { return m_sourcesRoot; }
  HTREEITEM GetObjectsRoot() const { return m_objectsRoot; }
  HTREEITEM GetSelectionsRoot() const { return m_selectionsRoot; }

 private:
  template <class Array>
  void InsertNamedChildren(HTREEITEM parent, Array* items, int image);

  VSourceArray* m_pSources;
  VFigraObjectArray* m_pObjects;
  VObjectSelectionArray* m_pSelections;
  VObjectSelection** m_pResult;
  CImageList m_images;
  bool m_selectionMode;
  HTREEITEM m_sourcesRoot = nullptr;
  HTREEITEM m_objectsRoot = nullptr;
  HTREEITEM m_selectionsRoot = nullptr;
  CTreeCtrl m_tree;
  CListCtrl m_properties;
};

}  // namespace Figra
