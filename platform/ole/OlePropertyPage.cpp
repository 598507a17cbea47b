// COlePropertyPage: IPropertyPage2 on a child dialog.
#include "platform/ole/OlePropertyPage.h"

#include <new>

BEGIN_INTERFACE_MAP(COlePropertyPage, CDialog)
  INTERFACE_PART(COlePropertyPage, IID_IPropertyPage, PropertyPage)
  INTERFACE_PART(COlePropertyPage, IID_IPropertyPage2, PropertyPage)
END_INTERFACE_MAP()

COlePropertyPage::COlePropertyPage(UINT idTemplate, UINT idCaption)
    : CDialog(idTemplate), m_idCaption(idCaption) {
  m_lpszTemplateName = MAKEINTRESOURCEA(idTemplate);
  AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage() {
  if (m_hWnd) DestroyWindow();
  ReleaseObjects();
  if (m_pPageSite) m_pPageSite->Release();
  AfxOleUnlockApp();
}

void COlePropertyPage::OnFinalRelease() { delete this; }

void COlePropertyPage::ReleaseObjects() {
  for (ULONG i = 0; i < m_nObjects; ++i)
    if (m_ppObjects[i]) m_ppObjects[i]->Release();
  delete[] m_ppObjects;
  m_ppObjects = nullptr;
  m_nObjects = 0;
}

void COlePropertyPage::SetModifiedFlag(BOOL bModified) {
  const BOOL changed = bModified != m_bDirty;
  m_bDirty = bModified;
  if (changed && m_pPageSite)
    m_pPageSite->OnStatusChange(bModified ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_CLEAN);
}

BOOL COlePropertyPage::OnApply() { return UpdateData(TRUE); }

SIZE COlePropertyPage::MeasureTemplate() {
  SIZE size{0, 0};
  HINSTANCE hInst = nullptr;
  LPCDLGTEMPLATE lpTemplate = FindTemplate(&hInst);
  if (!lpTemplate) return size;
  // A hidden owner so the child template can be laid out by the dialog manager.
  HWND owner = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
  if (!owner) return size;
  HWND probe = ::CreateDialogIndirectParamA(hInst, lpTemplate, owner, nullptr, 0);
  if (probe) {
    RECT rc{};
    ::GetWindowRect(probe, &rc);
    size.cx = rc.right - rc.left;
    size.cy = rc.bottom - rc.top;
    ::DestroyWindow(probe);
  }
  ::DestroyWindow(owner);
  return size;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::SetPageSite(IPropertyPageSite* pPageSite) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (pPageSite && pThis->m_pPageSite) return E_UNEXPECTED;
  if (pThis->m_pPageSite) pThis->m_pPageSite->Release();
  pThis->m_pPageSite = pPageSite;
  if (pPageSite) pPageSite->AddRef();
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::Activate(HWND hWndParent, LPCRECT pRect, BOOL) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (!pRect) return E_POINTER;
  if (pThis->m_hWnd) return S_OK;
  HINSTANCE hInst = nullptr;
  LPCDLGTEMPLATE lpTemplate = pThis->FindTemplate(&hInst);
  if (!lpTemplate) return E_FAIL;
  if (!pThis->CreateFromTemplate(lpTemplate, hWndParent, hInst)) return E_OUTOFMEMORY;
  ::SetWindowPos(pThis->m_hWnd, nullptr, pRect->left, pRect->top, pRect->right - pRect->left,
                 pRect->bottom - pRect->top, SWP_NOZORDER | SWP_NOACTIVATE);
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::Deactivate() {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (pThis->m_hWnd) pThis->DestroyWindow();
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::GetPageInfo(PROPPAGEINFO* pPageInfo) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (!pPageInfo) return E_POINTER;
  CString caption;
  if (!caption.LoadString(pThis->m_idCaption)) caption = "Untitled";
  const int n = MultiByteToWideChar(CP_ACP, 0, caption, -1, nullptr, 0);
  auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof(OLECHAR) * (n > 0 ? n : 1)));
  if (!title) return E_OUTOFMEMORY;
  title[0] = 0;
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, caption, -1, title, n);
  pPageInfo->cb = sizeof(PROPPAGEINFO);
  pPageInfo->pszTitle = title;
  pPageInfo->size = pThis->MeasureTemplate();
  pPageInfo->pszDocString = nullptr;
  pPageInfo->pszHelpFile = nullptr;
  pPageInfo->dwHelpContext = 0;
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::SetObjects(ULONG cObjects, IUnknown** ppUnk) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (cObjects && !ppUnk) return E_POINTER;
  IUnknown** objects = nullptr;
  if (cObjects) {
    objects = new (std::nothrow) IUnknown*[cObjects];
    if (!objects) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < cObjects; ++i) {
      objects[i] = ppUnk[i];
      if (objects[i]) objects[i]->AddRef();
    }
  }
  pThis->ReleaseObjects();
  pThis->m_ppObjects = objects;
  pThis->m_nObjects = cObjects;
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::Show(UINT nCmdShow) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (!pThis->m_hWnd) return E_UNEXPECTED;
  ::ShowWindow(pThis->m_hWnd, static_cast<int>(nCmdShow));
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::Move(LPCRECT pRect) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (!pRect) return E_POINTER;
  if (!pThis->m_hWnd) return E_UNEXPECTED;
  ::MoveWindow(pThis->m_hWnd, pRect->left, pRect->top, pRect->right - pRect->left,
               pRect->bottom - pRect->top, TRUE);
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::IsPageDirty() {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  return pThis->m_bDirty ? S_OK : S_FALSE;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::Apply() {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (!pThis->m_bDirty) return S_OK;
  if (pThis->m_hWnd && !pThis->OnApply()) return E_FAIL;
  pThis->SetModifiedFlag(FALSE);
  return S_OK;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::Help(LPCOLESTR) { return E_NOTIMPL; }

STDMETHODIMP COlePropertyPage::XPropertyPage::TranslateAccelerator(MSG* pMsg) {
  METHOD_PROLOGUE(COlePropertyPage, PropertyPage)
  if (!pMsg) return E_POINTER;
  if (pThis->m_hWnd && ::IsDialogMessageA(pThis->m_hWnd, pMsg)) return S_OK;
  return S_FALSE;
}

STDMETHODIMP COlePropertyPage::XPropertyPage::EditProperty(DISPID) { return E_NOTIMPL; }
