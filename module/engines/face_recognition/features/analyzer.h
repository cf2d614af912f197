#pragma once

#include "module/engines/face_recognition/features/projection.h"

namespace kob::face_recognition {

// Makes the face data of one face after another, without allocating.
class face_feature_analyzer {
 public:
  explicit face_feature_analyzer(const projection_model& model) : project_(model) {}

  // `gray` has packed rows.
  face_feature extract_face_feature(plane<const uint8_t> gray, const face_shape& landmarks);

 private:
  aligned_face face_;
  alignas(block_alignment) face_gradients gradients_;
  projection project_;
  descriptor descriptor_;
};

// With the built-in models: kob_err_general when they do not inflate, or kob_err_nomem.
kob_err face_feature_analyzer_create(owned<face_feature_analyzer>& ffa);

}  // namespace kob::face_recognition
