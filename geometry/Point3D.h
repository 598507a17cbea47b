// Figra::VPoint3D: the 3-D point of three doubles that graphic objects use for
// positions, sizes and directions in world units, with its arithmetic.
#pragma once

#include <cstdint>

namespace Figra {

class VPoint3D {
 public:
  // The further fields after the coordinates. They travel with a copy and are
  // zero in every point that a constructor or an arithmetic operation creates.
  struct Extra {
    int32_t value1 = 0;
    int64_t value2 = 0;
    int32_t value3 = 0;
    int32_t value4 = 0;
    int32_t value5 = 0;
  };

  VPoint3D() = default;
  VPoint3D(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
  VPoint3D(const VPoint3D&) = default;
  VPoint3D& operator=(const VPoint3D&) = default;
  virtual ~VPoint3D() = default;

  // Exact comparison of x, y and z; the further fields do not count.
  bool operator==(const VPoint3D& other) const;
  bool operator!=(const VPoint3D& other) const;

  VPoint3D operator+(const VPoint3D& other) const;
  VPoint3D operator-(const VPoint3D& other) const;
  VPoint3D operator-() const;
  // A divisor of magnitude at most 1e-200, or one that is not a number,
  // gives the zero point instead of infinities.
  VPoint3D operator/(double divisor) const;

  double Dot(const VPoint3D& other) const;
  VPoint3D Cross(const VPoint3D& other) const;
  // Scales to length 1 (the further fields become zero); a point of length at
  // most 1e-200 becomes (0, 0, 0) and keeps its further fields.
  void Normalize();
  bool IsZero() const;

  double GetX() const { return m_x; }
  double GetY() const { return m_y; }
  double GetZ() const { return m_z; }
  // Truncated toward zero; NaN and values beyond 32 bits give INT32_MIN.
  int32_t GetXInt() const;
  int32_t GetYInt() const;
  int32_t GetZInt() const;

  void Set(double x, double y, double z) {
    m_x = x;
    m_y = y;
    m_z = z;
  }
  void SetX(double x) { m_x = x; }
  void SetY(double y) { m_y = y; }
  void SetZ(double z) { m_z = z; }
  void Offset(double dx, double dy, double dz);

  const Extra& GetExtra() const { return m_extra; }
  void SetExtra(const Extra& extra) { m_extra = extra; }

 private:
  double m_x = 0.0;
  double m_y = 0.0;
  double m_z = 0.0;
  Extra m_extra;
};

}  // namespace Figra
