/*
 * Ties a handle to its scheduler, detector and tracker, and gives all three the same pose mask and
 * limits. A preview frame first moves the faces already followed; only when there is room for more
 * does it search the scheduler's share of poses and pass the finds to the tracker, which supplies
 * the result. A still image is searched for all enabled poses at once and leaves the tracker out.
 * The methods that set, reset and run use the parts without checking them, so construct() has to
 * succeed first.
 */
#include "module/engines/face_detection/fd_context.h"

#include <cstring>

#include "core/failure.h"
#include "module/engines/face_detection/two_phase.h"

namespace kob::face_detection {
namespace {

constexpr uint32_t valid_marker = 0x11FACE11;

// Each range is rounded to the nearest step, a half downward.
uint64_t pose_mask(const kob_face_detection_parameters& parameters) {
  // The default roll range of 135 gives (135 + 14) / 30 = 4 steps, hence 120 degrees; a turn range
  // of 45 gives 89 / 90 = 0, hence frontal faces alone.
  const auto rounded = [](int range, int step) { return (range + step / 2 - 1) / step * step; };
  const int max_rop = rounded(parameters.rop_range, rop_step);
  const int max_rip = rounded(parameters.rip_range, rip_step);
  uint64_t mask = 0;
  for (int rop = -max_rop; rop <= max_rop; rop += rop_step) {
    // With a range of 180, both -180 and 180 fall into the same slot, so the repeated bit does no
    // harm.
    for (int rip = -max_rip; rip <= max_rip; rip += rip_step) mask |= pose_flag({rop, rip});
  }
  return mask;
}

}  // namespace

fd_context* fd_context::of(kob_face_detection* fd) {
  if (!fd) return nullptr;
  uint32_t marker = 0;
  // These four bytes are where marker_ lies, so it must stay the first data member of fd_context.
  // The cast is made only after they match.
  std::memcpy(&marker, fd + 1, sizeof marker);
  return marker == valid_marker ? static_cast<fd_context*>(fd) : nullptr;
}

kob_err fd_context::construct(const kob_config& config) {
  const uint64_t rop_rip_flags = pose_mask(parameters_);
  scheduler::builder builder;
  KOB_PASS(builder.set_min_scan_amount(scheduler::one_job));
  KOB_PASS(builder.set_rop_rip_flags(rop_rip_flags));
  KOB_PASS(builder.set_num_rollover_frames(parameters_.num_rollover_frames));
  scheduler_ = builder.create();
  KOB_ASSERT(scheduler_, "this->scheduler_ != NULL");

  // The detector is made before the tracker, which refers to it. As members are destroyed in
  // reverse order of declaration, the tracker also goes first.
  face_detector_ = make_constructed<face_detector>(rop_rip_flags, parameters_.min_face_ratio,
                                                   parameters_.max_num_faces);
  KOB_ASSERT(this->face_detector_);
  face_tracker_ = make_constructed<face_tracker>(rop_rip_flags, parameters_.min_face_ratio,
                                                 parameters_.max_num_faces, *face_detector_);
  KOB_ASSERT(this->face_tracker_);

  init_kob_face_detection(config);
  // Set last: until every part exists the marker stays 0, and of() does not take the object for a
  // context.
  marker_ = valid_marker;
  return kob_success;
}

void fd_context::init_kob_face_detection(const kob_config& config) {
  version = config.version;
  max_supported_num_faces = MAX_NUM_FACES;
  min_supported_face_size = window_side;
  max_supported_rip_range = half_turn;
  rip_range_step = rip_step;
  max_supported_rop_range = rop_step;
  rop_range_step = rop_step;
}

// Unchanged values change nothing in the parts, so a call that failed half-way can be repeated.
kob_err fd_context::set_parameters(const kob_face_detection_parameters& parameters) {
  // All checks precede the assignment, so a rejected call leaves the old parameters in force. A
  // ratio that is NaN fails the comparisons too.
  KOB_REQUIRE(parameters.max_num_faces > 0 && parameters.max_num_faces <= MAX_NUM_FACES);
  KOB_REQUIRE(parameters.min_face_ratio > 0.0f && parameters.min_face_ratio < 1.0f);
  KOB_REQUIRE(parameters.num_rollover_frames > 0);
  KOB_REQUIRE(parameters.rip_range <= 180);
  KOB_REQUIRE(parameters.rop_range <= 90);
  parameters_ = parameters;
  const uint64_t rop_rip_flags = pose_mask(parameters_);

  KOB_TRY(this->scheduler_->reset(rop_rip_flags, this->parameters_.num_rollover_frames));
  KOB_TRY(this->face_detector_->set_max_num_faces(this->parameters_.max_num_faces));
  KOB_TRY(this->face_detector_->set_min_face_ratio(this->parameters_.min_face_ratio));
  KOB_TRY(this->face_detector_->set_rop_rip(rop_rip_flags));
  KOB_TRY(this->face_tracker_->set_max_num_faces(this->parameters_.max_num_faces));
  KOB_TRY(this->face_tracker_->set_min_face_ratio(this->parameters_.min_face_ratio));
  KOB_TRY(this->face_tracker_->set_rop_rip(rop_rip_flags));
  return kob_success;
}

void fd_context::reset() {
  scheduler_->reset();
  face_tracker_->reset(geometry_);
}

void fd_context::set_current_image_properties(const frame_geometry& geometry) {
  // A reset on each frame would send the scheduler back to its first pose every time, and the
  // later poses would never get their turn.
  if (geometry == geometry_) return;
  geometry_ = geometry;
  reset();
}

kob_err fd_context::run_in_image(const kob_image& gray_image, face_list& detected_faces) {
  constexpr const char* log_function = "kob_face_detection_run_in_image";
  // A still may be far larger than the stream's frames: the memory kept for those is left as it is.
  KOB_TRY(face_detector_->detect_once(scheduler_->get_all_jobs(), gray_image, detected_faces),
          "detector->detect(all_jobs, gray_image, detected_faces)");
  return kob_success;
}

kob_err fd_context::run_in_preview(const kob_image& gray_image, size_t max_result,
                                   face_list& tracked_faces) {
  constexpr const char* log_function = "kob_face_detection_run_in_preview";
  // Has to come before track(), which expects frames of the geometry last given to the tracker's
  // reset.
  set_current_image_properties({gray_image.width, gray_image.height, gray_image.rotation});
  KOB_TRY(face_tracker_->track(gray_image), "tracker->track(gray_image)");

  // While enough faces are followed the scheduler is not asked, so its round pauses and later
  // resumes at the same pose. The limit decides only whether to search; the list returned below is
  // not cut to it.
  if (face_tracker_->num_faces() < max_result) {
    face_list detected_faces;
    KOB_TRY(face_detector_->detect(scheduler_->get_current_jobs(), gray_image, detected_faces),
            "detector->detect(current_jobs, gray_image, detected_faces)");
    for (const fd_face& face : detected_faces) {
      KOB_TRY(face_tracker_->register_or_update(gray_image, face),
              "tracker->register_or_update(gray_image, detected_faces[i])");
    }
  }
  tracked_faces = face_tracker_->get_faces();
  return kob_success;
}

}  // namespace kob::face_detection
