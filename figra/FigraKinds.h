// The twelve kinds of graphic objects. Each adds its own parameters to the
// base, described by its table (entries in property-number order with their
// INI keys and defaults, load order, display list), and draws itself: the
// Draw and DrawLegendSymbol of each kind live in figra/kinds/<Kind>Draw.cpp.
// CreateFigraObject makes the kind that a TYPE number selects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "figra/FigraObject.h"

namespace Gdiplus {
class Bitmap;
}

namespace Figra {

// The picture that a bitmap or park-control object loads; defined by the
// drawing code that loads and draws it.
struct VObjectImage;
class VBitmapFrameCache;

// The kind of that TYPE, or null for a TYPE without a class of its own
// (0, negative, 40 to 3839, above 3840).
VFigraObject* CreateFigraObject(VFigraType type, VOleControl* hostControl,
                                IObjectsController* controller, int index, const CString& key);
// TYPE 1 to 39 and 3840.
bool HasOwnClass(VFigraType type);

// Symbols, guide lines and texts: TYPE 1 to 8, 20 to 23, 3840.
class VFigraObjectFlat : public VFigraObject {
 public:
  enum Own {
    kSize, kSizeFixed, kVerticalLine, kVerticalLineCalculation, kHorizontalLine,
    kHorizontalLineCalculation, kHorizontalVerticalLineInterpretation, kFillColor
  };
  VFigraObjectFlat(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                   int index, const CString& key);
  ~VFigraObjectFlat() override;
  bool CanBeMarked() const override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;

  // SIZE_FIXED is not 0.
  bool IsSizeFixed() const { return GetOwnValue(kSizeFixed) != 0.0; }
};

// Frames of a bitmap strip: TYPE 9, 10, 24.
class VFigraObjectBitmap : public VFigraObject {
 public:
  enum Own { kBitmapIndex, kBitmapCount, kDimWidth, kDimHeight, kBitmapFile };
  VFigraObjectBitmap(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                     int index, const CString& key);
  ~VFigraObjectBitmap() override;
  bool CanBeMarked() const override;
  void ConnectSignals(CString& errorText) override;
  void SetPropertyFromText(int index, const CString& text) override;
  bool SetPropertyText(int index, const CString& text) override;
  bool SetPropertyConfig(int index, const CString& config, bool deferBinding,
                         CString& errorText) override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;

  // The folder that relative picture names are found in (the template's
  // base directory, or the draw context's while still empty).
  const CString& GetImageFolder() const { return m_imageFolder; }
  void SetImageFolder(const CString& folder) { m_imageFolder = folder; }
  VParameterString& GetBitmapFile() { return static_cast<VParameterString&>(GetOwn(kBitmapFile)); }
  // How often the picture was loaded again (file name set or changed).
  int GetImageLoadCount() const { return m_imageLoads; }
  // The picture (the strip, or the substitute picture), null without one;
  // loaded only when it was read from Bitmap_File.
  Gdiplus::Bitmap* GetImage() const;
  bool IsImageLoaded() const;
  // Where the frame last drawn is kept; null without a picture.
  VBitmapFrameCache* GetFrameCache() const;
  // Bitmap_Index and Bitmap_Count truncated.
  int32_t GetBitmapIndex() const;
  int32_t GetBitmapCount() const;
  // Appends one frame width and height in pixels per drawing context of
  // the context (masks are its view masks): the picture's frame, or the
  // wanted DimWidth and DimHeight (in pixels for TYPE 9, in world units
  // through each context's transformation, at most 1024, for 10 and 24).
  void LayoutFrames(VFigraType type, const VDrawContext& context, const std::vector<LONG>& masks,
                    std::vector<int32_t>& widths, std::vector<int32_t>& heights);

 protected:
  void Assign(const VFigraObject& other) override;
  void ReloadImage() override;

 private:
  // Loads the picture named by Bitmap_File (figra/kinds/BitmapDraw.cpp).
  void LoadImage();

