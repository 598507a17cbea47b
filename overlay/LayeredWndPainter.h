// VLayeredWndPainter: builds the overlay's picture on every paint (tracks
// with their marks, image marks, labels, graphic objects) into a 32-bit DIB
// section, turns it into per-pixel alpha and hands it to the layered window;
// records the hit regions of the marks while it draws. Its pictures,
// drawing context, fonts, mark images, sprites and the tracks of the last
// window paint stay while size and options do, and tracks are thinned
// before GDI+ sees them, so that a paint costs what is visible and what
// changed, not the number of track points.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Collections.h"
#include "platform/Handles.h"

class CNavrelCtrl;
class VGPSObject;
class VGpsCoordTransformation;
class VTrackOptions;
class VLayeredWnd;
class VLayeredWndHolder;
namespace Gdiplus {
class Brush;
class Font;
class Graphics;
class Pen;
class StringFormat;
}
namespace Figra {
class VFigraDC;
}

class VLayeredWndPainter {
 public:
  explicit VLayeredWndPainter(VLayeredWnd* owner);
  VLayeredWndPainter(const VLayeredWndPainter&) = delete;
  VLayeredWndPainter& operator=(const VLayeredWndPainter&) = delete;
  ~VLayeredWndPainter();

  // New drawing context and bitmaps for rect's size; false for an empty
  // size (nothing is drawn then).
  bool Prepare(HDC dc, const RECT& rect, bool printing, double scaleX, double scaleY);
  void ClearBackground();
  void DrawTracks();
  void DrawTrackLine(VGPSObject* object);
  void DrawTrackMarks(VGPSObject* object);
  void AddTrackPointHit(VGPSObject* object, POINT point, int64_t time);
  // Adds the track-point records the last window paint left for later
  // (see VLayeredWnd::SetTrackPointsPending).
  void AddDeferredTrackPointHits();
  void DrawImageMarks();
  void DrawLabels();
  void DrawFigraObjects();
  void ApplyAlpha();
  void UpdateLayered(POINT screenPoint);
  // Gives dc back to the overlay window, except when printing.
  void Release(HDC dc);
  // The window no longer shows the last picture handed to it (it was made
  // anew or made transparent): the next one goes whole.
  void ForgetShownPicture();

  // Thinning of the tracks before they are drawn (on unless switched off):
  // repeated points and points exactly on the line between their
  // neighbours are not handed to GDI+, repeated marks are not drawn again,
  // and of repeated points only the hit records that can be found are kept.
  // The picture stays the same; off draws every point.
  void SetTrackThinning(bool on) { m_thinTracks = on; }
  // Labels and mark images drawn once and then copied to their place (on
  // unless switched off); the same pixels as drawing each anew.
  void SetCopiedSprites(bool on) { m_copiedSprites = on; }
  // How many mark images are copied from a kept copy now.
  size_t CopiedImageCount() const;
  // The tracks of the last window paint kept, and only what changed in
  // them drawn again (on unless switched off); the same pixels as drawing
  // every track anew.
  void SetKeptTracks(bool on) { m_keepTracks = on; }

  Figra::VFigraDC* GetFigraDC() const { return m_pDC; }
  COLORREF GetBackgroundColor() const { return m_backgroundColor; }
  bool IsPrinting() const { return m_printing; }
  HBITMAP GetBitmap() const { return m_bitmap; }
  // A pick picture was made for the current picture.
  bool HasPickPicture() const { return m_pickBitmap != nullptr; }
  // The main picture's pixels (rows bottom-up, 32 bits each); null before
  // the first successful Prepare.
  const uint32_t* GetBits() const { return static_cast<const uint32_t*>(m_pBits); }
  uint32_t GetWidth() const { return m_width; }
  uint32_t GetHeight() const { return m_height; }

