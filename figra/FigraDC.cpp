// Figra::VFigraDC: construction, DCs and graphics, fonts, fills and blits,
// the pick colour coding, the visibility test, the 2-D primitives with
// their selection frames and pick echoes, texts and bitmaps; the rotation
// guard and the transparent sprite blit.
#include "figra/FigraDC.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <utility>

#include "figra/BitmapFrameCache.h"
#include "figra/FigraDCInternal.h"
#include "geometry/SegmentClip.h"
#include "platform/Handles.h"
#include "platform/NumericCast.h"

namespace Figra {

namespace {

using Gdiplus::PointF;
using Gdiplus::REAL;
using Gdiplus::RectF;

std::atomic<int> g_activeGdiplusSessions{0};

constexpr COLORREF kBlack = RGB(0, 0, 0);
// 255 cubed: the first value whose digits would need a fourth place.
constexpr int64_t kPickValueLimit = 16581375;

using DCDetail::AppendKey;
using DCDetail::Box;
using DCDetail::P;
using DCDetail::R;
using DCDetail::T;

LOGFONTA DefaultFont(int languageCode) {
  LOGFONTA font;
  std::memset(&font, 0, sizeof font);
  const char* face = "MS Shell Dlg";
  if (languageCode == 81) {
    font.lfHeight = 12;
    font.lfCharSet = SHIFTJIS_CHARSET;
    face = "MS PGothic";
  } else {
    font.lfHeight = -12;
    font.lfCharSet = ANSI_CHARSET;
  }
  font.lfWeight = FW_NORMAL;
  font.lfQuality = NONANTIALIASED_QUALITY;
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

bool PointInView(const RECT& view, double x, double y) {
  return view.left <= x && x < view.right && view.top <= y && y < view.bottom;
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle and DCs

VFigraDC::VFigraDC(VCoordTransformation* transformation, int languageCode)
    : m_logFont(DefaultFont(languageCode)),
      m_pTransformation(transformation),
      m_languageCode(languageCode) {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
    m_gdiplusToken = token;
    ++g_activeGdiplusSessions;
  }
  m_selectionPen.reset(new Gdiplus::Pen(Gdiplus::Color(0xFFFF0000), 3.0f));
  if (m_selectionPen && m_selectionPen->GetLastStatus() != Gdiplus::Ok) m_selectionPen.reset();
}

VFigraDC::~VFigraDC() {
  m_selectionPen.reset();
  m_pickBrush.reset();
  m_pickPen.reset();
  m_font.reset();
  m_graphics.reset();
  m_pickGraphics.reset();
  if (m_gdiplusToken) {
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    --g_activeGdiplusSessions;
  }
  if (m_mainDC) DeleteDC(m_mainDC);
  if (m_pickDC) DeleteDC(m_pickDC);
}

int VFigraDC::GetActiveGdiplusSessions() { return g_activeGdiplusSessions.load(); }

std::shared_ptr<Gdiplus::Graphics> VFigraDC::CreateGraphics(HDC hdc) const {
  if (!hdc) return {};
  // GdiplusBase's operator new reports failure with null, not an exception.
  Gdiplus::Graphics* made = new Gdiplus::Graphics(hdc);
  if (!made) return {};
  RegisterSurface(made, hdc);
  std::shared_ptr<Gdiplus::Graphics> graphics(made, [](Gdiplus::Graphics* g) {
    UnregisterSurface(g);
    delete g;
  });
  if (graphics->GetLastStatus() != Gdiplus::Ok) return {};
  graphics->SetPageUnit(Gdiplus::UnitPixel);
  return graphics;
}

void VFigraDC::RebuildMainGraphics() {
  m_stamps.Clear();
  m_textBoxes.clear();
  m_font.reset();
  m_graphics = CreateGraphics(m_mainDC);
  if (!m_graphics) return;
  m_graphics->SetTextRenderingHint(Gdiplus::TextRenderingHintSingleBitPerPixelGridFit);
  m_font = CreateFont(m_mainDC, m_logFont);
}

void VFigraDC::RebuildPickGraphics() {
  m_stamps.Clear();
  m_pickGraphics = CreateGraphics(m_pickDC);
  if (m_pickGraphics) m_pickGraphics->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
}

bool VFigraDC::CreateCompatible(HDC reference) {
  // A second call starts afresh; the bitmaps selected before stay the caller's.
  m_font.reset();
  m_graphics.reset();
  m_pickGraphics.reset();
  if (m_mainDC) DeleteDC(std::exchange(m_mainDC, nullptr));
  if (m_pickDC) DeleteDC(std::exchange(m_pickDC, nullptr));

  m_mainDC = CreateCompatibleDC(reference);
  if (m_mainDC) {
    SetBkMode(m_mainDC, TRANSPARENT);
    RebuildMainGraphics();
  }
  m_pickDC = CreateCompatibleDC(reference);
  if (m_pickDC) RebuildPickGraphics();
  return m_mainDC != nullptr && m_graphics != nullptr;
}

HGDIOBJ VFigraDC::SelectBitmap(HBITMAP bitmap) {
  if (!bitmap || !m_mainDC) return nullptr;
  // Drawing still pending on the old graphics goes into the old bitmap.
  m_font.reset();
  m_graphics.reset();
  HGDIOBJ previous = SelectObject(m_mainDC, bitmap);
  if (previous == HGDI_ERROR) previous = nullptr;
  RebuildMainGraphics();
  return previous;
}

HGDIOBJ VFigraDC::SelectPickBitmap(HBITMAP bitmap) {
  m_pickGraphics.reset();
  if (!bitmap || !m_pickDC) return nullptr;
  HGDIOBJ previous = SelectObject(m_pickDC, bitmap);
  if (previous == HGDI_ERROR) previous = nullptr;
  RebuildPickGraphics();
  return previous;
}

std::shared_ptr<Gdiplus::Graphics> VFigraDC::GetGraphics() const { return m_graphics; }
HDC VFigraDC::GetHdc() const { return m_mainDC; }
HDC VFigraDC::GetPickHdc() const { return m_pickDC; }
VCoordTransformation* VFigraDC::GetTransformation() const { return m_pTransformation; }
void VFigraDC::EnableVisibilityCheck(bool enable) { m_visibilityCheck = enable; }

void VFigraDC::FlushMain() const {
  if (m_graphics) m_graphics->Flush(Gdiplus::FlushIntentionSync);
}

void VFigraDC::FlushPick() const {
  if (m_pickGraphics) m_pickGraphics->Flush(Gdiplus::FlushIntentionSync);
}

// ---------------------------------------------------------------------------
// Fonts

void VFigraDC::SetFont(const LOGFONTA& font) {
  if (m_font && std::memcmp(&font, &m_logFont, sizeof font) == 0) return;
  m_logFont = font;
  if (m_graphics && m_mainDC) m_font = CreateFont(m_mainDC, m_logFont);
}

std::shared_ptr<Gdiplus::Font> VFigraDC::CreateFont(HDC hdc, const LOGFONTA& font) const {
  if (!hdc || !m_graphics) return {};
  std::shared_ptr<Gdiplus::Font> direct(new Gdiplus::Font(hdc, &font));
  if (!direct || direct->GetLastStatus() != Gdiplus::Ok) return {};
  if (m_graphics->GetDpiX() == 96.0f && m_graphics->GetDpiY() == 96.0f) return direct;

  Gdiplus::FontFamily family;
  if (direct->GetFamily(&family) != Gdiplus::Ok) return {};
  const INT style = direct->GetStyle();
  std::shared_ptr<Gdiplus::Font> scaled(
      new Gdiplus::Font(&family, GetFontSizeAt96Dpi(hdc, font), style, Gdiplus::UnitPixel));
  if (!scaled || scaled->GetLastStatus() != Gdiplus::Ok) return {};
  return scaled;
}

float VFigraDC::GetFontSizeAt96Dpi(HDC hdc, const LOGFONTA& font) {
  int dpi = hdc ? GetDeviceCaps(hdc, LOGPIXELSY) : 0;
  if (dpi <= 0) dpi = 96;
  if (font.lfHeight < 0) return static_cast<float>(-MulDiv(font.lfHeight, 96, dpi));
  // A cell height: less the internal leading of that very font.
  TEXTMETRICA metrics;
  std::memset(&metrics, 0, sizeof metrics);
  Base::UniqueFont gdiFont(CreateFontIndirectA(&font));
  {
    Base::SelectObjectScope select(hdc, gdiFont.Get());
    if (!hdc || !GetTextMetricsA(hdc, &metrics)) metrics.tmInternalLeading = 0;
  }
  return static_cast<float>(MulDiv(font.lfHeight - metrics.tmInternalLeading, 96, dpi));
}

// ---------------------------------------------------------------------------
// Fills and blits

void VFigraDC::FillSolidRect(const RECT* rect, COLORREF colour) {
  if (!rect || !m_mainDC) return;
  FlushMain();
  const COLORREF old = SetBkColor(m_mainDC, colour);
  ExtTextOutA(m_mainDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  if (old != CLR_INVALID) SetBkColor(m_mainDC, old);
}

void VFigraDC::ClearPickArea(const RECT* rect) {
  if (!rect || !m_pickDC) return;
  FlushPick();
  const COLORREF old = SetBkColor(m_pickDC, kBlack);
  ExtTextOutA(m_pickDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
  if (old != CLR_INVALID) SetBkColor(m_pickDC, old);
}

void VFigraDC::FillRect(const RECT* rect, HBRUSH brush) {
  if (!rect || !brush || !m_mainDC) return;
  FlushMain();
  ::FillRect(m_mainDC, rect, brush);
}

bool VFigraDC::BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      DWORD rop) {
  if (!m_mainDC) return false;
  FlushMain();
  return ::BitBlt(m_mainDC, x, y, width, height, source, sourceX, sourceY, rop) != FALSE;
}

bool VFigraDC::BlitTo(HDC target, int x, int y, int width, int height, DWORD rop) const {
  if (!target || !m_mainDC) return false;
  FlushMain();
  return ::BitBlt(target, x, y, width, height, m_mainDC, 0, 0, rop) != FALSE;
}

bool VFigraDC::TransparentBltTo(HDC target, int x, int y, int width, int height,
                                COLORREF transparent) const {
  if (!target || !m_mainDC) return false;
  FlushMain();
  return ::TransparentBlt(target, x, y, width, height, m_mainDC, 0, 0, width, height,
                          transparent) != FALSE;
}

// ---------------------------------------------------------------------------
// Pick colours

COLORREF VFigraDC::IndexToPickColor(int index) {
  if (index < 0) return kBlack;
  const int64_t v = int64_t{index} + 1;
  if (v >= kPickValueLimit) return kBlack;
  const int red = static_cast<int>((v / 65025) % 255);
  const int green = static_cast<int>((v / 255) % 255);
  const int blue = static_cast<int>(v % 255);
  return RGB(red, green, blue);
}

int VFigraDC::PickColorToIndex(COLORREF colour) {
  const int red = GetRValue(colour);
  const int green = GetGValue(colour);
  const int blue = GetBValue(colour);
  if (red == 0 && green == 0 && blue == 0) return -1;
  return ((red * 255 + green) * 255 + blue) - 1;
}

void VFigraDC::SetPickIndex(int index) {
  m_pickPen.reset();
  m_pickBrush.reset();
  m_pickColor = IndexToPickColor(index);
  if (m_pickColor == kBlack) return;
  const Gdiplus::Color colour = MakeGdiplusColor(m_pickColor, 255);
  m_pickPen.reset(new Gdiplus::Pen(colour, 1.0f));
  // Joined as every record's pen is, so that a wide echo keeps the corners
  // of its shape.
  if (m_pickPen) m_pickPen->SetLineJoin(Gdiplus::LineJoinRound);
  m_pickBrush.reset(new Gdiplus::SolidBrush(colour));
}

int VFigraDC::GetObjectIndexAt(POINT point) const {
  if (!m_pickDC) return -1;
  FlushPick();
  const COLORREF colour = GetPixel(m_pickDC, point.x, point.y);
  // Outside the pick picture there is no object either.
  if (colour == CLR_INVALID) return -1;
  return PickColorToIndex(colour);
}

// ---------------------------------------------------------------------------
// Transformation

void VFigraDC::Transform(VPoint3D& point, int32_t flag) {
  if (m_pTransformation) m_pTransformation->Transform(point, flag);
}

void VFigraDC::SetRotation(double degrees) {
  if (m_pTransformation) m_pTransformation->SetRotation(degrees);
}

void VFigraDC::SetOrigin(const VPoint3D& origin) {
  if (m_pTransformation) m_pTransformation->SetOrigin(origin);
}

bool VFigraDC::IsVisible(const POINT& p1, const POINT& p2, const POINT& p3,
                         const POINT& p4) const {
  if (!m_pTransformation) return true;
  const RECT* viewPtr = m_pTransformation->GetViewRect();
  if (!viewPtr) return true;
  const RECT view = *viewPtr;
  const POINT points[4] = {p1, p2, p3, p4};
  for (const POINT& p : points) {
    if (PointInView(view, p.x, p.y)) return true;
  }
  // A shape that encloses the whole view has no corner in it, and its circle
  // probes may all fall outside: its box meeting the view counts as well.
  int64_t minX = p1.x, maxX = p1.x, minY = p1.y, maxY = p1.y;
  int64_t sumX = 0, sumY = 0;
  for (const POINT& p : points) {
    minX = std::min<int64_t>(minX, p.x);
    maxX = std::max<int64_t>(maxX, p.x);
    minY = std::min<int64_t>(minY, p.y);
    maxY = std::max<int64_t>(maxY, p.y);
    sumX += p.x;
    sumY += p.y;
  }
  if (minX < view.right && view.left <= maxX && minY < view.bottom && view.top <= maxY &&
      view.left < view.right && view.top < view.bottom) {
    return true;
  }
  const int64_t cx = sumX / 4;
  const int64_t cy = sumY / 4;
  int64_t rx = 0, ry = 0;
  for (const POINT& p : points) {
    rx = std::max<int64_t>(rx, std::llabs(p.x - cx));
    ry = std::max<int64_t>(ry, std::llabs(p.y - cy));
  }
  const double r = std::sqrt(static_cast<double>(rx) * rx + static_cast<double>(ry) * ry);
  for (int k = 0; k < 15; ++k) {
    const double a = k * std::numbers::pi / 8.0;
    const double x = T(std::cos(a) * r + static_cast<double>(cx));
    const double y = T(std::sin(a) * r + static_cast<double>(cy));
    if (PointInView(view, x, y)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Opaque figures through GDI
//
// GDI+ under Wine draws every figure on a device context through a saved and
// restored GDI state, a hundred times slower than GDI's own path stroking
// and filling, which it then calls. Opaque solid figures on an unturned,
// unsmoothed graphics are therefore handed to GDI the same way (path of
// rounded points, geometric pen with flat caps, alternate filling), which
// gives the same pixels; everything else goes to GDI+.

namespace {

// The device context under each graphics this thread's contexts made.
// With the segments a line batch gathers: all of one colour and width,
// bands (four points each) of wide pens or ends (two each) of thin ones.
struct Surface {
  const Gdiplus::Graphics* graphics = nullptr;
  HDC dc = nullptr;
  int gathering = 0;
  COLORREF colour = 0;
  double width = 0.0;
  std::vector<POINT> points;
  // The pen of the last gathered segment, checked in full then; the state
  // of the graphics stays as it is while a batch lives.
  const Gdiplus::Pen* pen = nullptr;
  Gdiplus::ARGB penColour = 0;
  REAL penWidth = 0.0f;
  // The GDI pen and brush of the last colour drawn, kept for the next
  // figure: a paint draws runs of one colour (each object's, and its pick
  // colour), and making them anew for every figure cost as much as the
  // figure. Released with the graphics.
  Base::UniquePen thinPen;
  COLORREF thinColour = 0;
  Base::UniqueBrush brush;
  COLORREF brushColour = 0;
  // The wide segments gathered last, when they continue each other in
  // whole pixels in one and the same step: their bands lie side by side,
  // sharing their edges, and one band from the run's start to its end
  // covers exactly their pixels.
  bool runOpen = false;
  PointF runStart, runEnd;
  REAL stepX = 0.0f, stepY = 0.0f;
  // Room for the chains, bands and counts a flush or a wide figure hands to
  // GDI, kept so that a paint does not allocate them again for every batch.
  std::vector<POINT> scratch;
  std::vector<DWORD> chainCounts;
  std::vector<INT> bandCounts;
};
thread_local std::vector<Surface> t_surfaces;
// GDI fills a path of many figures in time that grows faster than their
// number: gathered segments are drawn sixteen at a time.
constexpr size_t kBatchPoints = 64;

// The surface's one-pixel pen and solid brush of that colour.
HPEN ThinPenOf(Surface& surface, COLORREF colour) {
  if (!surface.thinPen || surface.thinColour != colour) {
    surface.thinPen.Reset(CreatePen(PS_SOLID, 1, colour));
    surface.thinColour = colour;
  }
  return surface.thinPen.Get();
}

HBRUSH BrushOf(Surface& surface, COLORREF colour) {
  if (!surface.brush || surface.brushColour != colour) {
    surface.brush.Reset(CreateSolidBrush(colour));
    surface.brushColour = colour;
  }
  return surface.brush.Get();
}

Surface* FindSurface(const Gdiplus::Graphics& graphics) {
  for (Surface& s : t_surfaces) {
    if (s.graphics == &graphics) return &s;
  }
  return nullptr;
}

COLORREF ToColorRef(const Gdiplus::Color& c) { return RGB(c.GetR(), c.GetG(), c.GetB()); }

LONG Round(REAL v) { return static_cast<LONG>(std::floor(static_cast<double>(v) + 0.5)); }

// Draws what the surface gathered, in one call for all its segments.
void FlushSegments(Surface& surface) {
  if (surface.points.empty()) return;
  HDC dc = surface.dc;
  if (surface.width <= 1.0) {
    if (HPEN thin = ThinPenOf(surface, surface.colour)) {
      Base::SelectObjectScope select(dc, thin);
      // A segment that starts where the one before ended continues its
      // line: GDI draws a line's first pixel and leaves out its last, so a
      // chain has the pixels of its segments drawn one by one, each with its
      // end pixel set, when only the chain's own end is set.
      std::vector<POINT>& chains = surface.scratch;
      std::vector<DWORD>& counts = surface.chainCounts;
      chains.clear();
      counts.clear();
      for (size_t i = 0; i + 1 < surface.points.size(); i += 2) {
        const POINT a = surface.points[i], b = surface.points[i + 1];
        if (counts.empty() || chains.back().x != a.x || chains.back().y != a.y) {
          chains.push_back(a);
          counts.push_back(1);
        }
        chains.push_back(b);
        ++counts.back();
      }
      PolyPolyline(dc, chains.data(), counts.data(), static_cast<DWORD>(counts.size()));
      size_t end = 0;
      for (const DWORD count : counts) {
        end += count;
        SetPixelV(dc, chains[end - 1].x, chains[end - 1].y, surface.colour);
      }
    }
  } else {
    if (HBRUSH fill = BrushOf(surface, surface.colour)) {
      Base::SelectObjectScope select(dc, fill);
      const int mode = SetPolyFillMode(dc, WINDING);
      std::vector<INT>& counts = surface.bandCounts;
      counts.assign(surface.points.size() / 4, 4);
      BeginPath(dc);
      PolyPolygon(dc, surface.points.data(), counts.data(), static_cast<int>(counts.size()));
      EndPath(dc);
      FillPath(dc);
      if (mode) SetPolyFillMode(dc, mode);
    }
  }
  surface.points.clear();
  surface.runOpen = false;
}

bool AddBand(std::vector<POINT>& out, const PointF& a, const PointF& b, double half);

bool IsWholePixel(const PointF& p) {
  return std::fabs(p.X) < 4194304.0f && std::fabs(p.Y) < 4194304.0f && p.X == std::floor(p.X) &&
         p.Y == std::floor(p.Y);
}

void GatherSegment(Surface& surface, const PointF& a, const PointF& b) {
  if (surface.width <= 1.0) {
    surface.points.push_back({Round(a.X), Round(a.Y)});
    surface.points.push_back({Round(b.X), Round(b.Y)});
  } else {
    const REAL stepX = b.X - a.X, stepY = b.Y - a.Y;
    const bool whole = IsWholePixel(a) && IsWholePixel(b) && (stepX != 0.0f || stepY != 0.0f);
    if (whole && surface.runOpen && surface.points.size() >= 4 && a.Equals(surface.runEnd) &&
        stepX == surface.stepX && stepY == surface.stepY) {
      // The run's band, made longer.
      surface.points.resize(surface.points.size() - 4);
      AddBand(surface.points, surface.runStart, b, surface.width / 2.0);
      surface.runEnd = b;
      return;
    }
    surface.runOpen = AddBand(surface.points, a, b, surface.width / 2.0) && whole;
    surface.runStart = a;
    surface.runEnd = b;
    surface.stepX = stepX;
    surface.stepY = stepY;
  }
  if (surface.points.size() >= kBatchPoints) FlushSegments(surface);
}

// Before anything else is drawn on a graphics, what it gathered comes first.
void FlushSegments(const Gdiplus::Graphics& graphics) {
  if (Surface* surface = FindSurface(graphics)) FlushSegments(*surface);
}

// The band of a segment with the pen's width, widened before it is rounded
// as GDI+ does; every band turns the same way, so that under winding filling
// overlapping bands add up rather than cancel.
bool AddBand(std::vector<POINT>& out, const PointF& a, const PointF& b, double half) {
  const double dx = double(b.X) - a.X, dy = double(b.Y) - a.Y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0.0) return false;
  const double nx = dy / length * half, ny = -dx / length * half;
  out.push_back({Round(R(a.X + nx)), Round(R(a.Y + ny))});
  out.push_back({Round(R(b.X + nx)), Round(R(b.Y + ny))});
  out.push_back({Round(R(b.X - nx)), Round(R(b.Y - ny))});
  out.push_back({Round(R(a.X - nx)), Round(R(a.Y - ny))});
  return true;
}

// The surface under graphics when GDI may draw on it for GDI+ (unturned,
// unscaled, unsmoothed, unclipped); null otherwise.
Surface* PlainSurface(Gdiplus::Graphics& graphics) {
  Surface* surface = FindSurface(graphics);
  if (!surface || !surface->dc) return nullptr;
  const Gdiplus::SmoothingMode smoothing = graphics.GetSmoothingMode();
  if (smoothing != Gdiplus::SmoothingModeDefault && smoothing != Gdiplus::SmoothingModeNone &&
      smoothing != Gdiplus::SmoothingModeHighSpeed) {
    return nullptr;
  }
  const Gdiplus::PixelOffsetMode offset = graphics.GetPixelOffsetMode();
  if (offset != Gdiplus::PixelOffsetModeDefault && offset != Gdiplus::PixelOffsetModeNone &&
      offset != Gdiplus::PixelOffsetModeHighSpeed) {
    return nullptr;
  }
  if (graphics.GetPageUnit() != Gdiplus::UnitPixel || graphics.GetPageScale() != 1.0f) {
    return nullptr;
  }
  Gdiplus::Matrix transform;
  if (graphics.GetTransform(&transform) != Gdiplus::Ok || !transform.IsIdentity()) return nullptr;
  if (!graphics.IsClipEmpty()) {
    Gdiplus::Region clip;
    if (graphics.GetClip(&clip) != Gdiplus::Ok || !clip.IsInfinite(&graphics)) return nullptr;
  }
  return surface;
}

// The figure as a GDI path (coordinates already inside the guard square).
void BuildPath(HDC dc, const PointF* points, int count, bool closed) {
  BeginPath(dc);
  MoveToEx(dc, Round(points[0].X), Round(points[0].Y), nullptr);
  for (int i = 1; i < count; ++i) LineTo(dc, Round(points[i].X), Round(points[i].Y));
  if (closed) CloseFigure(dc);
  EndPath(dc);
}

}  // namespace

void VFigraDC::RegisterSurface(const Gdiplus::Graphics* graphics, HDC dc) {
  Surface surface;
  surface.graphics = graphics;
  surface.dc = dc;
  t_surfaces.push_back(std::move(surface));
}

void VFigraDC::UnregisterSurface(const Gdiplus::Graphics* graphics) {
  if (Surface* surface = FindSurface(*graphics)) FlushSegments(*surface);
  std::erase_if(t_surfaces, [graphics](const Surface& s) { return s.graphics == graphics; });
}

namespace {
thread_local bool t_batchesEnabled = true;
}  // namespace

void VDCLineBatch::SetEnabled(bool enabled) { t_batchesEnabled = enabled; }

VDCLineBatch::VDCLineBatch(VFigraDC& dc)
    : m_main(dc.GetGraphics()), m_pick(dc.GetPickGraphics()), m_gathering(t_batchesEnabled) {
  if (!m_gathering) return;
  for (const auto& graphics : {m_main, m_pick}) {
    if (Surface* surface = graphics ? FindSurface(*graphics) : nullptr) ++surface->gathering;
  }
}

VDCLineBatch::~VDCLineBatch() {
  if (!m_gathering) return;
  for (const auto& graphics : {m_main, m_pick}) {
    Surface* surface = graphics ? FindSurface(*graphics) : nullptr;
    if (!surface) continue;
    if (--surface->gathering > 0) continue;
    FlushSegments(*surface);
    surface->pen = nullptr;
  }
}

namespace {

// The sixteen corners of a round join on the unit circle, worked out once
// rather than at every joint of every figure.
struct UnitPoint {
  double X, Y;
};
const std::array<UnitPoint, 16> kJoinCircle = [] {
  std::array<UnitPoint, 16> circle{};
  for (int k = 0; k < 16; ++k) {
    const double a = k * std::numbers::pi / 8.0;
    circle[k] = {std::cos(a), std::sin(a)};
  }
  return circle;
}();

}  // namespace

bool VFigraDC::StrokeWithGdi(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                             const PointF* points, int count, bool closed) {
  Surface* gathering = FindSurface(graphics);
  if (gathering && (gathering->gathering == 0 || closed || count != 2)) gathering = nullptr;
  if (gathering && gathering->pen == &pen) {
    // The same pen as the segment before: only what a caller may change.
    Gdiplus::Color colour;
    if (pen.GetWidth() == gathering->penWidth && pen.GetColor(&colour) == Gdiplus::Ok &&
        colour.GetValue() == gathering->penColour) {
      GatherSegment(*gathering, points[0], points[1]);
      return true;
    }
  }
  if (count < 2 || pen.GetPenType() != Gdiplus::PenTypeSolidColor ||
      pen.GetDashStyle() != Gdiplus::DashStyleSolid ||
      pen.GetAlignment() != Gdiplus::PenAlignmentCenter ||
      pen.GetStartCap() != Gdiplus::LineCapFlat || pen.GetEndCap() != Gdiplus::LineCapFlat) {
    return false;
  }
  Gdiplus::Color colour;
  if (pen.GetColor(&colour) != Gdiplus::Ok || colour.GetA() != 255) return false;
  const double width = pen.GetWidth();
  if (!(width > 0.0 && width < 1000.0)) return false;
  Surface* plain = PlainSurface(graphics);
  if (!plain) return false;
  Surface& surface = *plain;
  HDC dc = surface.dc;
  const COLORREF rgb = ToColorRef(colour);
  const int edges = closed ? count : count - 1;
  if (gathering) {
    if (!surface.points.empty() && (surface.colour != rgb || surface.width != width)) {
      FlushSegments(surface);
    }
    surface.colour = rgb;
    surface.width = width;
    surface.pen = &pen;
    surface.penColour = colour.GetValue();
    surface.penWidth = pen.GetWidth();
    GatherSegment(surface, points[0], points[1]);
    return true;
  }
  FlushSegments(surface);

  if (width <= 1.0) {
    // One pixel wide, both ends included.
    HPEN thin = ThinPenOf(surface, rgb);
    if (!thin) return false;
    Base::SelectObjectScope select(dc, thin);
    for (int i = 0; i < edges; ++i) {
      const PointF& a = points[i];
      const PointF& b = points[(i + 1) % count];
      MoveToEx(dc, Round(a.X), Round(a.Y), nullptr);
      LineTo(dc, Round(b.X), Round(b.Y));
      SetPixelV(dc, Round(b.X), Round(b.Y), rgb);
    }
    return true;
  }

  // Wider: the band of the pen's width along each edge, widened before it is
  // rounded as GDI+ does, with round joins where the pen asks for them; the
  // parts are filled as one.
  HBRUSH fill = BrushOf(surface, rgb);
  if (!fill) return false;
  Base::SelectObjectScope select(dc, fill);
  const int mode = SetPolyFillMode(dc, WINDING);
  const double half = width / 2.0;
  std::vector<POINT>& bands = surface.scratch;
  bands.clear();
  for (int i = 0; i < edges; ++i) AddBand(bands, points[i], points[(i + 1) % count], half);
  BeginPath(dc);
  for (size_t i = 0; i < bands.size(); i += 4) {
    MoveToEx(dc, bands[i].x, bands[i].y, nullptr);
    PolylineTo(dc, &bands[i + 1], 3);
    CloseFigure(dc);
  }
  if (pen.GetLineJoin() == Gdiplus::LineJoinRound) {
    for (int i = closed ? 0 : 1; i < (closed ? count : count - 1); ++i) {
      const PointF& c = points[i];
      for (int k = 0; k < 16; ++k) {
        const LONG x = Round(R(c.X + half * kJoinCircle[k].X));
        const LONG y = Round(R(c.Y + half * kJoinCircle[k].Y));
        if (k == 0) {
          MoveToEx(dc, x, y, nullptr);
        } else {
          LineTo(dc, x, y);
        }
      }
      CloseFigure(dc);
    }
  }
  EndPath(dc);
  FillPath(dc);
  if (mode) SetPolyFillMode(dc, mode);
  return true;
}

bool VFigraDC::FillWithGdi(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                           const PointF* points, int count) {
  if (count < 3 || brush.GetType() != Gdiplus::BrushTypeSolidColor) return false;
  Gdiplus::Color colour;
  if (static_cast<const Gdiplus::SolidBrush&>(brush).GetColor(&colour) != Gdiplus::Ok ||
      colour.GetA() != 255) {
    return false;
  }
  Surface* plain = PlainSurface(graphics);
  if (!plain) return false;
  Surface& surface = *plain;
  HDC dc = surface.dc;
  FlushSegments(surface);
  HBRUSH gdiBrush = BrushOf(surface, ToColorRef(colour));
  if (!gdiBrush) return false;
  Base::SelectObjectScope select(dc, gdiBrush);
  const int mode = SetPolyFillMode(dc, ALTERNATE);
  BuildPath(dc, points, count, true);
  FillPath(dc);
  if (mode) SetPolyFillMode(dc, mode);
  return true;
}

// ---------------------------------------------------------------------------
// Figures kept from paint to paint

namespace {
thread_local bool t_stampsEnabled = true;
}  // namespace

void VFigraDC::SetStampsEnabled(bool enabled) { t_stampsEnabled = enabled; }

void VFigraDC::AppendPenKey(std::string& key, const Gdiplus::Pen& pen) {
  Gdiplus::Color colour;
  pen.GetColor(&colour);
  AppendKey(key, colour.GetValue());
  AppendKey(key, pen.GetWidth());
  AppendKey(key, pen.GetPenType());
  AppendKey(key, pen.GetDashStyle());
  AppendKey(key, pen.GetDashOffset());
  AppendKey(key, pen.GetDashCap());
  AppendKey(key, pen.GetLineJoin());
  AppendKey(key, pen.GetStartCap());
  AppendKey(key, pen.GetEndCap());
  AppendKey(key, pen.GetAlignment());
  AppendKey(key, pen.GetMiterLimit());
}

void VFigraDC::DrawKept(std::string& key, const VFigureStamps::Areas& areas,
                        const std::function<void()>& draw) {
  // A turned, clipped or smoothed graphics draws what the key does not say.
  if (!t_stampsEnabled || !m_graphics || !PlainSurface(*m_graphics) ||
      (m_pickGraphics && !PlainSurface(*m_pickGraphics))) {
    draw();
    return;
  }
  AppendKey(key, m_pickGraphics != nullptr);
  AppendKey(key, m_pickPen ? m_pickColor : kBlack);
  const auto flush = [this] {
    for (const auto& graphics : {m_graphics, m_pickGraphics}) {
      if (!graphics) continue;
      FlushSegments(*graphics);
      graphics->Flush(Gdiplus::FlushIntentionSync);
    }
    GdiFlush();
  };
  m_stamps.Draw({m_mainDC, m_pickGraphics ? m_pickDC : nullptr}, key, areas, draw, flush);
}

// ---------------------------------------------------------------------------
// The guard square

bool VFigraDC::IsInsideGuard(double x, double y) {
  return -kGuardLimit <= x && x <= kGuardLimit && -kGuardLimit <= y && y <= kGuardLimit;
}

bool VFigraDC::ClipToGuard(PointF& a, PointF& b) {
  double x1 = a.X, y1 = a.Y, x2 = b.X, y2 = b.Y;
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    return false;
  }
  if (IsInsideGuard(x1, y1) && IsInsideGuard(x2, y2)) return true;
  if (!ClipSegment(x1, y1, x2, y2, -kGuardLimit, -kGuardLimit, kGuardLimit, kGuardLimit)) return false;
  a = P(x1, y1);
  b = P(x2, y2);
  return true;
}

std::vector<PointF> VFigraDC::ClipToGuard(const PointF* points, int count) {
  std::vector<PointF> result;
  if (!points || count <= 0) return result;
  bool inside = true;
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].X) || !std::isfinite(points[i].Y)) return result;
    inside = inside && IsInsideGuard(points[i].X, points[i].Y);
  }
  result.assign(points, points + count);
  if (inside) return result;
  // Sutherland-Hodgman, one side of the square after the other.
  struct Side {
    int axis;      // 0 x, 1 y
    double sign;   // +1: keep coordinate <= limit, -1: keep >= -limit
  };
  constexpr Side sides[4] = {{0, 1.0}, {0, -1.0}, {1, 1.0}, {1, -1.0}};
  for (const Side& side : sides) {
    if (result.empty()) break;
    const auto coordinate = [&](const PointF& p) { return side.axis == 0 ? p.X : p.Y; };
    const auto in = [&](const PointF& p) { return side.sign * coordinate(p) <= kGuardLimit; };
    std::vector<PointF> next;
    next.reserve(result.size() + 4);
    for (size_t i = 0; i < result.size(); ++i) {
      const PointF& cur = result[i];
      const PointF& prev = result[(i + result.size() - 1) % result.size()];
      const bool curIn = in(cur), prevIn = in(prev);
      if (curIn != prevIn) {
        const double limit = side.sign * kGuardLimit;
        const double t = (limit - coordinate(prev)) / (coordinate(cur) - coordinate(prev));
        next.push_back(P(prev.X + t * (cur.X - prev.X), prev.Y + t * (cur.Y - prev.Y)));
      }
      if (curIn) next.push_back(cur);
    }
    result.swap(next);
  }
  return result;
}

void VFigraDC::StrokeLine(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen, PointF a,
                          PointF b) {
  if (!ClipToGuard(a, b)) return;
  const PointF line[2] = {a, b};
  if (StrokeWithGdi(graphics, pen, line, 2, false)) return;
  FlushSegments(graphics);
  graphics.DrawLine(&pen, a, b);
}

namespace {

// draw(points, count) with the polygon cut to the guard square. Almost every
// polygon of a paint lies inside it whole and is drawn as it stands, without
// the copy that cutting makes.
template <class Draw>
void WithGuardedPolygon(const PointF* points, int count, Draw draw) {
  if (points && count > 0 &&
      std::all_of(points, points + count,
                  [](const PointF& p) { return VFigraDC::IsInsideGuard(p.X, p.Y); })) {
    draw(points, count);
    return;
  }
  const std::vector<PointF> clipped = VFigraDC::ClipToGuard(points, count);
  draw(clipped.data(), static_cast<int>(clipped.size()));
}

}  // namespace

void VFigraDC::StrokePolygon(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                             const PointF* points, int count) {
  WithGuardedPolygon(points, count, [&](const PointF* guarded, int n) {
    if (n < 2) return;
    if (!StrokeWithGdi(graphics, pen, guarded, n, true)) {
      FlushSegments(graphics);
      graphics.DrawPolygon(&pen, guarded, n);
    }
  });
}

void VFigraDC::FillPolygon(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                           const PointF* points, int count) {
  WithGuardedPolygon(points, count, [&](const PointF* guarded, int n) {
    if (n < 3) return;
    if (!FillWithGdi(graphics, brush, guarded, n)) {
      FlushSegments(graphics);
      graphics.FillPolygon(&brush, guarded, n, Gdiplus::FillModeAlternate);
    }
  });
}

namespace {

bool RectInsideGuard(const RectF& r) {
  return VFigraDC::IsInsideGuard(r.X, r.Y) &&
         VFigraDC::IsInsideGuard(static_cast<double>(r.X) + r.Width,
                                 static_cast<double>(r.Y) + r.Height);
}

bool RectMissesGuard(const RectF& r) {
  const double l = std::min<double>(r.X, static_cast<double>(r.X) + r.Width);
  const double rr = std::max<double>(r.X, static_cast<double>(r.X) + r.Width);
  const double t = std::min<double>(r.Y, static_cast<double>(r.Y) + r.Height);
  const double b = std::max<double>(r.Y, static_cast<double>(r.Y) + r.Height);
  return !(std::isfinite(l) && std::isfinite(rr) && std::isfinite(t) && std::isfinite(b)) ||
         rr < -VFigraDC::kGuardLimit || l > VFigraDC::kGuardLimit ||
         b < -VFigraDC::kGuardLimit || t > VFigraDC::kGuardLimit;
}

// A fixed array: rectangles are stroked and filled many times a paint.
std::array<PointF, 4> RectCorners(const RectF& r) {
  const double x2 = static_cast<double>(r.X) + r.Width, y2 = static_cast<double>(r.Y) + r.Height;
  return {P(r.X, r.Y), P(x2, r.Y), P(x2, y2), P(r.X, y2)};
}

// Chords no more than a quarter pixel inside the outline, at most 16384.
std::vector<PointF> EllipseCorners(const RectF& r) {
  const double rx = std::abs(r.Width) / 2.0, ry = std::abs(r.Height) / 2.0;
  const double cx = r.X + r.Width / 2.0, cy = r.Y + r.Height / 2.0;
  const double radius = std::max(rx, ry);
  const double step = radius > 2.0 ? std::sqrt(2.0 / radius) : 1.0;
  const int n = static_cast<int>(std::clamp(std::ceil(2.0 * std::numbers::pi / step), 8.0, 16384.0));
  std::vector<PointF> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double a = 2.0 * std::numbers::pi * i / n;
    points.push_back(P(cx + rx * std::cos(a), cy + ry * std::sin(a)));
  }
  return points;
}

}  // namespace

