// COlePropertyPage: a property page as a COM object (IPropertyPage2) on a
// child dialog from a template of the resource chain. The page frame (a
// container's property sheet) activates it into its own window, moves, shows
// and applies it, and finally releases it.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "platform/CString.h"
#include "platform/ole/CmdTarget.h"
#include "platform/ole/Dialog.h"

class COlePropertyPage : public CDialog {
 public:
  // The page's dialog template and the string id of its caption.
  COlePropertyPage(UINT idTemplate, UINT idCaption);
  ~COlePropertyPage() override;

  // The class id of the page; S_OK.
  virtual HRESULT GetClassID(LPCLSID pClsid) = 0;

  // The objects the page works on (held with a reference while set).
  ULONG GetObjectCount() const { return m_nObjects; }
  IUnknown* GetObjectAt(ULONG i) const { return i < m_nObjects ? m_ppObjects[i] : nullptr; }
  IPropertyPageSite* GetPageSite() const { return m_pPageSite; }

  void SetModifiedFlag(BOOL bModified = TRUE);
  BOOL IsModified() const { return m_bDirty; }

  // Apply: the page's values go to its objects; FALSE keeps the page dirty.
  virtual BOOL OnApply();

  void OnFinalRelease() override;

 protected:
  BEGIN_INTERFACE_PART(PropertyPage, IPropertyPage2)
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
    STDMETHOD(EditProperty)(DISPID dispid) override;
  END_INTERFACE_PART(PropertyPage)

  DECLARE_INTERFACE_MAP()

 private:
  void ReleaseObjects();
  // The dialog's size in pixels, measured on a hidden instance.
  SIZE MeasureTemplate();

  UINT m_idCaption;
  IPropertyPageSite* m_pPageSite = nullptr;
  IUnknown** m_ppObjects = nullptr;
  ULONG m_nObjects = 0;
  BOOL m_bDirty = FALSE;
};