 private:
  class TrackLine;
  class TrackLayer;
  class MarkSprites;
  struct MarkImage;
  struct Label;
  // A track mark to draw and, where hit, its hit record: a point of the
  // track, with how many following points put the same mark on the same
  // pixel.
  struct MarkEntry {
    int64_t x, y;  // picture pixels
    int64_t time;
    COLORREF markColour, fillColour;
    uint32_t repeats;
    bool sameAsPrevious;  // the entry before has the same pixel and colours
    bool hit;             // gets a hit record
  };
  // A step of a walk's line: a segment, or the end of the drawn run.
  struct LineStep {
    int64_t fromX, fromY, toX, toY;
    COLORREF colour;
    bool endRun;
  };
  class TrackWalk;
  // How far a track point's line and mark reach, in pixels.
  int64_t TrackReach(const VTrackOptions& options) const;
  // The walk over the object's track points brought up to date: with the
  // line that line draws (when given) and the marks, thinned unless
  // thinning is off.
  TrackWalk& WalkTrack(VGPSObject* object, const TrackLine* line);
  // The walk's line into line, the pieces it does not need left out.
  static void DrawWalkedLine(const TrackWalk& walk, TrackLine& line);
  // The object's line through the kept tracks' line picture: drawn there
  // and taken over whole, or, while only the dirty cells are drawn, drawn
  // again where it changed and laid into those cells; false when it must be
  // drawn directly instead.
  bool DrawLayeredLine(VGPSObject* object, Gdiplus::Graphics& main);
  // Deletes the drawing context, then the bitmaps it had selected.
  void FreePicture();
  // A new drawing context and main picture of the size; false when either
  // cannot be had (nothing is left then).
  bool MakePicture(HDC dc, uint32_t width, uint32_t height, bool printing,
                   VGpsCoordTransformation* transformation, int language);
  // The kept context as a new one starts: font, pick index, graphics state.
  void ResetDrawingState();
  // The converted image of a mark bitmap, made on first use; null when it
  // cannot be drawn.
  MarkImage* FindMarkImage(HBITMAP source);
  // The kept label of that text and look, drawn on first use.
  const Label* FindLabel(Gdiplus::Graphics& like, const std::wstring& name, float labelX,
                         COLORREF text, COLORREF box, Gdiplus::Brush& textBrush,
                         Gdiplus::Brush& boxBrush, Gdiplus::Pen& boxPen,
                         const Gdiplus::StringFormat& format);
  CNavrelCtrl* Control() const;
  VLayeredWndHolder* Holder() const;
  // The overlay's object list, else the control's.
  CList<VGPSObject*, VGPSObject*>* Objects() const;
  // False while a measurement runs outside the Brisen host.
  bool IsPickPictureUsed() const;
  bool IsWithinReach(int64_t x, int64_t y) const;
  // The object's screen position less the holder's offsets.
  void ShiftedPosition(const VGPSObject* object, int64_t& x, int64_t& y) const;
  std::unique_ptr<Gdiplus::Font> MakeLabelFont() const;
  // The background ClearBackground left due, into the main picture.
  void FillDueBackground();
  // Makes rect (client coordinates) of the main picture fully transparent.
  void ClearPictureRect(const RECT& rect);
  // UpdateLayeredWindow with the main picture; nothing without a window.
  void UpdateWindow(POINT screenPoint);
  // The box of the pixels that differ from the picture the window shows,
  // which takes them over; false when none does.
  bool TakeChanges(RECT& dirty);

  VLayeredWnd* m_pOwner = nullptr;
  // GDI+ for as long as the painter keeps objects of it (first in, last out).
  Base::GdiplusSession m_gdiplus;
  bool m_printing = false;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  Figra::VFigraDC* m_pDC = nullptr;
  HBITMAP m_bitmap = nullptr;
  HBITMAP m_pickBitmap = nullptr;
  BITMAPINFO m_bitmapInfo{};
  void* m_pBits = nullptr;
  void* m_pPickBits = nullptr;
  uint32_t m_width = 0;
  uint32_t m_height = 0;
  RECT m_clientRect{0, 0, 0, 0};
  COLORREF m_backgroundColor = 0x010101;
  bool m_backgroundDue = false;
  bool m_thinTracks = true;
  bool m_copiedSprites = true;
  bool m_keepTracks = true;
  // This tracks pass draws only into the kept tracks' dirty cells, which
  // lie this far around the changed points (TrackReach, once a pass).
  bool m_incremental = false;
  int64_t m_trackReach = 0;
  // This tracks pass draws the lines through the line picture; something
  // in it could not be kept.
  bool m_layeredLines = false;
  bool m_layerBroken = false;
  // Kept with the drawing context: what it was made for, the pick
  // context's own bitmap, its first font and the clean graphics states.
  bool m_dcForPrinting = false;
  int m_dcLanguage = 0;
  HGDIOBJ m_pickDefaultBitmap = nullptr;
  LOGFONTA m_defaultFont{};
  Gdiplus::Graphics* m_mainGraphics = nullptr;
  Gdiplus::Graphics* m_pickGraphics = nullptr;
  UINT m_mainState = 0;
  UINT m_pickState = 0;
  // Kept from paint to paint: the label font, the converted mark images and
  // the track-mark sprites.
  std::unique_ptr<Gdiplus::Font> m_labelFont;
  int m_labelFontLanguage = -1;
  std::vector<std::unique_ptr<MarkImage>> m_images;
  std::vector<std::unique_ptr<Label>> m_labels;
  std::unique_ptr<MarkSprites> m_sprites;
  std::unique_ptr<TrackLayer> m_trackLayer;
  // The picture the window shows (rows bottom-up), where and at what size.
  std::vector<uint32_t> m_shown;
  HWND m_shownWindow = nullptr;
  POINT m_shownAt{0, 0};
  uint32_t m_shownWidth = 0, m_shownHeight = 0;
  // The last walk per object (unordered; few objects).
  std::vector<std::pair<const VGPSObject*, std::unique_ptr<TrackWalk>>> m_walks;
  // This pass leaves the track-point records to be added when asked for:
  // the objects whose kept walks give them, in paint order, and the mark
  // options they were drawn with.
  bool m_deferHits = false;
  std::vector<VGPSObject*> m_deferredHits;
  int32_t m_hitMarkWidth = 0, m_hitMarkSize = 0, m_hitMarkType = 0;
  // The walk the line was just drawn from, and whose it is (null: none
  // waiting for the marks).
  TrackWalk* m_marksWalk = nullptr;
  VGPSObject* m_marksObject = nullptr;
};
