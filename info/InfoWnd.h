// VInfoWnd: the scrolling list beside the map. One row per GPS object with
// its values at the measurement cursor and its header buttons, the
// second-cursor marker's row and the cursor-analysis row in difference-cursor
// mode, and one row per graphic object with its legend symbol. Hovering a row
// highlights its object in the overlay; the buttons switch the object's
// flags; the analysis numbers come from the window's updater thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "info/GpsInfoObject.h"
#include "info/InfoWndUpdater.h"
#include "info/LegendObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/Handles.h"
#include "platform/ole/ToolTipCtrl.h"
#include "platform/ole/View.h"

class IInfoWndOwner;
class VGPSObject;
namespace Figra {
class VFigraObject;
}

class VInfoWnd : public CScrollView {
 public:
  // The child id and window name the control gives it.
  static constexpr UINT kChildId = 1001;
  static constexpr DWORD kWindowStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  // Tool id of the whole client area in the tooltip.
  static constexpr UINT_PTR kToolId = 1;
  // The analysis stops within this when the pane is hidden (ms).
  static constexpr DWORD kStopTimeoutMs = 1000;

  // owner is borrowed and may be null (a window made without a control:
  // language 1, nothing drawn). The updater's thread waits, suspended.
  explicit VInfoWnd(IInfoWndOwner* owner);
  ~VInfoWnd() override;

  // A window without a control.
  static CCmdTarget* CreateObject();

  // The child window "InfoWnd" of parent at rect (class styles CS_HREDRAW,
  // CS_VREDRAW, CS_DBLCLKS). FALSE when it cannot be made; the object is
  // then still the caller's.
  BOOL CreateInfoWindow(CWnd* parent, const RECT& rect);

