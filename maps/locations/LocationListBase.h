// VLocationListBase: the modal list of a map's named locations (template
// 8157) that both the bitmap map and the MappleX map show: four columns
// (name, longitude, latitude, icon), add, edit, delete and show buttons that
// follow the selection, a double click to edit and a context menu (8075).
// What a row holds and what the buttons do to the caller's list is the
// derived dialog's.
#pragma once

#include <windows.h>

#include "platform/CString.h"
#include "platform/ole/Dialog.h"

class VLocationListBase : public CDialog {
 public:
  enum { IDD = 8157 };

  explicit VLocationListBase(CWnd* pParent);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  // The list's text of a location: cut before the line break of a
  // multi-line text, followed by "...".
  static CString ListText(const CString& text);

  void InitColumns();
  void FillList();
  void OnAdd();
  void OnEdit();
  void OnDelete();
  void OnShow();
  // point: where the list was clicked, in its client coordinates.
  void OnRClick(POINT point);
  void OnItemChanged();
  // The first selected row, -1 for none.
  int GetSelectedRow() const;

  CWnd m_btnEdit;
  CWnd m_btnShow;
  CWnd m_btnDelete;
  CWnd m_listLocations;

 protected:
  // --- What the derived list supplies ---
  virtual int RowCount() const = 0;
  // The four cells of a row: text, longitude, latitude, icon.
  virtual void RowCells(int row, CString (&cells)[4]) const = 0;
  // A new location appended; false when none was (cancelled, not possible).
  virtual bool AddRow() = 0;
  // The row edited; true when it changed.
  virtual bool EditRow(int row) = 0;
  virtual void RemoveRow(int row) = 0;
  // Brings the row's location into view on the map.
  virtual void ShowRow(int row) = 0;
  virtual void ShowDialogHelp() = 0;

  void SelectRow(int row);
  void EnableSelectionButtons(bool enable);
};
