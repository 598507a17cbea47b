// VTrackOptionsPropPage: the working copy and its data exchange, the style
// lists, the colour choices and colour signals, the preview, Apply, Cancel
// and the anchor layout.
#include "control/TrackOptionsPropPage.h"

#include <gdiplus.h>

#include <cstdlib>
#include <new>

#include "platform/OleTypes.h"
#include "platform/ResourceHandle.h"
#include "platform/ole/Module.h"
#include "ui/ColourDialog.h"
#include "res/NavrelResource.h"
#include "ui/DrawingFunctions.h"

// Keeps a working copy of the owner's track and mark settings and hands it back as one options
// object in OnApply. OnCommand routes the control events: styles, widths and swatch colours change
// the members and repaint, while a change of colour mode or signal goes straight to the owner, so
// OnCancel has to bind the starting signals again by name. m_holdsSignal remembers whether a kind
// has a signal, but the record itself is fetched from the owner at each use. The owner pointer can
// be null from the start or after DetachOwner, and methods test it before use.
const CLSID VTrackOptionsPropPage::kClsid = {
    0xB02A15F6, 0x5265, 0x4C0F, {0xA8, 0x81, 0xDE, 0xB6, 0x57, 0xFA, 0x74, 0x7C}};

namespace {

// One array serves all instances of the page, since GetPlacementStore hands out this same address.
int32_t s_placement[4] = {0, 0, 0, 0};

// Every control keeps its distance to the top edge; fields stretch with the
// width, units and dialog buttons stay at the right edge, the preview also
// grows with the height.
const VAnchorRow kAnchors[] = {
    {IDC_TRACK_GROUP, -1, -1, -1, -2, 0},
    {IDC_TRACK_SIZE, -1, -1, -1, -2, 0},
    {IDC_TRACK_SIZE_UNIT, -2, -1, -1, -2, 0},
    {IDC_TRACK_GRANULARITY, -1, -1, -1, -2, 0},
    {IDC_TRACK_GRANULARITY_UNIT, -2, -1, -1, -2, 0},
    {IDC_LINE_GROUP, -1, -1, -1, -2, 0},
    {IDC_LINE_STYLE, -1, -1, -1, -2, 0},
    {IDC_LINE_WIDTH, -1, -1, -1, -2, 0},
    {IDC_LINE_WIDTH_UNIT, -2, -1, -1, -2, 0},
    {IDC_LINE_COLOR, -1, -1, -1, -2, 0},
    {IDC_LINE_SIGNAL, -1, -1, -1, -2, 0},
    {IDC_LINE_SIGNAL_DIALOG, -2, -1, -1, -2, 0},
    {IDC_MARK_GROUP, -1, -1, -1, -2, 0},
    {IDC_MARK_TYPE, -1, -1, -1, -2, 0},
    {IDC_MARK_WIDTH, -1, -1, -1, -2, 0},
    {IDC_MARK_WIDTH_UNIT, -2, -1, -1, -2, 0},
    {IDC_MARK_SIZE, -1, -1, -1, -2, 0},
    {IDC_MARK_COLOR, -1, -1, -1, -2, 0},
    {IDC_FILL_COLOR, -1, -1, -1, -2, 0},
    {IDC_MARK_SIGNAL, -1, -1, -1, -2, 0},
    {IDC_MARK_SIGNAL_DIALOG, -2, -1, -1, -2, 0},
    {IDC_FILL_SIGNAL, -1, -1, -1, -2, 0},
    {IDC_FILL_SIGNAL_DIALOG, -2, -1, -1, -2, 0},
    {IDC_PREVIEW_GROUP, -1, -1, -1, -1, 0},
    {IDC_PREVIEW, -1, -1, -1, -1, 0},
};

// Per colour kind: the two radio buttons, the swatch, the signal label and
// the host's dialog button; and the object name the second host expects.
struct KindControls {
  // The fixed button must come first in its radio group: DDX_Radio counts from there, which makes
  // mode 0 the fixed colour and mode 1 the signal.
  int fixedRadio;
  int signalRadio;
  int swatch;
  int label;
  int dialogButton;
  const char* brisenObjectName;
};
// Indexed by colour kind, so the rows must stay in the order kTrack, kMark, kMarkFill, as in
// m_colourMode and m_brushes.
const KindControls kKinds[3] = {
    {IDC_LINE_COLOR_FIXED, IDC_LINE_COLOR_SIGNAL, IDC_LINE_COLOR, IDC_LINE_SIGNAL,
     IDC_LINE_SIGNAL_DIALOG, "TrackColor"},
    {IDC_MARK_COLOR_FIXED, IDC_MARK_COLOR_SIGNAL, IDC_MARK_COLOR, IDC_MARK_SIGNAL,
     IDC_MARK_SIGNAL_DIALOG, "MarkColor"},
    {IDC_FILL_COLOR_FIXED, IDC_FILL_COLOR_SIGNAL, IDC_FILL_COLOR, IDC_FILL_SIGNAL,
     IDC_FILL_SIGNAL_DIALOG, "MarkFillColor"},
};

// COLORREF holds red in its low byte, while GDI+ takes separate channels; alpha 255 prevents
// blending. 0xBEFFFF becomes red 255, green 255, blue 190.
Gdiplus::Color Opaque(COLORREF c) {
  return Gdiplus::Color(255, GetRValue(c), GetGValue(c), GetBValue(c));
}

void EnableItem(HWND page, int id, bool enable) {
  if (HWND item = ::GetDlgItem(page, id)) ::EnableWindow(item, enable ? TRUE : FALSE);
}

}  // namespace