void VFigraDC::StrokeRectangle(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                               const RectF& rect) {
  if (RectInsideGuard(rect)) {
    const std::array<PointF, 4> corners = RectCorners(rect);
    if (StrokeWithGdi(graphics, pen, corners.data(), 4, true)) return;
    FlushSegments(graphics);
    graphics.DrawRectangle(&pen, rect);
  } else if (!RectMissesGuard(rect)) {
    const std::array<PointF, 4> corners = RectCorners(rect);
    StrokePolygon(graphics, pen, corners.data(), 4);
  }
}

void VFigraDC::FillRectangle(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                             const RectF& rect) {
  if (RectInsideGuard(rect)) {
    const std::array<PointF, 4> corners = RectCorners(rect);
    if (FillWithGdi(graphics, brush, corners.data(), 4)) return;
    FlushSegments(graphics);
    graphics.FillRectangle(&brush, rect);
  } else if (!RectMissesGuard(rect)) {
    const std::array<PointF, 4> corners = RectCorners(rect);
    FillPolygon(graphics, brush, corners.data(), 4);
  }
}

void VFigraDC::StrokeEllipse(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                             const RectF& rect) {
  if (RectInsideGuard(rect)) {
    FlushSegments(graphics);
    graphics.DrawEllipse(&pen, rect);
  } else if (!RectMissesGuard(rect)) {
    const std::vector<PointF> corners = EllipseCorners(rect);
    StrokePolygon(graphics, pen, corners.data(), static_cast<int>(corners.size()));
  }
}

