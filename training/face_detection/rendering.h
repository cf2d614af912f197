// Endless variations of the corpus: windows that hold a face, and scenes to scan.
#pragma once

#include "module/engines/face_detection/pose_model.h"
#include "training/face_detection/corpus.h"

namespace kob::training {

using face_detection::cascade_shape;

// A face of the cascade's pose as a pyramid level shows it to the nearest window, which is up to
// `max_shift` pixels off.
cv::Mat1b render_window(const corpus& photos, const cascade_shape& pose, double max_shift,
                        cv::RNG& rng);

struct scene {
  cv::Mat1b gray;
  double face_side = 0;  // of the face in the very middle; 0 when no window may pass for a face

  // Whether a square lies on that face roughly, and whether it would be a good box for it.
  bool is_on_face(const cv::Rect2d& window) const;
  bool fits_face(const cv::Rect2d& window) const;

  // Between their middles, in sides of the face.
  double distance_to(const cv::Rect2d& window) const;
};

// A background photo at some scale, often turned.
scene render_background(const corpus& photos, cv::RNG& rng);

// Also stretched, and sometimes a negative: the photos as they are soon run out of false alarms.
scene render_strange_background(const corpus& photos, cv::RNG& rng);

// A face of the cascade's pose, with its surroundings.
scene render_face(const corpus& photos, const cascade_shape& pose, cv::RNG& rng);

// What must not be taken for the pose: the parts and surroundings of a large face, or a face that
// is rolled or turned another way.
scene render_decoy(const corpus& photos, const cascade_shape& pose, cv::RNG& rng);

}  // namespace kob::training