// The values are copied, so edits stay in the page until OnApply. m_measuring is a snapshot taken
// here and is not refreshed while the page lives.
VTrackOptionsPropPage::VTrackOptionsPropPage(ITrackOptionsOwner* owner)
    : VOlePropertyPage(kIddPage, kIdsCaption), m_pOwner(owner), m_colourChooser(&Ui::ChooseColourDialog) {
  VTrackOptions defaults;
  const VTrackOptions& options = owner != nullptr ? owner->GetTrackOptions() : defaults;
  m_measuring = owner != nullptr && owner->IsMeasurementRunning();
  options.GetSizeAndGranularity(m_trackSize, m_trackGranularity);
  options.GetLineOptions(m_trackStyle, m_trackWidth, m_colTrack);
  options.GetMarkOptions(m_markType, m_markWidth, m_markSizeFactor, m_markColor, m_markFillColor);
  for (uint32_t kind = 0; kind < 3; ++kind) {
    // A record present now means signal mode. Its name, not the pointer, is kept for OnCancel,
    // because the record may be deleted while the page is open.
    const VHostSignalRecord* record = owner != nullptr ? owner->GetColorSignalRecord(kind) : nullptr;
    m_holdsSignal[kind] = record != nullptr;
    m_colourMode[kind] = record != nullptr ? 1 : 0;
    if (record != nullptr) m_initialSignalName[kind] = record->GetName();
  }
  if (owner != nullptr) m_previewBackground = owner->GetPreviewBackgroundColor();
  for (uint32_t kind = 0; kind < 3; ++kind) ReplaceBrush(kind);
  m_signalModeCaption.LoadString(kIdsSignalModeCaption);
}

VTrackOptionsPropPage::~VTrackOptionsPropPage() {
  // The window goes first: its combo boxes still refer to the image lists, which they do not own
  // and which are destroyed next.
  if (m_hWnd != nullptr) DestroyWindow();
  if (m_lineStyleImages != nullptr) ImageList_Destroy(m_lineStyleImages);
  if (m_markTypeImages != nullptr) ImageList_Destroy(m_markTypeImages);
  m_mapMargins.RemoveAll();
  m_mapRects.RemoveAll();
}

CCmdTarget* VTrackOptionsPropPage::CreateObject() {
  return new (std::nothrow) VTrackOptionsPropPage(nullptr);
}

// The owner must call this before it dies, since m_pOwner is a plain pointer. Afterwards
// HeldSignal returns null and UpdateControlStates disables the child windows.
void VTrackOptionsPropPage::DetachOwner() {
  m_pOwner = nullptr;
  for (bool& holds : m_holdsSignal) holds = false;
  if (m_hWnd != nullptr) UpdateControlStates();
}