  CString m_imageFolder;
  std::shared_ptr<VObjectImage> m_image;
  int m_imageLoads = 0;
};

// Lines and boxes between two points: TYPE 11, 12, 13, 25, 26.
class VFigraObject3D2Points : public VFigraObject {
 public:
  enum Own { kX2, kY2, kZ2, kX2Offset, kY2Offset, kZ2Offset, kXYZ2Interpretation };
  VFigraObject3D2Points(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                        int index, const CString& key);
  ~VFigraObject3D2Points() override;
  bool CanBeMarked() const override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;

  // The second point, with the sources' point-2 settings.
  VPoint3D GetPosition2() const;
};

// Boxes of a width, height and depth: TYPE 14, 27.
class VFigraObject3DWHD : public VFigraObject {
 public:
  enum Own { kSizeX, kSizeY, kSizeZ };
  VFigraObject3DWHD(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                    int index, const CString& key);
  ~VFigraObject3DWHD() override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;

  // (SIZE_X, SIZE_Y, SIZE_Z).
  VPoint3D GetSize() const;
};

// Driving curves: TYPE 15, 28.
class VFigraObject3DCurve : public VFigraObject {
 public:
  enum Own { kRadiusDividend, kRadiusDivisor, kCurveInterpretation, kCurveMaxDistance };
  VFigraObject3DCurve(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                      int index, const CString& key);
  ~VFigraObject3DCurve() override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
};

// One remembered state of the park control's car (its trail).
struct VHistoryData {
  VPoint3D position;
  double carOffsetY = 0.0;
  double sizeX = 0.0;
  double sizeY = 0.0;
  double sensorOffsetX = 0.0;
  double sensorOffsetY = 0.0;
  double sensorDistance = 0.0;
  double angle = 0.0;
};

// The park-distance display: TYPE 16, 29.
class VFigraObject3DParkControl : public VFigraObject {
 public:
  enum Own {
    kSizeX, kSizeY, kAngle, kCarOffsetY, kSensorOffsetX, kSensorOffsetY, kSensorDistance,
    kSensorMaxDistance, kSensorColor, kHistoryUpdate, kHistoryCount, kHistoryColor,
    kHistoryVisible, kBitmapIndex, kBitmapCount, kBitmapFile
  };
  VFigraObject3DParkControl(VOleControl* hostControl, IObjectsController* controller,
                            VFigraType type, int index, const CString& key);
  ~VFigraObject3DParkControl() override;
  void ConnectSignals(CString& errorText) override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
  // Reads the four HISTORY_* parameters and decides whether a trail sample
  // is due (figra/kinds/ParkControlDraw.cpp); true when a read failed.
  virtual bool UpdateHistoryTimer(int64_t timeNs, bool live);
  // The current value of ANGLE.
  virtual double GetAngle() const { return GetOwnValue(kAngle); }

  const CString& GetImageFolder() const { return m_imageFolder; }
  void SetImageFolder(const CString& folder) { m_imageFolder = folder; }
  VParameterString& GetBitmapFile() { return static_cast<VParameterString&>(GetOwn(kBitmapFile)); }
  int GetImageLoadCount() const { return m_imageLoads; }
  // The car picture (or the substitute picture), null without one; only a
  // picture read from BITMAP_FILE (loaded) is ever drawn.
  Gdiplus::Bitmap* GetImage() const;
  bool IsImageLoaded() const;
  VBitmapFrameCache* GetFrameCache() const;
  // BITMAP_INDEX and BITMAP_COUNT truncated.
  int32_t GetBitmapIndex() const;
  int32_t GetBitmapCount() const;

  // The millisecond clock that times the trail while a measurement runs;
  // GetTickCount64 unless set (tests set their own).
  using VTickSource = std::function<uint64_t()>;
  void SetTickSource(VTickSource source) { m_tickSource = std::move(source); }
  // The trail, oldest sample first.
  const std::vector<VHistoryData>& GetTrail() const { return m_trail; }
  bool IsSampleDue() const { return m_sampleDue; }

