// RecordingFigraDC: a drawing context that records every drawing operation
// an object calls on it (name, numbers, text and the state of the draw data
// at the call) and then draws it as the real context does, so one Draw can
// be checked against the record and against the pick picture at once.
//
// A kind's renderer added to Figra::VFigraDC gets its override here: record
// the call with Note(...) and forward to the base.
#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "figra/DrawData.h"
#include "figra/FigraDC.h"

namespace FigraTest {

// One recorded call. Points are recorded as their x, y and z in order,
// bools as 0 and 1.
struct RecordedCall {
  // The name passed to Note, which is the method's own name except for the DrawSelectionFrame
  // overload taking a RectF: that one is recorded as "DrawSelectionFrameF" so the two can be told
  // apart.
  std::string name;
  // Integers and flags are widened to double, which holds any 32-bit value exactly, so tests may
  // compare them with ==.
  std::vector<double> args;
  // The drawn string, or the face name for SetFont; it stays empty for calls without text, and a
  // drawn empty string looks the same here.
  std::string text;
  // The draw data at the call (whichever record the call took).
  bool selected = false;
  // Filled only from a VDCBaseDrawData. For text, bitmap and state calls the pen and fill fields
  // keep these defaults, so a 0 there says nothing about the drawing.
  double penWidth = 0.0;
  COLORREF penColour = 0;
  int dashStyle = 0;
  // Together with selected, the one piece of state that all three With overloads fill in.
  BYTE alpha = 0;
  bool hasFill = false;
  // Copied from the fill brush even when hasFill is false, so look at hasFill before relying on
  // it.
  COLORREF fillColour = 0;
  uint32_t alignment = 0;
  bool opaque = false;
  COLORREF textColour = 0;
  COLORREF backgroundColour = 0;
  // The bitmap record's frame index and count.
  int frameIndex = 0;
  // Taken from a VDCBitmapDrawData; DrawParkControl also sets both frame fields when it is given a
  // picture.
  int frameCount = 0;

  // An index past the end gives an improbable number instead of reading outside the vector, so a
  // test that expects an argument the call did not record fails on its comparison rather than
  // crashing.
  double Arg(size_t i) const { return i < args.size() ? args[i] : -123456789.0; }
  // "Name(a,b,...)" with numbers in %g, and the text in quotes.
  std::string ToString() const {
    // For example DrawCross at (3, 4) with size 2.5 gives DrawCross(3,4,2.5). %g keeps six
    // significant digits, so 1234567 prints as 1.23457e+06; compare args, not this string, where
    // exact values matter.
    std::string s = name + "(";
    // A double in %g with its comma takes well under 20 characters, so 64 leaves ample room.
    char buffer[64];
    for (size_t i = 0; i < args.size(); ++i) {
      std::snprintf(buffer, sizeof buffer, "%s%g", i ? "," : "", args[i]);
      s += buffer;
    }
    // The comma before the quote is needed only after a number: a call with text but no args
    // starts directly with the quote. Quotes inside the text are not escaped.
    if (!text.empty()) s += (args.empty() ? "\"" : ",\"") + text + "\"";
    return s + ")";
  }
};

// GoogleTest finds this by argument-dependent lookup and uses it to print calls in failed
// assertions, also inside containers. It must therefore stay in the namespace of RecordedCall.
inline void PrintTo(const RecordedCall& call, std::ostream* os) { *os << call.ToString(); }

// Each override records first and forwards second. If a base implementation calls another of these
// virtual methods, that inner call is recorded as well, after the outer one; with forward off it
// does not appear, since the base's drawing code never runs.
class RecordingFigraDC : public Figra::VFigraDC {
 public:
  using Figra::VFigraDC::VFigraDC;
  using Point = Figra::VPoint3D;

  // In call order, growing until Clear. Adding an entry may move the others, so references and
  // iterators into it do not survive the next recorded call.
  std::vector<RecordedCall> calls;
  // Off: record only, draw nothing.
  bool forward = true;

