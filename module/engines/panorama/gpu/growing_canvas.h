#pragma once

#include "module/engines/panorama/pano_image.h"
#include "module/engines/panorama/seam.h"

namespace kob::panorama {

// The GPU engine's panorama under construction. Frames are blended in as they arrive, on the host,
// along seams that are found at half size.
class growing_canvas {
 public:
  // As high as a frame and 4.5 times as wide. What falls beyond is lost.
  pano_status allocate(frame_size frame, kob_image_format format);

  pano_status start(const pano_image& first);

  // `offset` is from the last frame, which this one overlaps. The halves are the reduced luma of
  // the two. After a failure the picture is as it was.
  pano_status blend_frame(const pano_image& frame, kob_point offset, plane<const uint8_t> last_half,
                          plane<const uint8_t> half);

  // Cuts the picture, in place, to the rows that all frames cover, and gives it away.
  pano_status crop_into(owned_image& out);

 private:
  void bar_last_band(kob_point half_offset);
  bool find_seam(kob_point offset, plane<const uint8_t> last_half, plane<const uint8_t> half);

  owned_image canvas_;
  frame_size frame_;
  int band_ = 0;
  seam_finder finder_;
  panorama_seam half_seam_;

  // Of the last frame.
  panorama_seam seam_;
  kob_point offset_{};
  kob_point corner_{};

  int top_ = 0;
  int bottom_ = 0;
};

}  // namespace kob::panorama