void VFigraDC::FillEllipse(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                           const RectF& rect) {
  if (RectInsideGuard(rect)) {
    FlushSegments(graphics);
    graphics.FillEllipse(&brush, rect);
  } else if (!RectMissesGuard(rect)) {
    const std::vector<PointF> corners = EllipseCorners(rect);
    FillPolygon(graphics, brush, corners.data(), static_cast<int>(corners.size()));
  }
}

// ---------------------------------------------------------------------------
// Selection frames and pick echoes

double VFigraDC::GetSelectionFrameSize(double extent) const {
  const double scaled = extent * m_selectionFrameFactor;
  return scaled - extent >= 8.0 ? scaled : extent + 8.0;
}

void VFigraDC::OutlineSelection(double left, double top, double width, double height) {
  if (!m_graphics || !m_selectionPen) return;
  StrokeRectangle(*m_graphics, *m_selectionPen, Box(left, top, width, height));
}

void VFigraDC::DrawSelectionFrame(int x, int y, int width, int height) {
  const double fw = T(GetSelectionFrameSize(width));
  const double fh = T(GetSelectionFrameSize(height));
  OutlineSelection(x - T((fw - width) * 0.5), y - T((fh - height) * 0.5), fw, fh);
}

void VFigraDC::DrawSelectionFrame(const RectF& rect) {
  const double x = T(rect.X), y = T(rect.Y), w = T(rect.Width), h = T(rect.Height);
  const double dx = T((GetSelectionFrameSize(w) - w) * 0.5);
  const double dy = T((GetSelectionFrameSize(h) - h) * 0.5);
  OutlineSelection(x - dx, y - dy, w + 2 * dx, h + 2 * dy);
}

