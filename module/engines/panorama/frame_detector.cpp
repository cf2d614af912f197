/*
 * Follows the camera between frames by comparing each reduced preview with the one before. start()
 * must come first, as it sizes the planes and fills the one that the first preview is compared
 * with. observe() adds to motion_, which the direction and the test for a due frame read.
 * clear_motion() moves that sum to handed_over_, where it waits until settle_frame() either gives
 * it back or drops it.
 */
#include "module/engines/panorama/frame_detector.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/failure.h"
#include "module/engines/panorama/global_motion.h"

namespace kob::panorama {
namespace {

constexpr float preview_long_side = 320;

// Shares of the frame by which the motion may miss the expected step.
constexpr float lenient_tolerance = 0.02f;
// Also bounds the motion that previews may have hidden, in handed_over_is_told(), so a change here
// affects both tests.
constexpr float strict_tolerance = 0.05f;

double squared(double value) { return value * value; }

sweep_axis axis_of(kob_panorama_direction direction) {
  if (direction == PANO_DIR_UNKNOWN) return sweep_axis::unknown;
  return is_vertical(direction) ? sweep_axis::y : sweep_axis::x;
}

}  // namespace

pano_status frame_detector::start(const kob_image& first_frame, preview_reducer reduce) {
  // The longer side comes down to 320: a frame of 1920 × 1080 has a scale of 1/6 and previews of
  // about 320 × 180. A very narrow frame can lose its short side altogether, which is refused
  // below.
  const float scale =
      preview_long_side / static_cast<float>(std::max(first_frame.width, first_frame.height));
  const int width = share_of(first_frame.width, scale);
  const int height = share_of(first_frame.height, scale);
  if (width == 0 || height == 0) return status::invalid_argument;
  if (!preview_prev_.allocate(width, height) || !preview_cur_.allocate(width, height)) {
    return status::no_memory;
  }
  reduce_ = reduce;
  reference_ = size_of(first_frame);
  preview_to_frame_ = 1 / scale;
  motion_ = handed_over_ = {};
  missed_ = 0;
  return reduce_(preview_prev_.view(), first_frame);
}

pano_status frame_detector::observe(const kob_image& preview, kob_panorama_direction direction) {
  KOB_PASS(reduce_(preview_cur_.view(), preview));
  if (preview.width == reference_.width) {
    const std::optional<fine_motion> shift = panorama_estimate_global_motion(
        preview_prev_.view(), preview_cur_.view(), axis_of(direction), 1 / preview_to_frame_);
    const fine_motion seen = shift.value_or(fine_motion{.told = false});
    // A preview that told the camera at rest hid nothing, nor does it tell the pace.
    const bool moved = seen.x != 0 || seen.y != 0;
    // The picture moves against the camera, hence the signs: at 6 frame pixels to one of the
    // plane, a shift of −3 adds 18 to x.
    motion_.add({-seen.x * preview_to_frame_, -seen.y * preview_to_frame_,
                 seen.told && moved ? 1 : 0, seen.told ? 0 : 1});
  } else {
    reference_ = size_of(preview);
    preview_to_frame_ =
        static_cast<float>(preview.width) / static_cast<float>(preview_cur_.width());
  }
  // Done on both paths, so that the next preview is compared with this one even when this one only
  // set the scale.
  std::swap(preview_prev_, preview_cur_);
  return status::ok;
}

kob_panorama_direction frame_detector::apparent_direction() const {
  // The square of a twentieth of width plus height.
  const int64_t around = int64_t{reference_.width} + reference_.height;
  // At 1920 × 1080 this is 150², so the camera must have moved more than 150 pixels.
  const double direction_threshold = static_cast<double>(around * around) / 400;
  if (squared(motion_.x) + squared(motion_.y) <= direction_threshold) return PANO_DIR_UNKNOWN;
  if (squared(motion_.y) > squared(motion_.x)) return motion_.y > 0 ? PANO_DIR_DOWN : PANO_DIR_UP;
  return motion_.x > 0 ? PANO_DIR_RIGHT : PANO_DIR_LEFT;
}

bool frame_detector::is_frame_due(kob_panorama_direction direction, float overlap,
                                  bool strict) const {
  if (direction == PANO_DIR_UNKNOWN) return false;
  const bool vertical = is_vertical(direction);
  const int length = vertical ? reference_.height : reference_.width;
  const int breadth = vertical ? reference_.width : reference_.height;
  const double along = vertical ? motion_.y : motion_.x;
  const double aside = vertical ? motion_.x : motion_.y;
  // Positive once the camera is past the wanted step, whichever way it sweeps. With a width of
  // 1920 and an overlap of 0.75 the step is 480.
  const double overshoot =
      (goes_backward(direction) ? -along : along) - share_of(length, 1 - overlap);
  // For that step a frame is due from about 442 pixels on, with no upper end, so a fast camera
  // that jumps past the step still gets its frame.
  if (!strict) return overshoot > -share_of(length, lenient_tolerance);
  // For the same step, strict detection takes about 384 to 576 pixels along the sweep and, at a
  // height of 1080, less than 54 to the side.
  return std::abs(overshoot) < share_of(length, strict_tolerance) &&
         std::abs(aside) < share_of(breadth, strict_tolerance);
}

kob_point frame_detector::motion() const {
  return {saturate_to_int32(std::round(motion_.x)), saturate_to_int32(std::round(motion_.y))};
}

// Adds rather than assigns, because motion may be cleared more than once before a stitch settles.
void frame_detector::clear_motion() { handed_over_.add(std::exchange(motion_, {})); }

void frame_detector::settle_frame(bool taken, bool placed_by_motion) {
  if (!taken) {
    // Added to what the previews have gathered since, and the counts of told and untold previews
    // come back with it.
    motion_.add(handed_over_);
  } else {
    // A frame placed by its overlap ends the doubt. One placed by motion adds its own to that of
    // the frames before it.
    missed_ = placed_by_motion ? missed_ + handed_over_.missed() : 0;
  }
  // Cleared in both cases, or the next settling would count this motion again.
  handed_over_ = {};
}

bool frame_detector::handed_over_is_told(kob_panorama_direction direction) const {
  const int length = is_vertical(direction) ? reference_.height : reference_.width;
  // With 400 pixels over 8 telling previews, one that told nothing may hide 50, within the 96
  // allowed at a length of 1920, but four may hide 200. If none told any motion, the amount is
  // infinite and the answer is false.
  return missed_ + handed_over_.missed() <= share_of(length, strict_tolerance);
}

kob_point frame_detector::to_frame_pixels(kob_point offset, frame_size frame) const {
  if (frame.width == reference_.width) return offset;
  // Multiplied in 64 bits before dividing, to keep precision: 100 pixels of a preview 1280 wide
  // become 300 in a frame 3840 wide.
  return saturated_point(int64_t{offset.x} * frame.width / reference_.width,
                         int64_t{offset.y} * frame.height / reference_.height);
}

}  // namespace kob::panorama
