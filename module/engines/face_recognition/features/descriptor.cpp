/*
 * Computes the gradients of the whole face once, then sums them in 27 patches per landmark and
 * scales each patch's sums to a common length. The values are laid out by landmark and then by
 * patch index, and the projection picks them by that position.
 */
#include "module/engines/face_recognition/features/descriptor.h"

namespace kob::face_recognition {
namespace {

constexpr int side = FACE_ALIGN_WIDTH;
constexpr int smallest_patch = 8;  // pixels; the others are twice and four times as large
constexpr int grid_side = 3;

void scale_sample(const std::array<float, sample_values>& sums, int16_t* values) {
  std::array<float, cell_values> squares{};
  for (int cell = 0; cell < sample_values; cell += cell_values) {
    for (int i = 0; i < cell_values; ++i) squares[i] += sums[cell + i] * sums[cell + i];
  }
  // Float sums depend on their order, so regrouping these could change the face data in its last
  // digits.
  const float total = (squares[0] + squares[2]) + (squares[1] + squares[3]);
  if (total == 0) {
    std::fill_n(values, sample_values, flat_value);
    return;
  }
  // Exact, where a processor's estimate would tie stored face data to that processor.
  const float factor = sample_length / std::sqrt(total);
  // Sums of 3 and 4 with zeros elsewhere give a factor of 1638.4 and become 4915 and 6553. No
  // value can exceed the sample length, so all fit 16 bits.
  for (int i = 0; i < sample_values; ++i) values[i] = static_cast<int16_t>(sums[i] * factor);
}

}  // namespace

kob_rect sample_patch(point landmark, int index) {
  // Indexes 0 to 8 give size 8, 9 to 17 give 16, and 18 to 26 give 32.
  const int size = smallest_patch << index / (grid_side * grid_side);
  const int half = size / 2;
  const auto centre = [&](float position, int place_in_grid) {
    const int64_t offset = (place_in_grid % grid_side - 1) * size;
    return static_cast<int>(std::clamp<int64_t>(saturate_to_int32(position) + offset, 0, side - 1));
  };
  const auto start = [&](int middle) {
    return std::clamp(middle, half + 1, side - 1 - half) - half;
  };
  const int x = centre(landmark.x, index);
  // Only the multiple of 4 is clamped, and the remainder is added back. For x = 255 and size 8,
  // left is 247 + 3 = 250 and right is 258. The patch ends by row 254, so the two extra columns
  // still lie in the buffer.
  const int left = start(x - x % 4) + x % 4;
  const int top = start(centre(landmark.y, index / grid_side));
  return {left, top, left + size, top + size};
}

void extract_landmark_descriptors(const aligned_face& face, face_gradients& gradients,
                                  descriptor& values) {
  const plane<gradient> all = {gradients.data(), side, side, side};
  // compute_gradients fills only rows 1 to 254, so the outer rows are cleared here.
  std::fill_n(all.row(0), side, gradient{});
  std::fill_n(all.row(side - 1), side, gradient{});
  compute_gradients({&face.pixels[side], side, side - 2, side},
                    all.cropped({0, 1, side, side - 1}));

  int16_t* next = values.data();
  for (const point landmark : face.landmarks) {
    for (int index = 0; index < samples_per_landmark; ++index, next += sample_values) {
      std::array<float, sample_values> sums;
      sum_quarters(all.cropped(sample_patch(landmark, index)), sums);
      scale_sample(sums, next);
    }
  }
}

}  // namespace kob::face_recognition