void VFigraDC::PickLine(REAL x1, REAL y1, REAL x2, REAL y2, REAL width) {
  if (!m_pickGraphics || !m_pickPen) return;
  m_pickPen->SetWidth(width);
  StrokeLine(*m_pickGraphics, *m_pickPen, PointF(x1, y1), PointF(x2, y2));
}

void VFigraDC::PickEllipse(const RectF& rect, bool filled, REAL width) {
  if (!m_pickGraphics || !m_pickPen || !m_pickBrush) return;
  if (filled) FillEllipse(*m_pickGraphics, *m_pickBrush, rect);
  m_pickPen->SetWidth(width);
  StrokeEllipse(*m_pickGraphics, *m_pickPen, rect);
}

void VFigraDC::PickPolygon(const PointF* points, int count, bool filled, REAL width) {
  if (!m_pickGraphics || !m_pickPen || !m_pickBrush || !points || count < 2) return;
  if (filled) FillPolygon(*m_pickGraphics, *m_pickBrush, points, count);
  m_pickPen->SetWidth(width);
  StrokePolygon(*m_pickGraphics, *m_pickPen, points, count);
}

void VFigraDC::PickRectangle(const RectF& rect, bool filled, REAL width) {
  if (!m_pickGraphics || !m_pickPen || !m_pickBrush) return;
  if (filled) FillRectangle(*m_pickGraphics, *m_pickBrush, rect);
  m_pickPen->SetWidth(width);
  StrokeRectangle(*m_pickGraphics, *m_pickPen, rect);
}