  // 0 no cursor, 1 measurement cursor, 2 difference cursor.
  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_mode; }
  // New GPS rows for the objects (entry 0 the second-cursor marker), in
  // list order, with their buttons and states; the updater gets both.
  void RebuildGpsRows(CList<VGPSObject*, VGPSObject*>* objects, VGPSObject* master);
  // New graphic rows: the display list walked from its last element to its
  // first.
  void RebuildFigraRows(const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& displayList);
  // The rows after one object was put into the display list at index, or
  // taken out of it from index (removed: that object, still alive): the one
  // row made or deleted, the window left as the rebuild would leave it. A
  // list that does not fit the rows is rebuilt instead.
  void InsertFigraRow(const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& displayList,
                      INT_PTR index);
  void RemoveFigraRow(const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& displayList,
                      INT_PTR index, const Figra::VFigraObject* removed);
  // The track buttons of the rows whose "TrackVisible" is not bound.
  void UpdateTrackIndicators(bool tracksShown);
  // Setting stops the updater; clearing lets the next refresh wake it.
  void SetAnalysisSuspended(bool suspended);
  bool IsAnalysisSuspended() const { return m_analysisSuspended; }
  // After each paint of the control: in mode 2 wakes the updater (which
  // invalidates the window when its numbers are ready), else invalidates.
  void RequestRefresh();
  // The scroll height: the rows a paint would show, plus one pixel.
  void UpdateScrollSizes();

  // The first shown row under point (logical coordinates), or null.
  VGpsInfoObject* HitTestGpsRow(POINT point) const;
  VFigraInfoObject* HitTestFigraRow(POINT point) const;
  // What a header button does when switched to newState (5 on, 3 off).
  void OnRowButton(int32_t buttonId, int32_t newState, VGPSObject* object);
  // The tooltip text of the hovered button (0: of the hovered row).
  void SetHoverButton(int32_t buttonId);
  void RelayEvent(UINT message, WPARAM wParam, LPARAM lParam);

  // --- State, for the control and tests ---
  VInfoWndUpdater* GetUpdater() const { return m_updater.get(); }
  VAnalysisResults& GetResults() { return m_results; }
  const VInfoRowResources& GetRowResources() const { return m_resources; }
  int GetGpsRowCount() const { return static_cast<int>(m_gpsRows.size()); }
  VGpsInfoObject* GetGpsRow(int index) const;
  int GetFigraRowCount() const { return static_cast<int>(m_figraRows.size()); }
  VFigraInfoObject* GetFigraRow(int index) const;
  VAnalysisInfoObject* GetAnalysisRow() const { return m_analysisRow.get(); }
  VGpsInfoObject* GetHoveredGpsRow() const { return m_pHoveredGpsRow; }
  VFigraInfoObject* GetHoveredFigraRow() const { return m_pHoveredFigraRow; }
  int32_t GetHoveredButton() const { return m_hoveredButton; }
  const CString& GetToolTipText() const { return m_toolTipText; }
  CToolTipCtrl* GetToolTip() const { return m_toolTip.get(); }

  // The rows a paint shows, top to bottom.
  std::vector<VBaseLegendObject*> ShownRows() const;
  // Every row, shown or not.
  std::vector<VBaseLegendObject*> AllRows() const;

  void OnInitialUpdate() override;
  void OnDraw(HDC hDC) override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnDestroy() override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  void OnMouseMove(UINT nFlags, POINT point) override;
  void OnLButtonDown(UINT nFlags, POINT point) override;
  void OnLButtonDblClk(UINT nFlags, POINT point) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

 private:
  void OnMouseLeave();
  void OnPrint(HDC hDC);
  // The click road of both button messages; false when no button was hit.
  bool ClickAt(POINT point);
  // fn (HDC) with a DC prepared as the paint prepares one.
  template <class Fn>
  void Measure(Fn fn);
  // The scrolled point of a client point.
  POINT ToLogical(POINT point) const;
  void SetButtonStates(VGpsInfoObject* row) const;
  void DeleteGpsRows();
  void DeleteFigraRows();
  // What a rebuild leaves of the graphic rows that stay: no hovered row and
  // no places until the next paint gives them.
  void ForgetFigraRowState();
  // The sum of the shown rows' heights in dc.
  int32_t TotalHeight(HDC dc);
  // The shown rows above the graphic rows, top to bottom.
  std::vector<VBaseLegendObject*> ShownRowsAboveFigra() const;
  // The graphic rows' summed height in dc: the kept sum while dc has its
  // resolution, else counted anew.
  int64_t FigraRowsHeight(HDC dc);
  // The kept sum with row's height added (sign 1) or taken off (-1).
  void AdjustFigraRowsHeight(VBaseLegendObject* row, int sign);
  // The control or one of its windows has the keyboard focus.
  bool IsControlFocused() const;
  void SetToolTipText(const CString& text);

  IInfoWndOwner* m_pOwner;
  VAnalysisResults m_results;
  // WM_PRINT's picture of the client area, kept while its size stays.
  Base::UniqueBitmap m_printPicture;
  SIZE m_printSize{0, 0};
  int32_t m_mode = 0;
  CList<VGPSObject*, VGPSObject*>* m_pObjects = nullptr;
  VGPSObject* m_pMaster = nullptr;
  std::vector<std::unique_ptr<VGpsInfoObject>> m_gpsRows;
  std::unique_ptr<VAnalysisInfoObject> m_analysisRow;
  VGpsInfoObject* m_pHoveredGpsRow = nullptr;
  VFigraInfoObject* m_pHoveredFigraRow = nullptr;
  std::vector<std::unique_ptr<VFigraInfoObject>> m_figraRows;
  // The graphic rows' heights summed, kept between a row put in or taken
  // out: a row's height asks its object for its values again whenever any
  // object's parameter list was made anew, as each new instance's is, so a
  // count over all rows per create would ask every object each time.
  struct FigraRowsHeights {
    bool known = false;
    int dpi = 0;  // of the DC they were measured in
    int64_t total = 0;
  } m_figraHeights;
  std::unique_ptr<VInfoWndUpdater> m_updater;
  bool m_analysisSuspended = false;
  Base::UniqueFont m_normalFont;
  Base::UniqueFont m_boldFont;
  Base::UniqueBitmap m_headerBitmap;
  Base::UniqueBitmap m_analysisIcon;
  Base::UniqueBitmap m_buttonStrip;
  Base::UniqueBitmap m_buttonMask;
  Base::UniqueBitmap m_buttonImage;
  VInfoRowResources m_resources;
  std::unique_ptr<CToolTipCtrl> m_toolTip;
  int32_t m_hoveredButton = 0;
  CString m_toolTipText;
  bool m_trackingMouse = false;
};
