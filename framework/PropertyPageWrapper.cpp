// VPropertyPageWrapper: attaching the page, the initial size, resizing with
// anchored buttons and the size grip, apply, cancel and help, key routing,
// and the page site.
#include "framework/PropertyPageWrapper.h"

#include <algorithm>

#include "framework/LanguageCode.h"
#include "platform/ComBoundary.h"
#include "platform/ole/Module.h"

// Hosts a COM property page in a modal dialog and carries it from attachment to release. The
// constructor only stores the page object; OnCreate asks it for IPropertyPage and hands over the
// site, and OnInitDialog sizes the frame, activates the page and shows it. From then on m_spPage
// and m_bPageActive decide whether resizes and keys reach the page. OnDestroy detaches the page
// while the frame's window still exists, and the destructor deletes the page object last.
BEGIN_INTERFACE_MAP(VPropertyPageWrapper, CDialog)
  INTERFACE_PART(VPropertyPageWrapper, IID_IPropertyPageSite, PropertyPageSite)
END_INTERFACE_MAP()

BEGIN_COMMAND_MAP(VPropertyPageWrapper, CDialog)
  ON_COMMAND(VPropertyPageWrapper::kIdcApply, &VPropertyPageWrapper::OnOkButton)
  ON_COMMAND(VPropertyPageWrapper::kIdcCancel, &VPropertyPageWrapper::OnCancelButton)
  ON_COMMAND(VPropertyPageWrapper::kIdcHelp, &VPropertyPageWrapper::OnHelpButton)
END_COMMAND_MAP()

namespace {

// One store shared by all wrappers, so its contents outlast a single frame.
int32_t s_placement[4] = {0, 0, 0, 0};

// The three buttons keep their size and their distances to the right and
// bottom edges.
const VAnchorRow kAnchors[] = {
    {VPropertyPageWrapper::kIdcApply, kAnchorKeepSize, kAnchorKeepSize, kAnchorWindowEdge,
     kAnchorWindowEdge, 0},
    {VPropertyPageWrapper::kIdcCancel, kAnchorKeepSize, kAnchorKeepSize, kAnchorWindowEdge,
     kAnchorWindowEdge, 0},
    {VPropertyPageWrapper::kIdcHelp, kAnchorKeepSize, kAnchorKeepSize, kAnchorWindowEdge,
     kAnchorWindowEdge, 0},
};

// Room between the page and the button strip besides the buttons' height.
constexpr int kPageGap = 10;

// The caller of GetPageInfo owns these strings. CoTaskMemFree ignores null, so a zeroed structure
// may be passed even after a failed call.
void FreePageInfo(PROPPAGEINFO& info) {
  ::CoTaskMemFree(info.pszTitle);
  ::CoTaskMemFree(info.pszDocString);
  ::CoTaskMemFree(info.pszHelpFile);
}

}  // namespace

VPropertyPageWrapper::VPropertyPageWrapper(IPageHostOwner* owner, VOlePropertyPage* page,
                                           UINT titleId, uint32_t language)
    : CDialog(kIddWrapper), m_pControl(owner), m_pPage(page), m_nLanguage(language),
      m_nTitleId(titleId) {}

VPropertyPageWrapper::~VPropertyPageWrapper() {
  // Must happen here: in a base destructor the overrides of this class, OnDestroy among them,
  // would no longer be reached.
  if (m_hWnd != nullptr) DestroyWindow();
  // A page still attached gives its interface back before the object goes;
  // the page object was made with its creator's reference, which is ours.
  m_spPage.Reset();
  delete m_pPage;
  m_pPage = nullptr;
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

// Affects only the starting size computed in OnInitDialog. The limits for dragging come from the
// page's own size.
void VPropertyPageWrapper::SetMinTrackSize(int32_t width, int32_t height) {
  m_nMinPageWidth = width;
  m_nMinPageHeight = height;
}

// Objects are withdrawn and the page hidden before Deactivate destroys its window; the interface
// goes last. Without a page this does nothing, so repeated calls are harmless.
void VPropertyPageWrapper::DetachPage() {
  if (!m_spPage) return;
  m_spPage->SetObjects(0, nullptr);
  m_spPage->Show(SW_HIDE);
  m_spPage->Deactivate();
  m_spPage.Reset();
  m_bPageActive = false;
}

// The old page is detached before the new one is tried, so a refused site leaves the frame with no
// page. Attaching does not activate: that happens only in OnInitDialog.
bool VPropertyPageWrapper::SetPage(IPropertyPage* page) {
  // The caller's reference comes with the argument and is ours to release.
  Base::ComPtr<IPropertyPage> incoming;
  incoming.Attach(page);
  DetachPage();
  if (!incoming) return true;
  const HRESULT hr = incoming->SetPageSite(&m_xPropertyPageSite);
  if (FAILED(hr)) return false;
  m_spPage = incoming;
  return true;
}

int VPropertyPageWrapper::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (m_pPage != nullptr) {
    auto* part = static_cast<IPropertyPage*>(m_pPage->GetInterface(&IID_IPropertyPage));
    IPropertyPage* page = nullptr;
    const HRESULT hr = part != nullptr
                           ? part->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&page))
                           : E_NOINTERFACE;
    // A page that cannot be framed ends the frame before it shows.
    if (FAILED(hr) && hr != E_NOINTERFACE) return -1;
    // Reached with null after E_NOINTERFACE, in which case the frame opens empty.
    if (page != nullptr && !SetPage(page)) return -1;
  }
  CString title;
  if (title.LoadString(m_nTitleId)) SetWindowText(title);
  return CDialog::OnCreate(lpCreateStruct);
}

