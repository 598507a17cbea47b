// The one conversion of outside doubles (host values, configuration, script
// results) to integers: truncation toward zero, and the type's minimum for NaN
// and for values outside the type's range, never undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Base {

template <typename Int>
constexpr Int TruncToInt(double value) noexcept {
  static_assert(std::is_integral_v<Int>, "TruncToInt converts to integer types");
  using L = std::numeric_limits<Int>;
  // Compare in double: max()+1 is exact as a power of two for every width.
  // Everything in (min - 1, max + 1) truncates into range; the cast itself
  // truncates toward zero. NaN fails both comparisons. (Where min - 1 rounds
  // to min, min itself falls out, and min is the answer anyway.) Hot in
  // track building, so no floor/ceil calls.
  const double hi = static_cast<double>(L::max()) + 1.0;
  const double lo = static_cast<double>(L::min()) - 1.0;
  if (!(value > lo && value < hi)) return L::min();
  return static_cast<Int>(value);
}

inline int32_t TruncToInt32(double value) noexcept { return TruncToInt<int32_t>(value); }
// A 64-bit sum or difference of 32-bit values held inside the 32-bit range.
constexpr int32_t ClampToInt32(int64_t value) noexcept {
  return value < std::numeric_limits<int32_t>::min()   ? std::numeric_limits<int32_t>::min()
         : value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(value);
}
inline int64_t TruncToInt64(double value) noexcept { return TruncToInt<int64_t>(value); }

}  // namespace Base
