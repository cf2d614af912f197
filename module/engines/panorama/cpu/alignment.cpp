#include "module/engines/panorama/cpu/alignment.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "module/engines/panorama/cpu/alignment_kernels.h"
#include "module/engines/panorama/pano_image.h"
#include "module/engines/panorama/seam.h"

namespace kob::panorama {
namespace {

// The pyramid ends one level above the first whose overlap has fewer pixels than this.
constexpr int small_overlap_pixels = 2400;
constexpr int score_sum_bits = 11;

// A score is the squared correlation of the overlap, with its sign, in Q28. In rendered sweeps of
// photos, 160 to 640 pixels wide, frames scored 0.59 or more at their true place, and in real pans
// that follow a moving subject 0.089 or more. Below this bound lay the best score of a sixth of the
// frames beyond the search window and of half the photos that share nothing: it refuses only those
// that plainly match nowhere.
constexpr int32_t min_match_score = 1 << 23;  // 1/32, a correlation of 0.18

// Rendered plain walls, with shading, their own noise and a sensor's, kept a deviation of about 1
// at the coarsest level, and frames of photos or of noise that lie elsewhere 10 or more.
constexpr int plain_deviation = 4;  // luma levels

struct match {
  kob_point offset{};
  int32_t score = -(1 << 28);
};

int rounded_mean(plane<const uint8_t> pixels) {
  const int64_t count = int64_t{pixels.width} * pixels.height;
  return static_cast<int>((sum_pixels(pixels) + count / 2) / count);
}

// The parts of two levels that a score compares when `second` lies at `offset` in `first`, or
// nothing when they share none.
std::optional<panorama_overlap> compared_parts(plane<const uint8_t> first,
                                               plane<const uint8_t> second, kob_point offset,
                                               int margin) {
  const kob_rect compared = {margin, 0, first.width - offset.x - margin,
                             first.height - std::abs(offset.y)};
  if (rect_is_empty(compared)) return std::nullopt;
  const panorama_overlap overlap = overlap_of(first, second, offset);
  return panorama_overlap{overlap.left.cropped(compared), overlap.right.cropped(compared)};
}

product_sums centred_sums(const panorama_overlap& parts, int shift) {
  return sum_products(parts.left, rounded_mean(parts.left), parts.right, rounded_mean(parts.right),
                      shift);
}

// Places either way that the peak of a match spans at the coarsest level.
constexpr int peak_reach = 3;
constexpr int peak_places = (2 * peak_reach + 1) * (2 * peak_reach + 1);

// The highest scores of a search, highest first and the first of equals before the others. At
// most `peak_places` of them lie on the peak around any place, so the highest beyond it is among
// them.
class leading_places {
 public:
  void offer(const match& place) {
    if (count_ == size && place.score <= places_[size - 1].score) return;
    int at = std::min(count_, size - 1);
    for (; at > 0 && places_[at - 1].score < place.score; --at) places_[at] = places_[at - 1];
    places_[at] = place;
    count_ = std::min(count_ + 1, size);
  }

  // The highest score beyond the peak around `peak`, or the least of all when no place lies there.
  int32_t beyond(kob_point peak) const {
    for (const match& place : std::span(places_).first(count_)) {
      const kob_point from = {place.offset.x - peak.x, place.offset.y - peak.y};
      if (std::max(std::abs(from.x), std::abs(from.y)) > peak_reach) return place.score;
    }
    return INT32_MIN;
  }

 private:
  static constexpr int size = peak_places + 1;

  std::array<match, size> places_;
  int count_ = 0;
};

// The best place of each row of a search window. A window of more than 64 rows, which only frames
// many times taller than wide give at the coarsest level, is not counted.
class row_highs {
 public:
  explicit row_highs(const kob_rect& window)
      : top_(window.top),
        count_(std::clamp(window.bottom - window.top, 0, static_cast<int>(most_rows) + 1)) {}

  void offer(const match& place) {
    if (!counted()) return;
    match& high = rows_[static_cast<size_t>(place.offset.y - top_)];
    if (place.score > high.score) high = place;
  }

  // Over ribs that lean, the scores run high along the ribs through the whole window: beyond the
  // peak of the best, a row holds a place that scores four fifths of it or more, every row holds
  // one that scores a third as the grid meets the ribs, and those places lie on one slanting line,
  // each within a place of it. Over a photo the scores fall away from the best row, and upright
  // ribs run straight down the rows.
  bool run_aslant(const match& best) const {
    const int64_t most = best.score;
    const auto meets_ribs = [&](const match& high) { return 3 * int64_t{high.score} >= most; };
    const auto beyond_peak = [&](const match& high) {
      return std::abs(high.offset.y - best.offset.y) > peak_reach &&
             5 * int64_t{high.score} >= 4 * most;
    };
    if (!counted() || count_ < 2) return false;
    const std::span<const match> rows = std::span(rows_).first(static_cast<size_t>(count_));
    if (!std::ranges::all_of(rows, meets_ribs) || std::ranges::none_of(rows, beyond_peak)) {
      return false;
    }
    const int last = count_ - 1;
    const int start = rows.front().offset.x;
    const int end = rows.back().offset.x;
    if (4 * std::abs(end - start) < last) return false;
    for (int row = 0; row <= last; ++row) {
      const int on_line = start * (last - row) + end * row;  // times `last`
      if (std::abs(rows[static_cast<size_t>(row)].offset.x * last - on_line) > last) return false;
    }
    return true;
  }