// Points into the owner's options, so do not keep the result across calls that may change them. A
// reference can name a signal while no record is bound, which lets ChangeColourMode bind it again.
const VColorSignalReference* VTrackOptionsPropPage::Reference(uint32_t kind) const {
  if (m_pOwner == nullptr) return nullptr;
  const VTrackOptions& options = m_pOwner->GetTrackOptions();
  switch (kind) {
    case kTrack: return &options.TrackColorSignal;
    case kMark: return &options.MarkColorSignal;
    case kMarkFill: return &options.MarkFillColorSignal;
    default: return nullptr;
  }
}

// The owner can return null even when the flag is set, so callers test each result and do not
// store it.
VHostSignalRecord* VTrackOptionsPropPage::HeldSignal(uint32_t kind) const {
  // The control's record in force: a rebinding by the host may have replaced
  // the one the page saw, and a removal deleted it.
  if (kind >= 3 || !m_holdsSignal[kind] || m_pOwner == nullptr) return nullptr;
  return m_pOwner->GetColorSignalRecord(kind);
}

// A kind other than kTrack and kMark ends at the fill colour, so callers must pass 0 to 2.
COLORREF& VTrackOptionsPropPage::WorkingColour(uint32_t kind) {
  return kind == kTrack ? m_colTrack : kind == kMark ? m_markColor : m_markFillColor;
}

void VTrackOptionsPropPage::ReplaceBrush(uint32_t kind) {
  m_brushes[kind].Reset(::CreateSolidBrush(WorkingColour(kind)));
}

void VTrackOptionsPropPage::DoDataExchange(CDataExchange* pDX) {
  // Each range check directly follows the exchange of its field, because a failed check returns
  // the focus to the control exchanged last. The combo boxes are not exchanged here: OnCommand
  // keeps m_trackStyle and m_markType current, and OnApply clamps the widths.
  DDX_Text(pDX, IDC_TRACK_SIZE, m_trackSize);
  DDV_MinMaxInt(pDX, m_trackSize, 0, 10000);
  DDX_Text(pDX, IDC_TRACK_GRANULARITY, m_trackGranularity);
  DDV_MinMaxInt(pDX, m_trackGranularity, 1, 10000);
  DDX_Text(pDX, IDC_LINE_WIDTH, m_trackWidth);
  DDX_Radio(pDX, IDC_LINE_COLOR_FIXED, m_colourMode[kTrack]);
  DDX_Text(pDX, IDC_MARK_WIDTH, m_markWidth);
  DDX_Text(pDX, IDC_MARK_SIZE, m_markSizeFactor);
  DDX_Radio(pDX, IDC_MARK_COLOR_FIXED, m_colourMode[kMark]);
  DDX_Radio(pDX, IDC_FILL_COLOR_FIXED, m_colourMode[kMarkFill]);
}

