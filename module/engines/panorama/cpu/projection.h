#pragma once

#include "module/engines/panorama/cpu/projection_kernels.h"
#include "module/engines/panorama/pano_image.h"

namespace kob::panorama {

// Projects frames onto the cylinder of the sweep. The output pixel at (i, j) from the centre shows
// the source at focal length × (i, j) / sqrt(radius² − i²): bilinear for luma, nearest for chroma.
class panorama_projection_tables {
 public:
  // For a size that fits_core() accepts. False when memory ran out.
  [[nodiscard]] bool build(frame_size size);

  // The width is rounded down to whole runs.
  frame_size output_size() const { return {source_rows_.width(), 2 * source_rows_.height()}; }

  void project(const pano_image& src, const pano_image& dst);

 private:
  void fill_positions();
  void fill_runs();
  void project_luma_half(plane<const uint8_t> src, plane<uint8_t> dst);
  void project_chroma_row(plane<const uint8_t> src, uint8_t* dst, int j, bool upper) const;

  // Positions are Q4. A source column depends on the output column alone. Source rows count from
  // the middle of the frame outward, and serve both of its halves.
  buffer<int32_t> source_columns_;
  plane_buffer<int32_t> source_rows_;
  buffer<column_run> runs_;
  plane_buffer<uint16_t> stretched_;  // half a frame with its columns in place
};

}  // namespace kob::panorama
