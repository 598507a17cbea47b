// VOptionDlgMappleX: the style list, the colour fields, the text style,
// Apply, Cancel and the anchor layout.
#include "maps/mapplex/OptionDlgMappleX.h"

#include <commctrl.h>

#include <algorithm>
#include <new>

#include "ui/ColourDialog.h"
#include "util/LocaleText.h"

// Edits a working copy of the map's options, taken in the constructor and handed to the map by
// OnApply. The map style is the exception: OnStyleChanged sets it on the control at once, so a
// second copy from the start lets OnCancel undo it. OnInitDialog must fill m_styleNames first,
// because a list position is turned into a name through it. The map and its control may be missing
// at any time, so they are fetched anew through LiveMap and LiveControl and tested. The two
// brushes follow the two colours in the working copy.
const CLSID VOptionDlgMappleX::kClsid = {
    0x3CEA42DE, 0x08C3, 0x4503, {0xA6, 0xD7, 0xA3, 0x22, 0x08, 0x86, 0xC9, 0xC6}};

namespace {

// Shared by the pages of this class through GetPlacementStore, so a placement written here
// outlasts the page until the process ends.
int32_t s_placement[4] = {0, 0, 0, 0};

// Every control keeps its distance to the top; the label, the list, the
// font size and both colour fields stretch with the width, the label group
// both ways; the radio buttons stay.
const VAnchorRow kAnchors[] = {
    {VOptionDlgMappleX::kIdcStyleLabel, -1, -1, -1, -2, 0},
    {VOptionDlgMappleX::kIdcStyles, -1, -1, -1, -2, 0},
    {VOptionDlgMappleX::kIdcLabelGroup, -1, -1, -1, -1, 0},
    {VOptionDlgMappleX::kIdcFontSize, -1, -1, -1, -2, 0},
    {VOptionDlgMappleX::kIdcTextColour, -1, -1, -1, -2, 0},
    {VOptionDlgMappleX::kIdcBackColour, -1, -1, -1, -2, 0},
};

// The old brush is deleted here, so the caller must store the result in its place; null is allowed
// for the first brush.
HBRUSH ReplaceBrush(HBRUSH old, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  if (old != nullptr) ::DeleteObject(old);
  return brush;
}

}  // namespace

VOptionDlgMappleX::VOptionDlgMappleX(VMapWndMappleX* map)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_mapRef(map),
      m_colourChooser(&Ui::ChooseColourDialog) {
  // The style list is driven by CBEM messages, so the ComboBoxEx window class must be registered
  // before the dialog template is created.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_USEREX_CLASSES};
  ::InitCommonControlsEx(&init);
  if (map != nullptr) m_options = map->m_options;
  m_optionsStart = m_options;
  m_pFontBrush = ReplaceBrush(nullptr, m_options.ColFont);
  m_pBackBrush = ReplaceBrush(nullptr, m_options.ColFontBG);
}

VOptionDlgMappleX::~VOptionDlgMappleX() {
  // The window goes first, since OnCtlColor may still hand out the brushes while it lives.
  if (m_hWnd != nullptr) DestroyWindow();
  if (m_pFontBrush != nullptr) ::DeleteObject(m_pFontBrush);
  if (m_pBackBrush != nullptr) ::DeleteObject(m_pBackBrush);
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VOptionDlgMappleX::CreateObject() {
  return new (std::nothrow) VOptionDlgMappleX(nullptr);
}

VMappleXCtrl* VOptionDlgMappleX::LiveControl() const {
  VMapWndMappleX* map = LiveMap();
  return map != nullptr ? map->GetMapControl() : nullptr;
}

// Carries the font size alone. The style, the colours and the radio buttons are moved by
// OnStyleChanged, ChooseColour, OnInitDialog and OnApply.
void VOptionDlgMappleX::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, kIdcFontSize, m_options.FontSize);
}

BOOL VOptionDlgMappleX::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  StartLayout();
  if (VMappleXCtrl* control = LiveControl()) {
    // A negative count lists nothing, and 5000 styles are cut to 4096.
    const int count = std::clamp<int>(control->GetStyleCount(), 0, kMaxStyles);
    m_styleInUseKnown = control->GetCurrentStyle(m_styleInUse);
    // With no stored style the one in use is taken, so the loop below can select it.
    // m_optionsStart stays empty, which is how OnCancel knows to use m_styleInUse.
    if (m_options.MapStyle.IsEmpty() && m_styleInUseKnown)
      m_options.MapStyle = MappleXTextFromWide(m_styleInUse);
    HWND list = GetDlgItemHwnd(kIdcStyles);
    ::SendMessageA(list, CB_RESETCONTENT, 0, 0);
    m_styleNames.clear();
    // The first entry stays selected when no name matches the stored style.
    int selection = 0;
    for (int i = 0; i < count; ++i) {
      std::wstring name;
      control->GetStyleName(static_cast<int16_t>(i), name);
      // Added even when the name came back empty, so that index i here, in the list and in the
      // control means the same style.
      m_styleNames.push_back(name);
      // Wide items: the names show right whatever the process's code page.
      COMBOBOXEXITEMW item{};
      item.mask = CBEIF_TEXT | CBEIF_LPARAM;
      // An index of -1 appends, which keeps the control's order.
      item.iItem = -1;
      item.pszText = const_cast<wchar_t*>(m_styleNames.back().c_str());
      item.lParam = static_cast<LPARAM>(i);
      ::SendMessageW(list, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // Exact, letter case included.
      if (MappleXTextFromWide(name) == m_options.MapStyle) selection = i;
    }
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(selection), 0);
  }
  // Any stored value other than 1 or 2 selects the button for 0, the same fallback as in OnApply.
  const int radio = m_options.TextStyle == 1   ? kIdcTextStyle1
                    : m_options.TextStyle == 2 ? kIdcTextStyle2
                                               : kIdcTextStyle0;
  ::CheckRadioButton(m_hWnd, kIdcTextStyle1, kIdcTextStyle0, radio);
  UpdateData(FALSE);
  return TRUE;
}

