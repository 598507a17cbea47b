// CMFCToolTipCtrl: the self-painting tooltip on the common-controls tooltip
// window.
#include "platform/ole/ToolTipCtrl.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// Wraps the common-controls tooltip window and adds a tip that measures and paints itself. When
// the control is about to show or resize the tip, OnWndMsg replaces the proposed size with the one
// from MeasureTip; OnPaint later lays out the same label and description inside that size. Both go
// through the virtual drawing methods, once to measure and once to draw, so an override must give
// the same size in both passes. The label has to be handled before the description, because
// drawing the label may set the description text. The fonts are shared by all tips and must not be
// deleted by callers.
HFONT MakeToolTipFont(bool bold) {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof(metrics);
  LOGFONTA font = {};
  // If the system metrics can't be read, the stock GUI font supplies the description to build
  // from, so the bold form still works.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
    font = metrics.lfStatusFont;
  } else {
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
  }
  if (bold) font.lfWeight = FW_BOLD;
  HFONT made = CreateFontIndirectA(&font);
  // A failed creation falls back to the stock font, which in the bold case is simply not bold.
  return made ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

CMFCToolTipCtrl::CMFCToolTipCtrl(const CMFCToolTipInfo* params) {
  if (params) m_params = *params;
}

CMFCToolTipCtrl::~CMFCToolTipCtrl() = default;

HFONT CMFCToolTipCtrl::GetToolTipFont() {
  // Made on the first call and kept; a later change of the system font is not picked up.
  static const HFONT font = MakeToolTipFont(false);
  return font;
}

HFONT CMFCToolTipCtrl::GetBoldToolTipFont() {
  static const HFONT font = MakeToolTipFont(true);
  return font;
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | style, CW_USEDEFAULT,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr,
                  nullptr);
}

BOOL CToolTipCtrl::AddTool(CWnd* window, const char* text, const RECT* rect, UINT_PTR id) {
  // No subclassing flag is set for the tool below, so the tooltip sees the mouse only through
  // messages passed to RelayEvent.
  if (!m_hWnd || !window) return FALSE;
  TTTOOLINFOA info = {};
  // The size without the structure's last reserved field, because older common controls reject the
  // full one.
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = window->m_hWnd;
  // A rectangle counts only with a nonzero id. With a rectangle but id 0 the rectangle is ignored
  // and the whole window becomes the tool.
  if (rect && id != 0) {
    info.uId = id;
    info.rect = *rect;
  } else {
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(window->m_hWnd);
  }
  info.lpszText = const_cast<char*>(text ? text : "");
  return SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR id, const RECT& rect) {
  if (!m_hWnd || !window) return;
  TTTOOLINFOA info = {};
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = window->m_hWnd;
  info.uId = id;
  info.rect = rect;
  SendMessage(TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* window, UINT_PTR id) {
  if (!m_hWnd || !window) return;
  TTTOOLINFOA info = {};
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.hwnd = window->m_hWnd;
  // Window and id together name the tool, so for a whole-window tool the id is the window handle
  // cast to UINT_PTR, as AddTool stored it.
  info.uId = id;
  info.lpszText = const_cast<char*>(text ? text : "");
  SendMessage(TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::SetDelayTime(DWORD duration, int milliseconds) {
  // The time travels in the low word alone, so it has to fit 16 bits.
  if (m_hWnd) SendMessage(TTM_SETDELAYTIME, duration, MAKELPARAM(milliseconds, 0));
}

void CToolTipCtrl::Activate(BOOL activate) {
  if (m_hWnd) SendMessage(TTM_ACTIVATE, activate, 0);
}

int CToolTipCtrl::SetMaxTipWidth(int width) {
  // Returns the previous maximum width, or -1 when there is no window.
  return m_hWnd ? static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)) : -1;
}

void CToolTipCtrl::Pop() {
  if (m_hWnd) SendMessage(TTM_POP, 0, 0);
}

void CToolTipCtrl::RelayEvent(const MSG* message) {
  if (m_hWnd && message) SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
}

void CToolTipCtrl::RelayEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = {};
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = 0;
  // Each half is widened as a signed value, because coordinates left of or above the origin are
  // negative: a low word of 0xFFF6 becomes -10, not 65526.
  msg.pt = POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  RelayEvent(&msg);
}

