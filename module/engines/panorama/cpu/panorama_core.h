#pragma once

#include <array>

#include "module/engines/panorama/cpu/alignment.h"
#include "module/engines/panorama/cpu/projection.h"

namespace kob::panorama {

// The pixel work of the CPU engine. It projects each frame onto a cylinder and aligns it with the
// one before; the frames are joined when all are in.
class panorama_core {
 public:
  // For a horizontal sweep of frames that fits_core() accepts.
  pano_status init(frame_size size, kob_image_format format, bool rightward, int overlap_percent);

  // Frames come in order. `expected` is this one's offset from the last, as far as it is known.
  // Answers unmatched, and leaves the core as it was, when the frame matches the last one nowhere,
  // or when the overlap tells nothing and neither did the previews.
  pano_status add_input(const pano_image& frame, int index, detected_offset expected);

  // Whether the frame that came in last was put at its expected offset, as its overlap told
  // nothing.
  bool placed_as_expected() const { return placed_as_expected_; }

  // Joins the first `count` frames, and uses the core up.
  pano_status panorama(int count, owned_image& out);

 private:
  frame_size size_;
  kob_image_format format_ = kob_image_format_nv12;
  bool rightward_ = true;
  panorama_projection_tables tables_;
  alignment_plan plan_;
  panorama_pyramid previous_pyramid_;
  panorama_pyramid pyramid_;
  std::array<owned_image, max_frames> pProject_;
  std::array<kob_point, max_frames> align_results_{};  // of each frame from its left neighbour
  bool placed_as_expected_ = false;
};

}  // namespace kob::panorama