// ---------------------------------------------------------------------------
// 2-D primitives

void VFigraDC::DrawCross(int x, int y, double size, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const double h = T(size * 0.5);
  const PointF a1 = P(x - h, y + h), a2 = P(x + h, y - h);
  const PointF b1 = P(x - h, y - h), b2 = P(x + h, y + h);
  StrokeLine(*m_graphics, data.GetPen(), a1, a2);
  StrokeLine(*m_graphics, data.GetPen(), b1, b2);
  if (data.IsSelected() && m_selectionPen) {
    const double hf = T(GetSelectionFrameSize(size) * 0.5);
    const PointF frame[4] = {P(x - hf, y + hf), P(x + hf, y + hf), P(x + hf, y - hf),
                             P(x - hf, y - hf)};
    StrokePolygon(*m_graphics, *m_selectionPen, frame, 4);
  }
  const REAL width = data.GetPen().GetWidth();
  PickLine(a1.X, a1.Y, a2.X, a2.Y, width);
  PickLine(b1.X, b1.Y, b2.X, b2.Y, width);
}

void VFigraDC::DrawSquare(int x, int y, double size, VDCBaseDrawData& data, bool frameOnly) {
  if (!m_graphics) return;
  const double h = T(size * 0.5);
  const PointF points[4] = {P(x - h, y + h), P(x + h, y + h), P(x + h, y - h), P(x - h, y - h)};
  if (frameOnly) {
    if (m_selectionPen) StrokePolygon(*m_graphics, *m_selectionPen, points, 4);
    return;
  }
  if (data.HasFill()) FillPolygon(*m_graphics, data.GetFillBrush(), points, 4);
  StrokePolygon(*m_graphics, data.GetPen(), points, 4);
  if (data.IsSelected()) DrawSquare(x, y, GetSelectionFrameSize(size), data, true);
  PickPolygon(points, 4, data.HasFill(), data.GetPen().GetWidth());
}