int VPropertyPageWrapper::ApplyButtonHeight() const {
  HWND button = ::GetDlgItem(m_hWnd, kIdcApply);
  if (button == nullptr) return 0;
  RECT rc{};
  ::GetWindowRect(button, &rc);
  return rc.bottom - rc.top;
}

RECT VPropertyPageWrapper::PageArea() const {
  RECT area{};
  ::GetClientRect(m_hWnd, &area);
  // With a client height of 300 and a button height of 23, the page gets 300 - 33 = 267. A client
  // area lower than the strip gives an empty area, not an inverted one.
  area.bottom -= ApplyButtonHeight() + kPageGap;
  if (area.bottom < area.top) area.bottom = area.top;
  return area;
}

BOOL VPropertyPageWrapper::OnInitDialog() {
  if (!CDialog::OnInitDialog()) return FALSE;
  StartLayout();
  SIZE page{0, 0};
  if (m_spPage) {
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    if (SUCCEEDED(m_spPage->GetPageInfo(&info))) page = info.size;
    FreePageInfo(info);
  }
  const int h = ApplyButtonHeight();
  // Three button heights are added for the strip and the frame's own borders. A 400 x 300 page
  // with buttons 23 high gives a limit of 400 x 369; a minimum page width of 500 would widen the
  // first window to 500 but leave the limit at 400.
  m_nMinTrackWidth = page.cx;
  m_nMinTrackHeight = page.cy + 3 * h;
  // This sends WM_SIZE at once; m_bPageActive is still false, so OnSize does not move a page that
  // has no window yet.
  SetWindowPos(nullptr, 0, 0, std::max<int32_t>(page.cx, m_nMinPageWidth),
               std::max<int32_t>(page.cy, m_nMinPageHeight) + 3 * h,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_spPage) {
    // The page gets its final area at once rather than at the next resize.
    const RECT area = PageArea();
    if (FAILED(m_spPage->Activate(m_hWnd, &area, TRUE))) {
      // EndDialog only marks the dialog for closing, so the handler still returns normally and
      // DoModal then gives -1.
      EndDialog(-1);
      return TRUE;
    }
    m_bPageActive = true;
    if (FAILED(m_spPage->Show(SW_SHOW))) {
      EndDialog(-1);
      return TRUE;
    }
  }
  return TRUE;
}

void VPropertyPageWrapper::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  LayoutAfterSize();
  if (m_spPage && m_bPageActive) {
    const RECT area = PageArea();
    m_spPage->Move(&area);
  }
}

// The edge opposite the dragged one stays put. Dragging the left edge to 150 with right at 300 and
// a minimum of 200 sets left to 100; for edges that do not involve the left side, right moves
// instead.
void VPropertyPageWrapper::LimitSizingRect(UINT edge, RECT* rect, int32_t minWidth,
                                           int32_t minHeight) {
  if (rect == nullptr) return;
  if (rect->right - rect->left < minWidth) {
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
      rect->left = rect->right - minWidth;
    else
      rect->right = rect->left + minWidth;
  }
  if (rect->bottom - rect->top < minHeight) {
    if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
      rect->top = rect->bottom - minHeight;
    else
      rect->bottom = rect->top + minHeight;
  }
}

