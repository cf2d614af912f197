// One stage of the cascade of a facial point.
#pragma once

#include "training/face_features/distortion.h"
#include "training/face_features/point_plan.h"

namespace kob::training {

struct stage_effort {
  int views;  // to boost on
  int steps;  // of refining, so that the mean of the hits falls on the point; 0 for none
};

// Teaches one more stage on the windows that the stored `model` lets through, and appends it.
void add_stage(std::vector<uint8_t>& model, const point_plan& plan, const stage_plan& stage,
               const face_mix& faces, stage_effort effort, unsigned seed);

}  // namespace kob::training
