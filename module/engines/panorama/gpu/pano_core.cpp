/*
 * Takes each frame through the GPU steps and on to the host canvas. A frame is turned so that its
 * sweep runs to the right, projected, halved to gray and profiled by column, then aligned with the
 * frame before it and blended in. Two slots hold the current and the previous frame and swap roles
 * with each index. init comes first, then add_input from index 0.
 */
#include "module/engines/panorama/gpu/pano_core.h"

#include "core/failure.h"
#include "module/engines/panorama/gpu/failure_lines.h"

namespace kob::panorama {

pano_status PanoCore::init(frame_size size, kob_image_format format) {
  size_ = size;
  format_ = format;
  KOB_PASS(resampler_.init(size));
  return aligner_.init(size);
}

pano_status PanoCore::initialise_memories() {
  KOB_PASS(work_image_.allocate(device_, size_, format_));
  KOB_PASS(logged(work_image_.create_surface(device_, input_surface_),
                  "QD CreateSurface2D(_panoInitializeMemories) error1 - %d\n"));
  for (const int number : {0, 1}) {
    slots_[number].number = number;
    KOB_PASS(initialise_slot(slots_[number]));
  }
  return canvas_.allocate(size_, format_);
}

pano_status PanoCore::initialise_slot(slot& made) {
  KOB_PASS(made.projected.create(device_, size_, format_));
  KOB_PASS(
      made.half_gray.create(device_, {size_.width / 2, size_.height / 2}, kob_image_format_gray));
  if (!made.column_profile.allocate(size_.width)) return status::no_memory;
  return logged(made.column_profile.create_buffer(device_),
                "QD CreateBuffer(_panoGPKRunHorizontalProfiler) error - %d\n");
}

pano_status PanoCore::turn_into_work_image(const pano_image& frame,
                                           kob_panorama_direction direction) {
  if (is_vertical(direction)) {
    KOB_PASS(resampler_.run_rotation_cw90(work_image_, frame));
  } else {
    pano_image_copy(frame, pano_image_wrap(*work_image_));
  }
  // The flip has to follow the rotation, since only then does a vertical sweep run along the rows.
  if (is_mirrored(direction)) kob_image_hflip(work_image_.get());
  return status::ok;
}

QdStatus PanoCore::prepare(const slot& current) const {
  KOB_PASS(logged(resampler_.run_projection(current.projected, input_surface_),
                  "PanoCore_AddInput_Error_Exit\n"));
  // Works from the projected image, so the projection has to come first.
  KOB_PASS(resampler_.resize_half_gray(current.half_gray, current.projected.image));
  return aligner_.run_horizontal_profiler(current);
}

pano_status PanoCore::add_input(const pano_image& frame, kob_panorama_direction direction,
                                int index) {
  if (index == 0) KOB_PASS(initialise_memories());
  const slot& current = slots_[index % 2];
  // Frame 5 fills slot 1 and finds frame 4 in slot 0, which holds only while indices rise by one.
  const slot& previous = slots_[1 - index % 2];
  KOB_PASS(turn_into_work_image(frame, direction));
  KOB_PASS(prepare(current));

  const pano_image projected = pano_image_wrap(*current.projected.image);
  // The first frame has nothing to align with, but its slot is prepared all the same, because
  // frame 1 is compared with it.
  if (index == 0) return canvas_.start(projected);
  kob_point offset{};
  KOB_PASS(aligner_.align(previous, current, offset));
  return canvas_.blend_frame(projected, offset, luma_plane(*previous.half_gray.image),
                             luma_plane(*current.half_gray.image));
}

}  // namespace kob::panorama
