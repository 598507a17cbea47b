// VGpsInfoObject: buttons, title, value lines and icon of a GPS row;
// VAnalysisInfoObject: the three analysis lines and the analysis icon.
#include "info/GpsInfoObject.h"

#include <algorithm>
#include <cmath>

#include "framework/ResStringCache.h"
#include "framework/TrmObjectHolder.h"
#include "gps/GPSObject.h"
#include "gps/GpsCoordTransformation.h"
#include "info/InfoWndOwner.h"
#include "maps/MapWnd.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"
#include "res/NavrelResource.h"

namespace {

// The value lines, top to bottom.
constexpr const char* kValueKeys[] = {"GPS_y", "GPS_x", "GPS_speed", "GPS_course", "GPS_z"};
// A button starts 3 pixels down and is 16 high, so it ends at 19 and leaves 3 below it.
// DrawContent starts the icon at the same offset of 22, so the two must change together.
constexpr int32_t kHeaderHeight = 22;
constexpr int32_t kButtonSide = 16;
// The key of an icon without pixels.
constexpr COLORREF kDefaultIconKey = 0xfe00ff;

}  // namespace

// DescribeLook and the drawing methods work as a pair: DescribeLook computes the title, the value
// texts and the colours into m_look, and DrawContent and DrawMoving paint from there without
// asking the object again. DescribeLook therefore has to run before either of them, or they paint
// an older state.
VGpsInfoObject::VGpsInfoObject(HWND ownerWindow, VMapWnd* mapWindow,
                               const VInfoRowResources& resources, VGPSObject* object)
    : VBaseLegendObject(ownerWindow, resources),
      m_pObject(object),
      m_transformation(std::make_unique<VGpsCoordTransformation>(mapWindow)) {}

// Defaulted here, where VGpsCoordTransformation is a complete type, which the unique_ptr made in
// the constructor needs for deleting it.
VGpsInfoObject::~VGpsInfoObject() = default;

Figra::VCoordTransformation* VGpsInfoObject::GetTransformation() { return m_transformation.get(); }

// The marker's row gets two buttons, minimize and visible, in either host. An ordinary row gets
// all five, or three in a Brisen host, where master and track are left out.
void VGpsInfoObject::AddButtons(bool inBrisenHost) {
  if (!m_pObject) return;
  const bool marker = m_pObject->IsSecondCursorMarker();
  AddButton(kButtonMinimize, CString());
  if (!marker && !inBrisenHost) AddButton(kButtonMaster, CString());
  AddButton(kButtonVisible, CString());
  if (!marker && !inBrisenHost) AddButton(kButtonTrack, CString());
  if (!marker) AddButton(kButtonNameLabel, CString());
}

// With a normal line height of 13 an open row is 22 + 5 * 13 = 87 pixels high and a minimized one
// 22. The factor 5 must match the number of entries in kValueKeys.
int32_t VGpsInfoObject::GetHeight(HDC dc) {
  if (!m_pObject) return 0;
  if (IsButtonChecked(kButtonMinimize) || !m_resources.normalFont) return kHeaderHeight;
  return kHeaderHeight + 5 * NormalLineHeight(dc);
}

