/*
 * Warps the region around a face's box into one working image, slides the left and the right model
 * over it, and maps both points back to the pixels of `luma`. The two searches share that image
 * and the hit buffer, so the image is loaded before either, and each scan overwrites the hits of
 * the last. A search repeats with lower thresholds until enough hits agree.
 */
#include "module/engines/face_features/points/face_feature_detector.h"

#include "embedded/eye_model.h"
#include "embedded/mouth_corner_model.h"
#include "module/engines/face_features/points/face_region.h"

namespace kob::face_features {
namespace {

constexpr int pass_count = 3;
constexpr int32_t doubtful_hits = 10;  // a larger group ends the search

// The confidence in a group: each pass that found too little costs a quarter of the score.
int32_t update_score(const hit_group& group, int failed_passes) {
  // With score 800, 2 failed passes and 14 hits, the score falls to 600 and 450, and the result is
  // 450 + 14 - 10 = 454.
  int32_t score = group.score;
  for (int pass = 0; pass < failed_passes; ++pass) score -= score >> 2;
  return score + group.size - doubtful_hits;
}

}  // namespace

twin_points eyes() { return {eye_layout, embedded::eye_model()}; }
twin_points mouth_corners() { return {mouth_corner_layout, embedded::mouth_corner_model()}; }

owned<face_feature_detector> face_feature_detector::create(const twin_points& points) {
  const auto& [layout, model] = points;
  auto self = make_owned<face_feature_detector>(prepare_geometry(layout));
  // A scan visits a position at most once, so for the eyes 20 * 22 = 440 hits are enough.
  const bool is_complete = self && self->image_.allocate() &&
                           self->left_.load(model, layout, side::left, self->image_) &&
                           self->right_.load(model, layout, side::right, self->image_) &&
                           self->hits_.allocate(layout.x_range.count() * layout.y_range.count());
  return is_complete ? std::move(self) : nullptr;
}

located_points face_feature_detector::run(plane<const uint8_t> luma, const point_pair& box) {
  const point_pair region = working_region(box, luma.width, luma.height);
  image_.load(luma, region);
  const finding left = locate(left_);
  const finding right = locate(right_);
  const point_pair target = image_.geometry().target_points();
  return {map_point_by_2points(left.point, region, target),
          map_point_by_2points(right.point, region, target),
          std::min(left.confidence, right.confidence)};
}

face_feature_detector::finding face_feature_detector::locate(const ffd_model& model) {
  hit_group group{};
  int failed_passes = 0;
  // Each pass replaces the group of the one before. When none has more than 10 hits, the last
  // group stands and all 3 passes count as failed.
  for (; failed_passes < pass_count; ++failed_passes) {
    group = scan(model, failed_passes);
    if (group.size > doubtful_hits) break;
  }
  return {group.point, update_score(group, failed_passes)};
}

hit_group face_feature_detector::scan(const ffd_model& model, int pass) {
  const kob_point point = model.layout().point;
  const interval columns = image_.geometry().scan_x(model.layout());
  const interval rows = image_.geometry().scan_y(model.layout());
  size_t count = 0;
  for (int y = rows.first; y <= rows.last; ++y) {
    for (int x = columns.first; x <= columns.last;) {
      const auto [stages_left, score] = model.judge(image_.window_at({x, y}), pass);
      if (stages_left == 0) hits_[count++] = {{x + point.x, y + point.y}, score};
      x += 1 + stages_left;  // the sooner a window is rejected, the farther off the point is
    }
  }
  // Without a hit the point is the middle of the search range. The size of 1 sends locate() on to
  // the next pass, and after the last one the confidence is 0 + 1 - 10 = -9.
  if (count == 0) return {{columns.middle() + point.x, rows.middle() + point.y}, 0, 1};
  return group_hits({hits_.data(), count});
}

}  // namespace kob::face_features