void VFigraDC::DrawTriangle(int x, int y, double size, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const double h = T(size * 0.5);
  const PointF points[3] = {P(x - h, y + h), P(x + h, y + h), P(x, y - h)};
  if (data.HasFill()) FillPolygon(*m_graphics, data.GetFillBrush(), points, 3);
  StrokePolygon(*m_graphics, data.GetPen(), points, 3);
  if (data.IsSelected() && m_selectionPen) {
    const double hf = T(GetSelectionFrameSize(size) * 0.5);
    const PointF frame[4] = {P(x - hf, y + hf), P(x + hf, y + hf), P(x + hf, y - hf),
                             P(x - hf, y - hf)};
    StrokePolygon(*m_graphics, *m_selectionPen, frame, 4);
  }
  PickPolygon(points, 3, data.HasFill(), data.GetPen().GetWidth());
}

void VFigraDC::DrawRectangle(int x, int y, double width, double height, VDCBaseDrawData& data,
                             bool frameOnly) {
  if (!m_graphics) return;
  const RectF rect = Box(x - T(width * 0.5), y - T(height * 0.5), T(width), T(height));
  if (frameOnly) {
    if (m_selectionPen) StrokeRectangle(*m_graphics, *m_selectionPen, rect);
    return;
  }
  if (data.HasFill()) FillRectangle(*m_graphics, data.GetFillBrush(), rect);
  StrokeRectangle(*m_graphics, data.GetPen(), rect);
  if (data.IsSelected()) {
    DrawRectangle(x, y, GetSelectionFrameSize(width), GetSelectionFrameSize(height), data, true);
  }
  PickRectangle(rect, data.HasFill(), data.GetPen().GetWidth());
}