void VGpsInfoObject::DrawContent(HDC dc, const RECT& h, const RECT& rect) {
  // Buttons from the left; those that would pass h.right - 3 are not drawn
  // and keep no rectangle, so they cannot be hit.
  int32_t x = h.left + 3;
  // The title starts 3 pixels right of this edge. With h.left at 0, five buttons start at 3, 19,
  // 35, 51 and 67, so end becomes 83 and the title begins at 86.
  int32_t end = x;
  Base::MemoryDC buttonSource(dc);
  for (int32_t id : m_buttonOrder) {
    const RECT button = {x, h.top + 3, x + kButtonSide, h.top + 3 + kButtonSide};
    end = button.right;
    if (button.right > h.right - 3) break;
    // Without the strip no button shows, so none can be hit.
    if (m_resources.buttonStrip) {
      DrawButtonFrom(button, dc, id, buttonSource);
      // Painting uses the coordinates of h, while the stored rectangle is moved by the origin of
      // rect. With h.top at 0 and rect.top at 100, a button painted at y 3 is stored at y 103.
      SetButtonRect(id, RECT{button.left + rect.left, button.top + rect.top,
                             button.right + rect.left, button.bottom + rect.top});
    }
    x += kButtonSide;
  }

  int32_t titleBottom = h.top;
  if (m_resources.boldFont) {
    const int32_t cyBold = BoldLineHeight(dc);
    titleBottom = h.top + 4 + cyBold;
    // A title that would reach the bottom of the row is left out altogether.
    if (titleBottom < h.bottom) {
      Base::SelectObjectScope select(dc, m_resources.boldFont);
      DrawLine(dc, m_look.title, RECT{end + 3, titleBottom - cyBold, h.right - 3, titleBottom});
    }
  }

  // The same condition makes GetHeight return the bare header, which has no room for an icon below
  // it.
  if (IsButtonChecked(kButtonMinimize) || !m_resources.normalFont) return;
  // The icon's column runs from 3 to 51; the value lines start at 54, so a gap of 3 pixels
  // remains.
  DrawIcon(dc, RECT{h.left + 3, h.top + 22, h.left + 51, h.bottom - 3}, h.right - 3);
}

void VGpsInfoObject::DrawMoving(HDC dc, const RECT& h) {
  // The flag is set only when the row was open and had a normal font, so the font needs no second
  // test here.
  if (!m_look.lines) return;
  // Right of the icon and below the title, so over neither.
  const int32_t titleBottom = m_resources.boldFont ? h.top + 4 + BoldLineHeight(dc) : h.top;
  const int32_t cy = NormalLineHeight(dc);
  // 19 is the lower edge of the buttons. A bold height of 13 puts the title's bottom at 17, so 19
  // wins; a height of 20 puts it at 24, and the lines start there.
  const int32_t top = std::max<int32_t>(titleBottom, h.top + 19);
  Base::SelectObjectScope select(dc, m_resources.normalFont);
  DrawLines(dc, RECT{h.left + 54, top, h.right - 3, top + cy}, m_look.texts, m_look.colours);
}

// Needs m_pObject. The owner decides which host's wording applies, and only a row without an owner
// asks the object itself. A marker has a fixed label; other objects fall back to the "unnamed"
// text when their display name is empty.
CString VGpsInfoObject::Title() const {
  const bool brisen = m_pOwner ? m_pOwner->IsBrisenHost() : m_pObject->IsBrisen();
  if (m_pObject->IsSecondCursorMarker())
    return LoadResString(brisen ? IDS_SECOND_CURSOR_LABEL_BRISEN : IDS_SECOND_CURSOR_LABEL);
  CString title = m_pObject->GetDisplayName();
  if (title.IsEmpty()) title = LoadResString(brisen ? IDS_INFO_UNNAMED_OBJECT_BRISEN : IDS_INFO_UNNAMED_OBJECT);
  return title;
}

// Returns false with both arrays untouched when there is no owner, no object or, for the marker,
// no master. Callers must not use the arrays then.
bool VGpsInfoObject::ValueLines(CString (&texts)[5], COLORREF (&colours)[5]) const {
  if (!m_pOwner || !m_pObject) return false;
  // The marker's row shows the master's values at the second cursor.
  const VGPSObject* values =
      m_pObject->IsSecondCursorMarker() ? m_pOwner->GetMasterObject() : m_pObject;
  if (!values) return false;
  // The time is that of the row's own object even when the values come from the master, so the
  // marker's row shows the master at the marker's time. The colours are likewise looked up through
  // the row's object.
  const int64_t time = m_pObject->GetTime();
  const CString& separator = LoadResString(IDS_INFO_SEPARATOR);
  for (int i = 0; i < 5; ++i) {
    const char* key = kValueKeys[i];
    colours[i] = GetLineColor(key, time);
    texts[i] = VGPSObject::GetAttributeDisplayName(key) + separator + " " +
               m_pOwner->GetAttributeValueText(values, key, time);
  }
  return true;
}

