/*
 * Turns one seed pixel into a box by segmenting a reduced copy of the frame. The seed is scaled
 * down along with the copy, the segmenter judges the region around it, and the region's box is
 * scaled back up by the same factor. A region that could not be an object gives way to a plain
 * square, so only lack of memory or a failed segmentation leaves the box unset.
 */
#include "module/engines/object_tracking/seed_box.h"

#include "module/engines/object_tracking/scaled_frame.h"
#include "module/engines/object_tracking/segmentation/seed_segmenter.h"

namespace kob::object_tracking {
namespace {

constexpr int segmented_side = 180;    // pixels, of the frame's shorter side at most
constexpr int squares_per_frame = 10;  // along its longer side

otrecti square_around(const frame& img, kob_point seed) {
  const int side = std::max(img.width, img.height) / squares_per_frame;
  const auto start = [&](int centre, int limit) {
    // Near an edge the square is moved inwards, not cut: in a frame 1280 pixels wide its side is
    // 128, and a seed at x = 10 makes it start at 0.
    return std::min(std::max(centre - side / 2, 0), limit - side);
  };
  return {start(seed.x, img.width), start(seed.y, img.height), side, side};
}

}  // namespace

kob_err find_seed_box(const frame& img, kob_point seed, otrecti& box) {
  const int shorter = std::min(img.width, img.height);
  const int reduced = std::min(shorter, segmented_side);
  const float s = static_cast<float>(reduced) / static_cast<float>(shorter);
  const auto reduce_side = [&](int64_t side) {
    // Rounded up because the segmenter needs even sides: 1280 × 720 becomes 320 × 180, with s at
    // 0.25.
    return round_up(static_cast<int>(side * reduced / shorter), 2);
  };
  const auto reduce_position = [&](int position, int limit) {
    return std::min(static_cast<int>(static_cast<float>(position) * s), limit - 1);
  };

  scaled_frame small;
  if (!small.resize(img, reduce_side(img.width), reduce_side(img.height))) return kob_err_nomem;
  const kob_point small_seed = {reduce_position(seed.x, small.width()),
                                reduce_position(seed.y, small.height())};
  region_shape region;
  const segmentation_result result = seed_segmenter_run(small.whole(), small_seed, region);
  if (result == segmentation_result::no_memory) return kob_err_nomem;
  if (result != segmentation_result::success) return kob_err_general;

  box = region.valid ? truncated(otrecti_to_otrectf(region.box) / s) : square_around(img, seed);
  return kob_success;
}

}  // namespace kob::object_tracking
