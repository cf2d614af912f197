#pragma once

#include "kob/face_detection.h"
#include "module/engines/face_detection/face_tracker.h"
#include "module/engines/face_detection/scheduler.h"

namespace kob::face_detection {

inline constexpr int MAX_NUM_FACES = FD_MAX_SUPPORTED_FACES;

// What stands behind a handle.
class fd_context : public kob_face_detection {
 public:
  static constexpr const char* log_class = "fd_context";

  // NULL for what is not a handle.
  static fd_context* of(kob_face_detection* fd);

  kob_err construct(const kob_config& config);

  const kob_face_detection_parameters& parameters() const { return parameters_; }
  kob_err set_parameters(const kob_face_detection_parameters& parameters);

  void reset();

  // Both take a sound gray record whose rotation is a multiple of 90.
  kob_err run_in_image(const kob_image& gray_image, face_list& detected_faces);
  kob_err run_in_preview(const kob_image& gray_image, size_t max_result, face_list& tracked_faces);

 private:
  void init_kob_face_detection(const kob_config& config);
  void set_current_image_properties(const frame_geometry& geometry);

  uint32_t marker_ = 0;  // directly after the public part
  kob_face_detection_parameters parameters_ = {.max_num_faces = MAX_NUM_FACES,
                                               .min_face_ratio = 0.076f,
                                               .rip_range = 135,
                                               .rop_range = 90,
                                               .num_rollover_frames = 30};
  frame_geometry geometry_;  // of the last preview frame
  owned<scheduler> scheduler_;
  owned<face_detector> face_detector_;
  owned<face_tracker> face_tracker_;
};

}  // namespace kob::face_detection
