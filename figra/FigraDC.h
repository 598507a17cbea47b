// Figra::VFigraDC, the drawing context of the graphic objects (a main
// picture drawn with GDI+ and a parallel pick picture whose pixel colour
// encodes the index of the object drawn there), and Figra::VDrawContext,
// what the overlay hands to Figra::VFigraObject::Draw. The draw-data records
// that carry pens, brushes, text and bitmap settings into the context are in
// figra/DrawData.h.
//
// The drawing operations are virtual so that a test can record what an
// object asked for (tests/figra/RecordingFigraDC.h) while the context still
// draws it; no other class derives from the context.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "figra/DrawData.h"
#include "figra/FigureStamp.h"
#include "figra/FigraTypes.h"
#include "geometry/CoordTransformation.h"
#include "platform/WinTypes.h"

namespace Figra {

class VFigraDC {
 public:
  // Keeps the transformation without owning it; the language code chooses
  // the default font ("MS PGothic" for 81, else "MS Shell Dlg"). Starts GDI+
  // for the lifetime of the context.
  VFigraDC(VCoordTransformation* transformation, int languageCode);
  VFigraDC(const VFigraDC&) = delete;
  VFigraDC& operator=(const VFigraDC&) = delete;
  // Releases the GDI+ objects, shuts GDI+ down, then deletes both DCs. A
  // bitmap still selected is not deleted (the caller owns it).
  virtual ~VFigraDC();

  // Main and pick memory DCs compatible with reference (may be null);
  // false when the main one cannot be made.
  bool CreateCompatible(HDC reference);
  // Selects into the main DC and rebuilds its graphics; null does nothing
  // and returns null.
  HGDIOBJ SelectBitmap(HBITMAP bitmap);
  // Selects into the pick DC; null releases the pick graphics.
  HGDIOBJ SelectPickBitmap(HBITMAP bitmap);
  // Rebuilds the GDI+ font only when the LOGFONT differs from the current
  // one: every object selects its font on every paint.
  virtual void SetFont(const LOGFONTA& font);
  void FillSolidRect(const RECT* rect, COLORREF colour);
  // Fills rect of the pick picture with black (no object).
  void ClearPickArea(const RECT* rect);
  void FillRect(const RECT* rect, HBRUSH brush);
  std::shared_ptr<Gdiplus::Graphics> GetGraphics() const;
  HDC GetHdc() const;
  HDC GetPickHdc() const;
  // Pick colour for index + 1 in base 255; none for a negative or too large
  // index.
  virtual void SetPickIndex(int index);
  // -1 for black (no object), else the index whose colour lies at point.
  // A point outside the pick picture gives -1 too.
  int GetObjectIndexAt(POINT point) const;
  void EnableVisibilityCheck(bool enable);
  bool TransparentBltTo(HDC target, int x, int y, int width, int height,
                        COLORREF transparent) const;
  bool BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
              DWORD rop);
  bool BlitTo(HDC target, int x, int y, int width, int height, DWORD rop) const;
  VCoordTransformation* GetTransformation() const;

  // Pick colour coding: index i is stored as i + 1 in base 255 (red, green,
  // blue digits). Black is "no object".
  static COLORREF IndexToPickColor(int index);
  static int PickColorToIndex(COLORREF colour);
  // Extent of the selection frame around an extent s: s * 1.125 when that
  // adds 8 pixels or more, else s + 8.
  double GetSelectionFrameSize(double extent) const;

  // Forwarding to the transformation; nothing without one.
  void Transform(VPoint3D& point, int32_t flag);
  virtual void SetRotation(double degrees);
  virtual void SetOrigin(const VPoint3D& origin);

  // State that the renderers read.
  bool IsVisibilityCheckEnabled() const { return m_visibilityCheck; }
  int GetLanguageCode() const { return m_languageCode; }
  COLORREF GetPickColor() const { return m_pickColor; }
  const LOGFONTA& GetLogFont() const { return m_logFont; }
  std::shared_ptr<Gdiplus::Font> GetFont() const { return m_font; }
  std::shared_ptr<Gdiplus::Graphics> GetPickGraphics() const { return m_pickGraphics; }
  // Null while the pick colour is black.
  Gdiplus::Pen* GetPickPen() const { return m_pickPen.get(); }
  Gdiplus::SolidBrush* GetPickBrush() const { return m_pickBrush.get(); }
  Gdiplus::Pen* GetSelectionPen() const { return m_selectionPen.get(); }

