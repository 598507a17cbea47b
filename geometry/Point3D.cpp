// Arithmetic of Figra::VPoint3D. The order of the floating-point operations
// is fixed on purpose: callers compare results exactly.
#include "geometry/Point3D.h"

#include "platform/NumericCast.h"

#include <algorithm>
#include <cmath>

namespace Figra {

namespace {
constexpr double kTiny = 1e-200;
}

bool VPoint3D::operator==(const VPoint3D& other) const {
  return m_x == other.m_x && m_y == other.m_y && m_z == other.m_z;
}

bool VPoint3D::operator!=(const VPoint3D& other) const { return !(*this == other); }

VPoint3D VPoint3D::operator+(const VPoint3D& other) const {
  return VPoint3D(other.m_x + m_x, other.m_y + m_y, other.m_z + m_z);
}

VPoint3D VPoint3D::operator-(const VPoint3D& other) const {
  return VPoint3D(m_x - other.m_x, m_y - other.m_y, m_z - other.m_z);
}

VPoint3D VPoint3D::operator-() const { return VPoint3D(-m_x, -m_y, -m_z); }

VPoint3D VPoint3D::operator/(double divisor) const {
  // Written so that NaN fails the test too.
  if (!(std::fabs(divisor) > kTiny)) return VPoint3D();
  return VPoint3D(m_x / divisor, m_y / divisor, m_z / divisor);
}

double VPoint3D::Dot(const VPoint3D& other) const {
  return m_y * other.m_y + m_x * other.m_x + m_z * other.m_z;
}

VPoint3D VPoint3D::Cross(const VPoint3D& other) const {
  return VPoint3D(m_y * other.m_z - m_z * other.m_y,
                  m_z * other.m_x - other.m_z * m_x,
                  other.m_y * m_x - m_y * other.m_x);
}

void VPoint3D::Normalize() {
  double length = std::sqrt(m_x * m_x + m_y * m_y + m_z * m_z);
  if (!(std::isfinite(length) && length > kTiny) && std::isfinite(m_x) &&
      std::isfinite(m_y) && std::isfinite(m_z)) {
    // The squares overflowed or underflowed: measure the length on the point
    // scaled by its largest component instead, so that (1e200, 0, 0) and
    // (1e-170, 0, 0) still normalise to (1, 0, 0).
    const double m = std::max({std::fabs(m_x), std::fabs(m_y), std::fabs(m_z)});
    if (m > 0.0) {
      const double sx = m_x / m, sy = m_y / m, sz = m_z / m;
      const double scaled = std::sqrt(sx * sx + sy * sy + sz * sz);
      const double full = m * scaled;
      if (std::isfinite(full) && full > kTiny) {
        *this = VPoint3D(sx / scaled, sy / scaled, sz / scaled);
        return;
      }
    }
  }
  if (std::fabs(length) > kTiny) {
    *this = *this / length;
  } else {
    m_x = 0.0;
    m_y = 0.0;
    m_z = 0.0;
  }
}

bool VPoint3D::IsZero() const {
  return std::fabs(m_x) < kTiny && std::fabs(m_y) < kTiny && std::fabs(m_z) < kTiny;
}

int32_t VPoint3D::GetXInt() const { return Base::TruncToInt32(m_x); }
int32_t VPoint3D::GetYInt() const { return Base::TruncToInt32(m_y); }
int32_t VPoint3D::GetZInt() const { return Base::TruncToInt32(m_z); }

void VPoint3D::Offset(double dx, double dy, double dz) {
  m_x += dx;
  m_y += dy;
  m_z += dz;
}

}  // namespace Figra
