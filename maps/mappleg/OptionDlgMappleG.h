// VOptionDlgMappleG: the option page of the MappleG map. The user picks one
// of the viewer's map styles; the pick shows on the viewer at once, Apply
// makes it the map's stored style, Cancel puts the starting style back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "maps/mappleg/MapWndMappleG.h"

class VOptionDlgMappleG : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8195;
  static constexpr UINT kIdsCaption = 8216;
  // Controls of template 8195: a frame and the style list (ComboBoxEx32).
  static constexpr int kIdcFrame = 10028;
  static constexpr int kIdcStyles = 8171;
  // The page's class id ("GPS.VOptionDlgMappleG.1").
  static const CLSID kClsid;

  // map may be null (a page made by its class factory): nothing to show
  // and nothing to apply to.
  explicit VOptionDlgMappleG(VMapWndMappleG* map);
  ~VOptionDlgMappleG() override;

  // The creation function of the page's class factory.
  static CCmdTarget* CreateObject();

  BOOL OnInitDialog() override;
  // Puts the style the page started with back on the viewer and in the map.
  void OnCancel() override;
  BOOL OnHelp() override;
  int OnApply() override;

  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;
  HRESULT GetClassID(LPCLSID pClsid);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  void OnStyleChanged();

  // The style picked on the page.
  std::wstring m_strStyle;
  // The map's stored style when the page was made.
  std::wstring m_strStyleStart;
  // The viewer's names, in its order; item data of the list is the index.
  std::vector<std::wstring> m_arrStyles;

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  VMapWndMappleG* LiveMap() const { return m_mapRef.Get(); }

  VMapWndRef<VMapWndMappleG> m_mapRef;
  // What Cancel selects on the viewer: the starting stored style, or, when
  // none was stored, the style the viewer showed when the page was made.
  std::wstring m_strStyleRestore;
};
