/*
 * Scales whole planes or cropped parts of them, stepping through the source in integer Q10
 * positions. The nearest-neighbour functions share sample_nearest(); the gray bilinear one blends
 * four pixels through a pair of taps per axis, and the rgba one checks its rectangle and passes an
 * origin and a step per axis to sample_rgba_bilinear().
 */
#include "image/resample.h"

#include "image/crop_resize_kernels.h"
#include "image/sampling.h"

namespace kob {
namespace {

constexpr int fraction_bits = resample_fraction_bits;
constexpr int one = 1 << fraction_bits;

// Along one axis, the destination pixels that a crop fills from the source.
struct covered_run {
  int src_begin = 0;
  int dst_begin = 0;
  int dst_end = 0;
};

// The crop is not empty, since its extent divides. Crop -10..30 of a 100-pixel source into 20
// pixels gives first 0, last 30, begin 10 × 20 / 40 = 5 and end 5 + 15 + 1 = 21, cut to 20: pixels
// 5 to 19 are filled. A crop of -10..0 gives begin 20 and end 20, an empty run.
covered_run find_covered_run(int64_t crop_begin, int64_t crop_end, int src_extent, int dst_extent) {
  const int64_t crop_extent = crop_end - crop_begin;
  const int64_t first = std::max<int64_t>(crop_begin, 0);
  const int64_t last = std::min<int64_t>(crop_end, src_extent - 1);
  if (last < first) return {};
  const int64_t begin = (first - crop_begin) * dst_extent / crop_extent;
  const int64_t end = begin + (last - first) * dst_extent / crop_extent + 1;
  return {static_cast<int>(first), static_cast<int>(begin),
          static_cast<int>(std::min<int64_t>(end, dst_extent))};
}

// Along one axis, the two source pixels around a position and the Q10 weight of the second.
struct taps {
  int first;
  int second;
  int weight;
};

// Position 1536 is 1.5 pixels: first 1, second 2, weight 512. On the last source pixel both taps
// fall on it, so nothing past the edge is read.
taps taps_at(int64_t position, int src_extent) {
  const auto first = static_cast<int>(position >> fraction_bits);
  return {first, std::min(first + 1, src_extent - 1), static_cast<int>(position % one)};
}

// The last destination pixel of a whole-plane resize has no neighbour.
taps resize_taps(int i, int64_t step, int dst_extent, int src_extent) {
  taps result = taps_at(i * step, src_extent);
  if (i == dst_extent - 1) result.second = result.first;
  return result;
}

// The two weights of each axis add up to 1024, so the sum carries 20 fraction bits; at most 255 ×
// 2^20, it fits an int. The shift rounds down.
uint8_t interpolate(const uint8_t* upper, const uint8_t* lower, taps x, int weight_y) {
  const auto across = [&](const uint8_t* row) {
    return row[x.first] * (one - x.weight) + row[x.second] * x.weight;
  };
  return (across(upper) * (one - weight_y) + across(lower) * weight_y) >> (2 * fraction_bits);
}

}  // namespace

kob_err resize_grayimage_nn(plane<uint8_t> dst, plane<const uint8_t> src) {
  if (dst.empty() || src.empty()) return kob_err_invalid_argument;
  sample_nearest(dst, src, dst.bounds(), resample_step(src.width, dst.width),
                 resample_step(src.height, dst.height));
  return kob_success;
}

kob_err resize_grayimage_bilinear(plane<uint8_t> dst, plane<const uint8_t> src) {
  if (dst.empty() || src.empty()) return kob_err_invalid_argument;
  const int64_t step_x = resample_step(src.width, dst.width);
  const int64_t step_y = resample_step(src.height, dst.height);
  for (int y = 0; y < dst.height; ++y) {
    const taps rows = resize_taps(y, step_y, dst.height, src.height);
    for (int x = 0; x < dst.width; ++x) {
      dst.at(x, y) = interpolate(src.row(rows.first), src.row(rows.second),
                                 resize_taps(x, step_x, dst.width, src.width), rows.weight);
    }
  }
  return kob_success;
}

kob_err crop_resize_grayimage_nn(plane<const uint8_t> src, const kob_rect& crop_rect,
                                 plane<uint8_t> dst) {
  if (dst.empty() || src.empty()) return kob_err_invalid_argument;
  // Sampling below overwrites only the covered part, so this is what blackens the rest.
  fill_plane(dst, 0);
  if (rect_is_empty(crop_rect)) return kob_success;

  const covered_run x = find_covered_run(crop_rect.left, crop_rect.right, src.width, dst.width);
  const covered_run y = find_covered_run(crop_rect.top, crop_rect.bottom, src.height, dst.height);
  const kob_rect covered = {x.dst_begin, y.dst_begin, x.dst_end, y.dst_end};
  if (rect_is_empty(covered)) return kob_success;
  const plane<uint8_t> part = dst.cropped(covered);
  // The steps come from the whole crop, not from its covered part, so that clipping at an edge
  // does not change the scale. Only the origin of the source view moves.
  sample_nearest(part, src.cropped({x.src_begin, y.src_begin, src.width, src.height}),
                 part.bounds(), resample_step(rect_width(crop_rect), dst.width),
                 resample_step(rect_height(crop_rect), dst.height));
  return kob_success;
}

kob_err crop_resize_image_bilinear(const kob_image& dst, const kob_image& src,
                                   const kob_rect& crop_rect) {
  if (src.format != kob_image_format_rgba32 || dst.format != src.format) {
    return kob_err_not_supported;
  }
  const auto [left, top, right, bottom] = crop_rect;
  // The destination extents are tested because resample_step() divides by them. An empty source
  // needs no test of its own: no `left` of 0 or more lies below a width of 0.
  if (dst.width <= 0 || dst.height <= 0 || left < 0 || top < 0 || left >= src.width ||
      top >= src.height || right < left || bottom < top || right > src.width ||
      bottom > src.height) {
    return kob_err_invalid_argument;
  }

  // With right = left the step is 0, so every column samples the same position.
  sample_rgba_bilinear(dst, src, {int64_t{left} * one, resample_step(right - left, dst.width)},
                       {int64_t{top} * one, resample_step(bottom - top, dst.height)});
  return kob_success;
}

}  // namespace kob
