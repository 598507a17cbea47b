// VOptionOnlineOsmPropPage: the option page of the street map. The user
// chooses online tiles or a local tile folder, and picks the folder; Apply
// hands both to the map window, which reloads its page when they changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "maps/MapWnd.h"
#include "maps/online/OnlineMapOptions.h"
#include "platform/CString.h"

class VMapWndOnline;

class VOptionOnlineOsmPropPage : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8250;
  static constexpr UINT kIdsCaption = 8251;
  static constexpr UINT kIdsFolderTitle = 8252;
  static constexpr int kIdcOnline = 8111;
  static constexpr int kIdcOffline = 8112;
  static constexpr int kIdcTilesPath = 10050;
  static constexpr int kIdcBrowse = 10051;
  static constexpr int kIdcGroup = 10054;
  // The page's class id ("GPS.VOptionOnlineOsmPropPage.1").
  static const CLSID kClsid;

  // The folder picker, replaceable so that tests never show it: the owner
  // window, the folder to start at (the choice on TRUE) and the title.
  using FolderChooser = std::function<BOOL(HWND owner, CString& folder, const char* title)>;

  // owner may be null (a page made by its class factory): the page then
  // shows the default state and applies nowhere. readOnly: a measurement
  // runs, every control is disabled.
  VOptionOnlineOsmPropPage(VMapWndOnline* owner, bool readOnly);
  ~VOptionOnlineOsmPropPage() override;

  // The creation function of the page's class factory.
  static CCmdTarget* CreateObject();

  // The control's host directories of kinds 1, 3 and 0.
  void SetHostDirectories(const CString& kind1, const CString& kind3, const CString& kind0);
  HRESULT GetClassID(LPCLSID pClsid);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnHelp() override;
  int OnApply() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  // --- Layout ---
  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;

  void OnBrowse();
  // Reads the controls and enables them for the mode and read-only state.
  void UpdateControlStates();

  void SetFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
  const VOnlineMapOptions& GetOptions() const { return m_options; }

  VMapWndRef<VMapWndOnline> m_owner;
  bool m_bReadOnly;
  VOnlineMapOptions m_options;
  CString m_strHostDirectory1;
  CString m_strHostDirectory0;
  CString m_strHostDirectory3;
  // 0 online (8111), 1 offline (8112).
  int m_nModeChoice = 0;
  CString m_strTilesPath;

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  // The map window while it still exists; null for a page without one.
  VMapWndOnline* LiveOwner() const;
  // Whether the text names the default tile folder.
  bool IsDefaultFolder(const CString& text) const;

  FolderChooser m_folderChooser;
};
