// VGpsCoordTransformation: the coordinate transformation that graphic objects
// placed on the map draw through. It turns degrees of longitude (x) and
// latitude (y) into client pixels of the current map window, shifted by a
// pixel origin and rotated about a centre held in pixels.
#pragma once

#include "geometry/CoordTransformation.h"
#include "geometry/Point3D.h"

#include <cstdint>
#include <functional>

class VGpsCoordTransformation : public Figra::VCoordTransformation {
 public:
  // The map window's own conversion of a micro-degree position (longitude,
  // latitude) to client pixels. It leaves the outputs untouched when it
  // cannot convert. Kept as a function so that this class needs nothing of
  // the map windows beyond that one call.
  using GeoToClientFunction = std::function<void(int32_t lon, int32_t lat, int32_t* x, int32_t* y)>;

  // An empty function converts every point to pixel (0, 0).
  explicit VGpsCoordTransformation(GeoToClientFunction geoToClient);

  // Over a map window (borrowed: never deleted here, and it must outlive the
  // transformation) whose GeoToClient(lon, lat, int32_t* x, int32_t* y) is
  // used. A null window converts every point to pixel (0, 0).
  template <class MapWindow>
    requires requires(MapWindow* w, int32_t* out) { w->GeoToClient(int32_t{0}, int32_t{0}, out, out); }
  explicit VGpsCoordTransformation(MapWindow* mapWnd)
      : VGpsCoordTransformation(MakeConversion(mapWnd)) {}

  VGpsCoordTransformation(const VGpsCoordTransformation&) = default;
  VGpsCoordTransformation& operator=(const VGpsCoordTransformation&) = default;

  // Virtual operations in slot order: Transform, SetOrigin, the base's
  // rotation and view-rectangle operations, then the destructor.

  // Converts a point in degrees to pixels, then rotates it about the origin.
  // The further fields of the point end zero.
  void Transform(Figra::VPoint3D& point) override;
  // Stores the origin (given in degrees) converted to pixels with the view
  // as it is now; later view changes do not move it until it is set again.
  void SetOrigin(const Figra::VPoint3D& point) override;
  virtual ~VGpsCoordTransformation() = default;

  // The base's form with a mode argument.
  using Figra::VCoordTransformation::Transform;

  // Subtracted from every converted pixel; the overlay painter passes its
  // holder's offsets before it draws.
  void SetPixelOrigin(int32_t x, int32_t y);
  int32_t GetPixelOriginX() const { return m_nPixelOriginX; }
  int32_t GetPixelOriginY() const { return m_nPixelOriginY; }

  // Converts in place: x and y become map client pixels less the pixel
  // origin, z becomes 0, the further fields stay. A coordinate that is not a
  // number or lies beyond the 32-bit micro-degree range counts as no
  // position and converts to pixel (0, 0), without asking the map window.
  void GeoToPixel(Figra::VPoint3D& point) const;

 private:
  template <class MapWindow>
  static GeoToClientFunction MakeConversion(MapWindow* mapWnd) {
    if (!mapWnd) return GeoToClientFunction();
    return [mapWnd](int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
      mapWnd->GeoToClient(lon, lat, x, y);
    };
  }

  GeoToClientFunction m_geoToClient;
  int32_t m_nPixelOriginX = 0;
  int32_t m_nPixelOriginY = 0;
};
