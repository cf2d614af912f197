// What the cascade of a facial point is to learn.
#pragma once

#include "module/engines/face_features/points/canonical_frame.h"
#include "training/face_features/annotated_faces.h"

namespace kob::training {

// A stage learns to accept the windows around the point: surely those within `inner` pixels of the
// working image, less and less out to `outer`. Early stages accept a wide disc, because the scan
// leaps after an early rejection.
struct stage_plan {
  int feature_count;
  int threshold;  // Q10
  float inner;
  float outer;
  float doubt;                 // the probability of being a positive at which a window just passes
  bool rejects_blank = false;  // even at the lowest threshold

  float target(float distance) const {
    return std::clamp((outer - distance) / (outer - inner), 0.f, 1.f);
  }
  float vote_threshold() const { return threshold / 1024.f; }
  float prior() const { return std::log(doubt / (1 - doubt)); }
};

struct point_plan {
  face_features::point_layout layout;
  std::vector<stage_plan> stages;
  // The detector's shortened warp looks a little low. Teaching it a point this many pixels lower
  // makes up for that; the value is chosen on the validation rows, to leave the least bias in y.
  // Sideways the mirrored model rules that out: what this model learns to move one way, its twin
  // moves the other.
  float teaching_offset;
  float centring_weight;  // of the error of the hits' mean, beside the loss of each window
  std::optional<twin> (*truth)(const annotated_face&);
};

}  // namespace kob::training
