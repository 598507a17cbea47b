// VInfoWnd: creation (bitmaps, fonts, rows, tooltip), the rebuilds of the
// rows, the row order per cursor mode, painting and printing, the scroll
// height, and the analysis's suspension and wake-ups.
#include "info/InfoWnd.h"

#include <algorithm>

#include "figra/FigraObject.h"
#include "gps/GPSObject.h"
#include "info/InfoWndOwner.h"
#include "platform/ResourceHandle.h"
#include "res/NavrelResource.h"
#include "ui/UXTheme.h"

namespace {

// The fonts of the rows: "MS Shell Dlg" at 11 px, Japanese "MS PGothic".
constexpr int32_t kJapanese = 81;

// Returns null when no module holds the bitmap or the load fails. The caller owns the handle, and
// OnCreate passes each one straight to a UniqueBitmap.
HBITMAP LoadModuleBitmap(UINT id) {
  const LPCSTR name = MAKEINTRESOURCEA(id);
  const HINSTANCE module = AfxFindResourceHandle(name, RT_BITMAP);
  // As DIB sections: the rows copy from them into pictures of their own.
  return module ? static_cast<HBITMAP>(
                      LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))
                : nullptr;
}

// The two heights count differently in GDI: -11 asks for characters 11 units high, while the
// positive 12 is the height of the whole cell, internal leading included.
LOGFONTA RowFont(int32_t languageCode, LONG weight) {
  LOGFONTA font = {};
  if (languageCode == kJapanese) {
    font.lfHeight = 12;
    font.lfCharSet = SHIFTJIS_CHARSET;
    lstrcpynA(font.lfFaceName, "MS PGothic", LF_FACESIZE);
  } else {
    font.lfHeight = -11;
    font.lfCharSet = ANSI_CHARSET;
    lstrcpynA(font.lfFaceName, "MS Shell Dlg", LF_FACESIZE);
  }
  font.lfWeight = weight;
  return font;
}

// Growing both rectangles by a pixel makes neighbours that just touch count as meeting, and gives
// a row of height 0 an area to meet with. A row ending at 20 and a clip starting at 21 become 21
// and 20, which overlap; a clip starting at 22 does not.
bool Meets(RECT a, RECT b) {
  InflateRect(&a, 1, 1);
  InflateRect(&b, 1, 1);
  RECT both;
  return IntersectRect(&both, &a, &b) != FALSE;
}

}  // namespace

VInfoWnd::VInfoWnd(IInfoWndOwner* owner)
    : m_pOwner(owner), m_updater(std::make_unique<VInfoWndUpdater>(owner)) {
  // The updater keeps pointers into m_results, so this object must outlive the updater's thread.
  m_updater->SetTargets(&m_results.elapsed, &m_results.trackLength, &m_results.straight);
  m_resources.languageCode = owner ? owner->GetLanguageCode() : 1;
}

VInfoWnd::~VInfoWnd() {
  // The updater's thread writes into m_results: it ends first.
  m_updater.reset();
  // Members are destroyed in reverse order of declaration, which would free the fonts and bitmaps
  // before the rows that were given them. Deleting the rows here lets them go while the handles in
  // m_resources are still valid.
  DeleteGpsRows();
  DeleteFigraRows();
  m_analysisRow.reset();
  m_toolTip.reset();
}

CCmdTarget* VInfoWnd::CreateObject() { return new VInfoWnd(nullptr); }

// CreateEx sends WM_CREATE before it returns, so on success OnCreate has already made the bitmaps,
// fonts and analysis row.
BOOL VInfoWnd::CreateInfoWindow(CWnd* parent, const RECT& rect) {
  const char* className =
      AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
  if (!className || !className[0] || !parent) return FALSE;
  return CreateEx(0, className, "InfoWnd", kWindowStyle, rect, parent, kChildId);
}