void CMFCToolTipCtrl::SetParams(const CMFCToolTipInfo* params) {
  m_params = params ? *params : CMFCToolTipInfo();
}

CString CMFCToolTipCtrl::GetToolText() const {
  // Without a window or a current tool the text is empty, and MeasureTip then shows a tip only if
  // there is a description.
  if (!m_hWnd) return CString();
  // The current tool; its text into a buffer of ours.
  char buffer[1024] = {};
  TTTOOLINFOA info = {};
  info.cbSize = TTTOOLINFOA_V2_SIZE;
  info.lpszText = buffer;
  if (!SendMessage(TTM_GETCURRENTTOOLA, 0, reinterpret_cast<LPARAM>(&info))) return CString();
  buffer[sizeof(buffer) - 1] = '\0';
  return CString(buffer);
}

SIZE CMFCToolTipCtrl::OnDrawLabel(HDC dc, RECT rect, bool calcOnly) {
  SIZE size = {0, 0};
  if (!dc) return size;
  CString label = GetToolText();
  const HGDIOBJ old = SelectObject(dc, GetToolTipFont());
  if (calcOnly) {
    // Measuring ignores rect and returns the text's own extent; drawing returns the width of rect
    // with the height of the line.
    GetTextExtentPoint32A(dc, label.GetString(), label.GetLength(), &size);
  } else {
    const int height = DrawTextA(dc, label.GetString(), label.GetLength(), &rect,
                                 DT_LEFT | DT_NOCLIP | DT_SINGLELINE | DT_NOPREFIX);
    size = {rect.right - rect.left, height};
  }
  // The shared font must not stay selected in a context that the caller is about to delete or
  // release.
  SelectObject(dc, old);
  return size;
}

SIZE CMFCToolTipCtrl::OnDrawDescription(HDC dc, RECT rect, bool calcOnly) {
  SIZE size = {0, 0};
  if (!dc || m_strDescription.IsEmpty()) return size;
  const HGDIOBJ old = SelectObject(dc, GetToolTipFont());
  UINT format = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
  if (calcOnly) {
    // As wide as the longest line, wrapped at the maximum width.
    rect.right = rect.left + std::max(m_params.m_nMaxDescrWidth, 1);
    // With this flag DrawText paints nothing and rewrites rect to fit the text, which is where the
    // width below comes from.
    format |= DT_CALCRECT;
  }
  const int height = DrawTextA(dc, m_strDescription.GetString(), m_strDescription.GetLength(),
                               &rect, format);
  size = {rect.right - rect.left, height};
  SelectObject(dc, old);
  return size;
}

SIZE CMFCToolTipCtrl::MeasureTip() {
  // A memory context is enough for measuring, and none is at hand because this runs before the tip
  // is painted.
  HDC dc = CreateCompatibleDC(nullptr);
  SIZE label = {0, 0};
  SIZE description = {0, 0};
  if (dc) {
    const int screenWidth = std::max(GetSystemMetrics(SM_CXSCREEN), 200);
    // Half the screen is an upper bound offered to overrides; the base methods do not use this
    // width when measuring.
    RECT area = {0, 0, screenWidth / 2, 0};
    label = OnDrawLabel(dc, area, true);
    if (m_params.m_bDrawDescription) description = OnDrawDescription(dc, area, true);
    DeleteDC(dc);
  }
  // Nothing to say: no tip at all.
  if (label.cx <= 0 && description.cy <= 0) return SIZE{0, 0};
  int width = std::max(label.cx, description.cx);
  int height = label.cy;
  if (description.cy > 0) height += kSeparatorSpace + description.cy;
  // Each side takes the margin of 4 plus 1 for the frame, the same inset OnPaint uses. A label of
  // 60x13 with a description of 120x26 gives a width of 120 + 10 = 130 and a height of 13 + 6 + 26
  // + 10 = 55.
  return SIZE{width + 2 * kMargin + 2, height + 2 * kMargin + 2};
}