// The rectangle passed in is that of the first line, and its height is the step to the next: 19 to
// 32 is followed by 32 to 45. The DC's previous text colour is put back at the end.
void VGpsInfoObject::DrawLines(HDC dc, RECT rect, const CString (&texts)[5], const COLORREF (&colours)[5]) {
  const COLORREF previous = GetTextColor(dc);
  const int32_t height = rect.bottom - rect.top;
  for (int i = 0; i < 5; ++i) {
    SetTextColor(dc, colours[i]);
    DrawLine(dc, texts[i], rect);
    rect.top += height;
    rect.bottom += height;
  }
  SetTextColor(dc, previous);
}

// Computes texts and colours afresh instead of using m_look, so it does not depend on an earlier
// DescribeLook.
void VGpsInfoObject::DrawValueLines(HDC dc, RECT rect) {
  CString texts[5];
  COLORREF colours[5] = {};
  if (dc && ValueLines(texts, colours)) DrawLines(dc, rect, texts, colours);
}

// Builds a description of what the row will show. The part up to still covers what DrawContent
// paints, the part after it what DrawMoving paints. Something newly drawn must be appended on the
// matching side, or a change to it leaves the description the same. Needs m_pObject.
bool VGpsInfoObject::DescribeLook(std::string& look, size_t& still) {
  // Still: the title and the icon (the buttons' states the base adds).
  m_look.title = m_resources.boldFont ? Title() : CString();
  AppendLook(look, m_look.title);
  RECT frame = {0, 0, 0, 0};
  const bool icon = m_pObject->GetImageFrame(&frame);
  AppendLook(look, static_cast<int64_t>(reinterpret_cast<intptr_t>(icon ? m_pObject->GetImage() : nullptr)));
  AppendLook(look, m_pObject->GetImageFile());
  for (const LONG v : {frame.left, frame.top, frame.right, frame.bottom}) AppendLook(look, v);
  still = look.size();
  // Moving: the value lines, which follow the cursor.
  m_look.lines = !IsButtonChecked(kButtonMinimize) && m_resources.normalFont &&
                 ValueLines(m_look.texts, m_look.colours);
  // A minimized row, or one without values, appends nothing here, so still equals the full length.
  if (m_look.lines) {
    for (int i = 0; i < 5; ++i) {
      AppendLook(look, m_look.texts[i]);
      AppendLook(look, static_cast<int64_t>(m_look.colours[i]));
    }
  }
  return true;
}

// Yields 0, which is black, when there is no sink or the key has no signal handle or id.
COLORREF VGpsInfoObject::GetLineColor(const char* key, int64_t time) const {
  IHostSink12* sink12 = m_pOwner ? m_pOwner->GetHostSink12() : nullptr;
  uint32_t hostId = 0, type = 0;
  if (!sink12 || !m_pObject || !m_pObject->LookupSignalHandle(key, hostId) ||
      !m_pObject->LookupSignalId(key, type))
    return 0;
  // Preset to black, so a query that stores nothing gives the same colour as the early return.
  uint32_t value = 0;
  QuerySignalValue(sink12, hostId, type, static_cast<uint64_t>(time), &value);
  return static_cast<COLORREF>(value);
}