void VPropertyPageWrapper::OnSizing(UINT fwSide, LPRECT pRect) {
  CDialog::OnSizing(fwSide, pRect);
  // An empty frame has a track width of 0 and falls back to the initial width.
  LimitSizingRect(fwSide, pRect, m_nMinTrackWidth > 0 ? m_nMinTrackWidth : m_nInitialWidth,
                  m_nMinTrackHeight > 0 ? m_nMinTrackHeight : m_nInitialHeight);
}

void VPropertyPageWrapper::OnPaint() {
  CDialog::OnPaint();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  RECT grip{client.right - ::GetSystemMetrics(SM_CXHSCROLL),
            client.bottom - ::GetSystemMetrics(SM_CYVSCROLL), client.right, client.bottom};
  // Drawn after the base class has painted, so the grip is not covered by its background.
  if (HDC dc = ::GetDC(m_hWnd)) {
    ::DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    ::ReleaseDC(m_hWnd, dc);
  }
  // The help button lies over the grip's corner: it paints last.
  if (HWND help = ::GetDlgItem(m_hWnd, kIdcHelp)) ::InvalidateRect(help, nullptr, TRUE);
}

void VPropertyPageWrapper::OnOkButton() {
  // E_FAIL keeps the frame open with the page still attached, so the user can correct the input.
  // Without a page the button just closes.
  if (m_spPage && m_spPage->Apply() == E_FAIL) return;
  CDialog::OnOK();
}

void VPropertyPageWrapper::OnCancelButton() { OnCancel(); }

void VPropertyPageWrapper::OnCancel() {
  // The page object is told before the dialog ends, while its page is still attached.
  if (m_pPage != nullptr) m_pPage->OnCancel();
  EndDialog(IDCANCEL);
}

void VPropertyPageWrapper::OnHelpButton() {
  if (m_pControl != nullptr && m_pPage != nullptr) m_pControl->ShowHelp(m_pPage->m_idDlg, 1);
}

BOOL VPropertyPageWrapper::OnHelpInfo(HELPINFO*) {
  OnHelpButton();
  return TRUE;
}

void VPropertyPageWrapper::OnDestroy() {
  // The page's window is a child of this one, so it must be deactivated before the frame's window
  // is gone.
  DetachPage();
  CDialog::OnDestroy();
}

// The frame's own handling comes first, then the parent's, then the page's accelerators, and
// dialog navigation last. Only key messages are offered to the page, and only while the frame is
// visible.
BOOL VPropertyPageWrapper::PreTranslateMessage(MSG* pMsg) {
  if (pMsg == nullptr) return FALSE;
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd))) {
    if (parent->PreTranslateMessage(pMsg)) return TRUE;
  }
  const bool key = pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST;
  if (key && m_spPage && ::IsWindowVisible(m_hWnd) && m_spPage->TranslateAccelerator(pMsg) == S_OK)
    return TRUE;
  return PreTranslateInput(pMsg);
}

int32_t* VPropertyPageWrapper::GetPlacementStore() { return s_placement; }

void VPropertyPageWrapper::DoLayout(bool record) {
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}

// ---------------------------------------------------------------------------
// IPropertyPageSite

STDMETHODIMP VPropertyPageWrapper::XPropertyPageSite::OnStatusChange(DWORD) {
  // Status changes are accepted without effect; the apply button does not depend on them.
  return S_OK;
}

STDMETHODIMP VPropertyPageWrapper::XPropertyPageSite::GetLocaleID(LCID* pLocaleID) {
  METHOD_PROLOGUE(VPropertyPageWrapper, PropertyPageSite)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (pLocaleID == nullptr) return E_POINTER;
  *pLocaleID = Base::LocaleOfLanguage(pThis->m_nLanguage);
  return S_OK;
}

STDMETHODIMP VPropertyPageWrapper::XPropertyPageSite::GetPageContainer(IUnknown**) {
  // The page gets no access to the frame's container.
  return E_FAIL;
}

STDMETHODIMP VPropertyPageWrapper::XPropertyPageSite::TranslateAccelerator(MSG* pMsg) {
  METHOD_PROLOGUE(VPropertyPageWrapper, PropertyPageSite)
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // The qualified call bypasses the wrapper's own PreTranslateMessage, which would offer the key
  // to the page again and could recurse without end. S_FALSE tells the page that the message is
  // still unhandled.
  return Base::ComBoundary(
      [&]() -> HRESULT { return pThis->CWnd::PreTranslateMessage(pMsg) ? S_OK : S_FALSE; });
}