// Fills an extended combo box so that list position, image index and item data are all the style
// value. The bitmap is cut into images 20 pixels wide, so 6 line styles need a strip of 120 pixels
// and 15 mark types one of 300; white becomes transparent.
void VTrackOptionsPropPage::FillStyleCombo(int id, UINT bitmapId, UINT firstText, int count,
                                           int selected) {
  HWND combo = ::GetDlgItem(m_hWnd, id);
  if (combo == nullptr) return;
  HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCEA(bitmapId), RT_BITMAP);
  HIMAGELIST images = module != nullptr
                          ? ImageList_LoadImageA(module, MAKEINTRESOURCEA(bitmapId), 20, 5,
                                                 RGB(255, 255, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION)
                          : nullptr;
  if (images != nullptr) {
    ImageList_SetBkColor(images, CLR_NONE);
    ::SendMessageA(combo, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  }
  // The combo box does not own its image list, so the page keeps the handle for the destructor to
  // free.
  HIMAGELIST& kept = id == IDC_LINE_STYLE ? m_lineStyleImages : m_markTypeImages;
  if (kept != nullptr) ImageList_Destroy(kept);
  kept = images;
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) {
    CString text;
    if (!text.LoadString(firstText + static_cast<UINT>(i))) text.Format("%d", i);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
    item.iItem = i;
    item.pszText = const_cast<char*>(text.GetString());
    item.iImage = i;
    item.iSelectedImage = i;
    item.lParam = i;
    ::SendMessageA(combo, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The display name of a bound record wins over the one in the owner's options. With neither, the
// label is cleared.
void VTrackOptionsPropPage::ShowSignalLabel(uint32_t kind) {
  CString text;
  if (const VHostSignalRecord* record = HeldSignal(kind)) {
    text = record->GetDisplayName();
  } else if (const VColorSignalReference* reference = Reference(kind)) {
    text = reference->displayName;
  }
  SetDlgItemText(kKinds[kind].label, text);
}

BOOL VTrackOptionsPropPage::OnInitDialog() {
  VOlePropertyPage::OnInitDialog();
  StartLayout();
  FillStyleCombo(IDC_LINE_STYLE, IDB_LINE_STYLES, IDS_LINE_STYLE_FIRST, 6, m_trackStyle);
  for (uint32_t kind = 0; kind < 3; ++kind) ShowSignalLabel(kind);
  FillStyleCombo(IDC_MARK_TYPE, IDB_MARK_TYPES, IDS_MARK_TYPE_FIRST, 15, m_markType);
  UpdateControlStates();
  return TRUE;
}

// Derives the states from the owner, m_measuring, the modes and the held signals, so it must run
// again after one of these changes. A measurement locks the sizes and the mode buttons, while the
// swatch follows the mode alone.
void VTrackOptionsPropPage::UpdateControlStates() {
  if (m_hWnd == nullptr) return;
  if (m_pOwner == nullptr) {
    // Nothing to edit without a control.
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT))
      ::EnableWindow(child, FALSE);
    return;
  }
  const bool brisen = m_pOwner->IsBrisenHost();
  EnableItem(m_hWnd, IDC_TRACK_SIZE, !m_measuring);
  EnableItem(m_hWnd, IDC_TRACK_GRANULARITY, !m_measuring);
  for (uint32_t kind = 0; kind < 3; ++kind) {
    const KindControls& c = kKinds[kind];
    EnableItem(m_hWnd, c.fixedRadio, !m_measuring);
    EnableItem(m_hWnd, c.signalRadio, !m_measuring);
    EnableItem(m_hWnd, c.swatch, m_colourMode[kind] == 0);
    EnableItem(m_hWnd, c.label, m_colourMode[kind] == 1);
    // OpenHostDialog needs a record's id and type, so signal mode alone does not enable the
    // button.
    EnableItem(m_hWnd, c.dialogButton,
               m_colourMode[kind] == 1 && HeldSignal(kind) != nullptr && !brisen);
    if (brisen) {
      if (HWND button = ::GetDlgItem(m_hWnd, c.dialogButton)) ::ShowWindow(button, SW_HIDE);
      if (!m_signalModeCaption.IsEmpty()) SetDlgItemText(c.signalRadio, m_signalModeCaption);
    }
  }
}

void VTrackOptionsPropPage::ChooseSignal(uint32_t kind) {
  IHostSink* sink = m_pOwner != nullptr ? m_pOwner->GetHostSink() : nullptr;
  if (sink == nullptr) return;
  // Must be set before SelectSignal, because the pick arrives during that call and is bound to
  // this kind.
  m_pOwner->SetPendingColorKind(kind);
  // The host reports the pick through the control before it returns; what
  // the call itself answers does not matter.
  Base::Bstr objectName;
  if (m_pOwner->IsBrisenHost()) objectName = Base::Bstr::FromMb(kKinds[kind].brisenObjectName, CP_ACP);
  ULONG picked = 0;
  sink->SelectSignal(m_hWnd, objectName.Get(), &picked, 2);
  // The owner is tested again because DetachOwner can run while the host's dialog is open. The
  // record decides the mode, so a call that leaves an earlier signal bound keeps mode 1.
  m_holdsSignal[kind] = m_pOwner != nullptr && m_pOwner->GetColorSignalRecord(kind) != nullptr;
  ShowSignalLabel(kind);
  m_colourMode[kind] = m_holdsSignal[kind] ? 1 : 0;
  UpdateControlStates();
  UpdateData(FALSE);
}

void VTrackOptionsPropPage::ChangeColourMode(uint32_t kind) {
  // Saved first, because DDX_Radio overwrites the member inside UpdateData.
  const int32_t previous = m_colourMode[kind];
  if (!UpdateData(TRUE)) {
    // A value the user must correct first: the mode stays as it was.
    ::CheckRadioButton(m_hWnd, kKinds[kind].fixedRadio, kKinds[kind].signalRadio,
                       previous == 1 ? kKinds[kind].signalRadio : kKinds[kind].fixedRadio);
    // The exchange can fail after a radio value was stored: the track mode is read before the mark
    // width, so bad text there would leave the new track mode behind.
    m_colourMode[kind] = previous;
    return;
  }
  if (m_pOwner == nullptr) return;
  if (m_colourMode[kind] == 1) {
    // Choosing the signal mode again keeps the signal the page holds.
    if (HeldSignal(kind) == nullptr) {
      // The owner's saved reference is tried before the user is asked: a name is bound directly,
      // and without one ChooseSignal opens the host's selection.
      const VColorSignalReference* reference = Reference(kind);
      const CString name = reference != nullptr ? reference->name : CString();
      if (name.IsEmpty()) {
        ChooseSignal(kind);
      } else {
        m_pOwner->SelectColorObjectSignal(kind, name, false);
        m_holdsSignal[kind] = m_pOwner->GetColorSignalRecord(kind) != nullptr;
        ShowSignalLabel(kind);
      }
      // A host that bound nothing leaves the fixed colour in force.
      if (HeldSignal(kind) == nullptr) {
        m_colourMode[kind] = 0;
        UpdateData(FALSE);
      }
    }
  } else {
    // Takes effect at once, without waiting for Apply; OnCancel binds the signal again by its
    // initial name.
    m_pOwner->ReleaseColorSignal(kind);
    m_holdsSignal[kind] = false;
  }
  UpdateControlStates();
  Invalidate(TRUE);
}

void VTrackOptionsPropPage::OpenHostDialog(uint32_t kind) {
  IHostSink12* sink12 = m_pOwner != nullptr ? m_pOwner->GetHostSink12() : nullptr;
  const VHostSignalRecord* record = HeldSignal(kind);
  if (sink12 == nullptr || record == nullptr) return;
  // Id and type are read before the call starts, so a record replaced during the host's dialog
  // does no harm here.
  sink12->OpenSignalDialog(m_pOwner->GetControlWindow(), record->GetId(), record->GetType());
  Invalidate(TRUE);
}

void VTrackOptionsPropPage::ChooseSwatchColour(uint32_t kind) {
  if (!m_colourChooser) return;
  COLORREF colour = WorkingColour(kind);
  if (!m_colourChooser(m_hWnd, colour)) return;
  WorkingColour(kind) = colour;
  ReplaceBrush(kind);
  Invalidate(TRUE);
}

void VTrackOptionsPropPage::ChoosePreviewBackground() {
  if (!m_colourChooser) return;
  COLORREF colour = m_previewBackground;
  if (!m_colourChooser(m_hWnd, colour)) return;
  m_previewBackground = colour;
  RepaintPreview();
}

void VTrackOptionsPropPage::RepaintPreview() {
  if (HWND preview = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, IDC_PREVIEW) : nullptr)
    ::InvalidateRect(preview, nullptr, TRUE);
}

