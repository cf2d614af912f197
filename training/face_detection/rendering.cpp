#include "training/face_detection/rendering.h"

#include <opencv2/imgproc.hpp>

#include "training/common/augmentation.h"

namespace kob::training {
namespace {

using face_detection::window_side;

// A face is up to half a step from the nearest pyramid level and the nearest pose.
constexpr double max_scale_error = 1.14;
constexpr double max_roll_error = 16;  // degrees
constexpr double least_wrong_roll = 50;
constexpr double max_stretch = 1.07;  // makes new faces of the same photos
constexpr double max_shear = 0.06;

// Where a face box lies in a picture that is being made.
struct placement {
  cv::Point2d centre;
  double side;
  double roll;  // degrees, clockwise
  bool mirrored;
};

// Heads are more often near a pose than between two.
double draw_roll(const cascade_shape& pose, cv::RNG& rng) {
  const double range = happens(0.5, rng) ? max_roll_error : max_roll_error / 2;
  return pose.rip_angle + rng.uniform(-range, range);
}

bool draw_mirror(const cascade_shape& pose, cv::RNG& rng) {
  return pose.rop_angle == 0 && happens(0.5, rng);
}

cv::Matx23f picture_to_photo(const face_photo& face, const placement& at, cv::RNG& rng) {
  const double c = std::cos(at.roll * CV_PI / 180) / at.side;
  const double s = std::sin(at.roll * CV_PI / 180) / at.side;
  const double stretch = log_uniform(1 / max_stretch, max_stretch, rng);
  const cv::Matx33d centred(1, 0, -at.centre.x, 0, 1, -at.centre.y, 0, 0, 1);
  const cv::Matx33d upright(c, s, 0, -s, c, 0, 0, 0, 1);
  const cv::Matx33d varied(at.mirrored ? -stretch : stretch, rng.uniform(-max_shear, max_shear), 0,
                           0, 1 / stretch, 0, 0, 0, 1);
  return face.box * cv::Matx33f(varied * upright * centred);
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
  const cv::Matx23f to_photo = picture_to_photo(face, at, rng);

  cv::Mat1b picture(side, side);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const cv::Vec2f from = to_photo * cv::Vec3f(columns[x], rows[y], 1);
      const float depth = depth_in_padding(face.real, from);
      const float detail = depth > 0 ? depth * static_cast<float>(texture(x, y) - neutral) : 0;
      picture(y, x) = cv::saturate_cast<uint8_t>(sample(face.gray, from) + detail);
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

scene render_portrait(const corpus& photos, const face_photo& face, double side, double roll,
                      bool mirrored, cv::RNG& rng) {
  constexpr double extent = 1.7;  // face sides
  const int size = static_cast<int>(side * extent);
  const std::vector<float> places = nearest_pixels(size, 1, 0);
  const double middle = (size - 1) / 2.;
  cv::Mat gray = paint(photos, face, {{middle, middle}, side, roll, mirrored}, places, places, rng);
  degrade(gray, 1.5, rng);
  return {gray, side};
}

}  // namespace

cv::Mat1b render_window(const corpus& photos, const cascade_shape& pose, double max_shift,
                        cv::RNG& rng) {
  constexpr double middle = (window_side - 1) / 2.;
  const placement at = {
      {middle + rng.uniform(-max_shift, max_shift), middle + rng.uniform(-max_shift, max_shift)},
      window_side * log_uniform(1 / max_scale_error, max_scale_error, rng),
      draw_roll(pose, rng),
      draw_mirror(pose, rng)};
  const double step = log_uniform(1, 6, rng);
  const std::vector<float> columns = nearest_pixels(window_side, step, rng.uniform(0., 1.));
  const std::vector<float> rows = nearest_pixels(window_side, step, rng.uniform(0., 1.));

  cv::Mat window = paint(photos, photos.faces(pose.rop_angle).draw(rng), at, columns, rows, rng);
  if (happens(0.12, rng)) occlude(window, rng.uniform(0.05, 0.3), rng);
  if (happens(0.2, rng)) shade(window, rng.uniform(0.3, 0.9), rng);
  degrade(window, 1.1, rng);
  return window;
}

bool scene::is_on_face(const cv::Rect2d& window) const {
  const cv::Point2d offset = (window.tl() + window.br() - cv::Point2d(gray.cols, gray.rows)) / 2;
  return face_side > 0 && window.width > 0.6 * face_side && cv::norm(offset) < 0.4 * face_side;
}

scene render_background(const corpus& photos, cv::RNG& rng) {
  const cv::Mat1b& photo = photos.draw_background(rng);
  const double scale = log_uniform(0.8, 1.5, rng);
  const double angle = happens(0.5, rng) ? rng.uniform(-45., 45.) : rng.uniform(-3., 3.);
  const cv::Size size = cv::Size2d(photo.size()) * scale;
  cv::Matx23d warp = cv::getRotationMatrix2D(cv::Point2f(photo.cols, photo.rows) / 2, angle, scale);
  warp(0, 2) += (size.width - photo.cols) / 2.;
  warp(1, 2) += (size.height - photo.rows) / 2.;

  cv::Mat gray;
  cv::warpAffine(photo, gray, warp, size, cv::INTER_LINEAR, cv::BORDER_REFLECT);
  degrade(gray, 1.5, rng);
  return {gray};
}

scene render_face(const corpus& photos, const cascade_shape& pose, cv::RNG& rng) {
  const face_photo& face = photos.faces(pose.rop_angle).draw(rng);
  const double side = log_uniform(38, 100, rng);
  const double roll = draw_roll(pose, rng);
  return render_portrait(photos, face, side, roll, draw_mirror(pose, rng), rng);
}

scene render_decoy(const corpus& photos, const cascade_shape& pose, cv::RNG& rng) {
  const bool frontal = happens(0.6, rng);
  const face_photo& face = (frontal ? photos.frontal : photos.profile).draw(rng);
  const bool mirrored = happens(0.5, rng);
  const double side = log_uniform(40, 130, rng);
  const double roll = happens(0.5, rng) ? rng.uniform(-180., 180.) : rng.uniform(-70., 70.);

  scene decoy = render_portrait(photos, face, side, pose.rip_angle + roll, mirrored, rng);
  const bool looks_away = pose.rop_angle != 0 && !frontal && mirrored;
  if (looks_away || std::abs(roll) > least_wrong_roll) decoy.face_side = 0;
  return decoy;
}

}  // namespace kob::training
