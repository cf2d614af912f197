// The directions in which people differ most, measured against how photos of one person differ.
#pragma once

#include "training/face_recognition/linear_algebra.h"

namespace kob::training {

struct discriminant {
  matrix directions;  // columns, the best first; photos of one person have unit variance along each
  vector between;     // the variance between people along each
};

// `within` is positive definite, and means × meansᵀ is the covariance between people.
discriminant find_discriminant(matrix within, matrix means, Eigen::Index count);

}  // namespace kob::training
