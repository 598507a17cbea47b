// Ui::Controls::VCustomMFCToolTipCtrl: the provider-fed enhanced tooltip.
#include "ui/CustomMFCToolTipCtrl.h"

#include "ui/UXTheme.h"

namespace Ui::Controls {

// Draws tooltips whose texts come from a provider object. OnCreate installs the look built by
// MakeStyledParams when a theme object exists. From then on OnDrawLabel asks the provider for both
// texts on each call, measures or paints the label itself and leaves the description in
// m_strDescription. That stored text links one call to the next, because it decides the font and
// vertical alignment before it is replaced.
VCustomMFCToolTipCtrl::VCustomMFCToolTipCtrl(ICustomMFCToolTipTextProvider* provider)
    : m_pTextProvider(provider) {}

VCustomMFCToolTipCtrl::~VCustomMFCToolTipCtrl() = default;

CMFCToolTipInfo VCustomMFCToolTipCtrl::MakeStyledParams() {
  CMFCToolTipInfo params;
  params.m_bBalloonTooltip = FALSE;
  params.m_bBoldLabel = TRUE;
  params.m_bDrawIcon = TRUE;
  params.m_bDrawDescription = TRUE;
  params.m_bRoundedCorners = TRUE;
  params.m_bDrawSeparator = TRUE;
  params.m_bVislManagerTheme = FALSE;
  params.m_nMaxDescrWidth = 200;
  params.m_nGradientAngle = -1;
  params.m_clrFill = 0xFFFFFF;
  params.m_clrFillGradient = GetSysColor(COLOR_BTNFACE);
  params.m_clrText = GetSysColor(COLOR_GRAYTEXT);
  params.m_clrBorder = GetSysColor(COLOR_3DDKSHADOW);
  return params;
}

int VCustomMFCToolTipCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base class must create its part first; -1 tells Windows to abandon the window.
  if (CMFCToolTipCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  if (Ui::Theme::VUXTheme::GetUXThemePtr()) {
    const CMFCToolTipInfo params = MakeStyledParams();
    SetParams(&params);
  }
  return 1;
}

SIZE VCustomMFCToolTipCtrl::OnDrawLabel(HDC dc, RECT rect, bool calcOnly) {
  SIZE size = {0, 0};
  if (!dc || !m_pTextProvider) return size;
  CString label;
  CString description;
  m_pTextProvider->GetToolTipText(label, description);

  const bool drawDescription = m_params.m_bDrawDescription && !m_strDescription.IsEmpty();
  const HFONT font =
      drawDescription && m_params.m_bBoldLabel ? GetBoldToolTipFont() : GetToolTipFont();
  const HGDIOBJ oldFont = SelectObject(dc, font);

  // GetTextExtentPoint32A measures a single line and ignores breaks, so a label with a newline
  // goes through DrawTextA both for measuring and for painting.
  if (label.Find('\n') >= 0) {
    UINT format = DT_NOPREFIX;
    if (calcOnly) format |= DT_CALCRECT;
    const int width = rect.right - rect.left;
    const int height = DrawTextA(dc, label.GetString(), label.GetLength(), &rect, format);
    size = {width, height};
  } else if (calcOnly) {
    GetTextExtentPoint32A(dc, label.GetString(), label.GetLength(), &size);
  } else {
    UINT format = DT_LEFT | DT_NOCLIP | DT_SINGLELINE;
    // With no description below it, the label is centred in the rectangle; DT_VCENTER works only
    // together with DT_SINGLELINE.
    if (!drawDescription) format |= DT_VCENTER;
    if (IsRibbonButton()) format |= DT_NOPREFIX;
    const int width = rect.right - rect.left;
    const int height = DrawTextA(dc, label.GetString(), label.GetLength(), &rect, format);
    size = {width, height};
  }

  if (oldFont) SelectObject(dc, oldFont);
  m_strDescription = description;
  return size;
}

}  // namespace Ui::Controls