// The order matters: the handles are made first, then entered in m_resources, and the analysis row
// is built from the filled record. A return of -1 makes the window creation fail.
int VInfoWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CScrollView::OnCreate(lpCreateStruct) == -1) return -1;
  m_headerBitmap.Reset(LoadModuleBitmap(IDB_ROW_HEADER));
  m_buttonStrip.Reset(LoadModuleBitmap(IDB_ROW_BUTTONS));
  m_analysisIcon.Reset(LoadModuleBitmap(IDB_ANALYSIS_ICON));
  m_results.analysisIcon = m_analysisIcon.Get();

  const int32_t language = m_pOwner ? m_pOwner->GetLanguageCode() : 1;
  const LOGFONTA normal = RowFont(language, FW_NORMAL);
  const LOGFONTA bold = RowFont(language, FW_BOLD);
  m_normalFont.Reset(CreateFontIndirectA(&normal));
  m_boldFont.Reset(CreateFontIndirectA(&bold));

  // m_resources holds plain copies of handles that the Unique members own. Resetting one of those
  // members later would leave a dead handle in the record.
  m_resources.normalFont = m_normalFont.Get();
  m_resources.boldFont = m_boldFont.Get();
  m_resources.buttonStrip = m_buttonStrip.Get();
  HBITMAP mask = nullptr, image = nullptr;
  if (VBaseLegendObject::MakeButtonMask(m_buttonStrip.Get(), &mask, &image)) {
    m_buttonMask.Reset(mask);
    m_buttonImage.Reset(image);
    m_resources.buttonMask = mask;
    m_resources.buttonImage = image;
  }
  m_resources.headerBitmap = m_headerBitmap.Get();
  m_resources.background = 0xffffff;
  m_resources.languageCode = language;

  // This row is made once with the window and is not touched by the rebuilds. Before that it is
  // null, which is why the row lists test for it.
  m_analysisRow = std::make_unique<VAnalysisInfoObject>(m_hWnd, m_resources, &m_results);

  // In the Brisen host m_toolTip stays null, so each use of it has to test the pointer first.
  if (!m_pOwner || !m_pOwner->IsBrisenHost()) {
    auto toolTip = std::make_unique<CToolTipCtrl>();
    // Without its tooltip the window works; only the tips are missing.
    if (toolTip->Create(this, TTS_ALWAYSTIP)) {
      // It stays inactive until SetToolTipText has a text to show.
      toolTip->Activate(FALSE);
      RECT client = {0, 0, 0, 0};
      GetClientRect(&client);
      // A single tool covers the whole client area. What differs between rows and buttons is its
      // text, which SetToolTipText exchanges.
      toolTip->AddTool(this, "", &client, kToolId);
      // Setting a maximum width is what makes a tooltip honour line breaks; the large value keeps
      // it from wrapping lines of ordinary length.
      toolTip->SetMaxTipWidth(32767);
      m_toolTip = std::move(toolTip);
    }
  }
  ApplyExplorerTheme(m_hWnd);
  m_updater->SetWindow(m_hWnd);
  return 0;
}

void VInfoWnd::OnDestroy() {
  // No pass may invalidate a window that is going.
  m_updater->SetWindow(nullptr);
  m_updater->Stop(kStopTimeoutMs);
  // This ends the tooltip's window, while the CToolTipCtrl object lives on until the destructor.
  // The IsWindow tests elsewhere cover the time between.
  if (m_toolTip && m_toolTip->IsWindow()) m_toolTip->DestroyWindow();
  CScrollView::OnDestroy();
}

BOOL VInfoWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_MOUSELEAVE:
      OnMouseLeave();
      *pResult = 0;
      return TRUE;
    // The print is answered completely here and the base class does not see it. wParam carries the
    // target DC.
    case WM_PRINT:
      OnPrint(reinterpret_cast<HDC>(wParam));
      *pResult = 0;
      return TRUE;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // The rows' kept pictures show the old colours or style.
      for (VBaseLegendObject* row : AllRows()) row->ForgetPicture();
      return CScrollView::OnWndMsg(message, wParam, lParam, pResult);
    default: return CScrollView::OnWndMsg(message, wParam, lParam, pResult);
  }
}

// TRUE tells Windows that the background is done. OnDraw paints the rows and fills the area below
// them itself, which avoids a flash of background before each paint.
BOOL VInfoWnd::OnEraseBkgnd(HDC) { return TRUE; }

BOOL VInfoWnd::OnHelpInfo(HELPINFO*) {
  if (m_pOwner) m_pOwner->ShowHelp(40003, 1);
  return FALSE;
}

void VInfoWnd::OnSize(UINT nType, int cx, int cy) {
  UpdateScrollSizes();
  CScrollView::OnSize(nType, cx, cy);
}

void VInfoWnd::OnInitialUpdate() {
  UpdateScrollSizes();
  CScrollView::OnInitialUpdate();
}

// ---------------------------------------------------------------------------
void VInfoWnd::SetMode(int32_t mode) {
  m_mode = mode;
  // The mode selects among existing rows and makes or deletes none, but the shown height changes
  // with it. Going from 2 to 0 drops the GPS rows and the analysis row from the sum and leaves the
  // graphic rows.
  UpdateScrollSizes();
}

