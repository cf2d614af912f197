#pragma once

#include "kob/image.h"
#include "module/engines/face_detection/face_candidate.h"

namespace kob::face_detection {

// Runs the classifier of each job over an image pyramid and gathers their hits into faces.
class face_detector {
 public:
  static constexpr const char* log_class = "face_detector";

  kob_err construct(uint64_t rop_rip_flags, float min_face_ratio, int32_t max_num_faces);

  kob_err set_max_num_faces(int32_t num_faces);
  kob_err set_min_face_ratio(float ratio);
  kob_err set_rop_rip(uint64_t rop_rip_flags);
  int32_t get_max_num_faces() const { return max_num_faces_; }
  float get_min_face_ratio() const { return min_face_ratio_; }

  // `image` is a sound gray record. Angles are relative to its rotation. After a failure `faces`
  // is empty. The working memory stays for the next call, so that a stream of frames allocates
  // nothing.
  kob_err detect(const job_list& jobs, const kob_image& image, face_list& faces);

  // The same, in working memory that is freed before it returns. What a still needs can be many
  // times what the frames of a stream do, and would otherwise stay until the detector goes.
  kob_err detect_once(const job_list& jobs, const kob_image& image, face_list& faces);

 private:
  // What one detection works in.
  struct working_memory {
    scaled_image level;
    scan_memory scan;
    hit_list hits;
    std::array<candidate_list, FD_MAX_NUM_LUT_MODELS> candidates;  // by job
  };

  kob_err reset_classifiers();
  kob_err detect(const job_list& jobs, const kob_image& image, working_memory& memory,
                 face_list& faces);
  kob_err search_level(const fd_job& job, const kob_image& image, working_memory& memory,
                       candidate_list& candidates);

  uint64_t rop_rip_flags_ = 0;
  float min_face_ratio_ = 0.01f;
  int32_t max_num_faces_ = FD_MAX_SUPPORTED_FACES;
  std::array<owned<cascade_classifier>, FD_MAX_NUM_LUT_MODELS> classifiers_;  // by pose slot
  working_memory kept_memory_;
};

}  // namespace kob::face_detection
