// VGPSPosition: a geographic position in micro-degrees held as two doubles
// (x longitude, y latitude), with ordering, bounds and metric distances.
#pragma once

// East and north offset in metres between two positions.
struct VMetricDelta {
  double east = 0.0;
  double north = 0.0;
};

// Metres per micro-degree, one constant for both axes.
constexpr double kMetresPerMicroDegree = 0.11132386666666666;

// 180 / (4 atan(1)), computed once on first use.
double DegreesPerRadian();

class VGPSPosition {
 public:
  // The largest signed 32-bit integer in both coordinates marks no position.
  static constexpr double kInvalid = 2147483647.0;

  VGPSPosition() = default;
  VGPSPosition(double x, double y) : m_x(x), m_y(y) {}

  double GetX() const { return m_x; }
  double GetY() const { return m_y; }
  void SetX(double x) { m_x = x; }
  void SetY(double y) { m_y = y; }

  bool IsAt(double x, double y) const { return m_x == x && m_y == y; }
  bool operator==(const VGPSPosition& other) const { return IsAt(other.m_x, other.m_y); }
  bool operator!=(const VGPSPosition& other) const { return !(*this == other); }
  // By x, then by y.
  bool operator<(const VGPSPosition& other) const;

  VGPSPosition operator-(const VGPSPosition& other) const;
  VGPSPosition operator+(const VGPSPosition& other) const;

  void MaxWith(const VGPSPosition& other);
  void MinWith(const VGPSPosition& other);

  void SetInvalid() {
    m_x = kInvalid;
    m_y = kInvalid;
  }

  // East and north metres from this position to the other; only this
  // position's latitude scales the east offset, so a to b and b to a differ
  // slightly when the latitudes differ.
  VMetricDelta MetricDelta(const VGPSPosition& other) const;
  // Plain distance in micro-degrees, no latitude correction.
  double Distance(const VGPSPosition& other) const;
  // Length in metres of MetricDelta to the other position.
  double MetricDistance(const VGPSPosition& other) const;

 private:
  double m_x = 0.0;
  double m_y = 0.0;
};