// An index outside the list, negative ones included, gives null; the test comes before the cast to
// size_t.
VGpsInfoObject* VInfoWnd::GetGpsRow(int index) const {
  return index >= 0 && index < GetGpsRowCount() ? m_gpsRows[static_cast<size_t>(index)].get()
                                                : nullptr;
}

VFigraInfoObject* VInfoWnd::GetFigraRow(int index) const {
  return index >= 0 && index < GetFigraRowCount() ? m_figraRows[static_cast<size_t>(index)].get()
                                                  : nullptr;
}

// The hovered pointer refers to a row this list owns, so it is cleared together with the rows.
void VInfoWnd::DeleteGpsRows() {
  m_pHoveredGpsRow = nullptr;
  m_gpsRows.clear();
}

// The kept height sum belongs to the deleted rows. Resetting it to unknown makes the next
// FigraRowsHeight count anew.
void VInfoWnd::DeleteFigraRows() {
  m_pHoveredFigraRow = nullptr;
  m_figraRows.clear();
  m_figraHeights = FigraRowsHeights{};
}

// A flag bound to a signal shows as disabled whatever its value. The track button is also disabled
// while the control shows no tracks, which includes having no owner. The master comparison uses
// m_pMaster, so that must be set before the rows are made.
void VInfoWnd::SetButtonStates(VGpsInfoObject* row) const {
  VGPSObject* object = row->GetObject();
  if (!object) return;
  const bool tracksShown = m_pOwner && m_pOwner->IsTrackDisplayed();
  row->SetButtonState(kButtonVisible, object->IsSignalBound("Visible") ? kStateDisabled
                                      : object->IsVisible()            ? kStateOn
                                                                       : kStateOff);
  row->SetButtonState(kButtonTrack, object->IsSignalBound("TrackVisible") || !tracksShown
                                        ? kStateDisabled
                                    : object->IsTrackVisible() ? kStateOn
                                                               : kStateOff);
  row->SetButtonState(kButtonMaster, object == m_pMaster ? kStateOn : kStateOff);
  row->SetButtonState(kButtonMinimize, object->IsInfoViewBlockMinimized() ? kStateOn : kStateOff);
  row->SetButtonState(kButtonNameLabel, object->IsShowingName() ? kStateOn : kStateOff);
}

// The list is kept by pointer, not copied. A null list leaves no GPS rows. All earlier row
// pointers are invalid afterwards, so a caller reached from a click must not go on using its row.
void VInfoWnd::RebuildGpsRows(CList<VGPSObject*, VGPSObject*>* objects, VGPSObject* master) {
  m_pObjects = objects;
  m_pMaster = master;
  m_updater->SetSources(master, objects);
  DeleteGpsRows();
  if (objects) {
    VMapWnd* mapWindow = m_pOwner ? m_pOwner->GetMapWindow() : nullptr;
    const bool brisen = m_pOwner && m_pOwner->IsBrisenHost();
    for (POSITION pos = objects->GetHeadPosition(); pos;) {
      VGPSObject* object = objects->GetNext(pos);
      auto row = std::make_unique<VGpsInfoObject>(m_hWnd, mapWindow, m_resources, object);
      row->AddButtons(brisen);
      row->SetControl(m_pOwner);
      SetButtonStates(row.get());
      m_gpsRows.push_back(std::move(row));
    }
  }
  UpdateScrollSizes();
}

void VInfoWnd::RebuildFigraRows(
    const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& displayList) {
  DeleteFigraRows();
  VMapWnd* mapWindow = m_pOwner ? m_pOwner->GetMapWindow() : nullptr;
  // The rows show the display order reversed: the topmost object first.
  for (INT_PTR i = displayList.GetSize() - 1; i >= 0; --i) {
    // With n objects, list index i ends up in row n - 1 - i: the list A, B, C gives the rows C, B,
    // A. InsertFigraRow and RemoveFigraRow compute their positions from this rule.
    m_figraRows.push_back(
        std::make_unique<VFigraInfoObject>(m_hWnd, mapWindow, m_resources, displayList[i]));
  }
  UpdateScrollSizes();
}

void VInfoWnd::ForgetFigraRowState() {
  if (m_pHoveredFigraRow) m_pHoveredFigraRow->ClearHotStates();
  // PtInRect finds no point in an empty rectangle, so HitTestFigraRow returns null for these rows
  // until OnDraw places them again.
  m_pHoveredFigraRow = nullptr;
  // Places kept from the last paint are those of rows that have moved.
  for (const auto& row : m_figraRows) row->SetRect(RECT{0, 0, 0, 0});
}

