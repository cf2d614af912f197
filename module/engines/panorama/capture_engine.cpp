/*
 * Guards the order of a capture and passes its frames on to the derived engine's core. Previews go
 * to the detector, which finds the direction and tells when a frame is due; each such frame is
 * first reserved, which yields its index, and then stitched under that index. The first frame is
 * only copied, since the core needs the direction and starts with the second. Synthesis either
 * hands out that lone copy or asks the core for the panorama. The state decides which calls are
 * accepted, and the slots record what became of each frame.
 */
#include "module/engines/panorama/capture_engine.h"

#include "core/failure.h"
#include "module/engines/panorama/debug_print.h"
#include "module/engines/panorama/pano_image.h"

namespace kob::panorama {
namespace {

// Indexed by the direction's value, so the order must follow the enumeration.
constexpr std::array direction_names = {"PANO_DIR_UNKNOWN", "PANO_DIR_RIGHT", "PANO_DIR_LEFT",
                                        "PANO_DIR_DOWN", "PANO_DIR_UP"};

float ratio_of(int percent) { return static_cast<float>(percent) / 100; }

}  // namespace

capture_engine::~capture_engine() {
  if (state_ != PANO_ENGINE_CREATED) log_state(traits_.log.destroy);
}

void capture_engine::log_state(const logged_step& step) const {
  PANO_DEBUG(step.function, "%s() status = %d", step.title, state_);
}

// Accepted in any state, and logs the one it leaves. The strict setting lies outside the capture
// and survives.
void capture_engine::init() {
  log_state(traits_.log.init);
  reset_core();
  capture_ = {};
  state_ = PANO_ENGINE_READY;
}

pano_status capture_engine::set_overlap_percent(int percent) {
  constexpr float sweep_length = 2.734f;  // in frames, from the first centre to the last
  if (state_ != PANO_ENGINE_READY) return status::wrong_state;
  if (percent < traits_.overlaps.min_percent || percent > traits_.overlaps.max_percent) {
    return status::not_supported;
  }
  capture_.overlap_percent = percent;
  // Each frame advances by the part that does not overlap. Adding 1.5 before truncation rounds the
  // number of steps and counts the first frame: at 50 percent, 2.734 / 0.5 = 5.468 steps give 6
  // slots, if max_frames allows. A percentage of 100 would divide by zero, so the engine's limits
  // must stay below it.
  capture_.max_images =
      std::min(max_frames, static_cast<int>(sweep_length / (1 - ratio_of(percent)) + 1.5f));
  return status::ok;
}

pano_status capture_engine::set_strict(bool strict) {
  if (state_ != PANO_ENGINE_READY) return status::wrong_state;
  strict_ = strict;
  return status::ok;
}

pano_status capture_engine::check_preview(const kob_image& preview) const {
  if (!is_sound(preview, touching::first_plane)) return status::missing_argument;
  const bool refused = traits_.takes_semi_planar_only && !is_semi_planar(preview.format);
  return refused ? status::not_supported : status::ok;
}

pano_status capture_engine::start_capture(const kob_image& preview) {
  KOB_PASS(check_preview(preview));
  if (state_ != PANO_ENGINE_READY) return status::wrong_state;
  // A direction set before the start is dropped here; one set afterwards keeps process_frame()
  // from detecting its own.
  capture_.direction = PANO_DIR_UNKNOWN;
  KOB_PASS(capture_.detector.start(preview, traits_.reduce_preview));
  state_ = PANO_ENGINE_CAPTURING;
  return status::ok;
}

pano_status capture_engine::process_frame(const kob_image& preview) {
  KOB_PASS(check_preview(preview));
  if (state_ != PANO_ENGINE_CAPTURING) return status::wrong_state;
  // With all slots taken, the next preview ends the capturing by itself. It still answers 0, but
  // further previews are then refused for the state.
  if (capture_.reserved_count >= capture_.max_images) {
    state_ = PANO_ENGINE_CAPTURED;
    return 0;
  }
  KOB_PASS(capture_.detector.observe(preview, direction()));
  if (direction() == PANO_DIR_UNKNOWN) detect_direction();
  // Reads the direction anew, so a frame can be due on the very preview that revealed it.
  return capture_.detector.is_frame_due(direction(), ratio_of(overlap_percent()), strict_) ? 1 : 0;
}

void capture_engine::detect_direction() {
  capture_.direction = capture_.detector.apparent_direction();
  if (direction() == PANO_DIR_UNKNOWN) return;
  PANO_DEBUG(traits_.log.process_frame.function, "direction = %s", direction_names[direction()]);
}

pano_status capture_engine::check_later_frame(const kob_image& frame) const {
  if (!is_semi_planar(frame.format)) return status::not_supported;
  // Size and format are those that keep_first_frame() noted, so the first frame must be stitched
  // before a second one is reserved.
  const bool fits = size_of(frame) == capture_.size && frame.format == capture_.format &&
                    fits_core(size_in_core(capture_.size, direction()));
  return fits ? status::ok : status::invalid_argument;
}

// Returns the index of the slot, starting from 0. All checks come before the first change, so a
// refused frame uses up no slot and leaves the detected motion alone.
pano_status capture_engine::reserve_frame(const kob_image& frame, kob_point offset) {
  if (state_ != PANO_ENGINE_CAPTURING) return status::wrong_state;
  if (capture_.reserved_count == capture_.max_images) return status::slots_full;
  if (capture_.reserved_count > 0) {
    KOB_PASS(check_later_frame(frame));
    KOB_PASS(check_step(size_in_core(capture_.size, direction()), step_along(offset, direction())));
  }
  if (traits_.reserving_clears_motion) clear_motion();
  capture_.slot_states[capture_.reserved_count] = PANO_SLOT_RESERVED;
  return capture_.reserved_count++;
}

pano_status capture_engine::stitch_frame(const kob_image& frame, int index, kob_point offset) {
  slot_state& slot = capture_.slot_states[index];
  if (capture_.cancelled) {
    slot = PANO_SLOT_CANCELLED;
    return status::cancelled;
  }
  // Each reservation is good for one stitch. A second one under the same index marks even a
  // finished slot as failed, and the synthesis then no longer counts it.
  if (slot != PANO_SLOT_RESERVED) {
    slot = PANO_SLOT_FAILED;
    return status::wrong_state;
  }
  // Visible to get_busy_status() for as long as the core works on the frame.
  slot = PANO_SLOT_PROCESSING;
  const pano_status result = take_frame(frame, index, offset);
  if (result == status::unmatched) {
    // As if the frame had never come. Its slot is the last one reserved.
    slot = PANO_SLOT_FREE;
    capture_.reserved_count = index;
    return result;
  }
  slot = result < 0 ? PANO_SLOT_FAILED : PANO_SLOT_DONE;
  return result < 0 ? result : capture_.reserved_count;
}

pano_status capture_engine::take_frame(const kob_image& frame, int index, kob_point offset) {
  if (index == 0) return keep_first_frame(frame);
  if (index > 1) return add_frame_to_core(frame, index, offset);

  // The core starts afresh with the next second frame, if this one is not taken.
  owned_image first_frame = std::move(capture_.first_frame);
  // From here on, any failure other than an unmatched second frame releases the first one too.
  // make_output() recognises that by a count of 1.
  if (init_core(size_in_core(capture_.size, direction()), capture_.format) < 0) {
    return status::core_not_initialised;
  }
  KOB_PASS(add_frame_to_core(*first_frame, 0, {}));
  const pano_status result = add_frame_to_core(frame, index, offset);
  // Given back so that the next frame with index 1 can start the core again from the same first
  // frame.
  if (result == status::unmatched) capture_.first_frame = std::move(first_frame);
  return result;
}

pano_status capture_engine::keep_first_frame(const kob_image& frame) {
  if (!is_semi_planar(frame.format)) return status::not_supported;
  owned_image& copy = capture_.first_frame;
  const int stride = traits_.lone_frame_keeps_stride ? row_stride(frame) : 0;
  if (pano_image_create(copy, size_of(frame), frame.format, stride) < 0) {
    PANO_DEBUG(traits_.log.keep_frame.function, "not enough memory for %dth.", 0);
    return status::no_memory;
  }
  // The copy may become the output, padding and all.
  std::fill_n(copy->data, copy->size, 0);
  copy_plane(luma_plane(frame), luma_plane(*copy));
  copy_plane(chroma_plane(frame), chroma_plane(*copy));
  // Noted only once the copy has succeeded; later frames are compared with these, and the core is
  // set up from them.
  capture_.size = size_of(frame);
  capture_.format = frame.format;
  return status::ok;
}

// May be called again once captured, also when process_frame() has already ended the capture.
pano_status capture_engine::finish_capture() {
  if (state_ != PANO_ENGINE_CAPTURING && state_ != PANO_ENGINE_CAPTURED) return status::wrong_state;
  state_ = PANO_ENGINE_CAPTURED;
  return status::ok;
}

pano_status capture_engine::process_synthesis() {
  const logged_step& step = traits_.log.synthesis;
  PANO_DEBUG(step.function, "%s()", step.title);
  // Failure is assumed in advance, so each early return leaves the engine failed, even a call in
  // the wrong state. Only success and cancellation overwrite it, and another attempt needs an
  // init() and a new capture.
  if (std::exchange(state_, PANO_ENGINE_FAILED) != PANO_ENGINE_CAPTURED) return status::wrong_state;
  const auto done = static_cast<int>(std::ranges::count(capture_.slot_states, PANO_SLOT_DONE));
  if (done == 0) return traits_.without_frames;
  // Still here only if the core has not taken a second frame, so the copy becomes the output
  // without any synthesis.
  if (capture_.first_frame) {
    capture_.output = std::move(capture_.first_frame);
    state_ = PANO_ENGINE_DONE;
    return status::ok;
  }

  const pano_status result = make_output(done);
  PANO_DEBUG(step.function, "out_img size = %dx%d", output().width, output().height);
  PANO_DEBUG(step.function, "return = %d", result);
  if (result == status::ok) state_ = PANO_ENGINE_DONE;
  if (result == status::cancelled) state_ = PANO_ENGINE_CANCELLED;
  PANO_DEBUG(step.function, "%s end pe->status = %d ", step.title, state_);
  return result;
}

pano_status capture_engine::make_output(int frame_count) {
  if (frame_count == 1) return status::slot_busy;  // the first frame was lost with the second
  if (capture_.cancelled) return status::cancelled;
  KOB_PASS(synthesise(frame_count, capture_.output));
  kob_image* picture = capture_.output.get();
  // The core saw the frames of a vertical sweep turned, so the picture is marked as rotated and
  // its pixels stay as they are.
  picture->rotation = is_vertical(direction()) ? 90 : 0;
  return status::ok;
}

// Raises a flag that stitch_frame() and make_output() read before they start; a core already at
// work is not interrupted by it. The state changes only when process_synthesis() meets the flag.
void capture_engine::cancel_process_async() {
  log_state(traits_.log.cancel);
  if (state_ == PANO_ENGINE_CAPTURING || state_ == PANO_ENGINE_CAPTURED) capture_.cancelled = true;
}

// A frame in progress takes precedence over a capture that waits for its synthesis.
pano_status capture_engine::get_busy_status() const {
  if (std::ranges::count(capture_.slot_states, PANO_SLOT_PROCESSING) > 0) return status::slot_busy;
  return state_ == PANO_ENGINE_CAPTURED ? status::awaiting_synthesis : status::ok;
}

}  // namespace kob::panorama
