#pragma once

#include <array>

#include "image/plane.h"
#include "image/similarity.h"

namespace kob::face_features {

// Where a patch is taken besides its own place: one pixel to each side.
inline constexpr std::array<kob_point, 5> jitters = {{{0, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, 0}}};

// A value for each jitter, filled up to one vector.
using jitter_lanes = std::array<uint16_t, 8>;

// The size of a patch, and where two points of the face land in it.
struct patch_layout {
  int width;
  int height;
  point_pair anchors;
};

enum class flip { none, horizontal };

// A small patch of a face at all its jitters, as integral images that lie side by side.
class jittered_patch {
 public:
  static constexpr int max_side = 24;
  static constexpr int stride = max_side + 1;  // cells between the rows of the integral

  // The points may lie anywhere; outside `luma` the patch is black.
  void cut(plane<const uint8_t> luma, const point_pair& points, const patch_layout& layout,
           flip mirroring = flip::none);

  // The integrals wrap around at 16 bits and start from any value. Neither changes the sum of a
  // block, which is the usual difference of four cells.
  const jitter_lanes* integral_at(int x, int y) const { return &integral_[y * stride + x]; }

 private:
  void integrate(plane<const uint8_t> surround);

  alignas(sizeof(jitter_lanes)) std::array<jitter_lanes, stride * stride> integral_{};
};

}  // namespace kob::face_features