// displayList already contains the new object. With rows C, B, A and X inserted at index 1, the
// list is A, X, B, C and at is 3 - 1 = 2. Row 2 must then show list entry 0 (A) and row 1 entry 2
// (B), and X goes between them.
void VInfoWnd::InsertFigraRow(
    const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& displayList, INT_PTR index) {
  const INT_PTR rows = GetFigraRowCount();
  // Row order is the display order reversed: the new row goes between the
  // rows of its neighbours in the list.
  const INT_PTR at = rows - index;
  // A position outside the rows means the new row has no neighbour on that side. It counts as
  // fitting, and the list index, which may be -1 or past the end, is not read.
  const auto rowShows = [&](INT_PTR row, INT_PTR listIndex) {
    return row < 0 || row >= rows ||
           m_figraRows[static_cast<size_t>(row)]->GetFigraObject() == displayList[listIndex];
  };
  // The size and range tests stand first so that the neighbour tests run with an index that fits
  // the list.
  if (displayList.GetSize() != rows + 1 || index < 0 || index > rows || !rowShows(at, index - 1) ||
      !rowShows(at - 1, index + 1)) {
    RebuildFigraRows(displayList);
    return;
  }
  VMapWnd* mapWindow = m_pOwner ? m_pOwner->GetMapWindow() : nullptr;
  auto row = std::make_unique<VFigraInfoObject>(m_hWnd, mapWindow, m_resources, displayList[index]);
  ForgetFigraRowState();
  // The row is measured before the move below, which leaves the local pointer null.
  AdjustFigraRowsHeight(row.get(), 1);
  m_figraRows.insert(m_figraRows.begin() + at, std::move(row));
  UpdateScrollSizes();
}

// displayList no longer contains the object. With rows C, B, X, A and X taken from index 1, at is
// 4 - 1 - 1 = 2, the row of X. An index that is too large makes at negative and leads to the
// rebuild.
void VInfoWnd::RemoveFigraRow(
    const CArray<Figra::VFigraObject*, Figra::VFigraObject*>& displayList, INT_PTR index,
    const Figra::VFigraObject* removed) {
  const INT_PTR rows = GetFigraRowCount();
  const INT_PTR at = rows - 1 - index;
  if (displayList.GetSize() != rows - 1 || index < 0 || at < 0 ||
      m_figraRows[static_cast<size_t>(at)]->GetFigraObject() != removed) {
    RebuildFigraRows(displayList);
    return;
  }
  ForgetFigraRowState();
  // The height is taken off while the row still exists, and measuring it needs the object alive.
  AdjustFigraRowsHeight(m_figraRows[static_cast<size_t>(at)].get(), -1);
  m_figraRows.erase(m_figraRows.begin() + at);
  UpdateScrollSizes();
}

void VInfoWnd::UpdateTrackIndicators(bool tracksShown) {
  // Without an owner the argument alone decides, unlike in SetButtonStates, where a missing owner
  // disables the track button.
  const bool controlShowsTracks = !m_pOwner || m_pOwner->IsTrackDisplayed();
  // Every row, also those the cursor mode hides now: a row shown later
  // by a mode change must not keep the state of an earlier track setting.
  for (const auto& owned : m_gpsRows) {
    VGpsInfoObject* row = owned.get();
    if (!row->GetObject()) continue;
    if (!tracksShown) {
      row->SetButtonState(kButtonTrack, kStateDisabled);
    } else if (controlShowsTracks && !row->GetObject()->IsSignalBound("TrackVisible")) {
      row->SetButtonState(kButtonTrack, row->GetObject()->IsTrackVisible() ? kStateOn : kStateOff);
    }
  }
  if (m_hWnd) Invalidate(TRUE);
}

void VInfoWnd::SetAnalysisSuspended(bool suspended) {
  // The flag is set first because RequestRefresh reads it: when clearing, the call below could not
  // wake the updater otherwise.
  m_analysisSuspended = suspended;
  if (suspended) m_updater->Stop(kStopTimeoutMs);
  else RequestRefresh();
}

void VInfoWnd::RequestRefresh() {
  // While suspended, mode 2 takes the plain repaint, so the rows stay current and the analysis row
  // shows the numbers it last got.
  if (m_mode == 2 && !m_analysisSuspended) m_updater->Trigger();
  else if (m_hWnd) Invalidate(TRUE);
}

