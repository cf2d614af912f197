#pragma once

#include "module/engines/face_features/points/ffd_model.h"
#include "module/engines/face_features/points/hit_groups.h"

namespace kob::face_features {

// A facial point that has a twin across the face: its layout and stored model, both for the left.
struct twin_points {
  point_layout layout;
  std::span<const uint8_t> model;
};

twin_points eyes();
twin_points mouth_corners();

struct located_points {
  kob_point left;
  kob_point right;
  int32_t confidence;  // of the less certain one
};

// Finds both eyes, or both mouth corners, in a face's box. It allocates only when it is created.
class face_feature_detector {
 public:
  // Empty when memory ran out.
  static owned<face_feature_detector> create(const twin_points& points);

  explicit face_feature_detector(const working_geometry& geometry) : image_(geometry) {}

  // `box` is the face's own top-left and bottom-right corner, and may lie anywhere. `luma` has
  // pixels.
  located_points run(plane<const uint8_t> luma, const point_pair& box);

 private:
  struct finding {
    kob_point point;  // in the working image
    int32_t confidence;
  };

  finding locate(const ffd_model& model);
  hit_group scan(const ffd_model& model, int pass);

  working_image image_;
  ffd_model left_;
  ffd_model right_;
  buffer<hit> hits_;  // room for every window of a scan
};

}  // namespace kob::face_features
