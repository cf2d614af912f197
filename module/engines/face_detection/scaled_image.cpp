/*
 * Builds one pyramid level: the image is resized, its codes are computed, and their columns are
 * split for the scan. Sizes start at first_level() and shrink by next() for as long as the window
 * fits.
 */
#include "module/engines/face_detection/scaled_image.h"

#include "core/failure.h"
#include "image/resample.h"
#include "module/engines/face_detection/mlbp_kernels.h"
#include "module/engines/face_detection/pose_model.h"

namespace kob::face_detection {

bool level_size::holds_window() const { return width >= window_side && height >= window_side; }

level_size level_size::next() const {
  constexpr double cube_root_of_2 = 1.259921;
  // Rounded to the nearest: 320 becomes 254, then 202, then 160, half of the start.
  const auto shrink = [](int extent) { return static_cast<int>(extent / cube_root_of_2 + 0.5); };
  return {shrink(width), shrink(height)};
}

level_size first_level(int width, int height, int min_face_side) {
  // The side is at least the window's, so an image is never enlarged. For faces of 64 pixels, 640
  // x 480 starts at 320 x 240.
  const auto shrink = [side = std::max(window_side, min_face_side)](int64_t extent) {
    return static_cast<int>(extent * window_side / side);
  };
  return {shrink(width), shrink(height)};
}

// The slack between the halves takes the vectors that run past the last even row, which would
// otherwise overwrite odd codes already stored.
int scaled_image::odd_columns_offset() const { return half_width() * height_ + vector_slack; }

kob_err scaled_image::create(plane<const uint8_t> image, level_size size) {
  constexpr const char* log_function = "face_detector::detect";
  width_ = size.width;
  height_ = size.height;
  const uint64_t map_bytes = static_cast<uint64_t>(width_) * height_ + vector_slack;
  KOB_TRY_ALLOC(
      image_data_.allocate(map_bytes),
      "scaled_image.image_data_ = new uint8_t[scaled_image.width_ * scaled_image.height_]");
  KOB_TRY_ALLOC(
      mlbp_data_.allocate(map_bytes) && split_data_.allocate(uint64_t{2} * odd_columns_offset()),
      "scaled_image.mlbp_data_ = new uint8_t[scaled_image.width_ * scaled_image.height_]");
  KOB_TRY(resize_grayimage_nn({image_data_.data(), width_, height_, width_}, image),
          "this->create_scaled_image(scaled_image, image)");
  compute_mlbp();
  return kob_success;
}

void scaled_image::compute_mlbp() {
  compute_codes(image_data_.data(), {mlbp_data_.data(), width_, height_, width_});
  split_columns(mlbp(), split_data_.data(), split_data_.data() + odd_columns_offset());
}

}  // namespace kob::face_detection