void VFigraDC::DrawEllipse(int x, int y, double width, double height, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const RectF rect = Box(x - T(width * 0.5), y - T(height * 0.5), T(width), T(height));
  if (data.HasFill()) FillEllipse(*m_graphics, data.GetFillBrush(), rect);
  StrokeEllipse(*m_graphics, data.GetPen(), rect);
  if (data.IsSelected()) {
    const double fw = GetSelectionFrameSize(width);
    const double fh = GetSelectionFrameSize(height);
    OutlineSelection(x - T(fw * 0.5), y - T(fh * 0.5), T(fw), T(fh));
  }
  PickEllipse(rect, data.HasFill(), data.GetPen().GetWidth());
}

void VFigraDC::DrawLine(int x1, int y1, int x2, int y2, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  StrokeLine(*m_graphics, data.GetPen(), P(x1, y1), P(x2, y2));
  if (data.IsSelected()) {
    const int64_t w = std::llabs(int64_t{x2} - x1);
    const int64_t h = std::llabs(int64_t{y2} - y1);
    DrawSelectionFrame(std::min(x1, x2), std::min(y1, y2), Base::SaturateLong(w),
                       Base::SaturateLong(h));
  }
  PickLine(R(x1), R(y1), R(x2), R(y2), data.GetPen().GetWidth());
}

void VFigraDC::DrawHorizontalLine(int x, int y, double length, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const double x2 = T(x + length);
  StrokeLine(*m_graphics, data.GetPen(), P(x, y), P(x2, y));
  if (data.IsSelected()) {
    DrawSelectionFrame(x, y, Base::SaturateLong(Base::TruncToInt64(x2 - x)), 0);
  }
  PickLine(R(x), R(y), R(x2), R(y), data.GetPen().GetWidth());
}

void VFigraDC::DrawVerticalLine(int x, int y, double length, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const double y2 = T(y - length);
  StrokeLine(*m_graphics, data.GetPen(), P(x, y), P(x, y2));
  if (data.IsSelected()) {
    DrawSelectionFrame(x, Base::TruncToInt32(y2), 0,
                       Base::SaturateLong(Base::TruncToInt64(y - y2)));
  }
  PickLine(R(x), R(y), R(x), R(y2), data.GetPen().GetWidth());
}

void VFigraDC::DrawSlopedLine(int x, int y, double dx, double dy, VDCBaseDrawData& data) {
  if (!m_graphics) return;
  const double x2 = T(x + dx);
  const double y2 = T(y - dy);
  StrokeLine(*m_graphics, data.GetPen(), P(x, y), P(x2, y2));
  if (data.IsSelected()) {
    DrawSelectionFrame(x, Base::TruncToInt32(y2), Base::SaturateLong(Base::TruncToInt64(x2 - x)),
                       Base::SaturateLong(Base::TruncToInt64(y - y2)));
  }
  PickLine(R(x), R(y), R(x2), R(y2), data.GetPen().GetWidth());
}

// ---------------------------------------------------------------------------
// Texts

void VFigraDC::DrawTextBox(int x, int y, CString text, VDCTextDrawData& data,
                           const LOGFONTA* font) {
  DrawTextAt(P(x, y), text, data, font);
}

void VFigraDC::DrawTextBox3D(VPoint3D point, CString text, VDCTextDrawData& data,
                             const LOGFONTA* font, int dx, int dy) {
  Transform(point, 1);
  DrawTextAt(P(T(point.GetX()) + dx, T(point.GetY()) + dy), text, data, font);
}

RectF VFigraDC::MeasureTextBox(Gdiplus::Graphics& graphics, const std::wstring& text,
                               const Gdiplus::Font& font, const VDCTextDrawData& data,
                               PointF origin, REAL& shift) {
  // Measured as starting at the origin and moved by the alignment here:
  // not every GDI+ applies the alignment to a box measured from a point.
  Gdiplus::StringFormat measureFormat(&data.GetStringFormat());
  measureFormat.SetAlignment(Gdiplus::StringAlignmentNear);
  RectF box;
  graphics.MeasureString(text.c_str(), static_cast<INT>(text.size()), &font, origin, &measureFormat,
                         &box);
  switch (data.GetStringFormat().GetAlignment()) {
    case Gdiplus::StringAlignmentCenter: box.X = origin.X - box.Width / 2; break;
    case Gdiplus::StringAlignmentFar: box.X = origin.X - box.Width; break;
    default: break;
  }
  shift = 0;
  if (data.IsCentredVertically()) {
    shift = box.Height / 2;
  } else if (data.IsAbove()) {
    shift = box.Height;
  }
  box.Y -= shift;
  return box;
}

