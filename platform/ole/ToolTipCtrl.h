// CToolTipCtrl: a common-controls tooltip window with its tools.
// CMFCToolTipCtrl: an enhanced tooltip on a common-controls tooltip window.
// It paints itself: a filled, framed tip with a label line (OnDrawLabel) and
// an optional description below it (OnDrawDescription), sized to fit when
// the tooltip shows it. CMFCToolTipInfo holds its look.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "platform/CString.h"
#include "platform/ole/Wnd.h"

// The look of an enhanced tooltip. The seven flags come first, in this order.
struct CMFCToolTipInfo {
  BOOL m_bBalloonTooltip = FALSE;
  BOOL m_bBoldLabel = TRUE;
  BOOL m_bDrawIcon = TRUE;
  BOOL m_bDrawDescription = TRUE;
  BOOL m_bRoundedCorners = FALSE;
  BOOL m_bDrawSeparator = FALSE;
  BOOL m_bVislManagerTheme = FALSE;
  int m_nMaxDescrWidth = 200;
  int m_nGradientAngle = -1;
  // CLR_DEFAULT: the system's tooltip colours.
  COLORREF m_clrFill = CLR_DEFAULT;
  COLORREF m_clrFillGradient = CLR_DEFAULT;
  COLORREF m_clrText = CLR_DEFAULT;
  COLORREF m_clrBorder = CLR_DEFAULT;
};

class CToolTipCtrl : public CWnd {
 public:
  CToolTipCtrl() noexcept = default;
  ~CToolTipCtrl() override = default;

  // The tooltip window (WS_POPUP | style) owned by parent; FALSE when it
  // could not be made.
  BOOL Create(CWnd* parent, DWORD style = 0);

  // A tool of window with this text: without rect (or with id 0) the whole
  // window, its handle the tool's id; else the rectangle of the window's
  // client area as tool id.
  BOOL AddTool(CWnd* window, const char* text, const RECT* rect = nullptr, UINT_PTR id = 0);
  // The rectangle of tool id of window.
  void SetToolRect(CWnd* window, UINT_PTR id, const RECT& rect);
  // The text of tool id of window.
  void UpdateTipText(const char* text, CWnd* window, UINT_PTR id);
  void SetDelayTime(DWORD duration, int milliseconds);
  void Activate(BOOL activate);
  int SetMaxTipWidth(int width);
  // Hides the tip now.
  void Pop();
  void RelayEvent(const MSG* message);
  // A mouse message of window, its point taken from lParam, time 0.
  void RelayEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

class CMFCToolTipCtrl : public CToolTipCtrl {
 public:
  // Null params: the defaults above.
  explicit CMFCToolTipCtrl(const CMFCToolTipInfo* params = nullptr);
  ~CMFCToolTipCtrl() override;

  void SetParams(const CMFCToolTipInfo* params);
  const CMFCToolTipInfo& GetParams() const { return m_params; }
  void SetDescription(const CString& description) { m_strDescription = description; }
  const CString& GetDescription() const { return m_strDescription; }

  // Shared fonts of every tooltip of the process (never deleted before the
  // process ends): the plain tooltip font and its bold form.
  static HFONT GetToolTipFont();
  static HFONT GetBoldToolTipFont();

 protected:
  // Draws (or with calcOnly measures) the label in rect; the size it takes.
  // Base: the tool's text in the tooltip font.
  virtual SIZE OnDrawLabel(HDC dc, RECT rect, bool calcOnly);
  // The description in rect (word-wrapped to the maximum description width).
  virtual SIZE OnDrawDescription(HDC dc, RECT rect, bool calcOnly);
  // Whether the tip belongs to a ribbon button (never here).
  virtual bool IsRibbonButton() const { return false; }

  void OnPaint() override;
  BOOL OnEraseBkgnd(HDC hDC) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The text the window holds for its tool.
  CString GetToolText() const;
  // The tip's size for its current texts (label, separator, description);
  // (0, 0) when both are empty.
  SIZE MeasureTip();
  COLORREF FillColor() const;
  COLORREF TextColor() const;
  COLORREF BorderColor() const;

  CMFCToolTipInfo m_params;
  CString m_strDescription;

 private:
  static constexpr int kMargin = 4;
  static constexpr int kSeparatorSpace = 6;
};