BOOL VTrackOptionsPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  BOOL handled = FALSE;
  if (code == CBN_SELCHANGE && (id == IDC_LINE_STYLE || id == IDC_MARK_TYPE)) {
    HWND combo = ::GetDlgItem(m_hWnd, id);
    const LRESULT index = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (index != CB_ERR) {
      // The item data set by FillStyleCombo is the style value itself. With no selection the old
      // value stays.
      const auto data = static_cast<int32_t>(::SendMessageA(combo, CB_GETITEMDATA, index, 0));
      (id == IDC_LINE_STYLE ? m_trackStyle : m_markType) = data;
    }
    RepaintPreview();
    handled = TRUE;
  } else if (code == EN_CHANGE &&
             (id == IDC_LINE_WIDTH || id == IDC_MARK_WIDTH || id == IDC_MARK_SIZE)) {
    const CString text = GetDlgItem(id)->GetWindowText();
    // An emptied field keeps the last value, so the preview does not jump while the user retypes.
    // atoi gives 12 for "12x" and 0 for "x"; OnApply raises values that are too small.
    if (!text.IsEmpty()) {
      const int32_t value = std::atoi(text);
      (id == IDC_LINE_WIDTH ? m_trackWidth : id == IDC_MARK_WIDTH ? m_markWidth : m_markSizeFactor) =
          value;
    }
    RepaintPreview();
    handled = TRUE;
  } else if (code == BN_CLICKED) {
    // Static controls can report clicks here too, because STN_CLICKED and BN_CLICKED are both 0;
    // this lets swatches and labels respond.
    for (uint32_t kind = 0; kind < 3; ++kind) {
      const KindControls& c = kKinds[kind];
      if (id == c.fixedRadio || id == c.signalRadio) ChangeColourMode(kind);
      else if (id == c.swatch) ChooseSwatchColour(kind);
      else if (id == c.label) ChooseSignal(kind);
      else if (id == c.dialogButton) OpenHostDialog(kind);
      else continue;
      handled = TRUE;
    }
    if (id == IDC_PREVIEW) {
      ChoosePreviewBackground();
      handled = TRUE;
    }
  }
  const BOOL base = VOlePropertyPage::OnCommand(wParam, lParam);
  return handled || base;
}

