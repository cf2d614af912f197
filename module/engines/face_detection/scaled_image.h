#pragma once

#include "image/plane.h"
#include "kob/types.h"

namespace kob::face_detection {

struct level_size {
  int width;
  int height;

  bool holds_window() const;

  // Three levels to an octave.
  level_size next() const;
};

// The level of an image's pyramid at which a face of `min_face_side` pixels fills the window.
level_size first_level(int width, int height, int min_face_side);

// One level of the pyramid, and its map of multi-block LBP codes. A code has a bit for each of the
// eight pixels at distance 2, set when that pixel is brighter than their mean; the two outermost
// rows and columns are 0. The storage is kept from one level to the next.
class scaled_image {
 public:
  // Resizes `image`, which is not empty, to a size that holds the window, and computes the codes.
  kob_err create(plane<const uint8_t> image, level_size size);

  // Rows are packed. In both maps a vector may be read from any code.
  plane<const uint8_t> mlbp() const { return {mlbp_data_.data(), width_, height_, width_}; }

  // The even columns of the map alone. The odd ones follow at odd_columns_offset(). Windows two
  // pixels apart find the codes of a feature side by side here.
  plane<const uint8_t> even_columns() const {
    return {split_data_.data(), half_width(), height_, half_width()};
  }
  int odd_columns_offset() const;

 private:
  int half_width() const { return divide_rounding_up(width_, 2); }
  void compute_mlbp();

  int width_ = 0;
  int height_ = 0;
  buffer<uint8_t> image_data_;
  buffer<uint8_t> mlbp_data_;
  buffer<uint8_t> split_data_;
};

}  // namespace kob::face_detection