 protected:
  void Assign(const VFigraObject& other) override;
  void ReloadImage() override;

 private:
  // Loads the car picture named by BITMAP_FILE (figra/kinds/ParkControlDraw.cpp).
  void LoadImage();

  CString m_imageFolder;
  std::shared_ptr<VObjectImage> m_image;
  int m_imageLoads = 0;
  // The trail, oldest first, and its timing; a copy takes the timing but
  // starts with an empty trail.
  std::vector<VHistoryData> m_trail;
  int64_t m_lastSampleTime = 0;
  bool m_sampleDue = false;
  bool m_rememberedLive = false;
  VTickSource m_tickSource;
};

// Cubic polynomial lines: TYPE 17, 30.
class VFigraObject3DPolynom : public VFigraObject {
 public:
  enum Own {
    kA, kA2, kB, kB2, kC, kC2, kD, kD2, kMaxDistance, kNumberOfPoints, kGaps1ofX, kLines1ofX,
    kLinesLength
  };
  VFigraObject3DPolynom(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                        int index, const CString& key);
  ~VFigraObject3DPolynom() override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
};

// Arcs with centre lines: TYPE 18, 31.
class VFigraObject3DArc : public VFigraObject {
 public:
  enum Own { kRadiusDividend, kRadiusDivisor, kStartAngle, kSweepAngle, kDrawCenterLines };
  VFigraObject3DArc(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                    int index, const CString& key);
  ~VFigraObject3DArc() override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
};

// Polylines through array signals: TYPE 19, 32.
class VFigraObject3DPolyline : public VFigraObject {
 public:
  enum Own { kXArray, kYArray, kZArray, kNumberOfPoints };
  VFigraObject3DPolyline(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                         int index, const CString& key);
  ~VFigraObject3DPolyline() override;
  bool UpdateValues() override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;

  VParameterDoubles& GetArray(int which) { return static_cast<VParameterDoubles&>(GetOwn(which)); }
  const VParameterDoubles& GetArray(int which) const {
    return static_cast<const VParameterDoubles&>(GetOwn(which));
  }
  // The number of points the last value update found usable.
  int32_t GetPointCount() const { return m_pointCount; }

 private:
  int32_t m_pointCount = 0;
  // The segments of a Draw, kept so that a paint does not allocate them anew.
  std::vector<VViewSegment> m_segments;
};

// Ellipses: TYPE 33, 34, 35.
class VFigraObjectEllipse : public VFigraObject {
 public:
  enum Own { kDimWidth, kDimHeight, kFillColor };
  VFigraObjectEllipse(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                      int index, const CString& key);
  ~VFigraObjectEllipse() override;
  bool CanBeMarked() const override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
};

// Rectangles: TYPE 36, 37, 38.
class VFigraObjectRectangle : public VFigraObject {
 public:
  enum Own { kDimWidth, kDimHeight, kFillColor };
  VFigraObjectRectangle(VOleControl* hostControl, IObjectsController* controller, VFigraType type,
                        int index, const CString& key);
  ~VFigraObjectRectangle() override;
  bool CanBeMarked() const override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
};

// Cubic polynomial over a range: TYPE 39.
class VFigraObject3DPolynomWithRange : public VFigraObject {
 public:
  enum Own {
    kA, kA2, kB, kB2, kC, kC2, kD, kD2, kLowerRange, kUpperRange, kStepSize, kGaps1ofX,
    kLines1ofX, kLinesLength
  };
  VFigraObject3DPolynomWithRange(VOleControl* hostControl, IObjectsController* controller,
                                 VFigraType type, int index, const CString& key);
  ~VFigraObject3DPolynomWithRange() override;
  void DrawLegendSymbol(VFigraDC* dc, const CRect& rect) override;
  void Draw(const VDrawContext& context) override;
  VFigraObject* Clone() override;
};

}  // namespace Figra
