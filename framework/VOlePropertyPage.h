// VOlePropertyPage: the base of every option page of the module. A child
// dialog that implements the property-page protocol (IPropertyPage) itself,
// so that the host's options dialog or the module's page host can frame it:
// it loads its template and title from the language resources (with the
// property-sheet font where needed), creates, moves, shows and destroys its
// window on the site's request, tracks which controls the user changed and
// reports that to the site, and routes keys between the page and its frame.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "platform/CString.h"
#include "platform/ole/CmdTarget.h"
#include "platform/ole/Dialog.h"

class VOlePropertyPage : public CDialog {
 public:
  // The framework's title of a page without one.
  static constexpr UINT kIdsUntitledPage = 0xFE01;

  struct ControlStatus {
    UINT id;
    BOOL dirty;
  };

  // Takes a lock on the module's count of live objects.
  VOlePropertyPage(UINT idDlg, UINT idCaption);
  ~VOlePropertyPage() override;

  void OnFinalRelease() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The dialog's own initialisation; FALSE: the focus is not set for it.
  BOOL OnInitDialog() override;
  // Drops pending edits; nothing in the base.
  void OnCancel() override;
  // Shows the page's help; TRUE when help was shown.
  virtual BOOL OnHelp() = 0;
  // Stores the members (already exchanged from the controls) into the
  // edited data; 1 means stored.
  virtual int OnApply() = 0;
  // Title, template copy (font substituted) and size; runs whenever a site is set.
  virtual void LoadDialogTemplate();

  BOOL SetControlStatus(UINT id, BOOL dirty);
  // TRUE also for an id without an entry.
  BOOL GetControlStatus(UINT id) const;
  IPropertyPageSite* GetPageSite() const { return m_pPageSite; }
  void SetPageName(const char* text) { m_strPageName = text; }
  // Takes over a template block (GlobalAlloc'ed) in place of the resource.
  void SetDialogResource(HGLOBAL hDialog);
  int MessageBox(const char* lpszText, const char* lpszCaption = nullptr, UINT nType = MB_OK);

  // The reflected answer of the asking control, else the parent's brush,
  // else default processing.
  HBRUSH OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) override;

  UINT GetDialogId() const { return m_idDlg; }
  const CString& GetPageName() const { return m_strPageName; }
  SIZE GetPageSize() const { return m_sizePage; }
  BOOL IsDirty() const { return m_bDirty; }
  int GetControlCount() const { return m_nControls; }

 protected:
  BEGIN_INTERFACE_PART(PropertyPage, IPropertyPage)
    STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) override;
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) override;
    STDMETHOD(Deactivate)() override;
    STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) override;
    STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) override;
    STDMETHOD(Show)(UINT nCmdShow) override;
    STDMETHOD(Move)(LPCRECT pRect) override;
    STDMETHOD(IsPageDirty)() override;
    STDMETHOD(Apply)() override;
    STDMETHOD(Help)(LPCOLESTR pszHelpDir) override;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) override;
  END_INTERFACE_PART(PropertyPage)

  DECLARE_INTERFACE_MAP()

 public:
  BOOL m_bDirty = FALSE;
  UINT m_idDlg;
  UINT m_idCaption;
  HGLOBAL m_hDialog = nullptr;
  CString m_strPageName;
  SIZE m_sizePage{0, 0};
  CString m_strDocString;
  CString m_strHelpFile;
  DWORD m_dwHelpContext = 0;
  IPropertyPageSite* m_pPageSite = nullptr;
  BOOL m_bInitializing = TRUE;
  int m_nControls = 0;
  ControlStatus* m_pStatus = nullptr;

 private:
  void FreeTemplateCopy();
  void DeleteControlTable();
  void BuildControlTable();
  // Fills the controls from the members without marking anything dirty.
  void FillControls();
  // Measures the template copy, else the resource; FALSE when neither exists.
  BOOL MeasureTemplate();
  HRESULT TabAccelerator(MSG* pMsg);

  // The module the template was found in (resources of its controls).
  HINSTANCE m_hTemplateModule = nullptr;
};
