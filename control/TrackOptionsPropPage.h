// VTrackOptionsPropPage: the option page of the track and mark appearance.
// Sizes, widths, styles and fixed colours are edited on a working copy that
// Apply hands to the control; the three colours may instead follow host
// signals, which the page binds and releases at once and Cancel restores. A
// preview shows the line and its marks. The page sees the control only
// through ITrackOptionsOwner.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <functional>

#include "control/TrackOptionsOwner.h"
#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "platform/CString.h"
#include "platform/Handles.h"

class VTrackOptionsPropPage : public VOlePropertyPage, public VAnchorLayout {
 public:
  static constexpr UINT kIddPage = 8206;
  static constexpr UINT kIdsCaption = 8207;
  static constexpr UINT kIdsSignalModeCaption = 8008;
  // Colour kinds.
  static constexpr uint32_t kTrack = 0;
  static constexpr uint32_t kMark = 1;
  static constexpr uint32_t kMarkFill = 2;
  // Widths above this do not fit the record's 8-bit track width.
  static constexpr int32_t kMaxTrackWidth = 127;
  // {B02A15F6-5265-4C0F-A881-DEB657FA747C}
  static const CLSID kClsid;

  // The system colour dialog, replaceable so that tests never show it: the
  // owner window and the current colour; TRUE with the choice in colour.
  using ColourChooser = std::function<BOOL(HWND owner, COLORREF& colour)>;

  // owner null: a page made by its class factory, which shows the defaults
  // disabled and applies nothing.
  explicit VTrackOptionsPropPage(ITrackOptionsOwner* owner);
  ~VTrackOptionsPropPage() override;

  // The creation function of the page's class factory.
  static CCmdTarget* CreateObject();
  // The control is going while a host still holds the page: from now on the
  // page is inert.
  void DetachOwner();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  // Binds back the colour signals the page changed; the working values go.
  void OnCancel() override;
  BOOL OnHelp() override;
  int OnApply() override;

  // --- Layout ---
  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;

  HRESULT GetClassID(LPCLSID pClsid);

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void OnSize(UINT nType, int cx, int cy) override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;

  // The preview of line and marks into rect of hdc (WM_DRAWITEM of 10049).
  void DrawPreview(HDC hdc, const RECT& rect);

  void SetColourChooser(ColourChooser chooser) { m_colourChooser = std::move(chooser); }
  // Whether the page holds a colour signal of the kind (the control's record).
  VHostSignalRecord* HeldSignal(uint32_t kind) const;
  int32_t GetColourMode(uint32_t kind) const { return kind < 3 ? m_colourMode[kind] : 0; }
  HBRUSH GetSwatchBrush(uint32_t kind) const { return kind < 3 ? m_brushes[kind].Get() : nullptr; }

  // Working values.
  int32_t m_trackSize = 100;
  int32_t m_trackGranularity = 1000;
  int32_t m_trackStyle = 1;
  int32_t m_trackWidth = 2;
  COLORREF m_colTrack = 0;
  int32_t m_markType = 0;
  int32_t m_markWidth = 2;
  int32_t m_markSizeFactor = 1;
  COLORREF m_markColor = 0;
  COLORREF m_markFillColor = 0;
  COLORREF m_previewBackground = 0xBEFFFF;

 protected:
  HWND GetLayoutWindow() const override { return m_hWnd; }

 private:
  // The colour-signal reference of a kind in the owner's record.
  const VColorSignalReference* Reference(uint32_t kind) const;
  COLORREF& WorkingColour(uint32_t kind);
  void ReplaceBrush(uint32_t kind);
  void FillStyleCombo(int id, UINT bitmapId, UINT firstText, int count, int selected);
  void ShowSignalLabel(uint32_t kind);
  void UpdateControlStates();
  void ChooseSignal(uint32_t kind);
  void ChangeColourMode(uint32_t kind);
  void OpenHostDialog(uint32_t kind);
  void ChooseSwatchColour(uint32_t kind);
  void ChoosePreviewBackground();
  void RepaintPreview();
  // The colour a signal of the kind gives now, else fallback.
  COLORREF SignalColour(uint32_t kind, COLORREF fallback) const;

  // The preview draws with GDI+, whoever frames the page.
  Base::GdiplusSession m_gdiplus;
  ITrackOptionsOwner* m_pOwner;
  bool m_measuring = false;
  int32_t m_colourMode[3] = {0, 0, 0};
  bool m_holdsSignal[3] = {false, false, false};
  CString m_initialSignalName[3];
  Base::UniqueBrush m_brushes[3];
  HIMAGELIST m_lineStyleImages = nullptr;
  HIMAGELIST m_markTypeImages = nullptr;
  CString m_signalModeCaption;
  ColourChooser m_colourChooser;
};
