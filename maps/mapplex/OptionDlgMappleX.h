// VOptionDlgMappleX: the option page of the MappleX map. The user picks the
// control's map style (shown on the control at once), the location labels'
// text and background colours, font size and text style (reaching the map
// on Apply); Cancel puts the style the page started with back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "maps/mapplex/MapWndMappleX.h"

class VOptionDlgMappleX : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8162;
  static constexpr UINT kIdsCaption = 8217;
  // Controls of template 8162.
  static constexpr int kIdcStyleLabel = 10028;
  static constexpr int kIdcStyles = 8171;
  static constexpr int kIdcLabelGroup = 10016;
  static constexpr int kIdcFontSize = 8172;
  static constexpr int kIdcTextColour = 8173;
  static constexpr int kIdcBackColour = 8174;
  static constexpr int kIdcTextStyle1 = 8175;
  static constexpr int kIdcTextStyle2 = 8176;
  static constexpr int kIdcTextStyle0 = 8177;
  // More style names than this are not listed.
  static constexpr int kMaxStyles = 4096;
  // The page's class id ("GPS.VOptionDlgMappleX.1").
  static const CLSID kClsid;

  // The colour dialog, replaceable so that tests never show it: TRUE when
  // the user confirmed, the choice then in colour.
  using ColourChooser = std::function<BOOL(HWND owner, COLORREF& colour)>;

  // map may be null (a page made by its class factory): nothing to show
  // and nothing to apply to.
  explicit VOptionDlgMappleX(VMapWndMappleX* map);
  ~VOptionDlgMappleX() override;

  static CCmdTarget* CreateObject();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Puts the style the page started with back on the control.
  void OnCancel() override;
  BOOL OnHelp() override;
  int OnApply() override;

  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;
  HRESULT GetClassID(LPCLSID pClsid);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  void OnStyleChanged();
  void OnChooseFontColour();
  void OnChooseBackColour();
  void SetColourChooser(ColourChooser chooser) { m_colourChooser = std::move(chooser); }

  HBRUSH GetFontBrush() const { return m_pFontBrush; }
  HBRUSH GetBackBrush() const { return m_pBackBrush; }

  VMappleXOptions m_options;
  VMappleXOptions m_optionsStart;

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  VMapWndMappleX* LiveMap() const { return m_mapRef.Get(); }
  VMappleXCtrl* LiveControl() const;
  void ChooseColour(COLORREF& colour, HBRUSH& brush, int fieldId);

  VMapWndRef<VMapWndMappleX> m_mapRef;
  HBRUSH m_pFontBrush = nullptr;
  HBRUSH m_pBackBrush = nullptr;
  // The control's names in its order (the list's item data is the index).
  std::vector<std::wstring> m_styleNames;
  // The style the control showed when the page opened: what Cancel puts
  // back when no style was stored.
  std::wstring m_styleInUse;
  bool m_styleInUseKnown = false;
  ColourChooser m_colourChooser;
};