// The page keeps ownership of the swatch brush it returns, so the brush must outlive the painting.
HBRUSH VTrackOptionsPropPage::OnCtlColor(HDC hDC, HWND hWnd, UINT nCtlColor) {
  HBRUSH brush = VOlePropertyPage::OnCtlColor(hDC, hWnd, nCtlColor);
  if (nCtlColor != CTLCOLOR_STATIC || hWnd == nullptr) return brush;
  const int id = ::GetDlgCtrlID(hWnd);
  for (uint32_t kind = 0; kind < 3; ++kind)
    if (id == kKinds[kind].swatch) return m_brushes[kind].Get();
  return brush;
}

BOOL VTrackOptionsPropPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM && wParam == IDC_PREVIEW && lParam != 0) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    DrawPreview(item->hDC, item->rcItem);
    *pResult = TRUE;
    return TRUE;
  }
  return VOlePropertyPage::OnWndMsg(message, wParam, lParam, pResult);
}

// Reads the signal at each repaint, so the preview shows its current value. Fixed mode, no record,
// no IHostSink12, a zero id or type and a failed read all give the fallback.
COLORREF VTrackOptionsPropPage::SignalColour(uint32_t kind, COLORREF fallback) const {
  if (m_colourMode[kind] != 1 || m_pOwner == nullptr) return fallback;
  const VHostSignalRecord* record = HeldSignal(kind);
  IHostSink12* sink12 = m_pOwner->GetHostSink12();
  if (record == nullptr || sink12 == nullptr || record->GetId() == 0 || record->GetType() == 0)
    return fallback;
  ULONG value = 0;
  // A failed read leaves the fixed colour.
  if (FAILED(sink12->GetValue(record->GetId(), record->GetType(), &value, 0, 0))) return fallback;
  return static_cast<COLORREF>(value);
}

void VTrackOptionsPropPage::DrawPreview(HDC hdc, const RECT& rect) {
  if (hdc == nullptr) return;
  Gdiplus::Graphics graphics(hdc);
  Gdiplus::SolidBrush background(Opaque(m_previewBackground));
  graphics.FillRectangle(&background, static_cast<INT>(rect.left), static_cast<INT>(rect.top),
                         static_cast<INT>(rect.right - rect.left),
                         static_cast<INT>(rect.bottom - rect.top));
  const int32_t y = rect.top + (rect.bottom - rect.top) / 2;
  // Style 0 draws no line, just as mark type 0 below draws no marks.
  if (m_trackStyle > 0) {
    Gdiplus::Pen pen(Opaque(SignalColour(kTrack, m_colTrack)), static_cast<Gdiplus::REAL>(m_trackWidth));
    pen.SetDashStyle(DashStyleFromPenStyle(m_trackStyle));
    pen.SetStartCap(Gdiplus::LineCapRound);
    pen.SetEndCap(Gdiplus::LineCapRound);
    pen.SetDashCap(Gdiplus::DashCapRound);
    graphics.DrawLine(&pen, static_cast<INT>(rect.left), static_cast<INT>(y),
                      static_cast<INT>(rect.right), static_cast<INT>(y));
  }
  if (m_markType > 0) {
    const int32_t width = rect.right - rect.left;
    // A tenth of the width separates the marks. Width 200 gives step 20 and marks at 10, 30 and so
    // on to 190. Width 9 gives step 0, with which the loop below would not end, hence the branch
    // for a single mark.
    const int32_t step = width / 10;
    const COLORREF outline = SignalColour(kMark, m_markColor);
    const COLORREF fill = SignalColour(kMarkFill, m_markFillColor);
    Gdiplus::Pen pen(Opaque(outline), static_cast<Gdiplus::REAL>(m_markWidth));
    const Ui::Drawing::VGdiplusDrawPair draw{&graphics, &pen};
    if (step <= 0) {
      // Too narrow for ten marks: one in the middle.
      if (width > 0) DrawMarkerSymbol(draw, rect.left + width / 2, y, m_markWidth, m_markSizeFactor, fill, m_markType);
    } else {
      // Starts half a step in to centre the row. Integer division can yield more than ten marks:
      // width 19 gives step 1 and 19 marks.
      for (int32_t x = rect.left + step / 2; x < rect.right; x += step)
        DrawMarkerSymbol(draw, x, y, m_markWidth, m_markSizeFactor, fill, m_markType);
    }
  }
}

