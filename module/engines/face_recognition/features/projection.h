// From a descriptor to face data, in 32-bit arithmetic that wraps.
#pragma once

#include <bitset>

#include "module/engines/face_recognition/features/projection_model.h"

namespace kob::face_recognition {

using projected_values = std::array<int32_t, feature_size>;

class projection {
 public:
  // The model must outlive the projection.
  explicit projection(const projection_model& model);

  projected_values project_descriptor_sparse(const descriptor& values) const;
  face_feature project_descriptor_dense(const projected_values& x) const;

  face_feature operator()(const descriptor& values) const {
    return project_descriptor_dense(project_descriptor_sparse(values));
  }

 private:
  const projection_model& model_;
  // The rows whose columns are those of the row above. Nearly all are, and need no gathering.
  std::bitset<feature_size> repeats_columns_;
};

}  // namespace kob::face_recognition
