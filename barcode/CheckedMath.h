#pragma once

// Sizes and positions are computed in 64 bits and narrowed to the 32-bit device coordinates
// through these checks, so that nothing wraps.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Types.h"

namespace zimbrel {

inline std::int32_t CheckedInt(std::int64_t value, const char* what) {
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    throw EBarcodeOverflow(std::string("Integer overflow: the ") + what +
                           " does not fit a 32-bit device coordinate");
  }
  return static_cast<std::int32_t>(value);
}

// Rounds to the nearest integer, ties to even.
inline std::int32_t RoundChecked(double value, const char* what) {
  if (!std::isfinite(value)) {
    throw EBarcodeRange(std::string("Range error: the ") + what + " is not a finite number");
  }
  const double rounded = std::nearbyint(value);
  if (rounded < static_cast<double>(std::numeric_limits<std::int32_t>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    throw EBarcodeRange(std::string("Range error: the ") + what +
                        " is too large to become device pixels");
  }
  return static_cast<std::int32_t>(rounded);
}

}  // namespace zimbrel
