// VGPSPosition arithmetic and the shared constants of micro-degree geography.
#include "gps/GPSPosition.h"

#include <cmath>

// Four times the arctangent of 1 is pi, so the result is about 57.29578; callers divide degrees by
// it to get radians.
double DegreesPerRadian() {
  static const double value = 180.0 / (4.0 * std::atan(1.0));
  return value;
}

// Exact comparison: y decides only when the x values are equal, so (1, 9) sorts before (2, 0).
bool VGPSPosition::operator<(const VGPSPosition& other) const {
  if (m_x != other.m_x) return m_x < other.m_x;
  return m_y < other.m_y;
}

VGPSPosition VGPSPosition::operator-(const VGPSPosition& other) const {
  return VGPSPosition(m_x - other.m_x, m_y - other.m_y);
}

VGPSPosition VGPSPosition::operator+(const VGPSPosition& other) const {
  return VGPSPosition(m_x + other.m_x, m_y + other.m_y);
}

void VGPSPosition::MaxWith(const VGPSPosition& other) {
  if (other.m_x > m_x) m_x = other.m_x;
  if (other.m_y > m_y) m_y = other.m_y;
}

void VGPSPosition::MinWith(const VGPSPosition& other) {
  if (other.m_x < m_x) m_x = other.m_x;
  if (other.m_y < m_y) m_y = other.m_y;
}

VMetricDelta VGPSPosition::MetricDelta(const VGPSPosition& other) const {
  // A degree of longitude shrinks with the cosine of the latitude. At latitude 60000000 the factor
  // is 0.5, so 1000 micro-degrees give about 55.7 m east but 111.3 m north.
  const double f = std::cos(m_y / 1000000.0 / DegreesPerRadian());
  VMetricDelta d;
  d.east = (other.m_x - m_x) * f * kMetresPerMicroDegree;
  d.north = (other.m_y - m_y) * kMetresPerMicroDegree;
  return d;
}

double VGPSPosition::Distance(const VGPSPosition& other) const {
  const double dy = m_y - other.m_y;
  const double dx = m_x - other.m_x;
  return std::sqrt(dy * dy + dx * dx);
}

double VGPSPosition::MetricDistance(const VGPSPosition& other) const {
  const VMetricDelta d = MetricDelta(other);
  return std::sqrt(d.east * d.east + d.north * d.north);
}
