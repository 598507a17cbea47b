// VOptionDlgTeleAtlas: the option page of the bitmap map. The user picks
// the picture file and the background colour shown around the picture;
// Apply hands both to the map window, which reloads the picture when its
// path changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "maps/bitmap/MapWndTeleAtlas.h"
#include "platform/CString.h"

class VOptionDlgTeleAtlas : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8211;
  static constexpr UINT kIdsCaption = 8219;
  // Controls of template 8211.
  static constexpr int kIdcGroupPicture = 10013;
  static constexpr int kIdcPath = 8150;
  static constexpr int kIdcBrowse = 8052;
  static constexpr int kIdcGroupColour = 10024;
  static constexpr int kIdcColour = 8097;
  // The page's class id ("GPS.VOptionDlgTeleAtlas.1").
  static const CLSID kClsid;

  // The file and colour dialogs, replaceable so that tests never show them.
  // A chooser gets the owner and the current value and answers whether the
  // user confirmed; on TRUE the value holds the choice.
  using FileChooser = std::function<BOOL(HWND owner, CString& path)>;
  using ColourChooser = std::function<BOOL(HWND owner, COLORREF& colour)>;

  // map may be null (a page made by its class factory): the page then shows
  // empty values and applies them nowhere.
  VOptionDlgTeleAtlas(VMapWndTeleAtlas* map, bool flag, bool readOnlyFile);
  ~VOptionDlgTeleAtlas() override;

  // The creation function of the page's class factory.
  static CCmdTarget* CreateObject();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnHelp() override;
  int OnApply() override;

  // --- Layout ---
  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;

  HRESULT GetClassID(LPCLSID pClsid);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  void OnBrowse();
  void OnChooseColour();
  void UpdateReadOnly();

  void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
  void SetColourChooser(ColourChooser chooser) { m_colourChooser = std::move(chooser); }

  const VTeleAtlasOptions& GetOptions() const { return m_options; }
  HBRUSH GetColourBrush() const { return m_pBrush; }

  bool m_bReadOnlyFile;
  VTeleAtlasOptions m_options;
  HBRUSH m_pBrush = nullptr;

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  void ReplaceBrush();
  // The map window while it still exists; null for a page without one.
  VMapWndTeleAtlas* LiveMap() const { return m_mapRef.Get(); }

  VMapWndRef<VMapWndTeleAtlas> m_mapRef;
  FileChooser m_fileChooser;
  ColourChooser m_colourChooser;
};