  // A GDI+ font for the LOGFONT on hdc, corrected to 96 dpi when the main
  // graphics has another resolution; empty when it cannot be made.
  std::shared_ptr<Gdiplus::Font> CreateFont(HDC hdc, const LOGFONTA& font) const;
  // The LOGFONT's size in pixels at 96 dpi.
  static float GetFontSizeAt96Dpi(HDC hdc, const LOGFONTA& font);

  // 2-D primitives in pixel coordinates of the DC, each with its selection
  // frame (selected records only) and its echo on the pick picture. Nothing
  // is drawn while the main graphics is empty.
  virtual void DrawCross(int x, int y, double size, VDCBaseDrawData& data);
  virtual void DrawSquare(int x, int y, double size, VDCBaseDrawData& data, bool frameOnly = false);
  virtual void DrawTriangle(int x, int y, double size, VDCBaseDrawData& data);
  virtual void DrawRectangle(int x, int y, double width, double height, VDCBaseDrawData& data,
                     bool frameOnly = false);
  virtual void DrawEllipse(int x, int y, double width, double height, VDCBaseDrawData& data);
  virtual void DrawLine(int x1, int y1, int x2, int y2, VDCBaseDrawData& data);
  virtual void DrawHorizontalLine(int x, int y, double length, VDCBaseDrawData& data);
  virtual void DrawVerticalLine(int x, int y, double length, VDCBaseDrawData& data);
  virtual void DrawSlopedLine(int x, int y, double dx, double dy, VDCBaseDrawData& data);
  // The record's bitmap (or its frame) centred on (x, y) in width by height.
  virtual void DrawBitmap(int x, int y, VDCBitmapDrawData& data, int width, int height, bool invert);
  // The record's bitmap into the parallelogram p1 (upper left), p2 (upper
  // right), p3 (lower left); p4 is not used. Pixels of the key colour stay
  // untouched; the pick picture gets the pick colour (black included).
  virtual void DrawBitmapPoints(VPoint3D p1, VPoint3D p2, VPoint3D p3, VPoint3D p4,
                        VDCBitmapDrawData& data, bool invert);
  // Text at (x, y) aligned by the record's flags; font null: the current one.
  virtual void DrawTextBox(int x, int y, CString text, VDCTextDrawData& data, const LOGFONTA* font);
  // Text at a world point (transformed), moved by (dx, dy) pixels.
  virtual void DrawTextBox3D(VPoint3D point, CString text, VDCTextDrawData& data, const LOGFONTA* font,
                     int dx, int dy);
  virtual void DrawSelectionFrame(int x, int y, int width, int height);
  virtual void DrawSelectionFrame(const Gdiplus::RectF& rect);

