#include "training/face_detection/rendering.h"

#include <opencv2/imgproc.hpp>
#include <optional>

#include "training/common/augmentation.h"
#include "training/face_detection/spectacles.h"

namespace kob::training {
namespace {

using face_detection::window_side;

// A face is up to half a step from the nearest pyramid level and the nearest pose.
constexpr double max_scale_error = 1.14;
constexpr double max_roll_error = 16;  // degrees
constexpr double least_wrong_roll = 50;
constexpr double max_stretch = 1.07;  // makes new faces of the same photos
constexpr double max_shear = 0.06;

// Finer levels have more windows on a face, which would make the mean of the hits too small a box.
constexpr double drawn_size = 0.96;

// Where a face box lies in a picture that is being made.
struct placement {
  cv::Point2d centre;
  double side;
  double roll;  // degrees, clockwise
  bool mirrored;
  std::optional<spectacles> glasses;
};

// Heads are more often near a pose than between two.
double draw_roll(const cascade_shape& pose, cv::RNG& rng) {
  const double range = happens(0.5, rng) ? max_roll_error : max_roll_error / 2;
  return pose.rip_angle + rng.uniform(-range, range);
}

// The box is put a little out of shape.
cv::Matx33f picture_to_box(const placement& at, cv::RNG& rng) {
  const double c = std::cos(at.roll * CV_PI / 180) / at.side;
  const double s = std::sin(at.roll * CV_PI / 180) / at.side;
  const double stretch = log_uniform(1 / max_stretch, max_stretch, rng);
  const cv::Matx33d centred(1, 0, -at.centre.x, 0, 1, -at.centre.y, 0, 0, 1);
  const cv::Matx33d upright(c, s, 0, -s, c, 0, 0, 0, 1);
  const cv::Matx33d varied(at.mirrored ? -stretch : stretch, rng.uniform(-max_shear, max_shear), 0,
                           0, 1 / stretch, 0, 0, 0, 1);
  return varied * upright * centred;
}

// Bilinear, with the edges repeated.
float sample(const cv::Mat1b& gray, const cv::Vec2f& at) {
  const float x = std::clamp(at[0], 0.f, static_cast<float>(gray.cols) - 1.001f);
  const float y = std::clamp(at[1], 0.f, static_cast<float>(gray.rows) - 1.001f);
  const int left = static_cast<int>(x);
  const int top = static_cast<int>(y);
  const auto across = [&](const uint8_t* row) {
    return row[left] + (row[left + 1] - row[left]) * (x - left);
  };
  const float upper = across(gray[top]);
  return upper + (across(gray[top + 1]) - upper) * (y - top);
}

// 0 on the photo's real pixels, rising to 1 a little way into its padding.
float depth_in_padding(const cv::Rect2f& real, const cv::Vec2f& at) {
  constexpr float feather = 4;  // pixels
  const float outside = std::max(std::max(real.x - at[0], at[0] - real.br().x + 1),
                                 std::max(real.y - at[1], at[1] - real.br().y + 1));
  return std::clamp(outside / feather, 0.f, 1.f);
}

// Samples the square picture at the given places along both axes. The photo's padding is smooth,
// which would give faces away, so it gets the texture of a background.
cv::Mat1b paint(const corpus& photos, const face_photo& face, const placement& at,
                const std::vector<float>& columns, const std::vector<float>& rows, cv::RNG& rng) {
  const int side = static_cast<int>(rows.size());
  const cv::Mat1b& background = photos.draw_background(rng);
  const cv::Point corner{rng.uniform(0, background.cols), rng.uniform(0, background.rows)};
  const auto texture = [&](int x, int y) {
    return background(cv::borderInterpolate(corner.y + y, background.rows, cv::BORDER_REFLECT),
                      cv::borderInterpolate(corner.x + x, background.cols, cv::BORDER_REFLECT));
  };
  const int neutral = texture(side / 2, side / 2);
  const cv::Matx33f to_box = picture_to_box(at, rng);

  cv::Mat1b picture(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const cv::Vec3f in_box = to_box * cv::Vec3f(columns[x], rows[y], 1);
      const cv::Vec2f from = face.box * in_box;
      const float depth = depth_in_padding(face.real, from);
      const float detail = depth > 0 ? depth * static_cast<float>(texture(x, y) - neutral) : 0;
      float level = sample(face.gray, from) + detail;
      if (at.glasses) level = at.glasses->over({in_box[0], in_box[1]}, level);
      picture(y, x) = cv::saturate_cast<uint8_t>(level);
    }
  }
  return picture;
}

// The pyramid takes the nearest pixel of an image `step` times as fine, so its grid is uneven.
std::vector<float> nearest_pixels(int count, double step, double phase) {
  std::vector<float> places(count);
  for (int i = 0; i < count; ++i) {
    places[i] = static_cast<float>((std::round(i * step + phase) - phase) / step);
  }
  return places;
}

// A face of the pose, up to `max_shift` pixels off the middle of a square of a pyramid level.
cv::Mat1b photograph(const corpus& photos, const cascade_shape& pose, int size, double face_side,
                     double max_shift, cv::RNG& rng) {
  const double middle = (size - 1) / 2.;
  const bool frontal = pose.rop_angle == 0;
  placement at = {
      {middle + rng.uniform(-max_shift, max_shift), middle + rng.uniform(-max_shift, max_shift)},
      face_side * drawn_size,
      draw_roll(pose, rng),
      frontal && happens(0.5, rng)};
  if (frontal && happens(0.15, rng)) at.glasses.emplace(rng);
  const double step = log_uniform(1, 6, rng);
  const std::vector<float> columns = nearest_pixels(size, step, rng.uniform(0., 1.));
  const std::vector<float> rows = nearest_pixels(size, step, rng.uniform(0., 1.));

  cv::Mat gray = paint(photos, photos.faces(pose.rop_angle).draw(rng), at, columns, rows, rng);
  const int margin = (size - window_side) / 3;
  cv::Mat face = gray({margin, margin, size - 2 * margin, size - 2 * margin});
  if (happens(0.12, rng)) occlude(face, rng.uniform(0.05, 0.3), rng);
  if (happens(0.2, rng)) shade(gray, rng.uniform(0.3, 0.9), rng);
  degrade(gray, 1.2, rng);
  return gray;
}

// At some scale, often turned, and stretched by up to `max_distortion` along either axis.
cv::Mat warped(const cv::Mat1b& photo, double max_distortion, cv::RNG& rng) {
  const double scale = log_uniform(0.8, 1.5, rng);
  const double stretch = log_uniform(1 / max_distortion, max_distortion, rng);
  const double angle = happens(0.5, rng) ? rng.uniform(-45., 45.) : rng.uniform(-3., 3.);
  const cv::Matx22d resize(scale * stretch, 0, 0, scale / stretch);
  const cv::Matx23d turn = cv::getRotationMatrix2D(cv::Point2f(photo.size()) / 2, angle, 1);
  cv::Mat gray;
  cv::warpAffine(photo, gray, resize * turn, cv::Size(resize * cv::Point2d(photo.size())),
                 cv::INTER_LINEAR, cv::BORDER_REFLECT);
  return gray;
}

}  // namespace

