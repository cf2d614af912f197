/*
 * Takes a face through alignment, gradient descriptors and projection. The first two stages leave
 * their output in member buffers that the next stage reads, so their order is fixed and an
 * analyzer can serve only one face at a time.
 */
#include "module/engines/face_recognition/features/analyzer.h"

#include "core/failure.h"

namespace kob::face_recognition {

face_feature face_feature_analyzer::extract_face_feature(plane<const uint8_t> gray,
                                                         const face_shape& landmarks) {
  align_face(gray, landmarks, face_);
  extract_landmark_descriptors(face_, gradients_, descriptor_);
  return project_(descriptor_);
}

kob_err face_feature_analyzer_create(owned<face_feature_analyzer>& ffa) {
  // Inflated once per process and shared by reference; after a failure, later calls fail as well.
  const projection_model* model = built_in_projection_model();
  if (!model) return kob_err_general;
  ffa = make_owned<face_feature_analyzer>(*model);
  KOB_TRY_ALLOC(ffa, "(*ffa) = (face_feature_analyzer*)kob_malloc(sizeof(face_feature_analyzer))");
  return kob_success;
}

}  // namespace kob::face_recognition
