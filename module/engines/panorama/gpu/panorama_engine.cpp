#include "module/engines/panorama/gpu/panorama_engine.h"

#include <cmath>

#include "core/failure.h"
#include "image/resample.h"

namespace kob::panorama {
namespace {

pano_status reduce_preview(plane<uint8_t> dst, const kob_image& preview) {
  const kob_err result = resize_grayimage_bilinear(dst, luma_plane(preview));
  return result == kob_success ? status::ok : status::wrong_state;
}

// Where the core finds a frame that lies `step` on in the frames, which the engine's lens sees at
// their centres: the offset on the cylinder by the middle of their overlap, in projected columns.
double projected_step(int width, int64_t step) {
  const double turn = std::atan(static_cast<double>(step) / focal_length(width));
  return 2 * cylinder_radius(width) * std::sin(turn / 2);
}

constexpr engine_traits gpu_traits = {
    // Detection hands over steps from 2 % short of the overlap's up to one preview's motion beyond,
    // which the manual asks to keep under 4 %. From 60 to 80 % those project at least 4 % of the
    // width inside the columns that the core searches, which leaves room for the error of the
    // motion that detection measured.
    .overlaps = {60, 80},
    .reduce_preview = reduce_preview,
    .takes_semi_planar_only = true,
    .reserving_clears_motion = true,
    .lone_frame_keeps_stride = true,
    .without_frames = status::nothing_to_synthesise,
    .log = {.init = {"PanoramaEngine_Init", "PanoramaEngine_Init"},
            .destroy = {"PanoramaEngine_Destroy", "PanoramaEngine_Destory"},
            .cancel = {"PanoramaEngine_CancelProcessAsync", "PanoramaEngine_CancelProcess"},
            .process_frame = {"PanoramaEngine_ProcessFrame"},
            .keep_frame = {"_PanoramaEngine_Addframe"},
            .synthesis = {"PanoramaEngine_ProcessSynthesis", "ProcessSynthesis"}}};

}  // namespace

PanoramaEngine::PanoramaEngine() : capture_engine(gpu_traits) {}

pano_status PanoramaEngine::init_core(frame_size turned, kob_image_format format) {
  return core_.emplace(gpu_).init(turned, format);
}

// The core finds each offset itself.
pano_status PanoramaEngine::add_frame_to_core(const kob_image& frame, int index,
                                              kob_point /*offset*/) {
  return core_->add_input(pano_image_wrap(frame), direction(), index);
}

// The core looks for a frame only among its candidates, and one that lies elsewhere would be joined
// at the wrong place.
pano_status PanoramaEngine::check_step(frame_size turned, int64_t step) const {
  const candidate_range columns = horizontal_alignment.candidates(turned.width);
  const double place = projected_step(turned.width, step);
  return place >= columns.start && place <= columns.last() ? status::ok : status::out_of_bound;
}

// The canvas holds just the frames that were counted.
pano_status PanoramaEngine::synthesise(int /*count*/, owned_image& output) {
  const pano_status result = core_->synthesis(output);
  reset_core();
  KOB_PASS(result);
  if (is_mirrored(direction())) kob_image_hflip(output.get());
  return status::ok;
}

}  // namespace kob::panorama