void VOptionDlgMappleX::OnStyleChanged() {
  // Reads a font size typed so far into m_options; otherwise the UpdateData(FALSE) at the end
  // would overwrite it with the old one.
  UpdateData(TRUE);
  if (VMappleXCtrl* control = LiveControl()) {
    HWND list = GetDlgItemHwnd(kIdcStyles);
    const LRESULT selection = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    // Without a selection the list answers CB_ERR, which is negative and must not become an index.
    if (selection >= 0 && static_cast<size_t>(selection) < m_styleNames.size()) {
      const std::wstring& name = m_styleNames[static_cast<size_t>(selection)];
      m_options.MapStyle = MappleXTextFromWide(name);
      const HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
      control->SelectStyle(name);
      ::SetCursor(previous);
    }
  }
  UpdateData(FALSE);
}

void VOptionDlgMappleX::ChooseColour(COLORREF& colour, HBRUSH& brush, int fieldId) {
  if (!m_colourChooser) return;
  // The dialog works on a copy, so a cancelled choice leaves the colour and its brush as they
  // were.
  COLORREF chosen = colour;
  if (!m_colourChooser(m_hWnd, chosen)) return;
  colour = chosen;
  brush = ReplaceBrush(brush, colour);
  // The colour fields are statics, which the change tracking does not see.
  m_bDirty = TRUE;
  SetControlStatus(fieldId, TRUE);
  if (m_pPageSite != nullptr) m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
  // The repaint makes the fields ask OnCtlColor again and so pick up the new brush.
  if (m_hWnd != nullptr) Invalidate(TRUE);
}

void VOptionDlgMappleX::OnChooseFontColour() {
  ChooseColour(m_options.ColFont, m_pFontBrush, kIdcTextColour);
}

void VOptionDlgMappleX::OnChooseBackColour() {
  ChooseColour(m_options.ColFontBG, m_pBackBrush, kIdcBackColour);
}

int VOptionDlgMappleX::OnApply() {
  // Without a window there are no buttons to read, and the stored text style is kept.
  if (m_hWnd != nullptr) {
    m_options.TextStyle = ::IsDlgButtonChecked(m_hWnd, kIdcTextStyle1) == BST_CHECKED   ? 1
                          : ::IsDlgButtonChecked(m_hWnd, kIdcTextStyle2) == BST_CHECKED ? 2
                                                                                        : 0;
  }
  if (VMapWndMappleX* map = LiveMap()) map->ApplyOptions(m_options);
  return 1;
}

void VOptionDlgMappleX::OnCancel() {
  VMappleXCtrl* control = LiveControl();
  if (control == nullptr) return;
  std::wstring inUse;
  if (control->GetCurrentStyle(inUse)) {
    // Nothing stored at the start: the style the control showed then.
    const std::wstring start = m_optionsStart.MapStyle.IsEmpty()
                                   ? (m_styleInUseKnown ? m_styleInUse : std::wstring())
                                   : MappleXTextToWide(m_optionsStart.MapStyle);
    // The style is set again only when it differs, ignoring case; an unknown start style leaves
    // the control alone.
    if (!start.empty() && !Base::WideEqualNoCase(inUse, start)) control->SelectStyle(start);
  }
  ::SendMessageA(control->GetMapWindow(), WM_LBUTTONUP, 0, 0);
}

BOOL VOptionDlgMappleX::OnHelp() {
  VMapWndMappleX* map = LiveMap();
  if (map == nullptr) return FALSE;
  map->ShowHelp(kIddPage);
  return TRUE;
}

int32_t* VOptionDlgMappleX::GetPlacementStore() { return s_placement; }

void VOptionDlgMappleX::DoLayout(bool record) {
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}

HRESULT VOptionDlgMappleX::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}

BOOL VOptionDlgMappleX::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The base class sees the command first; its answer counts only for commands not handled below.
  const BOOL base = VOlePropertyPage::OnCommand(wParam, lParam);
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kIdcStyles && code == CBN_SELCHANGE) {
    OnStyleChanged();
    return TRUE;
  }
  if (code == STN_CLICKED && id == kIdcTextColour) {
    OnChooseFontColour();
    return TRUE;
  }
  if (code == STN_CLICKED && id == kIdcBackColour) {
    OnChooseBackColour();
    return TRUE;
  }
  return base;
}

HBRUSH VOptionDlgMappleX::OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) {
  HBRUSH brush = VOlePropertyPage::OnCtlColor(hDC, hWnd, nCtlColor);
  // The colour fields are statics, so other control kinds keep the base class's brush.
  if (nCtlColor != CTLCOLOR_STATIC || hWnd == nullptr) return brush;
  const int id = ::GetDlgCtrlID(hWnd);
  if (id == kIdcTextColour) return m_pFontBrush;
  if (id == kIdcBackColour) return m_pBackBrush;
  return brush;
}

int VOptionDlgMappleX::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  const int result = VOlePropertyPage::OnCreate(lpCreateStruct);
  // A result of -1 means that creation failed, so the window is not raised then.
  if (result != -1) ::BringWindowToTop(m_hWnd);
  return result;
}

void VOptionDlgMappleX::OnSize(UINT nType, int cx, int cy) {
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

BOOL VOptionDlgMappleX::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}
