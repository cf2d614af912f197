/*
 * Steers one capture engine through a sweep, counting frames announced and frames stitched.
 * detect_frame_to_stitch() feeds previews to the engine until one falls due, and
 * stitch_one_image() then places, reserves and stitches the full image. Whatever way a stitch
 * ends, stitch_settlement reports it to the engine and brings the two counts back in step. run()
 * closes the capture before it makes the panorama.
 */
#include "module/engines/panorama/panorama.h"

#include "core/failure.h"
#include "image/layout.h"
#include "kob/platform.h"
#include "module/engines/panorama/cpu/panorama_engine.h"

// Logs and returns the result code for a failure of the engine.
#define KOB_TRY_ENGINE(call)                                                \
  do {                                                                      \
    const pano_status engine_status = (call);                               \
    KOB_CHECK(engine_status >= 0, panorama_status_to_error(engine_status)); \
  } while (false)

namespace kob::panorama {
namespace {

constexpr int busy_polls = 10;
constexpr int busy_poll_interval_ms = 100;

// One step of a sweep that keeps exactly to the overlap.
kob_point default_offset(frame_size frame, kob_panorama_direction direction, int overlap_percent) {
  // The product comes before the division, so no fraction is lost early: 30 percent of overlap on
  // 1000 pixels gives 70 * 1000 / 100 = 700.
  const auto step = [&](int length) { return (100 - overlap_percent) * length / 100; };
  switch (direction) {
    case PANO_DIR_RIGHT: return {step(frame.width), 0};
    case PANO_DIR_LEFT: return {-step(frame.width), 0};
    case PANO_DIR_DOWN: return {0, step(frame.height)};
    default: return {0, -step(frame.height)};
  }
}

}  // namespace

panorama_t::panorama_t() : panorama_t("panorama_t") {
  owned<capture_engine> engine = make_owned<panorama_engine>();
  const pano_status outcome = engine ? status::ok : status::no_memory;
  adopt(std::move(engine), outcome);
  if (construction_status_ == kob_success) return;
  KOB_LOG_FAILURE(construction_status_, "");
  kob_log_debug("error:(%d:%s) @ %s():%d", construction_status_, "error_string",
                "panorama_t::panorama_t", __LINE__);
}

void panorama_t::adopt(owned<capture_engine> engine, pano_status outcome) {
  // A failed outcome leaves engine_ null, which the destructor checks for. get_parameters() comes
  // after init() because it fills param_ from the engine.
  construction_status_ = panorama_status_to_error(outcome);
  if (construction_status_ != kob_success) return;
  engine_ = std::move(engine);
  engine_->init();
  get_parameters();
}

panorama_t::~panorama_t() {
  if (engine_ && cancel_processes() != kob_success) kob_log_error("Failed to cancel jobs");
}

kob_err panorama_t::reset() {
  // An engine that stays busy ends the reset here, with its state and both counts as they were.
  KOB_TRY(cancel_processes());
  engine_->init();
  detect_count_ = stitch_count_ = 0;
  return kob_success;
}

int32_t panorama_t::detect_frame_to_stitch(const kob_image& preview, kob_point& offset,
                                           kob_panorama_direction& direction) {
  const pano_status is_due = engine_->process_frame(preview);
  KOB_TRY_ENGINE(is_due);
  // Motion and direction are handed out even when no frame is due, and they must be read before
  // clear_motion().
  offset = engine_->detector().motion();
  direction = engine_->direction();
  if (is_due == 0) return 0;
  engine_->clear_motion();
  // The first image needs no detection: with max_num_images 5, the frames numbered 1 to 4 fall due
  // and later ones answer 0.
  return detect_count_ < param_.max_num_images - 1 ? ++detect_count_ : 0;
}

kob_err panorama_t::stitch_one_image(const kob_image& input_image, const kob_point* offset) {
  // Declared ahead of the first check, so that a refused argument is settled as well.
  stitch_settlement settlement(*this);
  KOB_CHECK_ARG(is_sound(input_image));
  if (stitch_count_ == 0) {
    KOB_TRY_ENGINE(engine_->start_capture(input_image));
    engine_->set_direction(param_.direction);
  } else {
    // default_offset() would take an unknown direction for an upward sweep.
    KOB_CHECK(engine_->direction() != PANO_DIR_UNKNOWN, kob_err_invalid_status);
  }
  const kob_point place = expected_offset(input_image, offset);
  KOB_TRY_ENGINE(engine_->reserve_frame(input_image, place));
  KOB_TRY_ENGINE(engine_->stitch_frame(input_image, stitch_count_, place));
  // Counted only after success, so the next attempt after a failure uses the same index.
  ++stitch_count_;
  settlement.taken = true;
  return kob_success;
}

// A frame that was due and then refused is due again, with the motion since the last one taken.
panorama_t::stitch_settlement::~stitch_settlement() {
  panorama.engine_->settle_frame(taken);
  if (taken) return;
  // With two images stitched and frame 2 refused, the count falls from 2 to 1 and the next due
  // frame is number 2 again. The inner maximum covers a refused first image.
  panorama.detect_count_ =
      std::min(panorama.detect_count_, std::max(panorama.stitch_count_ - 1, 0));
}

kob_point panorama_t::expected_offset(const kob_image& frame, const kob_point* given) const {
  if (stitch_count_ == 0) return {};
  if (given) return engine_->detector().to_frame_pixels(*given, size_of(frame));
  return default_offset(size_of(frame), engine_->direction(), param_.overlap_percent);
}

kob_err panorama_t::run(kob_image& output_image) {
  KOB_TRY_ENGINE(engine_->finish_capture());
  KOB_TRY_ENGINE(engine_->process_synthesis());
  output_image = engine_->output();
  return kob_success;
}

kob_err panorama_t::set_parameters(const panorama_param_t& param) {
  KOB_CHECK(engine_->state() == PANO_ENGINE_READY, kob_err_invalid_status);
  // The overlap goes first because the engine may refuse it; direction and param_ are then still
  // the old ones.
  if (param.overlap_percent != param_.overlap_percent) {
    KOB_TRY_ENGINE(engine_->set_overlap_percent(param.overlap_percent));
  }
  engine_->set_direction(param.direction);
  param_ = param;
  return kob_success;
}

panorama_param_t panorama_t::get_parameters() {
  // The values are matched by position, so their order must follow the members of
  // panorama_param_t.
  param_ = {engine_->strict(), engine_->max_images(), engine_->overlap_percent(),
            engine_->direction()};
  return param_;
}

kob_err panorama_t::cancel_processes() {
  engine_->cancel_process_async();
  pano_status busy = status::ok;
  for (int poll = 0; poll < busy_polls; ++poll) {
    busy = engine_->get_busy_status();
    if (busy == status::ok) break;
    kob_platform_sleep(busy_poll_interval_ms);
  }
  // A status other than ok that outlasts the polls, about one second in all, is returned as an
  // error.
  return panorama_status_to_error(busy);
}

}  // namespace kob::panorama
