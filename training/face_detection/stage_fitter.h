#pragma once

#include "training/face_detection/cascade.h"

namespace kob::training {

struct fit_settings {
  int num_features;
  double face_weight;  // of all the faces together, the others together weighing 1
  double smoothness;   // how firmly a code's weight is tied to those of the codes one bit away
};

// Logistic regression on the codes at a few places. The places are chosen one by one, each where a
// new table helps most, and the tables are refitted in turn as the stage grows. The cut is left at
// 0.
trained_stage fit_stage(std::span<const window_codes> faces, std::span<const window_codes> others,
                        const fit_settings& settings, cv::RNG& rng);

}  // namespace kob::training