RectF VFigraDC::MeasureKeptTextBox(const std::wstring& text, const Gdiplus::Font& font,
                                   const LOGFONTA& logFont, const VDCTextDrawData& data,
                                   PointF origin, REAL& shift) {
  if (!t_stampsEnabled || !PlainSurface(*m_graphics)) {
    return MeasureTextBox(*m_graphics, text, font, data, origin, shift);
  }
  std::string key(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  AppendKey(key, logFont);
  AppendKey(key, data.GetAlignment());
  AppendKey(key, origin.X);
  AppendKey(key, origin.Y);
  if (const auto found = m_textBoxes.find(key); found != m_textBoxes.end()) {
    shift = found->second.second;
    return found->second.first;
  }
  const RectF box = MeasureTextBox(*m_graphics, text, font, data, origin, shift);
  if (m_textBoxes.size() >= 4096) m_textBoxes.clear();
  m_textBoxes.emplace(std::move(key), std::make_pair(box, shift));
  return box;
}

void VFigraDC::DrawTextAt(PointF origin, const CString& text, VDCTextDrawData& data,
                          const LOGFONTA* font) {
  // A label whose origin lies beyond the guard square is never on screen.
  if (!m_graphics || !IsInsideGuard(origin.X, origin.Y)) return;
  const std::shared_ptr<Gdiplus::Font> textFont = font ? CreateFont(m_mainDC, *font) : m_font;
  if (!textFont) return;
  const std::wstring wide = Base::MbToWide(text.GetString(), text.GetLength(), CP_THREAD_ACP);
  const INT length = static_cast<INT>(wide.size());
  REAL shift = 0;
  RectF box = MeasureKeptTextBox(wide, *textFont, font ? *font : m_logFont, data, origin, shift);
  origin.Y -= shift;

  if (data.IsOpaque()) FillRectangle(*m_graphics, data.GetBackgroundBrush(), box);
  m_graphics->DrawString(wide.c_str(), length, textFont.get(), RectF(origin.X, origin.Y, 0, 0),
                         &data.GetStringFormat(), &data.GetTextBrush());
  if (data.IsSelected()) DrawSelectionFrame(box);
  if (m_pickGraphics && m_pickPen && m_pickBrush) {
    FillRectangle(*m_pickGraphics, *m_pickBrush, box);
    m_pickPen->SetWidth(1.0f);
    StrokeRectangle(*m_pickGraphics, *m_pickPen, box);
  }
}

// ---------------------------------------------------------------------------
// Bitmaps

void VFigraDC::DrawBitmap(int x, int y, VDCBitmapDrawData& data, int width, int height,
                          bool invert) {
  if (!m_graphics || !data.GetBitmap()) return;
  const LONG l = Base::SaturateLong(int64_t{x} - width / 2);
  const LONG t = Base::SaturateLong(int64_t{y} - height / 2);
  const LONG r = Base::SaturateLong(int64_t{x} + width / 2);
  const LONG b = Base::SaturateLong(int64_t{y} + height / 2);
  if (m_visibilityCheck && !IsVisible(POINT{l, t}, POINT{r, t}, POINT{r, b}, POINT{l, b})) return;
  DrawBitmapPoints(VPoint3D(l, t, 0), VPoint3D(r, t, 0), VPoint3D(l, b, 0), VPoint3D(r, b, 0),
                   data, invert);
  if (data.IsSelected()) {
    DrawSelectionFrame(l, t, Base::SaturateLong(int64_t{r} - l), Base::SaturateLong(int64_t{b} - t));
  }
}

void VFigraDC::DrawBitmapPoints(VPoint3D p1, VPoint3D p2, VPoint3D p3, VPoint3D p4,
                                VDCBitmapDrawData& data, bool invert) {
  (void)p4;
  Gdiplus::Bitmap* source = data.GetBitmap();
  if (!m_graphics || !source) return;
  const PointF destination[3] = {P(p1.GetXInt(), p1.GetYInt()), P(p2.GetXInt(), p2.GetYInt()),
                                 P(p3.GetXInt(), p3.GetYInt())};
  // A picture that far away is not in any view, and too big a figure for GDI+.
  for (const PointF& corner : destination) {
    if (!IsInsideGuard(corner.X, corner.Y)) return;
  }
  // Only the frame drawn is converted, and only when the record's cache
  // does not hold it already.
  VBitmapFrameCache once;
  VBitmapFrameCache& cache = data.GetFrameCache() ? *data.GetFrameCache() : once;
  const int index = data.GetFrameIndex();
  const int count = data.GetFrameCount();
  const uint32_t key = data.GetTransparentColour();
  Gdiplus::Bitmap* frame = cache.GetFrame(*source, index, count, key, data.GetAlpha(), invert);
  if (!frame) return;
  // A frame copied 1:1 onto an upright rectangle goes to GDI, which under
  // Wine draws it many times faster; the pixels are the same where every
  // alpha is 0 or 255 (an opaque record, and always the mask). Otherwise
  // GDI+ stretches, turns and blends it.
  const bool oneToOne = destination[0].Y == destination[1].Y &&
                        destination[0].X == destination[2].X &&
                        destination[1].X - destination[0].X == static_cast<REAL>(frame->GetWidth()) &&
                        destination[2].Y - destination[0].Y == static_cast<REAL>(frame->GetHeight());
  const auto blend = [&](HDC target, HBITMAP dib) {
    Base::MemoryDC source(target);
    Base::SelectObjectScope select(source, dib);
    const BLENDFUNCTION function = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const int w = static_cast<int>(frame->GetWidth()), h = static_cast<int>(frame->GetHeight());
    return select.Selected() && ::GdiAlphaBlend(target, static_cast<int>(destination[0].X),
                                                static_cast<int>(destination[0].Y), w, h, source,
                                                0, 0, w, h, function) != FALSE;
  };
  bool drawn = false;
  if (oneToOne && data.GetAlpha() == 255) {
    if (HBITMAP dib = cache.GetFrameDib(*source, index, count, key, data.GetAlpha(), invert)) {
      FlushMain();
      drawn = blend(m_mainDC, dib);
    }
  }
  if (!drawn) m_graphics->DrawImage(frame, destination, 3);
  if (!m_pickGraphics) return;
  drawn = false;
  if (oneToOne) {
    if (HBITMAP dib = cache.GetMaskDib(*source, index, count, key, m_pickColor)) {
      FlushPick();
      drawn = blend(m_pickDC, dib);
    }
  }
  if (drawn) return;
  if (Gdiplus::Bitmap* mask = cache.GetMask(*source, index, count, key, m_pickColor)) {
    m_pickGraphics->DrawImage(mask, destination, 3);
  }
}

// ---------------------------------------------------------------------------
// Rotation guard

VDCRotationGuard::VDCRotationGuard(VPoint3D origin, double degrees,
                                   const std::vector<VFigraDC*>& dcs)
    : m_dcs(dcs) {
  if (degrees == 0.0) return;
  for (VFigraDC* dc : m_dcs) {
    if (!dc) continue;
    dc->SetOrigin(origin);
    dc->SetRotation(degrees);
  }
}

VDCRotationGuard::~VDCRotationGuard() {
  for (VFigraDC* dc : m_dcs) {
    if (!dc) continue;
    dc->SetOrigin(VPoint3D());
    dc->SetRotation(0.0);
  }
}

}  // namespace Figra

// ---------------------------------------------------------------------------
// Transparent sprite

void DrawTransparentSprite(HDC dest, HBITMAP strip, int16_t x, int16_t y, COLORREF transparent,
                           int width, int height, int frame, int count) {
  if (!dest || !strip) return;
  Base::MemoryDC sourceDC(dest);
  if (!sourceDC.Get()) return;
  Base::SelectObjectScope sourceSelect(sourceDC, strip);
  BITMAP info;
  std::memset(&info, 0, sizeof info);
  if (!GetObjectA(strip, sizeof info, &info)) return;
  POINT size = {width, height};
  DPtoLP(sourceDC, &size, 1);
  if (size.x <= 0 || size.y <= 0) return;

  Base::MemoryDC workDC(dest), maskDC(dest), inverseDC(dest), composeDC(dest);
  Base::UniqueBitmap workBitmap(CreateCompatibleBitmap(dest, size.x, size.y));
  Base::UniqueBitmap maskBitmap(CreateBitmap(size.x, size.y, 1, 1, nullptr));
  Base::UniqueBitmap inverseBitmap(CreateBitmap(size.x, size.y, 1, 1, nullptr));
  Base::UniqueBitmap composeBitmap(CreateCompatibleBitmap(dest, size.x, size.y));
  if (!workDC.Get() || !maskDC.Get() || !inverseDC.Get() || !composeDC.Get() || !workBitmap ||
      !maskBitmap || !inverseBitmap || !composeBitmap) {
    return;
  }
  // The scopes end before the bitmaps are deleted (declared after them).
  Base::SelectObjectScope workSelect(workDC, workBitmap.Get());
  Base::SelectObjectScope maskSelect(maskDC, maskBitmap.Get());
  Base::SelectObjectScope inverseSelect(inverseDC, inverseBitmap.Get());
  Base::SelectObjectScope composeSelect(composeDC, composeBitmap.Get());

  const int frameWidth = info.bmWidth / std::max(count, 1);
  // More frames than pixels: no frame to show (the work bitmap would keep
  // undefined content).
  if (frameWidth <= 0 || info.bmHeight <= 0) return;
  const int64_t frameLeft = int64_t{frame} * frameWidth;
  StretchBlt(workDC, 0, 0, size.x, size.y, sourceDC, Base::SaturateLong(frameLeft), 0, frameWidth,
             info.bmHeight, SRCCOPY);
  SetMapMode(workDC, GetMapMode(dest));

  const COLORREF oldBack = SetBkColor(workDC, transparent);
  ::BitBlt(maskDC, 0, 0, size.x, size.y, workDC, 0, 0, SRCCOPY);
  SetBkColor(workDC, oldBack);
  ::BitBlt(inverseDC, 0, 0, size.x, size.y, maskDC, 0, 0, NOTSRCCOPY);

  ::BitBlt(composeDC, 0, 0, size.x, size.y, dest, x, y, SRCCOPY);
  ::BitBlt(composeDC, 0, 0, size.x, size.y, maskDC, 0, 0, SRCAND);
  ::BitBlt(workDC, 0, 0, size.x, size.y, inverseDC, 0, 0, SRCAND);
  ::BitBlt(composeDC, 0, 0, size.x, size.y, workDC, 0, 0, SRCPAINT);
  ::BitBlt(dest, x, y, size.x, size.y, composeDC, 0, 0, SRCCOPY);
}
