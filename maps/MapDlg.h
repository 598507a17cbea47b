// VMapDlg: the modal map chooser. The user picks the map back-end from a
// list with pictures; after IDOK the caller's variable holds the chosen kind.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "maps/MapTypes.h"
#include "maps/MapWndOwner.h"
#include "platform/Collections.h"
#include "platform/ole/Dialog.h"
#include "res/NavrelResource.h"

class VMapDlg : public CDialog {
 public:
  // Dialog template (language library) and help context.
  static constexpr UINT kTemplateId = IDD_MAP_CHOOSER;
  // The list of back-ends.
  static constexpr int kComboId = IDC_MAP_CHOOSER_LIST;
  // The picture strip (the module's own bitmap): 18 x 18 pictures side by side.
  static constexpr UINT kImageStripId = IDB_MAP_CHOOSER;
  static constexpr int kImageSize = 18;
  // The entry chosen when the current kind is none of the entries' (OpenStreetMap).
  static constexpr int kDefaultEntry = 4;

  // One entry of the list: its text, its picture in the strip, its kind.
  struct Entry {
    UINT textId;
    int image;
    Maps::Map type;
  };
  static constexpr int kEntryCount = 6;
  static const Entry kEntries[kEntryCount];

  // owner (may be null: no parent, no help) is borrowed; mapType is the
  // caller's variable, read at start and written only on IDOK.
  VMapDlg(IMapWndOwner* owner, Maps::Map* mapType);
  ~VMapDlg() override;
  VMapDlg(const VMapDlg&) = delete;
  VMapDlg& operator=(const VMapDlg&) = delete;

  // Registers the extended combo box class first.
  INT_PTR DoModal() override;

  // The image list the combo box shows (valid while the dialog runs), and the
  // kind recorded for an entry (Maps::None outside the list).
  HIMAGELIST GetImageList() const noexcept { return m_imageList; }
  Maps::Map GetEntryType(int entry) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // F1: the dialog's help; handled.
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

 private:
  // Loads the strip and hands it to the combo box; false when it is missing.
  bool CreateImageList();
  void FillEntries();
  void ShowDialogHelp();

  CWnd m_comboBox;
  IMapWndOwner* m_pOwner;
  HIMAGELIST m_imageList = nullptr;  // owned
  Maps::Map* m_pMapType;
  CArray<int32_t, int32_t> m_entryTypes;
};
