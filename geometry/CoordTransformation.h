// Figra::VCoordTransformation: the abstract world-to-view transformation that
// graphic-object renderers draw through (view rectangle, rotation origin and
// rotation angle), and GetLongitudeScale, the east-west scale of a degree of
// longitude at a latitude.
#pragma once

#include "geometry/Point3D.h"

#include <windows.h>

#include <cstdint>

namespace Figra {

class VCoordTransformation {
 public:
  VCoordTransformation();

  // Virtual operations in their fixed slot order.

  // Turns a world point into a view point in place.
  virtual void Transform(VPoint3D& point) = 0;
  // Copies the point whole (coordinates and further fields) into the origin.
  virtual void SetOrigin(const VPoint3D& point);
  // Stores the angle in radians; 0 switches the rotation off.
  virtual void SetRotation(double degrees);
  // The angle in degrees; round trips through SetRotation are exact.
  virtual double GetRotation() const;
  // The view rectangle in pixels, read in place; all zero until set.
  virtual const RECT* GetViewRect() const;
  virtual void SetViewRect(const RECT& rect);

  // The renderers' form with a mode argument, which the transformation does
  // not use. Not virtual, so the slot order above stays as it is; a subclass
  // that overrides Transform reaches it through a base reference or a
  // using-declaration.
  void Transform(VPoint3D& point, int32_t mode) {
    (void)mode;
    Transform(point);
  }

 protected:
  // Not virtual, to keep the slot order; protected, so that nothing can delete
  // a transformation through this base. Subclasses add the virtual destructor.
  ~VCoordTransformation() = default;
  VCoordTransformation(const VCoordTransformation&) = default;
  VCoordTransformation& operator=(const VCoordTransformation&) = default;

  RECT m_rcView;
  VPoint3D m_ptOrigin;
  double m_dAngle = 0.0;  // radians
};

// cos(latitude) scaled from a sphere of radius 6371.000785 km to 111.134 km
// per degree of latitude: about 1.0005483501484098 at the equator.
double GetLongitudeScale(double latitudeDegrees);

}  // namespace Figra

using Figra::GetLongitudeScale;
