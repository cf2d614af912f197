/*
 * Gives typed access to the embedded landmark models.
 */
#include "module/engines/face_recognition/landmarks/landmark_model.h"

#include "embedded/landmark_face_3d.h"
#include "embedded/landmark_mean_shape.h"
#include "embedded/landmark_regression.h"
#include "module/engines/face_recognition/stored_model.h"

namespace kob::face_recognition {

landmark_model built_in_landmark_model() {
  // The stages are only viewed through a span, while the mean shape is copied out, without the
  // unused points stored behind it.
  return {stored_model<regression_model>(embedded::landmark_regression()),
          stored_model<stored_shape>(embedded::landmark_mean_shape()).landmarks};
}

const face_model_3d& built_in_face_model_3d() {
  return stored_model<face_model_3d>(embedded::landmark_face_3d());
}

}  // namespace kob::face_recognition
