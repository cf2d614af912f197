/*
 * Makes new views of annotated faces. distorted() builds an affine map from random choices,
 * transformed() applies it to pixels and points alike, and mar() then spoils the pixels alone.
 * face_mix chooses a face to start from, and generator_for() derives a random generator from a
 * seed and a draw's number.
 */
#include "training/face_features/distortion.h"

#include <opencv2/imgproc.hpp>
#include <random>

#include "training/common/augmentation.h"

namespace kob::training {
namespace {

cv::Matx22f rotation(float radians) {
  return {std::cos(radians), -std::sin(radians), std::sin(radians), std::cos(radians)};
}

// From the face's pixels to a new view's, about the point between the eyes.
cv::Matx22f random_pose(const twin& eyes, float eye_distance, float roll, cv::RNG& random) {
  const cv::Point2f eye_line = eyes[1] - eyes[0];
  const float mirror = happens(0.5, random) ? -1 : 1;
  const auto shear = static_cast<float>(random.gaussian(0.04));
  const auto stretch = static_cast<float>(1 + random.gaussian(0.05));
  // Applied from right to left: scale, level the eyes, mirror with shear and stretch, then roll.
  // Eyes 36 pixels apart shrink by half for an eye distance of 18; they must not coincide.
  return rotation(random.gaussian(roll * CV_PI / 180)) * cv::Matx22f(mirror, shear, 0, stretch) *
         rotation(-std::atan2(eye_line.y, eye_line.x)) * (eye_distance / distance(eyes));
}

void mar(cv::Mat& gray, float eye_distance, cv::RNG& random) {
  if (happens(0.04, random)) occlude(gray, random.uniform(0.01, 0.06), random);
  if (happens(0.25, random)) shade(gray, random.uniform(0.2, 0.7), random);
  degrade(gray, 0.035 * eye_distance, random);
}

}  // namespace

annotated_face distorted(const annotated_face& face, const framing& frame, cv::RNG& random) {
  const float eye_distance = log_uniform(frame.min_eye_distance, frame.max_eye_distance, random);
  const cv::Matx22f pose = random_pose(face.eyes, eye_distance, frame.roll, random);
  // Brings the point between the eyes to its place in the view, give or take a random offset: with
  // a view from (-1, -1) and an eye distance of 20, near (20, 20).
  const cv::Point2f shift =
      gaussian_offset(0.5f, random) - frame.view.tl() * eye_distance - pose * middle(face.eyes);
  annotated_face view =
      transformed(face, {pose(0, 0), pose(0, 1), shift.x, pose(1, 0), pose(1, 1), shift.y},
                  frame.view.size() * eye_distance);
  mar(view.pixels, eye_distance, random);
  return view;
}

annotated_face transformed(const annotated_face& face, const cv::Matx23f& map, cv::Size size) {
  // A negative determinant means a mirrored picture, where the pairs must be swapped to keep the
  // one on the image's left first.
  const bool mirrors = map(0, 0) * map(1, 1) < map(0, 1) * map(1, 0);
  const auto moved = [&](const twin& points) {
    const auto at = [&](int i) {
      return cv::Point2f(map * cv::Vec3f(points[i].x, points[i].y, 1));
    };
    return mirrors ? twin{at(1), at(0)} : twin{at(0), at(1)};
  };
  annotated_face result = face;
  // The copy shares its pixel buffer with `face`, and warpAffine would write into that buffer if
  // size and type matched.
  result.pixels = cv::Mat();
  cv::warpAffine(face.pixels, result.pixels, map, size, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  result.eyes = moved(face.eyes);
  if (face.mouth_corners) result.mouth_corners = moved(*face.mouth_corners);
  if (mirrors) std::swap(result.closed[0], result.closed[1]);
  return result;
}

cv::Point2f gaussian_offset(float deviation, cv::RNG& random) {
  return cv::Point2d{random.gaussian(deviation), random.gaussian(deviation)};
}

cv::RNG generator_for(unsigned seed, size_t draw) {
  std::array<uint32_t, 2> state{};
  std::seed_seq{seed, static_cast<unsigned>(draw)}.generate(state.begin(), state.end());
  return {uint64_t{state[0]} << 32 | state[1]};
}

face_mix& face_mix::add(face_list faces, float chance) {
  lists_.emplace_back(std::move(faces), chance);
  total_chance_ += chance;
  return *this;
}

const annotated_face& face_mix::draw(cv::RNG& random) const {
  // Chances need not add up to 1: with 3 and 1, a lot of 3.5 passes the first list and falls to
  // the second. The mix needs at least one list, and the list drawn must not be empty.
  float lot = random.uniform(0.f, total_chance_);
  size_t i = 0;
  for (; i + 1 < lists_.size() && lot >= lists_[i].second; ++i) lot -= lists_[i].second;
  const face_list& faces = lists_[i].first;
  return faces[random.uniform(0, static_cast<int>(faces.size()))];
}

}  // namespace kob::training
