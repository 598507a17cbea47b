// VGpsCoordTransformation: degrees through the map window's conversion to
// pixels, shifted by the pixel origin and rotated about the stored origin.
#include "gps/GpsCoordTransformation.h"

#include "platform/NumericCast.h"

#include <cmath>
#include <utility>

namespace {
// Marks an unknown micro-degree coordinate; also what the truncation gives
// for NaN and for values beyond the 32-bit range.
constexpr int32_t kNoPosition = INT32_MIN;
}  // namespace

VGpsCoordTransformation::VGpsCoordTransformation(GeoToClientFunction geoToClient)
    : m_geoToClient(std::move(geoToClient)) {}

void VGpsCoordTransformation::SetPixelOrigin(int32_t x, int32_t y) {
  m_nPixelOriginX = x;
  m_nPixelOriginY = y;
}

void VGpsCoordTransformation::GeoToPixel(Figra::VPoint3D& point) const {
  const int32_t lon = Base::TruncToInt32(point.GetX() * 1000000.0);
  const int32_t lat = Base::TruncToInt32(point.GetY() * 1000000.0);
  // A back-end that cannot convert leaves both at 0.
  int32_t px = 0;
  int32_t py = 0;
  if (lon != kNoPosition && lat != kNoPosition && m_geoToClient) m_geoToClient(lon, lat, &px, &py);
  point.SetX(static_cast<double>(px) - static_cast<double>(m_nPixelOriginX));
  point.SetY(static_cast<double>(py) - static_cast<double>(m_nPixelOriginY));
  point.SetZ(0.0);
}

void VGpsCoordTransformation::SetOrigin(const Figra::VPoint3D& point) {
  Figra::VCoordTransformation::SetOrigin(point);
  GeoToPixel(m_ptOrigin);
}

void VGpsCoordTransformation::Transform(Figra::VPoint3D& point) {
  GeoToPixel(point);
  // Unturned, the pixels are whole numbers that the turn would give back
  // unchanged; the sine and cosine per point are most of a long polyline's
  // transformation.
  if (m_dAngle == 0.0) return;
  const Figra::VPoint3D d = point - m_ptOrigin;
  const double c = std::cos(m_dAngle);
  const double s = std::sin(m_dAngle);
  const Figra::VPoint3D rotated(d.GetX() * c - d.GetY() * s, d.GetX() * s + d.GetY() * c, 0.0);
  point = rotated + m_ptOrigin;
}