// ---------------------------------------------------------------------------
std::vector<VBaseLegendObject*> VInfoWnd::ShownRowsAboveFigra() const {
  std::vector<VBaseLegendObject*> rows;
  // Entry 0 is the second cursor's marker, so the loop starts at 1. For rows M, A, B mode 1 gives
  // A, B; mode 2 gives A, B, M and the analysis row; mode 0 gives none.
  if (m_mode == 1 || m_mode == 2) {
    for (size_t i = 1; i < m_gpsRows.size(); ++i) rows.push_back(m_gpsRows[i].get());
  }
  if (m_mode == 2) {
    if (!m_gpsRows.empty()) rows.push_back(m_gpsRows[0].get());
    if (m_analysisRow) rows.push_back(m_analysisRow.get());
  }
  return rows;
}

// The graphic rows must stay last: OnDraw finds where they begin by subtracting their count from
// the total.
std::vector<VBaseLegendObject*> VInfoWnd::ShownRows() const {
  std::vector<VBaseLegendObject*> rows = ShownRowsAboveFigra();
  for (const auto& row : m_figraRows) rows.push_back(row.get());
  return rows;
}

// The order is that of storage, not of painting; use ShownRows where positions matter.
std::vector<VBaseLegendObject*> VInfoWnd::AllRows() const {
  std::vector<VBaseLegendObject*> rows;
  for (const auto& row : m_gpsRows) rows.push_back(row.get());
  if (m_analysisRow) rows.push_back(m_analysisRow.get());
  for (const auto& row : m_figraRows) rows.push_back(row.get());
  return rows;
}

// Without a window, the screen's DC.
template <class Fn>
void VInfoWnd::Measure(Fn fn) {
  if (m_hWnd) {
    Base::WindowDC dc(m_hWnd);
    OnPrepareDC(dc);
    fn(dc.Get());
  } else {
    Base::WindowDC screen(nullptr);
    fn(screen.Get());
  }
}

// The sum holds for one resolution, so a DC with another DPI forces a new count. Negative heights
// count as 0. Each full OnDraw also replaces the sum, which picks up rows whose height has changed
// since.
int64_t VInfoWnd::FigraRowsHeight(HDC dc) {
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (!m_figraHeights.known || m_figraHeights.dpi != dpi) {
    int64_t total = 0;
    for (const auto& row : m_figraRows) total += std::max(0, row->GetHeight(dc));
    m_figraHeights = FigraRowsHeights{true, dpi, total};
  }
  return m_figraHeights.total;
}

// An unknown sum stays unknown and is counted when next needed. If the resolution has changed, the
// sum is discarded rather than mixed. Otherwise a row of 40 taken from a sum of 300 leaves 260.
void VInfoWnd::AdjustFigraRowsHeight(VBaseLegendObject* row, int sign) {
  if (!m_figraHeights.known) return;
  Measure([&](HDC dc) {
    if (GetDeviceCaps(dc, LOGPIXELSY) != m_figraHeights.dpi) m_figraHeights.known = false;
    else m_figraHeights.total += sign * static_cast<int64_t>(std::max(0, row->GetHeight(dc)));
  });
}

int32_t VInfoWnd::TotalHeight(HDC dc) {
  int64_t total = FigraRowsHeight(dc);
  for (VBaseLegendObject* row : ShownRowsAboveFigra()) total += std::max(0, row->GetHeight(dc));
  // The sum runs in 64 bits and is capped one below INT32_MAX, so the pixel that UpdateScrollSizes
  // adds brings it to 2147483647 at most and cannot overflow.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX - 1));
}

void VInfoWnd::UpdateScrollSizes() {
  int32_t total = 0;
  Measure([&](HDC dc) { total = TotalHeight(dc); });
  // An empty list keeps height 0, while 240 becomes 241. The width of 0 below asks for no
  // horizontal scrolling.
  if (total >= 1) total += 1;
  SetScrollSizes(MM_TEXT, SIZE{0, total});
}

bool VInfoWnd::IsControlFocused() const {
  const HWND control = m_pOwner ? m_pOwner->GetControlWindow() : nullptr;
  // GetFocus returns null while a window of another thread has the focus; that counts as not
  // focused.
  const HWND focus = ::GetFocus();
  return control && focus && (focus == control || ::IsChild(control, focus));
}

