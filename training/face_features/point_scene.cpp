#include "training/face_features/point_scene.h"

#include "module/engines/face_features/points/face_region.h"
#include "training/common/augmentation.h"
#include "training/common/images.h"

namespace kob::training {

using namespace face_features;

namespace {

// The working region is lowered along the image's axis even when the face is turned. To the face
// that is as if its box were off by this share of its side.
cv::Point2f slip_at(float radians) {
  constexpr float drop = 85 / 1024.f;
  const cv::Point2f image_down(std::sin(radians), std::cos(radians));
  return cv::Point2f(0, drop) - image_down * (drop * (image_down.x + image_down.y));
}

// Where a point of the source is seen in the working image.
cv::Point2f seen_at(cv::Point2f point, const similarity& sampling) {
  const wide_point origin = sampling.position_of(0, 0);
  const cv::Matx22d to_source(sampling.cosine, sampling.sine, -sampling.sine, sampling.cosine);
  return to_source.inv() * (cv::Point2d(point) * static_cast<double>(sampling.unit) -
                            cv::Point2d(origin.x, origin.y));
}

}  // namespace

// The deviations were measured on face detection's boxes.
point_pair simulated_box(const annotated_face& face, cv::RNG& random) {
  float eye_distance = distance(face.eyes);
  if (face.mouth_corners) {  // a head that looks aside has its eyes closer together
    const float height = distance({middle(face.eyes), middle(*face.mouth_corners)});
    eye_distance = std::max(eye_distance, (eye_distance + height / 1.1f) / 2);
  }
  const float side = eye_distance / 0.45f * std::exp(random.gaussian(0.07));
  cv::Point2f eyes_at = cv::Point2f(0.5, 0.33) + gaussian_offset(0.022, random);
  if (happens(0.25, random)) eyes_at.x += random.gaussian(0.05);  // shared with a profile's box
  if (happens(0.5, random)) {
    const cv::Point2f slip = slip_at(random.uniform(-1, 4) * CV_PI / 6);
    eyes_at += cv::Point2f(happens(0.5, random) ? slip.x : -slip.x, slip.y);  // for either twin
  }
  const cv::Point2f corner = middle(face.eyes) - eyes_at * side;
  return {nearest_pixel(corner), nearest_pixel(corner + cv::Point2f(side, side))};
}

point_scene::point_scene(const point_plan& plan, const annotated_face& face, cv::RNG& random)
    : layout_(plan.layout), image_(prepare_geometry(plan.layout)) {
  CV_Assert(image_.allocate());
  const annotated_face view = distorted(face, whole_face, random);
  const point_pair region =
      working_region(simulated_box(view, random), view.pixels.cols, view.pixels.rows);
  image_.load(as_plane(view.pixels), region);
  if (const std::optional<twin> truth = plan.truth(view)) {
    best_corner_ = seen_at(truth->front(), image_.sampling(region)) -
                   cv::Point2f(layout_.point.x, layout_.point.y - plan.teaching_offset);
  }
}

std::vector<kob_point> point_scene::windows(const ffd_model& model, double share,
                                            cv::RNG& random) const {
  const interval columns = image_.geometry().scan_x(layout_);
  const interval rows = image_.geometry().scan_y(layout_);
  std::vector<kob_point> corners;
  for (int y = rows.first; y <= rows.last; ++y) {
    for (int x = columns.first; x <= columns.last; ++x) {
      if (model.judge(image_.window_at({x, y}), 0).stages_left == 0 || happens(share, random)) {
        corners.push_back({x, y});
      }
    }
  }
  return corners;
}

cv::Mat1b point_scene::codes(std::span<const feature_record> features,
                             std::span<const kob_point> corners) const {
  cv::Mat1b codes(features.size(), corners.size());
  for (int k = 0; k < codes.rows; ++k) {
    const auto [y, x] = std::div(features[k].position, layout_.window_width);
    const int32_t offset = image_.code_offset(features[k].map_index, {x, y});
    std::ranges::transform(corners, codes[k],
                           [&](kob_point corner) { return image_.window_at(corner)[offset]; });
  }
  return codes;
}

}  // namespace kob::training
