/*
 * Searches an image for faces of several poses. Each level of a pyramid is built once and shown to
 * the classifier of every job, and the hits are pooled by job until merge_candidates makes faces
 * of them after the last level. construct and set_rop_rip build the classifiers beforehand, in
 * slots by pose. Both public searches use these same classifiers, which rewrite their offsets on
 * every run, so separate working memory does not allow two searches at once.
 */
#include "module/engines/face_detection/face_detector.h"

#include "core/failure.h"
#include "image/layout.h"
#include "module/engines/face_detection/two_phase.h"

namespace kob::face_detection {

kob_err face_detector::construct(uint64_t rop_rip_flags, float min_face_ratio,
                                 int32_t max_num_faces) {
  KOB_REQUIRE(rop_rip_flags > 0 && rop_rip_flags <= FD_ENTIRE_ROP_RIP_FLAGS);
  KOB_REQUIRE(min_face_ratio > 0.0f && min_face_ratio < 1.0f);
  KOB_REQUIRE(max_num_faces > 0 && max_num_faces <= FD_MAX_SUPPORTED_FACES);
  rop_rip_flags_ = rop_rip_flags;
  min_face_ratio_ = min_face_ratio;
  max_num_faces_ = max_num_faces;
  KOB_TRY(this->reset_classifiers());
  return kob_success;
}

kob_err face_detector::set_max_num_faces(int32_t num_faces) {
  KOB_REQUIRE(num_faces > 0 && num_faces <= FD_MAX_SUPPORTED_FACES);
  max_num_faces_ = num_faces;
  return kob_success;
}

kob_err face_detector::set_min_face_ratio(float ratio) {
  KOB_REQUIRE(ratio > 0.0f && ratio < 1.0f);
  min_face_ratio_ = ratio;
  return kob_success;
}

kob_err face_detector::set_rop_rip(uint64_t rop_rip_flags) {
  KOB_REQUIRE(rop_rip_flags > 0 && rop_rip_flags <= FD_ENTIRE_ROP_RIP_FLAGS);
  // Classifiers are only ever added: those of poses that are no longer enabled keep their slots.
  rop_rip_flags_ = rop_rip_flags;
  return reset_classifiers();
}

// An image's rotation is added to a job's angle, so a pose needs its three quarter turns as well.
kob_err face_detector::reset_classifiers() {
  for (const int32_t rop_angle : {-rop_step, 0, rop_step}) {
    for (int32_t rip_angle = 0; rip_angle < full_turn; rip_angle += rip_step) {
      if (!is_enabled(rop_rip_flags_, {rop_angle, rip_angle})) continue;
      for (int32_t turn = 0; turn < full_turn; turn += quarter_turn) {
        // A pose at 30 degrees thus fills the slots for 30, 120, 210 and 300.
        const int32_t turned = normalize_angle_360(rip_angle + turn);
        owned<cascade_classifier>& classifier =
            classifiers_[get_lut_model_index(rop_angle, turned)];
        if (!classifier) classifier = make_constructed<cascade_classifier>(rop_angle, turned);
        KOB_ASSERT(classifier);
      }
    }
  }
  return kob_success;
}

kob_err face_detector::detect(const job_list& jobs, const kob_image& image, face_list& faces) {
  return detect(jobs, image, kept_memory_, faces);
}

kob_err face_detector::detect_once(const job_list& jobs, const kob_image& image, face_list& faces) {
  working_memory memory;
  return detect(jobs, image, memory, faces);
}

kob_err face_detector::detect(const job_list& jobs, const kob_image& image, working_memory& memory,
                              face_list& faces) {
  faces.clear();
  if (jobs.empty()) return kob_success;

  // Each job has its own list, so there must be no more than FD_MAX_NUM_LUT_MODELS jobs. Kept
  // memory still holds the clusters of the last call, which have to go first.
  const std::span candidates = std::span(memory.candidates).first(jobs.size());
  for (candidate_list& list : candidates) list.clear();

  // A ratio of 0.25 in an image of 640 by 480 gives 120 pixels.
  const int min_side = face_side(min_face_ratio_, image.width, image.height);
  for (level_size size = first_level(image.width, image.height, min_side); size.holds_window();
       size = size.next()) {
    // Each level overwrites the last, so all jobs have to be done with it before the next is made.
    KOB_PASS(memory.level.create(luma_plane(image), size));
    for (size_t j = 0; j < jobs.size(); ++j) {
      KOB_PASS(search_level(jobs[j], image, memory, candidates[j]));
    }
  }
  // The result is written only here, so an error at any level leaves it empty.
  faces = merge_candidates(candidates, max_num_faces_);
  return kob_success;
}

kob_err face_detector::search_level(const fd_job& job, const kob_image& image,
                                    working_memory& memory, candidate_list& candidates) {
  constexpr const char* log_function = "face_detector::detect";
  // A job at 30 degrees in an image rotated by 90 needs the classifier for 120.
  const int classifier_index =
      get_lut_model_index(job.rop_angle, normalize_angle_360(image.rotation) + job.rip_angle);
  KOB_ASSERT(classifier_index >= 0);
  const owned<cascade_classifier>& classifier = classifiers_[classifier_index];
  // A pose without a classifier adds no hits, and is not an error.
  if (!classifier) return kob_success;

  KOB_TRY(classifier->run(memory.level, memory.scan, memory.hits),
          "classifier->run(scaled_image.mlbp_data_, scaled_image.width_, scaled_image.height_, "
          "classifier_faces)");
  if (memory.hits.empty()) return kob_success;
  // One factor serves both axes: an image 640 wide over a level 256 wide gives 2.5.
  const float scale =
      static_cast<float>(image.width) / static_cast<float>(memory.level.mlbp().width);
  KOB_TRY_ALLOC(cluster_candidates(memory.hits, scale, candidates, job));
  return kob_success;
}

}  // namespace kob::face_detection
