#include "training/face_features/distortion.h"

#include <opencv2/imgproc.hpp>
#include <random>

namespace kob::training {
namespace {

bool by_chance(float probability, cv::RNG& random) {
  return random.uniform(0.f, 1.f) < probability;
}

cv::Matx22f rotation(float radians) {
  return {std::cos(radians), -std::sin(radians), std::sin(radians), std::cos(radians)};
}

// From the face's pixels to a new view's, about the point between the eyes.
cv::Matx22f random_pose(const twin& eyes, float eye_distance, float roll, cv::RNG& random) {
  const cv::Point2f eye_line = eyes[1] - eyes[0];
  const float mirror = by_chance(0.5f, random) ? -1 : 1;
  const auto shear = static_cast<float>(random.gaussian(0.04));
  const auto stretch = static_cast<float>(1 + random.gaussian(0.05));
  return rotation(random.gaussian(roll * CV_PI / 180)) * cv::Matx22f(mirror, shear, 0, stretch) *
         rotation(-std::atan2(eye_line.y, eye_line.x)) * (eye_distance / distance(eyes));
}

const cv::Mat1f& noise_field() {
  static const cv::Mat1f field = [] {
    cv::Mat1f values(512, 512);
    cv::RNG(1).fill(values, cv::RNG::NORMAL, 0, 1);
    return values;
  }();
  return field;
}

// Another tone curve, light from one side, and a sensor's noise.
void relight(cv::Mat1b pixels, cv::RNG& random) {
  const float gamma = std::exp(random.gaussian(0.25));
  const float gain = random.uniform(0.5f, 1.1f);
  std::array<float, 256> tones{};
  for (int v = 0; v < 256; ++v) tones[v] = gain * 255 * std::pow(v / 255.f, gamma);

  const cv::Point2f slope = gaussian_offset(0.3f / pixels.cols, random);
  const float noise = by_chance(0.5f, random) ? random.uniform(0.f, 3.f) : 0;
  const cv::Mat1f grain =
      noise_field()({{random.uniform(0, 128), random.uniform(0, 128)}, pixels.size()});
  for (int y = 0; y < pixels.rows; ++y) {
    const float light = 1 + slope.y * (y - pixels.rows / 2.f) - slope.x * pixels.cols / 2;
    for (int x = 0; x < pixels.cols; ++x) {
      pixels(y, x) = cv::saturate_cast<uint8_t>(tones[pixels(y, x)] * (light + slope.x * x) +
                                                noise * grain(y, x));
    }
  }
}

void blur_or_sharpen(cv::Mat& pixels, float eye_distance, cv::RNG& random) {
  if (by_chance(0.6f, random)) return;
  cv::Mat soft;
  cv::GaussianBlur(pixels, soft, {5, 5}, eye_distance * random.uniform(0.015f, 0.04f));
  const float share = random.uniform(-1.f, 1.f);
  cv::addWeighted(pixels, 1 - share, soft, share, 0, pixels);
}

}  // namespace

annotated_face distorted(const annotated_face& face, const framing& frame, cv::RNG& random) {
  const float eye_distance =
      std::exp(random.uniform(std::log(frame.min_eye_distance), std::log(frame.max_eye_distance)));
  const cv::Matx22f pose = random_pose(face.eyes, eye_distance, frame.roll, random);
  const cv::Point2f shift =
      gaussian_offset(0.5f, random) - frame.view.tl() * eye_distance - pose * middle(face.eyes);
  annotated_face view =
      transformed(face, {pose(0, 0), pose(0, 1), shift.x, pose(1, 0), pose(1, 1), shift.y},
                  frame.view.size() * eye_distance);
  blur_or_sharpen(view.pixels, eye_distance, random);
  relight(view.pixels, random);
  return view;
}

annotated_face transformed(const annotated_face& face, const cv::Matx23f& map, cv::Size size) {
  const bool mirrors = map(0, 0) * map(1, 1) < map(0, 1) * map(1, 0);
  const auto moved = [&](const twin& points) {
    const auto at = [&](int i) {
      return cv::Point2f(map * cv::Vec3f(points[i].x, points[i].y, 1));
    };
    return mirrors ? twin{at(1), at(0)} : twin{at(0), at(1)};
  };
  annotated_face result = face;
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
  float lot = random.uniform(0.f, total_chance_);
  size_t i = 0;
  for (; i + 1 < lists_.size() && lot >= lists_[i].second; ++i) lot -= lists_[i].second;
  const face_list& faces = lists_[i].first;
  return faces[random.uniform(0, static_cast<int>(faces.size()))];
}

}  // namespace kob::training
