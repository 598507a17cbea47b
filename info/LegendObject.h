// The rows of the info window: small objects that measure and draw
// themselves into a given rectangle. This header holds what they share (the
// resources record, the analysis results record, VBaseLegendObject with its
// header buttons) and the graphic-object rows (VFigraLegendObject with the
// legend symbol cell, VFigraInfoObject). Every row draws off screen into a
// bitmap of its own size and copies the result in one step.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "figra/FigraTypes.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class VMapWnd;
class VGpsCoordTransformation;
namespace Figra {
class VCoordTransformation;
class VFigraDC;
class VFigraObject;
}  // namespace Figra

// What every row draws with; the window owns the fonts and bitmaps, each
// row keeps a copy of the record. Any handle may be null.
struct VInfoRowResources {
  HFONT normalFont = nullptr;
  HFONT boldFont = nullptr;
  // Twenty square cells side by side, magenta transparent.
  HBITMAP buttonStrip = nullptr;
  // The strip made ready for a two-step copy (VBaseLegendObject::
  // MakeButtonMask): a mask, white where the strip is magenta and black
  // elsewhere, and the strip with black where the mask is white. Both or neither; without them the
  // buttons are copied with the transparent colour each time.
  HBITMAP buttonMask = nullptr;
  HBITMAP buttonImage = nullptr;
  // Stretched over a row header.
  HBITMAP headerBitmap = nullptr;
  COLORREF background = 0xffffff;
  int32_t languageCode = 1;
};

// The analysis numbers: stored by the updater's thread and loaded by the
// paint, each whole, without a lock.
struct VAnalysisResults {
  std::atomic<double> elapsed{0.0};      // s
  std::atomic<double> trackLength{0.0};  // km
  std::atomic<double> straight{0.0};     // km
  HBITMAP analysisIcon = nullptr;        // white transparent; borrowed
};

// Header button ids.
enum VInfoButton : int32_t {
  kButtonMaster = 1,
  kButtonVisible = 2,
  kButtonNameLabel = 3,
  kButtonTrack = 4,
  kButtonMinimize = 5,
};

// Header button states; bit 0 is the hot (hover) bit.
enum VInfoButtonState : int32_t {
  kStateDisabled = 0,
  kStateOff = 2,
  kStateOffHot = 3,
  kStateOn = 4,
  kStateOnHot = 5,
};

class VBaseLegendObject {
 public:
  struct Button {
    RECT rect{0, 0, 0, 0};  // window logical coordinates; empty until drawn
    int32_t state = kStateOff;
    CString tooltip;
  };

  VBaseLegendObject(HWND ownerWindow, const VInfoRowResources& resources);
  virtual ~VBaseLegendObject();
  VBaseLegendObject(const VBaseLegendObject&) = delete;
  VBaseLegendObject& operator=(const VBaseLegendObject&) = delete;

  // The row's height in dc (fonts measured there).
  virtual int32_t GetHeight(HDC dc);
  // Draws the row into rect of dc (window logical coordinates) and keeps
  // rect; focused draws the header in the focused look.
  virtual void Draw(const RECT& rect, HDC dc, bool focused);

  // False for id 0 or an id already present; else a new button in state 2.
  bool AddButton(int32_t id, const CString& tooltip);
  // The id at position i of the drawing order; 0 outside.
  int32_t ButtonIdAt(int i) const;
  int GetButtonCount() const { return static_cast<int>(m_buttonOrder.size()); }
  // 2 for id 0 or an id without button.
  int32_t GetButtonState(int32_t id) const;
  void SetButtonState(int32_t id, int32_t state);
  void SetButtonRect(int32_t id, const RECT& rect);
  bool IsButtonChecked(int32_t id) const;
  bool IsButtonDisabled(int32_t id) const;
  // The first button in ascending id order whose rectangle holds point; 0
  // when none.
  int32_t HitTestButton(POINT point) const;
  // As HitTestButton; a found button that is not disabled toggles (3 becomes
  // 5, any other state 3). The id also for a disabled button.
  int32_t ClickButton(POINT point);
  // As HitTestButton; the found button gets its hot bit (unless disabled),
  // every other one loses it. Nothing changes when none is found.
  int32_t HoverButton(POINT point);
  void ClearHotStates();

  // The next paint draws the picture again, whatever it showed (the system
  // colours or the visual style changed).
  void ForgetPicture() {
    m_drawnLook.clear();
    m_stillLook.clear();
  }

  const RECT& GetRect() const { return m_rect; }
  void SetRect(const RECT& rect) { m_rect = rect; }
  const VInfoRowResources& GetResources() const { return m_resources; }

  // The header background: themed as a selected item where visual styles
  // are available, else the header bitmap stretched with an etched edge.
  void DrawBackground(const RECT& rect, HDC dc, bool focused);
  // The button's frame by state and its cell of the strip.
  void DrawButton(const RECT& rect, HDC dc, int32_t id);
  // The same with a memory DC of dc's kind to copy the cell from (one for
  // all buttons of a row).
  void DrawButtonFrom(const RECT& rect, HDC dc, int32_t id, HDC source);
  // The cell of the strip a button shows in a state.
  static int ButtonCell(int32_t id, int32_t state);
  // The mask and the black-keyed image of a strip; false (nothing made)
  // when they cannot be made.
  static bool MakeButtonMask(HBITMAP strip, HBITMAP* mask, HBITMAP* image);