  // The best place of the row nearest to `y`, of a window whose rows were counted.
  const match& nearest(int y) const {
    return rows_[static_cast<size_t>(std::clamp(y - top_, 0, count_ - 1))];
  }

 private:
  static constexpr size_t most_rows = 64;

  bool counted() const { return count_ <= static_cast<int>(most_rows); }

  int top_;
  int count_;
  std::array<match, most_rows> rows_{};
};

match scored(const alignment_plan& plan, const panorama_pyramid& first,
             const panorama_pyramid& second, int depth, kob_point place) {
  const int shift = std::max(0, plan.score_shift - 2 * (depth - plan.level0_shift));
  return {place, panorama_core_match_score(first.at_depth(depth), second.at_depth(depth), place,
                                           plan.margin >> depth, shift)};
}

// Only a higher score replaces `best`, so the first of equals wins. `leaders` and `highs`, where
// given, are offered every place.
void search(const alignment_plan& plan, const panorama_pyramid& first,
            const panorama_pyramid& second, int depth, const kob_rect& window, match& best,
            leading_places* leaders = nullptr, row_highs* highs = nullptr) {
  for (int x = std::max(window.left, 0); x < window.right; ++x) {
    for (int y = window.top; y < window.bottom; ++y) {
      const match place = scored(plan, first, second, depth, {x, y});
      if (place.score > best.score) best = place;
      if (leaders) leaders->offer(place);
      if (highs) highs->offer(place);
    }
  }
}

// The best place tells where `second` lies only when it outscores every place beyond its own peak
// by more than noise and the warp between frames can: by an eighth of what it leaves unexplained,
// and by 1/128 at least. Over plain frames the scores run level everywhere, over ribs with nothing
// across them along the ribs, and over a pattern that repeats a period away. In rendered sweeps of
// photos and of ribbed walls, the best led by 2.5 times this or more.
bool stands_out(int32_t best, int32_t beyond_peak) {
  constexpr int64_t one = 1 << 28;
  constexpr int64_t least_lead = one >> 7;
  return best - int64_t{beyond_peak} > std::max(least_lead, (one - best) / 8);
}

// Detection's offset on the cylinder, short of a whole frame so that the frames still overlap. The
// projection widens the middle of a frame R / f times, and a turn moves the content of a frame, on
// average over its width w, 1 + w² / 12f² times as far as at its middle; that average is what
// detection measures. Across the sweep the same share holds near enough.
kob_point on_cylinder(kob_point offset, int width) {
  const int64_t radius = cylinder_radius(width);
  const int64_t focal = focal_length(width);
  const int64_t numerator = 12 * radius * focal;
  const int64_t denominator = 12 * focal * focal + int64_t{width} * width;
  const auto scaled = [&](int32_t along) {
    return (along * numerator + (along < 0 ? -denominator : denominator) / 2) / denominator;
  };
  return saturated_point(std::clamp<int64_t>(scaled(offset.x), 0, width - 1), scaled(offset.y));
}

// Carries the best place of the coarsest level down to the finest, a place either way at each, or
// only across where the row is given, in pixels of the frames. At each level a place beside the one
// carried down replaces it by matching better there. A coarser level scores smoother pictures, so
// over fine texture its best score stands above every score of the finer levels, even of their
// better places. The score kept is the best of any level.
void refine(const alignment_plan& plan, const panorama_pyramid& first,
            const panorama_pyramid& second, match& best, std::optional<int> row) {
  for (int depth = plan.depth - 1; depth >= plan.level0_shift; --depth) {
    const kob_point carried = {2 * best.offset.x, row ? *row >> depth : 2 * best.offset.y};
    match level = scored(plan, first, second, depth, carried);
    const int rows = row ? 0 : 1;
    for (int x = std::max(carried.x - 1, 0); x <= carried.x + 1; ++x) {
      for (int y = carried.y - rows; y <= carried.y + rows; ++y) {
        if (kob_point{x, y} == carried) continue;
        const match place = scored(plan, first, second, depth, {x, y});
        if (place.score > level.score) level = place;
      }
    }
    best = {level.offset, std::max(best.score, level.score)};
  }
}

// Whether either frame is too plain, where they overlap with `second` at `place` of the coarsest
// level, for the scores there to show anything. Frames that share nothing there show nothing.
bool overlap_is_plain(const alignment_plan& plan, const panorama_pyramid& first,
                      const panorama_pyramid& second, kob_point place) {
  const int depth = plan.depth;
  const std::optional<panorama_overlap> parts =
      compared_parts(first.at_depth(depth), second.at_depth(depth), place, plan.margin >> depth);
  if (!parts) return true;
  const product_sums sums = centred_sums(*parts, 0);
  const int64_t floor =
      plain_deviation * plain_deviation * int64_t{parts->width()} * parts->height();
  return std::min(sums.aa, sums.bb) < floor;
}

}  // namespace

alignment_plan plan_alignment(frame_size size, int overlap_percent) {
  const auto pixels_at = [&](int depth) {
    return int64_t{size.width >> depth} * (size.height >> depth);
  };
  int depth = 0;
  while (overlap_percent * pixels_at(depth + 1) / 100 >= small_overlap_pixels) ++depth;
  const int level0_shift = std::min(depth, 1);
  const auto pixel_bits = static_cast<int>(std::bit_width<uint64_t>(pixels_at(level0_shift)));
  return {.size = size,
          .depth = depth,
          .level0_shift = level0_shift,
          .score_shift = std::max(0, pixel_bits - score_sum_bits),
          .margin = blend_band(size.width),
          .search = {share_of(size.width, -0.1f), share_of(size.height, -0.1f),
                     share_of(size.width, 0.3f), share_of(size.height, 0.1f)}};
}

bool panorama_pyramid::build(plane<const uint8_t> projected, const alignment_plan& plan) {
  for (int depth = plan.level0_shift; depth <= plan.depth; ++depth) {
    const int width = plan.size.width >> depth;
    plane_buffer<uint8_t>& level = levels_[depth];
    if (!level.allocate(width, plan.size.height >> depth, width + kernel_overread)) return false;
    if (depth == plan.level0_shift) {
      pano_image_scale_gray(level.view(), projected);
    } else {
      pano_image_half_size(level.view(), at_depth(depth - 1));
    }
  }
  return true;
}

int32_t panorama_core_match_score(plane<const uint8_t> first, plane<const uint8_t> second,
                                  kob_point offset, int margin, int shift) {
  const std::optional<panorama_overlap> parts = compared_parts(first, second, offset, margin);
  if (!parts) return 0;
  const product_sums sums = centred_sums(*parts, shift);
  const int64_t energy_a = sums.aa >> 10;
  const int64_t energy_b = sums.bb >> 10;
  if (energy_a == 0 || energy_b == 0) return 0;
  const int64_t squared = (16 * sums.ab / energy_a) * (16 * sums.ab / energy_b);
  return saturate_to_int32(sums.ab < 0 ? -squared : squared);
}

std::optional<placement> panorama_core_align(const alignment_plan& plan,
                                             const panorama_pyramid& first,
                                             const panorama_pyramid& second,
                                             detected_offset expected) {
  kob_rect window = plan.search;
  rect_translate(window, expected.offset.x, expected.offset.y);
  window = {window.left >> plan.depth, window.top >> plan.depth, window.right >> plan.depth,
            window.bottom >> plan.depth};
  const plane<const uint8_t> coarsest = first.at_depth(plan.depth);
  if (window.left >= coarsest.width || window.right <= -coarsest.width ||
      window.top >= coarsest.height || window.bottom <= -coarsest.height) {
    if (!expected.told) return std::nullopt;
    return placement{{plan.size.width, plan.size.height}, true};
  }

  match best;
  leading_places leaders;
  row_highs highs(window);
  search(plan, first, second, plan.depth, window, best, &leaders, &highs);
  const bool plain = overlap_is_plain(plan, first, second, best.offset);
  const bool told = !plain && stands_out(best.score, leaders.beyond(best.offset));
  // Along ribs that lean, the best place is only where the grid meets them best, toward the
  // smaller overlaps that the warp between frames spares, at every level. There each level reads
  // the place across the ribs in the row of detection's offset.
  const kob_point detected = on_cylinder(expected.offset, plan.size.width);
  const bool aslant = told && highs.run_aslant(best);
  if (aslant) best = highs.nearest(detected.y >> plan.depth);
  refine(plan, first, second, best, aslant ? std::optional(detected.y) : std::nullopt);
  // A plain overlap, as of a plain wall, tells neither where `second` lies nor that it lies
  // elsewhere.
  if (best.score < min_match_score && !plain) return std::nullopt;
  // Where the scores do not tell one place from the others, detection's offset stands, if the
  // previews told it: over a plain wall, motion that they missed would join the frame short.
  if (!told) return expected.told ? std::optional(placement{detected, true}) : std::nullopt;
  return placement{{best.offset.x << plan.level0_shift,
                    aslant ? detected.y : best.offset.y << plan.level0_shift}};
}

}  // namespace kob::panorama
