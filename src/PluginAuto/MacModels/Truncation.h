#ifndef PLUGINAUTO_MACMODELS_TRUNCATION_H_
#define PLUGINAUTO_MACMODELS_TRUNCATION_H_

// Browser coordinates arrive as doubles. Converting one that does not fit
// (or NaN) straight to an integer is undefined, so they are truncated toward
// zero and held to the integer's range instead.

#include <stdint.h>

#include <limits>

namespace FB {

template <class Int>
Int truncateCoordinate(double value) {
  if (value != value) return 0;
  if (value >= static_cast<double>(std::numeric_limits<Int>::max()))
    return std::numeric_limits<Int>::max();
  if (value <= static_cast<double>(std::numeric_limits<Int>::min()))
    return std::numeric_limits<Int>::min();
  return static_cast<Int>(value);
}

}  // namespace FB

#endif  // PLUGINAUTO_MACMODELS_TRUNCATION_H_