  // --- World renderers of the flat kind (figra/FigraDCFlat.cpp) ---
  // Marks around a world position. size is a world size, or with fixed a
  // pixel size around the transformed position; gpsPlane puts the cross,
  // square and triangle in the x-y plane (y scaled by the longitude scale),
  // otherwise in the x-z plane. A selected record gets a square frame of
  // size * 1.125 (no minimum margin).
  virtual void DrawCross3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed,
                           bool gpsPlane);
  // frameOnly draws only the outline with the selection pen.
  virtual void DrawSquare3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed,
                            bool gpsPlane, bool frameOnly = false);
  virtual void DrawTriangle3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed,
                              bool gpsPlane);
  // An arrow-like house pointing to +y, always in the x-y plane.
  virtual void DrawPentagon3D(VPoint3D position, double size, VDCBaseDrawData& data, bool fixed);
  // Guide lines from a world point by pixel lengths (not rotated): upward,
  // to the right, or both at once; drawn with a pen at least 2 wide (the
  // record's width + 1).
  virtual void DrawVerticalLine3D(VPoint3D start, double length, VDCBaseDrawData& data);
  virtual void DrawHorizontalLine3D(VPoint3D start, double length, VDCBaseDrawData& data);
  virtual void DrawSlopedLine3D(VPoint3D start, double dx, double dy, VDCBaseDrawData& data);
  // The text turned by degrees (clockwise on the screen) about the
  // transformed anchor, in the current font; box, frame and pick box turn
  // with it.
  virtual void DrawRotatedText3D(VPoint3D anchor, double degrees, CString text,
                                 VDCTextDrawData& data);

  // --- World renderers of the two-point, box, ellipse, rectangle and
  // polyline kinds ---
  // (figra/kinds/TwoPointsDraw.cpp, BoxWhdDraw.cpp, EllipseDraw.cpp,
  // RectangleDraw.cpp.) With clip set, world y below clipLimit is cut as
  // each says.
  // A world segment; with an end below the limit it is left out of the main
  // picture, yet its pick line is drawn.
  virtual void DrawLine3D(VPoint3D p1, VPoint3D p2, VDCBaseDrawData& data, bool clip,
                          double clipLimit);
  // Each segment as DrawLine3D draws it, from view points the caller worked
  // out once for each point of its row (figra/kinds/PolylineDraw.cpp).
  virtual void DrawSegments3D(const std::vector<VViewSegment>& segments, VDCBaseDrawData& data,
                              bool clip, double clipLimit);
  // The wire box with opposite corners c1 and c2, edges along the world
  // axes; a face below the limit is raised to it and left out. No fill and
  // no selection frame.
  virtual void DrawBox2Points(VPoint3D c1, VPoint3D c2, VDCBaseDrawData& data, bool clip,
                              double clipLimit);
  // The wire box standing on base, centred on it in x and z (width along x,
  // depth along z, height along y).
  virtual void DrawBoxWHD(VPoint3D base, double width, double depth, double height,
                          VDCBaseDrawData& data, bool clip, double clipLimit);
  // The ellipse of a world width and height (the height scaled by the
  // longitude scale when isGps), turned by rotation degrees about its view
  // centre; nothing when the centre is below the limit or, with the
  // visibility check on, the ellipse is out of view.
  virtual void DrawEllipse3D(VPoint3D centre, double width, double height, double rotation,
                             VDCBaseDrawData& data, bool isGps, bool clipBelow, double clipLimit);
  // The rectangle of a world width and height centred on centre; the height
  // runs along y when isGps, else along z. frameOnly draws the selection
  // pen's outline alone (its marking frame).
  virtual void DrawRectangle3D(VPoint3D centre, double width, double height,
                               VDCBaseDrawData& data, bool isGps, bool frameOnly);

  // --- World renderers of the arc, curve, polynomial, bitmap and park-
  // control kinds ---
  // Each line goes to the main picture and at once, at the pen's width, to
  // the pick picture; nothing is drawn without main graphics. A world point
  // is clipped when clip is set and its y is below clipLimit.
  //
  // The arc around centre from startAngle over sweep (compass degrees: 0 on
  // +y, 90 on +x), sampled with an adaptive step and drawn only where it
  // meets the view; with centreLines the radii to both ends.
  virtual void DrawArc3D(VPoint3D centre, double radius, double startAngle, double sweep,
                         VDCBaseDrawData& data, bool centreLines, bool clip, double clipLimit);
  // From start along +y (-y when backwards) bending off on a circle of the
  // signed radius for at most a quarter turn, until the world |y| passes
  // maxDistance.
  virtual void DrawCurve3D(VPoint3D start, double radius, double maxDistance,
                           VDCBaseDrawData& data, bool backwards, bool clip, double clipLimit);
  // x = position.x + c0 + c1 t + c2 t^2 + c3 t^3 at the world y t, from the
  // position's y until t reaches maxDistance, in steps of
  // maxDistance / max(1, points - 1); every gapPeriod-th segment left out,
  // a tickLength-pixel tick at every tickPeriod-th sample.
  virtual void DrawPolynom3D(VPoint3D position, double c0, double c1, double c2, double c3,
                             double points, double maxDistance, VDCBaseDrawData& data,
                             int32_t gapPeriod, int32_t tickPeriod, int32_t tickLength, bool clip,
                             double clipLimit);
  // The same polynomial at offsets t from the position's y, from lower to
  // upper in steps of step, the last point exactly at upper.
  virtual void DrawPolynomWithRange3D(VPoint3D position, double c0, double c1, double c2,
                                      double c3, double lower, double upper, double step,
                                      VDCBaseDrawData& data, int32_t gapPeriod, int32_t tickPeriod,
                                      int32_t tickLength, bool clip, double clipLimit);
  // The record's frame, width by height pixels, around the view position of
  // a world centre, turned by the transformation's rotation.
  virtual void DrawBitmap3D(VPoint3D centre, VDCBitmapDrawData& data, int width, int height,
                            bool highlight);
  // One state of the park control's car: its outline and cross lines (parts
  // bit 0) and the sensor mark (bit 1), or with bitmap data only the car
  // picture.
  virtual void DrawParkControl(VPoint3D position, double carOffsetY, double sizeX, double sizeY,
                               VDCBaseDrawData& data, double sensorOffsetX, double sensorOffsetY,
                               double sensorDistance, uint32_t sensorColor, uint32_t parts,
                               double angle, VDCBitmapDrawData* bitmapData, bool invert, bool clip,
                               double clipLimit);

  // --- Preview renderers of the legend symbols ---
  // The box kind's wire cube of side size with its front square's lower
  // left corner at origin (figra/kinds/BoxWhdDraw.cpp).
  virtual void DrawBoxPreview(VPoint3D origin, double size, VDCBaseDrawData& data);
  // Of the arc, curve, polynomial, park-control and bitmap kinds, inside
  // rect (origin 0, 0).
  virtual void DrawArcPreview(RECT* rect, VDCBaseDrawData& data, bool closed);
  virtual void DrawCurvePreview(RECT* rect, VDCBaseDrawData& data);
  virtual void DrawPolynomPreview(RECT* rect, bool withRange, VDCBaseDrawData& data);
  virtual void DrawParkControlPreview(RECT* rect, VDCBaseDrawData& data,
                                      VDCBitmapDrawData* bitmapData);
  // Nothing for a record without a bitmap.
  virtual void DrawBitmapPreview(RECT* rect, VDCBitmapDrawData& data);

  // Coordinates handed to GDI+ stay inside this square around the view's
  // corner: GDI+ under Wine does not return on figures far beyond +-32k, and
  // what lies outside it is never on screen (the clipped parts of a figure
  // run outside too).
  static constexpr double kGuardLimit = 16384.0;
  // The part of the segment a-b inside the guard square; false when none
  // (also for coordinates that are not numbers).
  static bool ClipToGuard(Gdiplus::PointF& a, Gdiplus::PointF& b);
  // The polygon cut to the guard square (empty when nothing is left); the
  // points are returned unchanged when all lie inside.
  static std::vector<Gdiplus::PointF> ClipToGuard(const Gdiplus::PointF* points, int count);
  static bool IsInsideGuard(double x, double y);
  // Line, polygon outline and filled polygon on a graphics, cut to the
  // guard square first; every renderer draws its lines and polygons so.
  // Opaque solid figures on a context's unturned graphics go to GDI, which
  // draws them some fifty times faster than GDI+ under Wine, with the same
  // pixels for segments and fills (outlines may differ by a pixel where
  // their corners join).
  static void StrokeLine(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen, Gdiplus::PointF a,
                         Gdiplus::PointF b);
  static void StrokePolygon(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                            const Gdiplus::PointF* points, int count);
  static void FillPolygon(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                          const Gdiplus::PointF* points, int count);
  // Rectangles and ellipses the same way: drawn as they are inside the
  // square, cut as polygons otherwise (an ellipse as a polygon within a
  // quarter pixel of its outline), nothing when wholly outside.
  static void StrokeRectangle(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                              const Gdiplus::RectF& rect);
  static void FillRectangle(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                            const Gdiplus::RectF& rect);
  static void StrokeEllipse(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                            const Gdiplus::RectF& rect);
  static void FillEllipse(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                          const Gdiplus::RectF& rect);

  // Pick echoes at the given pen width; skipped while one of them (pick
  // graphics, pick pen, pick brush for areas) is missing.
  void PickLine(Gdiplus::REAL x1, Gdiplus::REAL y1, Gdiplus::REAL x2, Gdiplus::REAL y2,
                Gdiplus::REAL width);
  void PickEllipse(const Gdiplus::RectF& rect, bool filled, Gdiplus::REAL width);
  void PickPolygon(const Gdiplus::PointF* points, int count, bool filled, Gdiplus::REAL width);
  void PickRectangle(const Gdiplus::RectF& rect, bool filled, Gdiplus::REAL width);

  // True when any corner lies in the view rectangle, when the box of the
  // four points meets it, or when one of 15 points on their enclosing circle
  // lies in it; always true without a transformation.
  bool IsVisible(const POINT& p1, const POINT& p2, const POINT& p3, const POINT& p4) const;

  // Off: figures drawn on this thread from then on are drawn anew on every
  // paint, none kept, and labels laid out anew (tests compare the two).
  static void SetStampsEnabled(bool enabled);
  const VFigureStamps& GetFigureStamps() const { return m_stamps; }

  // Contexts whose GDI+ start-up succeeded and that are not yet destroyed
  // (start-up and shut-down are balanced per context).
  static int GetActiveGdiplusSessions();

 private:
  std::shared_ptr<Gdiplus::Graphics> CreateGraphics(HDC hdc) const;
  // Opaque solid figures on a plain graphics of a context go to GDI
  // directly (figra/FigraDC.cpp); false when the figure is GDI+'s to draw.
  static void RegisterSurface(const Gdiplus::Graphics* graphics, HDC dc);
  static void UnregisterSurface(const Gdiplus::Graphics* graphics);
  static bool StrokeWithGdi(Gdiplus::Graphics& graphics, const Gdiplus::Pen& pen,
                            const Gdiplus::PointF* points, int count, bool closed);
  static bool FillWithGdi(Gdiplus::Graphics& graphics, const Gdiplus::Brush& brush,
                          const Gdiplus::PointF* points, int count);
  // Draws an opaque figure through the stamps while both pictures are
  // plain (see StrokeWithGdi), else simply draws it; the pick picture and
  // its colour are added to the key here.
  void DrawKept(std::string& key, const VFigureStamps::Areas& areas,
                const std::function<void()>& draw);
  // What of a pen decides the pixels it draws, appended to a stamp's key.
  static void AppendPenKey(std::string& key, const Gdiplus::Pen& pen);
  // A segment in view pixels as DrawLine3D draws it: left out when it has
  // no length (unless its frame is to be drawn), only picked when not
  // visible.
  void DrawViewSegment(int x1, int y1, int x2, int y2, bool visible, VDCBaseDrawData& data);
  void RebuildMainGraphics();
  void RebuildPickGraphics();
  void FlushMain() const;
  void FlushPick() const;
  // The box of the text drawn at origin with the record's alignment, and
  // the upward shift its vertical alignment gives (already applied to the
  // box).
  static Gdiplus::RectF MeasureTextBox(Gdiplus::Graphics& graphics, const std::wstring& text,
                                       const Gdiplus::Font& font, const VDCTextDrawData& data,
                                       Gdiplus::PointF origin, Gdiplus::REAL& shift);
  // MeasureTextBox on the main graphics, its answer kept for the next paint
  // while text, font, alignment and origin stay (GDI+ lays a label out
  // anew for each measurement, a third of the label's time).
  Gdiplus::RectF MeasureKeptTextBox(const std::wstring& text, const Gdiplus::Font& font,
                                    const LOGFONTA& logFont, const VDCTextDrawData& data,
                                    Gdiplus::PointF origin, Gdiplus::REAL& shift);
  void DrawTextAt(Gdiplus::PointF origin, const CString& text, VDCTextDrawData& data,
                  const LOGFONTA* font);
  void OutlineSelection(double left, double top, double width, double height);
  // Flat kind: fill (when the record has one) and outline of a mark; the
  // square selection frame around a pixel centre; guide-line start and line.
  class MarkCorners;
  void FillAndOutline(const Gdiplus::PointF* points, int count, VDCBaseDrawData& data);
  void OutlineSquareFrame(double cx, double cy, double side);
  bool GuideLineStart(VPoint3D& start, double& px, double& py);
  void DrawGuideLine(const VDCBaseDrawData& data, double x1, double y1, double x2, double y2,
                     double frameLeft, double frameTop, double frameWidth, double frameHeight);

  HDC m_mainDC = nullptr;
  HDC m_pickDC = nullptr;
  std::shared_ptr<Gdiplus::Graphics> m_graphics;
  std::shared_ptr<Gdiplus::Graphics> m_pickGraphics;
  std::shared_ptr<Gdiplus::Font> m_font;
  LOGFONTA m_logFont;
  VCoordTransformation* m_pTransformation = nullptr;  // borrowed
  bool m_visibilityCheck = false;
  ULONG_PTR m_gdiplusToken = 0;
  int m_languageCode = 0;
  std::unique_ptr<Gdiplus::Pen> m_pickPen;
  std::unique_ptr<Gdiplus::SolidBrush> m_pickBrush;
  COLORREF m_pickColor = RGB(0, 0, 0);
  double m_selectionFrameFactor = 1.125;
  std::unique_ptr<Gdiplus::Pen> m_selectionPen;
  VFigureStamps m_stamps;
  // Room for the keys of the figures drawn, kept from figure to figure.
  std::string m_stampKey;
  std::unordered_map<std::string, std::pair<Gdiplus::RectF, Gdiplus::REAL>> m_textBoxes;
};

