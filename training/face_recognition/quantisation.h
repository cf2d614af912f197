// From the fitted floating-point model to the library's fixed-point one.
#pragma once

#include <filesystem>

#include "module/engines/face_recognition/features/projection_model.h"
#include "training/face_recognition/joint_bayesian.h"
#include "training/face_recognition/sparse_basis.h"

namespace kob::training {

struct fitted_model {
  face_recognition::descriptor mean;
  std::vector<row_group> groups;
  matrix basis;           // from a centred descriptor to the values of the sparse step, as columns
  matrix mixing;          // from those to the coordinates of the score, as columns
  score_weights weights;  // in the units of the similarity
  float offset;           // added to every similarity
};

// Throws when a value does not fit its 16 bits.
std::unique_ptr<face_recognition::projection_model> quantise(const fitted_model& fitted);

void write_models(const face_recognition::projection_model& model,
                  const face_recognition::reference_set& references,
                  const std::filesystem::path& folder);

}  // namespace kob::training
