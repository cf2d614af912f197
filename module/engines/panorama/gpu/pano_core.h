#pragma once

#include <array>

#include "module/engines/panorama/gpu/growing_canvas.h"
#include "module/engines/panorama/gpu/profile_alignment.h"
#include "module/engines/panorama/gpu/resampling.h"

namespace kob::panorama {

// The pixel work of the GPU engine, for one capture. It keeps two frames at a time, and takes every
// sweep as one to the right.
class PanoCore {
 public:
  explicit PanoCore(const gpu_context& gpu)
      : device_(*gpu.device()), resampler_(gpu), aligner_(gpu) {}

  // For turned frames of a size that fits_core() accepts.
  pano_status init(frame_size size, kob_image_format format);

  // Frames come in order, as the camera took them. A failure leaves the panorama as it was.
  pano_status add_input(const pano_image& frame, kob_panorama_direction direction, int index);

  pano_status synthesis(owned_image& out) { return canvas_.crop_into(out); }

 private:
  struct slot : profiled_frame {
    surface_pair half_gray;
  };

  pano_status initialise_memories();
  pano_status initialise_slot(slot& made);
  pano_status turn_into_work_image(const pano_image& frame, kob_panorama_direction direction);
  QdStatus prepare(const slot& current) const;

  QdDevice& device_;
  frame_size size_;
  kob_image_format format_ = kob_image_format_nv12;
  gpu_resampler resampler_;
  profile_aligner aligner_;
  device_image work_image_;
  surface_handle input_surface_;
  std::array<slot, 2> slots_;
  growing_canvas canvas_;
};

// Whether the core sees the sweep in a mirror.
constexpr bool is_mirrored(kob_panorama_direction direction) {
  return !advances_rightward(direction);
}

}  // namespace kob::panorama
