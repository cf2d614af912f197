#pragma once

#include "image/plane.h"
#include "module/engines/object_tracking/detector/colour_kernels.h"
#include "module/engines/object_tracking/detector/texture_kernels.h"
#include "module/engines/object_tracking/frame.h"
#include "module/engines/object_tracking/svm/svm_vector.h"

namespace kob::object_tracking {

// A window's features are the histograms of a grid of cells, row by row: in each cell 16 levels of
// Y, of U and of V, then the texture codes.
inline constexpr int NXGRID = 3;
inline constexpr int CHISTO_SIZE = 3 * num_colour_levels;
inline constexpr int TEXTUREHISTO_SIZE = num_texture_codes;
inline constexpr int FEATUREVECTOR_SIZE = NXGRID * NXGRID * (CHISTO_SIZE + TEXTUREHISTO_SIZE);
static_assert(FEATUREVECTOR_SIZE == svm_vector_size);

using colour_counts = std::array<int32_t, CHISTO_SIZE>;

// The detector's own copy of a frame, with the texture code of each pixel.
class feature_image {
 public:
  // False when memory ran out; the image is of no use then.
  [[nodiscard]] bool assign(const frame& img);
  [[nodiscard]] bool assign(const feature_image& other);

  int width() const { return luma_.width(); }
  int height() const { return luma_.height(); }
  plane<const uint8_t> luma() const { return luma_.view(); }

  // Three counts for each pixel. A window past the edge is moved into the frame.
  colour_counts get_color_histogram(const otrecti& window) const;

  // The window lies within the frame. One too small for the grid has no features: all are 0.
  void calc_sod_feature(const otrecti& window, svm_vector_t& feature) const;

 private:
  [[nodiscard]] bool allocate(frame_format format, int width, int height);
  void count_colours(const otrecti& area, int32_t* counts) const;
  void get_ecslbp_histogram(const otrecti& first_cell, int32_t* counts) const;

  frame_format format_ = frame_format::nv12;
  plane_buffer<uint8_t> luma_;
  plane_buffer<uint8_t> chroma_;  // U, V pairs, in as many rows as the format has
  plane_buffer<uint8_t> ecslbp_;
};

}  // namespace kob::object_tracking
