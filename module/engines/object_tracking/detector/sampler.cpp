/*
 * Picks windows for training: positives are the target shaken by a pixel, negatives are
 * background. Negatives come first from four fixed places around the target, then from random
 * places that are tested for overlap and for likeness of colour. The counters of tries and of
 * similar windows run on across calls, so the search effort is bounded for the whole sampler and
 * not for each window.
 */
#include "module/engines/object_tracking/detector/sampler.h"

#include <cmath>
#include <numeric>

namespace kob::object_tracking {
namespace {

constexpr int num_shifted_windows = 4;
constexpr int max_similar_windows = 100;
constexpr int max_tries = 1000;

// Of a negative with the target.
constexpr float max_similarity = 0.8f;
constexpr float max_intersect_ratio = 0.4f;

// Both histograms are scaled to a total of 1, then the square roots of the products are summed:
// equal distributions give 1, ones without a common bin give 0. Skipping empty bins also avoids 0
// / 0 for an empty histogram.
float histogram_similarity_48(const colour_counts& a, const colour_counts& b) {
  const auto total_a = static_cast<float>(std::accumulate(a.begin(), a.end(), int64_t{0}));
  const auto total_b = static_cast<float>(std::accumulate(b.begin(), b.end(), int64_t{0}));
  float sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] == 0 || b[i] == 0) continue;
    sum += std::sqrt(static_cast<float>(a[i]) / total_a * (static_cast<float>(b[i]) / total_b));
  }
  return sum;
}

}  // namespace

sampler::sampler(const feature_image& image, const otrecti& roi, random_source& random)
    : image_(image), roi_(roi), target_(image.get_color_histogram(roi)), random_(random) {}

otrecti sampler::next_positive() {
  // below(3) - 1 is -1, 0 or 1. The braces below evaluate from left to right, which fixes the
  // order of the draws and so keeps runs repeatable.
  const auto jitter = [&](int value) { return std::max(value + random_.below(3) - 1, 0); };
  otrecti window = {jitter(roi_.x), jitter(roi_.y), jitter(roi_.width), jitter(roi_.height)};
  window.width = std::min(window.width, image_.width() - window.x);
  window.height = std::min(window.height, image_.height() - window.y);
  return window;
}

otrecti sampler::next_negative() {
  while (tries_ < num_shifted_windows) {
    otrecti window = roi_;
    // Tries 0 to 3 go up left, up right, down left and down right. Each such window still covers
    // about a quarter of the target.
    window.x += tries_ % 2 == 0 ? -roi_.width / 2 : roi_.width / 2;
    window.y += tries_ / 2 == 0 ? -roi_.height / 2 : roi_.height / 2;
    ++tries_;
    if (is_background(window)) return window;
  }
  while (true) {
    const otrecti drawn = {random_.below(image_.width()), random_.below(image_.height()),
                           roi_.width, roi_.height};
    const otrecti window = make_valid_rect(drawn, image_.width(), image_.height());
    // `similar_` never falls, so after 100 look-alikes each later call returns its first draw
    // unchecked.
    flooded_ = similar_ >= max_similar_windows;
    if (flooded_) return window;

    const bool is_similar =
        histogram_similarity_48(image_.get_color_histogram(window), target_) > max_similarity;
    if (is_similar) ++similar_;
    // Once 1000 tries are used up a window is returned even if it fails the test. This is what
    // ends the loop when the frame has no suitable background.
    if (++tries_ > max_tries || (is_background(window) && !is_similar)) return window;
  }
}

// Clear of the target and of the frame's border.
bool sampler::is_background(const otrecti& window) const {
  return get_intersect_ratio(window, roi_) <= max_intersect_ratio && window.x >= 1 &&
         window.y >= 1 && window.right() < image_.width() && window.bottom() < image_.height();
}

}  // namespace kob::object_tracking
