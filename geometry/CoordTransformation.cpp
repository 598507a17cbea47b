// The shared parts of Figra::VCoordTransformation and GetLongitudeScale. The
// constants and the order of operations are fixed so that a rotation set in
// degrees reads back exactly.
#include "geometry/CoordTransformation.h"

#include <cmath>

namespace Figra {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

VCoordTransformation::VCoordTransformation() : m_rcView{0, 0, 0, 0} {}

void VCoordTransformation::SetOrigin(const VPoint3D& point) { m_ptOrigin = point; }

void VCoordTransformation::SetRotation(double degrees) { m_dAngle = degrees * kPi / 180.0; }

double VCoordTransformation::GetRotation() const { return m_dAngle / kPi * 180.0; }

const RECT* VCoordTransformation::GetViewRect() const { return &m_rcView; }

void VCoordTransformation::SetViewRect(const RECT& rect) { m_rcView = rect; }

double GetLongitudeScale(double latitudeDegrees) {
  return std::cos(latitudeDegrees * kPi / 180.0) * kTwoPi / 360.0 / 111.134 * 6371.000785;
}

}  // namespace Figra
