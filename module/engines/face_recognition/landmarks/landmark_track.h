// Judges whether the landmarks of a preview frame continue those of the frames before.
#pragma once

#include "module/engines/face_recognition/face_region.h"
#include "module/engines/face_recognition/landmarks/face_shape.h"

namespace kob::face_recognition {

class landmark_track {
 public:
  // False when `shape` breaks the track. The next shape then starts it afresh, as the first did.
  bool follow(const face_shape& shape, const face_region& face, const face_shape& mean_shape);

 private:
  void start(const face_shape& shape, const kob_rect& rect);
  kob_rect predicted_rect() const;
  bool is_continued_by(const face_shape& shape, const face_region& face) const;

  bool tracked_ = false;
  face_shape previous_shape_{};
  float box_scale_ = 0;  // from the height of a shape's bounds to that of the caller's rectangle
  point box_offset_{};   // between their centres, in heights of the rectangle
};

}  // namespace kob::face_recognition