// Reads the members, not the controls, so the edit fields must have been exchanged before. Returns
// 0 when no owner can take the values, else 1.
int VTrackOptionsPropPage::OnApply() {
  if (m_pOwner == nullptr) return 0;
  // Clamped in the members themselves, so the preview and the owner agree: a width of 0 becomes 1
  // and 300 becomes 127.
  if (m_trackWidth < 1) m_trackWidth = 1;
  // The record keeps the width in 8 bits.
  if (m_trackWidth > kMaxTrackWidth) m_trackWidth = kMaxTrackWidth;
  if (m_markWidth < 1) m_markWidth = 1;
  if (m_markSizeFactor < 0) m_markSizeFactor = 0;
  VTrackOptions options;
  options.SetSizeAndGranularity(m_trackSize, m_trackGranularity);
  options.SetLineOptions(m_trackStyle, m_trackWidth, m_colTrack);
  options.SetMarkOptions(m_markType, m_markWidth, m_markSizeFactor, m_markColor, m_markFillColor);
  m_pOwner->SetPreviewBackgroundColor(m_previewBackground);
  m_pOwner->ApplyTrackOptions(options);
  // Comes last, so that a host reacting to it finds the new values applied.
  m_pOwner->NotifyHostStateChanged();
  return 1;
}

void VTrackOptionsPropPage::OnCancel() {
  if (m_pOwner == nullptr) return;
  for (uint32_t kind = 0; kind < 3; ++kind) {
    const VHostSignalRecord* record = HeldSignal(kind);
    const CString& initial = m_initialSignalName[kind];
    // A page that opened with signal A and now holds B selects A again; one that opened without a
    // signal releases B. An unchanged name is left alone, which avoids a needless rebinding.
    if (record != nullptr && record->GetName() != initial) {
      if (initial.IsEmpty()) m_pOwner->ReleaseColorSignal(kind);
      else m_pOwner->SelectColorObjectSignal(kind, initial, true);
    } else if (record == nullptr && !initial.IsEmpty()) {
      // Released while the page was open: the signal the page found comes back.
      m_pOwner->SelectColorObjectSignal(kind, initial, true);
    }
    // A rebinding can fail, so the flag follows the record the owner really has.
    m_holdsSignal[kind] = m_pOwner->GetColorSignalRecord(kind) != nullptr;
  }
}

BOOL VTrackOptionsPropPage::OnHelp() {
  if (m_pOwner == nullptr) return FALSE;
  m_pOwner->ShowHelp(kIddPage, 1);
  return TRUE;
}

// Reports the request as handled even without an owner, when OnHelp itself returns FALSE.
BOOL VTrackOptionsPropPage::OnHelpInfo(HELPINFO*) {
  OnHelp();
  return TRUE;
}

void VTrackOptionsPropPage::OnSize(UINT nType, int cx, int cy) {
  VOlePropertyPage::OnSize(nType, cx, cy);
  LayoutAfterSize();
}

int32_t* VTrackOptionsPropPage::GetPlacementStore() { return s_placement; }

void VTrackOptionsPropPage::DoLayout(bool record) {
  // The count comes from the table, so a new row in kAnchors needs no change here.
  RunLayout(record, kAnchors, sizeof kAnchors / sizeof kAnchors[0]);
}

HRESULT VTrackOptionsPropPage::GetClassID(LPCLSID pClsid) {
  if (pClsid == nullptr) return E_POINTER;
  *pClsid = kClsid;
  return S_OK;
}