COLORREF CMFCToolTipCtrl::FillColor() const {
  return m_params.m_clrFill == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : m_params.m_clrFill;
}

COLORREF CMFCToolTipCtrl::TextColor() const {
  return m_params.m_clrText == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : m_params.m_clrText;
}

COLORREF CMFCToolTipCtrl::BorderColor() const {
  return m_params.m_clrBorder == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWFRAME)
                                             : m_params.m_clrBorder;
}

// Reports the background as done, because OnPaint fills the whole client area; erasing first would
// only flicker.
BOOL CMFCToolTipCtrl::OnEraseBkgnd(HDC) { return TRUE; }

void CMFCToolTipCtrl::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(&client);

  HBRUSH fill = CreateSolidBrush(FillColor());
  if (fill) {
    FillRect(dc, &client, fill);
    DeleteObject(fill);
  }
  HBRUSH border = CreateSolidBrush(BorderColor());
  if (border) {
    FrameRect(dc, &client, border);
    DeleteObject(border);
  }

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, TextColor());
  RECT inner = client;
  InflateRect(&inner, -(kMargin + 1), -(kMargin + 1));
  // The label takes its own height; the description (set while the label is
  // drawn) goes below it.
  RECT labelRect = inner;
  // This measuring pass also gives an override the chance to set the description before the test
  // below reads it.
  const SIZE labelSize = OnDrawLabel(dc, labelRect, true);
  if (m_params.m_bDrawDescription && !m_strDescription.IsEmpty()) {
    // Without a description the label keeps the whole inner area. With one it ends at its own
    // height, but not below the inner edge.
    labelRect.bottom = std::min(inner.bottom, inner.top + static_cast<int>(labelSize.cy));
  }
  OnDrawLabel(dc, labelRect, false);
  if (m_params.m_bDrawDescription && !m_strDescription.IsEmpty()) {
    RECT descriptionRect = inner;
    descriptionRect.top = labelRect.bottom + kSeparatorSpace;
    if (m_params.m_bDrawSeparator) {
      HPEN pen = CreatePen(PS_SOLID, 1, BorderColor());
      if (pen) {
        const HGDIOBJ old = SelectObject(dc, pen);
        // The line runs through the middle of the gap: with the label ending at 18, it is drawn at
        // 21 and the description starts at 24.
        const int y = labelRect.bottom + kSeparatorSpace / 2;
        MoveToEx(dc, inner.left, y, nullptr);
        LineTo(dc, inner.right, y);
        // The pen has to be deselected first, since GDI does not delete an object still in use.
        SelectObject(dc, old);
        DeleteObject(pen);
      }
    }
    OnDrawDescription(dc, descriptionRect, false);
  }
  EndPaint(m_hWnd, &paint);
}

BOOL CMFCToolTipCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_WINDOWPOSCHANGING) {
    auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
    const bool showing = pos && (pos->flags & SWP_SHOWWINDOW) != 0;
    // Size changes of a hidden tip are left alone; it is measured anyway when it is shown.
    const bool resizing = pos && (pos->flags & SWP_NOSIZE) == 0 && IsWindowVisible();
    if (showing || resizing) {
      // The tip is as large as its label and description need.
      const SIZE size = MeasureTip();
      if (size.cx <= 0) {
        // Nothing to say, so the request to show is removed and the tip stays hidden.
        pos->flags &= ~static_cast<UINT>(SWP_SHOWWINDOW);
      } else {
        pos->cx = size.cx;
        pos->cy = size.cy;
        // The request may have asked to keep the old size; without clearing this flag the new one
        // would be ignored.
        pos->flags &= ~static_cast<UINT>(SWP_NOSIZE);
      }
    }
    *pResult = DefWindowProc(message, wParam, lParam);
    return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