void VGpsInfoObject::DrawIcon(HDC dc, const RECT& rect, int32_t rightLimit) {
  // The object's own frame test: an index outside the count, no bitmap, or
  // frames narrower than a pixel (more images than the picture is wide)
  // draw nothing.
  RECT frame = {0, 0, 0, 0};
  if (!dc || !m_pObject || !m_pObject->GetImageFrame(&frame)) return;
  const int32_t cellWidth = frame.right - frame.left;
  const int32_t cellHeight = frame.bottom - frame.top;
  const int32_t rectWidth = rect.right - rect.left;
  const int32_t rectHeight = rect.bottom - rect.top;
  if (cellWidth <= 0 || cellHeight <= 0 || rectWidth <= 0 || rectHeight <= 0) return;

  void* bits = nullptr;
  // A 32-bit DIB section gives direct access to the pixels through bits, which is how the key
  // colour is read below.
  Base::UniqueBitmap cell(Base::MakeDibSection32(cellWidth, cellHeight, true, &bits));
  Base::MemoryDC cellDC(dc);
  Base::MemoryDC imageDC(dc);
  if (!cell || !cellDC || !imageDC) return;
  Base::SelectObjectScope selectCell(cellDC, cell);
  {
    // The inner scope takes the object's bitmap out of imageDC as soon as the copy is done; GDI
    // allows a bitmap to be selected into only one DC at a time.
    Base::SelectObjectScope selectImage(imageDC, m_pObject->GetImage());
    BitBlt(cellDC, 0, 0, cellWidth, cellHeight, imageDC, frame.left, frame.top, SRCCOPY);
  }
  // GDI may batch calls, so the BitBlt must be finished before the pixels are read through bits.
  GdiFlush();
  COLORREF key = kDefaultIconKey;
  if (bits) {
    // Rows are bottom-up: the top-left pixel starts the last row.
    const uint32_t pixel =
        static_cast<const uint32_t*>(bits)[static_cast<size_t>(cellHeight - 1) * cellWidth];
    // The DIB pixel holds red in the high byte and COLORREF holds it in the low one: 0x00FF8000
    // becomes RGB(255, 128, 0), which is 0x000080FF.
    key = RGB((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
  }

  // Keeps the proportions and never enlarges. A 96 x 32 frame in a 48 x 62 area gets min(0.5,
  // 1.94, 1.0) = 0.5 and is drawn 48 x 16, centred.
  const double scale = std::min({static_cast<double>(rectWidth) / cellWidth,
                                 static_cast<double>(rectHeight) / cellHeight, 1.0});
  const double drawWidth = cellWidth * scale;
  const double drawHeight = cellHeight * scale;
  const int32_t x = rect.left + rectWidth / 2 - Base::TruncToInt32(drawWidth * 0.5);
  const int32_t y = rect.top + rectHeight / 2 - Base::TruncToInt32(drawHeight * 0.5);
  const int32_t cut = rect.right > rightLimit ? rect.right - rightLimit : 0;
  const int32_t width = std::min(Base::TruncToInt32(drawWidth), rightLimit - x);
  const int32_t height = Base::TruncToInt32(drawHeight);
  const int32_t sourceWidth = cellWidth - cut;
  // Truncation can leave nothing to draw: a 1 x 200 frame scaled to a height of 62 has a width of
  // 0.31, which becomes 0.
  if (width <= 0 || height <= 0 || sourceWidth <= 0) return;
  TransparentStretch(dc, RECT{x, y, x + width, y + height}, cellDC,
                     RECT{0, 0, sourceWidth, cellHeight}, key);
}

// ---------------------------------------------------------------------------
VAnalysisInfoObject::VAnalysisInfoObject(HWND ownerWindow, const VInfoRowResources& resources,
                                         VAnalysisResults* results)
    : VBaseLegendObject(ownerWindow, resources), m_pResults(results) {
  // The bitmap's dimensions are read once here, and DrawContent works from the stored values.
  if (m_pResults && m_pResults->analysisIcon)
    GetObjectA(m_pResults->analysisIcon, sizeof(m_iconInfo), &m_iconInfo);
}

VAnalysisInfoObject::~VAnalysisInfoObject() = default;

// The 6 is a margin of 3 above and 3 below the text. With a bold height of 16 and a normal height
// of 13 the row is 6 + 16 + 39 = 61 pixels high.
int32_t VAnalysisInfoObject::GetHeight(HDC dc) {
  if (!m_pResults) return 0;
  int32_t height = 6;
  if (m_resources.boldFont) height += BoldLineHeight(dc);
  if (m_resources.normalFont) height += 3 * NormalLineHeight(dc);
  return height;
}

// Needs m_pResults. Format takes variadic arguments, so the strings are passed as plain pointers
// through GetString.
void VAnalysisInfoObject::FormatLines(CString (&lines)[3]) const {
  const CString& separator = LoadResString(IDS_INFO_SEPARATOR);
  // Each number is loaded whole; a paint between the updater's stores may
  // mix old and new, and the paint after its invalidation does not.
  lines[0].Format("%s%s %.5f s", LoadResString(IDS_INFO_ELAPSED).GetString(), separator.GetString(),
                  m_pResults->elapsed.load());
  lines[1].Format("%s%s %.3f km", LoadResString(IDS_INFO_STRAIGHT).GetString(), separator.GetString(),
                  m_pResults->straight.load());
  lines[2].Format("%s%s %.3f km", LoadResString(IDS_INFO_TRACK_LENGTH).GetString(),
                  separator.GetString(), m_pResults->trackLength.load());
}

// Fills m_lines, which DrawContent paints, so it has to run first. The whole description counts as
// still; this row puts nothing after that mark.
bool VAnalysisInfoObject::DescribeLook(std::string& look, size_t& still) {
  FormatLines(m_lines);
  AppendLook(look, LoadResString(IDS_INFO_ANALYSIS_TITLE));
  for (const CString& line : m_lines) AppendLook(look, line);
  AppendLook(look, static_cast<int64_t>(reinterpret_cast<intptr_t>(m_pResults->analysisIcon)));
  still = look.size();
  return true;
}

void VAnalysisInfoObject::DrawContent(HDC dc, const RECT& h, const RECT&) {
  int32_t t = 0;
  if (m_resources.boldFont) {
    const int32_t cyBold = BoldLineHeight(dc);
    t = h.top + 3 + cyBold;
    if (t < h.bottom) {
      Base::SelectObjectScope select(dc, m_resources.boldFont);
      DrawLine(dc, LoadResString(IDS_INFO_ANALYSIS_TITLE), RECT{h.left + 54, t - cyBold, h.right - 3, t});
    }
  }
  if (m_resources.normalFont) {
    const int32_t cy = NormalLineHeight(dc);
    Base::SelectObjectScope select(dc, m_resources.normalFont);
    int32_t top = t;
    // The first line starts at the title's lower edge, and each further one follows a line height
    // below.
    for (const CString& line : m_lines) {
      DrawLine(dc, line, RECT{h.left + 54, top, h.right - 3, top + cy});
      top += cy;
    }
  }
  if (!m_pResults->analysisIcon || m_iconInfo.bmWidth <= 0) return;
  // A bitmap height can carry a sign for the row order; only its size matters here.
  const int32_t iconHeight = m_iconInfo.bmHeight < 0 ? -m_iconInfo.bmHeight : m_iconInfo.bmHeight;
  // Large fonts push the icon's room below zero: then it is not drawn.
  const int32_t width = std::min<int32_t>(m_iconInfo.bmWidth, 51 - t);
  if (width <= 0 || iconHeight <= 0) return;
  Base::MemoryDC source(dc);
  if (!source) return;
  Base::SelectObjectScope select(source, m_pResults->analysisIcon);
  const int32_t left = h.left + t;
  const int32_t top = h.top + 3 + t;
  // White is passed as the transparent key. The source is the full bitmap width, so a reduced
  // width squeezes the picture instead of cropping it: with h.top at 0 and a bold height of 20, t
  // is 23 and a 32-pixel icon is drawn 28 wide.
  TransparentStretch(dc, RECT{left, top, left + width, top + iconHeight}, source,
                     RECT{0, 0, m_iconInfo.bmWidth, iconHeight}, RGB(255, 255, 255));
}