void VInfoWnd::OnDraw(HDC hDC) {
  if (!hDC || !m_pOwner || !m_pOwner->IsInfoDisplayed()) return;
  CRITICAL_SECTION& lock = m_pOwner->GetObjectsLock();
  // The lock is held for the whole paint because measuring and drawing the rows read the objects.
  // The guard below releases it on leaving the function.
  EnterCriticalSection(&lock);
  VLeaveOnExit leave(lock);

  const bool focused = IsControlFocused();
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  RECT clip = {0, 0, 0, 0};
  GetClipBox(hDC, &clip);
  int32_t y = 0;
  const std::vector<VBaseLegendObject*> rows = ShownRows();
  const size_t firstFigra = rows.size() - m_figraRows.size();
  int64_t figraTotal = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    VBaseLegendObject* row = rows[i];
    // Rows outside the clip are measured too, since the position of each later row and the kept
    // sum depend on them.
    const int32_t height = row->GetHeight(hDC);
    if (i >= firstFigra) figraTotal += std::max(0, height);
    const RECT rect = {0, y, client.right, y + height};
    y += height;
    // A row that is not drawn still gets its rectangle, which the hit tests use once it scrolls
    // into view. Rectangles are in logical coordinates: heights 30 and 50 give 0 to 30 and 30 to
    // 80.
    if (Meets(rect, clip)) row->Draw(rect, hDC, focused);
    else row->SetRect(rect);
  }
  // Every graphic row was measured: the kept sum is that of now.
  m_figraHeights = FigraRowsHeights{true, GetDeviceCaps(hDC, LOGPIXELSY), figraTotal};
  const CPoint scroll = GetScrollPosition();
  // The bottom is the last visible logical line. With rows ending at 120, no scroll and a client
  // height of 300, the strip from 120 to 300 is filled; with rows ending at 2000 and a scroll of
  // 500 the strip is empty.
  const RECT rest = {0, y, client.right, std::max<LONG>(y, scroll.y + client.bottom)};
  if (rest.bottom > rest.top) {
    // The DC's own brush: no brush is made per paint.
    const COLORREF previous = SetDCBrushColor(hDC, m_resources.background);
    FillRect(hDC, &rest, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(hDC, previous);
  }
  // Setting the tool's rectangle at each paint keeps it in step with the window's size.
  if (m_toolTip && m_toolTip->IsWindow()) m_toolTip->SetToolRect(this, kToolId, client);
}

void VInfoWnd::OnPrint(HDC hDC) {
  RECT client = {0, 0, 0, 0};
  GetClientRect(&client);
  const int width = client.right;
  const int height = client.bottom;
  if (!hDC || width <= 0 || height <= 0) return;
  // The picture is kept while the size stays: a print of a tall pane would
  // otherwise spend most of its time making it.
  if (!m_printPicture || m_printSize.cx != width || m_printSize.cy != height) {
    // If making the picture fails, the size is recorded all the same, but the null picture makes
    // the next print try again.
    m_printPicture.Reset(Base::MakeDibSection32(width, height, true));
    m_printSize = SIZE{width, height};
  }
  Base::MemoryDC memory(hDC);
  if (!m_printPicture || !memory) return;
  Base::SelectObjectScope select(memory, m_printPicture);
  // The target's present content is copied in first, so whatever OnDraw leaves unpainted comes
  // back unchanged in the final copy.
  BitBlt(memory, 0, 0, width, height, hDC, 0, 0, SRCCOPY);
  OnPrepareDC(memory);
  OnDraw(memory);
  // OnPrepareDC has moved the origin for scrolling. It is put back so that the final copy reads
  // the picture from its own corner.
  SetViewportOrgEx(memory, 0, 0, nullptr);
  BitBlt(hDC, 0, 0, width, height, memory, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
VGpsInfoObject* VInfoWnd::HitTestGpsRow(POINT point) const {
  // Rows hidden by the mode keep the rectangles of an earlier paint, so the mode has to be tested
  // and entry 0 skipped in mode 1, matching ShownRowsAboveFigra.
  if (m_mode != 1 && m_mode != 2) return nullptr;
  for (size_t i = m_mode == 1 ? 1 : 0; i < m_gpsRows.size(); ++i)
    if (PtInRect(&m_gpsRows[i]->GetRect(), point)) return m_gpsRows[i].get();
  return nullptr;
}

// Graphic rows are shown in every mode, so no mode test is needed. PtInRect leaves out the bottom
// edge, so a point on the border of two rows belongs to the lower one.
VFigraInfoObject* VInfoWnd::HitTestFigraRow(POINT point) const {
  for (const auto& row : m_figraRows)
    if (PtInRect(&row->GetRect(), point)) return row.get();
  return nullptr;
}
