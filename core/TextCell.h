#pragma once

#include <utility>

namespace zimbrel {

// Where the unturned point (u, v) of a text cell drawn at (x, y) lands when the text is turned
// by tenths of a degree counter-clockwise (0, 900, 1800, 2700).
inline std::pair<long long, long long> TurnedCellPoint(int angle, int x, int y, long long u, long long v) {
  switch (angle) {
    case 900: return {x + v, y - u};
    case 1800: return {x - u, y - v};
    case 2700: return {x - v, y + u};
    default: return {x + u, y + v};
  }
}

}  // namespace zimbrel