  // Empties the record only: forward and the font, rotation, origin and pick index set on the
  // context stay as they are, so a second Draw starts from that state.
  void Clear() { calls.clear(); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const RecordedCall& call : calls) names.push_back(call.name);
    return names;
  }
  // The calls of that name, in order.
  std::vector<RecordedCall> Of(const std::string& name) const {
    // The matches are copied, so the result stays valid after Clear and after further drawing.
    std::vector<RecordedCall> found;
    for (const RecordedCall& call : calls) {
      if (call.name == name) found.push_back(call);
    }
    return found;
  }
  size_t Count(const std::string& name) const {
    // The whole name has to match: counting "DrawSquare" leaves out "DrawSquare3D", and counting
    // "DrawSelectionFrame" leaves out "DrawSelectionFrameF".
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [&](const RecordedCall& c) { return c.name == name; }));
  }
  // The names of the drawing calls only (fonts, rotation and pick index
  // left out).
  std::vector<std::string> DrawNames() const {
    std::vector<std::string> names;
    for (const RecordedCall& call : calls) {
      // rfind with position 0 can match only at the very start, so this is a prefix test:
      // "DrawLine" gives 0 and is kept, "SetFont" gives npos and is dropped.
      if (call.name.rfind("Draw", 0) == 0) names.push_back(call.name);
    }
    return names;
  }

  // --- recording helpers --------------------------------------------------
  static void Add(std::vector<double>& args, const Point& p) {
    // A point takes three entries, so after n leading points the first plain number is Arg(3 * n).
    args.push_back(p.GetX());
    args.push_back(p.GetY());
    args.push_back(p.GetZ());
  }
  // Appends the call and returns the stored entry, so that the caller can add the draw data and
  // the text to it. That has to happen before anything else is recorded, and so before forwarding
  // to the base, because the reference may dangle after the next push_back.
  RecordedCall& Note(const char* name, std::initializer_list<double> args) {
    RecordedCall call;
    call.name = name;
    call.args.assign(args.begin(), args.end());
    calls.push_back(call);
    return calls.back();
  }
  // Points go in front of the numbers whatever the order of the method's own parameters.
  // DrawSlopedLine3D, for instance, has its start in args 0 to 2, dx in 3 and dy in 4.
  RecordedCall& Note(const char* name, std::initializer_list<Point> points,
                     std::initializer_list<double> args) {
    RecordedCall call;
    call.name = name;
    for (const Point& p : points) Add(call.args, p);
    call.args.insert(call.args.end(), args.begin(), args.end());
    calls.push_back(call);
    return calls.back();
  }
  // COLORREF has no place for the alpha channel, so it is dropped here; the record's alpha comes
  // from the draw data's GetAlpha instead.
  static COLORREF ColourOf(const Gdiplus::Color& c) { return RGB(c.GetR(), c.GetG(), c.GetB()); }
  // Copies the values out at the time of the call, so a draw data object that is changed and
  // reused for the next shape does not alter earlier records. The overload is chosen by the static
  // type of data, and returning the call lets text be assigned in the same expression.
  static RecordedCall& With(RecordedCall& call, Figra::VDCBaseDrawData& data) {
    call.selected = data.IsSelected();
    call.alpha = data.GetAlpha();
    call.penWidth = data.GetPen().GetWidth();
    Gdiplus::Color colour;
    data.GetPen().GetColor(&colour);
    call.penColour = ColourOf(colour);
    // A solid line is 0 in GDI+, the same as the field's default.
    call.dashStyle = static_cast<int>(data.GetPen().GetDashStyle());
    call.hasFill = data.HasFill();
    // The same variable is reused for the brush, so the pen's colour must have been stored before
    // this line.
    data.GetFillBrush().GetColor(&colour);
    call.fillColour = ColourOf(colour);
    return call;
  }
  // Fills the text state only. The string itself is not part of the draw data here; the callers
  // assign it to text from their own parameter.
  static RecordedCall& With(RecordedCall& call, Figra::VDCTextDrawData& data) {
    call.selected = data.IsSelected();
    call.alpha = data.GetAlpha();
    call.alignment = data.GetAlignment();
    call.opaque = data.IsOpaque();
    Gdiplus::Color colour;
    data.GetTextBrush().GetColor(&colour);
    call.textColour = ColourOf(colour);
    data.GetBackgroundBrush().GetColor(&colour);
    call.backgroundColour = ColourOf(colour);
    return call;
  }
  // Takes the frame and the common state; the size drawn is in the args of the bitmap calls, as
  // passed by the caller.
  static RecordedCall& With(RecordedCall& call, Figra::VDCBitmapDrawData& data) {
    call.selected = data.IsSelected();
    call.alpha = data.GetAlpha();
    call.frameIndex = data.GetFrameIndex();
    call.frameCount = data.GetFrameCount();
    return call;
  }

  // --- state --------------------------------------------------------------
  // args: height, weight, italic; text: face name.
  void SetFont(const LOGFONTA& font) override {
    Note("SetFont", {double(font.lfHeight), double(font.lfWeight), double(font.lfItalic)}).text =
        font.lfFaceName;
    // The state setters forward even when forward is off, so the base's font, pick index, rotation
    // and origin keep up with the calls and are right when drawing is switched on again.
    VFigraDC::SetFont(font);
  }
  void SetPickIndex(int index) override {
    Note("SetPickIndex", {double(index)});
    VFigraDC::SetPickIndex(index);
  }
  void SetRotation(double degrees) override {
    Note("SetRotation", {degrees});
    VFigraDC::SetRotation(degrees);
  }
  void SetOrigin(const Point& origin) override {
    // The empty second list is what selects the Note overload for points; the record then holds
    // just x, y and z.
    Note("SetOrigin", {origin}, {});
    VFigraDC::SetOrigin(origin);
  }

  // --- 2-D primitives -----------------------------------------------------
  void DrawCross(int x, int y, double size, Figra::VDCBaseDrawData& data) override {
    // The double(...) casts are required: a braced list does not accept an int or bool variable as
    // a double, since that counts as narrowing. Parameters that are already double go in as they
    // are.
    With(Note("DrawCross", {double(x), double(y), size}), data);
    if (forward) VFigraDC::DrawCross(x, y, size, data);
  }
  // Default arguments follow the static type, so a call through a VFigraDC reference does not use
  // this one. The record shows the value that actually arrived, in Arg(3).
  void DrawSquare(int x, int y, double size, Figra::VDCBaseDrawData& data,
                  bool frameOnly = false) override {
    With(Note("DrawSquare", {double(x), double(y), size, double(frameOnly)}), data);
    if (forward) VFigraDC::DrawSquare(x, y, size, data, frameOnly);
  }
  void DrawTriangle(int x, int y, double size, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawTriangle", {double(x), double(y), size}), data);
    if (forward) VFigraDC::DrawTriangle(x, y, size, data);
  }
  void DrawRectangle(int x, int y, double width, double height, Figra::VDCBaseDrawData& data,
                     bool frameOnly = false) override {
    With(Note("DrawRectangle", {double(x), double(y), width, height, double(frameOnly)}), data);
    if (forward) VFigraDC::DrawRectangle(x, y, width, height, data, frameOnly);
  }
  void DrawEllipse(int x, int y, double width, double height,
                   Figra::VDCBaseDrawData& data) override {
    With(Note("DrawEllipse", {double(x), double(y), width, height}), data);
    if (forward) VFigraDC::DrawEllipse(x, y, width, height, data);
  }
  void DrawLine(int x1, int y1, int x2, int y2, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawLine", {double(x1), double(y1), double(x2), double(y2)}), data);
    if (forward) VFigraDC::DrawLine(x1, y1, x2, y2, data);
  }
  void DrawHorizontalLine(int x, int y, double length, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawHorizontalLine", {double(x), double(y), length}), data);
    if (forward) VFigraDC::DrawHorizontalLine(x, y, length, data);
  }
  void DrawVerticalLine(int x, int y, double length, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawVerticalLine", {double(x), double(y), length}), data);
    if (forward) VFigraDC::DrawVerticalLine(x, y, length, data);
  }
  void DrawSlopedLine(int x, int y, double dx, double dy, Figra::VDCBaseDrawData& data) override {
    // The offsets are kept as passed, not turned into an end point: from (10, 20) with dx 5 and dy
    // -3 the record reads DrawSlopedLine(10,20,5,-3), whereas DrawLine records both ends.
    With(Note("DrawSlopedLine", {double(x), double(y), dx, dy}), data);
    if (forward) VFigraDC::DrawSlopedLine(x, y, dx, dy, data);
  }
  void DrawBitmap(int x, int y, Figra::VDCBitmapDrawData& data, int width, int height,
                  bool invert) override {
    With(Note("DrawBitmap", {double(x), double(y), double(width), double(height), double(invert)}),
         data);
    if (forward) VFigraDC::DrawBitmap(x, y, data, width, height, invert);
  }
  void DrawBitmapPoints(Point p1, Point p2, Point p3, Point p4, Figra::VDCBitmapDrawData& data,
                        bool invert) override {
    // Four points fill args 0 to 11, so invert is Arg(12).
    With(Note("DrawBitmapPoints", {p1, p2, p3, p4}, {double(invert)}), data);
    if (forward) VFigraDC::DrawBitmapPoints(p1, p2, p3, p4, data, invert);
  }
  void DrawTextBox(int x, int y, CString text, Figra::VDCTextDrawData& data,
                   const LOGFONTA* font) override {
    // Only whether a font was passed is recorded, as 1 or 0 in Arg(2), not which one. Storing
    // GetString() in a std::string needs CString to hold char, so this compiles only in a build
    // without UNICODE.
    With(Note("DrawTextBox", {double(x), double(y), double(font != nullptr)}), data).text =
        text.GetString();
    if (forward) VFigraDC::DrawTextBox(x, y, text, data, font);
  }
  void DrawTextBox3D(Point point, CString text, Figra::VDCTextDrawData& data, const LOGFONTA* font,
                     int dx, int dy) override {
    // After the point in args 0 to 2 come the font flag in 3 and the pixel arguments dx and dy in
    // 4 and 5.
    With(Note("DrawTextBox3D", {point}, {double(font != nullptr), double(dx), double(dy)}), data)
        .text = text.GetString();
    if (forward) VFigraDC::DrawTextBox3D(point, text, data, font, dx, dy);
  }
  void DrawSelectionFrame(int x, int y, int width, int height) override {
    // Selection frames get no draw data, so every state field of this record keeps its default,
    // selected included.
    Note("DrawSelectionFrame", {double(x), double(y), double(width), double(height)});
    if (forward) VFigraDC::DrawSelectionFrame(x, y, width, height);
  }
  void DrawSelectionFrame(const Gdiplus::RectF& rect) override {
    // The members are float and widen to double without loss, so no casts are needed.
    Note("DrawSelectionFrameF", {rect.X, rect.Y, rect.Width, rect.Height});
    if (forward) VFigraDC::DrawSelectionFrame(rect);
  }

  // --- world renderers of the flat kind -----------------------------------
  void DrawCross3D(Point position, double size, Figra::VDCBaseDrawData& data, bool fixed,
                   bool gpsPlane) override {
    // Size is Arg(3), fixed Arg(4) and gpsPlane Arg(5); DrawSquare3D and DrawTriangle3D use the
    // same places, and the square adds frameOnly in Arg(6).
    With(Note("DrawCross3D", {position}, {size, double(fixed), double(gpsPlane)}), data);
    if (forward) VFigraDC::DrawCross3D(position, size, data, fixed, gpsPlane);
  }
  void DrawSquare3D(Point position, double size, Figra::VDCBaseDrawData& data, bool fixed,
                    bool gpsPlane, bool frameOnly = false) override {
    With(Note("DrawSquare3D", {position},
              {size, double(fixed), double(gpsPlane), double(frameOnly)}),
         data);
    if (forward) VFigraDC::DrawSquare3D(position, size, data, fixed, gpsPlane, frameOnly);
  }
  void DrawTriangle3D(Point position, double size, Figra::VDCBaseDrawData& data, bool fixed,
                      bool gpsPlane) override {
    With(Note("DrawTriangle3D", {position}, {size, double(fixed), double(gpsPlane)}), data);
    if (forward) VFigraDC::DrawTriangle3D(position, size, data, fixed, gpsPlane);
  }
  void DrawPentagon3D(Point position, double size, Figra::VDCBaseDrawData& data,
                      bool fixed) override {
    With(Note("DrawPentagon3D", {position}, {size, double(fixed)}), data);
    if (forward) VFigraDC::DrawPentagon3D(position, size, data, fixed);
  }
  void DrawVerticalLine3D(Point start, double length, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawVerticalLine3D", {start}, {length}), data);
    if (forward) VFigraDC::DrawVerticalLine3D(start, length, data);
  }
  void DrawHorizontalLine3D(Point start, double length, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawHorizontalLine3D", {start}, {length}), data);
    if (forward) VFigraDC::DrawHorizontalLine3D(start, length, data);
  }
  void DrawSlopedLine3D(Point start, double dx, double dy, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawSlopedLine3D", {start}, {dx, dy}), data);
    if (forward) VFigraDC::DrawSlopedLine3D(start, dx, dy, data);
  }
  void DrawRotatedText3D(Point anchor, double degrees, CString text,
                         Figra::VDCTextDrawData& data) override {
    With(Note("DrawRotatedText3D", {anchor}, {degrees}), data).text = text.GetString();
    if (forward) VFigraDC::DrawRotatedText3D(anchor, degrees, text, data);
  }

  // --- world renderers of the two-point, box, ellipse, rectangle and
  // polyline kinds ---
  // args: both world ends of every segment, then clip and limit.
  void DrawSegments3D(const std::vector<Figra::VViewSegment>& segments,
                      Figra::VDCBaseDrawData& data, bool clip, double clipLimit) override {
    // The number of segments varies, so the call is noted with no args and filled in afterwards
    // through the reference. Nothing may be recorded between here and the last push_back.
    RecordedCall& call = With(Note("DrawSegments3D", {}), data);
    for (const Figra::VViewSegment& s : segments) {
      call.args.insert(call.args.end(), std::begin(s.world1), std::end(s.world1));
      call.args.insert(call.args.end(), std::begin(s.world2), std::end(s.world2));
    }
    // Clip and limit are always the last two entries, so read them from the end of args; with no
    // segments they are the only ones.
    call.args.push_back(double(clip));
    call.args.push_back(clipLimit);
    if (forward) VFigraDC::DrawSegments3D(segments, data, clip, clipLimit);
  }

  // --- world renderers of the arc, curve, polynomial, bitmap and park-
  // control kinds ---
  void DrawArc3D(Point centre, double radius, double startAngle, double sweep,
                 Figra::VDCBaseDrawData& data, bool centreLines, bool clip,
                 double clipLimit) override {
    // The centre fills args 0 to 2, then radius is 3, startAngle 4, sweep 5, centreLines 6, clip 7
    // and clipLimit 8.
    With(Note("DrawArc3D", {centre},
              {radius, startAngle, sweep, double(centreLines), double(clip), clipLimit}),
         data);
    if (forward) {
      VFigraDC::DrawArc3D(centre, radius, startAngle, sweep, data, centreLines, clip, clipLimit);
    }
  }
  void DrawCurve3D(Point start, double radius, double maxDistance, Figra::VDCBaseDrawData& data,
                   bool backwards, bool clip, double clipLimit) override {
    With(Note("DrawCurve3D", {start},
              {radius, maxDistance, double(backwards), double(clip), clipLimit}),
         data);
    if (forward) VFigraDC::DrawCurve3D(start, radius, maxDistance, data, backwards, clip, clipLimit);
  }
  // args: position, c0 .. c3, points, maximum distance, gap and tick
  // period, tick length, clip, clip limit.
  void DrawPolynom3D(Point position, double c0, double c1, double c2, double c3, double points,
                     double maxDistance, Figra::VDCBaseDrawData& data, int32_t gapPeriod,
                     int32_t tickPeriod, int32_t tickLength, bool clip,
                     double clipLimit) override {
    With(Note("DrawPolynom3D", {position},
              {c0, c1, c2, c3, points, maxDistance, double(gapPeriod), double(tickPeriod),
               double(tickLength), double(clip), clipLimit}),
         data);
    if (forward) {
      VFigraDC::DrawPolynom3D(position, c0, c1, c2, c3, points, maxDistance, data, gapPeriod,
                              tickPeriod, tickLength, clip, clipLimit);
    }
  }
  void DrawPolynomWithRange3D(Point position, double c0, double c1, double c2, double c3,
                              double lower, double upper, double step,
                              Figra::VDCBaseDrawData& data, int32_t gapPeriod, int32_t tickPeriod,
                              int32_t tickLength, bool clip, double clipLimit) override {
    // The coefficients are in args 3 to 6 as in DrawPolynom3D, but lower, upper and step take
    // three places where that call has two. Everything from gapPeriod on therefore sits one
    // further: Arg(10) here, Arg(9) there.
    With(Note("DrawPolynomWithRange3D", {position},
              {c0, c1, c2, c3, lower, upper, step, double(gapPeriod), double(tickPeriod),
               double(tickLength), double(clip), clipLimit}),
         data);
    if (forward) {
      VFigraDC::DrawPolynomWithRange3D(position, c0, c1, c2, c3, lower, upper, step, data,
                                       gapPeriod, tickPeriod, tickLength, clip, clipLimit);
    }
  }
  void DrawBitmap3D(Point centre, Figra::VDCBitmapDrawData& data, int width, int height,
                    bool highlight) override {
    With(Note("DrawBitmap3D", {centre}, {double(width), double(height), double(highlight)}), data);
    if (forward) VFigraDC::DrawBitmap3D(centre, data, width, height, highlight);
  }
  // args: position, car offset, size x and y, sensor offset x and y,
  // sensor distance, sensor colour, parts, angle, with a picture, invert,
  // clip, clip limit; the state is the line record's.
  void DrawParkControl(Point position, double carOffsetY, double sizeX, double sizeY,
                       Figra::VDCBaseDrawData& data, double sensorOffsetX, double sensorOffsetY,
                       double sensorDistance, uint32_t sensorColor, uint32_t parts, double angle,
                       Figra::VDCBitmapDrawData* bitmapData, bool invert, bool clip,
                       double clipLimit) override {
    // Kept as a reference because the picture's frame is added below. The colour in Arg(9) is
    // exact, but ToString shortens large values: 16711680 prints as 1.67117e+07.
    RecordedCall& call = With(
        Note("DrawParkControl", {position},
             {carOffsetY, sizeX, sizeY, sensorOffsetX, sensorOffsetY, sensorDistance,
              double(sensorColor), double(parts), angle, double(bitmapData != nullptr),
              double(invert), double(clip), clipLimit}),
        data);
    // The picture is optional. Without one the frame fields stay 0, which a first frame could also
    // give, so Arg(12) tells the two apart. The picture's own selected and alpha are not recorded.
    if (bitmapData) {
      call.frameIndex = bitmapData->GetFrameIndex();
      call.frameCount = bitmapData->GetFrameCount();
    }
    if (forward) {
      VFigraDC::DrawParkControl(position, carOffsetY, sizeX, sizeY, data, sensorOffsetX,
                                sensorOffsetY, sensorDistance, sensorColor, parts, angle,
                                bitmapData, invert, clip, clipLimit);
    }
  }

  // --- preview renderers of the legend symbols ---
  void DrawArcPreview(RECT* rect, Figra::VDCBaseDrawData& data, bool closed) override {
    // Only right and bottom are recorded, which equal width and height just when the rectangle
    // starts at (0, 0). The pointer is read even with forward off, so it must not be null.
    // Recording first keeps the values passed in, whatever the base does with the rectangle.
    With(Note("DrawArcPreview", {double(rect->right), double(rect->bottom), double(closed)}), data);
    if (forward) VFigraDC::DrawArcPreview(rect, data, closed);
  }
  void DrawCurvePreview(RECT* rect, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawCurvePreview", {double(rect->right), double(rect->bottom)}), data);
    if (forward) VFigraDC::DrawCurvePreview(rect, data);
  }
  void DrawPolynomPreview(RECT* rect, bool withRange, Figra::VDCBaseDrawData& data) override {
    With(Note("DrawPolynomPreview", {double(rect->right), double(rect->bottom), double(withRange)}),
         data);
    if (forward) VFigraDC::DrawPolynomPreview(rect, withRange, data);
  }
  void DrawParkControlPreview(RECT* rect, Figra::VDCBaseDrawData& data,
                              Figra::VDCBitmapDrawData* bitmapData) override {
    // A null picture is allowed and shows as 0 in Arg(2). The state is that of the line data
    // alone; the frame fields keep their defaults even when a picture is given.
    With(Note("DrawParkControlPreview",
              {double(rect->right), double(rect->bottom), double(bitmapData != nullptr)}),
         data);
    if (forward) VFigraDC::DrawParkControlPreview(rect, data, bitmapData);
  }
  void DrawBitmapPreview(RECT* rect, Figra::VDCBitmapDrawData& data) override {
    With(Note("DrawBitmapPreview", {double(rect->right), double(rect->bottom)}), data);
    if (forward) VFigraDC::DrawBitmapPreview(rect, data);
  }
};

}  // namespace FigraTest
