// Segmentation works on a lattice: the top left pixel of every 2 × 2 block, in Luv-like colours.
#pragma once

#include "image/plane.h"
#include "module/engines/object_tracking/frame.h"

namespace kob::object_tracking {

inline constexpr int lattice_step = 2;  // pixels

enum class segmentation_result { success = 0, no_memory = 2, failed = 3 };

struct luv {
  float l = 0;  // 0 to 100
  float u = 0;  // about 0
  float v = 0;

  luv& operator+=(const luv& other) { return *this = {l + other.l, u + other.u, v + other.v}; }
};

inline float squared_distance(const luv& a, const luv& b) {
  return (a.l - b.l) * (a.l - b.l) + (a.u - b.u) * (a.u - b.u) + (a.v - b.v) * (a.v - b.v);
}

class colour_mean {
 public:
  void add(const luv& colour) {
    sum_ += colour;
    ++count_;
  }

  int count() const { return count_; }

  luv value() const {
    const auto n = static_cast<float>(count_);
    return {sum_.l / n, sum_.u / n, sum_.v / n};
  }

 private:
  luv sum_;
  int count_ = 0;
};

// A pixel's own luma with the chroma of its block, which yuy2 takes from the block's second row.
inline luv colour_at(const frame& img, int x, int y) {
  const auto convert = [](float luma, float u, float v) {
    return luv{luma * 100 / 255, u - 128, v - 128};
  };
  if (img.is_nv12()) {
    const uint8_t* uv = img.chroma_row(y) + (x & ~1);
    return convert(img.row(y)[x], uv[0], uv[1]);
  }
  const uint8_t* pair = img.row(y | 1) + 2 * (x & ~1);
  return convert(img.row(y)[2 * x], pair[1], pair[3]);
}

// Calls `visit(x, y)` in raster order.
}  // namespace kob::object_tracking