// While one lives, the opaque solid segments drawn on the context's two
// pictures are gathered and drawn a few at a time (at once when it ends, or
// as soon as another figure, colour or width comes): the same pixels with a
// fraction of the calls, for kinds that draw many segments in a row. The
// graphics' transform and clip stay as they are while it lives.
class VDCLineBatch {
 public:
  explicit VDCLineBatch(VFigraDC& dc);
  VDCLineBatch(const VDCLineBatch&) = delete;
  VDCLineBatch& operator=(const VDCLineBatch&) = delete;
  ~VDCLineBatch();

  // Off: batches made on this thread from then on gather nothing, and
  // every segment is drawn by itself (tests compare the two).
  static void SetEnabled(bool enabled);

 private:
  // Held, so that the pictures stay as they are until the segments are drawn.
  std::shared_ptr<Gdiplus::Graphics> m_main;
  std::shared_ptr<Gdiplus::Graphics> m_pick;
  bool m_gathering = false;
};

// Filled by the painter for one paint pass; the lists have one entry per
// drawing context.
struct VDrawContext {
  std::vector<VFigraDC*> dcs;          // borrowed
  std::vector<LONG> viewMasks;         // tested against an object's VISIBLE
  std::vector<bool> fixedSizes;        // flat symbols in pixel sizes
  std::vector<bool> clipFlags;         // cut world y below the clip limit
  std::vector<double> clipLimits;
  VFigraObject* selectedObject = nullptr;  // borrowed, null for none
  CString baseDirectory;                   // object files are resolved against it
  LONGLONG time = 0;                       // measurement time, ns
  bool live = false;                       // a measurement runs
  bool valuesUpdated = false;              // objects skip their own update
  bool invertColours = false;
};

// Sets origin and rotation on every context of a draw context for a scope
// (nothing for the angle 0.0); the end always resets both on every context.
class VDCRotationGuard {
 public:
  VDCRotationGuard(VPoint3D origin, double degrees, const std::vector<VFigraDC*>& dcs);
  VDCRotationGuard(const VDCRotationGuard&) = delete;
  VDCRotationGuard& operator=(const VDCRotationGuard&) = delete;
  ~VDCRotationGuard();

 private:
  // A copy: the guard may outlive the list it was given.
  const std::vector<VFigraDC*> m_dcs;
};

}  // namespace Figra

// Blits frame `frame` of a strip of `count` frames side by side to (x, y) of
// dest, stretched to width by height, leaving the pixels of the transparent
// colour (a COLORREF) untouched.
void DrawTransparentSprite(HDC dest, HBITMAP strip, int16_t x, int16_t y, COLORREF transparent,
                           int width, int height, int frame, int count);
