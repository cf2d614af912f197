// The border of an enclosed area, as an ordered list of pixels.
#pragma once

#include "image/plane.h"

namespace kob::image_montage {

enum class area : int8_t { outside = -1, border = 0, inside = 1 };

// Walks clockwise around the inside of `mask` from its top. Marks the way as border and lists it
// in `points`, each a neighbour of the one before; spurs that lead nowhere become outside. False
// when memory ran out, or the way does not close within 2 × (width + height) points.
[[nodiscard]] bool trace_border(plane<area> mask, growing_array<kob_point>& points);

// The first pixel of that kind in [first, last), or `last`.
inline const area* find_area(const area* first, const area* last, area kind) {
  const void* found = std::memchr(first, static_cast<int>(kind), last - first);
  return found ? static_cast<const area*>(found) : last;
}

inline area area_at(plane<const area> mask, int x, int y) {
  return x >= 0 && x < mask.width && y >= 0 && y < mask.height ? mask.at(x, y) : area::outside;
}

}  // namespace kob::image_montage