cv::Mat1b render_window(const corpus& photos, const cascade_shape& pose, double max_shift,
                        cv::RNG& rng) {
  const double side = window_side * log_uniform(1 / max_scale_error, max_scale_error, rng);
  return photograph(photos, pose, window_side, side, max_shift, rng);
}

double scene::distance_to(const cv::Rect2d& window) const {
  return cv::norm(window.tl() + window.br() - cv::Point2d(gray.size())) / 2 / face_side;
}

bool scene::is_on_face(const cv::Rect2d& window) const {
  return face_side > 0 && window.width > 0.6 * face_side && distance_to(window) < 0.4;
}

bool scene::fits_face(const cv::Rect2d& window) const {
  return window.width < 1.3 * face_side && distance_to(window) < 0.13;
}

scene render_background(const corpus& photos, cv::RNG& rng) {
  cv::Mat gray = warped(photos.draw_background(rng), 1, rng);
  degrade(gray, 1.5, rng);
  return {gray};
}

scene render_strange_background(const corpus& photos, cv::RNG& rng) {
  cv::Mat gray = warped(photos.draw_background(rng), 1.4, rng);
  if (happens(0.25, rng)) cv::bitwise_not(gray, gray);
  degrade(gray, 1.5, rng);
  return {gray};
}

// The face lies anywhere between the first two levels.
scene render_face(const corpus& photos, const cascade_shape& pose, cv::RNG& rng) {
  constexpr int size = 56;
  const double side = log_uniform(33, 42, rng);
  return {photograph(photos, pose, size, side, 2, rng), side};
}

scene render_decoy(const corpus& photos, const cascade_shape& pose, cv::RNG& rng) {
  const bool frontal = happens(0.6, rng);
  const face_photo& face = (frontal ? photos.frontal : photos.profile).draw(rng);
  const bool mirrored = happens(0.5, rng);
  const double side = log_uniform(40, 130, rng);
  const double roll = happens(0.5, rng) ? rng.uniform(-180., 180.) : rng.uniform(-70., 70.);

  constexpr double extent = 1.7;  // face sides
  const std::vector<float> places = nearest_pixels(static_cast<int>(side * extent), 1, 0);
  const double middle = places.back() / 2;
  const placement at = {{middle, middle}, side, pose.rip_angle + roll, mirrored};
  cv::Mat gray = paint(photos, face, at, places, places, rng);
  degrade(gray, 1.5, rng);

  const bool looks_away = pose.rop_angle != 0 && !frontal && mirrored;
  return {gray, looks_away || std::abs(roll) > least_wrong_roll ? 0 : side};
}

}  // namespace kob::training
