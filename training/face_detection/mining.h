// Finds the windows that a cascade lets through, with the library's own codes and scan.
#pragma once

#include "module/engines/face_detection/cascade_classifier.h"
#include "training/face_detection/cascade.h"
#include "training/face_detection/rendering.h"

namespace kob::training {

using window_list = std::vector<window_codes>;

class scanner {
 public:
  struct level {
    float scale;                 // the picture's width over the level's
    plane<const uint8_t> codes;  // valid until the next level
    std::span<const face_detection::classifier_face> hits;

    window_codes window(const face_detection::classifier_face& hit) const;
    cv::Rect2d square(const face_detection::classifier_face& hit) const;
  };

  explicit scanner(const cascade& model);

  // Over the whole pyramid, from faces as small as the window.
  void scan(const cv::Mat& gray, const std::function<void(const level&)>& visit);

 private:
  face_detection::cascade_classifier classifier_;
  face_detection::scaled_image level_;
  face_detection::scan_memory memory_;
  face_detection::hit_list hits_;
};

// The picture as it is, and its seven quarter turns and mirror images.
std::vector<cv::Mat1b> orientations(const cv::Mat1b& gray);

// `count` windows on faces, up to `max_shift` pixels off, that pass the stages trained so far.
window_list gather_faces(const corpus& photos, const cascade& model, double max_shift, size_t count,
                         cv::RNG& rng);

// About `count` windows: for each face, the few that the model's latest stage likes best. A face
// needs no more hits than those, so the stage need not learn to pass the others.
window_list gather_best_views(const corpus& photos, const cascade& model, size_t count,
                              cv::RNG& rng);

// Up to `count` windows that pass though they hold no such face, from at most `max_scenes` scenes.
window_list gather_false_alarms(const corpus& photos, const cascade& model, size_t count,
                                int max_scenes, cv::RNG& rng);

}  // namespace kob::training
