// VOptionDlgMapPoint: the option page of the MapPoint map. It edits a copy
// of the map's settings (the map or template file, the distance units and
// the four toolbars); Apply hands the copy to the map, which reopens the
// map only when the file changed. In the second host application the file
// is fixed; while a measurement runs the file cannot be changed either.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "maps/mappoint/MapWndMapPoint.h"
#include "platform/CString.h"

class VOptionDlgMapPoint : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8215;
  static constexpr UINT kIdsCaption = 8214;
  static constexpr int kIdcFile = 8150;
  static constexpr int kIdcBrowse = 8114;
  static constexpr int kIdcUnitsFirst = 8051;
  static constexpr int kIdcUnitsSecond = 8054;
  static constexpr int kIdcToolbars[4] = {8057, 8060, 8066, 8070};
  static constexpr int kIdcFileGroup = 10013;
  static constexpr int kIdcUnitsGroup = 10018;
  static constexpr int kIdcToolbarGroup = 10020;
  // The page's class id ("GPS.VOptionDlgMapPoint.1").
  static const CLSID kClsid;

  // The file dialog, replaceable so that tests never show it: the owner and
  // the current file; TRUE with the chosen file in path.
  using FileChooser = std::function<BOOL(HWND owner, CString& path)>;

  // owner may be null (a page made by its class factory): the page then
  // shows the default settings and applies them nowhere.
  VOptionDlgMapPoint(VMapWndMapPoint* owner, bool readOnly, bool secondHost);
  ~VOptionDlgMapPoint() override;

  // The creation function of the page's class factory.
  static CCmdTarget* CreateObject();

  HRESULT GetClassID(LPCLSID pClsid);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  int OnApply() override;
  BOOL OnHelp() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  void OnBrowse();

  // --- Layout ---
  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;

  void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
  const VMapPointSettings& GetSettings() const noexcept { return m_settings; }

  VMapWndRef<VMapWndMapPoint> m_owner;
  bool m_bReadOnly;
  bool m_bSecondHost;
  VMapPointSettings m_settings;
  CString m_strFileName;
  int m_nUnits = 0;
  int m_nToolbar[4] = {0, 0, 0, 0};

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  // The owner while its window still exists; null for a page without one.
  VMapWndMapPoint* LiveOwner() const;
  void UpdateFileControls();

  FileChooser m_fileChooser;
};
