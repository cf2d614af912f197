/*
 * Decides whether a target can be told from what lies around it. Four windows, each shifted
 * diagonally by half the target's size, stand for the background. None of them may resemble the
 * model too closely, and when mean shift starts from them, at least three must find their way back
 * to the target. The similarity test comes first, so the longer search runs only for targets that
 * pass it.
 */
#include "module/engines/object_tracking/surroundings.h"

#include <cmath>

namespace kob::object_tracking {
namespace {

constexpr float max_background_similarity = 0.4f;
constexpr int max_strides = 5;
constexpr double min_gain = 0.01;    // of similarity, for a stride to be followed by another
constexpr double min_overlap = 0.9;  // of the target's area

using background_rects = std::array<otrectf, 4>;

// Away from the image's edges each window covers one quarter of the target: for one at (100, 100)
// of 40 × 20, the first window starts at (80, 90).
background_rects get_bg_rects(const scaled_frame& image, const otrectf& target) {
  const auto shifted = [&](float across, float down) {
    return image.make_valid(otrectf{target.x + across * target.width,
                                    target.y + down * target.height, target.width, target.height});
  };
  return {shifted(-0.5f, -0.5f), shifted(0.5f, -0.5f), shifted(-0.5f, 0.5f), shifted(0.5f, 0.5f)};
}

// Mean shift in strides of 5, 5/2, ... 1 times the step. A window that never settles stays put.
otrectf settle(mean_shift& windows, const colour_histogram& model, const otrectf& start) {
  otrecti window = otrectf_to_otrecti(start);
  double previous = 0;
  for (int k = 1; k <= max_strides; ++k) {
    const vector2f shift = windows.find_next_location(model, window);
    // Early strides overshoot to cross the background quickly. A constant shift of 4 pixels would
    // move the window by 20, 10, 6, 5 and 4.
    const float stride = static_cast<float>(max_strides) / static_cast<float>(k);
    window.x += static_cast<int>(shift.x * stride);
    window.y += static_cast<int>(shift.y * stride);
    window = windows.image().make_valid(window);
    const double similarity = windows.similarity(model, window);
    // A loss of similarity ends the search as well. The window is returned where the last stride
    // left it, even if the one before matched better.
    if (similarity - previous < min_gain) return otrecti_to_otrectf(window);
    previous = similarity;
  }
  return start;
}

// Coordinates are cut to whole pixels first, so differences within a pixel do not count.
float point_distance(vector2f a, vector2f b) {
  const float dx = std::trunc(a.x) - std::trunc(b.x);
  const float dy = std::trunc(a.y) - std::trunc(b.y);
  return std::sqrt(dx * dx + dy * dy);
}

bool point_within_half_width(vector2f point, const otrectf& r) {
  return point_distance(point, centre_of(r)) < 0.5f * r.width;
}

// Both tests must hold. For a target of 40 × 20 the centres must be less than 20 pixels apart and
// the overlap above 720; a window of the same size that is 4 pixels off to one side covers just
// 720 and fails.
bool lies_on(const otrectf& window, const otrectf& target) {
  const auto overlap = static_cast<double>(rect_overlap_area(target, window));
  return point_within_half_width(centre_of(window), target) &&
         overlap > min_overlap * target.width * target.height;
}

bool has_valid_result(mean_shift& windows, const colour_histogram& model, const otrectf& target,
                      const background_rects& background) {
  int strays = 0;
  for (const otrectf& start : background) {
    // The count rises only for a window that ends elsewhere. One such stray is tolerated, and the
    // second settles the answer without trying the rest.
    if (!lies_on(settle(windows, model, start), target) && ++strays > 1) return false;
  }
  return true;
}

}  // namespace

bool stands_out(mean_shift& windows, const colour_histogram& model, const otrectf& target) {
  const background_rects background = get_bg_rects(windows.image(), target);
  const auto resembles_target = [&](const otrectf& window) {
    return windows.similarity(model, window) > max_background_similarity;
  };
  return std::ranges::none_of(background, resembles_target) &&
         has_valid_result(windows, model, target, background);
}

}  // namespace kob::object_tracking
