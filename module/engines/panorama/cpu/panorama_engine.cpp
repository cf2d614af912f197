/*
 * Fits the CPU core to the shared capture engine. The core knows only horizontal sweeps, so for a
 * vertical one each frame and its offset are turned a quarter before they go in. Joining the
 * frames empties the core, whether it succeeds or not.
 */
#include "module/engines/panorama/cpu/panorama_engine.h"

#include "core/failure.h"
#include "module/engines/panorama/debug_print.h"

namespace kob::panorama {
namespace {

// An unknown format passes as gray.
pano_status reduce_preview(plane<uint8_t> dst, const kob_image& preview) {
  // RGBA has no luma plane to scale, and YUY2 interleaves its luma with chroma, hence a scaler of
  // its own.
  if (preview.format == kob_image_format_rgba32) return status::not_supported;
  if (preview.format == kob_image_format_yuy2) {
    pano_image_scale_gray_yuy2(dst, luma_plane(preview));
  } else {
    pano_image_scale_gray(dst, luma_plane(preview));
  }
  return status::ok;
}

constexpr engine_traits cpu_traits = {
    .overlaps = {30, 95},
    .reduce_preview = reduce_preview,
    .takes_semi_planar_only = false,
    .reserving_clears_motion = false,
    .lone_frame_keeps_stride = false,
    .without_frames = status::wrong_state,
    .log = {.init = {"panorama_engine_init", "panorama_engine_init"},
            .destroy = {"panorama_engine_destroy", "panorama_engine_Destory"},
            .cancel = {"panorama_engine_cancel_process_async", "panorama_engine_cancel_process"},
            .process_frame = {"panorama_engine_process_frame"},
            .keep_frame = {"_panorama_engine_Addframe"},
            .synthesis = {"panorama_engine_process_synthesis", "process_synthesis"}}};

}  // namespace

panorama_engine::panorama_engine() : capture_engine(cpu_traits) {}

void panorama_engine::reset_core() {
  core_ = {};
  // The buffer is made only when there is none, so it must go before frames of another size or
  // format come.
  turned_frame_.reset();
}

pano_status panorama_engine::init_core(frame_size turned, kob_image_format format) {
  return core_.init(turned, format, advances_rightward(direction()), overlap_percent());
}

pano_status panorama_engine::add_frame_to_core(const kob_image& frame, int index,
                                               kob_point offset) {
  const bool told = detector().handed_over_is_told(direction());
  if (!is_vertical(direction())) {
    return core_.add_input(pano_image_wrap(frame), index, {offset, told});
  }

  // One buffer serves every frame of a vertical sweep, as the core projects each into an image of
  // its own before it returns.
  if (!turned_frame_) {
    const frame_size turned = size_in_core(size_of(frame), direction());
    KOB_PASS(pano_image_create(turned_frame_, turned, frame.format));
  }
  pano_image_rotate90(pano_image_wrap(*turned_frame_), pano_image_wrap(frame));
  // The offset turns clockwise: (3, 40), mostly downward, becomes (-40, 3), mostly leftward.
  // Widening first keeps the negation of the least 32-bit value from overflowing.
  return core_.add_input(pano_image_wrap(*turned_frame_), index,
                         {saturated_point(-int64_t{offset.y}, offset.x), told});
}

pano_status panorama_engine::synthesise(int count, owned_image& output) {
  turned_frame_.reset();
  const pano_status result = core_.panorama(count, output);
  reset_core();
  // Passed on only after the reset, so a failure leaves no frames behind, and before the output is
  // read.
  KOB_PASS(result);
  PANO_DEBUG(cpu_traits.log.synthesis.function, "Original Pointer : 0x%X",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(output->data)));
  return status::ok;
}

}  // namespace kob::panorama