 protected:
  // Whether there is anything to draw (an object, a results record).
  virtual bool HasSubject() const = 0;
  // The content over the drawn header h (local coordinates of dc, the
  // row's memory picture); rect is where the row lies in the window.
  virtual void DrawContent(HDC dc, const RECT& h, const RECT& rect) = 0;
  // Appends to look everything the content shows that may change from
  // paint to paint (texts, colours, states, pictures), and keeps what it
  // computed for DrawContent. A paint whose look, size, place and focus
  // are those of the last one copies the kept picture instead of drawing
  // it again. False: the row cannot tell (it is drawn every time).
  // still receives how much of look describes what DrawContent draws; the
  // rest describes what DrawMoving draws over it. A row with such a moving
  // part keeps the still part's picture as well, so that a paint in which
  // only the moving part changed draws only that.
  virtual bool DescribeLook(std::string& look, size_t& still);
  // The moving part over the still content (what changes paint to paint,
  // such as values); nothing by default. It must not overlap the still
  // content, which is drawn before it.
  virtual void DrawMoving(HDC dc, const RECT& h);
  // Helpers for DescribeLook: a number, a text (its length first).
  static void AppendLook(std::string& look, int64_t value);
  static void AppendLook(std::string& look, const CString& text);

  // Heights of "DummyText" in the normal and the bold font (0 without).
  int32_t NormalLineHeight(HDC dc) const;
  int32_t BoldLineHeight(HDC dc) const;
  // DrawText of a single line, cut with an ellipsis.
  static void DrawLine(HDC dc, const CString& text, RECT rect);
  // source's rectangle (x, y, width, height) into dc's, scaled by nearest
  // pixels, with key as the transparent colour.
  static void TransparentStretch(HDC dc, const RECT& target, HDC source, const RECT& from,
                                 COLORREF key);

  // The row's off-screen picture, kept from paint to paint while its size
  // and the target's resolution stay the same.
  class Picture {
   public:
    Picture() = default;
    ~Picture() { Release(); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // A DC with a picture of width x height compatible with target; null
    // when it cannot be made. made: whether the picture is new (it shows
    // nothing drawn before).
    HDC Prepare(HDC target, int width, int height, bool* made = nullptr);

   private:
    void Release();
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_dpiX = 0;
    int m_dpiY = 0;
  };
  // A line height measured once per font and resolution.
  struct Measured {
    HFONT font = nullptr;
    int dpi = 0;
    int32_t height = 0;
  };

  VInfoRowResources m_resources;
  HWND m_ownerWindow;
  Picture m_picture;
  mutable Measured m_normalHeight;
  mutable Measured m_boldHeight;
  // The look the kept picture shows; empty when it shows none.
  std::string m_drawnLook;
  // The picture of the still part alone and the look it shows (the part of
  // m_drawnLook before the moving part); only for rows with a moving part.
  Picture m_still;
  std::string m_stillLook;
  BITMAP m_stripInfo{};
  BITMAP m_headerInfo{};
  std::vector<int32_t> m_buttonOrder;
  std::map<int32_t, Button> m_buttons;
  RECT m_rect{0, 0, 0, 0};
};

class VFigraLegendObject : public VBaseLegendObject {
 public:
  // figraObject is borrowed.
  VFigraLegendObject(HWND ownerWindow, const VInfoRowResources& resources,
                     Figra::VFigraObject* figraObject);
  ~VFigraLegendObject() override;

  int32_t GetHeight(HDC dc) override;
  // The transformation the legend symbol is drawn through.
  virtual Figra::VCoordTransformation* GetTransformation() = 0;

  Figra::VFigraObject* GetFigraObject() const { return m_pFigraObject; }

  // The object draws its legend symbol into a picture of its own inside
  // rect's 1 px frame (black with fill), on colour (fill) or on what dc
  // shows under rect.
  void DrawLegendSymbolCell(const RECT& rect, HDC dc, bool fill, COLORREF colour);

 protected:
  bool HasSubject() const override { return m_pFigraObject != nullptr; }
  // What the row asks of its graphic object; each goes to the object.
  virtual void DrawSymbol(Figra::VFigraDC* dc, const CRect& rect);
  virtual void GetParameterValues(Figra::VStringPairList& values);
  virtual CString GetObjectName() const;
  virtual int GetObjectNumber() const;

  Figra::VFigraObject* m_pFigraObject;

 private:
  // The number of parameter values, kept while no custom parameter list
  // has been made anew: values change with every update, their number does
  // not, and the height is asked for every row on every paint.
  int32_t m_valueCount = 0;
  uint64_t m_valueCountGeneration = 0;
  bool m_valueCountKnown = false;
};

class VFigraInfoObject : public VFigraLegendObject {
 public:
  // The legend symbol goes through a transformation over mapWindow
  // (borrowed; may be null).
  VFigraInfoObject(HWND ownerWindow, VMapWnd* mapWindow, const VInfoRowResources& resources,
                   Figra::VFigraObject* figraObject);
  ~VFigraInfoObject() override;

  Figra::VCoordTransformation* GetTransformation() override;

 protected:
  void DrawContent(HDC dc, const RECT& h, const RECT& rect) override;

 private:
  std::unique_ptr<VGpsCoordTransformation> m_transformation;
};
