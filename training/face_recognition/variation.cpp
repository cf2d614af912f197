/*
 * Makes the random variations of a picture and the imprecise face regions that go with them.
 * Pictures and landmarks stay aligned if one `similarity_transform` from `centring` moves both.
 * The simulated regions start from exact geometry, get Gaussian errors in proportion to the face's
 * size, and are rounded to pixels before `region_in_image` takes them. Randomness comes only from
 * the caller's generator, so the order of the draws is part of a reproducible run.
 */
#include "training/face_recognition/variation.h"

#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>

#include "training/common/augmentation.h"

namespace kob::training {

using namespace face_recognition;

namespace {

constexpr double degree = std::numbers::pi / 180;

point scatter(double deviation, cv::RNG& random) {
  const auto x = static_cast<float>(random.gaussian(deviation));
  return {x, static_cast<float>(random.gaussian(deviation))};
}

}  // namespace

cv::RNG random_stream(unsigned seed, uint64_t sample) {
  // Pairs of seed and sample stay distinct while the seed is below 2^24 and the sample below 2^40.
  // The Mersenne Twister's first output spreads neighbouring numbers far apart.
  return {std::mt19937_64((uint64_t{seed} << 40) + sample)()};
}

cv::Mat warped(const cv::Mat& gray, const similarity_transform& move, int side) {
  // The image of the origin is the translation column of the matrix.
  const point shift = move({0, 0});
  cv::Mat result;
  cv::warpAffine(gray, result, cv::Matx23f(move.a, -move.b, shift.x, move.b, move.a, shift.y),
                 {side, side}, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return result;
}

// Positive degrees turn from x towards y, the sense of `atan2` in `expected_box`, so rolls can be
// added. At 90 degrees and scale 1, a point 10 right of `from` lands 10 below the middle.
similarity_transform centring(point from, int side, double degrees, double scale) {
  return {from, point{0.5f, 0.5f} * static_cast<float>(side),
          static_cast<float>(scale * std::cos(degrees * degree)),
          static_cast<float>(scale * std::sin(degrees * degree))};
}

face_region simulate_eye_region(const eye_pair& eyes, const cv::Mat& gray, double error_scale,
                                cv::RNG& random) {
  const double error = 0.04 * error_scale * length(eyes.right - eyes.left);
  const kob_point left = to_pixel(eyes.left + scatter(error, random));
  const kob_point right = to_pixel(eyes.right + scatter(error, random));
  return region_in_image(region_from_eyes(left, right, gray.cols, gray.rows), gray.cols, gray.rows,
                         0);
}

// The side averages two estimates. Level eyes 44 apart with the mouth 47 below both give 100, and
// the centre lies 17 below the eyes.
face_box expected_box(const eye_pair& eyes, point mouth) {
  // Of the side of a frontal box.
  constexpr float eye_distance = 0.44f;
  constexpr float eyes_to_mouth = 0.47f;
  constexpr float eyes_to_centre = 0.17f;

  const point eye_line = eyes.right - eyes.left;
  const point between_eyes = (eyes.left + eyes.right) * 0.5f;
  const point down = mouth - between_eyes;
  return {between_eyes + down * (eyes_to_centre / eyes_to_mouth),
          (length(eye_line) / eye_distance + length(down) / eyes_to_mouth) / 2,
          std::atan2(eye_line.y, eye_line.x) / degree};
}

face_region simulate_detection(const face_box& face, const cv::Mat& gray, double error_scale,
                               cv::RNG& random) {
  constexpr int roll_step = 30;  // degrees between the detector's poses

  // The exponential keeps the side positive and makes growing and shrinking by one factor equally
  // likely.
  const double side = face.side * std::exp(random.gaussian(0.06 * error_scale));
  const point centre = face.centre + scatter(0.03 * error_scale * side, random);
  const point half = point{0.5f, 0.5f} * static_cast<float>(side);
  const kob_point first = to_pixel(centre - half);
  const kob_point last = to_pixel(centre + half);

  // A face that only one pose finds is reported with that pose's roll.
  const double roll = face.roll + random.gaussian(5 * error_scale);
  const int step = happens(0.3, random) ? roll_step : 1;
  // With the coarse step a roll of 40 becomes 30 and one of 46 becomes 60; otherwise it is rounded
  // to whole degrees.
  const auto angle = static_cast<int32_t>(step * std::lround(roll / step));
  return region_in_image({{first.x, first.y, last.x, last.y}, angle}, gray.cols, gray.rows, 0);
}

}  // namespace kob::training
