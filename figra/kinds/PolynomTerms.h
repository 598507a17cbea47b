// What both polynomial kinds read alike at each Draw: the coefficients,
// each the product of two parameters, and the gap and tick settings.
#pragma once

#include <cstdint>

#include "platform/NumericCast.h"

namespace Figra {

struct VPolynomTerms {
  double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
  int32_t gapPeriod = 0;   // every gapPeriod-th segment left out (above 1)
  int32_t tickPeriod = 0;  // a tick at every tickPeriod-th sample (above 0)
  int32_t tickLength = 0;  // pixels, negative to the left
};

// Kind is either polynomial kind: its entries kA .. kD2, kGaps1ofX,
// kLines1ofX and kLinesLength.
template <class Kind>
VPolynomTerms ReadPolynomTerms(const Kind& object) {
  VPolynomTerms terms;
  terms.c0 = object.GetOwnValue(Kind::kA) * object.GetOwnValue(Kind::kA2);
  terms.c1 = object.GetOwnValue(Kind::kB) * object.GetOwnValue(Kind::kB2);
  terms.c2 = object.GetOwnValue(Kind::kC) * object.GetOwnValue(Kind::kC2);
  terms.c3 = object.GetOwnValue(Kind::kD) * object.GetOwnValue(Kind::kD2);
  terms.gapPeriod = Base::TruncToInt32(object.GetOwnValue(Kind::kGaps1ofX));
  terms.tickPeriod = Base::TruncToInt32(object.GetOwnValue(Kind::kLines1ofX));
  terms.tickLength = Base::TruncToInt32(object.GetOwnValue(Kind::kLinesLength));
  return terms;
}

}  // namespace Figra
