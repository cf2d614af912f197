/*
 * Spoils 8-bit gray pictures in place. The random steps draw from the caller's generator, so the
 * same seed and order of calls give the same picture. degrade runs blur, tone curve and noise,
 * each by its own chance, with the noise last so that the others neither soften nor scale it.
 */
#include "training/common/augmentation.h"

#include <opencv2/imgproc.hpp>

namespace kob::training {

double log_uniform(double low, double high, cv::RNG& rng) {
  return low * std::pow(high / low, rng.uniform(0., 1.));
}

void blur(cv::Mat& gray, double sigma) {
  // BORDER_ISOLATED keeps a crop of a larger matrix from taking in the pixels around it.
  cv::GaussianBlur(gray, gray, {}, sigma, sigma, cv::BORDER_REFLECT | cv::BORDER_ISOLATED);
}

void add_noise(cv::Mat& gray, double sigma, cv::RNG& rng) {
  // Signed, so that negative noise survives until the sum is clamped to 0 to 255.
  cv::Mat1s noise(gray.size());
  rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
  cv::add(gray, noise, gray, cv::noArray(), CV_8U);
}

void apply_gamma(cv::Mat& gray, double gamma, double gain) {
  cv::Mat1b curve(1, 256);
  for (int level = 0; level < curve.cols; ++level) {
    const float tone = std::pow(static_cast<float>(level) / 255, static_cast<float>(gamma));
    curve(level) = cv::saturate_cast<uint8_t>(255 * gain * tone);
  }
  cv::LUT(gray, curve, gray);
}

void shade(cv::Mat& gray, double strength, cv::RNG& rng) {
  const double direction = rng.uniform(0., 2 * CV_PI);
  const cv::Point2d slope(std::cos(direction) / gray.cols, std::sin(direction) / gray.rows);
  for (int y = 0; y < gray.rows; ++y) {
    uint8_t* row = gray.ptr(y);
    for (int x = 0; x < gray.cols; ++x) {
      // With direction 0 and 100 columns, depth runs from 0 at x = 0 to 0.99 at x = 99. A slanting
      // direction overshoots at two corners, hence the clamp.
      const double depth = 0.5 + slope.dot({x - gray.cols / 2., y - gray.rows / 2.});
      row[x] = cv::saturate_cast<uint8_t>(row[x] * (1 - strength * std::clamp(depth, 0., 1.)));
    }
  }
}

void occlude(cv::Mat& gray, double share, cv::RNG& rng) {
  const double area = share * static_cast<double>(gray.total());
  // The ratio of the sides is 1 to 4: an area of 10000 at ratio 4 gives 200 by 50.
  const double length = std::sqrt(area * log_uniform(1, 4, rng));
  const cv::Point2d centre{rng.uniform(0., 1.) * gray.cols, rng.uniform(0., 1.) * gray.rows};
  const cv::RotatedRect cover(centre, cv::Size2d(length, area / length), rng.uniform(0.f, 180.f));
  std::array<cv::Point2f, 4> corners;
  cover.points(corners.data());
  const std::vector<cv::Point> outline(corners.begin(), corners.end());
  cv::fillConvexPoly(gray, outline, rng.uniform(0, 256), cv::LINE_AA);
}

void degrade(cv::Mat& gray, double max_blur, cv::RNG& rng) {
  if (happens(0.3, rng)) blur(gray, rng.uniform(0.4, 1.) * max_blur);
  if (happens(0.5, rng)) {
    const double gamma = log_uniform(0.7, 1.8, rng);
    apply_gamma(gray, gamma, happens(0.4, rng) ? log_uniform(0.2, 1, rng) : 1);
  }
  if (happens(0.6, rng)) add_noise(gray, log_uniform(0.5, 4, rng), rng);
}

}  // namespace kob::training
