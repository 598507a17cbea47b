// VPropertyPageWrapper: the module's own resizable frame for one option
// page. It runs modally (template 10000 with apply-and-close 10001, cancel
// 10002 and help 10004 at its bottom right), acts as the page's site,
// places the page above the buttons, keeps the buttons anchored and draws a
// size grip. The page is reached only through the property-page protocol.
// IPageHostOwner is what the frame needs of the control that opened it.
#pragma once

#include <windows.h>
#include <ocidl.h>

#include <cstdint>

#include "framework/AnchorLayout.h"
#include "framework/VOlePropertyPage.h"
#include "platform/ComPtr.h"
#include "platform/ole/Dialog.h"

class IPageHostOwner {
 public:
  // A help request for a page: its dialog id and the help command.
  virtual void ShowHelp(uint32_t data, uint32_t command) = 0;

 protected:
  ~IPageHostOwner() = default;
};

class VPropertyPageWrapper : public CDialog, public VAnchorLayout {
 public:
  static constexpr UINT kIddWrapper = 10000;
  static constexpr int kIdcApply = 10001;
  static constexpr int kIdcCancel = 10002;
  static constexpr int kIdcHelp = 10004;

  // owner may be null (no help then); the wrapper takes ownership of page
  // (null: an empty frame). language is the telephone country code of the
  // user interface, which chooses the locale the page is told
  // (Base::LocaleOfLanguage).
  VPropertyPageWrapper(IPageHostOwner* owner, VOlePropertyPage* page, UINT titleId,
                       uint32_t language);
  // Releases a page still attached and deletes the page object.
  ~VPropertyPageWrapper() override;

  // The smallest page area for the initial window size; before DoModal.
  void SetMinTrackSize(int32_t width, int32_t height);
  // Detaches the attached page and attaches page (null: none), handing it
  // the wrapper's site. True; false when the page refused the site (it is
  // then not attached).
  bool SetPage(IPropertyPage* page);

  // IDOK after a successful apply, IDCANCEL after cancel, -1 when the frame
  // or its page could not be made.
  using CDialog::DoModal;

  // The edge being dragged moves so that rect keeps at least minWidth x
  // minHeight (pure: the rule of WM_SIZING).
  static void LimitSizingRect(UINT edge, RECT* rect, int32_t minWidth, int32_t minHeight);

  // The stack object's last reference is never released through COM.
  void OnFinalRelease() override {}

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;

  // --- Layout ---
  int32_t* GetPlacementStore() override;
  void DoLayout(bool record) override;

  void OnOkButton();
  void OnCancelButton();
  void OnHelpButton();

  bool IsPageActive() const { return m_bPageActive; }
  int32_t GetMinTrackWidth() const { return m_nMinTrackWidth; }
  int32_t GetMinTrackHeight() const { return m_nMinTrackHeight; }
  VOlePropertyPage* GetPageObject() const { return m_pPage; }

 protected:
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;
  void OnSizing(UINT fwSide, LPRECT pRect) override;
  void OnDestroy() override;
  void OnPaint() override;
  BOOL OnHelpInfo(HELPINFO* pHelpInfo) override;
  HWND GetLayoutWindow() const override { return m_hWnd; }

  DECLARE_COMMAND_MAP()

  BEGIN_INTERFACE_PART(PropertyPageSite, IPropertyPageSite)
    STDMETHOD(OnStatusChange)(DWORD dwFlags) override;
    STDMETHOD(GetLocaleID)(LCID* pLocaleID) override;
    STDMETHOD(GetPageContainer)(IUnknown** ppUnk) override;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) override;
  END_INTERFACE_PART(PropertyPageSite)

  DECLARE_INTERFACE_MAP()

 private:
  // The height of button 10001, 0 when it is missing.
  int ApplyButtonHeight() const;
  // The client area less the button strip: where an active page lies.
  RECT PageArea() const;
  void DetachPage();

  IPageHostOwner* m_pControl;
  VOlePropertyPage* m_pPage;
  Base::ComPtr<IPropertyPage> m_spPage;
  uint32_t m_nLanguage;
  bool m_bPageActive = false;
  UINT m_nTitleId;
  int32_t m_nMinTrackWidth = 0;
  int32_t m_nMinTrackHeight = 0;
  int32_t m_nMinPageWidth = 0;
  int32_t m_nMinPageHeight = 0;
};
