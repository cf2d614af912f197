/*
 * Describes the surroundings of each landmark as numbers for a regression stage. The extent of the
 * shape decides which gradients are requested, then each patch is summed in blocks of 16 × 8
 * pixels and scaled by its own norm. Last, the whole vector is brought to unit length.
 */
#include "module/engines/face_recognition/landmarks/patch_features.h"

#include <cstdio>

#include "module/engines/face_recognition/landmarks/regression_kernels.h"

namespace kob::face_recognition {
namespace {

constexpr int patch_side = 32;
constexpr int block_width = 16;
constexpr int block_height = 8;
constexpr int block_values = 2 * cell_values;

// A patch further out than this misses the crop all the same.
kob_point patch_corner(point landmark) {
  // to_pixel saturates, so the clamp also keeps the subtraction below from overflowing.
  constexpr int far = 2 * face_crop::max_side;
  const kob_point centre = to_pixel(landmark);
  return {std::clamp(centre.x, -far, far) - patch_side / 2,
          std::clamp(centre.y, -far, far) - patch_side / 2};
}

float norm(std::span<const float> values) { return std::sqrt(dot_product(values, values.data())); }

void scale(std::span<float> values, float factor) {
  for (float& value : values) value *= factor;
}

void fld_patch_descriptor(plane<const gradient> crop, kob_point corner, std::span<float> values) {
  size_t written = 0;
  for (int y = corner.y; y < corner.y + patch_side; y += block_height) {
    // Only rows 1 to height - 2 count: a block from y = -4 sums rows 1 to 3.
    const int top = std::max(y, 1);
    const int bottom = std::min(y + block_height, crop.height - 1);
    for (int x = corner.x; x < corner.x + patch_side; x += block_width) {
      // A skipped column of blocks leaves no gap, so later values move up. In a crop 100 wide, x
      // may be 1 to 83.
      if (x <= 0 || x >= crop.width - block_width) continue;
      const auto sums = values.subspan(written).first<block_values>();
      written += block_values;
      if (top < bottom) {
        sum_halves(crop.cropped({x, top, x + block_width, bottom}), {x - corner.x, top - corner.y},
                   sums);
      } else {
        // A block without rows keeps its place, unlike a skipped column, and zeros replace what an
        // earlier stage left there.
        std::ranges::fill(sums, 0.0f);
      }
    }
  }
  scale(values, 1 / (norm(values.first(written)) + 1e-6f));
}

}  // namespace

void fld_extract_features(face_crop& crop, const face_shape& shape, patch_features& features) {
  // Rounding and clamping keep order, so these two corners bound the patches of all landmarks.
  const box extent = fld_shape_extent(shape);
  const kob_point first = patch_corner(extent.min);
  const kob_point last = patch_corner(extent.max);
  const plane<const gradient> gradients =
      crop.gradients({first.x, first.y, last.x + patch_side, last.y + patch_side});
  for (int i = 0; i < landmark_count; ++i) {
    fld_patch_descriptor(gradients, patch_corner(shape[i]),
                         std::span(features).subspan(i * patch_values, patch_values));
  }

  constexpr float least_norm = 0.001f;
  if (const float total = norm(features); total < least_norm) {
    std::fputs("feature norm is too small\n", stderr);
  } else {
    scale(features, 1 / total);
  }
}

}  // namespace kob::face_recognition
